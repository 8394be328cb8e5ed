#include "QuickBorderedFaceWin32.h"

#include "Graphics.h"
#include "QuickBorderedFace.h"

namespace {

vcl::TRect FromRECT(const RECT& R) { return vcl::TRect{R.left, R.top, R.right, R.bottom}; }

// The client area in window coordinates (the window's top-left at 0, 0).
RECT ClientInWindow(HWND Window, const RECT& WindowRect) {
  RECT Client{};
  GetClientRect(Window, &Client);
  POINT Origin{0, 0};
  ClientToScreen(Window, &Origin);
  OffsetRect(&Client, Origin.x - WindowRect.left, Origin.y - WindowRect.top);
  return Client;
}

// Limits DC to the part of the system's update region outside the client area. The region is
// copied: the copy is shifted and cut, and only the copy is deleted. False when nothing is left.
bool ClipToUpdate(HDC DC, HRGN Update, const RECT& WindowRect, const RECT& Client) {
  HRGN Clip = CreateRectRgn(0, 0, 0, 0);
  if (!Clip) return false;
  bool Visible = CombineRgn(Clip, Update, nullptr, RGN_COPY) != ERROR;
  if (Visible) {
    OffsetRgn(Clip, -WindowRect.left, -WindowRect.top);
    HRGN ClientRegion = CreateRectRgnIndirect(&Client);
    if (ClientRegion) {
      Visible = CombineRgn(Clip, Clip, ClientRegion, RGN_DIFF) > NULLREGION;
      DeleteObject(ClientRegion);
    }
  }
  if (Visible) SelectClipRgn(DC, Clip);  // the DC keeps its own copy
  DeleteObject(Clip);
  return Visible;
}

}  // namespace

LRESULT BorderedNcCalcSize(LPARAM LParam, uint8_t Style) {
  // Both forms of lParam start with the proposed window rectangle, which becomes the client's.
  RECT* Proposed = reinterpret_cast<RECT*>(LParam);
  if (!Proposed) return 0;
  const vcl::TRect Client = BorderedClientRect(FromRECT(*Proposed), Style);
  *Proposed = RECT{Client.Left, Client.Top, Client.Right, Client.Bottom};
  return 0;
}

bool BorderedNcPaint(HWND Window, WPARAM UpdateRegion, uint8_t Style, const TBorderColors& Colors) {
  if (Style == bsNone) return false;
  RECT WindowRect{};
  if (!GetWindowRect(Window, &WindowRect)) return false;
  const RECT Client = ClientInWindow(Window, WindowRect);
  HDC DC = GetWindowDC(Window);
  if (!DC) return false;
  bool Draw = true;
  if (UpdateRegion > 1)
    Draw = ClipToUpdate(DC, reinterpret_cast<HRGN>(UpdateRegion), WindowRect, Client);
  else
    ExcludeClipRect(DC, Client.left, Client.top, Client.right, Client.bottom);
  if (Draw) {
    vcl::TCanvas Canvas;
    Canvas.SetHandle(DC);
    DrawBorder(Style, Canvas,
               vcl::TRect{0, 0, WindowRect.right - WindowRect.left, WindowRect.bottom - WindowRect.top}, Colors);
    Canvas.SetHandle(nullptr);
  }
  ReleaseDC(Window, DC);
  return Draw;
}
