/*
 * Turns pointer, key, wheel and arrow input on a one-axis track into a clamped position and
 * selection length, and maps both to knob pixels. Input handlers work out a target and pass it to
 * MoveTo, which clamps, stores, starts or ends the smoothing glide and notifies the host. Release
 * ends a gesture and may start inertia, an elastic pull back or a page snap, which go through
 * MoveTo again. The stored position is the target, while a separate shown position trails it
 * during a glide and places the knob. Timers, capture, repainting and text measuring belong to the
 * host, which has to drive SmoothStep, InertiaStep and RepeatTick.
 */
#include "ScrollerBehaviour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "QuickDispMetrics.h"

namespace scroller {

namespace {

constexpr uint16_t VkPrior = 0x21, VkNext = 0x22, VkEnd = 0x23, VkHome = 0x24, VkLeft = 0x25, VkRight = 0x27,
                   VkInsert = 0x2D;
// Shared by TakeSample, which spaces its samples by more than this, and FlingSpeed, which reports
// no speed over a shorter span.
constexpr double SampleGapMs = 23;
constexpr int32_t FirstRepeatDelay = 240, RepeatInterval = 30;
// Keys, arrows and the wheel clamp to the move range. Pointer drags leave mfClamp out, so they can
// pull the value past it as far as Min_ or Max_.
constexpr uint32_t KeyFlags = mfSmooth | mfClamp;

int32_t RoundInt(double V) { return static_cast<int32_t>(std::lround(V)); }

}  // namespace

// Serves both as the distance at which a glide counts as arrived and as the speed per step below
// which inertia ends. With nbInteger half a unit is enough, as the nearest whole number is already
// reached.
double SettleThreshold(TNumBarOptions Options) {
  return (Options & nbInteger) ? 0.5 : 1.0 / 1048576.0;
}

// X is the smoothing time counted in timer intervals and scaled by the factor over 256. With time
// 150, factor 256 and interval 15, X is 10, H is 7.07 and the result is about 0.52. H is held at 1
// or more, so very short times give 0.01 instead of a vanishing power.
double SmoothingCoefficient(int32_t SmoothingTime, int32_t SmoothingFactor, int32_t IntervalMs) {
  const double X = std::abs(SmoothingTime) * static_cast<double>(SmoothingFactor) / (256.0 * std::max(1, IntervalMs));
  const double H = std::max(1.0, X / std::sqrt(2.0));
  return std::pow(0.01, 1.0 / H);
}

// The factor per interval that leaves 1 % after InertiaTime. With 1000 and an interval of 10 it is
// about 0.955, and 100 such steps multiply to 0.01.
double InertiaDecay(int32_t InertiaTime, int32_t IntervalMs) {
  if (InertiaTime <= 0) return 0;
  return std::pow(0.01, static_cast<double>(IntervalMs) / InertiaTime);
}

// Returns the distance per animation interval. Up to 50 ms the real time divides the distance;
// beyond that the divisor grows quadratically, so holding still before letting go weakens the
// fling: 60 ms counts as 80 and 100 ms as 400.
double FlingSpeed(double Position, double EarlierPosition, double MillisecondsSince, int32_t IntervalMs) {
  if (MillisecondsSince <= SampleGapMs) return 0;
  const double C = MillisecondsSince - 50;
  const double Elapsed = C <= 0 ? C : ((0.1 * C + 1) * (0.1 * C + 1) - 1) * 10;
  return (Position - EarlierPosition) / (Elapsed + 50) * IntervalMs;
}

TScrollerBehaviour::TScrollerBehaviour(IScrollerHost& Host) : Host_(Host) {}

int32_t TScrollerBehaviour::LineWidth() const { return M().LineWidth; }

// Odd tags (right, bottom) step up and even ones down; nbReversed swaps the two.
int32_t TScrollerBehaviour::Sign(int32_t Tag) const {
  const int32_t S = (Tag & 1) ? 1 : -1;
  return (Options_ & nbReversed) ? -S : S;
}

// ---- range and properties ----------------------------------------------------------------------

void TScrollerBehaviour::SetRange(double SelectionMin, double AMax, double AMin) {
  // Without selection the minimum length has to be 0, because MoveTo raises every length to
  // SelMin_.
  SelMin_ = (Options_ & nbCanSelect) ? std::max(0.0, SelectionMin) : 0;
  Min_ = AMin;
  // Keeps room for the smallest selection and guarantees Min_ <= Max_, which the std::clamp calls
  // in ApplyPosition need.
  Max_ = std::max(AMax, AMin + SelMin_);
  MoveMin_ = Min_;
  MoveMax_ = Max_;
  // The move range keeps the requested limits while Min_ and Max_ widen around it, which gives
  // drags and inertia space to overshoot. If Scaled(300) yields 300, a range of 0..100 becomes
  // -300..400 with a move range of 0..100.
  if ((Options_ & nbAutoElastic) && InterfaceSettings().AnimationLevel > 0 && Max_ > Min_) {
    const double Widen = M().Scaled(300);
    Min_ -= Widen;
    Max_ += Widen;
  }
  // Must be set before UpdateLayout, which hides the arrows and the knob when there is nothing to
  // scroll.
  Enabled_ = MoveMin_ < MoveMax_;
  UpdateLayout();
  ApplyPosition(Position_, SelLength_);
  // A running glide may still show a value from the old range. NoneValue marks "no shown value"
  // and must not be clamped into a real one.
  if (SmoothRunning_ && ShownPosition_ != NoneValue)
    ShownPosition_ = std::clamp(ShownPosition_, Min_, Max_);
  Host_.Repaint(false);
}

void TScrollerBehaviour::SetMoveRange(double AMoveMin, double AMoveMax) {
  MoveMin_ = AMoveMin;
  MoveMax_ = AMoveMax;
  UpdateKnob();
}

void TScrollerBehaviour::SetPosition(double V) { MoveTo(false, 0, SelLength_, V); }
void TScrollerBehaviour::SetSelLength(double V) { MoveTo(false, 0, V, Position_); }

void TScrollerBehaviour::SetPageSize(double V) {
  PageSize_ = V;
  UpdateKnob();
}

void TScrollerBehaviour::SetOrientation(TOrientation V) {
  Orientation_ = V;
  UpdateLayout();
}

void TScrollerBehaviour::SetOptions(TNumBarOptions V) {
  Options_ = V;
  if (!(Options_ & nbCanSelect)) SelMin_ = SelLength_ = 0;
  UpdateLayout();
}

void TScrollerBehaviour::SetSmoothingTime(int32_t V) {
  if (V == SmoothingTime_) return;
  // Compared before EndSmoothing, which resets the shown values. Ending the glide makes the
  // display jump to the target, so the host is told only if that was a visible change.
  const bool Differed = SmoothRunning_ && (ShownPosition_ != Position_ ||
                                           (ShownLength_ != NoneValue && ShownLength_ != SelLength_));
  EndSmoothing();
  SmoothingTime_ = V;
  // X in StartSmoothing is never negative, so -1 forces the coefficient to be worked out afresh.
  KFor_ = -1;
  if (Differed) Host_.Changed();
}

void TScrollerBehaviour::SetInertiaTime(int32_t V) { InertiaTime_ = V; }

void TScrollerBehaviour::SetArrowsWidth(int32_t V) {
  ArrowsWidth_ = std::max(0, V);
  UpdateLayout();
}

void TScrollerBehaviour::SetControlEnabled(bool V) {
  ControlEnabled_ = V;
  UpdateLayout();
}

void TScrollerBehaviour::SetSize(int32_t Width, int32_t Height) {
  Width_ = Width;
  Height_ = Height;
  UpdateLayout();
}

// ---- layout ------------------------------------------------------------------------------------

void TScrollerBehaviour::UpdateLayout() {
  const int32_t Lw = LineWidth();
  TTrackLayout& L = Layout_;
  L.Length = Orientation_ == trHorizontal ? Width_ : Height_;
  L.Thickness = Orientation_ == trHorizontal ? Height_ : Width_;
  // Splits the whole length between the two arrows and overwrites the stored width, so the value
  // from SetArrowsWidth does not survive this option.
  if (Options_ & nbArrowsOnly) ArrowsWidth_ = std::max(0, (L.Length - 2 * Lw + Lw) / 2);
  const bool Room = (Options_ & nbCanSelect) || L.Length >= 2 * ArrowsWidth_ - Lw;
  const bool Arrows = ControlEnabled_ && Enabled_ && !(Options_ & nbHideArrows) && Room;
  L.ArrowLength = Arrows ? std::min(ArrowsWidth_, L.Length / 2) : 0;
  // With length 200, arrows of 17 and a line width of 1, the track starts at 18 and is 164 long.
  L.TrackStart = L.ArrowLength + Lw;
  L.TrackLength = std::max(0, L.Length - 2 * L.ArrowLength - 2 * Lw);
  UpdateKnob();
}

// Chooses the knob length, its borders included, then places the knob again, since the length
// changes how far it can travel. In selection mode ApplyPosition replaces the length set here with
// the span of the selection.
void TScrollerBehaviour::UpdateKnob() {
  const int32_t Lw = LineWidth(), W = 2 * Lw, T = Layout_.TrackLength;
  const double Range = MoveMax_ - MoveMin_;
  int32_t L;
  if (Options_ & nbCanSelect) {
    L = W;  // the selection's span is added when the knob is placed
  } else {
    if (Options_ & nbPages)
      L = Layout_.Thickness;
    else if (Options_ & nb1To1KnobWidth)
      L = W + T - RoundInt(Range);
    else
      L = Range + 1 > 0 ? RoundInt((W + T) / (Range + 1)) : W + T;  // an inverted move range: all track
    int32_t Least = 0;
    if (Options_ & nbShowNumber) {
      // Measures the number of larger magnitude, so the knob does not change width while the
      // caption changes.
      const double Widest = std::max(std::abs(Min_), std::abs(Max_));
      Least = M().Scaled(static_cast<float>(Host_.TextWidth(FormatNumber(Widest)) + 16));
    } else if (!(Options_ & nbReversed)) {
      Least = std::max(M().Scaled(11), std::min(M().Scaled(22), RoundInt((W + T) * 2.0 / 3.0)));
    }
    L = std::max(L, Least);
    // Called before the limits and the snapping below, so those have the last word on the length.
    Host_.SetKnobWidth(L);
    L = std::min(L, W + T);
    if ((Options_ & nbSnapKnobWidth) && ShapeSnapsKnob_) {
      const int32_t Step = std::max(1, M().Scaled(3));
      // Rounds down to whole steps with the borders' width added in: with step 3 and W 2, a length
      // of 23 becomes 25 / 3 * 3 - 2 = 22.
      L = (L + W) / Step * Step - W;
    }
    L = std::max(L, 0);
    Layout_.KnobVisible = ControlEnabled_ && Enabled_ && Least < T;
  }
  Layout_.KnobLength = L;
  if (Options_ & nbCanSelect) Layout_.KnobVisible = true;
  ApplyPosition(Position_, SelLength_);
}

// The part of the knob that takes away travel. The borders do not count because the knob overlaps
// each end of the track by one line width. A selection maps its two ends separately, so there it
// is 0.
int32_t TScrollerBehaviour::MappedKnobLength() const {
  if (Options_ & nbCanSelect) return 0;
  return std::max(0, Layout_.KnobLength - 2 * LineWidth());
}

// Maps over the move range rather than Min_..Max_, so overshoot values land outside the track.
// With track start 18, track 164, knob 22, line width 1 and range 0..9, the travel is 144 and
// value 3 maps to 18 + 48 = 66.
int32_t TScrollerBehaviour::PixelOf(double Value) const {
  const double Range = MoveMax_ - MoveMin_;
  if (Range == 0) return Layout_.TrackStart;
  const int32_t Travel = Layout_.TrackLength - MappedKnobLength();
  return Layout_.TrackStart + RoundInt(Travel * (Value - MoveMin_) / Range);
}

// The inverse of PixelOf without rounding or clamping; the caller's MoveTo limits the result. A
// track with no travel gives MoveMin_, which also avoids dividing by zero.
double TScrollerBehaviour::ValueAt(double Pixel) const {
  const int32_t Travel = Layout_.TrackLength - MappedKnobLength();
  if (Travel <= 0) return MoveMin_;
  return MoveMin_ + (Pixel - Layout_.TrackStart) * (MoveMax_ - MoveMin_) / Travel;
}

// Returns -1 off the knob, 0 for the start edge, 1 for the body and 2 for the end edge; without
// selection there is only the body. On a knob too short for both edge zones the start wins, as it
// is tested first.
int32_t TScrollerBehaviour::KnobZoneAt(int32_t Along, bool Touch) const {
  const int32_t S = Layout_.KnobStart, L = Layout_.KnobLength;
  if (!Layout_.KnobVisible || Along < S || Along >= S + L) return -1;
  if (!(Options_ & nbCanSelect)) return 1;
  // Touch presses, and every press on the second touch device kind, get the wider end zones.
  const bool Wide = Touch || InterfaceSettings().InputDeviceType == 2;
  // At a scale of 1, a 30 pixel knob has edges of min(10, 7) = 7 pixels: offsets 0..6 resize the
  // start and 23..29 the end.
  const int32_t D = Wide ? M().Scaled(24) : std::min(std::max(1, L / 3), M().Scaled(7));
  if (Along < S + D) return 0;
  if (Along >= S + L - D) return 2;
  return 1;
}

int32_t TScrollerBehaviour::ArrowAt(int32_t Along) const {
  const int32_t A = Layout_.ArrowLength;
  if (A <= 0) return -1;
  const int32_t Base = Orientation_ == trHorizontal ? 0 : 2;
  if (Along >= 0 && Along < A) return Base;
  if (Along >= Layout_.Length - A && Along < Layout_.Length) return Base + 1;
  return -1;
}

// Stores the target within Min_..Max_ and places the knob at the shown value, which differs during
// a glide. It neither repaints nor reports a change; callers do that. The length is limited first
// so that the upper bound for the position cannot fall below Min_.
void TScrollerBehaviour::ApplyPosition(double Position, double Length) {
  if (!(Options_ & nbCanSelect)) Length = 0;
  Length = std::clamp(Length, 0.0, std::max(0.0, Max_ - Min_));
  Position_ = std::clamp(Position, Min_, Max_ - Length);
  SelLength_ = Length;
  const int32_t Lw = LineWidth();
  const double Shown = DisplayPosition();
  if (Options_ & nbCanSelect) {
    const int32_t A = PixelOf(Shown), B = PixelOf(Shown + DisplaySelLength());
    Layout_.KnobStart = A - Lw;
    // A span of pixels 50..80 with line width 1 gives start 49 and length 32. The floor of three
    // line widths keeps an empty selection visible and grabbable.
    Layout_.KnobLength = std::max(B - A, 3 * Lw) + 2 * Lw;
  } else {
    Layout_.KnobStart = PixelOf(Shown) - Lw;
  }
  if (Options_ & nbShowNumber) Host_.CaptionChanged(FormatNumber(Shown));
  Host_.LayoutChanged();
}

std::string TScrollerBehaviour::FormatNumber(double Value) {
  char Buffer[32];
  const double R = std::round(Value);
  std::snprintf(Buffer, sizeof Buffer, "%.0f", R == 0 ? 0.0 : R);  // no "-0"
  return Buffer;
}

// ---- the central move --------------------------------------------------------------------------

void TScrollerBehaviour::MoveTo(bool Notify, uint32_t Flags, double Length, double Position) {
  if (Flags & mfClamp) {
    // The bounds are ordered first because SetMoveRange accepts an inverted pair. Both ends are
    // clamped separately, so a span sticking out is shortened, not shifted.
    const double Lo = std::min(MoveMin_, MoveMax_), Hi = std::max(MoveMin_, MoveMax_);
    const double Start = std::clamp(Position, Lo, Hi), End = std::clamp(Position + Length, Lo, Hi);
    Position = Start;
    Length = End - Start;
  }
  Length = std::max(Length, SelMin_);
  const double OldPosition = Position_, OldLength = SelLength_;
  ApplyPosition(Position, Length);
  const bool PositionChanged = Position_ != OldPosition, LengthChanged = SelLength_ != OldLength;
  if (PositionChanged || LengthChanged) {
    // A move from anywhere but inertia or page snapping takes over from a running fling. Stopping
    // comes before sampling because StopInertia discards the samples.
    if (InertiaTime_ != 0 && !(Flags & mfKeepInertia)) {
      StopInertia();
      if (Flags & mfUser) TakeSample();
    }
    bool Handed = false;
    // A length change ends the glide unless the smoothing time is negative, the mode in which the
    // length is smoothed too.
    if (!(Flags & mfSmooth) || (LengthChanged && SmoothingTime_ >= 0)) {
      EndSmoothing();
    } else if (SmoothingTime_ != 0 && InterfaceSettings().SmoothingFactor > 0 &&
               (PositionChanged || SmoothingTime_ < 0)) {
      // SmoothStep now does the reporting, so Changed is not called here as well. A glide already
      // running needs no restart: its next step reads the new target.
      Handed = true;
      if (!SmoothRunning_) StartSmoothing(OldPosition, OldLength);
    }
    // Starting or ending a glide changes the shown value after the first placement above.
    ApplyPosition(Position_, SelLength_);  // the knob at the shown value
    Host_.Repaint((Options_ & nbUpdateOnChange) != 0);
    if (!Handed && Notify) Host_.Changed();
  }
  // Outside the change test, so a wheel step against the limit still counts as a finished gesture.
  if (Flags & mfRelease) Release();
}

void TScrollerBehaviour::MoveSelection(double A, double B, uint32_t Flags) {
  if (B < A) std::swap(A, B);
  if (B - A < SelMin_) {
    const double Centre = (A + B) / 2;
    A = Centre - SelMin_ / 2;
    B = Centre + SelMin_ / 2;
  }
  MoveTo(true, Flags, B - A, A);
}

// ---- release, inertia, elastic edges, page snap --------------------------------------------------

void TScrollerBehaviour::Release() {
  Host_.Released();
  if (InertiaTime_ != 0 && InterfaceSettings().AnimationLevel > 0) {
    Speed_ = 0;
    // The distance runs from the older of the two samples to the present position. Without
    // samples, as after key presses, the speed stays 0 and only the pull back and page snap
    // remain.
    if (HaveSamples_)
      Speed_ = FlingSpeed(Position_, Earlier_.Position, Host_.NowMs() - Earlier_.Time, Host_.AnimInterval());
    HaveSamples_ = false;
    if (std::abs(Speed_) > SettleThreshold(Options_)) {
      InertiaRunning_ = true;
      Host_.StartAnim(true);
      InertiaStep();
    } else {
      ElasticPullBack();
    }
  } else {
    ElasticPullBack();
  }
  PageSnap();
}

// Keeps two samples so that one is old enough to measure from. With moves at 0, 30, 60 and 65 ms
// the last is ignored, and a release at 65 ms measures over the 35 ms since the sample at 30.
void TScrollerBehaviour::TakeSample() {
  const double Now = Host_.NowMs();
  if (HaveSamples_ && Now - Last_.Time <= SampleGapMs) return;
  const TSample New{Position_, Now};
  Earlier_ = HaveSamples_ ? Last_ : New;
  Last_ = New;
  HaveSamples_ = true;
}

void TScrollerBehaviour::StopInertia() {
  if (!InertiaRunning_) return;
  // Cleared before the pull back, whose MoveTo calls StopInertia again and must find nothing to
  // do.
  InertiaRunning_ = false;
  Speed_ = 0;
  Host_.StopAnim(true);
  HaveSamples_ = false;
  // During a drag the pointer may hold the value beyond the edge, so the pull back waits for the
  // release.
  if (Drag_ == dsNone) ElasticPullBack();
}

void TScrollerBehaviour::InertiaStep() {
  if (!InertiaRunning_) return;
  double T = InertiaTime_;
  const bool Outside = Position_ < MoveMin_ || Position_ > MoveMax_;
  // Past the edge the fling dies within at most 250 ms. At an interval of 10 the factor per step
  // drops to about 0.83.
  if ((Options_ & nbElastic) && Outside) T = std::min(T, 250.0);
  Speed_ *= T <= 0 ? 0 : std::pow(0.01, Host_.AnimInterval() / T);
  MoveTo(true, mfSmooth | mfKeepInertia, SelLength_, Position_ + Speed_);
  if (std::abs(Speed_) < SettleThreshold(Options_)) {
    InertiaRunning_ = false;
    Speed_ = 0;
    Host_.StopAnim(true);
    ElasticPullBack();
    PageSnap();
  }
}

void TScrollerBehaviour::ElasticPullBack() {
  if (!(Options_ & nbElastic)) return;
  if (Position_ < MoveMin_)
    MoveTo(true, mfSmooth, SelLength_, MoveMin_);
  else if (Position_ > MoveMax_)
    MoveTo(true, mfSmooth, SelLength_, MoveMax_);
}

// Pages are counted from value 0, not from Min_: with a page of 50, position 130 gives 2.6, rounds
// to 3 and moves to 150. mfKeepInertia stops this from ending a fling that Release has just begun.
void TScrollerBehaviour::PageSnap() {
  if (!(Options_ & (nbPages | nbSnapToPage)) || PageSize_ == 0) return;  // no pages to snap to
  MoveTo(true, mfSmooth | mfKeepInertia, SelLength_, std::round(Position_ / PageSize_) * PageSize_);
}

// ---- smoothing glide ---------------------------------------------------------------------------

void TScrollerBehaviour::StartSmoothing(double OldPosition, double OldLength) {
  const int32_t Interval = std::max(1, Host_.AnimInterval());
  // The same X as in SmoothingCoefficient, kept as a cache key so the powers are computed again
  // only when the time, factor or interval changes.
  const double X = std::abs(SmoothingTime_) * static_cast<double>(InterfaceSettings().SmoothingFactor) / (256.0 * Interval);
  if (X != KFor_) {
    K_ = SmoothingCoefficient(SmoothingTime_, InterfaceSettings().SmoothingFactor, Interval);
    KFor_ = X;
  }
  ShownPosition_ = OldPosition;
  PosFilter_.Start(OldPosition);
  if (SmoothingTime_ < 0) {
    ShownLength_ = OldLength;
    LenFilter_.Start(OldLength);
  }
  SmoothRunning_ = true;
  Host_.StartAnim(false);
  // Takes the first step at once instead of waiting for the timer; the coefficient and filters
  // must be ready by now.
  SmoothStep();
}

// Drops the shown values so that the target is displayed. It does not place the knob, repaint or
// report, which is left to the caller.
void TScrollerBehaviour::EndSmoothing() {
  if (!SmoothRunning_) return;
  SmoothRunning_ = false;
  Host_.StopAnim(false);
  ShownPosition_ = ShownLength_ = NoneValue;
}

void TScrollerBehaviour::SmoothStep() {
  if (!SmoothRunning_) return;
  const double BeforePosition = ShownPosition_, BeforeLength = ShownLength_;
  // Makes up for several elapsed ticks in one call, so a busy thread does not stretch the glide.
  // At least one step is made because StartSmoothing calls this directly.
  for (int32_t I = std::max(1, Host_.TicksDue()); I > 0; --I) {
    ShownPosition_ = PosFilter_.Step(Position_, K_);
    if (SmoothingTime_ < 0) ShownLength_ = LenFilter_.Step(SelLength_, K_);
  }
  const double Threshold = SettleThreshold(Options_);
  bool Settled = std::abs(ShownPosition_ - Position_) <= Threshold;
  if (SmoothingTime_ < 0) Settled = Settled && std::abs(ShownLength_ - SelLength_) <= Threshold;
  // Ending before the placement puts the knob exactly on the target, not within the threshold of
  // it.
  if (Settled) EndSmoothing();
  ApplyPosition(Position_, SelLength_);
  Host_.Repaint((Options_ & nbUpdateOnChange) != 0);
  // A smoothed selection reports only the calls that changed a shown value (the end counts).
  if (SmoothingTime_ >= 0 || Settled || ShownPosition_ != BeforePosition || ShownLength_ != BeforeLength)
    Host_.Changed();
}

// ---- keys, arrows, wheel -----------------------------------------------------------------------

bool TScrollerBehaviour::KeyDown(uint16_t Key) {
  double Target;
  switch (Key) {
    case VkPrior: Target = Position_ - PageSize_; break;
    case VkNext: Target = Position_ + PageSize_; break;
    // Min_ and Max_ may be widened for overshoot, but mfClamp in KeyFlags brings the target back:
    // with -300..400 around 0..100, Home ends at 0.
    case VkHome: Target = Min_; break;
    case VkEnd: Target = Max_; break;
    case VkLeft: Target = Position_ - std::abs(LineSize_); break;
    case VkRight: Target = Position_ + std::abs(LineSize_); break;
    case VkInsert: Target = (Min_ + Max_) / 2; break;
    default: return false;
  }
  // A known key is consumed even when there is nothing to scroll.
  if (!Enabled_) return true;
  KeyHeld_ = Key;
  MoveTo(true, KeyFlags, SelLength_, Target);
  return true;
}

// Only letting go of the key pressed last ends the gesture, so auto-repeated KeyDown calls lead to
// a single Release.
bool TScrollerBehaviour::KeyUp(uint16_t Key) {
  if (Key != KeyHeld_ || Key == 0) return false;
  KeyHeld_ = 0;
  Release();
  return true;
}

// Steps at once, then arms the repeat with the long first delay. The gesture stays open until
// ReleaseArrow, so page snapping does not interfere between repeats.
void TScrollerBehaviour::PressArrow(int32_t Tag) {
  if (!Enabled_ || Tag < 0 || Tag > 3) return;
  ArrowDown_ = Tag;
  MoveTo(true, KeyFlags, SelLength_, Position_ + Sign(Tag) * std::abs(LineSize_));
  Host_.StartRepeat(FirstRepeatDelay);
  Host_.Repaint(false);
}

void TScrollerBehaviour::RepeatTick() {
  if (ArrowDown_ < 0) return;
  // Armed again before the move, so a ReleaseArrow called from the host's Changed still has the
  // last word on the timer.
  Host_.StartRepeat(RepeatInterval);
  MoveTo(true, KeyFlags, SelLength_, Position_ + Sign(ArrowDown_) * std::abs(LineSize_));
}

void TScrollerBehaviour::ReleaseArrow() {
  if (ArrowDown_ < 0) return;
  ArrowDown_ = -1;
  Host_.StopRepeat();
  Host_.Repaint(false);
  Release();
}

void TScrollerBehaviour::MouseWheel(int32_t Delta, uint32_t Shift) {
  if (!Enabled_ || Delta == 0) return;
  double Amount;
  // Fine line sizes scroll by the system's line count: at position 50 with line size 1, three
  // lines and Delta 120, the target is 47. With pages, or a line size of at least a sixteenth of
  // Max_, each event is one step whatever its Delta.
  if (!(Options_ & nbPages) && LineSize_ < Max_ / 16)
    Amount = Host_.ScrollLines() * static_cast<double>(Delta) / 120.0;
  else
    Amount = Delta > 0 ? 1 : -1;
  if (Shift & ssWheelReverse) Amount = -Amount;
  MoveTo(true, KeyFlags | mfRelease, SelLength_, Position_ - std::abs(LineSize_) * Amount);
}

// ---- pointer -----------------------------------------------------------------------------------

void TScrollerBehaviour::MouseDown(TPointerButton Button, uint32_t Shift, int32_t X, int32_t Y, bool Touch) {
  if (!Enabled_ || !ControlEnabled_ || Drag_ != dsNone || ArrowDown_ >= 0) return;
  const int32_t Along = AlongOf(X, Y), Lw = LineWidth();
  const int32_t Arrow = ArrowAt(Along);
  if (Arrow >= 0 && Button == pbLeft) {
    PressArrow(Arrow);
    Host_.SetCapture(true);
    return;
  }
  if (!Layout_.KnobVisible) return;
  const bool Ctrl = (Shift & ssCtrl) != 0, Alt = (Shift & ssAlt) != 0;
  int32_t Zone = KnobZoneAt(Along, Touch);
  PressOnKnob_ = Zone >= 0;
  // Grab_ is added to the pointer before ValueAt. This value centres the knob under the pointer;
  // the other choices below keep the pointer's distance to the knob, so it does not jump on the
  // press.
  const double HalfKnob = -MappedKnobLength() / 2.0;
  if (!PressOnKnob_) {
    Grab_ = (!(Options_ & nbSlideKnobOnly) || Ctrl) ? HalfKnob : Lw + Layout_.KnobStart - Along;
    Zone = 1;
  } else {
    Grab_ = (!(Options_ & nbSlideKnob) || Ctrl) ? HalfKnob : Lw - (Along - Layout_.KnobStart);
  }
  PressAlong_ = Along;
  PressShift_ = Shift;
  // Leaves before focus, capture and drag state are touched, so the popup menu opens without a
  // drag behind it.
  if (Button == pbRight && Host_.HasPopupMenu()) return;
  Host_.TakeFocus();
  if (Button == pbExtra1 || Button == pbExtra2) {
    const int32_t Base = Orientation_ == trHorizontal ? 0 : 2;
    int32_t Side = Button == pbExtra1 ? 0 : 1;
    // The first extra button steps up with the top arrow on a vertical bar, but uses the right
    // arrow on a horizontal one.
    if (Orientation_ == trHorizontal) Side = 1 - Side;
    PressArrow(Base + Side);
    Host_.SetCapture(true);
    return;
  }
  const bool CanSelect = (Options_ & nbCanSelect) != 0;
  if (Button == pbRight || Button == pbMiddle || Alt)
    Drag_ = dsHand;
  else if (!CanSelect || (Zone == 1 && !Ctrl))
    Drag_ = dsKnob;
  else if (Ctrl)
    Drag_ = dsNewSelection;
  else
    Drag_ = Zone == 0 ? dsSelStart : dsSelEnd;
  Host_.SetCapture(true);
  PressPosition_ = Position_;
  PressLength_ = SelLength_;
  switch (Drag_) {
    case dsHand:
      Relocating_ = Host_.BeginRelocation();
      Zoom_ = 0;
      // The hand drag adds up its movement here, because Position_ is clamped and would lose what
      // goes past the limits. With a selection it holds the centre.
      Remembered_ = CanSelect ? Position_ + SelLength_ / 2 : Position_;
      if (Linked_) LinkedRemembered_ = Linked_->Position();
      break;
    case dsNewSelection: Anchor_ = ValueAt(Along); break;
    case dsSelStart: Anchor_ = Position_ + SelLength_; break;
    case dsSelEnd:
      Anchor_ = Position_;
      // Moves the grabbed point from the selection's start to its end by adding the span without
      // the borders.
      Grab_ += Layout_.KnobLength - 2 * Lw;
      break;
    default: break;
  }
  if (!(Options_ & nbNotPressed)) KnobPressed_ = true;
  Host_.Repaint(false);
  // Applies the press itself, so clicking the track acts without waiting for a pointer move.
  DragMove(Shift, Along);
}

void TScrollerBehaviour::MouseMove(uint32_t Shift, int32_t X, int32_t Y) {
  if (Drag_ == dsNone) return;
  DragMove(Shift, AlongOf(X, Y));
}

void TScrollerBehaviour::DragMove(uint32_t Shift, int32_t Along) {
  const uint32_t DragFlags = mfSmooth | mfUser;
  switch (Drag_) {
    case dsKnob: {
      // Shift inverts the option: it pages to the pointer where stepping is set, and steps where
      // it is not.
      const bool Incremental = ((Options_ & nbIncrementalScroll) != 0) != ((Shift & ssShift) != 0);
      if (Incremental && !PressOnKnob_ && Layout_.KnobVisible) {
        const bool Before = Along < Layout_.KnobStart, After = Along >= Layout_.KnobStart + Layout_.KnobLength;
        if (Before || After) {
          const int32_t Base = Orientation_ == trHorizontal ? 0 : 2;
          int32_t Side = After ? 1 : 0;
          if (Options_ & nbReversed) Side = 1 - Side;  // the arrow that moves toward the pointer
          // The drag turns into an arrow press. The capture stays held, and MouseUp gives it back
          // in its arrow branch.
          Drag_ = dsNone;
          KnobPressed_ = false;
          PressArrow(Base + Side);
          return;
        }
      }
      if (Options_ & nbReversed) {
        // Only the difference from the press counts here, not Grab_. With a travel of 144 over a
        // range of 9, moving 16 pixels changes the value by 1.
        const double Delta = ValueAt(Layout_.TrackStart + (Along - PressAlong_)) - ValueAt(Layout_.TrackStart);
        MoveTo(true, DragFlags, SelLength_, PressPosition_ + Delta);
      } else {
        MoveTo(true, DragFlags, SelLength_, ValueAt(Along + Grab_));
      }
      break;
    }
    case dsHand: HandMove(Shift); break;
    case dsNewSelection: MoveSelection(Anchor_, ValueAt(Along), mfSmooth); break;
    // The edge stops SelMin_ short of the fixed end, so dragging it across cannot flip the
    // selection. A new selection has no such stop and may grow to either side.
    case dsSelStart: MoveSelection(std::min(ValueAt(Along + Grab_), Anchor_ - SelMin_), Anchor_, mfSmooth); break;
    case dsSelEnd: MoveSelection(Anchor_, std::max(ValueAt(Along + Grab_), Anchor_ + SelMin_), mfSmooth); break;
    default: break;
  }
}

void TScrollerBehaviour::HandMove(uint32_t Shift) {
  double A = 0, C = 0;
  if (Relocating_) Host_.RelocationStep(A, C);
  // From here on A is movement along the bar and C across it; the linked scroller takes the cross
  // movement.
  if (Orientation_ == trVertical) std::swap(A, C);
  // One value per pixel of travel (times MoveSpeed): a view panned by hand follows the hand.
  if (Linked_) {
    LinkedRemembered_ -= C * Linked_->MoveSpeed();
    Linked_->MoveTo(true, mfSmooth | mfUser, Linked_->SelLength(), LinkedRemembered_);
    Remembered_ -= A * MoveSpeed_;
    MoveTo(true, mfSmooth | mfUser, SelLength_, Remembered_);
  } else if (Options_ & nbCanSelect) {
    Zoom_ -= Orientation_ == trVertical ? -C : C;
    // Movement across the bar zooms exponentially from the length at the press: at MoveSpeed 0.01,
    // 100 pixels double or halve it. Ctrl freezes the centre so that only the zoom acts.
    const double Length = std::max(std::pow(2.0, Zoom_ * MoveSpeed_) * PressLength_, SelMin_), H = Length / 2;
    if (!(Shift & ssCtrl)) {
      Remembered_ -= MoveSpeed_ * A * std::min((Max_ - Min_) / 4, H);
      Remembered_ = std::clamp(Remembered_, Min_ - H, Max_ + H);
    }
    // A selection longer than the range would give std::clamp crossed bounds, so it is centred on
    // the range instead.
    const double Centre = Max_ - H >= Min_ + H ? std::clamp(Remembered_, Min_ + H, Max_ - H) : (Min_ + Max_) / 2;
    MoveSelection(Centre - H, Centre + H, SmoothingTime_ < 0 ? mfSmooth : 0);
  } else {
    Remembered_ -= A * MoveSpeed_;
    MoveTo(true, mfSmooth | mfUser, SelLength_, Remembered_);
  }
}

void TScrollerBehaviour::MouseUp(TPointerButton, uint32_t, int32_t, int32_t) {
  if (ArrowDown_ >= 0) {
    Host_.SetCapture(false);
    ReleaseArrow();
    return;
  }
  if (Drag_ == dsNone) return;
  const bool WasHand = Drag_ == dsHand;
  // Cleared before the capture is given back and before Release: a nested MouseUp then returns at
  // once, and StopInertia is free to pull back.
  Drag_ = dsNone;
  KnobPressed_ = false;
  Host_.SetCapture(false);
  if (WasHand && Relocating_) {
    Relocating_ = false;
    Host_.EndRelocation();
  }
  Host_.Repaint(false);
  Release();
  // The linked scroller collected its own samples during the hand drag, so it gets its own fling
  // and snap.
  if (WasHand && Linked_) Linked_->Release();
}

// Cancels timers, capture and relocation without calling Release, so no move, fling or
// notification starts during teardown.
void TScrollerBehaviour::Shutdown() {
  if (ArrowDown_ >= 0) Host_.StopRepeat();
  ArrowDown_ = -1;
  if (Drag_ != dsNone) Host_.SetCapture(false);
  if (Relocating_) Host_.EndRelocation();
  Relocating_ = false;
  Drag_ = dsNone;
  if (SmoothRunning_) Host_.StopAnim(false);
  if (InertiaRunning_) Host_.StopAnim(true);
  SmoothRunning_ = InertiaRunning_ = false;
}

}  // namespace scroller
