// The scroller's knob and arrows as child buttons: for each layout (orientation, arrows hidden,
// shown, without room, arrows only, disabled) they carry their tags, lie where the track layout
// puts them and show or hide with it; presses on them act in the scroller; the style's end shape and the button style reach them; the
// composed control shows exactly the built-in look's pixels (an arrow held included), with only
// the knob changing while it is hot; the paint event takes over the parts it is given; and a wheel
// step flashes the arrow that steps its way, a flash that fades over the animation timer's ticks
// and shows only on that arrow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "AggRenderer.h"
#include "DIBmp.h"
#include "QuickDispMetrics.h"
#include "QuickAnim.h"
#include "QuickPaintList.h"
#include "QuickScroller.h"

using namespace scroller;
using vcl::TRect;

namespace {

struct TLayoutCase {
  const char* Name;
  TOrientation Orientation;
  int32_t Width, Height;
  TNumBarOptions Options;
  bool Enabled;
  double Position;
  bool ArrowsShown;
  TRect First, Second;  // the arrows
  bool KnobShown;
  TRect Knob;
};

// 121 pixels long with 23-pixel arrows: a 73-pixel track, a 22-pixel knob travelling 53 pixels.
const TLayoutCase LayoutCases[] = {
    {"ArrowsHidden", trHorizontal, 121, 17, DefaultOptions, true, 100, false, {}, {}, true, {99, 0, 121, 17}},
    {"ArrowsShown", trHorizontal, 121, 17, nbSlideKnob, true, 0, true, {0, 0, 23, 17}, {98, 0, 121, 17}, true,
     {23, 0, 45, 17}},
    {"Vertical", trVertical, 17, 121, nbSlideKnob, true, 100, true, {0, 0, 17, 23}, {0, 98, 17, 121}, true,
     {0, 76, 17, 98}},
    {"NoRoomForArrows", trHorizontal, 40, 17, nbSlideKnob, true, 0, false, {}, {}, true, {0, 0, 22, 17}},
    {"ArrowsOnly", trHorizontal, 121, 17, nbSlideKnob | nbArrowsOnly, true, 0, true, {0, 0, 60, 17},
     {61, 0, 121, 17}, false, {}},
    {"Disabled", trHorizontal, 121, 17, nbSlideKnob, false, 0, false, {}, {}, false, {}},
};

class ScrollerParts : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(ScrollerParts, ChildrenFollowTheLayout) {
  const TLayoutCase& C = GetParam();
  TQuickScroller S(nullptr);
  S.SetOrientation(C.Orientation);
  S.SetOptions(C.Options);
  S.SetBounds(0, 0, C.Width, C.Height);
  S.SetRange(0, 100, 0);
  S.SetPosition(C.Position);
  S.SetEnabled(C.Enabled);
  ASSERT_NE(S.Knob(), nullptr);
  EXPECT_EQ(S.Knob()->Parent(), &S);
  EXPECT_STREQ(S.Knob()->ClassName(), "TQuickScrollerHandle");
  EXPECT_EQ(S.Knob()->Tag, -2);
  EXPECT_EQ(S.Knob()->Visible(), C.KnobShown);
  if (C.KnobShown) EXPECT_EQ(S.Knob()->BoundsRect(), C.Knob);
  const int32_t Base = C.Orientation == trHorizontal ? 0 : 2;
  const TRect Arrows[2] = {C.First, C.Second};
  for (int32_t I = 0; I < 2; ++I) {
    TQuickScrollerBtn* A = S.Arrow(I);
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A->Parent(), &S);
    EXPECT_STREQ(A->ClassName(), "TQuickScrollerBtn");
    EXPECT_EQ(A->Tag, Base + I);
    EXPECT_EQ(A->Visible(), C.ArrowsShown) << I;
    if (C.ArrowsShown) EXPECT_EQ(A->BoundsRect(), Arrows[I]) << I;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScrollerParts, ::testing::ValuesIn(LayoutCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ScrollerParts, KnobFollowsTheValueTheSizeAndTheScale) {
  TQuickScroller S(nullptr);
  S.SetOptions(nbSlideKnob);
  S.SetBounds(0, 0, 121, 17);
  S.SetRange(0, 100, 0);
  S.Behaviour().MoveTo(true, 0, 0, 100);
  EXPECT_EQ(S.Knob()->BoundsRect(), (TRect{76, 0, 98, 17}));
  S.SetBounds(0, 0, 40, 17);  // no room for the arrows: the knob travels the whole length
  EXPECT_FALSE(S.Arrow(0)->Visible());
  EXPECT_EQ(S.Knob()->BoundsRect(), (TRect{18, 0, 40, 17}));
  S.SetBounds(0, 0, 121, 17);
  EXPECT_TRUE(S.Arrow(1)->Visible());
  EXPECT_EQ(S.Knob()->BoundsRect(), (TRect{76, 0, 98, 17}));
  S.ScaleBy(2, 1);  // the children are scaled first, then the scroller lays them out afresh
  ASSERT_EQ(S.Width(), 242);
  const TTrackLayout& L = S.Behaviour().Layout();
  EXPECT_EQ(S.Knob()->BoundsRect(), (TRect{L.KnobStart, 0, L.KnobStart + L.KnobLength, 34}));
  EXPECT_EQ(S.Arrow(1)->BoundsRect(), (TRect{242 - L.ArrowLength, 0, 242, 34}));
}

// A press in a child's own coordinates acts where it lies in the scroller: the second arrow steps
// up a line and shows down while held, the knob starts a knob drag and shows pressed unless
// nbNotPressed.
TEST(ScrollerParts, PressesOnTheChildrenReachTheScroller) {
  for (const bool NotPressed : {false, true}) {
    SCOPED_TRACE(NotPressed ? "nbNotPressed" : "pressed look");
    TQuickScroller S(nullptr);
    S.SetOptions(nbSlideKnob | (NotPressed ? nbNotPressed : 0));
    S.SetBounds(0, 0, 121, 17);
    S.SetRange(0, 100, 0);
    S.SetLineSize(3);
    S.SetPosition(50);
    S.Arrow(1)->MouseDown(vcl::mbLeft, 0, 5, 8);
    EXPECT_DOUBLE_EQ(S.Position(), 53);
    EXPECT_TRUE(S.Arrow(1)->Down());
    EXPECT_FALSE(S.Arrow(0)->Down());
    S.Arrow(1)->MouseUp(vcl::mbLeft, 0, 5, 8);
    EXPECT_FALSE(S.Arrow(1)->Down());
    S.Arrow(0)->MouseDown(vcl::mbLeft, 0, 5, 8);
    S.Arrow(0)->MouseUp(vcl::mbLeft, 0, 5, 8);
    EXPECT_DOUBLE_EQ(S.Position(), 50);
    S.Knob()->MouseDown(vcl::mbLeft, 0, 5, 8);
    EXPECT_EQ(S.DragState(), dsKnob);
    EXPECT_EQ(S.Knob()->Down(), !NotPressed);
    S.Knob()->MouseUp(vcl::mbLeft, 0, 5, 8);
    EXPECT_EQ(S.DragState(), dsNone);
    EXPECT_FALSE(S.Knob()->Down());
    EXPECT_NEAR(S.Position(), 50, 100.0 / 53);  // the grab point kept: within a pixel of the track
  }
}

struct TStyleCase {
  TQuickScrollerStyle Style;
  TOrientation Orientation;
  uint8_t BtnStyle, StoredStyle;
  int32_t ShapeCode;
  TQuickBorderStyle Border;
  TFXType FX;
};

TEST(ScrollerParts, StyleShapesAndButtonStyleReachTheChildren) {
  const TStyleCase Cases[] = {
      {ssDefault, trHorizontal, FS_RuzFlat2, FS_RuzFlat2, 0, bsBlack, FX_None},
      {ssArrowEnds, trHorizontal, FS_Transparent, FS_VectorTransparent, 30, bsNone, FX_Color},
      {ssRoundedEnds, trVertical, FS_Sober, FS_Sober, 6, bsMiterSingle, FX_Color},
      {ssSoberOpaque, trHorizontal, FS_Sober, FS_Sober, 0, bsRoomSingle, FX_Color},
      {ssSimple, trHorizontal, FS_SoberGlass, FS_SoberGlass, 0, bsRoomSingle, FX_Color},
  };
  // The outer corners (top left, top right, bottom right, bottom left = 0..3) of each arrow tag.
  const bool Outer[4][4] = {{1, 0, 0, 1}, {0, 1, 1, 0}, {1, 1, 0, 0}, {0, 0, 1, 1}};
  for (const TStyleCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "style " << int(C.Style) << " button style " << int(C.BtnStyle));
    TQuickScroller S(nullptr);
    S.SetOptions(nbSlideKnob);
    S.SetOrientation(C.Orientation);
    S.SetStyle(C.Style);
    S.SetBtnStyle(C.BtnStyle);
    std::vector<TQuickScrollerPart*> Parts{S.Knob(), S.Arrow(0), S.Arrow(1)};
    for (TQuickScrollerPart* P : Parts) {
      EXPECT_EQ(P->Style(), C.StoredStyle);
      EXPECT_EQ(P->ShapeCode(), C.ShapeCode);
      EXPECT_EQ(P->BorderStyle(), C.Border);
      EXPECT_EQ(P->FXType(), C.FX);
      for (int32_t Corner = 0; Corner < 4; ++Corner) {
        const bool Shaped = P->Tag < 0 || Outer[P->Tag][Corner];
        EXPECT_EQ(P->Corner(Corner), Shaped ? C.ShapeCode : 0) << "tag " << P->Tag << " corner " << Corner;
      }
    }
  }
}

// ---- pixels ----------------------------------------------------------------------------------------

dovrender::IRenderer* DOV_RENDERER_CALL NewRenderer() { return dovagg::CreateRenderer(); }

struct TPixelCase {
  TOrientation Orientation;
  int32_t Width, Height;
  TNumBarOptions Options;
  double Position;
  int32_t HoldArrow;  // tag, -1 none
};

class ScrollerPartPixels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { SetDIBRendererFactory(&NewRenderer); }

