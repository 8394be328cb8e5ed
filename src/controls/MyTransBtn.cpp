/*
 * Implements a push button that can stay down, fade, show a bitmap or a vector frame and open a
 * menu. Mouse, touch and accelerator input ends in SetDown, which keeps the pressed state, and in
 * Click. SetDown and SetHover may start AnimateFX, whose timer callback steps the effect level and
 * repaints until nothing moves. The picture is an own glyph or one borrowed from a list or another
 * button, and RefreshGlyph derives cells and size from it. Handlers may destroy the button, so
 * code that calls them checks a weak pointer to Alive_ before it goes on.
 */
#include "MyTransBtn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "BmpLists.h"
#include "ColorHsl.h"
#include "DIBmp.h"
#include "QuickDispMetrics.h"
#include "QuickPopup.h"
#include "QuickPopupPlatform.h"
#include "TouchTools.h"
#include "VectorWheelGeometry.h"

using vcl::TPoint;
using vcl::TRect;

namespace {

constexpr int32_t BevelDepth = 86;

// Pairs a named border style with its set of border bits, so that one table serves both directions
// of the conversion.
struct TBorderRow {
  TQuickBorderStyle Style;
  TQuickBorderStyleEx Ex;
};

constexpr TQuickBorderStyleEx B(TQuickBorderStyleExMember M) { return BorderExBit(M); }

// In the order a read looks them up; bsNone and bsUnknown map onto the empty set.
constexpr TBorderRow BorderRows[] = {
    {bsNone, 0},
    {bsRaised, B(bsxOldRaised)},
    {bsRounded, B(bsxSingle) | B(bsxOldRounded)},
    {bsBlack, B(bsxSingle) | B(bsxBlackFill)},
    {bsSingle, B(bsxSingle)},
    {bsFlatSingle, B(bsxSingle) | B(bsxOldFlat)},
    {bsOpaqueSingle, B(bsxSingle) | B(bsxOpaque)},
    {bsMiterSingle, B(bsxSingle) | B(bsxMiter)},
    {bsOpaqueMiterSingle, B(bsxSingle) | B(bsxOpaque) | B(bsxMiter)},
    {bsColorSingle, B(bsxSingle) | B(bsxColor)},
    {bsColorMiterSingle, B(bsxSingle) | B(bsxColor) | B(bsxMiter)},
    {bsRoomSingle, B(bsxSingle) | B(bsxRoom)},
    {bsDouble, B(bsxDouble)},
    {bsFlatDouble, B(bsxDouble) | B(bsxOldFlat)},
    {bsOpaqueDouble, B(bsxDouble) | B(bsxOpaque)},
    {bsMiterDouble, B(bsxDouble) | B(bsxMiter)},
    {bsColorDouble, B(bsxDouble) | B(bsxColor)},
    {bsOutlineDouble, B(bsxDoubleOutline) | B(bsxOpaque)},
    {bsOpaqueDoubleAlt, B(bsxDoubleAlt) | B(bsxOpaque)},
};

// Relies on the declaration order of TBtnFrameStyle: FS_VectorTransparent and whatever follows it
// count as vector styles.
bool IsVectorStyle(TBtnFrameStyle S) { return S >= FS_VectorTransparent; }
bool IsTransparentStyle(TBtnFrameStyle S) { return S == FS_Transparent || S == FS_VectorTransparent; }

// A system colour (top byte set) resolved to RGB; the toolkit only knows the framework default.
uint32_t ResolvedColor(uint32_t C) { return (C & 0xFF000000u) ? vcl::clBtnFace : C; }

}  // namespace

// ---- free functions ---------------------------------------------------------------------------------

TQuickBorderStyleEx BorderStyleToEx(TQuickBorderStyle Style) {
  for (const TBorderRow& Row : BorderRows)
    if (Row.Style == Style) return Row.Ex;
  return 0;
}

// Needs an exact match of the whole set: bsxSingle alone gives bsSingle, while a combination
// absent from the table, such as bsxSingle with bsxDouble, gives bsUnknown.
TQuickBorderStyle BorderStyleFromEx(TQuickBorderStyleEx Ex) {
  for (const TBorderRow& Row : BorderRows)
    if (Row.Ex == Ex) return Row.Style;
  return bsUnknown;
}

// A set that holds bsxSingle is 1 wide even if a double bit is present too; sets with neither,
// such as bsxOldRaised alone, take no width.
int32_t BorderWidthOfEx(TQuickBorderStyleEx Ex) {
  if (HasBorderEx(Ex, bsxSingle)) return 1;
  if (Ex & (B(bsxDouble) | B(bsxDoubleAlt) | B(bsxDoubleOutline))) return 2;
  return 0;
}

// Align tells where the text goes, so the glyph takes the opposite side at distance S. In a
// rectangle from 0 to 100 with GW 16 and S 4, ttaLeft puts the glyph at 100 - 16 - 4 = 80 to 96.
// The corner values move it only vertically and centre it across. Nothing is clipped: a glyph
// larger than R sticks out.
TRect GlyphRectIn(const TRect& R, TTextAlign Align, int32_t S, int32_t GW, int32_t GH) {
  TRect G;
  switch (Align) {
    case ttaBottomRight: case ttaBottom: case ttaBottomLeft: G.Top = R.Top + S; break;
    case ttaTopLeft: case ttaTop: case ttaTopRight: G.Top = R.Bottom - GH - S; break;
    default: G.Top = R.Top + (R.Bottom - R.Top - GH) / 2; break;
  }
  switch (Align) {
    case ttaRight: case ttaBitmapRight: G.Left = R.Left + S; break;
    case ttaLeft: case ttaBitmapLeft: G.Left = R.Right - GW - S; break;
    default: G.Left = R.Left + (R.Right - R.Left - GW) / 2; break;
  }
  G.Right = G.Left + GW;
  G.Bottom = G.Top + GH;
  return G;
}

