// The editor's containers and form bases without windows: the nine-part wallpaper plan and its
// painting, size steps, the resize border's hit codes, magnetic snapping, clamping to the desktop,
// the bevel shades and the sizing constraints of a form; a form's windowless children painted
// through the form's paint list: a z-order change and an invalidation repaint the right pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "QuickDispMetrics.h"
#include "QuickPaintList.h"
#include "WPControl.h"

using vcl::TPoint;
using vcl::TRect;

namespace {

// One row of a wallpaper plan: (dest left, width, source left) of every column.
struct TColumn {
  int32_t Left, Width, Source;
  friend bool operator==(const TColumn&, const TColumn&) = default;
};

std::vector<TColumn> Columns(int32_t Width, int32_t BitmapWidth, int32_t L, int32_t R, int32_t OriginX) {
  std::vector<TColumn> Out;
  for (const TWallpaperPiece& P : PlanWallpaper(Width, 1, BitmapWidth, 1, TRect{L, 0, R, 0}, TPoint{OriginX, 0})) {
    Out.push_back({P.Dest.Left, P.Dest.Width(), P.SourceX});
  }
  return Out;
}

TEST(WPControlGeometry, NinePartColumnsKeepTheEdgesWholeAndTileTheMiddle) {
  struct TCase {
    const char* Name;
    int32_t Width, BitmapWidth, L, R, Origin;
    std::vector<TColumn> Expected;
  };
  const TCase Cases[] = {
      {"tiled", 100, 30, 5, 6, 0, {{0, 24, 0}, {24, 19, 5}, {43, 19, 5}, {62, 19, 5}, {81, 13, 5}, {94, 6, 24}}},
      {"narrower than the bitmap", 20, 30, 5, 6, 0, {{0, 14, 0}, {14, 6, 24}}},
      {"origin inside the bitmap", 40, 30, 5, 6, 3, {{0, 21, 3}, {21, 13, 5}, {34, 6, 24}}},
      // A middle of size 0 or below used to loop for ever; it is skipped, the edge stays at the side.
      {"middle of size 0", 100, 11, 5, 6, 0, {{0, 5, 0}, {94, 6, 5}}},
      {"middle below 0", 100, 11, 8, 6, 0, {{0, 5, 0}, {94, 6, 5}}},
      {"no margins", 25, 10, 0, 0, 0, {{0, 10, 0}, {10, 10, 0}, {20, 5, 0}}},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(Columns(C.Width, C.BitmapWidth, C.L, C.R, C.Origin), C.Expected) << C.Name;
  }
}

TEST(WPControlGeometry, EveryPlanEndsAndStaysInsideTheBitmap) {
  for (int32_t Size : {0, 1, 5, 17, 300}) {
    for (int32_t Bitmap : {1, 4, 12}) {
      for (int32_t Margin : {0, 2, 6, 13}) {
        const auto Pieces = PlanWallpaper(Size, Size, Bitmap, Bitmap, TRect{Margin, Margin, Margin, Margin}, TPoint{});
        for (const TWallpaperPiece& P : Pieces) {
          ASSERT_GT(P.Dest.Width(), 0);
          ASSERT_GT(P.Dest.Height(), 0);
          ASSERT_GE(P.SourceX, 0);
          ASSERT_LE(P.SourceX + P.Dest.Width(), Bitmap);
          ASSERT_LE(P.SourceY + P.Dest.Height(), Bitmap);
        }
        EXPECT_LE(Pieces.size(), static_cast<size_t>(Size + 2) * (Size + 2)) << Size << " " << Bitmap << " " << Margin;
      }
    }
  }
}

// A wallpaper whose pixel (x, y) tells where it came from.
std::unique_ptr<TDIBmp> CoordinatePaper(int32_t W, int32_t H) {
  auto Owned = std::make_unique<TDIBmp>();
  TDIBmp& Paper = *Owned;
  Paper.SetSize(W, H, 32);
  for (int32_t Y = 0; Y < H; ++Y) {
    for (int32_t X = 0; X < W; ++X) {
      const uint32_t Pixel = 0xFF000000u | (static_cast<uint32_t>(X) << 8) | static_cast<uint32_t>(Y);
      std::memcpy(Paper.PixelPtr(X, Y), &Pixel, 4);
    }
  }
  return Owned;
}

uint32_t PixelAt(TDIB& DIB, int32_t X, int32_t Y) {
  uint32_t Pixel;
  std::memcpy(&Pixel, DIB.PixelPtr(X, Y), 4);
  return Pixel;
}

TEST(WPControl, PaintsTheWallpaperInNineParts) {
  TWPControl Control(nullptr);
  Control.SetBounds(0, 0, 40, 20);
  Control.SetWallPaper(CoordinatePaper(10, 10).get());
  Control.SetBorder(TRect{3, 3, 3, 3});
  TDIB Target(40, 20, 32, true);
  Control.PaintWallpaperTo(Target);
  auto From = [](int32_t X, int32_t Y) { return 0xFF000000u | (static_cast<uint32_t>(X) << 8) | static_cast<uint32_t>(Y); };
  EXPECT_EQ(PixelAt(Target, 0, 0), From(0, 0));
  EXPECT_EQ(PixelAt(Target, 39, 19), From(9, 9));   // bottom-right corner whole
  EXPECT_EQ(PixelAt(Target, 37, 0), From(7, 0));    // right edge starts 3 pixels in
  EXPECT_EQ(PixelAt(Target, 7, 7), From(3, 3));     // first middle tile
  EXPECT_EQ(PixelAt(Target, 12, 12), From(4, 4));   // the middle repeats with period 4
}

TEST(WPControl, FillsWithItsColourWithoutAWallpaper) {
  TWPControl Control(nullptr);
  Control.SetBounds(0, 0, 8, 4);
  Control.SetColor(0x00332211);  // $00BBGGRR
  TDIB Target(8, 4, 32, true);
  Target.FillRect(TRect{0, 0, 8, 4}, 0xFF000000u, 256);
  Control.SetFillAlpha(0);
  Control.PaintWallpaperTo(Target);
  EXPECT_EQ(PixelAt(Target, 3, 2), 0xFF000000u);  // 0: nothing filled
  Control.SetFillAlpha(256);
  Control.PaintWallpaperTo(Target);
  EXPECT_EQ(PixelAt(Target, 3, 2), 0xFF112233u);
}

TEST(WPControl, NonClientBevelShadesFollowTheLuma) {
  struct TCase {
    uint32_t Color, Lighter, Darker;
  };
  const TCase Cases[] = {
      {0x808080, 0xABABAB, 0x555555},  // Y 128: d = 43
      {0xFFFFFF, 0xFFFFFF, 0xA9A9A9},  // d = 86, clamped above
      {0x000000, 0x000000, 0x000000},
      {0x0000FF, 0x1A1AFF, 0x0000E5},  // red only: Y 76, d 26
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(BevelShade(C.Color, true), C.Lighter) << std::hex << C.Color;
    EXPECT_EQ(BevelShade(C.Color, false), C.Darker) << std::hex << C.Color;
  }
}

TEST(WPControlGeometry, SizeStepsRoundToTheNearestStepAboveTheMinimum) {
  struct TCase {
    int32_t Size, Min, Step, Expected;
  };
  const TCase Cases[] = {
      {134, 100, 10, 130}, {135, 100, 10, 140}, {104, 100, 10, 100}, {90, 100, 10, 100},
      // A step of 1 or less means no steps (0 used to divide by zero); the minimum still holds.
      {134, 100, 1, 134}, {134, 100, 0, 134}, {134, 100, -7, 134}, {90, 100, 0, 100},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(StepSize(C.Size, C.Min, C.Step), C.Expected) << C.Size << " step " << C.Step;
  }
}

TEST(WPControlGeometry, ResizeBorderHitCodes) {
  const TRect B{4, 4, 4, 4};
  struct TCase {
    int32_t X, Y, W, H;
    bool FixedW, FixedH;
    int32_t Expected;
  };
  const TCase Cases[] = {
      {100, 50, 200, 100, false, false, 1},  {100, 2, 200, 100, false, false, 12},
      {2, 2, 200, 100, false, false, 13},    {12, 2, 200, 100, false, false, 13},  // corners 13 long
      {13, 2, 200, 100, false, false, 12},   {198, 2, 200, 100, false, false, 14},
      {187, 2, 200, 100, false, false, 14},  {186, 2, 200, 100, false, false, 12},
      {100, 98, 200, 100, false, false, 15}, {2, 98, 200, 100, false, false, 16},
      {198, 98, 200, 100, false, false, 17}, {2, 50, 200, 100, false, false, 10},
      {198, 50, 200, 100, false, false, 11}, {2, 12, 200, 100, false, false, 13},
      {2, 87, 200, 100, false, false, 16},
      {9, 2, 30, 100, false, false, 13},     {10, 2, 30, 100, false, false, 12},  // a third of 30
      {2, 2, 200, 100, true, true, 1},       {2, 50, 200, 100, true, false, 1},
      {2, 2, 200, 100, false, true, 10},     {100, 2, 200, 100, true, false, 12},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(BorderHitTest(C.X, C.Y, C.W, C.H, B, C.FixedW, C.FixedH), C.Expected) << C.X << "," << C.Y << " in " << C.W;
  }
}

TEST(WPControlGeometry, SnappingMeetsEdgesWithinTheBuffer) {
  const TRect Target{0, 0, 100, 50};
  struct TCase {
    TRect Probe, Expected;
  };
  const TCase Cases[] = {
      {{105, 3, 205, 53}, {100, 0, 200, 50}},     // 5 to the right: touches, tops aligned
      {{-104, 20, -4, 70}, {-100, 20, 0, 70}},    // 4 to the left, tops too far apart to align
      {{10, 56, 60, 80}, {10, 50, 60, 74}},       // 6 below
      {{109, 0, 209, 50}, {109, 0, 209, 50}},     // 9 away: out of reach
  };
  for (const TCase& C : Cases) {
    TRect Probe = C.Probe;
    int32_t DX = 8, DY = 8;
    SnapRectTo(Probe, Target, DX, DY);
    EXPECT_EQ(Probe, C.Expected) << C.Probe.Left << "," << C.Probe.Top;
  }
}

class TOneMonitor : public vcl::TMonitorSource {
 public:
  std::vector<vcl::TMonitor> Monitors() override {
    vcl::TMonitor M;
    M.BoundsRect = TRect{0, 0, 1000, 800};
    M.WorkareaRect = TRect{0, 0, 1000, 760};
    M.Primary = true;
    return {M};
  }
  int32_t PixelsPerInch() override { return 96; }
};

class WPForms : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::Screen().SetMonitorSource(&Monitors_);
    vcl::Screen().RefreshMonitors();
  }
  void TearDown() override {
    vcl::Screen().SetMonitorSource(nullptr);
    vcl::Screen().RefreshMonitors();
  }
  TOneMonitor Monitors_;
};

