// The scroller's value logic through a scripted host: the filter and fling arithmetic, the
// value-to-pixel mapping and the knob's length, empty and inverted ranges, keys, arrows and their
// repeat, the wheel, knob, selection and hand drags, elastic edges, inertia and smoothing glides.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "QuickDispMetrics.h"
#include "ScrollerBehaviour.h"

using namespace scroller;

namespace {

class TFakeHost : public IScrollerHost {
 public:
  const TDispMetrics& Metrics() const override { return Dm; }
  void Changed() override { ++Changes; }
  void Released() override { ++Releases; }
  void Repaint(bool Now) override { Painted += Now; }
  void StartAnim(bool Inertia) override { (Inertia ? InertiaAnim : SmoothAnim) = true; }
  void StopAnim(bool Inertia) override { (Inertia ? InertiaAnim : SmoothAnim) = false; }
  int32_t AnimInterval() const override { return 10; }
  int32_t TicksDue() const override { return 1; }
  double NowMs() const override { return Now; }
  void StartRepeat(int32_t I) override { RepeatIntervals.push_back(I); }
  void StopRepeat() override { RepeatIntervals.push_back(0); }
  void SetCapture(bool On) override { Captured = On; }
  bool BeginRelocation() override { return Relocating = true; }
  void RelocationStep(double& A, double& C) override { A = StepAlong, C = StepAcross; }
  void EndRelocation() override { Relocating = false; }
  int32_t TextWidth(const std::string& Text) const override { return 7 * static_cast<int32_t>(Text.size()); }

