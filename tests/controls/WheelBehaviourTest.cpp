// The knob behaviour driven through a scripted host and pointer: the editor's two knobs (drag
// rates, pauses, notches, Alt jumps), resets, endless ranges, auto-repeat zones, smoothing and
// highlight timing, touch, and the faults around presses that cannot drag and teardown.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KnobFakes.h"
#include "QuickDispMetrics.h"

namespace {

using namespace knob;
using knobtest::TFakeHost;
using knobtest::TPointerScope;

enum class TKnob { Pan, Vol };

struct TKnobFixture {
  explicit TKnobFixture(TKnob Kind) {
    Host.Wheel = &Wheel;
    if (Kind == TKnob::Pan) {
      Wheel.SetMinMax(0, -128);
      Wheel.SetMinMax(1, 128);
      Wheel.MoveSpeed = 8;
      Wheel.SetOptions(wwPause | wwCentered | wwAutoSize | wwSmoothing);
      Wheel.SetDefaultValue(0);
    } else {
      Wheel.SetMinMax(1, 320);
      Wheel.MoveSpeed = 10;
      Wheel.SetOptions(wwPause | wwAutoSize | wwSmoothing);
      Wheel.SetDefaultValue(256);
      Wheel.SetValue(256);
    }
    Wheel.SlowMotionDiv = 4;
    Host.Shown = false;  // off screen: values show at once
  }
  ~TKnobFixture() { Wheel.Shutdown(); }

  // Left press at the knob's centre, then the pointer moves by Steps pixels (positive: up) one
  // pixel at a time with the given shift state.
  void Press(TShift Shift = 0) {
    Scope.Pointer.Now = Host.ScreenPoint(28, 28);
    Wheel.MouseDown(mbLeft, Shift | ssLeft, 28, 28);
  }
  void DragUp(int Pixels, TShift Shift = 0) {
    for (int I = 0; I < std::abs(Pixels); ++I) {
      Scope.Pointer.Now.Y += Pixels > 0 ? -1 : 1;
      Wheel.MouseMove(Shift | ssLeft, 28, 28);
    }
  }
  void Release() { Wheel.MouseUp(mbLeft, 0, 28, 28); }

