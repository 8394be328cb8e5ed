// Kept faces in the composition: two identical panels (a knob, a caption and a meter over the
// panel's fill, a shading gradient and, under the caption, a backdrop without a cache), one with
// the controls' face caches and one without, go through the same changes; after each, both are
// composed and must agree pixel by pixel, and a repaint with nothing changed must copy the kept
// faces instead of painting them, reading nothing beneath the faces whose layers beneath are all
// stamped. The changes include those that would fool a stamp of what lies beneath. Clipped
// repaints, a face that invalidates itself while painting and a freed control are covered too.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "CommonQuickControls.h"
#include "CommonQuickControlsWheels.h"
#include "DIBmp.h"
#include "FaceSheets.h"
#include "QuickDispMetrics.h"
#include "QuickFaceCache.h"
#include "QuickPaintList.h"
#include "WAVScope.h"
#include "TestRenderer.h"

using vcl::TRect;

namespace {

FcAnimTimer* FC_API AcquireNoTimer() { return nullptr; }

constexpr int32_t PanelW = 180, PanelH = 110;

// The root: a fill and a band across the knob's top rows (rows of two colours), whose colours a
// case changes without telling anyone.
class TPanel : public TQuickWinControl {
 public:
  TPanel() : TQuickWinControl(nullptr) {
    SetBounds(0, 0, PanelW, PanelH);
    SetPaintHost(this, true);
  }
  void InvalidateWindowArea(const TQuickRegion&) override {}
  uint32_t Fill = 0xFF405060, Band = 0xFF604050;

 protected:
  void Paint() override {
    QuickCanvas().DIB->FillRect(TRect{0, 0, Width(), Height()}, Fill, 256);
    QuickCanvas().DIB->FillRect(TRect{0, 16, 60, 30}, Band, 256);
  }
};

// A control without a cache under the caption: a vertical gradient whose colours a case may change.
class TBackdrop : public TQuickGraphicControl {
 public:
  explicit TBackdrop(vcl::TComponent* Owner) : TQuickGraphicControl(Owner) {}
  void SetBottom(uint32_t Color) {
    Bottom = Color;
    Invalidate();
  }
  uint32_t Bottom = 0xFF203040;

 protected:
  void Paint() override {
    QuickCanvas().DIB->FillGradientV(TRect{0, 0, Width(), Height()}, 0xFF90A0B0, 0, 256, Bottom);
  }
};

// The uncached scene's gradient: shaded afresh every time, without stamps or kept paints.
class TPlainGradient : public TVectorGradient {
 public:
  using TVectorGradient::TVectorGradient;
  bool PaintsStampedLayer() const override { return false; }

 protected:
  void Paint() override { PaintVectorGradient(QuickCanvas().DIB, Look, Width(), Height(), nullptr); }
};

class TCountingWheel : public TVectorWheel {
 public:
  using TVectorWheel::TVectorWheel;
  int32_t Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    TVectorWheel::Paint();
  }
};

class TCountingLabel : public TQuickLabel {
 public:
  using TQuickLabel::TQuickLabel;
  int32_t Paints = 0;
  bool InvalidateWhilePainting = false;

 protected:
  void Paint() override {
    ++Paints;
    TQuickLabel::Paint();
    if (InvalidateWhilePainting) {
      InvalidateWhilePainting = false;
      Invalidate();
    }
  }
};

// One panel; Cached false takes every face cache and kept shading off.
struct TScene {
  TPanel Panel;
  TVectorGradient* Shade;
  TBackdrop* Back;
  TCountingWheel* Wheel;
  TCountingLabel* Label;
  TWAVVolumeter* Meter;
  int32_t MeterPaints = 0;
  TDIB Target{PanelW, PanelH, 32, true};

