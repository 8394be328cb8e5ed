/*
 * Saves repainting by keeping a control's painted face together with the pixels that lay beneath
 * it, and by giving pictures stamps, so that equal stamps replace a pixel comparison. Compose
 * takes the clip piece by piece: with a verified stamp it writes only what the face changes or
 * hides, otherwise it compares and copies, and where that fails it paints and keeps the result.
 * TComposeStamps collects the stamps of what was painted and answers what lies beneath a
 * rectangle. TOwnerPaintKeep finds a stamp for pixels painted elsewhere by comparing them with its
 * last copy.
 */
#include "QuickFaceCache.h"

#include <algorithm>
#include <cstring>

#include "DIBmp.h"
#include "DIBmpKernels.h"
#include "PixelRows.h"
#include "QuickPaintList.h"

using vcl::TRect;

namespace {

// Equal areas mean no pixel of R is missing, even when several rectangles of the region share it.
// The product is taken in 64 bits so it can't overflow.
bool Covers(const TQuickRegion& Region, const TRect& R) {
  return Region.Intersected(R).Area() == int64_t{R.Width()} * R.Height();
}

bool Inside(const TRect& Inner, const TRect& Outer) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}

// Edges are half open: rectangles that only share a border, one ending at 10 and the other
// starting at 10, do not touch.
bool Touch(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}


}  // namespace

// ---- content stamps ----------------------------------------------------------------------------

TBeneathStamp TComposeStamps::Beneath(const TRect& R) const {
  // The answer is the list build followed by the stamps of the overlapping pieces in paint order,
  // so the same pieces in another order compare as different.
  TBeneathStamp B;
  if (ListBuild_ == 0) return B;
  B.Layers.push_back(ListBuild_);
  for (const TPiece& P : Pieces_) {
    if (!Touch(P.R, R)) continue;
    // One piece of unknown content makes everything over it unknown, whatever the other layers
    // are.
    if (P.Stamp == 0) return {};
    B.Layers.push_back(P.Stamp);
  }
  return B;
}

// Stamp 0 records unknown content. Such a piece removes nothing and stays until a known picture
// covers it completely.
void TComposeStamps::Painted(const TRect& R, TContentStamp Stamp) {
  if (R.IsEmpty()) return;
  // A known picture over all of a rectangle painted before leaves nothing of it to see.
  if (Stamp != 0) std::erase_if(Pieces_, [&](const TPiece& P) { return Inside(P.R, R); });
  Pieces_.push_back({R, Stamp});
}

// ---- the owner's kept paint --------------------------------------------------------------------

void TOwnerPaintKeep::Clear() {
  Area_ = TRect{};
  // Swapping with an empty vector gives the memory back, which clear would not do.
  std::vector<uint8_t>().swap(Pixels_);
  std::vector<int64_t>().swap(Fill_);
  Stamp_ = 0;
}

namespace {

// States of a row next to its colour. Colours take the values 0 to 0xFFFFFFFF in 64 bits, so
// negative numbers can't be mistaken for one.
constexpr int64_t Unwritten = -2, Mixed = -1;

}  // namespace

// A row of one colour is checked against that value, a mixed row against its kept bytes, and an
// unwritten row never matches.
bool TOwnerPaintKeep::SameRows(TDIB& DIB, const TRect& R) const {
  const size_t Bytes = size_t(R.Width()) * 4;
  for (int32_t Y = R.Top; Y < R.Bottom; ++Y) {
    const uint8_t* Pixels = DIB.PixelPtr(R.Left, Y);
    const int64_t One = Fill_[size_t(Y - Area_.Top)];
    const bool Same = One >= 0 ? pixelrows::AllPixels(Pixels, static_cast<uint32_t>(One), size_t(R.Width()))
                               : One == Mixed && dibkernels::SameBytes(Pixels, KeptRow(Y) + size_t(R.Left - Area_.Left) * 4, Bytes);
    if (!Same) return false;
  }
  return true;
}

