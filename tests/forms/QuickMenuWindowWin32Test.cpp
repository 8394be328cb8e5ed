// Real menu windows under Wine, opened by Popup(x, y) over a host window: the picture on screen
// (and that of a scrolling window's bar) at scales 1 and 2 against reviewed references (the rendered picture is written to the build
// tree on a mismatch), a real pointer click (xdotool) that runs the item's click after the loop,
// real keys that move the selection and Escape that closes the menu, a wheel notch that moves the
// selection, the number bar of a menu wider than its window under a real arrow click, the wheel, a
// knob drag that also closes a submenu, a press that stops the bar's glide, a pan gesture and a
// key that selects a row beyond the view, a
// submenu at the right edge of the screen that opens on the left of its parent, and a menu freed
// with its owner while open that leaves no window behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Application.h"
#include "DIBmp.h"
#include "QuickControls.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "QuickFontModule.h"
#include "QuickMenuWindow.h"
#include "ShippedFiles.h"
#include "ReferenceImage.h"
#include "TestPaths.h"
#include "TestRenderer.h"
#include "XdoToolWin32.h"

namespace {

using vcl::TMenuItem;

BOOL CALLBACK CountMenuWindow(HWND Window, LPARAM Param) {
  wchar_t Name[64] = {};
  GetClassNameW(Window, Name, 64);
  if (std::wstring(Name) == L"TQuickPopupMenuWindow") ++*reinterpret_cast<int32_t*>(Param);
  return TRUE;
}

int32_t LiveMenuWindows() {
  int32_t Count = 0;
  EnumThreadWindows(GetCurrentThreadId(), &CountMenuWindow, reinterpret_cast<LPARAM>(&Count));
  return Count;
}

// Timed steps run from the menu's loop (WM_TIMER messages are dispatched there).
class TScript {
 public:
  TScript() {
    WNDCLASSW Class{};
    Class.lpfnWndProc = Proc;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = L"TMenuWindowScript";
    RegisterClassW(&Class);
    Window = CreateWindowExW(0, L"TMenuWindowScript", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, Class.hInstance,
                             nullptr);
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TScript() { DestroyWindow(Window); }
  // Step runs Delay milliseconds after the previous one.
  void Then(UINT Delay, std::function<void()> Step) {
    Steps.push_back({Delay, std::move(Step)});
    if (Steps.size() == 1) SetTimer(Window, 1, Delay, nullptr);
  }
  HWND Window = nullptr;

 private:
  static LRESULT CALLBACK Proc(HWND W, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* Self = reinterpret_cast<TScript*>(GetWindowLongPtrW(W, GWLP_USERDATA));
    if (Msg == WM_TIMER && Self && !Self->Steps.empty()) {
      KillTimer(W, 1);
      auto Step = std::move(Self->Steps.front().second);
      Self->Steps.pop_front();
      if (!Self->Steps.empty()) SetTimer(W, 1, Self->Steps.front().first, nullptr);
      Step();
      return 0;
    }
    return DefWindowProcW(W, Msg, WParam, LParam);
  }
  std::deque<std::pair<UINT, std::function<void()>>> Steps;
};

struct TRecorder {
  std::string Clicked;
  void Click(vcl::TObject* Sender) { Clicked += static_cast<TMenuItem*>(Sender)->Caption + ";"; }
};

std::unique_ptr<TDIB> ScreenPicture(const vcl::TRect& R) {
  auto Shot = std::make_unique<TDIB>(R.Width(), R.Height(), 32, false);
  HDC Screen = GetDC(nullptr);
  BitBlt(static_cast<HDC>(Shot->DC()), 0, 0, R.Width(), R.Height(), Screen, R.Left, R.Top, SRCCOPY);
  ReleaseDC(nullptr, Screen);
  GdiFlush();
  Shot->SetOpaque(vcl::TRect{0, 0, R.Width(), R.Height()});
  return Shot;
}

class QuickMenuWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DoneQuickFontUnit();
    SetFontCacheModulePath(vptest::SharedDistDir() + vptest::FontModuleFile);
    SetFontCacheMissingNotice([](const char*, const char*) {});
    SetInstalledFonts({});
    InitQuickFontUnit();
    ClearFontFolders();
    AddFontFolder(vptest::ArtworkFontsDir());
    CreateStandardPresets();
    // The scroll bar's arrows and knob are vector shapes.
    if (TDIBRendererFactory Factory = vptest::TestRendererFactory()) SetDIBRendererFactory(Factory);
  }
  static void TearDownTestSuite() { DoneQuickFontUnit(); }

