// The frame sheet at each reviewed scale matches its reference image within a small per-pixel
// tolerance (anti-aliasing may move by a few levels); on a mismatch the rendered sheet is written
// to the build tree next to the test for review. The Windows tree draws through the shipped
// module's renderer, so the 32-bit DLL is held to the same reviewed images.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "AggRenderer.h"
#include "DIBmp.h"
#include "FrameSheet.h"
#include "ReferenceImage.h"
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

class FrameSheetTest : public ::testing::TestWithParam<float> {
 protected:
  static void SetUpTestSuite() { SetDIBRendererFactory(SheetRendererFactory()); }
  void SetUp() override { ASSERT_NE(DIBRendererFactory(), nullptr) << "no renderer module"; }
};

TEST_P(FrameSheetTest, MatchesReference) {
  const float Scale = GetParam();
  const std::string Name = framesheet::SheetFileName(Scale);
  auto Actual = framesheet::RenderFrameSheet(Scale);
  EXPECT_TRUE(vptest::MatchesReference(*Actual, "tests/frames/reference", Name,
                                       vptest::TImageTolerance::Fraction(MaxChannelDifference, MaxFractionOver)));
}

INSTANTIATE_TEST_SUITE_P(Scales, FrameSheetTest, ::testing::ValuesIn(framesheet::SheetScales),
                         [](const ::testing::TestParamInfo<float>& Info) {
                           return Info.param == 1.0f ? std::string("x1")
                                  : Info.param == 1.5f ? std::string("x1_5") : std::string("x2");
                         });

}  // namespace
