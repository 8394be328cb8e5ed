// The portable half of TControl, TMargins, TGraphicControl, TCustomControl and the process-wide
// control state (capture, mouse control, freed-control handlers).
#include "Controls.h"

#include <algorithm>
#include <cstdlib>

#include "ControlsPlatform.h"

namespace vcl {

namespace {

// Both pointers are borrowed, and ~TControl clears them when the control they name is destroyed.
// CaptureControl_ can lag behind the window system, so readers go through GetCaptureControl, which
// drops a stale value first.
TControl* CaptureControl_ = nullptr;
TControl* MouseControl_ = nullptr;
TControlHook HintMouseHook_ = nullptr;

// The list is built on first use, so a handler can be registered from a static initialiser in
// another unit whatever the initialisation order.
std::vector<TControlFreedHandler>& FreedHandlers() {
  static std::vector<TControlFreedHandler> Handlers;
  return Handlers;
}

// One wheel notch, as WHEEL_DELTA in Windows; smaller deltas are summed in DoMouseWheel until they
// reach it.
constexpr int32_t WheelDelta = 120;

}  // namespace

TShiftState MouseShiftState(uint32_t Keys, bool AltDown, uint32_t ExtraInfo) {
  TShiftState Shift = 0;
  if (Keys & MK_SHIFT_BIT) Shift |= ssShift;
  if (Keys & MK_CONTROL_BIT) Shift |= ssCtrl;
  if (Keys & MK_LBUTTON_BIT) Shift |= ssLeft;
  if (Keys & MK_RBUTTON_BIT) Shift |= ssRight;
  if (Keys & MK_MBUTTON_BIT) Shift |= ssMiddle;
  if (AltDown) Shift |= ssAlt;
  // The touch bit counts only once the signature matches under the mask. For other messages the
  // bit is ignored and neither ssTouch nor ssPen is set.
  if ((ExtraInfo & PenOrTouchSignatureMask) == PenOrTouchSignature) {
    Shift |= (ExtraInfo & TouchSignatureBit) ? ssTouch : ssPen;
  }
  return Shift;
}

// ---- process-wide state ---------------------------------------------------------------------------

TControl* GetCaptureControl() {
  // The window system may have taken the capture away (another window, a click elsewhere).
  if (CaptureControl_) {
    const TWinControl* Holder = dynamic_cast<TWinControl*>(CaptureControl_);
    if (!Holder) Holder = CaptureControl_->Parent();
    // Without an allocated handle there is no window to compare with, so the recorded control
    // stands. Capture therefore also works where controls get no handles.
    if (Holder && Holder->HandleAllocated() && platform::CaptureWindow() != Holder->WindowHandle()) {
      CaptureControl_ = nullptr;
    }
  }
  return CaptureControl_;
}

void SetCaptureControl(TControl* Control) {
  // The record is emptied before the platform call, so code that runs during the release already
  // finds no capture holder. The new control is recorded last, once its window has been given the
  // capture.
  CaptureControl_ = nullptr;
  platform::SetCaptureWindow(nullptr);
  if (!Control) return;
  TWinControl* Holder = dynamic_cast<TWinControl*>(Control);
  if (!Holder) Holder = Control->Parent();
  if (Holder && Holder->HandleAllocated()) platform::SetCaptureWindow(Holder->WindowHandle());
  CaptureControl_ = Control;
}

TControl* MouseControl() { return MouseControl_; }

void SetMouseControl(TControl* Control) {
  if (Control == MouseControl_) return;
  TControl* Old = MouseControl_;
  // The new control is recorded before the leave message goes out, so a nested call from the leave
  // handler compares against the current state, and a repeat for the same control returns at once.
  MouseControl_ = Control;
  if (Old) Old->Perform(CM_MOUSELEAVE);
  // The leave handler may have moved the pointer's control on; only a still current one enters.
  if (Control && MouseControl_ == Control) Control->Perform(CM_MOUSEENTER);
}

// A handler is held once however often it is added, so a single removal is enough. Removing one
// that was not added changes nothing.
void AddControlFreedHandler(TControlFreedHandler Handler) {
  auto& Handlers = FreedHandlers();
  if (std::find(Handlers.begin(), Handlers.end(), Handler) == Handlers.end()) Handlers.push_back(Handler);
}

void RemoveControlFreedHandler(TControlFreedHandler Handler) {
  auto& Handlers = FreedHandlers();
  Handlers.erase(std::remove(Handlers.begin(), Handlers.end(), Handler), Handlers.end());
}

void SetHintMouseHook(TControlHook Hook) { HintMouseHook_ = Hook; }

TShiftState KeyDataToShiftState(intptr_t KeyData) {
  // The keyboard's own Alt state is masked out first, so bit 29 of the message alone decides
  // ssAlt. The key data describes the moment of the key press, while the keyboard may have moved
  // on since.
  TShiftState Shift = KeyboardShiftState() & ~ssAlt;
  if (KeyData & (intptr_t{1} << 29)) Shift |= ssAlt;
  return Shift;
}

TColor ParentBackColor(const TControl* Control) {
  return Control && Control->Parent() ? Control->Parent()->GetBackColor() : 0xFF000000u;
}

// ---- TMargins -----------------------------------------------------------------------------------

TMargins::TMargins(TControl* Control, bool IsPadding) : Control_(Control), IsPadding_(IsPadding) {
  // Control is stored but not called here, because TControl passes itself from its initialiser
  // list while it is still being built.
  const int32_t Default = IsPadding ? 0 : 3;
  Left_ = Top_ = Right_ = Bottom_ = Default;
}

// The single-side setters and ChangeScale also end here, so changing several sides costs one
// alignment request. Margins that are switched off are stored silently, and SetAlignWithMargins
// requests the pass when they are switched on.
void TMargins::SetBounds(int32_t L, int32_t T, int32_t R, int32_t B) {
  if (L == Left_ && T == Top_ && R == Right_ && B == Bottom_) return;
  Left_ = L;
  Top_ = T;
  Right_ = R;
  Bottom_ = B;
  if (IsPadding_) {
    if (auto* Win = dynamic_cast<TWinControl*>(Control_)) Win->Realign();
  } else if (Control_->AlignWithMargins()) {
    Control_->RequestAlign();
  }
}

void TMargins::ChangeScale(int32_t M, int32_t D) {
  if (M == D || D == 0) return;
  SetBounds(MulDivRound(Left_, M, D), MulDivRound(Top_, M, D), MulDivRound(Right_, M, D), MulDivRound(Bottom_, M, D));
}

// ---- TControl -----------------------------------------------------------------------------------

TControl::TControl(TComponent* Owner)
    : TComponent(Owner), Font_(std::make_unique<TFont>()), Margins_(std::make_unique<TMargins>(this, false)) {
  // From here on a change reported by the font, even one made directly through Font(), reaches
  // FontChanged and switches ParentFont_ off.
  Font_->OnChange = TNotifyEvent::Bind<&TControl::FontChanged>(this);
}

// References are dropped while Parent_ is still valid, and the parent is told before the freed
// handlers run. MouseControl_ is cleared directly instead of through SetMouseControl, so no
// CM_MOUSELEAVE is sent to a control that is being destroyed.
TControl::~TControl() {
  Destroying();
  if (CaptureControl_ == this) SetCaptureControl(nullptr);
  if (MouseControl_ == this) MouseControl_ = nullptr;
  GestureRoute().Forget(this);
  if (Parent_) Parent_->RemoveControl(this);
  // The loop runs over a copy, so a handler may add or remove handlers, itself included, without
  // invalidating the iteration. A handler removed during the loop is still called for this
  // control.
  for (TControlFreedHandler Handler : std::vector<TControlFreedHandler>(FreedHandlers())) Handler(this);
}

intptr_t TControl::Perform(uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  TMessage Message{Msg, WParam, LParam, 0};
  WndProc(Message);
  return Message.Result;
}

void TControl::WndProc(TMessage& Message) {
  if (Message.Msg >= wm::MouseFirst && Message.Msg <= wm::MouseLast) {
    // Without csDoubleClicks a double click is a second press.
    if (!(ControlStyle & csDoubleClicks)) {
      switch (Message.Msg) {
        case wm::LButtonDblClk:
        case wm::RButtonDblClk:
        case wm::MButtonDblClk:
        case wm::XButtonDblClk:
          // Each press number lies two below its double click, for example WM_LBUTTONDBLCLK 0x0203
          // becomes WM_LBUTTONDOWN 0x0201. The rewrite comes before the tests below and before
          // Dispatch, so both see an ordinary press.
          Message.Msg -= 2;  // the press of the same button
          break;
      }
    }
    if (Message.Msg == wm::MouseMove && HintMouseHook_) HintMouseHook_(this);
    if (Message.Msg == wm::LButtonDown || Message.Msg == wm::LButtonDblClk) ControlState |= csLButtonDown;
    if (Message.Msg == wm::LButtonUp) ControlState &= ~csLButtonDown;
  }
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case wm::LButtonDown: HandleMouseButton(Message, mbLeft, true, false); return;
    case wm::LButtonDblClk: HandleMouseButton(Message, mbLeft, true, true); return;
    case wm::LButtonUp: HandleMouseButton(Message, mbLeft, false, false); return;
    case wm::RButtonDown: HandleMouseButton(Message, mbRight, true, false); return;
    case wm::RButtonDblClk: HandleMouseButton(Message, mbRight, true, true); return;
    case wm::RButtonUp: HandleMouseButton(Message, mbRight, false, false); return;
    case wm::MButtonDown: HandleMouseButton(Message, mbMiddle, true, false); return;
    case wm::MButtonDblClk: HandleMouseButton(Message, mbMiddle, true, true); return;
    case wm::MButtonUp: HandleMouseButton(Message, mbMiddle, false, false); return;
    case wm::XButtonDown:
    case wm::XButtonDblClk:
    case wm::XButtonUp: {
      // The high word of WParam names the X button: 2 gives mbX2 and other values give mbX1.
      const TMouseButton Button = ((Message.WParam >> 16) & 0xFFFF) == 2 ? mbX2 : mbX1;
      HandleMouseButton(Message, Button, Message.Msg != wm::XButtonUp, Message.Msg == wm::XButtonDblClk);
      return;
    }
    case wm::MouseMove:
      if (!(ControlStyle & csNoStdEvents)) {
        const TShiftState Shift = MouseShiftState(static_cast<uint32_t>(Message.WParam), platform::AltKeyDown(),
                                                  platform::MessageExtraInfo());
        MouseMove(Shift, LParamX(Message.LParam), LParamY(Message.LParam));
      }
      return;
    case wm::ContextMenu: HandleContextMenu(Message); return;
    case CM_MOUSEWHEEL: HandleMouseWheel(Message); return;
    case CM_MOUSEENTER: HandleMouseEnterLeave(Message, true); return;
    case CM_MOUSELEAVE: HandleMouseEnterLeave(Message, false); return;
    case CM_HITTEST: Message.Result = htClient; return;
    // Invalidate would skip a control that has just been hidden, because it passes Visible_.
    // Visibility is therefore forced to true here, and a hidden control counts as not opaque so
    // that what lies behind it is drawn again.
    case CM_VISIBLECHANGED: InvalidateControl(true, Visible_ && (ControlStyle & csOpaque)); return;
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_TEXTCHANGED:
      Invalidate();
      return;
    case CM_PARENTCOLORCHANGED: ParentColorChanged(); return;
    case CM_PARENTFONTCHANGED: ParentFontChanged(); return;
    case CM_PARENTSHOWHINTCHANGED: ParentShowHintChanged(); return;
    case CM_FONTCHANGED: Invalidate(); return;
  }
  DefaultHandler(Message);
}

