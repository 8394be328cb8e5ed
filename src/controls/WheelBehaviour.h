// The behaviour of a value knob without its window: range and value, drags with fine adjustment
// and detents ("pauses"), endless wrap, mouse-wheel notches, auto-repeat zones, touch and gestures,
// reset to the default, the smoothed display position and the highlight level. The control class
// owns one TWheelBehaviour and forwards its input; the behaviour reaches events, capture, repaint,
// timers and the control's geometry through IWheelHost. Interface thread only.
// Host callbacks (Changed, Released) may not free the control while the behaviour runs; Shutdown
// ends a gesture silently before the control goes.
#pragma once

#include <cstdint>
#include <vector>

#include "PointerRelocation.h"

namespace knob {

// Shift state bits; the same bit order as the framework's input events.
using TShift = uint32_t;
inline constexpr TShift ssShift = 1u << 0;
inline constexpr TShift ssAlt = 1u << 1;
inline constexpr TShift ssCtrl = 1u << 2;
inline constexpr TShift ssLeft = 1u << 3;
inline constexpr TShift ssRight = 1u << 4;
inline constexpr TShift ssMiddle = 1u << 5;
inline constexpr TShift ssDouble = 1u << 6;
inline constexpr TShift ssTouch = 1u << 7;
inline constexpr TShift ssPen = 1u << 8;

enum TMouseButton : int32_t { mbLeft, mbRight, mbMiddle, mbX1, mbX2 };

inline constexpr int32_t NoValue = 2147483647;  // MaxInt: no default value, no start value

// Option bits of the stored form.
enum : uint32_t {
  wwAutoSize = 1u << 0,
  wwCentered = 1u << 1,
  wwRight = 1u << 2,
  wwEndless = 1u << 3,
  wwPause = 1u << 4,
  wwRulerPauses = 1u << 5,
  wwRulerPauses_Small = 1u << 6,
  wwShowDisabled = 1u << 7,
  wwNoMouseRelocation = 1u << 8,
  wwSmoothing = 1u << 9,
  wwTweakSmoothing = 1u << 10,
  wwBorder = 1u << 11,
  wwNoPress = 1u << 12,
  wwIncMode = 1u << 13,
  wwSliderIncMode = 1u << 14,
  wwNeedRelease = 1u << 15,
  wwDelayedChange = 1u << 16,
  wwNoVisSmoothing = 1u << 17,
  wwInvalidateHandle = 1u << 18,
  wwKnobBeforeMask = 1u << 19,
  wwFixedMoveSpeed = 1u << 20,
  wwFlipOrientation = 1u << 21,
  wwNoRightClick = 1u << 22,
  wwBigLine = 1u << 23,
  wwShadow = 1u << 24,
};

enum class TFXWhen : int32_t { FX_OnPress, FX_OnOver, FX_OnDemand };
enum class TFXBlink : int32_t { FX_NoBlink, FX_BlinkOnPress, FX_BlinkOnOver };
enum class TWheelAnim : int32_t { Smooth, Glow };         // animations on the shared timer
enum class TWheelTimer : int32_t { Repeat, DelayedRelease };  // handlers on the shared repeat timer

// ValueAtPoint result bits.
inline constexpr int32_t vapFound = 1;
inline constexpr int32_t vapKeepDragging = 2;

class IWheelHost {
 public:
  virtual ~IWheelHost() = default;
  virtual void Changed() = 0;                  // OnChange
  virtual bool HasReleaseHandler() = 0;        // OnRelease is assigned
  virtual void Released() = 0;                 // OnRelease
  virtual void InvalidateFace() = 0;
  virtual bool IsShownOnScreen() = 0;
  virtual float TrueScale() = 0;               // the control's display metrics
  virtual void StartAnim(TWheelAnim Anim, bool Immediate) = 0;
  virtual bool StopAnim(TWheelAnim Anim) = 0;  // true when it was registered
  virtual int32_t AnimInterval() = 0;          // the shared animation timer's interval (ms)
  virtual void StartRepeat(TWheelTimer Timer, int32_t Interval) = 0;
  virtual void StopRepeat(TWheelTimer Timer) = 0;
  virtual void SetCapture() = 0;               // mouse capture on the control
  virtual void ReleaseCapture() = 0;           // releases the capture the control holds
  virtual bool AnyCapture() = 0;               // some window holds the mouse capture
  virtual void SetDoubleClicks(bool On) = 0;   // csDoubleClicks in the control style
  virtual void UpdateCursor(int32_t RepeatDir) = 0;
  virtual TPointerPoint ScreenPoint(int32_t X, int32_t Y) = 0;
  virtual bool HasPopupMenu() = 0;
  virtual bool RightCtrlDown() = 0;
  virtual bool PressAndHold() = 0;             // the tablet options include press-and-hold
  virtual int32_t ValueAtPoint(int32_t X, int32_t Y, int32_t& Value) = 0;  // vap* bits; 0 none
  // Hot-zone speed at a coordinate along the drag axis; Gesture: a gesture runs.
  virtual int32_t HotZoneAt(int32_t C, bool Gesture) = 0;
  virtual int32_t PauseMarksShown() = 0;       // 0 none, 1 dimmed (pauses ignored), 2 shown
  virtual void PositionChanged() {}            // after Position was stored, before repaint
};


// A touch contact as the touch engine reports it, in client pixels.
struct TWheelContact {
  uint32_t Id = 0;
  bool Primary = true;
  bool AltDown = false;
  double X = 0;
  double Y = 0;
};

// A touch gesture as the system reports it: which one, whether it begins or ends, and its
// argument (the distance between the fingers in pixels for a zoom, the turn in radians,
// counter-clockwise positive, for a rotation).
enum class TWheelGestureKind : int32_t { Zoom, Rotate, TwoFingerTap, Other };
struct TWheelGesture {
  TWheelGestureKind Kind = TWheelGestureKind::Other;
  bool Begin = false;
  bool End = false;
  double Distance = 0;
  double Angle = 0;
};
// The system's gesture record: gesture id (zoom 3, rotate 5, two-finger tap 6), flags (begin 1,
// inertia 2, end 4) and the 64-bit argument (the distance; the rotation angle in its low 16 bits,
// 0..65535 for -2pi..2pi).
TWheelGesture GestureFromSystem(uint32_t Id, uint32_t Flags, uint64_t Arguments);

class TWheelBehaviour {
 public:
  explicit TWheelBehaviour(IWheelHost& Host) : Host_(Host) {}
  TWheelBehaviour(const TWheelBehaviour&) = delete;
  TWheelBehaviour& operator=(const TWheelBehaviour&) = delete;
  // The control calls Shutdown in its own destructor, while the host still exists; here only the
  // process-wide relocation is let go.
  ~TWheelBehaviour() {
    if (RelocationOwner() == this) EndRelocation();
  }