  explicit TScene(bool Cached) {
    Shade = Cached ? new TVectorGradient(&Panel) : new TPlainGradient(&Panel);
    Shade->SetBounds(0, 0, PanelW, PanelH);
    Shade->Look.Lightness = 0.6f;
    Shade->SetParent(&Panel);
    Back = new TBackdrop(&Panel);
    Back->SetBounds(8, 74, 100, 32);
    Back->SetParent(&Panel);
    Wheel = new TCountingWheel(&Panel);
    Wheel->SetBounds(20, 20, 56, 56);
    Wheel->SetMax(320);
    Wheel->SetOptions(knob::wwAutoSize | knob::wwPause);
    Wheel->SetDefaultValue(256);
    Wheel->SetValue(128);
    Wheel->SetFXWhen(knob::TFXWhen::FX_OnOver);  // the glow shows pointer-over
    Wheel->SetCapPressedColor(0xFFE0C040);
    Wheel->SetParent(&Panel);
    Label = new TCountingLabel(&Panel);
    Label->SetBounds(14, 80, 80, 20);
    Label->SetOptions(loTransparent | loAutoSize);
    Label->SetCaption("Volume");
    Label->SetParent(&Panel);
    Meter = new TWAVVolumeter(&Panel);
    Meter->SetBounds(140, 10, 12, 90);
    Meter->SetOrientation(trVertical);
    Meter->Meter().DecaySpeed = 0;
    Meter->OnPaint = vcl::TNotifyEvent::Bind<&TScene::PaintMeter>(this);
    Meter->SetParent(&Panel);
    if (!Cached)
      for (TQuickGraphicControl* C : {static_cast<TQuickGraphicControl*>(Wheel), static_cast<TQuickGraphicControl*>(Label),
                                      static_cast<TQuickGraphicControl*>(Meter)})
        C->SetPaintOptions(C->PaintOptions() & ~poFaceCache);
    Target.FillRect(TRect{0, 0, PanelW, PanelH}, 0xFF000000, 256);
  }
  void PaintMeter(vcl::TObject*) {
    ++MeterPaints;
    TDIB* DIB = Meter->QuickCanvas().DIB;
    const int32_t W = Meter->Width(), H = Meter->Height();
    DIB->FillRect(TRect{0, 0, W, H}, 0xFF101010, 256);
    const int32_t Bar = static_cast<int32_t>(Meter->Meter().DisplayPos[0]);
    DIB->FillGradientV(TRect{2, H - Bar, W - 2, H}, 0xFFE04020, 0, 256, 0xFF20C040);
  }
  int32_t FacePaints() const { return (Wheel ? Wheel->Paints : 0) + Label->Paints + MeterPaints; }
  TComposeStats Compose(const TRect& Update = TRect{0, 0, PanelW, PanelH}) {
    TComposeStats Stats;
    ComposePaintList(Panel, Target, TQuickRegion(Update), &Stats);
    return Stats;
  }
  TRect KnobArea() const { return vcl::OffsetRect(Wheel->GetRect_Outside(), Wheel->Left(), Wheel->Top()); }
};

TRect LeftHalf(const TRect& R) { return TRect{R.Left, R.Top, (R.Left + R.Right) / 2, R.Bottom}; }

// Empty when both bitmaps hold the same pixels, else where the first difference is.
std::string FirstDifference(const TDIB& A, const TDIB& B) {
  for (int32_t Y = 0; Y < PanelH; ++Y)
    for (int32_t X = 0; X < PanelW; ++X)
      if (std::memcmp(A.PixelPtr(X, Y), B.PixelPtr(X, Y), 4) != 0)
        return "pixel (" + std::to_string(X) + ", " + std::to_string(Y) + ")";
  return {};
}

bool SamePixels(const TDIB& A, const TDIB& B) { return FirstDifference(A, B).empty(); }

class QuickFaceCache : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SetDIBRendererFactory(vptest::TestRendererFactory());
    SetAnimTimerSource(&AcquireNoTimer);
    SavedAnimationLevel = InterfaceSettings().AnimationLevel;
    SetAnimationLevel(0);  // the glow jumps to its level
  }
  static void TearDownTestSuite() {
    SetAnimationLevel(SavedAnimationLevel);
    SetAnimTimerSource(nullptr);
  }
  static inline int32_t SavedAnimationLevel = 0;
  void SetUp() override {
    ASSERT_NE(DIBRendererFactory(), nullptr) << "no renderer module";
    facesheets::UseShippedFonts();
  }
  void TearDown() override { facesheets::ReleaseFonts(); }

  // Both scenes composed whole once, so the cached one keeps every face.
  void Warm(TScene& Cached, TScene& Plain) {
    Cached.Meter->SetLevel(0, 20000);
    Plain.Meter->SetLevel(0, 20000);
    Cached.Meter->Meter().UpdateDisplay();
    Plain.Meter->Meter().UpdateDisplay();
    Cached.Compose();
    Plain.Compose();
    ASSERT_TRUE(SamePixels(Cached.Target, Plain.Target)) << FirstDifference(Cached.Target, Plain.Target);
  }
};

