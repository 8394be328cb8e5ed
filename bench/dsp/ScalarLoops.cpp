// Plain loops, one operation per sample; built with auto-vectorisation off (see CMakeLists.txt).
#include "ScalarLoops.h"

#include <cmath>

namespace scalarloops {

// N counts frames, so 2 * N interleaved floats are read and added to what D holds.
void MixAddStereo(const float* S, float* D, uint32_t N, float GL, float GR) {
  for (uint32_t I = 0; I < N; ++I) {
    D[2 * I] += GL * S[2 * I];
    D[2 * I + 1] += GR * S[2 * I + 1];
  }
}

void MixAddStereoRamp(const float* S, float* D, uint32_t N, float GL, float GR, float DL, float DR) {
  for (uint32_t I = 0; I < N; ++I) {
    D[2 * I] += GL * S[2 * I];
    D[2 * I + 1] += GR * S[2 * I + 1];
    GL += DL;
    GR += DR;
  }
}

void MixAddMonoToStereo(const float* S, float* D, uint32_t N, float GL, float GR) {
  for (uint32_t I = 0; I < N; ++I) {
    D[2 * I] += GL * S[I];
    D[2 * I + 1] += GR * S[I];
  }
}

// Both gains step once per input sample, which feeds one output frame.
void MixAddMonoToStereoRamp(const float* S, float* D, uint32_t N, float GL, float GR, float DL, float DR) {
  for (uint32_t I = 0; I < N; ++I) {
    D[2 * I] += GL * S[I];
    D[2 * I + 1] += GR * S[I];
    GL += DL;
    GR += DR;
  }
}

void MixAddMono(const float* S, float* D, uint32_t N, float G) {
  for (uint32_t I = 0; I < N; ++I) D[I] += G * S[I];
}

void ScaleMono(const float* S, float* D, uint32_t N, float G) {
  for (uint32_t I = 0; I < N; ++I) D[I] = G * S[I];
}

void ScaleMonoRamp(const float* S, float* D, uint32_t N, float G, float Step) {
  for (uint32_t I = 0; I < N; ++I) {
    D[I] = G * S[I];
    G += Step;
  }
}

// Both channels share one gain, so the block can be treated as 2 * N mono samples.
void ScaleStereo(const float* S, float* D, uint32_t N, float G) { ScaleMono(S, D, 2 * N, G); }

// This cannot go through ScaleMonoRamp, which would step the gain between the left and right
// samples of a frame.
void ScaleStereoRamp(const float* S, float* D, uint32_t N, float G, float Step) {
  for (uint32_t I = 0; I < N; ++I) {
    D[2 * I] = G * S[2 * I];
    D[2 * I + 1] = G * S[2 * I + 1];
    G += Step;
  }
}

// The channels are summed, not averaged; a G of 0.5 gives the average.
void StereoToMonoScaled(const float* S, float* D, uint32_t N, float G) {
  for (uint32_t I = 0; I < N; ++I) D[I] = G * (S[2 * I] + S[2 * I + 1]);
}

void StereoToMono(const float* S, float* D, uint32_t N) {
  for (uint32_t I = 0; I < N; ++I) D[I] = S[2 * I] + S[2 * I + 1];
}

// P holds four gains (left to left, right to right, right to left, left to right), then their
// steps per frame in the same order. Both inputs are read before either output is written, so S
// and D may be the same buffer.
void MatrixRamped(const float* S, float* D, uint32_t N, const float* P, bool Adding) {
  float G0 = P[0], G1 = P[1], G2 = P[2], G3 = P[3];
  for (uint32_t I = 0; I < N; ++I) {
    const float L = S[2 * I], R = S[2 * I + 1];
    const float NewL = G0 * L + G2 * R, NewR = G1 * R + G3 * L;
    D[2 * I] = Adding ? D[2 * I] + NewL : NewL;
    D[2 * I + 1] = Adding ? D[2 * I + 1] + NewR : NewR;
    G0 += P[4]; G1 += P[5]; G2 += P[6]; G3 += P[7];
  }
}

void MatrixConstant(const float* S, float* D, uint32_t N, const float* P, bool Adding) {
  for (uint32_t I = 0; I < N; ++I) {
    const float L = S[2 * I], R = S[2 * I + 1];
    const float NewL = P[0] * L + P[2] * R, NewR = P[1] * R + P[3] * L;
    D[2 * I] = Adding ? D[2 * I] + NewL : NewL;
    D[2 * I + 1] = Adding ? D[2 * I + 1] + NewR : NewR;
  }
}

// Only the two straight gains are read; any crossfeed in P is ignored.
void MatrixDiagonal(const float* S, float* D, uint32_t N, const float* P, bool Adding) {
  for (uint32_t I = 0; I < N; ++I) {
    const float NewL = P[0] * S[2 * I], NewR = P[1] * S[2 * I + 1];
    D[2 * I] = Adding ? D[2 * I] + NewL : NewL;
    D[2 * I + 1] = Adding ? D[2 * I + 1] + NewR : NewR;
  }
}

// With a limit of 1, -1.5 becomes -1. A NaN fails the comparison and stays as it is.
void ClampStereo(float* B, uint32_t N, float Limit) {
  for (uint32_t I = 0; I < 2 * N; ++I)
    if (std::fabs(B[I]) > Limit) B[I] = std::copysign(Limit, B[I]);
}

// Each frame is written twice, so (1, 2) becomes 1, 2, 1, 2. D must not overlap S, or the first
// frame would overwrite the second before it is read.
void UpsampleStereo2x(const double* S, double* D, uint32_t N) {
  for (uint32_t I = 0; I < N; ++I) {
    D[4 * I] = D[4 * I + 2] = S[2 * I];
    D[4 * I + 1] = D[4 * I + 3] = S[2 * I + 1];
  }
}

// N counts output frames, each the mean of two input frames.
void DownsampleStereo2x(const double* S, double* D, uint32_t N) {
  for (uint32_t I = 0; I < N; ++I) {
    D[2 * I] = (S[4 * I] + S[4 * I + 2]) * 0.5;
    D[2 * I + 1] = (S[4 * I + 1] + S[4 * I + 3]) * 0.5;
  }
}

// The peaks start from zero on every call and replace the caller's values, so an empty block
// reports 0.
void PeakStereo(const float* B, uint32_t N, float& PeakL, float& PeakR) {
  float L = 0, R = 0;
  for (uint32_t I = 0; I < N; ++I) {
    const float AL = std::fabs(B[2 * I]), AR = std::fabs(B[2 * I + 1]);
    if (AL > L) L = AL;
    if (AR > R) R = AR;
  }
  PeakL = L;
  PeakR = R;
}

}  // namespace scalarloops
