// The scroller's value logic without a window: the range and the selection, the mapping between
// values and track pixels, the knob's length and place, keys, arrows, wheel, pointer drags (knob,
// hand, selection ends), fling inertia, elastic edges, page snapping and the smoothing glide. The
// control class (QuickScroller.h) owns one and reaches events, timers, capture and the pointer
// through IScrollerHost. Interface thread only.
#pragma once

#include <cstdint>
#include <string>

class TDispMetrics;

namespace scroller {

// Option bits of TNumBarOptions (bit = position).
enum : uint32_t {
  nbInteger = 1u << 0,
  nbCanSelect = 1u << 1,
  nbEndless = 1u << 2,
  nbPages = 1u << 3,
  nbSnapToPage = 1u << 4,
  nbElastic = 1u << 5,
  nbAutoElastic = 1u << 6,
  nbHideArrows = 1u << 7,
  nbArrowsOnly = 1u << 8,
  nbShowNumber = 1u << 9,
  nbNoGrip = 1u << 10,
  nbNotPressed = 1u << 11,
  nbSlideKnob = 1u << 12,
  nbSlideKnobOnly = 1u << 13,
  nbUpdateOnChange = 1u << 14,
  nbSnapKnobWidth = 1u << 15,
  nb1To1KnobWidth = 1u << 16,
  nbPaint_Arrows = 1u << 17,
  nbPaint_Handle = 1u << 18,
  nbPaint_Background = 1u << 19,
  nbIncrementalScroll = 1u << 20,
  nbReversed = 1u << 21,
};
using TNumBarOptions = uint32_t;
inline constexpr TNumBarOptions DefaultOptions = nbHideArrows | nbSlideKnob;

enum TOrientation : uint8_t { trHorizontal, trVertical };

// MoveTo flags.
enum : uint32_t {
  mfSmooth = 0x1,        // the move may be smoothed
  mfUser = 0x2,          // made by the user (fling samples)
  mfKeepInertia = 0x4,   // a running inertia glide goes on
  mfRelease = 0x8,       // the release follows
  mfClamp = 0x10,        // both ends of the span clamped into [MoveMin, MoveMax] first
};

// The smoothed values while no glide runs.
inline constexpr double NoneValue = 2147483647.0;

// Drag states.
enum TDragState : int32_t { dsNone, dsKnob, dsHand, dsNewSelection, dsSelStart, dsSelEnd };

// Shift state bits as the framework passes them.
enum : uint32_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssWheelReverse = 0x40 };
enum TPointerButton : uint8_t { pbLeft, pbRight, pbMiddle, pbExtra1, pbExtra2 };

// Settle threshold of the glides.
double SettleThreshold(TNumBarOptions Options);
// Smoothing filter coefficient for |SmoothingTime| ms, the smoothing factor and the interval.
double SmoothingCoefficient(int32_t SmoothingTime, int32_t SmoothingFactor, int32_t IntervalMs);
// Per-interval decay of the fling speed (0 when InertiaTime <= 0).
double InertiaDecay(int32_t InertiaTime, int32_t IntervalMs);
// The fling speed per interval from the earlier sample (position, milliseconds ago) and the
// current position; 0 when the sample is 23 ms old or less.
double FlingSpeed(double Position, double EarlierPosition, double MillisecondsSince, int32_t IntervalMs);

// Two one-pole stages in series on the difference from a reference value.
struct TSmoother {
  double Reference = 0, S1 = 0, S2 = 0;
  void Start(double From) { Reference = From, S1 = S2 = 0; }
  double Step(double Target, double K) {
    const double U = Target - Reference;
    S1 = U + K * (S1 - U);
    S2 = S1 + K * (S2 - S1);
    return Reference + S2;
  }
};

// Pixel layout along the track (coordinates along the control's length).
struct TTrackLayout {
  int32_t Length = 0, Thickness = 0;  // the control along and across the track
  int32_t ArrowLength = 0;           // each arrow button; 0 when hidden
  int32_t TrackStart = 0;            // ArrowLength + LineWidth
  int32_t TrackLength = 0;           // T: between the arrows less a line at both ends
  int32_t KnobLength = 0;            // L: the whole knob
  int32_t KnobStart = 0;             // its first pixel
  bool KnobVisible = false;
};

