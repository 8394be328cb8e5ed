/*
 * A scroll bar control that leaves position, range and layout to a behaviour object and supplies
 * the window side itself. Mouse, wheel and key input goes into Behaviour_, which calls back
 * through THost for repaints, timers, capture and events. The knob and the two arrows are child
 * buttons: SyncParts places them from the behaviour's layout, and they send their mouse input and
 * painting back to the scroller. Relayout feeds the inner size to the behaviour. Knob_ is set last
 * and cleared first, so a null Knob_ means that the parts must not be touched.
 */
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

// Each byte becomes one UTF-16 unit, so the text has to be ASCII.
std::u16string Widen(const std::string& Ascii) { return std::u16string(Ascii.begin(), Ascii.end()); }

}  // namespace

// The behaviour's way to the control and the platform services. It borrows the scroller, and the
// behaviour receives it in its constructor, so Host_ has to be initialised before Behaviour_.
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
    // The parts move before the repaint is requested, so that an immediate Update already shows
    // the knob at its new place.
    S_.SyncParts();
    S_.Invalidate();
    if (Now) S_.Update();
  }
  // An animation is identified by its callback and the scroller's address; StopAnim has to pass
  // the same pair to end it.
  void StartAnim(bool Inertia) override { ::StartAnim(false, Inertia ? &InertiaTick : &SmoothTick, &S_); }
  void StopAnim(bool Inertia) override { ::StopAnim(Inertia ? &InertiaTick : &SmoothTick, &S_); }
  int32_t AnimInterval() const override { return std::max(::AnimInterval(), 1); }
  // Inside a timer call the intervals due; a glide's first step, taken at once from input, is one
  // step (the timer's count outside its calls holds every interval since the last such query).
  int32_t TicksDue() const override { return InTimerCall ? AnimTicksDue() : 1; }
  double NowMs() const override {
    using namespace std::chrono;
    // A steady clock does not jump when the system time is set. Its zero point is arbitrary, so
    // only differences between two readings mean anything.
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
    // Last is the point of the latest press, stored by MouseDown in client coordinates; the
    // relocation wants it on the screen.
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
    // The same font and measuring call as in PaintCaption, so the width reported here is that of
    // the text drawn on the knob.
    S_.QuickFont().TextSize(Widen(Text), 0, W, H);
    return W;
  }
  bool HasPopupMenu() const override { return S_.PopupMenu() != nullptr; }
  void TakeFocus() override {
    // A scroller outside the tab order leaves the focus where it is when clicked.
    if (S_.TabStop() && S_.CanFocus()) S_.SetFocus();
  }
  void SetKnobWidth(int32_t& KnobWidth) override {
    if (S_.OnSetKnobWidth) S_.OnSetKnobWidth(&S_, KnobWidth);
  }
  void CaptionChanged(const std::string& Caption) override {
    // The caption is drawn by the knob alone, so an unchanged text costs no repaint and a new one
    // repaints just the knob.
    if (Caption == S_.Caption_) return;
    S_.Caption_ = Caption;
    if (S_.Knob_) S_.Knob_->Invalidate();
  }
  void LayoutChanged() override { S_.SyncParts(); }
  vcl::TPoint Last{0, 0};
  bool InTimerCall = false;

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
  // This call and SetStyle run before the parts exist; SetUpParts and SyncParts return early while
  // Knob_ is null, and CreateParts then applies the settings made here.
  SetBounds(Left(), Top(), 121, 17);
  SetStyle(ssDefault);
  CreateParts();
}

TQuickScroller::~TQuickScroller() {
  // The parts go first because they hold a reference to the scroller and paint through its
  // behaviour. The timers and animations carry this address, so they must be stopped before the
  // object is gone.
  DestroyParts();
  Behaviour_->Shutdown();
  StopRepeatFor(this);
  StopAllAnims(this);
}

const TDispMetrics& TQuickScroller::Metrics() const {
  const TDispMetrics* M = QuickCanvas().DispMetrics;
  // Static, so that the returned reference outlives the call.
  static const TDispMetrics Unscaled;
  return M ? *M : Unscaled;
}

