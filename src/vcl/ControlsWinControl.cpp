// The portable half of TWinControl: children and z-order, the alignment pass with anchors and
// margins, hit testing of children, message routing to windowless children, focus and keys.
#include <algorithm>

#include "Controls.h"
#include "ControlsPlatform.h"

namespace vcl {

namespace {

// Placement order within one alignment kind: the first argument goes before the second.
bool AlignsBefore(const TControl* A, const TControl* B, TAlign Align) {
  // The far edge decides for alBottom and alRight, so the outermost control is placed first: a
  // control at top 80 with height 20 (edge 100) goes before one at top 70 with height 20 (edge
  // 90).
  switch (Align) {
    case alTop: return A->Top() < B->Top();
    case alBottom: return A->Top() + A->Height() >= B->Top() + B->Height();
    case alLeft: return A->Left() < B->Left();
    case alRight: return A->Left() + A->Width() >= B->Left() + B->Width();
    // No order among alClient controls: false for each pair keeps them as they were listed.
    default: return false;
  }
}

}  // namespace

TWinControl::TWinControl(TComponent* Owner) : TControl(Owner), Padding_(std::make_unique<TMargins>(this, true)) {}

// The order matters: mark the control as being destroyed, leave the parent, free the children, and
// only then give up the window. The mark keeps HandleNeeded from making a new window and
// RemoveControl from realigning in the middle of the teardown.
TWinControl::~TWinControl() {
  Destroying();
  // Leave the parent while this is still a windowed control (the base destructor could not
  // tell the parent which list to take it from).
  if (Parent()) Parent()->RemoveControl(this);
  // Children still here are freed with us (owned ones usually went with their owner already).
  while (!WinControls_.empty() || !Controls_.empty()) {
    TControl* Child = !WinControls_.empty() ? static_cast<TControl*>(WinControls_.back()) : Controls_.back();
    // Removing the child first clears its Parent_, so its destructor does not call back into this
    // list, and the loop is sure to shrink.
    RemoveControl(Child);
    delete Child;
  }
  DestroyHandle();
}

// Creates the window on first use; the result can still be null while the control is being
// destroyed.
TWindowHandle TWinControl::Handle() {
  HandleNeeded();
  return Handle_;
}

void TWinControl::HandleNeeded() {
  if (Handle_ || (ComponentState() & csDestroying)) return;
  // Ancestors get their windows first, outermost down. Handle_ is tested again afterwards because
  // creating the parent's window may already have led to this one.
  if (Parent()) Parent()->HandleNeeded();
  if (!Handle_) CreateWnd();
}

void TWinControl::DestroyHandle() {
  if (!Handle_) return;
  // Depth first, so each child runs its own DestroyWnd while the window around it still exists. A
  // child without a window returns at once, and its own children are not visited.
  for (TWinControl* Child : WinControls_) Child->DestroyHandle();
  DestroyWnd();
}

void TWinControl::SetParentWindow(TWindowHandle Value) {
  // A foreign parent window counts only for a control without a Parent; SetParent clears it again
  // when a real parent arrives.
  if (Parent() || Value == ParentWindow_) return;
  ParentWindow_ = Value;
  // A null Value parks an existing window instead of leaving it under the old parent;
  // UpdateControlState then hides or shows it.
  if (Handle_) platform::SetWindowParent(Handle_, Value ? Value : platform::ParkingWindow());
  UpdateControlState();
}

int32_t TWinControl::ControlCount() const { return static_cast<int32_t>(Controls_.size() + WinControls_.size()); }

// Windowless children come first, then windowed ones. With 2 windowless and 3 windowed children,
// index 2 is the first windowed child. An index outside the range throws from at().
TControl* TWinControl::Controls(int32_t Index) const {
  const int32_t N = static_cast<int32_t>(Controls_.size());
  return Index < N ? Controls_.at(Index) : WinControls_.at(Index - N);
}

// Climbs from Control through its parents, so a control contains itself, and null gives false.
bool TWinControl::ContainsControl(const TControl* Control) const {
  for (const TControl* C = Control; C; C = C->Parent()) {
    if (C == this) return true;
  }
  return false;
}

// Does not detach Control from an earlier parent: the caller must have taken it out of that
// parent's list before.
void TWinControl::InsertControl(TControl* Control) {
  if (!Control || Control->Parent_ == this) return;
  Control->Parent_ = this;
  if (auto* Win = dynamic_cast<TWinControl*>(Control)) {
    WinControls_.push_back(Win);
  } else {
    Controls_.push_back(Control);
  }
  // A control still being read from a stream gets none of the inherited-property messages, window
  // update or alignment here; only the CM_CONTROLCHANGE notice below is sent.
  if (!(Control->ComponentState() & csReading)) {
    Control->Perform(CM_PARENTCOLORCHANGED);
    Control->Perform(CM_PARENTFONTCHANGED);
    Control->Perform(CM_PARENTSHOWHINTCHANGED);
    Control->Perform(CM_PARENTTABLETOPTIONSCHANGED);
    Control->UpdateAnchorRules();
    if (auto* Win = dynamic_cast<TWinControl*>(Control)) {
      Win->UpdateControlState();
    } else {
      Control->Invalidate();
    }
    AlignControl(Control);
  }
  // The last argument is 1 for an insertion and 0 for a removal. RemoveControl sends its notice
  // before unlinking, so in both cases the control is in the list when the handler runs.
  Perform(CM_CONTROLCHANGE, reinterpret_cast<uintptr_t>(Control), 1);
}

void TWinControl::RemoveControl(TControl* Control) {
  if (!Control || Control->Parent_ != this) return;
  Perform(CM_CONTROLCHANGE, reinterpret_cast<uintptr_t>(Control), 0);
  // Found by address: a control being destroyed may no longer know its own kind.
  const auto Windowed = std::find_if(WinControls_.begin(), WinControls_.end(),
                                     [&](TWinControl* W) { return static_cast<TControl*>(W) == Control; });
  if (Windowed != WinControls_.end()) {
    TWinControl* Win = *Windowed;
    // Must run before Parent_ is cleared, because FocusRoot finds the root by climbing through the
    // parents.
    Win->RemoveFocus(true);
    // The window survives the move: a later parent or parent window takes it over.
    if (Win->Handle_ && !(Win->ComponentState() & csDestroying)) {
      platform::ShowWindowNow(Win->Handle_, false);
      platform::SetWindowParent(Win->Handle_, platform::ParkingWindow());
    }
    WinControls_.erase(std::remove(WinControls_.begin(), WinControls_.end(), Win), WinControls_.end());
  } else {
    // Done while Parent_ is still set, since a windowless control is drawn on its parent's surface
    // and the area it leaves has to be repainted there.
    Control->InvalidateControl(Control->Visible(), false);
    Controls_.erase(std::remove(Controls_.begin(), Controls_.end(), Control), Controls_.end());
  }
  Control->Parent_ = nullptr;
  // The capture and the control under the mouse are shared pointers to one control; dropping them
  // here keeps later mouse messages from going to a control that may be freed next.
  if (GetCaptureControl() == Control) SetCaptureControl(nullptr);
  if (MouseControl() == Control) SetMouseControl(nullptr);
  if (!(ComponentState() & csDestroying)) Realign();
}

// Pos is in this control's client coordinates. Both lists run from back to front because the last
// entry is the topmost, and windowed children are tried first because their windows cover the
// windowless ones.
TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls, bool AllLevels) const {
  const auto Hits = [&](TControl* C) {
    if (!C->Visible() || (!C->Enabled() && !AllowDisabled)) return false;
    const TRect R = C->BoundsRect();
    // Right and bottom edges are outside: a control at left 10 with width 20 is hit at X 10 to 29,
    // not at 30.
    if (Pos.X < R.Left || Pos.X >= R.Right || Pos.Y < R.Top || Pos.Y >= R.Bottom) return false;
    // The control has the last word, in its own coordinates, so it can refuse points inside its
    // rectangle.
    return C->Perform(CM_HITTEST, 0, PointToLParam(Pos.X - R.Left, Pos.Y - R.Top)) != 0;
  };
  TControl* Result = nullptr;
  if (AllowWinControls) {
    for (auto It = WinControls_.rbegin(); It != WinControls_.rend() && !Result; ++It) {
      if (Hits(*It)) Result = *It;
    }
  }
  for (auto It = Controls_.rbegin(); It != Controls_.rend() && !Result; ++It) {
    if (Hits(*It)) Result = *It;
  }
  if (AllLevels) {
    // Only a windowed child can be entered, so AllLevels has no effect unless AllowWinControls is
    // set too. When nothing deeper is hit, the child itself stays the result.
    if (auto* Win = dynamic_cast<TWinControl*>(Result)) {
      if (TControl* Deeper = Win->ControlAtPos(TPoint{Pos.X - Win->Left(), Pos.Y - Win->Top()}, AllowDisabled,
                                               AllowWinControls, true)) {
        Result = Deeper;
      }
    }
  }
  return Result;
}