class IScrollerHost {
 public:
  virtual ~IScrollerHost() = default;
  virtual const TDispMetrics& Metrics() const = 0;
  virtual void Changed() = 0;                 // OnChange
  virtual void Released() = 0;                // OnRelease
  virtual void Repaint(bool Now) = 0;         // invalidate, or paint at once
  virtual void StartAnim(bool Inertia) = 0;   // register a glide step with the animation timer
  virtual void StopAnim(bool Inertia) = 0;
  virtual int32_t AnimInterval() const = 0;   // ms
  virtual int32_t TicksDue() const = 0;
  virtual double NowMs() const = 0;
  virtual void StartRepeat(int32_t Interval) = 0;
  virtual void StopRepeat() = 0;
  virtual void SetCapture(bool On) = 0;
  virtual bool BeginRelocation() = 0;
  virtual void RelocationStep(double& Along, double& Across) = 0;  // positive leftward / upward
  virtual void EndRelocation() = 0;
  virtual int32_t TextWidth(const std::string& Text) const = 0;
  virtual int32_t ScrollLines() const { return 3; }
  virtual bool HasPopupMenu() const { return false; }
  virtual void TakeFocus() {}
  virtual void SetKnobWidth(int32_t& KnobWidth) { (void)KnobWidth; }  // OnSetKnobWidth
  virtual void CaptionChanged(const std::string& Caption) { (void)Caption; }
  // The layout or the knob's place changed (the control moves its knob and arrow buttons).
  virtual void LayoutChanged() {}
};

class TScrollerBehaviour {
 public:
  explicit TScrollerBehaviour(IScrollerHost& Host);

  // ---- properties
  double Min() const { return Min_; }
  double Max() const { return Max_; }
  double Position() const { return Position_; }
  double SelMin() const { return SelMin_; }
  double SelLength() const { return SelLength_; }
  double MoveMin() const { return MoveMin_; }
  double MoveMax() const { return MoveMax_; }
  double LineSize() const { return LineSize_; }
  double PageSize() const { return PageSize_; }
  float MoveSpeed() const { return MoveSpeed_; }
  TOrientation Orientation() const { return Orientation_; }
  TNumBarOptions Options() const { return Options_; }
  int32_t SmoothingTime() const { return SmoothingTime_; }
  int32_t InertiaTime() const { return InertiaTime_; }
  int32_t ArrowsWidth() const { return ArrowsWidth_; }
  bool Enabled() const { return Enabled_; }
  TScrollerBehaviour* Linked() const { return Linked_; }

  void SetRange(double SelectionMin, double AMax, double AMin);
  void SetMin(double V) { SetRange(SelMin_, Max_, V); }
  void SetMax(double V) { SetRange(SelMin_, V, Min_); }
  void SetSelMin(double V) { SetRange(V, Max_, Min_); }
  void SetMoveRange(double AMoveMin, double AMoveMax);
  void SetPosition(double V);  // immediate, not reported
  void SetSelLength(double V);
  void SetLineSize(double V) { LineSize_ = V; }
  void SetPageSize(double V);
  void SetMoveSpeed(float V) { MoveSpeed_ = V; }
  void SetOrientation(TOrientation V);
  void SetOptions(TNumBarOptions V);
  void SetSmoothingTime(int32_t V);
  void SetInertiaTime(int32_t V);
  void SetArrowsWidth(int32_t V);
  void SetLinked(TScrollerBehaviour* Other) { Linked_ = Other; }
  void SetShapeSnapsKnob(bool V) { ShapeSnapsKnob_ = V; }  // the default style snaps the knob width
  void SetControlEnabled(bool V);
  void SetSize(int32_t Width, int32_t Height);

  // ---- shown values
  // The smoothed position while a glide runs, else Position.
  double DisplayPosition() const { return ShownPosition_ != NoneValue ? ShownPosition_ : Position_; }
  double DisplaySelLength() const { return ShownLength_ != NoneValue ? ShownLength_ : SelLength_; }
  double ShownPosition() const { return ShownPosition_; }  // NoneValue when not gliding
  bool Smoothing() const { return SmoothRunning_; }
  bool Gliding() const { return InertiaRunning_; }
  double Speed() const { return Speed_; }