void TControl::DefaultHandler(TMessage& Message) { Message.Result = 0; }

// A left press takes the capture and sets csClicked; the matching release gives the capture back
// and turns the flag into a Click if the pointer is still inside. Order matters to handlers:
// DblClick comes before MouseDown, and Click before MouseUp. csNoStdEvents silences MouseDown and
// MouseUp but not Click or DblClick.
void TControl::HandleMouseButton(TMessage& Message, TMouseButton Button, bool Down, bool Double) {
  const int32_t X = LParamX(Message.LParam);
  const int32_t Y = LParamY(Message.LParam);
  TShiftState Shift = MouseShiftState(static_cast<uint32_t>(Message.WParam), platform::AltKeyDown(),
                                      platform::MessageExtraInfo());
  if (Down) {
    if (Button == mbLeft) {
      if (ControlStyle & csCaptureMouse) SetMouseCapture(true);
      if (ControlStyle & csClickEvents) ControlState |= csClicked;
    }
    if (Double) {
      Shift |= ssDouble;
      if (ControlStyle & csDoubleClicks) DblClick();
    }
    if (!(ControlStyle & csNoStdEvents)) MouseDown(Button, Shift, X, Y);
    return;
  }
  if (Button == mbLeft) {
    // The capture is released before Click runs, so a handler that opens a menu or another window
    // does not do so while this control holds the mouse.
    if (ControlStyle & csCaptureMouse) SetMouseCapture(false);
    if (ControlState & csClicked) {
      ControlState &= ~csClicked;
      const TRect Client = GetClientRect();
      // Capture can deliver a release from outside the control, and such a release is no click.
      // Right and bottom edges are exclusive: with a client width of 100, X = 99 clicks and X =
      // 100 does not.
      if (X >= Client.Left && X < Client.Right && Y >= Client.Top && Y < Client.Bottom) Click();
    }
  }
  if (!(ControlStyle & csNoStdEvents)) MouseUp(Button, Shift, X, Y);
}

