// The meter's model: levels rise at once and fall by DecaySpeed per tick, bars in float pixels
// with Snap rounding ties to even, -0 and negative levels as 0, the hold mark that waits
// HoldDuration SetLevel calls and then falls by 0.03, 0.0309, ..., Length and Scale following the
// size and orientation, and one invalidation per moved tick.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "WAVScopeMeter.h"

namespace {

struct TInvalidations {
  int Count = 0;
  void Invalidate() { ++Count; }
};

// A vertical meter 118 pixels high filled by 65536 level units (the numbers of the examples).
TVolumeterMeter VerticalMeter(uint8_t Snap, int32_t Decay) {
  TVolumeterMeter M;
  M.SetSize(12, 118);
  M.SetOrientation(trVertical);
  M.SetMax(65536);
  M.Snap = Snap;
  M.DecaySpeed = Decay;
  return M;
}

TEST(WAVScopeMeterTest, DefaultsAreThoseOfANewMeter) {
  TVolumeterMeter M;
  EXPECT_EQ(M.Orientation(), trHorizontal);
  EXPECT_TRUE(M.Stereo);
  EXPECT_EQ(M.Snap, 3);
  EXPECT_EQ(M.Max(), 32767);
  EXPECT_EQ(M.DecaySpeed, 3276);
  EXPECT_EQ(M.HoldDuration, 0);
  EXPECT_EQ(M.Options, 0);
}

TEST(WAVScopeMeterTest, SetLevelRaisesAtOnceAndTickFallsByDecaySpeed) {
  struct TCase {
    uint8_t Snap;
    float Level;
    float FirstBar, SecondBar;  // after the first and the second Tick
  };
  const TCase Cases[] = {
      {1, 32768, 59, 31768.0f * 118 / 65536},  // not rounded to whole pixels without Snap
      {0, 32768, 59, 31768.0f * 118 / 65536},
      {3, 32768, 60, 57},                        // 59 / 3 = 19.67 -> 20 x 3; 57.2 / 3 = 19.07 -> 19 x 3
      {2, 32768, 60, 58},                        // 59 / 2 = 29.5: the tie goes to the even 30
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "Snap " << int(C.Snap) << " level " << C.Level);
    TVolumeterMeter M = VerticalMeter(C.Snap, 1000);
    M.SetLevel(0, C.Level);
    EXPECT_EQ(M.Level[0], C.Level);
    M.Tick();
    EXPECT_FLOAT_EQ(M.DisplayPos[0], C.FirstBar);
    EXPECT_EQ(M.Level[0], C.Level - 1000);
    M.Tick();
    EXPECT_NEAR(M.DisplayPos[0], C.SecondBar, 1e-4);
  }
}

TEST(WAVScopeMeterTest, SnapRoundsTiesToEven) {
  TVolumeterMeter M;
  M.SetSize(100, 4);
  M.SetMax(100);  // one pixel per level unit
  struct TCase {
    uint8_t Snap;
    float Level, Pixels;
  };
  const TCase Cases[] = {
      {2, 3, 4}, {2, 5, 4}, {2, 7, 8}, {2, 2.9f, 2},  // 1.5 -> 2, 2.5 -> 2, 3.5 -> 4, 1.45 -> 1
      {3, 4.5f, 6}, {3, 7.5f, 6}, {3, 10.5f, 12},      // 1.5 -> 2, 2.5 -> 2, 3.5 -> 4
      {1, 2.5f, 2.5f}, {0, 0.25f, 0.25f},              // below 2: no snapping
  };
  for (const TCase& C : Cases) {
    M.Snap = C.Snap;
    EXPECT_EQ(M.ToPixels(C.Level), C.Pixels) << "Snap " << int(C.Snap) << " level " << C.Level;
  }
}

TEST(WAVScopeMeterTest, LevelsOfZeroAndBelowShowNothing) {
  TVolumeterMeter M = VerticalMeter(1, 1000);
  const float Values[] = {0.0f, -0.0f, -5.0f, -std::numeric_limits<float>::infinity()};
  for (float V : Values) EXPECT_EQ(M.ToPixels(V), 0.0f) << V;
  EXPECT_GT(M.ToPixels(1.0f), 0.0f);
  // A level that fell below 0 comes back to 0 with a value of 0, otherwise 0 only counts the hold.
  M.SetLevel(1, 100);
  M.Tick();
  EXPECT_LT(M.Level[1], 0);
  M.SetLevel(1, 0);
  EXPECT_EQ(M.Level[1], 0);
  M.SetLevel(1, -0.0f);
  EXPECT_EQ(M.Level[1], 0);
  M.Tick();
  EXPECT_EQ(M.DisplayPos[1], 0);
}

TEST(WAVScopeMeterTest, TickLowersBothLevelsOfAMonoMeterButShowsOne) {
  TVolumeterMeter M = VerticalMeter(1, 1000);
  M.Stereo = false;
  M.SetLevel(0, 32768);
  M.SetLevel(1, 32768);
  M.Tick();
  EXPECT_EQ(M.Level[0], 31768);
  EXPECT_EQ(M.Level[1], 31768);
  EXPECT_EQ(M.DisplayPos[0], 59);
  EXPECT_EQ(M.DisplayPos[1], 0);
}

