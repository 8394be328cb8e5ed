// The vector forms' window requests on Win32: the desktop manager's glass frame and the
// physical-to-logical point conversion are looked up at run time (older systems and Wine may lack
// them, which leaves the glass off and the point raw).
#include <windows.h>

#include "GlassFormPlatform.h"

namespace glassplatform {

namespace {

HWND H(vcl::TWindowHandle Window) { return static_cast<HWND>(Window); }

struct TFrameMargins {
  int Left, Right, Top, Bottom;  // the desktop manager's order
};
using TIsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
using TExtendFrame = HRESULT(WINAPI*)(HWND, const TFrameMargins*);
using TPhysicalToLogical = BOOL(WINAPI*)(HWND, POINT*);

HMODULE DesktopManager() {
  static HMODULE Module = LoadLibraryW(L"dwmapi.dll");
  return Module;
}

template <typename T>
T DesktopManagerEntry(const char* Name) {
  HMODULE Module = DesktopManager();
  return Module ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(Module, Name))) : nullptr;
}

}  // namespace

bool CompositionEnabled() {
  static const auto IsEnabled = DesktopManagerEntry<TIsCompositionEnabled>("DwmIsCompositionEnabled");
  BOOL Enabled = FALSE;
  return IsEnabled && SUCCEEDED(IsEnabled(&Enabled)) && Enabled;
}

void SetGlassFrame(vcl::TWindowHandle Window, bool Enable, bool Sheet, const vcl::TRect& Margins) {
  static const auto Extend = DesktopManagerEntry<TExtendFrame>("DwmExtendFrameIntoClientArea");
  if (!Window || !Extend) return;
  TFrameMargins M{0, 0, 0, 0};
  if (Enable) M = Sheet ? TFrameMargins{-1, -1, -1, -1} : TFrameMargins{Margins.Left, Margins.Right, Margins.Top, Margins.Bottom};
  Extend(H(Window), &M);
  RedrawWindow(H(Window), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

vcl::TPoint PhysicalToLogical(vcl::TWindowHandle Window, vcl::TPoint P) {
  static const auto Convert = reinterpret_cast<TPhysicalToLogical>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "PhysicalToLogicalPoint")));
  POINT Q{P.X, P.Y};
  if (Window && Convert && !Convert(H(Window), &Q)) Q = POINT{P.X, P.Y};
  return vcl::TPoint{Q.x, Q.y};
}

void DispatchPendingPaints(int32_t Max) {
  MSG Msg;
  for (int32_t I = 0; I < Max && PeekMessageW(&Msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++I) {
    DispatchMessageW(&Msg);
  }
}

bool LeftButtonDown() {
  // The physical button: GetAsyncKeyState reports the primary button as VK_LBUTTON unless the
  // buttons are swapped.
  const int Key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (GetAsyncKeyState(Key) & 0x8000) != 0;
}

void FocusWindow(vcl::TWindowHandle Window) {
  if (Window) ::SetFocus(H(Window));
}

}  // namespace glassplatform
