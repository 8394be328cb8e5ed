/*
 * Gives windowless and windowed controls their common behaviour: a change of bounds, visibility,
 * options, alpha or font marks paint lists stale and invalidates an area, which is translated up
 * to the paint root and handed to the window system. The root's paint message later comes back
 * through Dispatch, and PaintFace lends each control's canvas a bitmap for the length of one
 * Paint. The right-click and capture references, the touch tester and the gesture menu hook are
 * shared by all controls at file scope. Layout changes to many children belong between
 * LockPaintList and UnlockPaintList.
 */
#include "QuickControls.h"

#include <algorithm>
#include <cmath>

#include "DIBmp.h"
#include "ControlsPlatform.h"
#include "QuickControlsPlatform.h"
#include "QuickDispMetrics.h"
#include "QuickFaceCache.h"
#include "QuickFont.h"
#include "QuickTimers.h"

using vcl::TControl;
using vcl::TMessage;
using vcl::TRect;

namespace {

constexpr uint32_t WM_DROPFILES_ = 0x0233;
constexpr uint32_t WM_TOUCHHITTESTING_ = 0x024D;
constexpr uint32_t WM_TOUCH_ = 0x0240;
constexpr uint32_t WM_GESTURENOTIFY_ = 0x011A;

// Null leaves the touch hit evaluation to the platform layer.
TTouchHitTester TouchHitTester = nullptr;
// Any member may be empty; the gesture message tests each one before calling it.
TGestureMenuHook GestureMenu;

TControl* RightClicked = nullptr;  // the windowless control of the last right press
TControl* CaptureHolder = nullptr;  // the control given the capture through SetQuickCapture

// Borrowed references die with their control.
void ForgetFreedControl(TControl* Control) {
  // Compared by address, without touching the control. A pointer left behind could later equal
  // that of a new control allocated at the same place.
  if (RightClicked == Control) RightClicked = nullptr;
  if (CaptureHolder == Control) CaptureHolder = nullptr;
}

// The local static registers the handler on the first call and makes later calls do nothing.
// Constructors call this, so the handler is in place before a reference to their control can be
// stored.
void WatchFreedControls() {
  static const bool Registered = (vcl::AddControlFreedHandler(&ForgetFreedControl), true);
  (void)Registered;
}

// Pen and touch mark their mouse messages with this signature in the extra information.
bool MessageFromTouch(uint32_t ExtraInfo) { return (ExtraInfo & 0xFFFFFF00u) == 0xFF515700u && (ExtraInfo & 0x80u); }

TRect OwnRect(const TControl& C) { return TRect{0, 0, C.Width(), C.Height()}; }

// A control that is hidden or freed ends its touch contacts; a freed one also its repeat.
void EndTouchOf(ITouchTarget* Target) {
  if (TTouchEngine* Engine = ExistingTouchEngine()) Engine->TargetGone(Target);
}

// A control placed in a parent with ParentTabletOptions takes none: no press-and-hold or pen
// feedback over it.
void ParentTabletOptionsChanged(TQuickTouchState& Touch) {
  if (Touch.ParentTabletOptions) Touch.TabletOptions = 0;
}

// CM_CURSORCHANGED: the new cursor shows at once when the control holds the capture or the
// pointer is over it.
void CursorChanged(TControl& Control) {
  if (vcl::GetCaptureControl() != &Control && vcl::MouseControl() != &Control) return;
  // A windowless control has no handle of its own, so the refresh goes to its parent's window.
  vcl::TWinControl* Window = dynamic_cast<vcl::TWinControl*>(&Control);
  if (!Window) Window = Control.Parent();
  if (Window && Window->HandleAllocated()) quickplatform::RefreshCursor(Window->WindowHandle());
}

// The control of the gesture-status query at a client point of Window: the quick control under it,
// else the window itself.
TTabletOptions TabletOptionsAt(vcl::TWinControl& Window, const TQuickTouchState& Own, vcl::TPoint Client) {
  if (auto* G = dynamic_cast<TQuickGraphicControl*>(Window.ControlAtPos(Client, true))) return G->Touch.TabletOptions;
  return Own.TabletOptions;
}

class TQuickTouchEnvironmentImpl : public TTouchEnvironment {
 public:
  // Goes from the screen point to the window, then to the child under the point, with the window
  // itself as fallback when no child is hit. A hit control without csTouch gives null; its parents
  // are not tried in its place.
  ITouchTarget* TouchTargetAt(const vcl::TPoint& Screen) override {
    vcl::TWinControl* Under = vcl::FindControl(quickplatform::WindowAtScreenPoint(Screen));
    if (!Under) return nullptr;
    TControl* Target = Under->ControlAtPos(Under->ScreenToClient(Screen), false, true, true);
    if (!Target) Target = Under;
    if (!(Target->ControlStyle & vcl::csTouch)) return nullptr;
    return dynamic_cast<ITouchTarget*>(Target);
  }
  // The conversion needs a window handle, so a windowless target borrows its parent's. Without an
  // allocated handle, or for a null target, the point comes back unchanged.
  vcl::TPoint PhysicalToLogical(ITouchTarget* Window, const vcl::TPoint& Physical) override {
    auto* Control = dynamic_cast<TControl*>(Window);
    vcl::TWinControl* W = dynamic_cast<vcl::TWinControl*>(Control);
    if (!W && Control) W = Control->Parent();
    if (!W || !W->HandleAllocated()) return Physical;
    return quickplatform::PhysicalToLogical(W->WindowHandle(), Physical);
  }
};

}  // namespace

// The table works in reverse: an option that is absent sets its disable bits. The full set gives
// 0, the empty set 0x00198319, and toFlicks alone 0x00188319.
uint32_t TabletGestureStatus(TTabletOptions Options) {
  struct TBit {
    TTabletOptions Option;
    uint32_t Disable;
  };
  static constexpr TBit Bits[] = {
      {toPressAndHold, 0x00000001}, {toPenTapFeedback, 0x00000008}, {toPenBarrelFeedback, 0x00000010},
      {toTouchUI, 0x00000300},      {toTouchSwitch, 0x00008000},   {toFlicks, 0x00010000},
      {toSmoothScrolling, 0x00080000}, {toFlickFallbackKeys, 0x00100000},
  };
  uint32_t Status = 0;
  for (const TBit& B : Bits)
    if (!(Options & B.Option)) Status |= B.Disable;
  return Status;
}

// The touch engine is given the address of this object, so it is a static that outlives the
// controls' messages instead of belonging to a window.
TTouchEnvironment& QuickTouchEnvironment() {
  static TQuickTouchEnvironmentImpl Environment;
  return Environment;
}

void HandleQuickTouchMessage(TQuickWinControl* Window, uintptr_t WParam, intptr_t LParam) {
  if (!Window) return;
  // Set before the message is handled, because finding targets and converting points go through
  // the environment.
  TouchEngine().SetEnvironment(&QuickTouchEnvironment());
  quickplatform::HandleTouch(Window, WParam, LParam);
}

