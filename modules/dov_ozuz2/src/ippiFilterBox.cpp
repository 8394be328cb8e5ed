// In-place box blur of 3- and 4-channel 8-bit images: each pixel becomes the mean of the mask
// placed with its anchor on the pixel, rounded to nearest with ties to even. The mask reaches
// outside the region by its extent; the caller provides valid pixels there.
// Column sums slide down the image and window sums along each row, so the cost per pixel does
// not grow with the mask. Rows still needed after they are overwritten are kept in a ring of
// mask-height original rows, allocated per call.
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "DovIppRoutines.h"
#include "ippiCommon.h"

namespace dovipp {

using ippi::Row;

namespace {

template <class TSum>
inline Ipp8u RoundedMean(TSum Sum, TSum Count) {
  TSum Quotient = Sum / Count;
  const TSum Remainder = Sum - Quotient * Count;
  const TSum Twice = Remainder + Remainder;
  if (Twice > Count || (Twice == Count && (Quotient & 1) != 0)) ++Quotient;
  return static_cast<Ipp8u>(Quotient);
}

struct TBoxGeometry {
  int Channels;
  IppiSize Roi;
  IppiSize Mask;
  IppiPoint Anchor;
  int Step;
  size_t ExtendedBytes() const { return (size_t(Roi.width) + size_t(Mask.width) - 1) * size_t(Channels); }
  // First byte of the mask's reach in row Y (relative to the region, may be negative).
  const Ipp8u* ExtendedRow(const Ipp8u* Origin, int Y) const {
    return Row(Origin, Step, Y) - ptrdiff_t(Anchor.x) * Channels;
  }
};

void AddRow(uint32_t* Sums, const Ipp8u* Bytes, size_t Count) {
  for (size_t K = 0; K < Count; ++K) Sums[K] += Bytes[K];
}
void SubtractRow(uint32_t* Sums, const Ipp8u* Bytes, size_t Count) {
  for (size_t K = 0; K < Count; ++K) Sums[K] -= Bytes[K];
}

// One output row from the column sums of the rows under the mask. TSum holds 255 times the
// mask area (and twice a remainder).
template <class TSum>
void MeanRow(const uint32_t* Sums, Ipp8u* Out, const TBoxGeometry& G) {
  const int C = G.Channels;
  const TSum Count = TSum(G.Mask.width) * TSum(G.Mask.height);
  for (int Channel = 0; Channel < C; ++Channel) {
    TSum Window = 0;
    for (int I = 0; I < G.Mask.width; ++I) Window += Sums[I * C + Channel];
    for (int X = 0; X < G.Roi.width; ++X) {
      Out[X * C + Channel] = RoundedMean(Window, Count);
      if (X + 1 < G.Roi.width) Window += TSum(Sums[(X + G.Mask.width) * C + Channel]) - TSum(Sums[X * C + Channel]);
    }
  }
}

IppStatus FilterBoxInPlace(Ipp8u* pSrcDst, const TBoxGeometry& G) {
  const size_t Bytes = G.ExtendedBytes();
  const int MaskHeight = G.Mask.height;
  std::vector<Ipp8u> Ring;
  std::vector<uint32_t> Sums;
  if (Bytes > SIZE_MAX / size_t(MaskHeight)) return ippStsMemAllocErr;
  try {
    Ring.resize(Bytes * size_t(MaskHeight));
    Sums.assign(Bytes, 0);
  } catch (const std::bad_alloc&) {
    return ippStsMemAllocErr;
  }
  // Source row R (relative to the region, from -anchor.y) lives in ring slot (R + anchor.y) % height.
  auto Slot = [&](int R) { return Ring.data() + size_t((R + G.Anchor.y) % MaskHeight) * Bytes; };
  for (int R = -G.Anchor.y; R < MaskHeight - G.Anchor.y; ++R) {
    std::memcpy(Slot(R), G.ExtendedRow(pSrcDst, R), Bytes);
    AddRow(Sums.data(), Slot(R), Bytes);
  }
  // 32-bit sums while 255 * area fits, which is every practical mask; 64-bit beyond.
  const bool Narrow = uint64_t(G.Mask.width) * uint64_t(G.Mask.height) <= (uint64_t(1) << 23);
  for (int Y = 0; Y < G.Roi.height; ++Y) {
    if (Narrow)
      MeanRow<uint32_t>(Sums.data(), Row(pSrcDst, G.Step, Y), G);
    else
      MeanRow<uint64_t>(Sums.data(), Row(pSrcDst, G.Step, Y), G);
    if (Y + 1 == G.Roi.height) break;
    // Row Y - anchor.y leaves the mask; row Y - anchor.y + height, still untouched, enters.
    const int Leaving = Y - G.Anchor.y, Entering = Leaving + MaskHeight;
    Ipp8u* Reused = Slot(Leaving);
    SubtractRow(Sums.data(), Reused, Bytes);
    std::memcpy(Reused, G.ExtendedRow(pSrcDst, Entering), Bytes);
    AddRow(Sums.data(), Reused, Bytes);
  }
  return ippStsNoErr;
}

IppStatus FilterBox(Ipp8u* pSrcDst, int Step, IppiSize Roi, IppiSize Mask, IppiPoint Anchor, int Channels) {
  if (!pSrcDst) return ippStsNullPtrErr;
  if (ippi::BadSize(Roi)) return ippStsSizeErr;
  if (Step <= 0) return ippStsStepErr;
  if (ippi::BadSize(Mask)) return ippStsMaskSizeErr;
  if (Anchor.x < 0 || Anchor.x >= Mask.width || Anchor.y < 0 || Anchor.y >= Mask.height) return ippStsAnchorErr;
  try {
    return FilterBoxInPlace(pSrcDst, TBoxGeometry{Channels, Roi, Mask, Anchor, Step});
  } catch (...) {
    return ippStsMemAllocErr;
  }
}

}  // namespace

IppStatus DOV_IPPAPI ippiFilterBox_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                           IppiPoint anchor) {
  return FilterBox(pSrcDst, srcDstStep, dstRoiSize, maskSize, anchor, 3);
}

IppStatus DOV_IPPAPI ippiFilterBox_8u_C4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                           IppiPoint anchor) {
  return FilterBox(pSrcDst, srcDstStep, dstRoiSize, maskSize, anchor, 4);
}

}  // namespace dovipp
