// Vector knob drawing: one painter per paint holds the renderer, the centre and the radii and
// draws the layers in their fixed order.
#include "VectorWheelPaint.h"

#include <algorithm>
#include <cmath>

#include "ColorHsl.h"
#include "DIBmp.h"
#include "QuickDispMetrics.h"

namespace knob {

namespace {

using dovrender::IRenderer;

// Draws a knob as stacked shapes on an IRenderer and measures how far from the centre they reach.
// PaintVectorWheel builds one TKnobPainter over the caller's style and state; the constructor
// settles the radii and colours, and Paint then lays pause marks, rail, rim, face and pointer over
// each other. Lower layers leave holes where a later one is opaque, so the order of layers and the
// radii depend on each other. The drawing steps share the renderer's current path and fill paint,
// so each shape resets the path before it builds its own. Without a bitmap the same calls go to a
// renderer that ignores them, and just the reach is used.
constexpr double TwoPi = 2 * Pi;

// Renderer colours carry the alpha in the top byte; platform colours leave it 0.
uint32_t WithAlpha(uint32_t C, uint32_t Alpha) { return (C & 0xFFFFFF) | (Alpha << 24); }
uint32_t Opaque(uint32_t C) { return WithAlpha(C, 0xFF); }
int32_t Byte(uint32_t C, int Shift) { return static_cast<int32_t>((C >> Shift) & 0xFF); }

struct TStop {
  double At;  // 0..1 along the ramp
  uint32_t Color;  // $AABBGGRR
};

// Fills a paint's 256-entry ramp by linear interpolation between the stops (ascending). Entry I
// lies at T = I / 255 between the first stop at or after T and the last one at or before it.
void FillRamp(IRenderer& R, int32_t Paint, std::initializer_list<TStop> Stops) {
  int16_t* Ramp = R.GradientRamp(Paint);
  // Without a ramp there is nowhere to write, and an empty list has no last stop to point at.
  if (!Ramp || Stops.size() == 0) return;
  const TStop* First = Stops.begin();
  const TStop* Last = Stops.end() - 1;
  const TStop* B = First;
  for (int I = 0; I < dovrender::kRampEntries; ++I, Ramp += 4) {
    const double T = I / 255.0;
    while (B != Last && B->At < T) ++B;
    const TStop* A = B;
    while (A != First && A->At > T) --A;
    const double Span = B->At - A->At;
    // Span is 0 when A and B are the same stop: T hits it exactly, or lies before the first or
    // after the last one. The stop's own colour is then used, so the ramp's ends stay flat.
    const double F = Span > 0 ? (T - A->At) / Span : 0;
    for (int C = 0; C < 4; ++C) {
      const int32_t From = Byte(A->Color, C * 8);
      const double V = From + (Byte(B->Color, C * 8) - From) * F;
      // Channels are stored with 7 fraction bits: 255 becomes 32640, which still fits an int16_t.
      // Alpha is the fourth channel and is interpolated like the others.
      Ramp[C] = static_cast<int16_t>(V * 128 + 0.5);  // V >= 0: rounds half up
    }
  }
}

// Lives for a single paint. It keeps references to the metrics, style and state, so the caller's
// objects must outlive it. Reach is meaningful once Paint has run.
class TKnobPainter {
 public:
  TKnobPainter(IRenderer* R, const TPaintRect& Rect, const TDispMetrics& M, const TVectorWheelStyle& S,
               const TVectorWheelState& St, const TVectorWheelPaintHooks* Hooks)
      : R_(R), M_(M), S_(S), St_(St), Hooks_(Hooks) {
    const int32_t W = Rect.Right - Rect.Left, H = Rect.Bottom - Rect.Top;
    Radius = std::min(W, H) / 2.0;
    // The half pixel puts the centre in the middle of the pixel indices: a 40 wide rectangle has
    // columns 0 to 39 and its centre at 19.5. CY is derived from Radius, not from H, so in a tall
    // rectangle the knob sits at the top.
    CX = Rect.Left + W / 2.0 - 0.5;
    CY = Rect.Top + Radius - 0.5;
    Sweep = ScaleSweep(S.Angles.Start, S.Angles.End);
    LW = M.LineWidthF;
    Thin = M.ThinLineWidthF;
    // The rail stays one thin line inside the rectangle, which leaves room for the edge line drawn
    // from Rr to Rr + Thin.
    Rr = Radius - Thin;
    Rg = std::nearbyint(Rr * S.GearSize);
    const bool Dents = S.GearStyle == VWG_Cog || S.GearStyle == VWG_Dented;
    // The face has to fit inside the bottom of the dents and the rim's line. With Rg 40, DentSize
    // 0.2, LW 2 and CapSize 0.8 it gets 0.8 * (40 * 0.8 - 2) = 24. Without a rim it is a plain
    // share of Rg.
    CapR = S.CapSize * (S.GearStyle == VWG_None ? Rg : Rg * (1 - (Dents ? S.DentSize : 0)) - LW);
    TParams_VectorWheel Params = DefaultPaintParams(S, St);
    // The hook sees the default colours and may replace them; it must run before the three are
    // copied, as the layers read just the copies.
    if (Hooks && Hooks->AdjustParams) Hooks->AdjustParams(Params);
    Fill = Params.FillColor;
    Highlight = Params.HighlightColor;
    Face = Params.FaceColor;
    Disabled = (St.Options & wwShowDisabled) != 0;
    Reach = Radius;
    const bool OpaqueRim = S.GearStyle != VWG_None && S.GearTexture != VWGT_Glass && S.GearTexture != VWGT_UnderColor;
    // The radius within which the rim, or the opaque face over it, covers everything drawn
    // earlier; SectorPath and Shadow skip that part. It follows the bottom of the deepest dent,
    // less 2 pixels: Rg 40 with DentSize 0.3 gives 26. Glass and under-colour rims get 0. A tiny
    // knob can make it negative, which the tests for > 0 treat as no hole.
    Hidden = OpaqueRim ? Rg * (1 - (Dents ? std::clamp<double>(S.DentSize, 0, 0.9) : 0)) - 2 : 0;
  }

  // Runs from back to front. Rail and rim leave out areas that a later layer fills, so swapping
  // layers or dropping one would expose those holes.
  void Paint() {
    PauseMarks();
    Rail();
    Rim();
    FaceLayer();
    Pointer();
  }

  double Reach;  // the furthest distance from the centre that the paint covers