TEST(WAVScopeMeterTest, HoldWaitsHoldDurationCallsThenFallsFasterEachCall) {
  TVolumeterMeter M = VerticalMeter(1, 1000);
  M.HoldDuration = 2;
  M.SetLevel(0, 32768);  // the peak: the mark at 59 pixels
  struct TStep {
    float Value;
    float Hold;
    int32_t Count;
  };
  const TStep Steps[] = {
      {100, 59, 1},                           // first lower value: waits
      {100, 59 - 0.03f, 0},                   // second: the count reaches 0, the mark falls by 0.03
      {100, 59 - 0.03f - 0.0309f, -1},        // third: by 0.0309
      {100, 59 - 0.03f - 0.0309f - 0.031827f, -2},
      {65536, 118, 2},                        // a new peak above the mark sets it again
      {0, 118, 1},                            // 0 only counts down
  };
  EXPECT_EQ(M.HoldPos[0], 59);
  EXPECT_EQ(M.HoldCount[0], 2);
  for (const TStep& S : Steps) {
    M.SetLevel(0, S.Value);
    EXPECT_NEAR(M.HoldPos[0], S.Hold, 1e-5) << "value " << S.Value;
    EXPECT_EQ(M.HoldCount[0], S.Count) << "value " << S.Value;
  }
  // A peak that reaches the falling mark takes it back up and restarts the wait.
  M.SetLevel(0, 100);
  M.SetLevel(0, 100);
  const float Fallen = M.HoldPos[0];
  EXPECT_LT(Fallen, 118);
  M.SetLevel(0, Fallen / static_cast<float>(M.Scale));
  EXPECT_NEAR(M.HoldPos[0], Fallen, 1e-3);
  EXPECT_EQ(M.HoldCount[0], 2);
  EXPECT_NEAR(M.HoldFall[0], 0.03f, 1e-7);
}

TEST(WAVScopeMeterTest, HoldMarkStopsAtZero) {
  TVolumeterMeter M = VerticalMeter(1, 1000);
  M.SetLevel(0, 20);  // 0.036 pixels: one fall of 0.03 and the next takes it to 0
  ASSERT_GT(M.HoldPos[0], 0);
  for (int I = 0; I < 4; ++I) {
    M.SetLevel(0, 0);
    EXPECT_GE(M.HoldPos[0], 0);
  }
  EXPECT_EQ(M.HoldPos[0], 0);
}

TEST(WAVScopeMeterTest, LengthAndScaleFollowOrientationSizeAndMax) {
  struct TCase {
    TVolumeterOrientation Orientation;
    int32_t Width, Height, Max;
    int32_t Length;
    double Scale;
  };
  const TCase Cases[] = {
      {trHorizontal, 200, 10, 100, 200, 2.0},
      {trVertical, 200, 10, 100, 10, 0.1},
      {trVertical, 8, 118, 0, 118, 118.0},  // Max 0 or below scales as if it were 1
      {trHorizontal, 64, 8, -5, 64, 64.0},
  };
  for (const TCase& C : Cases) {
    TVolumeterMeter M;
    M.SetOrientation(C.Orientation);
    M.SetMax(C.Max);
    M.SetSize(C.Width, C.Height);  // a resize recomputes both
    EXPECT_EQ(M.Length, C.Length);
    EXPECT_DOUBLE_EQ(M.Scale, C.Scale);
  }
  TVolumeterMeter M;
  M.SetSize(100, 20);
  M.SetMax(50);
  M.SetSize(300, 20);
  EXPECT_DOUBLE_EQ(M.Scale, 6.0);
  M.SetOrientation(trVertical);
  EXPECT_EQ(M.Length, 20);
  EXPECT_DOUBLE_EQ(M.Scale, 0.4);
}

TEST(WAVScopeMeterTest, InvalidatesOncePerTickThatMovedSomething) {
  TVolumeterMeter M = VerticalMeter(1, 1000);
  TInvalidations Seen;
  M.OnInvalidate = vcl::TDelegate<void()>::Bind<&TInvalidations::Invalidate>(&Seen);
  M.Tick();  // nothing moved
  EXPECT_EQ(Seen.Count, 0);
  M.SetLevel(0, 32768);
  M.SetLevel(1, 16384);
  EXPECT_EQ(Seen.Count, 0);  // SetLevel only marks; the tick repaints
  M.Tick();
  EXPECT_EQ(Seen.Count, 1);
  // Falling: one per tick until both bars are empty (channel 0 shows 0 at the 34th tick).
  for (int I = 0; I < 40; ++I) M.Tick();
  EXPECT_EQ(Seen.Count, 34);
  M.Tick();
  EXPECT_EQ(Seen.Count, 34);
  // A hold mark that starts to fall is a change too.
  M.SetLevel(0, 0);
  M.Tick();
  EXPECT_EQ(Seen.Count, 35);
}

TEST(WAVScopeMeterTest, BadInputLeavesTheMeterUsable) {
  TVolumeterMeter M = VerticalMeter(3, 1000);
  M.SetLevel(2, 32768);  // no such channel
  M.SetLevel(-1, 32768);
  EXPECT_EQ(M.Level[0], 0);
  EXPECT_EQ(M.Level[1], 0);
  M.SetLevel(0, std::numeric_limits<float>::quiet_NaN());  // a NaN peak is no level
  EXPECT_EQ(M.Level[0], 0);
  M.SetLevel(0, 3e38f);  // far above Max: snapping stays finite
  M.Tick();
  EXPECT_TRUE(std::isfinite(M.DisplayPos[0]));
  EXPECT_GT(M.DisplayPos[0], 118);
}

}  // namespace
