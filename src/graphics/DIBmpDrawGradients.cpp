// Gradients and shading of TDIB: the dithered vertical gradient, the elliptical glow and its
// multiplicative shading form, the spot-light shading and the angular gloss of knobs. The Band
// forms are the whole work: the plain forms only pick the clip, the dither phase and the pixel
// mode of the bitmap and hand them over, so banded callers get the same pixels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "DIBmp.h"
#include "DIBmpDrawKernels.h"

using vcl::TRect;
using namespace dibdraw;

namespace {

inline uint8_t ByteOf(uint32_t Word, int I) { return static_cast<uint8_t>(Word >> (8 * I)); }
inline uint8_t Saturate(int32_t V) { return static_cast<uint8_t>(std::clamp(V, 0, 255)); }

// The top byte has to match too, so 0xFF808080 does not count as grey. AddLevel relies on this, as
// it adds one level to every byte of the pixel.
bool IsGrey(uint32_t Color) {
  return ByteOf(Color, 0) == ByteOf(Color, 1) && ByteOf(Color, 1) == ByteOf(Color, 2) &&
         ByteOf(Color, 2) == ByteOf(Color, 3);
}

// The fixed per-pixel noise of the glow routines: the top byte of a hash of the bit pattern of
// the squared distance (unsigned 32-bit arithmetic, so it wraps instead of overflowing).
uint32_t NoiseByte(float SquaredDistance) {
  uint32_t S;
  std::memcpy(&S, &SquaredDistance, 4);
  return (1659403457u * (1345603073u ^ (1428303377u * S))) >> 24;
}

// Rounds X, or with noise replaces rounding by (h + trunc(256 X)) >> 8.
int32_t RoundValue(double X, bool Noise, float SquaredDistance) {
  if (!Noise) return RoundEvenInt(X);
  // The clamp keeps the scaled value within 32 bits (8.0e6 * 256 = 2.048e9). The noise byte then
  // decides the rounding in proportion to the fraction: X = 2.5 scales to 640, so noise 100 gives
  // 740 >> 8 = 2 and noise 128 gives 768 >> 8 = 3.
  const double Scaled = std::trunc(std::clamp(X, -8.0e6, 8.0e6) * 256.0);
  return static_cast<int32_t>((static_cast<int64_t>(NoiseByte(SquaredDistance)) + static_cast<int64_t>(Scaled)) >> 8);
}

// Adds Level to every byte of a pixel with saturation (the grey shortcut of add mode).
void AddLevel(uint8_t* P, int Bytes, int32_t Level) {
  for (int I = 0; I < Bytes; ++I) P[I] = Saturate(P[I] + Level);
}

// The shading of one row: K per pixel, offsets from the row's first column.
void ShadeRow(uint8_t* P, int Bytes, int32_t X0, int32_t Y, int32_t N, const int32_t* K, uint8_t DX, uint8_t DY) {
  uint8_t Offsets[16];
  ShadeOffsets(X0, Y, DX, DY, Offsets);
  if (Bytes == 4) ShadeRow32(P, N, K, Offsets);
  else ShadeRow24(P, N, K, Offsets);
}

}  // namespace

// ---- vertical gradient -------------------------------------------------------------------------

void TDIB::FillGradientV(const TRect& R, uint32_t Color1, int32_t Flags, int32_t Alpha, uint32_t Color2) {
  const bool KeepPhase = (Flags & gfKeepDither) != 0;
  // Anchors the dither to the corner of R, so the pattern does not depend on the clip. This has to
  // come before DitherX and DitherY are passed on; with gfKeepDither the caller's phase is used
  // and left in place.
  if (!KeepPhase) SetDither(R.Left, R.Top);
  FlushPlatform();
  FillGradientVBand(R, Color1, Flags, Alpha, Color2, ClipRect_, DitherX, DitherY, PixelMode_);
  if (!KeepPhase) ResetDither();
}