// ---- alignment ------------------------------------------------------------------------------------

void TWinControl::DisableAlign() { ++AlignLevel_; }

// Calls nest, and only the one that brings the level back to zero runs a pass that was asked for
// meanwhile. A surplus call does nothing.
void TWinControl::EnableAlign() {
  if (AlignLevel_ == 0) return;
  if (--AlignLevel_ == 0 && (ControlState & csAlignmentNeeded)) Realign();
}

// Null means that no particular child asked; the pass still covers all the children.
void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* Control) {
  // A refused pass is not lost: the flag makes Loaded or the last EnableAlign run it later.
  if (ComponentState() & (csDestroying | csLoading)) {
    ControlState |= csAlignmentNeeded;
    return;
  }
  if (AlignDisabled()) {
    ControlState |= csAlignmentNeeded;
    return;
  }
  // Holding the level up during the pass turns alignment requests caused by moving the children
  // into a flag instead of a nested pass.
  DisableAlign();
  try {
    TRect Rect = GetClientRect();
    AlignControls(Control, Rect);
  } catch (...) {
    ControlState &= ~csAlignmentNeeded;
    EnableAlign();
    throw;
  }
  // Has to be cleared before EnableAlign, which would otherwise take the requests raised by this
  // very pass as a reason to start another one.
  ControlState &= ~csAlignmentNeeded;
  EnableAlign();
}

