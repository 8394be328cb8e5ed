// The frameless forms: the portable half (hit codes, drags, animations, painting). Window-system
// requests go through WPControlPlatform.h and GlassFormPlatform.h.
#include "GlassForm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "GlassFormPlatform.h"
#include "QuickAnim.h"
#include "QuickDispMetrics.h"
#include "QuickPopup.h"
#include "WPControlPlatform.h"

using vcl::TMessage;
using vcl::TPoint;
using vcl::TRect;

// Bit 1 allows glass on windows that have a ParentWindow, bit 2 on those without; 3 allows both.
// GlassFrameEnabled ignores it for TBaseGlassForm and its descendants.
uint32_t VectorGlassSwitch = 3;

namespace {

// Window-system numbers handled here (the platform's values).
constexpr uint32_t WM_MOUSEACTIVATE_ = 0x0021;
constexpr uint32_t WM_NCCALCSIZE_ = 0x0083;
constexpr uint32_t WM_NCACTIVATE_ = 0x0086;
constexpr uint32_t CS_VREDRAW_ = 0x0001;
constexpr uint32_t CS_HREDRAW_ = 0x0002;
constexpr uint32_t SystemGestureOff = 0x00198319;
// How near 0 or 1 a glow must come before StepGlow sets it to exactly that value.
constexpr float SnapBand = 1.0f / 4096;

bool HasMargins(const TRect& R) { return R.Left != 0 || R.Top != 0 || R.Right != 0 || R.Bottom != 0; }

bool DragsLeft(int32_t Code) { return Code == seLeft || Code == seTopLeft || Code == seBottomLeft; }
bool DragsRight(int32_t Code) { return Code == seRight || Code == seTopRight || Code == seBottomRight; }
bool DragsTop(int32_t Code) { return Code == seTop || Code == seTopLeft || Code == seTopRight; }
bool DragsBottom(int32_t Code) { return Code == seBottom || Code == seBottomLeft || Code == seBottomRight; }
// Relies on the eight edge and corner codes being one unbroken range from seLeft to seBottomRight.
bool IsResizeCode(int32_t Code) { return Code >= seLeft && Code <= seBottomRight; }

// $00BBGGRR to $AARRGGBB, opaque.
uint32_t OpaqueBitmapColor(uint32_t C) {
  // Swaps red and blue and drops the top byte: 0x0088837A becomes 0xFF7A8388.
  return 0xFF000000u | ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

int32_t AnimationLevel() { return InterfaceSettings().AnimationLevel; }

void FC_API VectorFormAnimProc(void* Target) {
  // Ticks that are due together count as one longer step, so a late timer does not slow the
  // effects. Both factors are at least 1, so time moves on at each call.
  const int32_t Interval = std::max(AnimInterval(), 1) * std::max(AnimTicksDue(), 1);
  static_cast<TVectorForm*>(Target)->AnimationStep(Interval);
}

}  // namespace

// ---- portable arithmetic ----------------------------------------------------------------------

int32_t VectorHitCode(int32_t X, int32_t Y, const TVectorHitFrame& F) {
  // The answer for points that hit no resize edge: dcPending lets a press there begin a move,
  // dcNone forbids it.
  const int32_t Elsewhere = F.NoMoveFromClient ? dcNone : dcPending;
  if (!F.Resizable) return Elsewhere;
  const int32_t W = F.Width - F.WindowBorder.Left - F.WindowBorder.Right;
  const int32_t H = F.Height - F.WindowBorder.Top - F.WindowBorder.Bottom;
  X -= F.WindowBorder.Left;
  Y -= F.WindowBorder.Top;
  if (X < 0 || Y < 0 || X >= W || Y >= H) return Elsewhere;
  // The grip zones take at most a quarter of each side, so opposite zones cannot overlap. With
  // Corner 12, an inner width of 200 gives 12 and a width of 20 gives 5.
  const int32_t LX = std::min(F.Corner, W / 4), LY = std::min(F.Corner, H / 4);
  int32_t Code = 0;
  // The horizontal and vertical parts are added, which needs corner codes equal to the sum of
  // their sides, such as seLeft + seBottom == seBottomLeft. A fixed dimension adds nothing, so a
  // corner then acts as a plain edge.
  if (!F.FixedWidth) Code = X < LX ? seLeft : (X >= W - LX ? seRight : 0);
  if (!F.FixedHeight) {
    if (Y >= H - LY) Code += seBottom;
    else if (Y < LY) Code += seTop;
  }
  if (Code == 0) return Elsewhere;  // the middle of the inner area
  // The flag marks the corner even where one dimension is fixed and the code is just seRight or
  // seBottom. It lies outside the low byte, so users of the plain code mask with 0xFF.
  if (X >= W - LX && Y >= H - LY) Code |= BottomRightZone;
  return Code;
}

vcl::TCursor CursorForHitCode(int32_t Code) {
  switch (Code & 0xFF) {
    case seLeft:
    case seRight:
      return vcl::crSizeWE;
    case seTop:
    case seBottom:
      return vcl::crSizeNS;
    case seTopLeft:
    case seBottomRight:
      return vcl::crSizeNWSE;
    case seTopRight:
    case seBottomLeft:
      return vcl::crSizeNESW;
    default:
      return vcl::crDefault;
  }
}

TGlowColors GlowColorsFor(uint32_t Color) {
  // Both colours keep the form's hue. Saturation is raised to at least 0.9 or 0.8 and lightness is
  // fixed at 0.7 or 0.8, so a dark or dull form colour still gives a bright rim.
  const THsl Hsl = ColorToHsl(Color & 0xFFFFFF);
  const uint32_t First = HslToColor(THsl{Hsl.H, std::max(Hsl.S, 0.9), 0.7});
  const uint32_t Second = HslToColor(THsl{Hsl.H, std::max(Hsl.S, 0.8), 0.8});
  return TGlowColors{OpaqueBitmapColor(First), OpaqueBitmapColor(Second)};
}

uint32_t FocusBackground(uint32_t Color, float ActiveGlow, int32_t Lightening) {
  // A fully active form adds nothing and an inactive one adds all of Lightening. With Lightening
  // 20 and ActiveGlow 0.25, each channel gets 15.
  const int32_t Add = static_cast<int32_t>(std::lround((1.0f - ActiveGlow) * static_cast<float>(Lightening)));
  return AddToChannels(Color & 0xFFFFFF, Add);
}

float StepGlow(float Value, float Target, int32_t IntervalMs, float RiseMs, float FallMs) {
  if (Value == Target) return Value;
  const float T = Target > Value ? RiseMs : FallMs;
  // Exponential approach: after T milliseconds 1% of the distance remains, however the time was
  // cut into steps. From 0 to 1 with RiseMs 200, a 20 ms step keeps 0.01^0.1 = 0.63 and gives
  // about 0.37.
  const float Keep = std::pow(0.01f, static_cast<float>(IntervalMs) / T);
  float Next = Target + (Value - Target) * Keep;
  // The approach alone could fall short of its target for a long time, and Animating compares for
  // equality, so the timer would run on. The snap fits targets of 0 and 1 only.
  if (Next >= 1 - SnapBand) Next = 1;
  if (Next <= SnapBand) Next = 0;
  return Next;
}

float StepBorderAnim(float Value, int32_t IntervalMs) {
  // Linear, unlike the glows: a full sweep takes 900 ms, and a 45 ms step adds 0.05.
  return std::min(1.0f, Value + static_cast<float>(IntervalMs) / 900.0f);
}

TBorderStrips BorderStripsFor(int32_t W, int32_t H, int32_t Thin, int32_t Wide) {
  // The strips overlap in the corners, so they are meant to be united into one region and not
  // handled one after another.
  return TBorderStrips{TRect{0, 0, W, Thin}, TRect{0, 0, Thin, H}, TRect{0, H - Wide, W, H},
                       TRect{W - Wide, 0, W, H}};
}

bool PassedDragThreshold(TPoint P, TPoint Grab, TPoint Origin, int32_t Threshold) {
  // P less Grab is where the origin would go, so the difference is the distance moved. A form at
  // 100 grabbed 30 pixels in, with the pointer now at 132, has moved 2; either axis alone can pass
  // the threshold.
  return std::abs(P.X - Grab.X - Origin.X) >= Threshold || std::abs(P.Y - Grab.Y - Origin.Y) >= Threshold;
}

TRect ResizedBounds(int32_t Code, TPoint P, TPoint Grab, const TRect& R, bool Square) {
  TRect N = R;
  // Grab is the pointer's offset from the dragged edge, so E is the new position of that edge.
  // Edges that are not dragged keep their values from R.
  const TPoint E{P.X - Grab.X, P.Y - Grab.Y};
  if (DragsLeft(Code)) N.Left = E.X;
  if (DragsRight(Code)) N.Right = E.X;
  if (DragsTop(Code)) N.Top = E.Y;
  if (DragsBottom(Code)) N.Bottom = E.Y;
  // The width decides and the height follows, on the edge being dragged: bottom corners move
  // Bottom, top corners move Top. Dragging 0,0,100,80 by the bottom right corner to 150,90 gives
  // 150 x 150. Single edges ignore Square.
  if (Square) {
    if (Code == seBottomLeft || Code == seBottomRight) N.Bottom = N.Top + N.Width();
    if (Code == seTopLeft || Code == seTopRight) N.Top = N.Bottom - N.Width();
  }
  return N;
}

int32_t PanGestureCode(int32_t X, int32_t Width, int32_t Reach) {
  // The middle third at least stays free for moving. With Width 240 and Reach 96 the zone is 80:
  // touches below 80 resize from the top left, from 160 on from the top right, and those between
  // move the form.
  const int32_t Zone = std::min(Reach, Width / 3);
  if (X < Zone) return seTopLeft;
  if (X >= Width - Zone) return seTopRight;
  return dcPending;
}

TTapAction TwoFingerTapAction(int32_t Distance, int32_t Reach, const TRect& MinMax) {
  // Widely spread fingers close the form whatever its limits. A narrower tap toggles the maximized
  // state only if both upper limits in MinMax are at least 8192.
  if (Distance >= Reach) return TTapAction::Close;
  return MinMax.Right >= 8192 && MinMax.Bottom >= 8192 ? TTapAction::ToggleMaximized : TTapAction::None;
}

// ---- TUnpaintedWPForm -------------------------------------------------------------------------

TUnpaintedWPForm::TUnpaintedWPForm(vcl::TComponent* Owner) : TCustomWPForm(Owner) {}

void TUnpaintedWPForm::SetFocus() {
  // A form inside a control that is not active focuses its own window first.
  if (Parent() && HandleAllocated() && wpplatform::FocusWindow() != WindowHandle()) {
    glassplatform::FocusWindow(WindowHandle());
  }
  // The inherited call follows in either case; the step above only makes sure the window itself
  // has the focus first.
  TCustomWPForm::SetFocus();
}

void TUnpaintedWPForm::Dispatch(TMessage& Message) {
  // Applies to a form inside a control that is not the screen's active form. The inherited handler
  // answers the message first, and its result stays in Message.
  if (Message.Msg == WM_MOUSEACTIVATE_ && Parent() && vcl::Screen().ActiveForm() != this) {
    TCustomWPForm::Dispatch(Message);
    FocusOnClick();
    return;
  }
  TCustomWPForm::Dispatch(Message);
}

void TUnpaintedWPForm::DoShow() {
  TCustomWPForm::DoShow();
  if (!Parent() || (PaintFlags() & 0x4000)) return;
  FocusOnClick();
  // The enclosing form is told as well, so that its active control agrees with the window that
  // took the focus.
  if (vcl::TCustomForm* Host = vcl::GetParentForm(Parent())) Host->SetActiveControl(this);
}

void TUnpaintedWPForm::DoHide() {
  TCustomWPForm::DoHide();
  vcl::TWinControl* Host = Parent();
  // A top-level form hands nothing on. If no sibling qualifies in the loop below, the focus is
  // left as it is.
  if (!Host) return;
  // The focus goes to the last visible windowed sibling.
  for (int32_t I = Host->ControlCount() - 1; I >= 0; --I) {
    auto* Sibling = dynamic_cast<vcl::TWinControl*>(Host->Controls(I));
    if (Sibling && Sibling != this && Sibling->Visible() && Sibling->CanFocus()) {
      Sibling->SetFocus();
      return;
    }
  }
}

// ---- TVectorForm --------------------------------------------------------------------------------

TVectorForm::TVectorForm(vcl::TComponent* Owner) : TUnpaintedWPForm(Owner) {
  SetPaintFlags(PaintFlags() | 0x2);
  SetBorderStyle(vcl::bsNone);
  PixelsPerInch = 96;
  // Fills Glow_ for the initial colour; otherwise it is computed only when a CM_COLORCHANGED
  // arrives.
  ColorChanged();
}

TVectorForm::~TVectorForm() {
  // The timer holds a bare pointer to this form and would call into freed memory if it stayed
  // registered. The quick capture is given up for the same reason.
  StopAllAnims(this);
  if (HoldsQuickCapture_) ReleaseQuickCapture(this);
}

void TVectorForm::SetStyle(TVectorFormStyle Value) {
  if (Value == Style_) return;
  Style_ = Value;
  Invalidate();
}

uint32_t TVectorForm::BackgroundColor() const { return FocusBackground(Color(), ActiveGlow_, InactiveLightening_); }

bool TVectorForm::Resizable() const {
  // With no NCBorder margin there is nothing to grip, so such a form is not resizable even if
  // neither dimension is fixed.
  return !Maximized() && !(FixedWidth() && FixedHeight()) && HasMargins(NCBorder());
}

void TVectorForm::GetInnerRect(TRect& R) const {
  const TRect& B = NCBorder();
  // The limits keep the rectangle from turning inside out: a width of 10 with borders of 8 on both
  // sides gives Left = Right = 8, an empty rectangle.
  R = TRect{B.Left, B.Top, std::max(B.Left, Width() - B.Right), std::max(B.Top, Height() - B.Bottom)};
}

int32_t TVectorForm::HitCode(int32_t X, int32_t Y) {
  TVectorHitFrame F;
  F.Width = Width();
  F.Height = Height();
  F.WindowBorder = WindowBorder();
  F.Resizable = Resizable();
  F.FixedWidth = FixedWidth();
  F.FixedHeight = FixedHeight();
  F.NoMoveFromClient = (Options() & wpNoMoveFromClient) != 0;
  // The grip is 12 design pixels, used unscaled while the canvas has no metrics.
  F.Corner = QuickCanvas().DispMetrics ? QuickCanvas().DispMetrics->Scaled(12) : 12;
  return VectorHitCode(X, Y, F);
}

TPoint TVectorForm::PointerToParent(TPoint Screen) const {
  // Left and Top of a child form are relative to its parent, so the pointer must be in the same
  // coordinates before the two are compared.
  return Parent() ? Parent()->ScreenToClient(Screen) : Screen;
}

void TVectorForm::StartDrag(vcl::TControl* Source, vcl::TShiftState Shift, TPoint P, int32_t Code) {
  // Source may be another control that passes its press on to the form; it then loses its own
  // capture and the form tracks the drag through the quick capture.
  const bool FromOther = Source && Source != this;
  if (DragState_ != dcNone) {
    if (FromOther) SetMouseCapture(false);
    return;
  }
  // On a captionized form, a press in the bottom right corner ends that state and starts no drag.
  if ((Code & BottomRightZone) && Captionized()) {
    SetCaptionizedEx(false, false);
    return;
  }
  const TPoint Q = PointerToParent(P);
  Code &= 0xFF;
  if (IsResizeCode(Code) && Resizable()) {
    // The offset is measured from the edge that will move. A right edge at 300 (Left 100, Width
    // 200) gripped at 296 gives -4, and ResizedBounds subtracts it again, so the edge does not
    // jump to the pointer.
    Grab_ = TPoint{Q.X - Left() - (DragsRight(Code) ? Width() : 0), Q.Y - Top() - (DragsBottom(Code) ? Height() : 0)};
    DragState_ = Code;
    vcl::Screen().SetCursor(CursorForHitCode(Code));
    BorderHot_ = true;
    StartAnimation();
  } else if (Code == dcPending && (Options() & wpMovable) && !Maximized()) {
    Grab_ = TPoint{Q.X - Left(), Q.Y - Top()};
    // Touch moves the form at once; the mouse must first pass the threshold in DragTo, so a plain
    // click does not shift the form.
    DragState_ = (Shift & vcl::ssTouch) ? dcMoving : dcPending;
  } else {
    DragState_ = dcNone;
    SetMouseCapture(false);
    return;
  }
  if (FromOther) {
    // HoldsQuickCapture_ records which kind of capture was taken, for EndDrag, the destructor and
    // the CaptureChanged handler.
    SetQuickCapture(this);
    HoldsQuickCapture_ = true;
  } else {
    SetMouseCapture(true);
  }
}

// Y comes before X in the parameters, so callers pass P.Y, P.X.
void TVectorForm::DragTo(vcl::TControl*, vcl::TShiftState Shift, int32_t Y, int32_t X) {
  const TPoint P = PointerToParent(TPoint{X, Y});
  if (DragState_ == dcPending) {
    if (!PassedDragThreshold(P, Grab_, TPoint{Left(), Top()}, std::max(TrueTwiceScale, 1))) return;
    DragState_ = dcMoving;
  }
  if (DragState_ == dcMoving) {
    TRect R = vcl::Bounds(P.X - Grab_.X, P.Y - Grab_.Y, Width(), Height());
    // The limits are applied to the proposed rectangle, so the bounds set next are those that
    // ConstrainSizing leaves in R.
    ConstrainSizing(seMove, R);
    SetBounds(R.Left, R.Top, R.Width(), R.Height());
    return;
  }
  if (!IsResizeCode(DragState_)) return;
  // Starts from the current bounds at each step, replacing only the dragged edges; Shift keeps
  // corner drags square.
  TRect R = ResizedBounds(DragState_, P, Grab_, BoundsRect(), (Shift & vcl::ssShift) != 0);
  ConstrainSizing(DragState_, R);
  int32_t NewLeft = R.Left, NewTop = R.Top;
  // ClampPosition takes the height before the width.
  ClampPosition(NewLeft, NewTop, R.Height(), R.Width());
  SetBounds(NewLeft, NewTop, R.Width(), R.Height());
  if (Options() & wpNoFlickerSizing) glassplatform::DispatchPendingPaints(256);
  vcl::Screen().SetCursor(CursorForHitCode(DragState_));
}

void TVectorForm::EndDrag() {
  const bool WasResizing = IsResizeCode(DragState_);
  // Cleared before any capture is released: the release can send CaptureChanged, whose handler
  // returns when it sees dcNone and so does not call EndDrag again.
  DragState_ = dcNone;
  if (WasResizing) {
    BorderHot_ = false;
    StartAnimation();
    vcl::Screen().SetCursor(vcl::crDefault);
    RememberRestoreSize();
  }
  if (HoldsQuickCapture_) {
    HoldsQuickCapture_ = false;
    // Another control may have taken the quick capture meanwhile, and its hold must not be
    // released here.
    if (QuickCaptureHolder() == this) ReleaseQuickCapture(this);
  }
  if (MouseCapture()) SetMouseCapture(false);
}

void TVectorForm::PanGesture(TPoint P, bool Begin, bool End) {
  if (Begin) {
    const TPoint Q = PointerToParent(P);
    const int32_t Reach = QuickCanvas().DispMetrics ? QuickCanvas().DispMetrics->TrueScaled(96) : 96;
    // The position within the form, not the hit code, picks the action, so a finger need not find
    // the narrow border. StartDrag may refuse, and DragState_ then stays dcNone, so later steps do
    // nothing.
    StartDrag(this, vcl::ssTouch, P, PanGestureCode(Q.X - Left(), Width(), Reach));
  } else if (DragState_ != dcNone) {
    DragTo(this, vcl::ssTouch, P.Y, P.X);
  }
  if (End) EndDrag();
}

void TVectorForm::TwoFingerTap(int32_t Distance) {
  const int32_t Reach = QuickCanvas().DispMetrics ? QuickCanvas().DispMetrics->TrueScaled(125) : 125;
  switch (TwoFingerTapAction(Distance, Reach, MinMax())) {
    case TTapAction::ToggleMaximized:
      SetMaximized(!Maximized());
      break;
    case TTapAction::Close:
      Close();
      break;
    case TTapAction::None:
      break;
  }
}

void TVectorForm::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) {
  TUnpaintedWPForm::MouseDown(Button, Shift, X, Y);
  // The second tap of a touch double tap starts no drag, whereas a mouse double click does.
  const bool TouchDoubleTap = (Shift & vcl::ssTouch) && (Shift & vcl::ssDouble);
  if (Button != vcl::mbLeft || TouchDoubleTap) return;
  StartDrag(this, Shift, ClientToScreen(TPoint{X, Y}), HitCode(X, Y));
}

