// The button's face: the frame (classic or vector), the glyph cell with its effect, the caption
// and the drop-down arrow, drawn into the paint bitmap of the control base.
#include <algorithm>
#include <cmath>

#include "DIBmp.h"
#include "MyTransBtn.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "VectorWheelGeometry.h"

using vcl::TRect;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Relies on the order of the enumerators: every style from FS_VectorTransparent onwards counts as
// vector, so a new classic style must be placed before it.
bool IsVector(TBtnFrameStyle S) { return S >= FS_VectorTransparent; }

// Turns UTF-8 into UTF-16. The lead byte gives the length N and its payload bits, and each
// following byte adds six more: E2 82 AC has N = 3, starts at 2, becomes 0x82 and ends as 0x20AC.
// A sequence cut off by the end of the string ends the loop and is dropped.
std::u16string CaptionText(const std::string& S) {
  std::u16string R;
  for (size_t i = 0; i < S.size();) {
    const unsigned char C = static_cast<unsigned char>(S[i]);
    const size_t N = C >= 0xF0 ? 4 : C >= 0xE0 ? 3 : C >= 0xC0 ? 2 : 1;
    if (i + N > S.size()) break;
    char32_t U = N == 1 ? C : (C & (0x7F >> N));
    for (size_t k = 1; k < N; ++k) U = (U << 6) | (static_cast<unsigned char>(S[i + k]) & 0x3F);
    // Beyond 16 bits a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, which splits into
    // D83D and DE00.
    if (U >= 0x10000) {
      U -= 0x10000;
      R.push_back(static_cast<char16_t>(0xD800 + (U >> 10)));
      R.push_back(static_cast<char16_t>(0xDC00 + (U & 0x3FF)));
    } else {
      R.push_back(static_cast<char16_t>(U));
    }
    i += N;
  }
  return R;
}

// The weights add up to 256, so the shift by 8 brings the result back to 0..255; the lowest byte
// is weighted 77, the middle one 151.
int32_t Luma(uint32_t C) { return ((C & 0xFF) * 77 + ((C >> 8) & 0xFF) * 151 + ((C >> 16) & 0xFF) * 28) >> 8; }

// Copies a cell into a pooled 32-bit bitmap (alpha 255 from shallower glyphs).
TDIB* CellCopy(TDIBmp& Glyph, const TRect& Src) {
  // Can be null, so callers test the result; each must hand a bitmap back through ReleaseTempDIB.
  TDIB* T = AcquireTempDIB(Src.Right - Src.Left, Src.Bottom - Src.Top, true);
  if (T) Glyph.CopyRect(T, 0, 0, Src);
  return T;
}

}  // namespace

// A negative colour in the quick font means "not set" and falls back to the control's ordinary
// font.
uint32_t TCustomQuickBtn::FontColor() {
  const int32_t C = QuickFont().Color();
  return C < 0 ? static_cast<uint32_t>(Font().Color()) : static_cast<uint32_t>(C);
}

void TCustomQuickBtn::Paint() {
  if (!QuickCanvas().DIB) return;
  DrawButton(TRect{0, 0, Width(), Height()});
  if (OnPaint) OnPaint(this);
}

// DrawCell and DrawRasterRows dereference ActiveGlyph without a test of their own, so they may run
// only after this has returned true, as DrawGlyph ensures.
bool TCustomQuickBtn::GlyphReady() {
  TDIBmp* G = ActiveGlyph();
  return G && G->Size() > 0 && QuickCanvas().DIB;
}

// Draws one cell unscaled at the top left of R and cuts off what does not fit. Opacity runs from 0
// (nothing drawn) to 256 (opaque).
void TCustomQuickBtn::DrawCell(TDIB& DIB, int32_t Cell, const TRect& R, int32_t Opacity) {
  TDIBmp& G = *ActiveGlyph();
  TRect Src = G.CellRect(Cell);
  Src.Right = std::min(Src.Right, Src.Left + (R.Right - R.Left));
  Src.Bottom = std::min(Src.Bottom, Src.Top + (R.Bottom - R.Top));
  if (Src.Right <= Src.Left || Src.Bottom <= Src.Top || Opacity <= 0) return;
  // Cells with their own alpha must be composited even at full opacity; shallower ones can be
  // copied straight over the target.
  if (G.BitCount() == 32) {
    G.AlphaDraw(&DIB, R.Left, R.Top, std::min(Opacity, 256), Src);
    return;
  }
  if (Opacity >= 256) {
    G.CopyRect(&DIB, R.Left, R.Top, Src);
    return;
  }
  // A shallower cell has no alpha to blend with, so partial opacity goes through a 32-bit copy.
  if (TDIB* T = CellCopy(G, Src)) {
    T->AlphaDraw(&DIB, R.Left, R.Top, Opacity, TRect{0, 0, Src.Right - Src.Left, Src.Bottom - Src.Top});
    ReleaseTempDIB(T);
  }
}