  static std::vector<uint32_t> Pixels(TDIB& D) {
    std::vector<uint32_t> P(static_cast<size_t>(D.Width()) * D.Height());
    for (int32_t Y = 0; Y < D.Height(); ++Y)
      std::memcpy(&P[static_cast<size_t>(Y) * D.Width()], D.GetBits() + static_cast<intptr_t>(Y) * D.WidthBytes(),
                  4 * static_cast<size_t>(D.Width()));
    return P;
  }

  // The control composed with its children.
  static std::vector<uint32_t> Composed(TQuickScroller& S) {
    TDIB D(S.Width(), S.Height(), 32, true);
    D.FillRect(TRect{0, 0, S.Width(), S.Height()}, 0xFF606870, 256);
    PaintControlTo(S, D, 0, 0);
    return Pixels(D);
  }

  // The built-in look of the same behaviour in one piece.
  static std::vector<uint32_t> BuiltIn(TQuickScroller& S, uint32_t Skip = 0) {
    TDIB D(S.Width(), S.Height(), 32, true);
    D.FillRect(TRect{0, 0, S.Width(), S.Height()}, 0xFF606870, 256);
    TScrollerLook Look;
    Look.Style = S.Style();
    Look.Color = S.ScrollColor();
    Look.FontColor = S.QuickFont().Color();
    static const TDispMetrics Unscaled;
    PaintScroller(D, S.Behaviour(), Look, Unscaled, Skip);
    return Pixels(D);
  }
};

