// Scripted host and pointer for the knob tests: the host records events, capture and timers; the
// pointer is a point the test moves, with a switch for warps the system refuses.
#pragma once

#include <string>
#include <vector>

#include "PointerRelocation.h"
#include "VectorWheelGeometry.h"
#include "WheelBehaviour.h"

namespace knobtest {

// Nothing runs by itself here: animations and timers are only flags, and the test plays their
// ticks. Wheel is not owned and starts null; it must be set before HotZoneAt is called, or
// ValueAtPoint while Round is on.
class TFakeHost : public knob::IWheelHost {
 public:
  void Changed() override { ++Changes; Log.push_back("change"); }
  bool HasReleaseHandler() override { return ReleaseAssigned; }
  void Released() override { ++Releases; Log.push_back("release"); }
  void InvalidateFace() override { ++Invalidations; }
  bool IsShownOnScreen() override { return Shown; }
  float TrueScale() override { return Scale; }
  void StartAnim(knob::TWheelAnim Anim, bool) override { (Anim == knob::TWheelAnim::Smooth ? Smoothing : Glowing) = true; }
  // Returns whether that animation was running, so a second stop in a row gives false.
  bool StopAnim(knob::TWheelAnim Anim) override {
    bool& Flag = Anim == knob::TWheelAnim::Smooth ? Smoothing : Glowing;
    const bool Was = Flag;
    Flag = false;
    return Was;
  }
  int32_t AnimInterval() override { return Interval; }
  // Each start of the Repeat timer overwrites FirstRepeatInterval; starting the other timer leaves
  // it alone.
  void StartRepeat(knob::TWheelTimer Timer, int32_t I) override {
    (Timer == knob::TWheelTimer::Repeat ? Repeating : Delayed) = true;
    if (Timer == knob::TWheelTimer::Repeat) FirstRepeatInterval = I;
  }
  void StopRepeat(knob::TWheelTimer Timer) override { (Timer == knob::TWheelTimer::Repeat ? Repeating : Delayed) = false; }
  void SetCapture() override { Captured = true; }
  void ReleaseCapture() override { Captured = false; }
  // OtherCapture lets a test pretend that something else holds the mouse.
  bool AnyCapture() override { return OtherCapture || Captured; }
  void SetDoubleClicks(bool On) override { DoubleClicks = On; }
  void UpdateCursor(int32_t) override {}
  // A fixed offset keeps client and screen points distinguishable: (20, 20) becomes (120, 120).
  TPointerPoint ScreenPoint(int32_t X, int32_t Y) override { return {X + 100, Y + 100}; }
  bool HasPopupMenu() override { return Popup; }
  bool RightCtrlDown() override { return false; }
  bool PressAndHold() override { return false; }
  // Treats the face as a W x W square. With Round off it returns 0 and leaves V untouched.
  int32_t ValueAtPoint(int32_t X, int32_t Y, int32_t& V) override {
    if (!Round) return 0;
    V = knob::ValueAtAngle(W, W, Angles, Wheel->Min(), Wheel->Max(), Wheel->Endless(), X, Y);
    return knob::vapFound;
  }
  // Zones exist only while the wheel has wwIncMode; otherwise the answer is 0 for every point.
  int32_t HotZoneAt(int32_t C, bool Gesture) override {
    return (Wheel->Options() & knob::wwIncMode) ? knob::VectorHotZoneAt(W, W, 0, C, Gesture) : 0;
  }
  int32_t PauseMarksShown() override { return 0; }

  knob::TWheelBehaviour* Wheel = nullptr;
  bool ReleaseAssigned = true, Shown = true, Popup = false, Round = true, OtherCapture = false;
  float Scale = 1;
  int32_t Interval = 16, W = 56;
  knob::TScaleAngles Angles;
  int Changes = 0, Releases = 0, Invalidations = 0, FirstRepeatInterval = 0;
  bool Smoothing = false, Glowing = false, Repeating = false, Delayed = false, Captured = false,
       DoubleClicks = false;
  std::vector<std::string> Log;
};

// A pointer on a 1920 x 1080 monitor; Refuse makes every warp a no-op that still reports success.
class TFakePointer final : public IPointerSeam {
 public:
  // A failed read leaves P as the caller had it.
  bool Read(TPointerPoint& P) override {
    if (FailRead) return false;
    P = Now;
    return true;
  }
  // Refused warps are counted too. As the result is still true, the caller can notice a refusal
  // only by reading the position again.
  bool Move(const TPointerPoint& P) override {
    ++Warps;
    if (!Refuse) Now = P;
    return true;
  }
  void SetHidden(bool H) override { Hidden = H; }
  // The point is ignored, so every position gets the same bounds.
  bool WrapBounds(const TPointerPoint&, TPointerRect& R) override {
    if (FailBounds) return false;
    R = Bounds;
    return true;
  }
  TPointerPoint Now{500, 500};
  TPointerRect Bounds{0, 0, 1920, 1080};
  bool Refuse = false, FailRead = false, FailBounds = false, Hidden = false;
  int Warps = 0;
};

// Installs a fake pointer for the life of a test and ends any relocation a failed test left.
struct TPointerScope {
  TPointerScope() { SetPointerSeam(&Pointer); }
  // The relocation ends while the fake is still installed, so whatever that does to the pointer
  // reaches the fake and not the system's. The seam is cleared before the Pointer member is
  // destroyed, leaving no dangling address.
  ~TPointerScope() {
    EndRelocation();
    SetPointerSeam(nullptr);
  }
  TFakePointer Pointer;
};

}  // namespace knobtest
