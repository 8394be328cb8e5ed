// The Win32 half of the controls: window classes (registered with this module's instance and no
// class cursor), window creation from CreateParams, the window procedure that turns platform
// messages into TMessage dispatch, painting of windowless children, cursors, capture and focus.
#include <windows.h>

#include <set>
#include <string>

#include "Controls.h"
#include "ControlsPlatform.h"

namespace vcl {

// Lets the window procedure store and clear a control's handle.
struct TWindowPlatformAccess {
  // The window procedures are free functions, so they write Handle_ through this struct.
  static void SetHandle(TWinControl* Control, TWindowHandle Handle) { Control->Handle_ = Handle; }
};

namespace {

// Null selects the built-in cursors. CursorHandle tests it at each call, so a new lookup counts
// from the next cursor change on.
TCursorLookup CursorLookup_ = nullptr;

// This module's instance: the library's own, so that its classes never collide with the host's
// and go with it.
HINSTANCE ModuleInstance() {
  static HINSTANCE Instance = [] {
    HMODULE Module = nullptr;
    // The address of a function in this module finds the module, be it a library or a program. The
    // unchanged reference count means that holding the instance does not keep the library loaded.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ModuleInstance), &Module);
    return static_cast<HINSTANCE>(Module);
  }();
  return Instance;
}

std::wstring Wide(const std::string& Text) {
  // UTF-16 units are copied one by one; wchar_t has 16 bits on Windows, so surrogate pairs pass
  // through intact.
  const std::u16string U = Utf8ToUtf16(Text);
  return std::wstring(U.begin(), U.end());
}

LRESULT CALLBACK ControlWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);

// User data means a control pointer only in windows run by ControlWindowProc; other windows may
// keep anything there, so the procedure is compared before the cast. The result is also null for a
// window whose control has let go of it, because its user data is then 0.
TWinControl* ControlOf(HWND Window) {
  if (!Window || GetWindowLongPtrW(Window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&ControlWindowProc)) return nullptr;
  return reinterpret_cast<TWinControl*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
}

// crArrow and any index not listed end up as the arrow. These are shared system cursors, which the
// caller must not destroy.
void* StandardCursor(TCursor Cursor) {
  LPCWSTR Name = IDC_ARROW;
  switch (Cursor) {
    case crNone: return nullptr;
    case crCross: Name = IDC_CROSS; break;
    case crIBeam: Name = IDC_IBEAM; break;
    case crSizeNESW: Name = IDC_SIZENESW; break;
    case crSizeNS: Name = IDC_SIZENS; break;
    case crSizeNWSE: Name = IDC_SIZENWSE; break;
    case crSizeWE: Name = IDC_SIZEWE; break;
    case crHourGlass: Name = IDC_WAIT; break;
    case crNo: Name = IDC_NO; break;
    case crHandPoint: Name = IDC_HAND; break;
    case crSizeAll: Name = IDC_SIZEALL; break;
    default: break;
  }
  return LoadCursorW(nullptr, Name);
}

void* CursorHandle(TCursor Cursor) { return CursorLookup_ ? CursorLookup_(Cursor) : StandardCursor(Cursor); }

// WM_SETCURSOR in the client area: the cursor of the control under the pointer (or holding the
// capture), the first one up the parents that is not crDefault; the arrow when all are.
bool SetClientCursor(TWinControl* Control) {
  POINT Screen{};
  GetCursorPos(&Screen);
  TControl* Target = GetCaptureControl();
  // A capture control counts only if this window's control contains it. Otherwise the position
  // decides, and the window's own control stands in when nothing is found there, so Target is
  // never null below.
  if (!Target || !Control->ContainsControl(Target)) {
    const TPoint P = Control->ScreenToClient(TPoint{Screen.x, Screen.y});
    Target = Control->ControlAtPos(P, false);
    if (!Target) Target = Control;
  }
  TCursor Cursor = crDefault;
  // Climbs until a cursor other than crDefault turns up: a crDefault child on a crIBeam parent
  // shows the I-beam. If the climb finds none, crArrow is passed on, so an installed lookup never
  // sees crDefault.
  for (TControl* C = Target; C && Cursor == crDefault; C = C->Parent()) Cursor = C->Cursor();
  ::SetCursor(static_cast<HCURSOR>(CursorHandle(Cursor == crDefault ? crArrow : Cursor)));
  return true;
}

LRESULT CALLBACK InitialWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);

