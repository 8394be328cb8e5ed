// RIFF/WAVE reading and writing. Every read is bounded by the file image, chunk sizes are
// checked in 64-bit arithmetic, and unknown chunks are skipped with their odd-size pad byte.
#include "WavFile.h"

#include <cmath>
#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vpwav {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The tail shared by the KSDATAFORMAT_SUBTYPE GUIDs; the first two bytes carry the format code.
constexpr uint8_t kSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

struct FormatChunk {
  uint16_t Code = 0;  // after resolving the extensible sub-format
  uint16_t Channels = 0;
  uint32_t SampleRate = 0;
  uint16_t BlockAlign = 0;
  uint16_t BitsPerSample = 0;
};

bool ParseFormat(const uint8_t* p, uint64_t size, FormatChunk& fmt, std::string& error) {
  if (size < 16) {
    error = "format chunk is too short";
    return false;
  }
  fmt.Code = Le16(p);
  fmt.Channels = Le16(p + 2);
  fmt.SampleRate = Le32(p + 4);
  fmt.BlockAlign = Le16(p + 12);
  fmt.BitsPerSample = Le16(p + 14);
  if (fmt.Code == kFormatExtensible) {
    // cbSize (2), valid bits (2), channel mask (4), sub-format GUID (16).
    if (size < 40 || Le16(p + 16) < 22) {
      error = "extensible format chunk is too short";
      return false;
    }
    const uint8_t* guid = p + 24;
    if (std::memcmp(guid + 2, kSubformatTail, sizeof kSubformatTail) != 0) {
      error = "unsupported extensible sub-format";
      return false;
    }
    uint16_t validBits = Le16(p + 18);
    if (validBits > fmt.BitsPerSample) {
      error = "extensible header claims more valid bits than the sample holds";
      return false;
    }
    fmt.Code = Le16(guid);
  }
  return true;
}

bool CheckFormat(const FormatChunk& fmt, SampleFormat& sampleFormat, std::string& error) {
  if (fmt.Channels == 0) {
    error = "the file has zero channels";
    return false;
  }
  if (fmt.Channels > 2) {
    error = "the file has " + std::to_string(fmt.Channels) + " channels; only mono and stereo are supported";
    return false;
  }
  if (fmt.SampleRate == 0 || fmt.SampleRate > uint32_t(INT32_MAX)) {
    error = "the sample rate " + std::to_string(fmt.SampleRate) + " is out of range";
    return false;
  }
  if (fmt.Code == kFormatPcm && fmt.BitsPerSample == 16) {
    sampleFormat = SampleFormat::Int16;
  } else if (fmt.Code == kFormatPcm && fmt.BitsPerSample == 24) {
    sampleFormat = SampleFormat::Int24;
  } else if (fmt.Code == kFormatFloat && fmt.BitsPerSample == 32) {
    sampleFormat = SampleFormat::Float32;
  } else {
    error = "unsupported sample format (code " + std::to_string(fmt.Code) + ", " +
            std::to_string(fmt.BitsPerSample) + " bits); 16-bit, 24-bit and 32-bit float PCM are supported";
    return false;
  }
  if (fmt.BlockAlign != fmt.Channels * (fmt.BitsPerSample / 8)) {
    error = "the block alignment does not match the channels and sample size";
    return false;
  }
  return true;
}

void DecodeSamples(const uint8_t* p, size_t count, SampleFormat format, float* out) {
  switch (format) {
    case SampleFormat::Int16:
      for (size_t i = 0; i < count; ++i, p += 2) out[i] = float(int16_t(Le16(p))) * (1.0f / 32768.0f);
      break;
    case SampleFormat::Int24:
      for (size_t i = 0; i < count; ++i, p += 3) {
        int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        out[i] = float(v) * (1.0f / 8388608.0f);
      }
      break;
    case SampleFormat::Float32:
      for (size_t i = 0; i < count; ++i, p += 4) {
        uint32_t bits = Le32(p);
        std::memcpy(&out[i], &bits, 4);
      }
      break;
  }
}

int BytesPerSampleOf(SampleFormat format) {
  switch (format) {
    case SampleFormat::Int16: return 2;
    case SampleFormat::Int24: return 3;
    case SampleFormat::Float32: return 4;
  }
  return 4;
}

// Rounds to the nearest integer (ties to even) and clamps into [lo, hi]; NaN becomes 0.
// Round to nearest, ties to even (the default rounding mode, as nearbyint) by adding and taking
// away 1.5 * 2^52, exact for |v| < 2^51. The 32-bit runtime's nearbyint saves and restores the
// floating-point environment on every call, which made writing a long file take seconds.
double RoundHalfEven(double v) {
  constexpr double kShift = 6755399441055744.0;
  return (v + kShift) - kShift;
}

int32_t QuantiseSample(float sample, double scale, int32_t lo, int32_t hi) {
  if (std::isnan(sample)) return 0;
  const double scaled = double(sample) * scale;
  if (scaled <= lo) return lo;
  if (scaled >= hi) return hi;
  return int32_t(RoundHalfEven(scaled));
}