  void SetUp() override {
    Previous = InstallQuickMenuWindows();
    SetMenuTransparencyModeForTest(0);
    SharedMenuProps().BuildMetrics(1, false);
    WNDCLASSW Class{};
    Class.lpfnWndProc = DefWindowProcW;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    Class.lpszClassName = L"TMenuHostWindow";
    RegisterClassW(&Class);
    Host = CreateWindowExW(WS_EX_TOPMOST, L"TMenuHostWindow", L"host", WS_POPUP | WS_VISIBLE, 20, 20, 600, 500, nullptr,
                           nullptr, Class.hInstance, nullptr);
    SetForegroundWindow(Host);
    SetFocus(Host);
    // The pointer waits on the host, away from where the menus open.
    vptest::RunXdoTool("mousemove 560 480", 200);
    Owner = new vcl::TComponent(nullptr);
    Menu = new TQuickPopupMenu(Owner);
  }
  void TearDown() override {
    delete Owner;
    vptest::PumpMessagesFor(50);
    DestroyWindow(Host);
    SetMenuWindowFactory(Previous);
    EXPECT_EQ(LiveMenuWindows(), 0);
    EXPECT_FALSE(IsMenuActive());
  }
  TQuickMenuItem* Add(TMenuItem* Parent, const char* Caption) {
    auto* Item = static_cast<TQuickMenuItem*>(Menu->CreateMenuItem(Owner));
    Item->Caption = Caption;
    Item->OnClick = vcl::TNotifyEvent::Bind<&TRecorder::Click>(&Rec);
    Parent->Add(Item);
    return Item;
  }
  // A menu of every kind of row: a shortcut, a line, a titled separator, a check mark, radio
  // items, a submenu arrow and a disabled item.
  void BuildMenu() {
    Add(Menu->Items(), "&Reset");
    Add(Menu->Items(), "Undo")->ShortCut = vcl::scCtrl | 'Z';
    Add(Menu->Items(), "-");
    Add(Menu->Items(), "-Linking");
    Add(Menu->Items(), "Link to &controller")->SetChecked(true);
    TQuickMenuItem* A = Add(Menu->Items(), "Radio A");
    A->RadioItem = true;
    A->SetChecked(true);
    Add(Menu->Items(), "Radio B")->RadioItem = true;
    TQuickMenuItem* Sub = Add(Menu->Items(), "More");
    Add(Sub, "Inner A");
    Add(Sub, "Inner B");
    Add(Menu->Items(), "Disabled")->Enabled = false;
  }
  // The screen point of a row of the window.
  static POINT RowCentre(TQuickMenuWindow& W, int32_t Index) {
    const vcl::TRect& R = W.Infos[Index].Rect;
    return POINT{W.Bounds.Left + (R.Left + R.Right) / 2, W.Bounds.Top + (R.Top + R.Bottom) / 2};
  }
  // Closes the menu if a fault kept it open, so the run cannot hang.
  void Watchdog(UINT Delay) {
    Script.Then(Delay, [] {
      if (CloseActiveMenu()) ADD_FAILURE() << "the menu stayed open";
    });
  }

  TQuickMenuWindowFactory Previous = nullptr;
  HWND Host = nullptr;
  vcl::TComponent* Owner = nullptr;
  TQuickPopupMenu* Menu = nullptr;
  TRecorder Rec;
  TScript Script;
};

class QuickMenuPicture : public QuickMenuWindows, public ::testing::WithParamInterface<float> {};

TEST_P(QuickMenuPicture, MatchesReference) {
  const float Scale = GetParam();
  SharedMenuProps().BuildMetrics(Scale, false);
  BuildMenu();
  std::unique_ptr<TDIB> Shot;
  Script.Then(300, [&] { Menu->KeyDown(vkDown, false); });  // the first row shows the highlight
  Script.Then(300, [&] {
    ASSERT_EQ(Menu->Windows().size(), 1u);
    Shot = ScreenPicture(Menu->Windows()[0]->Bounds);
    Menu->CloseWindow(nullptr);
  });
  Watchdog(3000);
  Menu->Popup(100, 60);
  ASSERT_NE(Shot, nullptr);

  std::ostringstream Name;
  Name << "popupmenu-" << Scale << ".png";
  // A few anti-aliased pixels may round differently; a wrong glyph or edge is dozens.
  EXPECT_TRUE(
      vptest::MatchesReference(*Shot, "tests/forms/reference", Name.str(), vptest::TImageTolerance::Pixels(8, 6)));
}