TEST_F(WPForms, SizingSnapStepsTheDraggedEdge) {
  TCustomWPForm Form(nullptr);
  Form.ScreenSnap = false;
  Form.SetMinMax(TRect{100, 50, 8192, 8192});
  Form.SetSizingSnap(TPoint{10, 1});
  struct TCase {
    TPoint Snap;
    int32_t Edge;
    TRect Proposed, Expected;
  };
  const TCase Cases[] = {
      {{10, 1}, seRight, {0, 0, 134, 80}, {0, 0, 130, 80}},
      {{10, 1}, seRight, {0, 0, 135, 80}, {0, 0, 140, 80}},
      {{10, 1}, seLeft, {-34, 0, 100, 80}, {-30, 0, 100, 80}},
      {{10, 1}, seBottomRight, {0, 0, 90, 40}, {0, 0, 100, 50}},   // held at the minimum
      {{0, 0}, seRight, {0, 0, 134, 80}, {0, 0, 134, 80}},          // step 0: no steps, no fault
      {{10, 10}, seTopLeft, {-34, -26, 100, 80}, {-30, -30, 100, 80}},
  };
  for (const TCase& C : Cases) {
    Form.SetSizingSnap(C.Snap);
    TRect R = C.Proposed;
    Form.ConstrainSizing(C.Edge, R);
    EXPECT_EQ(R, C.Expected) << "edge " << C.Edge << " width " << C.Proposed.Width();
  }
}

