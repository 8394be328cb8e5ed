// The bordered controls' non-client answers in a real window: the client area shrinks by the
// style's width, the border is drawn outside it, and the update region that WM_NCPAINT carries
// is the system's: it is still valid afterwards, however often the message comes.
#include <gtest/gtest.h>

#include <windows.h>

#include "QuickBorderedFace.h"
#include "QuickBorderedFaceWin32.h"

namespace {

// The window procedure reads the style from here, so it has to be set before a message that
// depends on it arrives.
uint8_t CurrentStyle = bsSingle;
const TBorderColors Colors = BorderedBevelColors(0x808080, DefaultBevelDepth);

// WM_NCCALCSIZE and WM_NCPAINT never reach DefWindowProcW, so the frame seen by the tests comes
// from the bordered functions alone.
LRESULT CALLBACK BorderedProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_NCCALCSIZE: return BorderedNcCalcSize(LParam, CurrentStyle);
    case WM_NCPAINT: BorderedNcPaint(Window, WParam, CurrentStyle, Colors); return 0;
    case WM_NCHITTEST: return HTCLIENT;
    default: return DefWindowProcW(Window, Message, WParam, LParam);
  }
}

class QuickBorderedFaceWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW Class{};
    Class.lpfnWndProc = &BorderedProc;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = L"VPBorderedTest";
    // The class stays registered after the first test. Later calls fail because the name exists,
    // which does no harm: CreateWindowExW finds the earlier registration.
    RegisterClassW(&Class);
    CurrentStyle = bsSingle;
    // A plain popup has no caption or system frame, so the 60 x 40 pixels are the whole window and
    // only the style's border can reduce the client area.
    Window = CreateWindowExW(0, L"VPBorderedTest", L"", WS_POPUP | WS_VISIBLE, 40, 40, 60, 40, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(Window, nullptr);
  }
  void TearDown() override {
    if (Window) DestroyWindow(Window);
  }
  void UseStyle(uint8_t Style) {
    CurrentStyle = Style;
    // Size and position stay as they are, so SWP_FRAMECHANGED is what makes the system send
    // WM_NCCALCSIZE again. Without it the client area would keep the former style's border.
    SetWindowPos(Window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  HWND Window = nullptr;
};

TEST_F(QuickBorderedFaceWin32Test, ClientAreaShrinksByTheBorderWidth) {
  const uint8_t Styles[] = {bsSingle, bsDouble, bsRaised, bsNone, bsFlatDouble};
  for (uint8_t Style : Styles) {
    UseStyle(Style);
    RECT Client{};
    GetClientRect(Window, &Client);
    const int32_t B = QuickBorderWidth(Style);
    // The border is taken off twice per axis: with bsDouble, 2 pixels wide, the client area is 56
    // x 36.
    EXPECT_EQ(Client.right, 60 - 2 * B) << int(Style);
    EXPECT_EQ(Client.bottom, 40 - 2 * B) << int(Style);
  }
}

TEST_F(QuickBorderedFaceWin32Test, TheSystemsUpdateRegionIsOnlyRead) {
  RECT Screen{};
  GetWindowRect(Window, &Screen);
  // WM_NCPAINT carries its region in screen coordinates, so both regions are built from the
  // window's screen rectangle.
  HRGN Whole = CreateRectRgnIndirect(&Screen);
  HRGN InsideClient = CreateRectRgn(Screen.left + 10, Screen.top + 10, Screen.left + 20, Screen.top + 20);
  ASSERT_TRUE(Whole && InsideClient);
  for (int I = 0; I < 50; ++I) {
    SendMessageW(Window, WM_NCPAINT, reinterpret_cast<WPARAM>(Whole), 0);
    SendMessageW(Window, WM_NCPAINT, reinterpret_cast<WPARAM>(InsideClient), 0);
    // The value 1 stands for the whole window frame and is no region handle, so it must not be
    // passed to region functions.
    SendMessageW(Window, WM_NCPAINT, 1, 0);
  }
  RECT Box{};
  // GetRgnBox returns 0 for a deleted handle and SIMPLEREGION for a single rectangle. The box
  // checks after it would also notice a region that was moved or clipped in place.
  EXPECT_EQ(GetRgnBox(Whole, &Box), SIMPLEREGION) << "the region was deleted or changed";
  EXPECT_EQ(Box.left, Screen.left);
  EXPECT_EQ(Box.right, Screen.right);
  EXPECT_EQ(GetRgnBox(InsideClient, &Box), SIMPLEREGION);
  EXPECT_EQ(Box.left, Screen.left + 10);
  DeleteObject(Whole);
  DeleteObject(InsideClient);
}

TEST_F(QuickBorderedFaceWin32Test, DrawsOnlyWhereTheRegionLeavesTheClientArea) {
  RECT Screen{};
  GetWindowRect(Window, &Screen);
  HRGN Whole = CreateRectRgnIndirect(&Screen);
  HRGN InsideClient = CreateRectRgn(Screen.left + 10, Screen.top + 10, Screen.left + 20, Screen.top + 20);
  EXPECT_TRUE(BorderedNcPaint(Window, reinterpret_cast<WPARAM>(Whole), bsSingle, Colors));
  // This region lies 10 to 20 pixels inside the window, clear of the one pixel border, so there is
  // nothing to draw.
  EXPECT_FALSE(BorderedNcPaint(Window, reinterpret_cast<WPARAM>(InsideClient), bsSingle, Colors));
  EXPECT_TRUE(BorderedNcPaint(Window, 1, bsSingle, Colors));
  EXPECT_FALSE(BorderedNcPaint(Window, 1, bsNone, Colors));
  DeleteObject(Whole);
  DeleteObject(InsideClient);
  // The border is there: the window's corner is no longer what the client area shows.
  HDC DC = GetWindowDC(Window);
  // A window DC starts at the window's corner and not at the client area's, so (0, 0) is a border
  // pixel. GetPixel gives CLR_INVALID when that pixel is clipped away, and the colour check is
  // then left out.
  const COLORREF Corner = GetPixel(DC, 0, 0);
  ReleaseDC(Window, DC);
  if (Corner != CLR_INVALID) EXPECT_TRUE(Corner == (Colors.Dark & 0xFFFFFF) || Corner == (Colors.Light & 0xFFFFFF)) << std::hex << Corner;
}

}  // namespace