INSTANTIATE_TEST_SUITE_P(Scales, QuickMenuPicture, ::testing::Values(1.0f, 2.0f));

TEST_F(QuickMenuWindows, RealClickRunsTheItemAndClosesTheMenu) {
  BuildMenu();
  Script.Then(300, [&] {
    ASSERT_EQ(Menu->Windows().size(), 1u);
    const POINT P = RowCentre(*Menu->Windows()[0], 1);  // "Undo"
    EXPECT_TRUE(
        vptest::StartXdoTool(vptest::PointerMoveArgs(P.x, P.y) + " sleep 0.2 click 1"));
  });
  Watchdog(5000);
  Menu->Popup(100, 60);
  EXPECT_EQ(Rec.Clicked, "") << "the click runs after the loop, from the posted command";
  vptest::PumpMessagesFor(200);
  EXPECT_EQ(Rec.Clicked, "Undo;");
  EXPECT_EQ(LiveMenuWindows(), 0);
}

TEST_F(QuickMenuWindows, RealKeysMoveTheSelectionAndEscapeCloses) {
  BuildMenu();
  Menu->Items()->Items(4)->Hint = "Link|Links the parameter to a controller";
  vcl::Application.IdleHintTracking = false;  // as in the plug-in, which routes hints itself
  int32_t SelectedAfterKeys = -1;
  std::string Hint;
  Script.Then(300, [&] { EXPECT_TRUE(vptest::StartXdoTool("key --delay 60 Down Down Down")); });
  Script.Then(900, [&] {
    ASSERT_EQ(Menu->Windows().size(), 1u);
    SelectedAfterKeys = Menu->Windows()[0]->Selected;
    Hint = vcl::Application.Hint();
    EXPECT_TRUE(vptest::StartXdoTool("key Escape"));
  });
  Watchdog(5000);
  Menu->Popup(100, 60);
  // Down from no selection: "&Reset", "Undo", then past the line and the title to the check item.
  EXPECT_EQ(SelectedAfterKeys, 4);
  EXPECT_EQ(Hint, "Links the parameter to a controller") << "the selected item's long hint";
  EXPECT_EQ(vcl::Application.Hint(), "") << "closing the menu clears it";
  vcl::Application.IdleHintTracking = true;
  vptest::PumpMessagesFor(100);
  EXPECT_EQ(Rec.Clicked, "");
  EXPECT_EQ(LiveMenuWindows(), 0);
}

TEST_F(QuickMenuWindows, RealWheelMovesTheSelectionUnderThePointer) {
  BuildMenu();
  int32_t Hovered = -1, AfterWheel = -1;
  Script.Then(300, [&] {
    const POINT P = RowCentre(*Menu->Windows()[0], 0);  // "&Reset"
    EXPECT_TRUE(vptest::StartXdoTool(vptest::PointerMoveArgs(P.x, P.y)));
  });
  Script.Then(600, [&] {
    Hovered = Menu->Windows()[0]->Selected;
    EXPECT_TRUE(vptest::StartXdoTool("click 5"));  // one notch toward the user
  });
  Script.Then(600, [&] {
    AfterWheel = Menu->Windows()[0]->Selected;
    Menu->CloseWindow(nullptr);
  });
  Watchdog(3000);
  Menu->Popup(100, 60);
  EXPECT_EQ(Hovered, 0);
  EXPECT_EQ(AfterWheel, 1);
  EXPECT_EQ(Rec.Clicked, "");
}