  // ---- selector ----
  int32_t Min() const { return Min_; }
  int32_t Max() const { return Max_; }
  int32_t Value() const { return Value_; }
  int32_t DefaultValue() const { return DefaultValue_; }
  bool HasDefault() const { return DefaultValue_ != NoValue; }
  double ValueScale() const;            // 1 / (Max - Min), 0 when Max <= Min
  void SetMinMax(int32_t Index, int32_t V);  // 0 Min, 1 Max; does not re-clamp Value
  void SetDefaultValue(int32_t V);      // with wwPause the default becomes the only pause
  void SetValue(int32_t V) { SetValueEx(V, false); }  // the property: no OnChange
  void SetValueEx(int32_t V, bool Notify);  // clamps; OnChange on a change when Notify
  // Sets the default with OnChange, then OnRelease even when nothing changed; without a default
  // nothing happens at all.
  void ResetToDefault();

  // ---- wheel settings ----
  uint32_t Options() const { return Options_; }
  void SetOptions(uint32_t Options);
  bool Endless() const;  // wwEndless with a usable range (Max < Min is never endless)
  const std::vector<int32_t>& Pauses() const { return Pauses_; }
  void SetPauses(const std::vector<int32_t>& Values);
  int32_t MoveSpeed = 32;
  uint16_t SlowMotionDiv = 4;     // 1..256
  int32_t ShiftWheelFactor = 2;
  bool Vertical = true;
  TFXWhen FXWhen = TFXWhen::FX_OnPress;
  TFXBlink FXBlink = TFXBlink::FX_NoBlink;
  TWheelBehaviour* LinkedWheel = nullptr;  // borrowed; driven by the horizontal part of a drag
  TMouseButton MouseButton() const { return MouseButton_; }
  void SetMouseButton(TMouseButton Button);
  TShift FineMask() const { return FineMask_; }
  void Loaded();  // smoothing for 33 or more steps; shows the value at once