// QuantiseSample(sample, 32768, -32768, 32767) in single precision, free of branches so that the
// compiler can vectorise the loop: the scaling by 2^15 is exact, and adding and taking away
// 1.5 * 2^23 rounds half to even every value of magnitude up to 2^22.
inline int32_t QuantiseSample16(float sample) {
  constexpr float kShift = 12582912.0f;
  float v = sample * 32768.0f;
  v = v < -32768.0f ? -32768.0f : v;
  v = v > 32767.0f ? 32767.0f : v;
  v = (v + kShift) - kShift;
  return sample != sample ? 0 : int32_t(v);
}

void EncodeSamplesTo(const float* samples, size_t count, SampleFormat format, uint8_t* p) {
  switch (format) {
    case SampleFormat::Int16: {
      size_t i = 0;
#if defined(__SSE2__)
      // Eight samples a step: the clamp to the 16-bit range in float, the conversion rounds half to
      // even in the default rounding mode, NaN lanes become 0; the pack cannot saturate any more.
      const __m128 scale = _mm_set1_ps(32768.0f), lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
      for (; i + 8 <= count; i += 8, p += 16) {
        __m128i halves[2];
        for (int h = 0; h < 2; ++h) {
          const __m128 x = _mm_loadu_ps(samples + i + 4 * h);
          const __m128 clamped = _mm_min_ps(_mm_max_ps(_mm_mul_ps(x, scale), lo), hi);
          halves[h] = _mm_andnot_si128(_mm_castps_si128(_mm_cmpunord_ps(x, x)), _mm_cvtps_epi32(clamped));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(halves[0], halves[1]));
      }
#endif
      for (; i < count; ++i, p += 2) {
        const uint16_t v = uint16_t(QuantiseSample16(samples[i]));
        if constexpr (std::endian::native == std::endian::little) {
          std::memcpy(p, &v, 2);
        } else {
          p[0] = uint8_t(v);
          p[1] = uint8_t(v >> 8);
        }
      }
      break;
    }
    case SampleFormat::Int24:
      for (size_t i = 0; i < count; ++i, p += 3) {
        const uint32_t v = uint32_t(QuantiseSample(samples[i], 8388608.0, -8388608, 8388607));
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
      }
      break;
    case SampleFormat::Float32:
      if constexpr (std::endian::native == std::endian::little) {
        if (count > 0) std::memcpy(p, samples, count * 4);  // an empty file has no sample pointer
        break;
      }
      for (size_t i = 0; i < count; ++i, p += 4) {
        uint32_t bits;
        std::memcpy(&bits, &samples[i], 4);
        p[0] = uint8_t(bits);
        p[1] = uint8_t(bits >> 8);
        p[2] = uint8_t(bits >> 16);
        p[3] = uint8_t(bits >> 24);
      }
      break;
  }
}

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

}  // namespace

int BytesPerSample(SampleFormat format) { return BytesPerSampleOf(format); }

void EncodeSamples(const float* samples, size_t count, SampleFormat format, uint8_t* out) {
  EncodeSamplesTo(samples, count, format, out);
}

bool LocateWav(const uint8_t* data, size_t size, WavLayout& out, std::string& error) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  if (uint64_t(size) > kMaxWavFileBytes) {
    error = "the file is too large";
    return false;
  }
  // The RIFF size bounds the chunk walk where it is smaller than the file; trailing bytes after
  // it are not part of the form.
  uint64_t end = std::min<uint64_t>(size, uint64_t(Le32(data + 4)) + 8);
  uint64_t pos = 12;
  FormatChunk fmt;
  bool haveFormat = false;
  const uint8_t* samples = nullptr;
  uint64_t sampleBytes = 0;
  bool haveData = false;
  while (pos + 8 <= end) {
    const uint8_t* header = data + pos;
    uint64_t chunkSize = Le32(header + 4);
    uint64_t body = pos + 8;
    bool isData = std::memcmp(header, "data", 4) == 0;
    if (body + chunkSize > end) {
      error = isData ? "the data chunk is larger than the file" : "a chunk runs past the end of the file";
      return false;
    }
    if (std::memcmp(header, "fmt ", 4) == 0) {
      if (haveFormat) {
        error = "the file has two format chunks";
        return false;
      }
      if (!ParseFormat(data + body, chunkSize, fmt, error)) return false;
      haveFormat = true;
    } else if (isData && !haveData) {
      samples = data + body;
      sampleBytes = chunkSize;
      haveData = true;
    }
    pos = body + chunkSize + (chunkSize & 1);
  }
  if (!haveFormat) {
    error = "the file has no format chunk";
    return false;
  }
  if (!haveData) {
    error = "the file has no data chunk";
    return false;
  }
  SampleFormat format;
  if (!CheckFormat(fmt, format, error)) return false;
  out.SampleRate = fmt.SampleRate;
  out.Channels = fmt.Channels;
  out.Format = format;
  out.Samples = samples;
  // A trailing partial frame is not audio; it is dropped.
  out.Frames = sampleBytes / fmt.BlockAlign;
  return true;
}