// Padding of 5 on each side turns a client area of 0,0,200,100 into 5,5,195,95. The result may
// become negative in size; AlignControls clamps the widths and heights it derives from it.
void TWinControl::AdjustClientRect(TRect& Rect) {
  Rect.Left += Padding_->Left();
  Rect.Top += Padding_->Top();
  Rect.Right -= Padding_->Right();
  Rect.Bottom -= Padding_->Bottom();
}

TPoint TWinControl::ClientSize() const {
  const TRect R = GetClientRect();
  return TPoint{R.Width(), R.Height()};
}

// With akRight, AnchorRules_.X is the gap between the control's right edge and the client's. For a
// gap of 20 and a client width of 300, a control at left 10 with both side anchors becomes 270
// wide, while one 80 wide with akRight alone moves to left 200. The vertical axis works the same
// way.
void TWinControl::ApplyAnchors(TControl* C, TPoint Size) {
  if (!C->AnchorRulesSet_) return;
  int32_t L = C->Left(), T = C->Top(), W = C->Width(), H = C->Height();
  const TAnchors A = C->Anchors();
  if (A & akRight) {
    if (A & akLeft) {
      W = Size.X - C->AnchorRules_.X - L;
    } else {
      L = Size.X - C->AnchorRules_.X - W;
    }
  } else if (!(A & akLeft) && C->AnchorOrigin_.X > 0) {
    // With neither side anchored, AnchorRules_.X is the control's centre at client width
    // AnchorOrigin_.X, and it moves in proportion: centre 100 of 200 becomes 150 of 300, so a
    // control 80 wide gets left 110. The test for a positive origin also prevents a division by
    // zero.
    L = MulDivRound(C->AnchorRules_.X, Size.X, C->AnchorOrigin_.X) - W / 2;
  }
  if (A & akBottom) {
    if (A & akTop) {
      H = Size.Y - C->AnchorRules_.Y - T;
    } else {
      T = Size.Y - C->AnchorRules_.Y - H;
    }
  } else if (!(A & akTop) && C->AnchorOrigin_.Y > 0) {
    T = MulDivRound(C->AnchorRules_.Y, Size.Y, C->AnchorOrigin_.Y) - H / 2;
  }
  // A client area too small for the gaps would give a negative size, so it stops at zero.
  C->SetBounds(L, T, std::max(W, 0), std::max(H, 0));
}

