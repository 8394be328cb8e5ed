// TQuickScroller: the toolkit's scroll bar and value slider on the bordered control base: a track
// with a knob and optional arrow buttons at both ends, on double values, with selection, pages,
// elastic edges, inertia and smoothing (ScrollerBehaviour.h); the built-in look comes from
// ScrollerPaint.h. The knob (TQuickScrollerHandle, tag -2) and the arrows (TQuickScrollerBtn, tags
// 0/1 horizontal left/right, 2/3 vertical top/bottom) are child buttons the scroller owns and places
// by its layout; they paint themselves through the scroller's look and hand their pointer input to
// the scroller, whose behaviour keeps all value logic. A wheel step flashes the arrow that steps
// the way the wheel moved: the arrow's hot look jumps to full and fades on the shared animation
// timer as the button's arrow flash does (1 % left after 650 ms); with the arrows hidden or the
// animation level at 0 nothing flashes. Interface thread only.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "CommonQuickControls.h"
#include "MyTransBtn.h"
#include "ScrollerBehaviour.h"
#include "ScrollerPaint.h"

class TQuickScroller;
using TSetKnobWidth = vcl::TDelegate<void(vcl::TObject* Sender, int32_t& KnobWidth)>;
// DrawWhat: -1 the track background, -2 the knob, 0..3 the arrow of that tag; State 1 for the
// focused background or a part held down.
using TOnPaintEvent = vcl::TDelegate<void(vcl::TObject* Sender, TDIB& Canvas, const vcl::TRect& ARect,
                                          int32_t DrawWhat, int32_t State)>;

// A part of the scroller as a child button: its tag names the part, it paints through the
// scroller and its pointer input goes to the scroller in the scroller's coordinates.
class TQuickScrollerPart : public TQuickBtn {
 public:
  TQuickScrollerPart(TQuickScroller& Scroller, int32_t ATag);
  TQuickScroller& Scroller() const { return Scroller_; }
  // The end shape code of the scroller's style (0: none).
  int32_t ShapeCode() const { return ShapeCode_; }
  void SetShapeCode(int32_t Code);
  // The highlight level of the hot look, 0..1: the effect level, or the hover without an effect,
  // raised to the arrow flash while one fades.
  float HotLevel() const;

  void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(vcl::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
  void Dispatch(vcl::TMessage& Message) override;

 protected:
  void Paint() override;

 private:
  TQuickScroller& Scroller_;
  int32_t ShapeCode_ = 0;
};

class TQuickScrollerHandle : public TQuickScrollerPart {
 public:
  explicit TQuickScrollerHandle(TQuickScroller& Scroller) : TQuickScrollerPart(Scroller, -2) {}
  const char* ClassName() const override { return "TQuickScrollerHandle"; }
};

class TQuickScrollerBtn : public TQuickScrollerPart {
 public:
  TQuickScrollerBtn(TQuickScroller& Scroller, int32_t ATag) : TQuickScrollerPart(Scroller, ATag) {}
  const char* ClassName() const override { return "TQuickScrollerBtn"; }
};

class TQuickScroller : public TQuickBorderedControl {
 public:
  explicit TQuickScroller(vcl::TComponent* Owner);
  ~TQuickScroller() override;
  const char* ClassName() const override { return "TQuickScroller"; }

  scroller::TScrollerBehaviour& Behaviour() { return *Behaviour_; }
  const scroller::TScrollerBehaviour& Behaviour() const { return *Behaviour_; }