  TPointerScope Scope;
  TFakeHost Host;
  TWheelBehaviour Wheel{Host};
};

TEST(WheelBehaviour, DragRatesAndPausesOfTheEditorKnobs) {
  struct TCase {
    TKnob Kind;
    int32_t Start;
    TShift AtPress;
    TShift During;
    std::vector<std::pair<int, int32_t>> Moves;  // pixels up, value after them
  };
  const TCase Cases[] = {
      {TKnob::Pan, 10, 0, 0, {{20, 20}, {-4, 18}}},                  // 0.5 per pixel
      {TKnob::Pan, 10, 0, ssCtrl, {{40, 15}, {-8, 14}}},             // 0.125 with Ctrl
      {TKnob::Vol, 100, 0, 0, {{16, 110}, {8, 115}}},                // 0.625 per pixel
      {TKnob::Vol, 100, 0, ssCtrl, {{64, 110}}},
      {TKnob::Pan, -10, 0, 0, {{20, 0}, {20, 0}, {1, 0}, {1, 1}, {4, 3}}},  // held for 20 pixels
      {TKnob::Pan, -2, 0, ssCtrl, {{16, 0}, {80, 0}, {16, 2}}},       // held for 80 with Ctrl
      {TKnob::Pan, -10, ssShift, 0, {{40, 10}}},                      // Shift at the press skips it
      {TKnob::Pan, -10, ssCtrl, 0, {{20, 0}, {2, 1}}},                // so does Ctrl
      {TKnob::Pan, 0, 0, 0, {{-2, -1}}},                              // down off a pause at once
      {TKnob::Pan, 0, 0, 0, {{2, 1}}},
      {TKnob::Pan, 0, 0, 0, {{-2, -1}, {2, 0}, {20, 0}, {4, 2}}},     // back up crosses it whole
      {TKnob::Vol, 250, 0, 0, {{16, 256}, {16, 258}, {10, 264}}},  // 257.5 rounds to even
  };
  for (const TCase& C : Cases) {
    TKnobFixture F(C.Kind);
    F.Wheel.SetValue(C.Start);
    F.Press(C.AtPress);
    ASSERT_EQ(F.Wheel.DragState(), 1);
    int Travel = 0;
    for (const auto& [Pixels, Expected] : C.Moves) {
      F.DragUp(Pixels, C.During);
      Travel += Pixels;
      EXPECT_EQ(F.Wheel.Value(), Expected) << "start " << C.Start << " after " << Travel << " px";
    }
    F.Release();
  }
}

TEST(WheelBehaviour, EachStepRaisesOnChangeAndTheReleaseOnce) {
  TKnobFixture F(TKnob::Vol);
  F.Wheel.SetValue(100);
  F.Press();
  F.DragUp(40);  // 25 values, one event per changed value
  EXPECT_EQ(F.Wheel.Value(), 125);
  EXPECT_EQ(F.Host.Changes, 25);
  EXPECT_EQ(F.Host.Releases, 0);
  EXPECT_TRUE(F.Scope.Pointer.Hidden);
  F.Release();
  EXPECT_EQ(F.Host.Releases, 1);
  EXPECT_FALSE(F.Wheel.Pressed());
  EXPECT_FALSE(F.Scope.Pointer.Hidden);
  EXPECT_EQ(F.Scope.Pointer.Now.X, 128);  // back at the press point
  EXPECT_EQ(F.Scope.Pointer.Now.Y, 128);
}

TEST(WheelBehaviour, WheelNotchesAndAltJumps) {
  struct TCase {
    TKnob Kind;
    int32_t Start;
    TShift Shift;
    int Delta;
    std::vector<int32_t> After;  // value after each notch
  };
  const TCase Cases[] = {
      {TKnob::Pan, 40, 0, 120, {44, 48}},
      {TKnob::Pan, 40, ssCtrl, 120, {42}},
      {TKnob::Pan, 40, ssShift, -120, {32}},
      {TKnob::Vol, 100, 0, 120, {105}},
      {TKnob::Vol, 100, ssCtrl, 120, {102}},
      {TKnob::Vol, 100, ssShift, -1, {90}},
      {TKnob::Pan, -2, 0, 120, {0, 4}},        // stops on the pause, then leaves it
      {TKnob::Vol, 253, ssShift, 120, {256, 266}},
      {TKnob::Pan, 10, ssAlt, -120, {0, -128, -128}},
      {TKnob::Pan, -10, ssAlt, 120, {0, 128}},
      {TKnob::Vol, 300, ssAlt, -120, {256, 0}},
  };
  for (const TCase& C : Cases) {
    TKnobFixture F(C.Kind);
    F.Wheel.SetValue(C.Start);
    for (size_t I = 0; I < C.After.size(); ++I) {
      EXPECT_TRUE(F.Wheel.MouseWheel(C.Shift, C.Delta));
      EXPECT_EQ(F.Wheel.Value(), C.After[I]) << "start " << C.Start << " notch " << I + 1;
    }
    EXPECT_EQ(F.Host.Releases, static_cast<int>(C.After.size()));
  }
}

TEST(WheelBehaviour, WheelDuringADragOrForeignCaptureChangesNothing) {
  TKnobFixture F(TKnob::Pan);
  F.Wheel.SetValue(40);
  F.Press();
  EXPECT_TRUE(F.Wheel.MouseWheel(0, 120));
  EXPECT_EQ(F.Wheel.Value(), 40);
  F.Release();
  F.Host.OtherCapture = true;
  EXPECT_TRUE(F.Wheel.MouseWheel(0, 120));
  EXPECT_EQ(F.Wheel.Value(), 40);
  EXPECT_EQ(F.Host.Releases, 0);
}

TEST(WheelBehaviour, ResetRules) {
  struct TCase {
    const char* Name;
    bool HasDefault;
    int32_t Start;
    TMouseButton Button;  // mbLeft with Shift below, or the ResetToDefault call when Direct
    TShift Shift;
    bool Direct;
    int32_t Value;
    int Changes, Releases;
  };
  const TCase Cases[] = {
      {"reset at the default", true, 0, mbLeft, 0, true, 0, 0, 1},
      {"reset away from it", true, 50, mbLeft, 0, true, 0, 1, 1},
      {"reset without default", false, 50, mbLeft, 0, true, 50, 0, 0},
      {"middle click", true, 50, mbMiddle, 0, false, 0, 1, 1},
      {"middle click without default", false, 50, mbMiddle, 0, false, 50, 0, 0},
      {"Alt click", true, 50, mbLeft, ssAlt, false, 0, 1, 1},
      {"double tap", true, 50, mbLeft, ssDouble | ssTouch, false, 0, 1, 1},
  };
  for (const TCase& C : Cases) {
    TKnobFixture F(TKnob::Pan);
    if (!C.HasDefault) F.Wheel.SetDefaultValue(NoValue);
    F.Wheel.SetValue(C.Start);
    if (C.Direct) F.Wheel.ResetToDefault();
    else F.Wheel.MouseDown(C.Button, C.Shift, 28, 28);
    EXPECT_EQ(F.Wheel.Value(), C.Value) << C.Name;
    EXPECT_EQ(F.Host.Changes, C.Changes) << C.Name;
    EXPECT_EQ(F.Host.Releases, C.Releases) << C.Name;
    EXPECT_FALSE(F.Wheel.Pressed()) << C.Name;
    EXPECT_EQ(F.Wheel.DragState(), 0) << C.Name;
    EXPECT_FALSE(F.Host.Captured) << C.Name;
    EXPECT_FALSE(F.Scope.Pointer.Hidden) << C.Name;
  }
}

TEST(WheelBehaviour, PropertySetDoesNotNotifyAndClamps) {
  TKnobFixture F(TKnob::Pan);
  F.Wheel.SetValue(500);
  EXPECT_EQ(F.Wheel.Value(), 128);
  F.Wheel.SetValueEx(-500, true);
  EXPECT_EQ(F.Wheel.Value(), -128);
  EXPECT_EQ(F.Host.Changes, 1);
  F.Wheel.SetValue(0);
  EXPECT_EQ(F.Host.Changes, 1);
}

TEST(WheelBehaviour, EndlessRangesWrapAndAReversedRangeIsSafe) {
  TFakeHost Host;
  TWheelBehaviour Wheel(Host);
  Host.Wheel = &Wheel;
  Host.Shown = false;
  Wheel.SetMinMax(1, 9);
  Wheel.MoveSpeed = 16;  // one value per notch of StepBy(1)
  Wheel.SetOptions(wwEndless);
  Wheel.SetValue(9);
  EXPECT_DOUBLE_EQ(Wheel.Position(), 0.9);  // ten steps: 9 is not the end of the scale
  Wheel.StepBy(1);
  EXPECT_EQ(Wheel.Value(), 0);
  Wheel.StepBy(-1);
  EXPECT_EQ(Wheel.Value(), 9);
  Wheel.BeginMove();
  Wheel.MoveBy(0, 2);  // two pixels: two values at this speed
  EXPECT_EQ(Wheel.Value(), 1);
  Wheel.MoveBy(0, -25);
  EXPECT_EQ(Wheel.Value(), 6);

  Wheel.SetMinMax(0, 5);
  Wheel.SetMinMax(1, 2);  // Max < Min: not endless, nothing divides by zero
  EXPECT_FALSE(Wheel.Endless());
  EXPECT_EQ(Wheel.PosScale(), 0.0);
  Wheel.SetValueWrapped(true, false, 100);
  Wheel.BeginMove();
  Wheel.MoveBy(0, 10);
  Wheel.StepBy(-8);
  Wheel.JumpToPause(1);
  EXPECT_TRUE(std::isfinite(Wheel.Position()));
}

TEST(WheelBehaviour, EndlessWithoutPausesIgnoresTheAltJump) {
  TFakeHost Host;
  TWheelBehaviour Wheel(Host);
  Host.Wheel = &Wheel;
  Wheel.SetMinMax(1, 9);
  Wheel.SetOptions(wwEndless);
  Wheel.SetValue(4);
  EXPECT_TRUE(Wheel.MouseWheel(ssAlt, 120));
  EXPECT_EQ(Wheel.Value(), 4);
}

TEST(WheelBehaviour, HotZonesRepeatStepTowardsTheirEnd) {
  struct TCase {
    int32_t Y;
    int32_t DragState;
    int Direction;
  };
  const TCase Cases[] = {{2, 2, 1}, {53, 2, -1}, {28, 1, 0}};
  for (const TCase& C : Cases) {
    TKnobFixture F(TKnob::Pan);
    F.Wheel.SetOptions(F.Wheel.Options() | wwIncMode);
    F.Wheel.SetValue(40);
    F.Wheel.MouseMove(0, 28, C.Y);
    F.Wheel.MouseDown(mbLeft, ssLeft, 28, C.Y);
    EXPECT_EQ(F.Wheel.DragState(), C.DragState) << C.Y;
    const int32_t First = F.Wheel.Value();
    EXPECT_EQ((First > 40) - (First < 40), C.Direction) << C.Y;
    if (C.DragState == 2) {
      EXPECT_TRUE(F.Host.Repeating);
      EXPECT_LT(F.Host.FirstRepeatInterval, 240);  // sped up by the distance into the zone
      F.Wheel.RepeatTick();
      EXPECT_EQ(F.Wheel.Value() - First, First - 40) << C.Y;
    }
    F.Release();
    EXPECT_FALSE(F.Host.Repeating);
    EXPECT_EQ(F.Host.Releases, C.DragState == 2 ? 1 : 0) << C.Y;
  }
}

// Interface settings are process-wide: each test that changes them puts them back.
struct TSettingsScope {
  TSettingsScope() : Level(InterfaceSettings().AnimationLevel) {}
  ~TSettingsScope() {
    SetAnimationLevel(Level);
    SetSmoothingInterval(16);
  }
  int32_t Level;
};

TEST(WheelBehaviour, SmoothingGlidesAndAnimationLevelZeroJumps) {
  TSettingsScope Settings;
  SetSmoothingInterval(16);
  for (int32_t Level : {2, 0}) {
    SetAnimationLevel(Level);
    TKnobFixture F(TKnob::Vol);
    F.Host.Shown = true;
    F.Wheel.SetValue(0);
    F.Wheel.SetValueEx(320, true);
    if (Level == 0) {
      EXPECT_DOUBLE_EQ(F.Wheel.Position(), 1.0);
      EXPECT_FALSE(F.Host.Smoothing);
      continue;
    }
    EXPECT_TRUE(F.Host.Smoothing);
    EXPECT_DOUBLE_EQ(F.Wheel.Position(), 0.0);
    // 1 % of the distance is left after about 137.5 ms: 8 ticks of 16 ms leave more, 9 less.
    F.Wheel.SmoothTick(8);
    EXPECT_LT(F.Wheel.Position(), 0.99);
    F.Wheel.SmoothTick(1);
    EXPECT_GT(F.Wheel.Position(), 0.99);
    F.Wheel.SmoothTick(100);
    EXPECT_DOUBLE_EQ(F.Wheel.Position(), 1.0);
    EXPECT_FALSE(F.Host.Smoothing);
  }
}

TEST(WheelBehaviour, MouseDragsDoNotGlide) {
  TSettingsScope Settings;
  SetAnimationLevel(2);
  TKnobFixture F(TKnob::Vol);
  F.Host.Shown = true;
  F.Wheel.SetValue(100);
  F.Wheel.FinishSmoothing();
  F.Press();
  F.DragUp(8);
  EXPECT_DOUBLE_EQ(F.Wheel.Position(), 105.0 / 320);
  EXPECT_FALSE(F.Host.Smoothing);
  F.Release();
}

TEST(WheelBehaviour, HighlightRisesIn300AndFallsIn900Milliseconds) {
  TSettingsScope Settings;
  struct TCase {
    int32_t Level;
    int Ticks;         // of 10 ms
    float Risen;       // level after the ticks while pressed
    float Fallen;      // level after as many ticks once released (from Risen)
  };
  const TCase Cases[] = {
      {2, 15, 0.9f, 0.9f * 0.4642f},  // 0.01 ^ (150 / 900)
      {2, 45, 1.0f, 0.1f},
      {0, 0, 1.0f, 0.0f},
  };
  for (const TCase& C : Cases) {
    SetAnimationLevel(C.Level);
    TKnobFixture F(TKnob::Pan);
    F.Host.Interval = 10;
    F.Press();
    EXPECT_EQ(F.Host.Glowing, C.Level > 0);
    for (int I = 0; I < C.Ticks; ++I) F.Wheel.GlowTick();
    EXPECT_NEAR(F.Wheel.GlowLevel(), C.Risen, 0.01) << C.Ticks;
    F.Release();
    const float Start = F.Wheel.GlowLevel();
    for (int I = 0; I < C.Ticks; ++I) F.Wheel.GlowTick();
    EXPECT_NEAR(F.Wheel.GlowLevel(), C.Fallen * (C.Level > 0 ? Start / C.Risen : 1), 0.01) << C.Ticks;
  }
}

TEST(WheelBehaviour, APressThatCannotRelocateLeavesTheKnobUnpressed) {
  struct TCase {
    const char* Name;
    TMouseButton Button;
    bool OtherDragRuns;
  };
  const TCase Cases[] = {
      {"refused relocation", mbLeft, false},
      {"refused, right button", mbRight, false},
      {"another drag relocates", mbLeft, true},
  };
  for (const TCase& C : Cases) {
    TKnobFixture F(TKnob::Pan);
    F.Host.Round = false;  // a right press drags
    TFakeHost OtherHost;
    TWheelBehaviour Other(OtherHost);
    OtherHost.Wheel = &Other;
    if (C.OtherDragRuns) {
      Other.MouseDown(mbLeft, ssLeft, 0, 0);
      ASSERT_EQ(Other.DragState(), 1);
    } else {
      F.Scope.Pointer.FailBounds = true;
    }
    F.Host.Captured = true;  // the platform captured for the left button
    F.Wheel.MouseDown(C.Button, 0, 28, 28);
    EXPECT_FALSE(F.Wheel.Pressed()) << C.Name;
    EXPECT_EQ(F.Wheel.DragState(), 0) << C.Name;
    EXPECT_FALSE(F.Host.Captured) << C.Name;
    EXPECT_EQ(F.Wheel.FineMask(), ssCtrl | ssRight) << C.Name;
    F.Release();
    EXPECT_EQ(F.Host.Releases, 0) << C.Name;
    Other.MouseUp(mbLeft, 0, 0, 0);
    Other.Shutdown();
  }
}

TEST(WheelBehaviour, TouchContactsActOnlyForTheContactThatStartedTheTouchDrag) {
  TKnobFixture F(TKnob::Vol);
  F.Wheel.SetValue(100);
  // A mouse drag runs: a contact's down is ignored, and so are its move and up.
  F.Press();
  F.Wheel.TouchDown({7, true, false, 28, 28});
  F.Wheel.TouchMove({7, true, false, 28, 10});
  F.Wheel.TouchUp({7, true, false, 28, 10});
  EXPECT_EQ(F.Wheel.DragState(), 1);
  EXPECT_TRUE(F.Wheel.Pressed());
  EXPECT_EQ(F.Wheel.Value(), 100);
  F.DragUp(8);
  F.Release();
  EXPECT_EQ(F.Wheel.Value(), 105);
  EXPECT_EQ(F.Host.Releases, 1);

  // A touch drag: moves count twice, other contacts do nothing.
  F.Wheel.TouchDown({3, true, false, 28, 28});
  EXPECT_EQ(F.Wheel.DragState(), -1);
  F.Wheel.TouchMove({4, true, false, 28, 0});
  EXPECT_EQ(F.Wheel.Value(), 105);
  F.Wheel.TouchMove({3, true, false, 28, 24});  // 4 pixels up, doubled: 8 pixels of drag
  EXPECT_EQ(F.Wheel.Value(), 110);
  F.Wheel.TouchUp({4, true, false, 28, 24});
  EXPECT_EQ(F.Wheel.DragState(), -1);
  F.Wheel.MouseUp(mbLeft, 0, 28, 28);  // a mouse-up does not end a touch drag either
  EXPECT_EQ(F.Wheel.DragState(), -1);
  F.Wheel.TouchUp({3, true, false, 28, 24});
  EXPECT_EQ(F.Wheel.DragState(), 0);
  EXPECT_FALSE(F.Wheel.Pressed());
  EXPECT_EQ(F.Host.Releases, 2);
}

TEST(WheelBehaviour, ShutdownOfAPressedKnobRaisesNoEvents) {
  TKnobFixture F(TKnob::Pan);
  F.Wheel.SetValue(10);
  F.Wheel.MouseDown(mbMiddle, ssShift, 28, 28);  // a middle press with a default resets
  F.Host.Log.clear();
  F.Host.Changes = F.Host.Releases = 0;
  F.Wheel.SetValue(10);
  F.Wheel.MouseDown(mbX2, ssShift, 28, 28);  // extra-button repeat: capture, repeat timer, relocation
  ASSERT_EQ(F.Wheel.DragState(), 3);
  F.Press();
  F.Host.Log.clear();
  F.Wheel.Shutdown();
  EXPECT_TRUE(F.Host.Log.empty());
  EXPECT_FALSE(F.Host.Repeating);
  EXPECT_FALSE(F.Host.Captured);
  EXPECT_FALSE(RelocationRunning());
  EXPECT_FALSE(F.Scope.Pointer.Hidden);
  EXPECT_FALSE(F.Host.Glowing);
}

}  // namespace