// V is the vertical part for the side and centre alignments, where tbTextCenterGlyph takes
// precedence over tbTextCenterUpper. Without options, ttaBottom gives 0x100000 + 0x40 + 0x12 =
// 0x100052 and ttaRight gives 0x100040 + 0x18 + 1 = 0x100059.
uint32_t CaptionTextFlags(TTextAlign Align, TTransBtnOptions O) {
  const uint32_t Base = 0x100000 + ((O & tbTextMidEllipsis) ? 0x100 : 0x40) + ((O & tbTextFillWidth) ? 0x2000 : 0);
  const uint32_t V = (O & tbTextCenterGlyph) ? 0x28 : ((O & tbTextCenterUpper) ? 0x20 : 0x18);
  switch (Align) {
    case ttaTopLeft: return Base;
    case ttaTop: return Base + 2;
    case ttaTopRight: return Base + 1;
    case ttaRight: return Base + V + 1;
    case ttaBottomRight: return Base + 0x11;
    case ttaBottom: return Base + 0x12;
    case ttaBottomLeft: return Base + 0x10;
    case ttaLeft: return Base + V;
    case ttaBitmapLeft: return Base + V + 1;
    case ttaBitmapRight: return Base + V;
    default: return Base + V + 2;
  }
}

// ---- TCustomQuickBtn: state ----------------------------------------------------------------------------

TCustomQuickBtn::TCustomQuickBtn(vcl::TComponent* Owner) : TCustomSelector(Owner) {
  QuickFont();
  // As a selector the button has two values, 0 for up and 1 for down, and it starts and defaults
  // to up.
  StoreRange(0, 1, 0, 0);
  SetBounds(Left(), Top(), 32, 32);
  SetPaintOptions(PaintOptions() | poBuffered);
  // MouseDown and MouseUp decide when a click happens; with csClickEvents the control base would
  // add one of its own.
  ControlStyle &= ~(vcl::csClickEvents | vcl::csDoubleClicks);
  RebuildBevelColors();
}

TCustomQuickBtn::~TCustomQuickBtn() {
  *Alive_ = false;
  // The animation was started with a plain pointer to this button, so FXTick must not run once the
  // button is gone.
  StopAllAnims(this);
  ReleaseQuickCapture(this);
}

// The reference outlives the call: it is the canvas's metrics, or a static default while the
// canvas has none.
const TDispMetrics& TCustomQuickBtn::Metrics() const {
  static const TDispMetrics Unscaled;
  const TDispMetrics* M = QuickCanvas().DispMetrics;
  return M ? *M : Unscaled;
}

// The high visibility setting makes a press light the button even when FXWhen names hovering,
// unless the button opted out with HV_Off.
bool TCustomQuickBtn::EffectOnPress() const {
  return FXType_ != FX_None &&
         (FXWhen == TFXWhen::FX_OnPress || (InterfaceSettings().HighVisibility && HighVisibility() != HV_Off));
}

// Changes state and look without a click; SetDownNotify adds that. PressedState_ repeats the state
// as 0 or 1 for MouseDown to copy into ClickState_.
void TCustomQuickBtn::SetDown(bool Value) {
  if (Value == Down_) return;
  Down_ = Value;
  PressedState_ = Value ? 1 : 0;
  if (Value && (Options_ & tbDownArrow) && InterfaceSettings().AnimationLevel >= 2) FlashArrow();
  if (EffectOnPress()) {
    // A release fades out from full strength even if the press was too short for the level to get
    // there.
    if (!Value) FXLevel_ = FXFull;
    AnimateFX(Down_, false);
  } else {
    Invalidate();
  }
}

void TCustomQuickBtn::SetDownNotify(bool Value, bool Notify) {
  if (Value == Down_) return;
  SetDown(Value);
  if (Notify) Click();
}

// Any value above 0 means down, so 5 acts like 1, and Notify leads to a click only if the state
// changes.
void TCustomQuickBtn::SetValueEx(int32_t V, bool Notify) { SetDownNotify(V > 0, Notify); }

void TCustomQuickBtn::SetDownInstant(bool Value) {
  // A fade under way is left to run on to the new state instead of being cut off.
  if (FXLevel_ > 0 && FXLevel_ < FXFull) {
    SetDown(Value);
    return;
  }
  const TFXType Saved = FXType_;
  // Without an effect type SetDown cannot start an animation, so level and target are set to their
  // end values by hand before the type comes back.
  SetFXType(FX_None);
  SetDown(Value);
  FXTarget_ = Value;
  FXLevel_ = Value ? FXFull : 0;
  SetFXType(Saved);
}

void TCustomQuickBtn::SetHover(bool On) {
  vcl::TControl* Holder = vcl::GetCaptureControl();
  // While another control holds the mouse capture the button does not light up; only its own
  // capture or its parent's lets hovering through. A disabled button does not hover either.
  const bool Now = On && Enabled() && (!Holder || Holder == Parent() || Holder == this);
  if (Now == Hover_) return;
  Hover_ = Now;
  if (FXWhen == TFXWhen::FX_OnOver) AnimateFX(Hover_, false);
  if (Options_ & tbOnOver) Invalidate();
}

void TCustomQuickBtn::Click() { vcl::TControl::Click(); }

// ---- properties ---------------------------------------------------------------------------------------

void TCustomQuickBtn::SetOptions(TTransBtnOptions Value) {
  if (Value == Options_) return;
  Options_ = Value;
  const bool Transparent = (Options_ & tbTransparent) || IsTransparentStyle(Style_);
  SetPaintOptions(Transparent ? (PaintOptions() | poTransparent) : (PaintOptions() & ~poTransparent));
  // The options decide which cell shows which state, so the cells are numbered anew.
  RefreshGlyph();
}

