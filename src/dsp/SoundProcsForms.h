// Private to SoundProcs: the per-form tables each form file defines, and the fast-path choice of
// the matrix routines, which every form makes the same way.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "SoundProcs.h"

namespace soundprocs {

extern const TSoundProcTable X87Forms;  // SoundProcsX87.cpp: all sixteen slots, plain forms
// SoundProcsSSE.cpp: the SSE forms of slots 0-2 and 4-12 (the other slots are null).
extern const TSoundProcTable SSEForms;
// SoundProcsSSE.cpp: the SSE2 forms of slots 14 and 15 (the other slots are null).
extern const TSoundProcTable SSE2Forms;
// SoundProcsAVX.cpp: the AVX forms (the slots without one are null).
extern const TSoundProcTable AVXForms;

// PeakStereo's forms: SoundProcsSSE.cpp (four lanes, eight frames a step) and SoundProcsAVX.cpp
// (eight lanes, sixteen frames a step); the load-time selection picks one for PeakStereo.
void PeakStereoSSE(const float* Buffer, uint32_t Frames, float& PeakL, float& PeakR);
void PeakStereoAVX(const float* Buffer, uint32_t Frames, float& PeakL, float& PeakR);

// The fused matrix-and-peak forms, one per form file.
bool MatrixPeakX87(const float* Source, float* Dest, uint32_t Frames, const float* Params, float& PeakL,
                   float& PeakR);
bool MatrixPeakSSE(const float* Source, float* Dest, uint32_t Frames, const float* Params, float& PeakL,
                   float& PeakR);
bool MatrixPeakAVX(const float* Source, float* Dest, uint32_t Frames, const float* Params, float& PeakL,
                   float& PeakR);
bool MatrixPeakAVX512(const float* Source, float* Dest, uint32_t Frames, const float* Params, float& PeakL,
                      float& PeakR);

// The running maximum of the peak routines: a NaN sample leaves the maximum alone. Written as a
// select so that it compiles to a max instruction instead of a branch on every sample.
inline void TakeMax(float& Max, float Sample) {
  const float A = std::fabs(Sample);
  Max = A > Max ? A : Max;
}

// Copies every non-null slot of Forms over Table.
void OverlayForms(TSoundProcTable& Table, const TSoundProcTable& Forms);

// The paths of the matrix routines. A gain or step counts as zero only when all its bits are zero:
// -0.0 is a real value here, so a caller's -0.0 never silently drops a term.
enum class TMatrixPath { Nothing, Ramped, Full, Unity, Diagonal };

inline bool AllBitsZero(float Value) {
  uint32_t Bits;
  std::memcpy(&Bits, &Value, sizeof Bits);
  return Bits == 0;
}

// Adding selects Unity never: Dest += Source with unity gains in place still doubles the block.
inline TMatrixPath ChooseMatrixPath(const float* Source, const float* Dest, uint32_t Frames,
                                    const float* Params, bool Adding) {
  if (Frames == 0) return TMatrixPath::Nothing;
  if (!AllBitsZero(Params[4]) || !AllBitsZero(Params[5]) || !AllBitsZero(Params[6]) || !AllBitsZero(Params[7]))
    return TMatrixPath::Ramped;
  if (!AllBitsZero(Params[2]) || !AllBitsZero(Params[3])) return TMatrixPath::Full;
  if (!Adding && Params[0] == 1.0f && Params[1] == 1.0f && Source == Dest) return TMatrixPath::Unity;
  return TMatrixPath::Diagonal;
}

// The frames a vector diagonal pass leaves over, from frame First on, one at a time in single
// precision: Dest = g0 * L, g1 * R (added to Dest when Adding).
template <bool Adding>
inline void DiagonalTail(const float* Source, float* Dest, uint32_t First, uint32_t Frames, const float* Params) {
  for (uint32_t F = First; F < Frames; ++F) {
    const size_t I = 2 * size_t(F);
    float NewL = Params[0] * Source[I], NewR = Params[1] * Source[I + 1];
    if (Adding) {
      NewL += Dest[I];
      NewR += Dest[I + 1];
    }
    Dest[I] = NewL;
    Dest[I + 1] = NewR;
  }
}

}  // namespace soundprocs