namespace {

using namespace knob;

TEST(WheelBehaviourGestures, ZoomAndRotateDragTheValue) {
  struct TCase {
    bool Rotate;
    std::vector<double> Updates;  // distances or angles after the begin
    int32_t Value;
    int Releases;
  };
  const TCase Cases[] = {
      {false, {100, 116}, 105, 1},   // zoom: half the distance change is pixels of drag
      {false, {100, 100}, 100, 0},   // no change, no release
      {true, {-0.25}, 110, 1},       // a quarter radian clockwise: 16 pixels
      {true, {0.125, 0.25}, 90, 1},  // counter-clockwise lowers it
  };
  for (const TCase& C : Cases) {
    knobtest::TFakeHost Host;
    TWheelBehaviour Wheel(Host);
    Host.Wheel = &Wheel;
    Host.Shown = false;
    Wheel.SetMinMax(1, 320);
    Wheel.MoveSpeed = 10;
    Wheel.SetValue(100);
    if (C.Rotate) Wheel.RotateGesture(true, false, 0);
    else Wheel.ZoomGesture(true, false, C.Updates.front());
    EXPECT_TRUE(Wheel.Pressed());
    for (size_t I = C.Rotate ? 0 : 1; I < C.Updates.size(); ++I) {
      if (C.Rotate) Wheel.RotateGesture(false, false, C.Updates[I]);
      else Wheel.ZoomGesture(false, false, C.Updates[I]);
    }
    if (C.Rotate) Wheel.RotateGesture(false, true, 0);
    else Wheel.ZoomGesture(false, true, 0);
    EXPECT_EQ(Wheel.Value(), C.Value);
    EXPECT_EQ(Host.Releases, C.Releases);
    EXPECT_FALSE(Wheel.Pressed());
    Wheel.Shutdown();
  }
}

TEST(WheelBehaviourGestures, SystemRecordsBecomeGestures) {
  constexpr double TwoPi = 2 * 3.14159265358979323846;
  const struct {
    uint32_t Id, Flags;
    uint64_t Arguments;
    TWheelGestureKind Kind;
    bool Begin, End;
    double Distance, Angle;
  } Cases[] = {
      {3, 1, 0x1234500000096ull, TWheelGestureKind::Zoom, true, false, 150, 0},  // distance: low 32 bits
      {3, 4, 210, TWheelGestureKind::Zoom, false, true, 210, 0},
      {5, 0, 0, TWheelGestureKind::Rotate, false, false, 0, -TwoPi},
      {5, 2, 0xFFFF, TWheelGestureKind::Rotate, false, false, 0, TwoPi},  // inertia: neither begin nor end
      {5, 0, 0x7FFF0000ull | 0x4000, TWheelGestureKind::Rotate, false, false, 0, 0x4000 / 65535.0 * 2 * TwoPi - TwoPi},
      {6, 0, 40, TWheelGestureKind::TwoFingerTap, false, false, 40, 0},
      {4, 1, 0, TWheelGestureKind::Other, true, false, 0, 0},  // a pan is not the knob's
  };
  for (const auto& C : Cases) {
    const TWheelGesture G = GestureFromSystem(C.Id, C.Flags, C.Arguments);
    EXPECT_EQ(G.Kind, C.Kind) << C.Id;
    EXPECT_EQ(G.Begin, C.Begin) << C.Id;
    EXPECT_EQ(G.End, C.End) << C.Id;
    EXPECT_EQ(G.Distance, C.Distance) << C.Id;
    EXPECT_NEAR(G.Angle, C.Angle, 1e-12) << C.Id;
  }
}

TEST(WheelBehaviourGestures, DelayedChangeReleasesOnceAfterTheDragRests) {
  knobtest::TFakeHost Host;
  TWheelBehaviour Wheel(Host);
  Host.Wheel = &Wheel;
  Host.Shown = false;
  Wheel.SetMinMax(1, 320);
  Wheel.SetOptions(wwDelayedChange);
  Wheel.BeginMove();
  Wheel.MoveBy(0, 4);
  EXPECT_TRUE(Host.Delayed);
  EXPECT_EQ(Host.Releases, 0);
  Wheel.DelayedReleaseTick();
  EXPECT_EQ(Host.Releases, 1);
  EXPECT_FALSE(Host.Delayed);
  Wheel.Shutdown();
}

}  // namespace
