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

}  // namespace
