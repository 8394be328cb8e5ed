// The vector knob's drawing: the reviewed sheets at each scale within a small per-pixel tolerance
// (on a mismatch the rendered sheet is written to the build tree for review), the measured extent
// covering every painted pixel, and the paint colours of the highlight.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DIBmp.h"
#include "KnobSheet.h"
#include "QuickDispMetrics.h"
#include "ReferenceImage.h"
#include "ShippedFiles.h"
#include "TestPaths.h"
#include "TestRenderer.h"

namespace {

using namespace knob;

constexpr int MaxChannelDifference = 8;
constexpr double MaxFractionOver = 0.0002;

class VectorWheelPaint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { SetDIBRendererFactory(vptest::TestRendererFactory()); }
  void SetUp() override { ASSERT_NE(DIBRendererFactory(), nullptr) << "no renderer module"; }
};

TEST_F(VectorWheelPaint, SheetsMatchTheReviewedImages) {
  for (float Scale : knobsheet::SheetScales) {
    const std::string Name = knobsheet::SheetFileName(Scale);
    auto Actual = knobsheet::RenderKnobSheet(Scale);
    EXPECT_TRUE(vptest::MatchesReference(*Actual, "tests/controls/reference", Name,
                                         vptest::TImageTolerance::Fraction(MaxChannelDifference, MaxFractionOver)));
  }
}

// Every pixel a knob paints lies inside the extent the paint reports, and the extent grows
// beyond the control only for what reaches out (pause marks, shadows).
TEST_F(VectorWheelPaint, ExtentCoversEveryPaintedPixel) {
  struct TCase {
    const char* Name;
    float Scale;
    TVectorWheelPauseStepStyle Marks;
    float GearShadow;
    bool Grows;
  };
  const TCase Cases[] = {
      {"editor knob", 1, VWPS_Dot, 0.2f, true},
      {"editor knob x2", 2, VWPS_Dot, 0.2f, true},
      {"arrows", 1.5f, VWPS_Arrow, 0.2f, true},
      {"no marks, no shadow", 1, VWPS_None, 0, false},
  };
  for (const TCase& C : Cases) {
    TDispMetrics M;
    M.SetPPI(static_cast<int32_t>(96 * C.Scale), static_cast<int32_t>(96 * C.Scale));
    TVectorWheelStyle Style = knobsheet::EditorKnobStyle(false);
    Style.PauseStepStyle = C.Marks;
    Style.GearShadowSize = C.GearShadow;
    Style.GearSize = C.GearShadow > 0 ? 0.9f : 0.8f;
    const TVectorWheelState State = knobsheet::EditorKnobState(false, 0);
    const int32_t S = M.Scaled(56), Pad = M.Scaled(20);
    TDIB Dib(S + 2 * Pad, S + 2 * Pad, 32, true);
    Dib.FillRect({0, 0, Dib.Width(), Dib.Height()}, 0, 256);  // transparent black
    const TPaintRect Rect{Pad, Pad, Pad + S, Pad + S};
    const TPaintRect Extent = PaintVectorWheel(Dib, Rect, M, Style, State);
    // The rail's edge alone reaches half a pixel out; marks and shadows reach further.
    EXPECT_EQ(Rect.Left - Extent.Left > 2, C.Grows) << C.Name;
    int32_t Outside = 0, Painted = 0;
    for (int32_t Y = 0; Y < Dib.Height(); ++Y) {
      const uint8_t* P = Dib.GetBits() + static_cast<intptr_t>(Y) * Dib.WidthBytes();
      for (int32_t X = 0; X < Dib.Width(); ++X, P += 4) {
        if (P[3] == 0) continue;
        ++Painted;
        Outside += X < Extent.Left || X >= Extent.Right || Y < Extent.Top || Y >= Extent.Bottom;
      }
    }
    EXPECT_GT(Painted, S * S / 2) << C.Name;
    EXPECT_EQ(Outside, 0) << C.Name;
  }
}

