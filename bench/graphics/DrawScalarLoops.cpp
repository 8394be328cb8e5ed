// The plain per-pixel loops of DrawScalarLoops.h.
#include "DrawScalarLoops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace drawloops {

namespace {
// Straightforward reference versions of gradient, ellipse shading, box blur and halving, working
// on raw rows of four-byte pixels. They treat the four channels alike and write in place, except
// for the halving, which has a separate target. The caller guarantees that the buffer covers
// stride times height, as nothing is checked here.
inline uint8_t Saturate(int32_t V) { return static_cast<uint8_t>(std::clamp(V, 0, 255)); }
const uint8_t Dither[16] = {32, 36, 40, 44, 0, 4, 8, 12, 48, 52, 56, 60, 16, 20, 24, 28};
}  // namespace

void GradientV(uint8_t* Bits, int32_t Stride, int32_t Width, int32_t Height, uint32_t C1, uint32_t C2) {
  const float T4[4] = {0.25f, 0, 0.75f, 0.5f};
  // Makes T run from 0 on the first row to 1 on the last; a single row would otherwise divide by
  // zero.
  const float Steps = Height < 2 ? 1.0f : float(Height - 1);
  for (int32_t Y = 0; Y < Height; ++Y) {
    const float T = Y / Steps;
    uint8_t* P = Bits + static_cast<intptr_t>(Y) * Stride;
    for (int32_t X = 0; X < Width; ++X, P += 4)
      for (int Ch = 0; Ch < 4; ++Ch) {
        const float A = float((C1 >> (8 * Ch)) & 255), B = float((C2 >> (8 * Ch)) & 255);
        const int F = (Y + Ch) & 3;
        // The offset, from about -0.5 to 0.44, dithers the rounding. With F = 2 it is -0.125 at X
        // = 0 and 0.375 at X = 2, so a value of 10.5 becomes 10 and 11.
        P[Ch] = Saturate(int32_t(std::nearbyint(A + (B - A) * T + F / 16.0f - 0.49999997f + T4[(2 * F + X) & 3])));
      }
  }
}

void ShadeEllipse(uint8_t* Bits, int32_t Stride, int32_t Width, int32_t Height, float CX, float CY, float RX,
                  float RY, float Lightness, int32_t Base) {
  for (int32_t Y = 0; Y < Height; ++Y) {
    uint8_t* P = Bits + static_cast<intptr_t>(Y) * Stride;
    const int Start = (Y * 7) & 15;
    for (int32_t X = 0; X < Width; ++X, P += 4) {
      const float DX = X - CX, DY = (Y - CY) / RY;
      // DY is divided by RX as well, so RY is a height relative to the width: 1 gives a circle.
      const float D = std::sqrt((DX * DX + DY * DY) / (RX * RX));
      // A fixed-point factor where 16384 means unchanged. At the edge (D = 1) only Base remains,
      // so 128 gives 8192, or half brightness; far outside, the clamp stops at 0.
      const int32_t K = std::clamp(int32_t(std::nearbyint(64.0f * (Base + 256.0f * Lightness * (1.0f - D)))), 0, 65535);
      // The dither stays below 64, so it raises the result by at most one: 100 * 16384 >> 8 is
      // 6400, and 6400 to 6460 both shift down to 100.
      for (int Ch = 0; Ch < 4; ++Ch) P[Ch] = Saturate((((P[Ch] * K) >> 8) + Dither[(Start + 4 * (X & 3) + Ch) & 15]) >> 6);
    }
  }
}

void BoxBlur(uint8_t* Bits, int32_t Stride, int32_t Width, int32_t Height, int32_t MaskX, int32_t MaskY) {
  // The sums need unblurred neighbours, which the loop would already have overwritten in Bits.
  std::vector<uint8_t> Copy(Bits, Bits + static_cast<size_t>(Stride) * Height);
  const int32_t AX = MaskX / 2, AY = MaskY / 2, Count = MaskX * MaskY;
  // Only pixels whose whole mask lies inside are written; a 5 x 5 mask leaves a border of two
  // pixels as it was.
  for (int32_t Y = AY; Y < Height - (MaskY - 1 - AY); ++Y)
    for (int32_t X = AX; X < Width - (MaskX - 1 - AX); ++X)
      for (int Ch = 0; Ch < 4; ++Ch) {
        int32_t Sum = 0;
        for (int32_t J = 0; J < MaskY; ++J)
          for (int32_t I = 0; I < MaskX; ++I) Sum += Copy[static_cast<size_t>(Y - AY + J) * Stride + (X - AX + I) * 4 + Ch];
        // Half the count rounds to nearest: a sum of 1013 over 25 pixels gives 1025 / 25 = 41.
        Bits[static_cast<size_t>(Y) * Stride + X * 4 + Ch] = static_cast<uint8_t>((Sum + Count / 2) / Count);
      }
}

void Downsample2x(const uint8_t* Src, int32_t SrcStride, uint8_t* Dst, int32_t DstStride, int32_t DstWidth,
                  int32_t DstHeight) {
  for (int32_t Y = 0; Y < DstHeight; ++Y)
    for (int32_t X = 0; X < DstWidth; ++X)
      for (int Ch = 0; Ch < 4; ++Ch) {
        const uint8_t* S = Src + static_cast<size_t>(2 * Y) * SrcStride + 8 * X + Ch;
        Dst[static_cast<size_t>(Y) * DstStride + 4 * X + Ch] =
            static_cast<uint8_t>((S[0] + S[4] + S[SrcStride] + S[SrcStride + 4] + 2) / 4);
      }
}

}  // namespace drawloops