TEST_F(QuickFaceCache, EveryChangeShowsAndAStillPanelCopiesItsFaces) {
  struct TCase {
    const char* Name;
    std::function<void(TScene&)> Change;
    bool Shows;  // the change alters the picture
  };
  const TCase Cases[] = {
      {"nothing", [](TScene&) {}, false},
      {"value", [](TScene& S) { S.Wheel->SetValue(300); }, true},
      {"pointer over", [](TScene& S) { S.Wheel->Perform(vcl::CM_MOUSEENTER, 0, 0); }, true},
      {"high visibility", [](TScene& S) { S.Wheel->SetHighVisibility(HV_Always); }, false},
      {"caption", [](TScene& S) { S.Label->SetCaption("Balance"); }, true},
      {"meter level", [](TScene& S) { S.Meter->SetLevel(0, 30000); S.Meter->Meter().UpdateDisplay(); }, true},
      {"background beneath", [](TScene& S) { S.Back->SetBottom(0xFF604020); }, true},
      {"moved", [](TScene& S) { S.Wheel->SetBounds(26, 17, S.Wheel->Width(), S.Wheel->Height()); }, true},
      {"resized", [](TScene& S) { S.Wheel->SetBounds(S.Wheel->Left(), S.Wheel->Top(), 64, 64); }, true},
      {"scaled", [](TScene& S) { S.Wheel->ChangeScale(3, 4); S.Label->ChangeScale(5, 4); }, true},
      // What a stamp of the layers beneath must not be fooled by.
      {"root colour, nobody told", [](TScene& S) { S.Panel.Fill = 0xFF506030; }, true},
      {"root's band, nobody told", [](TScene& S) { S.Panel.Band = 0xFF207020; }, true},
      {"gradient look", [](TScene& S) { S.Shade->Look.Lightness = 0.45f; S.Shade->Invalidate(); }, true},
      {"control without a cache moves under the knob",
       [](TScene& S) { S.Back->SetBounds(30, 30, 40, 30); }, true},
      {"control without a cache hidden", [](TScene& S) { S.Back->SetVisible(false); }, true},
      {"control without a cache shown again", [](TScene& S) { S.Back->SetVisible(true); }, true},
      {"caption sent beneath the gradient", [](TScene& S) { S.Label->SendToBack(); }, true},
      {"kept through a clipped paint",
       [](TScene& S) { S.Wheel->SetValue(40); S.Compose(LeftHalf(S.KnobArea())); }, true},
      {"bitmap written by someone else",
       [](TScene& S) { S.Target.FillRect(TRect{0, 0, PanelW, PanelH / 2}, 0xFF00FF00, 256); }, false},
      {"composed into another bitmap at another place", [](TScene& S) {
         TDIB Other(PanelW + 20, PanelH + 10, 32, true);
         Other.FillRect(TRect{0, 0, PanelW + 20, PanelH + 10}, 0xFFFFFFFF, 256);
         PaintControlTo(S.Panel, Other, 13, 7);
       }, false},
      {"composed into a bitmap of another depth", [](TScene& S) {
         TDIB Other(PanelW, PanelH, 24, true);
         PaintControlTo(S.Panel, Other, 0, 0);
       }, false},
  };
  TScene Cached(true), Plain(false);
  Warm(Cached, Plain);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDIB Before(PanelW, PanelH, 32, true);
    Cached.Target.CopyRect(&Before, 0, 0, TRect{0, 0, PanelW, PanelH});
    C.Change(Cached);
    C.Change(Plain);
    Cached.Compose();
    Plain.Compose();
    EXPECT_TRUE(SamePixels(Cached.Target, Plain.Target)) << FirstDifference(Cached.Target, Plain.Target);
    EXPECT_EQ(!SamePixels(Before, Cached.Target), C.Shows);
    // Nothing changed since: every face comes from its cache.
    const int32_t Paints = Cached.FacePaints();
    const TComposeStats Again = Cached.Compose();
    EXPECT_EQ(Cached.FacePaints(), Paints);
    EXPECT_GT(Again.CachedPixels, 0);
    EXPECT_GT(Again.StampedPixels, 0);
    EXPECT_TRUE(SamePixels(Cached.Target, Plain.Target)) << FirstDifference(Cached.Target, Plain.Target);
  }
}