void TQuickScroller::SetRange(double SelectionMin, double AMax, double AMin) {
  Behaviour_->SetRange(SelectionMin, AMax, AMin);
  // The inherited setter is called on purpose: the scroller's own SetEnabled would also pass this
  // state, which follows from the range, to SetControlEnabled as if the user of the control had
  // chosen it.
  TQuickBorderedControl::SetEnabled(Behaviour_->Enabled());
  Relayout();
}

void TQuickScroller::StopGlide() {
  TScrollerBehaviour& B = *Behaviour_;
  // An immediate move ends the smoothing and, when it changes the position, the inertia glide.
  B.MoveTo(true, 0, B.SelLength(), B.DisplayPosition());
  if (!B.Gliding()) return;
  // A glide that did not move: one step without inertia time ends it through its own ending.
  const int32_t Inertia = B.InertiaTime();
  B.SetInertiaTime(0);
  B.InertiaStep();
  // The zero was only for that one step; the configured time is put back for later glides.
  B.SetInertiaTime(Inertia);
}

void TQuickScroller::SetOrientation(TOrientation V) {
  Behaviour_->SetOrientation(V);
  // The arrows' tags and the shape code depend on the orientation, so the parts are set up again
  // before the new layout.
  SetUpParts();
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
  // Must be current before SetUpParts runs, which picks the parts' border from it.
  Transparent_ = !StyleIsOpaque(V);
  Behaviour_->SetShapeSnapsKnob(V == ssDefault);
  SetUpParts();
  Relayout();
}

void TQuickScroller::SetBtnStyle(uint8_t V) {
  // Storing one value for both transparent styles leaves SetUpParts a single case without a
  // border.
  BtnStyle_ = V == FS_Transparent ? static_cast<uint8_t>(FS_VectorTransparent) : V;
  SetUpParts();
  Invalidate();
}

void TQuickScroller::SetScrollColor(uint32_t V) {
  Look_.Color = V;
  SetUpParts();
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
  // Only the size is passed on, so the layout counts from 0 along the track, and SyncParts uses
  // its numbers unshifted.
  Behaviour_->SetSize(R.Right - R.Left, R.Bottom - R.Top);
  Invalidate();
}

// ---- the knob and arrow buttons --------------------------------------------------------------------

void TQuickScroller::CreateParts() {
  Arrows_[0] = new TQuickScrollerBtn(*this, 0);
  Arrows_[1] = new TQuickScrollerBtn(*this, 1);
  Knob_ = new TQuickScrollerHandle(*this);  // last: above the arrows where a glide overshoots
  for (TQuickScrollerPart* P : Parts()) P->SetParent(this);
  SetUpParts();
  SyncParts();
}

void TQuickScroller::DestroyParts() {
  // The pointers are copied and the fields cleared before anything is deleted. A callback that
  // arrives during a deletion then finds Knob_ null and does not reach a part already freed. The
  // parts are created without an owner, so this is where they are freed.
  const auto Owned = Parts();
  Knob_ = nullptr;
  Arrows_[0] = Arrows_[1] = nullptr;
  for (TQuickScrollerPart* P : Owned) delete P;
}

namespace {
// A bitmap word as a platform colour ($00BBGGRR).
uint32_t PlatformOf(uint32_t DIBColor) {
  // Swaps the outer colour bytes and drops the top one: 0xFF112233 becomes 0x00332211.
  return (DIBColor & 0xFF) << 16 | (DIBColor & 0xFF00) | (DIBColor >> 16 & 0xFF);
}
}  // namespace

void TQuickScroller::SetUpParts() {
  if (!Knob_) return;
  const TShadeSet Shades(Look_.Color);
  const uint32_t Face = Look_.Style == ssDefault ? Shades.Color : Shades.Shade(1.35);
  const bool Flat2 = BtnStyle_ == FS_RuzFlat2;
  TQuickBorderStyle Border = bsBlack;
  if (!Flat2) {
    if (BtnStyle_ == FS_VectorTransparent) Border = bsNone;
    else if (BtnStyle_ == FS_SoberGlass) Border = bsRoomSingle;
    else Border = Transparent_ ? bsMiterSingle : bsRoomSingle;
  }
  // Horizontal arrows get tags 0 and 1, vertical ones 2 and 3. The tags must be set before the
  // loop below, because SetShapeCode looks up the outer corners by tag.
  const int32_t Base = Orientation() == trHorizontal ? 0 : 2;
  Arrows_[0]->Tag = Base;
  Arrows_[1]->Tag = Base + 1;
  const int32_t Code = StyleShapeCode(Look_.Style, Orientation());
  for (TQuickScrollerPart* P : Parts()) {
    P->SetStyle(static_cast<TBtnFrameStyle>(BtnStyle_));
    P->SetColor(PlatformOf(Face));
    P->SetBorderStyle(Border);
    // Without an effect there is no fade to read, so HotLevel falls back to the plain hover state
    // and Dispatch asks for the repaint.
    P->SetFXType(Flat2 ? FX_None : FX_Color);
    if (!Flat2) P->FXAttack = 96, P->FXRelease = 48;
    P->SetShapeCode(Code);
    P->Invalidate();
  }
}

