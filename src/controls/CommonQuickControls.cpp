/*
 * Keeps each control and the face it wraps in step: setters change the face or look and then
 * repaint, and the label's paint copies colours, bounds and metrics into its face just before
 * drawing. In the label, text, font and option changes meet in RefreshLayout, which repaints and
 * sizes the control from the measured caption; the new bounds return to the face through
 * SetBounds. The gradient hands its look and worker job to a shade cache. The bordered control
 * derives its bevel colours from its surroundings and lets the frame code see messages first when
 * it paints its own window.
 */
#include "CommonQuickControls.h"

#include "CommonQuickControlsPlatform.h"
#include "DIBmp.h"
#include "QuickDispMetrics.h"

// ---- TQuickLabel ----------------------------------------------------------------------------------

TQuickLabel::TQuickLabel(vcl::TComponent* Owner) : TQuickGraphicControl(Owner) {
  SetBounds(Left(), Top(), 64, 16);
  SetColor(vcl::clWhite);  // the platform's window colour
  Face_.SetFont(&QuickFont());
  SetPaintOptions(PaintOptions() | poFaceCache);
  // Last, because it measures the caption and the face needs its font by then.
  SetOptions(loAutoSize);
}

// The face answers whether it is transparent or solid, and the paint options follow it; poBuffered
// is forced on and the remaining bits stay.
void TQuickLabel::SetOptions(TQuickLabelOptions Value) {
  Face_.SetOptions(Value);
  uint32_t P = PaintOptions() | poBuffered;
  P = Face_.Transparent() ? (P | poTransparent) : (P & ~poTransparent);
  P = Face_.Solid() ? (P | poSolid) : (P & ~poSolid);
  SetPaintOptions(P);
  RefreshLayout();
}

// Passes the unchanged options through SetOptions, so the paint bits are derived again and the
// label is measured with the new alignment.
void TQuickLabel::SetAlignment(TAlignment Value) {
  Face_.SetAlignment(Value);
  SetOptions(Face_.Options());
}

void TQuickLabel::SetStyle(TQuickLabelStyle Value) {
  if (Value == Face_.Style) return;
  Face_.Style = Value;
  Invalidate();
}

void TQuickLabel::SetLayout(TTextLayout Value) {
  if (Value == Face_.Layout) return;
  Face_.Layout = Value;
  Invalidate();
}

void TQuickLabel::RefreshLayout() {
  Invalidate();
  AutoSize();
}

void TQuickLabel::AutoSize() {
  // SetBounds and SetAnchors below run with Sizing_ set, so a nested call ends here instead of
  // measuring again.
  if (Sizing_) return;
  const bool Reading = (ComponentState() & (vcl::csReading | vcl::csLoading)) != 0;
  Face_.Bounds = BoundsRect();
  const vcl::TRect New = Face_.AutoSizedBounds(Reading);
  if (!(New == BoundsRect())) {
    // The new bounds are the text's: anchors must not move them again.
    const vcl::TAnchors Kept = Anchors();
    Sizing_ = true;
    SetAnchors(vcl::akLeft | vcl::akTop);
    SetBounds(New.Left, New.Top, New.Width(), New.Height());
    SetAnchors(Kept);
    Sizing_ = false;
  }
  // While the form is being read the outside area is left alone; Loaded measures again.
  if (!Reading) UpdateOutside();
}

void TQuickLabel::UpdateOutside() {
  Face_.Bounds = BoundsRect();
  const vcl::TRect Old = Face_.OutsideRect();
  if (!Face_.UpdateOutsideRect()) return;
  (void)Old;
  // The old area, the list that culls by it, then the new area.
  InvalidateOutside(this);
}

// The face measures and draws its own UTF-16 copy, which must be in place before RefreshLayout.
void TQuickLabel::SetText(const std::string& Value) {
  TQuickGraphicControl::SetText(Value);
  Face_.Caption = vcl::Utf8ToUtf16(Value);
  RefreshLayout();
}

void TQuickLabel::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  TQuickGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  Face_.Bounds = BoundsRect();
}