  TDispMetrics Dm;
  int Changes = 0, Releases = 0, Painted = 0;
  bool SmoothAnim = false, InertiaAnim = false, Captured = false, Relocating = false;
  double Now = 1000, StepAlong = 0, StepAcross = 0;
  std::vector<int32_t> RepeatIntervals;
};

struct Scroller : ::testing::Test {
  Scroller() : S(Host) {
    S.SetSize(200, 20);
    S.SetRange(0, 100, 0);
  }
  TFakeHost Host;
  TScrollerBehaviour S;
};

TEST(ScrollerArithmetic, FilterAndFlingFigures) {
  EXPECT_NEAR(SmoothingCoefficient(350, 128, 10), 0.6892, 1e-4);  // x = 17.5 intervals, h = 12.374
  EXPECT_NEAR(SmoothingCoefficient(-350, 128, 10), 0.6892, 1e-4);
  EXPECT_NEAR(SmoothingCoefficient(10, 128, 10), 0.01, 1e-9);  // h never below one interval
  EXPECT_NEAR(InertiaDecay(1500, 10), 0.9698, 1e-4);
  EXPECT_EQ(InertiaDecay(0, 10), 0);
  const struct { double Since, Want; } Flings[] = {
      {23, 0},                 // too recent to measure
      {40, 20.0 / 40 * 10},    // up to 50 ms the elapsed time as it is
      {60, 20.0 / 80 * 10},    // beyond, it grows quadratically: 50 + 30
  };
  for (const auto& F : Flings) EXPECT_DOUBLE_EQ(FlingSpeed(30, 10, F.Since, 10), F.Want) << F.Since;
  EXPECT_EQ(SettleThreshold(nbInteger), 0.5);
  EXPECT_EQ(SettleThreshold(0), std::ldexp(1.0, -20));
  EXPECT_EQ(TScrollerBehaviour::FormatNumber(-0.4), "0");
  EXPECT_EQ(TScrollerBehaviour::FormatNumber(41.5), "42");
}

TEST_F(Scroller, MapsValuesOntoTheTrackBothWays) {
  // 200 pixels, no arrows: T = 198; knob 22 (the minimum), 20 of it mapped; 178 pixels of travel.
  EXPECT_EQ(S.Layout().TrackStart, 1);
  EXPECT_EQ(S.Layout().TrackLength, 198);
  EXPECT_EQ(S.Layout().KnobLength, 22);
  EXPECT_TRUE(S.Layout().KnobVisible);
  const struct { double Value; int32_t Pixel; } Cases[] = {{0, 1}, {50, 90}, {100, 179}};
  for (const auto& C : Cases) {
    EXPECT_EQ(S.PixelOf(C.Value), C.Pixel) << C.Value;
    EXPECT_NEAR(S.ValueAt(C.Pixel), C.Value, 0.3) << C.Value;
  }
  S.SetPosition(100);
  EXPECT_EQ(S.Layout().KnobStart + S.Layout().KnobLength, 200) << "the knob ends at the control's end";
}

TEST_F(Scroller, EmptyAndDegenerateRangesStaySafe) {
  S.SetRange(0, 5, 5);
  EXPECT_FALSE(S.Enabled());
  EXPECT_EQ(S.PixelOf(5), S.Layout().TrackStart);
  EXPECT_EQ(S.ValueAt(120), 5);
  S.MouseDown(pbLeft, 0, 100, 10);
  S.MouseWheel(120, 0);
  EXPECT_EQ(S.DragState(), dsNone) << "a disabled scroller ignores input";
  EXPECT_EQ(Host.Changes, 0);
  // A maximum below the minimum is raised to it; a move range turned upside down keeps a knob.
  S.SetRange(0, -10, 20);
  EXPECT_EQ(S.Max(), 20);
  S.SetRange(0, 100, 0);
  S.SetMoveRange(50, 10);
  EXPECT_GE(S.Layout().KnobLength, 0);
  EXPECT_LE(S.Layout().KnobLength, 200);
  // A knob as long as the track cannot travel: every pixel is the start value.
  S.SetOptions(DefaultOptions | nbShowNumber);  // "100" needs 37 pixels: all of the 12
  S.SetSize(12, 20);
  EXPECT_EQ(S.ValueAt(6), S.MoveMin());
  S.SetSize(200, 20);
  // Page snapping with no page size leaves the position alone.
  S.SetMoveRange(0, 100);
  S.SetOptions(DefaultOptions | nbSnapToPage);
  S.SetPageSize(0);
  S.SetPosition(33);
  S.Release();
  EXPECT_EQ(S.Position(), 33);
}

TEST_F(Scroller, KnobLengthRules) {
  const struct {
    const char* Name;
    TNumBarOptions Options;
    double Max;
    int32_t Want;
  } Cases[] = {
      {"proportional above the minimum", DefaultOptions, 4, 40},      // round(200 / 5)
      {"minimum 22", DefaultOptions, 100, 22},
      {"one value per pixel", DefaultOptions | nb1To1KnobWidth, 150, 50},  // 200 - 150
      {"page: square of the thickness, at least the minimum", DefaultOptions | nbPages, 100, 22},
      {"reversed has no minimum", DefaultOptions | nbReversed, 100, 2},
      {"snapped to steps of 3 counting the frame", DefaultOptions | nbSnapKnobWidth, 5, 31},  // 33 + 2 -> 33
      {"number: its text plus 16", DefaultOptions | nbShowNumber, 1000, 7 * 4 + 16},
  };
  for (const auto& C : Cases) {
    S.SetOptions(C.Options);
    S.SetRange(0, C.Max, 0);
    EXPECT_EQ(S.Layout().KnobLength, C.Want) << C.Name;
  }
  S.SetOptions(DefaultOptions);
  S.SetSize(15, 20);  // T = 13, minimum max(11, min(22, 10)) = 11 < 13: still shown
  EXPECT_TRUE(S.Layout().KnobVisible);
  S.SetSize(12, 20);  // T = 10 is below the minimum: hidden
  EXPECT_FALSE(S.Layout().KnobVisible);
}

TEST_F(Scroller, ArrowsLayoutKeysAndWheel) {
  S.SetOptions(0);  // arrows shown
  EXPECT_EQ(S.Layout().ArrowLength, 23);
  EXPECT_EQ(S.Layout().TrackStart, 24);
  EXPECT_EQ(S.ArrowAt(5), 0);
  EXPECT_EQ(S.ArrowAt(195), 1);
  S.SetPosition(50);
  const struct { uint16_t Key; double Want; } Keys[] = {
      {0x21, 40}, {0x22, 60}, {0x24, 0}, {0x23, 100}, {0x25, 49}, {0x27, 51}, {0x2D, 50}};
  for (const auto& K : Keys) {
    S.SetPosition(50);
    EXPECT_TRUE(S.KeyDown(K.Key));
    EXPECT_EQ(S.Position(), K.Want) << K.Key;
    EXPECT_TRUE(S.KeyUp(K.Key));
  }
  EXPECT_FALSE(S.KeyDown(0x26)) << "Up is left to others";
  EXPECT_EQ(Host.Releases, 7);
  // The wheel: three lines per notch upward decrease, bit 0x40 reverses.
  S.SetPosition(50);
  S.MouseWheel(120, 0);
  EXPECT_EQ(S.Position(), 47);
  S.MouseWheel(120, ssWheelReverse);
  EXPECT_EQ(S.Position(), 50);
  // Page mode or a large line: exactly one line per notch.
  S.SetOptions(nbPages | nbHideArrows);
  S.SetLineSize(10);
  S.SetPosition(50);
  S.MouseWheel(-240, 0);
  EXPECT_EQ(S.Position(), 60);
  EXPECT_EQ(Host.Releases, 10);
}

TEST_F(Scroller, ArrowMovesOnceThenRepeats) {
  S.SetOptions(0);
  S.SetPosition(50);
  S.MouseDown(pbLeft, 0, 195, 10);  // right arrow
  EXPECT_EQ(S.Position(), 51);
  EXPECT_EQ(Host.RepeatIntervals, std::vector<int32_t>{240});
  S.RepeatTick();
  S.RepeatTick();
  EXPECT_EQ(S.Position(), 53);
  EXPECT_EQ(Host.RepeatIntervals, (std::vector<int32_t>{240, 30, 30}));
  S.MouseUp(pbLeft, 0, 195, 10);
  EXPECT_EQ(Host.RepeatIntervals.back(), 0) << "stopped";
  EXPECT_EQ(Host.Releases, 1);
  S.SetOptions(nbReversed);
  S.PressArrow(1);
  EXPECT_EQ(S.Position(), 52) << "reversed arrows";
  S.ReleaseArrow();
}

TEST_F(Scroller, KnobDragFollowsThePointer) {
  // Slide knob: a press on the knob keeps its grab point.
  S.MouseDown(pbLeft, 0, 5, 10);
  EXPECT_EQ(S.DragState(), dsKnob);
  EXPECT_TRUE(Host.Captured);
  EXPECT_TRUE(S.KnobPressed());
  EXPECT_EQ(S.Position(), 0) << "the first move changes nothing";
  S.MouseMove(0, 94, 10);  // 89 pixels on: half the travel
  EXPECT_NEAR(S.Position(), 50, 0.01);
  S.MouseUp(pbLeft, 0, 94, 10);
  EXPECT_FALSE(Host.Captured);
  EXPECT_EQ(Host.Releases, 1);
  EXPECT_EQ(Host.Changes, 1);
  // Beside the knob it jumps to centre on the pointer.
  S.MouseDown(pbLeft, 0, 190, 10);
  EXPECT_EQ(S.Position(), 100);
  S.MouseUp(pbLeft, 0, 190, 10);
}

TEST_F(Scroller, SelectionEndsKeepTheMinimumApart) {
  S.SetOptions(DefaultOptions | nbCanSelect);
  S.SetRange(10, 100, 0);
  S.MoveTo(false, 0, 40, 30);  // selection 30..70
  ASSERT_EQ(S.SelLength(), 40);
  const int32_t Start = S.Layout().KnobStart, End = Start + S.Layout().KnobLength - 1;
  // The end zone: dragging it far left stops SelMin after the start.
  S.MouseDown(pbLeft, 0, End, 10);
  EXPECT_EQ(S.DragState(), dsSelEnd);
  S.MouseMove(0, 0, 10);
  EXPECT_EQ(S.Position(), 30);
  EXPECT_EQ(S.SelLength(), 10);
  S.MouseUp(pbLeft, 0, 0, 10);
  // The start zone: dragging it past the end stops SelMin before it.
  S.MoveTo(false, 0, 40, 30);
  S.MouseDown(pbLeft, 0, Start, 10);
  EXPECT_EQ(S.DragState(), dsSelStart);
  S.MouseMove(0, 199, 10);
  EXPECT_EQ(S.Position() + S.SelLength(), 70);
  EXPECT_EQ(S.SelLength(), 10);
  S.MouseUp(pbLeft, 0, 199, 10);
  // The end zones are 7 pixels for the mouse, 24 for touch and on the second touch device kind.
  S.MoveTo(false, 0, 40, 30);
  EXPECT_EQ(S.KnobZoneAt(Start + 20, false), 1);
  EXPECT_EQ(S.KnobZoneAt(Start + 20, true), 0);
  SetInputDeviceType(2, 1);
  EXPECT_EQ(S.KnobZoneAt(Start + 20, false), 0);
  SetInputDeviceType(0, 1);
  // Ctrl: a new selection from the press point to the pointer.
  S.MouseDown(pbLeft, ssCtrl, 1, 10);
  EXPECT_EQ(S.DragState(), dsNewSelection);
  S.MouseMove(ssCtrl, 100, 10);
  EXPECT_NEAR(S.Position(), 0, 1e-9);
  EXPECT_NEAR(S.SelLength(), 50, 0.6);
  S.MouseUp(pbLeft, 0, 100, 10);
}

TEST_F(Scroller, HandDragPansALinkedScrollerAcross) {
  TFakeHost OtherHost;
  TScrollerBehaviour Other(OtherHost);
  Other.SetOrientation(trVertical);
  Other.SetSize(20, 200);
  Other.SetRange(0, 100, 0);
  Other.SetPosition(50);
  S.SetLinked(&Other);
  S.SetPosition(50);
  S.MouseDown(pbRight, 0, 100, 10);
  EXPECT_EQ(S.DragState(), dsHand);
  EXPECT_TRUE(Host.Relocating);
  Host.StepAlong = 10;   // 10 pixels left
  Host.StepAcross = -20;  // 20 pixels down
  S.MouseMove(0, 0, 0);
  EXPECT_EQ(S.Position(), 40) << "along: this one";
  EXPECT_EQ(Other.Position(), 70) << "across: the linked one";
  S.MouseUp(pbRight, 0, 0, 0);
  EXPECT_FALSE(Host.Relocating);
  EXPECT_EQ(OtherHost.Releases, 1);
}

TEST_F(Scroller, ElasticEdgeSpringsBack) {
  S.SetOptions(DefaultOptions | nbElastic);
  S.SetRange(0, 10, 0);
  S.SetMoveRange(0, 5);
  S.MoveTo(true, 0, 0, 8);
  EXPECT_EQ(S.Position(), 8) << "held past the edge";
  S.Release();
  EXPECT_EQ(S.Position(), 5);
  S.MoveTo(true, 0, 0, 3);
  S.Release();
  EXPECT_EQ(S.Position(), 3) << "inside: stays";
}

TEST_F(Scroller, FlingGlidesOnAndDecays) {
  S.SetInertiaTime(1500);
  S.MouseDown(pbLeft, 0, 5, 10);
  for (int I = 1; I <= 3; ++I) {
    Host.Now += 30;
    S.MouseMove(0, 5 + 10 * I, 10);
  }
  const double AtRelease = S.Position();
  Host.Now += 10;
  S.MouseUp(pbLeft, 0, 35, 10);
  EXPECT_TRUE(Host.InertiaAnim);
  EXPECT_GT(S.Position(), AtRelease) << "the first step at once";
  const double Speed = S.Speed();
  S.InertiaStep();
  EXPECT_NEAR(S.Speed(), Speed * InertiaDecay(1500, 10), 1e-9);
  for (int I = 0; I < 2000 && Host.InertiaAnim; ++I) S.InertiaStep();
  EXPECT_FALSE(Host.InertiaAnim) << "settles";
  // A grab during the glide stops it.
  S.SetPosition(0);
  Host.Now += 1000;
  S.MouseDown(pbLeft, 0, 5, 10);
  for (int I = 1; I <= 2; ++I) {
    Host.Now += 30;
    S.MouseMove(0, 5 + 10 * I, 10);
  }
  Host.Now += 10;
  S.MouseUp(pbLeft, 0, 25, 10);
  ASSERT_TRUE(Host.InertiaAnim);
  S.KeyDown(0x24);
  EXPECT_FALSE(Host.InertiaAnim);
  EXPECT_EQ(S.Position(), 0);
}

TEST_F(Scroller, SmoothingGlideSettlesAndReports) {
  S.SetSmoothingTime(350);
  S.SetOptions(DefaultOptions | nbInteger);
  S.MoveTo(true, mfSmooth, 0, 40);
  EXPECT_EQ(S.Position(), 40);
  EXPECT_TRUE(Host.SmoothAnim);
  const double K = SmoothingCoefficient(350, 128, 10);
  // First step from rest at 0: s1 = 40 (1 - k), s2 = s1 (1 - k).
  EXPECT_NEAR(S.ShownPosition(), 40 * (1 - K) * (1 - K), 1e-9);
  EXPECT_EQ(Host.Changes, 1) << "reported by the glide, not by the move";
  int Steps = 0;
  while (Host.SmoothAnim && Steps < 1000) {
    const double Before = S.ShownPosition();
    S.SmoothStep();
    ++Steps;
    if (Host.SmoothAnim) EXPECT_GT(std::abs(S.ShownPosition() - 40), 0.5) << Before;
  }
  EXPECT_FALSE(Host.SmoothAnim);
  EXPECT_EQ(S.ShownPosition(), NoneValue);
  EXPECT_EQ(Host.Changes, Steps + 1);
  // An immediate move ends a running glide and reports once.
  S.MoveTo(true, mfSmooth, 0, 80);
  ASSERT_TRUE(Host.SmoothAnim);
  const int Before = Host.Changes;
  S.MoveTo(true, 0, 0, 90);
  EXPECT_FALSE(Host.SmoothAnim);
  EXPECT_EQ(S.DisplayPosition(), 90);
  EXPECT_EQ(Host.Changes, Before + 1);
  // Changing the time ends a glide and reports the jump.
  S.MoveTo(true, mfSmooth, 0, 20);
  const int Mid = Host.Changes;
  S.SetSmoothingTime(100);
  EXPECT_FALSE(Host.SmoothAnim);
  EXPECT_EQ(Host.Changes, Mid + 1);
}

TEST_F(Scroller, NegativeSmoothingTimeGlidesTheSelectionToo) {
  S.SetOptions(DefaultOptions | nbCanSelect);
  S.SetRange(0, 100, 0);
  S.MoveTo(false, 0, 20, 10);
  S.SetSmoothingTime(-350);
  S.MoveTo(true, mfSmooth, 60, 10);  // only the length changes
  EXPECT_EQ(S.SelLength(), 60);
  EXPECT_TRUE(Host.SmoothAnim);
  EXPECT_GT(S.DisplaySelLength(), 20);
  EXPECT_LT(S.DisplaySelLength(), 60);
  for (int I = 0; I < 1000 && Host.SmoothAnim; ++I) S.SmoothStep();
  EXPECT_FALSE(Host.SmoothAnim);
  EXPECT_EQ(S.DisplaySelLength(), 60);
  // A positive time shows a length change at once.
  S.SetSmoothingTime(350);
  S.MoveTo(true, mfSmooth, 30, 10);
  EXPECT_FALSE(Host.SmoothAnim);
  EXPECT_EQ(S.DisplaySelLength(), 30);
}

}  // namespace
