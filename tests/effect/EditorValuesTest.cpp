// The editor's value texts and meter numbers: the stated texts, the meter scale of the stored
// layout, block peaks fed to the meter and the meter's timing from the refresh interval.
#include "EditorValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using editor::TMeterScale;

TEST(EditorValuesTest, VolumeAndBalanceTexts) {
  const struct {
    int32_t Volume;
    const char* Text;
  } Volumes[] = {{0, "-INFdB  0.00"}, {128, "-12.7dB  0.23"}, {256, "0.0dB  1.00"}, {320, "5.6dB  1.90"}};
  for (const auto& Case : Volumes) EXPECT_EQ(editor::VolumeText(Case.Volume), Case.Text) << Case.Volume;

  const struct {
    int32_t Balance;
    const char* Text;
  } Balances[] = {{-128, "100% left"}, {-64, "50% left"}, {0, "Centered"}, {1, "1% right"}, {128, "100% right"}};
  for (const auto& Case : Balances) EXPECT_EQ(editor::BalanceText(Case.Balance), Case.Text) << Case.Balance;
}

TEST(EditorValuesTest, MeterScaleOfTheStoredLayout) {
  const TMeterScale Scale = editor::MeterScaleOf(118, 3);
  EXPECT_FLOAT_EQ(Scale.DbPixels, 2.7857143f);
  EXPECT_EQ(Scale.ScaleHeight, 112);
  EXPECT_EQ(Scale.ZeroDbPixels, 95);
  EXPECT_EQ(Scale.Minus6Row, 33);
  EXPECT_EQ(Scale.ZeroDbValue, 55588);

  // Twice the pixels: the margin scales with the display, and nothing divides by a zero height.
  const TMeterScale Double = editor::MeterScaleOf(236, 6);
  EXPECT_EQ(Double.ScaleHeight, 224);
  EXPECT_EQ(editor::MeterScaleOf(6, 3).ZeroDbValue, 0);
}

TEST(EditorValuesTest, BlockPeaksFedToTheMeter) {
  const TMeterScale Scale = editor::MeterScaleOf(118, 3);
  const float Infinity = std::numeric_limits<float>::infinity();
  const struct {
    float Peak;
    int32_t Value;
  } Cases[] = {{1.0f, 55588}, {0.5f, 45774}, {0.25f, 35960}, {0.0f, 0}, {-1.0f, 0}, {std::nanf(""), 0},
               {-Infinity, 0}};
  for (const auto& Case : Cases) EXPECT_EQ(editor::MeterValueOfPeak(Case.Peak, Scale), Case.Value) << Case.Peak;
  // An infinite peak is the largest finite one: high on the scale, never a wrapped or undefined value.
  const int32_t Loudest = editor::MeterValueOfPeak(Infinity, Scale);
  EXPECT_EQ(Loudest, editor::MeterValueOfPeak(std::numeric_limits<float>::max(), Scale));
  EXPECT_GT(Loudest, 55588);
}

TEST(EditorValuesTest, MeterTimingFromTheRefreshInterval) {
  editor::TMeterTiming Timing;
  ASSERT_TRUE(editor::MeterTimingOf(16, 65536, Timing));
  EXPECT_EQ(Timing.DecaySpeed, 2097);  // 65536 x 2 / 1000 x 16 = 2097.152
  EXPECT_EQ(Timing.HoldDuration, 125);
  ASSERT_TRUE(editor::MeterTimingOf(80, 65536, Timing));
  EXPECT_EQ(Timing.HoldDuration, 25);
  ASSERT_TRUE(editor::MeterTimingOf(std::numeric_limits<int32_t>::max(), 65536, Timing));
  EXPECT_EQ(Timing.DecaySpeed, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Timing.HoldDuration, 0);

  editor::TMeterTiming Untouched{7, 9};
  EXPECT_FALSE(editor::MeterTimingOf(0, 65536, Untouched));
  EXPECT_FALSE(editor::MeterTimingOf(-5, 65536, Untouched));
  EXPECT_EQ(Untouched.DecaySpeed, 7);
  EXPECT_EQ(Untouched.HoldDuration, 9);
}

TEST(EditorValuesTest, ScaleMarksRunFromTopToBottom) {
  // Rows grow downwards as the level falls, from +3 dB at the top; 0 dB sits 15 % below the top.
  EXPECT_LT(editor::ScaleMarkRow(-1, 112), editor::ScaleMarkRow(0, 112));
  int32_t Previous = -1;
  for (int32_t Mark = -1; Mark <= 13; ++Mark) {
    const int32_t Row = editor::ScaleMarkRow(Mark, 112);
    EXPECT_GT(Row, Previous) << Mark;
    EXPECT_LE(Row, 112) << Mark;
    Previous = Row;
  }
  EXPECT_EQ(editor::ScaleMarkRow(0, 112), 17);  // 112 - 112 x 0.85 = 16.8
}

}  // namespace
