// Filters and geometry of TDIB: box blur, resampling into another bitmap, bordered copies,
// growing, cropping and trimming, and the constant-alpha compositions. Every destination is cut
// to its bitmap's clip before a pixel is written.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "DIBmp.h"
#include "DIBmpDrawKernels.h"
#include "DSP_IPP.h"

using vcl::TRect;
using namespace dibdraw;

namespace {

inline uint8_t ByteOf(uint32_t Word, int I) { return static_cast<uint8_t>(Word >> (8 * I)); }

// Pixels of one image seen as plain rows (Bits = pixel (0, 0) of the area).
struct TPlane {
  const uint8_t* Bits;
  int32_t Stride, Width, Height, Bytes;
};

// Writes the target area Out (in target pixels, Dst pointing at its first pixel) as the source
// placed at offset (OffsetX, OffsetY) of the target, surrounded by its replicated edge pixels or
// by Color: target pixel (u, v) takes source pixel (u - OffsetX, v - OffsetY), clamped to the
// source or replaced by Color outside it.
void ComposeBordered(const TPlane& Src, int64_t OffsetX, int64_t OffsetY, bool Replicate, uint32_t Color,
                     uint8_t* Dst, int32_t DstStride, int64_t OutLeft, int64_t OutTop, int32_t OutWidth,
                     int32_t OutHeight) {
  const int Bytes = Src.Bytes;
  uint8_t ColorBytes[4];
  for (int I = 0; I < 4; ++I) ColorBytes[I] = ByteOf(Color, I);
  for (int32_t V = 0; V < OutHeight; ++V) {
    uint8_t* Row = Dst + static_cast<intptr_t>(V) * DstStride;
    const int64_t SY = OutTop + V - OffsetY;
    const bool RowInside = SY >= 0 && SY < Src.Height;
    const uint8_t* SrcRow = Src.Bits + static_cast<intptr_t>(std::clamp<int64_t>(SY, 0, Src.Height - 1)) * Src.Stride;
    // Columns [Inner0, Inner1) of the output map inside the source horizontally.
    const int64_t Inner0 = std::clamp<int64_t>(OffsetX - OutLeft, 0, OutWidth);
    const int64_t Inner1 = std::clamp<int64_t>(OffsetX + Src.Width - OutLeft, Inner0, OutWidth);
    auto Border = [&](int64_t From, int64_t To) {
      for (int64_t U = From; U < To; ++U) {
        uint8_t* P = Row + U * Bytes;
        if (Replicate) {
          const int64_t SX = std::clamp<int64_t>(OutLeft + U - OffsetX, 0, Src.Width - 1);
          std::memcpy(P, SrcRow + SX * Bytes, static_cast<size_t>(Bytes));
        } else {
          std::memcpy(P, ColorBytes, static_cast<size_t>(Bytes));
        }
      }
    };
    if (!RowInside && !Replicate) {
      Border(0, OutWidth);
      continue;
    }
    Border(0, Inner0);
    if (Inner1 > Inner0)
      std::memmove(Row + Inner0 * Bytes, SrcRow + (OutLeft + Inner0 - OffsetX) * Bytes,
                   static_cast<size_t>((Inner1 - Inner0) * Bytes));
    Border(Inner1, OutWidth);
  }
}

IppiSize SizeOf(const TRect& R) { return IppiSize{R.Width(), R.Height()}; }

}  // namespace

// ---- box blur ----------------------------------------------------------------------------------

void TDIB::BoxBlur(const TRect& R, vcl::TPoint MaskSize, vcl::TPoint Anchor) {
  TRect C;
  if (GetEmpty() || (BitCount_ != 32 && BitCount_ != 24) || !Intersect(C, R, ClipRect_)) return;
  // The mask must fit the area and the anchor must lie inside the mask: the filter reads from
  // (x - Anchor) to (x - Anchor + Mask - 1), which then stays inside the area.
  if (MaskSize.X <= 0 || MaskSize.Y <= 0 || MaskSize.X > C.Width() || MaskSize.Y > C.Height()) return;
  if (Anchor.X < 0 || Anchor.Y < 0 || Anchor.X >= MaskSize.X || Anchor.Y >= MaskSize.Y) return;
  const int64_t PixelLeft = static_cast<int64_t>(C.Left) + OriginX_, PixelTop = static_cast<int64_t>(C.Top) + OriginY_;
  if (Width_ < PixelLeft + MaskSize.X + 2LL * Anchor.X || Height_ < PixelTop + MaskSize.Y + 2LL * Anchor.Y) return;
  const IppiSize Region{C.Width() - MaskSize.X + 1, C.Height() - MaskSize.Y + 1};
  FlushPlatform();
  uint8_t* First = PixelPtr(C.Left + Anchor.X, C.Top + Anchor.Y);
  const IppiSize Mask{MaskSize.X, MaskSize.Y};
  const IppiPoint At{Anchor.X, Anchor.Y};
  if (BitCount_ == 32) ippiFilterBox_8u_C4IR(First, WidthBytes_, Region, Mask, At);
  else ippiFilterBox_8u_C3IR(First, WidthBytes_, Region, Mask, At);
}