void TDIB::FillGradientVBand(const TRect& R, uint32_t Color1, int32_t Flags, int32_t Alpha, uint32_t Color2,
                             const TRect& Band, uint8_t DitherPhaseX, uint8_t DitherPhaseY, uint8_t Mode) const {
  if (Alpha <= 0 || Size() == 0 || (BitCount_ != 32 && BitCount_ != 24) || Mode > pmSubtract) return;
  TRect Area, Limit;
  // Only the loops use the cut Area. Start and Steps below come from the uncut R, so a gradient
  // drawn in several bands joins without a seam.
  if (!Intersect(Limit, Band, DrawingBounds()) || !Intersect(Area, R, Limit)) return;
  const int64_t H = static_cast<int64_t>(R.Bottom) - R.Top;
  int64_t Start = R.Top;
  double Steps;
  // Open ends leave both pure colours just outside R: four rows get T = 1/5 to 4/5, where the
  // closed form gives 0, 1/3, 2/3 and 1. A closed gradient of fewer than two rows uses Steps = 1,
  // which avoids dividing by zero and gives its row Color1.
  if (Flags & gfOpenEnds) {
    Start = static_cast<int64_t>(R.Top) - 1;
    Steps = static_cast<double>(std::max<int64_t>(H + 1, 1));
  } else {
    Steps = H < 2 ? 1.0 : static_cast<double>(H - 1);
  }
  // Alpha runs to 256, not 255. The pattern already holds the colour times Weight, so blending
  // only has to scale the destination: with A = 64, a destination of 200 keeps 200 * 192 >> 8 =
  // 150, and a colour of 100 adds about 25.
  const int32_t A = std::min(Alpha, 256);
  const float Weight = A / 256.0f;
  static constexpr float Phase[4] = {0.25f, 0, 0.75f, 0.5f};
  const int Bytes = BytesPerPixel_;
  const int32_t X0 = Area.Left, W = Area.Width();
  for (int32_t Y = Area.Top; Y < Area.Bottom; ++Y) {
    float T = static_cast<float>((Y - Start) / Steps);
    if (Flags & gfQuadratic) T *= T;
    alignas(16) uint8_t Pattern[16];
    for (int Ch = 0; Ch < 4; ++Ch) {
      const float C1 = ByteOf(Color1, Ch), C2 = ByteOf(Color2, Ch);
      const float C = C1 + (C2 - C1) * T;
      // F shifts with the row and the channel, so the channels do not all step up at the same
      // pixel. Over four rows and four columns F / 16 plus Phase takes sixteen different values
      // from 0 to 15/16, which spreads the rounding: 10.5 is stored as 10 where that sum is 0 and
      // as 11 where it is 0.75. The masks keep both indices in 0 to 3 for negative coordinates as
      // well.
      const int32_t F = (Y - DitherPhaseY + Ch) & 3;
      for (int I = 0; I < 4; ++I) {
        const float V = C * Weight + F / 16.0f - 0.49999997f + Phase[(X0 + 2 * F - DitherPhaseX + I) & 3];
        Pattern[4 * I + Ch] = Saturate(RoundEvenInt(V));
      }
    }
    uint8_t* P = PixelPtr(X0, Y);
    if (Bytes == 4) {
      if (Mode == pmAdd) AddPatternRow32(P, W, Pattern);
      else if (Mode == pmSubtract) SubPatternRow32(P, W, Pattern);
      else if (A >= 256) StorePatternRow32(P, W, Pattern);
      else ScaleAddPatternRow32(P, W, A, Pattern);
      continue;
    }
    for (int32_t X = 0; X < W; ++X, P += 3)
      for (int Ch = 0; Ch < 3; ++Ch) {
        // The pattern holds four pixels of four bytes and repeats every four columns. X counts
        // from the area's left edge because X0 was already worked into the pattern; the fourth
        // byte of each entry goes unused at 24 bits.
        const int32_t S = Pattern[4 * (X & 3) + Ch];
        if (Mode == pmAdd) P[Ch] = Saturate(P[Ch] + S);
        else if (Mode == pmSubtract) P[Ch] = Saturate(P[Ch] - S);
        else if (A >= 256) P[Ch] = static_cast<uint8_t>(S);
        else P[Ch] = Saturate(((P[Ch] * (256 - A)) >> 8) + S);
      }
  }
}