void TCustomQuickBtn::SetStayDown(bool Value) {
  Options2_ = Value ? (Options2_ | tbStayDown) : (Options2_ & ~tbStayDown);
}

void TCustomQuickBtn::SetStyle(TBtnFrameStyle S) {
  if (S == Style_) return;
  Style_ = S;
  uint32_t P = PaintOptions();
  P = ((Options_ & tbTransparent) || IsTransparentStyle(S)) ? (P | poTransparent) : (P & ~poTransparent);
  // Vector styles draw only into the paint bitmap.
  P = IsVectorStyle(S) ? (P | poKeepCanvasHandle) : (P & ~poKeepCanvasHandle);
  SetPaintOptions(P);
  Invalidate();
}

void TCustomQuickBtn::SetBorderStyle(TQuickBorderStyle S) {
  // BorderStyleFromEx reports bsUnknown for a set without a name; storing it here would replace
  // that set with the empty one.
  if (S == bsUnknown) return;
  SetBorderStyleEx(BorderStyleToEx(S));
}

void TCustomQuickBtn::SetAllCorners(TBtnCornerStyle C) {
  for (uint8_t& Corner : Corners_) Corner = C;
  Invalidate();
}

void TCustomQuickBtn::SetFXType(TFXType T) {
  if (T == FXType_) return;
  FXType_ = T;
  RefreshGlyph();
  // Needed beside RefreshGlyph, which returns before its own repaint when there is no glyph.
  Invalidate();
  // A pressed button shows the new effect at full strength at once instead of fading in.
  if (Down_) FXLevel_ = FXFull;
  if (InterfaceSettings().HighVisibility && HighVisibility() == HV_Always) AnimateFX(true, false);
}

void TCustomQuickBtn::SetHighVisibility(THighVisibilityMode Mode) {
  TCustomSelector::SetHighVisibility(Mode);
  if (InterfaceSettings().HighVisibility && Mode == HV_Always) AnimateFX(true, false);
}

void TCustomQuickBtn::RebuildBevelColors() { BevelColors_ = MakeBorderColors(ResolvedColor(Color()), BevelDepth); }

// ---- glyph --------------------------------------------------------------------------------------------

TDIBmp* TCustomQuickBtn::Glyph() {
  // The own glyph is made on first use, which is why SetGlyph and SetNumGlyphs call this method
  // first. A shared glyph still takes precedence in the result.
  if (!OwnGlyph_) {
    OwnGlyph_ = std::make_unique<TDIBmp>();
    OwnGlyph_->OnChange = vcl::TNotifyEvent::Bind<&TCustomQuickBtn::GlyphChanged>(this);
  }
  return SharedGlyph_ ? SharedGlyph_ : OwnGlyph_.get();
}

void TCustomQuickBtn::GlyphChanged(vcl::TObject*) { RefreshGlyph(); }

void TCustomQuickBtn::SetGlyph(TDIBmp* Value) {
  Glyph();
  OwnGlyph_->Assign(Value);
  RefreshGlyph();
}

// Unlike Glyph this creates nothing, so the result may be null.
TDIBmp* TCustomQuickBtn::ActiveGlyph() const { return SharedGlyph_ ? SharedGlyph_ : OwnGlyph_.get(); }

int32_t TCustomQuickBtn::NumGlyphs() const {
  const TDIBmp* G = ActiveGlyph();
  return G ? G->CellCount() : 1;
}

void TCustomQuickBtn::SetNumGlyphs(int32_t N) {
  Glyph();
  OwnGlyph_->SetQVCount(std::max(N, 1));
  RefreshGlyph();
}

void TCustomQuickBtn::SetQVIndex(int32_t V) {
  if (V == QVIndex_) return;
  QVIndex_ = V;
  Invalidate();
}

// Free notifications are kept once asked for: they link both sides, and the other side may have
// asked for one of its own.
void TCustomQuickBtn::SetSourceButton(TCustomQuickBtn* B) {
  // Only stores the link, which Loaded follows later. The free notification lets Notification
  // clear the pointer when that button goes away.
  SourceButton_ = B;
  if (B) FreeNotification(B);
}

void TCustomQuickBtn::Notification(vcl::TComponent* Component, vcl::TOperation Operation) {
  TCustomSelector::Notification(Component, Operation);
  if (Operation != vcl::opRemove) return;
  if (Component == BmpList_ || Component == SourceButton_) {
    if (Component == BmpList_) BmpList_ = nullptr;
    if (Component == SourceButton_) SourceButton_ = nullptr;
    // The shared picture is borrowed, not owned, so it is dropped along with the list or button it
    // came from.
    SharedGlyph_ = nullptr;
    Invalidate();
  }
}

void TCustomQuickBtn::SetBmpList(TDIBmpList* List) {
  BmpList_ = List;
  if (List) FreeNotification(List);
  if (List && List->Glyph()) {
    // These sizes last only while the list's picture is empty; otherwise RefreshGlyph computes
    // them from the cells.
    GlyphWidth_ = List->DefaultWidth;
    GlyphHeight_ = List->DefaultHeight;
    OwnGlyph_.reset();
    SharedGlyph_ = List->Glyph();
  } else if (!List) {
    SharedGlyph_ = nullptr;
  }
  RefreshGlyph();
}

