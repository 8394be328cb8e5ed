// A bordered control with its own window, hosted in a plain window: its client area shrinks by
// the style's width (also after a style change), and the update region of WM_NCPAINT survives
// the control's non-client paint.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "CommonQuickControls.h"

namespace {

class CommonQuickControlsWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 60, 60, 200, 120, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(Host, nullptr);
    Bordered = std::make_unique<TQuickBorderedControl>(nullptr);
    Bordered->SetBounds(10, 10, 60, 40);
    Bordered->SetBorderStyle(bsSingle);
    Bordered->SetParentWindow(Host);
    Bordered->SetVisible(true);
    ASSERT_TRUE(Bordered->HandleAllocated());
  }
  void TearDown() override {
    Bordered.reset();
    DestroyWindow(Host);
  }
  RECT Client() const {
    RECT R{};
    GetClientRect(static_cast<HWND>(Bordered->WindowHandle()), &R);
    return R;
  }
  HWND Host = nullptr;
  std::unique_ptr<TQuickBorderedControl> Bordered;
};

TEST_F(CommonQuickControlsWin32Test, TheBorderTakesItsWidthOnEverySide) {
  EXPECT_EQ(Client().right, 58);
  EXPECT_EQ(Client().bottom, 38);
  Bordered->SetBorderStyle(bsDouble);
  EXPECT_EQ(Client().right, 56);
  Bordered->SetBorderStyle(bsRaised);
  EXPECT_EQ(Client().right, 60);
  vcl::TRect Inner;
  Bordered->GetInnerRect(Inner);
  EXPECT_EQ(Inner.Width(), 60);
}

TEST_F(CommonQuickControlsWin32Test, TheUpdateRegionSurvivesTheNonClientPaint) {
  const HWND W = static_cast<HWND>(Bordered->WindowHandle());
  RECT Screen{};
  GetWindowRect(W, &Screen);
  HRGN Update = CreateRectRgnIndirect(&Screen);
  for (int I = 0; I < 20; ++I) SendMessageW(W, WM_NCPAINT, reinterpret_cast<WPARAM>(Update), 0);
  RECT Box{};
  EXPECT_EQ(GetRgnBox(Update, &Box), SIMPLEREGION);
  DeleteObject(Update);
  EXPECT_EQ(SendMessageW(W, WM_NCHITTEST, 0, MAKELPARAM(Screen.left, Screen.top)), HTCLIENT);
}

}  // namespace
