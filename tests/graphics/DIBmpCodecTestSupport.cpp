/*
 * Moves test images between files, codec results and a common RGBA form so tests can compare them
 * byte by byte. Files are read whole into memory, and PNG references go through libspng into the
 * same Rgba layout that ToRgba builds from a decoded bitmap, so MaxDifference can compare the two.
 * A second group builds input by hand: PngRgba nests checksummed chunks, and InfoHeader lays out
 * little-endian bitmap fields. The functions share no mutable state.
 */
#include "DIBmpCodecTestSupport.h"

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace dibtest {

// A file that cannot be opened yields an empty vector, because the stream iterator then equals the
// end iterator at once. Binary mode keeps Windows from translating line ends.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The extension includes its dot, as path::extension() returns it, for example ".bmp".
std::vector<std::string> ListFiles(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error_code overload a missing folder gives an end iterator instead of an exception,
  // so the result is an empty list.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().extension() == extension) names.push_back(e.path().filename().string());
  // Directory order is unspecified; sorting makes it the same on every run.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {
// Below 8 bits the value is stretched so that the maximum becomes 255, rounded to nearest: 16 of 5
// bits gives (4080 + 15) / 31 = 132. From 8 bits up the low bits are dropped.
uint8_t Scale(uint32_t v, int bits) {
  if (bits == 0) return 0;
  if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
  const uint32_t max = (1u << bits) - 1;
  return static_cast<uint8_t>((v * 255 + max / 2) / max);
}
uint8_t Channel(uint32_t p, uint32_t mask) {
  // An empty mask has no set bit, so the shift loop below would never find an end.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  return Scale((p & mask) >> shift, dibcodec::MaskBitCount(mask));
}
}  // namespace

Rgba ToRgba(const dibcodec::DecodedImage& img) {
  Rgba out{img.width, img.height, std::vector<uint8_t>(size_t(img.width) * img.height * 4)};
  for (int32_t y = 0; y < img.height; ++y) {
    // Rows are stride bytes apart, which may include padding; the output has none.
    const uint8_t* row = img.pixels.data() + size_t(y) * img.stride;
    for (int32_t x = 0; x < img.width; ++x) {
      uint8_t* d = &out.px[(size_t(y) * img.width + x) * 4];
      // Every depth first builds c as 0x00RRGGBB, which is split into bytes after the switch.
      uint32_t c = 0;
      d[3] = 255;
      switch (img.bitCount) {
        // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
        case 1: c = img.colors[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
        // Even columns sit in the high four bits, odd ones in the low four.
        case 4: c = img.colors[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
        case 8: c = img.colors[row[x]]; break;
        case 16: {
          const uint32_t p = row[2 * x] | row[2 * x + 1] << 8;
          c = Channel(p, img.masks.red) << 16 | Channel(p, img.masks.green) << 8 |
              Channel(p, img.masks.blue);
          break;
        }
        // Bytes are stored blue, green, red, so the third one goes to the top of c.
        case 24: c = row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16; break;
        case 32:
          c = row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16;
          d[3] = row[4 * x + 3];
          break;
      }
      d[0] = uint8_t(c >> 16);
      d[1] = uint8_t(c >> 8);
      d[2] = uint8_t(c);
    }
  }
  return out;
}

std::optional<Rgba> DecodeReferencePng(const std::string& path) {
  const std::vector<uint8_t> file = ReadFileBytes(path);
  spng_ctx* ctx = spng_ctx_new(0);
  std::optional<Rgba> result;
  spng_ihdr ihdr;
  size_t size = 0;
  // The order matters: the buffer must be set before the header can be read. The first failing
  // call skips the rest and leaves the result empty, while the context is still freed below.
  if (spng_set_png_buffer(ctx, file.data(), file.size()) == 0 && spng_get_ihdr(ctx, &ihdr) == 0 &&
      spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
    Rgba r{int32_t(ihdr.width), int32_t(ihdr.height), std::vector<uint8_t>(size)};
    // SPNG_DECODE_TRNS applies a tRNS chunk to the alpha channel.
    if (spng_decode_image(ctx, r.px.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0)
      result = std::move(r);
  }
  spng_ctx_free(ctx);
  return result;
}

std::vector<int> ReadJsonIntArray(const std::string& path) {
  const std::vector<uint8_t> text = ReadFileBytes(path);
  std::vector<int> values;
  int value = 0;
  bool inNumber = false;
  for (uint8_t ch : text) {
    // Any non-digit ends a number, so brackets, commas and white space need no parsing of their
    // own.
    if (ch >= '0' && ch <= '9') {
      value = value * 10 + (ch - '0');
      inNumber = true;
    } else if (inNumber) {
      values.push_back(value);
      value = 0;
      inNumber = false;
    }
  }
  // Keeps a number that runs up to the end of the text.
  if (inNumber) values.push_back(value);
  return values;
}

int MaxDifference(const Rgba& a, const Rgba& b, bool withAlpha) {
  if (a.width != b.width || a.height != b.height || a.px.size() != b.px.size()) return -1;
  int worst = 0;
  for (size_t i = 0; i < a.px.size(); ++i)
    if (withAlpha || i % 4 != 3) worst = std::max(worst, std::abs(int(a.px[i]) - int(b.px[i])));
  return worst;
}

namespace {
// Bitwise CRC-32 as PNG uses it. The term 0u - (crc & 1) is all ones or zero, so the polynomial is
// applied without a branch.
uint32_t Crc(const uint8_t* p, size_t n) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return crc ^ 0xFFFFFFFF;
}
// The checksum that ends a zlib stream: the bytes 0, 1, 2, 3, 4 give a = 11 and b = 25, hence
// 0x0019000B.
uint32_t Adler(const uint8_t* p, size_t n) {
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < n; ++i) {
    a = (a + p[i]) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}
void PutBe32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}
// The length counts the data alone, while the CRC covers the type and the data. The type must have
// at least four characters.
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  PutBe32(png, uint32_t(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  PutBe32(png, Crc(body.data(), body.size()));
}
}  // namespace

std::vector<uint8_t> PngRgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Chunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0});
  const std::vector<uint8_t> raw = {0, r, g, b, a};  // filter byte, one pixel
  // The block length 5 is followed by its complement 0xFFFA, both little-endian; they must change
  // together with the size of raw.
  std::vector<uint8_t> z = {0x78, 0x01, 0x01, 5, 0, 0xFA, 0xFF};  // one stored deflate block
  z.insert(z.end(), raw.begin(), raw.end());
  PutBe32(z, Adler(raw.data(), raw.size()));
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

Bytes InfoHeader(int32_t width, int32_t height, int bitCount, uint32_t compression,
                 uint32_t colorsUsed, uint32_t imageSize) {
  Bytes b;
  // The fields add up to 40 bytes, the size stored first. A negative height keeps its two's
  // complement bits. The image size is written before the colour count, the reverse of the
  // parameter order.
  b.u32(40).u32(uint32_t(width)).u32(uint32_t(height)).u16(1).u16(bitCount).u32(compression)
      .u32(imageSize).u32(0).u32(0).u32(colorsUsed).u32(0);
  return b;
}

const std::map<std::string, std::string>& BmpSuiteGoodReferences() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  // Several files may share one reference, as the plain and RLE forms of pal8 do.
  static const std::map<std::string, std::string> References = {
    {"pal1.bmp", "pal1"},         {"pal1wb.bmp", "pal1"},       {"pal1bg.bmp", "pal1bg"},
    {"pal4.bmp", "pal4"},         {"pal4gs.bmp", "pal4gs"},     {"pal4rle.bmp", "pal4"},
    {"pal8.bmp", "pal8"},         {"pal8-0.bmp", "pal8"},       {"pal8gs.bmp", "pal8gs"},
    {"pal8rle.bmp", "pal8"},      {"pal8w126.bmp", "pal8w126"}, {"pal8w125.bmp", "pal8w125"},
    {"pal8w124.bmp", "pal8w124"}, {"pal8topdown.bmp", "pal8"},  {"pal8nonsquare.bmp", "pal8nonsquare-e"},
    {"pal8os2.bmp", "pal8"},      {"pal8v4.bmp", "pal8"},       {"pal8v5.bmp", "pal8"},
    {"rgb16.bmp", "rgb16"},       {"rgb16bfdef.bmp", "rgb16"},  {"rgb16-565.bmp", "rgb16-565"},
    {"rgb16-565pal.bmp", "rgb16-565"}, {"rgb24.bmp", "rgb24"},  {"rgb24pal.bmp", "rgb24"},
    {"rgb32.bmp", "rgb24"},       {"rgb32bf.bmp", "rgb24"},     {"rgb32bfdef.bmp", "rgb24"},
  };
  return References;
}

}  // namespace dibtest
