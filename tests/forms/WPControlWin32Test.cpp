// The editor's panel in real windows under Wine: Attach and Detach move it between the hidden form
// and host windows (its size at 96 and 192 pixels per inch), freeing the form leaves nothing in the
// host, attach cycles leak no window, GDI, USER or kernel handle; keys it does not consume reach the
// host once and a host that sends them back does not recurse; the wheel goes to the control under
// the pointer and is swallowed while a window holds the capture; the non-client paint leaves the
// system's region alone; a drawing lock taken while sizing goes with the form; the main form is
// shown without the system's minimize animation, a form shown without activation keeps its window
// state, form windows register for touch hit testing, child forms stay glued to the edges of a
// container whose window is resized, and a form on its own shows its windowless children while its
// child windows keep their own pixels, a child brought to the front repainted on top.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ProcessResourcesWin32.h"
#include "CycleCount.h"
#include "QuickDispMetrics.h"
#include "WPControl.h"
#include "WPControlPlatform.h"
#include "Application.h"

using vcl::TRect;
using vptest::ChildWindowCount;

namespace {

void Pump(int Rounds = 5) {
  for (int Round = 0; Round < Rounds; ++Round) {
    MSG Msg;
    while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&Msg);
      DispatchMessageW(&Msg);
    }
    Sleep(5);
  }
}

// ---- a host window that records what reaches it ----------------------------------------------------

struct THostLog {
  int KeyDowns = 0, KeyUps = 0, Wheels = 0;
  WPARAM LastWParam = 0;
  LPARAM LastLParam = 0;
  bool Echo = false;  // sends every key straight back to the window it came from
  int Depth = 0, MaxDepth = 0;
};

THostLog* LogOf(HWND Window) { return reinterpret_cast<THostLog*>(GetWindowLongPtrW(Window, GWLP_USERDATA)); }

LRESULT CALLBACK HostProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  THostLog* Log = LogOf(Window);
  if (Log && (Msg == WM_KEYDOWN || Msg == WM_KEYUP)) {
    (Msg == WM_KEYDOWN ? Log->KeyDowns : Log->KeyUps) += 1;
    Log->LastWParam = WParam;
    Log->LastLParam = LParam;
    if (Log->Echo) {
      ++Log->Depth;
      Log->MaxDepth = std::max(Log->MaxDepth, Log->Depth);
      if (Log->Depth < 50) {
        if (HWND Child = GetWindow(Window, GW_CHILD)) SendMessageW(Child, Msg, WParam, LParam);
      }
      --Log->Depth;
    }
    return 0;
  }
  if (Log && Msg == WM_MOUSEWHEEL) {
    ++Log->Wheels;
    return 0;
  }
  return DefWindowProcW(Window, Msg, WParam, LParam);
}

class THostWindow {
 public:
  explicit THostWindow(int X = 40, int Y = 40) {
    static const bool Registered = [] {
      WNDCLASSW Class{};
      Class.lpfnWndProc = &HostProc;
      Class.hInstance = GetModuleHandleW(nullptr);
      Class.lpszClassName = L"WPTestHost";
      Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      return RegisterClassW(&Class) != 0;
    }();
    EXPECT_TRUE(Registered);
    Handle = CreateWindowExW(0, L"WPTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, X, Y, 640,
                             440, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(Handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&Log));
    Pump();
  }
  ~THostWindow() { DestroyWindow(Handle); }
  THostWindow(const THostWindow&) = delete;
  THostWindow& operator=(const THostWindow&) = delete;
  HWND Handle = nullptr;
  THostLog Log;
};

TRect WindowSize(HWND Window) {
  RECT R;
  GetWindowRect(Window, &R);
  return TRect{0, 0, R.right - R.left, R.bottom - R.top};
}

// ---- an editor: the hidden form, its panel and one knob -----------------------------------------

