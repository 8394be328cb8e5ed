// The control classes over their faces, in a paint host whose window area invalidations are
// recorded: a meter tick that moves a bar invalidates the meter's rectangle and nothing else; the
// meter's length follows its size; the editor's value captions neither take clicks nor resize;
// an auto-sized label follows its caption, also after scaling and after loading; the gradient layer
// lets clicks through and holds a job; the meter's strip follows a new scale.
#include <gtest/gtest.h>

#include <vector>

#include "BmpLists.h"
#include "CommonQuickControls.h"
#include "DIBmp.h"
#include "FaceSheets.h"
#include "QuickDispMetrics.h"
#include "QuickRegion.h"
#include "WAVScope.h"

namespace {

// A paint host that records what its window would repaint.
class TRecordingHost : public TQuickWinControl {
 public:
  TRecordingHost() : TQuickWinControl(nullptr) {
    SetBounds(0, 0, 300, 200);
    SetPaintHost(this, true);
  }
  void InvalidateWindowArea(const TQuickRegion& Area) override {
    for (const vcl::TRect& R : Area.Rects()) Areas.push_back(R);
  }
  std::vector<vcl::TRect> Areas;
};

// A vertical meter of 12 x 50 at (40, 30) in a recording host, painting from a list over a strip
// of three 6-pixel cells: dark (unlit), green (lit) and red.
struct TStripMeter {
  TStripMeter() {
    Strip.SetQVCount(3);
    Strip.FillRect(vcl::Rect(0, 0, 6, 50), 0xFF202020, 256);
    Strip.FillRect(vcl::Rect(6, 0, 12, 50), 0xFF00C000, 256);
    Strip.FillRect(vcl::Rect(12, 0, 18, 50), 0xFFC00000, 256);
    List.SetGlyph(&Strip);
    Meter = new TWAVVolumeter(&Host);
    Meter->SetParent(&Host);
    Meter->SetBounds(40, 30, 12, 50);
    Meter->SetOrientation(trVertical);
    Meter->SetMax(100);
    Meter->Meter().Snap = 1;
    Meter->SetBmpList(&List);
  }
  TRecordingHost Host;
  TDIBmpList List{&Host};
  TDIBmp Strip{3 * 6, 50, 32, true};
  TWAVVolumeter* Meter = nullptr;  // owned by Host
};

class CommonQuickControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { facesheets::UseShippedFonts(); }
  void TearDown() override { facesheets::ReleaseFonts(); }
};

TEST_F(CommonQuickControlsTest, AMeterTickRepaintsOnlyTheMeter) {
  TRecordingHost Host;
  auto* Meter = new TWAVVolumeter(&Host);
  Meter->SetParent(&Host);
  Meter->SetBounds(40, 30, 12, 118);
  Meter->SetOrientation(trVertical);
  Meter->SetMax(65536);
  EXPECT_EQ(Meter->Meter().Length, 118);
  EXPECT_DOUBLE_EQ(Meter->Meter().Scale, 118.0 / 65536);
  Meter->Meter().DecaySpeed = 0;  // a level that stays: one move, then nothing
  Host.Areas.clear();
  Meter->SetLevel(0, 32768);
  Meter->Tick();
  ASSERT_FALSE(Host.Areas.empty());
  for (const vcl::TRect& R : Host.Areas) {
    EXPECT_GE(R.Left, 40);
    EXPECT_GE(R.Top, 30);
    EXPECT_LE(R.Right, 52);
    EXPECT_LE(R.Bottom, 148);
  }
  const size_t AfterMove = Host.Areas.size();
  Meter->Tick();  // nothing moved: nothing repaints
  Meter->Tick();
  EXPECT_EQ(Host.Areas.size(), AfterMove);
  Meter->SetBounds(40, 30, 12, 59);  // the bar's scale follows the size
  EXPECT_DOUBLE_EQ(Meter->Meter().Scale, 59.0 / 65536);
}

