// Frameless forms above the form base. TUnpaintedWPForm adds the focus rules of forms that live
// inside other controls; TVectorForm has no system frame at all (the whole window is client area)
// and moves and resizes itself with the mouse, pen or touch, runs hover, focus and border
// animations and can extend the desktop's glass into its border; TChildVectorForm is a vector form
// made to live inside a parent control; TBaseGlassForm paints itself as one translucent sheet.
//
// Interface thread only. A form registers itself with the shared animation timer while a glow or
// the border animation runs and unregisters when settled, hidden or freed. Colours are $00BBGGRR
// (platform) unless said otherwise; glows and the border animation are floats 0..1; points are
// pixels (screen, or the parent's client area for a form inside a control).
#pragma once

#include <cstdint>

#include "WPControl.h"

// ---- portable arithmetic ----------------------------------------------------------------------

// Drag codes: none, moving, pending move (waiting for the drag threshold), then the sizing edges
// seLeft .. seBottomRight of the form base. A hit code may carry BottomRightZone besides.
enum : int32_t { dcNone = -2, dcMoving = -1, dcPending = 0 };
inline constexpr int32_t BottomRightZone = 0x100;

// What HitCode needs of a form.
struct TVectorHitFrame {
  int32_t Width = 0, Height = 0;  // the window
  vcl::TRect WindowBorder;
  bool Resizable = false;         // not maximized, not fixed in both dimensions, a non-empty border
  bool FixedWidth = false, FixedHeight = false;
  bool NoMoveFromClient = false;
  int32_t Corner = 12;            // the scaled corner size
};
// The drag code of window point (X, Y): inside the area within the border, the resize zones along
// its edges (at most a quarter of each side wide); every other point moves the form, or answers
// dcNone when the form must not be moved from there.
int32_t VectorHitCode(int32_t X, int32_t Y, const TVectorHitFrame& F);

// The cursor shown over a drag code.
vcl::TCursor CursorForHitCode(int32_t Code);

// The two opaque glow colours of form colour Color: its hue with lightness 0.7 (saturation at
// least 0.9) and 0.8 (saturation at least 0.8); $AARRGGBB.
struct TGlowColors {
  uint32_t First = 0, Second = 0;
};
TGlowColors GlowColorsFor(uint32_t Color);

// The colour children paint their background with: Color plus round((1 - ActiveGlow) * Lightening)
// in every channel, clamped.
uint32_t FocusBackground(uint32_t Color, float ActiveGlow, int32_t Lightening);

// One step of a glow toward Target (0 or 1) for a tick of IntervalMs: the remaining distance is
// multiplied by 0.01 ^ (IntervalMs / T) with T = RiseMs going up and FallMs going down; values
// within 1/4096 of 0 or 1 snap there.
float StepGlow(float Value, float Target, int32_t IntervalMs, float RiseMs, float FallMs);
// The border animation: + IntervalMs / 900 per tick, at most 1.
float StepBorderAnim(float Value, int32_t IntervalMs);

// The strips redrawn after an animation step of a W x H form: top and left of Thin pixels, bottom
// and right of Wide pixels.
struct TBorderStrips {
  vcl::TRect Top, Left, Bottom, Right;
};
TBorderStrips BorderStripsFor(int32_t W, int32_t H, int32_t Thin, int32_t Wide);

// Where a pending move turns into a move: the pointer P has travelled Threshold pixels from the
// press in either direction (Grab the press relative to the form's origin Origin).
bool PassedDragThreshold(vcl::TPoint P, vcl::TPoint Grab, vcl::TPoint Origin, int32_t Threshold);

// The bounds R of a form resized by edge Code with the pointer at P and the grab offset Grab
// (pointer relative to the dragged edges). With Square, corners 7 and 8 make the height equal to
// the width by moving the bottom edge, corners 4 and 5 by moving the top edge.
vcl::TRect ResizedBounds(int32_t Code, vcl::TPoint P, vcl::TPoint Grab, const vcl::TRect& R, bool Square);

// What a pan gesture starting at X of a form Width wide does: resize with code 4 near the left
// edge, 5 near the right one (within Reach pixels, at most a third of the width), else move.
int32_t PanGestureCode(int32_t X, int32_t Width, int32_t Reach);
// A two-finger tap: fingers closer than Reach toggle maximized when both maxima allow it (at
// least 8192); wider taps close the form.
enum class TTapAction { None, ToggleMaximized, Close };
TTapAction TwoFingerTapAction(int32_t Distance, int32_t Reach, const vcl::TRect& MinMax);

// Process-wide switch of the glass frame for vector forms other than glass forms: bit 0 docked
// forms (with a parent window), bit 1 floating ones.
extern uint32_t VectorGlassSwitch;

// ---- TUnpaintedWPForm -------------------------------------------------------------------------

class TUnpaintedWPForm : public TCustomWPForm {
 public:
  explicit TUnpaintedWPForm(vcl::TComponent* Owner);
  const char* ClassName() const override { return "TUnpaintedWPForm"; }
  // A modal form with this flag is cancelled by a right press outside its client area.
  bool CancelOnOutsideRightClick = false;
  void SetFocus() override;
  void Dispatch(vcl::TMessage& Message) override;

