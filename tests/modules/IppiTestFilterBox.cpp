// In-place box filter against the plain mean over the mask of the original pixels (rounded to
// nearest, ties to even), for a table of masks and anchors on every region geometry; the
// pixels around the region are read but never written.
#include <cmath>

#include "IppiTestSupport.h"

namespace {

using ippitest::Geometries;
using ippitest::TGeometry;
using ippitest::TImage;

struct TMask {
  IppiSize Size;
  IppiPoint Anchor;
};

const TMask Masks[] = {
    {{1, 1}, {0, 0}}, {{3, 3}, {1, 1}}, {{2, 2}, {1, 0}}, {{5, 3}, {0, 2}},
    {{7, 1}, {6, 0}}, {{1, 9}, {0, 4}}, {{4, 6}, {3, 5}}, {{9, 9}, {4, 4}},
};
constexpr int Margin = 9;  // at least the largest mask extent

using TBox = decltype(&dovipp::ippiFilterBox_8u_C3IR);

TEST(IppiFilterBox, MeanOverTheMaskOfTheOriginalPixels) {
  for (int Channels : {3, 4}) {
    const TBox Routine = Channels == 3 ? dovipp::ippiFilterBox_8u_C3IR : dovipp::ippiFilterBox_8u_C4IR;
    for (const TMask& M : Masks)
      for (const TGeometry& G : Geometries()) {
        SCOPED_TRACE("channels " + std::to_string(Channels) + " mask " + std::to_string(M.Size.width) + "x" +
                     std::to_string(M.Size.height) + " anchor " + std::to_string(M.Anchor.x) + "," +
                     std::to_string(M.Anchor.y) + " " + ippitest::GeometryName(G));
        TImage Image(G, Channels, Margin, 31);
        // The routine overwrites its own source, so this copy has to be taken before the call;
        // both the outside check and the reference sums read it.
        const auto Before = Image.Bytes();
        ASSERT_EQ(ippStsNoErr, Routine(Image.Data(), Image.Step, Image.Size(), M.Size, M.Anchor));
        EXPECT_TRUE(Image.OutsideUnchanged(Before));
        // Held as a double so that Sum / Count keeps its fraction for the rounding.
        const double Count = double(M.Size.width) * M.Size.height;
        for (int Y = 0; Y < G.Height; ++Y)
          for (int X = 0; X < G.Width; ++X)
            for (int C = 0; C < Channels; ++C) {
              int Sum = 0;
              for (int J = 0; J < M.Size.height; ++J)
                for (int I = 0; I < M.Size.width; ++I)
                  Sum += Image.AtIn(Before, X + I - M.Anchor.x, Y + J - M.Anchor.y)[C];
              // nearbyint follows the current rounding mode, by default ties to even: a 2x2 mask
              // summing to 10 gives 2.5 and expects 2.
              ASSERT_EQ(std::nearbyint(Sum / Count), Image.At(X, Y)[C])
                  << "pixel " << X << "," << Y << " channel " << C;
            }
      }
  }
}

TEST(IppiFilterBox, UniformImageStaysUniformAndTiesGoToEven) {
  TImage Image(6, 3, 3, 0, 0, 2);
  // The loops also fill the two-pixel margin, because the 3x3 mask reads past the region's edge
  // and noise left there would shift the border means.
  for (int Y = -2; Y < 5; ++Y)
    for (int X = -2; X < 8; ++X) std::memset(Image.At(X, Y), 77, 3);
  ASSERT_EQ(ippStsNoErr, dovipp::ippiFilterBox_8u_C3IR(Image.Data(), Image.Step, Image.Size(), {3, 3}, {1, 1}));
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 18; ++X) ASSERT_EQ(77, Image.At(0, Y)[X]);
  // Means of two pixels: (1 + 2) / 2 = 1.5 -> 2, (2 + 3) / 2 = 2.5 -> 2.
  uint8_t Row[4 * 3] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
  // The region is the second and third pixels. With anchor 1 each is averaged with its left
  // neighbour, so the first pixel is read but lies outside the region.
  ASSERT_EQ(ippStsNoErr, dovipp::ippiFilterBox_8u_C4IR(Row + 4, 12, {2, 1}, {2, 1}, {1, 0}));
  EXPECT_EQ(2, Row[4]);
  EXPECT_EQ(2, Row[8]);
}

TEST(IppiFilterBox, StatusCodes) {
  uint8_t P[256] = {};
  for (TBox Routine : {&dovipp::ippiFilterBox_8u_C3IR, &dovipp::ippiFilterBox_8u_C4IR}) {
    EXPECT_EQ(ippStsNullPtrErr, Routine(nullptr, 16, {1, 1}, {1, 1}, {0, 0}));
    // The mask is empty here too, so the size error has to win over the mask error.
    EXPECT_EQ(ippStsSizeErr, Routine(P, 16, {0, 1}, {0, 0}, {0, 0}));
    EXPECT_EQ(ippStsStepErr, Routine(P, 0, {1, 1}, {1, 1}, {0, 0}));
    EXPECT_EQ(ippStsMaskSizeErr, Routine(P + 64, 16, {1, 1}, {0, 3}, {0, 0}));
    EXPECT_EQ(ippStsMaskSizeErr, Routine(P + 64, 16, {1, 1}, {3, -1}, {0, 0}));
    // Anchor 3 is one past the last column of a 3-wide mask, whose columns are 0 to 2.
    EXPECT_EQ(ippStsAnchorErr, Routine(P + 64, 16, {1, 1}, {3, 3}, {3, 0}));
    EXPECT_EQ(ippStsAnchorErr, Routine(P + 64, 16, {1, 1}, {3, 3}, {0, -1}));
  }
}

}  // namespace
