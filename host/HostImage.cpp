/*
 * Gathers the caller's rows into one top-down 24-bit buffer and passes a view of it to the PNG
 * encoder.
 */
#include "HostImage.h"

#include <cstring>

#include "DIBmpCodec.h"

namespace vphost {

std::vector<uint8_t> EncodeBgrPng(const uint8_t* firstRow, int32_t width, int32_t height, ptrdiff_t rowStep) {
  if (!firstRow || width <= 0 || height <= 0) return {};
  const std::optional<dibcodec::Geometry> geometry = dibcodec::CheckedGeometry(width, height, 24);
  if (!geometry) return {};
  // The codec takes top-down rows padded to 32 bits.
  std::vector<uint8_t> rows(size_t(geometry->size), 0);
  // A negative rowStep walks upward through memory from firstRow. Only width * 3 bytes are copied
  // per row, so the padding keeps its initial zeros.
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(rows.data() + size_t(y) * size_t(geometry->stride), firstRow + ptrdiff_t(y) * rowStep, size_t(width) * 3);
  dibcodec::ImageView view;
  view.width = width;
  view.height = height;
  view.bitCount = 24;
  view.stride = geometry->stride;
  view.pixels = rows.data();
  return dibcodec::EncodePng(view);
}

}  // namespace vphost