// The message climbs one parent at a time, each level putting its own address in LParam.
// SetMouseControl sends LParam 0, so the target raises its event, whereas a parent receives its
// child's address and returns after forwarding.
void TControl::HandleMouseEnterLeave(TMessage& Message, bool Enter) {
  // The parents hear of it with the control in LParam; only the control itself raises the event.
  if (Parent_) Parent_->Perform(Enter ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, reinterpret_cast<intptr_t>(this));
  if (Message.LParam != 0 && Message.LParam != reinterpret_cast<intptr_t>(this)) return;
  TNotifyEvent& Event = Enter ? OnMouseEnter : OnMouseLeave;
  if (Event) Event(this);
}

void TControl::HandleContextMenu(TMessage& Message) {
  // A non-zero result means the message has already been answered, so no second menu opens.
  if (Message.Result != 0) return;
  TPoint Screen{LParamX(Message.LParam), LParamY(Message.LParam)};
  // A context menu asked for from the keyboard arrives with both coordinates -1. The event gets
  // that pair unconverted, and the menu opens at the control's client origin.
  const bool FromKeyboard = Screen.X == -1 && Screen.Y == -1;
  const TPoint Local = FromKeyboard ? TPoint{-1, -1} : ScreenToClient(Screen);
  bool Handled = false;
  DoContextPopup(Local, Handled);
  Message.Result = Handled ? 1 : 0;
  if (Handled) return;
  TPopupMenu* Menu = GetPopupMenu();
  if (Menu && Menu->AutoPopup) {
    Menu->PopupComponent = this;
    if (FromKeyboard) Screen = ClientToScreen(TPoint{0, 0});
    Menu->Popup(Screen.X, Screen.Y);
    Message.Result = 1;
    return;
  }
  DefaultHandler(Message);
}

