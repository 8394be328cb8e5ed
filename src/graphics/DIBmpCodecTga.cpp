// TGA reader: uncompressed true-colour images (type 2).
#include <cstring>

#include "DIBmpCodec.h"

namespace dibcodec {
namespace {
constexpr size_t kTgaHeaderSize = 18;
// Builds the value from single bytes, low byte first, so neither alignment nor the host's byte
// order matters: 0x40 0x01 gives 320.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

Status ReadTga(ByteSource& in, DecodedImage& out, PixelStore* store) {
  out = DecodedImage{};
  uint8_t h[kTgaHeaderSize];
  if (in.Read(h, sizeof h) != sizeof h) return Status::Invalid;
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
  // An undecoded type or depth is still described as a 32-bit image and gets a pixel buffer; the
  // function then returns Ok without reading pixels. Depths 15 and 16 both take two bytes, so both
  // become 16 here.
  const int32_t bitCount = bytesPerPixel ? bytesPerPixel * 8 : 32;
  const auto geometry = CheckedGeometry(width, height, bitCount);
  if (!geometry) return Status::Invalid;
  // Pixels follow the ID field and a colour map, if the file has one. Their presence is checked
  // before anything is allocated.
  const uint64_t mapBytes = colorMapType == 1 ? uint64_t{mapLength} * ((mapEntryBits + 7u) / 8) : 0;
  const uint64_t skip = idLength + mapBytes;
  const uint64_t rowBytes = static_cast<uint64_t>(width) * (bytesPerPixel ? bytesPerPixel : 1);
  // Testing skip first keeps the unsigned subtraction from wrapping, and dividing avoids a product
  // with the height. A 24-bit image of 10 x 4 has rowBytes 30; with 119 bytes left, 119 / 30 = 3
  // is below 4 and the file is rejected.
  if (bytesPerPixel && (skip > in.Remaining() || (in.Remaining() - skip) / rowBytes < static_cast<uint64_t>(height)))
    return Status::Invalid;
  out.width = width;
  out.height = height;
  out.bitCount = bitCount;
  out.stride = geometry->stride;
  out.masks = DefaultMasks(bitCount);
  uint8_t* const pixels = AllocatePixels(store, out);
  if (!pixels) return Status::NoMemory;
  if (bytesPerPixel == 0) return Status::Ok;  // a type or depth that is not decoded

  if (!SkipBytes(in, skip)) return Status::Invalid;
  const bool topDown = (descriptor & 0x20) != 0;  // origin at the top left
  for (int32_t r = 0; r < height; ++r) {
    const int32_t y = topDown ? r : height - 1 - r;
    // File rows are packed at rowBytes while rows in memory lie out.stride apart, so each is read
    // separately.
    if (in.Read(pixels + static_cast<size_t>(y) * out.stride, rowBytes) != rowBytes) return Status::Invalid;
  }
  return Status::Ok;
}

Status ReadTga(std::span<const uint8_t> file, DecodedImage& out) {
  MemorySource source(file);
  return ReadTga(source, out, nullptr);
}

}  // namespace dibcodec
