// Windows half of the display metrics: the screen and monitor queries, the installed-font test,
// the cursor platform (CreateIconIndirect from a 32-bit ARGB bitmap and an empty mask) and the
// toolkit's cursor table.
#include <windows.h>

#include <algorithm>
#include <map>
#include <vector>

#include "QuickDispMetrics.h"
#include "QuickDispMetricsCursors.h"

namespace {

int32_t QueryScreenPPI() {
  HDC Screen = GetDC(nullptr);
  if (!Screen) return 96;
  const int32_t Ppi = GetDeviceCaps(Screen, LOGPIXELSY);
  ReleaseDC(nullptr, Screen);
  return Ppi > 0 ? Ppi : 96;
}

int32_t QueryDesktopHeight() { return GetSystemMetrics(SM_CYVIRTUALSCREEN); }

using TGetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int MDT_RAW_DPI_ = 2;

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
  return !HasQuery || IsProcessDPIAware();
}

int CALLBACK NoteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM Found) {
  *reinterpret_cast<bool*>(Found) = true;
  return 0;
}

// The platform cursors behind the standard indices of the toolkit's cursor table.
LPCWSTR StandardCursorName(int32_t Index) {
  switch (Index) {
    case -22: return IDC_SIZEALL;
    case -21: return IDC_HAND;
    case -20: return IDC_HELP;
    case -19: return IDC_APPSTARTING;
    case -18: return IDC_NO;
    case -17: return IDC_WAIT;
    case -11: return IDC_WAIT;  // hourglass
    case -10: return IDC_UPARROW;
    case -9: return IDC_SIZEWE;
    case -8: return IDC_SIZENWSE;
    case -7: return IDC_SIZENS;
    case -6: return IDC_SIZENESW;
    case -5: return IDC_SIZEALL;
    case -4: return IDC_IBEAM;
    case -3: return IDC_CROSS;
    default: return IDC_ARROW;
  }
}

class TWin32Cursors : public TCursorPlatform {
 public:
  void CursorSize(int32_t& Width, int32_t& Height) override {
    Width = GetSystemMetrics(SM_CXCURSOR);
    Height = GetSystemMetrics(SM_CYCURSOR);
  }

  bool CursorShadow() override {
    BOOL On = FALSE;
    return SystemParametersInfoW(SPI_GETCURSORSHADOW, 0, &On, 0) && On;
  }

  void* CreateCursor(const TCursorImage& Image) override {
    if (Image.Side <= 0 || Image.Pixels.size() < static_cast<size_t>(Image.Side) * Image.Side) return nullptr;
    BITMAPV5HEADER Header{};
    Header.bV5Size = sizeof(Header);
    Header.bV5Width = Image.Side;
    Header.bV5Height = -Image.Side;  // top-down
    Header.bV5Planes = 1;
    Header.bV5BitCount = 32;
    Header.bV5Compression = BI_BITFIELDS;
    Header.bV5RedMask = 0x00FF0000;
    Header.bV5GreenMask = 0x0000FF00;
    Header.bV5BlueMask = 0x000000FF;
    Header.bV5AlphaMask = 0xFF000000;
    void* Bits = nullptr;
    HDC Screen = GetDC(nullptr);
    HBITMAP Color = CreateDIBSection(Screen, reinterpret_cast<BITMAPINFO*>(&Header), DIB_RGB_COLORS, &Bits, nullptr, 0);
    if (Screen) ReleaseDC(nullptr, Screen);
    if (!Color || !Bits) {
      if (Color) DeleteObject(Color);
      return nullptr;
    }
    // Cursor bitmaps carry straight alpha: undo the premultiplication.
    auto* Out = static_cast<uint32_t*>(Bits);
    for (size_t I = 0; I < Image.Pixels.size(); ++I) Out[I] = Straight(Image.Pixels[I]);
    GdiFlush();
    const std::vector<uint8_t> EmptyMask(static_cast<size_t>((Image.Side + 15) / 16 * 2) * Image.Side, 0);
    HBITMAP Mask = CreateBitmap(Image.Side, Image.Side, 1, 1, EmptyMask.data());
    HCURSOR Cursor = nullptr;
    if (Mask) {
      ICONINFO Info{};
      Info.fIcon = FALSE;
      Info.xHotspot = static_cast<DWORD>(Image.HotX);
      Info.yHotspot = static_cast<DWORD>(Image.HotY);
      Info.hbmMask = Mask;
      Info.hbmColor = Color;
      Cursor = CreateIconIndirect(&Info);
      DeleteObject(Mask);
    }
    DeleteObject(Color);
    return Cursor;
  }

  void DestroyCursor(void* Cursor) override {
    if (Cursor) ::DestroyCursor(static_cast<HCURSOR>(Cursor));
  }

  void InstallCursor(int32_t Index, void* Cursor) override {
    if (Cursor) {
      Installed[Index] = static_cast<HCURSOR>(Cursor);
    } else {
      Installed.erase(Index);
    }
  }

  HCURSOR Lookup(int32_t Index) const {
    if (Index == -1) return nullptr;  // no cursor at all
    const auto It = Installed.find(Index);
    if (It != Installed.end()) return It->second;
    return LoadCursorW(nullptr, StandardCursorName(Index));
  }

 private:
  static uint32_t Straight(uint32_t P) {
    const uint32_t A = P >> 24;
    if (A == 0) return 0;
    if (A == 255) return P;
    uint32_t Out = A << 24;
    for (int Shift = 0; Shift < 24; Shift += 8) {
      const uint32_t C = std::min<uint32_t>(255, (((P >> Shift) & 0xFF) * 255 + A / 2) / A);
      Out |= C << Shift;
    }
    return Out;
  }

  std::map<int32_t, HCURSOR> Installed;
};

TWin32Cursors& Win32Cursors() {
  static TWin32Cursors Cursors;
  return Cursors;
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
  Font.lfCharSet = DEFAULT_CHARSET;
  MultiByteToWideChar(CP_UTF8, 0, Family, -1, Font.lfFaceName, LF_FACESIZE - 1);
  HDC Screen = GetDC(nullptr);
  if (!Screen) return false;
  bool Found = false;
  EnumFontFamiliesExW(Screen, &Font, &NoteFamily, reinterpret_cast<LPARAM>(&Found), 0);
  ReleaseDC(nullptr, Screen);
  return Found;
}

TCursorPlatform& PlatformCursors() { return Win32Cursors(); }

void* ToolkitCursor(int32_t Index) { return Win32Cursors().Lookup(Index); }
