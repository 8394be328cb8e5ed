// The window-system half of the popup menu: the modal loop over the thread's message queue, the
// thread-local hooks, the message-only window that receives the posted menu commands, the
// pointer and the desktop window manager.
#include <windows.h>
#include <windowsx.h>

#include "Application.h"
#include "Controls.h"
#include "Forms.h"
#include "QuickPopup.h"
#include "QuickPopupPlatform.h"

namespace quickpopup {

using vcl::TMenuItem;

namespace {

constexpr wchar_t kPopupListClass[] = L"TQuickPopupList";
constexpr UINT kHelpKeyMessage = 0x004D;  // the F1 help key
// Created on first use by EnsurePopupList and kept for later commands. A null hook handle below
// means that hook is not installed.
HWND PopupList = nullptr;
HHOOK WindowProcHook = nullptr;
HHOOK MouseHook = nullptr;

// PostMenuCommand posts here, so a command's handler runs when the thread next dispatches
// messages, not inside the call that chose the item.
LRESULT CALLBACK PopupListProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_COMMAND) {
    try {
      vcl::DispatchMenuCommand(static_cast<uint32_t>(WParam));
    } catch (...) {
      // A click handler's error must not cross the window procedure.
    }
    return 0;
  }
  return DefWindowProcW(Window, Msg, WParam, LParam);
}

// The IsWindow test makes a new window when the remembered one has been destroyed. The result is
// null when creation fails, and PostMenuCommand then posts nothing.
HWND EnsurePopupList() {
  if (PopupList && IsWindow(PopupList)) return PopupList;
  WNDCLASSW Class{};
  Class.lpfnWndProc = PopupListProc;
  Class.hInstance = GetModuleHandleW(nullptr);
  Class.lpszClassName = kPopupListClass;
  RegisterClassW(&Class);  // fails harmlessly when already registered
  PopupList = CreateWindowExW(0, kPopupListClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Class.hInstance, nullptr);
  return PopupList;
}

void CloseActiveMenuSafely() {
  try {
    CloseActiveMenu();
  } catch (...) {
    // Hooks run inside the system's frames: an event handler's error stops here.
  }
}

// WM_ACTIVATEAPP is sent straight to window procedures and never queued, so the modal loop cannot
// see it by peeking; this hook can.
LRESULT CALLBACK WindowProcHookProc(int Code, WPARAM WParam, LPARAM LParam) {
  if (Code == HC_ACTION && reinterpret_cast<CWPSTRUCT*>(LParam)->message == WM_ACTIVATEAPP) CloseActiveMenuSafely();
  return CallNextHookEx(WindowProcHook, Code, WParam, LParam);
}

// HC_ACTION limits this to messages being removed from the queue; a mere peek with PM_NOREMOVE
// arrives under another code and closes nothing.
LRESULT CALLBACK MouseHookProc(int Code, WPARAM WParam, LPARAM LParam) {
  if (Code == HC_ACTION && (WParam == WM_NCLBUTTONDOWN || WParam == WM_NCRBUTTONDOWN || WParam == WM_NCMBUTTONDOWN))
    CloseActiveMenuSafely();
  return CallNextHookEx(MouseHook, Code, WParam, LParam);
}

// IsChild is false for the menu window itself, so only messages for controls embedded in a menu
// window match. HandleMessage dispatches those normally instead of treating them as menu clicks.
bool IsMenuWindowChild(const TQuickPopupMenu& Menu, HWND Window) {
  if (!Window) return false;
  for (TQuickMenuWindow* W : Menu.Windows())
    if (W->Handle() && IsChild(static_cast<HWND>(W->Handle()), Window)) return true;
  return false;
}

