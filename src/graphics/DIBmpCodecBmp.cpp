// BMP image reader and writer, and the RLE4/RLE8 decoder.
#include <algorithm>
#include <climits>
#include <cstring>

#include "DIBmpCodec.h"

namespace dibcodec {
namespace {

// Turns BMP data into an uncompressed top-down image and writes such images back as BMP. Reading
// runs strictly forward through the byte source: header, masks, colour table, gap, pixels, with a
// running count of consumed bytes to locate the pixels. Dimensions, masks and, for uncompressed
// data, the amount left are checked before the pixel block is requested. Rows or run-length codes
// then fill the block, and 16- and 32-bit pixels are repacked in place as the last step. Writing
// needs no repacking, because a negative height marks the rows as top-down.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The top byte is made unsigned before its shift, since 0x80 << 24 would not fit a signed int.
uint32_t U32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

bool ReadExact(ByteSource& in, void* dst, size_t n) { return in.Read(dst, n) == n; }

bool Skip(ByteSource& in, uint64_t n) { return SkipBytes(in, n); }

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

struct Header {
  uint32_t size = 0;
  int64_t width = 0;
  int64_t height = 0;
  int32_t bitCount = 0;
  uint32_t compression = kRgb;
  uint32_t imageSize = 0;
  int32_t ppmX = 0, ppmY = 0;
  uint32_t colorsUsed = 0;
  BitMasks masks;
  bool hasMasks = false;
};

bool IsAcceptedHeaderSize(uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

Status ReadHeader(ByteSource& in, Header& h, uint32_t& consumed) {
  uint8_t b[124];
  // The size field is read alone because it decides how many more bytes belong to the header. No
  // bytes at all is Empty, while one to three are a cut-off header.
  const size_t got = in.Read(b, 4);
  if (got == 0) return Status::Empty;
  if (got != 4) return Status::Invalid;
  h.size = U32(b);
  if (h.size == 12) {
    if (!ReadExact(in, b + 4, 8)) return Status::Invalid;
    // Core dimensions are unsigned 16-bit values, so such an image is always bottom-up, and
    // compression keeps its default of kRgb.
    h.width = U16(b + 4);
    h.height = U16(b + 6);
    h.bitCount = U16(b + 10);
    consumed = 12;
    return Status::Ok;
  }
  // The size test must come first: it limits the read to the 124 bytes that b can hold.
  if (!IsAcceptedHeaderSize(h.size) || !ReadExact(in, b + 4, h.size - 4)) return Status::Invalid;
  h.width = static_cast<int32_t>(U32(b + 4));
  // The sign carries the row order. Widening to 64 bits lets the height be negated later without
  // overflow, even for INT32_MIN.
  h.height = static_cast<int32_t>(U32(b + 8));
  h.bitCount = U16(b + 14);
  h.compression = U32(b + 16);
  h.imageSize = U32(b + 20);
  h.ppmX = static_cast<int32_t>(U32(b + 24));
  h.ppmY = static_cast<int32_t>(U32(b + 28));
  h.colorsUsed = U32(b + 32);
  consumed = h.size;
  if (h.size >= 52) {
    h.masks = BitMasks{U32(b + 40), U32(b + 44), U32(b + 48), h.size >= 56 ? U32(b + 52) : 0};
    h.hasMasks = true;
  }
  return Status::Ok;
}

bool CompressionMatchesDepth(uint32_t compression, int32_t bitCount) {
  switch (compression) {
    case kRgb: return true;
    case kRle8: return bitCount == 8;
    case kRle4: return bitCount == 4;
    case kBitFields: return bitCount == 16 || bitCount == 32;
    default: return false;
  }
}

// A usable channel mask: non-zero, one run of set bits, at most 8 bits wide.
bool IsChannelMask(uint32_t mask) {
  if (mask == 0) return false;
  const int n = MaskBitCount(mask);
  if (n > 8) return false;
  // Dividing by the lowest set bit moves the run to bit 0. For 0xF800 that is 0xF800 / 0x800 =
  // 0x1F, which equals (1 << 5) - 1; 0xF0F0 gives 0xF0F, not 0xF, and is rejected.
  uint32_t low = mask & (~mask + 1);  // lowest set bit
  return mask / low == (1u << n) - 1;
}

// The mask must be non-zero, otherwise the loop finds no bit to stop at. Callers pass masks that
// IsChannelMask accepted or the defaults.
int LowBit(uint32_t mask) {
  int s = 0;
  while (((mask >> s) & 1) == 0) ++s;
  return s;
}

// Scales a channel value of n bits to 8 bits (0 and full scale exact).
uint32_t Expand(uint32_t v, int n) {
  if (n >= 8) return v;
  // Adding half the divisor rounds to nearest: 16 of 5 bits gives (4080 + 15) / 31 = 132, and 31
  // gives 255. The width must be at least 1.
  return (v * 255 + ((1u << n) - 1) / 2) / ((1u << n) - 1);
}

struct Channel {
  uint32_t mask;
  int shift;
  int bits;
  uint32_t Extract(uint32_t p) const { return (p & mask) >> shift; }
};
Channel ChannelOf(uint32_t mask) { return Channel{mask, LowBit(mask), MaskBitCount(mask)}; }

// The layout a decoded 16- or 32-bit image carries: 16-bit images keep the file's channel widths
// in the canonical positions (false when they need more than 16 bits); 32-bit images become 8-8-8.
bool CanonicalLayout(int32_t bitCount, const BitMasks& file, BitMasks& out) {
  const int r = MaskBitCount(file.red), g = MaskBitCount(file.green), b = MaskBitCount(file.blue);
  if (bitCount != 16) {
    out = CanonicalMasks(8, 8, 8);
    return true;
  }
  // Widths of 5, 6 and 5 just fit; 6, 6 and 6 would need 18 bits.
  if (r + g + b > 16) return false;
  out = CanonicalMasks(r, g, b);
  return true;
}

// Repacks 16- or 32-bit pixels stored with the file's masks into img.masks (CanonicalLayout); a
// 32-bit image gets the alpha mask's value (255 without one) in the top byte.
void NormaliseMasks(const DecodedImage& img, uint8_t* pixels, const BitMasks& file) {
  const int r = MaskBitCount(file.red), g = MaskBitCount(file.green), b = MaskBitCount(file.blue);
  // Pixels already in the target layout are left as they are, including the top byte of 32-bit
  // ones.
  if (file.red == img.masks.red && file.green == img.masks.green && file.blue == img.masks.blue)
    return;
  const Channel cr = ChannelOf(file.red), cg = ChannelOf(file.green), cb = ChannelOf(file.blue);
  const bool hasAlpha = IsChannelMask(file.alpha);
  const Channel ca = hasAlpha ? ChannelOf(file.alpha) : Channel{0, 0, 8};
  for (int32_t y = 0; y < img.height; ++y) {
    uint8_t* row = pixels + static_cast<size_t>(y) * img.stride;
    for (int32_t x = 0; x < img.width; ++x) {
      if (img.bitCount == 16) {
        const uint32_t p = U16(row + 2 * x);
        // With red in 0x001F, green in 0x07E0 and blue in 0xF800, the pixel 0x001F yields red 31,
        // which moves up by 6 + 5 bits to give 0xF800.
        const uint32_t q = cr.Extract(p) << (g + b) | cg.Extract(p) << b | cb.Extract(p);
        row[2 * x] = static_cast<uint8_t>(q);
        row[2 * x + 1] = static_cast<uint8_t>(q >> 8);
      } else {
        uint8_t* px = row + 4 * x;
        // The whole pixel is loaded before its bytes are overwritten, as source and destination
        // are the same memory.
        const uint32_t p = U32(px);
        px[0] = static_cast<uint8_t>(Expand(cb.Extract(p), b));
        px[1] = static_cast<uint8_t>(Expand(cg.Extract(p), g));
        px[2] = static_cast<uint8_t>(Expand(cr.Extract(p), r));
        px[3] = static_cast<uint8_t>(hasAlpha ? Expand(ca.Extract(p), ca.bits) : 255);
      }
    }
  }
}

// Run-length data: at most the header's count, never more than the source holds; read in chunks
// so that a hostile count allocates nothing it has no bytes for.
std::vector<uint8_t> ReadRleBytes(ByteSource& in, uint32_t imageSize) {
  // A header count of 0 means unknown, so everything left in the source is taken.
  uint64_t want = imageSize ? imageSize : in.Remaining();
  want = std::min<uint64_t>({want, in.Remaining(), static_cast<uint64_t>(kMaxImageBytes)});
  std::vector<uint8_t> data;
  while (data.size() < want) {
    const size_t chunk = static_cast<size_t>(std::min<uint64_t>(want - data.size(), 1 << 16));
    const size_t at = data.size();
    data.resize(at + chunk);
    const size_t got = in.Read(data.data() + at, chunk);
    // Drops the part of the chunk that a short read did not fill, so the decoder sees only real
    // data.
    data.resize(at + got);
    if (got < chunk) break;
  }
  return data;
}

}  // namespace

void DecodeRle(std::span<const uint8_t> data, int bitsPerPixel, bool bottomUp, int32_t width,
               int32_t height, int32_t stride, uint8_t* pixels) {
  const bool rle4 = bitsPerPixel == 4;
  // 64-bit positions leave room for many deltas and literals to push x far beyond the width
  // without overflow.
  int64_t x = 0, line = 0;
  size_t i = 0;
  auto put = [&](uint8_t v) {
    if (x >= 0 && x < width && line < height) {
      uint8_t* row = pixels + static_cast<size_t>(bottomUp ? height - 1 - line : line) * stride;
      if (rle4) {
        uint8_t& byte = row[x >> 1];
        // Even x is the high half of the byte and odd x the low half. The other half is kept,
        // because it belongs to the neighbouring pixel.
        byte = (x & 1) ? static_cast<uint8_t>((byte & 0xF0) | (v & 0x0F))
                       : static_cast<uint8_t>((byte & 0x0F) | (v << 4));
      } else {
        row[x] = v;
      }
    }
    // Advances for clipped pixels too, so the position stays in step with the encoded data.
    ++x;
  };
  while (i + 1 < data.size() && line < height) {
    const uint8_t count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      // A run stops at the right edge and does not wrap to the next line. In RLE4 the two halves
      // alternate: count 3 with value 0x5A writes 5, 10, 5.
      for (int k = 0; k < count && x < width; ++k)
        put(rle4 ? ((k & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++line;
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // delta
      if (i + 1 >= data.size()) return;
      // Pixels jumped over keep the zero they were allocated with. A jump past the right edge is
      // allowed, as put drops whatever lies outside.
      x += data[i];
      line += data[i + 1];
      i += 2;
    } else {  // literal run of `value` pixels, padded to 16 bits
      const size_t bytes = rle4 ? (value + 1u) / 2 : value;
      for (int k = 0; k < value; ++k) {
        const size_t at = i + (rle4 ? k / 2 : k);
        if (at >= data.size()) return;
        put(rle4 ? ((k & 1) ? data[at] & 0x0F : data[at] >> 4) : data[at]);
      }
      // Literals occupy an even number of bytes: 5 RLE4 pixels take 3 bytes, and one more is
      // skipped.
      i += bytes + (bytes & 1);
    }
  }
}

Status ReadBmpImage(ByteSource& in, DecodedImage& out, uint32_t pixelOffset, PixelStore* store) {
  out = DecodedImage{};
  Header h;
  uint32_t consumed = 0;
  if (const Status s = ReadHeader(in, h, consumed); s != Status::Ok) return s;
  if (!CompressionMatchesDepth(h.compression, h.bitCount)) return Status::Invalid;
  const auto geometry = CheckedGeometry(h.width, h.height, h.bitCount);
  if (!geometry) return Status::Invalid;

  // Channel masks: after a 40-byte header they follow it; larger headers hold them.
  BitMasks fileMasks = DefaultMasks(h.bitCount);
  // Masks held in a larger header count only with bit-field compression; otherwise the defaults
  // stand.
  if (h.compression == kBitFields) {
    if (!h.hasMasks) {
      uint8_t m[12];
      if (!ReadExact(in, m, sizeof m)) return Status::Invalid;
      // Masks read separately must be counted, or tableEnd would fall 12 bytes short and the gap
      // skip would go too far.
      consumed += sizeof m;
      h.masks = BitMasks{U32(m), U32(m + 4), U32(m + 8), 0};
    }
    if (!IsChannelMask(h.masks.red) || !IsChannelMask(h.masks.green) ||
        !IsChannelMask(h.masks.blue))
      return Status::Invalid;
    fileMasks = h.masks;
  }

  // Colour table: the used-colour count (all 2^n for n <= 8 bits when 0); 256 entries at most
  // are kept, the rest skipped.
  const int entrySize = h.size == 12 ? 3 : 4;
  uint64_t colors = h.colorsUsed;
  // Deeper images may also carry a table. It is read or skipped like the others, since the pixels
  // come after it.
  if (colors == 0 && h.bitCount <= 8) colors = uint64_t{1} << h.bitCount;
  const uint64_t kept = std::min<uint64_t>(colors, 256);
  for (uint64_t c = 0; c < kept; ++c) {
    uint8_t e[4] = {0, 0, 0, 0};
    if (!ReadExact(in, e, entrySize)) return Status::Invalid;
    // Three-byte entries leave the top byte of the word at 0.
    out.colors[c] = U32(e);
  }
  if (!Skip(in, (colors - kept) * entrySize)) return Status::Invalid;
  const uint64_t tableEnd = consumed + colors * entrySize;
  // With a 40-byte header and 256 four-byte entries the table ends at 1064; an offset of 1072
  // skips 8 bytes, while a smaller one is ignored.
  if (pixelOffset > tableEnd && !Skip(in, pixelOffset - tableEnd)) return Status::Invalid;

  const bool runLength = h.compression == kRle8 || h.compression == kRle4;
  // Run-length data is exempt because its encoded length is unrelated to the decoded size.
  if (!runLength && in.Remaining() < static_cast<uint64_t>(geometry->size))
    return Status::Invalid;  // short pixel data, found before allocating for it
  out.width = static_cast<int32_t>(h.width);
  out.height = static_cast<int32_t>(h.height < 0 ? -h.height : h.height);
  out.bitCount = h.bitCount;
  out.stride = geometry->stride;
  out.masks = DefaultMasks(h.bitCount);
  if ((h.bitCount == 16 || h.bitCount == 32) && !CanonicalLayout(h.bitCount, fileMasks, out.masks))
    return Status::Invalid;
  out.pixelsPerMetreX = h.ppmX;
  out.pixelsPerMetreY = h.ppmY;
  const bool bottomUp = h.height > 0;
  // Run-length data is read first: the whole block must be there before its pixels exist.
  std::vector<uint8_t> rle;
  if (runLength) rle = ReadRleBytes(in, h.imageSize);
  uint8_t* const pixels = AllocatePixels(store, out);
  if (!pixels) return Status::NoMemory;

  if (runLength) {
    DecodeRle(rle, h.bitCount, bottomUp, out.width, out.height, out.stride, pixels);
  } else if (!bottomUp) {
    if (!ReadExact(in, pixels, static_cast<size_t>(geometry->size))) return Status::Invalid;
  } else {
    // The first stored row is the bottom one, so filling from the last row upwards gives top-down
    // order without a second buffer.
    for (int32_t y = out.height - 1; y >= 0; --y)
      if (!ReadExact(in, pixels + static_cast<size_t>(y) * out.stride, out.stride)) return Status::Invalid;
  }
  if (h.bitCount == 16 || h.bitCount == 32) NormaliseMasks(out, pixels, fileMasks);
  return Status::Ok;
}

Status ReadBmpFile(ByteSource& in, DecodedImage& out, PixelStore* store) {
  out = DecodedImage{};
  uint8_t fh[kBmpFileHeaderSize];
  const size_t got = in.Read(fh, sizeof fh);
  if (got == 0) return Status::Empty;
  if (got != sizeof fh || U16(fh) != kBmpType) return Status::Invalid;
  const uint32_t offset = U32(fh + 10);
  const Status s =
      ReadBmpImage(in, out, offset > kBmpFileHeaderSize ? offset - kBmpFileHeaderSize : 0, store);
  if (s == Status::Empty) return Status::Invalid;  // a file header with no image
  return s;
}

int32_t BmpInfoSize(const ImageView& image) {
  // An 8-bit image has 256 entries and so a size of 40 + 1024 = 1064 bytes.
  const int32_t colors = image.bitCount <= 8 ? 1 << image.bitCount : 0;
  return (image.bitCount == 16 ? 52 : 40) + 4 * colors;
}

std::vector<uint8_t> BmpInfoHeader(const ImageView& image) {
  std::vector<uint8_t> v;
  v.reserve(static_cast<size_t>(BmpInfoSize(image)));
  // The size stays 40 even for 16 bits. That is why the three masks come after the header, where
  // ReadBmpImage looks for them.
  Put32(v, 40);
  Put32(v, static_cast<uint32_t>(image.width));
  Put32(v, static_cast<uint32_t>(-image.height));
  Put16(v, 1);
  Put16(v, static_cast<uint32_t>(image.bitCount));
  Put32(v, image.bitCount == 16 ? kBitFields : kRgb);
  Put32(v, static_cast<uint32_t>(image.stride) * static_cast<uint32_t>(image.height));
  // These zeros include the resolution and the used-colour count; a count of 0 stands for the full
  // table written below.
  for (int k = 0; k < 4; ++k) Put32(v, 0);
  if (image.bitCount == 16) {
    Put32(v, image.masks.red);
    Put32(v, image.masks.green);
    Put32(v, image.masks.blue);
  }
  if (image.bitCount <= 8)
    for (int c = 0; c < (1 << image.bitCount); ++c) Put32(v, image.colors ? image.colors[c] : 0);
  return v;
}

std::vector<uint8_t> EncodeBmpFile(const ImageView& image) {
  const std::vector<uint8_t> info = BmpInfoHeader(image);
  const size_t pixelBytes = static_cast<size_t>(image.stride) * image.height;
  std::vector<uint8_t> v;
  v.reserve(kBmpFileHeaderSize + info.size() + pixelBytes);
  Put16(v, kBmpType);
  Put32(v, static_cast<uint32_t>(kBmpFileHeaderSize + info.size() + pixelBytes));
  Put32(v, 0);
  // Pixels start right after the headers and table, at 14 + 40 = 54 for a 24-bit image.
  Put32(v, static_cast<uint32_t>(kBmpFileHeaderSize + info.size()));
  v.insert(v.end(), info.begin(), info.end());
  // Rows are copied with their padding, so image.pixels must cover stride * height bytes.
  v.insert(v.end(), image.pixels, image.pixels + pixelBytes);
  return v;
}

}  // namespace dibcodec