// Moves a control without letting its parent's alignment or anchor rules react. Without a parent
// there are no such rules and the bounds are set directly.
void SetBoundsNoAnchors(TControl* Control, int32_t L, int32_t T, int32_t W, int32_t H) {
  if (!Control) return;
  vcl::TWinControl* Parent = Control->Parent();
  if (!Parent) {
    Control->SetBounds(L, T, W, H);
    return;
  }
  // The anchor rules are not retaken while the parent counts as aligning.
  const vcl::TControlState WasAligning = Parent->ControlState & vcl::csAligning;
  // Alignment is held off as well as flagged; each DisableAlign needs its EnableAlign, on the
  // exception path too.
  Parent->DisableAlign();
  Parent->ControlState |= vcl::csAligning;
  try {
    Control->SetBounds(L, T, W, H);
  } catch (...) {
    Parent->ControlState = (Parent->ControlState & ~vcl::csAligning) | WasAligning;
    Parent->EnableAlign();
    throw;
  }
  // The earlier value of the bit is put back rather than cleared, so a call made while the parent
  // really is aligning leaves it set. This comes before EnableAlign, so that a realignment started
  // there sees the parent's true state.
  Parent->ControlState = (Parent->ControlState & ~vcl::csAligning) | WasAligning;
  Parent->EnableAlign();
}

// Rect starts in Window's coordinates, is cut to what shows in the parent, and is then shifted
// into the coordinates of the paint root, whose window owns the pixels. A control that is no paint
// node, an empty area or a root without a window handle ends the call with nothing moved.
void ScrollQuickRect(TControl* Window, const TRect& Rect, int32_t DX, int32_t DY, int32_t Flags) {
  TPaintNode* Node = QuickNodeOf(Window);
  if (!Node) return;
  TRect Area = Rect;
  TPaintNode* ParentNode = Node->PaintParent();
  if (!(Flags & sqrWholeRect) && ParentNode) {
    // Only what shows of this window in its parent's composition moves.
    const TRect InParent = vcl::OffsetRect(Rect, Window->Left(), Window->Top());
    // The visible part is computed in the parent's coordinates and shifted back. For a window at
    // (10, 20), Rect (0, 0, 50, 50) is looked up as (10, 20, 60, 70).
    Area = vcl::OffsetRect(QuickInvalidArea(*ParentNode, *Node, InParent).BoundingBox(), -Window->Left(), -Window->Top());
  }
  if (Area.IsEmpty()) return;
  int32_t X = 0, Y = 0;
  TPaintNode* Root = FindPaintRoot(Node, X, Y);
  auto* RootWindow = dynamic_cast<vcl::TWinControl*>(Root);
  if (!RootWindow || !RootWindow->HandleAllocated()) return;
  const vcl::TWindowHandle Handle = RootWindow->WindowHandle();
  Area = vcl::OffsetRect(Area, X, Y);
  // The pending region has to be read before the validation below, which takes Area out of it. The
  // plan keeps the pending part so that the last step can invalidate it again at its new place.
  const TScrollPlan Plan = PlanScrollRect(Area, quickplatform::UpdateRegion(Handle), DX, DY, Flags);
  if (Plan.ValidateFirst) quickplatform::ValidateArea(Handle, Area);
  if (Plan.ScrollPixels) quickplatform::ScrollPixels(Handle, Area, DX, DY, Plan.SystemInvalidates);
  quickplatform::InvalidateArea(Handle, Plan.Invalidate);
}

// ---- canvas ----------------------------------------------------------------------------------------

TQuickControlCanvasEx::TQuickControlCanvasEx(TControl* Control, uint32_t Options)
    : vcl::TControlCanvas(Control), PaintOptions(Options), DispMetrics(UnscaledMetrics) {}

// Built on first request and owned by the canvas, so the pointer is valid as long as the canvas
// is, and a control that is not asked for a list carries none.
TQuickPaintList* TQuickControlCanvasEx::PaintList() {
  if (!PaintList_) PaintList_ = std::make_unique<TQuickPaintList>();
  return PaintList_.get();
}

// ---- operations ----------------------------------------------------------------------------------

// Every control that is a paint node: the quick bases here and the toolkit's forms, which
// implement the node in the forms unit above this one.
TPaintNode* QuickNodeOf(TControl* Control) { return dynamic_cast<TPaintNode*>(Control); }

void InvalidateOutside(TControl* Control) {
  TPaintNode* Node = QuickNodeOf(Control);
  if (!Node || (Control->ComponentState() & vcl::csDestroying)) return;
  // The cached face goes first, since a repaint that reused it would show the old picture.
  DropFaceCache(*Node);
  int32_t X = 0, Y = 0;
  TPaintNode* Root = FindPaintRoot(Node, X, Y);
  // A windowless node that is its own root has no quick parent to compose it, so the toolkit's own
  // invalidation has to do the work.
  if (Root == Node && !Node->PaintWindowed()) {
    Control->InvalidateControl(Control->Visible(), false);
    return;
  }
  // X and Y are the node's offset within the root, so its outside rectangle becomes an area of the
  // root's window.
  TQuickRegion Area(vcl::OffsetRect(Node->RectOutside(), X, Y));
  if (Root != Node || Node->PaintWindowed()) Root->InvalidateWindowArea(Area);
}

// Finds the alpha field of whichever quick base the control has; other controls and an unchanged
// value are left alone.
void SetPaintAlpha(TControl* Control, int32_t Alpha) {
  int32_t* Field = nullptr;
  if (auto* G = dynamic_cast<TQuickGraphicControl*>(Control)) Field = &G->PaintAlpha;
  if (auto* W = dynamic_cast<TQuickWinControl*>(Control)) Field = &W->PaintAlpha;
  if (!Field || *Field == Alpha) return;
  const int32_t Old = *Field;
  *Field = Alpha;
  // A change such as 256 to 178 empties the control's opaque rectangle, and what lies behind it
  // then has to be painted. In such a case the parent's list must be rebuilt; otherwise repainting
  // the control's area is enough.
  const bool Occludes = (Control->ControlStyle & (vcl::csOpaque | vcl::csAcceptsControls)) != 0;
  if (Occludes && PaintAlphaChangesOcclusion(Old, Alpha)) InvalidatePaintList(QuickNodeOf(Control->Parent()));
  InvalidateOutside(Control);
}

void SetPaintHost(TQuickWinControl* Window, bool On) {
  if (!Window) return;
  // The list is invalidated on both sides of the change, because becoming or ceasing to be a paint
  // host can change which root composes this window.
  InvalidatePaintList(Window);
  const uint32_t Options = Window->PaintOptions();
  // Turning the host on also turns buffering on; turning it off removes poPaintHost alone and
  // leaves the window buffered.
  Window->SetPaintOptions(On ? (Options | poPaintHost | poBuffered) : (Options & ~poPaintHost));
  InvalidatePaintList(Window);
}

