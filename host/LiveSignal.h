// The signal that `poisehost editor` renders while the editor is shown, block after block: the
// stereo test signal looped, a 0 dB sine (a quarter of the period lands on the crest, so every
// block's peak is exactly 1.0), or silence. Portable; the render thread owns one.
#pragma once

#include <cstdint>
#include <vector>

#include "EditorScript.h"

namespace vphost {

class LiveSignal {
 public:
  explicit LiveSignal(uint32_t sampleRate);

  // The next `frames` stereo frames of `kind`. Switching kind starts the new signal at its start.
  void Fill(SignalKind kind, float* stereo, size_t frames);

  // Frames of one period of the 0 dB sine.
  static constexpr size_t kSinePeriod = 64;

 private:
  std::vector<float> testSignal_;  // interleaved stereo
  size_t position_ = 0;
  SignalKind current_ = SignalKind::TestSignal;
};

}  // namespace vphost