class TKnob : public TQuickGraphicControl {
 public:
  explicit TKnob(vcl::TWinControl* Parent) : TQuickGraphicControl(nullptr) {
    SetBoundsRect(TRect{20, 20, 80, 60});
    SetParent(Parent);
  }
  int Wheels = 0;
  bool DoMouseWheel(vcl::TShiftState, int32_t, vcl::TPoint) override {
    ++Wheels;
    return true;
  }
};

class TEditor : public TPluginSupportForm {
 public:
  TEditor() : TPluginSupportForm(nullptr) {
    Panel = new TWPControlForm(this);
    Panel->SetBoundsRect(TRect{0, 0, 227, 148});
    Panel->SetParent(this);
    Knob = new TKnob(Panel);
    Panel->OnKeyDown = vcl::TKeyEvent::Bind<&TEditor::PanelKeyDown>(this);
    Panel->OnMouseWheel = vcl::TMouseWheelEvent::Bind<&TEditor::PanelWheel>(this);
  }
  TWPControlForm* Panel;
  TKnob* Knob;
  int PanelKeys = 0, PanelWheels = 0;

 private:
  // F5 is the panel's own key; every other key is left for the host.
  void PanelKeyDown(vcl::TObject*, uint16_t& Key, vcl::TShiftState) {
    ++PanelKeys;
    if (Key == VK_F5) Key = 0;
  }
  void PanelWheel(vcl::TObject*, vcl::TShiftState, int32_t, vcl::TPoint, bool& Handled) {
    ++PanelWheels;
    Handled = true;
  }
};

// ---- embedding --------------------------------------------------------------------------------------

TEST(WPEmbedding, AttachDetachAndASecondHost) {
  THostWindow Host, Second(120, 120);
  TEditor Editor;
  HWND Panel = static_cast<HWND>(Attach(Editor.Panel, Host.Handle));
  Pump();
  ASSERT_NE(Panel, nullptr);
  EXPECT_EQ(GetParent(Panel), Host.Handle);
  EXPECT_TRUE(GetWindowLongW(Panel, GWL_STYLE) & WS_CHILD);
  EXPECT_TRUE(IsWindowVisible(Panel));
  EXPECT_EQ(WindowSize(Panel), (TRect{0, 0, 227, 148}));

  EXPECT_EQ(static_cast<HWND>(Detach(Editor.Panel, &Editor)), Panel);
  Pump();
  EXPECT_EQ(GetParent(Panel), static_cast<HWND>(Editor.Handle()));
  EXPECT_FALSE(IsWindowVisible(static_cast<HWND>(Editor.Handle())));
  EXPECT_EQ(ChildWindowCount(Host.Handle), 0);
  EXPECT_EQ(Editor.Knob->Parent(), Editor.Panel);  // nothing was re-created

  EXPECT_EQ(static_cast<HWND>(Attach(Editor.Panel, Second.Handle)), Panel);
  Pump();
  EXPECT_EQ(GetParent(Panel), Second.Handle);
  EXPECT_TRUE(IsWindowVisible(Panel));
  EXPECT_EQ(ChildWindowCount(Host.Handle), 0);

  Attach(Editor.Panel, nullptr);  // no host: hidden
  Pump();
  EXPECT_FALSE(IsWindowVisible(Panel));
  EXPECT_EQ(ChildWindowCount(Second.Handle), 0);
  EXPECT_TRUE(IsWindow(Panel));
}

TEST(WPEmbedding, ThePanelIsScaledThroughTheDisplayMetrics) {
  TDispMetrics Doubled;
  Doubled.SetPPI(192, 192);
  TDispMetrics* const Saved = MainMetrics;
  MainMetrics = &Doubled;
  {
    THostWindow Host;
    TEditor Editor;
    ApplyDisplayMetrics(&Editor);
    HWND Panel = static_cast<HWND>(Attach(Editor.Panel, Host.Handle));
    Pump();
    EXPECT_EQ(WindowSize(Panel), (TRect{0, 0, 454, 296}));
    EXPECT_EQ(Editor.Knob->BoundsRect(), (TRect{40, 40, 160, 120}));
  }
  MainMetrics = Saved;
}

