// The kept face of a windowless control that opted in with poFaceCache: the pixels its face was
// composed over and the composed result, per pixel of its outside rectangle, so that a composition
// over unchanged pixels copies the result instead of painting the face again.
//
// Only a face whose every pixel depends on nothing but the control's own state and the pixel
// beneath it (at the same place) may opt in: vector art, text and meters drawn over what lies
// under them. A face that reads its neighbours (glass, blur) may not. A kept pixel is reused when
// the control was not invalidated since it was kept (every invalidation drops the whole cache),
// the control's size, outside rectangle and the bitmap's depth are those it was kept at, and the
// pixel beneath equals the kept one (not compared where the control is opaque). Which pixels are
// kept is tracked as a region: a clipped paint keeps only what it painted and never stands in for
// the rest. The control owns its cache; the pixels are bounded by twice its outside rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "Classes.h"
#include "QuickRegion.h"

class TDIB;
class TPaintNode;
struct TComposeStats;

// Outside rectangles larger than this many pixels are painted without keeping.
inline constexpr int64_t FaceCacheMaxPixels = int64_t{1} << 22;

class TQuickFaceCache {
 public:
  // Paints Control's face into DIB within Clip (Control's coordinates; DIB's drawing origin is its
  // top left), copying kept pixels where they are valid and painting and keeping the rest.
  void Compose(TPaintNode& Control, TDIB& DIB, const TQuickRegion& Clip, TComposeStats* Stats);
  // Forgets every kept pixel (the face changed); the buffers stay for the next keep.
  void Drop();
  // Frees the buffers too.
  void Clear();
  const TQuickRegion& KeptArea() const { return Kept_; }
  size_t KeptBytes() const { return Beneath_.capacity() + Result_.capacity(); }

 private:
  // Sets the cache up for the control's current geometry and the bitmap's depth; false when the
  // face cannot be kept at all (then it is painted as it is).
  bool Prepare(const TPaintNode& Control, int32_t BytesPerPixel);
  // Copies kept rows of R while the pixels beneath match; returns the first row that did not.
  int32_t CopyKeptRows(TDIB& DIB, const vcl::TRect& R, bool CompareBeneath) const;
  void PaintAndKeep(TPaintNode& Control, TDIB& DIB, const vcl::TRect& R, TComposeStats* Stats);
  size_t Offset(int32_t X, int32_t Y) const;

  vcl::TRect Area_;  // the outside rectangle the buffers hold
  int32_t Width_ = 0, Height_ = 0, BytesPerPixel_ = 0;
  std::vector<uint8_t> Beneath_, Result_;  // rows of Area_, packed
  TQuickRegion Kept_;                      // the pixels of Area_ whose pair is valid
  uint32_t Generation_ = 0;                // counts drops, so a drop during a face's paint is seen
};

// Drops the kept face of Control, when it keeps one.
void DropFaceCache(TPaintNode& Control);
