// Windows half of the toolkit cursors: the cursor platform (CreateIconIndirect from a 32-bit ARGB
// bitmap and an empty mask) and the toolkit's cursor table, mirrored into the screen's.
#include <windows.h>

#include <algorithm>
#include <map>
#include <vector>

#include "Forms.h"
#include "QuickDispMetricsCursors.h"

namespace {

// The platform cursors behind the standard indices of the toolkit's cursor table.
LPCWSTR StandardCursorName(int32_t Index) {
  // Indices without a case, such as 0 and -2, fall through to the arrow, so Lookup has a name to
  // load for unknown values too.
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

// Creates the system cursors and remembers which handle is installed at which index, so that
// ToolkitCursor can find it. The map does not own the handles: the builder destroys them, after
// uninstalling the index.
class TWin32Cursors : public TCursorPlatform {
 public:
  void CursorSize(int32_t& Width, int32_t& Height) override {
    Width = GetSystemMetrics(SM_CXCURSOR);
    Height = GetSystemMetrics(SM_CYCURSOR);
  }

  bool CursorShadow() override {
    BOOL On = FALSE;
    // A failed query counts as no shadow.
    return SystemParametersInfoW(SPI_GETCURSORSHADOW, 0, &On, 0) && On;
  }

  void* CreateCursor(const TCursorImage& Image) override {
    if (Image.Side <= 0 || Image.Pixels.size() < static_cast<size_t>(Image.Side) * Image.Side) return nullptr;
    // The V5 header can name an alpha mask, which marks the bitmap as carrying per-pixel
    // transparency.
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
    // The pixel memory behind Bits belongs to the bitmap and goes away with it, so it is not freed
    // separately.
    HBITMAP Color = CreateDIBSection(Screen, reinterpret_cast<BITMAPINFO*>(&Header), DIB_RGB_COLORS, &Bits, nullptr, 0);
    if (Screen) ReleaseDC(nullptr, Screen);
    if (!Color || !Bits) {
      if (Color) DeleteObject(Color);
      return nullptr;
    }
    // Cursor bitmaps carry straight alpha: undo the premultiplication.
    auto* Out = static_cast<uint32_t*>(Bits);
    for (size_t I = 0; I < Image.Pixels.size(); ++I) Out[I] = Straight(Image.Pixels[I]);
    // Finishes batched GDI work before the directly written pixels are used by the GDI calls
    // below.
    GdiFlush();
    // Mask rows are padded to 16 bits: side 32 takes 4 bytes per row, 128 in all. The zero mask
    // hides nothing; transparency comes from the alpha channel.
    const std::vector<uint8_t> EmptyMask(static_cast<size_t>((Image.Side + 15) / 16 * 2) * Image.Side, 0);
    HBITMAP Mask = CreateBitmap(Image.Side, Image.Side, 1, 1, EmptyMask.data());
    HCURSOR Cursor = nullptr;
    if (Mask) {
      ICONINFO Info{};
      // FALSE asks for a cursor; for an icon the hot spot fields would be ignored.
      Info.fIcon = FALSE;
      Info.xHotspot = static_cast<DWORD>(Image.HotX);
      Info.yHotspot = static_cast<DWORD>(Image.HotY);
      Info.hbmMask = Mask;
      Info.hbmColor = Color;
      Cursor = CreateIconIndirect(&Info);
      DeleteObject(Mask);
    }
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it
    // succeeded.
    DeleteObject(Color);
    return Cursor;
  }

  void DestroyCursor(void* Cursor) override {
    // The leading :: picks the Win32 function; without it the method would call itself.
    if (Cursor) ::DestroyCursor(static_cast<HCURSOR>(Cursor));
  }

  void InstallCursor(int32_t Index, void* Cursor) override {
    vcl::Screen().SetCursors(Index, Cursor);  // the controls' cursors come from the screen's table
    if (Cursor) {
      Installed[Index] = static_cast<HCURSOR>(Cursor);
    } else {
      // With the entry gone, Lookup falls back to the standard system cursor.
      Installed.erase(Index);
    }
  }

  HCURSOR Lookup(int32_t Index) const {
    if (Index == -1) return nullptr;  // no cursor at all
    const auto It = Installed.find(Index);
    if (It != Installed.end()) return It->second;
    // This is a shared system cursor, which callers must not destroy.
    return LoadCursorW(nullptr, StandardCursorName(Index));
  }

 private:
  // Divides each colour by alpha with rounding: $80404040 becomes $80808080, as (64 * 255 + 64) /
  // 128 = 128. Alpha 0 returns early to avoid dividing by zero, and the cap at 255 covers colours
  // larger than their alpha.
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

// Created at first use, so it is ready even for a caller that runs during static initialisation.
TWin32Cursors& Win32Cursors() {
  static TWin32Cursors Cursors;
  return Cursors;
}

}  // namespace

TCursorPlatform& PlatformCursors() { return Win32Cursors(); }

void* ToolkitCursor(int32_t Index) { return Win32Cursors().Lookup(Index); }
