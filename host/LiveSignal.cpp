/*
 * Serves consecutive blocks from a test signal built once at construction, a computed sine, or
 * zeros; one running position links the calls.
 */
#include "LiveSignal.h"

#include <cmath>

#include "TestSignal.h"

namespace vphost {

LiveSignal::LiveSignal(uint32_t sampleRate) : testSignal_(MakeTestSignal(sampleRate).Samples) {}

void LiveSignal::Fill(SignalKind kind, float* stereo, size_t frames) {
  if (kind != current_) {
    current_ = kind;
    position_ = 0;
  }
  constexpr double kTwoPi = 6.283185307179586;
  // Zero for an empty signal; the check below then skips the modulo and leaves silence.
  const size_t testFrames = testSignal_.size() / 2;
  for (size_t f = 0; f < frames; ++f) {
    float left = 0, right = 0;
    if (kind == SignalKind::Sine) {
      // Frame 16 of 64 gives sin(pi/2), the crest.
      left = right = float(std::sin(kTwoPi * double(position_ % kSinePeriod) / double(kSinePeriod)));
    } else if (kind == SignalKind::TestSignal && testFrames) {
      left = testSignal_[2 * (position_ % testFrames)];
      right = testSignal_[2 * (position_ % testFrames) + 1];
    }
    stereo[2 * f] = left;
    stereo[2 * f + 1] = right;
    ++position_;
  }
}

}  // namespace vphost
