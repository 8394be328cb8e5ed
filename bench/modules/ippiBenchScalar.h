// Plain per-pixel loops of the image routines, the bound their benchmarks compare against.
// Compiled with -O2 and the auto-vectoriser switched off, so they stay scalar.
#pragma once

#include <cstdint>

namespace ippibench {

struct TView {
  uint8_t* Data;
  int Step;
  int Width, Height;
};

void ScalarCopyC3AC4(const TView& Src, const TView& Dst);
void ScalarAlphaOverC4(const TView& A, int AlphaA, const TView& B, int AlphaB, const TView& Dst);
void ScalarPremul(const TView& Image);
void ScalarAddC3(const uint8_t Value[3], const TView& Image);
void ScalarMulC3(const uint8_t Value[3], const TView& Image, int ScaleFactor);
// Box mean over the mask for each pixel of Dst (mask anchored at its centre), from Src.
void ScalarBoxC4(const TView& Src, const TView& Dst, int MaskSize);
// Linear resampling with the pixel-centre mapping, recomputing the taps for every pixel.
void ScalarResizeLinearC4(const TView& Src, const TView& Dst, double XFactor, double YFactor);

}  // namespace ippibench