// The root window of a wide menu: one column shown, the others beyond it behind the scroll bar.
class QuickMenuScrolling : public QuickMenuWindows {
 protected:
  void BuildWideMenu() {
    Menu->SetOptions(Menu->Options() | poSingleColumn);
    for (int32_t I = 0; I < 200; ++I) Names.push_back("Entry " + std::to_string(I));
    for (const std::string& N : Names) Add(Menu->Items(), N.c_str());
  }
  TQuickPopupMenuWindow& Root() const {
    auto* W = dynamic_cast<TQuickPopupMenuWindow*>(Menu->Windows().at(0));
    if (!W) throw std::runtime_error("no menu window");
    return *W;
  }
  // A screen point of the scroll bar, Along pixels from its left edge.
  POINT BarPoint(int32_t Along) const {
    const TQuickPopupMenuWindow& W = Root();
    const vcl::TRect Bar = W.ScrollBar().BoundsRect();
    return POINT{W.Bounds.Left + Bar.Left + Along, W.Bounds.Top + (Bar.Top + Bar.Bottom) / 2};
  }
  std::vector<std::string> Names;
};

TEST_F(QuickMenuScrolling, ArrowClickAndWheelMoveTheBarByALine) {
  BuildWideMenu();
  int32_t Max = -1, AfterArrow = -1, BarAfterArrow = -1, AfterWheel = -1, Columns = 0;
  Script.Then(300, [&] {
    TQuickPopupMenuWindow& W = Root();
    ASSERT_TRUE(W.ScrollBarShown());
    ASSERT_TRUE(IsWindowVisible(static_cast<HWND>(W.ScrollBar().WindowHandle())));
    Columns = static_cast<int32_t>(W.Columns().size());
    Max = W.ScrollBar().MoveMax();
    const POINT P = BarPoint(W.ScrollBar().Width() - W.ScrollBar().Behaviour().ArrowsWidth() / 2);
    EXPECT_TRUE(vptest::StartXdoTool(vptest::PointerMoveArgs(P.x, P.y) + " sleep 0.2 click 1"));
  });
  Script.Then(900, [&] {
    AfterArrow = Root().ScrollOffset();
    BarAfterArrow = Root().ScrollBar().Position();
    EXPECT_TRUE(vptest::StartXdoTool("click 4"));  // a notch away from the user scrolls back
  });
  Script.Then(800, [&] {
    AfterWheel = Root().ScrollOffset();
    Menu->CloseWindow(nullptr);
  });
  Watchdog(3000);
  Menu->Popup(100, 20);
  EXPECT_GE(Columns, 2);
  EXPECT_GT(Max, 0);
  EXPECT_EQ(AfterArrow, std::min(Max, 50)) << "the right arrow moves one line";
  EXPECT_EQ(BarAfterArrow, AfterArrow);
  EXPECT_EQ(AfterWheel, 0);
  EXPECT_EQ(Rec.Clicked, "") << "a click on the scroll bar runs no item";
}

// The bottom of a scrolling window: the last rows above the bar with its arrows and knob in the
// window's colours, at scales 1 and 2.
class QuickMenuScrollPicture : public QuickMenuScrolling, public ::testing::WithParamInterface<float> {};

TEST_P(QuickMenuScrollPicture, MatchesReference) {
  const float Scale = GetParam();
  SharedMenuProps().BuildMetrics(Scale, false);
  BuildWideMenu();
  std::unique_ptr<TDIB> Shot;
  Script.Then(700, [&] {
    const TQuickPopupMenuWindow& W = Root();
    ASSERT_TRUE(W.ScrollBarShown());
    const int32_t Strip = W.ScrollBar().Height() + 24 * static_cast<int32_t>(Scale);
    Shot = ScreenPicture(vcl::TRect{W.Bounds.Left, W.Bounds.Bottom - Strip, W.Bounds.Right, W.Bounds.Bottom});
    Menu->CloseWindow(nullptr);
  });
  Watchdog(3000);
  Menu->Popup(100, 20);
  ASSERT_NE(Shot, nullptr);
  std::ostringstream Name;
  Name << "popupmenu-scrollbar-" << Scale << ".png";
  EXPECT_TRUE(
      vptest::MatchesReference(*Shot, "tests/forms/reference", Name.str(), vptest::TImageTolerance::Pixels(8, 6)));
}

INSTANTIATE_TEST_SUITE_P(Scales, QuickMenuScrollPicture, ::testing::Values(1.0f, 2.0f));

