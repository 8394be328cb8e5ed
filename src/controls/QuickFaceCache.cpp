#include "QuickFaceCache.h"

#include <cstring>
#if defined(__SSE2__)
#endif

#include "DIBmp.h"
#include "DIBmpKernels.h"
#include "QuickPaintList.h"

using vcl::TRect;

namespace {

bool Covers(const TQuickRegion& Region, const TRect& R) {
  return Region.Intersected(R).Area() == int64_t{R.Width()} * R.Height();
}

bool Inside(const TRect& Inner, const TRect& Outer) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}

}  // namespace


void TQuickFaceCache::Drop() {
  Kept_ = TQuickRegion();
  ++Generation_;
}

void TQuickFaceCache::Clear() {
  Drop();
  Area_ = TRect{};
  Width_ = Height_ = BytesPerPixel_ = 0;
  std::vector<uint8_t>().swap(Beneath_);
  std::vector<uint8_t>().swap(Result_);
}

bool TQuickFaceCache::Prepare(const TPaintNode& Control, int32_t BytesPerPixel) {
  const TRect Outside = Control.RectOutside();
  const TRect Bounds = Control.PaintBoundsRect();
  const int64_t Pixels = int64_t{Outside.Width()} * Outside.Height();
  if (Outside.IsEmpty() || Pixels > FaceCacheMaxPixels || (BytesPerPixel != 3 && BytesPerPixel != 4)) {
    Clear();
    return false;
  }
  if (Outside == Area_ && Bounds.Width() == Width_ && Bounds.Height() == Height_ && BytesPerPixel == BytesPerPixel_)
    return true;
  Drop();
  Area_ = Outside;
  Width_ = Bounds.Width();
  Height_ = Bounds.Height();
  BytesPerPixel_ = BytesPerPixel;
  const size_t Size = size_t(Pixels) * size_t(BytesPerPixel);
  Beneath_.assign(Size, 0);
  Result_.assign(Size, 0);
  Beneath_.shrink_to_fit();
  Result_.shrink_to_fit();
  return true;
}

size_t TQuickFaceCache::Offset(int32_t X, int32_t Y) const {
  return (size_t(Y - Area_.Top) * size_t(Area_.Width()) + size_t(X - Area_.Left)) * size_t(BytesPerPixel_);
}

int32_t TQuickFaceCache::CopyKeptRows(TDIB& DIB, const TRect& R, bool CompareBeneath) const {
  const size_t Bytes = size_t(R.Width()) * size_t(BytesPerPixel_);
  for (int32_t Y = R.Top; Y < R.Bottom; ++Y) {
    uint8_t* Row = DIB.PixelPtr(R.Left, Y);
    const size_t At = Offset(R.Left, Y);
    if (CompareBeneath && !dibkernels::SameBytes(Row, Beneath_.data() + At, Bytes)) return Y;
    std::memcpy(Row, Result_.data() + At, Bytes);
  }
  return R.Bottom;
}

void TQuickFaceCache::PaintAndKeep(TPaintNode& Control, TDIB& DIB, const TRect& R, TComposeStats* Stats) {
  const size_t Bytes = size_t(R.Width()) * size_t(BytesPerPixel_);
  for (int32_t Y = R.Top; Y < R.Bottom; ++Y) std::memcpy(Beneath_.data() + Offset(R.Left, Y), DIB.PixelPtr(R.Left, Y), Bytes);
  const uint32_t Generation = Generation_;
  DIB.SetClipRect(R, 1);
  if (Stats) {
    Stats->FacePixels += int64_t{R.Width()} * R.Height();
    ++Stats->FaceCalls;
  }
  Control.PaintFace(DIB, false);
  // A face that invalidated itself while painting has shown a state that is already stale.
  if (Generation != Generation_ || !DIB.GetBits()) return;
  for (int32_t Y = R.Top; Y < R.Bottom; ++Y) std::memcpy(Result_.data() + Offset(R.Left, Y), DIB.PixelPtr(R.Left, Y), Bytes);
  Kept_.Unite(R);
}

void TQuickFaceCache::Compose(TPaintNode& Control, TDIB& DIB, const TQuickRegion& Clip, TComposeStats* Stats) {
  const bool Keepable = DIB.GetBits() != nullptr && Prepare(Control, DIB.BytesPerPixel());
  const TRect Opaque = Control.RectOpacity();
  for (const TRect& Piece : Clip.Rects()) {
    DIB.SetClipRect(Piece, 1);
    TRect R = DIB.ClipRect();
    if (R.IsEmpty()) continue;
    if (!Keepable || !Inside(R, Area_)) {
      if (Stats) {
        Stats->FacePixels += int64_t{R.Width()} * R.Height();
        ++Stats->FaceCalls;
      }
      Control.PaintFace(DIB, false);
      continue;
    }
    if (Covers(Kept_, R)) {
      // Where the control is opaque its face hides what lies beneath: nothing to compare.
      const int32_t Stop = CopyKeptRows(DIB, R, !Inside(R, Opaque));
      if (Stats) Stats->CachedPixels += int64_t{R.Width()} * (Stop - R.Top);
      if (Stop == R.Bottom) continue;
      // The rows above Stop are right (each pixel follows only its own beneath); paint the rest.
      R.Top = Stop;
    }
    PaintAndKeep(Control, DIB, R, Stats);
  }
}

void DropFaceCache(TPaintNode& Control) {
  if (TQuickFaceCache* Cache = Control.FaceCache()) Cache->Drop();
}