// Requires a parent that has a handle and is showing, so a control without a parent gives false.
// The fade uses this to choose between an animation and a direct jump to the end level.
bool IsShownOnScreen(TControl* Control) {
  if (!Control || (Control->ComponentState() & vcl::csReading)) return false;
  vcl::TWinControl* Parent = Control->Parent();
  return Parent && Control->Visible() && Parent->HandleAllocated() && Parent->Showing();
}

namespace {

// The disabled-look fade shared by the windowless and the windowed bases. Target is the control
// as its own class's animation callback expects it.
void StartShowDisabledOf(TControl* Control, TShowDisabledFade& Fade, bool Value, TAnimCallback Step, void* Target) {
  // A jump unregisters a fade that may still be running, which would otherwise go on changing the
  // level just set. An animation passes CallNow, so with a new registration the first step is
  // taken inside this call; for one already registered, just the direction changes.
  switch (StartShowDisabledFade(Fade, Value, IsShownOnScreen(Control))) {
    case TFadeStart::None: return;
    case TFadeStart::Jumped:
      StopAnim(Step, Target);
      SetPaintAlpha(Control, ShowDisabledAlpha(Fade.Level));
      return;
    case TFadeStart::Animate:
      StartAnim(true, Step, Target);
      return;
  }
}

void StepShowDisabledOf(TControl* Control, TShowDisabledFade& Fade, TAnimCallback Step, void* Target) {
  // An interval of 0, before any was set, is treated as 1 ms by the step.
  const bool Running = StepShowDisabledFade(Fade, AnimInterval());
  // The alpha is applied before the callback is removed, so the end level, exactly 0 or 1, still
  // reaches the screen.
  SetPaintAlpha(Control, ShowDisabledAlpha(Fade.Level));
  if (!Running) StopAnim(Step, Target);
}

}  // namespace

void SetQuickCapture(TControl* Control) {
  WatchFreedControls();
  // The holder is recorded first, so that a capture-changed message sent during the switch is
  // compared with the new holder.
  CaptureHolder = Control;
  vcl::SetCaptureControl(Control);
}

void ReleaseQuickCapture(TControl* Control) {
  // A control that does not hold the capture cannot release it for another one.
  if (!Control || Control != CaptureHolder) return;
  // Cleared before the capture is given up, so a window that gets the capture-changed message from
  // the release no longer finds itself as holder and runs its MouseUp.
  CaptureHolder = nullptr;
  // The capture may have moved to another control meanwhile; then it is left there.
  if (vcl::GetCaptureControl() == Control) vcl::SetCaptureControl(nullptr);
}

TControl* QuickCaptureHolder() { return CaptureHolder; }
TControl* LastRightClickedControl() { return RightClicked; }

void SetDispMetrics(TControl* Control, TDispMetrics* Metrics) {
  if (auto* G = dynamic_cast<TQuickGraphicControl*>(Control)) {
    G->QuickCanvas().DispMetrics = Metrics;
    // The kept face was painted with the previous metrics.
    DropFaceCache(*G);
  }
  auto* W = dynamic_cast<vcl::TWinControl*>(Control);
  if (!W) return;
  if (auto* Q = dynamic_cast<TQuickWinControl*>(W)) Q->QuickCanvas().DispMetrics = Metrics;
  // The whole subtree is visited. A window that is not a quick one stores no metrics itself, but
  // its children still get them.
  for (int32_t I = 0; I < W->ControlCount(); ++I) SetDispMetrics(W->Controls(I), Metrics);
}

namespace {

// A control tree as the display metrics unit walks it.
class TControlMetricsTarget : public TMetricsTarget {
 public:
  explicit TControlMetricsTarget(TControl* Control) : Control_(Control) {}
  // Null for a control of neither quick base, which has no canvas to keep metrics on.
  TDispMetrics* Metrics() const override {
    if (auto* G = dynamic_cast<TQuickGraphicControl*>(Control_)) return G->QuickCanvas().DispMetrics;
    if (auto* W = dynamic_cast<TQuickWinControl*>(Control_)) return W->QuickCanvas().DispMetrics;
    return nullptr;
  }
  void SetMetrics(TDispMetrics* Metrics) override {
    if (auto* G = dynamic_cast<TQuickGraphicControl*>(Control_)) G->QuickCanvas().DispMetrics = Metrics;
    if (auto* W = dynamic_cast<TQuickWinControl*>(Control_)) W->QuickCanvas().DispMetrics = Metrics;
  }
  int32_t ChildCount() const override {
    auto* W = dynamic_cast<vcl::TWinControl*>(Control_);
    return W ? W->ControlCount() : 0;
  }
  TMetricsTarget* Child(int32_t Index) const override {
    // Call this with an index below ChildCount: that count is 0 for a control that is no window,
    // which makes the static cast valid.
    auto* W = static_cast<vcl::TWinControl*>(Control_);
    Children_.resize(static_cast<size_t>(W->ControlCount()));
    // Wrappers are made on demand and kept, so a returned pointer lives as long as this target.
    // Each stays tied to the control first found at its index, so the children must keep their
    // order during the walk.
    auto& Slot = Children_[static_cast<size_t>(Index)];
    if (!Slot) Slot = std::make_unique<TControlMetricsTarget>(W->Controls(Index));
    return Slot.get();
  }
  // A windowless control casts to null here, which LockPaintList ignores.
  void SuspendPainting() override { LockPaintList(dynamic_cast<vcl::TWinControl*>(Control_)); }
  void ResumePainting() override { UnlockPaintList(dynamic_cast<vcl::TWinControl*>(Control_)); }
  void ScaleBy(int32_t M, int32_t D) override { Control_->ScaleBy(M, D); }

 private:
  TControl* Control_;
  mutable std::vector<std::unique_ptr<TControlMetricsTarget>> Children_;
};

TQuickPaintList* RootListOf(vcl::TWinControl* Window) {
  TPaintNode* Node = QuickNodeOf(Window);
  if (!Node) return nullptr;
  int32_t X = 0, Y = 0;
  TPaintNode* Root = FindPaintRoot(Node, X, Y);
  // The list belongs to the root, not to Window: locking any window of a composition locks the
  // list of the whole composition. Null when the root is not painted the quick way.
  return Root->PaintQuick() ? Root->OwnPaintList() : nullptr;
}

}  // namespace

void ApplyDisplayMetrics(vcl::TWinControl* Form) {
  // Only a tree that does not carry the main metrics yet is scaled: a second call must not grow
  // the form again.
  if (!Form || !MainMetrics) return;
  TControlMetricsTarget Target(Form);
  if (Target.Metrics() == MainMetrics) return;
  AssignMetrics(Target, MainMetrics);
  // At 96 the design size already fits, and the metrics have been assigned above. At 144 the form
  // is scaled by 144 / 96, so a width of 100 becomes 150.
  if (MainMetrics->PPI == 96) return;
  LockPaintList(Form);
  try {
    Form->ScaleBy(MainMetrics->PPI, 96);
  } catch (...) {
    // The lock is counted, so an exception that skipped this would leave the list locked and
    // alignment disabled for good.
    UnlockPaintList(Form);
    throw;
  }
  UnlockPaintList(Form);
}

