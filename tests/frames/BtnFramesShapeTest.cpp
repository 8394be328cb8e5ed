// Frame shapes: the corner table, the inward edge moves, the outline path (recorded), the content
// rectangle and span, and hit testing with the real renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AggRenderer.h"
#include "BtnFrames.h"
#include "BtnFramesRecordingRenderer.h"
#include "QuickDispMetrics.h"

namespace {

using btnframes_test::Recording;
using btnframes_test::TPathOp;

// ContentRect is expected to move each edge inward by this 2^-16 on top of the style's inset.
// EXPECT_FLOAT_EQ accepts 4 ULPs, which near 10 is 2^-18, so a lost Eps shows at the left and top
// edges.
constexpr float Eps = 1.0f / 65536;

TDispMetrics MetricsAt(int32_t Ppi) {
  TDispMetrics M;
  M.SetPPI(Ppi, Ppi);
  return M;
}

// Sets only the far edges, so W and H are the size as long as X1 and Y1 keep their zero defaults.
// The geometry stores the address of Metrics, not a copy, so a passed object has to outlive its
// use. Null means 96 pixels per inch here.
TFrameGeometry Frame(float W, float H, uint8_t Corner, const TDispMetrics* Metrics = nullptr) {
  TFrameGeometry G;
  G.X2 = W;
  G.Y2 = H;
  for (uint8_t& C : G.Corners) C = Corner;
  G.Metrics = Metrics;
  return G;
}

// Expected values hold for all four corners, because the test gives every corner the same style.
// Ppi scales the fixed radii: a medium corner is 3.5 at 96 and 7 at 192.
struct TCornerCase {
  const char* Name;
  float W, H;
  uint8_t Style;
  int32_t Ppi;
  float RadiusX, RadiusY;
  int Kind;
  float Factor;
};

// The full styles take their radii from the frame (half of the 20 high stadium is 10, balloon full
// gets half of each side), while others follow Ppi. The two arrow cases swap width with height and
// expect swapped radii, (8, 10) against (10, 8), and a different Kind.
TEST(BtnFramesShape, CornerTable) {
  const TCornerCase Cases[] = {
      {"stadium", 100, 20, BC_Rounded_Full, 96, 10, 10, 1, 1},
      {"circle", 20, 20, BC_Rounded_Full, 96, 10, 10, 1, 1},
      {"square", 50, 20, BC_Square, 96, 0, 0, 0, 1},
      {"outside the table", 50, 20, 200, 96, 0, 0, 0, 1},
      {"medium at 2x", 50, 20, BC_Rounded_Medium, 192, 7, 7, 1, 1},
      {"balloon light", 60, 30, BC_Balloon_Light, 96, 5, 5, 1, 0},
      {"balloon full", 60, 30, BC_Balloon_Full, 96, 30, 15, 1, 0.5f},
      {"pad medium", 40, 30, BC_Pad_Medium, 96, 14, 14, 13, 0.84f},
      {"pad soft at 1.5x", 40, 30, BC_Pad_Soft, 144, 13.5f, 13.5f, 12, 0.92f},
      {"bulge at 2x", 60, 30, BC_Bulge_H, 192, 8, 15, 1, 2.0f / 3},
      {"drop", 100, 30, BC_Drop_H, 96, 10, 15, 1, 1},
      {"bean alt", 100, 40, BC_Bean_Alt_H, 96, 11, 11, 1, 0.15f},
      {"arrow out", 100, 20, BC_Arrow_Out_H, 96, 8, 10, 2, 0.225f},
      {"arrow out vertical", 20, 100, BC_Arrow_Out_V, 96, 10, 8, 3, 0.225f},
      {"skew", 100, 20, BC_Skew_H, 96, 13.18198f, 20, 8, 0.3f},
      {"skew vertical", 30, 100, BC_Skew_V, 96, 30, 19.77297f, 9, 0.3f},
      {"sharp skew", 100, 20, BC_SharpSkew_H, 96, 10, 20, 0, 1},
  };
  for (const TCornerCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TDispMetrics M = MetricsAt(C.Ppi);
    const TShapeRecord S = BuildShape(Frame(C.W, C.H, C.Style, &M));
    for (int I = 0; I < 4; ++I) {
      EXPECT_NEAR(S.RadiusX[I], C.RadiusX, 1e-4);
      EXPECT_NEAR(S.RadiusY[I], C.RadiusY, 1e-4);
      EXPECT_EQ(S.Kind[I], C.Kind);
      EXPECT_FLOAT_EQ(S.Factor[I], C.Factor);
    }
    // No style in this table is an inward one, so the left and right edges must stay on the
    // frame's own.
    EXPECT_EQ(S.Rect[0], 0);
    EXPECT_EQ(S.Rect[2], C.W);
  }
}

// The inward styles keep the indentation inside the frame: the matching edge moves in by the
// indentation's depth, once per edge however many corners share it.
TEST(BtnFramesShape, InwardStylesMoveTheirEdge) {
  // Corners run clockwise from the top left: top left, top right, bottom right, bottom left. Rect
  // is left, top, right, bottom, so corners 0 and 3 share Rect[0] and corners 1 and 2 share
  // Rect[2].
  struct TCase {
    const char* Name;
    uint8_t Corners[4];
    float Rect[4];
  };
  // Worked through: -3.709 rounds to -4, adding 0.15 gives -3.85, and the sign is flipped. Because
  // of the rounding the depth grows in whole steps, not smoothly with the frame.
  const float ArrowDepth = 3.85f;  // -(Round(-0.3709171875 * 10) + 0.15)
  // A third of the frame's height of 20, about 6.67. It exceeds ArrowDepth, which is what the
  // "deeper corner wins" case relies on.
  const float DropDepth = 20.0f / 3;
  const TCase Cases[] = {
      {"arrow in, all corners", {BC_Arrow_In_H, BC_Arrow_In_H, BC_Arrow_In_H, BC_Arrow_In_H},
       {ArrowDepth, 0, 100 - ArrowDepth, 20}},
      {"drop in, left corners", {BC_Drop_In_H, BC_Square, BC_Square, BC_Drop_In_H}, {DropDepth, 0, 100, 20}},
      {"drop in, top right only", {BC_Square, BC_Drop_In_H, BC_Square, BC_Square}, {0, 0, 100 - DropDepth, 20}},
      {"deeper corner wins", {BC_Arrow_In_H, BC_Square, BC_Square, BC_Drop_In_H}, {DropDepth, 0, 100, 20}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TFrameGeometry G = Frame(100, 20, BC_Square);
    std::copy(std::begin(C.Corners), std::end(C.Corners), G.Corners);
    const TShapeRecord S = BuildShape(G);
    // With arrows in all corners the left edge must land at 3.85; adding up both corners that
    // share it would give 7.7.
    for (int I = 0; I < 4; ++I) EXPECT_NEAR(S.Rect[I], C.Rect[I], 1e-5) << "edge " << I;
  }
  // The vertical style moves the top and bottom edges (its corners' own edges).
  const TShapeRecord V = BuildShape(Frame(20, 100, BC_Arrow_In_V));
  EXPECT_NEAR(V.Rect[1], ArrowDepth, 1e-5);
  EXPECT_NEAR(V.Rect[3], 100 - ArrowDepth, 1e-5);
  EXPECT_EQ(V.Rect[0], 0);
  EXPECT_EQ(V.Rect[2], 20);
}

// DIB_ is constructed before SetUp runs, so the cast in Recording() holds only because the bitmap
// asks the factory for its renderer on first use. Touching the renderer before SetUp would break
// these tests.
class RecordedPath : public ::testing::Test {
 protected:
  void SetUp() override { btnframes_test::UseRecordingRenderer(); }
  void TearDown() override { SetDIBRendererFactory(nullptr); }
  // The result refers to the renderer's live list, not a snapshot. Drawing on DIB_ again changes
  // what an earlier reference shows.
  const std::vector<TPathOp>& PathOf(const TFrameGeometry& G) {
    DrawFrameShape(G, DIB_);
    return Recording(DIB_).Path;
  }
  // Takes a hand-made record, so a test can set radii and kinds directly instead of going through
  // a corner style.
  const std::vector<TPathOp>& PathOf(const TShapeRecord& S) {
    AddShapePath(DIB_, S);
    return Recording(DIB_).Path;
  }
  std::string KindsOf(const TFrameGeometry& G) {
    PathOf(G);
    return Recording(DIB_).Kinds();
  }
  TDIB DIB_{8, 8, 32, true};
};

// Index counts doubles in Args, not points: in a cubic, 0 and 2 are the controls and 4 is the end
// point. The size check keeps the reads in range, but its failure leaves only this helper, and the
// calling test goes on.
void ExpectPoint(const TPathOp& Op, size_t Index, double X, double Y) {
  ASSERT_GE(Op.Args.size(), Index + 2);
  EXPECT_NEAR(Op.Args[Index], X, 1e-4);
  EXPECT_NEAR(Op.Args[Index + 1], Y, 1e-4);
}

TEST_F(RecordedPath, SquareFrameIsFourStraightSides) {
  const auto& P = PathOf(Frame(30, 10, BC_Square));
  // Fatal on mismatch, so the indexing below stays in range. There are three lines for four sides
  // because the close draws the left one.
  ASSERT_EQ(Recording(DIB_).Kinds(), "MLLLZ");
  ExpectPoint(P[0], 0, 0, 0);
  ExpectPoint(P[1], 0, 30, 0);
  ExpectPoint(P[2], 0, 30, 10);
  ExpectPoint(P[3], 0, 0, 10);
}

TEST_F(RecordedPath, StadiumIsFourQuarterCirclesAndTwoSides) {
  const auto& P = PathOf(Frame(100, 20, BC_Rounded_Full));
  // The radius is half the height, so the right-hand corners meet at (100, 10) with no line
  // between them, hence "CC". The left-hand ones meet at (0, 10), where the path starts and ends.
  ASSERT_EQ(Recording(DIB_).Kinds(), "MCLCCLCZ");
  const double K = 10 * 0.44771525;
  ExpectPoint(P[0], 0, 0, 10);
  // Top-left quarter: controls on the two edges at 0.4477 of the radius from the corner.
  ExpectPoint(P[1], 0, 0, K);
  ExpectPoint(P[1], 2, K, 0);
  ExpectPoint(P[1], 4, 10, 0);
  ExpectPoint(P[2], 0, 90, 0);
  ExpectPoint(P[3], 4, 100, 10);
  ExpectPoint(P[4], 4, 90, 20);
  ExpectPoint(P[5], 0, 10, 20);
  ExpectPoint(P[6], 4, 0, 10);
}

TEST_F(RecordedPath, BalloonControlsSitOnTheCornerPoint) {
  const auto& P = PathOf(Frame(60, 30, BC_Balloon_Light));
  ASSERT_EQ(Recording(DIB_).Kinds(), "MCLCLCLCZ");
  const double Corners[4][2] = {{0, 0}, {60, 0}, {60, 30}, {0, 30}};
  for (int C = 0; C < 4; ++C) {
    SCOPED_TRACE(C);
    // Radius 5 leaves a straight piece on every side, so cubics and lines alternate and the
    // corners' cubics are at 1, 3, 5 and 7. The left side is left to the close.
    const TPathOp& Cubic = P[1 + 2 * C];
    ExpectPoint(Cubic, 0, Corners[C][0], Corners[C][1]);
    ExpectPoint(Cubic, 2, Corners[C][0], Corners[C][1]);
  }
}

// Kinds 2..13 are two cubics per corner joined smoothly: the junction's two controls are collinear
// with it, and every corner ends on its second point.
TEST_F(RecordedPath, PulledCornersAreTwoSmoothlyJoinedCubics) {
  const uint8_t Styles[] = {BC_Pad_Soft, BC_Pad_Light, BC_Pad_Cut, BC_Arrow_In_H, BC_Arrow_In_V,
                            BC_Arrow_Out_H, BC_Arrow_Out_V, BC_Skew_H, BC_AltSkew_V};
  for (uint8_t Style : Styles) {
    SCOPED_TRACE(static_cast<int>(Style));
    TFrameGeometry G = Frame(80, 40, Style);
    // A skew radius spans the whole side (20 on a 20 high frame in CornerTable), so only the
    // opposite corners 0 and 2 keep the style. The comparison relies on skew styles being numbered
    // from BC_Skew_H up and the other listed styles below it.
    if (Style >= BC_Skew_H) G.Corners[1] = G.Corners[3] = BC_Square;
    const auto& P = PathOf(G);
    int Pairs = 0;
    for (size_t I = 1; I + 1 < P.size(); ++I) {
      if (P[I].Kind != 'C' || P[I + 1].Kind != 'C') continue;
      const double JX = P[I].Args[4], JY = P[I].Args[5];
      const double AX = P[I].Args[2] - JX, AY = P[I].Args[3] - JY;
      const double BX = P[I + 1].Args[0] - JX, BY = P[I + 1].Args[1] - JY;
      // The cross product of the two control vectors, taken from the junction, is zero when they
      // are collinear. The tolerance grows with their lengths, as the rounding error of the
      // products does.
      EXPECT_NEAR(AX * BY - AY * BX, 0, 1e-6 * (1 + std::hypot(AX, AY) * std::hypot(BX, BY)));
      // A dot product of zero or less puts the controls on opposite sides of the junction; zero
      // also admits a control lying on it.
      EXPECT_LE(AX * BX + AY * BY, 0) << "the path turns back at the junction";
      ++Pairs;
      ++I;
    }
    // Without this count the test would pass even if the loop had found no pair at all.
    EXPECT_EQ(Pairs, Style >= BC_Skew_H ? 2 : 4);
  }
}

TEST_F(RecordedPath, AllCornersUseCurrentPathKeepsThePath) {
  PathOf(Frame(30, 10, BC_Square));
  EXPECT_EQ(KindsOf(Frame(50, 50, BC_UseCurrentPath)), "MLLLZ");
  // Both frames give the letters "MLLLZ", so the x of the first line tells them apart: 30 is the
  // earlier path, 50 would be a new one.
  EXPECT_EQ(Recording(DIB_).Path[1].Args[0], 30);
  TFrameGeometry Mixed = Frame(50, 50, BC_UseCurrentPath);
  Mixed.Corners[2] = BC_Square;  // not all four: a path is built, 255 acting as square
  PathOf(Mixed);
  EXPECT_EQ(Recording(DIB_).Path[1].Args[0], 50);
}

TEST_F(RecordedPath, UnusableShapesDrawNothing) {
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  const float Inf = std::numeric_limits<float>::infinity();
  struct TCase {
    const char* Name;
    float X1, Y1, X2, Y2;
  };
  // The 3e30 case is finite, so a check for NaN and infinity alone would let it through. Nothing
  // is drawn on DIB_ before these cases, so an empty path means that none of them added a segment.
  const TCase Cases[] = {{"NaN", NaN, 0, 10, 10},     {"infinite", 0, 0, Inf, 10},
                         {"huge", 0, 0, 3e30f, 10},   {"empty", 5, 0, 5, 10},
                         {"inverted", 0, 10, 10, 0}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TFrameGeometry G = Frame(0, 0, BC_Rounded_Full);
    G.X1 = C.X1, G.Y1 = C.Y1, G.X2 = C.X2, G.Y2 = C.Y2;
    EXPECT_TRUE(PathOf(G).empty());
  }
  TShapeRecord S;
  S.Rect[2] = S.Rect[3] = 10;
  // The rectangle is a usable 10 by 10 here; one NaN radius in a single corner must be enough to
  // reject the whole shape.
  S.RadiusX[1] = NaN;
  EXPECT_TRUE(PathOf(S).empty());
}

// Segments that end where the previous one ended are skipped (1/256 units in both coordinates).
TEST_F(RecordedPath, SkipsZeroLengthSegments) {
  TShapeRecord S;
  S.Rect[2] = 10;
  S.Rect[3] = 10 + 1.0f / 512;
  S.Kind[0] = S.Kind[1] = S.Kind[2] = S.Kind[3] = 0;
  // The path goes (0, 0), (10, 0), (10, 10). The bottom-right corner at y 10 + 1/512 is less than
  // 1/256 away and is dropped, then comes the bottom left. Without the skip there would be a
  // fourth L.
  S.RadiusY[1] = 10;  // the top-right corner's second point is the bottom-right corner's first
  PathOf(S);
  EXPECT_EQ(Recording(DIB_).Kinds(), "MLLLZ");
}

TEST(BtnFramesContent, ContentRectInsets) {
  struct TCase {
    const char* Name;
    uint8_t Corners[4];
    float W, H;
    float DX1, DY1, DX2, DY2;  // how far each edge moves inward, without the 2^-16
  };
  const uint8_t Sq = BC_Square;
  // Cases with one styled corner show which edges that corner reaches: the stadium style moves
  // both of its edges, the _H styles only left or right, the _V styles only top or bottom. Skew
  // insets are 0.3 of the side, 6 of 20 and 9 of 30. Arrow in gives a whole 4 here, although the
  // outline's edge moves by 3.85.
  const TCase Cases[] = {
      {"square", {Sq, Sq, Sq, Sq}, 100, 20, 0, 0, 0, 0},
      {"stadium", {BC_Rounded_Full, BC_Rounded_Full, BC_Rounded_Full, BC_Rounded_Full}, 100, 20, 2.5f, 2.5f, 2.5f, 2.5f},
      {"more room", {BC_Rounded_Full_MoreRoom, Sq, Sq, Sq}, 100, 20, 1, 1, 0, 0},
      {"vertical full: a third", {Sq, Sq, BC_Rounded_Full_V, Sq}, 30, 100, 0, 0, 0, 5},
      {"arrow in", {BC_Arrow_In_H, Sq, Sq, Sq}, 100, 20, 4, 0, 0, 0},
      {"arrow out", {Sq, BC_Arrow_Out_H, Sq, Sq}, 100, 20, 0, 0, 2.5f, 0},
      {"drop in", {Sq, Sq, Sq, BC_Drop_In_H}, 100, 20, 20.0f / 3, 0, 0, 0},
      {"skew", {Sq, Sq, BC_Skew_H, Sq}, 100, 20, 0, 0, 6, 0},
      {"skew vertical", {BC_AltSkew_V, Sq, Sq, Sq}, 30, 100, 0, 9, 0, 0},
      {"larger of two corners", {BC_Drop_H, Sq, Sq, BC_Drop_In_H}, 100, 20, 20.0f / 3, 0, 0, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TFrameGeometry G = Frame(C.W, C.H, Sq);
    // An offset frame shows that insets are measured from the frame's edges and not from the
    // origin. ContentRect then changes G in place.
    G.X1 = 10, G.Y1 = 5, G.X2 = 10 + C.W, G.Y2 = 5 + C.H;
    std::copy(std::begin(C.Corners), std::end(C.Corners), G.Corners);
    ContentRect(G);
    EXPECT_FLOAT_EQ(G.X1, 10 + C.DX1 + Eps);
    EXPECT_FLOAT_EQ(G.Y1, 5 + C.DY1 + Eps);
    EXPECT_FLOAT_EQ(G.X2, 10 + C.W - C.DX2 - Eps);
    EXPECT_FLOAT_EQ(G.Y2, 5 + C.H - C.DY2 - Eps);
  }
}

TEST(BtnFramesContent, ContentSpan) {
  struct TCase {
    const char* Name;
    TFrameGeometry Geometry;
    bool Vertical;
    float From, To;
  };
  // 100 x 40 frames whose four corners differ (top left, top right, bottom right, bottom left):
  // each end of a span takes its own corner's radius and style.
  auto Mixed = [](uint8_t TL, uint8_t TR, uint8_t BR, uint8_t BL) {
    TFrameGeometry G = Frame(100, 40, BC_Square);
    G.Corners[CornerTopLeft] = TL;
    G.Corners[CornerTopRight] = TR;
    G.Corners[CornerBottomRight] = BR;
    G.Corners[CornerBottomLeft] = BL;
    return G;
  };
  // The top-left radius would be 20, yet no expected span contains it: a vertical span uses the
  // two right corners, a horizontal one the two bottom corners. Here that gives 3.5 to 23 down and
  // 6.67 to 86.4 across.
  const TFrameGeometry FullMediumArrowBalloon =
      Mixed(BC_Rounded_Full, BC_Rounded_Medium, BC_Arrow_Out_H, BC_Balloon_Light);
  const TFrameGeometry FullBeanMediumArrow =
      Mixed(BC_Rounded_Full, BC_Bean, BC_Rounded_Medium, BC_Arrow_Out_H);
  const TCase Cases[] = {
      {"rounded, vertical", Frame(100, 40, BC_Rounded_Medium), true, 3.5f, 36.5f},
      {"rounded, horizontal", Frame(100, 40, BC_Rounded_Medium), false, 3.5f, 96.5f},
      {"bean ignores radii", Frame(100, 40, BC_Bean), false, 0, 100},
      {"bean alt ignores radii", Frame(100, 40, BC_Bean_Alt_H), true, 0, 40},
      {"arrow out counts 0.85", Frame(100, 40, BC_Arrow_Out_H), false, 0.85f * 16, 100 - 0.85f * 16},
      {"arrow out vertical span", Frame(100, 40, BC_Arrow_Out_H), true, 0.85f * 20, 40 - 0.85f * 20},
      {"mixed, vertical: top right, bottom right", FullMediumArrowBalloon, true, 3.5f, 40 - 0.85f * 20},
      {"mixed, horizontal: bottom left, bottom right", FullMediumArrowBalloon, false, 20.0f / 3,
       100 - 0.85f * 16},
      {"mixed, vertical: bean end counts 0", FullBeanMediumArrow, true, 0, 36.5f},
      {"mixed, horizontal: arrow end counts 0.85", FullBeanMediumArrow, false, 0.85f * 16, 96.5f},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Neither value is a possible result for these frames, so an output left unwritten fails the
    // check.
    float From = -1, To = -1;
    ContentSpan(C.Geometry, C.Vertical, From, To);
    EXPECT_NEAR(From, C.From, 1e-4);
    EXPECT_NEAR(To, C.To, 1e-4);
  }
}

TEST(BtnFramesMetrics, NullMetricsMean96PixelsPerInch) {
  // Fatal, because the scale of 1 below stands for null metrics only while the global is null too.
  ASSERT_EQ(MainMetrics, nullptr) << "this test program sets no main metrics";
  EXPECT_FLOAT_EQ(FrameMetrics(TFrameGeometry{}).Scale, 1);
  const TDispMetrics Dense = MetricsAt(192);
  TFrameGeometry G;
  G.Metrics = &Dense;
  // Compares addresses: the caller's own object comes back, not a copy, so the reference is valid
  // only as long as Dense is.
  EXPECT_EQ(&FrameMetrics(G), &Dense);
}

dovrender::IRenderer* DOV_RENDERER_CALL NewAggRenderer() { return dovagg::CreateRenderer(); }

// Needs the real renderer, as the recording one answers 0 to every hit test. There is no fixture
// here, so the factory is reset at the end; the checks are non-fatal and cannot skip that.
TEST(BtnFramesHitTest, FollowsTheRoundedOutline) {
  SetDIBRendererFactory(NewAggRenderer);
  TDIB DIB(120, 40, 32, true);
  const TFrameGeometry G = Frame(100, 20, BC_Rounded_Full);
  struct TCase {
    float X, Y;
    bool Inside;
  };
  // (1, 1) is inside the rectangle but 12.7 from the arc's centre (10, 10), beyond the radius of
  // 10. (1, 10) is 9 away and so inside.
  const TCase Cases[] = {{50, 10, true},  {1, 10, true},   {99, 10, true},  {50, 0.5f, true},
                         {1, 1, false},   {99, 19, false}, {-5, 10, false}, {50, 25, false}};
  for (const TCase& C : Cases)
    EXPECT_EQ(FrameHitTest(G, DIB, C.X, C.Y), C.Inside) << C.X << ", " << C.Y;
  // All corners BC_UseCurrentPath: the renderer's current path (the stadium above) is kept.
  const TFrameGeometry Current = Frame(10, 10, BC_UseCurrentPath);
  // x 50 lies far outside this 10 by 10 frame, so a hit can come only from the stadium path left
  // by the loop. This check has to follow it on the same bitmap.
  EXPECT_TRUE(FrameHitTest(Current, DIB, 50, 10));
  SetDIBRendererFactory(nullptr);
}

}  // namespace
