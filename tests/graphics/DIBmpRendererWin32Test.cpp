// TDIB's vector renderer from the real signal-processing module of this tree (dist/Shared): the
// factory the unit installs, drawing into the bitmap's pixels, the origin and clip kept in step,
// a high display density, freeing; and a bitmap without any module.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "DIBmp.h"
#include "DSP_IPP.h"
#include "TestPaths.h"

namespace {

constexpr uint32_t Sentinel = 0x80402010;        // premultiplied $AARRGGBB that no fill here produces
constexpr uint32_t OpaqueRedPaint = 0xFF0000FF;  // $AABBGGRR, as the renderer takes colours
constexpr uint32_t OpaqueRedPixel = 0xFFFF0000;  // the same colour as a bitmap word
constexpr int32_t Side = 64;

std::string ModulePath() {
  std::string Path = vptest::BinaryDir() + "/dist/Shared/dov_ozuz2.dll";
  for (char& C : Path)
    if (C == '/') C = '\\';
  return "Z:" + Path;
}

// The unit set up again around a freshly loaded module (an empty path: none).
void ReloadUnit(const std::string& Module) {
  FinalizeDIBmp();
  SetDIBRendererFactory(nullptr);
  DspIppTesting::Reset();
  DspIppTesting::LoadFromPath(Module);
  InitDIBmp();
}

// Image pixel (X, Y), wherever the drawing origin is.
uint32_t& ImagePixel(TDIB& Bmp, int32_t X, int32_t Y) {
  return *reinterpret_cast<uint32_t*>(Bmp.RowPtr(Y - Bmp.OriginY()) + static_cast<intptr_t>(X - Bmp.OriginX()) * 4);
}

void FillImage(TDIB& Bmp, uint32_t Color) {
  for (int32_t Y = 0; Y < Bmp.Height(); ++Y)
    for (int32_t X = 0; X < Bmp.Width(); ++X) ImagePixel(Bmp, X, Y) = Color;
}

int32_t ChangedPixels(TDIB& Bmp) {
  int32_t N = 0;
  for (int32_t Y = 0; Y < Bmp.Height(); ++Y)
    for (int32_t X = 0; X < Bmp.Width(); ++X) N += ImagePixel(Bmp, X, Y) != Sentinel;
  return N;
}

// The painted area in pixels: each pixel's share of opaque paint over the sentinel's alpha.
double PaintedArea(TDIB& Bmp) {
  constexpr double SentinelAlpha = Sentinel >> 24;
  double Area = 0;
  for (int32_t Y = 0; Y < Bmp.Height(); ++Y)
    for (int32_t X = 0; X < Bmp.Width(); ++X)
      Area += ((ImagePixel(Bmp, X, Y) >> 24) - SentinelAlpha) / (255 - SentinelAlpha);
  return Area;
}

void FillCircle(dovrender::IRenderer& R, double CX, double CY, double Radius) {
  R.ResetPath();
  R.SetFillColor(OpaqueRedPaint);
  R.AddEllipse(CX, CY, Radius, Radius, dovrender::kEllipseClockwise);
  R.DrawPath(dovrender::kDrawFill);
}

class DIBmpRendererTest : public ::testing::Test {
 protected:
  void SetUp() override { ReloadUnit(ModulePath()); }
  void TearDown() override {
    SetDIBRendererDisplayPPI(96);
    ReloadUnit("");
  }
};

TEST_F(DIBmpRendererTest, TheModuleFactoryDrawsIntoTheBitmap) {
  ASSERT_NE(GetDspModule(), nullptr);
  ASSERT_NE(DIBRendererFactory(), nullptr);
  TDIB Bmp(Side, Side, 32, true);
  FillImage(Bmp, Sentinel);
  dovrender::IRenderer* R = Bmp.Renderer();
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(Bmp.Renderer(), R);  // made once, then kept
  FillCircle(*R, 20, 20, 8);
  EXPECT_EQ(ImagePixel(Bmp, 20, 20), OpaqueRedPixel);
  EXPECT_EQ(ImagePixel(Bmp, 40, 40), Sentinel);
  EXPECT_NEAR(PaintedArea(Bmp), 3.14159 * 8 * 8, 4);
}

// The renderer follows the bitmap's drawing origin and clip when the calls ask for it (bit 0).
TEST_F(DIBmpRendererTest, OriginAndClipMoveAndLimitWhatItDraws) {
  struct TCase {
    const char* Name;
    int32_t OriginX, OriginY;
    vcl::TRect Clip;  // drawing coordinates; empty: no clip call
    double CX, CY, Radius;
    int32_t InsideX, InsideY;  // an image pixel that must be painted
    vcl::TRect Allowed;        // image pixels that may change; all others keep the sentinel
  };
  const TCase Cases[] = {
      {"plain", 0, 0, {}, 20, 20, 6, 20, 20, {13, 13, 28, 28}},
      {"moved origin", 10, 5, {}, 0, 0, 4, 10, 5, {5, 0, 16, 11}},
      {"clipped", 0, 0, {0, 0, 20, Side}, 20, 20, 8, 16, 20, {0, 0, 20, Side}},
      {"moved and clipped", 10, 10, {-10, -10, 10, Side - 10}, 10, 10, 8, 16, 20, {0, 0, 20, Side}},
      {"clipped to nothing", 0, 0, {100, 100, 120, 120}, 20, 20, 8, -1, -1, {0, 0, 0, 0}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDIB Bmp(Side, Side, 32, true);
    FillImage(Bmp, Sentinel);
    dovrender::IRenderer* R = Bmp.Renderer();
    ASSERT_NE(R, nullptr);
    Bmp.MoveOrigin(C.OriginX, C.OriginY, 1);
    if (!C.Clip.IsEmpty()) Bmp.SetClipRect(C.Clip, 1);
    FillCircle(*R, C.CX, C.CY, C.Radius);
    if (C.InsideX >= 0) {
      EXPECT_EQ(ImagePixel(Bmp, C.InsideX, C.InsideY), OpaqueRedPixel);
    }
    int32_t Stray = 0, Painted = 0;
    for (int32_t Y = 0; Y < Side; ++Y) {
      for (int32_t X = 0; X < Side; ++X) {
        const bool Changed = ImagePixel(Bmp, X, Y) != Sentinel;
        const bool Allowed = X >= C.Allowed.Left && X < C.Allowed.Right && Y >= C.Allowed.Top && Y < C.Allowed.Bottom;
        Painted += Changed;
        Stray += Changed && !Allowed;
      }
    }
    EXPECT_EQ(Stray, 0);
    if (C.InsideX < 0) {
      EXPECT_EQ(Painted, 0);
    }
  }
}

TEST_F(DIBmpRendererTest, AHighDisplayDensityStillDrawsAndFreeingMakesANewOne) {
  SetDIBRendererDisplayPPI(288);  // two thirds: 192, so the renderer is scaled by 1
  TDIB Bmp(Side, Side, 32, true);
  FillImage(Bmp, Sentinel);
  ASSERT_NE(Bmp.Renderer(), nullptr);
  FillCircle(*Bmp.Renderer(), 30, 30, 10);
  EXPECT_EQ(ImagePixel(Bmp, 30, 30), OpaqueRedPixel);
  EXPECT_NEAR(PaintedArea(Bmp), 3.14159 * 10 * 10, 5);

  Bmp.FreeRenderer();
  Bmp.FreeRenderer();  // nothing left to free
  FillImage(Bmp, Sentinel);
  dovrender::IRenderer* Again = Bmp.Renderer();  // attached to the same pixels again
  ASSERT_NE(Again, nullptr);
  FillCircle(*Again, 30, 30, 10);
  EXPECT_EQ(ImagePixel(Bmp, 30, 30), OpaqueRedPixel);
  EXPECT_EQ(ImagePixel(Bmp, 5, 5), Sentinel);
}

TEST(DIBmpRendererWithoutModule, NoFactoryNoRendererNothingBreaks) {
  ReloadUnit("");
  EXPECT_EQ(GetDspModule(), nullptr);
  EXPECT_EQ(DIBRendererFactory(), nullptr);
  EXPECT_FALSE(InstallModuleRendererFactory());
  TDIB Bmp(Side, Side, 32, true);
  FillImage(Bmp, Sentinel);
  EXPECT_EQ(Bmp.Renderer(), nullptr);
  Bmp.MoveOrigin(5, 5, 1);
  Bmp.SetClipRect(vcl::TRect{0, 0, 10, 10}, 1);
  Bmp.ResetClip();
  Bmp.MoveOrigin(-5, -5, 1);
  Bmp.FreeRenderer();
  EXPECT_EQ(Bmp.Renderer(), nullptr);
  EXPECT_EQ(ChangedPixels(Bmp), 0);
}

}  // namespace
