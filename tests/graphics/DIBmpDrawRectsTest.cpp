// Rectangle fills, frames, rounded and sub-pixel rectangles, patterns and colour operations,
// checked byte for byte against per-pixel references on the geometry table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DIBmpDrawTestSupport.h"

using namespace drawtest;
using vcl::TRect;

namespace {

// FillRect written per byte from its formulas.
void RefFillRect(TDIB& D, const TRect& R, uint32_t C, int32_t Alpha) {
  const TRect V = Visible(D, R);
  if (V.IsEmpty() || Alpha <= 0) return;
  // Blending caps alpha at 256, which stands for opaque. The add and subtract modes use the raw
  // Alpha instead, so there a larger value amplifies the colour.
  const int32_t A = std::min(Alpha, 256);
  const int Bytes = D.BytesPerPixel();
  const int Mode = D.PixelMode();
  for (int32_t Y = V.Top; Y < V.Bottom; ++Y)
    for (int32_t X = V.Left; X < V.Right; ++X) {
      uint8_t* P = At(D, X, Y);
      for (int I = 0; I < Bytes; ++I) {
        // The cap at 65536 keeps the product within 32 bits: 255 * 65536 is the most it can reach.
        // A colour byte of 2 with alpha 1024 adds 8.
        const int Cb = ByteOf(C, I), Add = std::min((Cb * std::min(Alpha, 65536)) >> 8, 255);
        switch (Mode) {
          case 0:
            if (A >= 256) P[I] = static_cast<uint8_t>(Cb);
            else if (Bytes == 4) P[I] = static_cast<uint8_t>((P[I] * (256 - A) + Cb * A) >> 8);
            else P[I] = Sat(((Cb * A) >> 8) + ((P[I] * (256 - A)) >> 8));
            break;
          case 1: P[I] = Sat(P[I] + Add); break;
          case 2: P[I] = Sat(P[I] - Add); break;
          case 3:
            // Mode 3 changes a single channel. Channel 3 does not exist in a 24-bit pixel, so no
            // index matches and nothing is drawn, which one of the table rows covers.
            if (I == D.PixelChannel()) P[I] = static_cast<uint8_t>((P[I] * (256 - A) + Cb * A) >> 8);
            break;
          default: break;
        }
      }
    }
}

// Channel matters only in mode 3. Alpha may go above 256, which is opaque when blending but a gain
// when adding or subtracting.
struct TFillCase {
  int BitCount;
  uint8_t Mode;
  int32_t Channel;
  int32_t Alpha;
};

class FillRectModes : public ::testing::TestWithParam<TFillCase> {};

TEST_P(FillRectModes, MatchesPerByteFormulaOnEveryGeometry) {
  const TFillCase C = GetParam();
  for (const TGeometry& G : Geometries()) {
    // White has four equal bytes, the others mix bytes, so a swapped channel order shows up. The
    // third has a zero top byte, which must be written like any other byte and not taken as
    // transparency.
    for (uint32_t Color : {0xFFFFFFFFu, 0x80402010u, 0x00102030u, 0x7F00FF01u}) {
      TDIB Got(G.Width, G.Height, C.BitCount, true), Want(G.Width, G.Height, C.BitCount, true);
      Scramble(Got, G.Width * 131 + Color);
      Scramble(Want, G.Width * 131 + Color);
      for (TDIB* D : {&Got, &Want}) {
        ApplyView(*D, G);
        D->SetPixelMode(C.Mode);
        D->SetPixelChannel(C.Channel);
      }
      Got.FillRect(G.Area, Color, C.Alpha);
      RefFillRect(Want, G.Area, Color, C.Alpha);
      ASSERT_EQ(FirstDifference(Got, Snapshot(Got), Snapshot(Want)), "")
          << G.Name << ", colour " << std::hex << Color << std::dec << ", mode " << int(C.Mode) << ", alpha " << C.Alpha;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, FillRectModes,
    ::testing::Values(TFillCase{32, 0, 0, 256}, TFillCase{32, 0, 0, 300}, TFillCase{32, 0, 0, 128},
                      TFillCase{32, 0, 0, 1}, TFillCase{32, 0, 0, 255}, TFillCase{32, 1, 0, 256},
                      TFillCase{32, 1, 0, 77}, TFillCase{32, 1, 0, 100000}, TFillCase{32, 2, 0, 256},
                      TFillCase{32, 2, 0, 200}, TFillCase{32, 3, 2, 256}, TFillCase{32, 3, 3, 90},
                      TFillCase{32, 4, 0, 256}, TFillCase{24, 0, 0, 256}, TFillCase{24, 0, 0, 128},
                      TFillCase{24, 0, 0, 3}, TFillCase{24, 1, 0, 256}, TFillCase{24, 1, 0, 50},
                      TFillCase{24, 2, 0, 180}, TFillCase{24, 3, 1, 256}, TFillCase{24, 3, 0, 64},
                      TFillCase{24, 3, 3, 256}, TFillCase{24, 4, 0, 256}),
    [](const auto& Info) {
      // GoogleTest needs unique names made of letters, digits and underscores. All four fields are
      // included because some rows differ in just one, such as 24 bits, mode 3, alpha 256 with
      // channels 1 and 3.
      return std::to_string(Info.param.BitCount) + "bit_mode" + std::to_string(Info.param.Mode) + "_ch" +
             std::to_string(Info.param.Channel) + "_alpha" + std::to_string(Info.param.Alpha);
    });

TEST(FillRect, StatedResults) {
  // The first row shows the truncation: 255 * 128 / 256 is 127.5 and is stored as 0x7F. In the
  // subtract row the bytes 0x10 and 0x20 both end at 0, while 0x30 and 0x40 lose 0x20.
  struct Case {
    const char* Name;
    uint8_t Mode;
    uint32_t Before, Color;
    int32_t Alpha;
    uint32_t After;
  } Cases[] = {
      {"half white over clear", 0, 0x00000000, 0xFFFFFFFF, 128, 0x7F7F7F7F},
      {"add saturates colour bytes, alpha stays", 1, 0x00F0F0F0, 0x00102030, 256, 0x00FFFFFF},
      {"subtract floors at zero", 2, 0x10203040, 0x20202020, 256, 0x00001020},
      {"alpha 0 leaves it", 0, 0x12345678, 0xFFFFFFFF, 0, 0x12345678},
      {"negative alpha leaves it", 0, 0x12345678, 0xFFFFFFFF, -5, 0x12345678},
  };
  for (const Case& C : Cases) {
    TDIB D(4, 3, 32, true);
    Fill(D, C.Before);
    D.SetPixelMode(C.Mode);
    D.FillRect(TRect{0, 0, 4, 3}, C.Color, C.Alpha);
    // The last pixel is read, so the fill must have reached the far corner of the rectangle.
    EXPECT_EQ(Word(D, 3, 2), C.After) << C.Name;
  }
}

TEST(FillRect, HugeAndFullyClippedRectanglesAreSafe) {
  TDIB D(9, 5, 32, true);
  Fill(D, 0x11111111);
  // The width of this rectangle does not fit in 32 bits, so it has to be clipped before any size
  // is computed from it.
  D.FillRect(TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0xFF00FF00, 256);
  EXPECT_EQ(Word(D, 8, 4), 0xFF00FF00u);
  Fill(D, 0x11111111);
  const auto Before = Snapshot(D);
  // The clip ends at column 4 and the rectangle starts at 5, so the intersection is empty although
  // both lie inside the bitmap.
  D.SetClipRect(TRect{2, 2, 4, 4}, 0);
  D.FillRect(TRect{5, 0, 9, 5}, 0xFF00FF00, 256);
  EXPECT_EQ(Snapshot(D), Before);
}

// ---- frames

TEST(Frames, AreTheStatedFillRectBands) {
  struct Case {
    const char* Name;
    TRect R;
    int32_t Thickness;
  } Cases[] = {{"thin", {2, 2, 15, 11}, 1}, {"thick", {1, 1, 20, 12}, 3},
               {"thicker than half", {3, 2, 9, 8}, 5}, {"clipped", {-4, -4, 10, 30}, 2},
               {"huge thickness", {2, 2, 12, 10}, INT32_MAX}};
  for (const Case& C : Cases) {
    TDIB Got(22, 14, 32, true), Want(22, 14, 32, true);
    Scramble(Got, 5);
    Scramble(Want, 5);
    const int32_t L = C.R.Left, T = C.R.Top, R = C.R.Right, B = C.R.Bottom;
    // Edges are computed in 64 bits and then clamped, since adding a thickness of INT32_MAX to the
    // top edge would overflow an int32_t.
    const int64_t Th = C.Thickness;
    auto Band = [](int64_t A, int64_t Bt, int64_t Cc, int64_t Dd) {
      auto Fit = [](int64_t V) { return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); };
      return TRect{Fit(A), Fit(Bt), Fit(Cc), Fit(Dd)};
    };
    Got.FrameRect(C.R, 0xC0A08060, C.Thickness, 200);
    // Top and bottom bands take the full width and the sides fill the rows between them, so a
    // normal frame blends each pixel once. With thickness 5 on the six-row rectangle the top
    // covers rows 2 to 6 and the bottom 3 to 7; rows 3 to 6 are blended twice, and at alpha 200
    // that is visible. The side bands are then empty.
    Want.FillRect(Band(L, T, R, std::min<int64_t>(B, T + Th)), 0xC0A08060, 200);
    Want.FillRect(Band(L, std::max<int64_t>(T, B - Th), R, B), 0xC0A08060, 200);
    Want.FillRect(Band(L, T + Th, std::min<int64_t>(R, L + Th), B - Th), 0xC0A08060, 200);
    Want.FillRect(Band(std::max<int64_t>(L, R - Th), T + Th, R, B - Th), 0xC0A08060, 200);
    EXPECT_EQ(FirstDifference(Got, Snapshot(Got), Snapshot(Want)), "") << C.Name;
  }
}

TEST(Frames, Frame3DAndFrameAndFill) {
  TDIB D(8, 6, 32, true);
  Fill(D, 0);
  D.Frame3D(TRect{1, 1, 7, 5}, 0xFFFFFFFF, 0xFF000080, 256);
  // The dark colour owns both shared corners, top right and bottom left, so the order in which the
  // edges are drawn matters.
  const char* Expected[] = {
      "........",  //
      ".LLLLLD.",  //
      ".L....D.",  //
      ".L....D.",  //
      ".DDDDDD.",  //
      "........",
  };
  for (int32_t Y = 0; Y < 6; ++Y)
    for (int32_t X = 0; X < 8; ++X) {
      const char E = Expected[Y][X];
      const uint32_t Want = E == 'L' ? 0xFFFFFFFF : E == 'D' ? 0xFF000080 : 0;
      EXPECT_EQ(Word(D, X, Y), Want) << X << ", " << Y;
    }
  Fill(D, 0);
  D.FrameAndFill(TRect{0, 0, 8, 6}, 0xFF0000FF, 2, 256, 0xFF00FF00);
  // A frame of thickness 2 on 8 x 6 leaves columns 2 to 5 and rows 2 to 3 for the fill; the probes
  // sit on both sides of that border.
  EXPECT_EQ(Word(D, 1, 1), 0xFF0000FFu);
  EXPECT_EQ(Word(D, 2, 2), 0xFF00FF00u);
  EXPECT_EQ(Word(D, 5, 3), 0xFF00FF00u);
  EXPECT_EQ(Word(D, 6, 3), 0xFF0000FFu);
}

// ---- rounded rectangles

TEST(FillRoundRect, SquareCornersEqualFillRectAndRadiusIsCapped) {
  // With all four corner flags off the radius must have no effect, even when negative or larger
  // than the rectangle. The partial alpha would reveal any pixel that is blended twice.
  for (int32_t Radius : {0, 3, 100, -4}) {
    TDIB Got(20, 12, 32, true), Want(20, 12, 32, true);
    Scramble(Got, 9);
    Scramble(Want, 9);
    Got.FillRoundRect(TRect{2, 1, 17, 11}, Radius, 0xFF336699, 180, false, false, false, false);
    Want.FillRect(TRect{2, 1, 17, 11}, 0xFF336699, 180);
    EXPECT_EQ(FirstDifference(Got, Snapshot(Got), Snapshot(Want)), "") << "radius " << Radius;
  }
  // A radius beyond half the smaller side rounds like half of it.
  TDIB Big(20, 12, 32, true), Half(20, 12, 32, true);
  Fill(Big, 0);
  Fill(Half, 0);
  Big.FillRoundRect(TRect{2, 1, 17, 11}, 50, 0xFFFFFFFF, 256, true, true, true, true);
  // The rectangle is 15 x 10, so half the smaller side is 5, and a radius of 50 must be cut down
  // to that.
  Half.FillRoundRect(TRect{2, 1, 17, 11}, 5, 0xFFFFFFFF, 256, true, true, true, true);
  EXPECT_EQ(Snapshot(Big), Snapshot(Half));
  EXPECT_EQ(Word(Big, 2, 1), 0u) << "the rounded corner leaves its outer pixel";
  EXPECT_EQ(Word(Big, 9, 5), 0xFFFFFFFFu);
}

TEST(FillRoundRect, RoundCornerStaysInsideItsSquareAndRestoresTheClip) {
  TDIB D(16, 16, 32, true);
  Fill(D, 0);
  const TRect Clip = D.ClipRect();
  // The first of the four flags is the top left corner, as the probes below show: that pixel stays
  // clear and the other three corners are filled.
  D.FillRoundRect(TRect{0, 0, 16, 16}, 4, 0xFFFFFFFF, 256, true, false, false, false);
  EXPECT_EQ(D.ClipRect(), Clip);
  // The other three corners are square.
  EXPECT_EQ(Word(D, 15, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Word(D, 0, 15), 0xFFFFFFFFu);
  EXPECT_EQ(Word(D, 15, 15), 0xFFFFFFFFu);
  EXPECT_EQ(Word(D, 0, 0), 0u);
  EXPECT_EQ(Word(D, 3, 3), 0xFFFFFFFFu) << "the corner's inner pixel is covered";
}

// ---- power tables and sub-pixel rectangles

TEST(PowerTables, HoldRoundedPowers) {
  const double Exponents[4] = {1.0, 5.0 / 6.0, 2.0 / 3.0, 0.5};
  for (int K = 0; K < 4; ++K) {
    // The tables have 257 entries, with index 256 standing for 1.0 and mapping to 256 exactly.
    // Entry 64 is one quarter; with exponent 5/6 it becomes 256 * 0.315, rounded to 81.
    const int32_t* T = TDIB::PowerTable(K);
    EXPECT_EQ(T[0], 0);
    EXPECT_EQ(T[256], 256);
    EXPECT_EQ(T[64], static_cast<int32_t>(std::nearbyint(std::pow(0.25, Exponents[K]) * 256)));
    // Entries may repeat but not fall, so more coverage can't give less alpha.
    for (int J = 1; J <= 256; ++J) EXPECT_GE(T[J], T[J - 1]);
  }
  EXPECT_EQ(TDIB::PowerTable(3)[64], 128);  // sqrt(1/4) = 1/2
  // This compares addresses, not contents: a second call has to return the same table.
  EXPECT_EQ(TDIB::PowerTable(1), TDIB::PowerTable(1)) << "built once";
}

// The sub-pixel rectangle from its fixed-point steps.
void RefSubpixel(TDIB& D, const TDIB::TSubpixelBox& B, int Curve, uint32_t C, int32_t Alpha) {
  const int32_t* P = TDIB::PowerTable(Curve);
  // Coordinates become 24.8 fixed point. Taking off almost one half makes the rounding go down
  // while whole steps survive: 2.25 gives 576, and 1.1 gives 281 from 281.6. The double keeps the
  // small gap to one half that a float would lose.
  auto Fix = [](float V) { return static_cast<int32_t>(std::nearbyint(double(V) * 256.0 - 0.49999997)); };
  const int32_t VL = Fix(B.Left), VT = Fix(B.Top), VR = Fix(B.Right), VB = Fix(B.Bottom);
  const int32_t L = VL >> 8, T = VT >> 8, R = VR >> 8, Bt = VB >> 8;
  // The fractions say how much of each edge pixel is covered. A left edge at 2.25 leaves 255 - 64
  // = 191, and a right edge at 9.5 covers 128. A left edge on a whole pixel gives 255, not 256,
  // while a right edge there gives 0 and its column is skipped.
  int32_t FL = 255 - (VL & 255), FT = 255 - (VT & 255), FR = VR & 255, FB = VB & 255;
  // When both edges fall in one column their coverages merge: 4.25 to 4.75 gives (191 + 192) & 255
  // = 127, about one half. FR is cleared because the column is then drawn once.
  if (R < L + 1) { FL = (FL + FR) & 255; FR = 0; }
  if (Bt < T + 1) { FT = (FT + FB) & 255; FB = 0; }
  const TRect Clip = D.ClipRect();
  auto Put = [&](int32_t X, int32_t Y, int32_t A) {
    if (Contains(Clip, X, Y) && A > 0) RefBlend(At(D, X, Y), 4, 0, 0, A, C);
  };
  // Pixels strictly inside the border get the full alpha and do not go through the power table.
  for (int32_t Y = T + 1; Y < Bt; ++Y)
    for (int32_t X = L + 1; X < R; ++X) Put(X, Y, Alpha);
  const std::pair<int32_t, int32_t> Columns[2] = {{L, FL}, {R, FR}};
  for (int Side = 0; Side < (R == L ? 1 : 2); ++Side) {
    const auto [X, F] = Columns[Side];
    if (F == 0) continue;
    for (int32_t Y = T + 1; Y < Bt; ++Y) Put(X, Y, Alpha * P[F] >> 8);
    // A corner multiplies its two coverages first and applies the curve to the product: 191 and 63
    // give 191 * 63 / 256 = 47, and P[47] is used.
    Put(X, T, Alpha * P[F * FT / 256] >> 8);
    // A box inside one row has Bt equal to T, and this check keeps that row from being blended a
    // second time.
    if (Bt != T) Put(X, Bt, Alpha * P[F * FB / 256] >> 8);
  }
  for (int32_t X = L + 1; X < R; ++X) {
    Put(X, T, Alpha * P[FT] >> 8);
    if (Bt != T) Put(X, Bt, Alpha * P[FB] >> 8);
  }
}

TEST(FillRectSubpixel, MatchesFixedPointSteps) {
  struct Case {
    const char* Name;
    TDIB::TSubpixelBox Box;
    int Curve;
  } Cases[] = {
      {"quarter edges", {2.25f, 1.75f, 9.5f, 6.125f}, 0},
      {"power curve", {2.25f, 1.75f, 9.5f, 6.125f}, 3},
      {"whole pixels", {3, 2, 8, 7}, 1},
      {"inside one column", {4.25f, 1.5f, 4.75f, 6.5f}, 0},
      {"inside one row", {1.5f, 3.25f, 10.5f, 3.5f}, 2},
      {"inside one pixel", {5.1f, 5.2f, 5.6f, 5.9f}, 0},
      {"clipped", {-3.3f, -2.6f, 4.4f, 20.7f}, 2},
  };
  for (const Case& C : Cases) {
    TDIB Got(14, 10, 32, true), Want(14, 10, 32, true);
    Scramble(Got, 3);
    Scramble(Want, 3);
    Got.FillRectSubpixel(C.Box, C.Curve, 0xFF8040C0, 256);
    RefSubpixel(Want, C.Box, C.Curve, 0xFF8040C0, 256);
    EXPECT_EQ(FirstDifference(Got, Snapshot(Got), Snapshot(Want)), "") << C.Name;
  }
}

TEST(FillRectSubpixel, HalfCoveredColumnGetsHalfAlpha) {
  TDIB D(6, 3, 32, true);
  Fill(D, 0);
  D.FillRectSubpixel({1.0f, 0.0f, 3.5f, 3.0f}, 0, 0xFFFFFFFF, 256);
  EXPECT_EQ(Word(D, 2, 1), 0xFFFFFFFFu);
  // The right edge at 3.5 covers 128 of 256, so white over black comes to about 127, and column 4
  // stays clear.
  EXPECT_NEAR(At(D, 3, 1)[0], 128, 1);
  EXPECT_EQ(Word(D, 4, 1), 0u);
}

TEST(FillRectSubpixel, DegenerateBoxesDrawNothing) {
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  const float Inf = std::numeric_limits<float>::infinity();
  // The second and third boxes are reversed inside a single pixel. The coverage formula would
  // merge 63 and 64 into 127 and draw something, so the edges must be compared before they are
  // split into pixels and fractions.
  const TDIB::TSubpixelBox Boxes[] = {
      {3, 3, 3, 3},          {5.75f, 2, 5.25f, 6},   {2, 5.75f, 6, 5.25f}, {NaN, 1, 5, 5},
      {1, 1, NaN, 5},        {8, 2, 2, 8},           {1e30f, 1, -1e30f, 5},
  };
  for (const auto& B : Boxes) {
    TDIB D(10, 10, 32, true);
    Scramble(D, 1);
    const auto Before = Snapshot(D);
    D.FillRectSubpixel(B, 0, 0xFFFFFFFF, 256);
    EXPECT_EQ(Snapshot(D), Before) << B.Left << " " << B.Top << " " << B.Right << " " << B.Bottom;
  }
  TDIB D(10, 10, 32, true);
  Fill(D, 0);
  D.FillRectSubpixel({-Inf, -Inf, Inf, Inf}, 0, 0xFFFFFFFF, 256);  // clipped, no overflow
  EXPECT_EQ(Word(D, 5, 5), 0xFFFFFFFFu);
}

// ---- patterns

TEST(FillPattern, AddsRepeatingWordsAnchoredAtTheRectangle) {
  const uint32_t Colors[3] = {0x01010101, 0x02020202, 0x03030303};
  for (int Bits : {32, 24})
    for (int Count : {1, 2, 3, 4}) {
      TDIB D(13, 4, Bits, true);
      Fill(D, 0x10101010);
      D.SetClipRect(TRect{3, 0, 13, 4}, 0);  // clipping must not shift the pattern
      // The fourth word overflows on purpose: 0x10 + 0xF0 has to stop at 0xFF and not wrap to 0.
      // It takes part only when Count is 4.
      const uint32_t Four[4] = {Colors[0], Colors[1], Colors[2], 0xF0F0F0F0};
      D.FillPattern(TRect{1, 1, 12, 3}, TDIB::fpAlongRows, Four, Count);
      for (int32_t X = 3; X < 12; ++X) {
        // The index counts from the rectangle's left edge at 1, not from the clip's at 3. With
        // three words the first visible pixel therefore shows word 2, not word 0.
        const int Index = (X - 1) % Count;
        EXPECT_EQ(At(D, X, 1)[1], Sat(0x10 + ByteOf(Four[Index], 1))) << Bits << " bits, count " << Count << ", x " << X;
      }
      EXPECT_EQ(At(D, 12, 1)[0], 0x10);
      EXPECT_EQ(At(D, 5, 0)[0], 0x10);
    }
  TDIB D(4, 6, 32, true);
  Fill(D, 0x10101010);
  D.FillPattern(TRect{0, 0, 4, 6}, TDIB::fpDownColumns, Colors, 2);
  // Down the columns the word changes per row, so with two words row 4 takes the first and row 5
  // the second.
  EXPECT_EQ(Word(D, 2, 4), 0x11111111u);
  EXPECT_EQ(Word(D, 2, 5), 0x12121212u);
}

// ---- colour operations

uint8_t HalfEven(int32_t Product, int Shift) {
  // Under the default rounding mode ties go to the even neighbour: 5 * 128 with shift 8 is 2.5 and
  // gives 2, while 7 * 128 is 3.5 and gives 4.
  const double V = std::nearbyint(std::ldexp(static_cast<double>(Product), -Shift));
  return Sat(static_cast<int32_t>(V));
}

TEST(MultiplyRect, ScalesEveryByteWithHalfEvenRounding) {
  // K / 2^Shift is the fixed-point factor expected for Factor, with K held within a byte. For 1.5
  // a shift of 8 would need 384, so it is 192 with shift 7. Huge factors stop at 255 and negative
  // ones act as 0.
  struct Case {
    float Factor;
    int32_t K, Shift;
  } Cases[] = {{1.5f, 192, 7}, {0.5f, 128, 8}, {1.0f, 256 / 2, 7}, {0.3f, 77, 8}, {3.9f, 249, 6},
               {255.0f, 255, 0}, {1.0e9f, 255, 0}, {0.0f, 0, 8}, {-2.0f, 0, 8}};
  for (const Case& C : Cases)
    for (int Bits : {24, 32})
      for (const TGeometry& G : Geometries()) {
        TDIB D(G.Width, G.Height, Bits, true);
        Scramble(D, 77);
        ApplyView(D, G);
        const auto Before = Snapshot(D);
        D.MultiplyRect(G.Area, C.Factor);
        const TRect V = Visible(D, G.Area);
        TDIB Ref(G.Width, G.Height, Bits, true);
        // The reference starts from the bytes saved before the call. Size and depth are the same,
        // so the copied rows line up.
        std::memcpy(Ref.Image()->PBits, Before.data(), Before.size());
        ApplyView(Ref, G);
        for (int32_t Y = V.Top; Y < V.Bottom; ++Y)
          for (int32_t X = V.Left; X < V.Right; ++X)
            for (int I = 0; I < Bits / 8; ++I) At(Ref, X, Y)[I] = HalfEven(At(Ref, X, Y)[I] * C.K, C.Shift);
        ASSERT_EQ(FirstDifference(D, Snapshot(D), Snapshot(Ref)), "")
            << "factor " << C.Factor << ", " << Bits << " bits, " << G.Name;
      }
}

TEST(MultiplyRect, NaNFactorLeavesThePixels) {
  TDIB D(5, 5, 32, true);
  Scramble(D, 4);
  const auto Before = Snapshot(D);
  D.MultiplyRect(TRect{0, 0, 5, 5}, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(Snapshot(D), Before);
}

TEST(ShiftColors, MovesEachByteByTheDifference) {
  for (int Bits : {24, 32})
    for (const TGeometry& G : Geometries()) {
      TDIB D(G.Width, G.Height, Bits, true), Ref(G.Width, G.Height, Bits, true);
      Scramble(D, 8);
      Scramble(Ref, 8);
      ApplyView(D, G);
      ApplyView(Ref, G);
      // The channels cover each direction: byte 3 has no difference, byte 2 rises by 0x40, byte 1
      // falls by 0x70 and byte 0 by 0x40.
      const uint32_t New = 0x80C01040, Old = 0x80808080;
      D.ShiftColors(G.Area, New, Old);
      const TRect V = Visible(Ref, G.Area);
      for (int32_t Y = V.Top; Y < V.Bottom; ++Y)
        for (int32_t X = V.Left; X < V.Right; ++X)
          for (int I = 0; I < Bits / 8; ++I) {
            uint8_t& B = At(Ref, X, Y)[I];
            const int Diff = ByteOf(New, I) - ByteOf(Old, I);
            // At most one of the two terms is nonzero for a channel, so the order of adding and
            // subtracting does not affect the result; both ends saturate.
            B = Sat(std::min(B + std::max(Diff, 0), 255) - std::max(-Diff, 0));
          }
      ASSERT_EQ(FirstDifference(D, Snapshot(D), Snapshot(Ref)), "") << Bits << " bits, " << G.Name;
    }
}

TEST(Premultiplication, UnpremultiplyOnlyPartialAlphaAndPremultiplyInverts) {
  TDIB D(4, 1, 32, true);
  SetWord(D, 0, 0, 0x80402010);  // alpha 128
  SetWord(D, 1, 0, 0xFF402010);  // opaque: untouched
  SetWord(D, 2, 0, 0x00402010);  // transparent: untouched
  SetWord(D, 3, 0, 0x10FF2010);  // colour above alpha saturates
  D.Unpremultiply(TRect{0, 0, 4, 1});
  // The division truncates: 0x40 * 255 / 128 is 127.5 and is stored as 127.
  EXPECT_EQ(Word(D, 0, 0), (0x80u << 24) | (0x40u * 255 / 128 << 16) | (0x20u * 255 / 128 << 8) | (0x10u * 255 / 128));
  EXPECT_EQ(Word(D, 1, 0), 0xFF402010u);
  EXPECT_EQ(Word(D, 2, 0), 0x00402010u);
  EXPECT_EQ(Word(D, 3, 0), 0x10FFFFFFu);
  D.Premultiply(TRect{0, 0, 1, 1});
  // The truncation loses a little, so the way back is checked to within one step: 127 * 128 / 255
  // is about 63.7, against 64 originally. Alpha itself must return exactly.
  EXPECT_NEAR(At(D, 0, 0)[2], 0x40, 1);
  EXPECT_NEAR(At(D, 0, 0)[1], 0x20, 1);
  EXPECT_EQ(At(D, 0, 0)[3], 0x80);
}

}  // namespace
