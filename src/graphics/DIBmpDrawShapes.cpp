// Anti-aliased coverage shapes of TDIB: discs and rings, thick lines, glow rings and radial
// ramps. Each walks only its clipped bounding box (the line only the columns its row can reach)
// and hands every covered pixel to OnSetPixel / OnBlendPixel, so the bitmap's pixel mode applies.
#include <algorithm>
#include <cmath>

#include "DIBmp.h"
#include "DIBmpDrawKernels.h"

using vcl::TRect;
using namespace dibdraw;

namespace dibdraw {

float CircleCoverage(float Q, float Radius, float InnerRadius) {
  const float Outer = std::min((Radius * Radius - Q) * 0.5f / Radius, 1.0f);
  if (InnerRadius <= 1) return std::max(Outer, 0.0f);
  const float Ri = std::max(InnerRadius - 1, 1.0f / 1024);
  const float Inner = std::min((Q - Ri * Ri) * 0.5f / Ri, 1.0f);
  // Each factor is clamped on its own: two negative factors must not make a positive product.
  return std::max(Outer, 0.0f) * std::max(Inner, 0.0f);
}

float GlowCurve(float S, float Shape) {
  float F;
  if (std::fabs(Shape) < 1e-6f) F = 1 - S;  // the limit of the curve for Shape -> 0
  else if (Shape <= -1) F = S < 1 ? 1.0f : 0.0f;  // the limit for Shape -> -1
  else F = (std::pow(1 + Shape, 1 - S) - 1) / Shape;
  if (!(F > 0)) return 0;
  return std::min(F, 1.0f);
}

bool CircleBox(double CX, double CY, double Extent, const TRect& Clip, TRect& Box) {
  return ClipFloatBox(RoundEven(CX - Extent) + 1, RoundEven(CY - Extent) + 1, RoundEven(CX + Extent),
                      RoundEven(CY + Extent), Clip, Box);
}

}  // namespace dibdraw

namespace {

// A column from a double, limited to [Lo, Hi] before the conversion (NaN gives Lo).
int32_t Column(double V, int32_t Lo, int32_t Hi) {
  if (!(V >= Lo)) return Lo;
  return V >= Hi ? Hi : static_cast<int32_t>(V);
}

bool ValidOpacity(float Opacity) { return Opacity > 0 && std::isfinite(Opacity); }
bool ValidPoint(float X, float Y) { return std::isfinite(X) && std::isfinite(Y); }

}  // namespace

// ---- circles -----------------------------------------------------------------------------------

