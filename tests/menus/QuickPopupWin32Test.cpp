// The popup menu's modal loop in real message loops under Wine, through a simple test window
// that stands for the custom-drawn one (one column of 20-pixel rows). Keys, host navigation
// codes, pointer messages and the submenu timer drive the open menu; the checks are what the
// user and the caller see: the selection, the click that runs after the loop, the quit message
// that survives it, the clean-up on every way out and freed objects noticed before use.
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "QuickFontModule.h"
#include "QuickPopup.h"
#include "QuickPopupPlatform.h"
#include "QuickTimers.h"

namespace {

using vcl::TMenuItem;

constexpr int32_t kRowHeight = 20;
constexpr int32_t kWidth = 120;
int LiveTestWindows = 0;

class TTestMenuWindow final : public TQuickMenuWindow {
 public:
  using TQuickMenuWindow::TQuickMenuWindow;
  ~TTestMenuWindow() override {
    if (Window_) CloseHandle();
  }
  void CreateHandle() override {
    Window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP, 0, 0,
                              kWidth, kRowHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ++LiveTestWindows;
  }
  void* Handle() const override { return Window_; }
  void LayoutAt(int32_t X, int32_t Y) override {
    FillInfos();
    int32_t Top = 2;
    for (TMenuInfo& Info : Infos) {
      if (!Info.Visible) continue;
      Info.Rect = vcl::Rect(2, Top, kWidth - 2, Top + kRowHeight);
      Top += kRowHeight;
    }
    Bounds = vcl::Bounds(X, Y, kWidth, Top + 2);
    SetWindowPos(Window_, HWND_TOPMOST, X, Y, kWidth, Top + 2, SWP_NOACTIVATE);
  }
  void ShowNoActivate() override { ShowWindow(Window_, SW_SHOWNOACTIVATE); }
  void SetTargetAlpha(int32_t A) override { TargetAlpha = A; }
  void SelectionChanged(int32_t, int32_t) override { InvalidateRect(Window_, nullptr, FALSE); }
  void CloseHandle() override {
    DestroyWindow(Window_);
    Window_ = nullptr;
    --LiveTestWindows;
  }
  // The client point of row Index.
  POINT RowPoint(int32_t Index) const {
    return POINT{Infos[Index].Rect.Left + 10, (Infos[Index].Rect.Top + Infos[Index].Rect.Bottom) / 2};
  }
  int32_t TargetAlpha = 255;

 private:
  HWND Window_ = nullptr;
};

TQuickMenuWindow* MakeTestWindow(TQuickPopupMenu* Menu, TMenuItem* Item, int32_t Level) {
  return new TTestMenuWindow(Menu, Item, Level);
}

// Runs scripted actions from the message queue, so they happen inside the menu's modal loop.
class TDriver {
 public:
  TDriver() {
    WNDCLASSW Class{};
    Class.lpfnWndProc = Proc;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = L"TMenuTestDriver";
    RegisterClassW(&Class);
    Window = CreateWindowExW(0, L"TMenuTestDriver", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, Class.hInstance, this);
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TDriver() { DestroyWindow(Window); }
  void Post(std::function<void()> Action) {
    Actions.push_back(std::move(Action));
    PostMessageW(Window, WM_APP + 1, Actions.size() - 1, 0);
  }
  HWND Window = nullptr;

 private:
  static LRESULT CALLBACK Proc(HWND W, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* Self = reinterpret_cast<TDriver*>(GetWindowLongPtrW(W, GWLP_USERDATA));
    if (Msg == WM_APP + 1 && Self) {
      Self->Actions[WParam]();
      return 0;
    }
    if (Msg == WM_CLOSE) return 0;  // the driver outlives close requests aimed at the menu
    return DefWindowProcW(W, Msg, WParam, LParam);
  }
  std::deque<std::function<void()>> Actions;  // stable while an action posts another
};

void PumpMessages() {
  MSG Msg;
  while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
    if (Msg.message == WM_QUIT) continue;
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
  }
}

void PostKey(uint16_t Key) { PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, Key, 1); }

