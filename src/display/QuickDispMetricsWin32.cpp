// Windows half of the display metrics: the screen and monitor queries and the installed-font test.
#include <windows.h>

#include "QuickDispMetrics.h"

namespace {

int32_t QueryScreenPPI() {
  HDC Screen = GetDC(nullptr);
  // Without a screen DC, or when the reported value is not positive, the answer is 96, so callers
  // never get zero or less.
  if (!Screen) return 96;
  const int32_t Ppi = GetDeviceCaps(Screen, LOGPIXELSY);
  ReleaseDC(nullptr, Screen);
  return Ppi > 0 ? Ppi : 96;
}

// Spans the bounding box of all monitors: two 1080-pixel screens stacked exactly give 2160.
int32_t QueryDesktopHeight() { return GetSystemMetrics(SM_CYVIRTUALSCREEN); }

using TGetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int MDT_RAW_DPI_ = 2;

// Module is handed back even when the export is missing; the caller must free it, and only after
// its last call through the returned pointer.
TGetDpiForMonitor LookUpGetDpiForMonitor(HMODULE& Module) {
  Module = LoadLibraryW(L"SHCore.dll");
  if (!Module) return nullptr;
  return reinterpret_cast<TGetDpiForMonitor>(reinterpret_cast<void*>(GetProcAddress(Module, "GetDpiForMonitor")));
}

BOOL CALLBACK TakeFirstMonitor(HMONITOR Monitor, HDC, LPRECT, LPARAM Data) {
  *reinterpret_cast<HMONITOR*>(Data) = Monitor;
  return FALSE;  // the first one is enough
}

int32_t QueryFirstMonitorDPI() {
  HMODULE Module = nullptr;
  const TGetDpiForMonitor GetDpi = LookUpGetDpiForMonitor(Module);
  int32_t Result = 0;
  if (GetDpi && GetSystemMetrics(SM_CMONITORS) > 0) {
    HMONITOR First = nullptr;
    // The callback stops the enumeration early, which makes this call return FALSE, so First is
    // tested instead of the result.
    EnumDisplayMonitors(nullptr, nullptr, &TakeFirstMonitor, reinterpret_cast<LPARAM>(&First));
    UINT X = 0, Y = 0;
    if (First && SUCCEEDED(GetDpi(First, MDT_RAW_DPI_, &X, &Y))) {
      Result = MonitorDPIFromRaw(static_cast<int32_t>(X), static_cast<int32_t>(Y));
    }
  }
  if (Module) FreeLibrary(Module);
  return Result;
}

bool QueryUsesSystemScaling() {
  HMODULE Module = nullptr;
  const bool HasQuery = LookUpGetDpiForMonitor(Module) != nullptr;
  if (Module) FreeLibrary(Module);
  // Without the export the answer is true and process awareness is not asked.
  return !HasQuery || IsProcessDPIAware();
}

// Runs only when a font matches, so being called at all is the answer; returning 0 ends the
// enumeration.
int CALLBACK NoteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM Found) {
  *reinterpret_cast<bool*>(Found) = true;
  return 0;
}

}  // namespace

TDisplayQueries PlatformDisplayQueries() {
  TDisplayQueries Q;
  Q.ScreenPPI = &QueryScreenPPI;
  Q.DesktopHeight = &QueryDesktopHeight;
  Q.FirstMonitorDPI = &QueryFirstMonitorDPI;
  Q.UsesSystemScaling = &QueryUsesSystemScaling;
  return Q;
}

bool IsFontFamilyInstalled(const char* Family) {
  LOGFONTW Font{};
  // The zeroed value would be ANSI_CHARSET and limit the search to that character set.
  Font.lfCharSet = DEFAULT_CHARSET;
  // The limit of 31 leaves the last zeroed element untouched, so the name stays terminated.
  MultiByteToWideChar(CP_UTF8, 0, Family, -1, Font.lfFaceName, LF_FACESIZE - 1);
  HDC Screen = GetDC(nullptr);
  if (!Screen) return false;
  bool Found = false;
  EnumFontFamiliesExW(Screen, &Font, &NoteFamily, reinterpret_cast<LPARAM>(&Found), 0);
  ReleaseDC(nullptr, Screen);
  return Found;
}
