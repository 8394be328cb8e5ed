// Feeds arbitrary bytes to the host's WAV parser: it must reject or decode every input without
// reading outside it, and a decoded file must hold whole frames of one or two channels.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vpwav::WavAudio audio;
  std::string error;
  if (vpwav::ParseWav(data, size, audio, error)) {
    if (audio.Channels < 1 || audio.Channels > 2 || audio.SampleRate == 0) std::abort();
    if (audio.Samples.size() % audio.Channels != 0) std::abort();
    // Whatever was read can be written again.
    std::vector<uint8_t> image;
    if (!vpwav::EncodeWav(audio, image, error)) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
