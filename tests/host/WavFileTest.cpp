// WAV reading and writing: round trips of every sample format, the extensible header, chunk
// skipping, and the files the reader must refuse.
#include "WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

using vpwav::SampleFormat;
using vpwav::WavAudio;

// Builds RIFF images chunk by chunk, so that each test states only what it changes.
class RiffBuilder {
 public:
  // A negative sizeField writes the body's true size; any other value is written as given while
  // the body stays the same, which makes a chunk that lies about its length. The parameter is 64
  // bits wide so that 0xFFFFFFFF stays distinct from the default -1.
  RiffBuilder& Chunk(const char* tag, const std::vector<uint8_t>& body, int64_t sizeField = -1) {
    // Exactly four characters are copied, so short tags need their trailing space, as in "fmt ".
    bytes_.insert(bytes_.end(), tag, tag + 4);
    Put32(sizeField < 0 ? uint32_t(body.size()) : uint32_t(sizeField));
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    // RIFF chunks start at even offsets. The pad byte is not part of the size field: a body of 3
    // bytes writes size 3 and takes 4 bytes.
    if (body.size() & 1) bytes_.push_back(0);
    return *this;
  }
  // Works on a copy, so the builder keeps its chunks unchanged. The size field counts everything
  // after its own 4 bytes: a 16-byte format chunk and 16 data bytes make 12 + 24 + 24 = 60 bytes,
  // and the field holds 52.
  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> image = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    image.insert(image.end(), bytes_.begin(), bytes_.end());
    uint32_t size = uint32_t(image.size() - 8);
    std::memcpy(&image[4], &size, 4);
    return image;
  }

 private:
  void Put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(v >> (8 * i)));
  }
  std::vector<uint8_t> bytes_;
};

// Packs pairs of value and byte count, low byte first. {0xC00000, 3} becomes 00 00 C0, and bits
// above the width are dropped.
std::vector<uint8_t> Le(std::initializer_list<std::pair<uint32_t, int>> fields) {
  std::vector<uint8_t> out;
  for (auto [value, width] : fields)
    for (int i = 0; i < width; ++i) out.push_back(uint8_t(value >> (8 * i)));
  return out;
}

// The 16-byte format body. Byte rate and block alignment are derived from the arguments, so they
// agree with each other even when a test passes an unsupported format; 24-bit mono gets an
// alignment of 3.
std::vector<uint8_t> Fmt(uint16_t code, uint16_t channels, uint32_t rate, uint16_t bits) {
  uint16_t align = uint16_t(channels * bits / 8);
  return Le({{code, 2}, {channels, 2}, {rate, 4}, {rate * align, 4}, {align, 2}, {bits, 2}});
}

// Extends the 16-byte body to 40 bytes: the code in front becomes 0xFFFE and the real format code
// moves into the sub-format identifier.
std::vector<uint8_t> ExtensibleFmt(uint16_t subformat, uint16_t channels, uint32_t rate, uint16_t bits) {
  std::vector<uint8_t> fmt = Fmt(0xFFFE, channels, rate, bits);
  // 22 is the length of what follows it: 2 bytes of valid bits, 4 of channel mask and 16 of
  // identifier. Mask 3 is front left and right, 4 is front centre. The 2-byte code starts the
  // identifier and the 14 bytes below complete it.
  std::vector<uint8_t> ext = Le({{22, 2}, {bits, 2}, {channels == 2 ? 3u : 4u, 4}, {subformat, 2}});
  const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  fmt.insert(fmt.end(), ext.begin(), ext.end());
  fmt.insert(fmt.end(), tail, tail + 14);
  return fmt;
}

bool Parse(const std::vector<uint8_t>& image, WavAudio& audio, std::string& error) {
  return vpwav::ParseWav(image.data(), image.size(), audio, error);
}

// Goes through memory only, without a file. EXPECT is used because the function returns a value,
// so after a failure the caller compares whatever was decoded.
WavAudio RoundTrip(const WavAudio& audio) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(vpwav::EncodeWav(audio, image, error)) << error;
  WavAudio back;
  EXPECT_TRUE(Parse(image, back, error)) << error;
  return back;
}

// Step lets one test body build values that each format can hold exactly.
struct FormatCase {
  SampleFormat Format;
  uint16_t Channels;
  uint32_t Rate;
  float Step;  // one quantisation step of the format
};

