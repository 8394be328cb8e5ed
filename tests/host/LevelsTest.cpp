// Level report of a rendered file: peak, RMS and dBFS per channel, locale-free numbers.
#include "Levels.h"

#include <gtest/gtest.h>

#include <cmath>

#include "NumberText.h"

namespace {

TEST(Levels, PeakAndRmsPerChannel) {
  // Left: a full-scale square wave; right: silence.
  const std::vector<float> frames = {1.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f};
  vphost::ChannelLevel left = vphost::MeasureChannel(frames.data(), 4, 2, 0);
  vphost::ChannelLevel right = vphost::MeasureChannel(frames.data(), 4, 2, 1);
  EXPECT_DOUBLE_EQ(left.Peak, 1.0);
  EXPECT_DOUBLE_EQ(left.Rms, 1.0);
  EXPECT_EQ(right.Peak, 0.0);
  EXPECT_EQ(vphost::FormatLevelLine(0, 2, left), "left: peak 1.00000 (0.00 dBFS), rms 1.00000 (0.00 dBFS)");
  EXPECT_EQ(vphost::FormatLevelLine(1, 2, right), "right: peak 0.00000 (-inf dBFS), rms 0.00000 (-inf dBFS)");
}

TEST(Levels, HalfScaleIsMinusSixDbAndNanIsReported) {
  const std::vector<float> half = {0.5f, -0.5f};
  vphost::ChannelLevel level = vphost::MeasureChannel(half.data(), 2, 1, 0);
  EXPECT_EQ(vphost::FormatLevelLine(0, 1, level), "mono: peak 0.50000 (-6.02 dBFS), rms 0.50000 (-6.02 dBFS)");
  const std::vector<float> broken = {0.5f, NAN, 0.25f};
  level = vphost::MeasureChannel(broken.data(), 3, 1, 0);
  EXPECT_TRUE(std::isnan(level.Peak));
  EXPECT_EQ(vphost::FormatLevelLine(0, 1, level), "mono: peak nan (nan dBFS), rms nan (nan dBFS)");
  EXPECT_EQ(vphost::MeasureChannel(half.data(), 0, 1, 0).Rms, 0.0);
}

TEST(NumberText, FormatsAndParsesWithoutLocale) {
  EXPECT_EQ(vphost::FormatFixed(-3.0103, 2), "-3.01");
  EXPECT_EQ(vphost::FormatFixed(-0.0001, 2), "0.00");
  EXPECT_EQ(vphost::FormatFixed(0.70711, 5), "0.70711");
  EXPECT_EQ(vphost::FormatFixed(-INFINITY, 2), "-inf");
  EXPECT_EQ(vphost::FormatHex32(0x00400000), "0x00400000");
  const struct {
    const char* Text;
    std::optional<int32_t> Value;
  } cases[] = {{"0", 0},          {"-128", -128},          {"+256", 256},    {"2147483647", INT32_MAX},
               {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt},
               {"1.5", std::nullopt},      {" 1", std::nullopt},          {"1 ", std::nullopt}, {"++1", std::nullopt},
               {"+-1", std::nullopt},      {"0x10", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(vphost::ParseInt32(c.Text), c.Value) << c.Text;
}

}  // namespace
