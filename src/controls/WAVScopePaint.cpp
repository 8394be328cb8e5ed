#include "WAVScopePaint.h"

#include <algorithm>
#include <cmath>

#include "BmpLists.h"
#include "DIBmp.h"

namespace {

// The largest single below 0.5: adding it and rounding to nearest rounds up, yet keeps integers.
constexpr double JustBelowHalf = 0.4999999702;

// Round to nearest, ties to even; NaN counts as 0 and the range is kept far from overflow.
int32_t RoundInt(double V) {
  if (!(V == V)) return 0;
  return static_cast<int32_t>(std::nearbyint(std::clamp(V, -1e9, 1e9)));
}

// A bar or hold position cut to a few pixels around the strip (a NaN level shows nothing), so that
// the arithmetic below stays in range whatever level the meter was fed.
double SafePosition(float P, int32_t N) {
  if (!(P == P)) return 0;
  return std::clamp(static_cast<double>(P), -8.0, static_cast<double>(N) + 8.0);
}

// Alpha of the hold mark's pixel at Index from its far side, F the mark's sub-pixel offset.
int32_t HoldAlpha(int32_t Index, double F) {
  const double A = VolumeterHoldProfile[Index] * F + VolumeterHoldProfile[Index + 1] * (1 - F);
  return std::min(RoundInt(A), 256);
}

// Copies and blends from the strip, cut to the meter's rectangle.
struct TStripBlitter {
  TDIB* Strip;
  TDIB* Dest;
  vcl::TRect Limit;

  bool Cut(vcl::TRect& Src, int32_t& X, int32_t& Y) const {
    const int32_t L = std::max(X, Limit.Left), T = std::max(Y, Limit.Top);
    const int32_t R = std::min(X + Src.Width(), Limit.Right), B = std::min(Y + Src.Height(), Limit.Bottom);
    if (R <= L || B <= T) return false;
    Src = vcl::Bounds(Src.Left + (L - X), Src.Top + (T - Y), R - L, B - T);
    X = L;
    Y = T;
    return true;
  }
  void Copy(vcl::TRect Src, int32_t X, int32_t Y) const {
    if (Cut(Src, X, Y)) Strip->CopyRect(Dest, X, Y, Src);
  }
  void Blend(vcl::TRect Src, int32_t X, int32_t Y, int32_t Alpha) const {
    if (Alpha > 0 && Cut(Src, X, Y)) Strip->AlphaDraw(Dest, X, Y, Alpha, Src);
  }
};

void PaintVertical(const TVolumeterMeter& Meter, const TVolumeterStrip& S, const TStripBlitter& Blit) {
  const int32_t N = S.CellHeight;
  const bool Shared = (Meter.Options & wvFullImage) != 0;
  const int32_t W = Shared ? S.CellWidth / 2 : S.CellWidth;
  const int32_t Channels = Meter.Stereo ? 2 : 1;
  for (int32_t C = 0; C < Channels; ++C) {
    const int32_t X = C * W;
    const int32_t Unlit = S.CellLeft + (Shared ? C * S.CellWidth / 2 : 0);
    const int32_t Lit = Unlit + S.CellWidth;
    const int32_t Source = Meter.ClipCount[C] > 0 ? Unlit + 2 * S.CellWidth : Lit;
    const double Pos = SafePosition(Meter.DisplayPos[C], N), Hold = SafePosition(Meter.HoldPos[C], N);
    // Top is the first lit row: N - Pos rounded up, exact integers kept; the mark's row rounds down.
    const int32_t Top = std::clamp(RoundInt(N - Pos + JustBelowHalf), 0, N);
    const int32_t HoldRow = RoundInt(N - Hold - JustBelowHalf);
    Blit.Copy(vcl::Rect(Unlit, 0, Unlit + W, Top), X, 0);
    const double F = N - Hold - HoldRow;
    for (int32_t R = std::max(HoldRow, 0); R <= std::min(Top - 1, HoldRow + 2); ++R)
      Blit.Blend(vcl::Rect(Lit, R, Lit + W, R + 1), X, R, HoldAlpha(R - HoldRow, F));
    Blit.Copy(vcl::Rect(Source, Top, Source + W, N), X, Top);
    if (Top > 0) {
      const int32_t A = RoundInt((Top - (N - Pos)) * 256);
      Blit.Blend(vcl::Rect(Source, Top - 1, Source + W, Top), X, Top - 1, std::min(A, 256));
    }
  }
}

void PaintHorizontal(const TVolumeterMeter& Meter, const TVolumeterStrip& S, const TStripBlitter& Blit) {
  const int32_t N = S.CellWidth;
  const int32_t Rows = S.CellHeight;
  const int32_t Channels = Meter.Stereo ? 2 : 1;
  const int32_t Unlit = S.CellLeft, Lit = Unlit + N;
  for (int32_t C = 0; C < Channels; ++C) {
    const int32_t Y = C * Rows;
    const int32_t Source = Meter.ClipCount[C] > 0 ? Unlit + 2 * N : Lit;
    const double Pos = SafePosition(Meter.DisplayPos[C], N), Hold = SafePosition(Meter.HoldPos[C], N);
    // Columns left of Edge are lit (Pos rounded down); the mark's column rounds up.
    const int32_t Edge = std::clamp(RoundInt(Pos - JustBelowHalf), 0, N);
    const int32_t HoldCol = RoundInt(Hold + JustBelowHalf);
    Blit.Copy(vcl::Rect(Unlit + Edge, 0, Unlit + N, Rows), Edge, Y);
    const double F = HoldCol - Hold;
    for (int32_t I = std::max(HoldCol - 2, Edge + 1); I <= std::min(N, HoldCol); ++I)
      Blit.Blend(vcl::Rect(Lit + I - 1, 0, Lit + I, Rows), I - 1, Y, HoldAlpha(HoldCol - I, F));
    Blit.Copy(vcl::Rect(Source, 0, Source + Edge, Rows), 0, Y);
    // The soft edge is the column at Edge; a full bar (Edge = N) has none inside the cell.
    if (Edge < N) {
      const int32_t A = RoundInt((Pos - Edge) * 256);
      Blit.Blend(vcl::Rect(Source + Edge, 0, Source + Edge + 1, Rows), Edge, Y, std::min(A, 256));
    }
  }
}

}  // namespace