// Rect is the space still free. Each aligned control takes a strip off it, and the next one is
// laid out in what is left.
void TWinControl::AlignControls(TControl* Control, TRect& Rect) {
  ControlState |= csAligning;
  try {
    AdjustClientRect(Rect);
    // Anchors are measured against the whole client area, not the rectangle already reduced by
    // padding.
    const TPoint Size = ClientSize();
    std::vector<TControl*> All;
    // Works on a copy of the child lists, because SetBounds can run code that changes them.
    for (int32_t I = 0; I < ControlCount(); ++I) All.push_back(Controls(I));

    for (TControl* C : All) {
      // Controls anchored left and top only keep their place whatever the size, so they need no
      // work. Hidden controls are moved too, unlike in the aligned part below.
      if (C->Align() == alNone && C->Anchors() != (akLeft | akTop)) ApplyAnchors(C, Size);
    }
    // Top and bottom strips span the full width, left and right share the height between them, and
    // alClient gets the rest. In 200 by 100, a top strip 20 high leaves 80 of height; a left strip
    // 50 wide then leaves the client control 150 by 80.
    for (TAlign Kind : {alTop, alBottom, alLeft, alRight, alClient}) {
      // The control that asked for the pass keeps its place ahead of its equals.
      std::vector<TControl*> List;
      if (Control && Control->Visible() && Control->Align() == Kind) List.push_back(Control);
      for (TControl* C : All) {
        if (C == Control || !C->Visible() || C->Align() != Kind) continue;
        auto At = std::find_if(List.begin(), List.end(), [&](TControl* Other) { return AlignsBefore(C, Other, Kind); });
        List.insert(At, C);
      }
      for (TControl* C : List) {
        const bool WithMargins = C->AlignWithMargins();
        const int32_t ML = WithMargins ? C->Margins().Left() : 0;
        const int32_t MT = WithMargins ? C->Margins().Top() : 0;
        const int32_t MR = WithMargins ? C->Margins().Right() : 0;
        const int32_t MB = WithMargins ? C->Margins().Bottom() : 0;
        const int32_t W = C->Width(), H = C->Height();
        const int32_t InnerW = std::max(Rect.Width() - ML - MR, 0);
        const int32_t InnerH = std::max(Rect.Height() - MT - MB, 0);
        switch (Kind) {
          case alTop:
            C->SetBounds(Rect.Left + ML, Rect.Top + MT, InnerW, H);
            // Margins use up space as well: height 20 with margins of 3 above and below puts the
            // control 3 down and moves the free area down by 26.
            Rect.Top += H + MT + MB;
            break;
          case alBottom:
            C->SetBounds(Rect.Left + ML, Rect.Bottom - MB - H, InnerW, H);
            Rect.Bottom -= H + MT + MB;
            break;
          case alLeft:
            C->SetBounds(Rect.Left + ML, Rect.Top + MT, W, InnerH);
            Rect.Left += W + ML + MR;
            break;
          case alRight:
            C->SetBounds(Rect.Right - MR - W, Rect.Top + MT, W, InnerH);
            Rect.Right -= W + ML + MR;
            break;
          default:
            // Rect is not reduced here, so several alClient controls lie on top of each other in
            // the same area.
            C->SetBounds(Rect.Left + ML, Rect.Top + MT, InnerW, InnerH);
            break;
        }
      }
    }
  } catch (...) {
    ControlState &= ~csAligning;
    throw;
  }
  ControlState &= ~csAligning;
}

// ---- geometry -------------------------------------------------------------------------------------

void TWinControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  // Unchanged bounds end here, which also stops alignment passes from spreading when nothing
  // moved.
  if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) return;
  UpdateBoundsFields(ALeft, ATop, AWidth, AHeight);
  if (Handle_) {
    // The window system may adjust the request; WM_WINDOWPOSCHANGED reads the result back and
    // realigns the children and raises Resize when the client size changed.
    UpdateWindowBounds();
    UpdateAnchorRules();
    RequestAlign();
    return;
  }
  // Without a window no message will report the new size, so the comparison, the realignment and
  // Resize happen here. The remembered size is updated first so that a nested call compares
  // against the new one.
  const TPoint OldSize = LastClientSize_;
  LastClientSize_ = ClientSize();
  UpdateAnchorRules();
  RequestAlign();
  if (LastClientSize_ == OldSize) return;
  Realign();
  if (!(ComponentState() & csLoading)) Resize();
}

void TWinControl::UpdateWindowBounds() {
  if (Handle_) platform::SetWindowBounds(Handle_, Left(), Top(), Width(), Height());
}

