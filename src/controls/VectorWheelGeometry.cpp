// Vector knob geometry, ruler and colour shades.
#include "VectorWheelGeometry.h"

#include <algorithm>
#include <cmath>

#include "ColorHsl.h"

namespace knob {

namespace {

// Converts between values, positions and angles on a knob's scale, and shades colours byte by
// byte; no state is kept between calls. ScaleSweep never returns zero, so ValueAtAngle can divide
// by it, and PositionAngle uses the same sweep for the way back. BuildRuler's steps go through
// RulerPauses, which moves them onto whole values. The colour functions share Byte and Saturate,
// so sums below 0 or above 255 stop at the limit.
constexpr double TwoPi = 2 * Pi;

int32_t Byte(uint32_t C, int Shift) { return static_cast<int32_t>((C >> Shift) & 0xFF); }
uint32_t Saturate(int64_t V) { return static_cast<uint32_t>(std::clamp<int64_t>(V, 0, 255)); }

}  // namespace

double ScaleSweep(double StartAngle, double EndAngle) {
  // The added turn makes the usual case positive: the default ends give -2/7 pi + 2 pi = 12/7 pi.
  double Sweep = std::fmod(StartAngle + TwoPi - EndAngle, TwoPi);
  if (!(Sweep > 1e-9)) Sweep += TwoPi;  // also catches NaN-free negatives and an exact zero
  return std::clamp(Sweep, 1e-9, TwoPi);
}

TScaleAngles AnglesForGap(double Gap) { return {(1.5 - Gap) * Pi, (1.5 + Gap) * Pi}; }

double PositionAngle(const TScaleAngles& A, double Position) {
  return A.Start - ScaleSweep(A.Start, A.End) * Position;
}

int32_t ValueAtAngle(int32_t W, int32_t H, const TScaleAngles& A, int32_t Min, int32_t Max, bool Endless,
                     int32_t X, int32_t Y) {
  (void)H;
  const double C = (W - 1) / 2.0;
  // The swapped atan2 arguments measure from straight down, so a click below the centre gives 0 +
  // 1.5 pi, which is six o'clock.
  double Angle = std::atan2(X - C, Y - C) + 1.5 * Pi;
  if (Angle > TwoPi) Angle -= TwoPi;
  double F = A.Start - Angle;
  if (F < 0) F += TwoPi;
  // A click in the gap lies beyond the sweep and clamps to 1, the scale's far end.
  const double Part = std::clamp(F / ScaleSweep(A.Start, A.End), 0.0, 1.0);
  const int64_t Steps = static_cast<int64_t>(Max) - Min + (Endless ? 1 : 0);
  int64_t V = Min + static_cast<int64_t>(std::nearbyint(static_cast<double>(Steps) * Part));
  if (Endless && V > Max) V = Min;
  // std::clamp needs ordered limits, so Min and Max may come in either order.
  return static_cast<int32_t>(std::clamp<int64_t>(V, std::min(Min, Max), std::max(Min, Max)));
}

bool PreciseHit(int32_t W, int32_t H, int32_t HotSideX, int32_t HotSideY, double X, double Y) {
  const double CX = (W - 1) / 2.0, CY = (W - 1) / 2.0;
  const double Radius = std::min((W - 1) / 2.0, (H - 1) / 2.0);
  const double DX = std::max(0.0, std::fabs(X - CX) - HotSideX);
  const double DY = std::max(0.0, std::fabs(Y - CY) - HotSideY);
  return std::sqrt(DX * DX + DY * DY) <= Radius + 1;
}

int32_t VectorHotZoneAt(int32_t W, int32_t H, int32_t HotSideY, int32_t C, bool Gesture) {
  const int32_t Top = -HotSideY;
  const int32_t Bottom = std::min(W, H) + HotSideY;
  const int32_t E = Bottom - Top;
  const int32_t F = std::max(4, E / 3);
  const int32_t L = E >= 32 ? E / 8 : 4;
  // For a 48 pixel square without HotSideY, L is 6: C = 0 gives speed 6, and C = 10 gives 0, or 1
  // with Gesture.
  if (C < Top + F) return std::max(Top + L - C, Gesture ? 1 : 0);
  if (C > Bottom - F - 1) return std::min(Bottom - L - C - 1, Gesture ? -1 : 0);
  return 0;
}

std::vector<TRulerStep> BuildRuler(int32_t Big, int32_t Small, int32_t Flags) {
  std::vector<TRulerStep> Ruler;
  if (Big <= 0 && Small <= 0) return Ruler;
  const int32_t S = std::max(Small, 1);
  // Big 4 and Small 4 give N = 16, so 17 steps, with 0, 4, 8, 12 and 16 marked big.
  const int32_t N = S * std::max(Big, 1);
  for (int32_t D = 0; D <= N; ++D) {
    TRulerStep Step{static_cast<float>(D) / N, 1};
    if (Big > 0 && D % S == 0) Step.Size = -1;
    if (Flags & 1) Step.Size *= 0.9f * std::fabs(Step.Pos) + 0.1f;
    if (Flags & 2) Step.Size *= 0.9f * std::fabs(2 * Step.Pos - 1) + 0.1f;
    Ruler.push_back(Step);
  }
  return Ruler;
}

std::vector<int32_t> RulerPauses(std::vector<TRulerStep>& Ruler, bool BigOnly, int32_t Min, int32_t Max,
                                 bool Endless) {
  std::vector<int32_t> Pauses;
  const int64_t PosMax = Endless ? int64_t{Max} + 1 : Max;
  const double Span = static_cast<double>(PosMax - Min);
  for (TRulerStep& Step : Ruler) {
    if (BigOnly && Step.Size >= 0) continue;
    const int64_t V = Min + static_cast<int64_t>(std::nearbyint(Span * Step.Pos));
    if (Span > 0) Step.Pos = static_cast<float>((V - Min) / Span);
    const bool Inside = V < Max && (V > Min || (Endless && V == Min));
    // Steps ascend, so comparing with the last pause is enough to drop duplicates.
    if (Inside && (Pauses.empty() || Pauses.back() != V)) Pauses.push_back(static_cast<int32_t>(V));
  }
  return Pauses;
}

uint32_t Shade(uint32_t C, int32_t Amount) {
  return (C & 0xFF000000u) | Saturate(Byte(C, 0) + Amount) | (Saturate(Byte(C, 8) + Amount) << 8) |
         (Saturate(Byte(C, 16) + Amount) << 16);
}

int32_t ShadeAmount(uint32_t C, int32_t Amount) {
  // The weights add up to 65536, so white with Amount 112 gives 255 * 112 / 256, cut to 111.
  const int64_t Luma = int64_t{Byte(C, 0)} * 19595 + int64_t{Byte(C, 8)} * 38470 + int64_t{Byte(C, 16)} * 7471;
  return static_cast<int32_t>(Luma * Amount / 16777216);
}

uint32_t Blend(uint32_t A, uint32_t B, int32_t T) {
  uint32_t Out = 0;
  for (int Shift = 0; Shift < 32; Shift += 8) {
    const int64_t V = Byte(B, Shift) + int64_t{Byte(A, Shift) - Byte(B, Shift)} * T / 256;
    Out |= Saturate(V) << Shift;
  }
  return Out;
}

uint32_t Mix(uint32_t A, uint32_t X, int32_t P, int32_t Q) {
  auto Luma = [](uint32_t C) {
    return int64_t{Byte(C, 0)} * 4899 + int64_t{Byte(C, 8)} * 9617 + int64_t{Byte(C, 16)} * 1868;
  };
  const int64_t La = Luma(A), Lx = Luma(X);
  // A is darkened to the lower of its own luma less P/256 and X's less Q/256. With both at grey
  // 200, P = 64 and Q = 0, Down is 50.
  const int64_t Low = std::min(La * (256 - P), Lx * (256 - Q));
  const int32_t Down = static_cast<int32_t>((La * 256 - Low) >> 22);
  return Shade(A, -Down) | 0xFF000000u;
}

uint32_t BrightGearOutColor(uint32_t C) {
  hsl::THsl Hsl = hsl::FromColor(Shade(C, ShadeAmount(C, 112)));
  // The cap is needed because 1.5 times the lightness can pass 1.
  Hsl.L = std::min(1.0, Hsl.L * 1.5);
  return hsl::ToColor(Hsl) | 0xFF000000u;
}

}  // namespace knob
