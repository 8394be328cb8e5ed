// Gradient ramps of the vector frames: the curve g(t) of a run of ramp entries, computed for the
// whole run at once with the signal-processing vector routines, and the runs written into a
// paint's 256-entry ramp (four signed 16-bit channels an entry, 128 units per step of a byte).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "BtnFrames.h"
#include "DSP_IPP.h"

namespace {

constexpr int32_t RampEntries = dovrender::kRampEntries;
constexpr int32_t RampChannels = dovrender::kRampChannels;
constexpr float RampUnitsPerByte = 128.0f;
// Beyond this |4 * Shape| the exponential curve is a step for every practical purpose, and
// e^(4 * Shape) would leave the float range.
constexpr float MaxExponent = 80.0f;

using TCurve = std::array<float, RampEntries>;

// t = i / (N - 1) for i = 0..N-1; a run of one entry has t = 0.
void FillRampPosition(float* T, int32_t N) {
  const double Slope = N > 1 ? 1.0 / (N - 1) : 0.0;
  ippsVectorSlope_32f(T, N, 0.0, Slope);
}

// G = X + S * (X^3 - X), in place on G (which holds X on entry); Tmp is scratch of N floats.
void ApplyCubicShape(float* G, float* Tmp, int32_t N, float S) {
  ippsMul_32f(G, G, Tmp, N);       // x^2
  ippsMul_32f(Tmp, G, Tmp, N);     // x^3
  ippsSub_32f_I(G, Tmp, N);        // x^3 - x
  ippsMulC_32f_I(-S, Tmp, N);      // -s * (x^3 - x)
  ippsSub_32f_I(Tmp, G, N);        // x + s * (x^3 - x)
}

void ComputePolynomialCurve(float* G, float* Tmp, int32_t N, float Shape) {
  FillRampPosition(G, N);
  if (Shape > 0) {
    ApplyCubicShape(G, Tmp, N, Shape);
  } else if (Shape < 0) {
    ippsSubCRev_32f_I(1.0f, G, N);  // u = 1 - t
    ApplyCubicShape(G, Tmp, N, -Shape);
    ippsSubCRev_32f_I(1.0f, G, N);  // 1 - (u + |s| * (u^3 - u))
  }
}

// (e^(4 s t) - 1) / (e^(4 s) - 1); shape 0 is the limit, the straight line.
void ComputeExponentialCurve(float* G, float* Tmp, int32_t N, float Shape) {
  const float K = std::clamp(4.0f * Shape, -MaxExponent, MaxExponent);
  if (K == 0) {
    FillRampPosition(G, N);
    return;
  }
  const double Slope = N > 1 ? static_cast<double>(K) / (N - 1) : 0.0;
  ippsVectorSlope_32f(Tmp, N, 0.0, Slope);
  ippsExp_32f_A11(Tmp, G, N);
  ippsAddC_32f_I(-1.0f, G, N);
  ippsMulC_32f_I(static_cast<float>(1.0 / std::expm1(static_cast<double>(K))), G, N);
}

// g^2 * (g - 2)^2.
void SmoothCurve(float* G, float* Tmp, int32_t N) {
  ippsSubCRev_32f(G, 2.0f, Tmp, N);  // 2 - g
  ippsMul_32f_I(Tmp, G, N);          // g * (2 - g)
  ippsMul_32f_I(G, G, N);
}

int16_t RampValue(double Start, double End, float G) {
  const double V = (Start + (End - Start) * G) * RampUnitsPerByte;
  if (!(V == V)) return 0;
  return static_cast<int16_t>(std::nearbyint(std::clamp(V, -32768.0, 32767.0)));
}

double ChannelOf(uint32_t Color, int32_t Channel) { return (Color >> (8 * Channel)) & 0xFFu; }

struct TChannelRun {
  double Start[RampChannels];
  double End[RampChannels];
};

// Writes entries First..First+N-1 of Ramp from the run's start to its end along the curve.
void WriteRun(int16_t* Ramp, int32_t First, int32_t N, int32_t Flags, float Shape, const TChannelRun& Run) {
  if (N <= 0) return;
  TCurve G{};
  ComputeRampCurve(G.data(), N, Flags, Shape);
  for (int32_t I = 0; I < N; ++I) {
    int16_t* Entry = Ramp + static_cast<ptrdiff_t>(First + I) * RampChannels;
    for (int32_t C = 0; C < RampChannels; ++C) Entry[C] = RampValue(Run.Start[C], Run.End[C], G[I]);
  }
}

TChannelRun ColorRun(uint32_t From, uint32_t To) {
  TChannelRun Run{};
  for (int32_t C = 0; C < RampChannels; ++C) {
    Run.Start[C] = ChannelOf(From, C);
    Run.End[C] = ChannelOf(To, C);
  }
  return Run;
}

// Red, green and blue shaded by FromShade .. ToShade; alpha stays.
TChannelRun ShadeRun(uint32_t Color, float ToShade, float FromShade) {
  TChannelRun Run = ColorRun(Color, Color);
  for (int32_t C = 0; C < 3; ++C) {
    Run.Start[C] += FromShade;
    Run.End[C] += ToShade;
  }
  return Run;
}

int16_t* RampOf(TDIB& DIB, int32_t Index) {
  dovrender::IRenderer* R = DIB.Renderer();
  return R ? R->GradientRamp(Index) : nullptr;
}

int32_t ClampEntry(int32_t V) { return std::clamp(V, 0, RampEntries); }

}  // namespace