// Locks nest, and each needs one UnlockPaintList on the same window. The root is looked up again
// on unlocking, so the window must keep the same paint root in between.
void LockPaintList(vcl::TWinControl* Window) {
  if (!Window) return;
  if (TQuickPaintList* List = RootListOf(Window)) ++List->LockCount;
  Window->DisableAlign();
}

void UnlockPaintList(vcl::TWinControl* Window) {
  if (!Window) return;
  // Alignment resumes while the list is still locked, so bounds changed by a realignment fall
  // under the lock as well.
  Window->EnableAlign();
  if (TQuickPaintList* List = RootListOf(Window)) {
    if (List->LockCount > 0) --List->LockCount;
    // Marks the list stale even when outer locks remain, since children may have moved during the
    // lock.
    List->Valid = 0;
  }
}

void ScrollQuickChildren(vcl::TWinControl* Window, int32_t DX, int32_t DY) {
  if (!Window || (DX == 0 && DY == 0)) return;
  LockPaintList(Window);
  for (int32_t I = 0; I < Window->ControlCount(); ++I) {
    TControl* Child = Window->Controls(I);
    TPaintNode* Node = QuickNodeOf(Child);
    // Aligned children get their place from the alignment, and nodes with poNoScroll stay put.
    // Children that are no paint node are moved as well.
    if (Child->Align() != vcl::alNone || (Node && (Node->PaintOptionsWord() & poNoScroll))) continue;
    Child->SetBounds(Child->Left() + DX, Child->Top() + DY, Child->Width(), Child->Height());
  }
  UnlockPaintList(Window);
  // Runs after the lock is gone, so aligned children are placed against the moved ones.
  Window->Realign();
  InvalidatePaintList(QuickNodeOf(Window));
}

// Returns false when the caller has to handle the wheel itself: no window of this program lies
// under the pointer, or the target is Window. The second case also keeps a message from being
// forwarded to its own sender again and again.
bool ForwardMouseWheel(vcl::TWinControl* Window, TMessage& Msg, bool Perform) {
  if (!Window) return false;
  const vcl::TPoint Screen{vcl::LParamX(Msg.LParam), vcl::LParamY(Msg.LParam)};
  vcl::TWinControl* Under = vcl::FindControl(quickplatform::WindowAtScreenPoint(Screen));
  if (!Under) return false;
  // The innermost enabled control under the point is looked for, at all levels; the window found
  // is the fallback.
  TControl* Target = Under->ControlAtPos(Under->ScreenToClient(Screen), false, true, true);
  if (!Target) Target = Under;
  if (Target == Window) return false;
  if (Perform) {
    Msg.Result = Target->Perform(vcl::CM_MOUSEWHEEL, Msg.WParam, Msg.LParam);
    return true;
  }
  // The low word holds the shift state, the high word the signed distance: WParam 0xFF880000 gives
  // Delta -120, which an unsigned reading would turn into 65416.
  const auto Shift = static_cast<vcl::TShiftState>(Msg.WParam & 0xFFFF);
  const int32_t Delta = static_cast<int16_t>((Msg.WParam >> 16) & 0xFFFF);
  // True is returned even when the target did not use the wheel; only Msg.Result tells the
  // difference.
  if (Target->DoMouseWheel(Shift, Delta, Screen)) Msg.Result = 1;
  return true;
}

bool ScaleQuickFont(TQuickFont& Font, int32_t M, int32_t D) {
  if (D == 0) return false;
  // Fractions are kept, unlike in ScaleFontSize: size 9 at 144 / 96 gives 13.5, not 14. The range
  // of 1 to 1000 is the same.
  const float Scaled = std::clamp(std::fabs(static_cast<float>(M) * Font.Size() / static_cast<float>(D)), 1.0f, 1000.0f);
  // An unchanged size is not assigned, and the result tells the caller that nothing happened.
  if (Scaled == Font.Size()) return false;
  Font.SetSize(Scaled);
  return true;
}

namespace {

// The parent's own font, when the parent is a quick window that has one.
TQuickFont* ParentQuickFont(TControl& Control) {
  auto* Parent = dynamic_cast<TQuickWinControl*>(Control.Parent());
  // HasQuickFont is asked first because QuickFont() would create a font on the parent.
  return Parent && Parent->HasQuickFont() ? &Parent->QuickFont() : nullptr;
}

// The own font shared by the windowless and the windowed bases: created on first use, with the
// owning class's change handler.
TQuickFont& OwnQuickFont(std::unique_ptr<TQuickFont>& Font, vcl::TNotifyEvent OnChange) {
  if (!Font) {
    Font = std::make_unique<TQuickFont>();
    // Attached after construction, so making the font does not count as a change and leaves
    // ParentFont as it is.
    Font->OnChange = OnChange;
  }
  return *Font;
}

// A change of the own font ends ParentFont (unless it is being read or is the parent's font
// being taken over), tells the control and repaints it.
void OwnQuickFontChanged(TControl& Control, bool FollowingParentFont) {
  if (!(Control.ComponentState() & vcl::csReading) && !FollowingParentFont) Control.SetParentFont(false);
  Control.Perform(vcl::CM_FONTCHANGED);
  Control.Invalidate();
}

// CM_PARENTFONTCHANGED: a control with ParentFont takes the parent's own font; taking it is no
// change of the own font, so ParentFont stays on. OwnFont creates the own font on demand.
template <class TOwnFont>
void FollowParentQuickFont(TControl& Control, bool& FollowingParentFont, TOwnFont OwnFont) {
  if (!Control.ParentFont() || (Control.ComponentState() & vcl::csLoading)) return;
  TQuickFont* Font = ParentQuickFont(Control);
  if (!Font) return;
  // AssignAll reaches QuickFontChanged through OnChange. The flag must be up during that call, or
  // the handler would switch ParentFont off and the control would stop following its parent.
  FollowingParentFont = true;
  OwnFont().AssignAll(*Font);
  FollowingParentFont = false;
}

}  // namespace

// True for mouse input made from touch on a control that takes touch itself, unless ssCommand is
// set too. A null control gives false.
bool IsForeignTouchMouse(TControl* Control, vcl::TShiftState Shift) {
  return Control && (Control->ControlStyle & vcl::csTouch) && (Shift & vcl::ssTouch) && !(Shift & vcl::ssCommand);
}

// ---- TQuickGraphicControl --------------------------------------------------------------------------

TQuickGraphicControl::TQuickGraphicControl(vcl::TComponent* Owner) : vcl::TGraphicControl(Owner) {
  WatchFreedControls();
  ControlStyle |= vcl::csOpaque;
  // The canvas carries its own copy of the paint options; SetPaintOptions writes both, so the two
  // stay equal.
  SetCanvas(std::make_unique<TQuickControlCanvasEx>(this, PaintOptions_));
}

