// Rectangle resampling through the signal-processing library's square-pixel resize, used by
// TDIB::Rescale. Modes: 1 nearest neighbour, 8 super-sampling, 16 Lanczos, plus 0x40000000 for
// sub-pixel edges. Band-safe: it touches only the pixels it is given.
#pragma once

#include <cstdint>

#include "Classes.h"

namespace dibresize {

struct TResizeImage {
  uint8_t* Bits = nullptr;  // row 0
  int32_t Stride = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

// Resamples SrcRect of Src into DstRect of Dst with the given factors (dst = src * factor) and
// Channels bytes per pixel (1, 3 or 4). DstRect's top-left receives SrcRect's top-left. Returns
// false when the library refuses (the destination rectangle is then left as it was).
bool ResizeRect(const TResizeImage& Src, const vcl::TRect& SrcRect, const TResizeImage& Dst,
                const vcl::TRect& DstRect, int32_t Channels, double ScaleX, double ScaleY, int32_t Mode);

}  // namespace dibresize