 private:
  double PX(double A, double D) const { return CX + D * std::cos(A); }
  // Angles have y pointing up while pixel rows count downward, hence the minus.
  double PY(double A, double D) const { return CY - D * std::sin(A); }
  // Counts down from Start by the sweep instead of using End, which may differ from that angle by
  // whole turns.
  double AngleOf(double Position) const { return S_.Angles.Start - Sweep * Position; }
  double ValueAngle(int32_t V) const {
    // An endless scale has one step more, so that Max does not land on Min's angle: with 0 to 9,
    // value 5 stands at 5/10. An empty range puts everything at the scale's start.
    const double Span = static_cast<double>(St_.Max) + (St_.Endless ? 1 : 0) - St_.Min;
    return AngleOf(Span > 0 ? (V - St_.Min) / Span : 0);
  }
  double PointerAngle() const { return AngleOf(St_.Position); }

  void Grow(double D) { Reach = std::max(Reach, D); }

  // An arc from angle A0 clockwise to A1 (A0 >= A1) appended to the path.
  // Radians per segment of a flattened arc of radius D: chords stay within 1/32 pixel of it.
  static double ArcStep(double D) { return D > 0.5 ? std::min(0.25, 2 * std::acos(1 - 1.0 / (32 * D))) : 0.25; }
  // Start opens a new figure; otherwise the first point is joined to the current one by a straight
  // line. At D = 50 a step is about 0.0707 radians, so the default sweep of 5.39 takes 77
  // segments.
  void ArcTo(double A0, double A1, double D, bool Start) {
    const int N = std::max(1, static_cast<int>(std::ceil((A0 - A1) / ArcStep(D))));
    for (int I = 0; I <= N; ++I) {
      const double A = A0 - (A0 - A1) * I / N;
      if (I == 0 && Start) R_->MoveTo(PX(A, D), PY(A, D));
      else R_->LineTo(PX(A, D), PY(A, D));
    }
  }
  void Disc(double D, uint32_t Color) {
    Grow(D);
    R_->ResetPath();
    R_->AddEllipse(CX, CY, D, D, dovrender::kEllipseClockwise);
    R_->SetFillColor(Color);
    R_->DrawPath(dovrender::kDrawFill);
  }
  void Ring(double Inner, double Outer, uint32_t Color) {
    Grow(Outer);
    R_->ResetPath();
    R_->AddEllipse(CX, CY, Outer, Outer, dovrender::kEllipseClockwise);
    // The opposite direction cancels the outer ellipse's winding, which leaves the middle
    // unfilled.
    R_->AddEllipse(CX, CY, Inner, Inner, dovrender::kEllipseCounterClockwise);
    R_->SetFillColor(Color);
    R_->DrawPath(dovrender::kDrawFill);
  }
  // A pie from A0 clockwise to A1; a whole disc for a full turn. Where an opaque rim covers the
  // middle (Hidden > 0) only the band outside it is filled: the same picture for less coverage.
  void SectorPath(double A0, double A1, double D) {
    // Builds the path without drawing it, so a caller may stroke and fill the same sector. A full
    // turn becomes an ellipse because a pie would show its two straight edges as a seam when
    // stroked.
    R_->ResetPath();
    if (A0 - A1 >= TwoPi - 1e-9) {
      R_->AddEllipse(CX, CY, D, D, dovrender::kEllipseClockwise);
      if (Hidden > 0) R_->AddEllipse(CX, CY, Hidden, Hidden, dovrender::kEllipseCounterClockwise);
      return;
    }
    if (Hidden > 0) {
      // The outer arc runs clockwise and the inner one back, giving one closed outline that never
      // touches the centre.
      ArcTo(A0, A1, D, true);
      ArcBack(A1, A0, Hidden);
    } else {
      R_->MoveTo(CX, CY);
      ArcTo(A0, A1, D, false);
    }
    R_->ClosePath();
  }
  // A band between two radii from A0 clockwise to A1.
  void BandPath(double A0, double A1, double Inner, double Outer) {
    R_->ResetPath();
    ArcTo(A0, A1, Outer, true);
    ArcTo(A1, A0, Inner, false);  // back the other way
    R_->ClosePath();
  }
  // Walks counter-clockwise from A1 up to A0 with the spacing ArcTo uses. It never starts a
  // figure, so the path must already have a current point.
  void ArcBack(double A1, double A0, double D) {
    const int N = std::max(1, static_cast<int>(std::ceil((A0 - A1) / ArcStep(D))));
    for (int I = 0; I <= N; ++I) {
      const double A = A1 + (A0 - A1) * I / N;
      R_->LineTo(PX(A, D), PY(A, D));
    }
  }
  // A line with round ends from distance D0 to D1 along angle A, of half-width W.
  void Capsule(double A, double D0, double D1, double W, uint32_t Color) {
    // Reach is not updated here, so a caller that draws beyond the knob's radius has to call Grow
    // itself.
    const double X0 = PX(A, D0), Y0 = PY(A, D0), X1 = PX(A, D1), Y1 = PY(A, D1);
    // The direction comes from the end points, not from A, so the outline still closes properly
    // when D0 is larger than D1, as happens with a tick shorter than its own width.
    const double Dir = std::atan2(-(Y1 - Y0), X1 - X0);  // y up
    R_->ResetPath();
    const int N = 12;
    for (int I = 0; I <= N; ++I) {  // end cap around (X1, Y1)
      const double T = Dir - Pi / 2 + Pi * I / N;
      const double X = X1 + W * std::cos(T), Y = Y1 - W * std::sin(T);
      if (I == 0) R_->MoveTo(X, Y);
      else R_->LineTo(X, Y);
    }
    for (int I = 0; I <= N; ++I) {  // start cap around (X0, Y0)
      // Starts on the side where the first cap ended, so the connecting line forms one long edge
      // and ClosePath the other.
      const double T = Dir + Pi / 2 + Pi * I / N;
      R_->LineTo(X0 + W * std::cos(T), Y0 - W * std::sin(T));
    }
    R_->ClosePath();
    R_->SetFillColor(Color);
    R_->DrawPath(dovrender::kDrawFill);
  }
  // A soft black shadow from radius D outward by Size times D. Nothing is filled within Covered,
  // which a later opaque layer paints over anyway.
  void Shadow(double D, double Size, uint32_t Alpha, double Covered) {
    const double Outer = D * (1 + Size);
    // A Size of 0 or below casts no shadow, and neither the ramp nor the current path is touched.
    if (Outer <= D) return;
    Grow(Outer);
    // The shadow keeps its full alpha out to D and then fades to nothing: with D 40 and Size 0.25,
    // Outer is 50 and the fade starts at 0.8 of the ramp.
    FillRamp(*R_, dovrender::kFillPaint,
             {{0, WithAlpha(0, Alpha)}, {D / Outer, WithAlpha(0, Alpha)}, {1, WithAlpha(0, 0)}});
    R_->ResetPath();
    R_->AddEllipse(CX, CY + 0.05 * D, Outer, Outer, dovrender::kEllipseClockwise);
    // The larger of the two radii wins: with D 40 the hole is 34, or 38 when that much is covered
    // later. It is centred on the knob and not on the lowered shadow, because Covered is measured
    // from the knob's centre.
    const double Hole = std::max(D > 4 ? D * 0.85 : 0.0, Covered);
    if (Hole > 0) R_->AddEllipse(CX, CY, Hole, Hole, dovrender::kEllipseCounterClockwise);
    R_->SetRadialGradient(CX, CY + 0.05 * D, Outer, 0, 0, 1, dovrender::kFillPaint);
    R_->DrawPath(dovrender::kDrawFill);
  }

