// Private helpers of TDIB's drawing primitives (DIBmpDraw*.cpp): clipping in 64 bits, the
// per-pixel write modes as plain functions, and the 32-bit row kernels. The row kernels take a
// row pointer and a pixel count, touch only those pixels and keep no state, so disjoint rows may
// run on different threads; their SSE2 forms give exactly the bytes of the scalar formulas.
// Pixels: 32-bit = bytes blue, green, red, alpha ($AARRGGBB); 24-bit = blue, green, red.
// Alpha 0..256 (256 = opaque).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Classes.h"

namespace dibdraw {

inline int32_t ClampToInt32(int64_t V) {
  return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX));
}
// A rectangle from 64-bit edges, each clamped to the int32 range.
inline vcl::TRect Rect64(int64_t L, int64_t T, int64_t R, int64_t B) {
  return vcl::TRect{ClampToInt32(L), ClampToInt32(T), ClampToInt32(R), ClampToInt32(B)};
}
// A ∩ B without overflow; false (and an empty R) when nothing is left.
inline bool Intersect(vcl::TRect& R, const vcl::TRect& A, const vcl::TRect& B) {
  return vcl::IntersectRect(R, A, B);
}

// Float box -> integer box clipped to Clip: columns Round(L) .. Round(R) and so on are computed
// in double and clamped before conversion, so huge or NaN coordinates never overflow. NaN gives
// an empty box.
bool ClipFloatBox(double L, double T, double R, double B, const vcl::TRect& Clip, vcl::TRect& Out);

// Round to nearest, ties to even (the default rounding mode).
inline double RoundEven(double V) { return std::nearbyint(V); }
inline int32_t RoundEvenInt(double V) {
  if (!(V == V)) return 0;
  return static_cast<int32_t>(std::nearbyint(std::clamp(V, -2147483648.0, 2147483647.0)));
}

// Per-pixel write of one pixel of Bytes (3 or 4) bytes, as TDIB's OnSetPixel / OnBlendPixel in
// Mode (0 copy, 1 add, 2 subtract, 3 channel, anything else copy).
void SetPixel(uint8_t* P, int Bytes, uint8_t Mode, int32_t Channel, uint32_t Color);
void BlendPixel(uint8_t* P, int Bytes, uint8_t Mode, int32_t Channel, int32_t Alpha, uint32_t Color);

// ---- 32-bit row kernels (N pixels from P)
void FillRow32(uint8_t* P, int32_t N, uint32_t Color);
// Copy with alpha 0..255: d = (d * (256 - A) + c * A) >> 8 per byte, alpha byte included.
void BlendRow32(uint8_t* P, int32_t N, uint32_t Color, int32_t Alpha);
// Saturating add / subtract of the same four bytes to every pixel.
void AddRow32(uint8_t* P, int32_t N, uint32_t Bytes);
void SubRow32(uint8_t* P, int32_t N, uint32_t Bytes);
// Every byte: round-half-even(d * K / 2^Shift), saturated; K 0..255, Shift 0..8.
void MultiplyRow32(uint8_t* P, int32_t N, int32_t K, int32_t Shift);
// Adds the four-pixel pattern (16 bytes, pixel i at byte 4i) with saturation, starting at
// pattern pixel 0; SubPattern subtracts; StorePattern writes it.
void AddPatternRow32(uint8_t* P, int32_t N, const uint8_t* Pattern);
void SubPatternRow32(uint8_t* P, int32_t N, const uint8_t* Pattern);
void StorePatternRow32(uint8_t* P, int32_t N, const uint8_t* Pattern);
// Every byte floor(d * (256 - A) / 256), then the pattern added with saturation.
void ScaleAddPatternRow32(uint8_t* P, int32_t N, int32_t Alpha, const uint8_t* Pattern);
// Multiplicative shading: byte = clamp(((byte * K[i]) >> 8) + Offsets[(i & 3) * 4 + ch]) >> 6)
// with one factor K[i] (0..65535) per pixel; Offsets: 16 values 0..63 for four pixels.
void ShadeRow32(uint8_t* P, int32_t N, const int32_t* K, const uint8_t* Offsets);
// The same on 24-bit pixels (the first three offsets of each pixel).
void ShadeRow24(uint8_t* P, int32_t N, const int32_t* K, const uint8_t* Offsets);

// Spot-light factors of one row: K[i] = clamp(Round(C0 - C1 * sqrt(((DX0 + i)^2 + DY2) * InvRX2)),
// 0, MaxShadeFactor) for i < N, in single precision (four pixels per step, the tail the same way).
void SpotFactorsRow(int32_t* K, int32_t N, float DX0, float DY2, float InvRX2, float C0, float C1);

// Scalar forms of the kernels above, used for the tails and as the reference.
uint8_t ShadeByte(uint8_t Byte, int32_t K, int32_t Offset);
uint8_t MultiplyByte(uint8_t Byte, int32_t K, int32_t Shift);

// The shading dither table and the row's 16 offsets for pixel 0 at column X0 on row Y.
extern const uint8_t ShadeDither[16];
void ShadeOffsets(int32_t X0, int32_t Y, uint8_t DitherPhaseX, uint8_t DitherPhaseY, uint8_t Offsets[16]);

// ---- coverage helpers shared by the shapes
// Disc or ring coverage (0..1) at squared distance Q: one pixel of falloff at each edge.
float CircleCoverage(float Q, float Radius, float InnerRadius);
// The glow falloff ((1 + Shape)^(1 - S) - 1) / Shape in 0..1, with its limits at Shape 0 and -1.
float GlowCurve(float S, float Shape);
// Box (Round(CX - E) + 1, Round(CY - E) + 1, Round(CX + E), Round(CY + E)) clipped to Clip.
bool CircleBox(double CX, double CY, double Extent, const vcl::TRect& Clip, vcl::TRect& Box);

// Factors above this are clamped (a gain just under 4).
constexpr int32_t MaxShadeFactor = 65535;
inline int32_t ShadeFactor(double K) {
  if (!(K > 0)) return 0;
  return K >= MaxShadeFactor ? MaxShadeFactor : static_cast<int32_t>(std::nearbyint(K));
}

}  // namespace dibdraw
