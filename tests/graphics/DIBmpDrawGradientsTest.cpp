// Vertical gradients, elliptical glows, the multiplicative shading kernel with its dither, the
// spot-light shading and the angular gloss: per-pixel references in every pixel mode, banded
// forms against whole fills, and degenerate input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "DIBmpDrawTestSupport.h"

using namespace drawtest;
using vcl::TRect;

namespace {

// Ordinary comparisons with this value are false, so NaN <= 0 does not hold and a plain range
// check on an argument lets it through. The degenerate cases below use it for that reason.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Bytes are promoted to int before the subtraction, so 3 against 5 counts as 2 and does not wrap.
// The loop runs over A's length, so B must be at least as long; two empty snapshots give 0.
int MaxByteDifference(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B) {
  int Worst = 0;
  for (size_t I = 0; I < A.size(); ++I) Worst = std::max(Worst, std::abs(A[I] - B[I]));
  return Worst;
}

// ---- vertical gradient

void RefGradient(TDIB& D, const TRect& R, uint32_t C1, int Flags, int32_t Alpha, uint32_t C2, uint8_t DX, uint8_t DY) {
  const TRect V = Visible(D, R);
  // Pixel modes above 2 leave the bitmap alone, which is what the table rows with modes 3 and 4
  // check.
  if (V.IsEmpty() || Alpha <= 0 || D.PixelMode() > 2) return;
  const int32_t A = std::min(Alpha, 256);
  // The height comes from the unclipped rectangle and in 64 bits, so clipping does not change the
  // slope and extreme coordinates do not overflow.
  const int64_t H = int64_t(R.Bottom) - R.Top;
  // Flag 1 opens both ends: the ramp starts one row above the rectangle and has H + 1 steps, so
  // two rows get T = 1/3 and 2/3. Without it two rows get 0 and 1, and a single row divides by 1
  // and keeps the first colour.
  const int64_t Start = (Flags & 1) ? R.Top - 1 : R.Top;
  const double Steps = (Flags & 1) ? double(std::max<int64_t>(H + 1, 1)) : (H < 2 ? 1.0 : double(H - 1));
  const float T4[4] = {0.25f, 0, 0.75f, 0.5f};
  for (int32_t Y = V.Top; Y < V.Bottom; ++Y) {
    float T = static_cast<float>((Y - Start) / Steps);
    if (Flags & 2) T *= T;
    for (int32_t X = V.Left; X < V.Right; ++X) {
      uint8_t* P = At(D, X, Y);
      for (int Ch = 0; Ch < D.BytesPerPixel(); ++Ch) {
        const float A1 = ByteOf(C1, Ch), A2 = ByteOf(C2, Ch);
        const float C = A1 + (A2 - A1) * T;
        // The mask keeps the index in 0 to 3 even when Y is less than DY. Adding Ch gives
        // neighbouring channels different thresholds, so they do not all step at the same pixel.
        const int F = (Y - DY + Ch) & 3;
        const int I = (X - V.Left) & 3;
        // F / 16 plus the T4 entry is a threshold from 0 to 15/16, and taking off almost one half
        // turns rounding to nearest into rounding down. A value of 100.5 with threshold 0.75
        // becomes 101, with 0.25 it becomes 100.
        const int S = Sat(static_cast<int32_t>(
            std::nearbyint(C * (A / 256.0f) + F / 16.0f - 0.49999997f + T4[(V.Left + 2 * F - DX + I) & 3])));
        switch (D.PixelMode()) {
          case 1: P[Ch] = Sat(P[Ch] + S); break;
          case 2: P[Ch] = Sat(P[Ch] - S); break;
          // S already carries the factor A / 256, so only the old byte is scaled here. The two
          // parts are truncated or rounded separately, hence the saturating sum; at full alpha the
          // old byte does not matter.
          default: P[Ch] = A >= 256 ? static_cast<uint8_t>(S) : Sat(((P[Ch] * (256 - A)) >> 8) + S); break;
        }
      }
    }
  }
}

TEST(FillGradientV, MatchesTheDitheredPatternInEveryMode) {
  // Flags combine 1 for open ends, 2 for a squared ramp and 4 for keeping the bitmap's dither
  // phase. Alpha 256 means fully opaque.
  struct Case {
    int Bits;
    uint8_t Mode;
    int Flags;
    int32_t Alpha;
  } Cases[] = {{32, 0, 0, 256}, {32, 0, 1, 256}, {32, 0, 2, 200}, {32, 1, 0, 256}, {32, 2, 3, 128},
               {32, 3, 0, 256}, {32, 4, 0, 256}, {24, 0, 0, 256}, {24, 0, 1, 77}, {24, 1, 2, 256},
               {24, 2, 0, 256}, {32, 0, 4, 256}};
  for (const Case& C : Cases)
    for (const TGeometry& G : Geometries()) {
      TDIB Got(G.Width, G.Height, C.Bits, true), Want(G.Width, G.Height, C.Bits, true);
      // Both bitmaps start from the same arguments, so pixels outside the visible area must still
      // match after the fill.
      Scramble(Got, 31);
      Scramble(Want, 31);
      for (TDIB* D : {&Got, &Want}) {
        ApplyView(*D, G);
        D->SetPixelMode(C.Mode);
        D->SetDither(3, 1);
      }
      Got.FillGradientV(G.Area, 0xFF203040, C.Flags, C.Alpha, 0x10E0C0A0);
      const bool Keep = C.Flags & 4;
      // Without flag 4 the phase is the rectangle's own corner, so the pattern moves with the
      // rectangle. With it the phase 3, 1 set above applies, a pair chosen apart from the reset
      // value 0 so that the two outcomes can be told apart.
      RefGradient(Want, G.Area, 0xFF203040, C.Flags, C.Alpha, 0x10E0C0A0, Keep ? 3 : uint8_t(G.Area.Left),
                  Keep ? 1 : uint8_t(G.Area.Top));
      ASSERT_EQ(FirstDifference(Got, Snapshot(Got), Snapshot(Want)), "")
          << G.Name << ", " << C.Bits << " bits, mode " << int(C.Mode) << ", flags " << C.Flags;
      EXPECT_EQ(Got.DitherX, Keep ? 3 : 0) << "the phase is reset unless kept";
    }
}

TEST(FillGradientV, EndsReachTheColoursUnlessOpen) {
  TDIB D(8, 2, 32, true);
  D.FillGradientV(TRect{0, 0, 8, 2}, 0xFF102030, 0, 256, 0x80C0B0A0);
  for (int32_t X = 0; X < 8; ++X) {
    EXPECT_EQ(Word(D, X, 0), 0xFF102030u);
    EXPECT_EQ(Word(D, X, 1), 0x80C0B0A0u);
  }
  // With open ends row 0 sits at T = 1/3. Byte 2 is then 16 + 176 / 3, about 74, and the tolerance
  // of 1 leaves room for the dither.
  D.FillGradientV(TRect{0, 0, 8, 2}, 0xFF102030, 1, 256, 0x80C0B0A0);
  for (int32_t X = 0; X < 8; ++X) {
    EXPECT_NE(Word(D, X, 0), 0xFF102030u);
    EXPECT_NE(Word(D, X, 1), 0x80C0B0A0u);
    EXPECT_NEAR(At(D, X, 0)[2], 0x10 + (0xC0 - 0x10) / 3, 1);
  }
}

TEST(FillGradientV, BandsGiveTheWholeFillAndLeaveTheBitmapState) {
  const TRect R{2, 1, 35, 22};
  for (uint8_t Mode : {uint8_t(0), uint8_t(1)}) {
    TDIB Whole(37, 23, 32, true), Banded(37, 23, 32, true);
    Scramble(Whole, 4);
    Scramble(Banded, 4);
    Whole.SetPixelMode(Mode);
    Whole.FillGradientV(R, 0xFF000000, 2, 190, 0xFFFFFFFF);
    const TRect Clip = Banded.ClipRect();
    // The three bands tile all 23 rows without overlap, and the middle one is a single row.
    // Overlapping bands would blend twice at alpha 190 and break the comparison.
    for (const TRect& Band : {TRect{0, 0, 37, 7}, TRect{0, 7, 37, 8}, TRect{0, 8, 37, 23}})
      Banded.FillGradientVBand(R, 0xFF000000, 2, 190, 0xFFFFFFFF, Band, uint8_t(R.Left), uint8_t(R.Top), Mode);
    EXPECT_EQ(Snapshot(Whole), Snapshot(Banded)) << "mode " << int(Mode);
    // The band form takes clip, phase and mode as arguments, so the bitmap's own settings must
    // read the same afterwards, even in the round that draws with mode 1.
    EXPECT_EQ(Banded.ClipRect(), Clip);
    EXPECT_EQ(Banded.DitherX, 0);
    EXPECT_EQ(Banded.PixelMode(), pmCopy);
  }
}

// ---- the multiplicative shading kernel

const uint8_t Dither[16] = {32, 36, 40, 44, 0, 4, 8, 12, 48, 52, 56, 60, 16, 20, 24, 28};

// Shades every pixel of Area with factor K(x, y), the dither starting at the row's first column.
template <class FactorFn>
void RefShade(TDIB& D, const TRect& Area, FactorFn K, uint8_t DX, uint8_t DY) {
  const TRect V = Visible(D, Area);
  for (int32_t Y = V.Top; Y < V.Bottom; ++Y) {
    // The table position moves by 4 per pixel and 7 per row. Masking with 15 wraps it into the 16
    // entries, also when the phase lies to the right of or below the pixel.
    const int Start = ((V.Left - DX) * 4 + (Y - DY) * 7) & 15;
    for (int32_t X = V.Left; X < V.Right; ++X) {
      const int32_t F = std::clamp<int32_t>(K(X, Y), 0, 65535);
      const int I = (X - V.Left) & 3;
      for (int Ch = 0; Ch < D.BytesPerPixel(); ++Ch) {
        uint8_t& B = At(D, X, Y)[Ch];
        // A factor of 16384 stands for 1.0, because the two shifts divide by 2 to the 14th. A byte
        // of 200 gives 12800 after the first shift, and with any dither entry, all below 64, the
        // second shift returns 200. The largest product, 255 * 65535, still fits in 32 bits.
        B = Sat((((B * F) >> 8) + Dither[(Start + 4 * I + Ch) & 15]) >> 6);
      }
    }
  }
}

double GlowCurve(double S, double Shape) {
  // S is the distance from the centre in radii, and the result falls from 1 at S = 0 to 0 at S =
  // 1. Shape 1.5 at S = 0.5 gives about 0.39. Near Shape 0 the quotient would become 0 / 0, so its
  // limit 1 - S is used. Beyond the rim the value is negative and is clamped to 0.
  const double F = std::fabs(Shape) < 1e-6 ? 1 - S : (std::pow(1 + Shape, 1 - S) - 1) / Shape;
  return std::clamp(F, 0.0, 1.0);
}

TEST(GlowEllipse, ModeFourShadesTheWholeClipThroughTheDitheredKernel) {
  for (int Bits : {32, 24})
    for (const TGeometry& G : Geometries()) {
      TDIB Got(G.Width, G.Height, Bits, true), Want(G.Width, G.Height, Bits, true);
      Scramble(Got, 12);
      Scramble(Want, 12);
      for (TDIB* D : {&Got, &Want}) {
        ApplyView(*D, G);
        // The glow takes no rectangle and this mode shades the whole clip, so a geometry with an
        // empty clip is given its area as the clip.
        if (G.Clip.IsEmpty()) D->SetClipRect(G.Area, 0);
        D->SetPixelMode(pmShade);
        D->SetDither(5, 2);
      }
      const float CX = 14.5f, CY = 9.25f, Radius = 11, Aspect = 0.6f, Opacity = 0.8f, Shape = 1.5f;
      Got.GlowEllipse(0x90FFFFFF, Shape, Opacity, Aspect, Radius, CY, CX);
      RefShade(Want, Want.ClipRect(), [&](int32_t X, int32_t Y) {
        const double DX = X - CX, DY = (Y - CY) / Aspect;
        const int32_t V = static_cast<int32_t>(std::nearbyint(256.0 * Opacity * GlowCurve(std::sqrt(DX * DX + DY * DY) / Radius, Shape)));
        // The colour's top byte is the base level and the glow adds to it. Outside the ellipse the
        // factor is 64 * 144 = 9216, a darkening to 0.56; at the very centre it is 64 * 349 =
        // 22336, a brightening to 1.36.
        return 64 * (0x90 + V);
      }, 5, 2);
      EXPECT_LE(MaxByteDifference(Snapshot(Got), Snapshot(Want)), 1) << G.Name << ", " << Bits << " bits";
    }
}

TEST(ShadeKernel, IsExactOnEveryRowLengthAndPhase) {
  // A far light gives one factor 64 * (A + 256 * Lightness) over the row, which isolates the
  // kernel: heads, eight- and two-pixel steps and tails must all equal the scalar formula.
  struct Case {
    int A;
    float Lightness;
  } Cases[] = {{255, 0}, {128, 0}, {0, 0}, {1, 0}, {100, 1.5f}, {255, 3}};
  for (const Case& C : Cases)
    for (int32_t Width = 1; Width <= 19; ++Width)
      for (uint8_t Phase : {uint8_t(0), uint8_t(3)}) {
        TDIB Got(Width + 5, 3, 32, true), Want(Width + 5, 3, 32, true);
        Scramble(Got, uint32_t(Width * 7 + Phase));
        Scramble(Want, uint32_t(Width * 7 + Phase));
        // The area starts at column Phase, and the bitmap is five pixels wider than the run, so
        // bytes written past either end show up as differences.
        const TRect Area{Phase, 1, Phase + Width, 3};
        // With radius 1e9 and the centre at 0, 0 the distance term is negligible for these
        // coordinates. The strongest case, A 255 with lightness 3, gives 64 * 1023 = 65472, just
        // under the clamp at 65535.
        Got.ShadeEllipseBand(Area, uint32_t(C.A) << 24, C.Lightness, 1, 1e9f, 0, 0, Area, Phase, 1);
        RefShade(Want, Area, [&](int32_t, int32_t) { return int32_t(64 * (C.A + 256 * C.Lightness)); }, Phase, 1);
        ASSERT_EQ(FirstDifference(Got, Snapshot(Got), Snapshot(Want)), "")
            << "A " << C.A << ", lightness " << C.Lightness << ", width " << Width << ", phase " << int(Phase);
      }
}

TEST(GlowEllipse, BlendsAndAddsOutsideModeFour) {
  const float CX = 12.4f, CY = 8.7f, Radius = 8, Aspect = 1.3f;
  struct Case {
    const char* Name;
    uint8_t Mode;
    uint32_t Color;
    int Noise;
  } Cases[] = {{"copy", 0, 0xFF4080C0, 0}, {"add grey", 1, 0x60606060, 0}, {"add colour", 1, 0x604080C0, 0},
               {"copy noise", 0, 0xFF4080C0, 1}, {"add grey noise", 1, 0x60606060, 2}};
  for (const Case& C : Cases) {
    TDIB Got(26, 19, 32, true), Want(26, 19, 32, true);
    Scramble(Got, 40);
    Scramble(Want, 40);
    Got.SetPixelMode(C.Mode);
    Want.SetPixelMode(C.Mode);
    Got.NoiseDither = C.Noise;
    Got.GlowEllipse(C.Color, 0, 0.9f, Aspect, Radius, CY, CX);
    // In add mode a colour with four equal bytes is computed differently: one rounded level is
    // added to all bytes, without a per-channel blend. The reference has to follow both routes.
    const bool Grey = C.Mode == 1 && (C.Color & 0xFF) * 0x01010101u == C.Color;
    for (int32_t Y = 0; Y < 19; ++Y)
      for (int32_t X = 0; X < 26; ++X) {
        // The squared distance must stay a float, because its bit pattern feeds the noise hash
        // below and a double would hash differently.
        const float DX = X - CX, DY = (Y - CY) / Aspect;
        const float Q = DX * DX + DY * DY;
        uint32_t Bits;
        std::memcpy(&Bits, &Q, 4);
        // The unsigned products wrap at 32 bits by design, and the shift keeps the top byte, so H
        // lies in 0 to 255. Added before the division by 256 it acts as a random rounding
        // threshold: 10.5 becomes 11 when H is at least 128 and 10 otherwise.
        const int64_t H = (1659403457u * (1345603073u ^ (1428303377u * Bits))) >> 24;
        auto Round = [&](double V) {
          return C.Noise ? static_cast<int32_t>((H + static_cast<int64_t>(std::trunc(V * 256))) >> 8)
                         : static_cast<int32_t>(std::nearbyint(V));
        };
        const int32_t V = Round(256.0 * 0.9 * GlowCurve(std::sqrt(Q) / Radius, 0));
        if (V <= 0) continue;
        uint8_t* P = At(Want, X, Y);
        if (Grey) {
          // The level is rounded a second time from the already rounded V, so V = 230 gives 230 *
          // 96 / 256 = 86.25 and then 86 when noise is off.
          const int32_t Level = Round(double(V) * 0x60 / 256.0);
          for (int I = 0; I < 4; ++I) P[I] = Sat(P[I] + Level);
        } else {
          RefBlend(P, 4, C.Mode, 0, V, C.Color);
        }
      }
    EXPECT_LE(MaxByteDifference(Snapshot(Got), Snapshot(Want)), 1) << C.Name;
  }
}

TEST(GlowEllipse, DegenerateInputDrawsNothing) {
  // The cases in mode 4 matter most: that mode also shades pixels outside the ellipse, so bad
  // geometry has to stop the call before the clip is touched.
  struct Case {
    const char* Name;
    float Opacity, Aspect, Radius, CY;
    uint8_t Mode;
  } Cases[] = {{"radius 0", 1, 1, 0, 5, 0},         {"radius negative", 1, 1, -2, 5, 4},
               {"aspect 0", 1, 0, 5, 5, 0},         {"aspect 0 shading", 1, 0, 5, 5, 4},
               {"aspect NaN", 1, NaN, 5, 5, 0},     {"opacity 0", 0, 1, 5, 5, 0},
               {"centre NaN", 1, 1, 5, NaN, 4},     {"far away", 1, 1, 5, 1e30f, 0}};
  for (const Case& C : Cases) {
    TDIB D(12, 12, 32, true);
    Scramble(D, 7);
    D.SetPixelMode(C.Mode);
    const auto Before = Snapshot(D);
    D.GlowEllipse(0x80FFFFFF, 0, C.Opacity, C.Aspect, C.Radius, C.CY, 5);
    EXPECT_EQ(Snapshot(D), Before) << C.Name;
  }
}

// ---- spot-light shading

int32_t SpotFactor(int32_t X, int32_t Y, double CX, double CY, double RX, double RY, double L, int A) {
  const double DX = X - CX, DY = (Y - CY) / RY;
  // RX scales the whole distance and RY only the vertical part, so the ellipse is RX wide and RX *
  // RY high from its centre. Unlike the glow, 1 - D goes on below zero outside it and darkens past
  // the base level until the clamp at 0.
  const double D = std::sqrt((DX * DX + DY * DY) / (RX * RX));
  return static_cast<int32_t>(std::nearbyint(std::clamp(64.0 * (A + 256.0 * L * (1.0 - D)), 0.0, 65535.0)));
}

TEST(ShadeEllipse, MatchesTheSpotLightFormulaAndBandsAgree) {
  for (int Bits : {32, 24})
    for (const TGeometry& G : Geometries()) {
      TDIB Got(G.Width, G.Height, Bits, true), Want(G.Width, G.Height, Bits, true), Banded(G.Width, G.Height, Bits, true);
      for (TDIB* D : {&Got, &Want, &Banded}) {
        Scramble(*D, 50);
        ApplyView(*D, G);
        D->SetDither(1, 3);
      }
      const double CX = 18, CY = 0, RX = 25.4, RY = 1.1, L = 0.7;
      Got.ShadeEllipse(G.Area, 0x20000000, float(L), float(RY), float(RX), float(CY), float(CX));
      RefShade(Want, G.Area, [&](int32_t X, int32_t Y) { return SpotFactor(X, Y, CX, CY, RX, RY, L, 0x20); }, 1, 3);
      EXPECT_LE(MaxByteDifference(Snapshot(Got), Snapshot(Want)), 1) << G.Name << ", " << Bits << " bits";
      const TRect Clip = Banded.ClipRect();
      const int32_t Mid = (Clip.Top + Clip.Bottom) / 2;
      // The two bands meet at Mid, and both get the full area and the same phase, since geometry
      // and dither must not restart at a band edge. Bands must equal the whole call exactly, while
      // the double-precision reference is allowed one step.
      for (const TRect& Band : {TRect{Clip.Left, Clip.Top, Clip.Right, Mid}, TRect{Clip.Left, Mid, Clip.Right, Clip.Bottom}})
        Banded.ShadeEllipseBand(G.Area, 0x20000000, float(L), float(RY), float(RX), float(CY), float(CX), Band, 1, 3);
      EXPECT_EQ(Snapshot(Banded), Snapshot(Got)) << G.Name << ", " << Bits << " bits";
    }
}

TEST(ShadeEllipse, EditorBackgroundDarkensTowardsTheBottomCorners) {
  // The gradient control's geometry for a 40 x 20 panel: light at the top centre.
  TDIB D(40, 20, 32, true);
  Fill(D, 0xC8C8C8C8);  // 200
  // The radius is the distance from the light to a bottom corner, so brightness runs out there.
  // Under the light the factor is about 9830, turning 200 into 119 or 120. At 39, 19 about 5
  // percent of the light is left, which gives at most 6 with the dither.
  const float G = 20, RX = std::sqrt(2.0f) * G, RY = 20 / G;
  D.ShadeEllipse(TRect{0, 0, 40, 20}, 0x00A0A0A0, 0.6f, RY, RX, 0, G);
  EXPECT_NEAR(At(D, 20, 0)[1], 120, 1);
  EXPECT_LE(At(D, 0, 19)[1], 6);
  EXPECT_LE(At(D, 39, 19)[1], 6);
}

TEST(ShadeEllipse, DegenerateRadiiDrawNothing) {
  for (float RX : {0.0f, -1.0f, NaN})
    for (float RY : {1.0f, 0.0f}) {
      TDIB D(8, 8, 32, true);
      Scramble(D, 9);
      const auto Before = Snapshot(D);
      D.ShadeEllipse(TRect{0, 0, 8, 8}, 0x40000000, 0.5f, RY, RX, 4, 4);
      // The second call puts the bad value in the vertical ratio and a valid 4 in the radius, so
      // each of the two parameters is checked by itself.
      D.ShadeEllipse(TRect{0, 0, 8, 8}, 0x40000000, 0.5f, RX, 4, 4, 4);
      EXPECT_EQ(Snapshot(D), Before) << RX << " " << RY;
    }
}

// ---- angular gloss

double Frac(double V) { return V - std::floor(V); }

double AngularValue(int32_t X, int32_t Y, double CX, double CY, double Lobes, double Offset, double Wave,
                    double RadialScale, double Angle, int Flags, double Outer) {
  constexpr double Pi = std::numbers::pi;
  const double DX = X - CX, DY = Y - CY, D = std::hypot(DX, DY);
  double V;
  if (Flags & 0x20) {
    // This form ignores Lobes and Angle: it is 0 on the vertical axis, 1 on the horizontal one and
    // 0.5 on the diagonals. DY = 0 is split off to avoid dividing by zero, and the centre itself
    // counts as 0.
    V = DY == 0 ? (DX == 0 ? 0.0 : 1.0) : 2 / Pi * std::atan(DX * DX / (DY * DY));
  } else {
    // A triangle wave between 0 and 1 with Lobes periods per turn. DY is negated because rows grow
    // downwards. A fraction of 0.25 gives 0.5, which the next line squares to 0.25 unless flag 1
    // is set.
    V = std::fabs(2 * Frac(Lobes * (Angle + 1.5 * Pi + std::atan2(-DY, DX)) / (2 * Pi)) - 1);
    if (!(Flags & 1)) V *= V;
  }
  // A negative offset cuts off the low part and stretches the rest back to 1: at -0.3 a value of
  // 0.65 becomes 0.35 / 0.7 = 0.5. At -1 this would divide by zero, so the caller must handle
  // offsets of -1 and below.
  if (Offset < 0) V = std::max(V + Offset, 0.0) / (1 + Offset);
  if (Flags & 2) V *= V;
  if (Flags & 4) V = V * V * (V - 2) * (V - 2);
  // A positive offset comes after the curves, so V can exceed 1 here; the grey branch of the test
  // caps the resulting alpha at 256.
  if (Offset > 0) V += Offset;
  // The radial flag fades from 0 at the centre to full value at Outer; halfway out the factor is
  // 0.75.
  if (Flags & 8) V *= 1 - (1 - D / Outer) * (1 - D / Outer);
  if (Flags & 0x10) V *= 1 - Wave * std::fabs(2 * Frac(RadialScale * D / 2) - 1);
  return V;
}

TEST(AngularShade, EveryFlagMatchesItsFormula) {
  struct Case {
    int Flags;
    float Offset;
    uint8_t Mode;
    uint32_t Color;
    float Inner;
  } Cases[] = {{0, 0, 0, 0xFFFFFFFF, 0},     {1, 0, 0, 0xFF4080C0, 0},     {2, -0.3f, 0, 0xFFFFFFFF, 0},
               {4, 0.2f, 0, 0xFFFFFFFF, 0},  {8, 0, 0, 0xFFFFFFFF, 0},     {0x10, 0, 0, 0xFFFFFFFF, 0},
               {0x20, 0, 0, 0xFFFFFFFF, 0},  {0x20 | 8, 0, 1, 0x80808080, 0}, {1 | 2 | 4, 0, 1, 0x70707070, 6},
               {0x1F, -0.5f, 2, 0xFF102030, 5}, {0, -1.0f, 0, 0xFFFFFFFF, 0}, {0, -3.0f, 0, 0xFFFFFFFF, 0}};
  const float CX = 13, CY = 11, Outer = 10.5f;
  for (const Case& C : Cases) {
    TDIB Got(27, 23, 32, true), Want(27, 23, 32, true);
    Scramble(Got, 60);
    Scramble(Want, 60);
    Got.SetPixelMode(C.Mode);
    Want.SetPixelMode(C.Mode);
    Got.AngularShade(C.Color, 3, C.Offset, 0.4f, 0.7f, 0.3f, C.Flags, 0.9f, Outer, C.Inner, CY, CX);
    const bool Grey = C.Mode == 1 && (C.Color & 0xFF) * 0x01010101u == C.Color;
    for (int32_t Y = 0; Y < 23; ++Y)
      for (int32_t X = 0; X < 27; ++X) {
        const float DX = X - CX, DY = Y - CY, Q = DX * DX + DY * DY;
        // Close to the edge (Outer² - Q) / (2 * Outer) approximates the distance to the rim
        // without a square root, which gives a ramp about one pixel wide. At distance 10 with
        // Outer 10.5 the coverage is about 0.49.
        float Cov = std::max(std::min((Outer * Outer - Q) * 0.5f / Outer, 1.0f), 0.0f);
        // The hole has the same kind of ramp around radius Inner - 1. The test for Inner > 1 also
        // keeps that radius, the divisor, above zero.
        if (C.Inner > 1) Cov *= std::clamp((Q - (C.Inner - 1) * (C.Inner - 1)) * 0.5f / (C.Inner - 1), 0.0f, 1.0f);
        if (Cov <= 0) continue;
        const double V = C.Offset <= -1 ? 0 : AngularValue(X, Y, CX, CY, 3, C.Offset, 0.4, 0.7, 0.3, C.Flags, Outer);
        const int32_t A = static_cast<int32_t>(std::nearbyint(V * 256 * 0.9 * Cov));
        if (A <= 0) continue;
        uint8_t* P = At(Want, X, Y);
        if (Grey) {
          const int32_t Level = static_cast<int32_t>(std::nearbyint(std::min(A, 256) * double(C.Color & 0xFF) / 256));
          for (int I = 0; I < 4; ++I) P[I] = Sat(P[I] + Level);
        } else {
          RefBlend(P, 4, C.Mode, 0, A, C.Color);
        }
      }
    EXPECT_LE(MaxByteDifference(Snapshot(Got), Snapshot(Want)), 1) << "flags " << C.Flags << ", offset " << C.Offset;
  }
}

TEST(AngularShade, BandsAgreeAndLeaveTheBitmapState) {
  TDIB Whole(30, 30, 32, true), Banded(30, 30, 32, true);
  Scramble(Whole, 70);
  Scramble(Banded, 70);
  Whole.AngularShade(0xFFFFFFFF, 2, 0.1f, 0.3f, 0.5f, 1, 0x18, 1, 13, 4, 15, 15);
  // The last band starts at row 28 and ends at 35, past the bitmap's 30 rows, so the band must
  // also be clipped to the bitmap.
  for (int32_t Top = 0; Top < 30; Top += 7)
    Banded.AngularShadeBand(0xFFFFFFFF, 2, 0.1f, 0.3f, 0.5f, 1, 0x18, 1, 13, 4, 15, 15, TRect{0, Top, 30, Top + 7},
                            pmCopy, 0);
  EXPECT_EQ(Snapshot(Whole), Snapshot(Banded));
  EXPECT_EQ(Banded.ClipRect(), (TRect{0, 0, 30, 30}));
}

TEST(AngularShade, DegenerateInputDrawsNothing) {
  struct Case {
    const char* Name;
    float Opacity, Outer, CX, Lobes;
  } Cases[] = {{"outer 0", 1, 0, 5, 2}, {"outer negative", 1, -4, 5, 2}, {"opacity 0", 0, 5, 5, 2},
               {"centre NaN", 1, 5, NaN, 2}, {"lobes NaN", 1, 5, 5, NaN}};
  for (const Case& C : Cases) {
    TDIB D(12, 12, 32, true);
    Scramble(D, 8);
    const auto Before = Snapshot(D);
    // Flags 0x3F include 0x20, the form that has no use for Lobes in the reference, yet a NaN
    // there must still draw nothing.
    D.AngularShade(0xFFFFFFFF, C.Lobes, 0, 0, 0, 0, 0x3F, C.Opacity, C.Outer, 0, 5, C.CX);
    EXPECT_EQ(Snapshot(D), Before) << C.Name;
  }
}

}  // namespace
