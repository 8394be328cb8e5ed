// The forms' window requests on Win32: messages, the drawing lock, frame changes, the structures of
// the sizing and non-client messages, and the non-client painting of containers.
#include <windows.h>

#include "Application.h"
#include "TouchToolsWin32.h"
#include "WPControl.h"
#include "WPControlPlatform.h"

namespace wpplatform {

namespace {
// Turns the forms' requests into Win32 calls and translates between the toolkit's types and the
// structures that window messages carry in LParam. The Read and Write functions work directly on
// the sender's structure, so they are meant for use while that message is being handled. Null
// windows and null structures are filtered out before they reach the system. Animation and touch
// registration go through a replaceable table of hooks first, and non-client painting builds its
// own clip region before drawing a container's wallpaper or frame.
HWND H(vcl::TWindowHandle Window) { return static_cast<HWND>(Window); }

// The system's own version (GetVersionEx answers what the program's manifest claims).
bool SystemAtLeast(DWORD Major, DWORD Minor) {
  using TGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  // Looked up once, on the first call, and kept; a failed lookup leaves null, which the test below
  // turns into "not at least that version".
  static const auto GetVersion = reinterpret_cast<TGetVersion>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  OSVERSIONINFOW Info{};
  // RtlGetVersion needs the structure size filled in beforehand and returns 0 on success.
  Info.dwOSVersionInfoSize = sizeof Info;
  if (!GetVersion || GetVersion(&Info) != 0) return false;
  // The minor number counts only when the major numbers are equal: 10.0 satisfies 6.2 by its major
  // number alone, while 6.1 does not.
  return Info.dwMajorVersion > Major || (Info.dwMajorVersion == Major && Info.dwMinorVersion >= Minor);
}

// Every entry starts null, so the system's own functions are used until SetSystemHooks stores
// something else.
TSystemHooks Hooks;
}  // namespace

intptr_t SendToWindow(vcl::TWindowHandle Window, uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  return Window ? SendMessageW(H(Window), Msg, WParam, LParam) : 0;
}

void PostToWindow(vcl::TWindowHandle Window, uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  if (Window) PostMessageW(H(Window), Msg, WParam, LParam);
}

vcl::TWindowHandle ParentWindowOf(vcl::TWindowHandle Window) {
  // For a top-level window GetParent can return the owner instead, so anything without WS_CHILD is
  // answered with null first.
  if (!Window || !(GetWindowLongW(H(Window), GWL_STYLE) & WS_CHILD)) return nullptr;
  return GetParent(H(Window));
}

vcl::TWindowHandle CaptureWindow() { return GetCapture(); }
vcl::TWindowHandle FocusWindow() { return GetFocus(); }
void SetFocusWindow(vcl::TWindowHandle Window) {
  if (Window) ::SetFocus(H(Window));
}

bool LockDrawing(vcl::TWindowHandle Window) { return Window && LockWindowUpdate(H(Window)); }
// A null window releases the lock whichever window holds it, so no handle has to be remembered
// from LockDrawing.
void UnlockDrawing() { LockWindowUpdate(nullptr); }

void FrameChanged(vcl::TWindowHandle Window) {
  if (Window) {
    // The zero place and size are ignored because of the flags; SWP_FRAMECHANGED makes the system
    // send WM_NCCALCSIZE although the size stays the same.
    SetWindowPos(H(Window), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void ShrinkProposedClient(intptr_t LParam, const vcl::TRect& Border) {
  // Both forms of the message start with the proposed rectangle.
  auto* R = reinterpret_cast<RECT*>(LParam);
  if (!R) return;
  R->left += Border.Left;
  R->top += Border.Top;
  R->right -= Border.Right;
  R->bottom -= Border.Bottom;
  // A window narrower than its borders ends with an empty client area, not an inverted one: left
  // 100 and right 110 with borders of 8 become 108 and 102, and right is then raised to 108.
  if (R->right < R->left) R->right = R->left;
  if (R->bottom < R->top) R->bottom = R->top;
}

vcl::TRect ReadRect(intptr_t LParam) {
  const auto* R = reinterpret_cast<const RECT*>(LParam);
  return R ? vcl::TRect{R->left, R->top, R->right, R->bottom} : vcl::TRect{};
}

void WriteRect(intptr_t LParam, const vcl::TRect& R) {
  if (auto* Out = reinterpret_cast<RECT*>(LParam)) *Out = RECT{R.Left, R.Top, R.Right, R.Bottom};
}

void WriteTrackSizes(intptr_t LParam, vcl::TPoint Min, vcl::TPoint Max) {
  auto* Info = reinterpret_cast<MINMAXINFO*>(LParam);
  if (!Info) return;
  Info->ptMinTrackSize = POINT{Min.X, Min.Y};
  Info->ptMaxTrackSize = POINT{Max.X, Max.Y};
}

TPosRequest ReadPosRequest(intptr_t LParam) {
  const auto* P = reinterpret_cast<const WINDOWPOS*>(LParam);
  if (!P) return {};
  // The values follow the field order of TPosRequest. Place and size are copied even when the
  // flags say they are to be ignored, so check NoMove and NoSize before relying on them.
  return TPosRequest{P->x, P->y, P->cx, P->cy, (P->flags & SWP_NOMOVE) != 0, (P->flags & SWP_NOSIZE) != 0,
                     (P->flags & SWP_NOCOPYBITS) != 0};
}

void WritePosRequest(intptr_t LParam, const TPosRequest& Request) {
  auto* P = reinterpret_cast<WINDOWPOS*>(LParam);
  if (!P) return;
  P->x = Request.X;
  P->y = Request.Y;
  P->cx = Request.Width;
  P->cy = Request.Height;
  // Flags change in one direction only: a false NoMove or NoSize clears its flag so that the new
  // place or size takes effect, while a true one sets nothing. NoCopyBits can only be added. A
  // request written back as it was read leaves the flags alone.
  if (!Request.NoMove) P->flags &= ~SWP_NOMOVE;
  if (!Request.NoSize) P->flags &= ~SWP_NOSIZE;
  if (Request.NoCopyBits) P->flags |= SWP_NOCOPYBITS;
}

bool IsMinimized(vcl::TWindowHandle Window) { return Window && IsIconic(H(Window)); }
void SetArrowCursor() { SetCursor(LoadCursorW(nullptr, IDC_ARROW)); }

// Works in window coordinates, with (0, 0) at the outer top left corner, because GetWindowDC draws
// in them. The clip is finished before any drawing, so wallpaper and frame can be planned for the
// whole window and still leave the client area untouched.
void PaintNonClient(TWPControl& Control, vcl::TWindowHandle Window, uintptr_t Region) {
  if (!Window) return;
  HWND W = H(Window);
  RECT Outer;
  GetWindowRect(W, &Outer);
  const int Width = Outer.right - Outer.left, Height = Outer.bottom - Outer.top;
  // The clip: the update region (a copy: the system's region is never changed or deleted) less
  // the client area, in window coordinates.
  HRGN Clip = CreateRectRgn(0, 0, Width, Height);
  // Values 0 and 1 keep the full window as clip. Anything larger is a region handle in screen
  // coordinates, so the copy is shifted: for a window at (200, 100), a region starting at (210,
  // 105) moves to (10, 5).
  if (Region > 1) {
    HRGN Update = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(Update, reinterpret_cast<HRGN>(Region), nullptr, RGN_COPY);
    OffsetRgn(Update, -Outer.left, -Outer.top);
    CombineRgn(Clip, Clip, Update, RGN_AND);
    DeleteObject(Update);
  }
  const vcl::TRect& B = Control.WindowBorder();
  // Border widths count inwards from each edge: a 200 by 100 window with 2 on all sides excludes
  // the rectangle from (2, 2) to (198, 98).
  HRGN Client = CreateRectRgn(B.Left, B.Top, Width - B.Right, Height - B.Bottom);
  CombineRgn(Clip, Clip, Client, RGN_DIFF);
  DeleteObject(Client);
  HDC DC = GetWindowDC(W);
  if (DC) {
    // The device context takes a copy of the region, so Clip still belongs to this function and is
    // deleted at the end, even when no DC was obtained.
    SelectClipRgn(DC, Clip);
    TDIBmp& Paper = Control.WallPaper();
    if (!Paper.GetEmpty()) {
      // Each piece pairs a destination in the window with the offset in the bitmap where its
      // pixels start; the source size equals the destination size, so nothing is stretched.
      for (const TWallpaperPiece& P :
           PlanWallpaper(Width, Height, Paper.Width(), Paper.Height(), Control.Border(), vcl::TPoint{0, 0})) {
        Paper.DrawTo(DC, P.Dest.Left, P.Dest.Top,
                     vcl::Bounds(P.SourceX, P.SourceY, P.Dest.Width(), P.Dest.Height()));
      }
    } else {
      for (const TWPControl::TFrameLine& L : Control.NonClientFrame(Width, Height)) {
        HBRUSH Brush = CreateSolidBrush(L.Color);
        const RECT R{L.R.Left, L.R.Top, L.R.Right, L.R.Bottom};
        FillRect(DC, &R, Brush);
        DeleteObject(Brush);
      }
    }
    SelectClipRgn(DC, nullptr);
    ReleaseDC(W, DC);
  }
  DeleteObject(Clip);
}

void SetMouseTransparent(vcl::TWindowHandle Window, bool Transparent) {
  if (!Window) return;
  const LONG Ex = GetWindowLongW(H(Window), GWL_EXSTYLE);
  // Only the one style bit changes, and the write is skipped when the window already has the
  // wanted state.
  const LONG Wanted = Transparent ? (Ex | WS_EX_TRANSPARENT) : (Ex & ~WS_EX_TRANSPARENT);
  if (Wanted != Ex) SetWindowLongW(H(Window), GWL_EXSTYLE, Wanted);
}

vcl::TRect WindowRectInParent(vcl::TWindowHandle Window) {
  if (!Window) return {};
  RECT R;
  GetWindowRect(H(Window), &R);
  if (GetWindowLongW(H(Window), GWL_STYLE) & WS_CHILD) {
    // The count of 2 maps the rectangle as its two corner points, from the screen to the parent's
    // client area.
    MapWindowPoints(HWND_DESKTOP, GetParent(H(Window)), reinterpret_cast<POINT*>(&R), 2);
  }
  return vcl::TRect{R.left, R.top, R.right, R.bottom};
}

vcl::TPoint ScreenToClientOf(vcl::TWindowHandle Window, vcl::TPoint P) {
  POINT Q{P.X, P.Y};
  if (Window) ScreenToClient(H(Window), &Q);
  return vcl::TPoint{Q.x, Q.y};
}

vcl::TPoint ClientToScreenOf(vcl::TWindowHandle Window, vcl::TPoint P) {
  POINT Q{P.X, P.Y};
  if (Window) ClientToScreen(H(Window), &Q);
  return vcl::TPoint{Q.x, Q.y};
}

// Without the null test, a null Window would pass for the main form whenever there is no main form
// handle.
bool IsMainFormWindow(vcl::TWindowHandle Window) { return Window && vcl::Application.MainFormHandle() == H(Window); }

bool MinMaxAnimation() {
  if (Hooks.MinMaxAnimation) return Hooks.MinMaxAnimation();
  ANIMATIONINFO Info{sizeof Info, 0};
  // A failed query counts as animation off.
  return SystemParametersInfoW(SPI_GETANIMATION, sizeof Info, &Info, 0) && Info.iMinAnimate != 0;
}

void SetMinMaxAnimation(bool On) {
  if (Hooks.SetMinMaxAnimation) {
    Hooks.SetMinMaxAnimation(On);
    return;
  }
  ANIMATIONINFO Info{sizeof Info, On ? 1 : 0};
  // The last argument, 0, asks for neither a write to the user's profile nor a broadcast of the
  // change.
  SystemParametersInfoW(SPI_SETANIMATION, sizeof Info, &Info, 0);
}

void ShowWithoutActivating(vcl::TWindowHandle Window) {
  if (!Window) return;
  const int Command = IsIconic(H(Window)) ? SW_SHOWMINNOACTIVE : (IsZoomed(H(Window)) ? SW_SHOWMAXIMIZED : SW_SHOWNOACTIVATE);
  ShowWindow(H(Window), Command);
}

void RegisterTouchHitTesting(vcl::TWindowHandle Window) {
  if (!Window) return;
  // The hook comes before the version test, so a test sees the registration on any system version;
  // a null window never reaches it.
  if (Hooks.RegisterTouchHitTesting) {
    Hooks.RegisterTouchHitTesting(Window);
    return;
  }
  // The leading :: selects the global function; without it this function would call itself.
  if (SystemAtLeast(6, 2)) ::RegisterTouchHitTesting(H(Window));
}

// Replaces the whole table, so passing a default TSystemHooks brings back the system's functions.
void SetSystemHooks(const TSystemHooks& Value) { Hooks = Value; }

}  // namespace wpplatform