void TQuickScroller::SyncParts() {
  if (!Knob_) return;
  const TTrackLayout& L = Behaviour_->Layout();
  const bool Horizontal = Orientation() == trHorizontal;
  // Turns a stretch along the track into a rectangle across its full thickness. With thickness 17,
  // the stretch 104 to 121 gives (104, 0, 121, 17) when horizontal and (0, 104, 17, 121) when
  // vertical.
  auto Span = [&](int32_t From, int32_t To) {
    return Horizontal ? vcl::TRect{From, 0, To, L.Thickness} : vcl::TRect{0, From, L.Thickness, To};
  };
  auto Place = [](TQuickScrollerPart& P, const vcl::TRect& R, bool Shown, bool Down) {
    // This runs on every repaint and layout change, so each setter is called only when its value
    // differs.
    if (P.BoundsRect() != R) P.SetBoundsRect(R);
    if (P.Visible() != Shown) P.SetVisible(Shown);
    if (P.Down() != Down) P.SetDown(Down);
  };
  const bool Arrows = L.ArrowLength > 0;
  // ArrowDown uses the same numbering as the arrows' tags: 0 and 1 horizontal, 2 and 3 vertical.
  const int32_t Base = Horizontal ? 0 : 2;
  Place(*Arrows_[0], Span(0, L.ArrowLength), Arrows, Behaviour_->ArrowDown() == Base);
  Place(*Arrows_[1], Span(L.Length - L.ArrowLength, L.Length), Arrows, Behaviour_->ArrowDown() == Base + 1);
  Place(*Knob_, Span(L.KnobStart, L.KnobStart + L.KnobLength), L.KnobVisible && L.KnobLength > 0,
        Behaviour_->KnobPressed());
}

const TScrollerLook& TQuickScroller::CurrentLook() {
  // These three can change without a call to this class's setters, so they are read afresh for
  // each paint; style and colour are kept current by SetStyle and SetScrollColor.
  Look_.Focused = Focused();
  Look_.BorderBlack = BorderStyle() == bsBlack;
  Look_.FontColor = QuickFont().Color();
  return Look_;
}

// The track; the knob and the arrows paint themselves.
void TQuickScroller::Paint() {
  TDIB* DIB = QuickCanvas().DIB;
  if (!DIB) return;
  const TScrollerLook& Look = CurrentLook();
  const bool Custom = OnPaintKnob && (Behaviour_->Options() & nbPaint_Background);
  // The last argument names what PaintScroller leaves out. With a custom background that includes
  // the track, which the handler then draws.
  PaintScroller(*DIB, *Behaviour_, Look, Metrics(), ppKnob | ppArrows | (Custom ? uint32_t{ppBackground} : 0u));
  if (!Custom) return;
  vcl::TRect T;
  TrackRect(*Behaviour_, T.Left, T.Top, T.Right, T.Bottom);
  OnPaintKnob(this, *DIB, T, -1, Look.Focused ? 1 : 0);
}