  // ---- layers ----
  void PauseMarks() {
    // Marks appear just for the answer 2; pauses that exist but are ignored give 1 and stay
    // undrawn.
    if (PauseMarksShown(S_, St_) != 2) return;
    const double D = 0.75 * M_.HalfLineScale;
    // Marks start two line widths outside the knob's radius, beyond the caller's rectangle, so
    // each style reports its outer end through Grow.
    const double Rm = Radius + 2 * LW;
    for (int32_t P : St_.Pauses) {
      const double A = ValueAngle(P);
      const uint32_t Color = Opaque(P == St_.Value ? Fill : Highlight);
      switch (S_.PauseStepStyle) {
        case VWPS_Dot: {
          // The size is a tenth of the radius, held to 5 line widths, but never below 2 * D. With
          // Radius 100, LW 1.5 and D 1.5 it is 7.5.
          const double Z = 0.1 * Radius < 2 * D ? 2 * D : std::max(2 * D, std::min(0.1 * Radius, 5 * LW));
          const double At = Rm + 0.5 + Z / 2 - 0.5;
          // Together with At this makes the dot span Rm - 0.5 to Rm + Z + 0.5.
          const double Rad = 0.5 + Z / 2;
          R_->ResetPath();
          R_->AddEllipse(PX(A, At), PY(A, At), Rad, Rad, dovrender::kEllipseClockwise);
          R_->SetFillColor(Color);
          R_->DrawPath(dovrender::kDrawFill);
          Grow(At + Rad);
          break;
        }
        case VWPS_Arc:
          BandPath(A + 0.05, A - 0.05, Rm, Rm + 2 * D);
          R_->SetFillColor(Color);
          R_->DrawPath(dovrender::kDrawFill);
          Grow(Rm + 2 * D);
          break;
        case VWPS_Arrow: {
          const double Base = Rm + 4 * D;
          R_->ResetPath();
          // The tip lies at Rm and the base further out, so the arrow points at the knob.
          R_->MoveTo(PX(A, Rm), PY(A, Rm));
          R_->LineTo(PX(A - 0.1, Base), PY(A - 0.1, Base));
          R_->LineTo(PX(A + 0.1, Base), PY(A + 0.1, Base));
          R_->ClosePath();
          R_->SetFillColor(Color);
          R_->DrawPath(dovrender::kDrawFill);
          Grow(Base);
          break;
        }
        default:  // VWPS_Ruler
          Capsule(A, Rm, Rm + 4 * D, D * 0.75, Color);
          // The round end reaches Rm + 4.75 * D, and this covers it.
          Grow(Rm + 5 * D);
          break;
      }
    }
  }

  // The value part of the scale as angles A0 >= A1.
  void ValueArc(double& A0, double& A1) const {
    const double Ptr = PointerAngle();
    // When the scale closes on itself it has no visible start to fill from, so a short stretch of
    // 0.12 radians either side of the pointer is shown. An endless scale with a gap is filled like
    // the others.
    const bool EndsMeet = St_.Endless && Sweep >= TwoPi - 1e-6;
    if (EndsMeet) {
      A0 = Ptr + 0.12;
      A1 = Ptr - 0.12;
    } else if (St_.Options & wwCentered) {
      A0 = S_.Angles.Start - Sweep / 2;
      A1 = Ptr;
    } else if (St_.Options & wwRight) {
      A0 = Ptr;
      A1 = S_.Angles.Start - Sweep;
    } else {
      A0 = S_.Angles.Start;
      A1 = Ptr;
    }
    // A centred scale needs this below its middle. With the default angles the middle is 0.5 pi,
    // and Position 0.25 puts the pointer at about 0.93 pi, which is the larger angle and so must
    // become A0.
    if (A0 < A1) std::swap(A0, A1);
  }

  // The owner's extra arc over the gauge's sector.
  void GhostArc() {
    if (!Hooks_ || !Hooks_->GhostArc) return;
    TGhostArc Arc;
    Arc.Color = Fill;
    // The arc starts out empty at the pointer, so a hook that changes nothing draws nothing.
    Arc.StartAngle = Arc.EndAngle = static_cast<float>(PointerAngle());
    Hooks_->GhostArc(Arc);
    double A0 = Arc.StartAngle, A1 = Arc.EndAngle;
    if (A0 < A1) std::swap(A0, A1);
    // The hook may give its ends in either order, but more than one turn is cut back to a full
    // one.
    A1 = std::max(A1, A0 - TwoPi);
    const double Opacity = std::clamp<double>(Arc.Opacity, 0, 1);
    // Written as a negated comparison so that angles which are not numbers also end here.
    if (!(A0 - A1 > 1e-6) || Opacity <= 0) return;
    SectorPath(A0, A1, Rr);
    R_->SetFillColor(WithAlpha(Arc.Color, static_cast<uint32_t>(std::lround(255 * Opacity))));
    R_->DrawPath(dovrender::kDrawFill);
  }

  void RulerTicks(double Inner, double Outer, bool Solid) {
    const double Ptr = St_.Position;
    for (const TRulerStep& Step : S_.Ruler) {
      const double A = AngleOf(Step.Pos);
      // Big ticks use their full relative size and small ones 0.6 of it: over 10 pixels, sizes -1
      // and 1 give 10 and 6.
      const double Len = (Outer - Inner) * std::fabs(Step.Size) * (Step.Size < 0 ? 1.0 : 0.6);
      // The tolerance keeps a tick lit when the pointer stands on it, although Step.Pos is a
      // rounded float.
      const bool Lit = (S_.VectorOptions & vwFillRuler) && Step.Pos <= Ptr + 1e-6;
      const double Half = (Solid ? 0.75 : 0.45) * LW * (Step.Size < 0 ? 1.2 : 1.0);
      const bool FromInside = Inner < Rg + 0.5;
      const double D0 = FromInside ? Outer - Len : Inner;
      const double D1 = FromInside ? Outer : Inner + Len;
      // The ends are pulled in by Half because Capsule adds a round end of that radius outside
      // each.
      Capsule(A, D0 + Half, D1 - Half, Half, Opaque(Lit ? Fill : Highlight));
    }
  }