TRect TWinControl::GetClientRect() const {
  if (Handle_) return platform::WindowClientRect(Handle_);
  return TControl::GetClientRect();
}

TPoint TWinControl::ClientOrigin() const {
  if (Handle_) return platform::WindowClientOrigin(Handle_);
  return TControl::ClientOrigin();
}

// Scales by M / D; 120 over 96 enlarges by a quarter. Alignment is held back until the children,
// the padding and the control itself all have their new sizes, so no pass sees a mixture.
void TWinControl::ChangeScale(int32_t M, int32_t D) {
  if (M == D || D == 0) return;
  DisableAlign();
  try {
    for (int32_t I = 0; I < ControlCount(); ++I) Controls(I)->ChangeScale(M, D);
    Padding_->ChangeScale(M, D);
    TControl::ChangeScale(M, D);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
}

void TWinControl::SetZOrder(bool TopMost) {
  TWinControl* P = Parent();
  if (!P) {
    if (Handle_) platform::SetWindowZOrder(Handle_, TopMost);
    return;
  }
  // The end of the list is the top. The list is reordered even without a window, because
  // PlaceWindowInZOrder later places a new window according to it.
  auto& List = P->WinControls_;
  auto It = std::find(List.begin(), List.end(), this);
  if (It == List.end()) return;
  List.erase(It);
  List.insert(TopMost ? List.end() : List.begin(), this);
  if (Handle_) platform::SetWindowZOrder(Handle_, TopMost);
}

void TWinControl::SetParent(TWinControl* NewParent) {
  // A parent control and a foreign parent window exclude each other.
  if (NewParent) ParentWindow_ = nullptr;
  TControl::SetParent(NewParent);
}

// Every ancestor must be visible, and the outermost one must have a window or a parent window.
// This control's own window is not asked for when it has a parent.
bool TWinControl::Showing() const {
  if (!Visible()) return false;
  if (Parent()) return Parent()->Showing();
  return Handle_ != nullptr || ParentWindow_ != nullptr;
}

void TWinControl::Invalidate() {
  if (Handle_ && !(ComponentState() & csDestroying)) {
    // An opaque control paints its whole area itself, so erasing the background first would only
    // cause flicker.
    platform::InvalidateWindowRect(Handle_, nullptr, !(ControlStyle & csOpaque));
  }
}

void TWinControl::Update() {
  if (Handle_) platform::UpdateWindowNow(Handle_);
}

void TWinControl::SetText(const std::string& Value) {
  if (Value == Text()) return;
  if (Handle_) platform::SetWindowCaption(Handle_, Value);
  TControl::SetText(Value);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Comes after the inherited Loaded, since AlignControl puts passes off as long as csLoading is
  // set.
  if (ControlState & csAlignmentNeeded) Realign();
}

// Brings the window in line with Visible, the parent and the bounds. It can be called at any time:
// without a usable parent an existing window is just hidden, and a hidden control without a window
// does not get one.
void TWinControl::UpdateControlState() {
  if (ComponentState() & csDestroying) return;
  TWinControl* P = Parent();
  const bool ParentReady = P ? P->HandleAllocated() : (ParentWindow_ != nullptr || IsTopLevel());
  if (!ParentReady) {
    if (Handle_) platform::ShowWindowNow(Handle_, false);
    return;
  }
  // Noted before HandleNeeded, because only a window created just now has to be fitted in among
  // its siblings.
  const bool Creating = Visible() && !Handle_;
  if (Creating) HandleNeeded();
  if (!Handle_) return;
  platform::SetWindowParent(Handle_, P ? P->Handle_ : ParentWindow_);
  if (Creating && P) PlaceWindowInZOrder();
  UpdateWindowBounds();
  // Showing comes last, so the window does not appear under its old parent or at its old place.
  platform::ShowWindowNow(Handle_, Visible());
}

void TWinControl::PlaceWindowInZOrder() {
  // Below the nearest sibling above it in the list that has a window; without one, on top.
  const auto& Siblings = Parent()->WinControls_;
  auto It = std::find(Siblings.begin(), Siblings.end(), this);
  if (It == Siblings.end()) return;
  TWindowHandle Above = nullptr;
  // The list runs from bottom to top, so the search goes forward. For A, B, C with A being placed
  // and B without a window, A goes below C.
  for (++It; It != Siblings.end() && !Above; ++It) Above = (*It)->Handle_;
  platform::PlaceWindowBelow(Handle_, Above);
}

// ---- messages -------------------------------------------------------------------------------------

void TWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case wm::Paint:
      PaintHandler(Message);
      return;
    case wm::EraseBkgnd:
      platform::FillRectWithColor(reinterpret_cast<void*>(Message.WParam), GetClientRect(), Color());
      // A nonzero result tells the window system that the background is already erased.
      Message.Result = 1;
      return;
    case wm::SetFocus:
      HandleSetFocus(Message);
      return;
    case wm::KillFocus:
      HandleKillFocus(Message);
      return;
    case wm::WindowPosChanged:
      HandleWindowPosChanged(Message);
      return;
    case wm::ContextMenu:
      HandleContextMenu(Message);
      return;
    case wm::MouseWheel:
      HandleMouseWheel(Message);
      return;
    case kGestureMessage:
      HandleGesture(Message);
      return;
    case wm::MouseLeave:
      // Cleared only if it belongs to this window; the pointer may already have been recorded over
      // a control of another window.
      if (const TControl* Over = MouseControl(); Over && (Over == this || Over->Parent() == this)) {
        SetMouseControl(nullptr);
      }
      DefaultHandler(Message);
      return;
    case wm::CaptureChanged:
      // LParam names the window that gains the capture. If it is this one, nothing was lost and
      // the holder stays.
      if (const TControl* Holder = GetCaptureControl(); Holder && (Holder == this || Holder->Parent() == this) &&
                                                         reinterpret_cast<TWindowHandle>(Message.LParam) != Handle_) {
        SetCaptureControl(nullptr);
      }
      DefaultHandler(Message);
      return;
    case wm::KeyDown:
    case wm::SysKeyDown:
    case wm::KeyUp:
    case wm::SysKeyUp:
    case wm::Char:
    case wm::SysChar:
      HandleKeyMessage(Message);
      return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
      Message.Result = DoKeyDown(Message) ? 1 : 0;
      return;
    case CN_KEYUP:
    case CN_SYSKEYUP:
      Message.Result = DoKeyUp(Message) ? 1 : 0;
      return;
    case CN_CHAR:
      Message.Result = DoKeyPress(Message) ? 1 : 0;
      return;
    case CM_COLORCHANGED:
      // This control handles its own change first, so the children find the new value when they
      // look at their parent.
      TControl::Dispatch(Message);
      NotifyControls(CM_PARENTCOLORCHANGED);
      return;
    case CM_FONTCHANGED:
      TControl::Dispatch(Message);
      NotifyControls(CM_PARENTFONTCHANGED);
      return;
    case CM_SHOWHINTCHANGED:
      NotifyControls(CM_PARENTSHOWHINTCHANGED);
      return;
    case CM_VISIBLECHANGED:
      UpdateControlState();
      return;
    case CM_ENABLEDCHANGED:
      // Focus is moved to the root before the window is disabled, so that the root does not keep a
      // disabled control as its focused one.
      if (!Enabled()) RemoveFocus(false);
      if (Handle_) platform::EnableWindowNow(Handle_, Enabled());
      return;
    case CM_ENTER:
      DoEnter();
      return;
    case CM_EXIT:
      DoExit();
      return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      Broadcast(Message);
      return;
  }
  // Wheel messages stay out because they carry screen coordinates, while HandleMouseMessage reads
  // client coordinates.
  if (Message.Msg >= wm::MouseFirst && Message.Msg <= wm::MouseLast && Message.Msg != wm::MouseWheel &&
      Message.Msg != wm::MouseHWheel) {
    HandleMouseMessage(Message);
    return;
  }
  TControl::Dispatch(Message);
}