TEST(WPEmbedding, FreeingTheFormWhileAttachedLeavesNothingInTheHost) {
  THostWindow Host;
  auto Editor = std::make_unique<TEditor>();
  HWND Panel = static_cast<HWND>(Attach(Editor->Panel, Host.Handle));
  Pump();
  ASSERT_EQ(ChildWindowCount(Host.Handle), 1);
  Editor.reset();
  Pump();
  EXPECT_EQ(ChildWindowCount(Host.Handle), 0);
  EXPECT_FALSE(IsWindow(Panel));
}

TEST(WPEmbedding, AttachCyclesLeakNoHandles) {
  THostWindow Host, Second(120, 120);
  auto Cycle = [&] {
    auto Editor = std::make_unique<TEditor>();
    Attach(Editor->Panel, Host.Handle);
    Detach(Editor->Panel, Editor.get());
    Attach(Editor->Panel, Second.Handle);
    Editor.reset();
    Pump(1);
  };
  for (int I = 0; I < 3; ++I) Cycle();  // classes registered, caches warm
  const vptest::TProcessResources Before = vptest::ProcessResources();
  for (int I = 0; I < vptest::CycleCount(200); ++I) Cycle();
  EXPECT_EQ(vptest::ProcessResources(), Before);
}

// ---- keys -------------------------------------------------------------------------------------------

TEST(WPKeys, KeysThePanelLeavesReachTheHostOnce) {
  THostWindow Host;
  TEditor Editor;
  HWND Panel = static_cast<HWND>(Attach(Editor.Panel, Host.Handle));
  Pump();
  struct TCase {
    UINT Msg;
    WPARAM Key;
    int HostDowns, HostUps;
  };
  const TCase Cases[] = {
      {WM_KEYDOWN, VK_F6, 1, 0},  // left by the panel
      {WM_KEYUP, VK_F6, 0, 1},
      {WM_KEYDOWN, VK_F5, 0, 0},  // consumed by the panel
  };
  for (const TCase& C : Cases) {
    Host.Log = THostLog{};
    const LPARAM KeyData = 0x00400001;
    SendMessageW(Panel, C.Msg, C.Key, KeyData);
    EXPECT_EQ(Host.Log.KeyDowns, C.HostDowns) << C.Key;
    EXPECT_EQ(Host.Log.KeyUps, C.HostUps) << C.Key;
    if (C.HostDowns + C.HostUps > 0) {
      EXPECT_EQ(Host.Log.LastWParam, C.Key);
      EXPECT_EQ(Host.Log.LastLParam, KeyData);
    }
  }
}

TEST(WPKeys, AHostThatSendsKeysBackDoesNotRecurse) {
  THostWindow Host;
  TEditor Editor;
  HWND Panel = static_cast<HWND>(Attach(Editor.Panel, Host.Handle));
  Pump();
  Host.Log = THostLog{};
  Host.Log.Echo = true;
  SendMessageW(Panel, WM_KEYDOWN, VK_F6, 1);
  EXPECT_EQ(Host.Log.KeyDowns, 1);
  EXPECT_EQ(Host.Log.MaxDepth, 1);
  EXPECT_EQ(Editor.PanelKeys, 2);  // the original and the echo, the echo not passed on again
}

// ---- wheel ------------------------------------------------------------------------------------------

