// Knob behaviour: the drag, wheel, repeat, touch and highlight state machines.
#include "WheelBehaviour.h"

#include <algorithm>
#include <cmath>

#include "QuickDispMetrics.h"

namespace knob {

// Sideways travel summed up by MouseMove to slow a touch drag. It is static, so all knobs share
// it, and MouseDown clears it before a drag begins.
double TWheelBehaviour::TouchAccumulator = 0;

namespace {

// Rounds to the nearest integer, ties to even, like the processor's default rounding.
double Nearest(double X) { return std::nearbyint(X); }

int32_t ClampToInt(int64_t V, int32_t Low, int32_t High) {
  return static_cast<int32_t>(std::clamp<int64_t>(V, Low, High));
}

int32_t Sign(double X) { return (X > 0) - (X < 0); }

bool AnimationsOn() { return InterfaceSettings().AnimationLevel > 0; }

}  // namespace

// ---- selector ------------------------------------------------------------------------------------

double TWheelBehaviour::ValueScale() const {
  // Widened before the subtraction, since the span of two 32-bit limits can overflow an int. An
  // empty or reversed range gives 0 instead of a division by zero.
  return Max_ > Min_ ? 1.0 / (static_cast<double>(Max_) - Min_) : 0.0;
}

void TWheelBehaviour::SetMinMax(int32_t Index, int32_t V) {
  (Index == 0 ? Min_ : Max_) = V;
  RecomputeScales();
}

void TWheelBehaviour::SetDefaultValue(int32_t V) {
  DefaultValue_ = V;
  // The default value becomes the only pause; any list set before is replaced.
  if ((Options_ & wwPause) && V != NoValue) SetPauses({V});
}

void TWheelBehaviour::SetValueEx(int32_t V, bool Notify) {
  // std::clamp needs ordered limits, so a reversed range, possible while Min and Max are set one
  // after the other, yields Min_.
  const int32_t Clamped = Max_ >= Min_ ? std::clamp(V, Min_, Max_) : Min_;
  if (Clamped == Value_) {
    // The value stays, but its position may still have to follow a changed range.
    UpdatePosition();
    return;
  }
  Value_ = Clamped;
  UpdatePosition();
  if (Notify) Host_.Changed();
}

void TWheelBehaviour::ResetToDefault() {
  if (!HasDefault()) return;
  SetValueEx(DefaultValue_, true);
  Release();
}

void TWheelBehaviour::Release() {
  if (Host_.HasReleaseHandler()) Host_.Released();
}

// ---- settings ------------------------------------------------------------------------------------

void TWheelBehaviour::SetOptions(uint32_t Options) {
  if (Options == Options_) return;
  const bool PauseChanged = ((Options ^ Options_) & wwPause) != 0;
  // Stored before SetDefaultValue runs, because that method reads wwPause from Options_.
  Options_ = Options;
  if (PauseChanged) SetDefaultValue(DefaultValue_);
  RecomputeScales();
  Host_.InvalidateFace();
}

bool TWheelBehaviour::Endless() const { return (Options_ & wwEndless) && Max_ >= Min_; }

void TWheelBehaviour::SetPauses(const std::vector<int32_t>& Values) {
  Pauses_ = Values;
  // BeginMove, MoveBy and JumpToPause rely on ascending order.
  std::sort(Pauses_.begin(), Pauses_.end());
  Host_.InvalidateFace();
}

void TWheelBehaviour::SetMouseButton(TMouseButton Button) {
  MouseButton_ = Button;
  // Holding one of these during a drag makes it fine. A right-button drag must not have ssRight in
  // its mask, or it would be slow from start to end.
  FineMask_ = Button == mbLeft ? (ssCtrl | ssRight) : (ssCtrl | ssLeft);
}

void TWheelBehaviour::Loaded() {
  if (static_cast<int64_t>(Max_) - Min_ >= 33) Options_ |= wwSmoothing;
  RecomputeScales();
  // Sets the position directly, so a freshly loaded knob does not glide to its value.
  SetPosition(TargetPosition());
}

void TWheelBehaviour::RecomputeScales() { UpdatePosition(); }

double TWheelBehaviour::PosScale() const {
  // An endless knob needs one step more, or Min and Max would share a place on the circle. With
  // 0..9 there are ten steps, and 9 sits at 0.9.
  const int64_t PosMax = Endless() ? static_cast<int64_t>(Max_) + 1 : Max_;
  const int64_t Span = PosMax - Min_;
  return Span > 0 ? 1.0 / static_cast<double>(Span) : 0.0;
}

double TWheelBehaviour::TargetPosition() const { return (static_cast<double>(Value_) - Min_) * PosScale(); }

// Drag distance is counted in fine units, SlowMotionDiv x 16 to one value step, in 64 bits so that
// a full 32-bit range does not overflow at ordinary divisors.
int64_t TWheelBehaviour::Units(int64_t V) const { return int64_t{SlowMotionDiv} * 16 * (V - Min_); }

// The extra travel a pause swallows, in the same units: a Delta of 20 at normal speed, or
// SlowMotionDiv times that in a fine drag.
int64_t TWheelBehaviour::PauseWidth() const { return int64_t{MoveSpeed} * 20 * SlowMotionDiv; }

// ---- position and smoothing ----------------------------------------------------------------------

void TWheelBehaviour::SetPosition(double P) {
  Position_ = P;
  Host_.PositionChanged();
  Host_.InvalidateFace();
}

void TWheelBehaviour::UpdatePosition() {
  const double Target = TargetPosition();
  if (Target == Position_) return;
  if ((Options_ & wwSmoothing) && InterfaceSettings().SmoothingFactor > 0 && AnimationsOn() &&
      Host_.IsShownOnScreen()) {
    Host_.StartAnim(TWheelAnim::Smooth, false);
  } else {
    SetPosition(Target);
  }
}

void TWheelBehaviour::FinishSmoothing() {
  if (Host_.StopAnim(TWheelAnim::Smooth)) SetPosition(TargetPosition());
}

void TWheelBehaviour::SmoothTick(int32_t TicksDue) {
  const double Coefficient = AnimationsOn() ? InterfaceSettings().SmoothingCoefficient : 1.0;
  // Late timers are made up for by running the step several times; at least one is run.
  for (int32_t I = 0; I < std::max(TicksDue, 1); ++I) {
    double D = TargetPosition() - Position_;
    // Takes the shorter way round: a distance of 0.9 becomes -0.1.
    if (Endless()) D -= Nearest(D);
    if (std::fabs(D) < 0.0005) {
      FinishSmoothing();
      return;
    }
    double P = Position_ + D * Coefficient;
    // Wraps into 0 up to 1, so -0.05 becomes 0.95 and 1.02 becomes 0.02. A knob with end stops is
    // clamped instead.
    P = Endless() ? P + 1 - std::floor(P + 1) : std::clamp(P, 0.0, 1.0);
    SetPosition(P);
  }
}

// ---- highlight -----------------------------------------------------------------------------------

void TWheelBehaviour::SetPressed(bool P) {
  if (P == Pressed_) return;
  Pressed_ = P;
  if (FXWhen != TFXWhen::FX_OnDemand &&
      (FXWhen == TFXWhen::FX_OnPress || FXBlink != TFXBlink::FX_NoBlink))
    SetGlow(P);
}

void TWheelBehaviour::SetGlow(bool On) {
  // wwShowDisabled blocks only switching on; a glow already lit can still fade.
  if ((On && (Options_ & wwShowDisabled)) || On == GlowTarget_) return;
  GlowTarget_ = On;
  if (!AnimationsOn()) {
    GlowLevel_ = On ? 1.0f : 0.0f;
    Host_.InvalidateFace();
    return;
  }
  Host_.StartAnim(TWheelAnim::Glow, true);
}

void TWheelBehaviour::GlowTick() {
  const double I = std::max(Host_.AnimInterval(), 1);
  if (GlowTarget_) {
    // Exponential approach that leaves 1% of the distance after an interval total of 300, whatever
    // the tick length. One tick of 30 takes the level from 0 to about 0.37.
    const double K300 = std::exp(std::log(0.01) * I / 300.0);
    GlowLevel_ = static_cast<float>(K300 * (GlowLevel_ - 1.0) + 1.0);
    // The curve never quite arrives, hence two thresholds: a blinking glow turns round here, a
    // steady one goes on to the second, snaps to 1 and stops its animation.
    if (GlowLevel_ >= 0.984375f) {
      const bool Blinking = FXBlink != TFXBlink::FX_NoBlink && (!Pressed_ || FXWhen == TFXWhen::FX_OnDemand);
      if (Blinking || BlinkRequest_) {
        GlowTarget_ = false;
        BlinkRequest_ = false;
      } else if (GlowLevel_ >= 0.99951171875f) {
        GlowLevel_ = 1;
        Host_.StopAnim(TWheelAnim::Glow);
      }
    }
  } else {
    // The same curve with 900 for 300, so fading takes three times as long as lighting up.
    const double K900 = std::exp(std::log(0.01) * I / 900.0);
    GlowLevel_ = static_cast<float>(K900 * GlowLevel_);
    if (GlowLevel_ <= 0.015625f) {
      const bool Rise = !(Options_ & wwShowDisabled) &&
                        ((FXBlink == TFXBlink::FX_BlinkOnOver && Hover_) ||
                         (Pressed_ && FXWhen != TFXWhen::FX_OnDemand));
      if (Rise) {
        GlowTarget_ = true;
      } else if (GlowLevel_ <= 0.00048828125f) {
        GlowLevel_ = 0;
        Host_.StopAnim(TWheelAnim::Glow);
      }
    }
  }
  Host_.InvalidateFace();
}

void TWheelBehaviour::MouseEnter(bool Enabled) {
  Hover_ = Enabled;
  if (FXWhen == TFXWhen::FX_OnOver && !Host_.AnyCapture()) SetGlow(Hover_);
}

void TWheelBehaviour::MouseLeave() {
  Hover_ = false;
  if (FXWhen == TFXWhen::FX_OnOver) {
    Host_.InvalidateFace();
    // A knob still pressed keeps its glow when the pointer leaves.
    SetGlow(Pressed_);
  }
  RepeatDir_ = 0;
}

// ---- value steps ---------------------------------------------------------------------------------

void TWheelBehaviour::SetValueWrapped(bool Notify, bool Smooth, int64_t V) {
  if (Endless()) {
    const int64_t R = static_cast<int64_t>(Max_) - Min_ + 1;
    // The added multiple of R keeps the dividend positive for moderate negative V, and the next
    // line corrects the rest. With 0..9, -1 becomes 9 and 10 becomes 0.
    int64_t M = (R * 65536 + V - Min_) % R;
    if (M < 0) M += R;
    V = M + Min_;
  }
  const uint32_t Saved = Options_;
  // With the bit cleared, UpdatePosition sets the position directly instead of starting the
  // animation.
  if (!Smooth) Options_ &= ~wwSmoothing;
  SetValueEx(ClampToInt(V, INT32_MIN, INT32_MAX), Notify);
  // Only the smoothing bit is put back, so other options that a change handler sets during
  // SetValueEx survive.
  Options_ = (Options_ & ~wwSmoothing) | (Saved & wwSmoothing);
}

void TWheelBehaviour::BeginMove() {
  StartValue_ = Value_;
  // AccumPos_ is the value in units plus one pause width for each pause at or below it. MoveBy
  // takes these widths off again, so both must treat the pauses alike.
  AccumPos_ = static_cast<double>(Units(Value_));
  AtPause_ = false;
  if (IgnorePauses_) return;
  for (int32_t P : Pauses_) {
    if (Units(Value_) < Units(P)) continue;
    AccumPos_ += static_cast<double>(PauseWidth());
    // The drag starts at the upper edge of the pause it rests on. Going up leaves it at once; for
    // going down, MoveBy first skips the width.
    if (Units(Value_) == Units(P)) AtPause_ = true;
  }
}

void TWheelBehaviour::MoveBy(TShift Shift, double Delta) {
  if (Delta == 0) return;
  double B = Delta * MoveSpeed;
  if (!(Shift & FineMask_)) B *= SlowMotionDiv;
  const double Width = static_cast<double>(PauseWidth());
  AccumPos_ += B;
  if (Endless()) {
    // T is one full turn, pause widths included; subtracting whole turns with floor brings travel
    // in either direction back into 0 up to T.
    const double T = static_cast<double>(Units(int64_t{Max_} + 1)) +
                     (IgnorePauses_ ? 0.0 : Width * static_cast<double>(Pauses_.size()));
    AccumPos_ -= std::floor(AccumPos_ / T) * T;
  }
  if (AtPause_) {
    if (B < 0) AccumPos_ -= Width;
    AtPause_ = false;
  }
  double C = AccumPos_;
  if (!IgnorePauses_) {
    // Maps travel back to a value. Inside a pause's width the value sticks to the pause; beyond it
    // the width is removed and the next pause is tried. The break relies on the sorted list.
    for (int32_t P : Pauses_) {
      const double Start = static_cast<double>(Units(P));
      if (C < Start + Width) {
        if (C >= Start) C = Start;
        break;
      }
      C -= Width;
    }
  }
  const double Steps = Nearest(C / (static_cast<double>(SlowMotionDiv) * 16));
  // Clamped while still a double, because converting an out-of-range double to an integer is
  // undefined.
  const int64_t V = static_cast<int64_t>(std::clamp(Steps, -4.0e12, 4.0e12)) + Min_;
  SetValueWrapped(true, (Shift & ssTouch) || (Options_ & wwTweakSmoothing), V);
  if (Options_ & wwDelayedChange) {
    // Restarted on each move, so the release is reported only once the moves have ceased for the
    // delay.
    Host_.StopRepeat(TWheelTimer::DelayedRelease);
    Host_.StartRepeat(TWheelTimer::DelayedRelease, 60);
  }
}

void TWheelBehaviour::StepBy(int32_t N) {
  // Sixteenths of a step, rounded down but at least 1: N = 8 with MoveSpeed 10 gives 80 >> 4 = 5.
  const int64_t Step = std::max<int64_t>((int64_t{std::abs(N)} * MoveSpeed) >> 4, 1);
  int64_t Target = Value_ + Sign(N) * Step;
  for (int32_t P : Pauses_) {
    // Strictly between, so a pause at the old value does not hold the knob. From 10 towards 30
    // with pauses at 15 and 25, the target becomes 15 and 25 then drops out.
    const bool Between = N > 0 ? (P > Value_ && P < Target) : (P < Value_ && P > Target);
    if (!Between) continue;
    if (N > 0 ? P < Target : P > Target) Target = P;  // the nearest one to the old value
  }
  SetValueWrapped(true, true, Target);
}

void TWheelBehaviour::JumpToPause(int32_t Dir) {
  if (Pauses_.empty() && Endless()) return;  // no target to jump to
  int64_t V;
  if (Dir > 0) {
    // upper_bound here and the element before lower_bound below both skip a pause equal to the
    // value, so repeated jumps move on. Past the last pause, an endless knob wraps round to the
    // first; others go to the end of the range.
    const auto It = std::upper_bound(Pauses_.begin(), Pauses_.end(), Value_);
    V = It != Pauses_.end() ? *It : (Endless() ? Pauses_.front() : Max_);
  } else {
    const auto It = std::lower_bound(Pauses_.begin(), Pauses_.end(), Value_);
    V = It != Pauses_.begin() ? *(It - 1) : (Endless() ? Pauses_.back() : Min_);
  }
  SetValueWrapped(true, true, V);
}

int32_t TWheelBehaviour::RepeatDelay(int32_t Index) const {
  // Small ranges repeat slowly, with a long first wait so that a short click makes a single step;
  // from a span of 33 on, one fast rate serves both.
  if (static_cast<int64_t>(Max_) - Min_ < 33) return Index == 1 ? 240 : 60;
  return 30;
}

void TWheelBehaviour::RepeatStep(double& Interval) {
  if (RepeatDir_ == 0) return;
  int64_t B = Sign(RepeatDir_);
  if (std::abs(RepeatDir_) > 1) {
    // The further into the zone, the faster: the interval halves for every 32 scaled units of
    // RepeatDir_.
    Interval *= std::pow(2.0, (1.0 - std::abs(RepeatDir_)) / (32.0 * Host_.TrueScale()));
    Interval = std::max(Interval, 1.0);
    // Very short intervals are traded for bigger steps at the same rate. At scale 1, a RepeatDir_
    // of 129 cuts 30 to 1.875, which doubles twice to 7.5 while B becomes 4; 7.5 then rounds to 8.
    while (Interval < 6) {
      B *= 2;
      Interval *= 2;
    }
    Interval = Nearest(Interval);
  }
  const int64_t Step = std::max<int64_t>((std::abs(B) * MoveSpeed) >> 4, 1);
  int64_t Target = Value_ + (B > 0 ? Step : -Step);
  // A step that would pass the value noted by the last BeginMove lands on it instead. The next
  // step starts from equality and goes on.
  if (StartValue_ != NoValue && ((Value_ < StartValue_ && Target > StartValue_) ||
                                 (Value_ > StartValue_ && Target < StartValue_)))
    Target = StartValue_;
  SetValueWrapped(true, (Options_ & wwTweakSmoothing) != 0, Target);
  if (!(Options_ & wwTweakSmoothing)) FinishSmoothing();
}

int32_t TWheelBehaviour::RepeatTick() {
  double Interval = RepeatDelay(0);
  RepeatStep(Interval);
  return static_cast<int32_t>(Interval);
}

void TWheelBehaviour::DelayedReleaseTick() {
  // Stopped first, which makes the repeating timer fire once per pause in the moves.
  Host_.StopRepeat(TWheelTimer::DelayedRelease);
  Release();
}

int32_t TWheelBehaviour::HotZoneAt(int32_t C) { return Host_.HotZoneAt(C, DragState_ != 0); }

// ---- mouse ---------------------------------------------------------------------------------------

void TWheelBehaviour::UndoPress() {
  SetPressed(false);
  DragState_ = 0;
  RepeatDir_ = 0;
  if (IgnorePauses_ && Host_.PauseMarksShown() > 0) Host_.InvalidateFace();
  IgnorePauses_ = false;
  // Rebuilds FineMask_, which MouseDown may have cleared.
  SetMouseButton(MouseButton_);
  HeldCapture_ = false;
  Host_.ReleaseCapture();
}

void TWheelBehaviour::MouseDown(TMouseButton Button, TShift Shift, int32_t X, int32_t Y) {
  if (DragState_ != 0 || (Button == mbRight && Host_.HasPopupMenu())) return;
  const bool Reset = Button == mbMiddle || (Shift & ssAlt) ||
                     (Button == mbLeft && (Shift & ssDouble) && (Shift & ssTouch));
  // The middle button ends here even without a default value; ResetToDefault then does nothing.
  if (Reset && (HasDefault() || Button == mbMiddle)) {
    ResetToDefault();
    MouseUp(Button, Shift, X, Y);
    Host_.ReleaseCapture();
    return;
  }
  IgnorePauses_ = (Shift & (ssShift | ssCtrl)) != 0;
  if (Button == mbRight || ((Shift & ssCtrl) && (RepeatDir_ != 0 || Host_.RightCtrlDown()))) {
    int32_t V = 0;
    const int32_t Found = (Options_ & wwNoRightClick) ? 0 : Host_.ValueAtPoint(X, Y, V);
    if (Found & vapFound) {
      SetValueEx(V, true);
      // No drag is active yet, so this only refreshes the repeat direction and the cursor.
      MouseMove(0, X, Y);
      IgnorePauses_ = false;
      Release();
      if (!(Found & vapKeepDragging)) {
        Host_.ReleaseCapture();
        return;
      }
      // An empty mask makes the continued drag run at full speed whatever is held; SetMouseButton
      // restores it when the press ends.
      FineMask_ = 0;
      RepeatDir_ = 0;
    }
  }
  if (Button != mbLeft) {
    Host_.SetCapture();
    // Remembers that this press took the capture, so that MouseUp or Shutdown gives it back.
    HeldCapture_ = true;
  }
  if (IgnorePauses_ && Host_.PauseMarksShown() > 0) Host_.InvalidateFace();
  SetPressed(true);
  TouchAccumulator = 0;
  TouchInput_ = IsTouchInput(Shift);
  if (Button == mbX1 || Button == mbX2) {
    RepeatDir_ = Button == mbX1 ? -1 : 1;
    // At scale 1 this gives 33, which RepeatStep turns into half the interval.
    if (Shift & ssShift) RepeatDir_ *= 1 + static_cast<int32_t>(Nearest(32 * Host_.TrueScale()));
    DragState_ = 1;
  } else if ((Shift & ssShift) || ((Shift & ssTouch) && Host_.PressAndHold())) {
    RepeatDir_ = 0;
  }
  if (RepeatDir_ == 0) {
    // A press that cannot relocate the pointer (another drag relocates it, or the system refused)
    // starts no drag: the pressed look and the capture are undone.
    if (!BeginRelocation(this, Host_.ScreenPoint(X, Y), TouchInput_)) {
      UndoPress();
      return;
    }
    if (Options_ & wwFixedMoveSpeed) SetRelocationMultiplier(1);
    DragState_ = 1;
    Host_.SetDoubleClicks(true);
    BeginMove();
    if (LinkedWheel) LinkedWheel->BeginMove();
  } else {
    IgnorePauses_ = true;
    // A repeat from a hot zone gets state 2, one from a side button 3. MouseMove updates the
    // direction only in state 2, so a side button keeps its own.
    DragState_ += 2;
    Host_.SetDoubleClicks(false);
    if (DragState_ == 2) Host_.UpdateCursor(RepeatDir_);
    if (DragState_ == 3) BeginRelocation(this, Host_.ScreenPoint(X, Y), TouchInput_);
    double Interval = RepeatDelay(1);
    // The first step happens at once and may shorten Interval, with which the timer then starts.
    RepeatStep(Interval);
    Host_.StartRepeat(TWheelTimer::Repeat, static_cast<int32_t>(Interval));
  }
  if (FXWhen == TFXWhen::FX_OnOver) SetGlow(true);
}

void TWheelBehaviour::MouseMove(TShift Shift, int32_t X, int32_t Y) {
  // The axes change places for a horizontal knob or a flipped one, but not when both apply.
  const bool Exchanged = ((Options_ & wwFlipOrientation) != 0) != !Vertical;
  if (DragState_ == 1) {
    double DX = 0, DY = 0;
    if (RelocationOwner() == this) RelocationStep(DX, DY);
    const double S = Host_.TrueScale();
    double H = -DX / S;
    double U = DY / S;
    if (Exchanged) std::swap(H, U);
    if (IsTouchInput(Shift) && !LinkedWheel) {
      TouchAccumulator += H;
      const double D = std::fabs(TouchAccumulator / (TouchInput_ ? 3.0 : 1.0)) - 12;
      // Sideways travel beyond 12 slows the drag, halving it for each further 100. Travel from
      // real touch input counts a third.
      if (D > 0) U *= std::pow(2.0, -0.01 * D);
    }
    MoveBy(Shift, U);
    if (LinkedWheel) LinkedWheel->MoveBy(Shift, H);
  } else if (DragState_ == 0 || DragState_ == 2) {
    // Also runs during a hot-zone repeat, so moving the pointer changes its speed or direction. A
    // 0 idles RepeatStep while the timer keeps running.
    RepeatDir_ = HotZoneAt(Exchanged ? X : Y);
    Host_.UpdateCursor(RepeatDir_);
  }
}

void TWheelBehaviour::MouseUp(TMouseButton Button, TShift Shift, int32_t X, int32_t Y) {
  (void)Button;
  (void)X;
  (void)Y;
  // State -1 belongs to a touch contact, which TouchUp ends.
  if (DragState_ <= 0) return;
  if (RelocationOwner() == this) EndRelocation();
  const bool Repeated = DragState_ >= 2;
  if (Repeated) {
    Host_.UpdateCursor(0);
    Host_.StopRepeat(TWheelTimer::Repeat);
    RepeatDir_ = 0;
  }
  // Stopped before the release below, or the pending timer would report a second one.
  if (Options_ & wwDelayedChange) Host_.StopRepeat(TWheelTimer::DelayedRelease);
  if (Repeated || (Options_ & wwNeedRelease) || Value_ != StartValue_) Release();
  SetPressed(false);
  DragState_ = 0;
  if (IgnorePauses_ && Host_.PauseMarksShown() > 0) Host_.InvalidateFace();
  IgnorePauses_ = false;
  SetMouseButton(MouseButton_);
  if (FXWhen == TFXWhen::FX_OnOver && (IsTouchInput(Shift) || !Hover_)) SetGlow(false);
  if (HeldCapture_) {
    HeldCapture_ = false;
    Host_.ReleaseCapture();
  }
}

bool TWheelBehaviour::MouseWheel(TShift Shift, int32_t WheelDelta) {
  if (DragState_ != 0 || Host_.AnyCapture() || WheelDelta == 0) return true;
  int32_t S = WheelDelta > 0 ? 1 : -1;
  // The wheel works the other way round on a horizontal knob.
  if (!Vertical) S = -S;
  if (Shift & ssAlt) {
    JumpToPause(S);
  } else {
    S *= 8;
    if (Shift & ssCtrl) S /= 2;
    else if (Shift & ssShift) S *= ShiftWheelFactor;
    StepBy(S);
  }
  // Each wheel message is a complete change of its own, so it is released at once.
  Release();
  return true;
}

// ---- touch and gestures --------------------------------------------------------------------------

void TWheelBehaviour::TouchDown(const TWheelContact& C) {
  if (DragState_ != 0 || !C.Primary) return;
  if (C.AltDown && HasDefault()) {
    ResetToDefault();
    return;
  }
  TouchId_ = C.Id;
  TouchStartX_ = TouchPrevX_ = C.X;
  TouchPrevY_ = C.Y;
  SetPressed(true);
  // -1 marks a contact drag and keeps the mouse handlers out: MouseDown wants 0, MouseMove has no
  // branch for it and MouseUp returns early.
  DragState_ = -1;
  BeginMove();
  if (LinkedWheel) LinkedWheel->BeginMove();
  if (FXWhen == TFXWhen::FX_OnOver) SetGlow(true);
}

void TWheelBehaviour::TouchMove(const TWheelContact& C) {
  if (DragState_ != -1 || C.Id != TouchId_) return;
  const double G = 2.0 / Host_.TrueScale();
  double U = (TouchPrevY_ - C.Y) * G;
  double H = (C.X - TouchPrevX_) * G;
  if (((Options_ & wwFlipOrientation) != 0) != !Vertical) std::swap(U, H);
  TouchPrevX_ = C.X;
  TouchPrevY_ = C.Y;
  if (!LinkedWheel) {
    const double D = std::fabs(C.X - TouchStartX_) / Host_.TrueScale() - 12;
    // Measured from where the contact began, not summed up: 212 scaled units to the side halve the
    // speed, and coming back restores it.
    if (D > 0) U *= std::pow(2.0, -0.005 * D);
  }
  MoveBy(ssTouch, U);
  if (LinkedWheel) LinkedWheel->MoveBy(ssTouch, H);
}

void TWheelBehaviour::TouchUp(const TWheelContact& C) {
  if (DragState_ != -1 || C.Id != TouchId_) return;
  if (Value_ != StartValue_ || (Options_ & wwNeedRelease)) Release();
  SetPressed(false);
  DragState_ = 0;
  if (FXWhen == TFXWhen::FX_OnOver) SetGlow(false);
}

TWheelGesture GestureFromSystem(uint32_t Id, uint32_t Flags, uint64_t Arguments) {
  constexpr double Pi = 3.14159265358979323846;
  constexpr uint32_t GidZoom = 3, GidRotate = 5, GidTwoFingerTap = 6;
  constexpr uint32_t GfBegin = 1, GfEnd = 4;
  TWheelGesture G;
  G.Begin = (Flags & GfBegin) != 0;
  G.End = (Flags & GfEnd) != 0;
  switch (Id) {
    case GidZoom:
      G.Kind = TWheelGestureKind::Zoom;
      G.Distance = static_cast<double>(static_cast<uint32_t>(Arguments));
      break;
    case GidRotate:
      G.Kind = TWheelGestureKind::Rotate;
      // Maps 0..65535 to -2 pi..2 pi, so the middle of the range means no rotation.
      G.Angle = static_cast<double>(Arguments & 0xFFFF) / 65535.0 * 4 * Pi - 2 * Pi;
      break;
    case GidTwoFingerTap:
      G.Kind = TWheelGestureKind::TwoFingerTap;
      G.Distance = static_cast<double>(static_cast<uint32_t>(Arguments));
      break;
    default:
      break;
  }
  return G;
}

bool TWheelBehaviour::Gesture(const TWheelGesture& G) {
  switch (G.Kind) {
    case TWheelGestureKind::Zoom: ZoomGesture(G.Begin, G.End, G.Distance); return true;
    case TWheelGestureKind::Rotate: RotateGesture(G.Begin, G.End, G.Angle); return true;
    case TWheelGestureKind::TwoFingerTap: TwoFingerTap(); return true;
    default: return false;
  }
}

void TWheelBehaviour::ZoomGesture(bool Begin, bool End, double Distance) {
  if (Begin) {
    SetPressed(true);
    BeginMove();
    GestureRef_ = Distance;
  } else if (End) {
    if (Value_ != StartValue_ || (Options_ & wwNeedRelease)) Release();
    SetPressed(false);
  } else {
    // MoveBy takes increments, hence the reference moves along with each message. Spreading the
    // fingers by 10 gives a Delta of 5.
    MoveBy(0, (Distance - GestureRef_) * 0.5);
    GestureRef_ = Distance;
  }
}

void TWheelBehaviour::RotateGesture(bool Begin, bool End, double Angle) {
  if (Begin) {
    SetPressed(true);
    BeginMove();
    // The first movement is measured from 0, not from the angle in the begin message.
    GestureRef_ = 0;
  } else if (End) {
    if (Value_ != StartValue_ || (Options_ & wwNeedRelease)) Release();
    SetPressed(false);
  } else {
    // A falling angle raises the value: from 0 to -0.5 gives a Delta of 32.
    MoveBy(0, (GestureRef_ - Angle) * 64);
    GestureRef_ = Angle;
  }
}

// ---- teardown ------------------------------------------------------------------------------------

void TWheelBehaviour::Shutdown() {
  if (RelocationOwner() == this) EndRelocation();
  // The state is tested before it is cleared below, since it tells whether a repeat timer is
  // running. Nothing here reports a change or a release.
  if (DragState_ >= 2) Host_.StopRepeat(TWheelTimer::Repeat);
  if (Options_ & wwDelayedChange) Host_.StopRepeat(TWheelTimer::DelayedRelease);
  if (HeldCapture_) Host_.ReleaseCapture();
  HeldCapture_ = false;
  DragState_ = 0;
  Pressed_ = false;
  Host_.StopAnim(TWheelAnim::Smooth);
  Host_.StopAnim(TWheelAnim::Glow);
}

}  // namespace knob