TVolumeterStrip VolumeterStripOf(TDIBmpList* List) {
  TVolumeterStrip S;
  if (!List || !List->Glyph() || List->Glyph()->GetEmpty()) return S;
  S.Strip = List->Glyph();
  S.CellLeft = List->Glyph()->GetCellRect(0).Left;
  S.CellWidth = List->DefaultWidth;
  S.CellHeight = List->DefaultHeight;
  return S;
}

void PaintVolumeterStrip(const TVolumeterMeter& Meter, const TVolumeterStrip& Strip, TDIB* Dest) {
  if (!Dest || !Strip.Strip || Strip.CellWidth <= 0 || Strip.CellHeight <= 0) return;
  if (Strip.Strip->Width() < Strip.CellLeft + 3 * Strip.CellWidth || Strip.Strip->Height() < Strip.CellHeight) return;
  const TStripBlitter Blit{Strip.Strip, Dest, vcl::Rect(0, 0, Meter.Width(), Meter.Height())};
  if (Meter.Orientation() == trVertical)
    PaintVertical(Meter, Strip, Blit);
  else
    PaintHorizontal(Meter, Strip, Blit);
}

void PaintVolumeter(const TVolumeterMeter& Meter, TDIBmpList* List, TDIB* Dest, const vcl::TNotifyEvent& OnPaint,
                    vcl::TObject* Sender) {
  if (OnPaint) OnPaint(Sender);
  if (List) PaintVolumeterStrip(Meter, VolumeterStripOf(List), Dest);
}