// The timer, the repeat, the touch engine and the paint lists may hold plain pointers to this
// control, so each is told before the memory goes.
TQuickGraphicControl::~TQuickGraphicControl() {
  StopAllAnims(this);
  StopRepeatFor(this);
  EndTouchOf(this);
  ForgetPaintNode(*this);
}

// The parent's paint list holds only visible children: showing or hiding rebuilds it, and the
// area the control covers (before hiding, after showing) is repainted.
void TQuickGraphicControl::SetVisible(bool Value) {
  if (Value == Visible()) return vcl::TGraphicControl::SetVisible(Value);
  InvalidateOutside(this);
  vcl::TGraphicControl::SetVisible(Value);
  if (!Value) EndTouchOf(this);
  InvalidatePaintList(PaintParent());
  InvalidateOutside(this);
}

TQuickFont& TQuickGraphicControl::QuickFont() {
  return OwnQuickFont(QuickFont_, vcl::TNotifyEvent::Bind<&TQuickGraphicControl::QuickFontChanged>(this));
}

void TQuickGraphicControl::SetQuickFont(const TQuickFont& Font) {
  QuickFont().AssignAll(Font);
  Invalidate();
}

void TQuickGraphicControl::QuickFontChanged(vcl::TObject*) { OwnQuickFontChanged(*this, FollowingParentFont_); }

void TQuickGraphicControl::SetPaintOptions(uint32_t Options) {
  if (Options == PaintOptions_) return;
  PaintOptions_ = Options;
  QuickCanvas().PaintOptions = Options;
  // Clearing poFaceCache frees the kept face; setting it creates an empty cache unless there is
  // one already.
  if (!(Options & poFaceCache)) FaceCache_.reset();
  else if (!FaceCache_) FaceCache_ = std::make_unique<TQuickFaceCache>();
  // csOpaque and csQuickTransparent exclude each other, so each branch sets one and clears the
  // other.
  if (Options & poTransparent) {
    ControlStyle = (ControlStyle | vcl::csQuickTransparent) & ~vcl::csOpaque;
  } else {
    ControlStyle = (ControlStyle | vcl::csOpaque) & ~vcl::csQuickTransparent;
  }
  // poSolid is the inverse of csNoStdEvents: a control that is not solid gets no standard mouse
  // events.
  if (Options & poSolid) ControlStyle &= ~vcl::csNoStdEvents;
  else ControlStyle |= vcl::csNoStdEvents;
  // The hot rectangle depends on poHotMargins, and the parent's list on the opacity set above, so
  // both are refreshed after the options are in place.
  UpdateHotRect();
  InvalidatePaintList(QuickNodeOf(Parent()));
  InvalidateOutside(this);
}

TRect TQuickGraphicControl::GetRect_Opacity() const {
  // An alpha below 256 lets the background through, so the control then covers nothing and the
  // empty rectangle says so.
  return (ControlStyle & vcl::csOpaque) && PaintAlpha >= 256 ? OwnRect(*this) : TRect{};
}

TRect TQuickGraphicControl::GetRect_Outside() const { return OwnRect(*this); }

// Depends on size, margins and options, so it has to run after each of them changes. With margins
// of 3, a 20 x 10 control gets (-3, -3, 23, 13).
void TQuickGraphicControl::UpdateHotRect() {
  auto& M = const_cast<TQuickGraphicControl*>(this)->Margins();
  HotRect_ = ComputeHotRect(Width(), Height(), TControlMargins{M.Left(), M.Top(), M.Right(), M.Bottom()},
                            (PaintOptions_ & poHotMargins) != 0);
}

void TQuickGraphicControl::SetShowDisabled(bool Value) {
  StartShowDisabledOf(this, Fade_, Value, &StepShowDisabled, this);
}

void TQuickGraphicControl::AnimateShowDisabled() { StepShowDisabledOf(this, Fade_, &StepShowDisabled, this); }

void FC_API TQuickGraphicControl::StepShowDisabled(void* Self) {
  // Self must be the same TQuickGraphicControl pointer that was registered; a cast from void
  // adjusts nothing, so the address of another base would be read wrongly.
  static_cast<TQuickGraphicControl*>(Self)->AnimateShowDisabled();
}

void TQuickGraphicControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case vcl::CM_HITTEST:
      Message.Result = QuickHitTestResult(PaintOptions_);
      return;
    case vcl::CM_DESIGNHITTEST:
      Message.Result = QuickDesignHitResult(PaintOptions_, vcl::LParamY(Message.LParam), Height());
      return;
    case vcl::wm::RButtonDown:
      // A right press that a touch control gets from touch or pen is not recorded, so the context
      // menu case below does not treat it as a right click here.
      if (!((ControlStyle & vcl::csTouch) && MessageFromTouch(vcl::platform::MessageExtraInfo()))) {
        WatchFreedControls();
        RightClicked = this;
      }
      break;
    case vcl::wm::ContextMenu:
      // Only the control that took the right press opens a menu: a menu key or a stray message
      // for another control shows nothing.
      if (RightClicked != this) {
        Message.Result = 1;
        return;
      }
      break;
    case vcl::wm::WindowPosChanged:
      // The base runs first, so that the hot rectangle is computed from the new size.
      vcl::TGraphicControl::Dispatch(Message);
      UpdateHotRect();
      return;
    case vcl::CM_CURSORCHANGED:
      // The base applies the change first; only then is there a new cursor to show.
      vcl::TGraphicControl::Dispatch(Message);
      CursorChanged(*this);
      return;
    case vcl::CM_PARENTTABLETOPTIONSCHANGED:
      vcl::TGraphicControl::Dispatch(Message);
      ParentTabletOptionsChanged(Touch);
      return;
    case vcl::CM_PARENTFONTCHANGED:
      vcl::TGraphicControl::Dispatch(Message);
      FollowParentQuickFont(*this, FollowingParentFont_, [this]() -> TQuickFont& { return QuickFont(); });
      return;
    case vcl::wm::Paint:
      // Outside a paint list: LParam may carry the bitmap to paint into (origin at this control),
      // WParam the device context of the parent's paint.
      if (PaintDestroying()) return;
      if (auto* Target = reinterpret_cast<TDIB*>(Message.LParam)) {
        PaintFace(*Target, false);
        return;
      }
      // Without poBuffered the message goes on to the base, which paints straight to the device
      // context.
      if (Message.WParam && (PaintOptions_ & poBuffered)) {
        PaintBufferedToDC(reinterpret_cast<void*>(Message.WParam));
        return;
      }
      break;
    default:
      break;
  }
  vcl::TGraphicControl::Dispatch(Message);
}

