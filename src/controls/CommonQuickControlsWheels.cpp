/*
 * Connects the wheel controls to a behaviour object that owns range, value, pauses and gesture
 * state. Input, timer and animation calls enter through Forward, which runs the behaviour, mirrors
 * its values into the selector and reports a changed pressed state. The behaviour calls back
 * through THost for events, capture, timers and cursors. The vector wheel adds a style, paints
 * from a snapshot of the behaviour, and runs the same paint routine on an empty bitmap to measure
 * the area it covers, which Remeasure keeps as the outside rectangle.
 */
#include "CommonQuickControlsWheels.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "DIBmp.h"
#include "KnobControlsPlatform.h"
#include "QuickDispMetrics.h"
#include "QuickTimers.h"
#include "TouchTools.h"

using vcl::TRect;

namespace {

// Serves the unscaled fallback while the canvas has no metrics; it is static so that the returned
// reference outlives the call.
const TDispMetrics& MetricsOf(const TQuickGraphicControl& Control) {
  const TDispMetrics* M = Control.QuickCanvas().DispMetrics;
  static const TDispMetrics Unscaled;
  return M ? *M : Unscaled;
}

// Toolkit cursors of the hot zones: towards the left, right, up, down.
constexpr vcl::TCursor crWheelLeft = 200, crWheelRight = 201, crWheelUp = 202, crWheelDown = 203;

}  // namespace

// ---- TCustomSelector --------------------------------------------------------------------------------

void TCustomSelector::SetMinMax(int32_t Index, int32_t V) {
  (Index == 0 ? Min_ : Max_) = V;
  RecomputeValueScale();
}

// Without a default nothing happens. Otherwise the value changes with notification and a release
// follows, as at the end of a gesture.
void TCustomSelector::ResetToDefault() {
  if (DefaultValue_ == knob::NoValue) return;
  SetValueEx(DefaultValue_, true);
  RaiseRelease();
}

// Raises no events, so it can run after every behaviour call; the scale is computed once both ends
// are stored.
void TCustomSelector::StoreRange(int32_t Min, int32_t Max, int32_t Value, int32_t Default) {
  Min_ = Min;
  Max_ = Max;
  Value_ = Value;
  DefaultValue_ = Default;
  RecomputeValueScale();
}

// The factor turns a distance in values into a fraction of the range: 0 to 200 gives 0.005. An
// empty or reversed range gives 0 instead of a division by zero, and subtracting in double avoids
// integer overflow for extreme limits.
void TCustomSelector::RecomputeValueScale() {
  ValueScale_ = Max_ > Min_ ? 1.0 / (static_cast<double>(Max_) - Min_) : 0.0;
}

// ---- the wheel's host: the control base's services for the behaviour --------------------------------