class WavRoundTrip : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WavRoundTrip, KeepsRateChannelsAndExactSamples) {
  const FormatCase c = GetParam();
  WavAudio audio;
  audio.SampleRate = c.Rate;
  audio.Channels = c.Channels;
  audio.Format = c.Format;
  // Values on the format's grid survive exactly, the extremes included.
  for (int i = 0; i < 60; ++i) audio.Samples.push_back(float(i - 30) * 37.0f * c.Step);
  audio.Samples.push_back(-1.0f);
  // The highest value an integer format can hold, 32767 / 32768 for 16 bits; a full 1.0 would be
  // clamped and fail the exact comparison.
  audio.Samples.push_back(1.0f - c.Step);
  WavAudio back = RoundTrip(audio);
  EXPECT_EQ(back.SampleRate, c.Rate);
  EXPECT_EQ(back.Channels, c.Channels);
  EXPECT_EQ(back.Format, c.Format);
  EXPECT_EQ(back.Samples, audio.Samples);
}

// Float32 has no integer grid and stores each sample as it is, so its step only sets the size of
// the test values.
INSTANTIATE_TEST_SUITE_P(Formats, WavRoundTrip,
                         ::testing::Values(FormatCase{SampleFormat::Int16, 2, 44100, 1.0f / 32768},
                                           FormatCase{SampleFormat::Int16, 1, 22050, 1.0f / 32768},
                                           FormatCase{SampleFormat::Int24, 2, 96000, 1.0f / 8388608},
                                           FormatCase{SampleFormat::Int24, 1, 48000, 1.0f / 8388608},
                                           FormatCase{SampleFormat::Float32, 2, 44100, 1e-7f},
                                           FormatCase{SampleFormat::Float32, 1, 8000, 1e-7f}));

TEST(WavWrite, IntegerFormatsRoundAndClamp) {
  const struct {
    SampleFormat Format;
    float Step;
  } formats[] = {{SampleFormat::Int16, 1.0f / 32768}, {SampleFormat::Int24, 1.0f / 8388608}};
  for (const auto& f : formats) {
    WavAudio audio;
    audio.Channels = 1;
    audio.Format = f.Format;
    // 1.5 and 2.5 steps both round to 2 (ties to even); out of range clamps; NaN writes 0.
    audio.Samples = {1.5f * f.Step, 2.5f * f.Step, -1.5f * f.Step, 1.5f, -3.0f, NAN};
    // Read back, the clamped samples show the integers written: for 16 bits 1.5 becomes 32767 and
    // -3.0 becomes -32768.
    EXPECT_EQ(RoundTrip(audio).Samples,
              (std::vector<float>{2 * f.Step, 2 * f.Step, -2 * f.Step, 1.0f - f.Step, -1.0f, 0.0f}));
  }
}

// 16-bit samples are encoded eight at a time with a scalar tail: every lane position of a vector
// and the tail must round half to even, clamp and write NaN as 0 like the plain formula.
TEST(WavWrite, SixteenBitVectorAndTailMatchThePlainRounding) {
  const float step = 1.0f / 32768;
  // Some values sit right at a limit: -1.00002 is about -32768.7 steps and must clamp, and 32767.5
  // steps rounds to the even 32768, which must then clamp to 32767.
  const float values[] = {0.5f * step, 1.5f * step, 2.5f * step, -0.5f * step, -2.5f * step, 0.9999f,
                          1.0f,        -1.0f,       -1.00002f,   4.0f,         INFINITY,     -INFINITY,
                          NAN,         1e-30f,      -0.3f,       0.70711f,     32767.5f * step};
  const size_t count = 8 * 3 + 5;  // three whole vectors and a tail
  std::vector<float> samples(count);
  // 7 and the 17 values have no common factor, so the first 17 samples use each value once, and
  // those that come round again land in another lane.
  for (size_t i = 0; i < count; ++i) samples[i] = values[(i * 7) % std::size(values)];
  std::vector<uint8_t> bytes(count * 2);
  vpwav::EncodeSamples(samples.data(), count, SampleFormat::Int16, bytes.data());
  for (size_t i = 0; i < count; ++i) {
    const float s = samples[i];
    // The reference is computed in double, where multiplying by 32768 is exact and nearbyint does
    // the only rounding, half to even in the default mode. NaN is tested first because clamp would
    // pass it on, and converting it to an integer is undefined.
    const double plain = std::isnan(s) ? 0.0 : std::clamp(std::nearbyint(double(s) * 32768.0), -32768.0, 32767.0);
    // Joins the two little-endian bytes; the cast restores the sign, so 0x8000 becomes -32768.
    const int16_t written = int16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    EXPECT_EQ(written, int16_t(plain)) << "sample " << i << " = " << s;
  }
}

