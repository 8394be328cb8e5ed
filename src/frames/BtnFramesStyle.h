// Private helpers of the frame drawing units (BtnFrames*.cpp): rounding, colour channels, points
// and the stroke-band overlap. Colours here are platform/renderer words: red in the low byte, alpha on top.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace btnframes {

// Half the diagonal of a pixel: the overlap that keeps anti-aliased bands free of seams.
inline constexpr double HalfDiagonal = 0.70710678118;

// Round half to even; NaN gives 0, values beyond the 32-bit range saturate.
inline int32_t RoundToInt(double V) {
  if (!(V == V)) return 0;
  return static_cast<int32_t>(std::nearbyint(std::clamp(V, -2147483648.0, 2147483647.0)));
}

// A point in drawing coordinates.
struct TPoint {
  double X = 0, Y = 0;
};
inline TPoint operator+(TPoint A, TPoint B) { return {A.X + B.X, A.Y + B.Y}; }
inline TPoint operator-(TPoint A, TPoint B) { return {A.X - B.X, A.Y - B.Y}; }
inline TPoint operator*(TPoint A, double K) { return {A.X * K, A.Y * K}; }
inline TPoint Midpoint(TPoint A, TPoint B) { return {(A.X + B.X) / 2, (A.Y + B.Y) / 2}; }

inline uint32_t RedOf(uint32_t Color) { return Color & 0xFFu; }
inline uint32_t GreenOf(uint32_t Color) { return (Color >> 8) & 0xFFu; }
inline uint32_t BlueOf(uint32_t Color) { return (Color >> 16) & 0xFFu; }
inline uint32_t AlphaOf(uint32_t Color) { return Color >> 24; }
inline uint32_t WithAlpha(uint32_t Color, uint32_t Alpha) {
  return (Color & 0x00FFFFFFu) | (std::min<uint32_t>(Alpha, 255) << 24);
}
inline uint32_t Opaque(uint32_t Color) { return Color | 0xFF000000u; }

}  // namespace btnframes
