// The faces' sheets (labels at scales 1, 1.5 and 2; the editor's shaded panel, the meters at
// several levels and hold positions and the bordered controls at scales 1 and 2) match their
// reviewed references within a small per-pixel tolerance. On a mismatch, or a missing reference,
// the rendered sheet is written to the build tree for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "DIBmp.h"
#include "FaceSheets.h"
#include "ReferenceImage.h"
#include "TestPaths.h"

namespace {

constexpr int MaxChannelDifference = 8;
// Rendering is deterministic; the allowance absorbs a few anti-aliased pixels another compiler may
// round differently, yet one wrong glyph, corner or bar edge (dozens of pixels) fails.
constexpr double MaxFractionOver = 0.0002;

struct TSheet {
  const char* Kind;
  float Scale;
  std::string FileName() const {
    std::ostringstream S;
    S << Kind << "-" << Scale << ".png";
    return S.str();
  }
};

std::unique_ptr<TDIB> Render(const TSheet& Sheet) {
  const std::string Kind = Sheet.Kind;
  if (Kind == "labelsheet") return facesheets::RenderLabelSheet(Sheet.Scale);
  if (Kind == "gradient") return facesheets::RenderGradientSheet(Sheet.Scale);
  if (Kind == "borderedsheet") return facesheets::RenderBorderedSheet(Sheet.Scale);
  return facesheets::RenderMeterSheet(Sheet.Scale);
}

class FaceSheetTest : public ::testing::TestWithParam<TSheet> {
 protected:
  void SetUp() override { facesheets::UseShippedFonts(); }
  void TearDown() override { facesheets::ReleaseFonts(); }
};

TEST_P(FaceSheetTest, MatchesReference) {
  const std::string Name = GetParam().FileName();
  auto Actual = Render(GetParam());
  EXPECT_TRUE(vptest::MatchesReference(*Actual, "tests/controls/reference", Name,
                                       vptest::TImageTolerance::Fraction(MaxChannelDifference, MaxFractionOver)));
}

const TSheet Sheets[] = {{"labelsheet", 1}, {"labelsheet", 1.5f}, {"labelsheet", 2}, {"gradient", 1},
                         {"gradient", 2},   {"metersheet", 1},    {"metersheet", 2},   {"borderedsheet", 1},
                         {"borderedsheet", 2}};

INSTANTIATE_TEST_SUITE_P(Sheets, FaceSheetTest, ::testing::ValuesIn(Sheets),
                         [](const ::testing::TestParamInfo<TSheet>& Info) {
                           std::string N = Info.param.FileName();
                           N = N.substr(0, N.size() - 4);
                           std::replace(N.begin(), N.end(), '-', '_');
                           std::replace(N.begin(), N.end(), '.', '_');
                           return N;
                         });

}  // namespace