// ---- elliptical glow ---------------------------------------------------------------------------

namespace {

// Both users fill this by position in the order of the fields, which differs from the parameter
// order of the glow methods. As all of them are floats, a swapped pair would still compile.
struct TGlow {
  float CX, CY, AspectY, Radius, Shape, Opacity;
  // Squared distance with vertical offsets divided by the aspect.
  float SquaredDistance(int32_t X, int32_t Y) const {
    // An AspectY of 2 halves vertical offsets, so the glow reaches twice as far vertically as
    // horizontally.
    const float DX = X - CX, DY = (Y - CY) / AspectY;
    return DX * DX + DY * DY;
  }
  double Value(float Q) const { return 256.0 * Opacity * GlowCurve(std::sqrt(Q) / Radius, Shape); }
};

// Radius and AspectY are divisors and must be positive; a NaN fails these comparisons as well.
bool ValidGlow(float Opacity, float AspectY, float Radius, float CY, float CX, float Shape) {
  return Opacity > 0 && std::isfinite(Opacity) && AspectY > 0 && std::isfinite(AspectY) && Radius > 0 &&
         std::isfinite(Radius) && std::isfinite(CX) && std::isfinite(CY) && std::isfinite(Shape);
}

}  // namespace

void TDIB::GlowEllipse(uint32_t Color, float Shape, float Opacity, float AspectY, float Radius, float CY, float CX) {
  if (GetEmpty() || !ValidGlow(Opacity, AspectY, Radius, CY, CX, Shape)) return;
  // Shading skips the box below and covers the whole clip, because the base level in Color's top
  // byte applies beyond the glow too.
  if (PixelMode_ == pmShade) {
    FlushPlatform();
    GlowEllipseShadeBand(Color, Shape, Opacity, AspectY, Radius, CY, CX, ClipRect_, DitherX, DitherY);
    return;
  }
  const double RY = static_cast<double>(Radius) * AspectY;
  TRect Box;
  // Bounds of the pixels within the radius, the right and bottom ones exclusive: CX = 10 and
  // Radius = 3 give 6 + 1 = 7 and 14, so columns 7 to 13 are visited.
  if (!ClipFloatBox(RoundEven(CX - Radius - 0.5) + 1, RoundEven(CY - RY - 0.5) + 1, RoundEven(CX + Radius + 0.5),
                    RoundEven(CY + RY + 0.5), ClipRect_, Box))
    return;
  const TGlow Glow{CX, CY, AspectY, Radius, Shape, Opacity};
  const bool Noise = NoiseDither >= 1;
  const bool GreyAdd = PixelMode_ == pmAdd && BitCount_ == 32 && IsGrey(Color);
  const int32_t Grey = ByteOf(Color, 0);
  if (GreyAdd) FlushPlatform();
  for (int32_t Y = Box.Top; Y < Box.Bottom; ++Y)
    for (int32_t X = Box.Left; X < Box.Right; ++X) {
      const float Q = Glow.SquaredDistance(X, Y);
      const int32_t V = RoundValue(Glow.Value(Q), Noise, Q);
      if (V <= 0) continue;
      // The level is the glow strength times the grey value, so V = 128 with grey 64 adds 32. Both
      // roundings use the same Q and therefore the same noise byte.
      if (GreyAdd) AddLevel(PixelPtr(X, Y), 4, RoundValue(static_cast<double>(V) * Grey / 256.0, Noise, Q));
      else OnBlendPixel(X, Y, V, Color);
    }
}

