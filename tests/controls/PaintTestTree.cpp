/*
 * Builds small trees of coloured rectangles and paints them by plain recursion, giving a picture
 * that other painting can be compared with. A tree owns its nodes, while parents and children
 * refer to each other by raw pointers. Painting walks down from a node, cuts each child's outside
 * rectangle to the clip and shifts the bitmap's origin, so that a face can draw in its own
 * coordinates. Children with an alpha below 256 take a detour through a scratch bitmap.
 */
#include "PaintTestTree.h"

#include <algorithm>

using vcl::TRect;

namespace {

TRect Cut(const TRect& A, const TRect& B) {
  TRect R;
  vcl::IntersectRect(R, A, B);
  return R;
}

// Draws Body into DIB within Box directly (Alpha >= 256), or through a scratch copy blended back.
template <class Fn>
void WithPaintAlpha(TDIB& DIB, const TRect& Box, int32_t Alpha, Fn&& Body) {
  if (Box.IsEmpty() || Alpha <= 0) return;
  if (Alpha >= 256) {
    Body(DIB);
    return;
  }
  // The scratch starts as a copy of what lies below, so transparent faces in Body blend over the
  // real background. The origin shift lets Body use the same coordinates as on DIB.
  TDIB* Scratch = AcquireTempDIB(Box.Width(), Box.Height(), true);
  DIB.CopyRect(Scratch, 0, 0, Box);
  Scratch->MoveOrigin(-Box.Left, -Box.Top, 1);
  Body(*Scratch);
  BlendPaintAlpha(DIB, *Scratch, Box, Alpha);
  ReleaseTempDIB(Scratch);
}

// Clip is in the caller's coordinates and moves against the origin: with DX, DY = 150, 60 the clip
// {150, 60, 300, 200} becomes {0, 0, 150, 140}.
void FaceInto(TFakeControl& Node, TDIB& DIB, const TRect& Clip, int32_t DX, int32_t DY, bool Overlay) {
  DIB.MoveOrigin(DX, DY, 1);
  DIB.SetClipRect(vcl::OffsetRect(Clip, -DX, -DY), 1);
  if (!DIB.ClipRect().IsEmpty()) Node.PaintFace(DIB, Overlay);
  DIB.ResetClip();
  DIB.MoveOrigin(-DX, -DY, 1);
}

}  // namespace

void TFakeControl::PaintFace(TDIB& DIB, bool OverlayPass) {
  ++FaceCalls;
  if (OverlayPass) ++OverlayCalls;
  if (PaintLog) PaintLog->push_back(this);
  if (TouchedPixels)
    TouchedPixels->Unite(vcl::OffsetRect(DIB.ClipRect(), DIB.OriginX(), DIB.OriginY()));
  // Runs before Color and FaceAlpha are read, so a handler that changes them affects this very
  // paint.
  if (OnPaint) OnPaint(*this);
  const uint32_t Shade = OverlayPass ? 0xFFFFFFFF : Color;
  DIB.FillRect(Outside, Shade, OverlayPass ? 64 : FaceAlpha);
}

TFakeControl& TFakeTree::Add(TFakeControl* Parent, bool Windowed, const TRect& Bounds, uint32_t Color) {
  // Each node has its own allocation, so references and child pointers stay valid when the vector
  // grows.
  Controls_.push_back(std::make_unique<TFakeControl>(Parent, Windowed, Bounds, Color));
  TFakeControl& Control = *Controls_.back();
  if (Parent) (Windowed ? Parent->WindowedChildren : Parent->GraphicChildren).push_back(&Control);
  return Control;
}

// Control needs a parent, so the root can't be freed this way. The last erase destroys it, and the
// reference is dead afterwards.
void TFakeTree::Free(TFakeControl& Control) {
  ForgetPaintNode(Control);
  auto& Siblings = Control.Windowed ? Control.Parent->WindowedChildren : Control.Parent->GraphicChildren;
  Siblings.erase(std::find(Siblings.begin(), Siblings.end(), &Control));
  Controls_.erase(std::find_if(Controls_.begin(), Controls_.end(),
                               [&](const auto& P) { return P.get() == &Control; }));
}

