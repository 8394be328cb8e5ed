// Shape operations: the soft ellipse's ring and fill, the arrow head filled or stroked (pixels of
// the real renderer), the joins left round, and the scaling about a point.
#include <gtest/gtest.h>

#include <cmath>

#include "AggRenderer.h"
#include "BtnFrames.h"
#include "BtnFramesRecordingRenderer.h"

namespace {

using btnframes_test::Recording;

constexpr double Pi = 3.14159265358979323846;

dovrender::IRenderer* DOV_RENDERER_CALL NewAggRenderer() { return dovagg::CreateRenderer(); }

class PaintedOps : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDIBRendererFactory(NewAggRenderer);
    Clear(DIB_);
  }
  void TearDown() override { SetDIBRendererFactory(nullptr); }
  static void Clear(TDIB& DIB) { DIB.FillRect(vcl::Rect(0, 0, DIB.Width(), DIB.Height()), 0, 256); }
  uint32_t Pixel(int X, int Y) { return reinterpret_cast<const uint32_t*>(DIB_.RowPtr(Y))[X]; }
  TDIB DIB_{48, 48, 32, true};
};

// $AARRGGBB pixels: the ring is red (line paint), the disc blue (fill paint).
TEST_F(PaintedOps, SoftEllipseIsALineRingAroundAFilledDisc) {
  dovrender::IRenderer* R = DIB_.Renderer();
  R->SetLineColor(0xFF0000FF);  // $AABBGGRR red
  R->SetFillColor(0xFFFF0000);  // blue
  AddSoftEllipse(DIB_, 24, 24, 12, 3);
  struct TCase {
    int X;
    uint32_t Color;
  };
  // Along the row through the centre: radii 0, 6 and 11 in the disc, 13.5 in the ring only
  // (between 12 and 15), 18 outside.
  const TCase Cases[] = {{24, 0xFF0000FF}, {30, 0xFF0000FF}, {35, 0xFF0000FF}, {37, 0xFFFF0000}, {42, 0}};
  for (const TCase& C : Cases) EXPECT_EQ(Pixel(C.X, 24), C.Color) << "x " << C.X;
  EXPECT_EQ(Pixel(24, 24 - 13), 0xFFFF0000u) << "the ring goes all round";
}

// Arrow around (23.5, 23.5), half width 10, length 10, pointing right (angle 0).
TEST_F(PaintedOps, ArrowHeadFilledOrStroked) {
  struct TCase {
    const char* Name;
    int32_t Flags;
    bool Centre, NearTip, WideBase;  // painted: the centre, the axis near the tip, the base's ends
  };
  const TCase Cases[] = {{"filled", 2, true, true, true}, {"stroked", 3, false, true, true}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Clear(DIB_);
    DrawArrowShape(DIB_, 0xFF102030, C.Flags, 0, 1.5, 1.0, 10, 23, 23);
    EXPECT_EQ(Pixel(24, 24) != 0, C.Centre);
    EXPECT_EQ(Pixel(28, 24) != 0, C.NearTip);
    EXPECT_EQ(Pixel(19, 15) != 0 && Pixel(19, 32) != 0, C.WideBase);
    EXPECT_EQ(Pixel(28, 15), 0u) << "narrow near the tip";
    EXPECT_EQ(Pixel(35, 24), 0u) << "nothing beyond the tip";
  }
  // Colour word is $AARRGGBB: a filled opaque arrow paints it unchanged.
  Clear(DIB_);
  DrawArrowShape(DIB_, 0xFF102030, 2, 0, 0, 1.0, 10, 23, 23);
  EXPECT_EQ(Pixel(24, 24), 0xFF102030u);
}

// Centre (23.5, 23.5), half width 10, length 10: the tip 5 pixels from the centre, the base 5
// pixels behind it, 20 wide.
TEST_F(PaintedOps, ArrowAnglesPointTheTip) {
  struct TCase {
    double Angle;
    int DX, DY;  // unit step toward the tip, in pixels
  };
  const TCase Cases[] = {{0, 1, 0}, {Pi / 2, 0, -1}, {Pi, -1, 0}, {1.5 * Pi, 0, 1}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Angle);
    Clear(DIB_);
    DrawArrowShape(DIB_, 0xFFFFFFFF, 2, C.Angle, 0, 1.0, 10, 23, 23);
    // Pixel centres at (along, across) from the centre: integer pixels at 23.5 + half steps.
    auto At = [&](double Along, double Across) {
      const double X = 23.5 + Along * C.DX - Across * C.DY, Y = 23.5 + Along * C.DY + Across * C.DX;
      return Pixel(static_cast<int>(std::floor(X)), static_cast<int>(std::floor(Y)));
    };
    EXPECT_NE(At(3.5, 0.5), 0u) << "near the tip, on the axis";
    EXPECT_NE(At(-3.5, 7.5), 0u) << "near the base, off the axis";
    EXPECT_EQ(At(3.5, 7.5), 0u) << "beside the tip";
    EXPECT_EQ(At(-6.5, 0.5), 0u) << "behind the base";
  }
}

