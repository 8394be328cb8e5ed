#include "QuickPaintList.h"

#include <algorithm>

#include "DIBmp.h"
#include "QuickFaceCache.h"

using vcl::TRect;

// ---- the list ----------------------------------------------------------------------------------

void TQuickPaintList::Clear() {
  for (int32_t I = 0; I < Count_; ++I) {
    Items_[I].Region.reset();
    Items_[I].Control = nullptr;
  }
  Count_ = 0;
  BaseClipRgn.reset();
}

TQuickPaintItem& TQuickPaintList::Add() {
  if (Count_ == static_cast<int32_t>(Items_.size())) Items_.emplace_back();
  TQuickPaintItem& Item = Items_[Count_++];
  Item = TQuickPaintItem{};
  return Item;
}

const TQuickPaintItem* TQuickPaintList::Find(const TPaintNode* Control) const {
  for (int32_t I = 0; I < Count_; ++I)
    if (Items_[I].Control == Control) return &Items_[I];
  return nullptr;
}

void TQuickPaintList::Forget(const TPaintNode* Control) {
  for (int32_t I = 0; I < Count_; ++I)
    if (Items_[I].Control == Control) Items_[I].Control = nullptr;
  Valid = 0;
}

TPaintListLock::TPaintListLock(TQuickPaintList* List) : List_(List) {
  if (List_) ++List_->LockCount;
}

TPaintListLock::~TPaintListLock() {
  if (List_) --List_->LockCount;
}

// ---- roots and staleness -----------------------------------------------------------------------

namespace {

bool IsPaintHost(const TPaintNode& Node) {
  return Node.PaintWindowed() && Node.PaintQuick() && (Node.PaintOptionsWord() & poPaintHost);
}

TRect Intersection(const TRect& A, const TRect& B) {
  TRect R;
  vcl::IntersectRect(R, A, B);
  return R;
}

TRect ClientRectOf(const TPaintNode& Node) {
  const TRect B = Node.PaintBoundsRect();
  return TRect{0, 0, B.Width(), B.Height()};
}

}  // namespace

TPaintNode* FindPaintRoot(TPaintNode* Control, int32_t& OffsetX, int32_t& OffsetY) {
  int32_t X = 0, Y = 0;
  for (TPaintNode* Node = Control; Node; Node = Node->PaintParent()) {
    if (IsPaintHost(*Node)) {
      OffsetX += X;
      OffsetY += Y;
      return Node;
    }
    const TRect B = Node->PaintBoundsRect();
    X += B.Left;
    Y += B.Top;
  }
  return Control;
}

void InvalidatePaintList(TPaintNode* Window) {
  if (!Window) return;
  int32_t X = 0, Y = 0;
  TPaintNode* Root = FindPaintRoot(Window, X, Y);
  if (TQuickPaintList* List = Root->PaintQuick() ? Root->OwnPaintList() : nullptr) List->Valid = 0;
}

void ForgetPaintNode(TPaintNode& Control) {
  DropFaceCache(Control);
  TPaintNode* Parent = Control.PaintParent();
  if (!Parent) return;
  if (TQuickPaintList* List = Parent->OwnPaintList()) List->Forget(&Control);
  InvalidatePaintList(Parent);
}

bool PaintAlphaChangesOcclusion(int32_t OldAlpha, int32_t NewAlpha) {
  return (OldAlpha >= 256) != (NewAlpha >= 256) || (OldAlpha > 0) != (NewAlpha > 0);
}

// ---- building ----------------------------------------------------------------------------------