class TCustomWheel::THost final : public knob::IWheelHost {
 public:
  explicit THost(TCustomWheel& W) : W_(W) {}
  // The mirror is refreshed before the event, so a handler reading the selector sees the new
  // value; Forward's own sync comes later, after the behaviour returns.
  void Changed() override {
    W_.SyncFromBehaviour();
    W_.RaiseChange();
  }
  bool HasReleaseHandler() override { return static_cast<bool>(W_.OnRelease); }
  void Released() override {
    W_.SyncFromBehaviour();
    W_.RaiseRelease();
  }
  void InvalidateFace() override { W_.InvalidateFace(); }
  bool IsShownOnScreen() override { return ::IsShownOnScreen(&W_); }
  float TrueScale() override { return MetricsOf(W_).TrueScale; }
  void StartAnim(knob::TWheelAnim Anim, bool Immediate) override {
    ::StartAnim(Immediate, Callback(Anim), &W_);
  }
  bool StopAnim(knob::TWheelAnim Anim) override { return ::StopAnim(Callback(Anim), &W_); }
  // Held at 1 or more, so the behaviour is not given a zero or negative interval.
  int32_t AnimInterval() override { return std::max(::AnimInterval(), 1); }
  void StartRepeat(knob::TWheelTimer Timer, int32_t Interval) override {
    ::StartRepeat(Interval, W_.TimerEvent(Timer));
  }
  void StopRepeat(knob::TWheelTimer Timer) override { ::StopRepeat(W_.TimerEvent(Timer)); }
  void SetCapture() override { SetQuickCapture(&W_); }
  void ReleaseCapture() override { ReleaseQuickCapture(&W_); }
  bool AnyCapture() override { return vcl::GetCaptureControl() != nullptr; }
  void SetDoubleClicks(bool On) override {
    W_.ControlStyle = On ? (W_.ControlStyle | vcl::csDoubleClicks) : (W_.ControlStyle & ~vcl::csDoubleClicks);
  }
  void UpdateCursor(int32_t RepeatDir) override { W_.UpdateWheelCursor(RepeatDir); }
  TPointerPoint ScreenPoint(int32_t X, int32_t Y) override {
    const vcl::TPoint P = W_.ClientToScreen(vcl::TPoint{X, Y});
    return {P.X, P.Y};
  }
  bool HasPopupMenu() override { return W_.PopupMenu() != nullptr; }
  bool RightCtrlDown() override { return knobplatform::RightCtrlDown(); }
  // Every wheel is created with the tablet's press-and-hold option.
  bool PressAndHold() override { return true; }
  int32_t ValueAtPoint(int32_t X, int32_t Y, int32_t& Value) override { return W_.ValueAtPoint(X, Y, Value); }
  int32_t HotZoneAt(int32_t C, bool Gesture) override { return W_.HotZoneAt(C, Gesture); }
  int32_t PauseMarksShown() override { return W_.PauseMarksShown(); }

 private:
  // Starting and stopping must name the same function, so both take it from here.
  static TAnimCallback Callback(knob::TWheelAnim Anim) {
    return Anim == knob::TWheelAnim::Smooth ? &TCustomWheel::SmoothTick : &TCustomWheel::GlowTick;
  }
  TCustomWheel& W_;
};

// ---- TCustomWheel -----------------------------------------------------------------------------------

TCustomWheel::TCustomWheel(vcl::TComponent* Owner)
    : TCustomSelector(Owner), Host_(std::make_unique<THost>(*this)), Behaviour_(*Host_) {
  SetBounds(Left(), Top(), 29, 29);
  SetParentColor(true);
  SetPaintOptions(PaintOptions() | poBuffered);
  // Gives the selector the behaviour's starting range and value, so both agree from the beginning.
  SyncFromBehaviour();
}

TCustomWheel::~TCustomWheel() {
  // A pressed wheel ends its gesture without events: the owner may be half gone already.
  Behaviour_.Shutdown();
  // Timers and animations hold a plain pointer to this wheel, so they must be stopped before its
  // memory goes.
  StopRepeatFor(this);
  StopAllAnims(this);
}

// Syncs before reporting, so PressedChanged finds the current value. LastPressed_ is stored before
// that call, so a nested Forward does not report the same change again.
template <typename F> void TCustomWheel::Forward(F&& Call) {
  Call();
  SyncFromBehaviour();
  if (Behaviour_.Pressed() != LastPressed_) {
    LastPressed_ = Behaviour_.Pressed();
    PressedChanged();
  }
}

// A one-way copy: the behaviour owns these values and the selector's fields only mirror them.
void TCustomWheel::SyncFromBehaviour() {
  StoreRange(Behaviour_.Min(), Behaviour_.Max(), Behaviour_.Value(), Behaviour_.DefaultValue());
}

void TCustomWheel::SetDefaultValue(int32_t V) {
  // A copy, because the behaviour may replace its pauses during the call and the old list is
  // needed for the comparison.
  const std::vector<int32_t> Old = Pauses();
  Forward([&] { Behaviour_.SetDefaultValue(V); });
  PausesMayHaveChanged(Old);
}

