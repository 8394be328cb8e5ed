// The kept face of a windowless control that opted in with poFaceCache: the pixels its face was
// composed over and the composed result, per pixel of its outside rectangle, so that a composition
// over unchanged pixels copies the result instead of painting the face again.
//
// Only a face whose every pixel depends on nothing but the control's own state and the pixel
// beneath it (at the same place) may opt in: vector art, text and meters drawn over what lies
// under them. A face that reads its neighbours (glass, blur) may not. A kept pixel is reused when
// the control was not invalidated since it was kept (every invalidation drops the whole cache),
// the control's size, outside rectangle and the bitmap's depth are those it was kept at, and the
// pixels beneath are those it was kept over. Which pixels are kept is tracked as a region: a
// clipped paint keeps only what it painted and never stands in for the rest. The control owns its
// cache; the pixels are bounded by twice its outside rectangle.
//
// Knowing the pixels beneath without reading them: content stamps. A stamp names one picture
// and is taken from a process-wide counter that only grows (64 bits never wrap), so no two
// pictures ever share one; 0 means unknown. A known stamp of a layer's rectangle says: every pixel
// of that rectangle, as the layer left it, is the pixel of the picture the stamp names. The root
// composition (TComposeStamps) records, for every rectangle painted, the stamp of what that layer
// left there:
//  - the list owner's own paint: the owner promises nothing, so its pixels are compared with the
//    copy the list keeps of its last paint (a row of one colour with that colour alone) and the
//    stamp names that copy; a change of colour, a wallpaper or another bitmap is seen. When a
//    stamped layer paints over all of it at once (the background gradient), the owner is not
//    compared but left unknown, and that layer compares what lies beneath it instead;
//  - a kept face: the stamp of its kept result, for each rectangle composed, when every piece
//    came from it or went into it;
//  - a layer that reports its own stamp (PaintsStampedLayer: the gradient's kept shading,
//    TGradientShadeCache, whether it was copied under a known stamp or after a compare);
//  - everything else (a control without a cache, a nested window's list, a translucent item, a
//    face painted without keeping) is unknown.
// A rectangle with a known stamp hides every rectangle painted before that lies inside it: those
// are dropped from the record. What lies beneath a rectangle (TBeneathStamp) is the stamp of the
// list's build (every build takes a new one, so geometry, z-order, visibility and culling are
// fixed by it) followed by the stamps of the recorded rectangles that touch it, in paint order;
// one unknown stamp makes it unknown. Within a list build every pixel of a layer's clip outside
// its own opaque rectangle is painted, in every composition, by the same layers in the same
// order, and each leaves the picture its stamp names, so two equal beneath stamps mean equal
// pixels beneath there. A kept face or shading reuses its pixels without reading what lies beneath
// exactly when the beneath stamp equals the one it was kept or last compared under, and only
// within the pixels kept or compared under it; a face then writes only where its kept result
// differs from its kept beneath, and all of its opaque rectangle (nothing beneath paints there).
// An unknown stamp, or any other one, falls back to comparing the pixels. The bitmap itself need
// not be left alone between paints: every pixel a layer's clip can see is painted again and
// either compared or named by a stamp in each composition. Layers may draw only within the clip
// rectangle they are given, and an opaque control must cover every pixel of its opaque rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "Classes.h"
#include "ContentStamp.h"
#include "QuickRegion.h"

class TDIB;
class TPaintNode;
struct TComposeStats;

// Outside rectangles larger than this many pixels are painted without keeping.
inline constexpr int64_t FaceCacheMaxPixels = int64_t{1} << 22;

// ---- content stamps ----------------------------------------------------------------------------

// The stamps of one root composition, in its drawing coordinates.
class TComposeStamps {
 public:
  explicit TComposeStamps(TContentStamp ListBuild) : ListBuild_(ListBuild) {}
  TBeneathStamp Beneath(const vcl::TRect& R) const;
  void Painted(const vcl::TRect& R, TContentStamp Stamp);