// Makes sure a window class called Name exists and starts its windows in InitialWindowProc. Style
// counts only when the name is first registered; later calls with the same name return early and
// keep the first style.
bool RegisterControlClass(const std::wstring& Name, UINT Style) {
  static std::set<std::wstring> Registered;
  if (Registered.count(Name)) return true;
  // A class of this name and module that another procedure owns is left over from an earlier
  // load of this library at the same place (the window system keeps a library's classes after it
  // is unloaded): it would run code that is gone, so it is replaced.
  WNDCLASSEXW Existing{};
  Existing.cbSize = sizeof(Existing);
  if (GetClassInfoExW(ModuleInstance(), Name.c_str(), &Existing)) {
    if (Existing.lpfnWndProc == &InitialWindowProc) {
      Registered.insert(Name);
      return true;
    }
    UnregisterClassW(Name.c_str(), ModuleInstance());
  }
  WNDCLASSEXW Class{};
  Class.cbSize = sizeof(Class);
  Class.style = Style;
  Class.lpfnWndProc = &InitialWindowProc;
  Class.hInstance = ModuleInstance();
  Class.hCursor = nullptr;  // WM_SETCURSOR decides
  Class.lpszClassName = Name.c_str();
  if (!RegisterClassExW(&Class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  Registered.insert(Name);
  return true;
}

// The control being created: its window's first messages arrive before CreateWindowEx returns.
thread_local TWinControl* CreatingControl = nullptr;

// The lasting procedure of a control window, entered once InitialWindowProc has bound it. The
// control is read from the user data at each message; once that is zeroed, late messages go to the
// system's default and no longer touch the control.
LRESULT CALLBACK ControlWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TWinControl* Control = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  if (!Control) return DefWindowProcW(Window, Msg, WParam, LParam);
  if (Msg == WM_NCDESTROY) {
    // The window goes; the control (if it still exists) forgets it.
    SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
    // Reached when the window system takes the window away, for instance along with its destroyed
    // parent window. After DestroyWnd the user data is already 0, so the test at the top returns
    // first.
    TWindowPlatformAccess::SetHandle(Control, nullptr);
    return DefWindowProcW(Window, Msg, WParam, LParam);
  }
  // WParam is the window under the pointer. Default handling in a child window passes this message
  // up to its parent, so without the comparison a parent would replace its child's cursor. TRUE
  // ends the processing.
  if (Msg == WM_SETCURSOR && LOWORD(LParam) == HTCLIENT && reinterpret_cast<HWND>(WParam) == Window) {
    if (SetClientCursor(Control)) return TRUE;
  }
  if (Msg == WM_MOUSEMOVE) {
    // A leave request is used up once WM_MOUSELEAVE has been sent, so each move asks again;
    // otherwise only the first departure would be reported.
    TRACKMOUSEEVENT Track{sizeof(Track), TME_LEAVE, Window, 0};
    TrackMouseEvent(&Track);
  }
  TMessage Message{Msg, WParam, LParam, 0};
  try {
    Control->WndProc(Message);
  } catch (...) {
    // No exception may unwind through the window system; the message counts as unhandled.
    OutputDebugStringW(L"A control's message handler failed\n");
    return 0;
  }
  return Message.Result;
}

// The first procedure of every control window: binds the window to the control being created.
LRESULT CALLBACK InitialWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TWinControl* Control = CreatingControl;
  // A window of this class that was not made through CreateWindowHandle has no control to bind and
  // gets default handling.
  if (!Control) return DefWindowProcW(Window, Msg, WParam, LParam);
  // Cleared before any handler runs: a handler may create further windows during this creation,
  // and those must not bind to the same control.
  CreatingControl = nullptr;
  // Stored before the message is dispatched, so that handlers of the very first messages already
  // find a valid Handle_, although CreateWindowExW has not returned yet.
  TWindowPlatformAccess::SetHandle(Control, Window);
  SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Control));
  SetWindowLongPtrW(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlWindowProc));
  // The new procedure only receives messages from the next one on, so the current one is forwarded
  // by hand; otherwise the control would miss it.
  return ControlWindowProc(Window, Msg, WParam, LParam);
}

}  // namespace

