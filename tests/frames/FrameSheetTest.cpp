// The frame sheet at each reviewed scale matches its reference image within a small per-pixel
// tolerance (anti-aliasing may move by a few levels); on a mismatch the rendered sheet is written
// to the build tree next to the test for review. The Windows tree draws through the shipped
// module's renderer, so the 32-bit DLL is held to the same reviewed images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "AggRenderer.h"
#include "DIBmp.h"
#include "FrameSheet.h"
#include "SharedLibrary.h"
#include "ShippedFiles.h"
#include "TestPaths.h"

namespace {

constexpr int MaxChannelDifference = 8;
// Rendering is deterministic; the allowance absorbs a few anti-aliased pixels that another compiler
// or flag set may round differently, yet one changed corner or frame (hundreds of pixels) fails.
constexpr double MaxFractionOver = 0.0001;

dovrender::IRenderer* DOV_RENDERER_CALL NewRenderer() { return dovagg::CreateRenderer(); }

// The renderer factory the sheets are drawn with: the module's export on Windows, else the
// renderer library linked into the test.
TDIBRendererFactory SheetRendererFactory() {
#ifdef _WIN32
  const ModuleHandle Module = OpenModuleFile(vptest::SharedDistDir() + "dov_ozuz2.dll");
  return Module ? reinterpret_cast<TDIBRendererFactory>(ResolveModuleSymbol(Module, "AggCreateInstance"))
                : nullptr;
#else
  return &NewRenderer;
#endif
}

struct TDifference {
  int64_t Over = 0;
  int Worst = 0;
};

// Compares the colour channels of two opaque 32-bit images of equal size.
TDifference Compare(TDIB& A, TDIB& B) {
  TDifference D;
  for (int32_t Y = 0; Y < A.Height(); ++Y) {
    const uint8_t* PA = A.GetBits() + static_cast<intptr_t>(Y) * A.WidthBytes();
    const uint8_t* PB = B.GetBits() + static_cast<intptr_t>(Y) * B.WidthBytes();
    for (int32_t X = 0; X < A.Width(); ++X, PA += 4, PB += 4) {
      int Pixel = 0;
      for (int C = 0; C < 3; ++C) Pixel = std::max(Pixel, std::abs(PA[C] - PB[C]));
      D.Worst = std::max(D.Worst, Pixel);
      if (Pixel > MaxChannelDifference) ++D.Over;
    }
  }
  return D;
}

class FrameSheetTest : public ::testing::TestWithParam<float> {
 protected:
  static void SetUpTestSuite() { SetDIBRendererFactory(SheetRendererFactory()); }
  void SetUp() override { ASSERT_NE(DIBRendererFactory(), nullptr) << "no renderer module"; }
};

TEST_P(FrameSheetTest, MatchesReference) {
  const float Scale = GetParam();
  const std::string Name = framesheet::SheetFileName(Scale);
  auto Actual = framesheet::RenderFrameSheet(Scale);
  const std::string ActualPath = vptest::BinaryDir() + "/actual-" + Name;
  TDIB Reference;
  Reference.LoadFromFile(vptest::SourceDir() + "/tests/frames/reference/" + Name);
  ASSERT_FALSE(Reference.Empty()) << Name << " is missing";
  if (Reference.BitCount() != 32) Reference.SetBitCount(32);
  const bool SameSize = Reference.Width() == Actual->Width() && Reference.Height() == Actual->Height();
  TDifference D;
  if (SameSize) D = Compare(*Actual, Reference);
  const double Fraction = SameSize ? static_cast<double>(D.Over) / (static_cast<double>(Actual->Width()) * Actual->Height()) : 1;
  if (!SameSize || Fraction >= MaxFractionOver) Actual->SaveToPNG(ActualPath, 0);
  ASSERT_TRUE(SameSize) << Name << ": " << Actual->Width() << "x" << Actual->Height() << " against "
                        << Reference.Width() << "x" << Reference.Height() << "; rendered sheet in " << ActualPath;
  EXPECT_LT(Fraction, MaxFractionOver) << Name << ": " << D.Over << " pixels differ by more than "
                                       << MaxChannelDifference << " (worst " << D.Worst
                                       << "); rendered sheet in " << ActualPath;
}

INSTANTIATE_TEST_SUITE_P(Scales, FrameSheetTest, ::testing::ValuesIn(framesheet::SheetScales),
                         [](const ::testing::TestParamInfo<float>& Info) {
                           return Info.param == 1.0f ? std::string("x1")
                                  : Info.param == 1.5f ? std::string("x1_5") : std::string("x2");
                         });

}  // namespace
