// The paint model of the control toolkit: a window marked as paint host composes its whole subtree
// (its face, its windowless children, its non-host windowed descendants) into one 32-bit bitmap and
// copies that to the screen once. TQuickPaintList records, per window, which control paints where:
// built on demand with occlusion culling (an opaque control hides what lies under it), kept until
// geometry, z-order, visibility or opacity change, and used both for painting and for turning an
// invalidated rectangle into exactly the visible part of a control.
//
// The list reaches its controls through TPaintNode, which the control base classes implement (and
// tests implement with trees of fake controls). Coordinates: a list and its items are in the client
// coordinates of the list's owner; a control paints in its own coordinates (0, 0 its top left).
// PaintAlpha: 256 and above opaque, 1..255 blended with weight PaintAlpha / 256, 0 and below not
// painted. Interface thread only; nothing locks. Items borrow their controls: a control that goes
// away calls ForgetPaintNode so that no list keeps its address.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Classes.h"
#include "QuickFaceCache.h"
#include "QuickRegion.h"

class TDIB;

// ---- PaintOptions ------------------------------------------------------------------------------

enum : uint32_t {
  poBuffered = 0x0001,          // paint through a bitmap
  poRegionPaint = 0x0002,       // Paint once per rectangle of the clip region
  poKeepCanvasHandle = 0x0004,  // draw into the canvas's DIB only, no device context
  poTransparent = 0x0008,       // the parent paints the background first (outside a paint host)
  poPaintHost = 0x0010,         // windowed: composes its subtree through its paint list
  poNoSelfPaint = 0x0020,       // contributes no item of its own
  poOverlayPass = 0x0040,       // the owner gets a second item above all its children
  poEraseBackground = 0x0080,   // windowed: the platform erases the background
  poDesignHitLower = 0x0100,    // design mode: only the lower three quarters take the mouse
  poSolid = 0x0200,             // hit by the mouse; without it hits pass through
  poTouchTarget = 0x0400,       // candidate for touch hit testing (with poSolid)
  poPreciseHitTest = 0x0800,    // hit testing by shape
  poNoScroll = 0x1000,          // stays put when the parent scrolls its children
  poHotMargins = 0x2000,        // the hot rectangle includes the margins
  poFaceCache = 0x4000,         // windowless: the composed face is kept and reused (QuickFaceCache.h)
};

// Item kinds: bit 1 windowed child (painted through its own list), bit 2 the list owner itself,
// bit 4 overlay pass, bit 8 casts no occlusion.
enum : int32_t { pkGraphicChild = 0, pkWindowedChild = 1, pkOwner = 2, pkOwnerOverlay = 14 };

class TQuickPaintList;
class TQuickFaceCache;

// What the paint model needs of a control.
class TPaintNode {
 public:
  virtual ~TPaintNode() = default;
  virtual TPaintNode* PaintParent() const = 0;
  virtual bool PaintDestroying() const = 0;
  // The window paints into a copy (csPaintCopy), not on the screen: the list is not consulted.
  virtual bool PaintingCopy() const { return false; }
  virtual bool PaintVisible() const = 0;
  virtual bool PaintWindowed() const = 0;
  virtual bool PaintHandleAllocated() const = 0;  // windowed: its window exists
  // The control carries a quick canvas (PaintOptions, a paint list for windowed ones).
  virtual bool PaintQuick() const = 0;
  virtual uint32_t PaintOptionsWord() const = 0;
  virtual int32_t PaintAlphaValue() const = 0;
  virtual vcl::TRect PaintBoundsRect() const = 0;  // in the parent's client coordinates
  virtual vcl::TRect RectOutside() const = 0;      // own coordinates; may reach beyond the bounds
  virtual vcl::TRect RectOpacity() const = 0;      // own coordinates; what it covers completely
  // The region bounding all painting of a paint host; by default its outside rectangle.
  virtual TQuickRegion BaseClipRegion() const { return TQuickRegion(RectOutside()); }
  // Children in z-order, bottom first; windowed ones lie above all windowless ones.
  virtual int32_t WindowedChildCount() const = 0;
  virtual TPaintNode* WindowedChild(int32_t Index) const = 0;
  virtual int32_t GraphicChildCount() const = 0;
  virtual TPaintNode* GraphicChild(int32_t Index) const = 0;
  // Windowed quick controls: their list, created on first use; null for all others.
  virtual TQuickPaintList* OwnPaintList() = 0;
  // Draws the face into DIB, whose drawing origin is the control's top left and whose clip
  // rectangle bounds what may change. OverlayPass: the owner's second item above its children.
  virtual void PaintFace(TDIB& DIB, bool OverlayPass) = 0;
  // The kept face of a windowless control with poFaceCache; null for every other.
  virtual TQuickFaceCache* FaceCache() { return nullptr; }
  // The face is one layer that stamps what it draws through CurrentLayerStamp (QuickFaceCache.h)
  // and draws nothing else; false for every other.
  virtual bool PaintsStampedLayer() const { return false; }
  // Paint roots: the area (root client coordinates) to invalidate in the root window, without
  // its child windows.
  virtual void InvalidateWindowArea(const TQuickRegion& Area) = 0;
};

