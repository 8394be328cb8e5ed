// The editor's volume knob, a real TVectorWheel in a real quick window, driven by real pointer input
// (xdotool on the X display under Wine) on the editor's panel while a message loop runs, so the shared animation timer of
// the font-cache module ticks as it does in a host: drags up of 40 pixels with the system pointer
// hidden and returned to the press point (one OnChange per value step, one OnRelease), the same
// drag across the knob's pause, fine with Ctrl and past the pause with Shift; a wheel notch, middle
// and Alt-click resets, a mouse double click that is no reset, and the screen showing what
// PaintControlTo paints of the knob.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CommonQuickControlsWheels.h"
#include "DIBmp.h"
#include "ShippedFiles.h"
#include "WPControl.h"
#include "XdoToolWin32.h"
#include "TestRenderer.h"

using vcl::TRect;

namespace {

constexpr int Size = 56;
constexpr TRect KnobBounds{32, 24, 32 + Size, 24 + Size};
constexpr int PanelW = 120, PanelH = 104;

// Values seen by OnChange and the number of releases.
struct TEvents {
  void Change(vcl::TObject* Sender) { Values.push_back(static_cast<TCustomWheel*>(Sender)->Value()); }
  void Release(vcl::TObject*) { ++Releases; }
  std::vector<int32_t> Values;
  int Releases = 0;
};

bool CursorShowing() {
  CURSORINFO Info{};
  Info.cbSize = sizeof(Info);
  GetCursorInfo(&Info);
  return (Info.flags & CURSOR_SHOWING) != 0;
}

class KnobInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (TDIBRendererFactory Factory = vptest::TestRendererFactory()) SetDIBRendererFactory(Factory);
  }

  void SetUp() override {
    ASSERT_NE(DIBRendererFactory(), nullptr) << "no renderer module";
    Host = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 300, 300, PanelW, PanelH, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(Host, nullptr);
    // The editor's panel: the paint root that routes the wheel to the control under the pointer.
    Panel = std::make_unique<TWPControlForm>(nullptr);
    Panel->SetBounds(0, 0, PanelW, PanelH);
    Panel->SetColor(0x302C28);
    // The editor's volume knob and its look.
    Knob = new TVectorWheel(nullptr);
    Knob->SetBoundsRect(KnobBounds);
    Knob->SetMax(320);
    Knob->SetMoveSpeed(10);
    Knob->SetOptions(knob::wwAutoSize | knob::wwPause);
    Knob->SetDefaultValue(256);
    Knob->SetValue(100);
    Knob->SetRailStyle(knob::VWR_FlatGauge);
    Knob->SetCapStyle(knob::VWC_SoftBump2);
    Knob->SetGearStyle(knob::VWG_Dented);
    Knob->SetGearTexture(knob::VWGT_SmoothGlossy);
    Knob->SetPointerStyle(knob::VWP_LongLine);
    Knob->OnChange = vcl::TNotifyEvent::Bind<&TEvents::Change>(&Events);
    Knob->OnRelease = vcl::TNotifyEvent::Bind<&TEvents::Release>(&Events);
    Knob->SetParent(Panel.get());
    Panel->SetParentWindow(Host);
    Panel->SetVisible(true);
    SetForegroundWindow(Host);
    SetFocus(static_cast<HWND>(Panel->WindowHandle()));
    vptest::PumpMessagesFor(300);
    const POINT P = ScreenPointOf(Size / 2, Size / 2);
    Press = P;
    ASSERT_TRUE(vptest::RunXdoTool(vptest::PointerMoveArgs(P.x, P.y))) << "xdotool";
  }

  void TearDown() override {
    Panel.reset();
    DestroyWindow(Host);
    vptest::RunXdoTool("mousemove 5 5");
  }

  POINT ScreenPointOf(int32_t X, int32_t Y) const {
    POINT P{KnobBounds.Left + X, KnobBounds.Top + Y};
    ClientToScreen(static_cast<HWND>(Panel->WindowHandle()), &P);
    return P;
  }

  // Presses on the knob's centre, moves the pointer up by 40 pixels in four steps and releases,
  // with Key (when given) held from before the press to after the release.
  void DragUp40(const char* Key) {
    if (Key) vptest::RunXdoTool(std::string("keydown ") + Key);
    ASSERT_TRUE(vptest::RunXdoTool("mousedown 1"));
    EXPECT_TRUE(Knob->Pressed());
    EXPECT_EQ(Knob->DragState(), 1);
    for (int Step = 0; Step < 4; ++Step) vptest::RunXdoTool("mousemove_relative -- 0 -10");
    EXPECT_FALSE(CursorShowing()) << "hidden while dragging";
    vptest::RunXdoTool("mouseup 1");
    if (Key) vptest::RunXdoTool(std::string("keyup ") + Key);
    EXPECT_FALSE(Knob->Pressed());
    EXPECT_TRUE(CursorShowing()) << "shown again";
    POINT P{};
    GetCursorPos(&P);
    EXPECT_EQ(P.x, Press.x);
    EXPECT_EQ(P.y, Press.y);
    EXPECT_EQ(vcl::GetCaptureControl(), nullptr);
  }

  HWND Host = nullptr;
  std::unique_ptr<TWPControlForm> Panel;
  TVectorWheel* Knob = nullptr;
  TEvents Events;
  POINT Press{};
};