void ComputeRampCurve(float* G, int32_t N, int32_t Flags, float Shape) {
  if (!G || N <= 0) return;
  if (!std::isfinite(Shape)) Shape = 0;
  std::vector<float> Tmp(static_cast<size_t>(N));
  if (Flags & RampExponential)
    ComputeExponentialCurve(G, Tmp.data(), N, Shape);
  else
    ComputePolynomialCurve(G, Tmp.data(), N, Shape);
  if (Flags & RampSmooth) SmoothCurve(G, Tmp.data(), N);
}

void AddGradientRamp(TDIB& DIB, uint32_t From, uint32_t To, int32_t Index, int32_t Flags, float Shape) {
  if (int16_t* Ramp = RampOf(DIB, Index)) WriteRun(Ramp, 0, RampEntries, Flags, Shape, ColorRun(From, To));
}

void AddGradientRamp3(TDIB& DIB, uint32_t C1, uint32_t C2, int32_t Index, int32_t Flags, float Shape2,
                      float Shape1, int32_t Split, uint32_t C3) {
  int16_t* Ramp = RampOf(DIB, Index);
  if (!Ramp) return;
  Split = ClampEntry(Split);
  WriteRun(Ramp, 0, Split, Flags, Shape1, ColorRun(C1, C2));
  WriteRun(Ramp, Split, RampEntries - Split, Flags, Shape2, ColorRun(C2, C3));
}

void AddShadeRamp(TDIB& DIB, uint32_t Color, int32_t Flags, int32_t Index, float Shape, float ToShade,
                  float FromShade) {
  if (int16_t* Ramp = RampOf(DIB, Index))
    WriteRun(Ramp, 0, RampEntries, Flags, Shape, ShadeRun(Color, ToShade, FromShade));
}

void AddShadeRampFrom(TDIB& DIB, uint32_t Color, int32_t First, int32_t Index, float Shape, float ToShade,
                      float FromShade) {
  int16_t* Ramp = RampOf(DIB, Index);
  if (!Ramp) return;
  First = ClampEntry(First);
  const TChannelRun Run = ShadeRun(Color, ToShade, FromShade);
  WriteRun(Ramp, First, RampEntries - First, RampExponential, Shape, Run);
  // Entries below First hold the run's first value (entry First when it exists).
  TChannelRun Flat = Run;
  std::copy(std::begin(Run.Start), std::end(Run.Start), std::begin(Flat.End));
  WriteRun(Ramp, 0, First, 0, 0, Flat);
}