void TCustomWheel::PausesMayHaveChanged(const std::vector<int32_t>& Old) {
  // With wwPause the behaviour replaces the pauses itself; the look follows as after SetPauses.
  if (Pauses() != Old) SetPauses(std::vector<int32_t>(Pauses()));
}

void TCustomWheel::SetMinMax(int32_t Index, int32_t V) {
  Forward([&] { Behaviour_.SetMinMax(Index, V); });
  Invalidate();
}

void TCustomWheel::SetValueEx(int32_t V, bool Notify) {
  Forward([&] { Behaviour_.SetValueEx(V, Notify); });
}

void TCustomWheel::ResetToDefault() {
  Forward([&] { Behaviour_.ResetToDefault(); });
}

void TCustomWheel::SetOptions(uint32_t Options) {
  if (Options == Behaviour_.Options()) return;
  const std::vector<int32_t> Old = Pauses();
  Forward([&] { Behaviour_.SetOptions(Options); });
  PausesMayHaveChanged(Old);
  Invalidate();
}

// The control and the behaviour each keep a link, and null clears both. Neither owns the other
// wheel; the behaviour's link points into that control and is valid only as long as it lives.
void TCustomWheel::SetLinkedWheel(TCustomWheel* Wheel) {
  LinkedWheel_ = Wheel;
  Behaviour_.LinkedWheel = Wheel ? &Wheel->Behaviour_ : nullptr;
}

void TCustomWheel::SetHotSideX(int32_t V) {
  HotSideX_ = V;
  UpdateHotRect();
}

void TCustomWheel::SetHotSideY(int32_t V) {
  HotSideY_ = V;
  UpdateHotRect();
}

// Widens the inherited rectangle on both sides: with HotSideX_ at 5, a span from 0 to 29 becomes
// -5 to 34.
void TCustomWheel::UpdateHotRect() {
  TCustomSelector::UpdateHotRect();
  const TRect R = HotRect();
  SetHotRect(TRect{R.Left - HotSideX_, R.Top - HotSideY_, R.Right + HotSideX_, R.Bottom + HotSideY_});
}

void TCustomWheel::SetPauses(const std::vector<int32_t>& Values) {
  Behaviour_.SetPauses(Values);
  Invalidate();
}

// The base wheel finds no value at any point and leaves the reference untouched; TVectorWheel
// overrides this.
int32_t TCustomWheel::ValueAtPoint(int32_t, int32_t, int32_t&) { return 0; }

// C is a vertical client coordinate. The answer is positive in the top zone, negative in the
// bottom zone, and 0 between them or outside vertical increment mode. At scale 1 and height 96 the
// zones are 32 pixels deep: C = 0 gives 12, C = 95 gives -12, and C = 63 is still neutral.
int32_t TCustomWheel::HotZoneAt(int32_t C, bool Gesture) {
  if (!(Behaviour_.Options() & knob::wwIncMode) || !Behaviour_.Vertical) return 0;
  const TDispMetrics& M = MetricsOf(*this);
  const TRect R = GetClientRect();
  const int32_t T = R.Top, B = R.Bottom;
  // F is the depth of a zone, L the outer part in which the strength grows towards the edge; both
  // keep a scaled minimum on small wheels.
  const int32_t F = std::max(M.Scaled(4), (B - T) / 3), L = std::max(M.Scaled(4), (B - T) / 8);
  if (C < T + F) {
    const int32_t S = static_cast<int32_t>(std::nearbyint(M.UnscaledF(static_cast<float>(T + L - C))));
    // Further in than L the number is zero or negative, as at C = 20 in a height of 96, where it
    // is -8. It is then raised to 0, or to 1 with Gesture, so that a gesture gets a direction in
    // the whole zone.
    return std::max(S, Gesture ? 1 : 0);
  }
  if (C > B - F - 1) {
    const int32_t S = static_cast<int32_t>(std::nearbyint(M.UnscaledF(static_cast<float>(B - L - C - 1))));
    return std::min(S, Gesture ? -1 : 0);
  }
  return 0;
}

