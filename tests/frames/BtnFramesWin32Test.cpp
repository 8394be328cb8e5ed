// The platform drawing helpers and the canvas border styles paint the same colours as the bitmap
// forms: both are drawn into 32-bit bitmaps and compared pixel by pixel (colour bytes; the
// platform's fills leave the alpha byte to the device).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "BtnFrames.h"

using vcl::TRect;

namespace {

constexpr int32_t W = 12, H = 10;
constexpr uint32_t Sentinel = 0x80563412u;

struct TPair {
  TDIB Bitmap{W, H, 32, true};
  TDIB Section{W, H, 32, false};
  TPair() {
    Bitmap.FillRect(TRect{0, 0, W, H}, Sentinel, 256);
    Section.FillRect(TRect{0, 0, W, H}, Sentinel, 256);
  }
  vcl::TCanvas& Canvas() { return *Section.Canvas(); }
  static uint32_t Rgb(TDIB& DIB, int32_t X, int32_t Y) {
    DIB.GetBits();
    return *reinterpret_cast<const uint32_t*>(DIB.PixelPtr(X, Y)) & 0x00FFFFFFu;
  }
  void ExpectSame(const char* What) {
    for (int32_t Y = 0; Y < H; ++Y)
      for (int32_t X = 0; X < W; ++X)
        EXPECT_EQ(Rgb(Section, X, Y), Rgb(Bitmap, X, Y)) << What << " at (" << X << ", " << Y << ")";
  }
};

const TBorderColors Colors = MakeBorderColors(0x00406080u, 100);
const TRect Rects[] = {{1, 1, 11, 9}, {2, 3, 5, 5}, {0, 0, W, H}, {4, 4, 5, 5}, {6, 6, 3, 3}, {-3, -2, 4, 20}};

TEST(BtnFramesWin32, CanvasBordersMatchTheBitmapBorders) {
  ASSERT_NE(TPair().Section.Canvas(), nullptr);
  for (const TRect& R : Rects)
    for (int Style = 0; Style < QuickBorderStyleCount; ++Style) {
      TPair P;
      DrawBorder(static_cast<uint8_t>(Style), P.Bitmap, R, Colors);
      DrawBorder(static_cast<uint8_t>(Style), P.Canvas(), R, Colors);
      P.ExpectSame(("border style " + std::to_string(Style)).c_str());
    }
}

TEST(BtnFramesWin32, HelpersMatchTheBitmapFills) {
  constexpr uint32_t A = 0x00102030u, B = 0x00C0B0A0u;
  struct TCase {
    const char* Name;
    std::function<void(TDIB&, const TRect&)> Bitmap;
    std::function<void(vcl::TCanvas&, const TRect&)> Canvas;
  } Cases[] = {
      {"fill", [](TDIB& D, const TRect& R) { D.FillRect(R, PlatformToOpaqueDIBColor(A), 256); },
       [](vcl::TCanvas& C, const TRect& R) { GdiFillRect(C, R, A); }},
      // The flag byte on top of a platform colour does not change the pixels.
      {"fill with a flag byte", [](TDIB& D, const TRect& R) { D.FillRect(R, PlatformToOpaqueDIBColor(A), 256); },
       [](vcl::TCanvas& C, const TRect& R) { GdiFillRect(C, R, 0x02000000u | A); }},
      {"framed fill",
       [](TDIB& D, const TRect& R) {
         D.FrameAndFill(R, PlatformToOpaqueDIBColor(A), 1, 256, PlatformToOpaqueDIBColor(B));
       },
       [](vcl::TCanvas& C, const TRect& R) { GdiFramedFill(C, R, A, B); }},
      {"two-colour frame",
       [](TDIB& D, const TRect& R) { D.Frame3D(R, PlatformToOpaqueDIBColor(A), PlatformToOpaqueDIBColor(B), 256); },
       [](vcl::TCanvas& C, const TRect& R) { GdiFrame2(C, R, A, B); }},
  };
  for (const TCase& C : Cases)
    for (const TRect& R : Rects) {
      TPair P;
      C.Bitmap(P.Bitmap, R);
      C.Canvas(P.Canvas(), R);
      P.ExpectSame(C.Name);
    }
}

}  // namespace
