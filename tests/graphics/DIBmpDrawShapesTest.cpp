// Coverage shapes: discs and rings (small and large paths), thick lines, glow rings and radial
// ramps against per-pixel references in every pixel mode, and degenerate input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DIBmpDrawTestSupport.h"

using namespace drawtest;
using vcl::TRect;

namespace {

// Draws each shape twice and compares the bitmaps: once with the TDIB primitive, once with
// RefCoverage, which asks a plain alpha formula for the coverage of the pixels in the clip and
// writes them through RefSet or RefBlend. Got and Want start from the same scrambled bytes, so a
// stray write outside the shape shows up as well. Discs and rings must match byte for byte, while
// lines, glow rings and ramps may differ by 1 per byte. The remaining tests probe chosen pixels,
// or compare snapshots to show that degenerate input leaves the bitmap alone.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// The bytes are promoted to int before subtracting, so 3 against 5 counts as 2 and does not wrap
// to 254. The loop runs over A's length, so B must be at least as long.
int MaxByteDifference(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B) {
  int Worst = 0;
  for (size_t I = 0; I < A.size(); ++I) Worst = std::max(Worst, std::abs(A[I] - B[I]));
  return Worst;
}

// Every pixel of the clip with the alpha Alpha(x, y) (<= 0: untouched), blended in D's mode;
// SetAbove: alphas above 255 are set instead of blended.
template <class AlphaFn>
void RefCoverage(TDIB& D, uint32_t Color, AlphaFn Alpha, bool SetAbove) {
  // The clip is in drawing coordinates and half open, as are the X and Y handed to Alpha.
  const TRect C = D.ClipRect();
  for (int32_t Y = C.Top; Y < C.Bottom; ++Y)
    for (int32_t X = C.Left; X < C.Right; ++X) {
      const int32_t A = Alpha(X, Y);
      if (A <= 0) continue;
      // RefBlend clamps alpha to 256, and there it yields the same bytes as RefSet: (Cb - P) * 256
      // >> 8 is exactly Cb - P.
      if (SetAbove && A > 255) RefSet(At(D, X, Y), D.BytesPerPixel(), D.PixelMode(), D.PixelChannel(), Color);
      else RefBlend(At(D, X, Y), D.BytesPerPixel(), D.PixelMode(), D.PixelChannel(), A, Color);
    }
}

// Ties follow the current rounding mode, by default to the even neighbour: 2.5 becomes 2. The
// value must be finite and fit in 32 bits, since the cast is undefined otherwise.
int32_t RoundI(double V) { return static_cast<int32_t>(std::nearbyint(V)); }

// The disc and ring coverage written out.
int32_t CircleAlpha(int32_t X, int32_t Y, float CX, float CY, float Radius, float Inner, float Opacity) {
  const float DX = X - CX, DY = Y - CY;
  const float Q = DX * DX + DY * DY;
  // R² - Q is (R - d)(R + d), so dividing by 2R gives roughly R - d near the edge without a square
  // root. For radius 4 the coverage is 1 at Q = 8 and 0 at Q = 16; farther out it turns negative
  // and is cut off below.
  const float O = std::min((Radius * Radius - Q) * 0.5f / Radius, 1.0f);
  float Cov = O;
  // An Inner of 1 or less means a full disc. Otherwise coverage starts at radius Inner - 1 and
  // climbs outward: Inner 5 gives Ri = 4, so 0 at Q = 16 and 1 at Q = 24.
  if (Inner > 1) {
    // The floor keeps the division by Ri finite when Inner is barely above 1.
    const float Ri = std::max(Inner - 1, 1.0f / 1024);
    Cov = std::max(O, 0.0f) * std::max(std::min((Q - Ri * Ri) * 0.5f / Ri, 1.0f), 0.0f);
  }
  // Full coverage maps to 256, not 255, because the blend shifts right by 8. Opacity 0.75
  // therefore peaks at 192.
  return RoundI(std::max(Cov, 0.0f) * (256 * Opacity));
}

struct TCircleCase {
  const char* Name;
  float CX, CY, Radius, Inner, Opacity;
};

// Two entries are less obvious. The huge disc has its centre at y = 1000020 with radius 1000000,
// so its edge passes through the bitmap near y = 20. With inner 12 above outer 6 the two
// conditions exclude each other (Q above 121 and below 36), so the reference draws nothing.
const TCircleCase CircleCases[] = {
    {"small disc", 11.3f, 9.6f, 6.5f, 0, 1},
    {"small ring", 12, 10, 9, 5, 0.75f},
    {"large disc", 20.5f, 14.25f, 17.5f, 0, 1},
    {"large disc half opacity", 18, 12, 25, 0, 0.5f},
    {"large disc clipped", -3.5f, 30.2f, 30, 0, 0.9f},
    {"large thin ring", 20.25f, 16.5f, 26, 23, 1},
    {"large ring off centre", 45, -2, 30, 27, 0.6f},
    {"large ring with its hole beyond the clip", 70, 12, 60, 57, 1},
    {"huge disc edge", 16, 1e6f + 20, 1e6f, 0, 1},
    {"inner above outer", 15, 12, 6, 12, 1},
    {"pixel centred", 10, 10, 4, 0, 1},
};

TEST(FillCircle, SmallAndLargePathsMatchThePerPixelCoverage) {
  struct TMode {
    int Bits;
    uint8_t Mode;
    int32_t Channel;
  } Modes[] = {{32, 0, 0}, {32, 1, 0}, {32, 2, 0}, {32, 3, 1}, {32, 4, 0}, {24, 0, 0}, {24, 1, 0}, {24, 4, 0}};
  for (const TMode& M : Modes)
    for (const TCircleCase& C : CircleCases) {
      TDIB Got(41, 33, M.Bits, true), Want(41, 33, M.Bits, true);
      Scramble(Got, 17);
      Scramble(Want, 17);
      // Both bitmaps need the same view and mode. The moved origin makes image and drawing
      // coordinates differ, so a primitive that mixes them up fails the comparison.
      for (TDIB* D : {&Got, &Want}) {
        D->MoveOrigin(2, 1, 0);
        D->SetPixelMode(M.Mode);
        D->SetPixelChannel(M.Channel);
      }
      // The primitive takes the centre as Y before X, after both radii; CircleAlpha takes X first.
      Got.FillCircle(0xC0604020, C.Opacity, C.Radius, C.Inner, C.CY, C.CX);
      RefCoverage(Want, 0xC0604020,
                  [&](int32_t X, int32_t Y) { return CircleAlpha(X, Y, C.CX, C.CY, C.Radius, C.Inner, C.Opacity); },
                  false);
      // No tolerance here. FirstDifference returns an empty string on a match and otherwise names
      // the first wrong pixel in drawing coordinates.
      ASSERT_EQ(FirstDifference(Got, Snapshot(Got), Snapshot(Want)), "")
          << C.Name << ", " << M.Bits << " bits, mode " << int(M.Mode);
    }
}

TEST(FillCircle, FullAlphaOnlyWhereCoverageReachesOne) {
  TDIB D(9, 9, 32, true);
  Fill(D, 0);
  D.FillCircle(0xFFFFFFFF, 1, 4, 0, 4, 4);
  for (int32_t Y = 0; Y < 9; ++Y)
    for (int32_t X = 0; X < 9; ++X) {
      const int Q = (X - 4) * (X - 4) + (Y - 4) * (Y - 4);
      // With radius 4 the coverage is (16 - Q) / 8, so Q = 8 is the last squared distance that
      // reaches 1. Q = 9 gives 0.875, alpha 224, and must stay below full white.
      EXPECT_EQ(Word(D, X, Y) == 0xFFFFFFFF, Q <= 8) << X << ", " << Y;
      if (Q >= 16) {
        EXPECT_EQ(Word(D, X, Y), 0u) << X << ", " << Y;
      }
    }
}

// Coverage is radius minus distance, so with radius 1 it is 1 on the centre line and already 0 one
// pixel away. The same holds past the ends: x = 1 and x = 13 stay untouched, while 2 and 12 are
// set.
TEST(DrawLine, RadiusOneSetsTheCentreLineOnly) {
  TDIB D(16, 11, 32, true);
  Fill(D, 0x01010101);
  D.DrawLine(0xFFFFFFFF, 0, 2, 5, 12, 5, 1, 1);
  for (int32_t Y = 0; Y < 11; ++Y)
    for (int32_t X = 0; X < 16; ++X)
      EXPECT_EQ(Word(D, X, Y), (Y == 5 && X >= 2 && X <= 12) ? 0xFFFFFFFFu : 0x01010101u) << X << ", " << Y;
}

// Distance of (X, Y) to the segment, as a plain reference.
double SegmentDistance(double X, double Y, double AX, double AY, double BX, double BY) {
  const double DX = BX - AX, DY = BY - AY, L2 = DX * DX + DY * DY;
  // T is the projection onto the segment, 0 at A and 1 at B. A segment of zero length gets -1,
  // which avoids dividing by zero and sends it to the end point branch.
  const double T = L2 > 0 ? ((X - AX) * DX + (Y - AY) * DY) / L2 : -1;
  if (T < 0 || T > 1) return std::min(std::hypot(X - AX, Y - AY), std::hypot(X - BX, Y - BY));
  return std::hypot(X - (AX + T * DX), Y - (AY + T * DY));
}

TEST(DrawLine, MatchesDistanceCoverageWithShortenedEnds) {
  struct Case {
    const char* Name;
    float X1, Y1, X2, Y2, Radius, Opacity;
    uint32_t Flags;
  } Cases[] = {
      {"diagonal", 3.2f, 4.7f, 27.5f, 19.1f, 2.5f, 1, 0},
      {"steep", 10, 1, 12, 22, 1.7f, 0.8f, 0},
      {"both ends cut", 3, 3, 26, 18, 3, 1, 0xFF00FF00},
      {"inner end cut", 26, 18, 3, 3, 3, 1, 0xFF000000},
      {"clipped", -10, -5, 40, 30, 2, 0.6f, 0},
      {"one point", 14.5f, 10.5f, 14.5f, 10.5f, 3.5f, 1, 0xFF00FF00},
      {"cuts longer than the segment", 10, 10, 12, 11, 4, 1, 0xFF00FF00},
  };
  for (const Case& C : Cases)
    for (uint8_t Mode : {uint8_t(0), uint8_t(1)}) {
      TDIB Got(31, 23, 32, true), Want(31, 23, 32, true);
      Scramble(Got, 21);
      Scramble(Want, 21);
      Got.SetPixelMode(Mode);
      Want.SetPixelMode(Mode);
      double AX = C.X1, AY = C.Y1, BX = C.X2, BY = C.Y2;
      const double Len = std::hypot(BX - AX, BY - AY);
      // Bits 24-31 of Flags shorten the line at its first point and bits 8-15 at its second, as a
      // fraction of the radius with 255 meaning all of it. The length check keeps the one-point
      // case from dividing by zero.
      if (C.Flags && Len > 0) {
        const double UX = (BX - AX) / Len, UY = (BY - AY) / Len;
        // Each cut stops at the midpoint so the ends cannot cross. From (10, 10) to (12, 11) the
        // length is about 2.24, so with radius 4 both ends meet at (11, 10.5) and leave a round
        // dot.
        const double End = std::min(((C.Flags >> 8) & 255) / 255.0 * C.Radius, Len / 2);
        const double Start = std::min((C.Flags >> 24) / 255.0 * C.Radius, Len / 2);
        BX -= UX * End, BY -= UY * End, AX += UX * Start, AY += UY * Start;
      }
      Got.DrawLine(0xFF20A0E0, C.Flags, C.X1, C.Y1, C.X2, C.Y2, C.Radius, C.Opacity);
      RefCoverage(Want, 0xFF20A0E0, [&](int32_t X, int32_t Y) {
        const double Full = 256.0 * C.Opacity;
        // Alpha falls linearly over the outermost pixel: with radius 2.5 and opacity 1, distance 2
        // gives 128 and distance 1.5 or less gives 256. Negative results are skipped by
        // RefCoverage.
        return RoundI(std::min(Full * (C.Radius - SegmentDistance(X, Y, AX, AY, BX, BY)), Full));
      }, true);
      EXPECT_LE(MaxByteDifference(Snapshot(Got), Snapshot(Want)), 1) << C.Name << ", mode " << int(Mode);
    }
}

// S runs from 0 at the inner radius to 1 at the outer one. Shape 3 at S = 0.5 gives (4^0.5 - 1) /
// 3 = 0.33, while -0.7 gives about 0.65. Near 0 the formula tends to 0 / 0, so its limit 1 - S is
// used. The clamp gives 1 inside the ring and 0 beyond it.
double GlowCurve(double S, double Shape) {
  const double F = std::fabs(Shape) < 1e-6 ? 1 - S : (std::pow(1 + Shape, 1 - S) - 1) / Shape;
  return std::clamp(F, 0.0, 1.0);
}

TEST(GlowRingAndRadialRamp, MatchTheirFalloffs) {
  struct Case {
    const char* Name;
    float Shape, Outer, Inner;
    bool Steep;
  } Cases[] = {{"linear", 0, 12, 4, false}, {"shaped", 3, 12, 4, true}, {"concave", -0.7f, 14.5f, 2.5f, false},
               {"no hole", 2, 9, 0, true}};
  for (const Case& C : Cases) {
    TDIB Got(30, 26, 32, true), Want(30, 26, 32, true);
    Scramble(Got, 2);
    Scramble(Want, 2);
    const float CX = 14.3f, CY = 12.6f;
    Got.GlowRing(0xFFFFFFFF, C.Shape, 0.9f, C.Outer, C.Inner, CY, CX);
    RefCoverage(Want, 0xFFFFFFFF, [&](int32_t X, int32_t Y) {
      const double D = std::hypot(X - CX, Y - CY);
      // The inner edge fades in over the pixel before Inner: with Inner 4, distance 3 gives 0 and
      // 3.5 gives 0.5. With Inner 0 it is 1 everywhere.
      const double Edge = std::clamp(D - C.Inner + 1, 0.0, 1.0);
      return RoundI(256 * 0.9 * Edge * GlowCurve((D - C.Inner) / (C.Outer - C.Inner), C.Shape));
    }, false);
    EXPECT_LE(MaxByteDifference(Snapshot(Got), Snapshot(Want)), 1) << "glow ring " << C.Name;

    // Fresh bytes in both bitmaps keep differences of 1 allowed for the glow from adding to those
    // of the ramp.
    Scramble(Got, 3);
    Scramble(Want, 3);
    Got.RadialRamp(0xFF102030, C.Steep, 1, C.Outer, C.Inner, CY, CX);
    RefCoverage(Want, 0xFF102030, [&](int32_t X, int32_t Y) {
      const double D = std::hypot(X - CX, Y - CY);
      // S has no upper limit because beyond Outer the factor Outer - D turns negative and the
      // pixel is skipped.
      double S = std::max((D - C.Inner) / (C.Outer - C.Inner), 0.0);
      // The fourth power holds the ramp low for longer: S = 0.5 drops to 0.0625, alpha 16 in place
      // of 128.
      if (C.Steep) S = S * S * S * S;
      return RoundI(256 * S * std::min(C.Outer - D, 1.0));
    }, true);
    EXPECT_LE(MaxByteDifference(Snapshot(Got), Snapshot(Want)), 1) << "radial ramp " << C.Name;
  }
}

TEST(RadialRamp, SteepRampLeavesTheHoleAlone) {
  TDIB D(21, 21, 32, true);
  Fill(D, 0);
  D.RadialRamp(0xFFFFFFFF, true, 1, 10, 6, 10, 10);
  EXPECT_EQ(Word(D, 10, 10), 0u);
  EXPECT_EQ(Word(D, 14, 10), 0u);
  // At distance 9 the ramp is (9 - 6) / 4 = 0.75, whose fourth power is 0.316, so alpha is 81. The
  // two pixels above lie at distances 0 and 4, inside the hole of 6.
  EXPECT_NE(Word(D, 19, 10), 0u);
}

TEST(Shapes, FollowThePixelMode) {
  // Add mode adds the covered share of the colour; subtract removes it.
  TDIB D(12, 12, 32, true);
  Fill(D, 0x40404040);
  D.SetPixelMode(pmAdd);
  D.FillCircle(0x20202020, 1, 4, 0, 6, 6);
  EXPECT_EQ(Word(D, 6, 6), 0x60606060u);
  D.SetPixelMode(pmSubtract);
  D.DrawLine(0x10101010, 0, 0, 6, 11, 6, 2, 1);
  // The line crosses the disc already drawn, so each byte goes 0x40 + 0x20 = 0x60 and then 0x60 -
  // 0x10 = 0x50.
  EXPECT_EQ(Word(D, 6, 6), 0x50505050u);
}

// Degenerate input: nothing written, no NaN reaching an integer, no endless loop.
TEST(Shapes, DegenerateInputDrawsNothing) {
  // The lambdas capture nothing, which lets them convert to plain function pointers; NaN and Inf
  // are namespace constants and need no capture.
  struct Case {
    const char* Name;
    void (*Draw)(TDIB&);
  } Cases[] = {
      {"circle radius 0", [](TDIB& D) { D.FillCircle(~0u, 1, 0, 0, 5, 5); }},
      {"circle radius negative", [](TDIB& D) { D.FillCircle(~0u, 1, -3, 0, 5, 5); }},
      {"circle radius NaN", [](TDIB& D) { D.FillCircle(~0u, 1, NaN, 0, 5, 5); }},
      {"circle opacity 0", [](TDIB& D) { D.FillCircle(~0u, 0, 4, 0, 5, 5); }},
      {"circle opacity NaN", [](TDIB& D) { D.FillCircle(~0u, NaN, 4, 0, 5, 5); }},
      {"circle centre NaN", [](TDIB& D) { D.FillCircle(~0u, 1, 4, 0, NaN, 5); }},
      {"circle far away", [](TDIB& D) { D.FillCircle(~0u, 1, 40, 0, 1e30f, -1e30f); }},
      {"circle huge radius far away", [](TDIB& D) { D.FillCircle(~0u, 1, 1e9f, 0, 3e9f, 5); }},
      {"line radius 0", [](TDIB& D) { D.DrawLine(~0u, 0, 1, 1, 8, 8, 0, 1); }},
      {"line radius NaN", [](TDIB& D) { D.DrawLine(~0u, 0, 1, 1, 8, 8, NaN, 1); }},
      {"line endpoint infinite", [](TDIB& D) { D.DrawLine(~0u, 0, 1, 1, Inf, 8, 2, 1); }},
      {"line opacity negative", [](TDIB& D) { D.DrawLine(~0u, 0, 1, 1, 8, 8, 2, -1); }},
      {"line far away", [](TDIB& D) { D.DrawLine(~0u, 0, -1e30f, 1e30f, -1e30f, 1e30f, 5, 1); }},
      {"glow ring outer = inner", [](TDIB& D) { D.GlowRing(~0u, 1, 1, 5, 5, 5, 5); }},
      {"glow ring outer < inner", [](TDIB& D) { D.GlowRing(~0u, 1, 1, 3, 5, 5, 5); }},
      {"glow ring shape NaN", [](TDIB& D) { D.GlowRing(~0u, NaN, 1, 8, 2, 5, 5); }},
      {"ramp outer = inner", [](TDIB& D) { D.RadialRamp(~0u, true, 1, 4, 4, 5, 5); }},
      {"ramp radii NaN", [](TDIB& D) { D.RadialRamp(~0u, false, 1, NaN, 1, 5, 5); }},
  };
  for (const Case& C : Cases) {
    TDIB D(12, 12, 32, true);
    Scramble(D, 6);
    const auto Before = Snapshot(D);
    C.Draw(D);
    EXPECT_EQ(Snapshot(D), Before) << C.Name;
  }
}

TEST(Shapes, LimitCasesStayFinite) {
  // A one-point line is a round dot; glow shapes 0 and -1 use the curve's limits; a huge
  // radius covers the clip without walking beyond it.
  TDIB D(12, 12, 32, true);
  Fill(D, 0);
  D.DrawLine(0xFFFFFFFF, 0xFF00FF00, 6, 6, 6, 6, 3, 1);
  EXPECT_EQ(Word(D, 6, 6), 0xFFFFFFFFu);
  // The dot has radius 3 and this pixel is 4 away. The flags ask for cuts at both ends, which must
  // not wipe out a line without length.
  EXPECT_EQ(Word(D, 6, 10), 0u);
  Fill(D, 0);
  D.GlowRing(0xFFFFFFFF, -1, 1, 6, 1, 6, 6);
  // Distance 3 gives S = (3 - 1) / 5 = 0.4. At shape -1 the curve is 1 for every S below 1, so the
  // glow is still full here.
  EXPECT_EQ(Word(D, 9, 6), 0xFFFFFFFFu) << "shape -1 is a step";
  Fill(D, 0);
  D.GlowRing(0xFFFFFFFF, -5, 1, 6, 1, 6, 6);
  EXPECT_EQ(Word(D, 9, 6), 0xFFFFFFFFu) << "shapes below -1 keep the step";
  Fill(D, 0);
  D.DrawLine(0xFFFFFFFF, 0, 5, 0, 1e30f, 3, 1, 1);  // the far end must not reach an integer
  EXPECT_EQ(Word(D, 5, 0), 0xFFFFFFFFu);
  Fill(D, 0);
  // 1e30 squared overflows a float, so this call is only required to return. The corner checks
  // follow the 1e8 disc, which covers the whole bitmap by itself.
  D.FillCircle(0xFFFFFFFF, 1, 1e30f, 0, 6, 1e30f);
  D.FillCircle(0xFFFFFFFF, 1, 1e8f, 0, 6, 6);
  EXPECT_EQ(Word(D, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Word(D, 11, 11), 0xFFFFFFFFu);
}

}  // namespace