TPanelScene::TPanelScene() {
  TFakeControl& Panel = Tree.Add(nullptr, true, TRect{0, 0, 454, 296}, 0xFF404040);
  Panel.Options |= poPaintHost | poBuffered;
  auto Graphic = [&](TFakeControl& Parent, TRect R, uint32_t Color) -> TFakeControl& {
    TFakeControl& C = Tree.Add(&Parent, false, R, Color);
    Named.push_back(&C);
    return C;
  };
  auto Transparent = [](TFakeControl& C) {
    C.Options |= poTransparent;
    C.FaceAlpha = 128;
  };
  Graphic(Panel, {10, 10, 200, 120}, 0xFFC03020);                      // 0
  Graphic(Panel, {150, 60, 300, 200}, 0xFF20A040);                     // 1
  Transparent(Graphic(Panel, {40, 100, 180, 250}, 0xFF2040E0));        // 2
  Graphic(Panel, {260, 20, 420, 140}, 0xFFE0C020).Alpha = 128;         // 3: blended
  Transparent(Graphic(Panel, {300, 120, 440, 280}, 0xFFA020C0));       // 4
  // The bounds are 160 x 110, so the outside rectangle reaches 6 pixels beyond them on each side.
  Graphic(Panel, {100, 180, 260, 290}, 0xFF808080).Outside = {-6, -6, 166, 116};  // 5: a glow
  Graphic(Panel, {20, 20, 90, 80}, 0xFF10E0E0);                        // 6
  TFakeControl& Inner = Tree.Add(&Panel, true, TRect{200, 150, 380, 270}, 0xFF604020);
  Named.push_back(&Inner);                                             // 7: windowed
  Graphic(Inner, {10, 10, 90, 70}, 0xFFF08080);                        // 8
  Transparent(Graphic(Inner, {60, 40, 170, 110}, 0xFF80F080));         // 9
  TFakeControl& Faded = Tree.Add(&Panel, true, TRect{330, 30, 450, 110}, 0xFF2080F0);
  Faded.Alpha = 200;                                                   // 10: windowed, blended
  Named.push_back(&Faded);
  Graphic(Faded, {5, 5, 60, 60}, 0xFFFFFF00);                          // 11
}

void PaintReference(TFakeControl& Node, TDIB& DIB, const TRect& Clip) {
  if (!Node.Visible) return;
  const TRect Face = Cut(Clip, Node.Outside);
  if (!(Node.Options & poNoSelfPaint) && !Face.IsEmpty()) FaceInto(Node, DIB, Face, 0, 0, false);
  for (TFakeControl* Child : Node.GraphicChildren) {
    if (!Child->Visible || (Child->Options & poNoSelfPaint)) continue;
    const TRect Area = Cut(vcl::OffsetRect(Child->Outside, Child->Bounds.Left, Child->Bounds.Top), Clip);
    WithPaintAlpha(DIB, Area, Child->Alpha, [&](TDIB& Target) {
      FaceInto(*Child, Target, Area, Child->Bounds.Left, Child->Bounds.Top, false);
    });
  }
  // Only windowed children are cut to the client area; graphic ones are limited by Clip alone.
  const TRect Client{0, 0, Node.Bounds.Width(), Node.Bounds.Height()};
  for (TFakeControl* Child : Node.WindowedChildren) {
    if (!Child->Visible || !Child->HandleAllocated) continue;
    const TRect Area =
        Cut(Cut(vcl::OffsetRect(Child->Outside, Child->Bounds.Left, Child->Bounds.Top), Client), Clip);
    WithPaintAlpha(DIB, Area, Child->Alpha, [&](TDIB& Target) {
      // The recursion expects the child's coordinates. The shift is undone because an opaque child
      // paints straight into DIB, which its next sibling uses too.
      Target.MoveOrigin(Child->Bounds.Left, Child->Bounds.Top, 1);
      PaintReference(*Child, Target, vcl::OffsetRect(Area, -Child->Bounds.Left, -Child->Bounds.Top));
      Target.MoveOrigin(-Child->Bounds.Left, -Child->Bounds.Top, 1);
    });
  }
  // Comes last, so it covers the children, and runs even when poNoSelfPaint suppressed the face.
  if ((Node.Options & poOverlayPass) && !Face.IsEmpty()) FaceInto(Node, DIB, Face, 0, 0, true);
}