// ---- resampling --------------------------------------------------------------------------------

bool TDIB::ResizeRect(TDIB* Dest, const TRect& DestRect, int32_t Mode, double ScaleY, double ScaleX,
                      const TRect& SrcRect) {
  if (!Dest || GetEmpty() || Dest->GetEmpty() || Dest->BitCount_ != BitCount_) return false;
  if (BitCount_ != 8 && BitCount_ != 24 && BitCount_ != 32) return false;
  if (!(ScaleX > 0) || !(ScaleY > 0) || !std::isfinite(ScaleX) || !std::isfinite(ScaleY)) return false;
  TRect S, D;
  if (!Intersect(S, SrcRect, DrawingBounds()) || !Intersect(D, DestRect, Dest->ClipRect_)) return false;
  // The mapping comes from the rectangles as given: cutting either one keeps every pixel where
  // it would have been.
  const double ShiftX = (static_cast<double>(DestRect.Left) + Dest->OriginX_) - (static_cast<double>(SrcRect.Left) + OriginX_) * ScaleX;
  const double ShiftY = (static_cast<double>(DestRect.Top) + Dest->OriginY_) - (static_cast<double>(SrcRect.Top) + OriginY_) * ScaleY;
  const IppiSize SrcSize{Width_, Height_};
  const IppiRect SrcRoi{S.Left + OriginX_, S.Top + OriginY_, S.Width(), S.Height()};
  const IppiRect DstRoi{D.Left + Dest->OriginX_, D.Top + Dest->OriginY_, D.Width(), D.Height()};
  int BufferSize = 0;
  if (ippiResizeGetBufSize(SrcRoi, DstRoi, BytesPerPixel_, Mode, &BufferSize) != ippStsNoErr || BufferSize < 0)
    return false;
  std::vector<Ipp8u> Buffer(static_cast<size_t>(BufferSize) + 16);
  FlushPlatform();
  Dest->FlushPlatform();
  TippiResizeSqrPixel_8u_C4R Routine = BitCount_ == 32   ? ippiResizeSqrPixel_8u_C4R
                                       : BitCount_ == 24 ? ippiResizeSqrPixel_8u_C3R
                                                         : ippiResizeSqrPixel_8u_C1R;
  const IppStatus Status = Routine(Image_->PBits, SrcSize, WidthBytes_, SrcRoi, Dest->Image_->PBits, Dest->WidthBytes_,
                                   DstRoi, ScaleX, ScaleY, ShiftX, ShiftY, Mode, Buffer.data());
  return Status >= ippStsNoErr;
}

// ---- bordered copies, growing and trimming -----------------------------------------------------