void TDIB::GlowEllipseShadeBand(uint32_t Color, float Shape, float Opacity, float AspectY, float Radius, float CY,
                                float CX, const TRect& Band, uint8_t DitherPhaseX, uint8_t DitherPhaseY) const {
  TRect Area;
  if (Size() == 0 || (BitCount_ != 32 && BitCount_ != 24) || !ValidGlow(Opacity, AspectY, Radius, CY, CX, Shape) ||
      !Intersect(Area, Band, DrawingBounds()))
    return;
  const TGlow Glow{CX, CY, AspectY, Radius, Shape, Opacity};
  const int32_t Base = ByteOf(Color, 3);
  std::vector<int32_t> K(static_cast<size_t>(Area.Width()));
  for (int32_t Y = Area.Top; Y < Area.Bottom; ++Y) {
    for (int32_t X = Area.Left; X < Area.Right; ++X) {
      // Negative glow counts as zero, so the factor never falls below the one Base alone gives.
      const int32_t V = std::max(RoundEvenInt(Glow.Value(Glow.SquaredDistance(X, Y))), 0);
      K[static_cast<size_t>(X - Area.Left)] = ShadeFactor(64.0 * (Base + V));
    }
    ShadeRow(PixelPtr(Area.Left, Y), BytesPerPixel_, Area.Left, Y, Area.Width(), K.data(), DitherPhaseX, DitherPhaseY);
  }
}

// ---- spot-light shading ------------------------------------------------------------------------

void TDIB::ShadeEllipse(const TRect& Rect, uint32_t Color, float Lightness, float RadiusY, float RadiusX, float CY,
                        float CX) {
  FlushPlatform();
  ShadeEllipseBand(Rect, Color, Lightness, RadiusY, RadiusX, CY, CX, ClipRect_, DitherX, DitherY);
}

void TDIB::ShadeEllipseBand(const TRect& Rect, uint32_t Color, float Lightness, float RadiusY, float RadiusX,
                            float CY, float CX, const TRect& Band, uint8_t DitherPhaseX, uint8_t DitherPhaseY) const {
  TRect Limit, Area;
  if (Size() == 0 || (BitCount_ != 32 && BitCount_ != 24) || !(RadiusX > 0) || !(RadiusY > 0) ||
      !std::isfinite(RadiusX) || !std::isfinite(RadiusY) || !std::isfinite(Lightness) || !std::isfinite(CX) ||
      !std::isfinite(CY) || !Intersect(Limit, Band, DrawingBounds()) || !Intersect(Area, Rect, Limit))
    return;
  const float Base = ByteOf(Color, 3);
  const float InvRX2 = 1.0f / (RadiusX * RadiusX);
  // The same scale of 64 per level as in the glow form. C0 exceeds C1 by exactly 64 * Base: Base
  // 128 and Lightness 0.5 give 16384 and 8192.
  const float C0 = 64.0f * (Base + 256.0f * Lightness), C1 = 64.0f * 256.0f * Lightness;
  std::vector<int32_t> K(static_cast<size_t>(Area.Width()));
  for (int32_t Y = Area.Top; Y < Area.Bottom; ++Y) {
    // The vertical offset is normalised here, once per row; the horizontal one is passed in pixels
    // together with InvRX2.
    const float DY = (Y - CY) / RadiusY;
    SpotFactorsRow(K.data(), Area.Width(), Area.Left - CX, DY * DY, InvRX2, C0, C1);
    ShadeRow(PixelPtr(Area.Left, Y), BytesPerPixel_, Area.Left, Y, Area.Width(), K.data(), DitherPhaseX, DitherPhaseY);
  }
}

// ---- angular gloss -----------------------------------------------------------------------------

void TDIB::AngularShade(uint32_t Color, float Lobes, float Offset, float Wave, float RadialScale, float Angle,
                        int32_t Flags, float Opacity, float OuterRadius, float InnerRadius, float CY, float CX) {
  FlushPlatform();
  AngularShadeBand(Color, Lobes, Offset, Wave, RadialScale, Angle, Flags, Opacity, OuterRadius, InnerRadius, CY, CX,
                   ClipRect_, PixelMode_, PixelChannel_);
}