// The size is half of Round(Size + 1) unless flag bit 1 asks for it unrounded.
TEST_F(PaintedOps, ArrowSizeRounding) {
  DrawArrowShape(DIB_, 0xFFFFFFFF, 0, 0, 0, 1.0, 19.4, 23, 23);  // half width 10, as Size 10 unrounded
  TDIB Unrounded(48, 48, 32, true);
  Clear(Unrounded);
  DrawArrowShape(Unrounded, 0xFFFFFFFF, 2, 0, 0, 1.0, 10, 23, 23);
  for (int Y = 0; Y < 48; ++Y)
    for (int X = 0; X < 48; ++X)
      ASSERT_EQ(Pixel(X, Y), reinterpret_cast<const uint32_t*>(Unrounded.RowPtr(Y))[X]) << X << ", " << Y;
}

class RecordedOps : public ::testing::Test {
 protected:
  void SetUp() override { btnframes_test::UseRecordingRenderer(); }
  void TearDown() override { SetDIBRendererFactory(nullptr); }
  TDIB DIB_{16, 16, 32, true};
};

TEST_F(RecordedOps, ArrowLeavesTheJoinsRound) {
  struct TCase {
    const char* Name;
    int32_t Flags;
    double LineWidth;
    std::vector<int32_t> Joins;
    const char* Path;
    int32_t Draw;
    int FillColors, LineColors;
  };
  const TCase Cases[] = {
      {"filled, straight close", 0, 0, {1, 2}, "MCCZ", dovrender::kDrawFill, 1, 0},
      {"filled, curved close", 0, 1.5, {1, 2}, "MCCQZ", dovrender::kDrawFill, 1, 0},
      {"stroked", 1, 1.5, {2}, "MCC", dovrender::kDrawStroke, 0, 1},
      {"filled, own colours", 4, 0, {1, 2}, "MCCZ", dovrender::kDrawFill, 0, 0},
      {"stroked, own colours", 5, 1, {2}, "MCC", dovrender::kDrawStroke, 0, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDIB DIB(16, 16, 32, true);
    DrawArrowShape(DIB, 0xFF000000, C.Flags, 1, C.LineWidth, 1, 6, 8, 8);
    auto& R = Recording(DIB);
    EXPECT_EQ(R.Joins, C.Joins);
    EXPECT_EQ(R.Kinds(), C.Path);
    EXPECT_EQ(R.Draws, std::vector<int32_t>{C.Draw});
    EXPECT_EQ(R.FillColorCalls, C.FillColors);
    EXPECT_EQ(R.LineColorCalls, C.LineColors);
  }
}

TEST_F(RecordedOps, SoftEllipsePaths) {
  AddSoftEllipse(DIB_, 5, 6, 4, 1.5);
  auto& R = Recording(DIB_);
  EXPECT_EQ(R.Draws, (std::vector<int32_t>{dovrender::kDrawFillWithLine, dovrender::kDrawFill}));
  ASSERT_EQ(R.Kinds(), "E");  // the last path: the disc
  EXPECT_EQ(R.Path[0].Args, (std::vector<double>{5, 6, 4, 4, dovrender::kEllipseClockwise}));
}

// A point p maps to (p - P) * S + P + D, in image pixels: plus the origin.
TEST_F(RecordedOps, ScaleAboutMapsAPoint) {
  DIB_.MoveOrigin(3, 4, 0);
  auto& R = Recording(DIB_);
  ScaleAbout(DIB_, /*DY*/ 7, /*DX*/ -2, /*SY*/ 0.5, /*SX*/ 3, /*PY*/ 10, /*PX*/ 20);
  const double X = 21, Y = 12;
  EXPECT_DOUBLE_EQ(X * R.ScaleX + R.MoveX, (X - 20) * 3 + 20 - 2 + 3);
  EXPECT_DOUBLE_EQ(Y * R.ScaleY + R.MoveY, (Y - 10) * 0.5 + 10 + 7 + 4);
}

}  // namespace