void TVectorForm::MouseMove(vcl::TShiftState Shift, int32_t X, int32_t Y) {
  TUnpaintedWPForm::MouseMove(Shift, X, Y);
  if (DragState_ != dcNone) {
    // Client coordinates shift with the form while it is dragged, so the drag works from screen
    // coordinates.
    const TPoint P = ClientToScreen(TPoint{X, Y});
    DragTo(this, Shift, P.Y, P.X);
    return;
  }
  SetCursor(CursorForHitCode(HitCode(X, Y)));
}

void TVectorForm::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) {
  // The drag ends first, so the inherited handler runs with the capture and drag state already
  // settled.
  if (Button == vcl::mbLeft && DragState_ != dcNone) EndDrag();
  TUnpaintedWPForm::MouseUp(Button, Shift, X, Y);
}

// ---- animations -------------------------------------------------------------------------------

bool TVectorForm::Animating() const {
  const float HoverTarget = BorderHot_ ? 1.0f : 0.0f, ActiveTarget = FormActive_ ? 1.0f : 0.0f;
  // Exact comparison works because StepGlow and StepBorderAnim end on exactly 0 or 1.
  return HoverGlow_ != HoverTarget || ActiveGlow_ != ActiveTarget || BorderAnim_ < 1;
}

void TVectorForm::StartAnimation() {
  if (!Animating()) return;
  // Registered_ prevents a second registration while the timer already runs; a running animation
  // simply heads for its new target.
  if (AnimationLevel() > 0 && !Registered_) Registered_ = StartAnim(false, &VectorFormAnimProc, this);
  // Without animations (or without a timer) every effect takes its end state at once.
  if (!Registered_) AnimationStep(1 << 20);
}