void TCustomQuickBtn::RefreshGlyph() {
  // Cell 0 is the normal picture; the others are numbered in the order down, disabled, hover,
  // skipping those the options do not name. With only disabled and hover cells, DisabledCell_ is 1
  // and OverCell_ is 2, and the pressed state borrows cell 2.
  DownCell_ = DisabledCell_ = OverCell_ = 0;
  int32_t N = 0;
  if (Options_ & tbHasDownGlyph) DownCell_ = N = 1;
  if (Options_ & tbHasDisabledGlyph) DisabledCell_ = ++N;
  if (Options_ & tbHasOnOverGlyph) {
    OverCell_ = ++N;
    if (!DownCell_) DownCell_ = N;
  }
  TDIBmp* G = ActiveGlyph();
  if (!G) return;
  if (G->Size() > 0) {
    // A glyph resolution below 96, including 0, counts as 96. A cell 16 wide at 96 becomes 16 *
    // 144 / 96 = 24 on a display of 144.
    const int32_t Own = std::max(G->PixelsPerInch(), 96);
    GlyphWidth_ = G->CellWidth() * Metrics().PPI / Own;
    GlyphHeight_ = G->Height() * Metrics().PPI / Own;
    if ((FXType_ == FX_Blend || FXType_ == FX_HRasterBlend) &&
        G->BitCount() < 24)
      G->SetBitCount(24);
    if (Style_ == FS_Bitmap && (Options_ & tbAutoSize))
      SetBoundsNoAnchors(this, Left(), Top(), GlyphWidth_, GlyphHeight_);
  }
  AutoTrim();
  Invalidate();
}

// Shrinks a button that shows nothing but its glyph to the glyph's rectangle, so that it can do
// without transparent painting while the old area stays hot. A caption, a border or a pressed look
// needs the full area, so each of these rules it out.
void TCustomQuickBtn::AutoTrim() {
  if (!(Options_ & tbTransparent) || (Options_ & (tbShowPressed | tbBorder))) return;
  if (!(Style_ == FS_Bitmap || IsTransparentStyle(Style_)) || !Caption().empty()) return;
  TRect G = GlyphRectIn(TRect{0, 0, Width(), Height()}, TextAlign_, Spacing_, GlyphWidth_, GlyphHeight_);
  G.Left = std::max(G.Left, 0);
  G.Top = std::max(G.Top, 0);
  G.Right = std::min(G.Right, Width());
  G.Bottom = std::min(G.Bottom, Height());
  if (G.Right <= G.Left || G.Bottom <= G.Top) return;
  // Clearing the option also keeps the next RefreshGlyph from trimming a second time. The field is
  // written directly because SetOptions would call RefreshGlyph and come back here.
  Options_ &= ~tbTransparent;
  const TRect Old = GetClientRect();
  Style_ = FS_Bitmap;
  SetPaintOptions(PaintOptions() & ~(poTransparent | poKeepCanvasHandle));
  // Set before the bounds change, so that UpdateHotRect keeps the rectangle given here. A centred
  // glyph of 16 by 16 in a button of 32 by 32 has G from 8 to 24, which makes the hot rectangle -8
  // to 24 on both axes around a control of 16 by 16.
  HotRectFixed_ = true;
  SetHotRect(TRect{Old.Left - G.Left, Old.Top - G.Top, Old.Right - G.Left, Old.Bottom - G.Top});
  SetBoundsNoAnchors(this, Left() + G.Left, Top() + G.Top, G.Right - G.Left, G.Bottom - G.Top);
}

void TCustomQuickBtn::UpdateHotRect() {
  if (!HotRectFixed_) TCustomSelector::UpdateHotRect();
}

// Takes over the picture of the last button in the chain of sources, not that of the nearest one.
// The picture stays the property of its holder.
void TCustomQuickBtn::ResolveSourceButton() {
  if (!SourceButton_) return;
  // A chain that comes back to a member would never end: the walk stops at the first repeat.
  std::unordered_set<TCustomQuickBtn*> Seen{this};
  TCustomQuickBtn* Last = this;
  while (Last->SourceButton_ && Seen.insert(Last->SourceButton_).second) Last = Last->SourceButton_;
  if (Last == this) return;
  Last->Glyph();
  TDIBmp* G = Last->ActiveGlyph();
  // In a ring the last button may already be showing this button's own glyph; freeing it would
  // leave SharedGlyph_ dangling.
  if (G == OwnGlyph_.get()) return;
  OwnGlyph_.reset();
  SharedGlyph_ = G;
  // With the same picture index the source's cell numbers apply too; with a different one this
  // button keeps its own.
  if (Last->QVIndex_ == QVIndex_) {
    DownCell_ = Last->DownCell_;
    DisabledCell_ = Last->DisabledCell_;
    OverCell_ = Last->OverCell_;
  }
  GlyphWidth_ = Last->GlyphWidth_;
  GlyphHeight_ = Last->GlyphHeight_;
}

void TCustomQuickBtn::Loaded() {
  TCustomSelector::Loaded();
  ResolveSourceButton();
  if (Options_ & tbDownArrow) {
    // An arrow button without an effect gets a hover fade as its default. The fields are set
    // directly, so nothing animates yet.
    if (FXType_ == FX_None) {
      FXType_ = FX_Color;
      FXWhen = TFXWhen::FX_OnOver;
      FXAttack = 85;
      FXRelease = 64;
    }
    Options_ &= ~tbOnOver;
  }
  if (IsVectorStyle(Style_)) {
    if (SharedGlyph_ == nullptr) OwnGlyph_.reset();
    SharedGlyph_ = nullptr;
  }
}

void TQuickBtn::Loaded() {
  TCustomQuickBtn::Loaded();
  if (OnGetText) {
    std::string Text = Caption();
    OnGetText(this, Value_, Text);
    SetCaption(Text);
  }
}

void TQuickBtn::SetDown(bool Value) {
  TCustomQuickBtn::SetDown(Value);
  // Value_ still holds the state before the call, so the comparison tells whether the press
  // changed anything and OnGetText has to be asked for a new caption.
  const int32_t V = Down() ? 1 : 0;
  if (V == Value_) return;
  Value_ = V;
  if (OnGetText) {
    std::string Text = Caption();
    OnGetText(this, V, Text);
    SetCaption(Text);
  }
}

