// DrawFrame: the vector frame styles. A frame is drawn in up to three passes over the shape of
// its rectangle shrunk by the rim width and the gap: an outline whose contrast against the colour
// behind the frame is limited, the rim (a stroke band) and the face (the fill), then the extras of
// a few styles. Colours are platform words with alpha on top, which is the renderer's $AABBGGRR.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "BtnFrames.h"
#include "BtnFramesStyle.h"
#include "QuickDispMetrics.h"

using btnframes::AlphaOf;
using btnframes::BlueOf;
using btnframes::GreenOf;
using btnframes::HalfDiagonal;
using btnframes::Opaque;
using btnframes::RedOf;
using btnframes::RoundToInt;
using btnframes::WithAlpha;
using dovrender::IRenderer;

namespace {

constexpr double Sqrt2 = 1.41421356237309504880;

struct TBox {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  // A negative D grows the box, which StoreContentRect relies on. Nothing stops a large D from
  // turning a small box inside out.
  TBox Shrunk(double D) const { return TBox{X1 + D, Y1 + D, X2 - D, Y2 - D}; }
};

TBox BoxOf(const TFrameGeometry& G) { return TBox{G.X1, G.Y1, G.X2, G.Y2}; }
void SetBox(TFrameGeometry& G, const TBox& B) {
  G.X1 = static_cast<float>(B.X1);
  G.Y1 = static_cast<float>(B.Y1);
  G.X2 = static_cast<float>(B.X2);
  G.Y2 = static_cast<float>(B.Y2);
}

// A range test: it holds only while the outline styles stay consecutive in the enumeration.
bool IsOutlineStyle(uint8_t Style) { return Style >= FS_SoberOutline && Style <= FS_SoberOutlineFill; }
bool HasDoubleKind(TQuickBorderStyleEx Ex) {
  return HasBorderEx(Ex, bsxDouble) || HasBorderEx(Ex, bsxDoubleAlt) || HasBorderEx(Ex, bsxDoubleOutline);
}
// One corner of another kind is enough to make DrawFrameOn build a new path.
bool UsesCurrentPath(const TFrameGeometry& G) {
  return std::all_of(std::begin(G.Corners), std::end(G.Corners), [](uint8_t C) { return C == BC_UseCurrentPath; });
}

// The gain of a colour: 3.85 times its luma on a 0..1 scale (of 256).
float GainOf(uint32_t Color) {
  // White gives about 3.83 and black 0. Shades multiplied by the gain therefore shrink with the
  // brightness of the base and vanish on black.
  return static_cast<float>(3.85 * (0.299 * RedOf(Color) + 0.587 * GreenOf(Color) + 0.114 * BlueOf(Color)) / 256.0);
}
// Luma weights summing to 2^14 and 2^16.
int64_t Luma14(uint32_t C) { return 4899 * int64_t{RedOf(C)} + 9617 * int64_t{GreenOf(C)} + 1868 * int64_t{BlueOf(C)}; }
int64_t Luma16(uint32_t C) {
  return 19595 * int64_t{RedOf(C)} + 38470 * int64_t{GreenOf(C)} + 7471 * int64_t{BlueOf(C)};
}
uint32_t Shifted(uint32_t Color, double D) { return ShiftColor(Color, RoundToInt(D)); }
// A coordinate rounded to a pixel index, kept far enough from the integer limits that the
// neighbouring indices stay representable.
int32_t PixelIndex(double V) { return RoundToInt(std::clamp(V, -1073741824.0, 1073741824.0)); }

// Everything the passes of one frame need (the steps' names: B, k, t, o, v, w, c, a1, a2, q, u).
struct TFrameParams {
  uint32_t Base = 0;  // B
  float Gain = 0;     // k
  // Exactly 0 means there is no rim, and DrawFrameOn then takes DrawFlatFace instead of DrawFace.
  double Rim = 0;     // t
  double Gap = 0;     // o
  double FaceOffset = 0, TopShade = 0, BottomShade = 0;  // v, w, c
  int32_t Contrast1 = 60, Contrast2 = 60;                // a1, a2
  // An InnerOffset above 0 makes DrawOutline stroke a second, paler ring moved down by that
  // amount.
  double OutlineWidth = 0, InnerOffset = 0;              // q, u
  // Nothing is painted, but DrawFrame still stores the content rectangle, with a gap of 0.
  bool ContentOnly = false;
  bool BlackFill = false;
  bool HasOutline = false;
  // When set, the outline is a vertical gradient from TopOutline down to Outline instead of one
  // colour.
  bool HasTopOutline = false;
  uint32_t Outline = 0, TopOutline = 0;  // M, M2
  uint32_t Behind = 0;                   // P
};

// Step 1: base colour and gain.
void ChooseBase(const TFrameGeometry& G, TFrameParams& F) {
  uint32_t B = G.Color1;
  // A pad with a Color3 has two end colours. While Flash is above 0 Mix is ignored and Color3 is
  // brightened, by 48 at Flash 0.5. Otherwise each channel is blended: 200 in Color1 and 100 in
  // Color3 at Mix 0.25 give 125.
  if (G.Style == FS_Pad && G.Color3 != 0) {
    if (G.Flash > 0) {
      B = Shifted(G.Color3, G.Flash * 96.0);
    } else {
      B = 0;
      for (int Shift = 0; Shift < 24; Shift += 8) {
        const double C1 = (G.Color1 >> Shift) & 0xFFu, C3 = (G.Color3 >> Shift) & 0xFFu;
        B |= static_cast<uint32_t>(std::clamp(RoundToInt(C1 * G.Mix + C3 * (1.0 - G.Mix)), 0, 255)) << Shift;
      }
    }
  } else if (G.Style == FS_Pad2Color) {
    // This style has a fixed body colour (red 58, green 66, blue 71). Color1 and Color3 are left
    // for the two lit halves in DrawPad2ColorExtras.
    B = 58 | (66 << 8) | (71 << 16);
  }
  // Alpha is forced to full here, so styles that fade must set theirs afterwards. The gain belongs
  // to this base; most later shifts of Base leave it as it is.
  F.Base = Opaque(B);
  F.Gain = GainOf(F.Base);
}

// Step 2: the style's parameters.
void ChooseStyleParams(const TFrameGeometry& G, const TDispMetrics& M, TFrameParams& F) {
  const double LWF = M.LineWidthF;
  // Only a Mix that has reached 1 counts as down; a style that tests Up keeps its raised shades
  // through the whole transition.
  const bool Up = G.Mix < 1;
  const bool Gradient = HasBorderEx(G.BorderEx, bsxGradient);
  // A copy taken before the switch: FS_SoberLight raises F.Gain below, and k does not follow.
  const double k = F.Gain;
  F.Rim = LWF;
  F.Gap = M.LineWidth;
  switch (G.Style) {
    case FS_SoberCombo:
    case FS_DistinctArrow:
      // The face offset moves with Mix and feeds both rim shades, so rim and face brighten
      // together. The rim's top goes from 43.44 k to 59.44 k.
      F.FaceOffset = 16.0 * G.Mix;
      F.TopShade = k * (F.FaceOffset + 43.44);
      F.BottomShade = k * (F.FaceOffset + 19.7);
      F.Contrast1 = F.Contrast2 = 50;
      break;
    case FS_SoberDarkBottom:
    case FS_Pad2Color:
      if (Up || G.Style == FS_Pad2Color) {
        F.FaceOffset = -5;
        F.TopShade = 18.4 * k;
        F.BottomShade = -22 * k;
        // Keeps the raised rim at 1.1 or wider, even when the line width is smaller.
        F.Rim = std::max(F.Rim, 1.1);
      } else {
        F.TopShade = -18 * k;
        F.BottomShade = -26 * k;
        F.Rim += 0.2 * LWF;
      }
      F.Contrast1 = Gradient ? 85 : 35;
      break;
    case FS_SoberFlat:
      if (Up) {
        F.BottomShade = 14.4 * k;
        F.Contrast1 = 60;
      } else {
        F.Base = ShiftColor(F.Base, -RoundToInt(5 * k));
        F.BottomShade = -14 * k;
        F.Contrast1 = 35;
      }
      break;
    case FS_SoberLight:
      if (G.Mix > 0) {
        F.Base = Shifted(F.Base, 10 * k * G.Mix);
        // The gain itself grows with Mix, up to one and a half times. The bottom shade below reads
        // F.Gain and not k, so at Mix 1 it is 21.6 k instead of 14.4 k.
        F.Gain = static_cast<float>(k * (1 + G.Mix / 2.0));
      }
      F.BottomShade = 14.4 * F.Gain;
      F.Contrast1 = 60;
      break;
    case FS_SoberLightFill: {
      // An 8.8 fixed-point multiplier from 256 to 384, which brightens by scaling and not by
      // adding. At Mix 1 a channel of 100 becomes 150, and 200 would become 300 and is clamped to
      // 255.
      const int32_t Factor = 256 + RoundToInt(128.0 * G.Mix);
      uint32_t B = F.Base & 0xFF000000u;
      for (int Shift = 0; Shift < 24; Shift += 8) {
        const int64_t C = int64_t{(F.Base >> Shift) & 0xFFu} * Factor / 256;
        B |= static_cast<uint32_t>(std::clamp<int64_t>(C, 0, 255)) << Shift;
      }
      F.Base = B;
      // No rim means a flat fill. BottomShade stays 0 as well, so ChooseOutline measures its
      // contrast against the base colour itself.
      F.Rim = 0;
      F.Contrast1 = 60;
      break;
    }
    case FS_SoberGlass:
      F.Rim = LWF - 0.60710678118;
      F.Base = Shifted(F.Base, 20.0 * G.Mix);
      F.BottomShade = 14.4 * k;
      F.Contrast1 = 60;
      break;
    case FS_SoberPlain:
      F.Base = Shifted(F.Base, -5 * k * G.Mix);
      F.Rim = 0;
      F.Contrast1 = 60;
      break;
    case FS_DigiWheel:
    case FS_SoberSunken:
      F.BottomShade = -20 * k;
      F.Contrast1 = 60;
      break;
    case FS_SoberPlainFadeIn:
      // At Mix 0 the style is invisible, so drawing is skipped altogether. Above that the alpha
      // follows Mix: 0.2 gives 51.
      if (G.Mix == 0) {
        F.ContentOnly = true;
        break;
      }
      F.Base = WithAlpha(F.Base, RoundToInt(255.0 * G.Mix));
      F.Rim = 0;
      F.Contrast1 = 60;
      break;
    case FS_Channel:
      F.Contrast2 = 70;
      if (Up) {
        F.FaceOffset = -5;
        F.TopShade = 11.2 * k;
        F.BottomShade = -19.4 * k;
      } else {
        F.TopShade = -20.4 * k;
        F.BottomShade = -23.6 * k;
        F.Rim += 0.2 * LWF;
      }
      F.Contrast1 = 60;
      break;
    case FS_PanelTab:
      F.Rim = 0;
      // The outline is weaker at rest: 43/256 of the luma is taken away instead of 60/256.
      F.Contrast1 = G.Mix != 0 ? 60 : 43;
      break;
    case FS_ColorBtn:
      F.BottomShade = 14.4 * k;
      F.Contrast1 = 60;
      break;
    // Raised frames are shaded from light at the top to dark at the bottom; fully pressed ones are
    // dark throughout, with a slightly wider rim and a fainter outline.
    default:
      if (Up) {
        F.FaceOffset = -5;
        F.TopShade = 18.4 * k;
        F.BottomShade = -6 * k;
        F.Contrast1 = 60;
      } else {
        F.TopShade = -18 * k;
        F.BottomShade = -22 * k;
        F.Rim += 0.1 * LWF;
        F.Contrast1 = 35;
      }
      break;
  }
}

// FS_Pad's own outline (it exists whatever BorderEx holds), FS_TitleBar's lack of one, and the
// outline styles' rim.
void ChooseSpecialOutlines(const TFrameGeometry& G, const TDispMetrics& M, TFrameParams& F) {
  // Runs after ChooseStyleParams because it replaces the Rim, and for some styles the Gap and
  // Base, chosen there.
  const double LWF = M.LineWidthF;
  const double k = F.Gain;
  if (G.Style == FS_Pad) {
    F.OutlineWidth = RoundToInt(0.8 * LWF);
    if (HasDoubleKind(G.BorderEx)) {
      const double Size = std::max(static_cast<double>(G.X2) - G.X1, static_cast<double>(G.Y2) - G.Y1);
      // The rim grows with the longer side: a size of 101 with a line width of 1 gives 1 +
      // round(4) = 5.
      F.Rim = LWF + RoundToInt(0.04 * (Size - LWF));
      F.Outline = ShiftColor(F.Base, -RoundToInt((18 * G.Mix + 6) * k));
    } else {
      // Pressing widens the rim by the whole units that rounding took off the outline. With LWF 3
      // the outline is round(2.4) = 2, so the rim goes from 3.15 to 4.15; with LWF 1 it stays at
      // 1.15.
      F.Rim = LWF + 0.15 + G.Mix * RoundToInt(LWF - F.OutlineWidth);
      F.Outline = ShiftColor(F.Base, -RoundToInt((4 * G.Mix + 20) * k));
    }
    F.HasOutline = true;
    F.Behind = G.Color2;
  } else if (G.Style == FS_TitleBar) {
    // With neither rim, gap nor outline the fill covers the whole rectangle.
    F.Rim = 0;
    F.Gap = 0;
  } else if (IsOutlineStyle(G.Style)) {
    // FS_SoberOutline fades from alpha 255 to 95 as Mix rises, FS_SoberOutlineColor keeps its full
    // alpha, and the remaining outline styles appear with Mix and are hidden at 0. HasOutline
    // stays false for all of them, since their ring is stroked by DrawFace.
    if (G.Style == FS_SoberOutline) {
      F.Base = WithAlpha(F.Base, 255 - RoundToInt(160.0 * G.Mix));
    } else if (G.Style != FS_SoberOutlineColor) {
      if (G.Mix == 0) F.ContentOnly = true;
      else F.Base = WithAlpha(F.Base, RoundToInt(255.0 * G.Mix));
    }
    F.Rim = HasBorderEx(G.BorderEx, bsxDouble) ? M.ScaledF(1.6f) - HalfDiagonal : LWF - 0.40710678118;
    F.Gap = 0;
  }
}

// The outline colour with its contrast limited against the colour behind: P is that colour, S the
// rim shade; the outline is P darkened (opaque kinds) or black whose alpha keeps the luma step
// between a2 and the step to S.
uint32_t ContrastOutline(uint32_t P, uint32_t S, bool Swap, bool OpaqueKind, const TFrameParams& F) {
  // With Swap the outline is derived from the rim shade and the colour behind becomes the limit.
  if (Swap) std::swap(P, S);
  const int64_t U = Luma14(P);
  const int64_t V = Luma14(S) * (256 - F.Contrast1);
  // E is the luma the outline should end at, scaled by 256: the rim's luma less Contrast1, but at
  // least Contrast2 below P. The minimum also keeps Fv from going negative, so the outline is
  // never lighter than P.
  const int64_t E = std::min(V, U * (256 - F.Contrast2));
  const int64_t Fv = 256 * U - E;
  // The shift by 22 removes the 14 weight bits and the factor 256. With P and S both white and
  // contrasts of 60, the channels drop by 60 * 255 / 256, cut to 59.
  if (OpaqueKind) return Opaque(ShiftColor(P, -static_cast<int32_t>(Fv >> 22)));
  // Black at this alpha darkens P by the wanted share. White P and S with contrasts of 60 give
  // alpha 60; a rim of grey 128 gives (65280 - 25088) / 255 = 157. The maximum avoids dividing by
  // zero when P is black, where the alpha is 0.
  const int64_t Alpha = std::clamp<int64_t>(Fv / std::max<int64_t>(U, 1), 0, 255);
  return static_cast<uint32_t>(Alpha) << 24;
}

// Step 3: the outline colour and widths of the ordinary styles.
void ChooseOutline(const TFrameGeometry& G, const TDispMetrics& M, TFrameParams& F) {
  const TQuickBorderStyleEx Ex = G.BorderEx;
  const double LWF = M.LineWidthF;
  // Without a border kind the rim starts right at the rectangle's edge.
  if (Ex == 0) {
    F.Gap = 0;
    return;
  }
  const bool DoubleKind = HasDoubleKind(Ex);
  // These kinds reserve the gap without stroking an outline: HasOutline stays false and Gap keeps
  // its one line width. bsxBlackFill has the rectangle painted black beforehand.
  if (HasBorderEx(Ex, bsxRoom) || HasBorderEx(Ex, bsxBlackFill)) {
    const int32_t BorderWidthEx = HasBorderEx(Ex, bsxSingle) ? 1 : DoubleKind ? 2 : 0;
    F.OutlineWidth = BorderWidthEx * LWF;
    F.BlackFill = HasBorderEx(Ex, bsxBlackFill);
    return;
  }
  const bool Swap = HasBorderEx(Ex, bsxColor);
  const bool OpaqueKind = Swap || HasBorderEx(Ex, bsxOpaque);
  F.Behind = G.Color2;
  F.Outline = ContrastOutline(G.Color2, Shifted(F.Base, F.BottomShade), Swap, OpaqueKind, F);
  // Top and bottom are each measured against the rim shade next to them, so the outline follows
  // the rim's own gradient. Only opaque kinds get this.
  if (OpaqueKind && HasBorderEx(Ex, bsxGradient)) {
    F.TopOutline = ContrastOutline(G.Color2, Shifted(F.Base, F.TopShade), Swap, true, F);
    F.HasTopOutline = true;
  }
  F.HasOutline = true;
  F.OutlineWidth = LWF;
  if (!DoubleKind) return;
  // The gap doubles for every double kind and every Mix, even where no second ring is drawn below.
  // The content rectangle thus stays in place while Mix changes.
  F.Gap = 2.0 * M.LineWidth;
  // bsxDoubleOutline takes precedence over bsxDoubleAlt, and that over bsxDouble. Apart from the
  // listed styles, the offset ring exists only at Mix 0; otherwise InnerOffset stays 0 and just
  // the main stroke remains.
  if (HasBorderEx(Ex, bsxDoubleOutline)) {
    F.OutlineWidth = 2 * LWF;
  } else if (G.Mix == 0 || G.Style == FS_SoberCombo || G.Style == FS_DistinctArrow || G.Style == FS_Pad2Color) {
    if (HasBorderEx(Ex, bsxDoubleAlt)) {
      F.OutlineWidth = 1.2 * LWF;
      F.InnerOffset = 0.8 * LWF;
    } else if (HasBorderEx(Ex, bsxDouble)) {
      F.OutlineWidth = 1.75 * LWF;
      F.InnerOffset = 0.25 * LWF;
    }
  }
}

// Step 4b: the content rectangle, R0 shrunk by LWF + o, the corners' insets, grown by LWF.
void StoreContentRect(TFrameGeometry& G, const TBox& R0, double Gap, double LWF) {
  // ContentRect has to work on the box inside the line, hence shrinking first and growing back
  // afterwards. Where it adds no inset, the net result is R0 shrunk by Gap. The line width is used
  // and not F.Rim, so a rim that changes with Mix does not move the content.
  SetBox(G, R0.Shrunk(LWF + Gap));
  ContentRect(G);
  SetBox(G, BoxOf(G).Shrunk(-LWF));
}

void SetVerticalGradient(IRenderer& R, const TBox& Box, double Extend, int32_t Index) {
  R.SetLinearGradient(Box.X1, Box.Y1 - Extend, Box.X1, Box.Y2 + Extend, Index);
}

// A radial paint centred on (CX, CY) with the vertical radius HY and the horizontal one HX, each
// less Inset; a radius that is not above 0 gives radius 0 (the renderer paints the last entry).
void SetRadial(IRenderer& R, double CX, double CY, double HX, double HY, double Inset, double StretchScale,
               int32_t Index) {
  const double Vertical = HY - Inset, Horizontal = HX - Inset;
  double Radius = 0, Stretch = 1;
  if (Vertical > 0 && Horizontal > 0 && std::isfinite(Vertical) && std::isfinite(Horizontal)) {
    // The factor of root 2 makes the ellipse pass through the corners of the inset rectangle,
    // where the ramp ends. Half sizes of 50 and 20 without inset give radius 28.3 and stretch 2.5,
    // a horizontal reach of 70.7.
    Radius = Sqrt2 * Vertical;
    Stretch = StretchScale * Horizontal / Vertical;
  }
  R.SetRadialGradient(CX, CY, Radius, 0, 0, Stretch, Index);
}
void SetContentRadial(IRenderer& R, const TFrameGeometry& Content, double Inset, int32_t Index) {
  const double HX = (static_cast<double>(Content.X2) - Content.X1) / 2;
  const double HY = (static_cast<double>(Content.Y2) - Content.Y1) / 2;
  SetRadial(R, Content.X1 + HX, Content.Y1 + HY, HX, HY, Inset, 1, Index);
}

// Takes the shades in the order From, To, while AddShadeRamp expects To before From. Swapping them
// in a call would turn the gradient round without any error.
void ShadeRamp(TDIB& DIB, uint32_t Color, int32_t Index, double Shape, double From, double To, int32_t Flags = 0) {
  AddShadeRamp(DIB, Color, Flags, Index, static_cast<float>(Shape), static_cast<float>(To), static_cast<float>(From));
}

// Step 5: the outline strokes around the path of R1.
void DrawOutline(const TFrameGeometry& G, TDIB& DIB, IRenderer& R, const TBox& R0, const TDispMetrics& M,
                 const TFrameParams& F) {
  const double LWF = M.LineWidthF, t = F.Rim, q = F.OutlineWidth;
  // This kind ignores F.Outline and strokes a lighter version of the colour behind. Grey 128 is
  // raised by 128 * 120 / 256 = 60.
  if (HasBorderEx(G.BorderEx, bsxDoubleOutline)) {
    const uint32_t P = F.Behind;
    R.SetLineColor(Opaque(ShiftColor(P, static_cast<int32_t>(Luma16(P) * 120 >> 24))));
    R.SetStrokeBand(q + t, q + 4.70710678118);
    R.DrawPath(dovrender::kDrawStroke);
    return;
  }
  const bool Miter = HasBorderEx(G.BorderEx, bsxMiter);
  const double u = F.InnerOffset;
  // Mitred corners are for the main stroke only. When an offset ring comes first, the join is
  // switched after it.
  if (Miter && u <= 0) R.SetLineJoin(dovrender::kJoinMiter);
  uint32_t Main = F.Outline, Top = F.TopOutline;
  auto SetOutlinePaint = [&](uint32_t Bottom, uint32_t TopColor) {
    // The gradient spans R0, the full frame, and not the path.
    if (F.HasTopOutline) {
      AddGradientRamp(DIB, TopColor, Bottom, dovrender::kLinePaint, 0, 0);
      R.SetLinearGradient(R0.X1, R0.Y1, R0.X1, R0.Y2, dovrender::kLinePaint);
    } else {
      R.SetLineColor(Bottom);
    }
  };
  if (u > 0) {
    // Scales the alpha in integers. An outline of alpha 160 yields an offset ring of 60 and a main
    // stroke of 120. An opaque main stroke keeps 255, with a ring of 95.
    auto Reduced = [](uint32_t C, uint32_t Num, uint32_t Den) { return WithAlpha(C, AlphaOf(C) * Num / Den); };
    SetOutlinePaint(Reduced(Main, 3, 8), Reduced(Top, 3, 8));
    if (AlphaOf(Main) != 255) Main = Reduced(Main, 3, 4);
    if (F.HasTopOutline && AlphaOf(Top) != 255) Top = Reduced(Top, 3, 4);
    R.SetStrokeBand(q + t, q + HalfDiagonal + u);
    // The whole path moves down by u, so the second ring shows below the frame. The origin must be
    // restored before the main stroke, or that stroke and the face would be displaced too.
    R.Translate(0, u);
    R.DrawPath(dovrender::kDrawStroke);
    DIB.MoveOrigin(0, 0, 1);  // back to the bitmap's origin translation
    if (Miter) R.SetLineJoin(dovrender::kJoinMiter);
  }
  // Fully pressed, these two styles fade their outline from the contrast colour at the top to the
  // base darkened by 48 gains at the bottom, in place of any top outline.
  const bool ComboDown = (G.Style == FS_SoberCombo || G.Style == FS_DistinctArrow) && G.Mix >= 1;
  if (ComboDown) {
    AddGradientRamp(DIB, Main, Shifted(F.Base, -48.0 * F.Gain), dovrender::kLinePaint, RampExponential, 1);
    R.SetLinearGradient(R0.X1, R0.Y1, R0.X1, R0.Y2, dovrender::kLinePaint);
  } else {
    SetOutlinePaint(Main, Top);
  }
  R.SetStrokeBand(LWF + t, LWF + HalfDiagonal);
  R.DrawPath(dovrender::kDrawStroke);
}

// FS_Pad's rim and face in Color with the gain k: radial ramps about the content rectangle.
void DrawPadFace(const TFrameGeometry& G, const TFrameGeometry& Content, TDIB& DIB, IRenderer& R, uint32_t Color,
                 double k, double t) {
  const double Mix = G.Mix;
  // The first shade applies at the centre of the radial paint and the second at its corners. At
  // Mix 1 the rim's centre shade is 188 k for bsxDouble, 204 k for bsxSingle and 64 k otherwise,
  // so the border kind decides how strongly a lit pad glows.
  if (HasBorderEx(G.BorderEx, bsxDouble)) {
    ShadeRamp(DIB, Color, dovrender::kLinePaint, 0, (56 + 132 * Mix) * k, 26 * (1 - Mix) * k, RampSmooth);
  } else {
    const double S = HasBorderEx(G.BorderEx, bsxSingle) ? 172 : 32;
    ShadeRamp(DIB, Color, dovrender::kLinePaint, 0, (32 + S * Mix) * k, (11 * Mix - 14) * k, RampSmooth);
  }
  SetContentRadial(R, Content, t / 2, dovrender::kLinePaint);
  ShadeRamp(DIB, Color, dovrender::kFillPaint, 1.0 / 3.0, (24 + 24 * Mix) * k, -6 * k);
  SetContentRadial(R, Content, t / 2, dovrender::kFillPaint);
  R.DrawPath(dovrender::kDrawFillThenStroke);
}

// Step 6 with a rim: the face table.
void DrawFace(TFrameGeometry& G, TDIB& DIB, IRenderer& R, const TBox& R1, const TDispMetrics& M,
              const TFrameParams& F) {
  const double t = F.Rim, k = F.Gain, v = F.FaceOffset, w = F.TopShade, c = F.BottomShade;
  const double LWF = M.LineWidthF, Mix = G.Mix;
  const bool Up = Mix < 1;
  const uint32_t B = F.Base;
  auto Join = [&](bool Mitred) { R.SetLineJoin(Mitred ? dovrender::kJoinMiter : dovrender::kJoinRound); };
  auto VerticalShades = [&](int32_t Index, double From, double To, double Shape) {
    ShadeRamp(DIB, B, Index, Shape, From, To);
    // The gradient runs half a rim width past R1 at both ends.
    SetVerticalGradient(R, R1, t / 2, Index);
  };
  // The default band for the rim. The outline styles replace it in their own cases.
  R.SetStrokeBand(t, t + HalfDiagonal);
  switch (G.Style) {
    case FS_SoberCombo:
    case FS_DistinctArrow:
      VerticalShades(dovrender::kLinePaint, w, c, 0);
      VerticalShades(dovrender::kFillPaint, (v + 9) * k, (v - 9) * k, 0);
      Join(true);
      R.DrawPath(dovrender::kDrawFillThenStroke);
      break;
    case FS_SoberFlat:
    case FS_SoberLight:
    case FS_ColorBtn:
      R.SetLineColor(Shifted(B, c));
      R.SetFillColor(B);
      Join(true);
      R.DrawPath(dovrender::kDrawFillThenStroke);
      break;
    case FS_SoberGlass:
      // The rim shade grows from a third of c at Mix 0 to five sixths at Mix 1. The fill has alpha
      // 192 of 255, so what lies behind shows through.
      R.SetLineColor(Shifted(B, (Mix / 2 + 1.0 / 3.0) * c));
      R.SetFillColor(WithAlpha(B, 0xC0));
      Join(true);
      R.DrawPath(dovrender::kDrawFillThenStroke);
      break;
    case FS_Pad:
      Join(false);
      // G already holds the content rectangle here, since DrawFrameOn stores it before the faces;
      // the radial paints of the other cases depend on that too.
      DrawPadFace(G, G, DIB, R, B, k, t);
      break;
    case FS_DigiWheel: {
      const double Level = G.WheelLevel;
      const double HX = (static_cast<double>(G.X2) - G.X1) / 2, HY = (static_cast<double>(G.Y2) - G.Y1) / 2;
      if (Level == 0) {
        R.SetLineColor(Shifted(B, c));
      } else {
        // Entries up to 179 hold the lit shade, and from there it falls back to c at the last
        // entry. The radius is root 2 times the half height, so entry 179 of 255 lies at about
        // 0.99 of that half height: the sides are lit up to their middles and the light dies away
        // toward the corners. Level enters squared, so low levels stay faint.
        AddShadeRampFrom(DIB, B, 179, dovrender::kLinePaint, static_cast<float>(-1.5 * Level), static_cast<float>(c),
                         static_cast<float>(c + Level * Level * (16 * Mix + 16 - c)));
        SetContentRadial(R, G, t / 2, dovrender::kLinePaint);
      }
      ShadeRamp(DIB, B, dovrender::kFillPaint, 0, 18 + 12 * Level, 0);
      // Centred on the left edge and stretched twofold, so the highlight starts there and spreads
      // over the full width.
      SetRadial(R, G.X1, G.Y1 + HY, HX, HY, t / 2, 2, dovrender::kFillPaint);
      Join(true);
      // Stroke and fill are separate calls in this order, so the fill ends up on top where they
      // overlap.
      R.DrawPath(dovrender::kDrawStroke);
      R.DrawPath(dovrender::kDrawFill);
      break;
    }
    case FS_SoberSunken:
      R.SetLineColor(Shifted(B, c - 4 * k * Mix));
      ShadeRamp(DIB, B, dovrender::kFillPaint, 0, (6 - 4 * Mix) * k, -4 * Mix * k, RampSmooth);
      SetContentRadial(R, G, t / 2, dovrender::kFillPaint);
      Join(true);
      R.DrawPath(dovrender::kDrawFillThenStroke);
      break;
    case FS_SoberOutline:
    case FS_SoberOutlineColor:
    case FS_SoberOutlineTransparent:
    case FS_SoberOutlineSwitch:
      R.SetLineColor(B);
      // The band's first bound moves by one line width as Mix goes from 0 to 1.
      R.SetStrokeBand(t - Mix * LWF, t + HalfDiagonal);
      Join(true);
      R.DrawPath(dovrender::kDrawStroke);
      break;
    case FS_SoberOutlineFill:
      Join(true);
      // Color2 takes the base's alpha so that both strokes fade in together. It goes first because
      // the ring in the base colour must lie over it.
      R.SetLineColor(WithAlpha(G.Color2, AlphaOf(B)));
      R.SetStrokeBand(-Mix * LWF, -1);
      R.DrawPath(dovrender::kDrawStroke);
      R.SetLineColor(B);
      R.SetStrokeBand(t - Mix * LWF, t + HalfDiagonal);
      R.DrawPath(dovrender::kDrawStroke);
      break;
    case FS_Channel:
      VerticalShades(dovrender::kLinePaint, w, c, Up ? 0 : -0.1);
      // FaceOffset is set only for the raised state, where it is -5 and gives 0.4 k down to -10.4
      // k. The pressed face uses its own constants and is darker from top to bottom.
      if (Up) VerticalShades(dovrender::kFillPaint, (v + 5.4) * k, (v - 5.4) * k, 0);
      else VerticalShades(dovrender::kFillPaint, -6.4 * k, -13.6 * k, 0.2);
      Join(Up);
      R.DrawPath(dovrender::kDrawFillThenStroke);
      break;
    case FS_Pad2Color:
      VerticalShades(dovrender::kLinePaint, w, c, -0.2);
      VerticalShades(dovrender::kFillPaint, (v + 9) * k, (v - 9) * k, 0.1);
      Join(true);
      R.DrawPath(dovrender::kDrawFillThenStroke);
      break;
    default:
      VerticalShades(dovrender::kLinePaint, w, c, Up ? -0.2 : -0.1);
      if (Up) VerticalShades(dovrender::kFillPaint, (v + 9) * k, (v - 9) * k, 0.1);
      else VerticalShades(dovrender::kFillPaint, -4 * k, -16 * k, 0.2);
      // Raised frames get mitred corners, pressed ones round.
      Join(Up);
      R.DrawPath(dovrender::kDrawFillThenStroke);
      break;
  }
}

// Step 6 without a rim: a plain fill (FS_TitleBar a radial one).
void DrawFlatFace(const TFrameGeometry& G, TDIB& DIB, IRenderer& R, const TFrameParams& F) {
  if (G.Style == FS_TitleBar) {
    const double k = F.Gain, Mix = G.Mix;
    // At Mix 0 both ends are -24 k, an evenly darkened bar. At Mix 1 the centre is raised by 40 k
    // and the edge returns to the base colour.
    ShadeRamp(DIB, F.Base, dovrender::kFillPaint, 0.4, (64 * Mix - 24) * k, 24 * (Mix - 1) * k);
    SetContentRadial(R, G, 0, dovrender::kFillPaint);
  } else {
    R.SetFillColor(F.Base);
  }
  R.DrawPath(dovrender::kDrawFill);
}

// FS_DistinctArrow: the caption area shrinks and the arrow's button face is filled beside it.
void DrawDistinctArrowFace(TFrameGeometry& G, TDIB& DIB, const TDispMetrics& M) {
  // The shrunk box is written to G and so reaches the caller as the content rectangle. The filled
  // face covers it except for a strip of 13 scaled units on the right.
  SetBox(G, BoxOf(G).Shrunk(M.IntScale));
  const vcl::TRect Face{PixelIndex(G.X1), PixelIndex(G.Y1), PixelIndex(G.X2 - M.Scaled(13)), PixelIndex(G.Y2)};
  // DIB fills take bitmap colour words, hence the conversion; calls on the renderer take the
  // platform word unchanged.
  DIB.FillRoundRect(Face, M.Scaled(2), PlatformToOpaqueDIBColor(ShiftColor(G.Color1, -16)), 256, true, true, true,
                    true);
}

// One lit half of FS_Pad2Color: a pad face in Color over the half's own shape, its alpha the
// amount by which that half is lit.
void DrawPadHalf(const TFrameGeometry& G, TDIB& DIB, IRenderer& R, const TBox& Half, bool Upper, uint32_t Color,
                 double Amount, const TDispMetrics& M) {
  // A low frame can leave a half empty or inverted. Written as negated comparisons, the test also
  // rejects NaN.
  if (!(Half.X2 > Half.X1) || !(Half.Y2 > Half.Y1)) return;
  // Works on a copy so that the caller's rectangle, style and corners survive. Mix 0 and no border
  // kind select the plain resting shades in DrawPadFace; how far the half is lit goes into the
  // alpha alone.
  TFrameGeometry Shape = G;
  Shape.Style = FS_Pad;
  Shape.Mix = 0;
  Shape.BorderEx = 0;
  // The two corners that meet the divider are square, so only the outer corners keep the frame's
  // shape.
  if (Upper) Shape.Corners[CornerBottomRight] = Shape.Corners[CornerBottomLeft] = BC_Square;
  else Shape.Corners[CornerTopLeft] = Shape.Corners[CornerTopRight] = BC_Square;
  // The current path describes the whole frame and cannot serve for a half.
  for (uint8_t& Corner : Shape.Corners)
    if (Corner == BC_UseCurrentPath) Corner = BC_Square;
  const double t = M.LineWidthF;
  SetBox(Shape, Half);
  const TFrameGeometry Content = Shape;
  // The path lies one line width inside the half, leaving room for its rim, while the paints are
  // centred on the full half.
  SetBox(Shape, Half.Shrunk(t));
  DrawFrameShape(Shape, DIB);
  const uint32_t Lit = WithAlpha(Opaque(Color), static_cast<uint32_t>(std::clamp(RoundToInt(255.0 * Amount), 0, 255)));
  R.SetStrokeBand(t, t + HalfDiagonal);
  R.SetLineJoin(dovrender::kJoinRound);
  DrawPadFace(Shape, Content, DIB, R, Lit, GainOf(Opaque(Color)), t);
}

// FS_Pad2Color: the divider across the middle of the content rectangle and the two lit halves.
void DrawPad2ColorExtras(const TFrameGeometry& G, TDIB& DIB, IRenderer& R, const TFrameParams& F,
                         const TDispMetrics& M) {
  const int32_t IS = M.IntScale;
  const int32_t Left = PixelIndex(G.X1 + IS), Right = PixelIndex(G.X2 - 2.0 * IS);
  const int32_t Row = PixelIndex((static_cast<double>(G.Y1) + G.Y2) / 2);
  // A dark row above a row in the base colour makes the divider look engraved. With a middle of 20
  // the rows are 20 and 21, the upper half ends at 19.5 and the lower one starts at 21.5.
  DIB.FillRect(vcl::TRect{Left, Row, Right, Row + 1}, PlatformToOpaqueDIBColor(ShiftColor(F.Base, -8)), 256);
  DIB.FillRect(vcl::TRect{Left, Row + 1, Right, Row + 2}, PlatformToOpaqueDIBColor(F.Base), 256);
  // The halves end at the pixel edges above and below the two divider rows.
  const TBox Content = BoxOf(G);
  // The halves cross-fade: Mix 0.2 lights the upper one in Color1 with alpha 51 and the lower one
  // in Color3 with 204. At 0 or 1 only one of them is drawn.
  if (G.Mix > 0)
    DrawPadHalf(G, DIB, R, TBox{Content.X1 + IS, Content.Y1 + IS, Content.X2 - IS, Row - 0.5}, true, G.Color1,
                G.Mix, M);
  if (G.Mix < 1)
    DrawPadHalf(G, DIB, R, TBox{Content.X1 + IS, Row + 1.5, Content.X2 - IS, Content.Y2 - IS}, false, G.Color3,
                1 - G.Mix, M);
}

// Steps 1 to 3: everything the passes need, without drawing.
TFrameParams FrameParams(const TFrameGeometry& G, const TDispMetrics& M) {
  TFrameParams F;
  // The order matters: the style parameters need the base's gain, the special outlines override
  // them, and ChooseOutline needs the final base, shades and contrasts. The styles left out of
  // that last step have set their own gap and outline, which it would overwrite.
  ChooseBase(G, F);
  ChooseStyleParams(G, M, F);
  ChooseSpecialOutlines(G, M, F);
  if (G.Style != FS_Pad && G.Style != FS_TitleBar && !IsOutlineStyle(G.Style)) ChooseOutline(G, M, F);
  return F;
}

void DrawFrameOn(TFrameGeometry& G, TDIB& DIB, IRenderer& R, const TDispMetrics& M, const TFrameParams& F) {
  // Taken before StoreContentRect overwrites the rectangle in G; the outline gradient and R1 still
  // need the outer box.
  const TBox R0 = BoxOf(G);
  if (F.BlackFill) {
    const vcl::TRect Area{PixelIndex(G.X1), PixelIndex(G.Y1), PixelIndex(G.X2), PixelIndex(G.Y2)};
    DIB.FillRect(Area, 0xFF000000u, 256);
  }
  const TBox R1 = R0.Shrunk(F.Rim + F.Gap);
  // When every corner says so, the path already in the renderer is used for all passes, and it is
  // up to the caller to have built it.
  if (!UsesCurrentPath(G)) {
    TFrameGeometry Shape = G;
    SetBox(Shape, R1);
    DrawFrameShape(Shape, DIB);
  }
  // Must come before the faces, whose radial paints are centred on the content rectangle.
  StoreContentRect(G, R0, F.Gap, M.LineWidthF);
  if (F.HasOutline) DrawOutline(G, DIB, R, R0, M, F);
  if (F.Rim != 0) DrawFace(G, DIB, R, R1, M, F);
  else DrawFlatFace(G, DIB, R, F);
  // The extras go last because they paint over the finished face, and FS_DistinctArrow shrinks G
  // once more.
  if (G.Style == FS_DistinctArrow) DrawDistinctArrowFace(G, DIB, M);
  if (G.Style == FS_Pad2Color) DrawPad2ColorExtras(G, DIB, R, F, M);
}

}  // namespace

// Geometry is both input and output: on return its rectangle is the content area, so drawing twice
// with the same object would shrink the frame again.
void DrawFrame(TFrameGeometry& Geometry, TDIB& DIB) {
  // An outline style without an outline kind is switched off: not even the rectangle changes.
  if (IsOutlineStyle(Geometry.Style) && Geometry.BorderEx == 0) return;
  const TDispMetrics& M = FrameMetrics(Geometry);
  // Worked out even when there is no renderer, because the gap is needed to give the caller the
  // same layout as a drawn frame.
  const TFrameParams F = FrameParams(Geometry, M);
  IRenderer* R = F.ContentOnly ? nullptr : DIB.Renderer();
  if (!R) {
    // Only the content rectangle (a style's hidden state, or no renderer to draw with).
    StoreContentRect(Geometry, BoxOf(Geometry), F.ContentOnly ? 0 : F.Gap, M.LineWidthF);
    return;
  }
  DrawFrameOn(Geometry, DIB, *R, M, F);
  // The join is renderer state that outlives this call; putting it back to round keeps a mitred
  // frame from affecting the next shape.
  R->SetLineJoin(dovrender::kJoinRound);
}