void TWinControl::DefaultHandler(TMessage& Message) {
  if (Handle_) {
    Message.Result = platform::DefaultWindowProc(Handle_, Message);
    return;
  }
  TControl::DefaultHandler(Message);
}

// Mouse messages of this window go to the windowless child holding the capture or lying under
// the pointer (in its own coordinates); the rest are this control's own.
void TWinControl::HandleMouseMessage(TMessage& Message) {
  const TPoint Pos{LParamX(Message.LParam), LParamY(Message.LParam)};
  TControl* Target = nullptr;
  TControl* Capture = GetCaptureControl();
  // A windowed child is left out because it receives its mouse messages through its own window. If
  // the capture belongs to a control elsewhere, no target is chosen and this control handles the
  // message itself.
  if (Capture && Capture->Parent() == this && !dynamic_cast<TWinControl*>(Capture)) {
    Target = Capture;
  } else if (!Capture || Capture == this) {
    Target = ControlAtPos(Pos, false);
  }
  if (Message.Msg == wm::MouseMove) {
    // Enter and leave follow the pointer even while a control holds the capture.
    const TRect Client = GetClientRect();
    const bool Inside = Pos.X >= Client.Left && Pos.X < Client.Right && Pos.Y >= Client.Top && Pos.Y < Client.Bottom;
    TControl* Over = Inside ? ControlAtPos(Pos, false) : nullptr;
    if (!Over && Inside) Over = this;
    SetMouseControl(Over);
  }
  if (Target && !(Target->ComponentState() & csDestroying)) {
    // A copy, so that the caller's message keeps this window's coordinates; only the result goes
    // back. A click at 50,40 reaches a child at 30,10 as 20,30.
    TMessage Child = Message;
    Child.LParam = PointToLParam(Pos.X - Target->Left(), Pos.Y - Target->Top());
    Target->WndProc(Child);
    Message.Result = Child.Result;
    return;
  }
  TControl::Dispatch(Message);
}

