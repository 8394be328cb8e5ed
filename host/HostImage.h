// Pictures the editor host writes: 24-bit blue-green-red pixels, given by their first row and
// the byte step from one row to the next (negative for a bottom-up buffer such as the preview's),
// encoded as PNG through the bitmap codecs. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vphost {

// Empty when the size is not positive or the image cannot be encoded.
std::vector<uint8_t> EncodeBgrPng(const uint8_t* firstRow, int32_t width, int32_t height, ptrdiff_t rowStep);

}  // namespace vphost