// Lays the second cell over the one already drawn, row by row with varying opacity, so the change
// sweeps through the glyph as a soft band.
void TCustomQuickBtn::DrawRasterRows(TDIB& DIB, int32_t Second, const TRect& R) {
  TDIBmp& G = *ActiveGlyph();
  const TRect Src = G.CellRect(QVIndex_ + Second);
  const int32_t H = std::min(Src.Bottom - Src.Top, R.Bottom - R.Top);
  const int32_t W = std::min(Src.Right - Src.Left, R.Right - R.Left);
  if (H <= 0 || W <= 0) return;
  TDIB* T = CellCopy(G, TRect{Src.Left, Src.Top, Src.Left + W, Src.Top + H});
  if (!T) return;
  const double A = (!Enabled() && DisabledCell_) ? 1.0 : FXAmount();
  for (int32_t L = 0; L < H; ++L) {
    // With H = 20 and A = 1, row 0 gets a quarter of Pi and opacity 150, row 4 reaches the peak of
    // 255, and rows from 12 on are clamped to Pi and skipped. At A = 0.5 the band sits lower: row
    // 12 gets 75 and row 16 gets 128.
    const double Arg = std::clamp((L * 5.0 / (4.0 * H) + 0.25 - (1 - A) * 1.5) * Pi, 0.0, Pi);
    const double Weight = (std::pow(3.0, std::sin(Arg)) - 1) * A * 0.5;
    const int32_t Opacity = static_cast<int32_t>(std::lround(255 * Weight));
    if (Opacity <= 0) continue;
    T->AlphaDraw(&DIB, R.Left, R.Top + L, Opacity >= 255 ? 256 : Opacity, TRect{0, L, W, L + 1});
  }
  ReleaseTempDIB(T);
}

void TCustomQuickBtn::DrawGlyph(const TRect& R) {
  if (!GlyphReady()) return;
  TDIB& DIB = *QuickCanvas().DIB;
  // A DisabledCell_ of 0 means there is no such cell; a disabled button then draws like an enabled
  // one. Cell numbers are offsets from QVIndex_.
  const bool Disabled = !Enabled() && DisabledCell_ != 0;
  switch (FXType_) {
    case FX_Blend: {
      // Scales the level to a weight out of 256: level 6144 gives 128, an even mix.
      int32_t Second = DownCell_, Weight = FXLevel_ / 48;
      if (Disabled) Second = DisabledCell_, Weight = 256;
      TDIBmp& G = *ActiveGlyph();
      if (G.BitCount() == 32 && Weight > 0 && Weight < 256) {
        // Cross-fade of the two cells, then one composite.
        const TRect A = G.CellRect(QVIndex_), B = G.CellRect(QVIndex_ + Second);
        TDIB* T = CellCopy(G, A);
        TDIB* U = CellCopy(G, B);
        if (T && U) {
          const int32_t W = std::min(A.Right - A.Left, B.Right - B.Left);
          const int32_t H = std::min(A.Bottom - A.Top, B.Bottom - B.Top);
          // Mixing the bytes first avoids compositing two translucent cells on top of each other.
          // With P = 200, Q = 100 and Weight = 64 the result is 200 - 25 = 175. Alpha is mixed
          // like the colours.
          for (int32_t Y = 0; Y < H; ++Y) {
            uint8_t* P = T->RowPtr(Y);
            const uint8_t* Q = U->RowPtr(Y);
            for (int32_t X = 0; X < W * 4; ++X) P[X] = static_cast<uint8_t>(P[X] + ((Q[X] - P[X]) * Weight) / 256);
          }
          T->AlphaDraw(&DIB, R.Left, R.Top, 256,
                       TRect{0, 0, std::min(W, R.Right - R.Left), std::min(H, R.Bottom - R.Top)});
        }
        ReleaseTempDIB(T);
        ReleaseTempDIB(U);
        return;
      }
      // At full weight the first cell is left out, so it cannot show through transparent parts of
      // the second.
      if (Weight < 256) DrawCell(DIB, QVIndex_, R, 256);
      if (Weight > 0) DrawCell(DIB, QVIndex_ + Second, R, Weight);
      return;
    }
    case FX_HRasterBlend:
      DrawCell(DIB, QVIndex_, R, 256);
      if (FXLevel_ == 0 && !Disabled) return;
      DrawRasterRows(DIB, Disabled ? DisabledCell_ : DownCell_, R);
      return;
    default: {
      // Disabled wins over pressed, and pressed over hovered; offset 0 is the resting cell.
      int32_t Cell = 0;
      if (Disabled) Cell = DisabledCell_;
      else if (Down_) Cell = DownCell_;
      else if (Hover_) Cell = OverCell_;
      DrawCell(DIB, QVIndex_ + Cell, R, 256);
      return;
    }
  }
}

