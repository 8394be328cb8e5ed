/*
 * Keeps a pixel set as a list of non-overlapping rectangles. Cutting operations build a new list
 * and swap it in, splitting a rectangle where the cut passes through it. Area, IsRectangle and
 * EqualsRect rely on the pieces being disjoint, so a change that adds a rectangle must first
 * remove the pixels it shares with the others. Pieces are not merged again.
 */
#include "QuickRegion.h"

#include <algorithm>
#include <utility>

using vcl::TRect;

namespace {

bool Overlap(const TRect& A, const TRect& B) {
  // Edges are half-open: a rectangle ending at 10 and one starting at 10 share no pixel.
  return !A.IsEmpty() && !B.IsEmpty() && A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

TRect Common(const TRect& A, const TRect& B) {
  // For rectangles that do not meet the result is inverted, so callers test Overlap first.
  return TRect{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
               std::min(A.Bottom, B.Bottom)};
}

// The parts of A outside Cut (which overlaps A): full-width bands above and below, then the
// pieces left and right of Cut within its rows.
void AppendDifference(const TRect& A, const TRect& Cut, std::vector<TRect>& Out) {
  // For A = (0, 0, 10, 10) and Cut = (3, 2, 6, 5) the pieces hold 20, 50, 9 and 12 pixels: 91,
  // which is 100 less the 9 cut out.
  const TRect Mid = Common(A, Cut);
  if (A.Top < Mid.Top) Out.push_back(TRect{A.Left, A.Top, A.Right, Mid.Top});
  if (Mid.Bottom < A.Bottom) Out.push_back(TRect{A.Left, Mid.Bottom, A.Right, A.Bottom});
  if (A.Left < Mid.Left) Out.push_back(TRect{A.Left, Mid.Top, Mid.Left, Mid.Bottom});
  if (Mid.Right < A.Right) Out.push_back(TRect{Mid.Right, Mid.Top, A.Right, Mid.Bottom});
}

}  // namespace

TQuickRegion::TQuickRegion(const TRect& R) {
  if (!R.IsEmpty()) Rects_.push_back(R);
}

TRect TQuickRegion::BoundingBox() const {
  if (Rects_.empty()) return TRect{};
  TRect Box = Rects_.front();
  for (const TRect& R : Rects_) {
    Box.Left = std::min(Box.Left, R.Left);
    Box.Top = std::min(Box.Top, R.Top);
    Box.Right = std::max(Box.Right, R.Right);
    Box.Bottom = std::max(Box.Bottom, R.Bottom);
  }
  return Box;
}

int64_t TQuickRegion::Area() const {
  int64_t Sum = 0;
  for (const TRect& R : Rects_) Sum += int64_t{R.Width()} * R.Height();
  return Sum;
}

bool TQuickRegion::IsRectangle() const {
  if (Rects_.empty()) return false;
  const TRect Box = BoundingBox();
  // Disjoint pieces fill their bounding box exactly when the areas agree: 4 by 5 beside 6 by 5
  // gives 50, the area of the 10 by 5 box.
  return Area() == int64_t{Box.Width()} * Box.Height();
}

bool TQuickRegion::EqualsRect(const TRect& R) const {
  return !R.IsEmpty() && IsRectangle() && BoundingBox() == R;
}

bool TQuickRegion::Touches(const TRect& R) const {
  return std::any_of(Rects_.begin(), Rects_.end(), [&](const TRect& A) { return Overlap(A, R); });
}

void TQuickRegion::Offset(int32_t DX, int32_t DY) {
  for (TRect& R : Rects_) R = vcl::OffsetRect(R, DX, DY);
}

void TQuickRegion::Intersect(const TRect& R) {
  std::vector<TRect> Kept;
  for (const TRect& A : Rects_)
    if (Overlap(A, R)) Kept.push_back(Common(A, R));
  Rects_ = std::move(Kept);
}

void TQuickRegion::Intersect(const TQuickRegion& Other) {
  // Pieces of two disjoint sets meet in disjoint pieces.
  std::vector<TRect> Kept;
  for (const TRect& A : Rects_)
    for (const TRect& B : Other.Rects_)
      if (Overlap(A, B)) Kept.push_back(Common(A, B));
  Rects_ = std::move(Kept);
}

void TQuickRegion::Subtract(const TRect& R) {
  if (R.IsEmpty() || !Touches(R)) return;
  std::vector<TRect> Kept;
  Kept.reserve(Rects_.size() + 4);
  for (const TRect& A : Rects_) {
    if (Overlap(A, R))
      AppendDifference(A, R, Kept);
    else
      Kept.push_back(A);
  }
  Rects_ = std::move(Kept);
}

void TQuickRegion::Subtract(const TQuickRegion& Other) {
  for (const TRect& R : Other.Rects_) Subtract(R);
}

void TQuickRegion::Unite(const TRect& R) {
  if (R.IsEmpty()) return;
  // Cutting R out first keeps pixels from being held twice.
  Subtract(R);
  Rects_.push_back(R);
}

TQuickRegion TQuickRegion::Intersected(const TRect& R) const {
  TQuickRegion Result = *this;
  Result.Intersect(R);
  return Result;
}
