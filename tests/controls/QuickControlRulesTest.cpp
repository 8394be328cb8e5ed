// The control arithmetic: the disabled fade's end points and timing, the hot rectangle with
// margins, and font and hot-rectangle scaling with their limits.
#include <gtest/gtest.h>

#include <cmath>

#include "QuickControlRules.h"

using vcl::TRect;

namespace {

TEST(ShowDisabledFade, HiddenControlsJumpShownOnesFadeToExactEnds) {
  TShowDisabledFade Hidden;
  EXPECT_EQ(StartShowDisabledFade(Hidden, true, false), TFadeStart::Jumped);
  EXPECT_EQ(ShowDisabledAlpha(Hidden.Level), 100);
  EXPECT_EQ(StartShowDisabledFade(Hidden, true, false), TFadeStart::None);
  EXPECT_EQ(StartShowDisabledFade(Hidden, false, false), TFadeStart::Jumped);
  EXPECT_EQ(ShowDisabledAlpha(Hidden.Level), 256);

  for (int32_t Interval : {1, 10, 16, 20, 50, 0}) {
    SCOPED_TRACE(Interval);
    const int32_t Step = std::max(Interval, 1);
    TShowDisabledFade Fade;
    ASSERT_EQ(StartShowDisabledFade(Fade, true, true), TFadeStart::Animate);
    int32_t Elapsed = 0, LastAlpha = 256;
    bool Running = true;
    while (Running) {
      Running = StepShowDisabledFade(Fade, Interval);
      Elapsed += Step;
      const int32_t Alpha = ShowDisabledAlpha(Fade.Level);
      EXPECT_LE(Alpha, LastAlpha);
      LastAlpha = Alpha;
      // 1 % of the distance is left after 600 ms.
      if (Running && Elapsed <= 600) EXPECT_LE(Fade.Level, 0.99f + 1e-4f);
      ASSERT_LT(Elapsed, 2000);
    }
    EXPECT_EQ(Fade.Level, 1.0f);
    EXPECT_EQ(LastAlpha, 100);
    // The last 1/156 of the distance is skipped: 1 % is left at 600 ms, the end comes at ~658 ms.
    EXPECT_GT(Elapsed, 600);
    EXPECT_LE(Elapsed, 660 + Step);

    ASSERT_EQ(StartShowDisabledFade(Fade, false, true), TFadeStart::Animate);
    Elapsed = 0;
    for (Running = true; Running;) {
      Running = StepShowDisabledFade(Fade, Interval);
      Elapsed += Step;
      if (Running && Elapsed <= 300) EXPECT_LE(Fade.Level, -0.01f + 1e-4f);
      ASSERT_LT(Elapsed, 2000);
    }
    EXPECT_EQ(Fade.Level, 0.0f);
    EXPECT_EQ(ShowDisabledAlpha(Fade.Level), 256);
    EXPECT_GT(Elapsed, 300);  // fading back ends at ~329 ms
    EXPECT_LE(Elapsed, 330 + Step);
  }
}

TEST(ShowDisabledFade, ReversingMidwayKeepsTheReachedLevel) {
  TShowDisabledFade Fade;
  StartShowDisabledFade(Fade, true, true);
  for (int I = 0; I < 10; ++I) StepShowDisabledFade(Fade, 20);
  const float Reached = Fade.Level;
  StartShowDisabledFade(Fade, false, true);
  EXPECT_EQ(Fade.Level, -Reached);
  EXPECT_EQ(ShowDisabledAlpha(Fade.Level), ShowDisabledAlpha(Reached));
  StepShowDisabledFade(Fade, 20);
  EXPECT_GT(Fade.Level, -Reached);
}

TEST(HotRect, MarginsWidenEverySide) {
  const TControlMargins Four{4, 4, 4, 4}, Mixed{1, 2, 3, 5};
  EXPECT_EQ(ComputeHotRect(30, 20, Four, true), (TRect{-4, -4, 34, 24}));
  EXPECT_EQ(ComputeHotRect(30, 20, Mixed, true), (TRect{-1, -2, 33, 25}));
  EXPECT_EQ(ComputeHotRect(30, 20, Four, false), (TRect{0, 0, 30, 20}));
}

TEST(ChangeScale, FontSizesScaleAndClamp) {
  const struct { int32_t Size, M, D, Want; } Cases[] = {
      {9, 2, 1, 18}, {9, 1, 2, 5}, {9, 3, 2, 14}, {1, 1, 3, 1}, {600, 2, 1, 1000}, {-9, 2, 1, 18},
      {9, -2, 1, 18}, {12, 144, 96, 18}, {0, 2, 1, 1},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(ScaleFontSize(C.Size, C.M, C.D), C.Want) << C.Size << " * " << C.M << " / " << C.D;
}

TEST(ChangeScale, HotRectScalesItsReachBeyondTheBounds) {
  // A 20 x 20 control with margins 4 scaled by 2 (now 40 x 40) reaches 8 beyond each side.
  EXPECT_EQ(ScaleHotRect(TRect{-4, -4, 24, 24}, 20, 20, 40, 40, 2, 1), (TRect{-8, -8, 48, 48}));
  EXPECT_EQ(ScaleHotRect(TRect{0, 0, 20, 10}, 20, 10, 30, 15, 3, 2), (TRect{0, 0, 30, 15}));
}

}  // namespace

namespace {

TEST(ScrollQuickRect, PendingUpdateMovesWithThePixels) {
  const TRect Rect{0, 0, 100, 50};
  // Part of the window waits for a repaint; scrolling down by 10 moves that part along and
  // uncovers the top strip.
  const TQuickRegion Pending(TRect{20, 30, 40, 45});
  TScrollPlan Plan = PlanScrollRect(Rect, Pending, 0, 10, sqrRespectUpdate);
  EXPECT_TRUE(Plan.ValidateFirst && Plan.ScrollPixels && !Plan.SystemInvalidates);
  TQuickRegion Want(TRect{0, 0, 100, 10});
  Want.Unite(TRect{20, 40, 40, 50});  // moved and cut to Rect
  TQuickRegion Extra = Plan.Invalidate, Missing = Want;
  Extra.Subtract(Want);
  Missing.Subtract(Plan.Invalidate);
  EXPECT_TRUE(Extra.IsEmpty());
  EXPECT_TRUE(Missing.IsEmpty());

  // All of it pending already: nothing moves, nothing more is invalidated.
  Plan = PlanScrollRect(Rect, TQuickRegion(TRect{-5, -5, 200, 60}), 0, 10, sqrRespectUpdate);
  EXPECT_FALSE(Plan.ScrollPixels || Plan.ValidateFirst);
  EXPECT_TRUE(Plan.Invalidate.IsEmpty());

  Plan = PlanScrollRect(Rect, Pending, 5, 0, sqrInvalidateOnly | sqrWholeRect);
  EXPECT_FALSE(Plan.ScrollPixels);
  EXPECT_TRUE(Plan.Invalidate.EqualsRect(Rect));

  Plan = PlanScrollRect(Rect, Pending, 5, 0, 0);
  EXPECT_TRUE(Plan.ScrollPixels && Plan.SystemInvalidates && Plan.Invalidate.IsEmpty());
}

}  // namespace