void TControl::HandleMouseWheel(TMessage& Message) {
  const TShiftState Shift = static_cast<TShiftState>(Message.WParam & 0xFFFF);
  // The high word is signed, so it must pass through int16_t: 0xFF88 becomes -120, where a plain
  // widening would give 65416.
  const int32_t Delta = static_cast<int16_t>((Message.WParam >> 16) & 0xFFFF);
  const TPoint Pos{LParamX(Message.LParam), LParamY(Message.LParam)};
  Message.Result = 0;
  if (DoMouseWheel(Shift, Delta, Pos)) {
    Message.Result = 1;
  } else if (Parent_) {
    // The parameters go up unchanged, so each parent sees the same position and decides for
    // itself; the answer of whichever control handles it comes back as the result.
    Message.Result = Parent_->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
  }
}

// Both checks come before the removal, so a refused parent leaves the control where it was.
// Parent_ is not written here; the old and new parents do the linking in RemoveControl and
// InsertControl.
void TControl::SetParent(TWinControl* NewParent) {
  if (NewParent == Parent_) return;
  if (NewParent == this) throw Exception("A control cannot be its own parent");
  // Accepting a descendant as parent would close a loop, and walks up the Parent_ chain such as
  // ClientOrigin would not end.
  if (auto* Self = dynamic_cast<TWinControl*>(this); Self && NewParent && Self->ContainsControl(NewParent)) {
    throw Exception("A control cannot be a parent of its parent");
  }
  if (Parent_) Parent_->RemoveControl(this);
  if (NewParent) NewParent->InsertControl(this);
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  if (ALeft == Left_ && ATop == Top_ && AWidth == Width_ && AHeight == Height_) return;
  // The old rectangle must be invalidated before the fields change, since InvalidateControl reads
  // the current bounds. It is passed as not opaque because the control will no longer cover that
  // place.
  InvalidateControl(Visible_, false);
  UpdateBoundsFields(ALeft, ATop, AWidth, AHeight);
  UpdateAnchorRules();
  Invalidate();
  Perform(wm::WindowPosChanged);
  RequestAlign();
  if (!(ComponentState() & csLoading)) Resize();
}

