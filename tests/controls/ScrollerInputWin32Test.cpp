// A real TQuickScroller in a real quick window, driven by real pointer input (xdotool on the X
// display under Wine) while a message loop runs: a knob drag of 40 pixels in four steps moves the
// position by the track's scale and raises OnChange for every step and OnRelease once; a press on
// the track beside the knob centres the knob there; a wheel notch moves three lines; a held arrow
// button repeats line steps; the hovered knob lights up.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QuickScroller.h"
#include "WPControl.h"
#include "XdoToolWin32.h"

using vcl::TRect;

namespace {

constexpr TRect ScrollerBounds{20, 30, 220, 47};  // 200 x 17: 178 pixels of knob travel for 0..100
constexpr int PanelW = 240, PanelH = 80;

struct TEvents {
  void Change(vcl::TObject* Sender) { Values.push_back(static_cast<TQuickScroller*>(Sender)->Position()); }
  void Release(vcl::TObject*) { ++Releases; }
  std::vector<double> Values;
  int Releases = 0;
};

class ScrollerInput : public ::testing::Test {
 protected:
  void SetUp() override {
    Host = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 300, 300, PanelW, PanelH, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(Host, nullptr);
    Panel = std::make_unique<TWPControlForm>(nullptr);
    Panel->SetBounds(0, 0, PanelW, PanelH);
    Panel->SetColor(0x302C28);
    Bar = new TQuickScroller(nullptr);
    Bar->SetBoundsRect(ScrollerBounds);
    Bar->SetRange(0, 100, 0);
    Bar->OnChange = vcl::TNotifyEvent::Bind<&TEvents::Change>(&Events);
    Bar->OnRelease = vcl::TNotifyEvent::Bind<&TEvents::Release>(&Events);
    Bar->SetParent(Panel.get());
    Panel->SetParentWindow(Host);
    Panel->SetVisible(true);
    SetForegroundWindow(Host);
    vptest::PumpMessagesFor(300);
  }

  void TearDown() override {
    Panel.reset();
    DestroyWindow(Host);
    vptest::RunXdoTool("mousemove 5 5");
  }

  POINT ScreenPointOf(int32_t X, int32_t Y) const {
    POINT P{ScrollerBounds.Left + X, ScrollerBounds.Top + Y};
    ClientToScreen(static_cast<HWND>(Panel->WindowHandle()), &P);
    return P;
  }

  void MoveTo(int32_t X, int32_t Y) {
    const POINT P = ScreenPointOf(X, Y);
    ASSERT_TRUE(vptest::RunXdoTool(vptest::PointerMoveArgs(P.x, P.y))) << "xdotool";
  }

  HWND Host = nullptr;
  std::unique_ptr<TWPControlForm> Panel;
  TQuickScroller* Bar = nullptr;
  TEvents Events;
};

TEST_F(ScrollerInput, KnobDragMovesThePositionAndReleasesOnce) {
  MoveTo(10, 8);  // on the knob at 0 (its first 22 pixels)
  vptest::RunXdoTool("mousedown 1");
  EXPECT_EQ(Bar->DragState(), scroller::dsKnob);
  for (int Step = 0; Step < 4; ++Step) vptest::RunXdoTool("mousemove_relative -- 10 0");
  vptest::RunXdoTool("mouseup 1");
  EXPECT_EQ(Bar->DragState(), scroller::dsNone);
  ASSERT_EQ(Events.Values.size(), 4u);
  for (size_t I = 0; I < Events.Values.size(); ++I)
    EXPECT_NEAR(Events.Values[I], 10.0 * (I + 1) * 100 / 178, 1e-6) << I;
  EXPECT_EQ(Events.Releases, 1);
  EXPECT_EQ(vcl::GetCaptureControl(), nullptr);
}

TEST_F(ScrollerInput, TrackPressCentresTheKnobAndTheWheelSteps) {
  MoveTo(100, 8);
  vptest::RunXdoTool("click 1");  // the knob's middle under the pointer: pixel 100 - 10 = 90 is value 50
  EXPECT_NEAR(Bar->Position(), 50, 1e-6);
  EXPECT_EQ(Events.Releases, 1);
  vptest::RunXdoTool("click 4");  // one notch up: three lines back
  EXPECT_NEAR(Bar->Position(), 47, 1e-6);
  EXPECT_EQ(Events.Releases, 2);
}

// The knob and arrow child buttons under real input: holding the second arrow presses it, moves
// one line at once and then repeats line by line until the release; hovering the knob lights it.
TEST_F(ScrollerInput, HeldArrowButtonStepsByLinesAndRepeats) {
  Bar->SetOptions(scroller::nbSlideKnob);  // arrows shown: the second one covers x 177..199
  Bar->SetLineSize(2);
  vptest::PumpMessagesFor(100);
  ASSERT_TRUE(Bar->Arrow(1)->Visible());
  MoveTo(188, 8);
  vptest::RunXdoTool("mousedown 1");
  EXPECT_TRUE(Bar->Arrow(1)->Down());
  ASSERT_FALSE(Events.Values.empty());
  EXPECT_DOUBLE_EQ(Events.Values[0], 2);
  vptest::PumpMessagesFor(500);
  vptest::RunXdoTool("mouseup 1");
  EXPECT_FALSE(Bar->Arrow(1)->Down());
  const size_t Held = Events.Values.size();
  EXPECT_GE(Held, 5u);  // 240 ms, then every 30 ms
  for (size_t I = 0; I < Held; ++I) EXPECT_DOUBLE_EQ(Events.Values[I], 2.0 * (I + 1)) << I;
  vptest::PumpMessagesFor(200);
  EXPECT_EQ(Events.Values.size(), Held);
  EXPECT_EQ(Events.Releases, 1);
  EXPECT_EQ(vcl::GetCaptureControl(), nullptr);
}

TEST_F(ScrollerInput, HoveredKnobShowsItsHotLook) {
  auto KnobPixels = [&] {
    TDIB D(Bar->Width(), Bar->Height(), 32, true);
    PaintControlTo(*Bar, D, 0, 0);
    const vcl::TRect K = Bar->Knob()->BoundsRect();
    std::vector<uint32_t> P;
    for (int32_t Y = K.Top; Y < K.Bottom; ++Y)
      for (int32_t X = K.Left; X < K.Right; ++X)
        P.push_back(reinterpret_cast<const uint32_t*>(D.GetBits() + static_cast<intptr_t>(Y) * D.WidthBytes())[X]);
    return P;
  };
  MoveTo(100, 8);  // on the track
  const std::vector<uint32_t> Cold = KnobPixels();
  EXPECT_FALSE(Bar->Knob()->Hover());
  MoveTo(10, 8);  // on the knob
  EXPECT_TRUE(Bar->Knob()->Hover());
  EXPECT_NE(KnobPixels(), Cold);
  MoveTo(100, 8);
  EXPECT_FALSE(Bar->Knob()->Hover());
  EXPECT_EQ(KnobPixels(), Cold);
  EXPECT_TRUE(Events.Values.empty());
}

}  // namespace
