// A tree of fake controls for the paint model's tests and benchmark: each paints its outside
// rectangle in one colour (opaque, or at FaceAlpha over what lies below), and the reference
// painter draws the same tree bottom to top without any list or culling.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "DIBmp.h"
#include "QuickPaintList.h"

class TFakeControl : public TPaintNode {
 public:
  TFakeControl(TFakeControl* Parent, bool Windowed, const vcl::TRect& Bounds, uint32_t Color)
      : Parent(Parent), Windowed(Windowed), Bounds(Bounds), Outside{0, 0, Bounds.Width(), Bounds.Height()},
        Color(Color), Options(Windowed ? poSolid : poSolid | poTouchTarget) {}

  TFakeControl* Parent;
  bool Windowed;
  vcl::TRect Bounds;   // parent client coordinates
  vcl::TRect Outside;  // own coordinates
  uint32_t Color;      // $AARRGGBB
  uint32_t Options;
  int32_t Alpha = 256;       // PaintAlpha
  int32_t FaceAlpha = 256;   // below 256: a transparent face blended over what lies below
  bool Visible = true, Destroying = false, HandleAllocated = true, Quick = true;
  std::vector<TFakeControl*> WindowedChildren, GraphicChildren;  // bottom first
  std::unique_ptr<TQuickPaintList> List;
  std::function<void(TFakeControl&)> OnPaint;  // runs inside PaintFace, before drawing
  int32_t FaceCalls = 0, OverlayCalls = 0;
  std::vector<const TFakeControl*>* PaintLog = nullptr;
  TQuickRegion* TouchedPixels = nullptr;  // pixels of the bitmap the faces were given
  TQuickRegion InvalidatedArea;

  bool Opaque() const { return FaceAlpha >= 256 && !(Options & poTransparent); }
  TPaintNode* PaintParent() const override { return Parent; }
  bool PaintDestroying() const override { return Destroying; }
  bool PaintVisible() const override { return Visible; }
  bool PaintWindowed() const override { return Windowed; }
  bool PaintHandleAllocated() const override { return HandleAllocated; }
  bool PaintQuick() const override { return Quick; }
  uint32_t PaintOptionsWord() const override { return Options; }
  int32_t PaintAlphaValue() const override { return Alpha; }
  vcl::TRect PaintBoundsRect() const override { return Bounds; }
  vcl::TRect RectOutside() const override { return Outside; }
  vcl::TRect RectOpacity() const override {
    return Opaque() && Alpha >= 256 ? vcl::TRect{0, 0, Bounds.Width(), Bounds.Height()} : vcl::TRect{};
  }
  int32_t WindowedChildCount() const override { return static_cast<int32_t>(WindowedChildren.size()); }
  TPaintNode* WindowedChild(int32_t I) const override { return WindowedChildren[I]; }
  int32_t GraphicChildCount() const override { return static_cast<int32_t>(GraphicChildren.size()); }
  TPaintNode* GraphicChild(int32_t I) const override { return GraphicChildren[I]; }
  TQuickPaintList* OwnPaintList() override {
    if (!Windowed || !Quick) return nullptr;
    if (!List) List = std::make_unique<TQuickPaintList>();
    return List.get();
  }
  void PaintFace(TDIB& DIB, bool OverlayPass) override;
  void InvalidateWindowArea(const TQuickRegion& Area) override {
    for (const vcl::TRect& R : Area.Rects()) InvalidatedArea.Unite(R);
  }
};

// Owns the controls; the first one added is the root.
class TFakeTree {
 public:
  TFakeControl& Add(TFakeControl* Parent, bool Windowed, const vcl::TRect& Bounds, uint32_t Color);
  // Takes Control out of its parent and frees it, telling the paint lists first.
  void Free(TFakeControl& Control);
  TFakeControl& Root() { return *Controls_.front(); }

 private:
  std::vector<std::unique_ptr<TFakeControl>> Controls_;
};

// The panel of the benchmark: 454 x 296, a paint host with twelve overlapping controls, three of
// them transparent and two blended; Named[i] is the i-th control added after the root.
struct TPanelScene {
  TFakeTree Tree;
  std::vector<TFakeControl*> Named;
  TPanelScene();
};

// Paints Node's subtree bottom to top into DIB (drawing coordinates: Node's), clipped to Clip,
// with no list and no culling.
void PaintReference(TFakeControl& Node, TDIB& DIB, const vcl::TRect& Clip);