struct TRecorder {
  std::vector<std::string> Selected;
  std::vector<std::string> Clicked;
  int Opened = 0;
  int Closed = 0;
  bool ThrowOnClose = false;
  std::function<void(TQuickMenuWindow*)> OnOpen;
  void Select(vcl::TObject*, TMenuItem* Item) { Selected.push_back(Item ? Item->Caption : "<none>"); }
  void Click(vcl::TObject* Sender) { Clicked.push_back(static_cast<TMenuItem*>(Sender)->Caption); }
  void Open(vcl::TObject*, TQuickMenuWindow* Window) {
    ++Opened;
    if (OnOpen) OnOpen(Window);
  }
  void CloseMenu(vcl::TObject*) {
    ++Closed;
    if (ThrowOnClose) throw std::runtime_error("handler failed");
  }
};

// A menu that a fault keeps open would hang the run: after 10 s the watchdog closes it and fails.
void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD) {
  if (CloseActiveMenu()) ADD_FAILURE() << "the menu stayed open; the watchdog closed it";
}

class QuickPopupLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    WatchdogTimer = SetTimer(nullptr, 0, 10000, &Watchdog);
    SetFontCacheMissingNotice([](const char*, const char*) {});
    Previous = SetMenuWindowFactory(&MakeTestWindow);
    Owner = new vcl::TComponent(nullptr);
    Menu = new TQuickPopupMenu(Owner);
    Menu->OnSelectItem = TOnSelectItem::Bind<&TRecorder::Select>(&Rec);
    Menu->OnOpenWindow = TOnOpenWindow::Bind<&TRecorder::Open>(&Rec);
    Menu->OnCloseMenu = TOnCloseMenu::Bind<&TRecorder::CloseMenu>(&Rec);
  }
  void TearDown() override {
    delete Owner;  // frees the menu unless a test freed it
    PumpMessages();
    SetMenuWindowFactory(Previous);
    KillTimer(nullptr, WatchdogTimer);
    EXPECT_EQ(LiveTestWindows, 0);
    EXPECT_FALSE(IsMenuActive());
    EXPECT_FALSE(quickpopup::HooksInstalled());
  }
  TQuickMenuItem* Add(TMenuItem* Parent, const char* Caption) {
    auto* Item = static_cast<TQuickMenuItem*>(Menu->CreateMenuItem(Owner));
    Item->Caption = Caption;
    Item->OnClick = vcl::TNotifyEvent::Bind<&TRecorder::Click>(&Rec);
    Parent->Add(Item);
    return Item;
  }
  // "&One", "Sub" (with "Inner A", "Inner B"), "Three".
  void BuildSmallMenu() {
    Add(Menu->Items(), "&One");
    TMenuItem* Sub = Add(Menu->Items(), "Sub");
    Add(Sub, "Inner A");
    Add(Sub, "Inner B");
    Add(Menu->Items(), "Three");
  }
  void ExpectCleanedUp() {
    EXPECT_FALSE(IsMenuActive());
    EXPECT_FALSE(Menu->Active());
    EXPECT_TRUE(Menu->Windows().empty());
    EXPECT_EQ(Menu->SubmenuTimer(), nullptr);
    EXPECT_FALSE(quickpopup::HooksInstalled());
    EXPECT_EQ(LiveTestWindows, 0);
  }

  UINT_PTR WatchdogTimer = 0;
  TQuickMenuWindowFactory Previous = nullptr;
  vcl::TComponent* Owner = nullptr;
  TQuickPopupMenu* Menu = nullptr;
  TRecorder Rec;
  TDriver Driver;
};

TEST_F(QuickPopupLoop, KeysSkipWhatIsNotSelectableAndTheClickRunsAfterTheLoop) {
  Add(Menu->Items(), "&One");
  Add(Menu->Items(), "-");
  Add(Menu->Items(), "Two")->Enabled = false;
  Add(Menu->Items(), "Three");
  Add(Menu->Items(), "Hidden")->Visible = false;
  Driver.Post([&] { EXPECT_TRUE(IsMenuActive()); });
  for (uint16_t Key : {vkDown, vkDown, vkDown, vkUp, vkEnd, vkReturn}) PostKey(Key);
  Menu->Popup(100, 100);
  EXPECT_EQ(Rec.Selected, (std::vector<std::string>{"&One", "Three", "&One", "Three", "<none>"}));
  EXPECT_TRUE(Rec.Clicked.empty());  // the command is posted: it runs from the queue
  ExpectCleanedUp();
  PumpMessages();
  EXPECT_EQ(Rec.Clicked, std::vector<std::string>{"Three"});
  EXPECT_EQ(Rec.Closed, 1);
}