void TVectorForm::AnimationStep(int32_t IntervalMs) {
  // The old values are kept to decide below what must be repainted.
  const float Active = ActiveGlow_, Hover = HoverGlow_, Border = BorderAnim_;
  const float HoverTarget = BorderHot_ ? 1.0f : 0.0f, ActiveTarget = FormActive_ ? 1.0f : 0.0f;
  // Also covers a level switched off in mid-animation: 1 << 20 ms is about 17 minutes against
  // times under a second, so each effect reaches its end in this step.
  if (AnimationLevel() <= 0) IntervalMs = 1 << 20;
  HoverGlow_ = StepGlow(HoverGlow_, HoverTarget, IntervalMs, 200, 300);
  ActiveGlow_ = (Options() & wpNoFocusAnim) ? ActiveTarget : StepGlow(ActiveGlow_, ActiveTarget, IntervalMs, 300, 600);
  BorderAnim_ = StepBorderAnim(BorderAnim_, IntervalMs);
  // The timer is dropped before the repaint and the OnFocusFX event below, so a handler that
  // starts a new animation can register again.
  if (!Animating() && Registered_) {
    StopAnim(&VectorFormAnimProc, this);
    Registered_ = false;
  }
  // Focus changes the background colour, so the whole form is repainted and its children are told;
  // the other two effects concern the rim.
  if (ActiveGlow_ != Active) {
    Invalidate();
    FocusEffectChanged();
  } else if (HoverGlow_ != Hover || BorderAnim_ != Border) {
    InvalidateBorderStrips();
  }
}