// Gives screen coordinates. Wheel messages already carry them, while other mouse messages are
// relative to the client area: (10, 5) in a window whose client origin is (100, 200) becomes (110,
// 205).
vcl::TPoint MessagePoint(const MSG& Msg) {
  POINT P{GET_X_LPARAM(Msg.lParam), GET_Y_LPARAM(Msg.lParam)};
  const bool ScreenCoordinates = Msg.message == WM_MOUSEWHEEL || Msg.message == WM_MOUSEHWHEEL;
  if (!Msg.hwnd) P = Msg.pt;
  else if (!ScreenCoordinates) ClientToScreen(Msg.hwnd, &P);
  return vcl::TPoint{P.x, P.y};
}

// The right and bottom edges are excluded: with origin X 100 and width 50, X from 100 to 149
// counts as inside. A component that is not a control never matches.
bool OverPopupComponent(const TQuickPopupMenu& Menu, vcl::TPoint P) {
  const auto* Control = dynamic_cast<const vcl::TControl*>(Menu.PopupComponent);
  if (!Control) return false;
  const vcl::TPoint Origin = Control->ClientToScreen(vcl::TPoint{0, 0});
  return P.X >= Origin.X && P.X < Origin.X + Control->Width() && P.Y >= Origin.Y && P.Y < Origin.Y + Control->Height();
}

bool IsDoubleClick(UINT Msg) {
  return Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDBLCLK || Msg == WM_MBUTTONDBLCLK || Msg == WM_XBUTTONDBLCLK;
}

bool IsRightButton(UINT Msg) { return Msg == WM_RBUTTONUP || Msg == WM_RBUTTONDBLCLK; }

// Mouse messages of the loop. Answers whether an outside click closed the menu.
bool HandleMouse(TQuickPopupMenu& Menu, const MSG& Msg, const std::weak_ptr<bool>& Alive) {
  const vcl::TPoint P = MessagePoint(Msg);
  const UINT Id = Msg.message;
  if (Id == WM_LBUTTONUP || Id == WM_RBUTTONUP) {
    ReleaseCapture();
    // One-shot flag: a single left or right release is swallowed before it can activate an item or
    // close the menu.
    if (Menu.IgnoreNextRelease) {
      Menu.IgnoreNextRelease = false;
      return false;
    }
  }
  TQuickMenuWindow* W = Menu.WindowAt(P);
  switch (Id) {
    case WM_MOUSEMOVE:
      Menu.MouseMove(P);
      return false;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (W) {
        W->StopScrolling();
        Menu.PressedButton = Id == WM_LBUTTONDOWN ? 1 : 2;
        const int32_t Index = W->ItemAt(P);
        // The index test must come first, because a press between items gives no valid entry in
        // Infos. The point is reset on the next release or double click.
        if (Id == WM_LBUTTONDOWN && Index >= 0 && (W->Infos[Index].Flags & qmfDraggable)) Menu.DragPressPoint = P;
        return false;
      }
      Menu.CloseWindow(nullptr);
      return true;
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      if (W) return false;
      Menu.CloseWindow(nullptr);
      return true;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // Wheel deltas come in units of 120 per notch, so +120 gives -1 step and +240 gives -2. The
      // division truncates, so a delta of 60 scrolls nothing.
      if ((Menu.Options() & poScrollOnMouseWheel) && W && W == Menu.CurrentWindow())
        W->ScrollSteps(-GET_WHEEL_DELTA_WPARAM(Msg.wParam) / 120);
      return false;
    default:
      break;
  }
  // Releases and double clicks.
  Menu.DragPressPoint = vcl::TPoint{INT32_MIN, INT32_MIN};
  if (W) {
    const int32_t Index = W->ItemAt(P);
    TMenuItem* Item = W->ItemOf(Index);
    if (Item && !(MenuItemFlags(Item) & qmfNoClick)) {
      // A right double click gives mcDouble | mcRight; any button other than the right one counts
      // as mcLeft.
      const TMenuClickFlags Flags = (IsDoubleClick(Id) ? mcDouble : 0) | (IsRightButton(Id) ? mcRight : mcLeft);
      Menu.ActivateItem(W, Index, Flags);
    }
    return false;
  }
  // A plain release outside closes the menu only if a press was recorded in a menu window.
  // Otherwise the menu stays open.
  if (Menu.PressedButton != 0 || IsDoubleClick(Id)) {
    Menu.CloseWindow(nullptr);
    // Closing can destroy the menu, so from here only Alive may be consulted.
    return !Alive.expired();
  }
  return false;
}

