// Kept faces in the composition: two identical panels (a knob, a caption and a meter over a
// shaded backdrop), one with the controls' face caches and one without, go through the same
// changes; after each, both are composed and must agree pixel by pixel, and a repaint with nothing
// changed must copy the kept faces instead of painting them. Clipped repaints, a face that
// invalidates itself while painting and a freed control are covered too.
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

class TPanel : public TQuickWinControl {
 public:
  TPanel() : TQuickWinControl(nullptr) {
    SetBounds(0, 0, PanelW, PanelH);
    SetPaintHost(this, true);
  }
  void InvalidateWindowArea(const TQuickRegion&) override {}
};

// What lies beneath the faces: a vertical gradient whose colours a case may change.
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

// One panel; Cached false takes every face cache off.
struct TScene {
  TPanel Panel;
  TBackdrop* Back;
  TCountingWheel* Wheel;
  TCountingLabel* Label;
  TWAVVolumeter* Meter;
  int32_t MeterPaints = 0;
  TDIB Target{PanelW, PanelH, 32, true};

  explicit TScene(bool Cached) {
    Back = new TBackdrop(&Panel);
    Back->SetBounds(0, 0, PanelW, PanelH);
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
};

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
    EXPECT_TRUE(SamePixels(Cached.Target, Plain.Target)) << FirstDifference(Cached.Target, Plain.Target);
  }
}

TEST_F(QuickFaceCache, AClippedRepaintNeverStandsInForTheWhole) {
  TScene Cached(true), Plain(false);
  Warm(Cached, Plain);
  const TRect Knob = vcl::OffsetRect(Cached.Wheel->GetRect_Outside(), Cached.Wheel->Left(), Cached.Wheel->Top());
  const TRect LeftHalf{Knob.Left, Knob.Top, (Knob.Left + Knob.Right) / 2, Knob.Bottom};
  // Unchanged: the clip is served from the kept face.
  int32_t Paints = Cached.FacePaints();
  Cached.Compose(LeftHalf);
  EXPECT_EQ(Cached.FacePaints(), Paints);
  EXPECT_TRUE(SamePixels(Cached.Target, Plain.Target)) << FirstDifference(Cached.Target, Plain.Target);
  // Changed, then repainted in the left half only: the right half keeps the old pixels in both.
  Cached.Wheel->SetValue(40);
  Plain.Wheel->SetValue(40);
  Cached.Compose(LeftHalf);
  Plain.Compose(LeftHalf);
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