void TQuickGraphicControl::PaintBufferedToDC(void* DC) {
  TRect Box;
  // Only the part of the control inside the clip box is painted; if they do not overlap, no bitmap
  // is taken.
  if (!quickplatform::ClipBoxOf(DC, Box) || !vcl::IntersectRect(Box, Box, OwnRect(*this))) return;
  // For Box (10, 5, 60, 25) the bitmap is 50 x 20, and the origin moves by (-10, -5), so the
  // control's point (10, 5) lands on its first pixel.
  TDIB* Scratch = AcquireTempDIB(Box.Width(), Box.Height(), true);
  Scratch->MoveOrigin(-Box.Left, -Box.Top, 1);  // this control's coordinates map to the bitmap
  Scratch->SetClipRect(Box, 1);
  TPaintNode* ParentNode = PaintParent();
  if ((PaintOptions_ & poTransparent) && ParentNode) {
    // The parent paints in its own coordinates, so the origin moves back by this control's
    // position and is restored before the control draws over the background.
    Scratch->MoveOrigin(-Left(), -Top(), 1);
    ParentNode->PaintFace(*Scratch, false);
    Scratch->MoveOrigin(Left(), Top(), 1);
  }
  PaintFace(*Scratch, false);
  Scratch->DrawToDC(DC, Box.Left, Box.Top, Box);
  ReleaseTempDIB(Scratch);
}

void TQuickGraphicControl::Invalidate() {
  if (FaceCache_) FaceCache_->Drop();  // also outside a quick parent: the face it kept is stale
  TPaintNode* ParentNode = PaintParent();
  if (!ParentNode || (ComponentState() & vcl::csDestroying)) {
    vcl::TGraphicControl::Invalidate();
    return;
  }
  // The parent's composition works in the parent's coordinates, hence the shift by Left and Top.
  InvalidateQuickRect(*ParentNode, *this, vcl::OffsetRect(GetRect_Outside(), Left(), Top()));
}

void TQuickGraphicControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) return;
  // Called once with the old bounds and once with the new ones, so both the area left behind and
  // the area now covered are repainted. The parent's list is marked stale in between, because it
  // was built for the old place.
  InvalidateOutside(this);
  vcl::TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  InvalidatePaintList(PaintParent());
  InvalidateOutside(this);
}

void TQuickGraphicControl::ChangeScale(int32_t M, int32_t D) {
  const int32_t OldWidth = Width(), OldHeight = Height();
  // Size and hot rectangle are saved before the base scales, as the resize can send a position
  // message that recomputes HotRect_. The scaled copy of the saved one is therefore stored last.
  const TRect OldHot = HotRect_;
  // With ParentFont on, the size comes from the parent's font, and scaling it here as well would
  // enlarge it twice.
  if (QuickFont_ && !ParentFont()) ScaleQuickFont(*QuickFont_, M, D);
  if (FaceCache_) FaceCache_->Drop();
  vcl::TGraphicControl::ChangeScale(M, D);
  HotRect_ = ScaleHotRect(OldHot, OldWidth, OldHeight, Width(), Height(), M, D);
}

void TQuickGraphicControl::SetZOrder(bool TopMost) {
  vcl::TGraphicControl::SetZOrder(TopMost);
  InvalidatePaintList(PaintParent());
  InvalidateOutside(this);
}

// A windowless control is composed by any parent that is a paint node, a toolkit form included.
TPaintNode* TQuickGraphicControl::PaintParent() const { return QuickNodeOf(Parent()); }

bool TQuickGraphicControl::PaintDestroying() const { return (ComponentState() & vcl::csDestroying) != 0; }

void TQuickGraphicControl::PaintFace(TDIB& DIB, bool OverlayPass) {
  TQuickControlCanvasEx& C = QuickCanvas();
  // The canvas borrows the bitmap just for this Paint. It is cleared on an exception too, since
  // the bitmap may be a temporary one that is soon released.
  C.DIB = &DIB;
  C.OverlayPass = OverlayPass;
  try {
    Paint();
  } catch (...) {
    C.DIB = nullptr;
    C.OverlayPass = false;
    throw;
  }
  C.DIB = nullptr;
  C.OverlayPass = false;
}

// ---- TQuickWinControl ------------------------------------------------------------------------------

TQuickWinControl::TQuickWinControl(vcl::TComponent* Owner)
    : vcl::TWinControl(Owner), Canvas_(std::make_unique<TQuickControlCanvasEx>(this, poSolid)),
      Foreign_(std::make_unique<TForeignWindowNode>()) {
  WatchFreedControls();
  ControlStyle |= vcl::csOpaque;
}

// Removes the same outside pointers as the windowless destructor, while the paint node is still
// whole.
TQuickWinControl::~TQuickWinControl() {
  StopAllAnims(this);
  StopRepeatFor(this);
  EndTouchOf(this);
  ForgetPaintNode(*this);
}

void TQuickWinControl::SetVisible(bool Value) {
  const bool Changed = Value != Visible();
  vcl::TWinControl::SetVisible(Value);
  if (!Value) EndTouchOf(this);
  // The control's own area is invalidated by the CM_VISIBLECHANGED case of Dispatch, so here just
  // the parent's list is marked.
  if (Changed) InvalidatePaintList(QuickNodeOf(Parent()));
}

// The box around the visible children that take part in scrolling, with margins where a child
// aligns with them. Without such a child the result is (INT32_MAX, INT32_MAX, 0, 0), which callers
// must be ready for.
TRect TQuickWinControl::GetControlExtents() const {
  TRect Extent{INT32_MAX, INT32_MAX, 0, 0};
  bool Any = false;
  for (int32_t I = 0; I < ControlCount(); ++I) {
    TControl* Child = Controls(I);
    TPaintNode* Node = QuickNodeOf(Child);
    if (!Child->Visible() || (Node && (Node->PaintOptionsWord() & poNoScroll))) continue;
    const TRect R = Child->AlignWithMargins() ? Child->MarginBounds() : Child->BoundsRect();
    // The first child replaces the start value entirely. Merging it would give a Right of 0 for a
    // child that spans -50 to -10.
    if (!Any) {
      Extent = R;
      Any = true;
      continue;
    }
    Extent = TRect{std::min(Extent.Left, R.Left), std::min(Extent.Top, R.Top), std::max(Extent.Right, R.Right),
                   std::max(Extent.Bottom, R.Bottom)};
  }
  return Extent;
}

TQuickFont& TQuickWinControl::QuickFont() {
  return OwnQuickFont(QuickFont_, vcl::TNotifyEvent::Bind<&TQuickWinControl::QuickFontChanged>(this));
}

void TQuickWinControl::SetQuickFont(const TQuickFont& Font) {
  QuickFont().AssignAll(Font);
  Invalidate();
}

void TQuickWinControl::QuickFontChanged(vcl::TObject*) { OwnQuickFontChanged(*this, FollowingParentFont_); }

void TQuickWinControl::ChangeScale(int32_t M, int32_t D) {
  if (QuickFont_ && !ParentFont()) ScaleQuickFont(*QuickFont_, M, D);
  vcl::TWinControl::ChangeScale(M, D);
}