void TVectorForm::InvalidateBorderStrips() {
  const int32_t Thin = QuickCanvas().DispMetrics ? QuickCanvas().DispMetrics->ThinLineWidth : 1;
  const TRect& B = NCBorder();
  const bool WideRim = HasMargins(B) && !Maximized() && !(FixedWidth() && FixedHeight());
  const int32_t Wide = WideRim ? std::max({B.Right, B.Bottom, Thin}) : Thin;
  const TBorderStrips S = BorderStripsFor(Width(), Height(), Thin, Wide);
  TQuickRegion Area(S.Top);
  Area.Unite(S.Left);
  Area.Unite(S.Bottom);
  Area.Unite(S.Right);
  InvalidateWindowArea(Area);
}

void TVectorForm::FocusEffectChanged() {
  // Children receive the blended colour and not Color(), so those that follow their parent match
  // the background during the fade.
  TMessage M{vcl::CM_PARENTCOLORCHANGED, 1, static_cast<intptr_t>(BackgroundColor()), 0};
  Broadcast(M);
  if (OnFocusFX) OnFocusFX(this);
}

void TVectorForm::SetFormActive(bool Active) {
  if (Active == FormActive_) return;
  FormActive_ = Active;
  StartAnimation();
}

void TVectorForm::RestartBorderAnim() {
  BorderAnim_ = 0;
  StartAnimation();
}