  void Rail() {
    double A0, A1;
    ValueArc(A0, A1);
    const uint32_t ValueColor = Disabled ? WithAlpha(Fill, 0x60) : Opaque(Fill);
    switch (S_.RailStyle) {
      case VWR_Gauge:
      case VWR_FlatGauge: {
        const double Gap = TwoPi - Sweep;
        // Up to about 36 degrees of gap the edge is made by filling a slightly larger shape first:
        // a whole disc, whose colour then shows in the gap, or just a ring when the scale is
        // closed. Wider gaps get a stroked sector outline, which leaves the gap itself unpainted.
        if (Gap <= 0.628) {
          if (Gap < 1e-6) Ring(Rr + 0.5 - 0.7071, Rr + Thin + 0.5, Opaque(Highlight));
          else Disc(Rr + Thin + 0.5, Opaque(Highlight));
          SectorPath(S_.Angles.Start, S_.Angles.Start - Sweep, Rr);
        } else {
          SectorPath(S_.Angles.Start, S_.Angles.Start - Sweep, Rr);
          R_->SetLineColor(Opaque(Highlight));
          R_->SetLineWidth(Thin + 0.7071);
          R_->SetLineJoin(dovrender::kJoinRound);
          // The sector stays the current path after this stroke and is filled below. Stroking
          // first lets the fill cover the part of the line that lies within the sector.
          R_->DrawPath(dovrender::kDrawStroke);
        }
        if (S_.RailStyle == VWR_FlatGauge) {
          R_->SetFillColor(Opaque(S_.RailColor));
        } else {
          const uint32_t C = S_.RailColor;
          FillRamp(*R_, dovrender::kFillPaint,
                   {{0, Opaque(Shade(C, 40))}, {0.5, Opaque(C)}, {1, Opaque(Shade(C, -40))}});
          // The light sits up and to the left. The sector's farthest point is about 1.42 * Rr
          // away, or 0.71 of the ramp, so the darkest end is not reached.
          R_->SetRadialGradient(CX - 0.3 * Rr, CY - 0.3 * Rr, 2 * Rr, 0, 0, 1, dovrender::kFillPaint);
        }
        R_->DrawPath(dovrender::kDrawFill);
        // Comes after the rail's fill and before the value's, so the owner's arc shows where the
        // value sector does not cover it.
        GhostArc();
        SectorPath(A0, A1, Rr);
        R_->SetFillColor(ValueColor);
        R_->DrawPath(dovrender::kDrawFill);
        break;
      }
      case VWR_Line: {
        const double D = (Rr + Rg) / 2, H = std::max(LW * 0.75, 0.75);
        BandPath(S_.Angles.Start, S_.Angles.Start - Sweep, D - H, D + H);
        R_->SetFillColor(Opaque(S_.RailColor));
        R_->DrawPath(dovrender::kDrawFill);
        BandPath(A0, A1, D - H * 1.6, D + H * 1.6);
        R_->SetFillColor(ValueColor);
        R_->DrawPath(dovrender::kDrawFill);
        break;
      }
      case VWR_None:
        break;
      default: {
        // Ruler rails: ticks inside the rail (at its rim) or outside the rim, with a filled band
        // for the inter-fill and solid forms and the matched ring of the Divor variant.
        const bool In = S_.RailStyle == VWR_RulerIn || S_.RailStyle == VWR_SolidRulerIn ||
                        S_.RailStyle == VWR_InterFillIn || S_.RailStyle == VWR_RulerInDivor;
        const bool Solid = S_.RailStyle == VWR_SolidRulerIn || S_.RailStyle == VWR_SolidRulerOut;
        const double Inner = In ? Rg + 0.5 : Rg + (Rr - Rg) * 0.35;
        if (S_.RailStyle == VWR_InterFillIn || S_.RailStyle == VWR_InterFill || S_.RailStyle == VWR_RulerInDivor) {
          const double B0 = S_.RailStyle == VWR_InterFill ? Inner : Rg;
          BandPath(S_.Angles.Start, S_.Angles.Start - Sweep, B0, Rr);
          R_->SetFillColor(Opaque(S_.RailColor));
          R_->DrawPath(dovrender::kDrawFill);
          BandPath(A0, A1, B0, B0 + (Rr - B0) * 0.3);
          R_->SetFillColor(ValueColor);
          R_->DrawPath(dovrender::kDrawFill);
        } else {
          BandPath(A0, A1, Rr - Thin * 1.5, Rr);
          R_->SetFillColor(ValueColor);
          R_->DrawPath(dovrender::kDrawFill);
        }
        // Except for the inter-fill style, ticks stop two thin lines short of Rr.
        RulerTicks(Inner, Rr - (S_.RailStyle == VWR_InterFill ? 0 : Thin * 2), Solid);
        // NoColor means no ring. Otherwise it fills the strip between Rr and the knob's radius.
        if (S_.RailRingColor != NoColor) Ring(Rr, Rr + Thin, Opaque(S_.RailRingColor));
        break;
      }
    }
  }

