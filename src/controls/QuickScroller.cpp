#include "QuickScroller.h"

#include <algorithm>
#include <chrono>

#include "BtnFrames.h"
#include "DIBmp.h"
#include "PointerRelocation.h"
#include "QuickAnim.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "QuickTimers.h"

using namespace scroller;

namespace {

std::u16string Widen(const std::string& Ascii) { return std::u16string(Ascii.begin(), Ascii.end()); }

}  // namespace

class TQuickScroller::THost : public IScrollerHost {
 public:
  explicit THost(TQuickScroller& S) : S_(S) {}
  const TDispMetrics& Metrics() const override { return S_.Metrics(); }
  void Changed() override {
    if (S_.OnChange) S_.OnChange(&S_);
  }
  void Released() override {
    if (S_.OnRelease) S_.OnRelease(&S_);
  }
  void Repaint(bool Now) override {
    S_.Invalidate();
    if (Now) S_.Update();
  }
  void StartAnim(bool Inertia) override { ::StartAnim(false, Inertia ? &InertiaTick : &SmoothTick, &S_); }
  void StopAnim(bool Inertia) override { ::StopAnim(Inertia ? &InertiaTick : &SmoothTick, &S_); }
  int32_t AnimInterval() const override { return std::max(::AnimInterval(), 1); }
  int32_t TicksDue() const override { return AnimTicksDue(); }
  double NowMs() const override {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
  }
  void StartRepeat(int32_t Interval) override {
    ::StartRepeat(Interval, vcl::TNotifyEvent::Bind<&TQuickScroller::RepeatTimerTick>(&S_));
  }
  void StopRepeat() override { ::StopRepeat(vcl::TNotifyEvent::Bind<&TQuickScroller::RepeatTimerTick>(&S_)); }
  void SetCapture(bool On) override {
    if (On)
      SetQuickCapture(&S_);
    else
      ReleaseQuickCapture(&S_);
  }
  bool BeginRelocation() override {
    const vcl::TPoint P = S_.ClientToScreen(Last);
    return ::BeginRelocation(&S_, TPointerPoint{P.X, P.Y}, false);
  }
  void RelocationStep(double& Along, double& Across) override {
    double DX = 0, DY = 0;
    ::RelocationStep(DX, DY);
    Along = DX;  // the behaviour swaps them for vertical scrollers
    Across = DY;
  }
  void EndRelocation() override { ::EndRelocation(); }
  int32_t TextWidth(const std::string& Text) const override {
    int32_t W = 0, H = 0;
    S_.QuickFont().TextSize(Widen(Text), 0, W, H);
    return W;
  }
  bool HasPopupMenu() const override { return S_.PopupMenu() != nullptr; }
  void TakeFocus() override {
    if (S_.TabStop() && S_.CanFocus()) S_.SetFocus();
  }
  void SetKnobWidth(int32_t& KnobWidth) override {
    if (S_.OnSetKnobWidth) S_.OnSetKnobWidth(&S_, KnobWidth);
  }
  void CaptionChanged(const std::string& Caption) override { S_.Caption_ = Caption; }
  vcl::TPoint Last{0, 0};

 private:
  TQuickScroller& S_;
};

TQuickScroller::TQuickScroller(vcl::TComponent* Owner)
    : TQuickBorderedControl(Owner),
      Host_(std::make_unique<THost>(*this)),
      Behaviour_(std::make_unique<TScrollerBehaviour>(*Host_)),
      BtnStyle_(FS_RuzFlat2) {
  ControlStyle &= ~vcl::csAcceptsControls;
  SetPaintOptions(PaintOptions() | poBuffered | poTouchTarget);
  SetBounds(Left(), Top(), 121, 17);
  SetStyle(ssDefault);
}

TQuickScroller::~TQuickScroller() {
  Behaviour_->Shutdown();
  StopRepeatFor(this);
  StopAllAnims(this);
}

const TDispMetrics& TQuickScroller::Metrics() const {
  const TDispMetrics* M = QuickCanvas().DispMetrics;
  static const TDispMetrics Unscaled;
  return M ? *M : Unscaled;
}

void TQuickScroller::SetRange(double SelectionMin, double AMax, double AMin) {
  Behaviour_->SetRange(SelectionMin, AMax, AMin);
  TQuickBorderedControl::SetEnabled(Behaviour_->Enabled());
  Relayout();
}

void TQuickScroller::SetOrientation(TOrientation V) {
  Behaviour_->SetOrientation(V);
  Relayout();
}

void TQuickScroller::SetOptions(TNumBarOptions V) {
  Behaviour_->SetOptions(V);
  Relayout();
}

void TQuickScroller::SetLinkedScroller(TQuickScroller* Other) {
  Linked_ = Other;
  Behaviour_->SetLinked(Other ? Other->Behaviour_.get() : nullptr);
}

void TQuickScroller::SetStyle(TQuickScrollerStyle V) {
  Look_.Style = V;
  Transparent_ = !StyleIsOpaque(V);
  Behaviour_->SetShapeSnapsKnob(V == ssDefault);
  Relayout();
}

void TQuickScroller::SetBtnStyle(uint8_t V) {
  BtnStyle_ = V == FS_Transparent ? static_cast<uint8_t>(FS_VectorTransparent) : V;
  Invalidate();
}

void TQuickScroller::SetScrollColor(uint32_t V) {
  Look_.Color = V;
  Invalidate();
}

void TQuickScroller::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  TQuickBorderedControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (Behaviour_) Relayout();
}

