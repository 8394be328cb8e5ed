// The platform drawing helpers of the frames: solid fills through the text-out call's opaque
// option, one-pixel frames, and the border styles drawn on a canvas's device context. Colours are
// platform colours $00BBGGRR; the top (flag) byte is ignored so that the pixels match the bitmap
// forms. Rectangles are in the device context's coordinates, right and bottom excluded.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "BtnFrames.h"

using vcl::TRect;

namespace {

HDC DCOf(vcl::TCanvas& Canvas) { return static_cast<HDC>(Canvas.Handle()); }
COLORREF ColorRefOf(uint32_t Color) { return static_cast<COLORREF>(Color & 0x00FFFFFFu); }

LONG Saturated(int64_t V) { return static_cast<LONG>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); }

void OpaqueFill(HDC DC, int64_t L, int64_t T, int64_t R, int64_t B, uint32_t Color) {
  if (L >= R || T >= B) return;
  const RECT Area{Saturated(L), Saturated(T), Saturated(R), Saturated(B)};
  const COLORREF Old = SetBkColor(DC, ColorRefOf(Color));
  ExtTextOutW(DC, 0, 0, ETO_OPAQUE, &Area, nullptr, 0, nullptr);
  SetBkColor(DC, Old);
}

// Same lines as TDIB::Frame3D: top and left in TopLeft, bottom and right in BottomRight.
void Frame2(HDC DC, const TRect& R, uint32_t TopLeft, uint32_t BottomRight) {
  const int64_t L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
  OpaqueFill(DC, L, T, Rt - 1, T + 1, TopLeft);
  OpaqueFill(DC, L, T + 1, L + 1, B - 1, TopLeft);
  OpaqueFill(DC, L, B - 1, Rt, B, BottomRight);
  OpaqueFill(DC, Rt - 1, T, Rt, B - 1, BottomRight);
}

// Same bands as TDIB::FrameRect with a thickness of one pixel.
void Frame1(HDC DC, int64_t L, int64_t T, int64_t Rt, int64_t B, uint32_t Color) {
  OpaqueFill(DC, L, T, Rt, std::min(B, T + 1), Color);
  OpaqueFill(DC, L, std::max(T, B - 1), Rt, B, Color);
  OpaqueFill(DC, L, T + 1, std::min(Rt, L + 1), B - 1, Color);
  OpaqueFill(DC, std::max(L, Rt - 1), T + 1, Rt, B - 1, Color);
}

void Pixel(HDC DC, int64_t X, int64_t Y, uint32_t Color) { OpaqueFill(DC, X, Y, X + 1, Y + 1, Color); }

// Runs Draw on the canvas's device context between the canvas's change notifications.
template <typename TDraw>
void OnCanvas(vcl::TCanvas& Canvas, TDraw Draw) {
  if (!Canvas.HandleAllocated()) return;
  Canvas.Changing();
  Draw(DCOf(Canvas));
  Canvas.Changed();
}

}  // namespace

void GdiFillRect(vcl::TCanvas& Canvas, const TRect& R, uint32_t Color) {
  OnCanvas(Canvas, [&](HDC DC) { OpaqueFill(DC, R.Left, R.Top, R.Right, R.Bottom, Color); });
}

void GdiFramedFill(vcl::TCanvas& Canvas, const TRect& R, uint32_t FrameColor, uint32_t FillColor) {
  OnCanvas(Canvas, [&](HDC DC) {
    const int64_t L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
    Frame1(DC, L, T, Rt, B, FrameColor);
    OpaqueFill(DC, L + 1, T + 1, Rt - 1, B - 1, FillColor);
  });
}

void GdiFrame2(vcl::TCanvas& Canvas, const TRect& R, uint32_t TopLeft, uint32_t BottomRight) {
  OnCanvas(Canvas, [&](HDC DC) { Frame2(DC, R, TopLeft, BottomRight); });
}

void DrawBorder(uint8_t Style, vcl::TCanvas& Canvas, const TRect& R, const TBorderColors& Colors) {
  switch (Style) {
    case bsRaised: case bsSingle: case bsDouble: case bsFlatSingle: case bsFlatDouble: case bsBlack: break;
    default: return;
  }
  OnCanvas(Canvas, [&](HDC DC) {
    const int64_t L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
    switch (Style) {
      case bsRaised:
        Frame2(DC, R, Colors.Light, Colors.Dark);
        Pixel(DC, L, T, Colors.Shade(1.75f));
        break;
      case bsSingle:
      case bsDouble:
        Frame2(DC, R, Colors.Dark, Colors.Light);
        Pixel(DC, Rt - 1, B - 1, Colors.Shade(1.75f));
        break;
      case bsFlatSingle:
      case bsFlatDouble:
        Frame2(DC, R, Colors.Light, Colors.Light);
        break;
      default:  // bsBlack
        Frame1(DC, L, T, Rt, B, 0);
        break;
    }
    if (Style == bsDouble || Style == bsFlatDouble) Frame1(DC, L + 1, T + 1, Rt - 1, B - 1, 0);
  });
}