void TCustomWheel::Loaded() {
  TCustomSelector::Loaded();
  Forward([&] { Behaviour_.Loaded(); });
}

// The margins are scaled first, so a hot rectangle rebuilt during the inherited scaling already
// uses them. The product is 64-bit and the quotient truncates: 5 at 150/100 becomes 7. A zero
// divisor leaves the margins alone.
void TCustomWheel::ChangeScale(int32_t M, int32_t D) {
  if (M != D && D != 0) {
    HotSideX_ = static_cast<int32_t>(static_cast<int64_t>(HotSideX_) * M / D);
    HotSideY_ = static_cast<int32_t>(static_cast<int64_t>(HotSideY_) * M / D);
  }
  TCustomSelector::ChangeScale(M, D);
}

void TCustomWheel::Dispatch(vcl::TMessage& Message) {
  switch (Message.Msg) {
    case vcl::CM_CURSORCHANGED:
      // Remembers a cursor set from outside. Those set by UpdateWheelCursor are skipped, or a
      // hot-zone arrow would become the cursor to go back to.
      if (!SettingCursor_) SavedCursor_ = Cursor();
      break;
    case vcl::CM_MOUSEENTER:
      Forward([&] { Behaviour_.MouseEnter(Enabled()); });
      break;
    case vcl::CM_MOUSELEAVE:
      Forward([&] { Behaviour_.MouseLeave(); });
      break;
    default:
      break;
  }
  TCustomSelector::Dispatch(Message);
}

void TCustomWheel::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) {
  if (IsForeignTouchMouse(this, Shift)) return;
  // On a press the inherited handling runs before the behaviour; on move and release it runs
  // after, so whatever it calls there finds the synced value.
  TCustomSelector::MouseDown(Button, Shift, X, Y);
  Forward([&] { Behaviour_.MouseDown(static_cast<knob::TMouseButton>(Button), Shift, X, Y); });
}

void TCustomWheel::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) {
  if (IsForeignTouchMouse(this, Shift)) return;
  Forward([&] { Behaviour_.MouseUp(static_cast<knob::TMouseButton>(Button), Shift, X, Y); });
  TCustomSelector::MouseUp(Button, Shift, X, Y);
}

void TCustomWheel::MouseMove(vcl::TShiftState Shift, int32_t X, int32_t Y) {
  if (IsForeignTouchMouse(this, Shift)) return;
  Forward([&] { Behaviour_.MouseMove(Shift, X, Y); });
  TCustomSelector::MouseMove(Shift, X, Y);
}

bool TCustomWheel::DoMouseWheel(vcl::TShiftState Shift, int32_t WheelDelta, vcl::TPoint) {
  bool Handled = true;
  Forward([&] { Handled = Behaviour_.MouseWheel(Shift, WheelDelta); });
  return Handled;
}

// Looks at the engine's first contact only, and drops it unless it is the primary one. Down is
// tested before up and up before move, so a contact with several flags set leads to a single call.
void TCustomWheel::DoTouch() {
  TCustomSelector::DoTouch();
  TTouchEngine& Engine = TouchEngine();
  if (Engine.ContactCount() == 0) return;
  const TTouchContact& C = Engine.Contact(0);
  if (!(C.Flags & tfPrimary)) return;
  knob::TWheelContact Contact;
  Contact.Id = C.Id;
  Contact.Primary = true;
  Contact.AltDown = (vcl::KeyboardShiftState() & vcl::ssAlt) != 0;
  Contact.X = C.X;
  Contact.Y = C.Y;
  Forward([&] {
    if (C.WentDown()) Behaviour_.TouchDown(Contact);
    else if (C.WentUp()) Behaviour_.TouchUp(Contact);
    else if (C.Flags & tfMove) Behaviour_.TouchMove(Contact);
  });
}