TEST(WPWheel, RoutedToTheControlUnderThePointerAndSwallowedUnderCapture) {
  THostWindow Host;
  TEditor Editor;
  HWND Panel = static_cast<HWND>(Attach(Editor.Panel, Host.Handle));
  // The routing looks up the window under the screen point: no window of another test running on
  // the same display may lie above the host there.
  SetWindowPos(Host.Handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(Host.Handle);
  Pump(10);
  auto Wheel = [&](int X, int Y) {
    POINT P{X, Y};
    ClientToScreen(Panel, &P);
    return SendMessageW(Panel, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(P.x, P.y));
  };
  struct TCase {
    const char* Name;
    int X, Y;
    bool Capture;
    int Knob, Panel;
  };
  const TCase Cases[] = {
      {"over the knob", 50, 40, false, 1, 0},
      {"over the panel", 150, 120, false, 0, 1},
      {"over the knob while the host holds the capture", 50, 40, true, 0, 0},
  };
  for (const TCase& C : Cases) {
    Editor.Knob->Wheels = 0;
    Editor.PanelWheels = 0;
    Host.Log = THostLog{};
    if (C.Capture) SetCapture(Host.Handle);
    EXPECT_EQ(Wheel(C.X, C.Y), 1) << C.Name;
    if (C.Capture) ReleaseCapture();
    EXPECT_EQ(Editor.Knob->Wheels, C.Knob) << C.Name;
    EXPECT_EQ(Editor.PanelWheels, C.Panel) << C.Name;
    EXPECT_EQ(Host.Log.Wheels, 0) << C.Name;
  }
}

// ---- non-client border and the drawing lock ------------------------------------------------------

TEST(WPControlWindow, NonClientPaintLeavesTheSystemRegionAlone) {
  THostWindow Host;
  TWPControl Framed(nullptr);
  Framed.SetBoundsRect(TRect{10, 10, 110, 70});
  Framed.SetParentWindow(Host.Handle);
  Framed.SetWindowBorder(TRect{3, 3, 3, 3});
  HWND Window = static_cast<HWND>(Framed.Handle());
  Pump();
  RECT Client;
  GetClientRect(Window, &Client);
  EXPECT_EQ(Client.right, 94);
  EXPECT_EQ(Client.bottom, 54);

  RECT Outer;
  GetWindowRect(Window, &Outer);
  HRGN Region = CreateRectRgn(Outer.left, Outer.top, Outer.right, Outer.bottom);
  SendMessageW(Window, WM_NCPAINT, reinterpret_cast<WPARAM>(Region), 0);
  SendMessageW(Window, WM_NCPAINT, 1, 0);  // the whole window
  RECT Box{};
  EXPECT_EQ(GetRgnBox(Region, &Box), SIMPLEREGION);  // still ours, unchanged
  EXPECT_EQ(Box.left, Outer.left);
  EXPECT_EQ(Box.bottom, Outer.bottom);
  EXPECT_TRUE(DeleteObject(Region));
  HDC DC = GetWindowDC(Window);
  EXPECT_EQ(GetPixel(DC, 0, 30), RGB(0, 0, 0));  // the outer frame is black
  ReleaseDC(Window, DC);
}

TEST(WPControlWindow, ADrawingLockTakenWhileSizingGoesWithTheForm) {
  THostWindow Host;
  TWPControl Desk(nullptr);
  Desk.SetBoundsRect(TRect{0, 0, 500, 360});
  Desk.SetParentWindow(Host.Handle);
  Desk.HandleNeeded();
  HWND Other = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, Host.Handle, nullptr, nullptr, nullptr);
  auto Sizing = [&](TCustomWPForm& Form) {
    RECT R;
    GetWindowRect(static_cast<HWND>(Form.Handle()), &R);
    R.right += 40;
    SendMessageW(static_cast<HWND>(Form.Handle()), WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&R));
  };
  auto MakeChild = [&] {
    auto Form = std::make_unique<TCustomWPForm>(nullptr);
    Form->SetBoundsRect(TRect{20, 20, 220, 120});
    Form->SetParent(&Desk);
    Form->SetOptions(Form->Options() | wpNoFlickerSizing);
    Form->Show();
    return Form;
  };
  {
    auto Form = MakeChild();
    Sizing(*Form);
    EXPECT_TRUE(Form->HoldsDrawLock());
    Form.reset();  // before the posted release arrives
  }
  EXPECT_TRUE(LockWindowUpdate(Other)) << "the freed form left the lock behind";
  {
    auto Form = MakeChild();  // another window holds the lock: not taken, not released
    Sizing(*Form);
    EXPECT_FALSE(Form->HoldsDrawLock());
    Form.reset();
  }
  EXPECT_FALSE(LockWindowUpdate(Desk.WindowHandle() ? static_cast<HWND>(Desk.WindowHandle()) : Host.Handle));
  LockWindowUpdate(nullptr);
  Pump();
  DestroyWindow(Other);
}