namespace {

// Adds Control's visible part of Rect; graphic children and the owner then hide what their
// opaque part covers from everything added after them (lower in z-order).
void AddPaintItem(TQuickPaintList& List, TQuickRegion& Remaining, TPaintNode& Control, int32_t Kind,
                  int32_t OffsetX, int32_t OffsetY, const TRect& Rect) {
  if (Rect.IsEmpty() || !Remaining.Touches(Rect)) return;
  TQuickRegion Visible = Remaining.Intersected(Rect);
  if (Visible.IsEmpty()) return;
  TQuickPaintItem& Item = List.Add();
  Item.Control = &Control;
  Item.OffsetX = OffsetX;
  Item.OffsetY = OffsetY;
  Item.Kind = Kind;
  Item.Bounds = Visible.BoundingBox();
  if (!Visible.IsRectangle()) Item.Region = std::make_unique<TQuickRegion>(std::move(Visible));
  if (Kind & (pkWindowedChild | 8)) return;
  const TRect Opaque = Intersection(vcl::OffsetRect(Control.RectOpacity(), OffsetX, OffsetY), Rect);
  if (!Opaque.IsEmpty()) Remaining.Subtract(Opaque);
}

void ClearDescendantLists(TPaintNode& Owner) {
  for (int32_t I = 0; I < Owner.WindowedChildCount(); ++I) {
    TPaintNode* Child = Owner.WindowedChild(I);
    if (!Child || !Child->PaintQuick()) continue;
    if (TQuickPaintList* List = Child->OwnPaintList()) {
      List->Clear();
      List->Valid = 1;
    }
    ClearDescendantLists(*Child);
  }
}

void AddWindowedChildren(TPaintNode& Owner, TQuickPaintList& List, TQuickRegion* BaseClip,
                         TQuickRegion& Remaining, const TRect& Rect) {
  const TRect Client = ClientRectOf(Owner);
  for (int32_t I = Owner.WindowedChildCount() - 1; I >= 0; --I) {
    TPaintNode* Child = Owner.WindowedChild(I);
    if (!Child) continue;
    const TRect B = Child->PaintBoundsRect();
    const TRect Area =
        Intersection(Intersection(vcl::OffsetRect(Child->RectOutside(), B.Left, B.Top), Client), Rect);
    if (!Child->PaintQuick() || IsPaintHost(*Child)) {
      // A foreign window or a nested host paints itself: nothing under it shows.
      if (Child->PaintVisible() && !Area.IsEmpty()) {
        Remaining.Subtract(Area);
        if (BaseClip) BaseClip->Subtract(Area);
      }
      continue;
    }
    const bool Painted = Child->PaintHandleAllocated() && Child->PaintVisible();
    if (Painted) AddPaintItem(List, Remaining, *Child, pkWindowedChild, B.Left, B.Top, Area);
    // The child's own list, in its coordinates. A translucent child hides nothing, and neither
    // does one that is not painted (no window yet): culling behind it would leave a hole.
    const TRect ChildArea = vcl::OffsetRect(Area, -B.Left, -B.Top);
    if (BaseClip) BaseClip->Offset(-B.Left, -B.Top);
    if (Painted && Child->PaintAlphaValue() >= 256) {
      Remaining.Offset(-B.Left, -B.Top);
      BuildPaintList(*Child, BaseClip, Remaining, ChildArea);
      Remaining.Offset(B.Left, B.Top);
    } else {
      TQuickRegion Copy = Remaining;
      Copy.Offset(-B.Left, -B.Top);
      BuildPaintList(*Child, BaseClip, Copy, ChildArea);
    }
    if (BaseClip) BaseClip->Offset(B.Left, B.Top);
  }
}

void AddGraphicChildren(TPaintNode& Owner, TQuickPaintList& List, TQuickRegion& Remaining, const TRect& Rect) {
  for (int32_t I = Owner.GraphicChildCount() - 1; I >= 0; --I) {
    TPaintNode* Child = Owner.GraphicChild(I);
    if (!Child || !Child->PaintVisible() || (Child->PaintOptionsWord() & poNoSelfPaint)) continue;
    const TRect B = Child->PaintBoundsRect();
    const TRect Area = Intersection(vcl::OffsetRect(Child->RectOutside(), B.Left, B.Top), Rect);
    AddPaintItem(List, Remaining, *Child, pkGraphicChild, B.Left, B.Top, Area);
  }
}

}  // namespace

void BuildPaintList(TPaintNode& Owner, TQuickRegion* BaseClip, TQuickRegion& Remaining, const TRect& Rect) {
  if (Owner.PaintDestroying()) return;
  TQuickPaintList* List = Owner.OwnPaintList();
  if (!List || List->LockCount > 0) return;
  List->Clear();
  List->Valid = 1;
  List->BuildStamp = NewContentStamp();
  if (!Owner.PaintVisible()) {
    ClearDescendantLists(Owner);
    return;
  }
  const uint32_t Options = Owner.PaintOptionsWord();
  if (!BaseClip && (Options & poPaintHost)) {
    List->BaseClipRgn = std::make_unique<TQuickRegion>(Owner.BaseClipRegion());
    BaseClip = List->BaseClipRgn.get();
  }
  const TRect Outside = Intersection(Owner.RectOutside(), Rect);
  if (Options & poOverlayPass) AddPaintItem(*List, Remaining, Owner, pkOwnerOverlay, 0, 0, Outside);
  AddWindowedChildren(Owner, *List, BaseClip, Remaining, Rect);
  AddGraphicChildren(Owner, *List, Remaining, Rect);
  if (!(Options & poNoSelfPaint)) AddPaintItem(*List, Remaining, Owner, pkOwner, 0, 0, Outside);
  if (List->BaseClipRgn && List->BaseClipRgn->EqualsRect(Rect)) List->BaseClipRgn.reset();
}