 protected:
  void DoShow() override;
  void DoHide() override;
};

// ---- TVectorForm --------------------------------------------------------------------------------

enum TVectorFormStyle : int32_t { fsSober, fsFlat };

class TVectorForm : public TUnpaintedWPForm {
 public:
  explicit TVectorForm(vcl::TComponent* Owner);
  ~TVectorForm() override;
  const char* ClassName() const override { return "TVectorForm"; }

  TVectorFormStyle Style() const { return Style_; }
  void SetStyle(TVectorFormStyle Value);
  vcl::TNotifyEvent OnFocusFX;  // after every change of the focus effect

  int32_t DragState() const { return DragState_; }
  bool BorderHot() const { return BorderHot_; }
  float HoverGlow() const { return HoverGlow_; }
  float ActiveGlow() const { return ActiveGlow_; }
  float BorderAnim() const { return BorderAnim_; }
  const TGlowColors& GlowColors() const { return Glow_; }
  int32_t InactiveLightening() const { return InactiveLightening_; }
  bool FormActive() const { return FormActive_; }
  // The background children paint on ($00BBGGRR).
  uint32_t BackgroundColor() const;
  bool Resizable() const;

  // Virtual operations after those of the form base.
  // The drag code of client point (X, Y).
  virtual int32_t HitCode(int32_t X, int32_t Y);
  // Moves or resizes during a drag; (X, Y) is the pointer on the screen.
  virtual void DragTo(vcl::TControl* Source, vcl::TShiftState Shift, int32_t Y, int32_t X);

  // Starts a drag at screen point P with drag code Code (a press in the form, on a control of it
  // standing in for a caption, or a pan gesture); ends it.
  void StartDrag(vcl::TControl* Source, vcl::TShiftState Shift, vcl::TPoint P, int32_t Code);
  void EndDrag();
  // Gestures: a pan starting, moving and ending at screen point P, and a two-finger tap.
  void PanGesture(vcl::TPoint P, bool Begin, bool End);
  void TwoFingerTap(int32_t Distance);

  // Whether the desktop's glass reaches into the border; ForceGlass enables it with animations off.
  bool GlassFrameEnabled(bool ForceGlass = false) const;
  bool GlassFrameOn() const { return GlassOn_; }
  void UpdateGlassFrame(bool ForceGlass = false);

  void SetMaximized(bool Value) override;
  void ChangeScale(int32_t M, int32_t D) override;
  void GetInnerRect(vcl::TRect& R) const override;
  void Dispatch(vcl::TMessage& Message) override;

  void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(vcl::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;

  // One step of every running animation (the shared timer's callback); public for the timer.
  void AnimationStep(int32_t IntervalMs);

 protected:
  void CreateParams(vcl::TCreateParams& Params) override;
  void CreateWnd() override;
  void DoShow() override;
  void DoHide() override;
  void Paint() override;
  // The form's own face: background, border and glows (the glass form paints one sheet instead).
  virtual void PaintFrame(TDIB& DIB);
  // Sets the active target of the focus glow (activation of the window or of a child form).
  void SetFormActive(bool Active);
  // Restarts the border animation from 0.
  void RestartBorderAnim();

 private:
  void ColorChanged();
  void StartAnimation();
  void FocusEffectChanged();
  void InvalidateBorderStrips();
  bool Animating() const;
  vcl::TPoint PointerToParent(vcl::TPoint Screen) const;
  bool ClassWantsSwitch() const;

  bool BorderHot_ = false;
  vcl::TPoint Grab_{};
  int32_t DragState_ = dcNone;
  TVectorFormStyle Style_ = fsSober;
  TGlowColors Glow_{};
  float HoverGlow_ = 0, ActiveGlow_ = 0, BorderAnim_ = 1;
  int32_t InactiveLightening_ = 4;
  bool FormActive_ = false;
  bool Registered_ = false;   // with the shared animation timer
  bool GlassOn_ = false;
  bool HoldsQuickCapture_ = false;
  vcl::TRect GlassMargins_{};
};

// ---- TChildVectorForm ---------------------------------------------------------------------------

class TChildVectorForm : public TVectorForm {
 public:
  explicit TChildVectorForm(vcl::TComponent* Owner);
  const char* ClassName() const override { return "TChildVectorForm"; }
  void Dispatch(vcl::TMessage& Message) override;
};

// ---- TBaseGlassForm -----------------------------------------------------------------------------

class TBaseGlassForm : public TChildVectorForm {
 public:
  explicit TBaseGlassForm(vcl::TComponent* Owner);
  const char* ClassName() const override { return "TBaseGlassForm"; }
  uint8_t Alpha() const { return Alpha_; }
  float AlphaFactor() const { return AlphaFactor_; }
  // Stores the alpha (0..255) and its factor alpha / 255 and repaints.
  void SetAlpha(uint8_t Value);
  vcl::TNotifyEvent OnPaint;  // draws the sheet's content over its background, before the alpha

 protected:
  void PaintFrame(TDIB& DIB) override;

 private:
  uint8_t Alpha_ = 255;
  float AlphaFactor_ = 1;
};
