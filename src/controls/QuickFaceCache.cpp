#include "QuickFaceCache.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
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

bool Touch(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Whether Pixels 32-bit pixels at Row all equal Value.
bool AllPixels(const uint8_t* Row, uint32_t Value, size_t Pixels) {
  size_t I = 0;
#if defined(__SSE2__)
  const __m128i V = _mm_set1_epi32(static_cast<int32_t>(Value));
  for (; I + 16 <= Pixels; I += 16) {
    const auto* A = reinterpret_cast<const __m128i*>(Row + 4 * I);
    const __m128i Any = _mm_or_si128(_mm_or_si128(_mm_xor_si128(_mm_loadu_si128(A), V), _mm_xor_si128(_mm_loadu_si128(A + 1), V)),
                                     _mm_or_si128(_mm_xor_si128(_mm_loadu_si128(A + 2), V), _mm_xor_si128(_mm_loadu_si128(A + 3), V)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(Any, _mm_setzero_si128())) != 0xFFFF) return false;
  }
#endif
  for (; I < Pixels; ++I) {
    uint32_t P;
    std::memcpy(&P, Row + 4 * I, 4);
    if (P != Value) return false;
  }
  return true;
}

}  // namespace

// ---- content stamps ----------------------------------------------------------------------------

TBeneathStamp TComposeStamps::Beneath(const TRect& R) const {
  TBeneathStamp B;
  if (ListBuild_ == 0) return B;
  B.Layers.push_back(ListBuild_);
  for (const TPiece& P : Pieces_) {
    if (!Touch(P.R, R)) continue;
    if (P.Stamp == 0) return {};
    B.Layers.push_back(P.Stamp);
  }
  return B;
}

void TComposeStamps::Painted(const TRect& R, TContentStamp Stamp) {
  if (!R.IsEmpty()) Pieces_.push_back({R, Stamp});
}

// ---- the owner's kept paint --------------------------------------------------------------------

void TOwnerPaintKeep::Clear() {
  Area_ = TRect{};
  BytesPerPixel_ = 0;
  std::vector<uint8_t>().swap(Pixels_);
  std::vector<int64_t>().swap(Fill_);
  Stamp_ = 0;
}

bool TOwnerPaintKeep::VerifyRows(TDIB& DIB, const TRect& R) {
  const size_t Row = size_t(Area_.Width()) * size_t(BytesPerPixel_), Bytes = size_t(R.Width()) * size_t(BytesPerPixel_);
  bool Same = true;
  for (int32_t Y = R.Top; Y < R.Bottom; ++Y) {
    uint8_t* Pixels = DIB.PixelPtr(R.Left, Y);
    uint8_t* Kept = Pixels_.data() + size_t(Y - Area_.Top) * Row + size_t(R.Left - Area_.Left) * size_t(BytesPerPixel_);
    int64_t& One = Fill_[size_t(Y - Area_.Top)];
    if (One >= 0 ? AllPixels(Pixels, static_cast<uint32_t>(One), size_t(R.Width()))
                 : dibkernels::SameBytes(Pixels, Kept, Bytes))
      continue;
    Same = false;
    std::memcpy(Kept, Pixels, Bytes);
    // The row is one colour again only when all of it is; a new colour in part of it is not.
    const uint8_t* Whole = Pixels_.data() + size_t(Y - Area_.Top) * Row;
    uint32_t First;
    std::memcpy(&First, Whole, 4);
    One = BytesPerPixel_ == 4 && AllPixels(Whole, First, size_t(Area_.Width())) ? int64_t{First} : -1;
  }
  return Same;
}

TContentStamp TOwnerPaintKeep::Verify(TDIB& DIB, const std::vector<TRect>& Pieces, const TRect& Area) {
  const int64_t Pixels = int64_t{Area.Width()} * Area.Height();
  if (Area.IsEmpty() || Pixels > FaceCacheMaxPixels || DIB.BytesPerPixel() != 4 || !DIB.GetBits()) {
    Clear();
    return 0;
  }
  if (!(Area == Area_) || BytesPerPixel_ != 4) {
    Area_ = Area;
    BytesPerPixel_ = 4;
    Pixels_.assign(size_t(Pixels) * 4, 0);
    Pixels_.shrink_to_fit();
    Fill_.assign(size_t(Area.Height()), 0);  // every row of the new copy is all zero
    Stamp_ = 0;
  }
  bool Same = Stamp_ != 0;
  for (const TRect& R : Pieces) {
    if (!Inside(R, Area_)) {
      Clear();
      return 0;
    }
    if (!VerifyRows(DIB, R)) Same = false;
  }
  if (!Same) Stamp_ = NewContentStamp();
  return Stamp_;
}