void TDIB::FillCircle(uint32_t Color, float Opacity, float Radius, float InnerRadius, float CY, float CX) {
  if (GetEmpty() || !ValidOpacity(Opacity) || !(Radius > 0) || !std::isfinite(Radius) || !ValidPoint(CX, CY)) return;
  if (!(InnerRadius == InnerRadius)) InnerRadius = 0;
  TRect Box;
  if (!CircleBox(CX, CY, Radius + 0.5, ClipRect_, Box)) return;
  const float Scale = 256 * Opacity;
  auto AlphaAt = [&](int32_t X, float DY2) {
    const float DX = X - CX;
    return RoundEvenInt(CircleCoverage(DX * DX + DY2, Radius, InnerRadius) * Scale);
  };
  auto Plot = [&](int32_t X, int32_t Y, float DY2) {
    const int32_t A = AlphaAt(X, DY2);
    if (A > 0) OnBlendPixel(X, Y, A, Color);
  };
  const bool Large = (Radius > 16 && InnerRadius == 0) || (Radius > 24 && InnerRadius * 1.25f > Radius);
  if (!Large) {
    for (int32_t Y = Box.Top; Y < Box.Bottom; ++Y) {
      const float DY = Y - CY, DY2 = DY * DY;
      for (int32_t X = Box.Left; X < Box.Right; ++X) Plot(X, Y, DY2);
    }
    return;
  }
  // Large shapes: coverage only on the edge spans of each row; a disc's solid middle goes to one
  // FillRect with the alpha every pixel there would get.
  const int32_t FullAlpha = RoundEvenInt(Scale);
  const bool Disc = InnerRadius <= 1;
  // FillRect agrees with OnBlendPixel on 32 bits in modes 0..3 (24-bit copy rounds differently).
  const bool SpanFill = BitCount_ == 32 && PixelMode_ <= pmChannel;
  const float Ri = std::max(InnerRadius - 1, 1.0f / 1024);
  for (int32_t Y = Box.Top; Y < Box.Bottom; ++Y) {
    const float DY = Y - CY, DY2 = DY * DY;
    const double Reach = std::sqrt(std::max<double>(double(Radius) * Radius - DY2, 0.0));
    const int32_t First = Column(std::floor(CX - Reach) - 1, Box.Left, Box.Right - 1);
    const int32_t Last = Column(std::ceil(CX + Reach) + 1, Box.Left, Box.Right - 1);
    if (First > Last) continue;
    // [SkipFrom, SkipTo] is the solid middle (disc) or the hole (ring); empty when SkipFrom > SkipTo.
    int32_t SkipFrom = 1, SkipTo = 0;
    if (Disc) {
      const double Solid = double(Radius) * Radius - 2.0 * Radius - DY2;
      if (Solid >= 0 && FullAlpha > 0) {
        const double Half = std::sqrt(Solid);
        int32_t A = Column(std::ceil(CX - Half), First, Last);
        int32_t B = Column(std::floor(CX + Half), First, Last);
        while (A <= B && AlphaAt(A, DY2) != FullAlpha) ++A;
        while (A > First && AlphaAt(A - 1, DY2) == FullAlpha) --A;
        while (B >= A && AlphaAt(B, DY2) != FullAlpha) --B;
        while (B < Last && B >= A && AlphaAt(B + 1, DY2) == FullAlpha) ++B;
        SkipFrom = A;
        SkipTo = B;
      }
    } else {
      const double Hole = double(Ri) * Ri - DY2;
      if (Hole > 0) {
        const double Half = std::sqrt(Hole);
        // One column of margin on each side keeps rounding of the square root out of the hole.
        const double From = std::ceil(CX - Half) + 1, To = std::floor(CX + Half) - 1;
        if (From <= To && From <= Last && To >= First) {
          SkipFrom = Column(From, First, Last);
          SkipTo = Column(To, First, Last);
        }
      }
    }
    if (SkipFrom > SkipTo) {
      for (int32_t X = First; X <= Last; ++X) Plot(X, Y, DY2);
      continue;
    }
    for (int32_t X = First; X < SkipFrom; ++X) Plot(X, Y, DY2);
    if (Disc) {
      if (SpanFill) FillRect(TRect{SkipFrom, Y, SkipTo + 1, Y + 1}, Color, std::min(FullAlpha, 256));
      else for (int32_t X = SkipFrom; X <= SkipTo; ++X) OnBlendPixel(X, Y, FullAlpha, Color);
    }
    for (int32_t X = SkipTo + 1; X <= Last; ++X) Plot(X, Y, DY2);
  }
}

// ---- lines -------------------------------------------------------------------------------------

