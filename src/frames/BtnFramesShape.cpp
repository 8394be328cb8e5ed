// Frame shapes: the corner table that turns a frame geometry into a shape record, the outline path
// of a shape (handed to the bitmap's renderer), hit testing, and the content rectangle and span
// that the corners leave free. Coordinates are floats in the bitmap's drawing space.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "BtnFrames.h"
#include "BtnFramesStyle.h"
#include "QuickDispMetrics.h"

namespace {

// Control-point distance of a kind-1 corner, as a fraction of the radius from the corner point:
// 1 - 4/3 * (sqrt(2) - 1), so factor 1 gives a circular quarter.
constexpr double CircleControl = 0.44771525;
// Segments whose end lies within this distance of the previous end in both coordinates are
// skipped: far below a visible pixel, well above float noise on frame-sized coordinates.
constexpr double PathTolerance = 1.0 / 256;
// Coordinates beyond this size are treated as invalid input: nothing is drawn.
constexpr double MaxCoordinate = 1.0e7;
// Every edge of the content rectangle also moves by this amount.
constexpr float ContentEpsilon = 1.0f / 65536;

float RoundF(float V) { return std::nearbyint(V); }

using btnframes::Midpoint;
using btnframes::TPoint;

struct TCornerEntry {
  float RadiusX, RadiusY;
  uint8_t Kind;
  float Factor;
};

// One row of the corner table for a frame of half sizes HW, HH.
TCornerEntry CornerEntry(uint8_t Style, float HW, float HH, const TDispMetrics& Metrics) {
  const float M = std::min(HW, HH);
  const float S = Metrics.Scale;
  const float W = 2 * HW, H = 2 * HH;
  const float Pad = M - Metrics.ScaledF(1);
  switch (Style) {
    case BC_Rounded_Light: return {S / 3, S / 3, 1, 1};
    case BC_Rounded_Medium: return {3.5f * S, 3.5f * S, 1, 1};
    case BC_Rounded_Full:
    case BC_Rounded_Full_MoreRoom: return {M, M, 1, 1};
    case BC_Rounded_Full_H: return {HH, HH, 1, 1};
    case BC_Rounded_Full_V: return {HW, HW, 1, 1};
    case BC_Rounded_Rel_Light: return {M / 16, M / 16, 1, 1};
    case BC_Balloon_Light: return {M / 3, M / 3, 1, 0};
    case BC_Balloon_Medium: return {2 * M / 3, 2 * M / 3, 1, 0};
    case BC_Balloon_Full: return {HW, HH, 1, 0.5f};
    case BC_CRT: return {HW, HH, 1, 0};
    case BC_Pad_Soft: return {Pad, Pad, 12, 0.92f};
    case BC_Pad_Light: return {Pad, Pad, 13, 0.92f};
    case BC_Pad_Medium: return {Pad, Pad, 13, 0.84f};
    case BC_Pad_Full: return {Pad, Pad, 13, 0.76f};
    case BC_Pad_Cut: return {0.4f * M, 0.4f * M, 12, 1.0f / 3};
    case BC_Bulge_H: return {Metrics.ScaledF(4), M, 1, 2.0f / 3};
    case BC_Bulge_V: return {M, Metrics.ScaledF(4), 1, 2.0f / 3};
    case BC_Drop_H: return {std::min(HW, 2 * HH / 3), HH, 1, 1};
    case BC_Drop_V: return {HW, std::min(HH, 2 * HW / 3), 1, 1};
    case BC_Bean: return {HW, HH, 1, 0.15f};
    case BC_Bean_H: return {std::min(HW, 2 * HH / 3), HH, 1, 0.15f};
    case BC_Bean_V: return {HW, std::min(HH, 2 * HW / 3), 1, 0.15f};
    case BC_Bean_Alt_H: {
      const float V = Metrics.ScaledF(11);
      return {std::min(M, V), std::min(HH, V), 1, 0.15f};
    }
    case BC_Cushion_Light_H: return {std::min(HW, 0.4f * HH), HH, 1, 0};
    case BC_Cushion_Medium_H: return {std::min(HW, HH / 2), HH, 1, 0.1f};
    case BC_Drop_In_H: return {-std::min(HW, 2 * HH / 3), HH, 1, 1};
    case BC_Arrow_In_H: return {RoundF(-0.3709171875f * HH) + 0.15f, HH, 4, 0.45f};
    case BC_Arrow_In_V: return {HW, RoundF(-0.3709171875f * HW) + 0.15f, 5, 0.45f};
    case BC_Arrow_Out_H: return {RoundF(0.82426041666f * HH), HH, 2, 0.225f};
    case BC_Arrow_Out_V: return {HW, RoundF(0.82426041666f * HW), 3, 0.225f};
    case BC_Skew_H: return {0.6590990257655f * H, H, 8, 0.3f};
    case BC_Skew_V: return {W, 0.6590990257655f * W, 9, 0.3f};
    case BC_AltSkew_H: return {0.712132034354f * H, H, 10, 0.3f};
    case BC_AltSkew_V: return {W, 0.712132034354f * W, 11, 0.3f};
    case BC_SharpSkew_H: return {H / 2, H, 0, 1};
    case BC_SharpSkew_V: return {W, W / 2, 0, 1};
    default: return {0, 0, 0, 1};  // BC_Square and anything outside the table
  }
}

bool IsLeftCorner(int Corner) { return Corner == CornerTopLeft || Corner == CornerBottomLeft; }
bool IsTopCorner(int Corner) { return Corner == CornerTopLeft || Corner == CornerTopRight; }

// The inward styles indent an edge by a negative radius; the edge moves inward by that depth so
// the indentation stays inside the frame (once per edge: the deeper corner wins).
void MoveEdgesForIndents(TShapeRecord& Shape) {
  float Margin[4] = {};  // left, top, right, bottom
  auto Move = [&](int Edge, float Depth) {
    if (Depth <= Margin[Edge]) return;
    const float Step = Depth - Margin[Edge];
    Margin[Edge] = Depth;
    if (Edge < 2)
      Shape.Rect[Edge] += Step;
    else
      Shape.Rect[Edge] -= Step;
  };
  for (int C = 0; C < 4; ++C) {
    if (Shape.RadiusX[C] < 0) Move(IsLeftCorner(C) ? 0 : 2, -Shape.RadiusX[C]);
    if (Shape.RadiusY[C] < 0) Move(IsTopCorner(C) ? 1 : 3, -Shape.RadiusY[C]);
  }
}

// ---- path -------------------------------------------------------------------------------------

// Coefficient pairs of corner kinds 2..13: how far the corner's first point, the corner point
// and its second point are pulled, in units of h, horizontally and vertically.
constexpr float KindCoefficients[14][6] = {
    {}, {},
    {1, 0.5f, 0, 0, 1, 0.5f},    // 2
    {0.5f, 1, 0, 0, 0.5f, 1},    // 3
    {0, 1, 0, -1, 0, 1},         // 4
    {1, 0, -1, 0, 1, 0},         // 5
    {0, 0, 1, -1, 0, 0},         // 6
    {0, 0, -1, 1, 0, 0},         // 7
    {1, 0.5f, 0, 0, 1, 0.5f},    // 8
    {0.5f, 1, 0, 0, 0.5f, 1},    // 9
    {1, 0, 0, 0, 1, 0},          // 10
    {0, 1, 0, 0, 0, 1},          // 11
    {1, 1, 0, 0, 1, 1},          // 12
    {1, 1, 0, 0, 0, 0},          // 13
};

// A corner of the outline: its first point A (where the edge before it ends), the corner point K
// of the rectangle and its second point B (where the edge after it starts).
struct TCorner {
  TPoint A, K, B;
};

TCorner CornerPoints(const TShapeRecord& Shape, int C) {
  const double X1 = Shape.Rect[0], Y1 = Shape.Rect[1], X2 = Shape.Rect[2], Y2 = Shape.Rect[3];
  const double RX = Shape.RadiusX[C], RY = Shape.RadiusY[C];
  switch (C) {
    case CornerTopLeft: return {{X1, Y1 + RY}, {X1, Y1}, {X1 + RX, Y1}};
    case CornerTopRight: return {{X2 - RX, Y1}, {X2, Y1}, {X2, Y1 + RY}};
    case CornerBottomRight: return {{X2, Y2 - RY}, {X2, Y2}, {X2 - RX, Y2}};
    default: return {{X1 + RX, Y2}, {X1, Y2}, {X1, Y2 - RY}};
  }
}

// Adds path segments, skipping those that end where the last one ended.
class TPathWriter {
 public:
  explicit TPathWriter(dovrender::IRenderer& R) : R_(R) {}
  void MoveTo(TPoint P) {
    R_.MoveTo(P.X, P.Y);
    Last_ = P;
  }
  void LineTo(TPoint P) {
    if (Near(P)) return;
    R_.LineTo(P.X, P.Y);
    Last_ = P;
  }
  void CubicTo(TPoint C1, TPoint C2, TPoint P) {
    if (Near(P)) return;
    R_.CubicTo(C1.X, C1.Y, C2.X, C2.Y, P.X, P.Y);
    Last_ = P;
  }