 private:
  struct TPiece {
    vcl::TRect R;
    TContentStamp Stamp;
  };
  TContentStamp ListBuild_;
  std::vector<TPiece> Pieces_;
};

// The list owner's own paint, kept so that a composition can stamp it (see above). A row whose
// kept pixels are all one colour is held as that colour alone, so a plain fill is compared in one
// read of the bitmap and its pixels are never copied.
class TOwnerPaintKeep {
 public:
  // Compares what the owner just painted into Pieces (drawing coordinates) with the kept copy and
  // returns the stamp of the copy; when anything differs the copy is taken afresh from this paint
  // under a new stamp. 0 when it cannot be kept (another depth, too large).
  TContentStamp Verify(TDIB& DIB, const std::vector<vcl::TRect>& Pieces, const vcl::TRect& Area);
  void Clear();

 private:
  bool SameRows(TDIB& DIB, const vcl::TRect& R) const;
  void TakeRows(TDIB& DIB, const vcl::TRect& R);
  uint8_t* KeptRow(int32_t Y) { return Pixels_.data() + size_t(Y - Area_.Top) * size_t(Area_.Width()) * 4; }
  const uint8_t* KeptRow(int32_t Y) const {
    return Pixels_.data() + size_t(Y - Area_.Top) * size_t(Area_.Width()) * 4;
  }
  vcl::TRect Area_;
  std::vector<uint8_t> Pixels_;  // rows of Area_, 32-bit, allocated once a row holds two colours
  std::vector<int64_t> Fill_;    // per row of Area_: its one colour, -1 mixed (in Pixels_), -2 none
  TContentStamp Stamp_ = 0;
};

// ---- the kept face -----------------------------------------------------------------------------

class TQuickFaceCache {
 public:
  // Paints Control's face into DIB within Clip (Control's coordinates; DIB's drawing origin is its
  // top left), copying kept pixels where they are valid and painting and keeping the rest.
  // Beneath: what lies beneath Clip. Returns the stamp of what it drew (0: unknown).
  TContentStamp Compose(TPaintNode& Control, TDIB& DIB, const TQuickRegion& Clip, TComposeStats* Stats,
                        const TBeneathStamp& Beneath = {});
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
  // Copies the kept rows of R when the pixels beneath match (always without CompareBeneath);
  // false, with the bitmap as it was, when they do not.
  bool CopyKeptRows(TDIB& DIB, const vcl::TRect& R, bool CompareBeneath) const;
  // Copies, in each row of R, the kept result where it differs from the kept beneath and where
  // the control is opaque (for a beneath known to be the kept one elsewhere).
  void CopyChangedRows(TDIB& DIB, const vcl::TRect& R, const vcl::TRect& Opaque) const;
  // Finds, for the rows of R, where the kept result differs from the kept beneath.
  void FindChanges(const vcl::TRect& R);
  // False when the face invalidated itself while painting (nothing kept).
  bool PaintAndKeep(TPaintNode& Control, TDIB& DIB, const vcl::TRect& R, TComposeStats* Stats);
  size_t Offset(int32_t X, int32_t Y) const;

  vcl::TRect Area_;  // the outside rectangle the buffers hold
  int32_t Width_ = 0, Height_ = 0, BytesPerPixel_ = 0;
  std::vector<uint8_t> Beneath_, Result_;  // rows of Area_, packed
  TQuickRegion Kept_;                      // the pixels of Area_ whose pair is valid
  uint32_t Generation_ = 0;                // counts drops, so a drop during a face's paint is seen
  TBeneathStamp StampedBeneath_;           // what lay beneath Stamped_ when it was kept or verified
  TQuickRegion Stamped_;                   // kept pixels whose beneath StampedBeneath_ names
  TContentStamp ResultStamp_ = 0;          // names Result_; a new one whenever it is written
  struct TSpan {
    int32_t Left, Right;  // columns of Area_, from its left
  };
  std::vector<TSpan> Changed_;  // per row of Area_: where Result_ differs from Beneath_
};

// Drops the kept face of Control, when it keeps one.
void DropFaceCache(TPaintNode& Control);