void TQuickScroller::PaintPart(TDIB& DIB, TQuickScrollerPart& Part) {
  const int32_t Tag = static_cast<int32_t>(Part.Tag);
  const bool IsKnob = Tag < 0;
  // A custom painter needs both a handler and the option bit for this kind of part. It replaces
  // the standard drawing entirely, the knob's caption included.
  if (OnPaintKnob && (Behaviour_->Options() & (IsKnob ? nbPaint_Handle : nbPaint_Arrows))) {
    OnPaintKnob(this, DIB, vcl::TRect{0, 0, Part.Width(), Part.Height()}, Tag, Part.Down() ? 1 : 0);
    return;
  }
  // A copy, so that the hot level of this part does not stay behind in the look shared by all of
  // them.
  TScrollerLook Look = CurrentLook();
  // The layout is in scroller coordinates while DIB starts at the part's top left; the drawing
  // routines need this offset to convert.
  const vcl::TPoint Origin{Part.Left(), Part.Top()};
  if (IsKnob) {
    Look.KnobLevel = Part.HotLevel();
    PaintScrollerKnob(DIB, *Behaviour_, Look, Metrics(), Origin);
    if (Behaviour_->Options() & nbShowNumber) PaintCaption(DIB, Origin);
    return;
  }
  // Tags 0 and 2 give the first arrow, 1 and 3 the second.
  const int32_t Index = Tag & 1;
  Look.ArrowLevel[Index] = Part.HotLevel();
  PaintScrollerArrow(DIB, *Behaviour_, Look, Metrics(), Index, Origin);
}

// The rounded position centred on the knob in the control's font.
void TQuickScroller::PaintCaption(TDIB& DIB, const vcl::TPoint& Origin) {
  const std::u16string Text = Widen(Caption_);
  int32_t W = 0, H = 0;
  QuickFont().TextSize(Text, 0, W, H);
  if (W <= 0) return;
  const TTrackLayout& L = Behaviour_->Layout();
  // A text 12 wide and 11 high on a knob from 40 with length 30, in a track 17 thick, starts at 40
  // + 9 = 49 along and 3 across. With the knob's origin at 40 taken off below, it is drawn at 9,
  // 3. A text wider than the knob sticks out about equally at both ends.
  const int32_t Along = L.KnobStart + (L.KnobLength - W) / 2, Across = (L.Thickness - H) / 2;
  vcl::TRect R = Orientation() == trHorizontal ? vcl::TRect{Along, Across, Along + W, Across + H}
                                               : vcl::TRect{Across, Along, Across + W, Along + H};
  R = vcl::TRect{R.Left - Origin.X, R.Top - Origin.Y, R.Right - Origin.X, R.Bottom - Origin.Y};
  DrawText(&DIB, &QuickFont(), Text, 256, PlatformToOpaqueDIBColor(QuickFont().Color()), 0, R);
}

namespace {
// The plain cast requires both enumerations to give the buttons the same values.
TPointerButton ButtonOf(vcl::TMouseButton B) { return static_cast<TPointerButton>(B); }
}  // namespace

void TQuickScroller::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) {
  TQuickBorderedControl::MouseDown(Button, Shift, X, Y);
  // Stored before the behaviour sees the press, because handling it may call BeginRelocation,
  // which reads this point.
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
  // The flash comes first: the release that ends the step may free the scroller.
  if (WheelDelta != 0 && Behaviour_->Enabled()) FlashWheelArrow(WheelDelta, Shift);
  Behaviour_->MouseWheel(WheelDelta, Shift);
  // The wheel counts as handled even when the position could not move.
  return true;
}

// A notch away from the user (positive delta) lowers the position, bit 0x40 turns that round;
// the arrow that lowers it is the first one, the second with nbReversed.
void TQuickScroller::FlashWheelArrow(int32_t WheelDelta, vcl::TShiftState Shift) {
  if (InterfaceSettings().AnimationLevel <= 0) return;
  // Each reversal flips the choice. A delta of 120 flashes arrow 0; with ssWheelReverse or
  // nbReversed alone it is arrow 1, and with both it is arrow 0 again.
  const bool Lowers = (WheelDelta > 0) != ((Shift & ssWheelReverse) != 0);
  const bool Reversed = (Behaviour_->Options() & nbReversed) != 0;
  TQuickScrollerBtn* Arrow = Arrows_[Lowers != Reversed ? 0 : 1];
  if (Arrow && Arrow->Visible() && Arrow->FlashArrow()) Arrow->Invalidate();
}

void TQuickScroller::KeyDown(uint16_t& Key, vcl::TShiftState Shift) {
  TQuickBorderedControl::KeyDown(Key, Shift);
  // Key is 0 when the inherited handling has used it up. It is cleared here only if the behaviour
  // took it, so other keys keep their usual effect.
  if (Key && Behaviour_->KeyDown(Key)) Key = 0;
}