void TVectorForm::ColorChanged() { Glow_ = GlowColorsFor(Color()); }

void TVectorForm::DoShow() {
  TUnpaintedWPForm::DoShow();
  // The sweep needs a level above 2; the glows run from level 1.
  if (AnimationLevel() > 2 && !(Options() & wpNoBorderAnimOnShow) && !Maximized()) RestartBorderAnim();
}

void TVectorForm::DoHide() {
  TUnpaintedWPForm::DoHide();
  if (Registered_) StopAnim(&VectorFormAnimProc, this);
  // Lets StartAnimation register again later. The values below are the resting state: no glow and
  // a complete border.
  Registered_ = false;
  HoverGlow_ = 0;
  ActiveGlow_ = 0;
  BorderAnim_ = 1;
}

void TVectorForm::SetMaximized(bool Value) {
  // A sweep still running is completed before the size changes, and the timer stops unless a glow
  // still needs it.
  if (BorderAnim_ < 1) {
    BorderAnim_ = 1;
    if (!Animating() && Registered_) {
      StopAnim(&VectorFormAnimProc, this);
      Registered_ = false;
    }
  }
  TUnpaintedWPForm::SetMaximized(Value);
  // Must follow the change of state, because GlassFrameEnabled refuses glass to a maximized form.
  UpdateGlassFrame();
}

