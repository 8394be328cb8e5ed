// Square-pixel resize of one rectangle through the library's ResizeSqrPixel routines.
#include "DIBmpResize.h"

#include <vector>

#include "DSP_IPP.h"

namespace dibresize {

// Turns one rectangle resample into a single IPP call: it derives the shift for each axis, asks
// the library for the work buffer size, picks the routine by channel count and reports whether the
// library accepted it.
bool ResizeRect(const TResizeImage& Src, const vcl::TRect& SrcRect, const TResizeImage& Dst,
                const vcl::TRect& DstRect, int32_t Channels, double ScaleX, double ScaleY, int32_t Mode) {
  // Writing the test as !(Scale > 0) also rejects NaN, which Scale <= 0 would let through.
  if (SrcRect.IsEmpty() || DstRect.IsEmpty() || !(ScaleX > 0) || !(ScaleY > 0)) return false;
  const IppiSize SrcSize{Src.Width, Src.Height};
  const IppiRect SrcRoi{SrcRect.Left, SrcRect.Top, SrcRect.Width(), SrcRect.Height()};
  const IppiRect DstRoi{DstRect.Left, DstRect.Top, DstRect.Width(), DstRect.Height()};
  // Source pixel x maps to x * ScaleX + Shift: the rectangles' corners meet.
  const double ShiftX = DstRect.Left - SrcRect.Left * ScaleX;
  // With DstRect.Top 30, SrcRect.Top 10 and ScaleY 2 the shift is 10, so source row 10 lands on
  // 30.
  const double ShiftY = DstRect.Top - SrcRect.Top * ScaleY;

  int BufferSize = 0;
  if (ippiResizeGetBufSize(SrcRoi, DstRoi, Channels, Mode, &BufferSize) != ippStsNoErr || BufferSize < 0)
    return false;
  // The 16 extra bytes keep data() non-null even when the reported size is 0.
  std::vector<Ipp8u> Buffer(static_cast<size_t>(BufferSize) + 16);

  TippiResizeSqrPixel_8u_C4R Routine = nullptr;
  switch (Channels) {
    case 1: Routine = ippiResizeSqrPixel_8u_C1R; break;
    case 3: Routine = ippiResizeSqrPixel_8u_C3R; break;
    case 4: Routine = ippiResizeSqrPixel_8u_C4R; break;
    default: return false;
  }
  const IppStatus Status = Routine(Src.Bits, SrcSize, Src.Stride, SrcRoi, Dst.Bits, Dst.Stride, DstRoi,
                                   ScaleX, ScaleY, ShiftX, ShiftY, Mode, Buffer.data());
  // IPP errors are negative and warnings positive, so a resize that ends with a warning still
  // counts as done.
  return Status >= ippStsNoErr;
}

}  // namespace dibresize
