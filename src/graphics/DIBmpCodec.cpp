// Shared parts of the bitmap codecs: checked geometry, channel masks, the memory byte source.
#include "DIBmpCodec.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace dibcodec {

// Holds what the bitmap codecs share: checking image dimensions, building channel masks, obtaining
// a zeroed pixel block and reading bytes from memory. Pixel allocation multiplies the stride and
// height it is given without checking them, so an image must pass the geometry check first. The
// memory source only moves forward, by the number of bytes it copied.
std::optional<Geometry> CheckedGeometry(int64_t width, int64_t height, int32_t bitCount) {
  switch (bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return std::nullopt;
  }
  if (width < 1 || width > INT32_MAX || height == 0 || height <= INT32_MIN || height > INT32_MAX)
    return std::nullopt;
  const int64_t rows = height < 0 ? -height : height;
  // Rounds the row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, and 151 >> 5 gives
  // 4 words, 16 bytes.
  const int64_t stride = ((width * bitCount + 31) >> 5) * 4;  // below 2^37
  if (stride > kMaxImageBytes || rows > kMaxImageBytes / stride) return std::nullopt;
  const int64_t size = stride * rows;
  return Geometry{static_cast<int32_t>(stride), static_cast<int32_t>(size)};
}

int MaskBitCount(uint32_t mask) {
  if (mask == 0) return 0;
  while ((mask & 1) == 0) mask >>= 1;
  int n = 0;
  while (mask & 1) { mask >>= 1; ++n; }
  return n;
}

BitMasks CanonicalMasks(int redBits, int greenBits, int blueBits) {
  // Shifting a 32-bit value by 32 is undefined, so full width is a separate case.
  auto ones = [](int n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1; };
  return BitMasks{ones(redBits) << (greenBits + blueBits), ones(greenBits) << blueBits,
                  ones(blueBits), 0};
}

BitMasks DefaultMasks(int32_t bitCount) {
  return bitCount == 16 ? CanonicalMasks(5, 5, 5) : CanonicalMasks(8, 8, 8);
}

ImageView ViewOf(const DecodedImage& image) {
  return ImageView{image.width, image.height, image.bitCount, image.stride,
                   image.pixels.data(), image.colors.data(), image.masks};
}

uint8_t* AllocatePixels(PixelStore* store, DecodedImage& out) {
  // With a store, out.pixels stays empty, so callers must write through the returned pointer.
  if (store) return store->Allocate(out);
  try {
    out.pixels.assign(static_cast<size_t>(out.stride) * static_cast<size_t>(out.height), 0);
  } catch (const std::bad_alloc&) {
    out.pixels.clear();
    return nullptr;
  }
  return out.pixels.data();
}

bool SkipBytes(ByteSource& in, uint64_t n) {
  if (n > in.Remaining()) return false;
  uint8_t scratch[4096];
  while (n > 0) {
    const size_t take = static_cast<size_t>(std::min<uint64_t>(n, sizeof scratch));
    // Remaining() may be only an upper bound, so a short read must still fail here.
    if (in.Read(scratch, take) != take) return false;
    n -= take;
  }
  return true;
}

size_t MemorySource::Read(void* dst, size_t n) {
  const size_t take = std::min(n, bytes_.size() - pos_);
  if (take) std::memcpy(dst, bytes_.data() + pos_, take);
  pos_ += take;
  return take;
}

}  // namespace dibcodec