void TVectorForm::ChangeScale(int32_t M, int32_t D) {
  // Multiplies before dividing to keep the fraction: 96 with M 3 and D 2 becomes 144. A zero D
  // leaves the value alone.
  if (M != D && D != 0) PixelsPerInch = PixelsPerInch * M / D;
  TUnpaintedWPForm::ChangeScale(M, D);
}

// ---- glass ------------------------------------------------------------------------------------

bool TVectorForm::ClassWantsSwitch() const { return dynamic_cast<const TBaseGlassForm*>(this) == nullptr; }

bool TVectorForm::GlassFrameEnabled(bool ForceGlass) const {
  if (Maximized() || Parent() || (Options() & wpNoGlass)) return false;
  // ForceGlass overrides only the animation level; the checks above and the switch below still
  // apply.
  if (AnimationLevel() <= 0 && !ForceGlass) return false;
  if (ClassWantsSwitch()) {
    const uint32_t Bit = ParentWindow() ? 1u : 2u;
    if (!(VectorGlassSwitch & Bit)) return false;
  }
  return true;
}

void TVectorForm::UpdateGlassFrame(bool ForceGlass) {
  const bool On = GlassFrameEnabled(ForceGlass) && glassplatform::CompositionEnabled();
  const bool Sheet = !ClassWantsSwitch();
  const TRect Margins = Sheet ? TRect{} : WindowBorder();
  // Nothing is sent to the window system when the state and margins are unchanged.
  if (On == GlassOn_ && Margins == GlassMargins_) return;
  GlassOn_ = On;
  GlassMargins_ = Margins;
  if (HandleAllocated()) glassplatform::SetGlassFrame(WindowHandle(), On, Sheet, Margins);
}