// A file written in pieces (its header, then the samples piece by piece) is the same file as
// the one built at once, also with an odd number of sample bytes (the pad byte); reading it back
// piece by piece gives ParseWav's samples spread to stereo.
TEST(WavWrite, HeaderAndPiecesMakeTheSameFileAndReadBackInPieces) {
  const struct {
    SampleFormat Format;
    uint16_t Channels;
    size_t Frames;
  } cases[] = {{SampleFormat::Int16, 2, 37}, {SampleFormat::Int24, 1, 37}, {SampleFormat::Float32, 2, 5}};
  for (const auto& c : cases) {
    WavAudio audio;
    audio.SampleRate = 22050;
    audio.Channels = c.Channels;
    audio.Format = c.Format;
    // Tenths such as 0.3 fall between integer steps, so both ways of writing must also round
    // alike.
    for (size_t i = 0; i < c.Frames * c.Channels; ++i) audio.Samples.push_back(float(int(i % 19) - 9) / 10.0f);
    std::vector<uint8_t> whole, pieces;
    std::string error;
    ASSERT_TRUE(vpwav::EncodeWav(audio, whole, error)) << error;
    // The header takes the frame count in advance, because it comes before any sample is encoded.
    ASSERT_TRUE(vpwav::EncodeWavHeader(audio.SampleRate, audio.Channels, audio.Format, c.Frames, pieces, error));
    const size_t sampleBytes = size_t(vpwav::BytesPerSample(c.Format));
    // Pieces are counted in samples, not frames. The 74 samples of the first case make seven
    // pieces of 10 and one of 4.
    for (size_t at = 0; at < audio.Samples.size(); at += 10) {
      const size_t n = std::min<size_t>(10, audio.Samples.size() - at);
      std::vector<uint8_t> piece(n * sampleBytes);
      vpwav::EncodeSamples(audio.Samples.data() + at, n, c.Format, piece.data());
      pieces.insert(pieces.end(), piece.begin(), piece.end());
    }
    // 37 mono frames of 3 bytes are 111 bytes, the odd case. EncodeSamples writes only samples, so
    // whoever joins the pieces adds the pad byte.
    if (pieces.size() & 1) pieces.push_back(0);
    EXPECT_EQ(pieces, whole);

    WavAudio parsed;
    ASSERT_TRUE(Parse(whole, parsed, error)) << error;
    vpwav::WavLayout layout;
    ASSERT_TRUE(vpwav::LocateWav(whole.data(), whole.size(), layout, error)) << error;
    ASSERT_EQ(layout.Frames, c.Frames);
    std::vector<float> stereo(2 * c.Frames);
    // The output has two floats per frame whatever the file's channel count, hence the offset 2 *
    // f. 37 frames are read as nine pieces of 4 and one of 1.
    for (size_t f = 0; f < c.Frames; f += 4)
      vpwav::DecodeStereo(layout, f, std::min<size_t>(4, c.Frames - f), stereo.data() + 2 * f);
    EXPECT_EQ(stereo, vpwav::ToStereo(parsed));
  }
}

// A file without frames has no sample storage at all; every format writes just the header.
TEST(WavWrite, EmptyAudioWritesAHeaderOnlyFile) {
  for (SampleFormat format : {SampleFormat::Int16, SampleFormat::Int24, SampleFormat::Float32}) {
    WavAudio audio;
    audio.Format = format;
    WavAudio back = RoundTrip(audio);
    // RoundTrip also expects the reader to accept such a file, so a data chunk of size 0 is valid
    // input.
    EXPECT_EQ(back.FrameCount(), 0u);
    EXPECT_EQ(back.Format, format);
  }
}

// Unlike the integer formats, float is neither clamped nor rounded. 1e-40 is a subnormal number
// and would come back as 0 if it were flushed. NaN is left out because it never equals itself.
TEST(WavWrite, FloatKeepsValuesBeyondFullScale) {
  WavAudio audio;
  audio.Samples = {2.5f, -4.0f, INFINITY, 1e-40f};
  EXPECT_EQ(RoundTrip(audio).Samples, audio.Samples);
}

TEST(WavRead, MonoIsDuplicatedOntoBothChannels) {
  WavAudio mono;
  mono.Channels = 1;
  mono.Samples = {0.25f, -0.5f, 0.75f};
  EXPECT_EQ(vpwav::ToStereo(mono), (std::vector<float>{0.25f, 0.25f, -0.5f, -0.5f, 0.75f, 0.75f}));
  WavAudio stereo;
  stereo.Samples = {0.1f, 0.2f};
  // Audio that already has two channels passes through unchanged.
  EXPECT_EQ(vpwav::ToStereo(stereo), stereo.Samples);
}

