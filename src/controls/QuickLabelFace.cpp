/*
 * Lays out and paints a text label. Alignment and options become text flags, which painting and
 * the ink measurement share; the size measurement takes only one of them. Auto-sizing measures the
 * caption, stores new bounds and then derives the outside rectangle from them. Code that changes
 * the caption, font or options directly must call AutoSize or UpdateOutsideRect itself, since the
 * setters refresh only the flags. Painting starts from the same text rectangle as the ink
 * measurement, so both place the text alike.
 */
#include "QuickLabelFace.h"

#include <algorithm>
#include <cmath>

#include "DIBmp.h"
#include "QuickDispMetrics.h"

namespace {

// Platform colour (red in the low byte) to an opaque bitmap colour word $FFRRGGBB.
uint32_t OpaqueBitmapColor(int32_t PlatformColor) {
  const uint32_t C = static_cast<uint32_t>(PlatformColor);
  // Red and blue swap places: $00112233 becomes $FF332211.
  return 0xFF000000u | ((C & 0xFFu) << 16) | (C & 0xFF00u) | ((C >> 16) & 0xFFu);
}

// Luma 0..1 of a platform colour.
double Luma(int32_t PlatformColor) {
  const uint32_t C = static_cast<uint32_t>(PlatformColor);
  const double R = C & 0xFF, G = (C >> 8) & 0xFF, B = (C >> 16) & 0xFF;
  return (0.299 * R + 0.587 * G + 0.114 * B) / 255.0;
}

// Every channel moved by Delta, saturated (the top byte is kept).
int32_t ShiftChannels(int32_t PlatformColor, int32_t Delta) {
  const uint32_t C = static_cast<uint32_t>(PlatformColor);
  uint32_t Result = C & 0xFF000000u;
  for (int Shift = 0; Shift < 24; Shift += 8) {
    // Clamping each channel before it is put back keeps an overflow from carrying into the next
    // colour.
    const int32_t V = std::clamp(static_cast<int32_t>((C >> Shift) & 0xFF) + Delta, 0, 255);
    Result |= static_cast<uint32_t>(V) << Shift;
  }
  return static_cast<int32_t>(Result);
}

// An empty rectangle is ignored, so its coordinates cannot stretch the result.
vcl::TRect Union(const vcl::TRect& A, const vcl::TRect& B) {
  if (A.IsEmpty()) return B;
  if (B.IsEmpty()) return A;
  return vcl::Rect(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                   std::max(A.Bottom, B.Bottom));
}

int32_t Outwards(double V, bool Up) {
  if (!std::isfinite(V)) return 0;
  // Clamped before the cast, because converting a double outside the int32_t range is undefined.
  return static_cast<int32_t>(std::clamp(Up ? std::ceil(V) : std::floor(V), -1e9, 1e9));
}

TQFRectF ToRectF(const vcl::TRect& R) {
  return TQFRectF{double(R.Left), double(R.Top), double(R.Right), double(R.Bottom)};
}

}  // namespace

uint32_t QuickLabelTextFlags(TAlignment Alignment, TQuickLabelOptions Options) {
  uint32_t Flags = FC_TF_PIXEL_SNAP;
  if (Alignment == taRightJustify) Flags |= FC_TF_RIGHT;
  if (Alignment == taCenter) Flags |= FC_TF_HCENTER;
  if ((Options & loKeepInside) && Alignment != taCenter) Flags |= FC_TF_KEEP_INSIDE;
  if (Options & loVCenterUpper)
    Flags |= FC_TF_VCENTER_UPPER;
  else if (Options & loVCenter)
    Flags |= FC_TF_VCENTER;
  if (Options & loWordWrap) Flags |= FC_TF_WORD_WRAP;
  if (Options & loEndEllipsis) Flags |= FC_TF_END_ELLIPSIS;
  if (Options & loPathEllipsis) Flags |= FC_TF_PATH_ELLIPSIS;
  return Flags;
}

int32_t CentredLeft(int32_t Left, int32_t OldWidth, int32_t NewWidth) {
  const int64_t Delta = int64_t{NewWidth} - OldWidth;
  // Left 10 growing from 64 to 67 gives floor(8.5) = 8; shrinking to 61 gives floor(11.5) = 11.
  return static_cast<int32_t>(std::floor(Left - Delta / 2.0));
}

// Goes through SetOptions so that the text flags are computed before the first use.
TQuickLabelFace::TQuickLabelFace() { SetOptions(loAutoSize); }

void TQuickLabelFace::SetOptions(TQuickLabelOptions Value) {
  Options_ = Value;
  // This overwrites the stored alignment: clearing loHCenter later leaves taCenter until
  // SetAlignment is called.
  if (Value & loHCenter) Alignment_ = taCenter;
  TextFlags_ = QuickLabelTextFlags(Alignment_, Options_);
}

void TQuickLabelFace::SetAlignment(TAlignment Value) {
  Alignment_ = Value;
  SetOptions(Options_);
}

vcl::TRect TQuickLabelFace::AutoSizedBounds(bool Reading) {
  if (Reading || Font().Name().empty() || !AutoSizing()) return Bounds;
  int32_t W = 0, H = 0;
  // Of the label's flags only keep-inside reaches the measurement; word wrap and the ellipses do
  // not affect it.
  Font().TextSize(Caption, (TextFlags_ & FC_TF_KEEP_INSIDE) | MeasureFlags, W, H);
  // The engraved copy sits a row lower: the measured height grows by it (a kept height never grows).
  const int32_t NewHeight = (Options_ & loAutoSize) ? H + ((Options_ & loShowDisabled) ? 1 : 0) : Bounds.Height();
  int32_t Left = Bounds.Left;
  // The right edge stays put: bounds from 10 to 74 with a text 50 wide start at 24.
  if (Alignment_ == taRightJustify) Left = Bounds.Right - W;
  if (Alignment_ == taCenter) Left = CentredLeft(Bounds.Left, Bounds.Width(), W);
  return vcl::Bounds(Left, Bounds.Top, W, NewHeight);
}