void TCustomQuickBtn::ChangeScale(int32_t M, int32_t D) {
  TCustomSelector::ChangeScale(M, D);
  // An unchanged scale needs no work, and D = 0 would divide by zero.
  if (M == D || D == 0) return;
  // Multiplied in 64 bits so that the product cannot overflow; a spacing of 4 scaled by 144 / 96
  // becomes 6.
  Spacing_ = static_cast<int32_t>(static_cast<int64_t>(Spacing_) * M / D);
  const int32_t PPI = Metrics().PPI;
  if (BmpList_) {
    BmpList_->ScaleToPPI(PPI, 0);
    // Assigning the same list again fetches its glyph and default sizes as they are after scaling.
    SetBmpList(BmpList_);
  } else if (OwnGlyph_ && OwnGlyph_->Size() > 0) {
    OwnGlyph_->SetPixelsPerInch(PPI, 0);
    RefreshGlyph();
  }
}

// ---- effects ------------------------------------------------------------------------------------------

void TCustomQuickBtn::AnimateFX(bool Target, bool Blink) {
  if (FXType_ == FX_None) return;
  // A pending blink is not cut short by a request for the opposite state.
  if (BlinkPending_ && Target != FXTarget_) return;
  BlinkPending_ = Blink;
  // High visibility can keep the light on against a request to turn it off: with HV_Always at any
  // time, with HV_OnDown while the button is down. A blink is exempt, since it has to go both
  // ways.
  if (!InterfaceSettings().HighVisibility || Blink)
    FXTarget_ = Target;
  else
    FXTarget_ = Target || HighVisibility() == HV_Always || (Down_ && HighVisibility() == HV_OnDown);
  vcl::TWinControl* P = Parent();
  const bool Shown = !(ComponentState() & vcl::csReading) && P && P->HandleAllocated() &&
                     ((Options_ & tbHiddenAnim) || (Visible() && P->Visible()));
  if (!Shown || InterfaceSettings().AnimationLevel <= 0) {
    // With no animation to run, the state jumps to where the blink would have ended: one that asks
    // for on ends off, so the target is flipped.
    if (BlinkPending_) {
      FXTarget_ = !FXTarget_;
      BlinkPending_ = false;
    }
    FXLevel_ = FXTarget_ ? FXFull : 0;
    Invalidate();
    return;
  }
  StartAnim(true, &FXTick, this);
}

bool TCustomQuickBtn::FlashArrow() {
  // StepFX lets this decay. If the timer cannot start, nothing would bring it down again, so it is
  // cleared at once.
  ArrowFlash_ = 1.0f;
  if (StartAnim(false, &FXTick, this)) return true;
  ArrowFlash_ = 0;
  return false;
}

// Moves Level towards 0 or FXFull and returns whether another step is needed. From 100 with
// Release 64 and 2 ticks, 100 - 128 falls below 1 and becomes 0. At either end a pending blink
// turns round once, because Pending is cleared; Blink keeps the level swinging for as long as the
// caller passes true.
bool StepFXLevel(int32_t& Level, bool& Target, bool& Pending, int32_t Ticks, int32_t Attack, int32_t Release,
                 bool Blink) {
  Blink = Blink || Pending;
  if (!Target) {
    Level -= Release * Ticks;
    if (Level >= 1) return true;
    Level = 0;
  } else {
    Level += Attack * Ticks;
    if (Level < FXFull) return true;
    Level = FXFull;
  }
  if (!Blink) return false;
  Target = !Target;
  Pending = false;
  return true;
}

bool TCustomQuickBtn::StepFX(int32_t Ticks, int32_t IntervalMs) {
  const bool BlinkCondition = (FXBlink == TFXBlink::FX_BlinkOnPress && Down_) ||
                              (FXBlink == TFXBlink::FX_BlinkOnOver && Hover_);
  bool GoesOn = FXType_ != FX_None &&
                StepFXLevel(FXLevel_, FXTarget_, BlinkPending_, Ticks, FXAttack, FXRelease, BlinkCondition);
  // Fades exponentially to 1 percent within Ms milliseconds: with 650 and steps of 65, ten steps
  // take 1.0 to 0.01. Values up to 1/4096 are cut to zero, so that the animation comes to an end.
  auto Decay = [&](float& V, double Ms) {
    if (V <= 0) return;
    V = static_cast<float>(V * std::exp(std::log(0.01) * IntervalMs / Ms));
    if (V <= 1.0f / 4096) V = 0;
    else GoesOn = true;
  };
  Decay(ArrowFlash_, 650);
  Decay(FrameFlash, 450);
  return GoesOn;
}

void FC_API TCustomQuickBtn::FXTick(void* Self) {
  auto* Btn = static_cast<TCustomQuickBtn*>(Self);
  const bool GoesOn = Btn->StepFX(AnimTicksDue(), std::max(AnimInterval(), 1));
  // Comes before the stop, so the last step is painted too and the end state reaches the screen.
  Btn->Invalidate();
  if (!GoesOn) StopAnim(&FXTick, Btn);
}

// ---- mouse, touch and keys ---------------------------------------------------------------------------