  // Light and dark ends of a texture's gradient around a base colour.
  void TextureRamp(uint32_t C) {
    const uint32_t L = Opaque(Shade(C, 70)), D = Opaque(Shade(C, -45)), B = Opaque(C);
    switch (S_.GearTexture) {
      case VWGT_AltGlossy: FillRamp(*R_, dovrender::kFillPaint, {{0, D}, {0.5, B}, {1, L}}); break;
      case VWGT_BrightGlossy: FillRamp(*R_, dovrender::kFillPaint, {{0, Opaque(Shade(C, 120))}, {0.6, B}, {1, D}}); break;
      // The change from B to D takes place between ramp entries 125 and 130, which looks like a
      // hard edge.
      case VWGT_HardGlossy: FillRamp(*R_, dovrender::kFillPaint, {{0, L}, {0.49, B}, {0.51, D}, {1, B}}); break;
      case VWGT_SmoothGlossy: FillRamp(*R_, dovrender::kFillPaint, {{0, Opaque(Shade(C, 45))}, {1, Opaque(Shade(C, -30))}}); break;
      case VWGT_MidGlossy: FillRamp(*R_, dovrender::kFillPaint, {{0, D}, {0.5, L}, {1, D}}); break;
      case VWGT_LinearGlossy: FillRamp(*R_, dovrender::kFillPaint, {{0, L}, {1, D}}); break;
      // 96 of 256 parts of the fill colour are mixed into the light end.
      case VWGT_UnderColor: FillRamp(*R_, dovrender::kFillPaint, {{0, Opaque(Blend(Fill, C, 96))}, {1, D}}); break;
      // These stops are translucent, so the rail shows through; that is why the constructor leaves
      // Hidden at 0 for glass.
      case VWGT_Glass: FillRamp(*R_, dovrender::kFillPaint, {{0, WithAlpha(Shade(C, 110), 0xE0)}, {0.45, WithAlpha(C, 0xA0)}, {1, WithAlpha(Shade(C, -30), 0xD0)}}); break;
      // The fill colour's share at the light end rises from 64/256 at GlowLevel 0 to 224/256 at 1.
      case VWGT_Glow: FillRamp(*R_, dovrender::kFillPaint, {{0, Opaque(Blend(Fill, C, static_cast<int32_t>(64 + 160 * St_.GlowLevel)))}, {1, B}}); break;
      case VWGT_Plain: FillRamp(*R_, dovrender::kFillPaint, {{0, B}, {1, B}}); break;
      case VWGT_BevelledGlossy: FillRamp(*R_, dovrender::kFillPaint, {{0, L}, {0.3, B}, {0.7, B}, {1, D}}); break;
      default: FillRamp(*R_, dovrender::kFillPaint, {{0, L}, {0.55, B}, {1, D}}); break;
    }
  }

  // The rim outline as a path: a circle, teeth, or dents of depth DentSize.
  void RimPath() {
    R_->ResetPath();
    if (S_.GearStyle == VWG_Smooth) {
      R_->AddEllipse(CX, CY, Rg, Rg, dovrender::kEllipseClockwise);
      return;
    }
    const int32_t N = std::clamp(S_.DentCount, 1, 28);
    const double Depth = Rg * std::clamp<double>(S_.DentSize, 0, 0.9);
    // DentGap 0 gives dents half a period wide; -1 widens them to the limit of 0.95 and 1 narrows
    // them to 0.05.
    const double Width = std::clamp(0.5 * (1 - S_.DentGap), 0.05, 0.95);  // share of each period
    // Each period gets at least 16 points, and a rim with few dents still 96 in all: 3 dents use
    // 96 points and 12 use 192.
    const int Steps = std::max(96, N * 16);
    for (int I = 0; I <= Steps; ++I) {
      const double A = Pi / 2 - TwoPi * I / Steps;
      // Phase is 0 at twelve o'clock and a dent is centred at 0.5, so the top of the rim stays at
      // full radius. With 12 dents the first one is centred 15 degrees clockwise from it.
      double Phase = std::fmod(static_cast<double>(I) * N / Steps + 1, 1.0);  // 0..1 within a period
      double Dip;
      if (S_.GearStyle == VWG_Cog) {
        Dip = (Phase > 0.5 - Width / 2 && Phase < 0.5 + Width / 2) ? 1 : 0;
      } else {
        const double X = (Phase - 0.5) / (Width / 2);
        // A raised cosine: full depth at the centre, where X is 0, running smoothly to 0 at X = -1
        // and 1, so dents have no corners at their edges.
        Dip = std::fabs(X) < 1 ? 0.5 * (1 + std::cos(Pi * X)) : 0;
      }
      const double D = Rg - Depth * Dip;
      if (I == 0) R_->MoveTo(PX(A, D), PY(A, D));
      else R_->LineTo(PX(A, D), PY(A, D));
    }
    R_->ClosePath();
  }

  void Rim() {
    if (S_.GearStyle == VWG_None) return;
    // Drawn first so that the rim lies on top. A pressed knob's shadow is a fifth smaller.
    Shadow(Rg, S_.GearShadowSize * (St_.Pressed ? 0.8 : 1.0), 0x50, std::max(Hidden, FaceCover()));
    // The middle that the face paints over opaquely is left out of the rim's fill; the outline
    // follows the outer edge alone.
    const double Hole = FaceCover();
    RimPath();
    if (Hole > 0) R_->AddEllipse(CX, CY, Hole, Hole, dovrender::kEllipseCounterClockwise);
    TextureRamp(Opaque(S_.GearColor));
    R_->SetLinearGradient(CX - 0.7 * Rg, CY - 0.7 * Rg, CX + 0.7 * Rg, CY + 0.7 * Rg, dovrender::kFillPaint);
    // The plain texture is one solid colour without an outline; this colour replaces the gradient
    // set just above.
    if (S_.GearTexture == VWGT_Plain) {
      R_->SetFillColor(Opaque(S_.GearColor));
      R_->DrawPath(dovrender::kDrawFill);
      return;
    }
    R_->DrawPath(dovrender::kDrawFill);
    // The path still contains the hole, and stroking it would also draw a line around that.
    if (Hole > 0) RimPath();
    R_->SetLineColor(Opaque(S_.GearOutColor));
    R_->SetStrokeBand(0, LW);
    R_->DrawPath(dovrender::kDrawStroke);
  }

  // The radius of a hole that layers below the face may leave without changing a pixel (0 for
  // faces that let the layers below show). Every other face fills the disc of radius CapR with
  // opaque colours, so each pixel wholly inside it (its centre within CapR less half a pixel's
  // diagonal and the flattening error) ends up the face's; a hole's own edge reaches as far
  // outward. Two pixels leave room for both.
  double FaceCover() const {
    switch (S_.CapStyle) {
      case VWC_None:
      case VWC_Nothing:
      case VWC_GearGlass: return 0;
      default: return std::max(0.0, CapR - 2);
    }
  }

