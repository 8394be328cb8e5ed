// The knob control classes without windows: a TVectorWheel on a fake paint host. The value
// setters with and without OnChange, resets and their events, what a one-step change repaints
// (counted through the paint list), input forwarded to the behaviour with the selector's fields
// following it, the round hit test, and a pressed wheel destroyed without any event.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CommonQuickControlsWheels.h"
#include "KnobFakes.h"

using vcl::TRect;

namespace {

// A paint host that records what its window is asked to repaint.
class TFakeHostPanel : public TQuickCustomControl {
 public:
  TFakeHostPanel() : TQuickCustomControl(nullptr) {
    SetBounds(0, 0, 200, 120);
    SetPaintHost(this, true);
  }
  void InvalidateWindowArea(const TQuickRegion& Area) override {
    for (const TRect& R : Area.Rects()) Invalid.push_back(R);
  }
  std::vector<TRect> Invalid;
};

// Records the wheel's events in order.
struct TEventLog {
  void Change(vcl::TObject*) { Log.push_back("change"); }
  void Release(vcl::TObject*) { Log.push_back("release"); }
  void Up(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int32_t, int32_t) { Log.push_back("mouseup"); }
  void Attach(TCustomWheel& W) {
    W.OnChange = vcl::TNotifyEvent::Bind<&TEventLog::Change>(this);
    W.OnRelease = vcl::TNotifyEvent::Bind<&TEventLog::Release>(this);
    W.OnMouseUp = vcl::TMouseEvent::Bind<&TEventLog::Up>(this);
  }
  std::vector<std::string> Log;
};

using TLog = std::vector<std::string>;

// No shared animation timer: the highlight and smoothing jump instead of running on a module's
// timer, so the tests see no timing.
FcAnimTimer* FC_API AcquireNoTimer() { return nullptr; }
struct TNoAnimTimer : ::testing::Environment {
  void SetUp() override { SetAnimTimerSource(&AcquireNoTimer); }
  void TearDown() override { SetAnimTimerSource(nullptr); }
};
const auto* const NoAnimTimer = ::testing::AddGlobalTestEnvironment(new TNoAnimTimer);

// The system pointer is where the press happens.
void PressPointAt(knobtest::TPointerScope& Pointer, vcl::TControl& Control, int32_t X, int32_t Y) {
  const vcl::TPoint P = Control.ClientToScreen(vcl::TPoint{X, Y});
  Pointer.Pointer.Now = {P.X, P.Y};
}

// The editor's volume knob: 0..320 at 256 with its default as the only pause, 56 x 56 at (40, 30).
TVectorWheel* MakeVolWheel(TFakeHostPanel& Panel) {
  auto* W = new TVectorWheel(nullptr);
  W->SetBounds(40, 30, 56, 56);
  W->SetMax(320);
  W->SetMoveSpeed(10);
  W->SetOptions(knob::wwAutoSize | knob::wwPause);
  W->SetDefaultValue(256);
  W->SetValue(256);
  W->SetParent(&Panel);
  return W;
}

TEST(KnobControls, ValueSettersRaiseOnChangeOnlyWhenAskedAndChanged) {
  const struct {
    const char* Name;
    int32_t V;
    bool Notify;
    int32_t Want;
    TLog Events;
  } Cases[] = {
      {"property", 100, false, 100, {}},
      {"notifying set", 100, true, 100, {"change"}},
      {"clamped to Max", 500, true, 320, {"change"}},
      {"clamped to Min", -5, true, 0, {"change"}},
      {"unchanged", 256, true, 256, {}},
  };
  for (const auto& C : Cases) {
    TFakeHostPanel Panel;
    TVectorWheel* W = MakeVolWheel(Panel);
    TEventLog Events;
    Events.Attach(*W);
    if (C.Notify) W->SetValueEx(C.V, true);
    else W->SetValue(C.V);
    EXPECT_EQ(W->Value(), C.Want) << C.Name;
    EXPECT_EQ(W->Behaviour().Value(), C.Want) << C.Name;
    EXPECT_EQ(Events.Log, C.Events) << C.Name;
  }
}

TEST(KnobControls, ResetToDefaultRaisesOnRelease) {
  const struct {
    const char* Name;
    int32_t Default, Start, Want;
    TLog Events;
  } Cases[] = {
      {"away from the default", 256, 100, 256, {"change", "release"}},
      {"at the default", 256, 256, 256, {"release"}},
      {"no default", knob::NoValue, 100, 100, {}},
  };
  for (const auto& C : Cases) {
    TFakeHostPanel Panel;
    TVectorWheel* W = MakeVolWheel(Panel);
    W->SetDefaultValue(C.Default);
    W->SetValue(C.Start);
    TEventLog Events;
    Events.Attach(*W);
    W->ResetToDefault();
    EXPECT_EQ(W->Value(), C.Want) << C.Name;
    EXPECT_EQ(Events.Log, C.Events) << C.Name;
  }
}

TEST(KnobControls, OneStepRepaintsOnlyTheOutsideRectangle) {
  TFakeHostPanel Panel;
  TVectorWheel* W = MakeVolWheel(Panel);
  const TRect Outside = W->GetRect_Outside();
  // The pause mark of the default lies beyond the control: the measured extent grows by it.
  W->SetDefaultValue(knob::NoValue);
  W->SetPauses({});
  const TRect Plain = W->GetRect_Outside();
  EXPECT_LT(Outside.Left, Plain.Left);
  EXPECT_GT(Outside.Bottom, Plain.Bottom);
  W->SetDefaultValue(256);
  EXPECT_EQ(W->GetRect_Outside(), Outside);
  RebuildPaintList(Panel);
  Panel.Invalid.clear();
  W->SetValueEx(257, true);
  ASSERT_EQ(Panel.Invalid.size(), 1u);
  EXPECT_EQ(Panel.Invalid[0], vcl::OffsetRect(Outside, W->Left(), W->Top()));
  Panel.Invalid.clear();
  W->SetValueEx(257, true);  // no change, no repaint
  EXPECT_TRUE(Panel.Invalid.empty());
}

TEST(KnobControls, InputReachesTheBehaviourAndTheFieldsFollow) {
  knobtest::TPointerScope Pointer;
  TFakeHostPanel Panel;
  TVectorWheel* W = MakeVolWheel(Panel);
  W->SetDefaultValue(knob::NoValue);  // no pause: 0.625 values per pixel
  W->SetValue(100);
  TEventLog Events;
  Events.Attach(*W);
  PressPointAt(Pointer, *W, 20, 20);
  W->MouseDown(vcl::mbLeft, vcl::ssLeft, 20, 20);
  EXPECT_TRUE(W->Pressed());
  EXPECT_TRUE(Pointer.Pointer.Hidden);
  for (int I = 0; I < 4; ++I) {
    Pointer.Pointer.Now.Y -= 10;
    W->MouseMove(vcl::ssLeft, 20, 20);
  }
  EXPECT_EQ(W->Value(), 125);
  W->MouseUp(vcl::mbLeft, 0, 20, 20);
  EXPECT_FALSE(W->Pressed());
  EXPECT_FALSE(Pointer.Pointer.Hidden);
  const TLog Drag(Events.Log);
  ASSERT_GE(Drag.size(), 3u);
  EXPECT_EQ(Drag.back(), "mouseup");
  EXPECT_EQ(Drag[Drag.size() - 2], "release");
  EXPECT_EQ(std::count(Drag.begin(), Drag.end(), "change"), 4);  // one per moved step of 6.25
  Events.Log.clear();
  EXPECT_TRUE(W->DoMouseWheel(0, 120, {}));
  EXPECT_EQ(W->Value(), 130);  // one notch: 8 * 10 / 16
  EXPECT_EQ(Events.Log, (TLog{"change", "release"}));
}

TEST(KnobControls, PreciseHitTestFollowsTheRoundShape) {
  TFakeHostPanel Panel;
  TVectorWheel* W = MakeVolWheel(Panel);
  W->SetHotSideX(3);
  W->SetHotSideY(3);
  const struct {
    int32_t X, Y;
    bool Precise, Hit;
  } Cases[] = {
      {27, 27, true, true}, {2, 2, true, false}, {2, 2, false, true}, {27, 0, true, true}, {54, 54, true, false},
  };
  for (const auto& C : Cases) {
    W->PreciseHitTest = C.Precise;
    EXPECT_EQ(W->Perform(vcl::CM_HITTEST, 0, vcl::PointToLParam(C.X, C.Y)) != 0, C.Hit) << C.X << "," << C.Y;
  }
  EXPECT_EQ(W->GetClientRect(), (TRect{-3, -3, 59, 59}));
}

TEST(KnobControls, DestroyingAPressedWheelRaisesNoEvents) {
  knobtest::TPointerScope Pointer;
  TFakeHostPanel Panel;
  TVectorWheel* W = MakeVolWheel(Panel);
  TEventLog Events;
  Events.Attach(*W);
  PressPointAt(Pointer, *W, 20, 20);
  W->Perform(vcl::wm::LButtonDown, 0x0001, vcl::PointToLParam(20, 20));  // takes the capture too
  Pointer.Pointer.Now.Y -= 60;
  W->MouseMove(vcl::ssLeft, 20, 20);
  ASSERT_TRUE(W->Pressed());
  ASSERT_EQ(W->DragState(), 1);
  Events.Log.clear();
  delete W;
  EXPECT_TRUE(Events.Log.empty());
  EXPECT_EQ(RelocationOwner(), nullptr);
  EXPECT_FALSE(Pointer.Pointer.Hidden);
  EXPECT_EQ(vcl::GetCaptureControl(), nullptr);
}

TEST(KnobControls, HotSidesWidenTheHotRectangleAndScaleWithIt) {
  TFakeHostPanel Panel;
  TVectorWheel* W = MakeVolWheel(Panel);
  W->SetHotSideX(3);
  W->SetHotSideY(5);
  EXPECT_EQ(W->HotRect(), (TRect{-3, -5, 59, 61}));
  EXPECT_EQ(W->GetClientRect(), W->HotRect());
  W->SetBounds(W->Left(), W->Top(), 40, 40);  // a new size keeps the sides
  EXPECT_EQ(W->HotRect(), (TRect{-3, -5, 43, 45}));
  W->ChangeScale(2, 1);
  EXPECT_EQ(W->HotSideX(), 6);
  EXPECT_EQ(W->HotSideY(), 10);
  EXPECT_EQ(W->HotRect(), (TRect{-6, -10, 86, 90}));
}

TEST(KnobControls, ScalingKeepsTheWidthsParity) {
  const struct {
    int32_t Size, M, D, Want;
  } Cases[] = {
      {29, 3, 2, 45},  // 44 would be even: one more
      {29, 5, 4, 37},  // 36 would be even
      {57, 5, 4, 71},  // odd already
      {56, 3, 2, 84},  // even stays even
      {56, 5, 4, 70},
  };
  for (const auto& C : Cases) {
    TFakeHostPanel Panel;
    auto* W = new TVectorWheel(nullptr);
    W->SetBounds(0, 0, C.Size, C.Size);
    W->SetParent(&Panel);
    W->ChangeScale(C.M, C.D);
    EXPECT_EQ(W->Width(), C.Want) << C.Size << " at " << C.M << "/" << C.D;
    EXPECT_EQ(W->Height(), C.Want) << C.Size << " at " << C.M << "/" << C.D;
  }
}

// Records what the owner's paint events receive.
struct TPaintEvents {
  void Adjust(vcl::TObject* Sender, knob::TParams_VectorWheel& P) {
    Fills.push_back(P.FillColor);
    Measuring.push_back(static_cast<TVectorWheel*>(Sender)->Measuring());
  }
  void Ghost(vcl::TObject*, uint32_t& Color, float& sa, float& ea, float& a) {
    GhostColor = Color;
    GhostEnds = {sa, ea};
    GhostOpacity = a;
  }
  std::vector<uint32_t> Fills;
  std::vector<bool> Measuring;
  uint32_t GhostColor = 0;
  std::vector<float> GhostEnds;
  float GhostOpacity = 0;
};

TEST(KnobControls, PaintEventsReachTheOwnerInTheMeasuringPass) {
  TFakeHostPanel Panel;
  TVectorWheel* W = MakeVolWheel(Panel);
  TPaintEvents Events;
  W->OnAdjustParams = TAdjustParamsEvent::Bind<&TPaintEvents::Adjust>(&Events);
  W->OnGhostVectorCircle = TGhostVectorCircleEvent::Bind<&TPaintEvents::Ghost>(&Events);
  W->SetValue(0);
  W->Remeasure();
  EXPECT_EQ(Events.Fills, (std::vector<uint32_t>{W->Style().FillColor}));
  EXPECT_EQ(Events.Measuring, (std::vector<bool>{true}));
  EXPECT_FALSE(W->Measuring());
  EXPECT_EQ(Events.GhostColor, W->Style().FillColor);
  const float Start = static_cast<float>(W->Style().Angles.Start);  // value 0: the pointer at the start
  EXPECT_EQ(Events.GhostEnds, (std::vector<float>{Start, Start}));
  EXPECT_EQ(Events.GhostOpacity, 0.5f);
}

TEST(KnobControls, RandomizeChoosesEveryStyleFromItsRange) {
  TFakeHostPanel Panel;
  TVectorWheel* W = MakeVolWheel(Panel);
  // The lowest choices, the highest ones, and the Divor rail that only the Divor cap keeps.
  W->RandomizeWith([] { return 0.0; });
  const knob::TVectorWheelStyle& S = W->Style();
  EXPECT_EQ(S.PauseStepStyle, knob::VWPS_InRuler);
  EXPECT_EQ(S.RailStyle, knob::VWR_RulerIn);
  EXPECT_EQ(S.GearStyle, knob::VWG_None);
  EXPECT_EQ(S.CapStyle, knob::VWC_SoftBump);
  EXPECT_EQ(S.PointerStyle, knob::VWP_None);
  EXPECT_EQ(S.VectorOptions & (knob::vwPointerOnCap | knob::vwFillRuler), knob::vwPointerOnCap | knob::vwFillRuler);
  EXPECT_FLOAT_EQ(S.GearSize, 0.9f);
  EXPECT_FLOAT_EQ(S.DentGap, -1);
  EXPECT_EQ(S.FillColor, 0xD9D9F2u);  // hue 0, saturation 0.5, lightness 0.9
  EXPECT_EQ(S.FillPressedColor, 0xFFFFFFu);
  EXPECT_EQ(S.DentCount, 3);
  EXPECT_EQ(W->RulerBigSteps(), 1);
  EXPECT_EQ(W->Ruler().size(), 17u);  // 16 small steps, shaped along the scale

  W->RandomizeWith([] { return 0.9999; });
  EXPECT_EQ(S.PauseStepStyle, knob::VWPS_Ruler);
  EXPECT_EQ(S.RailStyle, knob::VWR_Gauge) << "the Divor rail without the Divor cap";
  EXPECT_EQ(S.CapStyle, knob::VWC_Flat);
  EXPECT_EQ(S.PointerStyle, knob::VWP_LongLineDivor);
  EXPECT_EQ(S.GearTexture, knob::VWGT_BevelledGlossy);
  EXPECT_EQ(S.VectorOptions & (knob::vwPointerOnCap | knob::vwFillRuler), 0u);
  EXPECT_EQ(S.DentCount, 12);
  EXPECT_EQ(W->Ruler().size(), 17u);  // 8 big steps of 2

  W->SetCapColor(0x123456);
  int Draw = 0;  // the rail (second draw) at 10, the cap (fifth) at 21
  W->RandomizeWith([&] { return ++Draw == 2 ? 0.95 : (Draw == 5 ? 0.93 : 0.0); });
  EXPECT_EQ(S.RailStyle, knob::VWR_RulerInDivor);
  EXPECT_EQ(S.CapStyle, knob::VWC_BevelledDivor);
  EXPECT_EQ(W->RailColor(), 0x123456u);
  EXPECT_EQ(W->RailRingColor(), 0x123456u);
}

TEST(KnobControls, GesturesReachTheWheel) {
  using knob::TWheelGestureKind;
  auto G = [](TWheelGestureKind Kind, bool Begin, bool End, double Argument) {
    knob::TWheelGesture Out;
    Out.Kind = Kind;
    Out.Begin = Begin;
    Out.End = End;
    (Kind == TWheelGestureKind::Rotate ? Out.Angle : Out.Distance) = Argument;
    return Out;
  };
  TFakeHostPanel Panel;
  TVectorWheel* W = MakeVolWheel(Panel);
  W->SetValue(100);  // the pause at 256 is far away
  TEventLog Events;
  Events.Attach(*W);
  // Fingers 32 pixels further apart: 16 pixels of drag, 10 values up.
  EXPECT_TRUE(W->DoGesture(G(TWheelGestureKind::Zoom, true, false, 100)));
  EXPECT_TRUE(W->Pressed());
  EXPECT_TRUE(W->DoGesture(G(TWheelGestureKind::Zoom, false, false, 132)));
  EXPECT_EQ(W->Value(), 110);
  EXPECT_TRUE(W->DoGesture(G(TWheelGestureKind::Zoom, false, true, 0)));
  EXPECT_FALSE(W->Pressed());
  EXPECT_EQ(Events.Log, (TLog{"change", "release"}));
  // A quarter radian clockwise: 16 pixels again.
  EXPECT_TRUE(W->DoGesture(G(TWheelGestureKind::Rotate, true, false, 0)));
  EXPECT_TRUE(W->DoGesture(G(TWheelGestureKind::Rotate, false, false, -0.25)));
  EXPECT_TRUE(W->DoGesture(G(TWheelGestureKind::Rotate, false, true, 0)));
  EXPECT_EQ(W->Value(), 120);
  Events.Log.clear();
  EXPECT_TRUE(W->DoGesture(G(TWheelGestureKind::TwoFingerTap, false, false, 0)));
  EXPECT_EQ(W->Value(), 256);
  EXPECT_EQ(Events.Log, (TLog{"change", "release"}));
  EXPECT_FALSE(W->DoGesture(G(TWheelGestureKind::Other, true, false, 0))) << "not the knob's gesture";
}

}  // namespace