// Dragging the knob scrolls the rows with it and closes the submenu that hung off a row.
TEST_F(QuickMenuScrolling, KnobDragScrollsAndClosesTheSubmenu) {
  BuildWideMenu();
  TMenuItem* First = Menu->Items()->Items(0);
  First->Default = true;  // its submenu opens with the menu
  Add(First, "Inner A");
  Add(First, "Inner B");
  size_t OpenBefore = 0, OpenAfter = 0;
  int32_t ItemBefore = -1, ItemAfter = -1, Offset = -1, Position = -1;
  POINT Probe{};
  Script.Then(300, [&] {
    TQuickPopupMenuWindow& W = Root();
    ASSERT_TRUE(W.ScrollBarShown());
    const scroller::TTrackLayout& L = W.ScrollBar().Behaviour().Layout();
    const POINT P = BarPoint(L.KnobStart + L.KnobLength / 2);
    Probe = POINT{W.Bounds.Left + 20, W.Bounds.Top + 20};
    ItemBefore = W.ItemAt(vcl::TPoint{Probe.x, Probe.y});
    EXPECT_TRUE(vptest::StartXdoTool(vptest::PointerMoveArgs(P.x, P.y)));
  });
  Script.Then(400, [&] {
    OpenBefore = Menu->Windows().size();
    EXPECT_TRUE(vptest::StartXdoTool(
        "mousedown 1 sleep 0.1 mousemove_relative -- 10 0 sleep 0.1 mousemove_relative -- 10 0 sleep 0.1 "
        "mousemove_relative -- 10 0 sleep 0.1 mouseup 1"));
  });
  Script.Then(1200, [&] {
    OpenAfter = Menu->Windows().size();
    Offset = Root().ScrollOffset();
    Position = Root().ScrollBar().Position();
    ItemAfter = Root().ItemAt(vcl::TPoint{Probe.x, Probe.y});
    Menu->CloseWindow(nullptr);
  });
  Watchdog(4000);
  Menu->Popup(100, 20);
  EXPECT_EQ(OpenBefore, 2u) << "the default item's submenu was open";
  EXPECT_EQ(OpenAfter, 1u) << "scrolling closed it";
  EXPECT_GT(Offset, 0);
  EXPECT_EQ(Offset, Position) << "the rows stand where the bar is";
  EXPECT_EQ(ItemBefore, 0);
  EXPECT_GT(ItemAfter, ItemBefore) << "a later row is under the same point";
  EXPECT_EQ(Rec.Clicked, "");
}

// A press inside the window, as the menu loop receives it, stops the bar's glide where it is.
TEST_F(QuickMenuScrolling, PressInsideTheWindowStopsTheGlide) {
  BuildWideMenu();
  bool GlidingBefore = false, GlidingAfter = true;
  int32_t Max = -1, Stopped = -1, Later = -1;
  Script.Then(300, [&] {
    TNumBar& Bar = Root().ScrollBar();
    Max = Bar.MoveMax();
    Bar.Behaviour().MoveTo(true, scroller::mfSmooth, 0, Max);  // a glide of 350 ms toward the end
    GlidingBefore = Bar.Behaviour().Smoothing();
    const POINT P{Root().Props.BorderWidth + 10, Root().Props.BorderWidth + 5};  // on the first row
    PostMessageW(static_cast<HWND>(Root().Handle()), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.x, P.y));
  });
  Script.Then(60, [&] {
    GlidingAfter = Root().ScrollBar().Behaviour().Smoothing();
    Stopped = Root().ScrollOffset();
  });
  Script.Then(500, [&] {
    Later = Root().ScrollOffset();
    Menu->CloseWindow(nullptr);
  });
  Watchdog(3000);
  Menu->Popup(100, 20);
  EXPECT_TRUE(GlidingBefore);
  EXPECT_FALSE(GlidingAfter);
  EXPECT_LT(Stopped, Max);
  EXPECT_EQ(Later, Stopped) << "the rows stay where the glide stopped";
  EXPECT_EQ(Rec.Clicked, "");
}

// Gesture records supplied by the test instead of the system's.
class TPanRecords final : public vcl::TGestureReader {
 public:
  bool Read(intptr_t Handle, vcl::TGestureEventInfo& Info) override {
    if (Handle <= 0 || Handle > static_cast<intptr_t>(Records.size())) return false;
    Info = Records[Handle - 1];
    return true;
  }
  void Close(intptr_t) override { ++Closed; }
  std::vector<vcl::TGestureEventInfo> Records;
  int32_t Closed = 0;
};