TEST_F(WPForms, FixedSizeIsNeitherClampedNorResizable) {
  TCustomWPForm Form(nullptr);
  Form.SetMinMax(TRect{100, 50, 100, 50});
  int32_t W = 300, H = 10;
  Form.CanResizeCheck(W, H);
  EXPECT_EQ(W, 300);
  EXPECT_EQ(H, 10);
  Form.SetMinMax(TRect{100, 50, 200, 150});
  Form.CanResizeCheck(W, H);
  EXPECT_EQ(W, 200);
  EXPECT_EQ(H, 50);
}

TEST_F(WPForms, AMovedFormSnapsToASiblingUnlessSnappingIsOff) {
  TCustomWPForm Sibling(nullptr);
  // Where its bounds say and without a system frame, also in a tree with windows.
  Sibling.Position = vcl::poDesigned;
  Sibling.SetBorderStyle(vcl::bsNone);
  Sibling.SetBounds(200, 200, 100, 50);
  Sibling.Show();
  TCustomWPForm Moved(nullptr);
  Moved.SetBounds(400, 400, 80, 40);
  TRect R{305, 230, 385, 270};  // 5 to the right of the sibling
  Moved.ConstrainSizing(seMove, R);
  EXPECT_EQ(R, (TRect{300, 230, 380, 270}));
  Moved.ScreenSnap = false;
  R = TRect{305, 230, 385, 270};
  Moved.ConstrainSizing(seMove, R);
  EXPECT_EQ(R, (TRect{305, 230, 385, 270}));
  Moved.ScreenSnap = true;
  R = TRect{4, 500, 84, 540};  // 4 from the work area's left edge
  Moved.ConstrainSizing(seMove, R);
  EXPECT_EQ(R, (TRect{0, 500, 80, 540}));
}