// ---- window -----------------------------------------------------------------------------------

void TVectorForm::CreateParams(vcl::TCreateParams& Params) {
  TUnpaintedWPForm::CreateParams(Params);
  // These class styles repaint the whole window at each change of size; the frame is drawn to the
  // full width and height, so a partial repaint would leave old rim pixels.
  Params.WindowClassStyle |= CS_HREDRAW_ | CS_VREDRAW_;
}

void TVectorForm::CreateWnd() {
  TUnpaintedWPForm::CreateWnd();
  // A new window has no glass yet. Without this reset, a recreated window would compare equal to
  // the old state in UpdateGlassFrame and go without its frame.
  GlassOn_ = false;
  GlassMargins_ = TRect{};
  UpdateGlassFrame();
}

void TVectorForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE_:
      // The whole window is client area.
      Message.Result = 0;
      return;
    case vcl::wm::NCHitTest:
      // The borders count as client area too, so presses there reach MouseDown and the form's own
      // resizing instead of the system's.
      Message.Result = vcl::htClient;
      return;
    case kTabletQueryGestureStatusMessage: {
      TPoint P = glassplatform::PhysicalToLogical(WindowHandle(),
                                                  TPoint{vcl::LParamX(Message.LParam), vcl::LParamY(Message.LParam)});
      P = ScreenToClient(P);
      // Applies to the bare surface of the form; over a child control, even a disabled one, the
      // inherited handler answers.
      if (HitCode(P.X, P.Y) != 0 && !ControlAtPos(P, true, true)) {
        Message.Result = SystemGestureOff;
        return;
      }
      break;
    }
    case vcl::wm::CaptureChanged:
      TUnpaintedWPForm::Dispatch(Message);
      // The first test covers releases made by EndDrag itself, the second a drag tracked through
      // the quick capture, which does not depend on this window's capture.
      if (DragState_ == dcNone || HoldsQuickCapture_) return;
      // The window system may drop the capture of a window it moves under the held button (no
      // new holder): the drag goes on. Another holder, or a released button, ends it.
      if (Message.LParam == 0 && glassplatform::LeftButtonDown()) {
        SetMouseCapture(true);
      } else {
        EndDrag();
      }
      return;
    case vcl::CM_COLORCHANGED:
      TUnpaintedWPForm::Dispatch(Message);
      ColorChanged();
      return;
    case vcl::wm::Activate: {
      TUnpaintedWPForm::Dispatch(Message);
      // The low word holds the activation state, 0 meaning inactive; the high word tells whether
      // the window is minimized and must not count.
      SetFormActive((Message.WParam & 0xFFFF) != 0);
      UpdateGlassFrame();
      return;
    }
    default:
      break;
  }
  TUnpaintedWPForm::Dispatch(Message);
}

void TVectorForm::Paint() {
  if (TDIB* DIB = QuickCanvas().DIB) PaintFrame(*DIB);
}