bool TQuickLabelFace::AutoSize(bool Reading) {
  const vcl::TRect New = AutoSizedBounds(Reading);
  const bool Moved = !(New == Bounds);
  Bounds = New;
  // Must follow the assignment to Bounds, whose size it reads. The return value tells only whether
  // Bounds changed, not the outside rectangle.
  if (!Reading) UpdateOutsideRect();
  return Moved;
}

vcl::TRect TQuickLabelFace::TextRect() const {
  vcl::TRect R = vcl::Rect(0, 0, Bounds.Width(), Bounds.Height());
  // A centred text keeps both edges, since opening one side would move its centre.
  if (AutoSizing()) {
    if (Alignment_ == taLeftJustify) R.Right = OpenSide;
    if (Alignment_ == taRightJustify) R.Left = -OpenSide;
  }
  // Leaves the last row free for the engraved copy, which Paint draws one row lower.
  if (Options_ & loShowDisabled) --R.Bottom;
  if (!(Options_ & loNoMoveUp)) --R.Top;
  return R;
}

bool TQuickLabelFace::UpdateOutsideRect() {
  const vcl::TRect Own = vcl::Rect(0, 0, Bounds.Width(), Bounds.Height());
  vcl::TRect R;
  if (AutoSizing() && !Caption.empty()) {
    TDIB Probe;  // measuring needs no pixels
    TQFRectF Ink = ToRectF(TextRect());
    DrawTextF(&Probe, Font_, Caption, 0, 0, TextFlags_ | FC_TF_RESULT_INK | FC_TF_MEASURE_ONLY, Ink);
    R = vcl::Rect(Outwards(Ink.Left, false), Outwards(Ink.Top, false), Outwards(Ink.Right, true),
                  Outwards(Ink.Bottom, true));
    // An empty ink rectangle stays empty, so that Union can skip it.
    if ((Options_ & loShowDisabled) && !R.IsEmpty()) ++R.Bottom;
  } else {
    R = vcl::Rect(Own.Left - 1, Own.Top, Own.Right + 1, Own.Bottom);
  }
  if (!Transparent()) R = Union(R, Own);
  if (R == OutsideRect_) return false;
  OutsideRect_ = R;
  return true;
}

int32_t TQuickLabelFace::EngravedLight(int32_t Background) {
  // For $C0C0C0 the luma is 0.753: each channel rises by 45 to 237 here, and falls by 65 to 127 in
  // EngravedDark.
  return ShiftChannels(Background, static_cast<int32_t>(std::nearbyint(60 * Luma(Background))));
}

int32_t TQuickLabelFace::EngravedDark(int32_t Background) {
  return ShiftChannels(Background, -static_cast<int32_t>(std::nearbyint(86 * Luma(Background))));
}

int32_t TQuickLabelFace::LineWidth() const { return Metrics ? Metrics->LineWidth : 1; }

void TQuickLabelFace::FillBackground(TDIB* Bitmap) const {
  const vcl::TRect R = vcl::Rect(0, 0, Bounds.Width(), Bounds.Height());
  const uint32_t C = OpaqueBitmapColor(Color);
  const int32_t Round = 4 * LineWidth(), Subtle = 2 * LineWidth();
  switch (Style) {
    case QL_Rounded: Bitmap->FillRoundRect(R, Round, C, 256, true, true, true, true); break;
    case QL_RoundedTop: Bitmap->FillRoundRect(R, Round, C, 256, true, true, false, false); break;
    case QL_RoundedBottom: Bitmap->FillRoundRect(R, Round, C, 256, false, false, true, true); break;
    case QL_RoundedSubtle: Bitmap->FillRoundRect(R, Subtle, C, 256, true, true, true, true); break;
    default: Bitmap->FillRect(R, C, 256); break;
  }
}

void TQuickLabelFace::Paint(TDIB* Bitmap) {
  if (!Bitmap || Bitmap->GetEmpty()) return;
  if (!Transparent()) FillBackground(Bitmap);
  const vcl::TRect Text = TextRect();
  uint32_t Ink = OpaqueBitmapColor(Font().Color() != -1 ? Font().Color() : TextColor);
  if (Options_ & loShowDisabled) {
    // The light copy goes first, two thirds of a pixel right and one row down, so the dark text
    // lies over it.
    TQFRectF Lit = ToRectF(Text);
    Lit.Left += 2.0 / 3;
    Lit.Right += 2.0 / 3;
    Lit.Top += 1;
    Lit.Bottom += 1;
    DrawTextF(Bitmap, Font_, Caption, 256, OpaqueBitmapColor(EngravedLight(Color)), TextFlags_, Lit);
    // Replaces the font's colour. Both engraved colours come from Color, even when the label is
    // transparent and never fills with it.
    Ink = OpaqueBitmapColor(EngravedDark(Color));
  }
  // A fresh rectangle for each call, because DrawTextF can write its result into the one it is
  // given.
  TQFRectF Main = ToRectF(Text);
  DrawTextF(Bitmap, Font_, Caption, TextAlpha, Ink, TextFlags_, Main);
}