void RebuildPaintList(TPaintNode& Window) {
  const TRect Outside = Window.RectOutside();
  TQuickRegion Remaining(Outside);
  BuildPaintList(Window, nullptr, Remaining, Outside);
}

// ---- invalidation ------------------------------------------------------------------------------

TQuickRegion QuickInvalidArea(TPaintNode& Parent, TPaintNode& Control, const TRect& R) {
  int32_t X = 0, Y = 0;
  TPaintNode* Root = FindPaintRoot(&Parent, X, Y);
  TQuickPaintList* RootList = Root->PaintQuick() ? Root->OwnPaintList() : nullptr;
  TQuickPaintList* List = Parent.PaintQuick() ? Parent.OwnPaintList() : nullptr;
  if (!Root->PaintVisible() || Root->PaintingCopy() || !RootList || !List || RootList->LockCount > 0 ||
      List->LockCount > 0)
    return TQuickRegion(R);
  if (!RootList->Valid) RebuildPaintList(*Root);
  const TQuickPaintItem* Item = List->Find(&Control);
  if (!Item) return TQuickRegion();
  TQuickRegion Area = Item->Region ? *Item->Region : TQuickRegion(Item->Bounds);
  Area.Intersect(R);
  return Area;
}

void InvalidateQuickRect(TPaintNode& Parent, TPaintNode& Control, const TRect& R) {
  DropFaceCache(Control);
  TQuickRegion Area = QuickInvalidArea(Parent, Control, R);
  if (Area.IsEmpty()) return;
  int32_t X = 0, Y = 0;
  TPaintNode* Root = FindPaintRoot(&Parent, X, Y);
  Area.Offset(X, Y);
  Root->InvalidateWindowArea(Area);
}

// ---- composition -------------------------------------------------------------------------------

namespace {

class TScratchDIB {
 public:
  TScratchDIB(int32_t Width, int32_t Height) : DIB_(AcquireTempDIB(Width, Height, true)) {}
  ~TScratchDIB() { ReleaseTempDIB(DIB_); }
  TScratchDIB(const TScratchDIB&) = delete;
  TScratchDIB& operator=(const TScratchDIB&) = delete;
  TDIB& operator*() const { return *DIB_; }