void TQuickWinControl::SetPaintOptions(uint32_t Options) {
  if (Options == PaintOptions_) return;
  const bool HostChanged = ((Options ^ PaintOptions_) & poPaintHost) != 0;
  // Done while the old option still decides the paint root; the call at the end covers the root
  // under the new one.
  if (HostChanged) InvalidatePaintList(this);
  PaintOptions_ = Options;
  Canvas_->PaintOptions = Options;
  if (Options & poTransparent) {
    ControlStyle = (ControlStyle | vcl::csQuickTransparent) & ~vcl::csOpaque;
  } else {
    ControlStyle = (ControlStyle | vcl::csOpaque) & ~vcl::csQuickTransparent;
  }
  UpdateWindowStyle();
  InvalidatePaintList(this);
}

void TQuickWinControl::UpdateWindowStyle() {
  // Before the window exists there is nothing to set; CreateWnd calls this again, which also
  // covers a window that is created anew.
  if (!HandleAllocated()) return;
  // A paint host draws its children itself, over the whole window.
  quickplatform::SetClipChildren(WindowHandle(), !(PaintOptions_ & poPaintHost));
  // Touch hit testing aims imprecise touches at the touch targets inside (where the system has it).
  if ((ControlStyle & vcl::csAcceptsControls) || (PaintOptions_ & poTouchTarget))
    quickplatform::RegisterTouchHitTesting(WindowHandle());
}

TRect TQuickWinControl::GetRect_Opacity() const {
  return (ControlStyle & vcl::csOpaque) && PaintAlpha >= 256 ? OwnRect(*this) : TRect{};
}

TRect TQuickWinControl::GetRect_Outside() const { return OwnRect(*this); }

uint32_t TQuickWinControl::GetBackColor() const {
  if (!Parent()) return 0xFF000000u;
  const uint32_t C = Color();
  // Swaps red and blue and makes the result opaque: colour 0x00112233 becomes 0xFF332211. Without
  // a parent the answer is opaque black.
  return 0xFF000000u | ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

void TQuickWinControl::CreateParams(vcl::TCreateParams& Params) {
  vcl::TWinControl::CreateParams(Params);
}

void TQuickWinControl::CreateWnd() {
  vcl::TWinControl::CreateWnd();
  UpdateWindowStyle();
}

void TQuickWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case vcl::wm::EraseBkgnd:
      if (!(PaintOptions_ & poEraseBackground)) {
        // A result of 1 tells the system that the background is done, so it is not filled before
        // the control paints over it.
        Message.Result = 1;
        return;
      }
      break;
    case vcl::wm::CaptureChanged:
      // Losing the capture it was not given through SetQuickCapture ends a drag as a release
      // outside.
      if (CaptureHolder != this) MouseUp(vcl::mbLeft, 0, -1, -1);
      break;
    case vcl::CM_CONTROLCHANGE:
      vcl::TWinControl::Dispatch(Message);
      // LParam is nonzero when a child was inserted. The newcomer and its subtree take over this
      // window's metrics; on removal only the list below is marked stale.
      if (Message.LParam != 0) {
        auto* Child = reinterpret_cast<TControl*>(Message.WParam);
        SetDispMetrics(Child, Canvas_->DispMetrics);
        Child->Invalidate();
      }
      InvalidatePaintList(this);
      return;
    case vcl::CM_PARENTFONTCHANGED:
      vcl::TWinControl::Dispatch(Message);
      FollowParentQuickFont(*this, FollowingParentFont_, [this]() -> TQuickFont& { return QuickFont(); });
      return;
    case vcl::CM_VISIBLECHANGED:
      vcl::TWinControl::Dispatch(Message);
      InvalidatePaintList(this);
      InvalidateOutside(this);
      return;
    case vcl::CM_PARENTTABLETOPTIONSCHANGED:
      vcl::TWinControl::Dispatch(Message);
      ParentTabletOptionsChanged(Touch);
      return;
    case WM_TOUCH_:
      HandleQuickTouchMessage(this, Message.WParam, Message.LParam);
      break;  // then the default handling
    case WM_GESTURENOTIFY_: {
      // The other two questions are asked only while a menu is active, so an empty hook leads to
      // the default handling.
      const bool Active = GestureMenu.MenuActive && GestureMenu.MenuActive();
      const bool MenuWindow = Active && GestureMenu.IsMenuWindow && GestureMenu.IsMenuWindow(this);
      const bool Closes = Active && GestureMenu.ClosesOnClickOutside && GestureMenu.ClosesOnClickOutside();
      switch (GestureNotifyAction(Active, MenuWindow, Closes)) {
        case TGestureNotifyAction::BlockAll:
          if (HandleAllocated()) quickplatform::BlockGestures(WindowHandle());
          Message.Result = 0;
          return;
        case TGestureNotifyAction::CloseMenuThenDefault:
          if (GestureMenu.CloseMenu) GestureMenu.CloseMenu();
          // Once the menu is closed, the message still gets its default handling below.
          break;
        case TGestureNotifyAction::Default:
          break;
      }
      break;
    }
    case kTabletQueryGestureStatusMessage: {
      // The message carries a screen point, so the answer can differ between the quick controls
      // inside one window.
      const vcl::TPoint Screen{vcl::LParamX(Message.LParam), vcl::LParamY(Message.LParam)};
      Message.Result = static_cast<intptr_t>(TabletGestureStatus(TabletOptionsAt(*this, Touch, ScreenToClient(Screen))));
      return;
    }
    default:
      break;
  }
  vcl::TWinControl::Dispatch(Message);
}

void TQuickWinControl::Invalidate() {
  TPaintNode* ParentNode = PaintParent();
  // A window composed by a quick parent reports its area there. A paint host and a window without
  // such a parent invalidate their own window instead.
  if (ParentNode && !(PaintOptions_ & poPaintHost) && !(ComponentState() & vcl::csDestroying)) {
    InvalidateQuickRect(*ParentNode, *this, BoundsRect());
    return;
  }
  vcl::TWinControl::Invalidate();
}

void TQuickWinControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) return;
  if (PaintParent()) InvalidateOutside(this);
  vcl::TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  InvalidatePaintList(this);
  // A transparent window repaints after a move even without a quick parent, because what shows
  // through it depends on its place.
  if (PaintParent() || (PaintOptions_ & poTransparent)) InvalidateOutside(this);
}

void TQuickWinControl::SetZOrder(bool TopMost) {
  vcl::TWinControl::SetZOrder(TopMost);
  InvalidatePaintList(this);
  InvalidateOutside(this);
}

// Only a quick window composes its windowed children; a toolkit form leaves them to paint their
// own windows, so a window inside a form is its own root.
TPaintNode* TQuickWinControl::PaintParent() const { return dynamic_cast<TQuickWinControl*>(Parent()); }

bool TQuickWinControl::PaintDestroying() const { return (ComponentState() & vcl::csDestroying) != 0; }

TPaintNode* TQuickWinControl::WindowedChild(int32_t Index) const {
  vcl::TWinControl* Child = WindowedChildren()[Index];
  if (auto* Quick = dynamic_cast<TQuickWinControl*>(Child)) return Quick;
  // Used at once by the build, which keeps no pointer to a child of another kind.
  auto* Foreign = static_cast<TForeignWindowNode*>(Foreign_.get());
  // A single node serves all foreign children, so the next call for one of them overwrites this
  // result.
  Foreign->Control = Child;
  return Foreign;
}