// Rows of a single colour cost one number each; the pixel buffer is allocated only when the first
// row needs it.
void TOwnerPaintKeep::TakeRows(TDIB& DIB, const TRect& R) {
  const size_t Bytes = size_t(R.Width()) * 4;
  for (int32_t Y = R.Top; Y < R.Bottom; ++Y) {
    const uint8_t* Pixels = DIB.PixelPtr(R.Left, Y);
    int64_t& One = Fill_[size_t(Y - Area_.Top)];
    uint32_t First;
    std::memcpy(&First, Pixels, 4);
    const bool Uniform = pixelrows::AllPixels(Pixels, First, size_t(R.Width()));
    if (One == Unwritten && Uniform) {
      One = First;
      continue;
    }
    // Another piece of the same row in the same colour adds nothing.
    if (One >= 0 && Uniform && First == One) continue;
    if (Pixels_.empty()) Pixels_.assign(size_t(Area_.Width()) * size_t(Area_.Height()) * 4, 0);
    if (One >= 0) {
      // The row held one colour so far: write it out before the row holds more than one.
      const uint32_t Value = static_cast<uint32_t>(One);
      uint8_t* Row = KeptRow(Y);
      // The whole width is filled, not just the piece. In a row of 8 with one colour so far, a
      // mixed piece at columns 4 to 7 then overwrites those four and leaves 0 to 3 right.
      for (int32_t X = 0; X < Area_.Width(); ++X) std::memcpy(Row + size_t(X) * 4, &Value, 4);
    }
    std::memcpy(KeptRow(Y) + size_t(R.Left - Area_.Left) * 4, Pixels, Bytes);
    One = Mixed;
  }
}

// Returns the old stamp when all pieces match the copy, a new one when something differs, and 0
// when the paint can't be kept.
TContentStamp TOwnerPaintKeep::Verify(TDIB& DIB, const std::vector<TRect>& Pieces, const TRect& Area) {
  const int64_t Pixels = int64_t{Area.Width()} * Area.Height();
  // Rows are compared as 32 bit pixels, so other formats are refused, as are areas above the
  // limit.
  if (Area.IsEmpty() || Pixels > FaceCacheMaxPixels || DIB.BytesPerPixel() != 4 || !DIB.GetBits()) {
    Clear();
    return 0;
  }
  for (const TRect& R : Pieces)
    if (!Inside(R, Area)) {
      Clear();
      return 0;
    }
  // Rows and columns are stored relative to the area, so another area makes the old copy
  // meaningless.
  if (!(Area == Area_)) {
    Clear();
    Area_ = Area;
    Fill_.assign(size_t(Area.Height()), Unwritten);
  }
  // Stamp 0 means there is no copy yet, so the comparison is skipped and one is taken.
  bool Same = Stamp_ != 0;
  for (size_t I = 0; Same && I < Pieces.size(); ++I) Same = SameRows(DIB, Pieces[I]);
  if (Same) return Stamp_;
  // Something differs: the copy is made afresh from this paint, under a new stamp.
  std::fill(Fill_.begin(), Fill_.end(), Unwritten);
  for (const TRect& R : Pieces) TakeRows(DIB, R);
  Stamp_ = NewContentStamp();
  return Stamp_;
}

// ---- the kept face -----------------------------------------------------------------------------

void TQuickFaceCache::Drop() {
  Kept_ = TQuickRegion();
  Stamped_ = TQuickRegion();
  // The buffers stay allocated. The count lets PaintAndKeep notice a drop that happens inside its
  // own call to PaintFace.
  ++Generation_;
}

void TQuickFaceCache::Clear() {
  Drop();
  Area_ = TRect{};
  Width_ = Height_ = BytesPerPixel_ = 0;
  std::vector<uint8_t>().swap(Beneath_);
  std::vector<uint8_t>().swap(Result_);
  std::vector<TSpan>().swap(Changed_);
}

// Gets the buffers ready for the control's present size and pixel format; false means its face
// can't be kept. While nothing changed, the kept pixels stay valid.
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
  // Full spans claim that everything changed until FindChanges has measured the row.
  Changed_.assign(size_t(Outside.Height()), TSpan{0, Outside.Width()});
  Result_.assign(Size, 0);
  Beneath_.shrink_to_fit();
  Result_.shrink_to_fit();
  return true;
}

// With an area starting at (10, 5), 100 wide and 4 bytes per pixel, pixel (12, 7) lies at (2 * 100
// + 2) * 4 = 808.
size_t TQuickFaceCache::Offset(int32_t X, int32_t Y) const {
  return (size_t(Y - Area_.Top) * size_t(Area_.Width()) + size_t(X - Area_.Left)) * size_t(BytesPerPixel_);
}