void TQuickScroller::SetEnabled(bool Value) {
  TQuickBorderedControl::SetEnabled(Value);
  Behaviour_->SetControlEnabled(Value);
  Invalidate();
}

void TQuickScroller::Loaded() {
  TQuickBorderedControl::Loaded();
  Relayout();
}

void TQuickScroller::Relayout() {
  vcl::TRect R;
  GetInnerRect(R);
  Behaviour_->SetSize(R.Right - R.Left, R.Bottom - R.Top);
  Invalidate();
}

void TQuickScroller::Paint() {
  TDIB* DIB = QuickCanvas().DIB;
  if (!DIB) return;
  Look_.Focused = Focused();
  Look_.BorderBlack = BorderStyle() == bsBlack;
  Look_.FontColor = QuickFont().Color();
  uint32_t Skip = 0;
  if (OnPaintKnob) {
    const uint32_t O = Behaviour_->Options();
    Skip = ((O & nbPaint_Background) ? ppBackground : 0) | ((O & nbPaint_Handle) ? ppKnob : 0) |
           ((O & nbPaint_Arrows) ? ppArrows : 0);
  }
  PaintScroller(*DIB, *Behaviour_, Look_, Metrics(), Skip);
  const TTrackLayout& L = Behaviour_->Layout();
  const bool Horizontal = Orientation() == trHorizontal;
  if ((Behaviour_->Options() & nbShowNumber) && L.KnobVisible && !(Skip & ppKnob)) PaintCaption(*DIB);
  if (!Skip) return;
  auto Part = [&](int32_t From, int32_t To) {
    return Horizontal ? vcl::TRect{From, 0, To, L.Thickness} : vcl::TRect{0, From, L.Thickness, To};
  };
  if (Skip & ppBackground) {
    vcl::TRect T;
    TrackRect(*Behaviour_, T.Left, T.Top, T.Right, T.Bottom);
    OnPaintKnob(this, *DIB, T, -1, Look_.Focused ? 1 : 0);
  }
  if ((Skip & ppArrows) && L.ArrowLength > 0) {
    const int32_t Base = Horizontal ? 0 : 2;
    OnPaintKnob(this, *DIB, Part(0, L.ArrowLength), Base, Behaviour_->ArrowDown() == Base);
    OnPaintKnob(this, *DIB, Part(L.Length - L.ArrowLength, L.Length), Base + 1, Behaviour_->ArrowDown() == Base + 1);
  }
  if ((Skip & ppKnob) && L.KnobVisible)
    OnPaintKnob(this, *DIB, Part(L.KnobStart, L.KnobStart + L.KnobLength), -2, Behaviour_->KnobPressed() ? 1 : 0);
}

// The rounded position centred on the knob in the control's font.
void TQuickScroller::PaintCaption(TDIB& DIB) {
  const std::u16string Text = Widen(Caption_);
  int32_t W = 0, H = 0;
  QuickFont().TextSize(Text, 0, W, H);
  if (W <= 0) return;
  const TTrackLayout& L = Behaviour_->Layout();
  const int32_t Along = L.KnobStart + (L.KnobLength - W) / 2, Across = (L.Thickness - H) / 2;
  vcl::TRect R = Orientation() == trHorizontal ? vcl::TRect{Along, Across, Along + W, Across + H}
                                               : vcl::TRect{Across, Along, Across + W, Along + H};
  DrawText(&DIB, &QuickFont(), Text, 256, PlatformToOpaqueDIBColor(QuickFont().Color()), 0, R);
}

namespace {
TPointerButton ButtonOf(vcl::TMouseButton B) { return static_cast<TPointerButton>(B); }
}  // namespace

void TQuickScroller::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) {
  TQuickBorderedControl::MouseDown(Button, Shift, X, Y);
  Host_->Last = vcl::TPoint{X, Y};
  Behaviour_->MouseDown(ButtonOf(Button), Shift, X, Y);
}

void TQuickScroller::MouseMove(vcl::TShiftState Shift, int32_t X, int32_t Y) {
  Behaviour_->MouseMove(Shift, X, Y);
  TQuickBorderedControl::MouseMove(Shift, X, Y);
}

void TQuickScroller::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) {
  Behaviour_->MouseUp(ButtonOf(Button), Shift, X, Y);
  TQuickBorderedControl::MouseUp(Button, Shift, X, Y);
}

bool TQuickScroller::DoMouseWheel(vcl::TShiftState Shift, int32_t WheelDelta, vcl::TPoint MousePos) {
  if (TQuickBorderedControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  Behaviour_->MouseWheel(WheelDelta, Shift);
  return true;
}

void TQuickScroller::KeyDown(uint16_t& Key, vcl::TShiftState Shift) {
  TQuickBorderedControl::KeyDown(Key, Shift);
  if (Key && Behaviour_->KeyDown(Key)) Key = 0;
}

void TQuickScroller::KeyUp(uint16_t& Key, vcl::TShiftState Shift) {
  TQuickBorderedControl::KeyUp(Key, Shift);
  if (Key && Behaviour_->KeyUp(Key)) Key = 0;
}

void FC_API TQuickScroller::SmoothTick(void* Self) { static_cast<TQuickScroller*>(Self)->Behaviour_->SmoothStep(); }
void FC_API TQuickScroller::InertiaTick(void* Self) { static_cast<TQuickScroller*>(Self)->Behaviour_->InertiaStep(); }
void TQuickScroller::RepeatTimerTick(vcl::TObject*) { Behaviour_->RepeatTick(); }