  void FaceLayer() {
    const TVectorWheelCapStyle Cap = S_.CapStyle;
    if (Cap == VWC_Nothing) return;
    // The outline straddles CapR. An opaque face drawn later covers its inner half, while the None
    // cap returns before that and keeps the whole line.
    Ring(std::max(CapR - Thin, 0.0), CapR + Thin, Opaque(S_.GearOutColor));
    // These caps are treated as part of the rim, so they cast no shadow of their own.
    const bool GearLike = Cap == VWC_GearBumpIn || Cap == VWC_GearBumpOut || Cap == VWC_GearGlow ||
                          Cap == VWC_GearGlass;
    if (S_.CapShadowSize > 0 && !GearLike) Shadow(CapR, S_.CapShadowSize, 0x48, FaceCover());
    if (Cap == VWC_None) return;
    const uint32_t C = Face;
    const double D = CapR;
    // Offsets and Size are fractions of the face's radius, so the shading scales with the knob; a
    // negative OffY moves the light up.
    auto Radial = [&](std::initializer_list<TStop> Stops, double OffX, double OffY, double Size) {
      FillRamp(*R_, dovrender::kFillPaint, Stops);
      R_->ResetPath();
      R_->AddEllipse(CX, CY, D, D, dovrender::kEllipseClockwise);
      R_->SetRadialGradient(CX + OffX * D, CY + OffY * D, Size * D, 0, 0, 1, dovrender::kFillPaint);
      R_->DrawPath(dovrender::kDrawFill);
    };
    // Angle names the side where the ramp starts, and the ramp ends at the opposite side. Pi *
    // 0.75 therefore puts the first stop at the upper left.
    auto Linear = [&](std::initializer_list<TStop> Stops, double Radius, double Angle) {
      FillRamp(*R_, dovrender::kFillPaint, Stops);
      R_->ResetPath();
      R_->AddEllipse(CX, CY, Radius, Radius, dovrender::kEllipseClockwise);
      R_->SetLinearGradient(PX(Angle, Radius), PY(Angle, Radius), PX(Angle + Pi, Radius), PY(Angle + Pi, Radius),
                            dovrender::kFillPaint);
      R_->DrawPath(dovrender::kDrawFill);
    };
    const uint32_t B = Opaque(C), L = Opaque(Shade(C, 60)), K = Opaque(Shade(C, -50));
    switch (Cap) {
      case VWC_SoftBump: Radial({{0, L}, {0.6, B}, {1, K}}, -0.3, -0.35, 1.5); break;
      case VWC_SoftBump2:
        Radial({{0, Opaque(Shade(C, 36))}, {0.55, B}, {0.85, Opaque(Shade(C, -24))}, {1, Opaque(Shade(C, -40))}},
               -0.2, -0.25, 1.25);
        break;
      case VWC_SofterBump: Radial({{0, Opaque(Shade(C, 30))}, {1, Opaque(Shade(C, -20))}}, -0.2, -0.25, 1.4); break;
      // The dark start lies toward the lower right here and the light one toward the upper left in
      // the next case; this makes the face look sunken or raised.
      case VWC_GearBumpIn: Radial({{0, K}, {0.8, B}, {1, L}}, 0.15, 0.2, 1.1); break;
      case VWC_GearBumpOut: Radial({{0, L}, {0.8, B}, {1, K}}, -0.15, -0.2, 1.1); break;
      case VWC_GearHole:
      case VWC_GearOutline: {
        Disc(D, B);
        Ring(D * 0.55, D * 0.55 + LW, Cap == VWC_GearHole ? K : L);
        if (Cap == VWC_GearHole) Radial({{0, Opaque(Shade(C, -70))}, {1, K}}, 0, 0, 0.55);
        break;
      }
      case VWC_Bevelled:
      case VWC_BevelledDivor:
        Linear({{0, L}, {1, K}}, D, Pi * 0.75);
        // The smaller disc runs the same ramp ends the other way round, so the outer band looks
        // raised and the middle sunken.
        Linear({{0, K}, {1, L}}, D * 0.8, Pi * 0.75);
        if (Cap == VWC_BevelledDivor) Ring(D * 0.8 - LW, D * 0.8, Opaque(Shade(C, -80)));
        break;
      case VWC_GearGlow: Radial({{0, Opaque(Blend(Fill, C, static_cast<int32_t>(96 + 160 * St_.GlowLevel)))}, {1, B}}, 0, 0, 1); break;
      // Translucent, so the layers below have to be complete; FaceCover returns 0 for this cap.
      case VWC_GearGlass: Radial({{0, WithAlpha(Shade(C, 100), 0xC0)}, {1, WithAlpha(C, 0x80)}}, -0.3, -0.4, 1.3); break;
      case VWC_Chrome:
      case VWC_Chrome2:
      case VWC_Chrome3:
      case VWC_Chrome4:
      case VWC_Chrome5:
      case VWC_Chrome6: {
        // Relies on the six chrome caps having consecutive enumerators.
        const int Variant = Cap - VWC_Chrome;
        const uint32_t W = Opaque(Shade(C, 110 - 10 * Variant)), G = Opaque(Shade(C, -60 + 8 * Variant));
        // The second stop moves from 0.25 to 0.45 over the variants and so stays below 0.5, as
        // FillRamp needs ascending stops. The angle turns from 0.5 pi to 0.9 pi.
        Linear({{0, W}, {0.25 + 0.04 * Variant, G}, {0.5, W}, {0.75, G}, {1, W}}, D, Pi * (0.5 + 0.08 * Variant));
        if (Variant % 2) Ring(D * 0.7, D * 0.7 + Thin, G);
        break;
      }
      case VWC_ColorRing:
        Ring(D * 0.72, D, Opaque(Fill));
        Radial({{0, L}, {1, B}}, -0.2, -0.2, 0.72);
        R_->ResetPath();
        R_->AddEllipse(CX, CY, D * 0.72, D * 0.72, dovrender::kEllipseClockwise);
        R_->DrawPath(dovrender::kDrawFill);
        break;
      case VWC_LEDRing: {
        Disc(D, B);
        for (int I = 0; I <= 10; ++I) {
          const double Pos = I / 10.0;
          const double A = AngleOf(Pos), At = D * 0.8, Z = std::max(D * 0.07, 0.8);
          R_->ResetPath();
          R_->AddEllipse(PX(A, At), PY(A, At), Z, Z, dovrender::kEllipseClockwise);
          // Position 0.5 lights the six dots from 0 to 0.5; the tolerance keeps the dot at the
          // pointer from going out through rounding.
          R_->SetFillColor(Pos <= St_.Position + 1e-6 ? Opaque(Fill) : K);
          R_->DrawPath(dovrender::kDrawFill);
        }
        break;
      }
      default: Disc(D, B); break;  // VWC_Flat
    }
  }

