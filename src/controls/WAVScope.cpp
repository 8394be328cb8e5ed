/*
 * Connects a level meter model to a windowless control. Size changes flow into the model, and its
 * OnInvalidate delegate comes back through MeterMoved, which turns the dirty span into a screen
 * area. That area is painted at once or, failing that, invalidated. The cached face is dropped
 * before either, because the control paints with poFaceCache and its old picture no longer matches
 * the bars.
 */
#include "WAVScope.h"

#include "QuickDispMetrics.h"
#include "QuickFaceCache.h"
#include "QuickPaintList.h"
#include "WAVScopeDirect.h"
#include "WAVScopePaint.h"

TWAVVolumeter::TWAVVolumeter(vcl::TComponent* Owner) : TQuickGraphicControl(Owner) {
  ControlStyle |= vcl::csOpaque;
  SetPaintOptions(PaintOptions() | poFaceCache);
  Meter_.OnInvalidate = vcl::TDelegate<void()>::Bind<&TWAVVolumeter::MeterMoved>(this);
  Meter_.SetSize(Width(), Height());
}

void TWAVVolumeter::SetBmpList(TDIBmpList* Value) {
  // Setting the same list again returns early, so the free notification stays registered once per
  // list.
  if (Value == BmpList_) return;
  if (BmpList_) BmpList_->RemoveFreeNotification(this);
  BmpList_ = Value;
  if (BmpList_) BmpList_->FreeNotification(this);
  Invalidate();
}

void TWAVVolumeter::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
  TQuickGraphicControl::Notification(AComponent, Operation);
  // The list is borrowed, so the pointer is cleared here before a later paint or scale change
  // could use it.
  if (Operation == vcl::opRemove && AComponent == BmpList_) BmpList_ = nullptr;
}

void TWAVVolumeter::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  TQuickGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Length and Scale follow every move and resize.
  Meter_.SetSize(Width(), Height());
}

void TWAVVolumeter::ChangeScale(int32_t M, int32_t D) {
  if (M != D && BmpList_ && QuickCanvas().DispMetrics) BmpList_->ScaleToPPI(QuickCanvas().DispMetrics->PPI, 0);
  TQuickGraphicControl::ChangeScale(M, D);
}

void TWAVVolumeter::MeterMoved() {
  TPaintNode* ParentNode = PaintParent();
  const TVolumeterStrip Strip = VolumeterStripOf(BmpList_);
  const int32_t CellLength = Meter_.Orientation() == trVertical ? Strip.CellHeight : Strip.CellWidth;
  if (!ParentNode || (ComponentState() & vcl::csDestroying) || (Strip.Strip && CellLength != Meter_.Length)) {
    Invalidate();
    return;
  }
  // The end is exclusive: a vertical meter 20 wide with DirtyFirst 10 and DirtyLast 14 gives (0,
  // 10, 20, 14), rows 10 to 13.
  const vcl::TRect Span = Meter_.Orientation() == trVertical
                              ? vcl::Rect(0, Meter_.DirtyFirst, Width(), Meter_.DirtyLast)
                              : vcl::Rect(Meter_.DirtyFirst, 0, Meter_.DirtyLast, Height());
  vcl::TRect Part;
  if (!vcl::IntersectRect(Part, Span, GetRect_Outside())) return;
  // As InvalidateQuickRect, but the rows go to the screen at once when the window allows it.
  DropFaceCache(*this);
  TQuickRegion Area = QuickInvalidArea(*ParentNode, *this, vcl::OffsetRect(Part, Left(), Top()));
  if (Area.IsEmpty()) return;
  int32_t X = 0, Y = 0;
  TPaintNode* Root = FindPaintRoot(ParentNode, X, Y);
  // Moves the area from the parent's coordinates to the root's: with Left 30 and X 100, the
  // meter's column 0 becomes 30, then 130.
  Area.Offset(X, Y);
  if (!PaintRootAreaNow(*Root, Area)) Root->InvalidateWindowArea(Area);
}

void TWAVVolumeter::Paint() {
  TDIB* DIB = QuickCanvas().DIB;
  if (!DIB) return;
  PaintVolumeter(Meter_, BmpList_, DIB, OnPaint, this);
}
