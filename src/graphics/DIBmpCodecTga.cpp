// TGA reader: uncompressed true-colour images (type 2).
#include <cstring>

#include "DIBmpCodec.h"

namespace dibcodec {
namespace {
constexpr size_t kTgaHeaderSize = 18;
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

Status ReadTga(std::span<const uint8_t> file, DecodedImage& out) {
  out = DecodedImage{};
  if (file.size() < kTgaHeaderSize) return Status::Invalid;
  const uint8_t* h = file.data();
  const uint8_t idLength = h[0], colorMapType = h[1], imageType = h[2];
  const uint16_t mapLength = U16(h + 5);
  const uint8_t mapEntryBits = h[7];
  const int32_t width = U16(h + 12), height = U16(h + 14);
  const uint8_t depth = h[16], descriptor = h[17];
  if (width == 0 || height == 0) return Status::Empty;

  int32_t bytesPerPixel = 0;
  if (imageType == 2) {
    switch (depth) {
      case 15: case 16: bytesPerPixel = 2; break;
      case 24: bytesPerPixel = 3; break;
      case 32: bytesPerPixel = 4; break;
      default: break;
    }
  }
  const int32_t bitCount = bytesPerPixel ? bytesPerPixel * 8 : 32;
  const auto geometry = CheckedGeometry(width, height, bitCount);
  if (!geometry) return Status::Invalid;
  // Pixels follow the ID field and a colour map, if the file has one. Their presence is checked
  // before anything is allocated.
  const size_t mapBytes = colorMapType == 1 ? size_t{mapLength} * ((mapEntryBits + 7u) / 8) : 0;
  const size_t start = kTgaHeaderSize + idLength + mapBytes;
  const size_t rowBytes = static_cast<size_t>(width) * (bytesPerPixel ? bytesPerPixel : 1);
  if (bytesPerPixel &&
      (start > file.size() || (file.size() - start) / rowBytes < static_cast<size_t>(height)))
    return Status::Invalid;
  out.width = width;
  out.height = height;
  out.bitCount = bitCount;
  out.stride = geometry->stride;
  out.masks = DefaultMasks(bitCount);
  out.pixels.assign(static_cast<size_t>(geometry->size), 0);
  if (bytesPerPixel == 0) return Status::Ok;  // a type or depth that is not decoded

  const bool topDown = (descriptor & 0x20) != 0;  // origin at the top left
  for (int32_t r = 0; r < height; ++r) {
    const int32_t y = topDown ? r : height - 1 - r;
    std::memcpy(out.pixels.data() + static_cast<size_t>(y) * out.stride,
                file.data() + start + r * rowBytes, rowBytes);
  }
  return Status::Ok;
}

}  // namespace dibcodec