void TControl::UpdateBoundsFields(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  Left_ = ALeft;
  Top_ = ATop;
  // Negative sizes are stored as 0, so Width_ and Height_ stay at or above zero.
  Width_ = std::max(AWidth, 0);
  Height_ = std::max(AHeight, 0);
}

void TControl::UpdateAnchorRules() {
  // During the parent's alignment pass the bounds are a result of the rules, so taking new rules
  // from them would let rounding and temporary sizes creep in. While loading, the parent's size
  // may not be final; Loaded takes the rules afterwards.
  if (!Parent_ || (Parent_->ControlState & csAligning) || (ComponentState() & csLoading)) return;
  const TPoint Size = Parent_->ClientSize();
  AnchorOrigin_ = Size;
  // With a parent 200 wide, Left 50 and Width 100, akRight stores the right distance 200 - 50 -
  // 100 = 50. Without akRight the centre is stored, 50 + 100 / 2 = 100.
  AnchorRules_.X = (Anchors_ & akRight) ? Size.X - Left_ - Width_ : Left_ + Width_ / 2;
  AnchorRules_.Y = (Anchors_ & akBottom) ? Size.Y - Top_ - Height_ : Top_ + Height_ / 2;
  AnchorRulesSet_ = true;
}

TRect TControl::GetClientRect() const { return TRect{0, 0, Width_, Height_}; }

void TControl::SetClientSize(int32_t W, int32_t H) {
  const TRect Client = GetClientRect();
  // The difference between outer and client size is kept as the frame: with Width 110 and a client
  // width of 100, asking for 200 gives 210.
  SetBounds(Left_, Top_, Width_ - Client.Width() + W, Height_ - Client.Height() + H);
}

TPoint TControl::ClientOrigin() const {
  // Without a parent, Left and Top are themselves taken as screen coordinates, which ends the
  // recursion.
  if (!Parent_) return TPoint{Left_, Top_};
  const TPoint Origin = Parent_->ClientOrigin();
  return TPoint{Origin.X + Left_, Origin.Y + Top_};
}