TEST_F(QuickPopupLoop, NothingSelectableStopsAfterOneRound) {
  Add(Menu->Items(), "-");
  Add(Menu->Items(), "Off")->Enabled = false;
  for (uint16_t Key : {vkDown, vkUp, vkNext, vkHome, vkReturn, vkEscape}) PostKey(Key);
  Menu->Popup(100, 100);
  EXPECT_EQ(Rec.Selected, std::vector<std::string>{"<none>"});
  ExpectCleanedUp();
}

TEST_F(QuickPopupLoop, QuitInsideTheLoopClosesTheMenuAndIsPostedAgain) {
  BuildSmallMenu();
  PostQuitMessage(7);
  Menu->Popup(100, 100);
  ExpectCleanedUp();
  EXPECT_EQ(Rec.Closed, 1);
  MSG Msg;
  bool QuitSeen = false;
  while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
    if (Msg.message != WM_QUIT) continue;
    QuitSeen = true;
    EXPECT_EQ(Msg.wParam, 7u);
  }
  EXPECT_TRUE(QuitSeen);
}

TEST_F(QuickPopupLoop, AHandlerThatThrowsStillLeavesEverythingCleanedUp) {
  BuildSmallMenu();
  Rec.ThrowOnClose = true;
  PostKey(vkDown);
  PostKey(vkReturn);
  EXPECT_THROW(Menu->Popup(100, 100), std::runtime_error);
  ExpectCleanedUp();
  // The menu is usable again afterwards.
  Rec.ThrowOnClose = false;
  PostKey(vkEscape);
  Menu->Popup(100, 100);
  ExpectCleanedUp();
}

TEST_F(QuickPopupLoop, ObjectsFreedInsideTheLoopAreNoticed) {
  enum TFree { FreeMenu, FreeOwnerForm, FreePopupComponent };
  for (TFree What : {FreeMenu, FreeOwnerForm, FreePopupComponent}) {
    SCOPED_TRACE(What);
    if (!Owner) Owner = new vcl::TComponent(nullptr);  // the previous case freed it
    if (!Menu) {
      Menu = new TQuickPopupMenu(Owner);
      Menu->OnSelectItem = TOnSelectItem::Bind<&TRecorder::Select>(&Rec);
    }
    BuildSmallMenu();
    Rec.Selected.clear();
    auto* Component = new vcl::TComponent(nullptr);
    PostKey(vkDown);
    Driver.Post([&, What, Component] {
      if (What == FreeMenu) delete Menu, Menu = nullptr;
      if (What == FreeOwnerForm) delete Owner, Owner = nullptr, Menu = nullptr;
      if (What == FreePopupComponent) delete Component;
    });
    PostKey(vkDown);  // reaches the loop only while the menu lives
    Driver.Post([&] { PostKey(vkEscape); });
    Menu->PopupEx(100, 100, nullptr, Component);
    EXPECT_FALSE(IsMenuActive());
    EXPECT_FALSE(quickpopup::HooksInstalled());
    EXPECT_EQ(LiveTestWindows, 0);
    PumpMessages();
    if (What == FreePopupComponent) {
      EXPECT_EQ(Menu->PopupComponent, nullptr);
      EXPECT_EQ(Rec.Selected, (std::vector<std::string>{"&One", "Sub", "<none>"}));
    } else {
      EXPECT_EQ(Rec.Selected, std::vector<std::string>{"&One"});
      delete Component;
    }
  }
}

TEST_F(QuickPopupLoop, HostNavigationCodesDriveTheOpenMenu) {
  BuildSmallMenu();
  std::vector<int32_t> Results;
  // Codes and values as the host sends them; the keys they post follow in the same order.
  const std::pair<int32_t, int32_t> Codes[] = {{14, 1}, {41, 1}, {43, 1}, {0, 1}, {42, 1},
                                               {12, 1}, {10, 0}, {13, 1}, {10, 1}};
  for (auto [Code, Value] : Codes) Driver.Post([&, Code, Value] { Results.push_back(HostNavigate(Code, Value)); });
  Menu->Popup(100, 100);
  EXPECT_EQ(Results, (std::vector<int32_t>{1, 1, 1, 1, 1, 0, 1, 1, 1}));
  // Down, Down, Right opens "Sub", Down in it, Left closes it, Up, Enter.
  EXPECT_EQ(Rec.Selected, (std::vector<std::string>{"&One", "Sub", "Inner A", "&One", "<none>"}));
  EXPECT_EQ(Rec.Opened, 2);
  ExpectCleanedUp();
  EXPECT_EQ(HostNavigate(10, 1), 0);  // no menu open any more
  PumpMessages();
  EXPECT_EQ(Rec.Clicked, std::vector<std::string>{"&One"});
}

