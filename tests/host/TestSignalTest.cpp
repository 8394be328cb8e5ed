// The host's test signal: its three sections, their levels and channel placement.
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Levels.h"

namespace {

// Builds the signal at several sample rates and measures each section by its frame range and
// channel, so the expectations scale with the rate. Frame offsets are doubled wherever they index
// samples, because the two channels are interleaved.
struct Section {
  size_t First, Frames;
};

TEST(TestSignal, SweepThenLeftOnlyThenRightOnlyAtMinusSixDbfs) {
  for (uint32_t rate : {44100u, 8000u, 96000u}) {
    vpwav::WavAudio s = vphost::MakeTestSignal(rate);
    ASSERT_EQ(s.Channels, 2);
    EXPECT_EQ(s.SampleRate, rate);
    EXPECT_EQ(s.Format, vpwav::SampleFormat::Float32);
    ASSERT_EQ(s.FrameCount(), size_t(rate) + 2 * (rate / 2));
    const Section sweep{0, rate}, left{rate, rate / 2}, right{rate + rate / 2, rate / 2};
    // -6 dBFS as a linear peak: 10^(-0.3) is about 0.501.
    const double amplitude = std::pow(10.0, -6.0 / 20.0);
    auto level = [&](Section sec, int channel) {
      return vphost::MeasureChannel(s.Samples.data() + sec.First * 2, sec.Frames, 2, channel);
    };
    for (int c = 0; c < 2; ++c) {
      EXPECT_NEAR(level(sweep, c).Peak, amplitude, 1e-3) << rate;
      // A sine's RMS is its peak divided by the square root of 2, here about 0.354.
      EXPECT_NEAR(level(sweep, c).Rms, amplitude / std::sqrt(2.0), 0.02) << rate;
    }
    EXPECT_NEAR(level(left, 0).Peak, amplitude, 1e-3);
    EXPECT_EQ(level(left, 1).Peak, 0.0);
    EXPECT_EQ(level(right, 0).Peak, 0.0);
    EXPECT_NEAR(level(right, 1).Peak, amplitude, 1e-3);
    // Both channels of the sweep are the same signal, and every section starts from silence.
    for (size_t i = 0; i < rate; ++i) ASSERT_EQ(s.Samples[2 * i], s.Samples[2 * i + 1]);
    EXPECT_EQ(s.Samples[2 * left.First], 0.0f);
    EXPECT_EQ(s.Samples[2 * right.First + 1], 0.0f);
  }
}

TEST(TestSignal, TinyRatesStayFinite) {
  vpwav::WavAudio s = vphost::MakeTestSignal(1);
  // Half of rate 1 is 0 in integer division, so only the single sweep frame remains.
  EXPECT_EQ(s.FrameCount(), 1u);
  for (float v : vphost::MakeTestSignal(50).Samples) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