TPaintNode* TQuickWinControl::GraphicChild(int32_t Index) const {
  // Null for a windowless child that is not a quick control, so callers must check the result.
  return dynamic_cast<TQuickGraphicControl*>(GraphicChildren()[Index]);
}

void TQuickWinControl::PaintFace(TDIB& DIB, bool OverlayPass) {
  Canvas_->DIB = &DIB;
  Canvas_->OverlayPass = OverlayPass;
  try {
    // With poNoSelfPaint the window contributes no face of its own.
    if (!(PaintOptions_ & poNoSelfPaint)) Paint();
  } catch (...) {
    Canvas_->DIB = nullptr;
    Canvas_->OverlayPass = false;
    throw;
  }
  Canvas_->DIB = nullptr;
  Canvas_->OverlayPass = false;
}

void TQuickWinControl::InvalidateWindowArea(const TQuickRegion& Area) {
  if (HandleAllocated()) quickplatform::InvalidateArea(WindowHandle(), Area);
}

// ---- TQuickCustomControl ---------------------------------------------------------------------------

TQuickCustomControl::TQuickCustomControl(vcl::TComponent* Owner) : TQuickWinControl(Owner) {}

// The base destructor stops animations too, but by then this class's part, which the fade callback
// uses, is already gone.
TQuickCustomControl::~TQuickCustomControl() { StopAllAnims(this); }

void TQuickCustomControl::SetShowDisabled(bool Value) {
  StartShowDisabledOf(this, Fade_, Value, &StepShowDisabled, this);
}

void TQuickCustomControl::AnimateShowDisabled() { StepShowDisabledOf(this, Fade_, &StepShowDisabled, this); }

// Draws straight to the device context, with no bitmap set on the canvas. Window must be a
// TQuickCustomControl, as it is in the paint case of Dispatch.
void TQuickCustomControl::PaintDirect(vcl::TWinControl& Window, void* DC) {
  auto& Self = static_cast<TQuickCustomControl&>(Window);
  if (Self.PaintOptions() & poNoSelfPaint) return;
  vcl::TCanvas& Canvas = Self.QuickCanvas();
  Canvas.SetHandle(DC);
  try {
    Self.Paint();
  } catch (...) {
    Canvas.SetHandle(nullptr);
    throw;
  }
  // The context belongs to the paint in progress, so the canvas must let go of it before
  // returning, as it also does on an exception.
  Canvas.SetHandle(nullptr);
}

void FC_API TQuickCustomControl::StepShowDisabled(void* Self) {
  static_cast<TQuickCustomControl*>(Self)->AnimateShowDisabled();
}

void TQuickCustomControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case vcl::wm::Paint: {
      if (!HandleAllocated()) return;
      int32_t X = 0, Y = 0;
      // Another window's paint root draws this one, so its update area is just validated; left
      // pending, it would make the system ask for painting again and again. A root draws buffered
      // or directly, depending on its options.
      if (FindPaintRoot(this, X, Y) != this) quickplatform::ValidateWindow(WindowHandle());
      else if (PaintOptions() & (poBuffered | poPaintHost)) quickplatform::PaintRootWindow(*this, WindowHandle());
      else quickplatform::PaintWindowDirect(*this, &PaintDirect);
      return;
    }
    case vcl::wm::NCHitTest:
      Message.Result = QuickNCHitTestResult(PaintOptions());
      return;
    case WM_TOUCHHITTESTING_: {
      // An installed tester decides alone. Without one the platform evaluates the candidates, and
      // if it gives no answer the message goes to the base.
      if (TouchHitTester) {
        Message.Result = TouchHitTester(Message.LParam, TouchHitCandidates(*this));
        return;
      }
      intptr_t Packed = 0;
      if (quickplatform::EvaluateTouchHit(Message.LParam, TouchHitCandidates(*this), Packed)) {
        Message.Result = Packed;
        return;
      }
      TQuickWinControl::Dispatch(Message);
      return;
    }
    default:
      TQuickWinControl::Dispatch(Message);
  }
}

// ---- touch hit testing ---------------------------------------------------------------------------

void SetTouchHitTester(TTouchHitTester Tester) { TouchHitTester = Tester; }

void SetGestureMenuHook(const TGestureMenuHook& Hook) { GestureMenu = Hook; }

std::vector<TRect> TouchHitCandidates(TQuickCustomControl& Control) {
  std::vector<TRect> Candidates;
  constexpr uint32_t Wanted = poSolid | poTouchTarget;
  auto ToScreen = [&](TControl& C, const TRect& R) {
    const vcl::TPoint TopLeft = C.ClientToScreen({R.Left, R.Top});
    return TRect{TopLeft.X, TopLeft.Y, TopLeft.X + R.Width(), TopLeft.Y + R.Height()};
  };
  // Both bits are required here and for the children: a control that is solid but no touch target
  // is not offered.
  if ((Control.PaintOptions() & Wanted) == Wanted) Candidates.push_back(ToScreen(Control, Control.GetClientRect()));
  // Only direct windowless children are listed; hidden, disabled and other kinds of controls are
  // passed over.
  for (TControl* Child : Control.GraphicChildren()) {
    auto* Quick = dynamic_cast<TQuickGraphicControl*>(Child);
    if (!Quick || (Quick->PaintOptions() & Wanted) != Wanted || !Quick->Visible() || !Quick->Enabled()) continue;
    Candidates.push_back(ToScreen(*Quick, Quick->GetClientRect()));
  }
  return Candidates;
}

// ---- TExtraQuickCustomControl ----------------------------------------------------------------------

void TExtraQuickCustomControl::SetOnDropFiles(const TDropFilesEvent& Event) {
  OnDropFiles_ = Event;
  // An empty event switches dropping off again. Before the window exists nothing is registered
  // here; CreateWnd makes up for it.
  if (HandleAllocated()) quickplatform::AcceptDroppedFiles(WindowHandle(), static_cast<bool>(OnDropFiles_));
}

void TExtraQuickCustomControl::CreateWnd() {
  TQuickCustomControl::CreateWnd();
  // Accepting files is a property of the window handle, so each new window has to be registered
  // again.
  if (OnDropFiles_) quickplatform::AcceptDroppedFiles(WindowHandle(), true);
}

void TExtraQuickCustomControl::Dispatch(TMessage& Message) {
  if (Message.Msg != WM_DROPFILES_) {
    TQuickCustomControl::Dispatch(Message);
    return;
  }
  if (OnDropFiles_) {
    vcl::TPoint Point;
    const std::vector<std::string> Files = quickplatform::DroppedFiles(Message.WParam, Point);
    if (!Files.empty()) OnDropFiles_(this, Files, Point);
  }
  // Ends the drop after the names have been copied out, and does so without a handler too, because
  // the system's drop data has to be released either way.
  quickplatform::FinishDrop(Message.WParam);
  Message.Result = 0;
  TQuickCustomControl::Dispatch(Message);
}