  // ---- geometry
  const TTrackLayout& Layout() const { return Layout_; }
  // Track start + round((T - mapped knob length) x fraction); the track start when the move range
  // is empty.
  int32_t PixelOf(double Value) const;
  // The value under a track coordinate (MoveMin when the knob cannot travel).
  double ValueAt(double Pixel) const;
  // Mapped knob length: L - 2 x LineWidth (0 with a selection, whose ends map separately).
  int32_t MappedKnobLength() const;
  // Knob zone at a coordinate along the track: 0 start, 1 middle, 2 end, -1 outside.
  int32_t KnobZoneAt(int32_t Along, bool Touch) const;
  // The arrow tag under a point (0..3), -1 for none.
  int32_t ArrowAt(int32_t Along) const;

  // ---- operations
  void MoveTo(bool Notify, uint32_t Flags, double Length, double Position);
  void MoveSelection(double A, double B, uint32_t Flags);
  void Release();
  bool KeyDown(uint16_t Key);  // true when handled
  bool KeyUp(uint16_t Key);
  void MouseWheel(int32_t Delta, uint32_t Shift);
  void PressArrow(int32_t Tag);
  void ReleaseArrow();
  void RepeatTick();
  int32_t ArrowDown() const { return ArrowDown_; }

  // Pointer input in control coordinates.
  void MouseDown(TPointerButton Button, uint32_t Shift, int32_t X, int32_t Y, bool Touch = false);
  void MouseMove(uint32_t Shift, int32_t X, int32_t Y);
  void MouseUp(TPointerButton Button, uint32_t Shift, int32_t X, int32_t Y);
  TDragState DragState() const { return Drag_; }
  bool KnobPressed() const { return KnobPressed_; }

  // Timer steps.
  void SmoothStep();
  void InertiaStep();
  // The control goes away: repeat, capture, relocation and glides end silently.
  void Shutdown();

  // The rounded position as the knob's caption text.
  static std::string FormatNumber(double Value);

 private:
  const TDispMetrics& M() const { return Host_.Metrics(); }
  int32_t LineWidth() const;
  void ApplyPosition(double Position, double Length);
  void UpdateLayout();
  void UpdateKnob();
  void StopInertia();
  void TakeSample();
  void ElasticPullBack();
  void PageSnap();
  void StartSmoothing(double OldPosition, double OldLength);
  void EndSmoothing();
  void DragMove(uint32_t Shift, int32_t Along);
  void HandMove(uint32_t Shift);
  int32_t AlongOf(int32_t X, int32_t Y) const { return Orientation_ == trHorizontal ? X : Y; }
  int32_t Sign(int32_t Tag) const;

  IScrollerHost& Host_;
  double Min_ = 0, Max_ = 100, Position_ = 0, SelMin_ = 0, SelLength_ = 0;
  double MoveMin_ = 0, MoveMax_ = 0, LineSize_ = 1, PageSize_ = 10;
  float MoveSpeed_ = 1;
  TOrientation Orientation_ = trHorizontal;
  TNumBarOptions Options_ = DefaultOptions;
  int32_t SmoothingTime_ = 0, InertiaTime_ = 0, ArrowsWidth_ = 23;
  int32_t Width_ = 0, Height_ = 0;
  bool Enabled_ = false, ControlEnabled_ = true, ShapeSnapsKnob_ = true;
  TScrollerBehaviour* Linked_ = nullptr;
  TTrackLayout Layout_;

  // smoothing
  double ShownPosition_ = NoneValue, ShownLength_ = NoneValue;
  TSmoother PosFilter_, LenFilter_;
  double K_ = 0, KFor_ = -1;  // coefficient and the x it was computed for
  bool SmoothRunning_ = false;
  // inertia
  bool InertiaRunning_ = false;
  double Speed_ = 0;
  struct TSample {
    double Position, Time;
  };
  TSample Earlier_{0, 0}, Last_{0, 0};
  bool HaveSamples_ = false;
  // input
  TDragState Drag_ = dsNone;
  bool KnobPressed_ = false;
  int32_t ArrowDown_ = -1;
  uint16_t KeyHeld_ = 0;
  double Grab_ = 0;
  int32_t PressAlong_ = 0;
  double PressPosition_ = 0, PressLength_ = 0, Anchor_ = 0, Zoom_ = 0, Remembered_ = 0, LinkedRemembered_ = 0;
  bool PressOnKnob_ = false, Relocating_ = false;
  uint32_t PressShift_ = 0;
};

}  // namespace scroller