void TDIB::CopyWithBorder(TDIB* Dest, int32_t X, int32_t Y, bool Replicate, const TRect& SrcRect,
                          const TRect& Margins, uint32_t BorderColor) {
  if (!Dest || GetEmpty() || Dest->GetEmpty() || Dest->BitCount_ != BitCount_ || BitCount_ < 8) return;
  TRect S;
  if (!Intersect(S, SrcRect, DrawingBounds())) return;
  const int64_t ML = std::max(Margins.Left, 0), MT = std::max(Margins.Top, 0);
  const int64_t MR = std::max(Margins.Right, 0), MB = std::max(Margins.Bottom, 0);
  // A source cut at its left or top keeps its place in the target.
  const int64_t PlaceX = static_cast<int64_t>(X) + (S.Left - SrcRect.Left);
  const int64_t PlaceY = static_cast<int64_t>(Y) + (S.Top - SrcRect.Top);
  const TRect Whole = Rect64(PlaceX - ML, PlaceY - MT, PlaceX + S.Width() + MR, PlaceY + S.Height() + MB);
  TRect Out;
  if (!Intersect(Out, Whole, Dest->ClipRect_)) return;
  FlushPlatform();
  Dest->FlushPlatform();
  const int Bytes = BytesPerPixel_;
  // A copy within one bitmap reads from a private copy of the source.
  std::vector<uint8_t> Private;
  TPlane Src{PixelPtr(S.Left, S.Top), WidthBytes_, S.Width(), S.Height(), Bytes};
  if (Dest->Image_ == Image_) {
    const size_t RowBytes = static_cast<size_t>(S.Width()) * Bytes;
    Private.resize(RowBytes * static_cast<size_t>(S.Height()));
    for (int32_t R = 0; R < S.Height(); ++R)
      std::memcpy(Private.data() + R * RowBytes, PixelPtr(S.Left, S.Top + R), RowBytes);
    Src.Bits = Private.data();
    Src.Stride = static_cast<int32_t>(RowBytes);
  }
  ComposeBordered(Src, PlaceX, PlaceY, Replicate, BorderColor, Dest->PixelPtr(Out.Left, Out.Top), Dest->WidthBytes_,
                  Out.Left, Out.Top, Out.Width(), Out.Height());
}

void TDIB::Inflate(const TRect& Margins, int32_t Mode, uint32_t Color) {
  if (GetEmpty() || BitCount_ < 8 || Image_->Compressed) return;
  const int64_t NewWidth = static_cast<int64_t>(Width_) + Margins.Left + Margins.Right;
  const int64_t NewHeight = static_cast<int64_t>(Height_) + Margins.Top + Margins.Bottom;
  // Cropping everything away would leave no pixels: the bitmap keeps what it has.
  if (NewWidth < 1 || NewHeight < 1 || NewWidth > INT32_MAX || NewHeight > INT32_MAX) return;
  if (NewWidth == Width_ && NewHeight == Height_ && Margins.Left == 0 && Margins.Top == 0) return;
  TDIBGeometry Geometry;
  if (!TryDIBGeometry(NewWidth, NewHeight, BitCount_, Geometry)) return;
  FlushPlatform();
  TDIB Copy(this, true);
  SetSize(static_cast<int32_t>(NewWidth), static_cast<int32_t>(NewHeight), BitCount_);
  const TPlane Src{Copy.Image_->PBits, Copy.WidthBytes_, Copy.Width_, Copy.Height_, BytesPerPixel_};
  ComposeBordered(Src, Margins.Left, Margins.Top, Mode == 1, Color, Image_->PBits, WidthBytes_, 0, 0, Width_, Height_);
  Changed();
}

void TDIB::TrimTransparent() {
  if (GetEmpty() || BitCount_ != 32) return;
  FlushPlatform();
  auto Word = [this](int32_t X, int32_t Y) {
    uint32_t W;
    std::memcpy(&W, Image_->PBits + static_cast<intptr_t>(Y) * WidthBytes_ + static_cast<intptr_t>(X) * 4, 4);
    return W;
  };
  auto RowEmpty = [&](int32_t Y) {
    for (int32_t X = 0; X < Width_; ++X)
      if (Word(X, Y)) return false;
    return true;
  };
  int32_t Top = 0, Bottom = Height_;
  while (Top < Bottom && RowEmpty(Top)) ++Top;
  if (Top == Bottom) return;  // nothing but transparent pixels: left as it is
  while (RowEmpty(Bottom - 1)) --Bottom;
  auto ColumnEmpty = [&](int32_t X) {
    for (int32_t Y = Top; Y < Bottom; ++Y)
      if (Word(X, Y)) return false;
    return true;
  };
  int32_t Left = 0, Right = Width_;
  while (ColumnEmpty(Left)) ++Left;
  while (ColumnEmpty(Right - 1)) --Right;
  if (Top == 0 && Left == 0 && Bottom == Height_ && Right == Width_) return;
  TrimLeft += Left;
  TrimTop += Top;
  Inflate(TRect{-Left, -Top, Right - Width_, Bottom - Height_}, 0, 0);
}

// ---- composition -------------------------------------------------------------------------------