  void Pointer() {
    const double A = PointerAngle();
    const uint32_t Base = (S_.VectorOptions & vwPointerWithGearColor) ? S_.GearColor : Fill;
    const uint32_t Color = WithAlpha(Base, Disabled ? 0x55 : 0xFF);
    // The pointer ends at the face's edge if the option asks for it or there is no rim to run
    // onto.
    const double Outer = (S_.VectorOptions & vwPointerOnCap) || S_.GearStyle == VWG_None ? CapR : Rg;
    // The nominal half width is kept between 0.8333 and 1.1667 line widths, then half a pixel is
    // added: CapR 40 and LW 2 give 1.8 + 0.5 = 2.3.
    const double Half = [&](double Nominal) { return std::min(std::max(Nominal, 0.8333 * LW), 1.1667 * LW) + 0.5; }(0.045 * CapR);
    switch (S_.PointerStyle) {
      case VWP_Dot:
      case VWP_GlowDot: {
        const double At = CapR * 0.7, Z = std::max(CapR * 0.1, LW);
        if (S_.PointerStyle == VWP_GlowDot) {
          // The alpha runs from 0x60 at GlowLevel 0 to exactly 0xFF at 1.
          const uint32_t Glow = WithAlpha(Fill, static_cast<uint32_t>(std::lround(0x60 + 0x9F * St_.GlowLevel)));
          // The halo is three dot radii wide and holds its alpha to 0.35 of that, just past the
          // dot's edge, so the fade starts outside the dot.
          FillRamp(*R_, dovrender::kFillPaint, {{0, Glow}, {0.35, Glow}, {1, WithAlpha(Fill, 0)}});
          R_->ResetPath();
          R_->AddEllipse(PX(A, At), PY(A, At), Z * 3, Z * 3, dovrender::kEllipseClockwise);
          R_->SetRadialGradient(PX(A, At), PY(A, At), Z * 3, 0, 0, 1, dovrender::kFillPaint);
          R_->DrawPath(dovrender::kDrawFill);
        }
        R_->ResetPath();
        R_->AddEllipse(PX(A, At), PY(A, At), Z, Z, dovrender::kEllipseClockwise);
        R_->SetFillColor(Color);
        R_->DrawPath(dovrender::kDrawFill);
        break;
      }
      // Both ends give up Half for the round caps, so with Outer 48 the line covers 16 to 46.
      case VWP_ShortLine: Capsule(A, Outer / 3 + Half, Outer * (1 - 1.0 / 24) - Half, Half, Color); break;
      case VWP_LongLine:
      case VWP_LongLineDivor: Capsule(A, Outer * 0.2 + Half, Outer * 0.96 - Half, Half, Color); break;
      case VWP_LongestLine: Capsule(A, Half, Outer, Half, Color); break;
      case VWP_BevelledLine: {
        // The wider, darker line goes first and shows as a border around the second one.
        Capsule(A, Outer * 0.3, Outer * 0.92, Half * 1.6, Opaque(Shade(Face, -60)));
        Capsule(A, Outer * 0.3, Outer * 0.92, Half * 0.9, Color);
        break;
      }
      case VWP_Hole: {
        const double At = CapR * 0.68, Z = std::max(CapR * 0.14, LW * 1.5);
        // Dark at the upper left and light at the lower right, the reverse of a raised shape, so
        // the disc looks like a recess.
        FillRamp(*R_, dovrender::kFillPaint, {{0, Opaque(Shade(Face, -80))}, {1, Opaque(Shade(Face, 30))}});
        R_->ResetPath();
        R_->AddEllipse(PX(A, At), PY(A, At), Z, Z, dovrender::kEllipseClockwise);
        R_->SetLinearGradient(PX(A, At) - Z, PY(A, At) - Z, PX(A, At) + Z, PY(A, At) + Z, dovrender::kFillPaint);
        R_->DrawPath(dovrender::kDrawFill);
        R_->ResetPath();
        R_->AddEllipse(PX(A, At), PY(A, At), Z * 0.5, Z * 0.5, dovrender::kEllipseClockwise);
        R_->SetFillColor(Color);
        R_->DrawPath(dovrender::kDrawFill);
        break;
      }
      default: break;  // VWP_None
    }
  }