TEST_F(ScrollerPartPixels, ChildrenPaintTheBuiltInLook) {
  const TPixelCase Cases[] = {
      {trHorizontal, 121, 17, nbSlideKnob, 40, -1},
      {trHorizontal, 121, 17, nbSlideKnob, 0, 1},
      {trVertical, 17, 121, nbSlideKnob, 70, 2},
      {trHorizontal, 160, 12, DefaultOptions, 100, -1},
  };
  for (const TPixelCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << int(C.Orientation) << " arrow held " << C.HoldArrow);
    TQuickScroller S(nullptr);
    S.SetOrientation(C.Orientation);
    S.SetOptions(C.Options);
    S.SetBounds(0, 0, C.Width, C.Height);
    S.SetRange(0, 100, 0);
    S.SetPosition(C.Position);
    if (C.HoldArrow >= 0) S.Behaviour().PressArrow(C.HoldArrow);
    EXPECT_EQ(Composed(S), BuiltIn(S));
    S.Behaviour().ReleaseArrow();
  }
}

// With the nbPaint_ options the event paints the chosen parts on their own canvas, with their
// tags and the held state; nothing built-in is drawn for them, and the track still shows beneath.
TEST_F(ScrollerPartPixels, PaintEventPaintsTheChosenParts) {
  struct TCall {
    int32_t DrawWhat, State;
    TRect R;
    bool operator==(const TCall&) const = default;
  };
  struct TRecorder {
    void Paint(vcl::TObject*, TDIB&, const TRect& R, int32_t DrawWhat, int32_t State) {
      Calls.push_back(TCall{DrawWhat, State, R});
    }
    std::vector<TCall> Calls;
  } Recorder;
  TQuickScroller S(nullptr);
  S.SetOptions(nbSlideKnob | nbPaint_Handle | nbPaint_Arrows);
  S.SetBounds(0, 0, 121, 17);
  S.SetRange(0, 100, 0);
  S.OnPaintKnob = TOnPaintEvent::Bind<&TRecorder::Paint>(&Recorder);
  S.Behaviour().PressArrow(1);
  const std::vector<uint32_t> Pixels = Composed(S);
  std::sort(Recorder.Calls.begin(), Recorder.Calls.end(),
            [](const TCall& A, const TCall& B) { return A.DrawWhat < B.DrawWhat; });
  const std::vector<TCall> Expected{{-2, 0, {0, 0, 22, 17}}, {0, 0, {0, 0, 23, 17}}, {1, 1, {0, 0, 23, 17}}};
  EXPECT_EQ(Recorder.Calls, Expected);
  EXPECT_EQ(Pixels, BuiltIn(S, ppKnob | ppArrows));
  S.Behaviour().ReleaseArrow();
}