  double Min() const { return Behaviour_->Min(); }
  double Max() const { return Behaviour_->Max(); }
  double Position() const { return Behaviour_->Position(); }
  double DisplayPosition() const { return Behaviour_->DisplayPosition(); }
  void SetRange(double SelectionMin, double AMax, double AMin);
  void SetMin(double V) { SetRange(Behaviour_->SelMin(), Behaviour_->Max(), V); }
  void SetMax(double V) { SetRange(Behaviour_->SelMin(), V, Behaviour_->Min()); }
  void SetPosition(double V) { Behaviour_->SetPosition(V); }
  // Ends a running smoothing or inertia glide where the shown position is (the elastic edges
  // still pull back into the move range).
  void StopGlide();
  void SetSelLength(double V) { Behaviour_->SetSelLength(V); }
  void SetLineSize(double V) { Behaviour_->SetLineSize(V); }
  void SetPageSize(double V) { Behaviour_->SetPageSize(V); }
  void SetMoveSpeed(float V) { Behaviour_->SetMoveSpeed(V); }
  void SetSmoothingTime(int32_t V) { Behaviour_->SetSmoothingTime(V); }
  void SetInertiaTime(int32_t V) { Behaviour_->SetInertiaTime(V); }
  void SetArrowsWidth(int32_t V) { Behaviour_->SetArrowsWidth(V); }
  scroller::TOrientation Orientation() const { return Behaviour_->Orientation(); }
  void SetOrientation(scroller::TOrientation V);
  scroller::TNumBarOptions Options() const { return Behaviour_->Options(); }
  virtual void SetOptions(scroller::TNumBarOptions V);
  TQuickScroller* LinkedScroller() const { return Linked_; }
  void SetLinkedScroller(TQuickScroller* Other);
  scroller::TQuickScrollerStyle Style() const { return Look_.Style; }
  void SetStyle(scroller::TQuickScrollerStyle V);
  uint8_t BtnStyle() const { return BtnStyle_; }
  void SetBtnStyle(uint8_t V);
  uint32_t ScrollColor() const { return Look_.Color; }
  void SetScrollColor(uint32_t V);
  bool Transparent() const { return Transparent_; }
  int32_t DragState() const { return Behaviour_->DragState(); }
  // The knob's caption (the rounded position with nbShowNumber).
  const std::string& KnobCaption() const { return Caption_; }
  // The child buttons: the knob, and the first (left or top) and second arrow.
  TQuickScrollerHandle* Knob() const { return Knob_; }
  TQuickScrollerBtn* Arrow(int32_t Index) const { return Arrows_[Index]; }

  vcl::TNotifyEvent OnChange;
  vcl::TNotifyEvent OnRelease;
  TSetKnobWidth OnSetKnobWidth;
  TOnPaintEvent OnPaintKnob;

  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
  void SetEnabled(bool Value) override;
  void Loaded() override;

 protected:
  void Paint() override;
  void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(vcl::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
  bool DoMouseWheel(vcl::TShiftState Shift, int32_t WheelDelta, vcl::TPoint MousePos) override;
  void KeyDown(uint16_t& Key, vcl::TShiftState Shift) override;
  void KeyUp(uint16_t& Key, vcl::TShiftState Shift) override;

 private:
  friend class TQuickScrollerPart;
  class THost;
  static void FC_API SmoothTick(void* Self);
  static void FC_API InertiaTick(void* Self);
  void RepeatTimerTick(vcl::TObject*);
  // Flashes the arrow of a wheel step's direction (when shown and animations are on).
  void FlashWheelArrow(int32_t WheelDelta, vcl::TShiftState Shift);
  void Relayout();
  std::array<TQuickScrollerPart*, 3> Parts() const { return {Arrows_[0], Arrows_[1], Knob_}; }
  void CreateParts();
  void DestroyParts();
  // Places, shows and presses the child buttons as the layout and the behaviour say.
  void SyncParts();
  // The frame style, colour, effect, border and shapes of the child buttons.
  void SetUpParts();
  void PaintPart(TDIB& DIB, TQuickScrollerPart& Part);
  // The look with the focus, border and font colour as they are now.
  const scroller::TScrollerLook& CurrentLook();
  void PaintCaption(TDIB& DIB, const vcl::TPoint& Origin);
  const TDispMetrics& Metrics() const;
  std::unique_ptr<THost> Host_;
  std::unique_ptr<scroller::TScrollerBehaviour> Behaviour_;
  scroller::TScrollerLook Look_;
  uint8_t BtnStyle_;
  bool Transparent_ = false;
  std::string Caption_;
  TQuickScroller* Linked_ = nullptr;
  TQuickScrollerHandle* Knob_ = nullptr;  // children: freed with the scroller
  TQuickScrollerBtn* Arrows_[2] = {nullptr, nullptr};
};