void TWinControl::HandleContextMenu(TMessage& Message) {
  if (Message.Result != 0) return;
  const TPoint Screen{LParamX(Message.LParam), LParamY(Message.LParam)};
  // Position -1,-1 means the menu was asked for from the keyboard, so there is no point to test
  // and this control answers itself.
  if (!(Screen.X == -1 && Screen.Y == -1)) {
    TControl* Child = ControlAtPos(ScreenToClient(Screen), false, false);
    if (Child && Child->Visible()) {
      Message.Result = Child->Perform(wm::ContextMenu, 0, Message.LParam);
      if (Message.Result != 0) return;
    }
  }
  TControl::Dispatch(Message);
}

// The wheel message of the focused window becomes CM_MOUSEWHEEL for this control (and through
// it its parents); unhandled, the window system passes it on.
void TWinControl::HandleMouseWheel(TMessage& Message) {
  TShiftState Shift = MouseShiftState(static_cast<uint32_t>(Message.WParam & 0xFFFF), platform::AltKeyDown(), 0);
  // The wheel distance stays in the high word and the key flags in the low word are replaced by
  // the shift state: from 0x00780008, 0x00780000 is kept.
  const uintptr_t WParam = (Shift & 0xFFFF) | (Message.WParam & 0xFFFF0000u);
  Message.Result = Perform(CM_MOUSEWHEEL, WParam, Message.LParam);
  if (Message.Result == 0) DefaultHandler(Message);
}

void TWinControl::HandleWindowPosChanged(TMessage& Message) {
  if (Handle_) {
    const TPoint OldSize = LastClientSize_;
    const TRect R = platform::WindowBoundsInParent(Handle_);
    if (R != BoundsRect()) {
      UpdateBoundsFields(R.Left, R.Top, R.Width(), R.Height());
      UpdateAnchorRules();
      RequestAlign();
    }
    // SetBounds has already stored the new bounds when it caused this message, so comparing bounds
    // would miss the change. The last client size is what shows that the children need a new
    // layout.
    LastClientSize_ = ClientSize();
    if (LastClientSize_ != OldSize) {
      Realign();
      if (!(ComponentState() & csLoading)) Resize();
    }
  }
  DefaultHandler(Message);
}

// ---- focus and keys -------------------------------------------------------------------------------

TWinControl* TWinControl::FocusRoot() const {
  TWinControl* Root = nullptr;
  for (TWinControl* C = const_cast<TWinControl*>(this); C; C = C->Parent()) {
    // The climb goes on after a match, so the outermost focus root wins. It can be this control
    // itself, and it is null if there is none.
    if (C->IsFocusRoot()) Root = C;
  }
  return Root;
}

// One hidden or disabled ancestor is enough to refuse. Having a window is not required, as
// SetFocus creates it.
bool TWinControl::CanFocus() const {
  for (const TWinControl* C = this; C; C = C->Parent()) {
    if (!C->Visible() || !C->Enabled()) return false;
  }
  return true;
}

bool TWinControl::Focused() const { return Handle_ && platform::FocusWindow() == Handle_; }