TEST_F(ScrollerPartPixels, HotKnobIsLighterAndOnlyTheKnobChanges) {
  TQuickScroller S(nullptr);
  S.SetOptions(nbSlideKnob);
  S.SetBounds(0, 0, 121, 17);
  S.SetRange(0, 100, 0);
  S.SetPosition(50);
  const std::vector<uint32_t> Cold = Composed(S);
  S.Knob()->SetHover(true);
  ASSERT_TRUE(S.Knob()->Hover());
  const std::vector<uint32_t> Hot = Composed(S);
  const TRect K = S.Knob()->BoundsRect();
  int32_t Changed = 0;
  for (int32_t Y = 0; Y < S.Height(); ++Y)
    for (int32_t X = 0; X < S.Width(); ++X) {
      const size_t I = static_cast<size_t>(Y) * S.Width() + X;
      const bool InKnob = X >= K.Left && X < K.Right && Y >= K.Top && Y < K.Bottom;
      if (!InKnob) EXPECT_EQ(Hot[I], Cold[I]) << X << "," << Y;
      if (Hot[I] != Cold[I]) ++Changed;
      // Lighter: no channel darker.
      for (int Shift = 0; Shift < 24; Shift += 8)
        EXPECT_GE(Hot[I] >> Shift & 0xFF, Cold[I] >> Shift & 0xFF) << X << "," << Y;
    }
  EXPECT_GT(Changed, (K.Right - K.Left) * (K.Bottom - K.Top) / 2);  // the knob's face, not a stray pixel
  S.Knob()->SetHover(false);
  EXPECT_EQ(Composed(S), Cold);
}

// ---- the wheel's arrow flash -------------------------------------------------------------------

// A shared animation timer ticked by hand: 10 ms intervals, every registered step once per Tick.
struct THandTimer {
  FcAnimTimer Object;
  std::vector<std::pair<FcAnimProc, void*>> Registered;
  bool Has(void* Target) const {
    return std::any_of(Registered.begin(), Registered.end(), [&](const auto& E) { return E.second == Target; });
  }
  void Tick() {
    const auto Now = Registered;  // a step may unregister itself
    for (const auto& E : Now)
      if (std::find(Registered.begin(), Registered.end(), E) != Registered.end()) E.first(E.second);
  }
};
THandTimer* HandTimer = nullptr;