void TCustomQuickBtn::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == vcl::mbLeft && IsForeignTouchMouse(this, Shift)) return;
  // Handlers run by the base class or by Click may destroy this button. Alive_ goes with it, the
  // weak pointer expires, and the method returns without touching a member.
  const std::weak_ptr<bool> Alive = Alive_;
  TCustomSelector::MouseDown(Button, Shift, X, Y);
  if (Alive.expired()) return;
  // The two extra mouse buttons open the menu as well when the left one is set to do so.
  const bool IsPopupButton =
      Button == PopupButton || ((Button == vcl::mbX1 || Button == vcl::mbX2) && PopupButton == vcl::mbLeft);
  if (IsPopupButton && (PopupMenu() || BeforePopup)) {
    // With Popup_Normal nothing opens here, since GetPopupMenu offers the menu to the base class
    // instead. Either way the press is not tracked as a click.
    if (PopupAlign != Popup_Normal) ShowPopup(PopupMenu(), PopupAlign, 0);
    return;
  }
  if (Button != vcl::mbLeft) return;
  if ((Options_ & tbFocusParent) && Parent() && Parent()->CanFocus()) Parent()->SetFocus();
  // ClickState_ is 2 while no press is tracked; during a press it holds the state the button had
  // before, 0 for up and 1 for down.
  if (ClickState_ == 2) ClickState_ = PressedState_;
  // With tbNoRelease a button that is down cannot be clicked up. Going back to 2 keeps MouseMove
  // from changing it and MouseUp from clicking.
  if ((Options_ & tbNoRelease) && ClickState_ == 1) {
    ClickState_ = 2;
    ReleaseQuickCapture(this);
    if (MouseCapture()) SetMouseCapture(false);
    return;
  }
  SetQuickCapture(this);
  SetDown(ClickState_ == 0);
  SetHover(true);
  const bool Touch = (Shift & vcl::ssTouch) != 0;
  if (Options_ & tbDirectClick) {
    // The click comes with the press here, so tracking ends now and a toggled button keeps its new
    // state while the pointer moves.
    if (StayDown()) ClickState_ = 2;
    else if (Touch && FXWhen == TFXWhen::FX_OnOver) AnimateFX(true, true);
    Click();
    if (Alive.expired()) return;
  }
  if (Touch) SetHover(true);
}

void TCustomQuickBtn::MouseMove(vcl::TShiftState Shift, int32_t X, int32_t Y) {
  TCustomSelector::MouseMove(Shift, X, Y);
  if ((Options_ & tbNoLostFocus) || ClickState_ == 2) return;
  const TRect C = GetClientRect();
  const bool Inside = X >= C.Left && X < C.Right && Y >= C.Top && Y < C.Bottom;
  // Inside the button the state is the opposite of the one before the press, outside it is the old
  // one again: a button that was up (0) shows down inside and up outside, one that was down (1)
  // the reverse.
  SetDown(Inside != (ClickState_ == 1));
  SetHover(Inside);
}

void TCustomQuickBtn::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) {
  if (IsForeignTouchMouse(this, Shift)) return;
  const std::weak_ptr<bool> Alive = Alive_;
  const bool Touch = (Shift & vcl::ssTouch) != 0;
  // Only a press this button tracked clicks: a release after a refused press (or one that began
  // elsewhere) is no click.
  if (Button == vcl::mbLeft && !(Options_ & tbDirectClick) && Hover_ && ClickState_ != 2) {
    if (Touch && FXWhen == TFXWhen::FX_OnOver && !StayDown()) AnimateFX(true, true);
    // Runs before the button comes up again, so a handler still sees the pressed state. Leaving
    // the button clears Hover_ in MouseMove, which is how dragging off cancels the click.
    Click();
    if (Alive.expired()) return;
  }
  TCustomSelector::MouseUp(Button, Shift, X, Y);
  if (Alive.expired()) return;
  if (!Enabled() || (Button != vcl::mbLeft && ClickState_ == 2)) return;
  ClickState_ = 2;
  if (!StayDown() && !(Options_ & tbOnOver)) SetDown(false);
  if (Touch) SetHover(false);
  ReleaseQuickCapture(this);
}

void TCustomQuickBtn::DoTouch() {
  TCustomSelector::DoTouch();
  TTouchEngine& Engine = TouchEngine();
  if (Engine.ContactCount() == 0) return;
  // Only the first contact counts. It is replayed as a left press, move or release, with ssTouch
  // set so that the mouse methods can tell a finger from a mouse.
  const TTouchContact C = Engine.Contact(0);
  if (!C.IsNewControl()) return;
  const int32_t X = static_cast<int32_t>(std::lround(C.X));
  const int32_t Y = static_cast<int32_t>(std::lround(C.Y));
  const vcl::TShiftState Shift = vcl::KeyboardShiftState() | vcl::ssLeft | vcl::ssTouch | vcl::ssCommand;
  if (C.WentDown()) MouseDown(vcl::mbLeft, Shift, X, Y);
  else if (C.WentUp()) MouseUp(vcl::mbLeft, Shift, X, Y);
  else MouseMove(Shift, X, Y);
}

bool TCustomQuickBtn::HandleDialogChar(vcl::TMessage& Message) {
  // Bit 30 is set when the key was already down, so holding it does not repeat the click.
  // Accelerators also rest while a control has captured the mouse.
  if (AccelKey == NoAccelKey || (Message.LParam & (1 << 30)) || vcl::GetCaptureControl()) return false;
  const uint32_t Char = static_cast<uint32_t>(Message.WParam) & 0xFFFF;
  if (Char == 0) return false;
  // Only a to z are converted, 'a' 97 - 32 = 65 giving 'A', for the caption test; AccelKey is
  // compared with the character as it came.
  const uint16_t Upper = static_cast<uint16_t>((Char >= 'a' && Char <= 'z') ? Char - 32 : Char);
  if (Char != AccelKey && !vcl::IsAccel(Upper, Caption())) return false;
  if (!Enabled()) return false;
  if (StayDown()) SetDownNotify(!Down_, true);
  else Click();
  Message.Result = 1;
  return true;
}