  // ---- state read by the paint code and tests ----
  double Position() const { return Position_; }
  double TargetPosition() const;
  double PosScale() const;
  float GlowLevel() const { return GlowLevel_; }
  bool Pressed() const { return Pressed_; }
  bool IgnorePauses() const { return IgnorePauses_; }
  bool Hover() const { return Hover_; }
  int32_t DragState() const { return DragState_; }
  int32_t RepeatDir() const { return RepeatDir_; }
  int32_t StartValue() const { return StartValue_; }
  double AccumPos() const { return AccumPos_; }
  bool AtPause() const { return AtPause_; }

  // ---- input ----
  void MouseDown(TMouseButton Button, TShift Shift, int32_t X, int32_t Y);
  void MouseMove(TShift Shift, int32_t X, int32_t Y);
  void MouseUp(TMouseButton Button, TShift Shift, int32_t X, int32_t Y);
  bool MouseWheel(TShift Shift, int32_t WheelDelta);  // always handled
  void MouseEnter(bool Enabled);
  void MouseLeave();
  // Touch: only the first, primary contact of the engine is passed in; moves and ups count only
  // for the contact that started the touch drag.
  void TouchDown(const TWheelContact& C);
  void TouchMove(const TWheelContact& C);
  void TouchUp(const TWheelContact& C);
  void ZoomGesture(bool Begin, bool End, double Distance);
  void RotateGesture(bool Begin, bool End, double Angle);
  void TwoFingerTap() { ResetToDefault(); }
  // Zoom, rotate and two-finger tap as above; true for these three (handled), false otherwise.
  bool Gesture(const TWheelGesture& G);

  // ---- operations ----
  void BeginMove();
  void MoveBy(TShift Shift, double Delta);
  void StepBy(int32_t Steps);
  void JumpToPause(int32_t Dir);
  void SetValueWrapped(bool Notify, bool Smooth, int64_t V);
  void RepeatStep(double& Interval);
  int32_t RepeatDelay(int32_t Index) const;
  int32_t HotZoneAt(int32_t C);
  void SetPressed(bool P);
  void SetGlow(bool On);
  void SetPosition(double P);
  void UpdatePosition();
  void FinishSmoothing();

  // ---- timer entries ----
  int32_t RepeatTick();      // one repeat step; returns the timer's next interval
  void DelayedReleaseTick(); // OnRelease once, 60 ms after the drag rested
  void SmoothTick(int32_t TicksDue);
  void GlowTick();           // one tick of the highlight animation

  // Ends any gesture without raising events (the control is being destroyed): relocation, repeat
  // timers, animations and the capture are released.
  void Shutdown();

  // Units of a value for the drag arithmetic: SlowMotionDiv * 16 * (V - Min).
  int64_t Units(int64_t V) const;
  int64_t PauseWidth() const;  // MoveSpeed * 20 * SlowMotionDiv: 20 pixels of normal dragging

  // The process-wide touch accumulator of sideways movement (one gesture at a time).
  static double TouchAccumulator;

 private:
  void RecomputeScales();
  void Release();
  void UndoPress();
  bool IsTouchInput(TShift Shift) const { return (Shift & (ssTouch | ssPen)) != 0; }

  IWheelHost& Host_;
  int32_t Min_ = 0;
  int32_t Max_ = 65536;
  int32_t Value_ = 0;
  int32_t DefaultValue_ = NoValue;
  uint32_t Options_ = wwAutoSize;
  std::vector<int32_t> Pauses_;
  double Position_ = 0;
  int32_t DragState_ = 0;
  int32_t RepeatDir_ = 0;
  int32_t StartValue_ = NoValue;
  float GlowLevel_ = 0;
  double AccumPos_ = 0;
  bool AtPause_ = false;
  bool Pressed_ = false;
  bool IgnorePauses_ = false;
  bool Hover_ = false;
  bool GlowTarget_ = false;
  bool BlinkRequest_ = false;
  bool HeldCapture_ = false;
  bool TouchInput_ = false;     // the running mouse gesture came from touch or pen
  TMouseButton MouseButton_ = mbLeft;
  TShift FineMask_ = ssCtrl | ssRight;
  uint32_t TouchId_ = 0;
  double TouchStartX_ = 0;
  double TouchPrevX_ = 0;
  double TouchPrevY_ = 0;
  double GestureRef_ = 0;
};

}  // namespace knob