int32_t FC_API OneTickDue(FcAnimTimer*) { return 1; }
int32_t FC_API TenMs(FcAnimTimer*) { return 10; }
void FC_API KeepInterval(FcAnimTimer*, int32_t) {}
int32_t FC_API NoPump(FcAnimTimer*) { return 0; }
void FC_API NoRelease(FcAnimTimer*) {}
int32_t FC_API RegisterStep(FcAnimTimer*, FcAnimProc P, void* Target) {
  auto& R = HandTimer->Registered;
  if (std::find(R.begin(), R.end(), std::make_pair(P, Target)) != R.end()) return 2;
  R.emplace_back(P, Target);
  return 1;
}
int32_t FC_API UnregisterStep(FcAnimTimer*, FcAnimProc P, void* Target) {
  return std::erase(HandTimer->Registered, std::make_pair(P, Target)) != 0;
}
int32_t FC_API UnregisterTarget(FcAnimTimer*, void* Target) {
  return std::erase_if(HandTimer->Registered, [&](const auto& E) { return E.second == Target; }) != 0;
}
int32_t FC_API CountSteps(FcAnimTimer*) { return static_cast<int32_t>(HandTimer->Registered.size()); }
const FcAnimTimerOps HandOps = {OneTickDue, TenMs,           KeepInterval,     NoPump,    NoRelease,
                                RegisterStep, UnregisterStep, UnregisterTarget, CountSteps};
FcAnimTimer* FC_API AcquireHandTimer() { return &HandTimer->Object; }

class ScrollerWheelFlash : public ScrollerPartPixels {
 protected:
  void SetUp() override {
    Timer.Object.Ops = &HandOps;
    HandTimer = &Timer;
    SetAnimTimerSource(&AcquireHandTimer);
  }
  void TearDown() override {
    SetAnimTimerSource(nullptr);
    HandTimer = nullptr;
    SetAnimationLevel(2);
  }
  // A 121 x 17 (or 17 x 121) scroller over 0..100 at 50, line size 1.
  static void SetUpScroller(TQuickScroller& S, TOrientation Orientation, TNumBarOptions Options) {
    S.SetOrientation(Orientation);
    S.SetOptions(Options);
    S.SetBounds(0, 0, Orientation == trHorizontal ? 121 : 17, Orientation == trHorizontal ? 17 : 121);
    S.SetRange(0, 100, 0);
    S.SetPosition(50);
  }
  static void Wheel(TQuickScroller& S, int32_t Delta, uint32_t Shift) {
    S.Perform(vcl::CM_MOUSEWHEEL, (Shift & 0xFFFF) | static_cast<uint32_t>(Delta & 0xFFFF) << 16, 0);
  }
  THandTimer Timer;
};

struct TFlashCase {
  const char* Name;
  TOrientation Orientation;
  TNumBarOptions Options;
  int32_t Delta;
  uint32_t Shift;
  int32_t Flashed;  // arrow index, -1 none
  double LineSize = 1;
};

