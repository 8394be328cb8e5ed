/*
 * Turns a scroller's layout and look into pixels: each paint derives a shade set from one platform
 * colour, converts along/across spans into rectangles for the orientation, and fills the bitmap.
 * PaintScroller works back to front, background first, then arrows, then knob, since later parts
 * cover earlier ones. The knob and arrow painters subtract an origin, so the whole control and a
 * separate button run the same code and get matching pixels. Nothing is kept between calls, and
 * the scroller is only read, so its layout must be current before painting.
 */
#include "ScrollerPaint.h"

#include <algorithm>
#include <cmath>

#include "BtnFrames.h"
#include "DIBmp.h"
#include "QuickDispMetrics.h"

namespace scroller {

namespace {

constexpr double Pi = 3.14159265358979323846;

uint8_t Channel(uint32_t C, int Shift) { return static_cast<uint8_t>(C >> Shift); }

// Out-of-range sums are clamped here, so callers may add or subtract freely without a channel
// wrapping into its neighbour. Alpha is forced to opaque.
uint32_t Rgb(int R, int G, int B) {
  auto Clamp = [](int V) { return static_cast<uint32_t>(std::clamp(V, 0, 255)); };
  return 0xFF000000u | Clamp(R) << 16 | Clamp(G) << 8 | Clamp(B);
}

uint32_t AddToChannels(uint32_t C, int D) { return Rgb(Channel(C, 16) + D, Channel(C, 8) + D, Channel(C, 0) + D); }

// Integer division rounds down: 200 scaled by 220/256 gives 171.
uint32_t ScaleChannels(uint32_t C, int Num, int Den) {
  return Rgb(Channel(C, 16) * Num / Den, Channel(C, 8) * Num / Den, Channel(C, 0) * Num / Den);
}

// Weight 0 returns A and 256 returns B exactly; the weights sum to 256, so no brightness is lost.
uint32_t Mix(uint32_t A, uint32_t B, int32_t Weight) {  // Weight/256 of B
  auto M = [&](int S) { return (Channel(A, S) * (256 - Weight) + Channel(B, S) * Weight) / 256; };
  return Rgb(M(16), M(8), M(0));
}

// A rectangle along and across the track turned into control coordinates.
vcl::TRect Oriented(const TScrollerBehaviour& S, int32_t From, int32_t To, int32_t Across0, int32_t Across1) {
  if (S.Orientation() == trHorizontal) return vcl::TRect{From, Across0, To, Across1};
  return vcl::TRect{Across0, From, Across1, To};
}

// The same, moved so that the control's point Origin lands at the bitmap's origin.
vcl::TRect Oriented(const TScrollerBehaviour& S, const vcl::TPoint& Origin, int32_t From, int32_t To, int32_t Across0,
                    int32_t Across1) {
  const vcl::TRect R = Oriented(S, From, To, Across0, Across1);
  return vcl::TRect{R.Left - Origin.X, R.Top - Origin.Y, R.Right - Origin.X, R.Bottom - Origin.Y};
}

void PaintKnob(TDIB& DIB, const TScrollerBehaviour& S, const TShadeSet& Shades, const TScrollerLook& Look,
               const TDispMetrics& M, const vcl::TPoint& O) {
  const TTrackLayout& L = S.Layout();
  if (!L.KnobVisible || L.KnobLength <= 0) return;
  const int32_t Lw = M.LineWidth;
  const vcl::TRect R = Oriented(S, O, L.KnobStart, L.KnobStart + L.KnobLength, 0, L.Thickness);
  // Being held wins over the hot look: a held knob gets 24 whatever KnobLevel is, while a level of
  // 0.5 gives 6.
  const uint32_t Face = Look.Style == ssDefault ? Shades.Color : Shades.Shade(1.35);
  // A flat face with a black frame, lighter while held and a little lighter while hot.
  const int32_t Lift = S.KnobPressed() ? 24 : static_cast<int32_t>(std::lround(12 * Look.KnobLevel));
  DIB.FrameAndFill(R, 0xFF000000u, Lw, 256, Lift ? AddToChannels(Face, Lift) : Face);
  if (S.Options() & nbNoGrip) return;
  // The grip: three short ridges across the knob's middle.
  const int32_t Mid = L.KnobStart + L.KnobLength / 2, Step = M.Scaled(3), Inset = std::max(3 * Lw, L.Thickness / 4);
  // The ridges sit one step either side of the middle, so five steps leave about a step and a half
  // free at each end; shorter knobs stay plain.
  if (L.KnobLength < 5 * Step) return;
  for (int32_t I = -1; I <= 1; ++I) {
    const int32_t P = Mid + I * Step - Lw / 2;
    DIB.FillRect(Oriented(S, O, P, P + Lw, Inset, L.Thickness - Inset), Shades.Shade(-1.5), 256);
  }
}

void PaintArrow(TDIB& DIB, const TScrollerBehaviour& S, const TShadeSet& Shades, const TScrollerLook& Look,
                const TDispMetrics& M, int32_t Index, const vcl::TPoint& O) {
  const TTrackLayout& L = S.Layout();
  const int32_t A = L.ArrowLength, Lw = M.LineWidth;
  const int32_t From = Index == 0 ? 0 : L.Length - A, To = From + A;
  const vcl::TRect R = Oriented(S, O, From, To, 0, L.Thickness);
  // Same numbering as ArrowDown: 0 and 1 along a horizontal scroller, 2 and 3 along a vertical
  // one. The tag also indexes Angles below, so the two orders must stay in step. ArrowDown is -1
  // when idle and matches neither.
  const int32_t Tag = (S.Orientation() == trHorizontal ? 0 : 2) + Index;
  const bool Down = S.ArrowDown() == Tag;
  const float F = Look.ArrowLevel[Index];
  const uint32_t Face = Look.Style == ssDefault ? Shades.Color : Shades.Shade(1.35);
  DIB.FrameAndFill(R, 0xFF000000u, Lw, 256, Down ? Shades.Shade(-0.5) : Face);
  // The head: the colour less half its luma, towards the font colour by the highlight.
  const uint32_t Base = AddToChannels(Shades.Color, -Shades.Luma / 2);
  const uint32_t Color = Mix(Base, PlatformToOpaqueDIBColor(Look.FontColor), static_cast<int32_t>(std::lround(256 * F)));
  const int32_t W = R.Right - R.Left, H = R.Bottom - R.Top;
  const double Size = std::max(std::min(W, H) / 3.0, static_cast<double>(M.Scaled(6)));
  // Full highlight thickens the stroke by a quarter: size 10 gives 1.5, then 1.875.
  double Stroke = std::max(0.15 * Size, 1.1) * (1 + 0.25 * F);
  const double Angles[4] = {Pi, 0, Pi / 2, 3 * Pi / 2};
  const double Extent = S.Orientation() == trHorizontal ? W : H, Across = (L.Thickness - 1) / 2.0;
  // Distance from the button's outer end to the head's centre. A button 23 long gives round(10.45)
  // = 10, slightly short of the middle; the highlight takes off up to one line width, so both
  // heads move outwards.
  const double Inward = std::lround(0.95 * (Extent - 1) / 2) - M.LineWidthF * F;
  const double AlongPos = Index == 0 ? From + Inward : To - 1 - Inward;
  // A pressed head shifts by one line on both axes.
  const double Press = Down ? Lw : 0;
  const double CX = (S.Orientation() == trHorizontal ? AlongPos : Across) + Press - O.X;
  const double CY = (S.Orientation() == trHorizontal ? Across : AlongPos) + Press - O.Y;
  DrawArrowShape(DIB, Color, 0, Angles[Tag], Stroke, 0.8, Size, CY - 0.5, CX - 0.5);
}

}  // namespace

bool StyleIsOpaque(TQuickScrollerStyle Style) {
  return Style == ssDefault || Style == ssSimpleOpaque || Style == ssSoberOpaque;
}

// Relies on trHorizontal being 0 and trVertical 1, giving 30 or 31 for arrow ends and 5 or 6 for
// rounded ends.
int32_t StyleShapeCode(TQuickScrollerStyle Style, TOrientation Orientation) {
  if (Style == ssArrowEnds) return 30 + Orientation;
  if (Style == ssRoundedEnds) return 5 + Orientation;
  return 0;
}

TShadeSet::TShadeSet(uint32_t PlatformColor) : Color(PlatformToOpaqueDIBColor(PlatformColor)) {
  // The weights sum to 65536, so Luma stays within 0..255. Silver (192 in each channel) gives 192
  // and D = 64.5.
  Luma = (19595 * Channel(Color, 16) + 38470 * Channel(Color, 8) + 7471 * Channel(Color, 0)) / 65536;
  D = 86.0 * Luma / 256;
}

// The step grows with luma, so dark colours get weak shades and black gets none. For silver,
// Shade(-1) rounds -64.5 to -65 and yields 127 per channel.
uint32_t TShadeSet::Shade(double X) const { return AddToChannels(Color, static_cast<int>(std::lround(D * X))); }

void TrackRect(const TScrollerBehaviour& S, int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom) {
  const TTrackLayout& L = S.Layout();
  // No metrics are passed in, so the line width is recovered from TrackStart, which is ArrowLength
  // plus one line.
  const int32_t Lw = S.Layout().TrackStart - L.ArrowLength;
  const vcl::TRect R = Oriented(S, L.ArrowLength - (L.ArrowLength ? Lw : 0),
                                L.Length - L.ArrowLength + (L.ArrowLength ? Lw : 0), 0, L.Thickness);
  Left = R.Left, Top = R.Top, Right = R.Right, Bottom = R.Bottom;
}

void PaintScroller(TDIB& DIB, const TScrollerBehaviour& S, const TScrollerLook& Look, const TDispMetrics& M,
                   uint32_t Skip) {
  const TShadeSet Shades(Look.Color);
  const TTrackLayout& L = S.Layout();
  const int32_t Lw = M.LineWidth;
  vcl::TRect Track;
  TrackRect(S, Track.Left, Track.Top, Track.Right, Track.Bottom);
  if (!(Skip & ppBackground)) {
    if (Look.Style == ssDefault) {
      const uint32_t F = Shades.Shade(Look.Focused ? -0.5 : -1);
      DIB.FrameRect(Track, 0xFF000000u, Lw, 256);
      const int32_t From = S.Orientation() == trHorizontal ? Track.Left : Track.Top;
      const int32_t To = S.Orientation() == trHorizontal ? Track.Right : Track.Bottom;
      // Without a visible knob both ends collapse to the track's inner end: the first strip then
      // fills the whole interior and the second is skipped.
      const int32_t KnobFrom = L.KnobVisible ? L.KnobStart : To - Lw;
      const int32_t KnobTo = L.KnobVisible ? L.KnobStart + L.KnobLength : To - Lw;
      const uint32_t Edge = ScaleChannels(F, 220, 256);
      if (KnobFrom > From + Lw)
        DIB.FrameAndFill(Oriented(S, From + Lw, KnobFrom, Lw, L.Thickness - Lw), Edge, Lw, 256, F);
      if (To - Lw > KnobTo)
        DIB.FrameAndFill(Oriented(S, KnobTo, To - Lw, Lw, L.Thickness - Lw), Edge, Lw, 256, F);
    } else if (Look.Style != ssSimpleTransparent) {
      const int32_t Alpha = Look.Style == ssSimple ? 224 : 256;
      const vcl::TRect All{0, 0, S.Orientation() == trHorizontal ? L.Length : L.Thickness,
                           S.Orientation() == trHorizontal ? L.Thickness : L.Length};
      if (Look.BorderBlack)
        DIB.FrameAndFill(All, 0xFF000000u, Lw, Alpha, Shades.Color);
      else
        DIB.FillRect(All, Shades.Color, Alpha);
    }
    // The PageSize test also guards the division below. Rings are drawn for ssSimpleTransparent
    // too, although it gets no fill.
    if (Look.Style != ssDefault && (S.Options() & nbPages) && S.PageSize() > 0) {
      const double P = L.KnobLength, Radius = P / 3 + 0.5;
      // Max is the last page's position, so the loop includes Pages: Max 300 with pages of 100
      // draws four rings.
      const int32_t Pages = static_cast<int32_t>(std::lround(S.Max() / S.PageSize()));
      const double Start = S.Orientation() == trHorizontal ? Track.Left : Track.Top, Across = (L.Thickness - 1) / 2.0;
      for (int32_t Page = 0; Page <= Pages; ++Page) {
        // One page takes one knob length, so a resting knob covers its ring. The half pixel
        // converts to pixel-centre coordinates: with P = 30 the first centre is 14.5 past Start.
        const double Along = Start + (Page + 0.5) * P - 0.5;
        const float CX = static_cast<float>(S.Orientation() == trHorizontal ? Along : Across);
        const float CY = static_cast<float>(S.Orientation() == trHorizontal ? Across : Along);
        DIB.FillCircle(0xFF000000u, 0.21875f, static_cast<float>(Radius), static_cast<float>(Radius - 1.2 * Lw), CY, CX);
      }
    }
  }
  if (!(Skip & ppArrows) && L.ArrowLength > 0)
    for (int32_t I = 0; I < 2; ++I) PaintArrow(DIB, S, Shades, Look, M, I, vcl::TPoint{0, 0});
  if (!(Skip & ppKnob)) PaintKnob(DIB, S, Shades, Look, M, vcl::TPoint{0, 0});
}

void PaintScrollerKnob(TDIB& DIB, const TScrollerBehaviour& S, const TScrollerLook& Look, const TDispMetrics& M,
                       const vcl::TPoint& Origin) {
  PaintKnob(DIB, S, TShadeSet(Look.Color), Look, M, Origin);
}

void PaintScrollerArrow(TDIB& DIB, const TScrollerBehaviour& S, const TScrollerLook& Look, const TDispMetrics& M,
                        int32_t Index, const vcl::TPoint& Origin) {
  // PaintArrow does not check for hidden arrows, and its minimum head size would still draw a head
  // on a zero-length button.
  if (S.Layout().ArrowLength > 0) PaintArrow(DIB, S, TShadeSet(Look.Color), Look, M, Index, Origin);
}

}  // namespace scroller