 private:
  bool Near(TPoint P) const {
    return std::fabs(P.X - Last_.X) <= PathTolerance && std::fabs(P.Y - Last_.Y) <= PathTolerance;
  }
  dovrender::IRenderer& R_;
  TPoint Last_;
};

// Kinds 2..13. Each of the corner's first point A, corner point K and second point B is pulled by
// h times its coefficient pair, on each axis toward the centre of the corner's box (the rectangle
// spanned by A, K and B): A' = A + h * (c0, c1) and so on (which axis a coefficient acts on: see
// AlongAcross below). The corner is drawn as two cubics A -> J -> B.
//  - Chord kinds (2..11: arrows, skews): the outline follows the chord from A to B. The junction
//    is the midpoint of A' and B' moved by half of K's pull; the pulled ends are the outer
//    controls (A' leaves A, B' enters B) and the inner controls lie on the line through J
//    parallel to B' - A', so the two segments join smoothly.
//  - Pad kinds (12, 13): a squircle-like corner, see below.
void AddPulledCorner(TPathWriter& Path, const TCorner& C, int Kind, double H) {
  const float* Q = KindCoefficients[Kind];
  const TPoint Centre = Midpoint(C.A, C.B);  // the centre of the box spanned by A, K and B
  auto Toward = [](double From, double To) { return To > From ? 1.0 : (To < From ? -1.0 : 0.0); };
  auto Pull = [&](TPoint P, float CX, float CY) {
    return TPoint{P.X + H * CX * Toward(P.X, Centre.X), P.Y + H * CY * Toward(P.Y, Centre.Y)};
  };
  // The arrow-out and skew kinds read the pairs of A and B as (along the point's edge, across
  // it): their sides then run straight from the tip and round off at the shoulder. The others
  // read (horizontal, vertical), which keeps the inward notches and the alternate skews round.
  const bool AlongAcross = Kind == 2 || Kind == 3 || Kind == 8 || Kind == 9;
  auto PullOnEdge = [&](TPoint P, float First, float Second) {
    return AlongAcross && P.X == C.K.X ? Pull(P, Second, First) : Pull(P, First, Second);
  };
  const TPoint Ap = PullOnEdge(C.A, Q[0], Q[1]);
  const TPoint Kp = Pull(C.K, Q[2], Q[3]);
  const TPoint Bp = PullOnEdge(C.B, Q[4], Q[5]);
  if (Kind < 12) {
    const TPoint J = Midpoint(Ap, Bp) + (Kp - C.K) * 0.5;
    const TPoint T = (Bp - Ap) * 0.25;
    Path.CubicTo(Ap, J - T, J);
    Path.CubicTo(J + T, Bp, C.B);
    return;
  }
  // Pads: one cubic from A to B whose controls lie on the edges toward K, split in two at its
  // middle (so the junction lies on the corner's diagonal). The more a point is pulled, the nearer
  // its control comes to K: 0.55 of the leg gives a circle, more a squarer corner.
  auto Control = [&](TPoint P, TPoint Pulled) {
    const double Leg = std::fabs(C.K.X - P.X) + std::fabs(C.K.Y - P.Y);
    const double Amount = std::fabs(Pulled.X - P.X) + std::fabs(Pulled.Y - P.Y);
    const double Fraction = Leg > 0 ? std::min(0.95, 0.3 + 0.3 * Amount / Leg) : 0;
    return P + (C.K - P) * Fraction;
  };
  const TPoint C1 = Control(C.A, Ap), C2 = Control(C.B, Bp);
  // De Casteljau at t = 1/2.
  const TPoint P01 = Midpoint(C.A, C1), P12 = Midpoint(C1, C2), P23 = Midpoint(C2, C.B);
  const TPoint P012 = Midpoint(P01, P12), P123 = Midpoint(P12, P23);
  const TPoint J = Midpoint(P012, P123);
  Path.CubicTo(P01, P012, J);
  Path.CubicTo(P123, P23, C.B);
}

void AddCorner(TPathWriter& Path, const TShapeRecord& Shape, int Index) {
  const TCorner C = CornerPoints(Shape, Index);
  Path.LineTo(C.A);
  const int Kind = Shape.Kind[Index];
  const double F = Shape.Factor[Index];
  if (Kind == 1) {
    Path.CubicTo(C.K + (C.A - C.K) * (F * CircleControl), C.K + (C.B - C.K) * (F * CircleControl), C.B);
  } else if (Kind >= 2 && Kind <= 13) {
    const double H = std::min(std::fabs(Shape.RadiusX[Index]), std::fabs(Shape.RadiusY[Index])) * F;
    AddPulledCorner(Path, C, Kind, H);
  } else {
    Path.LineTo(C.B);
  }
}

bool Usable(float V) { return std::isfinite(V) && std::fabs(V) <= MaxCoordinate; }

bool ShapeIsDrawable(const TShapeRecord& Shape) {
  for (int I = 0; I < 4; ++I)
    if (!Usable(Shape.Rect[I]) || !Usable(Shape.RadiusX[I]) || !Usable(Shape.RadiusY[I]) ||
        !Usable(Shape.Factor[I]))
      return false;
  return Shape.Rect[2] > Shape.Rect[0] && Shape.Rect[3] > Shape.Rect[1];
}

bool UsesCurrentPath(const TFrameGeometry& G) {
  return std::all_of(std::begin(G.Corners), std::end(G.Corners),
                     [](uint8_t C) { return C == BC_UseCurrentPath; });
}

// ---- content ------------------------------------------------------------------------------------

struct TInset {
  float X = 0, Y = 0;
};

TInset ContentInset(uint8_t Style, float HW, float HH, float W, float H) {
  const float M = std::min(HW, HH);
  switch (Style) {
    case BC_Rounded_Full: return {M / 4, M / 4};
    case BC_Rounded_Full_MoreRoom: return {M / 10, M / 10};
    case BC_Rounded_Full_H:
    case BC_Arrow_Out_H: return {HH / 4, 0};
    case BC_Rounded_Full_V:
    case BC_Arrow_Out_V: return {0, HW / 3};
    case BC_Drop_H: return {M / 6, 0};
    case BC_Drop_V: return {0, M / 6};
    case BC_Drop_In_H: return {2 * M / 3, 0};
    case BC_Arrow_In_H: return {RoundF(0.3709171875f * HH), 0};
    case BC_Arrow_In_V: return {0, RoundF(0.3709171875f * HW)};
    case BC_Skew_H:
    case BC_AltSkew_H:
    case BC_SharpSkew_H: return {0.3f * H, 0};
    case BC_Skew_V:
    case BC_AltSkew_V:
    case BC_SharpSkew_V: return {0, 0.3f * W};
    default: return {};
  }
}

float SpanRadius(uint8_t Style, float Radius) {
  if (Style >= BC_Bean && Style <= BC_Bean_Alt_H) return 0;
  if (Style == BC_Arrow_Out_H) return 0.85f * Radius;
  return Radius;
}

}  // namespace