TEST(WPKeys, KeyNotificationsGoToTheFocusedControlFirst) {
  THostWindow Host;
  TEditor Editor;
  HWND Panel = static_cast<HWND>(Attach(Editor.Panel, Host.Handle));
  Pump();
  SetFocus(Panel);
  ASSERT_EQ(GetFocus(), Panel);
  EXPECT_EQ(Editor.Perform(vcl::CN_KEYDOWN, VK_F5, 0), 1);  // the panel's key
  EXPECT_EQ(Editor.PanelKeys, 1);
  EXPECT_EQ(Editor.Perform(vcl::CN_KEYDOWN, VK_F6, 0), 0);  // not the panel's: the form has it
  EXPECT_EQ(Editor.PanelKeys, 2);
}

TEST(WPKeys, AnEmbeddedFormWithoutActiveControlGivesTheFocusToItsParentWindow) {
  THostWindow Host;
  TPluginSupportForm Form(nullptr);
  Form.SetBoundsRect(TRect{0, 0, 100, 60});
  Form.SetParentWindow(Host.Handle);
  Form.Show();
  Pump();
  SetFocus(static_cast<HWND>(Form.Handle()));
  Form.SetFocus();
  EXPECT_EQ(GetFocus(), Host.Handle);
}

TEST(WPControlWindow, AWindowBorderChangeKeepsTheClientSizeAndCentre) {
  TCustomWPForm Form(nullptr);
  Form.Position = vcl::poDesigned;
  Form.SetBoundsRect(TRect{100, 100, 400, 300});
  Form.Show();
  Pump();
  HWND Window = static_cast<HWND>(Form.Handle());
  auto Client = [&] {
    RECT R;
    GetClientRect(Window, &R);
    POINT Origin{0, 0};
    ClientToScreen(Window, &Origin);
    return TRect{Origin.x, Origin.y, Origin.x + R.right, Origin.y + R.bottom};
  };
  const TRect Before = Client();
  Form.SetWindowBorder(TRect{6, 6, 6, 6});
  Pump();
  EXPECT_EQ(Client(), Before);
  EXPECT_EQ(WindowSize(Window), (TRect{0, 0, Before.Width() + 12, Before.Height() + 12}));
  EXPECT_EQ(Form.NCBorder(), (TRect{6, 6, 6, 6}));
  // The resize border answers at the window's edges, the client inside.
  RECT W;
  GetWindowRect(Window, &W);
  EXPECT_EQ(SendMessageW(Window, WM_NCHITTEST, 0, MAKELPARAM(W.left + 2, W.top + 100)), HTLEFT);
  EXPECT_EQ(SendMessageW(Window, WM_NCHITTEST, 0, MAKELPARAM(W.right - 2, W.bottom - 2)), HTBOTTOMRIGHT);
  EXPECT_EQ(SendMessageW(Window, WM_NCHITTEST, 0, MAKELPARAM(W.left + 100, W.top + 100)), HTCLIENT);
}

class TMoveCounter : public vcl::TObject {
 public:
  int Moves = 0;
  void Moved(vcl::TObject*) { ++Moves; }
};

TEST(WPControlWindow, OnMoveFollowsEveryMoveOfTheWindow) {
  THostWindow Host;
  TWPControl Control(nullptr);
  TMoveCounter Counter;
  Control.OnMove = vcl::TNotifyEvent::Bind<&TMoveCounter::Moved>(&Counter);
  Control.SetBoundsRect(TRect{0, 0, 50, 40});
  Control.SetParentWindow(Host.Handle);
  Control.HandleNeeded();
  Pump();
  const int Before = Counter.Moves;
  Control.SetBounds(30, 20, 50, 40);
  Control.SetBounds(30, 20, 60, 40);  // a resize alone is no move
  Control.SetBounds(5, 20, 60, 40);
  EXPECT_EQ(Counter.Moves - Before, 2);
}