TEST(WavRead, ExtensibleHeadersOfEachFormat) {
  struct Case {
    uint16_t Subformat;
    uint16_t Bits;
    std::vector<uint8_t> Data;
    SampleFormat Format;
    std::vector<float> Samples;
  };
  const float half = 0.5f;
  uint32_t halfBits;
  // Takes the bit pattern of 0.5f, so that the 32-bit case can write it as an integer field.
  std::memcpy(&halfBits, &half, 4);
  // Each row stores 0.5 and -0.5: 0x4000 is 16384 of 32768, 0xC000 is -16384 as a signed value,
  // and the 24-bit pair works the same way. For float, setting the top bit flips the sign.
  const Case cases[] = {
      {1, 16, Le({{0x4000, 2}, {0xC000, 2}}), SampleFormat::Int16, {0.5f, -0.5f}},
      {1, 24, Le({{0x400000, 3}, {0xC00000, 3}}), SampleFormat::Int24, {0.5f, -0.5f}},
      {3, 32, Le({{halfBits, 4}, {halfBits | 0x80000000u, 4}}), SampleFormat::Float32, {0.5f, -0.5f}},
  };
  for (const Case& c : cases) {
    WavAudio audio;
    std::string error;
    ASSERT_TRUE(Parse(RiffBuilder().Chunk("fmt ", ExtensibleFmt(c.Subformat, 2, 48000, c.Bits)).Chunk("data", c.Data).Build(),
                      audio, error))
        << error;
    EXPECT_EQ(audio.Format, c.Format);
    EXPECT_EQ(audio.SampleRate, 48000u);
    EXPECT_EQ(audio.Samples, c.Samples);
  }
}

TEST(WavRead, SkipsUnknownChunksWithTheirPadByte) {
  // An odd-sized chunk before and after the format chunk; a misread pad byte would shift "fmt ".
  std::vector<uint8_t> image = RiffBuilder()
                                   .Chunk("LIST", {1, 2, 3})
                                   .Chunk("fmt ", Fmt(1, 1, 44100, 16))
                                   .Chunk("junk", {9})
                                   .Chunk("data", Le({{0x0100, 2}, {0xFFFF, 2}, {0x12, 1}}))
                                   .Build();
  WavAudio audio;
  std::string error;
  ASSERT_TRUE(Parse(image, audio, error)) << error;
  // The fifth data byte is a partial frame and is dropped.
  EXPECT_EQ(audio.Samples, (std::vector<float>{256.0f / 32768, -1.0f / 32768}));
}