// After an outside click closed the menu: passed on to the window under the pointer, unless
// eaten or aimed at the component that opened the menu.
void PassOnOutsideClick(const TQuickPopupMenu& Menu, const MSG& Msg) {
  const vcl::TPoint P = MessagePoint(Msg);
  if (Menu.Options() & poEatClicks) return;
  if (!(Menu.Options() & poClickAnyOutside) && OverPopupComponent(Menu, P)) return;
  HWND Target = WindowFromPoint(POINT{P.X, P.Y});
  if (!Target) return;
  POINT Client{P.X, P.Y};
  ScreenToClient(Target, &Client);
  const LPARAM Pos = MAKELPARAM(Client.x, Client.y);
  // The move is posted first so that the target learns the pointer position before the button
  // message. Both carry client coordinates of the target.
  PostMessageW(Target, WM_MOUSEMOVE, 0, Pos);
  PostMessageW(Target, Msg.message, Msg.wParam, Pos);
}

// Carries a quit from HandleMessage to the end of RunModalLoop, where it is posted again.
struct TLoopState {
  bool QuitSeen = false;
  int32_t QuitCode = 0;
};

void HandleMessage(TQuickPopupMenu& Menu, MSG& Msg, const std::weak_ptr<bool>& Alive, TLoopState& State) {
  const UINT Id = Msg.message;
  if (Id == WM_QUIT) {
    // The quit belongs to the loop outside: the menu closes and the quit is posted again.
    State.QuitSeen = true;
    State.QuitCode = static_cast<int32_t>(Msg.wParam);
    Menu.CloseWindow(nullptr);
    return;
  }
  // The menu closes first, then the message still reaches its own window. Menu is not touched
  // after the close, as it may be gone.
  if (Id == WM_CLOSE || Id == WM_NCLBUTTONDOWN || Id == WM_NCRBUTTONDOWN || Id == WM_NCMBUTTONDOWN) {
    Menu.CloseWindow(nullptr);
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
    return;
  }
  if (Id == kHelpKeyMessage) return;  // no help system in the toolkit: consumed
  // Keys are never translated or dispatched, so the focused control receives neither key nor
  // character messages while the menu is open.
  if (Id >= WM_KEYFIRST && Id <= WM_KEYLAST) {
    if (Id == WM_KEYDOWN) Menu.KeyDown(static_cast<uint16_t>(Msg.wParam), false);
    else if (Id == WM_SYSKEYDOWN) Menu.KeyDown(static_cast<uint16_t>(Msg.wParam), true);
    return;
  }
  if (Id >= WM_MOUSEFIRST && Id <= WM_MOUSEHWHEEL && !IsMenuWindowChild(Menu, Msg.hwnd)) {
    if (HandleMouse(Menu, Msg, Alive) && !Alive.expired()) PassOnOutsideClick(Menu, Msg);
    return;
  }
  TranslateMessage(&Msg);
  DispatchMessageW(&Msg);
}

}  // namespace

