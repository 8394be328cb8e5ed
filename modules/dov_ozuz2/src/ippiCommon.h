// Shared pieces of the ippi image routines: the published argument checks (null pointers
// first, then sizes, then steps) and row addressing. Images are 8-bit interleaved channels,
// rows `step` bytes apart, the pointer at the first pixel of the region.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "DovIppTypes.h"

namespace dovipp::ippi {

template <class... P>
bool AnyNull(const P*... Pointers) {
  return ((Pointers == nullptr) || ...);
}

inline bool BadSize(IppiSize Size) { return Size.width <= 0 || Size.height <= 0; }

template <class... S>
bool AnyBadStep(S... Steps) {
  return ((Steps <= 0) || ...);
}

// Status of a routine taking pointers, one region and steps, in the published order.
template <class... P>
IppStatus CheckImage(IppiSize Roi, std::initializer_list<int> Steps, const P*... Pointers) {
  if (AnyNull(Pointers...)) return ippStsNullPtrErr;
  if (BadSize(Roi)) return ippStsSizeErr;
  for (int Step : Steps)
    if (Step <= 0) return ippStsStepErr;
  return ippStsNoErr;
}

inline Ipp8u* Row(Ipp8u* Base, int Step, int Y) { return Base + ptrdiff_t(Step) * Y; }
inline const Ipp8u* Row(const Ipp8u* Base, int Step, int Y) { return Base + ptrdiff_t(Step) * Y; }

inline Ipp8u SaturateToByte(int Value) { return static_cast<Ipp8u>(Value < 0 ? 0 : (Value > 255 ? 255 : Value)); }

}  // namespace dovipp::ippi