void TDIB::DrawLine(uint32_t Color, uint32_t Flags, float X1, float Y1, float X2, float Y2, float Radius,
                    float Opacity) {
  if (GetEmpty() || !ValidOpacity(Opacity) || !(Radius > 0) || !std::isfinite(Radius) || !ValidPoint(X1, Y1) ||
      !ValidPoint(X2, Y2))
    return;
  double AX = X1, AY = Y1, BX = X2, BY = Y2;
  const double Length = std::hypot(BX - AX, BY - AY);
  if (Flags != 0 && Length > 0) {
    const double HalfLength = 0.5 * Length;
    const double UX = (BX - AX) / Length, UY = (BY - AY) / Length;
    const double EndCut = std::min(((Flags >> 8) & 255) / 255.0 * Radius, HalfLength);
    const double StartCut = std::min(((Flags >> 24) & 255) / 255.0 * Radius, HalfLength);
    BX -= UX * EndCut;
    BY -= UY * EndCut;
    AX += UX * StartCut;
    AY += UY * StartCut;
  }
  TRect Box;
  if (!ClipFloatBox(std::min(AX, BX) - Radius, std::min(AY, BY) - Radius, std::max(AX, BX) + Radius + 1,
                    std::max(AY, BY) + Radius + 1, ClipRect_, Box))
    return;
  const double DX = BX - AX, DY = BY - AY, Len2 = DX * DX + DY * DY;
  const double Full = 256.0 * Opacity;
  for (int32_t Y = Box.Top; Y < Box.Bottom; ++Y) {
    // Columns the segment can reach on this row: the part of the segment within Radius of the
    // row, widened by Radius.
    double T0 = 0, T1 = 1;
    if (DY != 0) {
      T0 = (Y - Radius - AY) / DY;
      T1 = (Y + Radius - AY) / DY;
      if (T0 > T1) std::swap(T0, T1);
      T0 = std::max(T0, 0.0);
      T1 = std::min(T1, 1.0);
      if (T0 > T1) continue;
    } else if (std::fabs(Y - AY) > Radius) {
      continue;
    }
    const double XA = AX + T0 * DX, XB = AX + T1 * DX;
    const double Low = std::floor(std::min(XA, XB) - Radius), High = std::ceil(std::max(XA, XB) + Radius);
    if (High < Box.Left || Low > Box.Right - 1) continue;
    const int32_t First = Column(Low, Box.Left, Box.Right - 1);
    const int32_t Last = Column(High, Box.Left, Box.Right - 1);
    for (int32_t X = First; X <= Last; ++X) {
      const double PX = X - AX, PY = Y - AY;
      double Dist;
      const double U = Len2 > 0 ? (PX * DX + PY * DY) / Len2 : -1;
      if (U < 0 || U > 1) Dist = std::min(std::hypot(PX, PY), std::hypot(X - BX, Y - BY));
      else Dist = std::fabs(PX * DY - PY * DX) / std::sqrt(Len2);
      const int32_t K = RoundEvenInt(std::min(Full * (Radius - Dist), Full));
      if (K > 255) OnSetPixel(X, Y, Color);
      else if (K > 0) OnBlendPixel(X, Y, K, Color);
    }
  }
}

// ---- glow rings and radial ramps ---------------------------------------------------------------

void TDIB::GlowRing(uint32_t Color, float Shape, float Opacity, float OuterRadius, float InnerRadius, float CY,
                    float CX) {
  if (GetEmpty() || !ValidOpacity(Opacity) || !(OuterRadius > InnerRadius) || !std::isfinite(OuterRadius) ||
      !std::isfinite(InnerRadius) || !ValidPoint(CX, CY) || !std::isfinite(Shape))
    return;
  TRect Box;
  if (!CircleBox(CX, CY, OuterRadius + 1.0, ClipRect_, Box)) return;
  const float Span = OuterRadius - InnerRadius;
  for (int32_t Y = Box.Top; Y < Box.Bottom; ++Y) {
    const float DY = Y - CY;
    for (int32_t X = Box.Left; X < Box.Right; ++X) {
      const float DX = X - CX;
      const float D = std::sqrt(DX * DX + DY * DY);
      const float Edge = std::clamp(D - InnerRadius + 1, 0.0f, 1.0f);
      const int32_t A = RoundEvenInt(256 * Opacity * Edge * GlowCurve((D - InnerRadius) / Span, Shape));
      if (A > 0) OnBlendPixel(X, Y, A, Color);
    }
  }
}

void TDIB::RadialRamp(uint32_t Color, bool Steep, float Opacity, float OuterRadius, float InnerRadius, float CY,
                      float CX) {
  if (GetEmpty() || !ValidOpacity(Opacity) || !(OuterRadius > InnerRadius) || !std::isfinite(OuterRadius) ||
      !std::isfinite(InnerRadius) || !ValidPoint(CX, CY))
    return;
  TRect Box;
  if (!CircleBox(CX, CY, OuterRadius + 1.0, ClipRect_, Box)) return;
  const float Span = OuterRadius - InnerRadius;
  for (int32_t Y = Box.Top; Y < Box.Bottom; ++Y) {
    const float DY = Y - CY;
    for (int32_t X = Box.Left; X < Box.Right; ++X) {
      const float DX = X - CX;
      const float D = std::sqrt(DX * DX + DY * DY);
      // Inside the inner radius the ramp is 0 (the fourth power must not turn it positive).
      float S = std::max((D - InnerRadius) / Span, 0.0f);
      if (Steep) S = S * S * S * S;
      const int32_t A = RoundEvenInt(256 * Opacity * S * std::min(OuterRadius - D, 1.0f));
      if (A > 255) OnSetPixel(X, Y, Color);
      else if (A > 0) OnBlendPixel(X, Y, A, Color);
    }
  }
}
