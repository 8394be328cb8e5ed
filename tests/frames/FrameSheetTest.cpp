// The frame sheet at each reviewed scale matches its reference image within a small per-pixel
// tolerance (anti-aliasing may move by a few levels); on a mismatch the rendered sheet is written
// to the build tree next to the test for review. The Windows tree draws through the shipped
// module's renderer, so the 32-bit DLL is held to the same reviewed images.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "DIBmp.h"
#include "FrameSheet.h"
#include "ReferenceImage.h"
#include "ShippedFiles.h"
#include "TestPaths.h"
#include "TestRenderer.h"

namespace {

constexpr int MaxChannelDifference = 8;
// Rendering is deterministic; the allowance absorbs a few anti-aliased pixels that another compiler
// or flag set may round differently, yet one changed corner or frame (hundreds of pixels) fails.
constexpr double MaxFractionOver = 0.0001;

class FrameSheetTest : public ::testing::TestWithParam<float> {
 protected:
  static void SetUpTestSuite() { SetDIBRendererFactory(vptest::TestRendererFactory()); }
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