// A gesture taken by the inherited handler does not reach the behaviour; otherwise the system's
// data is translated for the overload below.
bool TCustomWheel::DoGesture(const vcl::TGestureEventInfo& Info) {
  if (TCustomSelector::DoGesture(Info)) return true;
  return DoGesture(knob::GestureFromSystem(Info.GestureId, Info.Flags, Info.Arguments));
}

bool TCustomWheel::DoGesture(const knob::TWheelGesture& Gesture) {
  bool Handled = false;
  Forward([&] { Handled = Behaviour_.Gesture(Gesture); });
  return Handled;
}

// Self is the wheel that was given to StartAnim. The number of ticks due goes along, so the motion
// can account for more than one tick.
void FC_API TCustomWheel::SmoothTick(void* Self) {
  auto* W = static_cast<TCustomWheel*>(Self);
  W->Forward([&] { W->Behaviour_.SmoothTick(AnimTicksDue()); });
}

void FC_API TCustomWheel::GlowTick(void* Self) {
  auto* W = static_cast<TCustomWheel*>(Self);
  W->Forward([&] { W->Behaviour_.GlowTick(); });
}

// Start and stop both build their event here, so a stop names the same bound method as its start.
vcl::TNotifyEvent TCustomWheel::TimerEvent(knob::TWheelTimer Timer) {
  return Timer == knob::TWheelTimer::Repeat ? vcl::TNotifyEvent::Bind<&TCustomWheel::RepeatTimerTick>(this)
                                            : vcl::TNotifyEvent::Bind<&TCustomWheel::DelayedReleaseTick>(this);
}

// The behaviour answers with the next interval, and zero or less leaves the timer's interval
// unchanged. The shared timer is fetched after the tick and may be null.
void TCustomWheel::RepeatTimerTick(vcl::TObject*) {
  int32_t Next = 0;
  Forward([&] { Next = Behaviour_.RepeatTick(); });
  if (TQuickTimer* T = SharedRepeatTimer(); T && Next > 0) T->SetInterval(Next);
}

void TCustomWheel::DelayedReleaseTick(vcl::TObject*) {
  Forward([&] { Behaviour_.DelayedReleaseTick(); });
}

// Direction 0 returns to the saved cursor. SettingCursor_ marks the change as the wheel's own
// while CM_CURSORCHANGED is handled.
void TCustomWheel::UpdateWheelCursor(int32_t RepeatDir) {
  vcl::TCursor Target = SavedCursor_;
  if (RepeatDir > 0) Target = Behaviour_.Vertical ? crWheelUp : crWheelRight;
  if (RepeatDir < 0) Target = Behaviour_.Vertical ? crWheelDown : crWheelLeft;
  if (Target == Cursor()) return;
  SettingCursor_ = true;
  SetCursor(Target);
  SettingCursor_ = false;
}

// ---- TBaseVectorWheel -------------------------------------------------------------------------------

TBaseVectorWheel::TBaseVectorWheel(vcl::TComponent* Owner) : TCustomWheel(Owner) {}

void TBaseVectorWheel::SetVectorOptions(uint32_t V) {
  if (V == Style_.VectorOptions) return;
  Style_.VectorOptions = V;
  Invalidate();
}

// Index 0 sets the big steps, any other the small ones. The ruler is rebuilt with flags 0, so
// flags from an earlier SetRuler do not carry over.
void TBaseVectorWheel::SetRulerByIndex(int32_t Index, int32_t V) {
  (Index == 0 ? RulerBigSteps_ : RulerSmallSteps_) = V;
  BuildRuler(RulerBigSteps_, RulerSmallSteps_, 0);
}

void TBaseVectorWheel::SetRuler(int32_t Big, int32_t Small, int32_t Flags) {
  RulerBigSteps_ = Big;
  RulerSmallSteps_ = Small;
  BuildRuler(Big, Small, Flags);
}