TEST_F(CommonQuickControlsTest, ValueCaptionsLetClicksThroughAndKeepTheirSize) {
  TRecordingHost Host;
  auto* Caption = new TQuickLabel(&Host);
  Caption->SetParent(&Host);
  Caption->SetAlignment(taCenter);
  Caption->SetOptions(loNoClicks | loTransparent | loVCenterUpper | loEndEllipsis | loNoMoveUp);
  Caption->SetBounds(10, 100, 70, 16);
  Caption->QuickFont().SetName("P_Normal");
  Caption->SetText("Balance 100% left of centre");
  EXPECT_EQ(Caption->BoundsRect(), vcl::Bounds(10, 100, 70, 16));
  EXPECT_FALSE(Caption->PaintOptions() & poSolid);
  EXPECT_TRUE(Caption->PaintOptions() & poTransparent);
}

TEST_F(CommonQuickControlsTest, AnAutoSizedLabelFollowsItsCaption) {
  TRecordingHost Host;
  auto* Label = new TQuickLabel(&Host);
  Label->SetParent(&Host);
  Label->QuickFont().SetName("P_Normal");
  Label->SetAlignment(taRightJustify);
  Label->SetBounds(100, 10, 64, 16);
  Label->SetText("dB");
  const vcl::TRect Short = Label->BoundsRect();
  EXPECT_EQ(Short.Right, 164);
  Label->SetText("-48.0 dB");
  EXPECT_EQ(Label->BoundsRect().Right, 164);  // grows to the left
  EXPECT_LT(Label->BoundsRect().Left, Short.Left);
  EXPECT_TRUE(Label->PaintOptions() & poSolid);
}

// Scaled, an auto-sized label is measured again at its new font size from its scaled place: it
// ends where a label made at that size and place ends.
TEST_F(CommonQuickControlsTest, AScaledLabelIsSizedAgainAtItsNewFont) {
  TRecordingHost Host;
  auto MakeLabel = [&](TAlignment Alignment, int32_t Left, float FontSize) {
    auto* Label = new TQuickLabel(&Host);
    Label->SetParent(&Host);
    Label->QuickFont().SetName("P_Normal");
    Label->QuickFont().SetSize(FontSize);
    Label->SetAlignment(Alignment);
    Label->SetBounds(Left, 10, 64, 16);
    Label->SetText("-48.0 dB");
    return Label;
  };
  for (TAlignment Alignment : {taLeftJustify, taRightJustify, taCenter}) {
    TQuickLabel* Scaled = MakeLabel(Alignment, 20, 9);
    const vcl::TRect Before = Scaled->BoundsRect();
    Scaled->ChangeScale(2, 1);
    TQuickLabel* Made = MakeLabel(Alignment, 40, 18);
    Made->SetBounds(2 * Before.Left, 2 * Before.Top, 2 * Before.Width(), 2 * Before.Height());
    Made->AutoSize();
    EXPECT_FLOAT_EQ(Scaled->QuickFont().Size(), 18) << Alignment;
    EXPECT_EQ(Scaled->BoundsRect(), Made->BoundsRect()) << Alignment;
    EXPECT_GT(Scaled->Width(), Before.Width()) << Alignment;
  }
}

// While stored values are applied the label keeps its bounds; Loaded measures the caption once.
TEST_F(CommonQuickControlsTest, ALoadedLabelIsSizedOnceItsValuesAreIn) {
  TRecordingHost Host;
  auto* Plain = new TQuickLabel(&Host);
  Plain->SetParent(&Host);
  Plain->QuickFont().SetName("P_Normal");
  Plain->SetBounds(30, 40, 64, 16);
  Plain->SetText("Balance");
  auto* Loading = new TQuickLabel(&Host);
  Loading->SetLoading(true);
  Loading->SetParent(&Host);
  Loading->QuickFont().SetName("P_Normal");
  Loading->SetBounds(30, 40, 64, 16);
  Loading->SetText("Balance");
  EXPECT_EQ(Loading->BoundsRect(), vcl::Bounds(30, 40, 64, 16));
  Loading->Loaded();
  EXPECT_EQ(Loading->BoundsRect(), Plain->BoundsRect());
  EXPECT_NE(Loading->BoundsRect(), vcl::Bounds(30, 40, 64, 16));
  EXPECT_EQ(Loading->GetRect_Outside(), Plain->GetRect_Outside());
}

