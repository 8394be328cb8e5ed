// Box blur, resampling, bordered copies, growing and trimming, and the constant-alpha
// compositions: references per pixel, destinations clipped, degenerate masks and anchors.
#include <gtest/gtest.h>

#include <cmath>

#include "DIBmpDrawTestSupport.h"

using namespace drawtest;
using vcl::TPoint;
using vcl::TRect;

namespace {

// The subtraction is done in int, so it can go negative without wrapping. Bytes past the end of
// the shorter array do not count.
int MaxByteDifference(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B) {
  int Worst = 0;
  for (size_t I = 0; I < A.size() && I < B.size(); ++I) Worst = std::max(Worst, std::abs(A[I] - B[I]));
  return Worst;
}

// ---- box blur

TEST(BoxBlur, AveragesTheMaskOverThePartWhereItFits) {
  // The last two members are the mask size and the anchor, the mask cell that lies over the pixel
  // being written.
  struct Case {
    const char* Name;
    TRect R;
    TPoint Mask, Anchor;
  } Cases[] = {{"3 x 3 centred", {2, 1, 20, 14}, {3, 3}, {1, 1}},
               {"5 x 2 off centre", {0, 0, 23, 15}, {5, 2}, {0, 1}},
               {"1 x 1", {1, 1, 9, 9}, {1, 1}, {0, 0}},
               {"whole area", {3, 3, 8, 6}, {5, 3}, {2, 1}},
               {"clipped by the bitmap", {-4, -2, 30, 9}, {3, 3}, {1, 1}}};
  for (int Bits : {32, 24})
    for (const Case& C : Cases) {
      TDIB Got(23, 15, Bits, true);
      Scramble(Got, 13);
      // The copy is taken before the blur, since the reference sums must read unblurred pixels.
      TDIB Original(&Got, true);
      Got.BoxBlur(C.R, C.Mask, C.Anchor);
      // Starting from the original makes every pixel that the loops below do not reach an expected
      // "unchanged", including the rim of the area where the mask does not fit.
      TDIB Want(&Original, true);
      const TRect V = Visible(Want, C.R);
      const int Bytes = Bits / 8;
      // Only positions whose mask lies wholly in the visible area are averaged. For "3 x 3
      // centred" the area spans rows 1 to 13, so rows 2 to 12 and columns 3 to 18 are written.
      for (int32_t Y = V.Top + C.Anchor.Y; Y < V.Top + C.Anchor.Y + V.Height() - C.Mask.Y + 1; ++Y)
        for (int32_t X = V.Left + C.Anchor.X; X < V.Left + C.Anchor.X + V.Width() - C.Mask.X + 1; ++X)
          for (int Ch = 0; Ch < Bytes; ++Ch) {
            int Sum = 0;
            for (int32_t J = 0; J < C.Mask.Y; ++J)
              for (int32_t I = 0; I < C.Mask.X; ++I) Sum += At(Original, X - C.Anchor.X + I, Y - C.Anchor.Y + J)[Ch];
            // nearbyint rounds halves to even in the default mode, so a sum of 25 under the 5 x 2
            // mask gives 2.5 and then 2.
            At(Want, X, Y)[Ch] = static_cast<uint8_t>(std::nearbyint(double(Sum) / (C.Mask.X * C.Mask.Y)));
          }
      // One step of tolerance leaves the blur free to round differently from this reference.
      EXPECT_LE(MaxByteDifference(Snapshot(Got), Snapshot(Want)), 1) << C.Name << ", " << Bits << " bits";
      // Nothing outside the blurred region moves.
      for (int32_t Y = 0; Y < 15; ++Y)
        for (int32_t X = 0; X < 23; ++X)
          if (!Contains(V, X, Y)) {
            ASSERT_EQ(Word(Got, X, Y), Word(Original, X, Y)) << C.Name << " at " << X << ", " << Y;
          }
    }
}

// Calls that must leave every byte as it was. A mask needs positive sides that fit the area: 5
// columns do not fit in 2..6, which has 4. An anchor must lie inside the mask, so 3 is already one
// too far for a mask of 3.
TEST(BoxBlur, DegenerateMasksAndAnchorsDoNothing) {
  struct Case {
    const char* Name;
    TRect R;
    TPoint Mask, Anchor;
  } Cases[] = {{"mask 0", {0, 0, 10, 10}, {0, 3}, {0, 0}},
               {"mask negative", {0, 0, 10, 10}, {3, -3}, {1, 1}},
               {"mask wider than the area", {2, 2, 6, 10}, {5, 3}, {1, 1}},
               {"mask taller than the area", {2, 2, 10, 4}, {3, 3}, {1, 1}},
               {"anchor left of the mask", {0, 0, 10, 10}, {3, 3}, {-1, 1}},
               {"anchor beyond the mask", {0, 0, 10, 10}, {3, 3}, {1, 3}},
               {"huge anchor", {0, 0, 10, 10}, {3, 3}, {INT32_MAX, 1}},
               {"bitmap narrower than mask and anchors", {6, 0, 12, 12}, {5, 3}, {2, 1}},
               {"empty area", {5, 5, 5, 9}, {1, 1}, {0, 0}}};
  for (const Case& C : Cases) {
    TDIB D(12, 12, 32, true);
    Scramble(D, 14);
    // The whole bitmap is compared, so a stray write outside the area would show as well.
    const auto Before = Snapshot(D);
    D.BoxBlur(C.R, C.Mask, C.Anchor);
    EXPECT_EQ(Snapshot(D), Before) << C.Name;
  }
}

// ---- resampling

TEST(ResizeRect, NearestNeighbourDoublesAndClippingKeepsTheMapping) {
  // Each source pixel carries its own position in the low byte, row in the high digit and column
  // in the low one, so a wrong mapping shows which pixel was taken.
  TDIB Src(6, 4, 32, true);
  for (int32_t Y = 0; Y < 4; ++Y)
    for (int32_t X = 0; X < 6; ++X) SetWord(Src, X, Y, 0xFF000000u | uint32_t(Y * 16 + X));
  TDIB Full(20, 14, 32, true);
  Fill(Full, 0);
  ASSERT_TRUE(Src.ResizeRect(&Full, TRect{2, 3, 14, 11}, 1, 2, 2, TRect{0, 0, 6, 4}));
  // The target starts at (2, 3) and doubles each pixel: target (7, 6) must come from column 5 / 2
  // = 2 and row 3 / 2 = 1, so its low byte is 0x12.
  for (int32_t Y = 3; Y < 11; ++Y)
    for (int32_t X = 2; X < 14; ++X) EXPECT_EQ(Word(Full, X, Y), 0xFF000000u | uint32_t((Y - 3) / 2 * 16 + (X - 2) / 2));
  // The neighbours just left of the target and at its exclusive right edge stay untouched.
  EXPECT_EQ(Word(Full, 1, 3), 0u);
  EXPECT_EQ(Word(Full, 14, 10), 0u);

  // The same resize into a clipped target with a moved origin writes only the clip, and every
  // written pixel is where the unclipped resize put it.
  TDIB Clipped(20, 14, 32, true);
  Fill(Clipped, 0x01010101);
  // With the origin at (1, 2) the target given below as {1, 1, 13, 9} covers the same physical
  // pixels as {2, 3, 14, 11} in Full, which is why the two can be compared at equal X and Y.
  Clipped.MoveOrigin(1, 2, 0);
  Clipped.SetClipRect(TRect{4, 2, 9, 7}, 0);
  ASSERT_TRUE(Src.ResizeRect(&Clipped, TRect{1, 1, 13, 9}, 1, 2, 2, TRect{0, 0, 6, 4}));
  for (int32_t Y = 0; Y < 14; ++Y)
    for (int32_t X = 0; X < 20; ++X) {
      // X and Y are physical here; subtracting the origin gives the coordinates in which the clip
      // was set and in which Word reads.
      const bool Inside = X - 1 >= 4 && X - 1 < 9 && Y - 2 >= 2 && Y - 2 < 7;
      const uint32_t Got = Word(Clipped, X - 1, Y - 2);
      EXPECT_EQ(Got, Inside ? Word(Full, X, Y) : 0x01010101u) << X << ", " << Y;
    }
}

TEST(ResizeRect, SmoothModesKeepAFlatImageAndRefuseBadInput) {
  for (int Bits : {32, 24, 8})
    for (int32_t Mode : {8, 16, 16 | 0x40000000}) {
      TDIB Src(16, 12, Bits, true), Dst(9, 7, Bits, true);
      // In a flat image any weights that add up to one give the same value back, so the test needs
      // no knowledge of the filter in use.
      Fill(Src, 0x80604020);
      Fill(Dst, 0);
      const double Scale = Mode == 8 ? 0.5 : 0.5;
      ASSERT_TRUE(Src.ResizeRect(&Dst, TRect{0, 0, 8, 6}, Mode, Scale, Scale, TRect{0, 0, 16, 12}))
          << Bits << " bits, mode " << Mode;
      // The outermost pixels of the 8 x 6 target are left out, so only the interior is held to the
      // flat colour.
      for (int32_t Y = 1; Y < 5; ++Y)
        for (int32_t X = 1; X < 7; ++X)
          for (int I = 0; I < Bits / 8; ++I) EXPECT_NEAR(At(Dst, X, Y)[I], ByteOf(0x80604020, I), 1);
      // The target bitmap is 9 x 7, so its last pixel lies outside the resized area and keeps its
      // zero.
      EXPECT_EQ(Word(Dst, 8, 6), 0u);
    }
  // Each refused call returns false. NaN needs its own case because every ordered comparison with
  // it is false, so a test such as "scale <= 0" lets it through.
  TDIB A(8, 8, 32, true), B(8, 8, 24, true), C(8, 8, 32, true);
  EXPECT_FALSE(A.ResizeRect(&B, TRect{0, 0, 8, 8}, 1, 1, 1, TRect{0, 0, 8, 8})) << "depths differ";
  EXPECT_FALSE(A.ResizeRect(&C, TRect{0, 0, 8, 8}, 1, 0, 1, TRect{0, 0, 8, 8})) << "zero scale";
  EXPECT_FALSE(A.ResizeRect(&C, TRect{0, 0, 8, 8}, 1, std::nan(""), 1, TRect{0, 0, 8, 8})) << "NaN scale";
  EXPECT_FALSE(A.ResizeRect(&C, TRect{20, 20, 28, 28}, 1, 1, 1, TRect{0, 0, 8, 8})) << "outside the target";
  EXPECT_FALSE(A.ResizeRect(nullptr, TRect{0, 0, 8, 8}, 1, 1, 1, TRect{0, 0, 8, 8}));
}

// ---- bordered copies

TEST(CopyWithBorder, ReplicatesOrFillsAroundTheCopyInsideTheClip) {
  struct Case {
    const char* Name;
    int32_t X, Y;
    bool Replicate;
    TRect Src, Margins, DestClip;
  } Cases[] = {
      {"replicate inside", 4, 3, true, {2, 1, 7, 5}, {2, 1, 3, 2}, {}},
      {"constant inside", 4, 3, false, {2, 1, 7, 5}, {2, 1, 3, 2}, {}},
      {"clipped left and top", -3, -2, true, {0, 0, 8, 6}, {4, 4, 1, 1}, {}},
      {"clipped right and bottom", 15, 10, false, {1, 1, 8, 6}, {2, 2, 6, 6}, {}},
      {"narrow clip", 2, 2, true, {0, 0, 8, 6}, {3, 3, 3, 3}, {5, 4, 9, 12}},
      {"source cut at its edges", 6, 5, true, {-2, -1, 5, 4}, {1, 1, 1, 1}, {}},
      {"negative margins count as none", 3, 3, false, {0, 0, 4, 4}, {-2, -2, -2, -2}, {}},
  };
  for (int Bits : {32, 24})
    for (const Case& C : Cases) {
      TDIB Src(8, 6, Bits, true), Got(20, 14, Bits, true);
      Scramble(Src, 80);
      Fill(Got, 0x05050505);
      // An empty DestClip in the table means that the target keeps the clip it was created with.
      if (!C.DestClip.IsEmpty()) Got.SetClipRect(C.DestClip, 0);
      Src.CopyWithBorder(&Got, C.X, C.Y, C.Replicate, C.Src, C.Margins, 0xFFAABBCC);
      // S is the part of the requested source that exists in the 8 x 6 bitmap.
      TRect S;
      vcl::IntersectRect(S, C.Src, TRect{0, 0, 8, 6});
      // Cutting the source moves its first pixel by the same amount. For "source cut at its edges"
      // S starts at (0, 0) instead of (-2, -1), so the copy lands at (8, 6) rather than (6, 5).
      const int32_t PX = C.X + (S.Left - C.Src.Left), PY = C.Y + (S.Top - C.Src.Top);
      const int32_t ML = std::max(C.Margins.Left, 0), MT = std::max(C.Margins.Top, 0);
      // Margins surround the cut source, not the requested one: the same case gives {7, 5, 14,
      // 11}.
      const TRect Whole{PX - ML, PY - MT, PX + S.Width() + std::max(C.Margins.Right, 0),
                        PY + S.Height() + std::max(C.Margins.Bottom, 0)};
      for (int32_t Y = 0; Y < 14; ++Y)
        for (int32_t X = 0; X < 20; ++X) {
          // At 24 bits the expected word has only the three colour bytes, so its top byte is zero.
          uint32_t Want = Bits == 32 ? 0x05050505u : 0x050505u;
          if (Contains(Whole, X, Y) && Contains(Got.ClipRect(), X, Y)) {
            // Maps a target pixel back to the source. Border pixels fall outside S, and
            // replication clamps them to its nearest edge: target (7, 5) in the case above maps to
            // (-1, -1) and takes source (0, 0).
            const int32_t SX = X - PX + S.Left, SY = Y - PY + S.Top;
            if (Contains(S, SX, SY)) Want = Word(Src, SX, SY);
            else if (C.Replicate) Want = Word(Src, std::clamp(SX, S.Left, S.Right - 1), std::clamp(SY, S.Top, S.Bottom - 1));
            else Want = Bits == 32 ? 0xFFAABBCCu : 0xAABBCCu;
          }
          ASSERT_EQ(Word(Got, X, Y), Want) << C.Name << ", " << Bits << " bits, at " << X << ", " << Y;
        }
    }
}

// Source and target overlap, shifted by one column. A plain left-to-right copy would write 1 into
// column 1 before reading it as source, and then spread that 1 along the row.
TEST(CopyWithBorder, WithinOneBitmapReadsTheOriginalSource) {
  TDIB D(12, 4, 32, true);
  for (int32_t X = 0; X < 12; ++X) SetWord(D, X, 0, uint32_t(X + 1));
  D.CopyWithBorder(&D, 1, 0, true, TRect{0, 0, 6, 1}, TRect{1, 0, 1, 0});
  // Target columns 0..7: border (col 0 of source), source 0..5, border (col 5).
  const uint32_t Want[8] = {1, 1, 2, 3, 4, 5, 6, 6};
  for (int32_t X = 0; X < 8; ++X) EXPECT_EQ(Word(D, X, 0), Want[X]) << X;
}

// ---- growing, cropping, trimming

TEST(Inflate, GrowsCropsAndFillsTheNewBorder) {
  TDIB D(4, 3, 32, true);
  for (int32_t Y = 0; Y < 3; ++Y)
    for (int32_t X = 0; X < 4; ++X) SetWord(D, X, Y, 0xFF000000u | uint32_t(Y * 16 + X));
  TDIB Grown(&D, true);
  // The rectangle holds an amount per side, not coordinates: 4 + 2 + 1 columns and 3 + 1 + 2 rows.
  // The old pixel (0, 0) moves to (2, 1), and the old last pixel (3, 2) to (5, 3).
  Grown.Inflate(TRect{2, 1, 1, 2}, 0, 0x80808080);
  ASSERT_EQ(Grown.Width(), 7);
  ASSERT_EQ(Grown.Height(), 6);
  EXPECT_EQ(Word(Grown, 0, 0), 0x80808080u);
  EXPECT_EQ(Word(Grown, 2, 1), 0xFF000000u);
  EXPECT_EQ(Word(Grown, 5, 3), 0xFF000023u);
  EXPECT_EQ(Word(Grown, 6, 5), 0x80808080u);

  TDIB Repeated(&D, true);
  // With 1 as the second argument the border repeats the nearest edge pixel and the colour is not
  // used. Pixel (0, 2) lies beside old row 1 and so takes 0x10.
  Repeated.Inflate(TRect{1, 1, 1, 1}, 1, 0);
  EXPECT_EQ(Word(Repeated, 0, 0), 0xFF000000u);
  EXPECT_EQ(Word(Repeated, 5, 4), 0xFF000023u);
  EXPECT_EQ(Word(Repeated, 0, 2), 0xFF000010u);

  TDIB Cropped(&D, true);
  // Negative amounts crop. Taking one column from each side and the top row leaves old columns 1
  // to 2 and rows 1 to 2.
  Cropped.Inflate(TRect{-1, -1, -1, 0}, 0, 0);
  ASSERT_EQ(Cropped.Width(), 2);
  ASSERT_EQ(Cropped.Height(), 2);
  EXPECT_EQ(Word(Cropped, 0, 0), 0xFF000011u);
  EXPECT_EQ(Word(Cropped, 1, 1), 0xFF000022u);

  TDIB Gone(&D, true);
  // Removing 3 + 1 columns from 4 would leave a width of zero.
  Gone.Inflate(TRect{-3, 0, -1, 0}, 0, 0);
  EXPECT_EQ(Gone.Width(), 4) << "cropping everything keeps the bitmap";
  EXPECT_EQ(Snapshot(Gone), Snapshot(D));
  // The new width, 4 plus twice INT32_MAX, does not fit in 32 bits.
  Gone.Inflate(TRect{INT32_MAX, 0, INT32_MAX, 0}, 0, 0);
  EXPECT_EQ(Gone.Width(), 4) << "an impossible size keeps the bitmap";
}

TEST(TrimTransparent, CropsZeroWordsAndCountsWhatWentAway) {
  TDIB D(10, 8, 32, true);
  Fill(D, 0);
  // The two non-zero words span columns 3 to 6 and rows 2 to 4, so a 4 x 3 bitmap remains.
  SetWord(D, 3, 2, 0x00000001);  // colour without alpha is not empty
  SetWord(D, 6, 4, 0xFF000000);
  // A start value other than zero shows that trimming adds to the counter: 1 + 3 columns gives 4.
  D.TrimLeft = 1;
  D.TrimTransparent();
  ASSERT_EQ(D.Width(), 4);
  ASSERT_EQ(D.Height(), 3);
  EXPECT_EQ(D.TrimLeft, 4);
  EXPECT_EQ(D.TrimTop, 2);
  EXPECT_EQ(Word(D, 0, 0), 1u);
  EXPECT_EQ(Word(D, 3, 2), 0xFF000000u);

  // With no word to keep there is no box to crop to, so the size and the counters stay.
  TDIB Empty(6, 5, 32, true);
  Fill(Empty, 0);
  Empty.TrimTransparent();
  EXPECT_EQ(Empty.Width(), 6);
  EXPECT_EQ(Empty.Height(), 5);
  EXPECT_EQ(Empty.TrimLeft, 0);

  // Every word is non-zero, so there is no edge to remove.
  TDIB Full(3, 3, 32, true);
  Fill(Full, 0x10000000);
  const auto Before = Snapshot(Full);
  Full.TrimTransparent();
  EXPECT_EQ(Snapshot(Full), Before);
  EXPECT_EQ(Full.TrimTop, 0);
}

// ---- composition

TEST(CompositeRect, ConstantAlphaOverInsideTheTargetClip) {
  for (int Bits : {32, 24})
    for (int32_t Alpha : {255, 300, 128, 1}) {
      TDIB Src(9, 7, Bits, true), Dst(12, 10, Bits, true);
      Scramble(Src, 90);
      Scramble(Dst, 91);
      // The copy supplies the old target bytes, both for the blend and for the pixels that must
      // not change.
      TDIB Before(&Dst, true);
      Dst.SetClipRect(TRect{2, 1, 10, 6}, 0);
      // The source's column 1 lands on target column 0 and its row 0 on row -1, so target (X, Y)
      // reads source (X + 1, Y + 1). Eight columns and seven rows, cut by the clip, leave columns
      // 2 to 7 and rows 1 to 5.
      Src.CompositeRect(&Dst, 0, -1, TRect{1, 0, 9, 7}, Alpha);
      // Alphas above 255 count as 255, so 300 must act as a plain copy.
      const double A = std::min(Alpha, 255) / 255.0;
      int Worst = 0;
      for (int32_t Y = 0; Y < 10; ++Y)
        for (int32_t X = 0; X < 12; ++X)
          for (int I = 0; I < Bits / 8; ++I) {
            const bool Inside = X >= 2 && X < 8 && Y >= 1 && Y < 6;
            const int D0 = At(Before, X, Y)[I];
            // The same weights apply to every byte, the alpha byte included. At alpha 128, source
            // 200 over target 100 gives 150.2, so 150.
            const int Want = Inside ? static_cast<int>(std::nearbyint(A * At(Src, X + 1, Y + 1)[I] + (1 - A) * D0)) : D0;
            // Outside the clip the match must be exact; the tolerance of one holds only for
            // composed bytes.
            if (!Inside) {
              ASSERT_EQ(At(Dst, X, Y)[I], D0) << X << ", " << Y;
            }
            Worst = std::max(Worst, std::abs(At(Dst, X, Y)[I] - Want));
          }
      EXPECT_LE(Worst, 1) << Bits << " bits, alpha " << Alpha;
    }
}

TEST(CompositeRect, NothingForZeroAlphaOrAcrossDepthsWithoutAPlatform) {
  TDIB Src(4, 4, 32, true), Dst(4, 4, 32, true), Other(4, 4, 24, true);
  Scramble(Src, 1);
  Scramble(Dst, 2);
  Scramble(Other, 3);
  const auto Before = Snapshot(Dst);
  // Three calls with nothing to draw: zero alpha, negative alpha, and a position beyond the 4 x 4
  // target.
  Src.CompositeRect(&Dst, 0, 0, TRect{0, 0, 4, 4}, 0);
  Src.CompositeRect(&Dst, 0, 0, TRect{0, 0, 4, 4}, -20);
  Src.CompositeRect(&Dst, 10, 10, TRect{0, 0, 4, 4}, 255);
  EXPECT_EQ(Snapshot(Dst), Before);
#ifndef _WIN32
  // Outside Windows a 32-bit source leaves a 24-bit target unchanged.
  const auto OtherBefore = Snapshot(Other);
  Src.CompositeRect(&Other, 0, 0, TRect{0, 0, 4, 4}, 200);
  EXPECT_EQ(Snapshot(Other), OtherBefore);
#endif
}

#ifdef _WIN32
TEST(CompositeRect, AcrossDepthsGoesThroughThePlatformBlend) {
  TDIB Src(6, 4, 32, true), Dst(8, 6, 24, false);
  Fill(Src, 0xFFFFFFFF);
  Fill(Dst, 0);
  Dst.SetClipRect(TRect{0, 0, 5, 6}, 0);
  Src.CompositeRect(&Dst, 1, 1, TRect{0, 0, 6, 4}, 128);
  Dst.GetBits();  // completes the platform's drawing
  // White at 128 / 255 over black gives about 128; the tolerance allows for the platform's own
  // rounding.
  EXPECT_NEAR(At(Dst, 2, 2)[1], 128, 2);
  EXPECT_EQ(Word(Dst, 0, 0), 0u);
  // Column 5 is covered by the source, which spans columns 1 to 6, but is the exclusive right edge
  // of the clip.
  EXPECT_EQ(Word(Dst, 5, 2), 0u) << "outside the target's clip";
}
#endif

TEST(CompositeMasked, ComposesWithTheConstantAlphasIntoTheClippedTarget) {
  struct Case {
    int32_t Op, A1, A2;
  } Cases[] = {{0, 128, 255}, {0, 255, 100}, {1, 200, 150}, {2, 90, 60}, {3, 170, 255}, {4, 40, 220}, {5, 100, 100}};
  for (const Case& C : Cases) {
    TDIB Src(8, 6, 32, true), Mask(10, 8, 32, true), Dst(8, 6, 32, true);
    Scramble(Src, 5);
    Scramble(Mask, 6);
    Fill(Dst, 0x07070707);
    Dst.SetClipRect(TRect{1, 0, 8, 5}, 0);
    // The mask offset (2, 1) pairs source (X, Y) with mask (X + 2, Y + 1), and the 10 x 8 mask
    // covers the whole 8 x 6 source.
    Src.CompositeMasked(&Mask, 2, 1, C.A1, C.A2, C.Op, &Dst, 0, 0, TRect{0, 0, 8, 6});
    // WA weighs the source and WB the mask. The operators follow the Porter-Duff rules over, in,
    // out, atop, xor and plus, with the two constant alphas as coverage. Operator 0 with 128 and
    // 255 gives weights of about 0.502 and 0.498.
    const double A = C.A1 / 255.0, B = C.A2 / 255.0;
    double WA = 0, WB = 0;
    switch (C.Op) {
      case 0: WA = A, WB = (1 - A) * B; break;
      case 1: WA = A * B; break;
      case 2: WA = A * (1 - B); break;
      case 3: WA = A * B, WB = (1 - A) * B; break;
      case 4: WA = A * (1 - B), WB = (1 - A) * B; break;
      case 5: WA = A, WB = B; break;
    }
    int Worst = 0;
    for (int32_t Y = 0; Y < 6; ++Y)
      for (int32_t X = 0; X < 8; ++X)
        for (int I = 0; I < 4; ++I) {
          const bool Inside = X >= 1 && Y < 5;
          // The old target does not enter the result: inside the clip its bytes are replaced, not
          // blended. Sat bounds the weighted sum to a byte, since the weights of operator 5 can
          // add up to more than one.
          const int Want = Inside ? Sat(static_cast<int>(std::nearbyint(WA * At(Src, X, Y)[I] + WB * At(Mask, X + 2, Y + 1)[I]))) : 7;
          if (!Inside) {
            ASSERT_EQ(At(Dst, X, Y)[I], 7);
          }
          Worst = std::max(Worst, std::abs(At(Dst, X, Y)[I] - Want));
        }
    EXPECT_LE(Worst, 1) << "op " << C.Op;
  }
}

TEST(CompositeMasked, MaskOutsideItsBitmapIsCutAndBadOpsDoNothing) {
  TDIB Src(6, 6, 32, true), Mask(4, 4, 32, true), Dst(6, 6, 32, true);
  Fill(Src, 0xFFFFFFFF);
  Fill(Mask, 0);
  Fill(Dst, 0x11111111);
  // Starting at (2, 2), the 4 x 4 mask has only two columns and two rows left. There, operator 0
  // with a first alpha of 255 gives the source full weight and the mask none, hence pure white.
  Src.CompositeMasked(&Mask, 2, 2, 255, 255, 0, &Dst, 0, 0, TRect{0, 0, 6, 6});
  // Only the 2 x 2 part of the source that meets the mask is composed.
  EXPECT_EQ(Word(Dst, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Word(Dst, 1, 1), 0xFFFFFFFFu);
  // These pixels lie one step beyond the end of the mask and keep the target's old value.
  EXPECT_EQ(Word(Dst, 2, 0), 0x11111111u);
  EXPECT_EQ(Word(Dst, 0, 2), 0x11111111u);
  const auto Before = Snapshot(Dst);
  // Valid operators run from 0 to 5, so the list takes the neighbours on both sides and two values
  // further out.
  for (int32_t Op : {-1, 6, 11, 99}) Src.CompositeMasked(&Mask, 0, 0, 255, 255, Op, &Dst, 0, 0, TRect{0, 0, 4, 4});
  EXPECT_EQ(Snapshot(Dst), Before);
}

}  // namespace