const TDispMetrics& FrameMetrics(const TFrameGeometry& Geometry) {
  if (Geometry.Metrics) return *Geometry.Metrics;
  if (MainMetrics) return *MainMetrics;
  static const TDispMetrics Default;
  return Default;
}

TShapeRecord BuildShape(const TFrameGeometry& Geometry) {
  const TDispMetrics& Metrics = FrameMetrics(Geometry);
  TShapeRecord Shape;
  Shape.Rect[0] = Geometry.X1;
  Shape.Rect[1] = Geometry.Y1;
  Shape.Rect[2] = Geometry.X2;
  Shape.Rect[3] = Geometry.Y2;
  const float HW = (Geometry.X2 - Geometry.X1) / 2, HH = (Geometry.Y2 - Geometry.Y1) / 2;
  for (int C = 0; C < 4; ++C) {
    const TCornerEntry E = CornerEntry(Geometry.Corners[C], HW, HH, Metrics);
    Shape.RadiusX[C] = E.RadiusX;
    Shape.RadiusY[C] = E.RadiusY;
    Shape.Kind[C] = E.Kind;
    Shape.Factor[C] = E.Factor;
  }
  MoveEdgesForIndents(Shape);
  return Shape;
}

void AddShapePath(TDIB& DIB, const TShapeRecord& Shape) {
  dovrender::IRenderer* R = DIB.Renderer();
  if (!R) return;
  R->ResetPath();
  if (!ShapeIsDrawable(Shape)) return;
  TPathWriter Path(*R);
  Path.MoveTo(CornerPoints(Shape, CornerTopLeft).A);
  for (int C = 0; C < 4; ++C) AddCorner(Path, Shape, C);
  R->ClosePath();
}

