// Copies of an image into a larger one with a border: the source lands at (left, top) of the
// destination region, the rest of the region is filled with a constant pixel or with the
// nearest edge pixel of the source. Right and bottom border sizes follow from the two sizes.
#include <cstring>

#include "DovIppRoutines.h"
#include "ippiCommon.h"

namespace dovipp {

using ippi::Row;

namespace {

// Null pointers are reported before sizes, and sizes before steps, so a call with several bad
// arguments gets the first of these. A pass guarantees at least one source pixel and no negative
// border on any side, which CopyWithBorder and BorderRow rely on without testing again.
IppStatus CheckBorder(const Ipp8u* pSrc, int srcStep, IppiSize Src, const Ipp8u* pDst, int dstStep, IppiSize Dst,
                      int Top, int Left) {
  if (ippi::AnyNull(pSrc, pDst)) return ippStsNullPtrErr;
  if (ippi::BadSize(Src) || ippi::BadSize(Dst) || Top < 0 || Left < 0) return ippStsSizeErr;
  // Subtracting the border from the destination size cannot overflow, since both are non-negative
  // here, while Left + Src.width could. With Dst.width 10 and Src.width 6, Left 4 passes with no
  // right border and Left 5 fails because 5 < 6.
  if (Dst.width - Left < Src.width || Dst.height - Top < Src.height) return ippStsSizeErr;
  if (srcStep <= 0 || dstStep <= 0) return ippStsStepErr;
  return ippStsNoErr;
}

// A Count of zero writes nothing, so a side without a border needs no special case in the callers.
void FillPixels(Ipp8u* Dst, int Count, const Ipp8u* Pixel, int Channels) {
  for (int X = 0; X < Count; ++X, Dst += Channels) std::memcpy(Dst, Pixel, size_t(Channels));
}

// One destination row: Left pixels, the source row, then the right border.
void BorderRow(const Ipp8u* Src, int SrcWidth, Ipp8u* Dst, int DstWidth, int Left, int Channels,
               const Ipp8u* Constant) {
  // For DstWidth 10, Left 2 and SrcWidth 5 this gives 3. It cannot be negative after CheckBorder.
  const int Right = DstWidth - Left - SrcWidth;
  const Ipp8u* LeftPixel = Constant ? Constant : Src;
  // The last source pixel: at width 5 with 3 channels it starts at byte 12. This needs SrcWidth to
  // be at least 1.
  const Ipp8u* RightPixel = Constant ? Constant : Src + size_t(SrcWidth - 1) * Channels;
  FillPixels(Dst, Left, LeftPixel, Channels);
  // memcpy requires that the source and destination rows do not overlap.
  std::memcpy(Dst + size_t(Left) * Channels, Src, size_t(SrcWidth) * Channels);
  FillPixels(Dst + size_t(Left + SrcWidth) * Channels, Right, RightPixel, Channels);
}

// Constant == nullptr replicates the edges.
IppStatus CopyWithBorder(const Ipp8u* pSrc, int srcStep, IppiSize Src, Ipp8u* pDst, int dstStep, IppiSize Dst, int Top,
                         int Left, const Ipp8u* Constant, int Channels) {
  const size_t RowBytes = size_t(Dst.width) * Channels;
  // The source rows must come first: the replicating branch below copies finished destination
  // rows, side borders included.
  for (int Y = 0; Y < Src.height; ++Y)
    BorderRow(Row(pSrc, srcStep, Y), Src.width, Row(pDst, dstStep, Top + Y), Dst.width, Left, Channels, Constant);
  if (Constant) {
    for (int Y = 0; Y < Dst.height; ++Y) {
      // Jumps over the rows already written. With Top 1, Src.height 3 and Dst.height 5, row 0 is
      // filled, then Y goes from 1 to 4 and row 4 is filled. With Dst.height 4 there is no bottom
      // border, and the next test stops the write at row 4.
      if (Y == Top) Y += Src.height;
      if (Y < Dst.height) FillPixels(Row(pDst, dstStep, Y), Dst.width, Constant, Channels);
    }
    return ippStsNoErr;
  }
  // These point into the destination, not the source, so the copied rows already carry their left
  // and right borders and the corners take the nearest corner pixel. For a source one row high
  // both are the same row.
  const Ipp8u* FirstRow = Row(pDst, dstStep, Top);
  const Ipp8u* LastRow = Row(pDst, dstStep, Top + Src.height - 1);
  // RowBytes covers just the pixels of the region, so padding between rows keeps its contents.
  for (int Y = 0; Y < Top; ++Y) std::memcpy(Row(pDst, dstStep, Y), FirstRow, RowBytes);
  for (int Y = Top + Src.height; Y < Dst.height; ++Y) std::memcpy(Row(pDst, dstStep, Y), LastRow, RowBytes);
  return ippStsNoErr;
}

}  // namespace

IppStatus DOV_IPPAPI ippiCopyConstBorder_8u_C3R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst,
                                                int dstStep, IppiSize dstRoiSize, int topBorderHeight,
                                                int leftBorderWidth, const Ipp8u value[3]) {
  // CheckBorder does not see value, and a null passed on would make CopyWithBorder replicate the
  // edges instead of filling.
  if (!value) return ippStsNullPtrErr;
  if (const IppStatus S =
          CheckBorder(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth))
    return S;
  return CopyWithBorder(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth, value,
                        3);
}

// The fourth byte of value is written to the border like the other three, and the fourth source
// channel is copied unchanged.
IppStatus DOV_IPPAPI ippiCopyConstBorder_8u_C4R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst,
                                                int dstStep, IppiSize dstRoiSize, int topBorderHeight,
                                                int leftBorderWidth, const Ipp8u value[4]) {
  if (!value) return ippStsNullPtrErr;
  if (const IppStatus S =
          CheckBorder(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth))
    return S;
  return CopyWithBorder(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth, value,
                        4);
}

IppStatus DOV_IPPAPI ippiCopyReplicateBorder_8u_C3R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst,
                                                    int dstStep, IppiSize dstRoiSize, int topBorderHeight,
                                                    int leftBorderWidth) {
  if (const IppStatus S =
          CheckBorder(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth))
    return S;
  // The null constant selects edge replication.
  return CopyWithBorder(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth, nullptr,
                        3);
}

// All four channels of the edge pixel are repeated, the fourth included.
IppStatus DOV_IPPAPI ippiCopyReplicateBorder_8u_C4R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst,
                                                    int dstStep, IppiSize dstRoiSize, int topBorderHeight,
                                                    int leftBorderWidth) {
  if (const IppStatus S =
          CheckBorder(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth))
    return S;
  return CopyWithBorder(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth, nullptr,
                        4);
}

}  // namespace dovipp
