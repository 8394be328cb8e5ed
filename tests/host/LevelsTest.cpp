// Level report of a rendered file: peak, RMS and dBFS per channel, locale-free numbers.
#include "Levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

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

// A long render measures its output piece by piece, both channels in one pass: whatever the
// pieces (lengths that leave the four running sums out of step, lengths below one group of four,
// a NaN in a vector group or in a tail), the levels equal one measure of the whole.
TEST(Levels, PiecesAndStereoPassesEqualOneMeasureOfTheWhole) {
  std::vector<float> frames(2 * 1003);
  uint32_t seed = 7;
  for (float& s : frames) {
    seed = seed * 1664525u + 1013904223u;
    s = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23) * 1.7f;
  }
  const struct {
    const char* Name;
    std::vector<size_t> Pieces;
    size_t NanFrame;  // SIZE_MAX: none
  } cases[] = {
      {"whole", {1003}, SIZE_MAX},
      {"odd pieces", {3, 1, 2, 517, 5, 475}, SIZE_MAX},
      {"tiny pieces", {1, 1, 1, 1, 1, 998}, SIZE_MAX},
      {"NaN in a vector group", {10, 993}, 40},
      {"NaN in a tail", {1002, 1}, 1002},
  };
  for (const auto& c : cases) {
    std::vector<float> audio = frames;
    if (c.NanFrame != SIZE_MAX) audio[2 * c.NanFrame + 1] = NAN;
    vphost::LevelMeter left, right;
    size_t at = 0;
    for (size_t n : c.Pieces) {
      vphost::LevelMeter::AddStereo(audio.data() + 2 * at, n, left, right);
      at += n;
    }
    ASSERT_EQ(at, frames.size() / 2) << c.Name;
    const vphost::ChannelLevel wholeLevels[2] = {vphost::MeasureChannel(audio.data(), at, 2, 0),
                                                 vphost::MeasureChannel(audio.data(), at, 2, 1)};
    const vphost::ChannelLevel pieceLevels[2] = {left.Result(), right.Result()};
    for (int ch = 0; ch < 2; ++ch) {
      const bool nan = c.NanFrame != SIZE_MAX && ch == 1;
      EXPECT_EQ(std::isnan(pieceLevels[ch].Peak), nan) << c.Name;
      if (nan) continue;
      EXPECT_EQ(pieceLevels[ch].Peak, wholeLevels[ch].Peak) << c.Name << " channel " << ch;
      EXPECT_EQ(pieceLevels[ch].Rms, wholeLevels[ch].Rms) << c.Name << " channel " << ch;
    }
  }
  // The largest magnitude of the left channel is a negative sample.
  std::vector<float> audio = {0.5f, 0.0f, -0.75f, 0.0f, 0.25f, 0.0f, 0.125f, 0.0f, 0.0f, 0.0f};
  vphost::LevelMeter left, right;
  vphost::LevelMeter::AddStereo(audio.data(), 5, left, right);
  EXPECT_EQ(left.Result().Peak, 0.75);
  EXPECT_EQ(right.Result().Peak, 0.0);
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