namespace platform {

void SetWindowBounds(TWindowHandle Window, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
  if (Window) SetWindowPos(static_cast<HWND>(Window), nullptr, Left, Top, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

TRect WindowBoundsInParent(TWindowHandle Window) {
  RECT R{};
  if (!Window || !GetWindowRect(static_cast<HWND>(Window), &R)) return {};
  const LONG Style = GetWindowLongW(static_cast<HWND>(Window), GWL_STYLE);
  // GetParent also returns the owner of a popup, so only WS_CHILD windows are converted; others
  // stay in screen coordinates. The rectangle is mapped as two points: with the parent's client
  // area starting at (100, 200), a window at (110, 220)-(210, 270) becomes (10, 20)-(110, 70).
  if (HWND Parent = GetParent(static_cast<HWND>(Window)); Parent && (Style & WS_CHILD)) {
    MapWindowPoints(nullptr, Parent, reinterpret_cast<POINT*>(&R), 2);
  }
  return TRect{R.left, R.top, R.right, R.bottom};
}

TRect WindowClientRect(TWindowHandle Window) {
  RECT R{};
  if (Window) GetClientRect(static_cast<HWND>(Window), &R);
  return TRect{R.left, R.top, R.right, R.bottom};
}

TPoint WindowClientOrigin(TWindowHandle Window) {
  POINT P{0, 0};
  if (Window) ClientToScreen(static_cast<HWND>(Window), &P);
  return TPoint{P.x, P.y};
}

void ShowWindowNow(TWindowHandle Window, bool Show) {
  if (!Window) return;
  // Both tests are needed because IsWindowVisible is also false when a parent is hidden. Hiding a
  // child that has WS_VISIBLE under a hidden parent passes the first test but fails the second, so
  // ShowWindow still runs and clears the style; otherwise the child would reappear with its
  // parent.
  if (static_cast<bool>(IsWindowVisible(static_cast<HWND>(Window))) == Show &&
      ((GetWindowLongW(static_cast<HWND>(Window), GWL_STYLE) & WS_VISIBLE) != 0) == Show) {
    return;
  }
  ShowWindow(static_cast<HWND>(Window), Show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void MinimizeWindow(TWindowHandle Window) {
  if (Window) ShowWindow(static_cast<HWND>(Window), SW_MINIMIZE);
}

void EnableWindowNow(TWindowHandle Window, bool Enable) {
  if (Window) EnableWindow(static_cast<HWND>(Window), Enable);
}

void SetWindowParent(TWindowHandle Window, TWindowHandle NewParent) {
  if (!Window) return;
  HWND W = static_cast<HWND>(Window);
  const LONG Style = GetWindowLongW(W, GWL_STYLE);
  // For a popup GetParent would give its owner, so a window without WS_CHILD counts as having no
  // parent.
  const HWND Current = (Style & WS_CHILD) ? GetParent(W) : nullptr;
  if (Current == static_cast<HWND>(NewParent)) return;
  // Losing its parent sends a child window to the parking window with its style unchanged. A
  // window without WS_CHILD has nothing to leave and stays as it is.
  if (!NewParent) {
    if (!(Style & WS_CHILD)) return;
    NewParent = ParkingWindow();
  }
  ::SetParent(W, static_cast<HWND>(NewParent));
}

TWindowHandle ParkingWindow() {
  static HWND Parking = [] {
    // The window system's own procedure: no code of this library runs for the parking window,
    // which outlives every control and may get messages after the library is gone.
    const wchar_t* Name = L"VelvoParkingWindow";
    UnregisterClassW(Name, ModuleInstance());
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof(Class);
    Class.lpfnWndProc = &DefWindowProcW;
    Class.hInstance = ModuleInstance();
    Class.lpszClassName = Name;
    RegisterClassExW(&Class);
    // Created once, at the first call, and never shown: it has no WS_VISIBLE and no size, so the
    // windows parked in it are not visible either.
    return CreateWindowExW(WS_EX_TOOLWINDOW, Name, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, ModuleInstance(), nullptr);
  }();
  return Parking;
}

void SetWindowZOrder(TWindowHandle Window, bool TopMost) {
  if (Window) {
    SetWindowPos(static_cast<HWND>(Window), TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void PlaceWindowBelow(TWindowHandle Window, TWindowHandle Above) {
  if (Window) {
    SetWindowPos(static_cast<HWND>(Window), Above ? static_cast<HWND>(Above) : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void SetWindowCaption(TWindowHandle Window, const std::string& Text) {
  if (Window) SetWindowTextW(static_cast<HWND>(Window), Wide(Text).c_str());
}

void InvalidateWindowRect(TWindowHandle Window, const TRect* Rect, bool Erase) {
  if (!Window) return;
  if (!Rect) {
    InvalidateRect(static_cast<HWND>(Window), nullptr, Erase);
    return;
  }
  const RECT R{Rect->Left, Rect->Top, Rect->Right, Rect->Bottom};
  InvalidateRect(static_cast<HWND>(Window), &R, Erase);
}

void UpdateWindowNow(TWindowHandle Window) {
  if (Window) UpdateWindow(static_cast<HWND>(Window));
}

void DestroyWindowNow(TWindowHandle Window) {
  if (Window) DestroyWindow(static_cast<HWND>(Window));
}

intptr_t DefaultWindowProc(TWindowHandle Window, const TMessage& Message) {
  return DefWindowProcW(static_cast<HWND>(Window), Message.Msg, Message.WParam, Message.LParam);
}

void SetCaptureWindow(TWindowHandle Window) {
  if (Window) {
    SetCapture(static_cast<HWND>(Window));
  } else if (GetCapture() && ControlOf(GetCapture())) {
    ReleaseCapture();
  }
}

TWindowHandle CaptureWindow() { return GetCapture(); }

void SetFocusWindow(TWindowHandle Window) {
  if (Window) ::SetFocus(static_cast<HWND>(Window));
}

TWindowHandle FocusWindow() { return GetFocus(); }

uint32_t MessageExtraInfo() { return static_cast<uint32_t>(GetMessageExtraInfo()); }

bool AltKeyDown() { return GetKeyState(VK_MENU) < 0; }

void PostMessageTo(TWindowHandle Window, uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  if (Window) PostMessageW(static_cast<HWND>(Window), Msg, WParam, LParam);
}

void* StandardCursorHandle(TCursor Cursor) { return StandardCursor(Cursor); }

void SetCursorNow(void* Cursor) { ::SetCursor(static_cast<HCURSOR>(Cursor)); }

void FillRectWithColor(void* DC, const TRect& Rect, TColor Color) {
  if (!DC) return;
  // CreateSolidBrush wants the top byte clear, so it is masked off: 0x02FF0000 becomes 0x00FF0000.
  // The brush belongs to this function and is deleted after the fill.
  HBRUSH Brush = CreateSolidBrush(Color & 0x00FFFFFF);
  const RECT R{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
  FillRect(static_cast<HDC>(DC), &R, Brush);
  DeleteObject(Brush);
}

void PaintChildControls(TWinControl* Parent, void* DC, TControl* First) {
  HDC Dc = static_cast<HDC>(DC);
  if (!Dc) return;
  RECT Clip{};
  // The clip box is in Parent's client coordinates, like the children's bounds, and serves to skip
  // children outside the area being painted.
  if (GetClipBox(Dc, &Clip) == ERROR) return;
  const auto& Children = Parent->GraphicChildren();
  size_t Start = 0;
  if (First) {
    for (size_t I = 0; I < Children.size(); ++I) {
      // If First is not in the list, Start stays 0 and all children are painted.
      if (Children[I] == First) Start = I;
    }
  }
  // A copy: a child's paint may change the list.
  const std::vector<TControl*> List(Children.begin() + static_cast<ptrdiff_t>(Start), Children.end());
  for (TControl* C : List) {
    // Checked at each turn, as the paint of an earlier child may have hidden this one or moved it
    // to another parent.
    if (C->Parent() != Parent || !C->Visible()) continue;
    const TRect B = C->BoundsRect();
    // Right and bottom edges are exclusive: a child from 10 to 20 does not touch a clip box that
    // starts at 20.
    if (B.Right <= Clip.left || B.Left >= Clip.right || B.Bottom <= Clip.top || B.Top >= Clip.bottom) continue;
    const int Saved = SaveDC(Dc);
    POINT Old{};
    // The origin moves first, so that the clip below can be given in the child's own coordinates.
    // A child of 50 by 20 at (30, 40) draws from (0, 0) and is confined to (30, 40)-(80, 60) of
    // the parent. RestoreDC then undoes both, along with anything the child selected into the DC.
    OffsetViewportOrgEx(Dc, B.Left, B.Top, &Old);
    IntersectClipRect(Dc, 0, 0, B.Width(), B.Height());
    // The DC travels in WParam, where TWinControl::PaintHandler also expects a DC handed to it.
    C->Perform(wm::Paint, reinterpret_cast<uintptr_t>(Dc), 0);
    RestoreDC(Dc, Saved);
  }
}

// The gesture functions exist from Windows 7 on: looked up at run time.
struct TGestureFunctions {
  using TGetInfo = BOOL(WINAPI*)(HGESTUREINFO, PGESTUREINFO);
  using TClose = BOOL(WINAPI*)(HGESTUREINFO);
  TGetInfo GetInfo = nullptr;
  TClose Close = nullptr;
};

const TGestureFunctions& GestureFunctions() {
  // Looked up once and kept. GetModuleHandleW adds no reference, and none is needed, since this
  // code itself uses user32. A function that is not found stays null, which the callers test.
  static const TGestureFunctions Functions = [] {
    TGestureFunctions F;
    if (HMODULE User = GetModuleHandleW(L"user32.dll")) {
      F.GetInfo = reinterpret_cast<TGestureFunctions::TGetInfo>(
          reinterpret_cast<void*>(GetProcAddress(User, "GetGestureInfo")));
      F.Close = reinterpret_cast<TGestureFunctions::TClose>(
          reinterpret_cast<void*>(GetProcAddress(User, "CloseGestureInfoHandle")));
    }
    return F;
  }();
  return Functions;
}

// Info is written only after the record has been read, so on false it is unchanged.
bool ReadSystemGesture(intptr_t Handle, TGestureEventInfo& Info) {
  const TGestureFunctions& F = GestureFunctions();
  if (!F.GetInfo) return false;
  GESTUREINFO Record{};
  // The system checks the size field, so it must be set before the call.
  Record.cbSize = sizeof(Record);
  if (!F.GetInfo(reinterpret_cast<HGESTUREINFO>(Handle), &Record)) return false;
  Info.GestureId = Record.dwID;
  Info.Flags = Record.dwFlags;
  Info.Location = TPoint{Record.ptsLocation.x, Record.ptsLocation.y};
  Info.Arguments = Record.ullArguments;
  return true;
}

void CloseSystemGesture(intptr_t Handle) {
  if (const TGestureFunctions& F = GestureFunctions(); F.Close) F.Close(reinterpret_cast<HGESTUREINFO>(Handle));
}

}  // namespace platform

TShiftState KeyboardShiftState() {
  TShiftState Shift = 0;
  // GetKeyState sets the high bit for a key that is down, which makes the value negative. It
  // reflects the keyboard as of the message being handled, not the instant of the call.
  if (GetKeyState(VK_SHIFT) < 0) Shift |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) Shift |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) Shift |= ssAlt;
  return Shift;
}

void SetCursorLookup(TCursorLookup Lookup) { CursorLookup_ = Lookup; }

TWinControl* FindControl(TWindowHandle Window) { return ControlOf(static_cast<HWND>(Window)); }

void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams{};
  Params.Caption = Text();
  Params.X = Left();
  Params.Y = Top();
  Params.Width = Width();
  Params.Height = Height();
  // A parent control takes precedence over ParentWindow(), which serves controls placed directly
  // in a foreign window.
  Params.WndParent = Parent() ? Parent()->Handle() : ParentWindow();
  // With a window to sit in, the control becomes a child, otherwise a popup. An enabled control
  // with a parent, csAcceptsControls and no tab stop ends up with WS_CHILD, WS_CLIPSIBLINGS and
  // WS_CLIPCHILDREN.
  Params.Style = Params.WndParent ? (WS_CHILD | WS_CLIPSIBLINGS) : WS_POPUP;
  if (ControlStyle & csAcceptsControls) Params.Style |= WS_CLIPCHILDREN;
  if (TabStop()) Params.Style |= WS_TABSTOP;
  if (!Enabled()) Params.Style |= WS_DISABLED;
  Params.WinClassName = ClassName();
  // A change of width or height repaints the whole window. Windows sends double-click messages
  // only to classes with CS_DBLCLKS.
  Params.WindowClassStyle = CS_HREDRAW | CS_VREDRAW | ((ControlStyle & csDoubleClicks) ? CS_DBLCLKS : 0);
}

// Builds the window in a fixed order: parameters, window, bounds read back, child windows, layout,
// and showing last. It throws if no window results.
void TWinControl::CreateWnd() {
  TCreateParams Params;
  CreateParams(Params);
  // Marks the time in which the window's first messages arrive. It is cleared on both ways out, so
  // a failed creation does not leave the control marked.
  ControlState |= csCreating;
  try {
    CreateWindowHandle(Params);
  } catch (...) {
    ControlState &= ~csCreating;
    throw;
  }
  ControlState &= ~csCreating;
  // CreateWindowHandle reports failure by a null Handle_ rather than by throwing; here it becomes
  // an exception.
  if (!Handle_) throw EOutOfResources(CannotBeMadeMessage("Window"));
  if (!Text().empty()) platform::SetWindowCaption(Handle_, Text());
  // Read back what the window system made of the bounds.
  const TRect R = platform::WindowBoundsInParent(Handle_);
  UpdateBoundsFields(R.Left, R.Top, R.Width(), R.Height());
  LastClientSize_ = ClientSize();
  // Children: parked windows come back, visible ones without a window get one; the window
  // system's z-order follows the list (bottom first).
  const std::vector<TWinControl*> Children = WinControls_;
  for (TWinControl* Child : Children) {
    // The loop runs over a copy, because updating a child may change the list; a child that has
    // gone to another parent meanwhile is passed over.
    if (Child->Parent() != this) continue;
    Child->UpdateControlState();
    // Each child is raised to the top in turn, so for a list A, B, C the last one, C, ends up in
    // front.
    if (Child->Handle_) platform::SetWindowZOrder(Child->Handle_, true);
  }
  Realign();
  const bool ParentShown = Parent() ? Parent()->HandleAllocated() : true;
  // CreateWindowHandle strips WS_VISIBLE, so the window first appears here, with its children and
  // layout in place. A control without a parent needs only Visible().
  if (Visible() && ParentShown) platform::ShowWindowNow(Handle_, true);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  const std::wstring Class = Wide(Params.WinClassName.empty() ? std::string("TWinControl") : Params.WinClassName);
  // Returning early creates no window; CreateWnd then finds no handle and throws.
  if (!RegisterControlClass(Class, Params.WindowClassStyle)) return;
  CreatingControl = this;
  const std::wstring Caption = Wide(Params.Caption);
  HWND Window = CreateWindowExW(Params.ExStyle, Class.c_str(), Caption.c_str(), Params.Style & ~WS_VISIBLE, Params.X,
                                Params.Y, Params.Width, Params.Height, static_cast<HWND>(Params.WndParent), nullptr,
                                ModuleInstance(), nullptr);
  // InitialWindowProc normally clears this already. If creation fails before any message arrives,
  // the pointer would stay set and the next window of such a class would bind to this control.
  CreatingControl = nullptr;
  // On success this is the handle InitialWindowProc has stored. If creation was refused after the
  // binding, the null result replaces the dead handle.
  Handle_ = Window;
}

void TWinControl::DestroyWnd() {
  HWND Window = static_cast<HWND>(Handle_);
  // The control is cut off from both sides before the window goes: Handle_ is null and the user
  // data 0, so the messages sent by DestroyWindow get default handling and do not reach this
  // control. Child windows are still bound and clear their own controls' handles at WM_NCDESTROY.
  Handle_ = nullptr;
  if (!Window) return;
  SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
  DestroyWindow(Window);
}

void TWinControl::PaintHandler(TMessage& Message) {
  HDC DC = reinterpret_cast<HDC>(Message.WParam);
  PAINTSTRUCT PS{};
  // A DC in WParam belongs to the sender and is only drawn on. Without one this is a real
  // WM_PAINT, and BeginPaint and EndPaint must pair up; they also validate the update region,
  // without which the message would keep coming.
  const bool Began = DC == nullptr;
  if (Began) DC = BeginPaint(static_cast<HWND>(Handle_), &PS);
  if (!DC) return;
  try {
    if (Controls_.empty()) {
      PaintWindow(DC);
    } else {
      // Opaque windowless children cover their rectangle: the window's face is not drawn there.
      const int Saved = SaveDC(DC);
      for (TControl* C : Controls_) {
        if (C->Visible() && (C->ControlStyle & csOpaque)) {
          const TRect B = C->BoundsRect();
          ExcludeClipRect(DC, B.Left, B.Top, B.Right, B.Bottom);
        }
      }
      PaintWindow(DC);
      // Brings back the excluded rectangles; otherwise the opaque children painted next would be
      // clipped away.
      RestoreDC(DC, Saved);
    }
    PaintControls(DC, nullptr);
  } catch (...) {
    // EndPaint must run even when a paint handler throws; the exception then goes on to
    // ControlWindowProc, which stops it.
    if (Began) EndPaint(static_cast<HWND>(Handle_), &PS);
    throw;
  }
  if (Began) EndPaint(static_cast<HWND>(Handle_), &PS);
}

}  // namespace vcl