struct TQuickPaintItem {
  TPaintNode* Control = nullptr;  // borrowed; null once forgotten
  int32_t OffsetX = 0, OffsetY = 0;  // origin of Control in the owner's client coordinates
  vcl::TRect Bounds;                 // bounding box of the visible part
  std::unique_ptr<TQuickRegion> Region;  // the visible part when it is not a plain rectangle
  int32_t Kind = pkGraphicChild;
};

class TQuickPaintList {
 public:
  int16_t Valid = 0;      // 1 after a build; 0 marks the list stale
  int16_t LockCount = 0;  // above 0: neither rebuilt nor used by invalidation
  std::unique_ptr<TQuickRegion> BaseClipRgn;  // a paint host's clip, when not its plain rectangle
  TContentStamp BuildStamp = 0;               // a new one for every build
  TOwnerPaintKeep OwnerPaint;                 // the owner's last paint, in a root composition

  int32_t Count() const { return Count_; }
  const TQuickPaintItem& Item(int32_t Index) const { return Items_[Index]; }
  // Items are kept in their slots for the next build; regions and the base clip are freed.
  void Clear();
  TQuickPaintItem& Add();
  const TQuickPaintItem* Find(const TPaintNode* Control) const;
  // Drops every borrowed reference to Control and marks the list stale.
  void Forget(const TPaintNode* Control);

 private:
  std::vector<TQuickPaintItem> Items_;
  int32_t Count_ = 0;
};

// Holds LockCount of a list for a scope (no list: nothing).
class TPaintListLock {
 public:
  explicit TPaintListLock(TQuickPaintList* List);
  ~TPaintListLock();
  TPaintListLock(const TPaintListLock&) = delete;
  TPaintListLock& operator=(const TPaintListLock&) = delete;

 private:
  TQuickPaintList* List_;
};

// ---- operations --------------------------------------------------------------------------------

// The first windowed quick ancestor-or-self with poPaintHost, adding each step's Left and Top to
// Offset on the way; without one, Control itself (Offset unchanged).
TPaintNode* FindPaintRoot(TPaintNode* Control, int32_t& OffsetX, int32_t& OffsetY);
// Marks the list of Window's paint root stale.
void InvalidatePaintList(TPaintNode* Window);
// Builds Window's list (and those of its non-host windowed descendants) afresh. A locked list is
// left as it is: a walk holding it keeps the items it walks.
void RebuildPaintList(TPaintNode& Window);
// One build step, for the nested lists: Remaining (owner coordinates) is what is still visible
// and is cut by every opaque item added; BaseClip (may be null) is the paint host's clip.
void BuildPaintList(TPaintNode& Owner, TQuickRegion* BaseClip, TQuickRegion& Remaining,
                    const vcl::TRect& Rect);

// What invalidating R (Parent coordinates) of Control repaints, in Parent coordinates: R cut to
// Control's visible part when Parent's list knows it (a stale list is rebuilt first), nothing when
// the list leaves Control out, and R itself when no list can be used (none, or locked).
TQuickRegion QuickInvalidArea(TPaintNode& Parent, TPaintNode& Control, const vcl::TRect& R);
// Invalidates R (Parent coordinates) of Control in the window of its paint root; drops its kept face.
void InvalidateQuickRect(TPaintNode& Parent, TPaintNode& Control, const vcl::TRect& R);

// What a composition did, for tests and benchmarks.
struct TComposeStats {
  int64_t FacePixels = 0;  // pixels handed to PaintFace (sum of the clip rectangles)
  int32_t FaceCalls = 0;
  int32_t Blends = 0;      // items composed through a scratch bitmap
  int64_t CachedPixels = 0;  // pixels copied from kept faces instead of painted
  int64_t StampedPixels = 0;  // of those, pixels whose beneath was known by its stamp, not read
};
// Composes Window's list into DIB, whose drawing coordinates are Window's client coordinates; only
// Update is touched. The list is rebuilt first when stale and locked while it is walked. Each item
// paints once per rectangle of its visible part within Update, so covered parts are never drawn.
// The layers are stamped as they paint (QuickFaceCache.h), so kept faces over unchanged layers
// are copied without reading what lies beneath them.
void ComposePaintList(TPaintNode& Window, TDIB& DIB, const TQuickRegion& Update,
                      TComposeStats* Stats = nullptr);
// Paints the composition of Control's paint root into DIB so that Control's origin lands at
// (X, Y) of DIB's drawing coordinates.
void PaintControlTo(TPaintNode& Control, TDIB& DIB, int32_t X, int32_t Y, TComposeStats* Stats = nullptr);

// Blends Source over Target in R (drawing coordinates of both, cut to Target's clip): each byte
// becomes Target + ((Source - Target) * Weight) >> 8; Weight 1..256. 32-bit bitmaps.
void BlendPaintAlpha(TDIB& Target, TDIB& Source, const vcl::TRect& R, int32_t Weight);

// Whether a change of PaintAlpha changes what a control hides (it crosses 256 or 0).
bool PaintAlphaChangesOcclusion(int32_t OldAlpha, int32_t NewAlpha);

// Removes Control from the lists of its parents up to its paint root and drops its kept face (call
// when it goes away).
void ForgetPaintNode(TPaintNode& Control);