void TBaseVectorWheel::BuildRuler(int32_t Big, int32_t Small, int32_t Flags) {
  Style_.Ruler = knob::BuildRuler(Big, Small, Flags);
  RulerChanged();
}

void TBaseVectorWheel::SetRailColor(uint32_t Color) {
  if (Color == Style_.RailColor) return;
  Style_.RailColor = Color;
  Invalidate();
}

void TBaseVectorWheel::SetRailRingColor(uint32_t Color) {
  if (Color == Style_.RailRingColor) return;
  Style_.RailRingColor = Color;
  Invalidate();
}

// When the options tie the pauses to the ruler, the new pauses go through SetPauses, which also
// repaints and measures. If both options are set, the small steps count too, since BigOnly is then
// false.
void TBaseVectorWheel::RulerChanged() {
  const uint32_t O = Options();
  if (O & (knob::wwRulerPauses | knob::wwRulerPauses_Small)) {
    const bool BigOnly = !(O & knob::wwRulerPauses_Small);
    SetPauses(knob::RulerPauses(Style_.Ruler, BigOnly, Min(), Max(), Behaviour().Endless()));
    return;
  }
  Invalidate();
}

void TBaseVectorWheel::SetPauses(const std::vector<int32_t>& Values) {
  TCustomWheel::SetPauses(Values);
  Remeasure();
}

void TBaseVectorWheel::Resize() {
  TCustomWheel::Resize();
  Remeasure();
}

void TBaseVectorWheel::Loaded() {
  TCustomWheel::Loaded();
  // Built after the inherited call, because ruler pauses are computed from Min and Max, which
  // loading may have changed.
  BuildRuler(RulerBigSteps_, RulerSmallSteps_, 0);
  Remeasure();
}

// ---- TVectorWheel -----------------------------------------------------------------------------------

TVectorWheel::TVectorWheel(vcl::TComponent* Owner) : TBaseVectorWheel(Owner) {
  SetPaintOptions(PaintOptions() | poBuffered | poKeepCanvasHandle | poTransparent | poFaceCache);
  // Virtual calls made by the base constructors do not reach this class, so the first extent is
  // measured here.
  Remeasure();
}

void TVectorWheel::SetAngles(double Gap) {
  const knob::TScaleAngles A = knob::AnglesForGap(Gap);
  // Compares the angles rather than Gap, so a gap leading to the same angles causes no repaint.
  if (A.Start == Style_.Angles.Start && A.End == Style_.Angles.End) return;
  Style_.Angles = A;
  Invalidate();
}

void TVectorWheel::SetPauseStepStyle(knob::TVectorWheelPauseStepStyle V) {
  if (V == Style_.PauseStepStyle) return;
  Style_.PauseStepStyle = V;
  Remeasure();
  Invalidate();
}

// The top byte is forced on, so 0x204060 is stored as 0xFF204060. The current out colour then goes
// through its setter again.
void TVectorWheel::SetGearColor(uint32_t C) {
  Store(Style_.GearColor, C | 0xFF000000u);
  SetGearOutColor(Style_.GearOutColor);
}

// The rail goes first, as it may derive a new gear out colour, which SetGearColor then applies
// again.
void TVectorWheel::SetKnobColor(uint32_t C) {
  SetRailColor(C);
  SetGearColor(C);
  SetCapColor(C);
}

void TVectorWheel::SetGearShadowSize(float V) {
  if (V == Style_.GearShadowSize) return;
  Style_.GearShadowSize = V;
  Remeasure();
  Invalidate();
}

void TVectorWheel::SetCapShadowSize(float V) {
  if (V == Style_.CapShadowSize) return;
  Style_.CapShadowSize = V;
  Remeasure();
  Invalidate();
}