void TQuickScroller::KeyUp(uint16_t& Key, vcl::TShiftState Shift) {
  TQuickBorderedControl::KeyUp(Key, Shift);
  if (Key && Behaviour_->KeyUp(Key)) Key = 0;
}

void FC_API TQuickScroller::SmoothTick(void* Self) {
  auto* S = static_cast<TQuickScroller*>(Self);
  S->Host_->InTimerCall = true;
  S->Behaviour_->SmoothStep();
  S->Host_->InTimerCall = false;
}
void FC_API TQuickScroller::InertiaTick(void* Self) {
  auto* S = static_cast<TQuickScroller*>(Self);
  S->Host_->InTimerCall = true;
  S->Behaviour_->InertiaStep();
  S->Host_->InTimerCall = false;
}
void TQuickScroller::RepeatTimerTick(vcl::TObject*) { Behaviour_->RepeatTick(); }

// ---- TQuickScrollerPart ---------------------------------------------------------------------------

TQuickScrollerPart::TQuickScrollerPart(TQuickScroller& Scroller, int32_t ATag)
    : TQuickBtn(nullptr), Scroller_(Scroller) {
  Tag = ATag;
  // The scroller's behaviour takes the capture itself; the button only forwards.
  ControlStyle &= ~vcl::csCaptureMouse;
  // Transparent whatever the frame style: the track is painted beneath, so a custom painter may
  // leave pixels alone.
  SetOptions((Options() & ~(tbAutoSize | tbHasDownGlyph)) | tbTransparent);
  // Without poSolid the mouse would pass through the part, and it would never show as hovered.
  SetPaintOptions(PaintOptions() | poSolid);
  FXWhen = TFXWhen::FX_OnOver;
}

// Corners 0..3 run top left, top right, bottom right, bottom left: the arrows take the code on
// their two outer corners, the knob on all four.
void TQuickScrollerPart::SetShapeCode(int32_t Code) {
  static constexpr int32_t Outer[4][2] = {{0, 3}, {1, 2}, {0, 1}, {2, 3}};
  ShapeCode_ = Code;
  const auto C = static_cast<TBtnCornerStyle>(Code);
  // The knob's negative tag has no row in the table, and it takes the code on every corner.
  if (Tag < 0 || Tag > 3) {
    SetAllCorners(C);
    return;
  }
  // Clears corners left from another orientation: when tag 0 becomes 2, corner 3 is no longer an
  // outer one and has to turn square.
  SetAllCorners(BC_Square);
  SetCorner(Outer[Tag][0], C);
  SetCorner(Outer[Tag][1], C);
}

float TQuickScrollerPart::HotLevel() const {
  const float Level = FXType() == FX_None ? (Hover() ? 1.0f : 0.0f) : FXAmount();
  // A wheel flash can raise the level but not lower it: an effect at 0.3 with a flash at 0.8 gives
  // 0.8.
  return std::max(Level, ArrowFlash());
}

void TQuickScrollerPart::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) {
  // Adding the part's position gives scroller coordinates: 5 on a knob at 40 becomes 45. The
  // button's own handler is not called; the pressed look comes from SyncParts.
  Scroller_.MouseDown(Button, Shift, X + Left(), Y + Top());
}

void TQuickScrollerPart::MouseMove(vcl::TShiftState Shift, int32_t X, int32_t Y) {
  Scroller_.MouseMove(Shift, X + Left(), Y + Top());
}

void TQuickScrollerPart::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) {
  Scroller_.MouseUp(Button, Shift, X + Left(), Y + Top());
}

void TQuickScrollerPart::Dispatch(vcl::TMessage& Message) {
  // Left unanswered, a right click on a part opens the scroller's own menu.
  if (Message.Msg == vcl::wm::ContextMenu) {
    Message.Result = 0;
    return;
  }
  // The base class goes first, so its own handling of enter and leave is done before the repaint
  // is requested.
  TQuickBtn::Dispatch(Message);
  // The hot look follows the hover without an effect to repaint it.
  if ((Message.Msg == vcl::CM_MOUSEENTER || Message.Msg == vcl::CM_MOUSELEAVE) && FXType() == FX_None) Invalidate();
}

void TQuickScrollerPart::Paint() {
  // Nothing of the button's own painting runs; the scroller draws the whole part.
  if (TDIB* DIB = QuickCanvas().DIB) Scroller_.PaintPart(*DIB, *this);
}