bool ParseWav(const uint8_t* data, size_t size, WavAudio& out, std::string& error) {
  WavLayout layout;
  if (!LocateWav(data, size, layout, error)) return false;
  const uint64_t count = layout.Frames * layout.Channels;
  out.SampleRate = layout.SampleRate;
  out.Channels = layout.Channels;
  out.Format = layout.Format;
  out.Samples.assign(size_t(count), 0.0f);
  DecodeSamples(layout.Samples, size_t(count), layout.Format, out.Samples.data());
  return true;
}

void DecodeStereo(const WavLayout& layout, uint64_t first, size_t count, float* stereo) {
  const size_t sampleBytes = size_t(BytesPerSample(layout.Format));
  const uint8_t* from = layout.Samples + size_t(first) * layout.Channels * sampleBytes;
  if (layout.Channels == 2) {
    DecodeSamples(from, count * 2, layout.Format, stereo);
    return;
  }
  // Mono: decoded into the upper half, then spread from the front (each read is ahead of its write).
  float* mono = stereo + count;
  DecodeSamples(from, count, layout.Format, mono);
  for (size_t i = 0; i < count; ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
}

bool ReadWavFile(const std::string& path, WavAudio& out, std::string& error) {
  std::filesystem::path fsPath(std::u8string(path.begin(), path.end()));
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(fsPath, ec);
  if (ec) {
    error = "cannot open " + path;
    return false;
  }
  if (size > kMaxWavFileBytes) {
    error = path + " is too large";
    return false;
  }
  std::ifstream in(fsPath, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
    error = "cannot read " + path;
    return false;
  }
  if (!ParseWav(bytes.data(), bytes.size(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool EncodeWavHeader(uint32_t sampleRate, uint16_t channels, SampleFormat format, uint64_t frameCount,
                     std::vector<uint8_t>& b, std::string& error) {
  const int bytesPerSample = BytesPerSample(format);
  const bool isFloat = format == SampleFormat::Float32;
  if (channels < 1 || channels > 2) {
    error = "only mono and stereo files can be written";
    return false;
  }
  const uint64_t dataBytes64 = frameCount * channels * uint64_t(bytesPerSample);
  if (dataBytes64 > 0xFFFFFF00u) {
    error = "the audio is too long for a WAV file";
    return false;
  }
  const uint32_t frames = uint32_t(frameCount);
  const uint32_t dataBytes = uint32_t(dataBytes64);
  b.clear();
  b.reserve(64);
  PutTag(b, "RIFF");
  Put32(b, 0);  // patched below
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, isFloat ? 18 : 16);
  Put16(b, isFloat ? kFormatFloat : kFormatPcm);
  Put16(b, channels);
  Put32(b, sampleRate);
  Put32(b, sampleRate * channels * uint32_t(bytesPerSample));
  Put16(b, uint16_t(channels * bytesPerSample));
  Put16(b, uint16_t(bytesPerSample * 8));
  if (isFloat) {
    Put16(b, 0);  // cbSize
    PutTag(b, "fact");
    Put32(b, 4);
    Put32(b, frames);
  }
  PutTag(b, "data");
  Put32(b, dataBytes);
  // The RIFF size counts everything after its own field: this header, the samples, the pad byte.
  const uint32_t riffSize = uint32_t(b.size() - 8) + dataBytes + (dataBytes & 1);
  for (int i = 0; i < 4; ++i) b[4 + i] = uint8_t(riffSize >> (8 * i));
  return true;
}

bool EncodeWav(const WavAudio& audio, std::vector<uint8_t>& b, std::string& error) {
  if (!EncodeWavHeader(audio.SampleRate, audio.Channels, audio.Format, audio.FrameCount(), b, error)) return false;
  // The samples go straight into the sized image: one pass, no per-byte growth checks.
  const size_t count = audio.FrameCount() * audio.Channels;
  const size_t dataBytes = count * size_t(BytesPerSample(audio.Format));
  const size_t header = b.size();
  b.resize(header + dataBytes + (dataBytes & 1), 0);
  EncodeSamples(audio.Samples.data(), count, audio.Format, b.data() + header);
  return true;
}

bool WriteWavFile(const std::string& path, const WavAudio& audio, std::string& error) {
  std::vector<uint8_t> image;
  if (!EncodeWav(audio, image, error)) return false;
  std::filesystem::path fsPath(std::u8string(path.begin(), path.end()));
  std::ofstream out(fsPath, std::ios::binary | std::ios::trunc);
  if (!out || !out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size())) || !out.flush()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

std::vector<float> ToStereo(const WavAudio& audio) {
  if (audio.Channels == 2) return audio.Samples;
  std::vector<float> stereo(audio.Samples.size() * 2);
  for (size_t i = 0; i < audio.Samples.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = audio.Samples[i];
  return stereo;
}

}  // namespace vpwav
