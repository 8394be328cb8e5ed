// The host's stereo test signal: a logarithmic sine sweep on both channels (1 s), then a sine on
// the left channel only (0.5 s), then on the right channel only (0.5 s), all at -6 dBFS, as
// 32-bit float samples. Each section fades in and out over 5 ms so that its edges do not click.
#pragma once

#include <cstdint>

#include "WavFile.h"

namespace vphost {

constexpr double kTestSignalDbfs = -6.0;
constexpr uint32_t kMaxTestSignalRate = 1000000;

// `sampleRate` from 1 to kMaxTestSignalRate.
vpwav::WavAudio MakeTestSignal(uint32_t sampleRate);

}  // namespace vphost