void TVectorWheel::SetRailColor(uint32_t Color) {
  TBaseVectorWheel::SetRailColor(Color);
  // Without the automatic option the out colour is a shade of the rail; with it, FollowParentColor
  // derives the colour instead.
  if (!(Style_.VectorOptions & knob::vwAutoGearOutColor))
    SetGearOutColor(knob::Shade(Color, knob::ShadeAmount(Color, -80)));
}

// Painting, measuring and counting pause marks all start from this snapshot, so the measured
// extent belongs to what is drawn.
knob::TVectorWheelState TVectorWheel::PaintState() const {
  const knob::TWheelBehaviour& B = Behaviour();
  knob::TVectorWheelState S;
  S.Position = B.Position();
  S.GlowLevel = B.GlowLevel();
  S.Pressed = B.Pressed();
  S.IgnorePauses = B.IgnorePauses();
  S.Endless = B.Endless();
  S.Options = B.Options();
  S.Value = B.Value();
  S.Min = B.Min();
  S.Max = B.Max();
  S.Pauses = B.Pauses();
  return S;
}

// Null when no handler is assigned. Otherwise the caller's Hooks is filled and its address
// returned, so Hooks must live until the paint call ends; the callbacks capture this wheel.
const knob::TVectorWheelPaintHooks* TVectorWheel::PaintHooks(knob::TVectorWheelPaintHooks& Hooks) {
  if (!OnAdjustParams && !OnGhostVectorCircle) return nullptr;
  if (OnAdjustParams) Hooks.AdjustParams = [this](knob::TParams_VectorWheel& P) { OnAdjustParams(this, P); };
  if (OnGhostVectorCircle)
    Hooks.GhostArc = [this](knob::TGhostArc& A) { OnGhostVectorCircle(this, A.Color, A.StartAngle, A.EndAngle, A.Opacity); };
  return &Hooks;
}

void TVectorWheel::Remeasure() {
  TDIB Scratch;  // empty: the paint only measures
  knob::TVectorWheelPaintHooks Hooks;
  // The handlers are passed to this pass as well, so their adjustments can count in the extent;
  // Measuring_ is true meanwhile.
  Measuring_ = true;
  const knob::TPaintRect Extent = knob::PaintVectorWheel(Scratch, knob::TPaintRect{0, 0, Width(), Height()},
                                                         MetricsOf(*this), Style_, PaintState(), PaintHooks(Hooks));
  Measuring_ = false;
  const TRect New{Extent.Left, Extent.Top, Extent.Right, Extent.Bottom};
  if (New == OutsideRect_) return;
  // The old area must be invalidated while OutsideRect_ still holds it, or remains of a larger
  // extent could stay on screen.
  InvalidateOutside(this);
  OutsideRect_ = New;
  InvalidatePaintList(PaintParent());
  InvalidateOutside(this);
}

void TVectorWheel::Paint() {
  TDIB* DIB = QuickCanvas().DIB;
  if (!DIB) return;
  knob::TVectorWheelPaintHooks Hooks;
  knob::PaintVectorWheel(*DIB, knob::TPaintRect{0, 0, Width(), Height()}, MetricsOf(*this), Style_, PaintState(),
                         PaintHooks(Hooks));
}

void TVectorWheel::Randomize() {
  // Seeded on first use and shared by all wheels.
  static std::mt19937 Engine{std::random_device{}()};
  std::uniform_real_distribution<double> Uniform(0.0, 1.0);
  RandomizeWith([&] { return Uniform(Engine); });
}

// The style is changed without its setters, so measuring and repainting are done here. The ruler
// comes back separately and goes through SetRuler, which also renews pauses tied to it. A fixed
// number source makes the result repeatable.
void TVectorWheel::RandomizeWith(const std::function<double()>& Random) {
  const knob::TRandomRuler Ruler = knob::RandomizeStyle(Style_, Random);
  SetRuler(Ruler.Big, Ruler.Small, Ruler.Flags);
  Remeasure();
  Invalidate();
}

