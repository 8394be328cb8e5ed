// The value controls on the control base: TCustomSelector (an integer value in a range with a
// default, OnChange and OnRelease), TCustomWheel (a knob: owns a TWheelBehaviour and serves it with
// the control base's animation timer, repeat timer, capture, paint-list invalidation and display
// metrics, and forwards mouse, wheel and touch input to it), TBaseVectorWheel (ruler, ruler pauses,
// rail colours) and TVectorWheel (the knob drawn as vector art, hit by its round shape).
//
// Interface thread only. The behaviour is the source of the range and value; the selector's fields
// follow it after every forwarded call, so handlers of OnChange and OnRelease read current values.
// Destroying a wheel ends a running gesture silently: no OnChange, OnRelease or mouse-up reaches an
// owner that is going away.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "QuickControls.h"
#include "VectorWheelGeometry.h"
#include "VectorWheelPaint.h"
#include "WheelBehaviour.h"

enum THighVisibilityMode : int32_t { HV_Off, HV_Always, HV_OnDown };

class TCustomSelector : public TQuickGraphicControl {
 public:
  explicit TCustomSelector(vcl::TComponent* Owner) : TQuickGraphicControl(Owner) {}
  const char* ClassName() const override { return "TCustomSelector"; }

  vcl::TNotifyEvent OnChange;
  vcl::TNotifyEvent OnRelease;

  int32_t Min() const { return Min_; }
  int32_t Max() const { return Max_; }
  int32_t Value() const { return Value_; }
  int32_t DefaultValue() const { return DefaultValue_; }
  THighVisibilityMode HighVisibility() const { return HighVisibility_; }
  // 1 / (Max - Min), 0 when Max <= Min.
  double ValueScale() const { return ValueScale_; }

  void SetMin(int32_t V) { SetMinMax(0, V); }
  void SetMax(int32_t V) { SetMinMax(1, V); }
  // The property: sets the value without OnChange.
  void SetValue(int32_t V) { SetValueEx(V, false); }

  virtual void SetDefaultValue(int32_t V) { DefaultValue_ = V; }
  // Index 0 Min, 1 Max; stores and recomputes ValueScale without re-clamping Value.
  virtual void SetMinMax(int32_t Index, int32_t V);
  virtual void SetHighVisibility(THighVisibilityMode Mode) { HighVisibility_ = Mode; }
  virtual void SetValueEx(int32_t V, bool Notify) = 0;
  // With a default: SetValueEx(DefaultValue, true), then OnRelease even when nothing changed.
  // Without one nothing happens.
  virtual void ResetToDefault();

 protected:
  void StoreRange(int32_t Min, int32_t Max, int32_t Value, int32_t Default);
  void RaiseChange() { if (OnChange) OnChange(this); }
  void RaiseRelease() { if (OnRelease) OnRelease(this); }
  int32_t Value_ = 0;

 private:
  void RecomputeValueScale();
  int32_t Min_ = 0;
  int32_t Max_ = 0;
  int32_t DefaultValue_ = knob::NoValue;
  THighVisibilityMode HighVisibility_ = HV_OnDown;
  double ValueScale_ = 0;
};

class TCustomWheel : public TCustomSelector {
 public:
  explicit TCustomWheel(vcl::TComponent* Owner);
  ~TCustomWheel() override;
  const char* ClassName() const override { return "TCustomWheel"; }

  knob::TWheelBehaviour& Behaviour() { return Behaviour_; }
  const knob::TWheelBehaviour& Behaviour() const { return Behaviour_; }

  void SetDefaultValue(int32_t V) override;
  void SetMinMax(int32_t Index, int32_t V) override;
  void SetValueEx(int32_t V, bool Notify) override;
  void ResetToDefault() override;

  uint32_t Options() const { return Behaviour_.Options(); }
  void SetOptions(uint32_t Options);
  const std::vector<int32_t>& Pauses() const { return Behaviour_.Pauses(); }
  double Position() const { return Behaviour_.Position(); }
  float GlowLevel() const { return Behaviour_.GlowLevel(); }
  bool Pressed() const { return Behaviour_.Pressed(); }
  int32_t DragState() const { return Behaviour_.DragState(); }
  int32_t MoveSpeed() const { return Behaviour_.MoveSpeed; }
  void SetMoveSpeed(int32_t V) { Behaviour_.MoveSpeed = V; }
  uint16_t SlowMotionDiv() const { return Behaviour_.SlowMotionDiv; }
  void SetSlowMotionDiv(uint16_t V) { Behaviour_.SlowMotionDiv = V < 1 ? 1 : (V > 256 ? 256 : V); }
  knob::TMouseButton MouseButton() const { return Behaviour_.MouseButton(); }
  void SetMouseButton(knob::TMouseButton B) { Behaviour_.SetMouseButton(B); }
  knob::TFXWhen FXWhen() const { return Behaviour_.FXWhen; }
  void SetFXWhen(knob::TFXWhen V) { Behaviour_.FXWhen = V; }
  knob::TFXBlink FXBlink() const { return Behaviour_.FXBlink; }
  void SetFXBlink(knob::TFXBlink V) { Behaviour_.FXBlink = V; }
  TCustomWheel* LinkedWheel() const { return LinkedWheel_; }
  void SetLinkedWheel(TCustomWheel* Wheel);