void DrawFrameShape(const TFrameGeometry& Geometry, TDIB& DIB) {
  if (!UsesCurrentPath(Geometry)) AddShapePath(DIB, BuildShape(Geometry));
}

bool FrameHitTest(const TFrameGeometry& Geometry, TDIB& DIB, float X, float Y) {
  dovrender::IRenderer* R = DIB.Renderer();
  if (!R) return false;
  DrawFrameShape(Geometry, DIB);
  return R->HitTest(X, Y, 0) != 0;
}

void ContentRect(TFrameGeometry& Geometry) {
  const float W = Geometry.X2 - Geometry.X1, H = Geometry.Y2 - Geometry.Y1;
  TInset In[4];
  for (int C = 0; C < 4; ++C) In[C] = ContentInset(Geometry.Corners[C], W / 2, H / 2, W, H);
  Geometry.X1 += std::max(In[CornerTopLeft].X, In[CornerBottomLeft].X) + ContentEpsilon;
  Geometry.X2 -= std::max(In[CornerTopRight].X, In[CornerBottomRight].X) + ContentEpsilon;
  Geometry.Y1 += std::max(In[CornerTopLeft].Y, In[CornerTopRight].Y) + ContentEpsilon;
  Geometry.Y2 -= std::max(In[CornerBottomRight].Y, In[CornerBottomLeft].Y) + ContentEpsilon;
}

void ContentSpan(const TFrameGeometry& Geometry, bool Vertical, float& From, float& To) {
  const TShapeRecord Shape = BuildShape(Geometry);
  auto Radius = [&](int C, const float* Radii) { return SpanRadius(Geometry.Corners[C], Radii[C]); };
  if (Vertical) {
    From = Geometry.Y1 + Radius(CornerTopRight, Shape.RadiusY);
    To = Geometry.Y2 - Radius(CornerBottomRight, Shape.RadiusY);
  } else {
    From = Geometry.X1 + Radius(CornerBottomLeft, Shape.RadiusX);
    To = Geometry.X2 - Radius(CornerBottomRight, Shape.RadiusX);
  }
}