void TQuickFaceCache::CopyChangedRows(TDIB& DIB, const TRect& R, const TRect& Opaque) const {
  for (int32_t Y = R.Top; Y < R.Bottom; ++Y) {
    const TSpan& S = Changed_[size_t(Y - Area_.Top)];
    int32_t Left = Area_.Left + S.Left, Right = Area_.Left + S.Right;
    // Nothing beneath paints under the opaque part: what lies there is not the kept beneath.
    if (Y >= Opaque.Top && Y < Opaque.Bottom && Opaque.Left < Opaque.Right) {
      // The span grows to take in the opaque columns: a change at 20 to 30 with opaque 25 to 60
      // copies 20 to 60, before R trims it.
      Left = Left < Right ? std::min(Left, Opaque.Left) : Opaque.Left;
      Right = std::max(Right, Opaque.Right);
    }
    Left = std::max(R.Left, Left);
    Right = std::min(R.Right, Right);
    if (Left < Right)
      pixelrows::CopyBytes(DIB.PixelPtr(Left, Y), Result_.data() + Offset(Left, Y), size_t(Right - Left) * size_t(BytesPerPixel_));
  }
}

// Measures the full width of the area, not just R, because a row has one span for all pieces kept
// in it. Differences at columns 2 and 5 give the span 2 to 6; equal rows give an empty one.
void TQuickFaceCache::FindChanges(const TRect& R) {
  const size_t Pixel = size_t(BytesPerPixel_);
  for (int32_t Y = R.Top; Y < R.Bottom; ++Y) {
    const uint8_t* A = Result_.data() + Offset(Area_.Left, Y);
    const uint8_t* B = Beneath_.data() + Offset(Area_.Left, Y);
    int32_t Left = 0, Right = Area_.Width();
    while (Left < Right && std::memcmp(A + size_t(Left) * Pixel, B + size_t(Left) * Pixel, Pixel) == 0) ++Left;
    while (Right > Left && std::memcmp(A + size_t(Right - 1) * Pixel, B + size_t(Right - 1) * Pixel, Pixel) == 0) --Right;
    Changed_[size_t(Y - Area_.Top)] = TSpan{Left, Right};
  }
}

bool TQuickFaceCache::CopyKeptRows(TDIB& DIB, const TRect& R, bool CompareBeneath) const {
  const size_t Bytes = size_t(R.Width()) * size_t(BytesPerPixel_);
  for (int32_t Y = R.Top; Y < R.Bottom; ++Y) {
    uint8_t* Row = DIB.PixelPtr(R.Left, Y);
    const size_t At = Offset(R.Left, Y);
    // Each row is compared before it is overwritten. After a mismatch the bitmap must show the
    // beneath again, because PaintAndKeep then reads it from there.
    if (CompareBeneath && !dibkernels::SameBytes(Row, Beneath_.data() + At, Bytes)) {
      // The rows already written matched their kept beneath: give it back.
      for (int32_t Back = R.Top; Back < Y; ++Back)
        pixelrows::CopyBytes(DIB.PixelPtr(R.Left, Back), Beneath_.data() + Offset(R.Left, Back), Bytes);
      return false;
    }
    pixelrows::CopyBytes(Row, Result_.data() + At, Bytes);
  }
  return true;
}

// The order matters: the beneath is saved before the face covers it, and the result is read back
// afterwards. On false the face is on the bitmap but R is not added to the kept region.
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
  FindChanges(R);
  return true;
}

// Returns the stamp of the face shown, or 0 when some piece was painted without being kept.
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
    // The clip is read back, so the work follows the clip in force instead of the piece asked for.
    const TRect R = DIB.ClipRect();
    if (R.IsEmpty()) continue;
    // A piece reaching beyond the area has no place in the buffers and is painted directly.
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
    // Both regions are needed: Kept_ says the result is stored, Stamped_ that the bitmap holds the
    // beneath it was made on.
    if (Known && Covers(Kept_, R)) {
      // The pixels beneath are those kept: only where the face changed them, or hides them, is
      // there anything to write.
      CopyChangedRows(DIB, R, Opaque);
      if (Stats) {
        Stats->CachedPixels += int64_t{R.Width()} * R.Height();
        Stats->StampedPixels += int64_t{R.Width()} * R.Height();
      }
      continue;
    }
    if (Covers(Kept_, R) && CopyKeptRows(DIB, R, !Inside(R, Opaque))) {
      if (Stats) Stats->CachedPixels += int64_t{R.Width()} * R.Height();
      // A fully opaque piece joins without its beneath having been compared, which is why
      // CopyChangedRows writes the opaque columns in any case.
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
  // Copies alone leave the stamp as it was; one newly painted piece is enough to change it.
  if (Wrote) ResultStamp_ = NewContentStamp();
  return AllKept ? ResultStamp_ : 0;
}

// Does nothing for a control without a cache. Where there is one, the next Compose paints and
// keeps the face again.
void DropFaceCache(TPaintNode& Control) {
  if (TQuickFaceCache* Cache = Control.FaceCache()) Cache->Drop();
}