  // Widen the hot rectangle and the precise hit area; scaled with the control.
  int32_t HotSideX() const { return HotSideX_; }
  int32_t HotSideY() const { return HotSideY_; }
  void SetHotSideX(int32_t V);
  void SetHotSideY(int32_t V);
  // The base hot rectangle inflated by HotSideX and HotSideY.
  void UpdateHotRect() override;

  virtual void SetPauses(const std::vector<int32_t>& Values);
  // 0 no pause marks, 1 dimmed, 2 shown; 0 here.
  virtual int32_t PauseMarksShown() { return 0; }
  virtual void InvalidateFace() { Invalidate(); }
  // Result bits knob::vapFound / vapKeepDragging; nothing found here.
  virtual int32_t ValueAtPoint(int32_t X, int32_t Y, int32_t& Value);
  // Signed hot-zone speed along the drag axis; the behaviour's rule on the hot rectangle here.
  virtual int32_t HotZoneAt(int32_t C, bool Gesture);
  // Called after the pressed state changed.
  virtual void PressedChanged() {}

  void Loaded() override;
  void ChangeScale(int32_t M, int32_t D) override;
  void Dispatch(vcl::TMessage& Message) override;
  void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(vcl::TShiftState Shift, int32_t X, int32_t Y) override;
  bool DoMouseWheel(vcl::TShiftState Shift, int32_t WheelDelta, vcl::TPoint MousePos) override;
  void DoTouch() override;
  // The platform's gesture event: zoom and rotate drag the value, a two-finger tap resets it;
  // true for these (handled). A gesture message performed on the wheel is read and passed here.
  virtual bool DoGesture(const knob::TWheelGesture& Gesture);

 protected:
  // The behaviour's range and value copied into the selector's fields.
  void SyncFromBehaviour();

 private:
  class THost;
  friend class THost;
  static void FC_API SmoothTick(void* Self);
  static void FC_API GlowTick(void* Self);
  void RepeatTimerTick(vcl::TObject* Sender);
  void DelayedReleaseTick(vcl::TObject* Sender);
  vcl::TNotifyEvent TimerEvent(knob::TWheelTimer Timer);
  void UpdateWheelCursor(int32_t RepeatDir);
  void PausesMayHaveChanged(const std::vector<int32_t>& Old);
  // Runs one behaviour call and brings the selector's fields and the pressed look up to date.
  template <typename F> void Forward(F&& Call);

  std::unique_ptr<THost> Host_;
  knob::TWheelBehaviour Behaviour_;
  TCustomWheel* LinkedWheel_ = nullptr;
  int32_t HotSideX_ = 0;
  int32_t HotSideY_ = 0;
  vcl::TCursor SavedCursor_ = vcl::crDefault;
  bool SettingCursor_ = false;
  bool LastPressed_ = false;
};

class TBaseVectorWheel : public TCustomWheel {
 public:
  explicit TBaseVectorWheel(vcl::TComponent* Owner);
  const char* ClassName() const override { return "TBaseVectorWheel"; }

  uint32_t VectorOptions() const { return Style_.VectorOptions; }
  void SetVectorOptions(uint32_t V);
  int32_t RulerBigSteps() const { return RulerBigSteps_; }
  int32_t RulerSmallSteps() const { return RulerSmallSteps_; }
  void SetRulerBigSteps(int32_t V) { SetRulerByIndex(0, V); }
  void SetRulerSmallSteps(int32_t V) { SetRulerByIndex(1, V); }
  const std::vector<knob::TRulerStep>& Ruler() const { return Style_.Ruler; }
  // Rebuilds the ruler from Big and Small (flags: knob::BuildRuler), then RulerChanged.
  void BuildRuler(int32_t Big, int32_t Small, int32_t Flags);
  uint32_t RailColor() const { return Style_.RailColor; }
  uint32_t RailRingColor() const { return Style_.RailRingColor; }

  virtual void SetRailColor(uint32_t Color);
  virtual void SetRailRingColor(uint32_t Color);
  // With the ruler-pause options the ruler's steps become the pauses; then repaint.
  virtual void RulerChanged();
  // A random look; the system itself never asks for one.
  virtual void Randomize() = 0;
  virtual void Remeasure() {}

  void SetPauses(const std::vector<int32_t>& Values) override;
  void Resize() override;
  void Loaded() override;

 protected:
  void SetRulerByIndex(int32_t Index, int32_t V);
  // Stores the ruler's step counts and builds it with Flags.
  void SetRuler(int32_t Big, int32_t Small, int32_t Flags);
  // The look; TVectorWheel adds the drawing styles.
  knob::TVectorWheelStyle Style_;

 private:
  int32_t RulerBigSteps_ = 8;
  int32_t RulerSmallSteps_ = 4;
};