TEST_F(WPForms, TopLevelFormsStayOnTheDesktop) {
  TCustomWPForm Form(nullptr);
  struct TCase {
    int32_t X, Y, ExpectedX, ExpectedY;
  };
  const TCase Cases[] = {
      {-500, -40, -68, -16}, {990, 900, 968, 784}, {100, 100, 100, 100},
  };
  for (const TCase& C : Cases) {
    int32_t X = C.X, Y = C.Y;
    Form.ClampPosition(X, Y, 60, 100);
    EXPECT_EQ(X, C.ExpectedX);
    EXPECT_EQ(Y, C.ExpectedY);
  }
  TPluginSupportForm Plugin(nullptr);  // embedded: never clamped
  int32_t X = -500, Y = -40;
  Plugin.ClampPosition(X, Y, 60, 100);
  EXPECT_EQ(X, -500);
  EXPECT_EQ(Y, -40);
}

TEST_F(WPForms, MinMaxLimitsTheMaximumAndSetsTheCaptionSize) {
  TCustomWPForm Form(nullptr);
  Form.SetMinMax(TRect{120, 30, 20000, 500});
  EXPECT_EQ(Form.MinMax(), (TRect{120, 30, 8192, 500}));
  EXPECT_EQ(Form.CaptionSize(), (TPoint{120, 30}));
  TPluginSupportForm Plugin(nullptr);
  EXPECT_EQ(Plugin.MinMax(), (TRect{0, 0, 8192, 8192}));
  EXPECT_EQ(Plugin.BorderStyle(), vcl::bsNone);
  EXPECT_FALSE(Plugin.Scaled);
  EXPECT_FALSE(Plugin.ScreenSnap);
  EXPECT_EQ(Plugin.PaintFlags(), 0x211u);
}