TEST(WavRead, FilesOnDiskWithUnicodeNames) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "poisehost-wav-test";
  std::filesystem::create_directories(dir);
  // The UTF-8 bytes are copied one by one because a u8string does not convert to std::string. The
  // file functions therefore receive a UTF-8 path.
  const std::u8string name = (dir / u8"t\u00F6ne.wav").u8string();
  const std::string path(name.begin(), name.end());
  WavAudio audio;
  audio.Format = SampleFormat::Int24;
  audio.Samples = {0.5f, -0.25f};
  std::string error;
  ASSERT_TRUE(vpwav::WriteWavFile(path, audio, error)) << error;
  WavAudio back;
  ASSERT_TRUE(vpwav::ReadWavFile(path, back, error)) << error;
  EXPECT_EQ(back.Samples, audio.Samples);
  std::filesystem::remove_all(dir);
  // The directory is gone by now, so the path that has just worked must be refused with a message.
  EXPECT_FALSE(vpwav::ReadWavFile(path, back, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// ErrorPart keeps the refusals apart: a file rejected for the wrong reason fails the test too.
struct RejectCase {
  const char* Name;
  std::vector<uint8_t> Image;
  const char* ErrorPart;  // a word the one-line error must contain
};

// Where it is applied matters. Cutting a finished image leaves size fields that claim more than is
// there, while cutting a format body before Chunk gives a chunk that is short but states its size
// correctly.
std::vector<uint8_t> Truncated(std::vector<uint8_t> image, size_t keep) {
  image.resize(keep);
  return image;
}

std::vector<RejectCase> RejectCases() {
  const std::vector<uint8_t> fmt16 = Fmt(1, 2, 44100, 16);
  const std::vector<uint8_t> frames(16, 0);
  // 60 bytes in all. Keeping 20 ends right after the format chunk's header, so its 16 bytes lie
  // past the end; dropping the last 3 leaves 13 of the 16 data bytes.
  const std::vector<uint8_t> good = RiffBuilder().Chunk("fmt ", fmt16).Chunk("data", frames).Build();
  std::vector<uint8_t> badGuid = ExtensibleFmt(1, 2, 44100, 16);
  // Changes only the end of the identifier; the format code at its start is still a valid 1, so a
  // reader that looked at the code alone would accept the file.
  badGuid.back() ^= 0xFF;
  std::vector<uint8_t> fewValidBits = ExtensibleFmt(1, 2, 44100, 16);
  // Offset 18 is the low byte of the valid bits, after the 16-byte body and the 2-byte extension
  // size. 17 valid bits cannot fit a 16-bit sample.
  fewValidBits[18] = 17;
  std::vector<uint8_t> badAlign = fmt16;
  // Offset 12 is the low byte of the block alignment, after 2 + 2 + 4 + 4 bytes. Stereo 16-bit
  // needs 4.
  badAlign[12] = 3;
  return {
      {"empty", {}, "RIFF"},
      {"not riff", Truncated(good, 4), "RIFF"},
      {"truncated header", Truncated(good, 20), "past the end"},
      {"truncated data", Truncated(good, good.size() - 3), "data chunk is larger"},
      {"zero channels", RiffBuilder().Chunk("fmt ", Fmt(1, 0, 44100, 16)).Chunk("data", frames).Build(), "zero channels"},
      {"three channels", RiffBuilder().Chunk("fmt ", Fmt(1, 3, 44100, 16)).Chunk("data", frames).Build(), "3 channels"},
      {"unknown format code", RiffBuilder().Chunk("fmt ", Fmt(2, 2, 44100, 16)).Chunk("data", frames).Build(), "unsupported"},
      {"8-bit pcm", RiffBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 8)).Chunk("data", frames).Build(), "unsupported"},
      {"64-bit float", RiffBuilder().Chunk("fmt ", Fmt(3, 2, 44100, 64)).Chunk("data", frames).Build(), "unsupported"},
      {"unknown extensible guid", RiffBuilder().Chunk("fmt ", badGuid).Chunk("data", frames).Build(), "sub-format"},
      {"valid bits above sample size", RiffBuilder().Chunk("fmt ", fewValidBits).Chunk("data", frames).Build(), "valid bits"},
      {"short extensible", RiffBuilder().Chunk("fmt ", Truncated(ExtensibleFmt(1, 2, 44100, 16), 30)).Chunk("data", frames).Build(), "extensible"},
      {"block align mismatch", RiffBuilder().Chunk("fmt ", badAlign).Chunk("data", frames).Build(), "block alignment"},
      {"zero sample rate", RiffBuilder().Chunk("fmt ", Fmt(1, 2, 0, 16)).Chunk("data", frames).Build(), "sample rate"},
      {"data larger than the file", RiffBuilder().Chunk("fmt ", fmt16).Chunk("data", frames, 0x7FFFFFF0).Build(), "data chunk is larger"},
      // 0xFFFFFFFF plus the offset would wrap a 32-bit size: the walk must not.
      {"chunk size at the 32-bit limit", RiffBuilder().Chunk("fmt ", fmt16).Chunk("LIST", {}, 0xFFFFFFFF).Chunk("data", frames).Build(), "past the end"},
      {"no data chunk", RiffBuilder().Chunk("fmt ", fmt16).Build(), "no data chunk"},
      {"no format chunk", RiffBuilder().Chunk("data", frames).Build(), "no format chunk"},
      {"short format chunk", RiffBuilder().Chunk("fmt ", Truncated(fmt16, 12)).Chunk("data", frames).Build(), "too short"},
      {"two format chunks", RiffBuilder().Chunk("fmt ", fmt16).Chunk("fmt ", fmt16).Chunk("data", frames).Build(), "two format"},
  };
}

TEST(WavRead, RefusesBrokenAndUnsupportedFiles) {
  for (const RejectCase& c : RejectCases()) {
    WavAudio audio;
    std::string error;
    EXPECT_FALSE(Parse(c.Image, audio, error)) << c.Name;
    EXPECT_NE(error.find(c.ErrorPart), std::string::npos) << c.Name << ": " << error;
    // The message has to stay on one line because poisehost prints it as its single line on
    // stderr.
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.Name;
  }
}

}  // namespace
