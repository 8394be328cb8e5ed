// The per-pixel loops, written the obvious way.
#include "ippiBenchScalar.h"

#include <cmath>

namespace ippibench {

namespace {
// Address of the first channel of pixel (X, Y), with C bytes per pixel and Step bytes per row.
// Nothing is range-checked, and ScalarBoxC4 relies on negative coordinates reaching into the
// margin.
uint8_t* Px(const TView& V, int X, int Y, int C) { return V.Data + Y * V.Step + X * C; }
}  // namespace

// Writes three of the four destination bytes and leaves the fourth as it was.
void ScalarCopyC3AC4(const TView& Src, const TView& Dst) {
  for (int Y = 0; Y < Dst.Height; ++Y)
    for (int X = 0; X < Dst.Width; ++X)
      for (int C = 0; C < 3; ++C) Px(Dst, X, Y, 4)[C] = Px(Src, X, Y, 3)[C];
}

void ScalarAlphaOverC4(const TView& A, int AlphaA, const TView& B, int AlphaB, const TView& Dst) {
  const double a = AlphaA / 255.0, b = AlphaB / 255.0;
  for (int Y = 0; Y < Dst.Height; ++Y)
    for (int X = 0; X < Dst.Width; ++X)
      for (int C = 0; C < 4; ++C) {
        // The weights a and (1 - a) * b add up to at most 1 for alphas of 0 to 255, so no clamp is
        // needed. Alphas 100 and 200 with pixels 200 and 100 give 78.4 + 47.7 = 126.1, stored as
        // 126.
        const double V = a * Px(A, X, Y, 4)[C] + (1 - a) * b * Px(B, X, Y, 4)[C];
        Px(Dst, X, Y, 4)[C] = uint8_t(V + 0.5);
      }
}

void ScalarPremul(const TView& Image) {
  for (int Y = 0; Y < Image.Height; ++Y)
    for (int X = 0; X < Image.Width; ++X) {
      uint8_t* P = Px(Image, X, Y, 4);
      // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100. P[3]
      // itself is not changed.
      for (int C = 0; C < 3; ++C) P[C] = uint8_t((P[C] * P[3] + 127) / 255);
    }
}

void ScalarAddC3(const uint8_t Value[3], const TView& Image) {
  for (int Y = 0; Y < Image.Height; ++Y)
    for (int X = 0; X < Image.Width; ++X)
      for (int C = 0; C < 3; ++C) {
        const int V = Px(Image, X, Y, 3)[C] + Value[C];
        Px(Image, X, Y, 3)[C] = uint8_t(V > 255 ? 255 : V);
      }
}

void ScalarMulC3(const uint8_t Value[3], const TView& Image, int ScaleFactor) {
  for (int Y = 0; Y < Image.Height; ++Y)
    for (int X = 0; X < Image.Width; ++X)
      for (int C = 0; C < 3; ++C) {
        // ldexp divides by 2 to the ScaleFactor, and nearbyint in the default mode rounds halves
        // to even: 12 / 8 = 1.5 becomes 2, and 20 / 8 = 2.5 also becomes 2.
        const double V = std::nearbyint(std::ldexp(double(Px(Image, X, Y, 3)[C] * Value[C]), -ScaleFactor));
        Px(Image, X, Y, 3)[C] = uint8_t(V > 255 ? 255 : V);
      }
}

void ScalarBoxC4(const TView& Src, const TView& Dst, int MaskSize) {
  const int Half = MaskSize / 2, Count = MaskSize * MaskSize;
  for (int Y = 0; Y < Dst.Height; ++Y)
    for (int X = 0; X < Dst.Width; ++X)
      for (int C = 0; C < 4; ++C) {
        int Sum = 0;
        // Reads Half pixels beyond each edge, so Src needs that margin. Dst must be a separate
        // image, or later sums would include finished means.
        for (int J = -Half; J <= Half; ++J)
          for (int I = -Half; I <= Half; ++I) Sum += Px(Src, X + I, Y + J, 4)[C];
        Px(Dst, X, Y, 4)[C] = uint8_t((Sum + Count / 2) / Count);
      }
}

void ScalarResizeLinearC4(const TView& Src, const TView& Dst, double XFactor, double YFactor) {
  auto Clamp = [](int V, int Last) { return V < 0 ? 0 : (V > Last ? Last : V); };
  for (int Y = 0; Y < Dst.Height; ++Y) {
    // At factor 2 row 0 maps to -0.25, so BY is -1 and FY 0.75, and clamping turns both taps into
    // row 0. At factor 0.5 it maps to 0.5, the even mean of rows 0 and 1.
    const double SY = (Y + 0.5) / YFactor - 0.5, BY = std::floor(SY), FY = SY - BY;
    const int Y0 = Clamp(int(BY), Src.Height - 1), Y1 = Clamp(int(BY) + 1, Src.Height - 1);
    for (int X = 0; X < Dst.Width; ++X) {
      const double SX = (X + 0.5) / XFactor - 0.5, BX = std::floor(SX), FX = SX - BX;
      const int X0 = Clamp(int(BX), Src.Width - 1), X1 = Clamp(int(BX) + 1, Src.Width - 1);
      for (int C = 0; C < 4; ++C) {
        const double Top = (1 - FX) * Px(Src, X0, Y0, 4)[C] + FX * Px(Src, X1, Y0, 4)[C];
        const double Bottom = (1 - FX) * Px(Src, X0, Y1, 4)[C] + FX * Px(Src, X1, Y1, 4)[C];
        Px(Dst, X, Y, 4)[C] = uint8_t((1 - FY) * Top + FY * Bottom + 0.5);
      }
    }
  }
}

}  // namespace ippibench