TEST_F(WPForms, ChildFormsStayGluedToTheRightAndBottomEdges) {
  TWPControl Desk(nullptr);
  Desk.SetBounds(0, 0, 300, 200);
  Desk.SetOptions(wpSnapChildren);
  auto Child = [&](TRect Bounds, TWPControlOptions Extra) {
    auto* Form = new TCustomWPForm(&Desk);
    Form->SetBoundsRect(Bounds);
    Form->SetParent(&Desk);
    Form->SetOptions(Form->Options() | Extra);
    return Form;
  };
  TCustomWPForm* Right = Child({200, 0, 300, 50}, 0);
  TCustomWPForm* Widening = Child({0, 60, 100, 110}, wpSnapHResize);
  TCustomWPForm* RightResizing = Child({200, 120, 300, 160}, wpSnapHResize);
  TCustomWPForm* Bottom = Child({0, 150, 50, 200}, 0);
  TCustomWPForm* Free = Child({100, 10, 150, 40}, wpSnapHResize | wpSnapVResize);
  TCustomWPForm* Stepped = Child({200, 170, 300, 200}, wpSnapHResize);
  Stepped->SetMinMax(TRect{40, 10, 8192, 8192});
  Stepped->SetSizingSnap(vcl::TPoint{25, 1});
  TCustomWPForm* Unsnapped = Child({250, 60, 300, 90}, 0);
  Unsnapped->ScreenSnap = false;
  Desk.GlueChildForms(400, 260);
  EXPECT_EQ(Right->BoundsRect(), (TRect{300, 0, 400, 50}));
  EXPECT_EQ(Widening->BoundsRect(), (TRect{0, 60, 200, 110}));
  EXPECT_EQ(RightResizing->BoundsRect(), (TRect{200, 120, 400, 160}));
  EXPECT_EQ(Bottom->BoundsRect(), (TRect{0, 210, 50, 260}));
  EXPECT_EQ(Free->BoundsRect(), (TRect{100, 10, 150, 40}));
  // 200 wide asked: the minimum 40 plus whole steps of 25 gives 190, the right edge stays glued.
  EXPECT_EQ(Stepped->BoundsRect(), (TRect{210, 230, 400, 260}));
  EXPECT_EQ(Unsnapped->BoundsRect(), (TRect{250, 60, 300, 90}));
}

TEST_F(WPForms, ScalingKeepsThePlaceAndScalesLimitsOnce) {
  TCustomWPForm Form(nullptr);
  Form.SetMinMax(TRect{100, 40, 500, 300});
  Form.SetCaptionSize(vcl::TPoint{100, 20});
  Form.SetBounds(10, 20, 200, 100);
  Form.ScaleBy(192, 96);
  EXPECT_EQ(Form.BoundsRect(), (TRect{10, 20, 410, 220}));
  EXPECT_EQ(Form.MinMax(), (TRect{200, 80, 1000, 600}));
  EXPECT_EQ(Form.CaptionSize(), (vcl::TPoint{200, 40}));
  EXPECT_EQ(Form.SnapBuffer, 16);
}

TEST_F(WPForms, CollapsingToTheCaptionAndBack) {
  TCustomWPForm Form(nullptr);
  Form.SetMinMax(TRect{100, 50, 8192, 8192});
  Form.SetCaptionSize(vcl::TPoint{100, 20});
  Form.SetBounds(0, 0, 200, 100);
  EXPECT_FALSE(Form.Captionized());
  Form.SetCaptionized(true);
  EXPECT_TRUE(Form.Captionized());
  EXPECT_EQ(Form.BoundsRect(), (TRect{0, 0, 100, 20}));
  Form.SetCaptionized(false);
  EXPECT_EQ(Form.BoundsRect(), (TRect{0, 0, 200, 100}));
  Form.SetCaptionizedEx(true, true);  // the right edge stays
  EXPECT_EQ(Form.BoundsRect(), (TRect{100, 0, 200, 20}));
}

TEST_F(WPForms, MaximizingFillsTheParentWithoutBorder) {
  TWPControl Desk(nullptr);
  Desk.SetBounds(0, 0, 300, 200);
  auto* Form = new TCustomWPForm(&Desk);
  Form->SetParent(&Desk);
  Form->SetBounds(20, 30, 100, 60);
  Form->SetWindowBorder(TRect{2, 2, 2, 2});
  const TRect Normal = Form->BoundsRect();
  Form->SetMaximized(true);
  EXPECT_EQ(Form->BoundsRect(), (TRect{0, 0, 300, 200}));
  EXPECT_EQ(Form->NCBorder(), TRect{});
  Form->SetMaximized(false);
  EXPECT_EQ(Form->BoundsRect(), Normal);
  EXPECT_EQ(Form->NCBorder(), (TRect{2, 2, 2, 2}));
}

