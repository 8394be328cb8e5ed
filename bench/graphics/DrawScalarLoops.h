// Plain per-pixel loops that bound the drawing benchmarks: the code a compiler makes from the
// formulas without vector instructions. 32-bit pixels (blue, green, red, alpha), rows of Stride bytes.
#pragma once

#include <cstdint>

namespace drawloops {

// Vertical gradient from C1 to C2 over Height rows with the 4 x 4 ordered dither.
void GradientV(uint8_t* Bits, int32_t Stride, int32_t Width, int32_t Height, uint32_t C1, uint32_t C2);
// Multiplicative spot-light shading with the 16-entry dither.
void ShadeEllipse(uint8_t* Bits, int32_t Stride, int32_t Width, int32_t Height, float CX, float CY, float RX,
                  float RY, float Lightness, int32_t Base);
// In-place box mean over a MaskX x MaskY mask anchored at its centre, over the part where it fits.
void BoxBlur(uint8_t* Bits, int32_t Stride, int32_t Width, int32_t Height, int32_t MaskX, int32_t MaskY);
// Halves an image by averaging 2 x 2 blocks.
void Downsample2x(const uint8_t* Src, int32_t SrcStride, uint8_t* Dst, int32_t DstStride, int32_t DstWidth,
                  int32_t DstHeight);

}  // namespace drawloops