// A horizontal pan scrolls with the finger; the window asks for no tablet feedback.
TEST_F(QuickMenuScrolling, PanGestureScrollsAndTabletFeedbackIsOff) {
  BuildWideMenu();
  TPanRecords Pan;
  vcl::SetGestureReader(&Pan);
  int32_t Offset = -1;
  LRESULT Status = -1;
  Script.Then(300, [&] {
    TQuickPopupMenuWindow& W = Root();
    HWND Window = static_cast<HWND>(W.Handle());
    const int32_t Y = W.Bounds.Top + 30;
    Pan.Records = {{GID_PAN, GF_BEGIN, vcl::TPoint{W.Bounds.Left + 60, Y}, 0},
                   {GID_PAN, 0, vcl::TPoint{W.Bounds.Left + 20, Y}, 0}};
    SendMessageW(Window, WM_GESTURE, GID_PAN, 1);
    SendMessageW(Window, WM_GESTURE, GID_PAN, 2);
    Status = SendMessageW(Window, kTabletQueryGestureStatusMessage, 0, 0);
  });
  Script.Then(700, [&] {
    Offset = Root().ScrollOffset();
    Menu->CloseWindow(nullptr);
  });
  Watchdog(3000);
  Menu->Popup(100, 20);
  vcl::SetGestureReader(nullptr);
  EXPECT_EQ(Offset, 40) << "40 pixels to the left";
  EXPECT_EQ(Pan.Closed, 2);
  EXPECT_EQ(static_cast<uint32_t>(Status), TabletGestureStatus(0));
}

// Up from no selection wraps to the last row, in the last column: it scrolls into view.
TEST_F(QuickMenuScrolling, KeySelectionScrollsTheRowIntoView) {
  BuildWideMenu();
  int32_t Selected = -1, Offset = -1, Max = -1;
  Script.Then(300, [&] { EXPECT_TRUE(vptest::StartXdoTool("key Up")); });
  Script.Then(600, [&] {
    Selected = Root().Selected;
    Offset = Root().ScrollOffset();
    Max = Root().ScrollBar().MoveMax();
    Menu->CloseWindow(nullptr);
  });
  Watchdog(3000);
  Menu->Popup(100, 20);
  EXPECT_EQ(Selected, 199);
  EXPECT_GT(Max, 0);
  EXPECT_EQ(Offset, Max);
}

TEST_F(QuickMenuWindows, SubmenuAtTheRightEdgeOpensOnTheLeft) {
  BuildMenu();
  const int32_t ScreenRight = GetSystemMetrics(SM_CXSCREEN);
  vcl::TRect Parent, ParentRow, Sub;
  Script.Then(300, [&] {
    Menu->KeyDown(vkEnd, false);   // "Disabled" is not selectable: "More" is the last
    Menu->KeyDown(vkRight, false);
  });
  Script.Then(300, [&] {
    ASSERT_EQ(Menu->Windows().size(), 2u);
    TQuickMenuWindow& Root = *Menu->Windows()[0];
    Parent = Root.Bounds;
    ParentRow = vcl::OffsetRect(Root.Infos[7].Rect, Root.Bounds.Left, Root.Bounds.Top);
    Sub = Menu->Windows()[1]->Bounds;
    Menu->CloseWindow(nullptr);
  });
  Watchdog(3000);
  Menu->Popup(ScreenRight - 20, 60);
  EXPECT_LE(Parent.Right, ScreenRight - 1) << "the root stays inside the work area";
  EXPECT_LE(Sub.Right, ParentRow.Left) << "the submenu sits left of its parent row";
  EXPECT_GT(Sub.Width(), 0);
  EXPECT_GE(Sub.Top, Parent.Top);
}

TEST_F(QuickMenuWindows, OwnerFreedWhileOpenLeavesNoWindow) {
  BuildMenu();
  int32_t OpenWindows = 0;
  Script.Then(300, [&] {
    Menu->KeyDown(vkEnd, false);
    Menu->KeyDown(vkRight, false);  // a submenu is open as well
  });
  Script.Then(300, [&] {
    OpenWindows = LiveMenuWindows();
    delete Owner;  // frees the menu inside its own loop
    Owner = nullptr;
  });
  Watchdog(3000);
  Menu->Popup(100, 60);
  EXPECT_EQ(OpenWindows, 2);
  EXPECT_EQ(LiveMenuWindows(), 0);
  EXPECT_FALSE(IsMenuActive());
}

}  // namespace
