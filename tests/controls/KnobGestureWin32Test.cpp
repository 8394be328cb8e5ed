// Gesture messages sent to the editor's panel, a real window under Wine, reach the volume knob under
// the fingers: zoom and rotate move its value as the knob's own gesture handling does, a two-finger
// tap resets it, a gesture begun on the knob stays with it when the fingers move off, the other
// control gets only what lands on it, and each record the knob handled is freed once. Wine never
// sends gesture messages, so the records come from a reader the test installs.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "CommonQuickControlsWheels.h"
#include "WPControl.h"

using vcl::TPoint;
using vcl::TRect;

namespace {

constexpr TRect KnobBounds{32, 24, 32 + 56, 24 + 56};
constexpr TRect OtherBounds{96, 24, 96 + 40, 24 + 56};

// Records keyed by the message's LParam, and how often each was freed.
class TScriptedGestures final : public vcl::TGestureReader {
 public:
  TScriptedGestures() { vcl::SetGestureReader(this); }
  ~TScriptedGestures() override { vcl::SetGestureReader(nullptr); }
  intptr_t Add(uint32_t Id, uint32_t Flags, TPoint Screen, uint64_t Arguments) {
    const intptr_t Handle = Next++;
    Records[Handle] = vcl::TGestureEventInfo{Id, Flags, Screen, Arguments};
    return Handle;
  }
  bool Read(intptr_t Handle, vcl::TGestureEventInfo& Info) override {
    const auto It = Records.find(Handle);
    if (It == Records.end()) return false;
    Info = It->second;
    return true;
  }
  void Close(intptr_t Handle) override { ++Closed[Handle]; }
  std::map<intptr_t, vcl::TGestureEventInfo> Records;
  std::map<intptr_t, int> Closed;
  intptr_t Next = 0x4000;
};

// A windowless control beside the knob that records the gestures offered to it.
class TOtherControl : public TQuickGraphicControl {
 public:
  using TQuickGraphicControl::TQuickGraphicControl;
  bool DoGesture(const vcl::TGestureEventInfo& Info) override {
    Offered.push_back(Info.GestureId);
    return TQuickGraphicControl::DoGesture(Info);
  }
  std::vector<uint32_t> Offered;
};

// The rotation argument of the system's record: the angle in radians in 16 bits over -2pi..2pi.
uint64_t RotateArgument(double Radians) {
  constexpr double Pi = 3.14159265358979323846;
  return static_cast<uint64_t>(std::lround((Radians + 2 * Pi) / (4 * Pi) * 65535));
}

class KnobGesture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A hidden host window: the panel's window is real, nothing needs to reach the screen.
    Host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 300, 300, 160, 104, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(Host, nullptr);
    Panel = std::make_unique<TWPControlForm>(nullptr);
    Panel->SetBounds(0, 0, 160, 104);
    Knob = new TVectorWheel(nullptr);
    Knob->SetBoundsRect(KnobBounds);
    Knob->SetMax(320);
    Knob->SetMoveSpeed(10);
    Knob->SetOptions(knob::wwAutoSize | knob::wwPause);
    Knob->SetDefaultValue(256);
    Knob->SetValue(100);  // the pause at 256 is far away
    Knob->SetParent(Panel.get());
    Other = new TOtherControl(nullptr);
    Other->SetBoundsRect(OtherBounds);
    Other->SetParent(Panel.get());
    Panel->SetParentWindow(Host);
    Panel->HandleNeeded();
    ASSERT_NE(Panel->WindowHandle(), nullptr);
  }
  void TearDown() override {
    Panel.reset();
    DestroyWindow(Host);
  }

  // A point of the panel's client area on the screen.
  TPoint Screen(int32_t X, int32_t Y) const {
    POINT P{X, Y};
    ClientToScreen(static_cast<HWND>(Panel->WindowHandle()), &P);
    return TPoint{P.x, P.y};
  }
  TPoint OverKnob() const { return Screen(KnobBounds.Left + 28, KnobBounds.Top + 28); }
  TPoint OverOther() const { return Screen(OtherBounds.Left + 20, OtherBounds.Top + 28); }

  intptr_t Send(uint32_t Id, uint32_t Flags, TPoint At, uint64_t Arguments = 0) {
    const intptr_t Handle = Gestures.Add(Id, Flags, At, Arguments);
    SendMessageW(static_cast<HWND>(Panel->WindowHandle()), vcl::kGestureMessage, Id, Handle);
    return Handle;
  }

  TScriptedGestures Gestures;
  HWND Host = nullptr;
  std::unique_ptr<TWPControlForm> Panel;
  TVectorWheel* Knob = nullptr;
  TOtherControl* Other = nullptr;
};

TEST_F(KnobGesture, ZoomRotateAndTapOverTheKnobMoveItsValue) {
  // Fingers 32 pixels further apart: 16 pixels of drag, 10 values up.
  Send(vcl::gidZoom, vcl::gfBegin, OverKnob(), 100);
  EXPECT_TRUE(Knob->Pressed());
  Send(vcl::gidZoom, 0, OverKnob(), 132);
  EXPECT_EQ(Knob->Value(), 110);
  Send(vcl::gidZoom, vcl::gfEnd, OverKnob(), 132);
  EXPECT_FALSE(Knob->Pressed());
  // A quarter radian clockwise: 16 pixels again.
  Send(vcl::gidRotate, vcl::gfBegin, OverKnob(), RotateArgument(0));
  Send(vcl::gidRotate, 0, OverKnob(), RotateArgument(-0.25));
  Send(vcl::gidRotate, vcl::gfEnd, OverKnob(), RotateArgument(-0.25));
  EXPECT_EQ(Knob->Value(), 120);
  Send(vcl::gidTwoFingerTap, 0, OverKnob(), 40);
  EXPECT_EQ(Knob->Value(), 256);
  EXPECT_TRUE(Other->Offered.empty());
  ASSERT_EQ(Gestures.Closed.size(), Gestures.Records.size()) << "every record was handled";
  for (const auto& [Handle, Frees] : Gestures.Closed) EXPECT_EQ(Frees, 1) << Handle;
}

TEST_F(KnobGesture, AGestureBegunOnTheKnobStaysWithIt) {
  Send(vcl::gidZoom, vcl::gfBegin, OverKnob(), 100);
  Send(vcl::gidZoom, 0, OverOther(), 132);  // the fingers moved over the other control
  Send(vcl::gidZoom, vcl::gfEnd, Screen(150, 100), 132);
  EXPECT_EQ(Knob->Value(), 110);
  EXPECT_FALSE(Knob->Pressed());
  EXPECT_TRUE(Other->Offered.empty());
  // Begun over the other control: the knob stays where it was and the record is left to the
  // window system.
  const intptr_t Handle = Send(vcl::gidZoom, vcl::gfBegin, OverOther(), 100);
  Send(vcl::gidZoom, 0, OverKnob(), 164);
  Send(vcl::gidTwoFingerTap, 0, OverOther(), 40);
  EXPECT_EQ(Knob->Value(), 110);
  EXPECT_FALSE(Knob->Pressed());
  EXPECT_EQ(Other->Offered, (std::vector<uint32_t>{vcl::gidZoom, vcl::gidZoom, vcl::gidTwoFingerTap}));
  EXPECT_EQ(Gestures.Closed.count(Handle), 0u);
}

}  // namespace