bool TCustomQuickBtn::HitsPoint(int32_t X, int32_t Y) {
  // Without the precise test, and for the plain styles, the base class answers; otherwise the
  // frame's shape decides, so a point within the bounds can still miss.
  if (!PreciseHitTest || Style_ <= FS_VectorTransparent) {
    vcl::TMessage M{vcl::CM_HITTEST, 0, vcl::PointToLParam(X, Y), 0};
    TCustomSelector::Dispatch(M);
    return M.Result != 0;
  }
  // A side of 0 is raised to 1 to ask for a usable size. Once acquired, the bitmap must be
  // released whatever the test says, so the result is stored first.
  TDIB* Temp = AcquireTempDIB(std::max(Width(), 1), std::max(Height(), 1), true);
  if (!Temp) return false;
  const TFrameGeometry G = FrameGeometryOn(TRect{0, 0, Width(), Height()});
  const bool Hit = Temp->Renderer() && FrameHitTest(G, *Temp, static_cast<float>(X), static_cast<float>(Y));
  ReleaseTempDIB(Temp);
  return Hit;
}

void TCustomQuickBtn::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (PopupMenu()) SetHover(false);
  TCustomSelector::DoContextPopup(MousePos, Handled);
}

// With another alignment MouseDown opens the menu through ShowPopup, so none is offered here.
vcl::TPopupMenu* TCustomQuickBtn::GetPopupMenu() { return PopupAlign == Popup_Normal ? PopupMenu() : nullptr; }

void TCustomQuickBtn::Dispatch(vcl::TMessage& Message) {
  switch (Message.Msg) {
    case vcl::CM_MOUSEENTER:
      SetHover(true);
      break;
    case vcl::CM_MOUSELEAVE:
      SetHover(false);
      break;
    case vcl::CM_DIALOGCHAR:
      if (HandleDialogChar(Message)) return;
      break;
    case vcl::CM_HITTEST:
      if (PreciseHitTest && Style_ > FS_VectorTransparent) {
        Message.Result = HitsPoint(vcl::LParamX(Message.LParam), vcl::LParamY(Message.LParam)) ? 1 : 0;
        return;
      }
      break;
    case vcl::CM_ENABLEDCHANGED:
      // A disabled button comes up at once, without a fade unless one is already running.
      if (!Enabled()) SetDownInstant(false);
      Invalidate();
      break;
    case vcl::CM_COLORCHANGED:
      RebuildBevelColors();
      break;
    case vcl::CM_TEXTCHANGED:
      Invalidate();
      break;
    case vcl::wm::ContextMenu:
      TCustomSelector::Dispatch(Message);
      // Reported as handled whatever the base class answered.
      Message.Result = 1;
      return;
    case vcl::QM_LEFTPOPUPQUERY:
      if (PopupMenu() && PopupButton != vcl::mbRight) Message.Result = 1;
      return;
    default:
      break;
  }
  TCustomSelector::Dispatch(Message);
}

// ---- popup --------------------------------------------------------------------------------------------

TFrameGeometry TCustomQuickBtn::FrameGeometryOn(const TRect& R) const {
  TFrameGeometry G;
  G.Color1 = ResolvedColor(Color());
  G.Color2 = ResolvedColor(vcl::ParentBackColor(this) & 0x00FFFFFF);
  if (Style_ >= FS_SoberOutline && Style_ <= FS_SoberOutlineFill) G.Color2 = ExtraColor_;
  G.Color3 = ExtraColor_;
  // Only FX_Blend follows the fade; with the other effects the mix switches between 0 and 1 with
  // the pressed state.
  G.Mix = FXType_ == FX_Blend ? FXAmount() : (Down_ ? 1.0f : 0.0f);
  G.Flash = FrameFlash;
  G.X1 = static_cast<float>(R.Left);
  G.Y1 = static_cast<float>(R.Top);
  G.X2 = static_cast<float>(R.Right);
  G.Y2 = static_cast<float>(R.Bottom);
  std::copy(std::begin(Corners_), std::end(Corners_), std::begin(G.Corners));
  G.Style = Style_;
  G.BorderEx = BorderStyleEx_;
  G.Metrics = &Metrics();
  return G;
}

// Returns the client point at which the menu opens and the span of the edge it lines up with. With
// a plain border 2 wide on a button 100 wide, the span starts at 1 and is 98 long, and a menu
// below opens at Height() - 2, overlapping the border.
TPoint TCustomQuickBtn::PopupPoint(TPopupAlign Align, int32_t& SpanStart, int32_t& SpanLength) {
  const int32_t LW = Metrics().LineWidth;
  int32_t Bw = (Options_ & tbBorder) ? BorderWidthEx() * (IsVectorStyle(Style_) ? LW : 1) : 0;
  if (!IsVectorStyle(Style_) || Style_ == FS_VectorTransparent) {
    SpanStart = std::max(Bw - 1, 0);
    SpanLength = Width() - 2 * SpanStart;
  } else {
    float From = 0, To = 0;
    ContentSpan(FrameGeometryOn(TRect{0, 0, Width(), Height()}), Align != Popup_Bottom, From, To);
    if (Bw == 0) Bw = LW;
    // The span is rounded outwards to whole pixels: with Bw equal to LW, 3.4 to 96.2 starts at 3
    // and is 97 - 3 = 94 long.
    SpanStart = static_cast<int32_t>(std::floor(From)) + (Bw - LW);
    SpanLength = static_cast<int32_t>(std::ceil(To)) - (Bw - LW) - SpanStart;
  }
  if (Align == Popup_Right) return TPoint{Width() - Bw, SpanStart};
  return TPoint{SpanStart, Align == Popup_Top ? Bw : Height() - Bw};
}

