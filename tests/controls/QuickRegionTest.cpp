// TQuickRegion against a plain pixel mask: random sequences of unions, cuts and intersections on a
// small grid must give the same pixels, with pieces that never overlap.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <random>

#include "QuickRegion.h"

using vcl::TRect;

namespace {

constexpr int32_t Side = 40;
using TMask = std::bitset<Side * Side>;

TMask MaskOf(const TRect& R) {
  TMask M;
  for (int32_t Y = std::max(R.Top, 0); Y < std::min(R.Bottom, Side); ++Y)
    for (int32_t X = std::max(R.Left, 0); X < std::min(R.Right, Side); ++X) M.set(Y * Side + X);
  return M;
}

// Fails when two pieces share a pixel or the pieces differ from Expected.
void ExpectSamePixels(const TQuickRegion& Region, const TMask& Expected) {
  TMask Seen;
  int64_t Pieces = 0;
  for (const TRect& R : Region.Rects()) {
    ASSERT_FALSE(R.IsEmpty());
    const TMask M = MaskOf(R);
    ASSERT_TRUE((Seen & M).none()) << "overlapping pieces";
    Seen |= M;
    Pieces += int64_t{R.Width()} * R.Height();
  }
  EXPECT_EQ(Seen, Expected);
  EXPECT_EQ(Region.Area(), static_cast<int64_t>(Expected.count()));
  EXPECT_EQ(Pieces, Region.Area());
}

TEST(QuickRegion, RandomOperationsMatchAPixelMask) {
  std::mt19937 Random(12);
  auto Coord = [&] { return static_cast<int32_t>(Random() % (Side + 1)); };
  for (int Round = 0; Round < 300; ++Round) {
    TQuickRegion Region;
    TMask Mask;
    for (int Step = 0; Step < 12; ++Step) {
      int32_t L = Coord(), R = Coord(), T = Coord(), B = Coord();
      const TRect Rect{std::min(L, R), std::min(T, B), std::max(L, R), std::max(T, B)};
      switch (Random() % 3) {
        case 0: Region.Unite(Rect); Mask |= MaskOf(Rect); break;
        case 1: Region.Subtract(Rect); Mask &= ~MaskOf(Rect); break;
        default: Region.Intersect(Rect); Mask &= MaskOf(Rect); break;
      }
      ExpectSamePixels(Region, Mask);
      EXPECT_EQ(Region.Touches(Rect), (Mask & MaskOf(Rect)).any());
    }
    TQuickRegion Other(TRect{5, 5, 30, 22});
    Other.Subtract(TRect{10, 0, 14, 40});
    TQuickRegion Both = Region;
    Both.Intersect(Other);
    ExpectSamePixels(Both, Mask & MaskOf({5, 5, 30, 22}) & ~MaskOf({10, 0, 14, 40}));
  }
}

TEST(QuickRegion, ShapeQueries) {
  TQuickRegion Split(TRect{0, 0, 20, 10});
  Split.Subtract(TRect{0, 0, 20, 4});  // what is left is still one rectangle, in one piece or more
  EXPECT_TRUE(Split.IsRectangle());
  EXPECT_TRUE(Split.EqualsRect(TRect{0, 4, 20, 10}));
  EXPECT_EQ(Split.BoundingBox(), (TRect{0, 4, 20, 10}));
  Split.Subtract(TRect{5, 5, 6, 6});
  EXPECT_FALSE(Split.IsRectangle());
  EXPECT_EQ(Split.BoundingBox(), (TRect{0, 4, 20, 10}));
  EXPECT_TRUE(TQuickRegion(TRect{3, 3, 3, 9}).IsEmpty());
  EXPECT_FALSE(TQuickRegion().EqualsRect(TRect{}));
}

}  // namespace