// ---- showing --------------------------------------------------------------------------------------

// The system's animation setting as the forms see it (the hooks stand in for the session's).
bool AnimationOn = true;
bool SystemAnimation() { return AnimationOn; }
void SetSystemAnimation(bool On) { AnimationOn = On; }

// Records the system's animation while the platform handles the form's showing change.
class TAnimationProbe : public TCustomWPForm {
 public:
  using TCustomWPForm::TCustomWPForm;
  std::vector<bool> AnimationWhileShowing;
  void DefaultHandler(vcl::TMessage& Message) override {
    if (Message.Msg == vcl::CM_SHOWINGCHANGED) AnimationWhileShowing.push_back(SystemAnimation());
    TCustomWPForm::DefaultHandler(Message);
  }
};

class TMainFormAnswer : public vcl::TObject {
 public:
  HWND Main = nullptr;
  void Answer(HWND& Handle) { Handle = Main; }
};

TEST(WPShowing, TheMainFormIsShownAndHiddenWithoutTheSystemAnimation) {
  wpplatform::TSystemHooks Hooks;
  Hooks.MinMaxAnimation = &SystemAnimation;
  Hooks.SetMinMaxAnimation = &SetSystemAnimation;
  wpplatform::SetSystemHooks(Hooks);
  AnimationOn = true;
  THostWindow Host;
  TMainFormAnswer MainForm;
  vcl::Application.OnGetMainFormHandle = vcl::TGetHandleEvent::Bind<&TMainFormAnswer::Answer>(&MainForm);
  const struct {
    bool Main;
    vcl::TFormBorderStyle Border;
    bool AnimationWhileShowing;
  } Cases[] = {{true, vcl::bsSizeable, false}, {true, vcl::bsNone, true}, {false, vcl::bsSizeable, true}};
  for (const auto& C : Cases) {
    TAnimationProbe Form(nullptr);
    Form.SetBorderStyle(C.Border);
    Form.SetBoundsRect(TRect{10, 10, 110, 70});
    Form.SetParentWindow(Host.Handle);
    HWND Window = static_cast<HWND>(Form.Handle());
    MainForm.Main = C.Main ? Window : nullptr;
    Form.Show();
    Form.Hide();
    EXPECT_EQ(Form.AnimationWhileShowing, (std::vector<bool>{C.AnimationWhileShowing, C.AnimationWhileShowing}))
        << "main " << C.Main << ", border style " << C.Border;
    EXPECT_TRUE(SystemAnimation()) << "main " << C.Main << ", border style " << C.Border;
  }
  vcl::Application.OnGetMainFormHandle = {};
  wpplatform::SetSystemHooks({});
}

TEST(WPShowing, AFormShownWithoutActivationKeepsItsWindowMinimized) {
  THostWindow Host;
  TCustomWPForm Form(nullptr);
  Form.ShowWithoutActivation = true;
  Form.SetBoundsRect(TRect{10, 10, 110, 70});
  Form.SetParentWindow(Host.Handle);
  HWND Window = static_cast<HWND>(Form.Handle());
  ShowWindow(Window, SW_MINIMIZE);
  ShowWindow(Window, SW_HIDE);
  ASSERT_TRUE(IsIconic(Window));
  Form.Show();
  Pump();
  EXPECT_TRUE(IsWindowVisible(Window));
  EXPECT_TRUE(IsIconic(Window));
}

// ---- touch hit testing ------------------------------------------------------------------------------

std::vector<HWND>& Registered() {
  static std::vector<HWND> Windows;
  return Windows;
}

void RecordRegistration(vcl::TWindowHandle Window) { Registered().push_back(static_cast<HWND>(Window)); }