// Alive expires when the menu is destroyed, which any handler run from here may cause. It is
// therefore tested before each use of Menu.
void RunModalLoop(TQuickPopupMenu& Menu, const std::weak_ptr<bool>& Alive) {
  TLoopState State;
  struct TLoopEnd {
    TLoopState& State;
    ~TLoopEnd() {
      ShowCaret(nullptr);
      vcl::Application.ModalFinished();
      if (State.QuitSeen) PostQuitMessage(State.QuitCode);
    }
  };
  // A window holding the mouse capture hands it to the root window, so the pointer reaches the loop.
  if (GetCapture() && !Menu.Windows().empty() && Menu.Windows().front()->Handle())
    SetCapture(static_cast<HWND>(Menu.Windows().front()->Handle()));
  HideCaret(nullptr);
  vcl::Application.ModalStarted();
  // The destructor undoes HideCaret and ModalStarted on every way out, including an exception from
  // a handler.
  TLoopEnd End{State};
  while (!Alive.expired() && Menu.Active()) {
    MSG Msg;
    if (!PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
      vcl::Application.Idle();
      if (Alive.expired() || !Menu.Active()) break;
      // WaitMessage does not wake for messages an earlier peek has already seen, so the queue is
      // checked again after Idle before sleeping.
      if (!PeekMessageW(&Msg, nullptr, 0, 0, PM_NOREMOVE)) WaitMessage();
      continue;
    }
    HandleMessage(Menu, Msg, Alive, State);
  }
}

// Each hook is set only if its handle is null, so repeated calls do not stack hooks. They cover
// the calling thread alone.
void InstallHooks() {
  const DWORD Thread = GetCurrentThreadId();
  if (!WindowProcHook) WindowProcHook = SetWindowsHookExW(WH_CALLWNDPROC, WindowProcHookProc, nullptr, Thread);
  if (!MouseHook) MouseHook = SetWindowsHookExW(WH_MOUSE, MouseHookProc, nullptr, Thread);
}

// Clearing the handles lets InstallHooks set the hooks again; calling this with none installed
// does nothing.
void RemoveHooks() {
  if (WindowProcHook) UnhookWindowsHookEx(WindowProcHook);
  if (MouseHook) UnhookWindowsHookEx(MouseHook);
  WindowProcHook = MouseHook = nullptr;
}

bool HooksInstalled() { return WindowProcHook != nullptr || MouseHook != nullptr; }

void PostMenuCommand(uint32_t Command) {
  if (HWND Window = EnsurePopupList()) PostMessageW(Window, WM_COMMAND, Command, 0);
}

// Without a window the key goes to the thread's queue, where RunModalLoop picks it up and passes
// it to Menu.KeyDown. The final 1 is the repeat count.
void PostKeyDown(void* Window, uint16_t Key) {
  if (Window) PostMessageW(static_cast<HWND>(Window), WM_KEYDOWN, Key, 1);
  else PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, Key, 1);
}

vcl::TPoint CursorPos() {
  POINT P{};
  GetCursorPos(&P);
  return vcl::TPoint{P.x, P.y};
}

// A negative result means the high bit is set, that is, the button is down. GetKeyState follows
// the messages already taken from the queue, not the hardware at this instant.
bool LeftButtonDown() { return GetKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) < 0; }
bool RightButtonDown() { return GetKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_LBUTTON : VK_RBUTTON) < 0; }

void SetMenuCursor(bool Arrow) { vcl::Screen().SetCursor(Arrow ? vcl::crArrow : vcl::crDefault); }

void* ActiveWindow() { return GetActiveWindow(); }
void ActivateWindow(void* Window) {
  if (Window && IsWindow(static_cast<HWND>(Window))) SetActiveWindow(static_cast<HWND>(Window));
}

namespace {
using TDwmIsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
// The library is looked up at run time and loaded once, then kept. Null means the library or its
// function is absent.
TDwmIsCompositionEnabled CompositionQuery() {
  static HMODULE Dwm = LoadLibraryW(L"dwmapi.dll");
  return Dwm ? reinterpret_cast<TDwmIsCompositionEnabled>(GetProcAddress(Dwm, "DwmIsCompositionEnabled")) : nullptr;
}
}  // namespace

bool HasWindowManager() { return CompositionQuery() != nullptr; }

// False when the function is missing, when the query fails, or when it reports composition off.
bool CompositionEnabled() {
  BOOL Enabled = FALSE;
  const TDwmIsCompositionEnabled Query = CompositionQuery();
  return Query && SUCCEEDED(Query(&Enabled)) && Enabled;
}

}  // namespace quickpopup