TPoint TControl::ClientToScreen(TPoint P) const {
  const TPoint Origin = ClientOrigin();
  return TPoint{P.X + Origin.X, P.Y + Origin.Y};
}

TPoint TControl::ScreenToClient(TPoint P) const {
  const TPoint Origin = ClientOrigin();
  return TPoint{P.X - Origin.X, P.Y - Origin.Y};
}

// Adds up the offsets from this control to Ancestor. With nullptr the walk runs off the top of the
// chain and every level's offset counts; an Ancestor that is not met on the way raises an
// exception. Passing the control itself returns P unchanged.
TPoint TControl::ClientToParent(TPoint P, const TWinControl* Ancestor) const {
  const TControl* C = this;
  while (C && C != Ancestor) {
    P.X += C->Left_;
    P.Y += C->Top_;
    C = C->Parent_;
  }
  if (C != Ancestor) throw Exception("The control is not a child of that parent");
  return P;
}

TPoint TControl::ParentToClient(TPoint P, const TWinControl* Ancestor) const {
  // The offset of the client origin is enough for the inverse, because the mapping is a pure
  // shift.
  const TPoint Offset = ClientToParent(TPoint{0, 0}, Ancestor);
  return TPoint{P.X - Offset.X, P.Y - Offset.Y};
}

void TControl::SetVisible(bool Value) {
  if (Value == Visible_) return;
  Visible_ = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0);
  RequestAlign();
}

// A plain control without a parent is not showing, whatever Visible_ says; the recursion can end
// in true only through an override.
bool TControl::Showing() const { return Visible_ && Parent_ && Parent_->Showing(); }