// Lets the owner change the colours of one paint (also of the measuring pass, see Measuring).
using TAdjustParamsEvent = vcl::TDelegate<void(vcl::TObject* Sender, knob::TParams_VectorWheel& Params)>;
// Supplies an arc drawn over a gauge rail: its colour, start and end angle (radians, clockwise from
// sa to ea) and opacity a (0..1); it receives the fill colour, the pointer's angle for both ends
// and 0.5.
using TGhostVectorCircleEvent =
    vcl::TDelegate<void(vcl::TObject* Sender, uint32_t& Color, float& sa, float& ea, float& a)>;

class TVectorWheel : public TBaseVectorWheel {
 public:
  explicit TVectorWheel(vcl::TComponent* Owner);
  const char* ClassName() const override { return "TVectorWheel"; }

  const knob::TVectorWheelStyle& Style() const { return Style_; }
  // Style properties: a changed value is stored and the knob repainted.
  void SetStartAngle(double A) { Store(Style_.Angles.Start, A); }
  void SetEndAngle(double A) { Store(Style_.Angles.End, A); }
  // StartAngle (1.5 - Gap)pi, EndAngle (1.5 + Gap)pi.
  void SetAngles(double Gap);
  void SetPauseStepStyle(knob::TVectorWheelPauseStepStyle V);
  void SetRailStyle(knob::TVectorWheelRailStyle V) { Store(Style_.RailStyle, V); }
  void SetGearStyle(knob::TVectorWheelGearStyle V) { Store(Style_.GearStyle, V); }
  void SetGearTexture(knob::TVectorWheelGearTexture V) { Store(Style_.GearTexture, V); }
  void SetCapStyle(knob::TVectorWheelCapStyle V) { Store(Style_.CapStyle, V); }
  void SetPointerStyle(knob::TVectorWheelPointerStyle V) { Store(Style_.PointerStyle, V); }
  void SetFillColor(uint32_t C) { Store(Style_.FillColor, C); }
  void SetFillPressedColor(uint32_t C) { Store(Style_.FillPressedColor, C); }
  void SetGearColor(uint32_t C);
  void SetCapColor(uint32_t C) { Store(Style_.CapColor, C); }
  void SetCapPressedColor(uint32_t C) { Store(Style_.CapPressedColor, C); }
  // The rim outline colour (alpha 0xFF); its bright variant is derived when painting.
  void SetGearOutColor(uint32_t C) { Store(Style_.GearOutColor, C | 0xFF000000u); }
  // Color reads CapColor; writing sets the rail, rim and face colours.
  uint32_t KnobColor() const { return Style_.CapColor; }
  void SetKnobColor(uint32_t C);
  void SetGearSize(float V) { Store(Style_.GearSize, V); }
  void SetCapSize(float V) { Store(Style_.CapSize, V); }
  void SetDentSize(float V) { Store(Style_.DentSize, V); }
  void SetPointerDentSize(float V) { Store(Style_.PointerDentSize, V); }
  void SetDentGap(float V) { Store(Style_.DentGap, V); }
  void SetGearShadowSize(float V);
  void SetCapShadowSize(float V);
  void SetDentCount(int32_t V) { Store(Style_.DentCount, V < 1 ? 1 : (V > 28 ? 28 : V)); }
  bool PreciseHitTest = false;
  TAdjustParamsEvent OnAdjustParams;
  TGhostVectorCircleEvent OnGhostVectorCircle;
  // Set while the measuring pass paints into its empty bitmap.
  bool Measuring() const { return Measuring_; }

  // Every style from its range, sizes, fill colours, dent count and ruler at random.
  void Randomize() override;
  // The same with the uniform numbers in [0, 1) drawn from Random.
  void RandomizeWith(const std::function<double()>& Random);

  void SetRailColor(uint32_t Color) override;
  void Remeasure() override;
  vcl::TRect GetRect_Outside() const override { return OutsideRect_; }
  int32_t PauseMarksShown() override;
  int32_t ValueAtPoint(int32_t X, int32_t Y, int32_t& Value) override;
  int32_t HotZoneAt(int32_t C, bool Gesture) override;
  void PressedChanged() override { Invalidate(); }
  // With vwRaiseCap the dent depth follows the width.
  void Resize() override;
  // Keeps an odd width odd (and an even one even): the pointer stays on a pixel column.
  void ChangeScale(int32_t M, int32_t D) override;
  void Dispatch(vcl::TMessage& Message) override;

 protected:
  void Paint() override;

 private:
  template <typename T, typename V> void Store(T& Field, V Value) {
    if (Field == static_cast<T>(Value)) return;
    Field = static_cast<T>(Value);
    Invalidate();
  }
  knob::TVectorWheelState PaintState() const;
  // The owner's part in a paint; null when no event is assigned.
  const knob::TVectorWheelPaintHooks* PaintHooks(knob::TVectorWheelPaintHooks& Hooks);
  // The automatic rail and rim outline colours after the parent's colour changed.
  void FollowParentColor();
  vcl::TRect OutsideRect_;
  bool Measuring_ = false;
};
