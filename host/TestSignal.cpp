/*
 * Builds the signal in memory as interleaved stereo frames, one section after another, each sample
 * being amplitude times fade gain times a sine. Frequencies and section lengths derive from the
 * sample rate, so low rates work too.
 */
#include "TestSignal.h"

#include <algorithm>
#include <cmath>

namespace vphost {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Raised-cosine gain of frame i of a section of n frames, with fades of `fade` frames.
double FadeGain(size_t i, size_t n, size_t fade) {
  // Distance to the nearer end of the section; i must be below n.
  size_t edge = std::min(i, n - 1 - i);
  // Below 200 Hz the fade rounds to 0 frames, which would divide by zero.
  if (fade == 0 || edge >= fade) return 1.0;
  return 0.5 - 0.5 * std::cos(kPi * double(edge) / double(fade));
}

}  // namespace

vpwav::WavAudio MakeTestSignal(uint32_t sampleRate) {
  const double rate = sampleRate;
  const double amplitude = std::pow(10.0, kTestSignalDbfs / 20.0);
  const size_t sweepFrames = sampleRate;
  const size_t sideFrames = sampleRate / 2;
  const size_t fade = size_t(rate * 0.005);
  // The sweep stays below the Nyquist frequency at any rate.
  const double f1 = std::min(20000.0, 0.45 * rate);
  // Keeps the sweep rising at low rates: at 100 Hz it runs from 11.25 to 45 Hz.
  const double f0 = std::min(20.0, f1 / 4.0);
  const double tone = std::min(1000.0, 0.25 * rate);

  vpwav::WavAudio audio;
  audio.SampleRate = sampleRate;
  audio.Channels = 2;
  audio.Format = vpwav::SampleFormat::Float32;
  audio.Samples.reserve((sweepFrames + 2 * sideFrames) * 2);

  const double duration = double(sweepFrames) / rate;
  const double k = std::log(f1 / f0);
  for (size_t i = 0; i < sweepFrames; ++i) {
    double t = double(i) / rate;
    // Integral of a frequency growing exponentially from f0 to f1.
    double phase = 2.0 * kPi * f0 * duration / k * (std::exp(t / duration * k) - 1.0);
    float s = float(amplitude * FadeGain(i, sweepFrames, fade) * std::sin(phase));
    audio.Samples.push_back(s);
    audio.Samples.push_back(s);
  }
  for (int side = 0; side < 2; ++side) {
    for (size_t i = 0; i < sideFrames; ++i) {
      float s = float(amplitude * FadeGain(i, sideFrames, fade) * std::sin(2.0 * kPi * tone * double(i) / rate));
      audio.Samples.push_back(side == 0 ? s : 0.0f);
      audio.Samples.push_back(side == 0 ? 0.0f : s);
    }
  }
  return audio;
}

}  // namespace vphost