TEST_F(KnobInput, DragUpStepsTheValueAndReleasesOnce) {
  const struct {
    const char* Name;
    const char* Key;  // held during the drag
    int32_t Start;
    std::vector<int32_t> Changes;  // 0.625 values per pixel, 10 pixels per movement
  } Cases[] = {
      {"free travel", nullptr, 100, {106, 112, 119, 125}},
      // 256 is reached after 9.6 pixels and held for 20 more; the last 10.4 pixels move on.
      {"across the pause", nullptr, 250, {256, 262}},
      {"fine with Ctrl", "ctrl", 100, {102, 103, 105, 106}},  // a quarter of the speed
      {"Shift at the press skips the pause", "shift", 250, {256, 262, 269, 275}},
  };
  for (const auto& C : Cases) {
    Knob->SetValue(C.Start);
    Events = TEvents{};
    DragUp40(C.Key);
    EXPECT_EQ(Events.Values, C.Changes) << C.Name;
    EXPECT_EQ(Knob->Value(), C.Changes.back()) << C.Name;
    EXPECT_EQ(Events.Releases, 1) << C.Name;
  }
}

TEST_F(KnobInput, WheelNotchAndResets) {
  vptest::RunXdoTool("click 4");  // one notch up: MoveSpeed 10 moves 5
  EXPECT_EQ(Knob->Value(), 105);
  EXPECT_EQ(Events.Releases, 1);
  // A mouse double click is no reset (only a double tap is): it begins a drag that moves nothing.
  vptest::RunXdoTool("click --repeat 2 --delay 80 1");
  EXPECT_EQ(Knob->Value(), 105);
  EXPECT_EQ(Knob->DragState(), 0);
  vptest::RunXdoTool("click 2");  // middle click: back to the default
  EXPECT_EQ(Knob->Value(), 256);
  EXPECT_EQ(Events.Values.back(), 256);
  EXPECT_EQ(Events.Releases, 2);
  Knob->SetValue(105);
  vptest::RunXdoTool("keydown alt click 1 keyup alt");  // Alt-click: the same
  EXPECT_EQ(Knob->Value(), 256);
  EXPECT_EQ(Events.Releases, 3);
  EXPECT_FALSE(Knob->Pressed());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(KnobInput, ScreenShowsThePaintedKnob) {
  Knob->SetValue(200);
  vptest::RunXdoTool("mousemove 5 5");
  vptest::PumpMessagesFor(300);
  TDIB Want(Size, Size, 32, true);
  PaintControlTo(*Knob, Want, 0, 0);
  TDIB Shot(Size, Size, 32, false);
  const POINT Origin = ScreenPointOf(0, 0);
  HDC Screen = GetDC(nullptr);
  BitBlt(static_cast<HDC>(Shot.DC()), 0, 0, Size, Size, Screen, Origin.x, Origin.y, SRCCOPY);
  ReleaseDC(nullptr, Screen);
  GdiFlush();
  int32_t Worst = 0, KnobPixels = 0;
  for (int32_t Y = 0; Y < Size; ++Y) {
    const uint8_t* A = Shot.ScanLine(Y);
    const uint8_t* B = Want.ScanLine(Y);
    for (int32_t X = 0; X < Size; ++X) {
      for (int32_t C = 0; C < 3; ++C) Worst = std::max(Worst, std::abs(A[4 * X + C] - B[4 * X + C]));
      KnobPixels += std::memcmp(B + 4 * X, Want.ScanLine(0), 3) != 0;  // not the panel's corner colour
    }
  }
  EXPECT_LE(Worst, 2);
  EXPECT_GT(KnobPixels, Size * Size / 2) << "the knob is drawn";
}

}  // namespace