void TDIB::CompositeRect(TDIB* Dest, int32_t X, int32_t Y, const TRect& SrcRect, int32_t Alpha) {
  if (!Dest || Alpha <= 0 || GetEmpty() || Dest->GetEmpty()) return;
  const int32_t A = std::min(Alpha, 255);
  TRect S = SrcRect;
  if (!ClipBlit(Dest, X, S, Y)) return;
  if (Dest->BitCount_ != BitCount_) {
    // Across depths only the platform's alpha blend knows both layouts; off Windows there is no
    // canvas and nothing is drawn.
    if (vcl::TCanvas* Target = Dest->Canvas()) {
      Dest->Changing();
      AlphaDrawToDC(Target->Handle(), X + Dest->OriginX_, Y + Dest->OriginY_, A, S);
    }
    return;
  }
  if (BitCount_ != 32 && BitCount_ != 24) return;
  FlushPlatform();
  Dest->FlushPlatform();
  const uint8_t* Src = PixelPtr(S.Left, S.Top);
  uint8_t* Dst = Dest->PixelPtr(X, Y);
  const IppiSize Roi = SizeOf(S);
  if (BitCount_ == 32)
    ippiAlphaCompC_8u_C4R(Src, WidthBytes_, static_cast<Ipp8u>(A), Dst, Dest->WidthBytes_, 255, Dst, Dest->WidthBytes_,
                          Roi, ippAlphaOver);
  else
    ippiAlphaCompC_8u_C3R(Src, WidthBytes_, static_cast<Ipp8u>(A), Dst, Dest->WidthBytes_, 255, Dst, Dest->WidthBytes_,
                          Roi, ippAlphaOver);
}

void TDIB::CompositeMasked(TDIB* Mask, int32_t MaskX, int32_t MaskY, int32_t SrcAlpha, int32_t MaskAlpha, int32_t Op,
                           TDIB* Dest, int32_t X, int32_t Y, const TRect& SrcRect) {
  if (!Mask || !Dest || GetEmpty() || Mask->GetEmpty() || Dest->GetEmpty()) return;
  if (BitCount_ != Mask->BitCount_ || BitCount_ != Dest->BitCount_ || (BitCount_ != 32 && BitCount_ != 24)) return;
  if (Op < ippAlphaOver || Op > ippAlphaPlus) return;
  // The constant alphas are applied by the routine itself: its premultiplied forms (Op + 6) would
  // take both images as already scaled by them, which ours never are, whatever their
  // per-pixel alpha convention.
  const IppiAlphaType Type = static_cast<IppiAlphaType>(Op);
  TRect S = SrcRect;
  if (!ClipBlit(Dest, X, S, Y)) return;
  // The mask rectangle follows the cut source and must lie inside the mask.
  const int64_t MaskLeft = static_cast<int64_t>(MaskX) + (S.Left - SrcRect.Left);
  const int64_t MaskTop = static_cast<int64_t>(MaskY) + (S.Top - SrcRect.Top);
  const TRect MaskBounds = Mask->DrawingBounds();
  const TRect MaskArea = Rect64(MaskLeft, MaskTop, MaskLeft + S.Width(), MaskTop + S.Height());
  TRect MaskFit;
  if (!Intersect(MaskFit, MaskArea, MaskBounds)) return;
  // Cut all three rectangles by what the mask lacks.
  const int32_t CutLeft = MaskFit.Left - MaskArea.Left, CutTop = MaskFit.Top - MaskArea.Top;
  S = TRect{S.Left + CutLeft, S.Top + CutTop, S.Left + CutLeft + MaskFit.Width(), S.Top + CutTop + MaskFit.Height()};
  X += CutLeft;
  Y += CutTop;
  const Ipp8u A1 = static_cast<Ipp8u>(std::clamp(SrcAlpha, 0, 255));
  const Ipp8u A2 = static_cast<Ipp8u>(std::clamp(MaskAlpha, 0, 255));
  FlushPlatform();
  Mask->FlushPlatform();
  Dest->FlushPlatform();
  const IppiSize Roi = SizeOf(S);
  auto Routine = BitCount_ == 32 ? ippiAlphaCompC_8u_C4R : ippiAlphaCompC_8u_C3R;
  Routine(PixelPtr(S.Left, S.Top), WidthBytes_, A1, Mask->PixelPtr(MaskFit.Left, MaskFit.Top), Mask->WidthBytes_, A2,
          Dest->PixelPtr(X, Y), Dest->WidthBytes_, Roi, Type);
}