void TWinControl::SetFocus() {
  if (!CanFocus()) return;
  HandleNeeded();
  // Only asks the window system; the root learns of the new focused control in HandleSetFocus,
  // when the message comes back.
  if (Handle_) platform::SetFocusWindow(Handle_);
}

// Acts only if the root's focused control is this one or lies inside it. When the control is
// leaving its parent the root is left with none; otherwise the root itself takes over.
void TWinControl::RemoveFocus(bool Removing) {
  TWinControl* Root = FocusRoot();
  if (!Root || Root == this) return;
  TWinControl* Focused = Root->FocusedChild();
  if (Focused && ContainsControl(Focused)) Root->SetFocusedControl(Removing ? nullptr : Root);
}

void TWinControl::HandleSetFocus(TMessage& Message) {
  if (TWinControl* Root = FocusRoot()) Root->SetFocusedControl(this);
  DefaultHandler(Message);
}

void TWinControl::HandleKillFocus(TMessage& Message) { DefaultHandler(Message); }

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char16_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

// The root sees the key first if it wants a preview. Its own call finds itself as the root, so the
// preview does not recurse. A handler consumes the key by setting it to 0.
bool TWinControl::DoKeyDown(TMessage& Message) {
  TWinControl* Root = FocusRoot();
  if (Root && Root != this && Root->WantsKeyPreview() && Root->DoKeyDown(Message)) return true;
  uint16_t Key = static_cast<uint16_t>(Message.WParam);
  const TShiftState Shift = KeyDataToShiftState(Message.LParam);
  if (Key != 0) KeyDown(Key, Shift);
  // Written back so that a key changed during the preview reaches this control, and one changed
  // here reaches the default handling.
  Message.WParam = Key;
  return Key == 0;
}

bool TWinControl::DoKeyUp(TMessage& Message) {
  TWinControl* Root = FocusRoot();
  if (Root && Root != this && Root->WantsKeyPreview() && Root->DoKeyUp(Message)) return true;
  uint16_t Key = static_cast<uint16_t>(Message.WParam);
  const TShiftState Shift = KeyDataToShiftState(Message.LParam);
  if (Key != 0) KeyUp(Key, Shift);
  Message.WParam = Key;
  return Key == 0;
}

bool TWinControl::DoKeyPress(TMessage& Message) {
  TWinControl* Root = FocusRoot();
  if (Root && Root != this && Root->WantsKeyPreview() && Root->DoKeyPress(Message)) return true;
  char16_t Key = static_cast<char16_t>(Message.WParam);
  if (Key != 0) KeyPress(Key);
  Message.WParam = Key;
  return Key == 0;
}

void TWinControl::HandleKeyMessage(TMessage& Message) {
  bool Handled = false;
  switch (Message.Msg) {
    case wm::KeyDown:
    case wm::SysKeyDown:
      Handled = DoKeyDown(Message);
      break;
    case wm::KeyUp:
    case wm::SysKeyUp:
      Handled = DoKeyUp(Message);
      break;
    // What remains are the two character messages, since Dispatch sends only key and character
    // messages here.
    default:
      Handled = DoKeyPress(Message);
      break;
  }
  if (!Handled) DefaultHandler(Message);
}

void TWinControl::Broadcast(TMessage& Message) {
  // A copy: a handler may add, remove or free children.
  std::vector<TControl*> Children;
  for (int32_t I = 0; I < ControlCount(); ++I) Children.push_back(Controls(I));
  for (TControl* C : Children) {
    if (C->Parent() != this) continue;
    C->WndProc(Message);
    // The first child that sets a result ends the round, so a dialog key is not handled twice.
    if (Message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(uint32_t Msg) {
  // All children share this one message, so a child that answers with a nonzero result keeps the
  // notice from the later ones.
  TMessage Message{Msg, 0, 0, 0};
  Broadcast(Message);
}

// ---- painting -------------------------------------------------------------------------------------

void TWinControl::PaintWindow(void* DC) {
  TMessage Message{wm::Paint, reinterpret_cast<uintptr_t>(DC), 0, 0};
  // Goes straight to the default handling, because Dispatch would send wm::Paint to PaintHandler
  // again.
  DefaultHandler(Message);
}

void TWinControl::PaintControls(void* DC, TControl* First) { platform::PaintChildControls(this, DC, First); }

}  // namespace vcl
