// Every frame style of the push button painted up and down (with a caption, the down one with a
// drop-down arrow), and glyph buttons in each state, at scales 1 and 2, match the
// reviewed sheets under reference/ within a small per-pixel tolerance. On a mismatch, or a missing
// reference, the rendered sheet is written to the build tree for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "DIBmp.h"
#include "AggRenderer.h"
#include "FaceSheets.h"
#include "MyTransBtn.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "ReferenceImage.h"
#include "TestPaths.h"

namespace {

constexpr int MaxChannelDifference = 8;
constexpr double MaxFractionOver = 0.0002;

dovrender::IRenderer* DOV_RENDERER_CALL NewRenderer() { return dovagg::CreateRenderer(); }

int32_t S(int32_t V, float Scale) { return static_cast<int32_t>(std::lround(V * Scale)); }

class TSheetPanel : public TQuickCustomControl {
 public:
  TSheetPanel(int32_t W, int32_t H) : TQuickCustomControl(nullptr) {
    SetBounds(0, 0, W, H);
    SetColor(0x3A3632);
    SetPaintHost(this, true);
  }
};

// A strip of four 16 x 16 cells at 96 pixels per inch: normal, down, disabled, hover, each a filled
// square of its own colour with a lighter centre.
std::unique_ptr<TDIBmp> MakeStrip() {
  const int32_t C = 16;
  auto Strip = std::make_unique<TDIBmp>(4 * C, C, 32, true);
  const uint32_t Colors[4] = {0xFF4080C0, 0xFFE0A030, 0xFF808080, 0xFF60C060};
  for (int I = 0; I < 4; ++I) {
    Strip->FillRect(vcl::Rect(I * C, 0, I * C + C, C), Colors[I], 256);
    Strip->FillRect(vcl::Rect(I * C + C / 4, C / 4, I * C + C - C / 4, C - C / 4), 0xFFF0F0F0, 256);
  }
  Strip->SetQVCount(4);
  return Strip;
}

std::unique_ptr<TDIB> RenderButtonSheet(float Scale) {
  TDispMetrics Metrics;
  Metrics.SetPPI(static_cast<int32_t>(std::lround(96 * Scale)), 96);
  const int32_t W = S(76, Scale), H = S(26, Scale), Gap = S(4, Scale);
  const int32_t Columns = 4;  // two styles per row, each up and down
  const int32_t Rows = (BtnFrameStyleCount + 1) / 2 + 1;
  const int32_t SW = Columns * (W + Gap) + Gap, SH = Rows * (H + Gap) + Gap;
  auto Sheet = std::make_unique<TDIB>(SW, SH, 32, true);
  TSheetPanel Panel(SW, SH);
  SetDispMetrics(&Panel, &Metrics);
  Sheet->FillRect(vcl::Rect(0, 0, SW, SH), 0xFF32363A, 256);
  auto Place = [&](TQuickBtn* B, int32_t Cell) {
    const int32_t X = Gap + (Cell % Columns) * (W + Gap), Y = Gap + (Cell / Columns) * (H + Gap);
    B->SetParent(&Panel);
    SetDispMetrics(B, &Metrics);
    B->SetBounds(X, Y, W, H);
  };
  const int32_t FontIndex = FindPreset("P_Normal");
  for (int Style = 0; Style < BtnFrameStyleCount; ++Style) {
    for (int Down = 0; Down < 2; ++Down) {
      auto* B = new TQuickBtn(nullptr);
      if (FontIndex >= 0) B->SetQuickFont(*Preset(FontIndex));
      B->QuickFont().SetSize(B->QuickFont().Size() * Scale);
      B->QuickFont().SetColor(0xE8E8E8);
      B->SetColor(0x8C6A48);
      B->SetExtraColor(0x30A0E0);
      B->SetAllCorners(BC_Rounded_Medium);
      B->SetSpacing(S(2, Scale));
      B->SetOptions(tbHasDownGlyph | (Down ? tbDownArrow : 0));
      B->SetStyle(static_cast<TBtnFrameStyle>(Style));
      B->SetCaption(Style == FS_Bitmap ? "" : "Play");
      B->SetDown(Down == 1);
      Place(B, Style * 2 + Down);
    }
  }
  // Glyph buttons: the cell of each state, and the blend effect at its down end.
  auto Strip = MakeStrip();
  const struct {
    TFXType FX;
    bool Down, Enabled;
  } Glyphs[] = {{FX_None, false, true}, {FX_None, true, true}, {FX_None, false, false}, {FX_Blend, true, true}};
  int32_t Cell = ((BtnFrameStyleCount * 2 + Columns - 1) / Columns) * Columns;
  for (const auto& G : Glyphs) {
    auto* B = new TQuickBtn(nullptr);
    B->SetParent(&Panel);
    SetDispMetrics(B, &Metrics);
    B->SetOptions(tbHasDownGlyph | tbHasDisabledGlyph | tbHasOnOverGlyph);
    B->SetStyle(FS_SoberFlat);
    B->SetGlyph(Strip.get());
    B->Glyph()->SetPixelsPerInch(Metrics.PPI, 0);  // the glyph follows the control's scale
    B->RefreshGlyph();
    B->SetFXType(G.FX);
    B->SetDownInstant(G.Down);
    B->SetEnabled(G.Enabled);
    Place(B, Cell++);
  }
  PaintControlTo(Panel, *Sheet, 0, 0);
  Sheet->SetOpaque(vcl::Rect(0, 0, SW, SH));
  return Sheet;
}

class ButtonSheet : public ::testing::TestWithParam<float> {
 protected:
  static void SetUpTestSuite() { SetDIBRendererFactory(&NewRenderer); }
  void SetUp() override { facesheets::UseShippedFonts(); }
  void TearDown() override { facesheets::ReleaseFonts(); }
};

TEST_P(ButtonSheet, MatchesReference) {
  std::ostringstream N;
  N << "buttonsheet-" << GetParam() << ".png";
  const std::string Name = N.str();
  auto Actual = RenderButtonSheet(GetParam());
  EXPECT_TRUE(vptest::MatchesReference(*Actual, "tests/controls/reference", Name,
                                       vptest::TImageTolerance::Fraction(MaxChannelDifference, MaxFractionOver)));
}

TEST(QuickBtnHitTest, PreciseHitTestFollowsTheFrameShape) {
  SetDIBRendererFactory(&NewRenderer);
  TSheetPanel Panel(100, 60);
  auto* B = new TQuickBtn(nullptr);
  B->SetParent(&Panel);
  B->SetBounds(10, 10, 60, 30);
  B->SetStyle(FS_Sober);
  B->SetAllCorners(BC_Rounded_Full);
  const struct {
    const char* Name;
    bool Precise;
    TBtnFrameStyle Style;
    int32_t X, Y;
    bool Hit;
  } Cases[] = {
      {"centre", true, FS_Sober, 30, 15, true},
      {"outside the rounded corner", true, FS_Sober, 1, 1, false},
      {"the rectangle without precise testing", false, FS_Sober, 1, 1, true},
      {"transparent styles keep the rectangle", true, FS_VectorTransparent, 1, 1, true},
  };
  for (const auto& C : Cases) {
    B->PreciseHitTest = C.Precise;
    B->SetStyle(C.Style);
    vcl::TMessage M{vcl::CM_HITTEST, 0, vcl::PointToLParam(C.X, C.Y), 0};
    B->Dispatch(M);
    EXPECT_EQ(M.Result != 0, C.Hit) << C.Name;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ButtonSheet, ::testing::Values(1.0f, 2.0f));

}  // namespace