// Works from the outside in: border and frame first, then glyph, arrow and caption. T is the
// content rectangle, narrowed by the frame and moved by the press before anything is placed in it.
void TCustomQuickBtn::DrawButton(const TRect& Client) {
  TDIB& DIB = *QuickCanvas().DIB;
  const TDispMetrics& M = Metrics();
  const bool Vector = IsVector(Style_);
  TRect R = Client;
  TRect T = Client;
  const uint32_t FC = FontColor();
  float Mix = Down_ ? 1.0f : 0.0f;
  if (!Vector) {
    const int32_t Bw = BorderWidthEx();
    if ((Options_ & tbBorder) && Bw > 0) {
      DrawBorder(BorderStyle(), DIB, R, MakeBorderColors(vcl::ParentBackColor(this) & 0x00FFFFFF, 86));
      R = TRect{R.Left + Bw, R.Top + Bw, R.Right - Bw, R.Bottom - Bw};
    }
    DrawClassicFrame(Style_, DIB, R, Down_, BevelColors_);
    // This style shows nothing but its glyph: no caption, arrow or press offset.
    if (Style_ == FS_Bitmap) {
      DrawGlyph(R);
      return;
    }
    T = R;
  } else if (Style_ != FS_VectorTransparent && DIB.Renderer()) {
    TFrameGeometry G = FrameGeometryOn(Client);
    Mix = G.Mix;
    if (Style_ == FS_SoberOutlineSwitch && !Down_) G.Color1 = FC;
    if (Style_ == FS_Pad || Style_ == FS_TitleBar || Style_ == FS_SoberOutlineColor || Style_ == FS_Pad2Color)
      G.Color1 = knob::Blend(G.Color1, knob::Shade(FC, -144), static_cast<int32_t>(std::lround(Mix * 256)));
    // Color3 takes the opposite weight to Color1: a Mix of 0.25 gives 64 there and 192 here.
    if (Style_ == FS_Pad2Color)
      G.Color3 = knob::Blend(ExtraColor_, knob::Shade(FC, -144), static_cast<int32_t>(std::lround((1 - Mix) * 256)));
    DrawFrame(G, DIB);
    if (!(Options_ & tbNoAutoMargins))
      T = TRect{static_cast<int32_t>(std::lround(G.X1)), static_cast<int32_t>(std::lround(G.Y1)),
                static_cast<int32_t>(std::lround(G.X2)), static_cast<int32_t>(std::lround(G.Y2))};
  }
  if (Down_ && (Options_ & tbShowPressed)) {
    // Classic frames and these three vector styles also move one pixel right when pressed; the
    // others only move down.
    const bool Right = !Vector || Style_ == FS_DistinctArrow || Style_ == FS_ColorBtn || Style_ == FS_Pad2Color;
    const int32_t DX = Right ? 1 : 0, DY = (M.LineWidth + 1) / 2;
    T = TRect{T.Left + DX, T.Top + DY, T.Right + DX, T.Bottom + DY};
  }
  // Computed after the press offset so that the glyph moves with the content; DrawCaption also
  // needs it to keep the text clear of the glyph.
  const TRect G = GlyphRectIn(T, TextAlign_, Spacing_, GlyphWidth_, GlyphHeight_);
  DrawGlyph(G);

  uint32_t C = FC;
  if (Style_ == FS_SoberOutlineSwitch && Down_) {
    C = Color();
  } else if (Style_ == FS_Pad || Style_ == FS_TitleBar || Style_ == FS_SoberOutlineColor ||
             Style_ == FS_SoberOutlineTransparent || Style_ == FS_SoberOutlineFill || Style_ == FS_Pad2Color) {
    const bool Outline = Style_ == FS_SoberOutlineColor || Style_ == FS_SoberOutlineTransparent ||
                         Style_ == FS_SoberOutlineFill;
    float A = FXAmount();
    // A latched outline button counts as fully animated here, whatever FXAmount returns at the
    // moment.
    if (Outline && Down_ && StayDown() && FXWhen == TFXWhen::FX_OnOver) A = 1.0f;
    const uint32_t X = Outline ? Color() : knob::Shade(Color(), -68);
    C = (Options_ & tbLightenCaption) ? knob::Shade(X, static_cast<int32_t>(std::lround(A * 32)))
                                      : knob::Blend(X, FC, static_cast<int32_t>(std::lround(A * 256)));
  }
  const bool HasCaption = !Caption().empty();
  TRect Text = T;
  const bool Arrow = (Options_ & tbDownArrow) && Enabled();
  if (Arrow) DrawArrow(DIB, Text, Vector, HasCaption);  // reserves room in Text and draws the arrow
  if (HasCaption) DrawCaption(DIB, Text, G, C);
}