 private:
  TDIB* DIB_;
};

void ComposeList(TPaintNode& Window, TDIB& DIB, const TQuickRegion& Update, TComposeStats* Stats, bool Root);

// Paints one clip rectangle of a plain item; a stamped layer gets what lies beneath it.
TContentStamp PaintPiece(const TQuickPaintItem& Item, TDIB& DIB, const TComposeStamps* Stamps) {
  TLayerStamp Layer;
  const bool Stamped = Stamps && Item.Kind == pkGraphicChild && Item.Control->PaintsStampedLayer();
  if (Stamped) Layer.Beneath = Stamps->Beneath(vcl::OffsetRect(DIB.ClipRect(), Item.OffsetX, Item.OffsetY));
  TLayerStampScope Scope(Stamped ? &Layer : nullptr);
  Item.Control->PaintFace(DIB, (Item.Kind & 4) != 0);
  return Layer.Produced;
}

// Paints Item into DIB (drawing coordinates: the owner's client coordinates) within Clip. Stamps
// (null: none) records what each painted rectangle holds; Owner keeps the owner's paint, unless
// OwnerCovered: a stamped layer paints over all of it, and compares what it covers itself.
void PaintItemContent(const TQuickPaintItem& Item, TDIB& DIB, const TQuickRegion& Clip, TComposeStats* Stats,
                      TComposeStamps* Stamps, TOwnerPaintKeep* Owner, bool OwnerCovered = false) {
  const TRect Limit = vcl::OffsetRect(DIB.ClipRect(), -Item.OffsetX, -Item.OffsetY);
  TQuickRegion Local = Clip;
  Local.Offset(-Item.OffsetX, -Item.OffsetY);
  Local.Intersect(Limit);
  if (Local.IsEmpty()) return;
  const TRect Box = vcl::OffsetRect(Local.BoundingBox(), Item.OffsetX, Item.OffsetY);
  DIB.MoveOrigin(Item.OffsetX, Item.OffsetY, 1);
  TQuickFaceCache* Cache = Item.Kind == pkGraphicChild ? Item.Control->FaceCache() : nullptr;
  if (Item.Kind & pkWindowedChild) {
    ComposeList(*Item.Control, DIB, Local, Stats, false);
    if (Stamps) Stamps->Painted(Box, 0);
  } else if (Cache) {
    const TContentStamp Made = Cache->Compose(*Item.Control, DIB, Local, Stats, Stamps ? Stamps->Beneath(Box) : TBeneathStamp{});
    // A kept result names the pixels of the rectangles composed, not of their bounding box.
    if (Stamps && Made)
      for (const TRect& R : Local.Rects()) Stamps->Painted(vcl::OffsetRect(R, Item.OffsetX, Item.OffsetY), Made);
    else if (Stamps)
      Stamps->Painted(Box, 0);
  } else {
    const bool KeepOwner = Stamps && Owner && Item.Kind == pkOwner && !OwnerCovered;
    std::vector<TRect> Painted;
    for (const TRect& R : Local.Rects()) {
      DIB.SetClipRect(R, 1);
      const TRect C = DIB.ClipRect();
      if (C.IsEmpty()) continue;
      if (Stats) {
        Stats->FacePixels += int64_t{C.Width()} * C.Height();
        ++Stats->FaceCalls;
      }
      const TContentStamp Made = PaintPiece(Item, DIB, KeepOwner ? nullptr : Stamps);
      if (KeepOwner)
        Painted.push_back(C);
      else if (Stamps)
        Stamps->Painted(vcl::OffsetRect(C, Item.OffsetX, Item.OffsetY), Made);
    }
    if (KeepOwner) {
      const TContentStamp Made = Owner->Verify(DIB, Painted, Item.Control->RectOutside());
      for (const TRect& C : Painted) Stamps->Painted(vcl::OffsetRect(C, Item.OffsetX, Item.OffsetY), Made);
    }
  }
  DIB.MoveOrigin(-Item.OffsetX, -Item.OffsetY, 1);
}

// A translucent item: the area under it is copied into a scratch bitmap, the item paints there,
// and the result is blended back with weight Alpha / 256. Its stamp is unknown.
void PaintBlendedItem(const TQuickPaintItem& Item, TDIB& DIB, const TQuickRegion& Clip, int32_t Alpha,
                      TComposeStats* Stats, TComposeStamps* Stamps) {
  const TRect Box = Intersection(Clip.BoundingBox(), DIB.ClipRect());
  if (Box.IsEmpty()) return;
  TScratchDIB Scratch(Box.Width(), Box.Height());
  DIB.CopyRect(&*Scratch, 0, 0, Box);
  (*Scratch).MoveOrigin(-Box.Left, -Box.Top, 1);
  (*Scratch).SetClipRect(Box, 1);
  PaintItemContent(Item, *Scratch, Clip, Stats, nullptr, nullptr);
  for (const TRect& R : Clip.Rects()) BlendPaintAlpha(DIB, *Scratch, Intersection(R, Box), Alpha);
  if (Stamps) Stamps->Painted(Box, 0);
  if (Stats) ++Stats->Blends;
}

// The visible part of Item within Update.
TQuickRegion ItemClip(const TQuickPaintItem& Item, const TQuickRegion& Update) {
  TQuickRegion Clip = Item.Region ? *Item.Region : TQuickRegion(Item.Bounds);
  Clip.Intersect(Update);
  return Clip;
}

// Whether the owner's own item lies wholly under a stamped layer painted over it at once (a
// background gradient): the layer compares what lies beneath it when it cannot know it, so the
// owner's paint need not be compared on its own.
bool OwnerUnderStampedLayer(const TQuickPaintList& List, const TQuickRegion& Update) {
  if (List.Count() < 2) return false;
  const TQuickPaintItem& Owner = List.Item(List.Count() - 1);
  const TQuickPaintItem& Above = List.Item(List.Count() - 2);
  if (Owner.Kind != pkOwner || Above.Kind != pkGraphicChild || !Owner.Control || !Above.Control ||
      !Above.Control->PaintsStampedLayer() || Above.Control->PaintAlphaValue() < 256)
    return false;
  TQuickRegion Uncovered = ItemClip(Owner, Update);
  Uncovered.Subtract(ItemClip(Above, Update));
  return Uncovered.IsEmpty();
}

// Whether any item could use a stamp: a kept face or a stamped layer. Without one the owner's
// paint is not compared.
bool AnyKeptLayer(const TQuickPaintList& List) {
  for (int32_t I = 0; I < List.Count(); ++I) {
    const TQuickPaintItem& Item = List.Item(I);
    if (Item.Kind == pkGraphicChild && Item.Control && (Item.Control->FaceCache() || Item.Control->PaintsStampedLayer()))
      return true;
  }
  return false;
}

// Root: a composition of its own, not a nested list's (whose layers are unknown to the root's).
void ComposeList(TPaintNode& Window, TDIB& DIB, const TQuickRegion& Update, TComposeStats* Stats, bool Root) {
  if (Window.PaintDestroying()) return;
  TQuickPaintList* List = Window.PaintQuick() ? Window.OwnPaintList() : nullptr;
  if (!List) return;
  if (!List->Valid && List->LockCount == 0) RebuildPaintList(Window);
  // Whatever a face does while the walk runs (invalidate, move, free a sibling), the list is
  // neither rebuilt nor reallocated under it; changes mark it stale for the next paint.
  TPaintListLock Lock(List);
  TComposeStamps RootStamps(List->BuildStamp);
  TComposeStamps* Stamps = Root ? &RootStamps : nullptr;
  const bool OwnerCovered = Stamps && OwnerUnderStampedLayer(*List, Update);
  TOwnerPaintKeep* Owner = Stamps && AnyKeptLayer(*List) ? &List->OwnerPaint : nullptr;
  const TRect SavedClip = DIB.ClipRect();
  const TRect UpdateBox = Update.BoundingBox();
  for (int32_t I = List->Count() - 1; I >= 0; --I) {
    const TQuickPaintItem& Item = List->Item(I);
    if (!Item.Control || Intersection(Item.Bounds, UpdateBox).IsEmpty()) continue;
    TQuickRegion Clip = Item.Region ? *Item.Region : TQuickRegion(Item.Bounds);
    Clip.Intersect(Update);
    if (Clip.IsEmpty()) continue;
    const int32_t Alpha = Item.Control->PaintAlphaValue();
    if (Alpha >= 256 || (Item.Kind & pkOwner))
      PaintItemContent(Item, DIB, Clip, Stats, Stamps, Owner, OwnerCovered);
    else if (Alpha > 0)
      PaintBlendedItem(Item, DIB, Clip, Alpha, Stats, Stamps);
    DIB.SetClipRect(SavedClip, 1);
  }
}

}  // namespace

void ComposePaintList(TPaintNode& Window, TDIB& DIB, const TQuickRegion& Update, TComposeStats* Stats) {
  ComposeList(Window, DIB, Update, Stats, true);
}

void PaintControlTo(TPaintNode& Control, TDIB& DIB, int32_t X, int32_t Y, TComposeStats* Stats) {
  int32_t OffsetX = 0, OffsetY = 0;
  TPaintNode* Root = FindPaintRoot(&Control, OffsetX, OffsetY);
  const TRect SavedClip = DIB.ClipRect();
  DIB.MoveOrigin(X - OffsetX, Y - OffsetY, 1);
  ComposePaintList(*Root, DIB, TQuickRegion(Root->RectOutside()), Stats);
  DIB.MoveOrigin(OffsetX - X, OffsetY - Y, 1);
  DIB.SetClipRect(SavedClip, 1);
}

void BlendPaintAlpha(TDIB& Target, TDIB& Source, const TRect& R, int32_t Weight) {
  if (Weight <= 0 || R.IsEmpty()) return;
  // A negative alpha is the bitmaps' constant fade: d + ((s - d) * Weight) >> 8 per byte.
  Source.AlphaDraw(&Target, R.Left, R.Top, -std::min(Weight, 256), R);
}
