// Shape operations on a bitmap's vector renderer: arrow heads, soft-edged knob rims and a scaling
// about a point. Coordinates are the bitmap's drawing coordinates; colours are bitmap colour
// words ($AARRGGBB, straight alpha), converted to the renderer's $AABBGGRR.
#include <cmath>

#include "BtnFrames.h"
#include "BtnFramesStyle.h"

using btnframes::HalfDiagonal;
using btnframes::TPoint;

namespace {

constexpr double Pi = 3.14159265358979323846;
// How far the arrow's sides bend toward its axis, and how deep the closing curve reaches into the
// head, as fractions of the half width and of the length.
constexpr double ArrowSideBend = 0.12;
constexpr double ArrowNotch = 0.3;


// Arrow head pointing down (+Y) around the origin, before rotation and placement.
struct TArrowOutline {
  TPoint Left, LeftC1, LeftC2, Tip, RightC1, RightC2, Right, Notch;
};

TArrowOutline ArrowOutline(double HalfWidth, double Length) {
  const double Top = -Length / 2, Bottom = Length / 2, Bend = ArrowSideBend * HalfWidth;
  TArrowOutline A;
  A.Left = {-HalfWidth, Top};
  A.Tip = {0, Bottom};
  A.Right = {HalfWidth, Top};
  // Controls at a third and two thirds of each side, bent toward the axis: slightly hollow sides.
  A.LeftC1 = {-HalfWidth * 2 / 3 + Bend, Top + Length / 3};
  A.LeftC2 = {-HalfWidth / 3 + Bend / 2, Top + Length * 2 / 3};
  A.RightC1 = {HalfWidth / 3 - Bend / 2, Top + Length * 2 / 3};
  A.RightC2 = {HalfWidth * 2 / 3 - Bend, Top + Length / 3};
  A.Notch = {0, Top + ArrowNotch * Length};
  return A;
}

// Rotation by Theta counter-clockwise on the screen (Y down), then the move to the centre.
class TPlacement {
 public:
  TPlacement(double Theta, double CX, double CY) : C_(std::cos(Theta)), S_(std::sin(Theta)), CX_(CX), CY_(CY) {}
  TPoint operator()(TPoint P) const { return {CX_ + P.X * C_ + P.Y * S_, CY_ - P.X * S_ + P.Y * C_}; }

 private:
  double C_, S_, CX_, CY_;
};

}  // namespace

void DrawArrowShape(TDIB& DIB, uint32_t Color, int32_t Flags, double Angle, double LineWidth, double Length,
                    double Size, double CY, double CX) {
  dovrender::IRenderer* R = DIB.Renderer();
  if (!R) return;
  const bool Stroke = (Flags & 1) != 0;
  const double HalfWidth = (Flags & 2) ? Size : std::nearbyint(Size + 1) / 2;
  const double Theta = Angle - 1.5 * Pi;
  const TPlacement Place(Theta == 0 ? 0.0 : Theta, CX + 0.5, CY + 0.5);
  const TArrowOutline A = ArrowOutline(HalfWidth, Length * HalfWidth);
  auto MoveTo = [&](TPoint P) { P = Place(P); R->MoveTo(P.X, P.Y); };
  auto CubicTo = [&](TPoint C1, TPoint C2, TPoint P) {
    C1 = Place(C1);
    C2 = Place(C2);
    P = Place(P);
    R->CubicTo(C1.X, C1.Y, C2.X, C2.Y, P.X, P.Y);
  };
  R->ResetPath();
  MoveTo(A.Left);
  CubicTo(A.LeftC1, A.LeftC2, A.Tip);
  CubicTo(A.RightC1, A.RightC2, A.Right);
  const uint32_t RendererColor = DIBToRendererColor(Color);
  if (Stroke) {
    if (!(Flags & 4)) R->SetLineColor(RendererColor);
    R->SetLineWidth(LineWidth);
    R->DrawPath(dovrender::kDrawStroke);
  } else {
    if (LineWidth != 0) {
      const TPoint N = Place(A.Notch), L = Place(A.Left);
      R->QuadTo(N.X, N.Y, L.X, L.Y);
    }
    R->ClosePath();
    if (!(Flags & 4)) R->SetFillColor(RendererColor);
    R->SetLineJoin(dovrender::kJoinMiterRevert);
    R->DrawPath(dovrender::kDrawFill);
  }
  R->SetLineJoin(dovrender::kJoinRound);
}

void AddSoftEllipse(TDIB& DIB, double CX, double CY, double R, double Grow) {
  dovrender::IRenderer* Renderer = DIB.Renderer();
  if (!Renderer) return;
  const double Outer = R + Grow, Inner = R - HalfDiagonal;
  Renderer->ResetPath();
  if (Outer > 0) {
    Renderer->AddEllipse(CX, CY, Outer, Outer, dovrender::kEllipseClockwise);
    if (Inner > 0) Renderer->AddEllipse(CX, CY, Inner, Inner, dovrender::kEllipseCounterClockwise);
    Renderer->DrawPath(dovrender::kDrawFillWithLine);
  }
  Renderer->ResetPath();
  if (R > 0) {
    Renderer->AddEllipse(CX, CY, R, R, dovrender::kEllipseClockwise);
    Renderer->DrawPath(dovrender::kDrawFill);
  }
}

void ScaleAbout(TDIB& DIB, double DY, double DX, double SY, double SX, double PY, double PX) {
  dovrender::IRenderer* R = DIB.Renderer();
  if (!R) return;
  const double X = DIB.OriginX() + PX, Y = DIB.OriginY() + PY;
  R->Translate(-X, -Y);
  R->Scale(SX, SY);
  R->Translate(X + DX, Y + DY);
}