TEST(WPControlWindow, FormWindowsRegisterForTouchHitTesting) {
  Registered().clear();
  wpplatform::TSystemHooks Hooks;
  Hooks.RegisterTouchHitTesting = &RecordRegistration;
  wpplatform::SetSystemHooks(Hooks);
  {
    THostWindow Host;
    TCustomWPForm Form(nullptr);
    Form.SetParentWindow(Host.Handle);
    HWND Window = static_cast<HWND>(Form.Handle());
    EXPECT_NE(std::find(Registered().begin(), Registered().end(), Window), Registered().end())
        << "not registered on creation";
    Registered().clear();
    Form.SetPaintFlags(Form.PaintFlags() | 0x4000);
    EXPECT_NE(std::find(Registered().begin(), Registered().end(), Window), Registered().end())
        << "not registered when the paint flags change";
  }
  wpplatform::SetSystemHooks({});
}

// ---- child forms glued to a resized container -----------------------------------------------------

TRect RectInParent(HWND Window) {
  RECT R;
  GetWindowRect(Window, &R);
  MapWindowPoints(HWND_DESKTOP, GetParent(Window), reinterpret_cast<POINT*>(&R), 2);
  return TRect{R.left, R.top, R.right, R.bottom};
}

TEST(WPControlWindow, ChildFormsFollowTheRightAndBottomEdgesOfAResizedContainer) {
  THostWindow Host;
  TWPControl Desk(nullptr);
  Desk.SetBoundsRect(TRect{0, 0, 300, 200});
  Desk.SetOptions(wpSnapChildren);
  Desk.SetParentWindow(Host.Handle);
  HWND DeskWindow = static_cast<HWND>(Desk.Handle());
  auto Child = [&](TRect Bounds, TWPControlOptions Extra) {
    auto* Form = new TCustomWPForm(&Desk);
    Form->SetBoundsRect(Bounds);
    Form->SetParent(&Desk);
    Form->SetOptions(Form->Options() | Extra);
    Form->Show();
    return Form;
  };
  TCustomWPForm* Right = Child({200, 0, 300, 50}, 0);
  TCustomWPForm* Widening = Child({0, 60, 100, 110}, wpSnapHResize);
  TCustomWPForm* Bottom = Child({0, 150, 50, 200}, 0);
  Pump();
  auto Expect = [](TCustomWPForm* Form, TRect Want, const char* Name, const char* How) {
    EXPECT_EQ(Form->BoundsRect(), Want) << Name << " " << How;
    EXPECT_EQ(RectInParent(static_cast<HWND>(Form->Handle())), Want) << Name << " " << How;
  };
  // Resized by the window system, as a host resizes its child window.
  SetWindowPos(DeskWindow, nullptr, 0, 0, 400, 260, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  Expect(Right, TRect{300, 0, 400, 50}, "right", "by the window system");
  Expect(Widening, TRect{0, 60, 200, 110}, "widening", "by the window system");
  Expect(Bottom, TRect{0, 210, 50, 260}, "bottom", "by the window system");
  // Resized through its bounds.
  Desk.SetBounds(0, 0, 350, 230);
  Pump();
  Expect(Right, TRect{250, 0, 350, 50}, "right", "through its bounds");
  Expect(Widening, TRect{0, 60, 150, 110}, "widening", "through its bounds");
  Expect(Bottom, TRect{0, 180, 50, 230}, "bottom", "through its bounds");
}

// ---- a form on its own paints its children --------------------------------------------------------

// A child that fills its bounds with one bitmap colour ($AARRGGBB): windowless, or in a window of
// its own that it paints through a bitmap.
template <class TBase>
class TSwatch : public TBase {
 public:
  TSwatch(vcl::TWinControl* Parent, TRect Bounds, uint32_t Color) : TBase(nullptr), Color_(Color) {
    this->SetPaintOptions(this->PaintOptions() | poBuffered);
    this->SetBoundsRect(Bounds);
    this->SetParent(Parent);
  }

 protected:
  void Paint() override {
    if (TDIB* DIB = this->QuickCanvas().DIB) DIB->FillRect(TRect{0, 0, this->Width(), this->Height()}, Color_, 256);
  }

 private:
  uint32_t Color_;
};

class TFaceForm : public TCustomWPForm {
 public:
  TFaceForm() : TCustomWPForm(nullptr) {
    Position = vcl::poDesigned;
    SetBorderStyle(vcl::bsNone);
    SetBounds(120, 120, 200, 120);
  }

 protected:
  void Paint() override {
    if (TDIB* DIB = QuickCanvas().DIB) DIB->FillRect(TRect{0, 0, ClientWidth(), ClientHeight()}, 0xFF203040, 256);
  }
};

TEST(WPFormPainting, AFormOnItsOwnShowsItsChildrenAndLeavesItsChildWindowsAlone) {
  TFaceForm Form;
  new TSwatch<TQuickGraphicControl>(&Form, TRect{10, 10, 70, 30}, 0xFFFF0000);   // where a label sits
  new TSwatch<TQuickGraphicControl>(&Form, TRect{100, 40, 140, 80}, 0xFF00FF00);  // where a knob sits
  new TSwatch<TQuickCustomControl>(&Form, TRect{150, 10, 190, 30}, 0xFFFFFF00);
  Form.Show();
  Pump();
  const struct {
    int32_t X, Y;
    COLORREF Want;
    const char* What;
    COLORREF InComposition;  // a child window paints itself: the form leaves its area alone
  } Points[] = {{40, 20, RGB(255, 0, 0), "first child", RGB(255, 0, 0)},
                {120, 60, RGB(0, 255, 0), "second child", RGB(0, 255, 0)},
                {5, 100, RGB(0x20, 0x30, 0x40), "form", RGB(0x20, 0x30, 0x40)},
                {170, 20, RGB(255, 255, 0), "child window", RGB(255, 0, 255)}};
  TDIB Picture(200, 120, 32, true);
  Picture.FillRect(TRect{0, 0, 200, 120}, 0xFFFF00FF, 256);
  PaintControlTo(Form, Picture, 0, 0);
  for (const auto& P : Points) {
    const uint8_t* Pixel = Picture.GetBits() + static_cast<intptr_t>(P.Y) * Picture.WidthBytes() + P.X * 4;
    EXPECT_EQ(RGB(Pixel[2], Pixel[1], Pixel[0]), P.InComposition) << P.What << " in the composition";
  }
  // The form's window repainted on its own: its children show and the child window keeps its pixels.
  const HWND Window = static_cast<HWND>(Form.Handle());
  RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
  Pump();
  HDC DC = GetDC(Window);
  for (const auto& P : Points) EXPECT_EQ(GetPixel(DC, P.X, P.Y), P.Want) << P.What << " in the window";
  ReleaseDC(Window, DC);
}

// The form's window repaints the overlap of two windowless children in their new order once the
// lower one is brought to the front (and back again).
TEST(WPFormPainting, AChildBroughtToTheFrontIsRepaintedOnTop) {
  TFaceForm Form;
  auto* Red = new TSwatch<TQuickGraphicControl>(&Form, TRect{10, 10, 70, 50}, 0xFFFF0000);
  auto* Green = new TSwatch<TQuickGraphicControl>(&Form, TRect{40, 30, 100, 70}, 0xFF00FF00);
  Form.Show();
  Pump();
  const HWND Window = static_cast<HWND>(Form.Handle());
  auto PixelAt = [&](int32_t X, int32_t Y) {
    HDC DC = GetDC(Window);
    const COLORREF C = GetPixel(DC, X, Y);
    ReleaseDC(Window, DC);
    return C;
  };
  EXPECT_EQ(PixelAt(55, 40), RGB(0, 255, 0));
  Red->BringToFront();
  Pump();
  EXPECT_EQ(PixelAt(55, 40), RGB(255, 0, 0)) << "the overlap";
  EXPECT_EQ(PixelAt(20, 20), RGB(255, 0, 0));
  EXPECT_EQ(PixelAt(90, 60), RGB(0, 255, 0));
  EXPECT_EQ(PixelAt(150, 100), RGB(0x20, 0x30, 0x40)) << "the form";
  Green->BringToFront();
  Pump();
  EXPECT_EQ(PixelAt(55, 40), RGB(0, 255, 0)) << "the overlap";
}

}  // namespace