void TVectorForm::PaintFrame(TDIB& DIB) {
  const TRect All{0, 0, Width(), Height()};
  DIB.FillRect(All, OpaqueBitmapColor(BackgroundColor()), 256);
  const int32_t Thin = QuickCanvas().DispMetrics ? QuickCanvas().DispMetrics->ThinLineWidth : 1;
  const TRect& B = NCBorder();
  // The rim: the first glow colour as the form gains focus, the second lights up while the border
  // is dragged, and the border animation sweeps it in from the top left corner.
  const int32_t Rim = Style_ == fsFlat ? Thin : std::max({B.Left, B.Top, B.Right, B.Bottom, Thin});
  // The rim never fades out fully: the alpha is 64 when inactive, 160 at half glow and 256 when
  // active.
  const int32_t FocusAlpha = static_cast<int32_t>(std::lround(64 + 192 * ActiveGlow_));
  TRect Shown = All;
  // Halfway through the sweep, a 400 x 300 form has its rim drawn around the top left 200 x 150.
  Shown.Right = Shown.Left + static_cast<int32_t>(std::lround(static_cast<float>(All.Width()) * BorderAnim_));
  Shown.Bottom = Shown.Top + static_cast<int32_t>(std::lround(static_cast<float>(All.Height()) * BorderAnim_));
  DIB.FrameRect(Shown, Glow_.First, Rim, FocusAlpha);
  if (HoverGlow_ > 0) {
    DIB.FrameRect(All, Glow_.Second, Thin, static_cast<int32_t>(std::lround(256 * HoverGlow_)));
  }
}

// ---- TChildVectorForm ---------------------------------------------------------------------------

TChildVectorForm::TChildVectorForm(vcl::TComponent* Owner) : TVectorForm(Owner) {
  SetTabStop(true);
  // Makes DragTo carry out pending paints at each resize step.
  SetOptions(Options() | wpNoFlickerSizing);
}

void TChildVectorForm::Dispatch(TMessage& Message) {
  if (Message.Msg == vcl::wm::SetFocus && Parent()) {
    // A child window gets no Activate message from the system, so gaining the focus stands in for
    // it here. The siblings are deactivated first, then this form becomes active and raises
    // OnActivate.
    TVectorForm::Dispatch(Message);
    vcl::TWinControl* Host = Parent();
    for (int32_t I = 0; I < Host->ControlCount(); ++I) {
      auto* Other = dynamic_cast<TCustomWPForm*>(Host->Controls(I));
      auto* OtherVector = dynamic_cast<TVectorForm*>(Other);
      if (!Other || Other == this) continue;
      // Vector forms that are already inactive are skipped, so their deactivation is not raised
      // twice.
      if (OtherVector && !OtherVector->FormActive()) continue;
      Other->Perform(WM_NCACTIVATE_, 0, 0);
      // A vector form's deactivation raises its event itself.
      if (OtherVector) OtherVector->Perform(vcl::wm::Activate, 0, 0);
      else if (Other->OnDeactivate) Other->OnDeactivate(Other);
    }
    SetFormActive(true);
    if (OnActivate) OnActivate(this);
    Perform(WM_NCACTIVATE_, 1, 0);
    if (Visible()) BringToFront();
    if (vcl::TCustomForm* Form = vcl::GetParentForm(Host)) Form->SetActiveControl(this);
    return;
  }
  if (Message.Msg == vcl::wm::Size && Parent()) {
    // A maximized child is anchored on all four sides and so follows its parent's size; otherwise
    // it keeps its place at the top left.
    SetAnchors(Maximized() ? (vcl::akLeft | vcl::akTop | vcl::akRight | vcl::akBottom) : (vcl::akLeft | vcl::akTop));
  }
  TVectorForm::Dispatch(Message);
}

// ---- TBaseGlassForm -----------------------------------------------------------------------------

TBaseGlassForm::TBaseGlassForm(vcl::TComponent* Owner) : TChildVectorForm(Owner) {}

void TBaseGlassForm::SetAlpha(uint8_t Value) {
  Alpha_ = Value;
  // 255 gives exactly 1, for which PaintFrame skips the multiplication; 51 gives 0.2.
  AlphaFactor_ = static_cast<float>(Value) / 255.0f;
  Invalidate();
}

void TBaseGlassForm::PaintFrame(TDIB& DIB) {
  const TRect Client{0, 0, ClientWidth(), ClientHeight()};
  DIB.FillRect(Client, OpaqueBitmapColor(BackgroundColor()), 256);
  // The event draws before the multiplication, so its output becomes translucent together with the
  // background. This override draws no rim.
  if (OnPaint) OnPaint(this);
  if (AlphaFactor_ < 1) DIB.MultiplyRect(Client, AlphaFactor_);
}