void TDIB::AngularShadeBand(uint32_t Color, float Lobes, float Offset, float Wave, float RadialScale, float Angle,
                            int32_t Flags, float Opacity, float OuterRadius, float InnerRadius, float CY, float CX,
                            const TRect& Band, uint8_t Mode, int32_t Channel) const {
  // InnerRadius is left out because a NaN there is replaced by 0 below instead of ending the call;
  // Opacity has its own test.
  const float Values[] = {Lobes, Offset, Wave, RadialScale, Angle, OuterRadius, CX, CY};
  for (float V : Values)
    if (!std::isfinite(V)) return;
  if (Size() == 0 || (BitCount_ != 32 && BitCount_ != 24) || !(Opacity > 0) || !std::isfinite(Opacity) ||
      !(OuterRadius > 0))
    return;
  if (!(InnerRadius == InnerRadius)) InnerRadius = 0;
  TRect Limit, Box;
  if (!Intersect(Limit, Band, DrawingBounds()) || !CircleBox(CX, CY, OuterRadius + 0.5, Limit, Box)) return;
  constexpr double Pi = std::numbers::pi;
  const bool GreyAdd = Mode == pmAdd && IsGrey(Color);
  const int Bytes = BytesPerPixel_;
  auto Frac = [](double V) { return V - std::floor(V); };
  for (int32_t Y = Box.Top; Y < Box.Bottom; ++Y) {
    const double DY = Y - CY;
    for (int32_t X = Box.Left; X < Box.Right; ++X) {
      const double DX = X - CX;
      const double Q = DX * DX + DY * DY;
      const float Coverage = CircleCoverage(static_cast<float>(Q), OuterRadius, InnerRadius);
      if (Coverage <= 0) continue;
      const double D = std::sqrt(Q);
      double V;
      // The axis form gives 0 on the vertical axis, 0.5 on the diagonals and 1 on the horizontal
      // axis.
      if (Flags & asAxisWave) {
        // atan2 keeps the vertical axis (dy = 0 divides) and the centre defined.
        V = 2.0 / Pi * std::atan2(DX * DX, DY * DY);
      } else {
        // DY is negated because Y grows downwards. With Angle 0 and Lobes 1 the triangle wave
        // peaks at 1 straight up, falls to 0.5 at the sides and reaches 0 straight down; unless
        // asNoSquare is set, it is then squared.
        const double Theta = Angle + 1.5 * Pi + std::atan2(-DY, DX);
        V = std::fabs(2.0 * Frac(Lobes * Theta / (2.0 * Pi)) - 1.0);
        if (!(Flags & asNoSquare)) V *= V;
      }
      // A negative Offset cuts off the low part and stretches the rest back to 1: at -0.5, V =
      // 0.75 becomes 0.25 / 0.5 = 0.5. From -1 down the result is 0, which avoids the zero
      // divisor. A positive Offset is added only after the curves below, so they do not bend it.
      if (Offset < 0) V = Offset > -1 ? std::max(V + Offset, 0.0) / (1.0 + Offset) : 0.0;
      if (Flags & asSquare) V *= V;
      // Keeps 0 and 1 in place and lifts the middle: 0.5 becomes 0.5625.
      if (Flags & asSmooth) V = V * V * (V - 2) * (V - 2);
      if (Offset > 0) V += Offset;
      if (Flags & asRimFalloff) {
        // The factor is 0 at the centre, 0.75 at half the radius and 1 at the rim.
        const double E = 1.0 - D / OuterRadius;
        V *= 1.0 - E * E;
      }
      // A ring pattern with a period of 2 / RadialScale pixels: the factor is 1 - Wave at the
      // centre and back to 1 where RadialScale * D is 1.
      if (Flags & asRadialWave) V *= 1.0 - Wave * std::fabs(2.0 * Frac(RadialScale * D / 2.0) - 1.0);
      const int32_t A = RoundEvenInt(V * 256.0 * Opacity * Coverage);
      if (A <= 0) continue;
      uint8_t* P = PixelPtr(X, Y);
      if (GreyAdd) AddLevel(P, Bytes, RoundEvenInt(static_cast<double>(std::min(A, 256)) * ByteOf(Color, 0) / 256.0));
      else BlendPixel(P, Bytes, Mode, Channel, A, Color);
    }
  }
}
