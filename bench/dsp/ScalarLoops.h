// The scalar bounds of the block-routine benchmarks: one plain single-precision loop per routine,
// the code a compiler makes without vector instructions. Arguments as in SoundProcs.h.
#pragma once

#include <cstdint>

namespace scalarloops {

// The MixAdd routines add to D, so it must hold valid samples beforehand; the Scale routines
// overwrite it.
void MixAddStereo(const float* S, float* D, uint32_t N, float GL, float GR);
// Gains are passed by value, so a caller continuing a ramp must work out the next block's starting
// gains itself.
void MixAddStereoRamp(const float* S, float* D, uint32_t N, float GL, float GR, float DL, float DR);
void MixAddMonoToStereo(const float* S, float* D, uint32_t N, float GL, float GR);
void MixAddMonoToStereoRamp(const float* S, float* D, uint32_t N, float GL, float GR, float DL, float DR);
void MixAddMono(const float* S, float* D, uint32_t N, float G);
void ScaleMono(const float* S, float* D, uint32_t N, float G);
void ScaleMonoRamp(const float* S, float* D, uint32_t N, float G, float Step);
void ScaleStereo(const float* S, float* D, uint32_t N, float G);
void ScaleStereoRamp(const float* S, float* D, uint32_t N, float G, float Step);
void StereoToMonoScaled(const float* S, float* D, uint32_t N, float G);
void StereoToMono(const float* S, float* D, uint32_t N);
// P needs eight floats here, four for MatrixConstant and two for MatrixDiagonal.
void MatrixRamped(const float* S, float* D, uint32_t N, const float* P, bool Adding);
void MatrixConstant(const float* S, float* D, uint32_t N, const float* P, bool Adding);
void MatrixDiagonal(const float* S, float* D, uint32_t N, const float* P, bool Adding);
// Works in place on 2 * N floats; Limit should not be negative.
void ClampStereo(float* B, uint32_t N, float Limit);
// In both resamplers N counts frames at the lower rate: for 64, one side holds 128 doubles and the
// other 256.
void UpsampleStereo2x(const double* S, double* D, uint32_t N);
void DownsampleStereo2x(const double* S, double* D, uint32_t N);
void PeakStereo(const float* B, uint32_t N, float& PeakL, float& PeakR);

}  // namespace scalarloops
