// Real push buttons in a real quick window, pressed with the real pointer (xdotool on the X display
// under Wine) while a message loop runs: a left click raises OnClick once and the button comes up
// again; a right press on a drop-down button opens its popup menu at the button's right edge, in
// the button's colours.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DIBmp.h"
#include "MyTransBtn.h"
#include "QuickMenuWindow.h"
#include "QuickPopup.h"
#include "ShippedFiles.h"
#include "WPControl.h"
#include "XdoToolWin32.h"
#include "TestRenderer.h"

using vcl::TRect;

namespace {

constexpr int PanelW = 160, PanelH = 80;
constexpr TRect BtnBounds{20, 20, 20 + 64, 20 + 24};

struct TClicks {
  void Click(vcl::TObject*) { ++Count; }
  int Count = 0;
};

// Records the first window of the menu and closes the menu again from a timer.
struct TMenuWatch {
  void Opened(vcl::TObject*, TQuickMenuWindow* Window) {
    ++Count;
    Level = Window->Level;
    OwnColors = Window->Props.BackColor != SharedMenuProps().BackColor;
    Current = this;
    SetTimer(nullptr, 0, 300, &CloseMenu);
  }
  // The window is laid out by now: its place is read before the menu closes.
  static void CALLBACK CloseMenu(HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    if (TQuickPopupMenu* Menu = ActiveQuickMenu(); Menu && Current && !Menu->Windows().empty())
      Current->Bounds = Menu->Windows().front()->Bounds;
    CloseActiveMenu();
  }
  static inline TMenuWatch* Current = nullptr;
  int Count = 0;
  int32_t Level = -1;
  bool OwnColors = false;
  TRect Bounds;
};

class QuickBtnInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InstallQuickMenuWindows();
    if (TDIBRendererFactory Factory = vptest::TestRendererFactory()) SetDIBRendererFactory(Factory);
  }

  void SetUp() override {
    Host = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 300, 300, PanelW, PanelH, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(Host, nullptr);
    Panel = std::make_unique<TWPControlForm>(nullptr);
    Panel->SetBounds(0, 0, PanelW, PanelH);
    Panel->SetColor(0x302C28);
    Btn = new TQuickBtn(nullptr);
    Btn->SetStyle(FS_Ruz3D);
    Btn->SetOptions(tbHasDownGlyph);
    Btn->SetBoundsRect(BtnBounds);
    Btn->SetCaption("Go");
    Btn->OnClick = vcl::TNotifyEvent::Bind<&TClicks::Click>(&Clicks);
    Btn->SetParent(Panel.get());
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
    POINT P{BtnBounds.Left + X, BtnBounds.Top + Y};
    ClientToScreen(static_cast<HWND>(Panel->WindowHandle()), &P);
    return P;
  }

  void MoveOnto(int32_t X, int32_t Y) {
    const POINT P = ScreenPointOf(X, Y);
    ASSERT_TRUE(vptest::RunXdoTool(vptest::PointerMoveArgs(P.x, P.y))) << "xdotool";
  }

  HWND Host = nullptr;
  std::unique_ptr<TWPControlForm> Panel;
  TQuickBtn* Btn = nullptr;
  TClicks Clicks;
};

TEST_F(QuickBtnInput, ALeftClickRaisesOnClickOnceAndComesUp) {
  Btn->SetStayDown(false);
  MoveOnto(30, 12);
  ASSERT_TRUE(vptest::RunXdoTool("mousedown 1"));
  EXPECT_TRUE(Btn->Down());
  EXPECT_EQ(Clicks.Count, 0) << "a plain button clicks on release";
  ASSERT_TRUE(vptest::RunXdoTool("mouseup 1"));
  EXPECT_EQ(Clicks.Count, 1);
  EXPECT_FALSE(Btn->Down());
  // A toggling button stays down after its click, also right after the last one (the system's
  // double click is another press).
  Btn->SetStayDown(true);
  ASSERT_TRUE(vptest::RunXdoTool("click 1"));
  EXPECT_EQ(Clicks.Count, 2);
  EXPECT_TRUE(Btn->Down());
}

TEST_F(QuickBtnInput, ARightPressOpensTheDropDownMenuAtTheRightEdge) {
  TQuickPopupMenu Menu(nullptr);
  for (const char* Caption : {"One", "Two"}) {
    vcl::TMenuItem* Item = Menu.CreateMenuItem(&Menu);
    Item->Caption = Caption;
    Menu.Items()->Add(Item);
  }
  TMenuWatch Watch;
  Menu.OnOpenWindow = TOnOpenWindow::Bind<&TMenuWatch::Opened>(&Watch);
  Btn->SetOptions(tbHasDownGlyph | tbDownArrow | tbOwnPopupProp);
  Btn->SetPopupMenu(&Menu);
  MoveOnto(30, 12);
  ASSERT_TRUE(vptest::RunXdoTool("click 3"));
  vptest::PumpMessagesFor(600);
  EXPECT_EQ(Watch.Count, 1);
  EXPECT_EQ(Watch.Level, 0);
  EXPECT_TRUE(Watch.OwnColors) << "the window takes the button's colours before the menu's own handler";
  EXPECT_TRUE(Menu.OnOpenWindow == TOnOpenWindow::Bind<&TMenuWatch::Opened>(&Watch)) << "handler restored";
  const POINT Edge = ScreenPointOf(BtnBounds.Width(), 0);
  EXPECT_EQ(Watch.Bounds.Left, Edge.x) << "opens beside the right edge";
  EXPECT_EQ(Watch.Bounds.Top, Edge.y) << "level with the edge's span";
  EXPECT_EQ(Menu.PopupComponent, Btn);
  EXPECT_FALSE(Menu.Active());
  EXPECT_FALSE(Btn->Down()) << "the state before the menu comes back";
  EXPECT_EQ(Clicks.Count, 0);
  Btn->SetPopupMenu(nullptr);
}

}  // namespace
