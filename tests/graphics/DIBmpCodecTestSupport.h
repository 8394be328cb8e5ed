// Helpers of the bitmap codec and file tests: files of the conformance sets, reference
// renderings decoded straight through libspng, and any decoded image as 8-bit RGBA.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DIBmpCodec.h"

namespace dibtest {

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// File names (not paths) in a folder with the given extension, sorted.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& extension);

struct Rgba {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> px;  // red, green, blue, alpha per pixel, rows top-down, no padding
};

// A decoded image as RGBA: colour-table entries, 16-bit channels scaled exactly to 8 bits,
// 24-bit opaque, 32-bit with its stored alpha.
Rgba ToRgba(const dibcodec::DecodedImage& image);
// A PNG decoded by libspng alone to RGBA8 (no gamma), for reference renderings.
std::optional<Rgba> DecodeReferencePng(const std::string& path);
// The reference rendering of every file in the BMP suite's g/ folder, as the suite's index pairs
// them: file name -> reference name (without extension).
const std::map<std::string, std::string>& BmpSuiteGoodReferences();
// A flat JSON array of integers.
std::vector<int> ReadJsonIntArray(const std::string& path);

// Largest per-channel difference over the colour channels (and alpha when withAlpha);
// -1 when the sizes differ.
int MaxDifference(const Rgba& a, const Rgba& b, bool withAlpha);

// Little-endian byte builder for hand-made files.
struct Bytes {
  std::vector<uint8_t> v;
  Bytes& u8(uint32_t x) { v.push_back(static_cast<uint8_t>(x)); return *this; }
  Bytes& u16(uint32_t x) { return u8(x).u8(x >> 8); }
  Bytes& u32(uint32_t x) { return u16(x & 0xFFFF).u16(x >> 16); }
  Bytes& fill(size_t n, uint8_t x) { v.insert(v.end(), n, x); return *this; }
  Bytes& raw(const std::vector<uint8_t>& b) { v.insert(v.end(), b.begin(), b.end()); return *this; }
};

// A 1 x 1 PNG of colour type 6 (8-bit RGBA), assembled by hand: the codec's writer only makes
// colour type 2.
std::vector<uint8_t> PngRgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// A 40-byte image header.
Bytes InfoHeader(int32_t width, int32_t height, int bitCount, uint32_t compression = 0,
                 uint32_t colorsUsed = 0, uint32_t imageSize = 0);

}  // namespace dibtest