TEST_F(QuickPopupLoop, EscapeClosesOneLevelAndAltClosesAll) {
  BuildSmallMenu();
  Rec.OnOpen = [&](TQuickMenuWindow* W) {
    if (W->Level == 0) return;
    // In the submenu: Escape closes only it, a second one closes the root.
    Driver.Post([&] {
      EXPECT_EQ(Menu->Windows().size(), 2u);
      PostKey(vkEscape);
      Driver.Post([&] {
        EXPECT_EQ(Menu->Windows().size(), 1u);
        EXPECT_TRUE(Menu->Active());
        PostThreadMessageW(GetCurrentThreadId(), WM_SYSKEYDOWN, vkMenu, 1);
      });
    });
  };
  for (uint16_t Key : {vkDown, vkDown, vkRight}) PostKey(Key);
  Menu->Popup(100, 100);
  EXPECT_EQ(Rec.Opened, 2);
  ExpectCleanedUp();
  PumpMessages();
  EXPECT_TRUE(Rec.Clicked.empty());
}

TEST_F(QuickPopupLoop, PointerHoverOpensSubmenuThroughTheTimerAndAClickIsDelivered) {
  BuildSmallMenu();
  // The window is laid out after it is announced: the pointer messages go out from the queue.
  Rec.OnOpen = [&](TQuickMenuWindow* W) {
    Driver.Post([W] {
      const POINT P = static_cast<TTestMenuWindow*>(W)->RowPoint(1);  // "Sub" at the root, "Inner B" below
      const HWND H = static_cast<HWND>(W->Handle());
      PostMessageW(H, WM_MOUSEMOVE, 0, MAKELPARAM(P.x, P.y));  // at the root the timer opens "Sub" later
      if (W->Level > 0) PostMessageW(H, WM_LBUTTONUP, 0, MAKELPARAM(P.x, P.y));
    });
  };
  Menu->Popup(100, 100);
  EXPECT_EQ(Rec.Opened, 2);
  ExpectCleanedUp();
  PumpMessages();
  EXPECT_EQ(Rec.Clicked, std::vector<std::string>{"Inner B"});
}

TEST_F(QuickPopupLoop, NoCloseItemClickedWithTheMouseKeepsTheMenuOpen) {
  TQuickMenuItem* Keep = Add(Menu->Items(), "Keep");
  Keep->Flags = qmfNoClose;
  Add(Menu->Items(), "Other");
  Rec.OnOpen = [&](TQuickMenuWindow* W) {
    Driver.Post([&, W] {
      const POINT P = static_cast<TTestMenuWindow*>(W)->RowPoint(0);
      const HWND H = static_cast<HWND>(W->Handle());
      PostMessageW(H, WM_MOUSEMOVE, 0, MAKELPARAM(P.x, P.y));
      PostMessageW(H, WM_LBUTTONUP, 0, MAKELPARAM(P.x, P.y));
      Driver.Post([&] {
        // The click runs from the queue while the menu stays; Enter on the item closes the menu.
        EXPECT_TRUE(Menu->Active());
        PostKey(vkReturn);
      });
    });
  };
  Menu->Popup(100, 100);
  ExpectCleanedUp();
  PumpMessages();
  EXPECT_EQ(Rec.Clicked, (std::vector<std::string>{"Keep", "Keep"}));
}

TEST_F(QuickPopupLoop, APressOutsideEveryWindowClosesTheMenu) {
  BuildSmallMenu();
  Menu->SetOptions(Menu->Options() | poEatClicks);
  Rec.OnOpen = [&](TQuickMenuWindow*) {
    POINT Far{600, 600};  // the menu opens at (100, 100) and is 120 pixels wide
    ScreenToClient(Driver.Window, &Far);
    PostMessageW(Driver.Window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Far.x, Far.y));
  };
  Menu->Popup(100, 100);
  ExpectCleanedUp();
  EXPECT_EQ(Rec.Closed, 1);
  PumpMessages();
  EXPECT_TRUE(Rec.Clicked.empty());
}