TEST_F(QuickFaceCache, OverStampedLayersAStillRepaintReadsNothingBeneathItsFaces) {
  TScene Cached(true), Plain(false);
  Cached.Back->SetVisible(false);
  Plain.Back->SetVisible(false);
  Warm(Cached, Plain);
  Cached.Compose();
  const TComposeStats Still = Cached.Compose();
  EXPECT_GT(Still.CachedPixels, 0);
  EXPECT_EQ(Still.StampedPixels, Still.CachedPixels);
  EXPECT_TRUE(Cached.Shade->Cache().LastWasCopy());
  EXPECT_TRUE(SamePixels(Cached.Target, Plain.Target)) << FirstDifference(Cached.Target, Plain.Target);
  // The root's fill changed: every face over it compares again, and still agrees; only the
  // meter, opaque with nothing beneath it, is copied unread.
  Cached.Panel.Fill = Plain.Panel.Fill = 0xFF304020;
  const TComposeStats Changed = Cached.Compose();
  Plain.Compose();
  EXPECT_EQ(Changed.StampedPixels, int64_t{Cached.Meter->Width()} * Cached.Meter->Height());
  EXPECT_TRUE(SamePixels(Cached.Target, Plain.Target)) << FirstDifference(Cached.Target, Plain.Target);
}

TEST_F(QuickFaceCache, AClippedRepaintNeverStandsInForTheWhole) {
  TScene Cached(true), Plain(false);
  Warm(Cached, Plain);
  const TRect Left = LeftHalf(Cached.KnobArea());
  // Unchanged: the clip is served from the kept face.
  int32_t Paints = Cached.FacePaints();
  Cached.Compose(Left);
  EXPECT_EQ(Cached.FacePaints(), Paints);
  EXPECT_TRUE(SamePixels(Cached.Target, Plain.Target)) << FirstDifference(Cached.Target, Plain.Target);
  // Changed, then repainted in the left half only: the right half keeps the old pixels in both.
  Cached.Wheel->SetValue(40);
  Plain.Wheel->SetValue(40);
  Cached.Compose(Left);
  Plain.Compose(Left);
  EXPECT_TRUE(SamePixels(Cached.Target, Plain.Target)) << FirstDifference(Cached.Target, Plain.Target);
  // The whole repaint must paint the right half afresh rather than take the half kept.
  Paints = Cached.Wheel->Paints;
  Cached.Compose();
  Plain.Compose();
  EXPECT_GT(Cached.Wheel->Paints, Paints);
  EXPECT_TRUE(SamePixels(Cached.Target, Plain.Target)) << FirstDifference(Cached.Target, Plain.Target);
  Paints = Cached.Wheel->Paints;
  Cached.Compose();
  EXPECT_EQ(Cached.Wheel->Paints, Paints);
}

TEST_F(QuickFaceCache, AFaceThatInvalidatesItselfWhilePaintingIsPaintedAgain) {
  TScene Cached(true), Plain(false);
  Warm(Cached, Plain);
  Cached.Label->SetCaption("Gain");
  Cached.Label->InvalidateWhilePainting = true;
  Cached.Compose();
  const int32_t Paints = Cached.Label->Paints;
  Cached.Compose();
  EXPECT_GT(Cached.Label->Paints, Paints);
}

TEST_F(QuickFaceCache, AFreedControlLeavesNothingBehind) {
  TScene Cached(true), Plain(false);
  Warm(Cached, Plain);
  ASSERT_FALSE(Cached.Wheel->FaceCache()->KeptArea().IsEmpty());
  delete Cached.Wheel;
  delete Plain.Wheel;
  Cached.Wheel = Plain.Wheel = nullptr;
  Cached.Compose();
  Plain.Compose();
  EXPECT_TRUE(SamePixels(Cached.Target, Plain.Target)) << FirstDifference(Cached.Target, Plain.Target);
  // Taking the option off frees the kept pixels at once.
  ASSERT_NE(Cached.Label->FaceCache(), nullptr);
  Cached.Label->SetPaintOptions(Cached.Label->PaintOptions() & ~poFaceCache);
  EXPECT_EQ(Cached.Label->FaceCache(), nullptr);
}

}  // namespace