// Auto-sizing is off while the inherited call changes bounds and font, so nothing is fitted to a
// half-scaled state. The options are restored on the face directly, and one AutoSize then measures
// with the scaled font.
void TQuickLabel::ChangeScale(int32_t M, int32_t D) {
  const TQuickLabelOptions Kept = Face_.Options();
  Face_.SetOptions(Kept & ~(loAutoSize | loAutoWidth));
  TQuickGraphicControl::ChangeScale(M, D);  // scales the font too
  Face_.SetOptions(Kept);
  AutoSize();
}

void TQuickLabel::Loaded() {
  TQuickGraphicControl::Loaded();
  AutoSize();
}

vcl::TRect TQuickLabel::GetRect_Outside() const { return Face_.OutsideRect(); }

void TQuickLabel::Dispatch(vcl::TMessage& Message) {
  TQuickGraphicControl::Dispatch(Message);
  if (Message.Msg == vcl::CM_COLORCHANGED) Invalidate();
  if (Message.Msg == vcl::CM_FONTCHANGED) RefreshLayout();
}

void TQuickLabel::Paint() {
  TDIB* DIB = QuickCanvas().DIB;
  if (!DIB) return;
  Face_.Metrics = QuickCanvas().DispMetrics;
  Face_.Color = static_cast<int32_t>(Color());
  Face_.TextColor = static_cast<int32_t>(Font().Color());
  Face_.Bounds = BoundsRect();
  Face_.Paint(DIB);
}

// ---- TVectorGradient -----------------------------------------------------------------------------

TVectorGradient::TVectorGradient(vcl::TComponent* Owner) : TQuickGraphicControl(Owner) {
  SetPaintOptions((PaintOptions() | poTransparent | poBuffered) & ~poSolid);
}

void TVectorGradient::SetStyle(TVectorGradientStyle Value) {
  if (Value == Look.Style) return;
  Look.Style = Value;
  Invalidate();
}

void TVectorGradient::Paint() {
  LastBands_ = Cache_.Paint(QuickCanvas().DIB, Look, Width(), Height(), &Job_);
}

// ---- TQuickBorderedControl -----------------------------------------------------------------------

TQuickBorderedControl::TQuickBorderedControl(vcl::TComponent* Owner) : TExtraQuickCustomControl(Owner) {
  UpdateBevelColors();
}

// True when there is no paint root or the control is the root itself; the offsets X and Y are not
// needed.
bool TQuickBorderedControl::PaintsOwnWindow() const {
  int32_t X = 0, Y = 0;
  const TPaintNode* Root = FindPaintRoot(const_cast<TQuickBorderedControl*>(this), X, Y);
  return !Root || Root == this;
}

void TQuickBorderedControl::SetBorderStyle(uint8_t Value) {
  if (Value == BorderStyle_) return;
  BorderStyle_ = Value;
  if (PaintsOwnWindow()) quickborder::RecomputeFrame(*this);
}

void TQuickBorderedControl::SetBevelDepth(int32_t Value) {
  BevelDepth_ = Value;
  UpdateBevelColors();
  Invalidate();
}

// The bevel shades come from the parent's background if the parent is a toolkit control, otherwise
// from the control's own colour. The mask drops the top byte, so 0xFF102030 counts as 0x102030.
void TQuickBorderedControl::UpdateBevelColors() {
  auto* ParentQuick = dynamic_cast<TQuickWinControl*>(Parent());
  const uint32_t Back = ParentQuick ? ParentQuick->GetBackColor() : static_cast<uint32_t>(Color());
  BevelColors_ = BorderedBevelColors(Back & 0xFFFFFF, BevelDepth_);
}

void TQuickBorderedControl::GetInnerRect(vcl::TRect& R) const { R = GetClientRect(); }

void TQuickBorderedControl::Dispatch(vcl::TMessage& Message) {
  if (Message.Msg == vcl::CM_PARENTCOLORCHANGED) {
    // The inherited handling goes first, so that the bevel colours are derived after the control
    // has dealt with the parent's change.
    TExtraQuickCustomControl::Dispatch(Message);
    UpdateBevelColors();
    Invalidate();
    return;
  }
  if (PaintsOwnWindow() && quickborder::DispatchNonClient(*this, Message)) return;
  TExtraQuickCustomControl::Dispatch(Message);
}