// The flashed arrow is the one whose own press moves the position the way the wheel step did; it
// starts at full, keeps 1 % after 650 ms (65 ticks of 10 ms) and fades to nothing, after which
// its timer step is gone. The other arrow never flashes.
TEST_F(ScrollerWheelFlash, AStepFlashesTheArrowOfItsDirectionAndTheFlashFades) {
  const TFlashCase Cases[] = {
      {"AwayLowers", trHorizontal, nbSlideKnob, 120, 0, 0},
      {"TowardsRaises", trHorizontal, nbSlideKnob, -120, 0, 1},
      {"ReverseBitTurnsItRound", trHorizontal, nbSlideKnob, 120, ssWheelReverse, 1},
      {"ReversedArrowsSwapRoles", trHorizontal, nbSlideKnob | nbReversed, 120, 0, 1},
      {"VerticalBottomArrow", trVertical, nbSlideKnob, -120, 0, 1},
      {"LargeLineStepsOnce", trVertical, nbSlideKnob, 120, 0, 0, 10},
      {"ArrowsHidden", trHorizontal, DefaultOptions, 120, 0, -1},
  };
  for (const TFlashCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TQuickScroller S(nullptr);
    SetUpScroller(S, C.Orientation, C.Options);
    S.SetLineSize(C.LineSize);
    const double Before = S.Position();
    Wheel(S, C.Delta, C.Shift);
    const double Moved = S.Position() - Before;
    ASSERT_NE(Moved, 0);
    if (C.Flashed < 0) {
      EXPECT_EQ(S.Arrow(0)->ArrowFlash(), 0);
      EXPECT_EQ(S.Arrow(1)->ArrowFlash(), 0);
      EXPECT_TRUE(Timer.Registered.empty());
      continue;
    }
    TQuickScrollerBtn* Lit = S.Arrow(C.Flashed);
    TQuickScrollerBtn* Other = S.Arrow(1 - C.Flashed);
    EXPECT_EQ(Lit->ArrowFlash(), 1.0f);
    EXPECT_EQ(Lit->HotLevel(), 1.0f);
    EXPECT_EQ(Other->ArrowFlash(), 0);
    EXPECT_TRUE(Timer.Has(Lit));
    EXPECT_FALSE(Timer.Has(Other));
    float Last = Lit->ArrowFlash();
    int32_t Ticks = 0;
    while (Timer.Has(Lit) && Ticks < 1000) {
      Timer.Tick();
      ++Ticks;
      EXPECT_LT(Lit->ArrowFlash(), Last);
      Last = Lit->ArrowFlash();
      if (Ticks == 65) EXPECT_NEAR(Lit->ArrowFlash(), 0.01, 0.0005);
      EXPECT_EQ(Other->ArrowFlash(), 0);
    }
    EXPECT_EQ(Lit->ArrowFlash(), 0);
    EXPECT_EQ(Lit->HotLevel(), 0);
    EXPECT_GT(Ticks, 65);
    EXPECT_FALSE(Timer.Has(Lit));
    // That arrow's own press steps the same way.
    const double Here = S.Position();
    S.Behaviour().PressArrow(static_cast<int32_t>(Lit->Tag));
    S.Behaviour().ReleaseArrow();
    EXPECT_GT((S.Position() - Here) * Moved, 0);
  }
}

TEST_F(ScrollerWheelFlash, NothingFlashesWithAnimationsOff) {
  SetAnimationLevel(0);
  TQuickScroller S(nullptr);
  SetUpScroller(S, trHorizontal, nbSlideKnob);
  Wheel(S, 120, 0);
  EXPECT_DOUBLE_EQ(S.Position(), 47);  // the step itself still happens
  EXPECT_EQ(S.Arrow(0)->ArrowFlash(), 0);
  EXPECT_TRUE(Timer.Registered.empty());
}

// While it flashes, the arrow paints its head in the hot look; everything else, the other arrow
// included, is what the scroller at rest shows at the same position.
TEST_F(ScrollerWheelFlash, TheFlashingArrowPaintsDifferentlyFromAResting) {
  for (const uint8_t BtnStyle : {uint8_t{FS_RuzFlat2}, uint8_t{FS_Sober}}) {
    SCOPED_TRACE(testing::Message() << "button style " << int(BtnStyle));
    TQuickScroller S(nullptr);
    SetUpScroller(S, trHorizontal, nbSlideKnob);
    S.SetBtnStyle(BtnStyle);
    Wheel(S, -120, 0);
    const std::vector<uint32_t> Flashing = Composed(S);
    while (!Timer.Registered.empty()) Timer.Tick();
    const std::vector<uint32_t> Resting = Composed(S);
    const TRect A = S.Arrow(1)->BoundsRect();
    int32_t Changed = 0;
    for (int32_t Y = 0; Y < S.Height(); ++Y)
      for (int32_t X = 0; X < S.Width(); ++X) {
        const size_t I = static_cast<size_t>(Y) * S.Width() + X;
        const bool InArrow = X >= A.Left && X < A.Right && Y >= A.Top && Y < A.Bottom;
        if (!InArrow) EXPECT_EQ(Flashing[I], Resting[I]) << X << "," << Y;
        if (Flashing[I] != Resting[I]) ++Changed;
      }
    EXPECT_GT(Changed, 10);  // the head, not a stray pixel
  }
}

}  // namespace
