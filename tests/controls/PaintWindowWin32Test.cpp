// The benchmark's panel in a real window under Wine: what reaches the screen equals PaintControlTo
// of the root and the reviewed reference picture, and invalidating one control repaints only its
// visible part, with the new face on screen.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "PaintTestTree.h"
#include "QuickControlsWin32.h"
#include "ShippedFiles.h"
#include "TestPaths.h"

using vcl::TRect;

namespace {

constexpr int32_t W = 454, H = 296;
// The screen is shared with tests that show windows without holding the display (the editor
// services test keeps topmost hosts near the top left corner). Under Wine a window another process
// maps later lies above this one on the X screen although the system's z-order still has this one
// on top, so nothing here can tell; the panel sits in a corner of the screen no other test uses.
constexpr int32_t PanelLeft = 1100, PanelTop = 850;

// The panel's root paints into its window and invalidates through it.
class TWindowPanel : public TPanelScene {
 public:
  HWND Handle = nullptr;
  TComposeStats LastPaint;
  TWindowPanel();
  ~TWindowPanel() { DestroyWindow(Handle); }
};

LRESULT CALLBACK PanelProc(HWND Handle, UINT Msg, WPARAM W, LPARAM L) {
  auto* Panel = reinterpret_cast<TWindowPanel*>(GetWindowLongPtrW(Handle, GWLP_USERDATA));
  if (Msg == WM_PAINT && Panel) {
    Panel->LastPaint = {};
    PaintQuickWindowToDC(Panel->Tree.Root(), Handle, &Panel->LastPaint);
    return 0;
  }
  if (Msg == WM_ERASEBKGND) return 1;
  return DefWindowProcW(Handle, Msg, W, L);
}

TWindowPanel::TWindowPanel() {
  static const bool Registered = [] {
    WNDCLASSW Class{};
    Class.lpfnWndProc = PanelProc;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = L"VpPaintPanelTest";
    return RegisterClassW(&Class) != 0;
  }();
  EXPECT_TRUE(Registered);
  Handle = CreateWindowExW(WS_EX_TOPMOST, L"VpPaintPanelTest", L"", WS_POPUP, PanelLeft, PanelTop, W, H, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(Handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void Pump() {
  for (int Round = 0; Round < 20; ++Round) {
    MSG Msg;
    while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&Msg);
    Sleep(10);
  }
}

// What the screen shows of the window's client area, as a 32-bit bitmap.
std::unique_ptr<TDIB> Screenshot(HWND Handle) {
  auto Shot = std::make_unique<TDIB>(W, H, 32, false);
  POINT Origin{0, 0};
  ClientToScreen(Handle, &Origin);
  HDC Screen = GetDC(nullptr);
  BitBlt(static_cast<HDC>(Shot->DC()), 0, 0, W, H, Screen, Origin.x, Origin.y, SRCCOPY);
  ReleaseDC(nullptr, Screen);
  GdiFlush();
  Shot->SetOpaque(TRect{0, 0, W, H});  // the screen has no alpha
  return Shot;
}

// Largest difference of a colour byte (alpha is not on screen).
int32_t LargestDifference(TDIB& A, TDIB& B) {
  int32_t Worst = 0;
  for (int32_t Y = 0; Y < H; ++Y) {
    const uint8_t* PA = A.ScanLine(Y);
    const uint8_t* PB = B.ScanLine(Y);
    for (int32_t X = 0; X < W * 4; ++X)
      if (X % 4 != 3) Worst = std::max(Worst, std::abs(PA[X] - PB[X]));
  }
  return Worst;
}

std::unique_ptr<TDIB> Painted(TFakeControl& Root) {
  auto DIB = std::make_unique<TDIB>(W, H, 32, true);
  PaintControlTo(Root, *DIB, 0, 0);
  return DIB;
}

class PaintWindowTest : public ::testing::Test {
 protected:
  TWindowPanel Panel;
  void SetUp() override {
    ASSERT_NE(Panel.Handle, nullptr);
    ShowWindow(Panel.Handle, SW_SHOWNOACTIVATE);
    UpdateWindow(Panel.Handle);
    Pump();
  }
};

TEST_F(PaintWindowTest, ScreenEqualsTheCompositionAndTheReference) {
  auto Shot = Screenshot(Panel.Handle);
  auto Want = Painted(Panel.Tree.Root());
  EXPECT_LE(LargestDifference(*Shot, *Want), 2);
  if (const char* Out = std::getenv("VP_PAINTPANEL_PNG")) Shot->SaveToPNG(Out);
  TDIB Reference;
  Reference.LoadFromPNG(vptest::PlatformPath(vptest::SourceDir() + "/tests/controls/reference/paintpanel.png"));
  ASSERT_EQ(Reference.Width(), W);
  Reference.SetBitCount(32);  // an opaque picture is stored without alpha
  EXPECT_LE(LargestDifference(*Shot, Reference), 2);
}

TEST_F(PaintWindowTest, InvalidatingOneControlRepaintsItsVisiblePart) {
  TFakeControl& Root = Panel.Tree.Root();
  TFakeControl& Lower = *Panel.Named[0];  // partly under the opaque controls 6 and 1
  TQuickRegion Visible(Lower.Bounds);
  Visible.Subtract(Panel.Named[6]->Bounds);
  Visible.Subtract(Panel.Named[1]->Bounds);
  // The pixels the faces are given, in the scratch bitmap of the paint (a shift of the window's).
  TQuickRegion Touched;
  for (TFakeControl* Control : Panel.Named) Control->TouchedPixels = &Touched;
  Root.TouchedPixels = &Touched;
  Lower.Color = 0xFF00FF00;
  InvalidateQuickRect(Root, Lower, Lower.Bounds);
  InvalidateWindowRegion(Panel.Handle, Root.InvalidatedArea);
  Pump();
  EXPECT_GT(Panel.LastPaint.FaceCalls, 0);
  EXPECT_GT(Touched.Area(), 0);
  EXPECT_LE(static_cast<double>(Touched.Area()), 1.1 * static_cast<double>(Visible.Area()));
  auto Shot = Screenshot(Panel.Handle);
  auto Want = Painted(Root);
  EXPECT_LE(LargestDifference(*Shot, *Want), 2);
}

}  // namespace