void TControl::SetEnabled(bool Value) {
  if (Value == Enabled_) return;
  Enabled_ = Value;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor Value) {
  // Setting the colour the control already inherited is still a change, because it must detach the
  // control from its parent's colour.
  if (Value == Color_ && !ParentColor_) return;
  Color_ = Value;
  ParentColor_ = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool Value) {
  if (Value == ParentColor_) return;
  ParentColor_ = Value;
  if (Parent_ && Value) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::ParentColorChanged() {
  if (!ParentColor_ || !Parent_) return;
  // Comparing first stops needless repaints. The field is written directly, since SetColor would
  // switch ParentColor_ off.
  if (Parent_->Color() != Color_) {
    Color_ = Parent_->Color();
    Perform(CM_COLORCHANGED);
  }
}

void TControl::SetParentFont(bool Value) {
  if (Value == ParentFont_) return;
  ParentFont_ = Value;
  if (Parent_ && Value) Perform(CM_PARENTFONTCHANGED);
}

void TControl::ParentFontChanged() {
  if (!ParentFont_ || !Parent_) return;
  Font_->Assign(&Parent_->Font());
  ParentFont_ = true;  // the assignment above cleared it
}

// Any font change counts as the control's own choice and ends inheritance, which is why
// ParentFontChanged has to switch the flag on again after copying the parent's font.
void TControl::FontChanged(TObject*) {
  ParentFont_ = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetText(const std::string& Value) {
  if (Value == Text_) return;
  Text_ = Value;
  Perform(CM_TEXTCHANGED);
}

void TControl::SetShowHint(bool Value) {
  // Cleared before the comparison, so an explicit value detaches the control from its parent even
  // when it equals the inherited one.
  ParentShowHint_ = false;
  if (Value == ShowHint_) return;
  ShowHint_ = Value;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool Value) {
  if (Value == ParentShowHint_) return;
  ParentShowHint_ = Value;
  if (Parent_ && Value) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::ParentShowHintChanged() {
  if (!ParentShowHint_ || !Parent_) return;
  if (Parent_->ShowHint() != ShowHint_) {
    ShowHint_ = Parent_->ShowHint();
    Perform(CM_SHOWHINTCHANGED);
  }
}

// The free notification is what lets Notification reset the borrowed pointer when the menu is
// freed first. The old menu's registration is withdrawn so that it no longer reports to this
// control.
void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (Value == PopupMenu_) return;
  if (PopupMenu_) PopupMenu_->RemoveFreeNotification(this);
  PopupMenu_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TControl::Notification(TComponent* Component, TOperation Operation) {
  TComponent::Notification(Component, Operation);
  if (Operation == opRemove && Component == PopupMenu_) PopupMenu_ = nullptr;
}

void TControl::SetCursor(TCursor Value) {
  if (Value == Cursor_) return;
  Cursor_ = Value;
  Perform(CM_CURSORCHANGED);
}

void TControl::SetAlign(TAlign Value) {
  if (Value == Align_) return;
  const TAlign Old = Align_;
  Align_ = Value;
  // Aligned controls follow their parent's edges; an unaligned one keeps its anchors.
  if (Value != alNone && Old == alNone) Anchors_ = akLeft | akTop | akRight | akBottom;
  RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
  if (Value == Anchors_) return;
  Anchors_ = Value;
  UpdateAnchorRules();
}

void TControl::SetAlignWithMargins(bool Value) {
  if (Value == AlignWithMargins_) return;
  AlignWithMargins_ = Value;
  RequestAlign();
}

void TControl::RequestAlign() {
  if (Parent_) Parent_->AlignControl(this);
}

TRect TControl::MarginBounds() const {
  if (!AlignWithMargins_) return BoundsRect();
  return TRect{Left_ - Margins_->Left(), Top_ - Margins_->Top(), Left_ + Width_ + Margins_->Right(),
               Top_ + Height_ + Margins_->Bottom()};
}

void TControl::Invalidate() { InvalidateControl(Visible_, (ControlStyle & csOpaque) != 0); }

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  // The rectangle belongs to the parent's window, so without a parent or an allocated handle there
  // is nothing to invalidate. The arguments replace Visible_ and the style so that callers can
  // describe a state that has just ended.
  if (!IsVisible || !Parent_ || !Parent_->HandleAllocated() || (ComponentState() & csDestroying)) return;
  const TRect R = BoundsRect();
  platform::InvalidateWindowRect(Parent_->WindowHandle(), &R, !IsOpaque);
}

void TControl::Update() {
  if (Parent_) Parent_->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::SetZOrder(bool TopMost) {
  if (!Parent_) return;
  auto& List = Parent_->Controls_;
  auto It = std::find(List.begin(), List.end(), this);
  if (It == List.end()) return;
  // The list runs from bottom to top, so the front is the last index. A control already in place
  // returns without a repaint.
  const size_t Target = TopMost ? List.size() - 1 : 0;
  if (static_cast<size_t>(It - List.begin()) == Target) return;
  List.erase(It);
  List.insert(TopMost ? List.end() : List.begin(), this);
  Invalidate();
}

void TControl::ChangeScale(int32_t M, int32_t D) {
  if (M == D || D == 0) return;
  Margins_->ChangeScale(M, D);
  // Edges are scaled, not sizes, so that controls that touch still touch.
  const int32_t L = MulDivRound(Left_, M, D);
  const int32_t T = MulDivRound(Top_, M, D);
  // Scaling by 4 / 3, Left 10 and Width 10 give edges 13 and 27, hence width 14. A neighbour
  // starting at 20 also moves to 27, whereas scaling the width alone would give 13 and leave a
  // gap.
  const int32_t W = MulDivRound(Left_ + Width_, M, D) - L;
  const int32_t H = MulDivRound(Top_ + Height_, M, D) - T;
  SetBounds(L, T, W, H);
  // An inherited font is left alone: setting its size would raise FontChanged and cut the control
  // off from its parent's font.
  if (!ParentFont_) {
    const int32_t Scaled = std::abs(MulDivRound(Font_->Size(), M, D));
    Font_->SetSize(std::clamp(Scaled, 1, 1000));
  }
}

// Asking through GetCaptureControl means a capture the window system has taken away already reads
// as false.
bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
  if (Value == MouseCapture()) return;
  SetCaptureControl(Value ? this : nullptr);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, int32_t Delta, TPoint MousePos) {
  bool Handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, Delta, MousePos, Handled);
  if (Handled) return true;
  // Whole notches raise the up and down events; a remainder waits for the next message.
  WheelAccumulator_ += Delta;
  // A delta of 300 from an empty accumulator raises the up event twice and leaves 60; a following
  // 60 completes the third notch. A negative sum works the same way towards zero with the down
  // event.
  while (std::abs(WheelAccumulator_) >= WheelDelta) {
    const bool Down = WheelAccumulator_ < 0;
    WheelAccumulator_ += Down ? WheelDelta : -WheelDelta;
    TMouseWheelUpDownEvent& Event = Down ? OnMouseWheelDown : OnMouseWheelUp;
    Handled = false;
    if (Event) Event(this, Shift, MousePos, Handled);
  }
  return Handled;
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

void TControl::GetRect_Opacity(TRect& R) {
  // A blended control lets what is behind it show through, so csOpaque alone is not enough to
  // report coverage.
  R = ((ControlStyle & csOpaque) && PaintAlpha >= 256) ? TRect{0, 0, Width_, Height_} : TRect{};
}

void TControl::GetRect_Outside(TRect& R) { R = TRect{0, 0, Width_, Height_}; }

void TControl::DoTouch() {
  if (OnTouch) OnTouch(this);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::Loaded() {
  // The base runs first, because UpdateAnchorRules does nothing as long as csLoading is set.
  // Colour, font and hint are then fetched from the parent for each flag that is on.
  TComponent::Loaded();
  UpdateAnchorRules();
  if (Parent_) {
    if (ParentColor_) ParentColorChanged();
    if (ParentFont_) ParentFontChanged();
    if (ParentShowHint_) ParentShowHintChanged();
  }
}

// ---- TGraphicControl, TCustomControl ------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* Owner)
    : TControl(Owner), Canvas_(std::make_unique<TControlCanvas>(this)) {}

void TGraphicControl::SetCanvas(std::unique_ptr<TCanvas> Canvas) {
  // An empty pointer keeps the present canvas, so painting can use Canvas_ without a null check.
  if (Canvas) Canvas_ = std::move(Canvas);
}

void TGraphicControl::Dispatch(TMessage& Message) {
  if (Message.Msg != wm::Paint) {
    TControl::Dispatch(Message);
    return;
  }
  // The parent paints its windowless children with its own device context in WParam.
  if (Message.WParam == 0 || (ComponentState() & csDestroying)) return;
  // The device context is borrowed for the length of Paint. The handle is reset on both the normal
  // and the exception path, so the canvas does not keep a context its owner may release
  // afterwards.
  Canvas_->SetHandle(reinterpret_cast<void*>(Message.WParam));
  try {
    Paint();
  } catch (...) {
    Canvas_->SetHandle(nullptr);
    throw;
  }
  Canvas_->SetHandle(nullptr);
}

TCustomControl::TCustomControl(TComponent* Owner)
    : TWinControl(Owner), Canvas_(std::make_unique<TControlCanvas>(this)) {}

void TCustomControl::SetCanvas(std::unique_ptr<TCanvas> Canvas) {
  if (Canvas) Canvas_ = std::move(Canvas);
}

// Same borrowing rule as for windowless controls: DC belongs to the caller, and an exception from
// Paint is passed on only after the canvas has let go of it.
void TCustomControl::PaintWindow(void* DC) {
  Canvas_->SetHandle(DC);
  try {
    Paint();
  } catch (...) {
    Canvas_->SetHandle(nullptr);
    throw;
  }
  Canvas_->SetHandle(nullptr);
}

}  // namespace vcl
