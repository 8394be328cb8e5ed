// WAV files for the host: reads 16-bit and 24-bit integer PCM and 32-bit float PCM (plain or
// WAVE_FORMAT_EXTENSIBLE headers, one or two channels, any rate) and writes the same formats.
// Samples are floats, nominal range -1 to 1: integer PCM is scaled by 1/32768 or 1/8388608 on
// reading, and by the same factor (rounded to nearest, ties to even, clamped) on writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vpwav {

enum class SampleFormat { Int16, Int24, Float32 };

struct WavAudio {
  uint32_t SampleRate = 44100;
  uint16_t Channels = 2;       // 1 or 2
  SampleFormat Format = SampleFormat::Float32;  // what the file held (reading) or will hold (writing)
  std::vector<float> Samples;  // interleaved, Channels samples per frame

  size_t FrameCount() const { return Channels ? Samples.size() / Channels : 0; }
};

// The largest file the reader accepts; anything bigger is refused before it is read.
constexpr uint64_t kMaxWavFileBytes = 256ull << 20;

// Where the samples of a file image are, as ParseWav finds them, without decoding them.
struct WavLayout {
  uint32_t SampleRate = 0;
  uint16_t Channels = 0;  // 1 or 2
  SampleFormat Format = SampleFormat::Float32;
  const uint8_t* Samples = nullptr;  // inside the image
  uint64_t Frames = 0;
};

// Checks the image as ParseWav does (same errors) and locates its samples.
bool LocateWav(const uint8_t* data, size_t size, WavLayout& out, std::string& error);

// Frames [first, first + count) of a located image as interleaved stereo floats (mono is
// duplicated onto both channels), scaled as ParseWav scales them.
void DecodeStereo(const WavLayout& layout, uint64_t first, size_t count, float* stereo);

// Parses a whole file image. On failure returns false and sets `error` to one short sentence
// (lower case, no trailing full stop), and leaves `out` unspecified.
bool ParseWav(const uint8_t* data, size_t size, WavAudio& out, std::string& error);

// Reads and parses a file (path in UTF-8 on every platform; the Win32 build opens it as UTF-16).
bool ReadWavFile(const std::string& path, WavAudio& out, std::string& error);

// Builds the file image of `audio` in `audio.Format`. Channels must be 1 or 2. Fails (with
// `error` set) when the audio does not fit the 32-bit sizes of a RIFF file.
bool EncodeWav(const WavAudio& audio, std::vector<uint8_t>& image, std::string& error);

// The bytes of a file of `frames` frames before its samples (the RIFF size already counts the
// samples and the pad byte that follows an odd number of sample bytes). Same checks as EncodeWav.
bool EncodeWavHeader(uint32_t sampleRate, uint16_t channels, SampleFormat format, uint64_t frames,
                     std::vector<uint8_t>& header, std::string& error);

// `count` samples in `format`, little-endian, at `out` (count * BytesPerSample(format) bytes),
// rounded and clamped as EncodeWav does.
void EncodeSamples(const float* samples, size_t count, SampleFormat format, uint8_t* out);
int BytesPerSample(SampleFormat format);

// Writes the image to `path`; returns false with `error` set when the file cannot be written.
bool WriteWavFile(const std::string& path, const WavAudio& audio, std::string& error);

// Interleaved stereo frames of `audio`: a mono file is duplicated onto both channels.
std::vector<float> ToStereo(const WavAudio& audio);

}  // namespace vpwav