// ---- the kept face -----------------------------------------------------------------------------

void TQuickFaceCache::Drop() {
  Kept_ = TQuickRegion();
  Stamped_ = TQuickRegion();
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

bool TQuickFaceCache::CopyKeptRows(TDIB& DIB, const TRect& R, bool CompareBeneath) const {
  const size_t Bytes = size_t(R.Width()) * size_t(BytesPerPixel_);
  for (int32_t Y = R.Top; Y < R.Bottom; ++Y) {
    uint8_t* Row = DIB.PixelPtr(R.Left, Y);
    const size_t At = Offset(R.Left, Y);
    if (CompareBeneath && !dibkernels::SameBytes(Row, Beneath_.data() + At, Bytes)) {
      // The rows already written matched their kept beneath: give it back.
      for (int32_t Back = R.Top; Back < Y; ++Back)
        std::memcpy(DIB.PixelPtr(R.Left, Back), Beneath_.data() + Offset(R.Left, Back), Bytes);
      return false;
    }
    std::memcpy(Row, Result_.data() + At, Bytes);
  }
  return true;
}

bool TQuickFaceCache::PaintAndKeep(TPaintNode& Control, TDIB& DIB, const TRect& R, TComposeStats* Stats) {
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
  if (Generation != Generation_ || !DIB.GetBits()) return false;
  for (int32_t Y = R.Top; Y < R.Bottom; ++Y) std::memcpy(Result_.data() + Offset(R.Left, Y), DIB.PixelPtr(R.Left, Y), Bytes);
  Kept_.Unite(R);
  return true;
}

TContentStamp TQuickFaceCache::Compose(TPaintNode& Control, TDIB& DIB, const TQuickRegion& Clip, TComposeStats* Stats,
                                       const TBeneathStamp& Beneath) {
  const bool Keepable = DIB.GetBits() != nullptr && Prepare(Control, DIB.BytesPerPixel());
  const bool Stamped = Keepable && Beneath.Known();
  if (Stamped && !(Beneath == StampedBeneath_)) {
    // What was verified under another beneath says nothing about this one.
    Stamped_ = TQuickRegion();
    StampedBeneath_ = Beneath;
  }
  const TRect Opaque = Control.RectOpacity();
  bool AllKept = Keepable, Wrote = false;
  for (const TRect& Piece : Clip.Rects()) {
    DIB.SetClipRect(Piece, 1);
    const TRect R = DIB.ClipRect();
    if (R.IsEmpty()) continue;
    if (!Keepable || !Inside(R, Area_)) {
      if (Stats) {
        Stats->FacePixels += int64_t{R.Width()} * R.Height();
        ++Stats->FaceCalls;
      }
      Control.PaintFace(DIB, false);
      AllKept = false;
      continue;
    }
    // Beneath the same stamp, or where the control is opaque (its face hides what lies beneath),
    // nothing needs comparing. Anything else that differs paints the whole piece again: the
    // rasteriser's edge pixels at a clip's border are not always those of a paint without it.
    const bool Known = Stamped && Covers(Stamped_, R);
    if (Covers(Kept_, R) && CopyKeptRows(DIB, R, !Known && !Inside(R, Opaque))) {
      if (Stats) {
        Stats->CachedPixels += int64_t{R.Width()} * R.Height();
        if (Known) Stats->StampedPixels += int64_t{R.Width()} * R.Height();
      }
      if (Stamped) Stamped_.Unite(R);
      continue;
    }
    Wrote = true;
    if (!PaintAndKeep(Control, DIB, R, Stats)) {
      AllKept = false;
      continue;
    }
    if (Stamped)
      Stamped_.Unite(R);
    else
      Stamped_.Subtract(R);
  }
  if (Wrote) ResultStamp_ = NewContentStamp();
  return AllKept ? ResultStamp_ : 0;
}

void DropFaceCache(TPaintNode& Control) {
  if (TQuickFaceCache* Cache = Control.FaceCache()) Cache->Drop();
}
