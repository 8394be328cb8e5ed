// The codecs against the outside conformance sets: the BMP suite (good, questionable and bad
// files) and PngSuite (valid images against their decoded pixels, corrupt ones rejected).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "DIBmpCodec.h"
#include "DIBmpCodecTestSupport.h"
#include "TestPaths.h"

namespace {
using dibcodec::DecodedImage;
using dibcodec::Status;

std::string Bmp(const std::string& sub) { return vptest::DataDir() + "/bmpsuite/" + sub; }
std::string Png(const std::string& sub) { return vptest::DataDir() + "/pngsuite/" + sub; }

Status LoadBmp(const std::string& path, DecodedImage& img) {
  const std::vector<uint8_t> bytes = dibtest::ReadFileBytes(path);
  dibcodec::MemorySource src(bytes);
  return dibcodec::ReadBmpFile(src, img);
}

// Reference rendering of every file in g/ (as the suite's index pairs them).

TEST(BmpSuite, EveryGoodFileMatchesItsReference) {
  const std::vector<std::string> files = dibtest::ListFiles(Bmp("g"), ".bmp");
  ASSERT_FALSE(files.empty()) << "no BMP suite in " << Bmp("g");
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const auto ref = dibtest::BmpSuiteGoodReferences().find(name);
    ASSERT_NE(ref, dibtest::BmpSuiteGoodReferences().end()) << "no reference paired with this file";
    DecodedImage img;
    ASSERT_EQ(LoadBmp(Bmp("g/" + name), img), Status::Ok);
    const auto expected = dibtest::DecodeReferencePng(Bmp("reference/" + ref->second + ".png"));
    ASSERT_TRUE(expected);
    // Colour channels exactly: 16-bit channels are scaled to 8 bits by v * 255 / max, as the
    // references are. The fourth byte of a 32-bit BMP is not alpha, so it is not compared.
    EXPECT_EQ(dibtest::MaxDifference(dibtest::ToRgba(img), *expected, false), 0);
  }
}

TEST(BmpSuite, QuestionableFilesLoadOrAreRejected) {
  const std::vector<std::string> files = dibtest::ListFiles(Bmp("q"), ".bmp");
  ASSERT_FALSE(files.empty());
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    DecodedImage img;
    const Status s = LoadBmp(Bmp("q/" + name), img);
    ASSERT_NE(s, Status::Empty);
    if (s == Status::Ok) {
      EXPECT_EQ(img.pixels.size(), size_t(img.stride) * img.height);
    }
  }
}

// Bad files: the ones whose fault our checks see are rejected; the rest (wrong sizes the reader
// does not use, broken run-length data, indices past the palette) load without harm.
TEST(BmpSuite, BadFilesAreRejectedOrLoadSafely) {
  const std::map<std::string, Status> expected = {
      {"badbitcount.bmp", Status::Invalid},   {"badheadersize.bmp", Status::Invalid},
      {"badwidth.bmp", Status::Invalid},      {"reallybig.bmp", Status::Invalid},
      {"shortfile.bmp", Status::Invalid},     {"badpalettesize.bmp", Status::Invalid},
      {"rgb16-880.bmp", Status::Invalid},     {"badbitssize.bmp", Status::Ok},
      {"baddens1.bmp", Status::Ok},           {"baddens2.bmp", Status::Ok},
      {"badfilesize.bmp", Status::Ok},        {"badplanes.bmp", Status::Ok},
      {"badrle.bmp", Status::Ok},             {"badrle4.bmp", Status::Ok},
      {"badrle4bis.bmp", Status::Ok},         {"badrle4ter.bmp", Status::Ok},
      {"badrlebis.bmp", Status::Ok},          {"badrleter.bmp", Status::Ok},
      {"pal8badindex.bmp", Status::Ok},       {"rletopdown.bmp", Status::Ok},
  };
  const std::vector<std::string> files = dibtest::ListFiles(Bmp("b"), ".bmp");
  ASSERT_FALSE(files.empty());
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    DecodedImage img;
    const Status s = LoadBmp(Bmp("b/" + name), img);
    const auto want = expected.find(name);
    ASSERT_NE(want, expected.end()) << "outcome not listed";
    EXPECT_EQ(s, want->second);
    if (s == Status::Ok) {
      EXPECT_EQ(img.pixels.size(), size_t(img.stride) * img.height);
    }
  }
}

// The JSON arrays hold straight (not premultiplied) RGBA; 16-bit images are compared with
// their 8-bit copies.
std::string JsonFor(const std::string& stem) {
  const std::string to8 = Png("json/" + stem + "_to8.json");
  return dibtest::ReadFileBytes(to8).empty() ? Png("json/" + stem + ".json") : to8;
}

// 16-bit arrays without an 8-bit copy are reduced here by rounding, as the copies are.
dibtest::Rgba FromJson(const std::vector<int>& values, int32_t w, int32_t h) {
  const bool sixteen = std::any_of(values.begin(), values.end(), [](int v) { return v > 255; });
  dibtest::Rgba r{w, h, {}};
  for (int v : values) r.px.push_back(uint8_t(sixteen ? (v + 128) / 257 : v));
  return r;
}

TEST(PngSuite, ValidImagesMatchTheirPixels) {
  const std::vector<std::string> files = dibtest::ListFiles(Png("png"), ".png");
  ASSERT_FALSE(files.empty());
  for (const std::string& name : files) {
    if (name[0] == 'x') continue;
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = dibtest::ReadFileBytes(Png("png/" + name));
    DecodedImage straight, premultiplied;
    ASSERT_EQ(dibcodec::ReadPng(bytes, straight, {.premultiply = false}), Status::Ok);
    ASSERT_EQ(dibcodec::ReadPng(bytes, premultiplied, {.premultiply = true}), Status::Ok);
    const std::string stem = name.substr(0, name.size() - 4);
    const dibtest::Rgba want =
        FromJson(dibtest::ReadJsonIntArray(JsonFor(stem)), straight.width, straight.height);
    ASSERT_EQ(want.px.size(), size_t(straight.width) * straight.height * 4);
    // 16-bit samples: the decoder keeps the high byte, the expectations are rounded, so they
    // may differ by one; 8-bit samples match exactly.
    const bool sixteenBit = stem.substr(stem.size() - 2) == "16";
    const int tolerance = sixteenBit ? 1 : 0;
    const bool keepsAlpha = straight.bitCount == 32;
    EXPECT_LE(dibtest::MaxDifference(dibtest::ToRgba(straight), want, keepsAlpha), tolerance);
    if (keepsAlpha) {
      dibtest::Rgba wantPremultiplied = want;
      for (size_t i = 0; i < want.px.size(); i += 4)
        for (int c = 0; c < 3; ++c)
          wantPremultiplied.px[i + c] = uint8_t(want.px[i + c] * want.px[i + 3] / 255.0 + 0.5);
      EXPECT_LE(dibtest::MaxDifference(dibtest::ToRgba(premultiplied), wantPremultiplied, true),
                tolerance + 1);
    }
  }
}

TEST(PngSuite, CorruptImagesAreRejected) {
  int seen = 0;
  for (const std::string& name : dibtest::ListFiles(Png("png"), ".png")) {
    if (name[0] != 'x') continue;
    ++seen;
    SCOPED_TRACE(name);
    DecodedImage img;
    EXPECT_EQ(dibcodec::ReadPng(dibtest::ReadFileBytes(Png("png/" + name)), img), Status::Invalid);
    EXPECT_TRUE(img.empty());
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
