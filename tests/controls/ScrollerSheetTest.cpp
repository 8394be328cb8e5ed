// The scroller's built-in look at scales 1 and 2 matches its reviewed sheet: the default track on
// both sides of the knob with and without arrows (focused, an arrow held, vertical), the simple
// styles with a selection and with page rings. On a mismatch, or a missing reference, the
// rendered sheet is written to the build tree for review.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DIBmp.h"
#include "QuickDispMetrics.h"
#include "ReferenceImage.h"
#include "ScrollerPaint.h"
#include "ShippedFiles.h"
#include "TestPaths.h"
#include "TestRenderer.h"

using namespace scroller;

namespace {

// Paints a fixed set of scroller states into one bitmap per scale and compares that bitmap with a
// stored PNG. Each table entry gets its own metrics, host and behaviour object, is brought into
// its state through the behaviour's calls, painted into a bitmap of its own and copied to its
// place on the sheet. The host ignores every request and reports constant time, so nothing moves
// between setting the state and painting it. A renderer factory has to be set before the first
// bitmap is painted, which the fixture does.
constexpr int MaxChannelDifference = 8;
// A share rather than a count, so the allowance grows with the sheet: 195 x 186 pixels at scale 1
// allow about 7.
constexpr double MaxFractionOver = 0.0002;

class TSheetHost : public IScrollerHost {
 public:
  explicit TSheetHost(const TDispMetrics& M) : M_(M) {}
  const TDispMetrics& Metrics() const override { return M_; }
  void Changed() override {}
  void Released() override {}
  void Repaint(bool) override {}
  void StartAnim(bool) override {}
  void StopAnim(bool) override {}
  int32_t AnimInterval() const override { return 10; }
  int32_t TicksDue() const override { return 1; }
  double NowMs() const override { return 0; }
  void StartRepeat(int32_t) override {}
  void StopRepeat() override {}
  void SetCapture(bool) override {}
  bool BeginRelocation() override { return false; }
  void RelocationStep(double& A, double& C) override { A = C = 0; }
  void EndRelocation() override {}
  int32_t TextWidth(const std::string& T) const override { return 7 * static_cast<int32_t>(T.size()); }

 private:
  // Held by reference: the metrics must outlive the host, so PaintEntry declares them first.
  const TDispMetrics& M_;
};

struct TEntry {
  TQuickScrollerStyle Style;
  TNumBarOptions Options;
  TOrientation Orientation;
  int32_t Width, Height;  // unscaled
  double Max, Position, SelLength;
  bool Focused, BorderBlack;
  // 0 is a usable tag, hence -1 for none.
  int32_t HoldArrow;  // tag held down, -1 none
};

// The order here is the order of rows from top to bottom, so inserting an entry moves those after
// it and the references no longer match.
const TEntry Entries[] = {
    {ssDefault, DefaultOptions, trHorizontal, 160, 17, 100, 30, 0, false, false, -1},
    {ssDefault, 0, trHorizontal, 160, 17, 100, 70, 0, true, false, -1},
    {ssDefault, 0, trHorizontal, 160, 17, 100, 0, 0, false, false, 1},
    {ssSimpleOpaque, DefaultOptions | nbPages, trHorizontal, 120, 24, 40, 20, 0, false, false, -1},
    {ssSimple, DefaultOptions | nbCanSelect, trHorizontal, 160, 17, 100, 20, 40, false, true, -1},
    {ssDefault, DefaultOptions | nbNoGrip, trHorizontal, 160, 12, 4, 2, 0, false, false, -1},
};
const TEntry Vertical{ssDefault, 0, trVertical, 17, 120, 100, 50, 0, false, false, 3};

void PaintEntry(TDIB& Sheet, const TEntry& E, float Scale, int32_t X, int32_t Y) {
  TDispMetrics M;
  M.SetPPI(static_cast<int32_t>(96 * Scale), static_cast<int32_t>(96 * Scale));
  TSheetHost Host(M);
  TScrollerBehaviour S(Host);
  S.SetOptions(E.Options);
  S.SetOrientation(E.Orientation);
  S.SetShapeSnapsKnob(E.Style == ssDefault);
  const int32_t W = M.Scaled(E.Width), H = M.Scaled(E.Height);
  S.SetSize(W, H);
  S.SetPageSize(10);
  S.SetRange(0, E.Max, 0);
  S.MoveTo(false, 0, E.SelLength, E.Position);
  // The arrow is never released, so it is still held when the entry is painted; the host's empty
  // StartRepeat keeps it from scrolling on.
  if (E.HoldArrow >= 0) S.PressArrow(E.HoldArrow);
  TScrollerLook Look;
  Look.Style = E.Style;
  Look.Focused = E.Focused;
  Look.BorderBlack = E.BorderBlack;
  Look.FontColor = 0x202020;
  TDIB Part(W, H, 32, true);
  // The same colour as the sheet's background, so parts the scroller leaves unpainted show no
  // seam.
  Part.FillRect(vcl::TRect{0, 0, W, H}, 0xFF606870, 256);
  PaintScroller(Part, S, Look, M);
  Part.CopyRect(&Sheet, X, Y, vcl::TRect{0, 0, W, H});
}

std::unique_ptr<TDIB> RenderScrollerSheet(float Scale) {
  TDispMetrics M;
  M.SetPPI(static_cast<int32_t>(96 * Scale), static_cast<int32_t>(96 * Scale));
  const int32_t Gap = M.Scaled(6), Column = M.Scaled(160) + 2 * Gap;
  // Six rows, one per element of Entries, each as high as the tallest entry (24); a seventh entry
  // needs a larger factor. At scale 1 this gives 172 + 17 + 6 = 195 by 6 + 6 * 30 = 186.
  auto Sheet = std::make_unique<TDIB>(Column + M.Scaled(17) + Gap, Gap + 6 * (M.Scaled(24) + Gap), 32, true);
  Sheet->FillRect(vcl::TRect{0, 0, Sheet->Width(), Sheet->Height()}, 0xFF606870, 256);
  int32_t Y = Gap;
  for (const TEntry& E : Entries) {
    PaintEntry(*Sheet, E, Scale, Gap, Y);
    Y += M.Scaled(24) + Gap;
  }
  PaintEntry(*Sheet, Vertical, Scale, Column, Gap);
  return Sheet;
}

class ScrollerSheetTest : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { SetDIBRendererFactory(vptest::TestRendererFactory()); }
  // A fatal failure here skips the test body, so nothing is painted without a renderer.
  void SetUp() override { ASSERT_NE(DIBRendererFactory(), nullptr) << "no renderer module"; }
};

TEST_P(ScrollerSheetTest, MatchesReference) {
  const std::string Name = "scrollersheet-" + std::to_string(GetParam()) + ".png";
  auto Actual = RenderScrollerSheet(static_cast<float>(GetParam()));
  EXPECT_TRUE(vptest::MatchesReference(*Actual, "tests/controls/reference", Name,
                                       vptest::TImageTolerance::Fraction(MaxChannelDifference, MaxFractionOver)));
}

// The parameter is both the scale and the number in the file name, so a new scale needs its own
// reference image.
INSTANTIATE_TEST_SUITE_P(Scales, ScrollerSheetTest, ::testing::Values(1, 2));

}  // namespace