// Text is both input and output: room for the arrow is taken from it, and DrawCaption then gets
// the rest. The arrow itself is placed by the untouched copy.
void TCustomQuickBtn::DrawArrow(TDIB& DIB, TRect& Text, bool Vector, bool HasCaption) {
  const TDispMetrics& M = Metrics();
  const TRect Unshifted = Text;
  double V = 0, Push = 0;
  int32_t Gap = 0;
  if (!Vector) {
    V = (Text.Bottom - Text.Top) > M.ScaledF(16) ? M.ScaledF(8) : M.ScaledF(6);
    Gap = M.Scaled(4);
  } else {
    V = std::round(std::min<double>(QuickFont().MetricsValue() + 1, M.ScaledF(9)));
    Gap = Spacing_;
    Push = 0.09;
  }
  // Without a caption the vector arrow does not turn with the animation but keeps its final angle.
  // Otherwise it turns from 0 to -Pi / 2, which is the same direction as the classic 3 * Pi / 2.
  const int32_t Level = (Vector && !HasCaption) ? FXFull : FXLevel_;
  double Angle = Vector ? ((InterfaceSettings().AnimationLevel < 1 || TextAlign_ == ttaBitmapTop)
                               ? -Pi / 2
                               : -Level * (Pi / 2) / FXFull)
                        : 3 * Pi / 2;
  if (Vector && PopupAlign == Popup_Right) Angle = 3 * Pi / 2 - Angle;
  if (Vector && PopupAlign == Popup_Top) Angle = 2 * Pi - Angle;
  const int32_t Room = static_cast<int32_t>(std::lround(V)) + Gap - M.LineWidth;
  if (TextAlign_ == ttaBitmapTop) {
    Text.Bottom -= static_cast<int32_t>(2 * Spacing_ + V / 2);
  } else if (TextAlign_ != ttaLeft) {
    Text.Right -= Room;
  } else if (FXLevel_ > 0) {
    // Left-aligned text gives way gradually, fast at first: at A = 0.5 the factor is 0.875, so a
    // Room of 16 takes 14 pixels.
    const double A = FXAmount();
    Text.Right -= static_cast<int32_t>(std::lround(Room * (1 - std::pow(1 - A, 3))));
  }
  double CX = 0;
  double CY = (Unshifted.Top + Unshifted.Bottom - 1) / 2.0;
  if (Vector) CY = std::ceil(CY - 0.5);
  if (!HasCaption) {
    CX = (Unshifted.Left + Unshifted.Right - 1) / 2.0;
  } else {
    const int32_t R = Unshifted.Right - Gap;
    CX = R - std::lround((V + 1) / 2);
    if (TextAlign_ == ttaRight) Text.Right = R - static_cast<int32_t>(std::lround(V + 1)) - M.IntScale;
  }
  // Left-aligned and bitmap-top layouts keep their right edge at rest, so their arrow appears only
  // once FXLevel_ rises above 0.
  if (!(Text.Right < Unshifted.Right - V || FXLevel_ > 0)) return;
  if (!DIB.Renderer()) return;
  // Moved along the pointing direction, then bounced by the press flash.
  CX = std::round(CX + V * Push * std::cos(Angle + Pi));
  CY = std::round(CY - V * Push * std::sin(Angle + Pi));
  // A triangle over the flash: 0 at both ends and 0.5 in the middle, so the arrow ends where it
  // began.
  const double S = 0.5 - std::fabs(ArrowFlash_ - 0.5);
  if (PopupAlign == Popup_Right && Vector) CX += M.ScaledF(3.3f) * S;
  else CY += M.ScaledF(3.3f) * S;
  const bool Dim = !Enabled() || (Options_ & tbShowDisabled);
  // Alpha climbs from 112 at rest to 244 at FXFull, and stays at 112 when dimmed.
  const int32_t Alpha = 112 + (Dim ? 0 : FXLevel_) * 132 / FXFull;
  const uint32_t Color = (PlatformToDIBColor(FontColor()) & 0x00FFFFFF) | (static_cast<uint32_t>(Alpha) << 24);
  const double Length = Vector ? 1 - 0.1 * FXAmount() : 1;
  DrawArrowShape(DIB, Color, 2, Angle, 0, Length, V, CY, CX);
}