// A child that answers the dialog-key broadcast with Answer and counts what reached it.
class TDialogKeyChild : public vcl::TWinControl {
 public:
  TDialogKeyChild(vcl::TWinControl* Parent, intptr_t Answer) : vcl::TWinControl(nullptr), Answer(Answer) {
    SetParent(Parent);
  }
  intptr_t Answer;
  int Seen = 0;
  void Dispatch(vcl::TMessage& M) override {
    if (M.Msg == vcl::CM_DIALOGKEY) {
      ++Seen;
      M.Result = Answer;
      return;
    }
    vcl::TWinControl::Dispatch(M);
  }
};

TEST_F(WPForms, DialogKeysAreBroadcastUntilAChildTakesThem) {
  TPluginSupportForm Form(nullptr);
  TDialogKeyChild First(&Form, 0), Taker(&Form, 1), Last(&Form, 1);
  EXPECT_EQ(Form.Perform(vcl::CM_DIALOGKEY, 9, 0), 1);
  EXPECT_EQ(First.Seen, 1);
  EXPECT_EQ(Taker.Seen, 1);
  EXPECT_EQ(Last.Seen, 0);
  Taker.Answer = 0;
  Last.Answer = 0;
  EXPECT_EQ(Form.Perform(vcl::CM_DIALOGKEY, 9, 0), 0);
  EXPECT_EQ(Last.Seen, 1);
}

TEST_F(WPForms, ThePluginFormPaintsItsColourOpaquely) {
  TPluginSupportForm Form(nullptr);
  Form.SetBounds(0, 0, 6, 4);
  Form.SetColor(0x00405060);
  TDIB Target(6, 4, 32, true);
  Target.FillRect(TRect{0, 0, 6, 4}, 0x00000000u, 256);
  Form.PaintFace(Target, false);
  EXPECT_EQ(PixelAt(Target, 5, 3), 0xFF605040u);
}

TEST(WPControl, ScalingScalesTheWallpaperAndItsMargins) {
  TDispMetrics Doubled;
  Doubled.SetPPI(192, 192);
  TWPControl Control(nullptr);
  Control.SetBounds(0, 0, 40, 20);
  Control.SetWallPaper(CoordinatePaper(10, 10).get());
  Control.SetBorder(TRect{3, 3, 3, 3});
  SetDispMetrics(&Control, &Doubled);
  Control.ScaleBy(192, 96);
  EXPECT_EQ(Control.Border(), (TRect{6, 6, 6, 6}));
  EXPECT_EQ(Control.WallPaper().Width(), 20);
  EXPECT_EQ(Control.BoundsRect(), (TRect{0, 0, 80, 40}));
}

// ---- a form's windowless children ------------------------------------------------------------------

// A form with a dark face that records what its window is asked to repaint.
class TRecordingForm : public TCustomWPForm {
 public:
  TRecordingForm() : TCustomWPForm(nullptr) {
    SetBounds(0, 0, 60, 40);
    SetVisible(true);
  }
  void InvalidateWindowArea(const TQuickRegion& Area) override {
    for (const TRect& R : Area.Rects()) Invalid.Unite(R);
  }
  TQuickRegion Invalid;

 protected:
  void Paint() override {
    if (TDIB* DIB = QuickCanvas().DIB) DIB->FillRect(TRect{0, 0, Width(), Height()}, 0xFF102030, 256);
  }
};

// A windowless child filling its bounds with one bitmap colour ($AARRGGBB) at Alpha; transparent
// (covering nothing beneath) below 256.
class TSwatch : public TQuickGraphicControl {
 public:
  TSwatch(vcl::TWinControl* Parent, TRect Bounds, uint32_t Color, int32_t Alpha = 256)
      : TQuickGraphicControl(nullptr), Color(Color), Alpha_(Alpha) {
    SetPaintOptions(PaintOptions() | poBuffered | (Alpha < 256 ? uint32_t{poTransparent} : 0u));
    SetBoundsRect(Bounds);
    SetParent(Parent);
  }
  uint32_t Color;