TEST_F(CommonQuickControlsTest, TheGradientLayerIsTransparentToClicksAndHoldsAJob) {
  TRecordingHost Host;
  auto* Gradient = new TVectorGradient(&Host);
  EXPECT_TRUE(Gradient->PaintOptions() & poTransparent);
  EXPECT_TRUE(Gradient->PaintOptions() & poBuffered);
  EXPECT_FALSE(Gradient->PaintOptions() & poSolid);
  EXPECT_TRUE(Gradient->Job().Exists());
  EXPECT_FLOAT_EQ(Gradient->Look.Lightness, 0.7f);
}

// Painted through the host's list, each control draws its face at its own place.
TEST_F(CommonQuickControlsTest, ControlsPaintTheirFacesThroughTheList) {
  TStripMeter M;
  M.Meter->SetLevel(0, 40);  // 20 of 50 rows lit on the left channel
  M.Meter->Tick();
  TDIB Out(300, 200, 32, true);
  Out.FillRect(vcl::Rect(0, 0, 300, 200), 0xFF0000FF, 256);
  PaintControlTo(M.Host, Out, 0, 0);
  auto At = [&](int32_t X, int32_t Y) { return *reinterpret_cast<uint32_t*>(Out.GetBits() + Y * Out.WidthBytes() + X * 4); };
  EXPECT_EQ(At(39, 40), 0xFF0000FFu);  // outside the meter
  EXPECT_EQ(At(42, 30 + 29), 0xFF202020u);  // above the bar
  EXPECT_EQ(At(42, 30 + 30), 0xFF00C000u);  // the bar's top row
  EXPECT_EQ(At(48, 30 + 45), 0xFF202020u);  // the right channel is empty
  // A freed list is forgotten: the meter paints nothing of it.
  auto* Other = new TDIBmpList(nullptr);
  M.Meter->SetBmpList(Other);
  delete Other;
  EXPECT_EQ(M.Meter->BmpList(), nullptr);
  PaintControlTo(M.Host, Out, 0, 0);
}

// At a new scale the meter paints from its strip resampled to the display's pixels per inch: the
// bar is as long as the meter's new height and each channel as wide as a scaled cell.
TEST_F(CommonQuickControlsTest, AScaledMeterPaintsFromItsRescaledStrip) {
  TDispMetrics Doubled;
  Doubled.SetPPI(192, 192);
  TDispMetrics* const Saved = MainMetrics;
  {
    TStripMeter M;
    MainMetrics = &Doubled;
    ApplyDisplayMetrics(&M.Host);
    ASSERT_EQ(M.Meter->BoundsRect(), vcl::Bounds(80, 60, 24, 100));
    EXPECT_EQ(M.List.DefaultWidth, 12);
    EXPECT_EQ(M.List.DefaultHeight, 100);
    M.Meter->SetLevel(0, 40);  // 40 of 100 rows lit on the left channel
    M.Meter->SetLevel(1, 90);
    M.Meter->Tick();
    TDIB Out(600, 400, 32, true);
    Out.FillRect(vcl::Rect(0, 0, 600, 400), 0xFF0000FF, 256);
    PaintControlTo(M.Host, Out, 0, 0);
    auto At = [&](int32_t X, int32_t Y) { return *reinterpret_cast<uint32_t*>(Out.GetBits() + Y * Out.WidthBytes() + X * 4); };
    EXPECT_EQ(At(86, 60 + 50), 0xFF202020u);  // left channel, above its bar
    EXPECT_EQ(At(86, 60 + 70), 0xFF00C000u);  // inside its bar
    EXPECT_EQ(At(98, 60 + 20), 0xFF00C000u);  // right channel, inside its longer bar
    EXPECT_EQ(At(98, 60 + 5), 0xFF202020u);
    EXPECT_EQ(At(80 + 24, 60 + 70), 0xFF0000FFu);  // nothing beyond the meter
  }
  MainMetrics = Saved;
}

}  // namespace