// Holds the button pressed and lit while the menu is open, then puts back what it changed.
// Corners, effect settings and the shared minimum width are saved first, because BeforePopup and
// the menu's handlers run in between and may destroy the button.
void TCustomQuickBtn::ShowPopup(vcl::TPopupMenu* Menu, TPopupAlign Align, int32_t Flags) {
  const std::weak_ptr<bool> Alive = Alive_;
  uint8_t SavedCorners[4];
  std::copy(std::begin(Corners_), std::end(Corners_), SavedCorners);
  if ((Options_ & tbFlatCornersOnPopup) && (Align == Popup_Right || Align == Popup_Bottom)) {
    const int32_t Sides[2][2] = {{CornerTopRight, CornerBottomRight}, {CornerBottomRight, CornerBottomLeft}};
    bool Changed = false;
    // Only the two corners on the side of the menu are squared; the shapes tested below stay as
    // they are.
    for (int32_t Index : Sides[Align == Popup_Right ? 0 : 1]) {
      const uint8_t C = Corners_[Index];
      if (C == BC_Square || C == BC_Bulge_H || C == BC_Arrow_Out_H) continue;
      Corners_[Index] = BC_Square;
      Changed = true;
    }
    if (Changed) Invalidate();
  }
  const bool WasDown = PressedState_ == 1;
  if (!(Options2_ & tbKeepStateOnPopup)) SetDown(true);
  int32_t SpanStart = 0, SpanLength = 0;
  TPoint P = PopupPoint(Align, SpanStart, SpanLength);
  TQuickMenuProp& Props = SharedMenuProps();
  const int32_t SavedMinWidth = Props.MinWidth;
  if (Flags & 1) Props.MinWidth = SpanLength;
  const TFXWhen SavedWhen = FXWhen;
  const TFXBlink SavedBlink = FXBlink;
  const bool LitWhileOpen = FXWhen == TFXWhen::FX_OnOver;
  // Moving onto the menu ends the hover, which would put a hover effect out. Treated as a press
  // effect without blinking, it stays lit until the menu closes.
  if (LitWhileOpen) {
    FXWhen = TFXWhen::FX_OnPress;
    FXBlink = TFXBlink::FX_NoBlink;
    AnimateFX(true, false);
  }
  if (BeforePopup) BeforePopup(this, P);
  if (!Alive.expired()) PopupAt(Menu, P);
  // Restored ahead of the alive check, because these settings are shared and must not keep this
  // button's width even when the button is gone.
  SharedMenuProps().MinWidth = SavedMinWidth;
  if (Alive.expired()) return;
  if (LitWhileOpen) {
    FXWhen = SavedWhen;
    FXBlink = SavedBlink;
  }
  AnimateFX(false, false);
  if (vcl::TWinControl* Parent_ = Parent()) {
    // A mouse move at the present cursor position lets the parent bring its hover state up to date
    // after the menu.
    const TPoint C = Parent_->ScreenToClient(quickpopup::CursorPos());
    Parent_->Perform(vcl::wm::MouseMove, 0, vcl::PointToLParam(C.X, C.Y));
    if (Alive.expired()) return;
  }
  if (!std::equal(std::begin(Corners_), std::end(Corners_), SavedCorners)) {
    std::copy(SavedCorners, SavedCorners + 4, Corners_);
    Invalidate();
  }
  SetDown(WasDown);
}

void TCustomQuickBtn::PopupAt(vcl::TPopupMenu* Menu, TPoint P) {
  // BeforePopup may be assigned without a menu, and then it is all that runs.
  if (!Menu) return;
  auto* Quick = dynamic_cast<TQuickPopupMenu*>(Menu);
  TOnOpenWindow SavedOpen;
  if (Quick) {
    Quick->OpeningDirection = static_cast<uint8_t>(PopupAlign);
    SavedOpen = Quick->OnOpenWindow;
    if (Options_ & tbOwnPopupProp) {
      // Kept so that CustomizePopupWindow can pass the call on to the handler it displaces.
      ReplacedOpenWindow_ = SavedOpen;
      Quick->OnOpenWindow = TOnOpenWindow::Bind<&TCustomQuickBtn::CustomizePopupWindow>(this);
    }
  }
  const std::weak_ptr<bool> Alive = Alive_;
  // The menu can go away during Popup just like the button, so each has its own token and only the
  // survivor is written to.
  const std::weak_ptr<bool> MenuAlive = Quick ? Quick->AliveToken() : std::weak_ptr<bool>();
  Menu->SetPopupComponent(this);
  const TPoint S = ClientToScreen(P);
  Menu->Popup(S.X, S.Y);
  if (Quick && !MenuAlive.expired()) Quick->OnOpenWindow = SavedOpen;
  if (!Alive.expired()) ReplacedOpenWindow_ = {};
}

void TCustomQuickBtn::CustomizePopupWindow(vcl::TObject* Menu, TQuickMenuWindow* Window) {
  hsl::THsl H = hsl::FromColor(knob::Shade(FontColor(), -48));
  // Doubles the lightness with a ceiling of 1.0: 0.3 becomes 0.6 and 0.7 becomes 1.0.
  H.L = std::min(H.L * 2, 1.0);
  const uint32_t Highlight = hsl::ToColor(H);
  const uint32_t Base = ShiftColor(BevelColors_.Base, 128) & 0x00FFFFFF;
  TQuickMenuProp& Props = Window->Props;
  Props.SetColors(Base, Highlight);
  // Under a button shown as disabled the menu text is mixed with the background behind it and
  // looks dimmed.
  if (ShowDisabled()) {
    Props.TextColor = knob::Blend(Props.TextColor, Props.BackColor, 160);
    Props.HighlightTextColor = knob::Blend(Props.HighlightTextColor, Props.HighlightColor, 160);
    Props.TitleTextColor = knob::Blend(Props.TitleTextColor, Props.TitleBackColor, 160);
  }
  // The displaced handler runs last, so it sees these colours and its own changes prevail.
  if (ReplacedOpenWindow_) ReplacedOpenWindow_(Menu, Window);
}