 protected:
  void Paint() override {
    if (TDIB* DIB = QuickCanvas().DIB) DIB->FillRect(TRect{0, 0, Width(), Height()}, Color, Alpha_);
  }

 private:
  int32_t Alpha_;
};

class WPFormChildren : public ::testing::Test {
 protected:
  WPFormChildren() : Screen(60, 40, 32, true) {}
  // The whole form composed into the screen bitmap, the recorded areas cleared.
  void PaintAll() {
    ComposePaintList(Form, Screen, TQuickRegion(TRect{0, 0, 60, 40}));
    Form.Invalid = TQuickRegion();
  }
  // The window repaints what it was asked to, and only that.
  void PaintInvalid() {
    ComposePaintList(Form, Screen, Form.Invalid);
    Form.Invalid = TQuickRegion();
  }
  // The same form composed afresh in one piece.
  std::vector<uint32_t> Fresh() {
    TDIB D(60, 40, 32, true);
    ComposePaintList(Form, D, TQuickRegion(TRect{0, 0, 60, 40}));
    return Pixels(D);
  }
  static std::vector<uint32_t> Pixels(TDIB& D) {
    std::vector<uint32_t> P;
    for (int32_t Y = 0; Y < D.Height(); ++Y)
      for (int32_t X = 0; X < D.Width(); ++X) P.push_back(PixelAt(D, X, Y));
    return P;
  }
  TRecordingForm Form;
  TDIB Screen;
};

// Bringing the lower of two overlapping children to the front repaints their overlap with it on top.
TEST_F(WPFormChildren, AZOrderChangeRepaintsInTheNewOrder) {
  auto* Red = new TSwatch(&Form, TRect{10, 10, 40, 30}, 0xFFFF0000);
  auto* Green = new TSwatch(&Form, TRect{20, 15, 50, 35}, 0xFF00FF00);
  EXPECT_EQ(Red->PaintParent(), static_cast<TPaintNode*>(&Form));
  PaintAll();
  ASSERT_EQ(PixelAt(Screen, 30, 20), 0xFF00FF00u);
  Red->BringToFront();
  PaintInvalid();
  EXPECT_EQ(PixelAt(Screen, 30, 20), 0xFFFF0000u);  // the overlap
  EXPECT_EQ(PixelAt(Screen, 45, 32), 0xFF00FF00u);  // green alone
  EXPECT_EQ(PixelAt(Screen, 5, 5), 0xFF102030u);    // the form's face
  EXPECT_EQ(Pixels(Screen), Fresh());
  Green->BringToFront();
  PaintInvalid();
  EXPECT_EQ(PixelAt(Screen, 30, 20), 0xFF00FF00u);
}

// A child beneath a translucent sibling and partly under an opaque one: its invalidation is the
// visible part of its list item (the opaque cover is left out), and the repaint shows the
// translucent sibling over its new colour.
TEST_F(WPFormChildren, AnInvalidationGoesThroughTheList) {
  auto* Under = new TSwatch(&Form, TRect{10, 10, 40, 30}, 0xFF0000FF);
  new TSwatch(&Form, TRect{5, 5, 25, 35}, 0xFFFFFFFF, 128);   // translucent, over the left part
  new TSwatch(&Form, TRect{30, 10, 55, 30}, 0xFF00FF00);      // opaque, over the right part
  PaintAll();
  const uint32_t Before = PixelAt(Screen, 15, 20);
  Under->Color = 0xFFFFFF00;
  Under->Invalidate();
  EXPECT_FALSE(Form.Invalid.IsEmpty());
  EXPECT_TRUE(Form.Invalid.Touches(TRect{15, 20, 16, 21}));
  EXPECT_FALSE(Form.Invalid.Touches(TRect{30, 10, 40, 30}));  // hidden under the opaque sibling
  PaintInvalid();
  EXPECT_EQ(PixelAt(Screen, 35, 20), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(Screen, 27, 20), 0xFFFFFF00u);  // only the child
  const uint32_t Blended = PixelAt(Screen, 15, 20);  // the child with the sibling over it
  EXPECT_NE(Blended, Before);
  EXPECT_NE(Blended, 0xFFFFFF00u);
  EXPECT_EQ(Pixels(Screen), Fresh());
}

}  // namespace