void TCustomQuickBtn::DrawCaption(TDIB& DIB, const TRect& T, const TRect& G, uint32_t C) {
  // A handler replaces the built-in caption entirely, including its dimmed and highlighted forms.
  if (OnPaintCaption) {
    OnPaintCaption(this);
    return;
  }
  TRect R{T.Left + Spacing_, T.Top + Spacing_, T.Right - Spacing_, T.Bottom - Spacing_};
  switch (TextAlign_) {
    // The text area ends at the glyph on the side where the glyph sits; the other alignments keep
    // the full inset rectangle.
    case ttaTopLeft: case ttaTop: case ttaTopRight: R.Bottom = G.Top - Spacing_; break;
    case ttaBitmapLeft: R.Right = G.Left - Spacing_; break;
    case ttaBitmapRight: R.Left = G.Right + Spacing_; break;
    default: break;
  }
  const uint32_t Flags = CaptionTextFlags(TextAlign_, Options_);
  const std::u16string Text = CaptionText(Caption());
  TQuickFont& F = QuickFont();
  const bool Dim = !Enabled() || (Options_ & tbShowDisabled);
  if (Dim) {
    if (IsVector(Style_) || Style_ == FS_Glass) {
      DrawText(&DIB, &F, Text, 100, PlatformToOpaqueDIBColor(C), Flags, R);
      return;
    }
    // Engraved: a light copy below and to the right, the dark one in place.
    const int32_t L = Luma(BevelColors_.Base);
    const uint32_t Light = ShiftColor(BevelColors_.Base, 60 * L / 256);
    const uint32_t Dark = ShiftColor(BevelColors_.Base, -96 * L / 256);
    const TDispMetrics& M = Metrics();
    const int32_t DX = static_cast<int32_t>(M.ScaledF(1.0f / 3)), DY = (M.LineWidth + 1) / 2;
    TRect Shifted{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
    // The light copy must come first, or it would cover the edges of the dark one.
    DrawText(&DIB, &F, Text, 256, PlatformToOpaqueDIBColor(Light), Flags, Shifted);
    DrawText(&DIB, &F, Text, 272, PlatformToOpaqueDIBColor(Dark), Flags, R);
    return;
  }
  // tbHighlight acts on a press, and on hover only together with tbOnOver; a drop-down button
  // highlights when pressed even without it, except in the two pad styles.
  const bool Highlight = ((Options_ & tbHighlight) && (Down_ || (Hover_ && (Options_ & tbOnOver)))) ||
                         ((Options_ & tbDownArrow) && Down_ && Style_ != FS_Pad && Style_ != FS_Pad2Color);
  if (Highlight)
    C = (ExtraColor_ != 0 && (Style_ == FS_Transparent || Style_ == FS_VectorTransparent))
            ? ExtraColor_
            : knob::Blend(C, Color(), 352);
  DrawText(&DIB, &F, Text, 272, PlatformToOpaqueDIBColor(C), Flags, R);
}