  IRenderer* R_;
  const TVectorWheelPaintHooks* Hooks_;
  const TDispMetrics& M_;
  const TVectorWheelStyle& S_;
  const TVectorWheelState& St_;
  double Radius, CX, CY, Sweep, LW, Thin, Rr, Rg, CapR, Hidden;
  uint32_t Fill, Highlight, Face;
  bool Disabled;
};

// The painter's Reach when nothing is drawn: what the pause marks and shadows would cover.
TPaintRect ExtentOf(const TPaintRect& Rect, double Reach) {
  const int32_t W = Rect.Right - Rect.Left, H = Rect.Bottom - Rect.Top;
  const double Radius = std::min(W, H) / 2.0;
  // Rounds up and adds a pixel of margin: a reach 0.5 beyond the radius widens each side by 2. All
  // four sides grow alike, even where a long side has room to spare.
  const int32_t Grow = std::max(0, static_cast<int32_t>(std::ceil(Reach - Radius)) + 1);
  if (Reach <= Radius) return Rect;
  return {Rect.Left - Grow, Rect.Top - Grow, Rect.Right + Grow, Rect.Bottom + Grow};
}

// Records path calls without drawing: the measuring pass runs the layers for their reach only.
class TNullRenderer final : public IRenderer {
 public:
  void DOV_RENDERER_CALL Free() override {}
  void DOV_RENDERER_CALL Attach(uint8_t*, int32_t, int32_t, int32_t) override {}
  void DOV_RENDERER_CALL SetFillColor(uint32_t) override {}
  void DOV_RENDERER_CALL SetLineColor(uint32_t) override {}
  void DOV_RENDERER_CALL SetLineWidth(double) override {}
  void DOV_RENDERER_CALL SetLineJoin(int32_t) override {}
  void DOV_RENDERER_CALL ResetTransform() override {}
  void DOV_RENDERER_CALL Scale(double, double) override {}
  void DOV_RENDERER_CALL Translate(double, double) override {}
  void DOV_RENDERER_CALL ResetPath() override {}
  void DOV_RENDERER_CALL MoveTo(double, double) override {}
  void DOV_RENDERER_CALL LineTo(double, double) override {}
  void DOV_RENDERER_CALL QuadTo(double, double, double, double) override {}
  void DOV_RENDERER_CALL CubicTo(double, double, double, double, double, double) override {}
  void DOV_RENDERER_CALL AddEllipse(double, double, double, double, int32_t) override {}
  void DOV_RENDERER_CALL ClosePath() override {}
  void DOV_RENDERER_CALL DrawPath(int32_t) override {}
  // FillRamp writes its colours here as it would for a real renderer. Both paints may share the
  // buffer because nothing reads it back.
  int16_t* DOV_RENDERER_CALL GradientRamp(int32_t) override { return Ramp; }
  void DOV_RENDERER_CALL SetLinearGradient(double, double, double, double, int32_t) override {}
  void DOV_RENDERER_CALL SetRadialGradient(double, double, double, int32_t, int32_t, double, int32_t) override {}
  void DOV_RENDERER_CALL SetClipBox(int32_t, int32_t, int32_t, int32_t) override {}
  int32_t DOV_RENDERER_CALL HitTest(double, double, int32_t) override { return 0; }
  void DOV_RENDERER_CALL SetResolutionScale(double) override {}
  void DOV_RENDERER_CALL SetStrokeBand(double, double) override {}
  int16_t Ramp[dovrender::kRampEntries * dovrender::kRampChannels] = {};
};

}  // namespace

uint32_t PaintFillColor(const TVectorWheelStyle& Style, const TVectorWheelState& State) {
  // A value resting on a pause keeps the normal fill colour even while the knob glows, unless
  // pauses are ignored. Otherwise GlowLevel 0.5 mixes the two colours half and half.
  const bool OnPause = std::find(State.Pauses.begin(), State.Pauses.end(), State.Value) != State.Pauses.end();
  if (State.GlowLevel > 0 && (!OnPause || State.IgnorePauses))
    return Blend(Style.FillPressedColor, Style.FillColor, static_cast<int32_t>(std::nearbyint(256 * State.GlowLevel)));
  return Style.FillColor;
}

int32_t PauseMarksShown(const TVectorWheelStyle& Style, const TVectorWheelState& State) {
  // The results are 0 for nothing to mark, 1 for pauses that are ignored at present and 2 for
  // marks to draw.
  if (State.Pauses.empty() || Style.PauseStepStyle == VWPS_InRuler || Style.PauseStepStyle == VWPS_None) return 0;
  return State.IgnorePauses ? 1 : 2;
}

TRandomRuler RandomizeStyle(TVectorWheelStyle& S, const std::function<double()>& Random) {
  // Both ends are included, and the limit of N - 1 keeps a Random result of exactly 1 in range:
  // Pick(3, 12) then gives 12, not 13. The order of the calls below decides the style that a
  // repeatable Random produces.
  auto Pick = [&](int32_t First, int32_t Last) {
    const int32_t N = Last - First + 1;
    return First + std::min(N - 1, static_cast<int32_t>(Random() * N));
  };
  S.PauseStepStyle = static_cast<TVectorWheelPauseStepStyle>(Pick(0, 5));
  S.RailStyle = static_cast<TVectorWheelRailStyle>(Pick(1, 10));
  S.GearStyle = static_cast<TVectorWheelGearStyle>(Pick(0, 3));
  S.GearTexture = static_cast<TVectorWheelGearTexture>(Pick(0, 11));
  S.CapStyle = static_cast<TVectorWheelCapStyle>(Pick(2, 22));
  // The Divor rail belongs to the Divor cap.
  if (S.RailStyle == VWR_RulerInDivor && S.CapStyle != VWC_BevelledDivor) S.RailStyle = VWR_Gauge;
  S.PointerStyle = static_cast<TVectorWheelPointerStyle>(Pick(0, 8));
  // Clears just the two options chosen here; the others keep the caller's setting.
  S.VectorOptions &= ~(vwPointerOnCap | vwFillRuler);
  if (Random() < 0.5) S.VectorOptions |= vwPointerOnCap;
  if (Random() < 0.5) S.VectorOptions |= vwFillRuler;
  S.GearSize = S.RailStyle == VWR_Line ? 1.0f : static_cast<float>(0.9 - 0.2 * Random());
  S.CapSize = static_cast<float>(1 - 0.2 * Random());
  S.DentSize = static_cast<float>(0.3 * Random());
  S.PointerDentSize = static_cast<float>(Random());
  S.DentGap = static_cast<float>(2 * Random() - 1);
  TRandomRuler Ruler;
  Ruler.Big = Pick(1, 8);
  // Keeps the ruler at 16 steps or fewer: Big 3 gives Small 5 and 15 steps.
  Ruler.Small = 16 / Ruler.Big;
  const double Shaping = Random();
  // Growing ticks and ticks short in the middle each come up one time in six, the even ruler
  // otherwise.
  Ruler.Flags = Shaping < 1.0 / 6 ? 1 : (Shaping < 2.0 / 6 ? 2 : 0);
  const double Hue = Random();
  const double Saturation = 0.5 + 0.3 * Random();
  S.FillColor = hsl::ToColor(hsl::THsl{Hue, Saturation, 0.9});
  S.FillPressedColor = Shade(S.FillColor, 64);
  S.DentCount = Pick(3, 12);
  // The ring, rail and cap match in colour. This must come after the check above, which drops this
  // rail for any other cap.
  if (S.RailStyle == VWR_RulerInDivor) S.RailColor = S.RailRingColor = S.CapColor;
  return Ruler;
}

TParams_VectorWheel DefaultPaintParams(const TVectorWheelStyle& Style, const TVectorWheelState& State) {
  TParams_VectorWheel P;
  P.FillColor = PaintFillColor(Style, State);
  // Bright rails are darkened more than dark ones: grey 200 loses 62 per channel, and black stays
  // black.
  P.HighlightColor = Shade(Style.RailColor, ShadeAmount(Style.RailColor, -80));
  // NoColor turns off the change of face colour, so GlowLevel then has no effect on it.
  P.FaceColor = Style.CapPressedColor != NoColor
                    ? Blend(Style.CapPressedColor, Style.CapColor,
                            static_cast<int32_t>(std::nearbyint(256 * State.GlowLevel)))
                    : Style.CapColor;
  return P;
}

TPaintRect PaintVectorWheel(TDIB& Dib, const TPaintRect& Rect, const TDispMetrics& Metrics,
                            const TVectorWheelStyle& Style, const TVectorWheelState& State,
                            const TVectorWheelPaintHooks* Hooks) {
  IRenderer* R = Dib.Empty() ? nullptr : Dib.Renderer();
  TNullRenderer Measuring;
  // With an empty bitmap, or when it yields no renderer, the same layers run against the measuring
  // one. The owner's hooks are called in that case too, so they must not assume that anything is
  // drawn.
  TKnobPainter Painter(R ? R : &Measuring, Rect, Metrics, Style, State, Hooks);
  Painter.Paint();
  return ExtentOf(Rect, Painter.Reach);
}

}  // namespace knob
