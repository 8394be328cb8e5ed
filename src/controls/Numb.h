// TNumBar: the scroller with integer properties (setters convert, getters round). Its options
// always hold nbInteger and never nbCanSelect. Scroll users read DisplayPosition: the shown
// position while gliding, rounded.
#pragma once

#include "QuickScroller.h"

class TNumBar : public TQuickScroller {
 public:
  explicit TNumBar(vcl::TComponent* Owner);
  const char* ClassName() const override { return "TNumBar"; }

  int32_t Min() const { return Round(TQuickScroller::Min()); }
  int32_t Max() const { return Round(TQuickScroller::Max()); }
  int32_t Position() const { return Round(TQuickScroller::Position()); }
  int32_t DisplayPosition() const { return Round(TQuickScroller::DisplayPosition()); }
  int32_t LineSize() const { return Round(Behaviour().LineSize()); }
  int32_t PageSize() const { return Round(Behaviour().PageSize()); }
  int32_t MoveMin() const { return Round(Behaviour().MoveMin()); }
  int32_t MoveMax() const { return Round(Behaviour().MoveMax()); }
  void SetMin(int32_t V) { TQuickScroller::SetMin(V); }
  void SetMax(int32_t V) { TQuickScroller::SetMax(V); }
  void SetPosition(int32_t V) { TQuickScroller::SetPosition(V); }
  void SetLineSize(int32_t V) { TQuickScroller::SetLineSize(V); }
  void SetPageSize(int32_t V) { TQuickScroller::SetPageSize(V); }
  void SetMoveRange(int32_t AMoveMin, int32_t AMoveMax) { Behaviour().SetMoveRange(AMoveMin, AMoveMax); }
  TNumBar* LinkedNumBar() const;
  void SetLinkedNumBar(TNumBar* Other) { SetLinkedScroller(Other); }
  void SetOptions(scroller::TNumBarOptions V) override;

 private:
  // Halves away from zero; values beyond the integer range saturate.
  static int32_t Round(double V);
};