TEST_F(QuickPopupLoop, WhatClosesTheWholeMenu) {
  struct TCase {
    const char* Name;
    std::function<void(HWND Driver)> Act;
  };
  const TCase Cases[] = {
      {"the application is deactivated", [](HWND D) { SendMessageW(D, WM_ACTIVATEAPP, FALSE, 0); }},
      {"a non-client press", [](HWND D) { PostMessageW(D, WM_NCLBUTTONDOWN, HTCAPTION, 0); }},
      {"a close request", [](HWND D) { PostMessageW(D, WM_CLOSE, 0, 0); }},
      {"Alt", [](HWND) { PostThreadMessageW(GetCurrentThreadId(), WM_SYSKEYDOWN, vkMenu, 1); }},
  };
  BuildSmallMenu();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const int ClosedBefore = Rec.Closed;
    for (uint16_t Key : {vkDown, vkDown, vkRight}) PostKey(Key);  // two levels open
    Driver.Post([&] {
      EXPECT_EQ(Menu->Windows().size(), 2u);
      C.Act(Driver.Window);
    });
    Menu->Popup(100, 100);
    EXPECT_EQ(Rec.Closed, ClosedBefore + 1);
    ExpectCleanedUp();
    PumpMessages();
  }
  EXPECT_TRUE(Rec.Clicked.empty());
}

TEST_F(QuickPopupLoop, ThreeLevelsTintedAndFadingBehindTheHotWindow) {
  SetMenuTransparencyModeForTest(2);
  Menu->TintColour = 0x000000FF;
  TMenuItem* A = Add(Menu->Items(), "A");
  TMenuItem* B = Add(A, "B");
  Add(B, "C");
  std::vector<int32_t> Alphas;
  std::vector<uint32_t> Backs;
  for (uint16_t Key : {vkDown, vkRight, vkDown, vkRight}) PostKey(Key);
  Driver.Post([&] {
    ASSERT_EQ(Menu->Windows().size(), 3u);
    TQuickMenuWindow* Deepest = Menu->Windows().back();
    const POINT P = static_cast<TTestMenuWindow*>(Deepest)->RowPoint(0);
    PostMessageW(static_cast<HWND>(Deepest->Handle()), WM_MOUSEMOVE, 0, MAKELPARAM(P.x, P.y));
    Driver.Post([&] {
      for (TQuickMenuWindow* W : Menu->Windows()) {
        Alphas.push_back(static_cast<TTestMenuWindow*>(W)->TargetAlpha);
        Backs.push_back(W->Props.BackColor);
      }
      PostKey(vkEscape);
      PostKey(vkEscape);
      PostKey(vkEscape);
    });
  });
  Menu->Popup(100, 100);
  UpdateMenuTransparencyMode();
  ExpectCleanedUp();
  EXPECT_EQ(Alphas, (std::vector<int32_t>{171, 211, 251}));
  EXPECT_EQ(Backs, (std::vector<uint32_t>{0x00ADADD3, 0x00ADADD3, 0x00ADADD3}));
}

TEST_F(QuickPopupLoop, TheReleaseOfTheOpeningClickIsSwallowedUntilThePointerMoves) {
  BuildSmallMenu();
  Driver.Post([&] {
    // As after opening with the right button held: the first release belongs to that click.
    auto* Root = static_cast<TTestMenuWindow*>(Menu->Windows().front());
    const HWND H = static_cast<HWND>(Root->Handle());
    const POINT First = Root->RowPoint(0), Third = Root->RowPoint(2);
    Menu->IgnoreNextRelease = true;
    Menu->OpeningCursorPos = vcl::TPoint{Root->Bounds.Left + First.x, Root->Bounds.Top + First.y};
    PostMessageW(H, WM_RBUTTONUP, 0, MAKELPARAM(First.x, First.y));  // swallowed
    Driver.Post([&, H, Third] {
      EXPECT_TRUE(Menu->Active());
      EXPECT_FALSE(Menu->IgnoreNextRelease);
      Menu->IgnoreNextRelease = true;
      PostMessageW(H, WM_MOUSEMOVE, 0, MAKELPARAM(Third.x, Third.y));  // 40 pixels away
      PostMessageW(H, WM_RBUTTONUP, 0, MAKELPARAM(Third.x, Third.y));
    });
  });
  Menu->Popup(100, 100);
  ExpectCleanedUp();
  PumpMessages();
  EXPECT_EQ(Rec.Clicked, std::vector<std::string>{"Three"});
}

}  // namespace