// Keeps the width odd or even as it was, since only an odd size has a middle pixel: 30 scaled to
// 45 becomes 44, while an odd width that lands on 44 becomes 45. The height is then given the same
// parity as the width.
void TVectorWheel::ChangeScale(int32_t M, int32_t D) {
  const int32_t OddBit = Width() & 1;
  TBaseVectorWheel::ChangeScale(M, D);
  if ((Width() & 1) == OddBit) return;
  SetBoundsNoAnchors(this, Left(), Top(), (Width() & ~1) | OddBit, (Height() & ~1) | OddBit);
}

int32_t TVectorWheel::PauseMarksShown() { return knob::PauseMarksShown(Style_, PaintState()); }

int32_t TVectorWheel::ValueAtPoint(int32_t X, int32_t Y, int32_t& Value) {
  if (Options() & knob::wwNoRightClick) return 0;
  Value = knob::ValueAtAngle(Width(), Height(), Style_.Angles, Min(), Max(), Behaviour().Endless(), X, Y);
  return knob::vapFound;
}

// Unlike the base wheel this does not ask for Vertical, and the margin HotSideY enters the
// calculation.
int32_t TVectorWheel::HotZoneAt(int32_t C, bool Gesture) {
  if (!(Options() & knob::wwIncMode)) return 0;
  return knob::VectorHotZoneAt(Width(), Height(), HotSideY(), C, Gesture);
}

// For a raised cap the dent follows from the width: 40 with a CapSize of 0.5 gives A = 20 and a
// dent of -1. The minimum of 1 keeps the division defined. It must precede the inherited call,
// which measures with this style.
void TVectorWheel::Resize() {
  if (Style_.VectorOptions & knob::vwRaiseCap) {
    const float A = std::max(1.0f, std::nearbyint(static_cast<float>(Width()) * Style_.CapSize));
    Style_.DentSize = (A - static_cast<float>(Width())) / A;
  }
  TBaseVectorWheel::Resize();
}

void TVectorWheel::FollowParentColor() {
  const uint32_t B = vcl::ParentBackColor(this);
  if (B & 0xFF000000u) return;  // no parent colour to follow
  // The rail is coloured before the gear out colour, because a gauge rail is mixed into the
  // latter.
  if (Style_.VectorOptions & knob::vwAutoRailColor) SetRailColor(knob::Shade(B, knob::ShadeAmount(B, -8)));
  if (!(Style_.VectorOptions & knob::vwAutoGearOutColor)) return;
  // With a gear the out colour blends the gear with the parent's colour. Without one it starts
  // from the cap, blended with the rail on gauge styles and with the parent otherwise.
  if (Style_.GearStyle != knob::VWG_None) {
    SetGearOutColor(knob::Mix(Style_.GearColor, B, 100, 60));
  } else {
    const bool Gauge = Style_.RailStyle == knob::VWR_Gauge || Style_.RailStyle == knob::VWR_FlatGauge;
    SetGearOutColor(knob::Mix(Style_.CapColor, Gauge ? Style_.RailColor : B, 60, Gauge ? 90 : 60));
  }
}

void TVectorWheel::Dispatch(vcl::TMessage& Message) {
  if (Message.Msg == vcl::CM_PARENTCOLORCHANGED) {
    // Inherited first, so the parent's colour is read after the control has handled the change.
    TBaseVectorWheel::Dispatch(Message);
    FollowParentColor();
    return;
  }
  // The precise test replaces the inherited one and takes the hot margins into account; a miss
  // answers 0, so the point does not count as this wheel's.
  if (Message.Msg == vcl::CM_HITTEST && PreciseHitTest) {
    const bool Hit = knob::PreciseHit(Width(), Height(), HotSideX(), HotSideY(), vcl::LParamX(Message.LParam),
                                      vcl::LParamY(Message.LParam));
    Message.Result = Hit ? QuickHitTestResult(PaintOptions()) : 0;
    return;
  }
  TBaseVectorWheel::Dispatch(Message);
}
