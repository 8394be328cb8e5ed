// TQuickRegion: a set of pixels as disjoint rectangles, the portable form of the regions the paint
// list keeps (visible parts of items, the base clip of a paint host, update areas). Rectangles are
// half-open (Right and Bottom excluded), in whatever coordinates the owner uses; an empty region
// holds no rectangle. The Win32 half turns a region into a platform region where a device context
// needs one. Plain value type, no shared state.
#pragma once

#include <cstdint>
#include <vector>

#include "Classes.h"

class TQuickRegion {
 public:
  TQuickRegion() = default;
  explicit TQuickRegion(const vcl::TRect& R);

  bool IsEmpty() const { return Rects_.empty(); }
  const std::vector<vcl::TRect>& Rects() const { return Rects_; }
  vcl::TRect BoundingBox() const;
  int64_t Area() const;
  // True when the pixels form one rectangle (however many pieces hold them).
  bool IsRectangle() const;
  bool EqualsRect(const vcl::TRect& R) const;
  bool Touches(const vcl::TRect& R) const;

  void Offset(int32_t DX, int32_t DY);
  void Intersect(const vcl::TRect& R);
  void Intersect(const TQuickRegion& Other);
  void Subtract(const vcl::TRect& R);
  void Subtract(const TQuickRegion& Other);
  void Unite(const vcl::TRect& R);
  TQuickRegion Intersected(const vcl::TRect& R) const;

 private:
  std::vector<vcl::TRect> Rects_;
};