TEST(VectorWheelPaintColours, FillFollowsTheHighlightOffPauses) {
  const TVectorWheelStyle Style = knobsheet::EditorKnobStyle(true);
  struct TCase {
    int32_t Value;
    float Glow;
    bool Ignore;
    uint32_t Fill;
  };
  const TCase Cases[] = {
      {100, 0, false, Style.FillColor},
      {100, 1, false, Blend(Style.FillPressedColor, Style.FillColor, 256)},
      {256, 1, false, Style.FillColor},  // resting on the pause
      {256, 1, true, Blend(Style.FillPressedColor, Style.FillColor, 256)},
      {100, 0.5f, false, Blend(Style.FillPressedColor, Style.FillColor, 128)},
  };
  for (const TCase& C : Cases) {
    TVectorWheelState St = knobsheet::EditorKnobState(true, C.Value);
    St.GlowLevel = C.Glow;
    St.IgnorePauses = C.Ignore;
    EXPECT_EQ(PaintFillColor(Style, St), C.Fill) << C.Value << " " << C.Glow;
    EXPECT_EQ(PauseMarksShown(Style, St), C.Ignore ? 1 : 2);
  }
}

// The owner's part in a paint: a changed fill colour reaches the value arc, and the ghost arc lies
// over the rail's sector where the value arc is not.
TEST_F(VectorWheelPaint, OwnerAdjustsColoursAndAddsTheGhostArc) {
  TDispMetrics M;
  TVectorWheelStyle Style = knobsheet::EditorKnobStyle(true);
  Style.GearStyle = VWG_None;  // no rim, a small face, no shadows: the rail shows from 12 to 27 pixels out
  Style.CapSize = 0.4f;
  Style.GearShadowSize = 0;
  const TVectorWheelState State = knobsheet::EditorKnobState(true, 160);  // pointer at twelve
  auto Paint = [&](const TVectorWheelPaintHooks* Hooks) {
    auto Dib = std::make_unique<TDIB>(56, 56, 32, true);
    Dib->FillRect({0, 0, 56, 56}, 0, 256);
    PaintVectorWheel(*Dib, {0, 0, 56, 56}, M, Style, State, Hooks);
    return Dib;
  };
  // Pixels on the rail's band at nine (inside the value arc) and at three o'clock (outside it).
  auto Rgb = [](TDIB& D, int32_t X) {
    const uint8_t* P = D.GetBits() + static_cast<intptr_t>(28) * D.WidthBytes() + 4 * X;
    return static_cast<uint32_t>(P[2]) | (P[1] << 8) | (P[0] << 16);  // $00BBGGRR
  };
  constexpr int32_t AtNine = 8, AtThree = 47;
  const auto Plain = Paint(nullptr);
  EXPECT_EQ(Rgb(*Plain, AtNine), Style.FillColor);
  EXPECT_EQ(Rgb(*Plain, AtThree), Style.RailColor);

  std::vector<TGhostArc> Received;
  TVectorWheelPaintHooks Hooks;
  Hooks.AdjustParams = [](TParams_VectorWheel& P) { P.FillColor = 0x00FF00; };
  Hooks.GhostArc = [&](TGhostArc& A) {
    Received.push_back(A);
    A.Color = 0x0000FF;
    A.StartAngle = 0.3f;
    A.EndAngle = -0.3f;
    A.Opacity = 1;
  };
  const auto Adjusted = Paint(&Hooks);
  ASSERT_EQ(Received.size(), 1u);
  EXPECT_EQ(Received[0].Color, 0x00FF00u) << "the adjusted fill colour";
  EXPECT_NEAR(Received[0].StartAngle, Pi / 2, 1e-6);
  EXPECT_EQ(Received[0].EndAngle, Received[0].StartAngle);
  EXPECT_EQ(Received[0].Opacity, 0.5f);
  EXPECT_EQ(Rgb(*Adjusted, AtNine), 0x00FF00u);
  EXPECT_EQ(Rgb(*Adjusted, AtThree), 0x0000FFu);
}

}  // namespace
