// The AVX forms (eight single lanes: four stereo frames a vector), built per function with the
// "avx" target so the rest of the library stays runnable on processors without it; they are
// selected only when the processor has AVX and the system saves the YMM registers.
// Only the routines where eight lanes measurably beat the SSE forms have one: the matrix passes
// and the peak measurement.
#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "SoundProcsForms.h"

#define VP_AVX __attribute__((target("avx")))

namespace soundprocs {
namespace {

VP_AVX inline __m256 Pair8(float A, float B) { return _mm256_setr_ps(A, B, A, B, A, B, A, B); }

// Frame F alone, gains g + F x d, single precision.
template <bool Adding>
VP_AVX inline void MatrixFrame(const float* Source, float* Dest, uint32_t F, const float* Params) {
  const float K = float(F);
  const float G0 = Params[0] + K * Params[4], G1 = Params[1] + K * Params[5];
  const float G2 = Params[2] + K * Params[6], G3 = Params[3] + K * Params[7];
  const size_t I = 2 * size_t(F);
  const float L = Source[I], R = Source[I + 1];
  float NewL = G0 * L + G2 * R, NewR = G1 * R + G3 * L;
  if (Adding) {
    NewL += Dest[I];
    NewR += Dest[I + 1];
  }
  Dest[I] = NewL;
  Dest[I + 1] = NewR;
}

// Four frames at float I with gains GD (direct) and GC (cross):
// (L R ...) x (g0 g1 ...) + (R L ...) x (g2 g3 ...).
// Returns what it stored, for the fused peak.
template <bool Adding, bool AlignedDest>
VP_AVX inline __m256 MatrixQuad(const float* Source, float* Dest, size_t I, __m256 GD, __m256 GC) {
  const __m256 V = _mm256_loadu_ps(Source + I);
  const __m256 Swapped = _mm256_permute_ps(V, _MM_SHUFFLE(2, 3, 0, 1));
  __m256 Out = _mm256_add_ps(_mm256_mul_ps(GD, V), _mm256_mul_ps(GC, Swapped));
  if (Adding) Out = _mm256_add_ps(Out, AlignedDest ? _mm256_load_ps(Dest + I) : _mm256_loadu_ps(Dest + I));
  if (AlignedDest)
    _mm256_store_ps(Dest + I, Out);
  else
    _mm256_storeu_ps(Dest + I, Out);
  return Out;
}

VP_AVX inline __m256 Abs8(__m256 V) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), V); }

// The running lane-wise maxima of the fused forms: even lanes left, odd lanes right. With Measure
// false it compiles to nothing, so the plain passes stay as they were. The absolute value comes
// first in each max so that a NaN output leaves the maximum alone, as in PeakStereo.
template <bool Measure>
struct TPeakLanes8 {
  VP_AVX TPeakLanes8() : A(_mm256_setzero_ps()), B(_mm256_setzero_ps()) {}
  __m256 A, B;
  VP_AVX void TakeA(__m256 V) {
    if (Measure) A = _mm256_max_ps(Abs8(V), A);
  }
  VP_AVX void TakeB(__m256 V) {
    if (Measure) B = _mm256_max_ps(Abs8(V), B);
  }
  // A single frame, measured as PeakStereo measures its last frames.
  void TakeFrame(const float* Frame, float& MaxL, float& MaxR) {
    if (!Measure) return;
    TakeMax(MaxL, Frame[0]);
    TakeMax(MaxR, Frame[1]);
  }
  // Folds the lanes into MaxL and MaxR; no lane holds a NaN, so the order does not matter.
  VP_AVX void Fold(float& MaxL, float& MaxR) const {
    if (!Measure) return;
    const __m256 M = _mm256_max_ps(A, B);
    const __m128 Half = _mm_max_ps(_mm256_castps256_ps128(M), _mm256_extractf128_ps(M, 1));
    const __m128 Pair = _mm_max_ps(Half, _mm_movehl_ps(Half, Half));
    TakeMax(MaxL, _mm_cvtss_f32(Pair));
    TakeMax(MaxR, _mm_cvtss_f32(_mm_shuffle_ps(Pair, Pair, _MM_SHUFFLE(1, 1, 1, 1))));
  }
};

// The gains at the frame indices K: Gain + K x Step when ramped.
template <bool Ramped>
VP_AVX inline __m256 GainAt(__m256 Gain, __m256 Step, __m256 K) {
  return Ramped ? _mm256_add_ps(Gain, _mm256_mul_ps(K, Step)) : Gain;
}

// Eight frames a step from frame F on; K holds the frame indices (F F F+1 F+1 ... F+3 F+3). Two
// independent quads a step halve the loop-carried index chain per frame.
template <bool Adding, bool Ramped, bool AlignedDest, bool Measure>
VP_AVX uint32_t MatrixQuads(const float* Source, float* Dest, uint32_t F, uint32_t Frames, const float* Params,
                            TPeakLanes8<Measure>& Peak) {
  const __m256 Direct = Pair8(Params[0], Params[1]), Cross = Pair8(Params[2], Params[3]);
  const __m256 DirectStep = Pair8(Params[4], Params[5]), CrossStep = Pair8(Params[6], Params[7]);
  const __m256 Four = _mm256_set1_ps(4.0f), Eight = _mm256_set1_ps(8.0f);
  const float K0 = float(F);
  __m256 K = _mm256_add_ps(_mm256_set1_ps(K0), _mm256_setr_ps(0, 0, 1, 1, 2, 2, 3, 3));
  for (; F + 8 <= Frames; F += 8) {
    const __m256 K2 = _mm256_add_ps(K, Four);
    Peak.TakeA(MatrixQuad<Adding, AlignedDest>(Source, Dest, 2 * size_t(F), GainAt<Ramped>(Direct, DirectStep, K),
                                               GainAt<Ramped>(Cross, CrossStep, K)));
    Peak.TakeB(MatrixQuad<Adding, AlignedDest>(Source, Dest, 2 * size_t(F) + 8,
                                               GainAt<Ramped>(Direct, DirectStep, K2),
                                               GainAt<Ramped>(Cross, CrossStep, K2)));
    if (Ramped) K = _mm256_add_ps(K, Eight);
  }
  if (F + 4 <= Frames) {
    Peak.TakeA(MatrixQuad<Adding, AlignedDest>(Source, Dest, 2 * size_t(F), GainAt<Ramped>(Direct, DirectStep, K),
                                               GainAt<Ramped>(Cross, CrossStep, K)));
    F += 4;
  }
  return F;
}

// Single frames until Dest sits on a 32-byte boundary (when it can: frames are 8 bytes), so that
// no store of the vector loop splits a cache line; then the quads; then the last frames alone.
// Frame indices stay exact in single precision up to 2^24 frames, as in the other forms.
template <bool Adding, bool Ramped, bool Measure = false>
VP_AVX void MatrixPassAVX(const float* Source, float* Dest, uint32_t Frames, const float* Params,
                          TPeakLanes8<Measure>& Peak, float& MaxL, float& MaxR) {
  uint32_t F = 0;
  const uintptr_t DestAddress = reinterpret_cast<uintptr_t>(Dest);
  const bool CanAlign = (DestAddress & 7) == 0;
  if (CanAlign && Frames >= 16)
    for (; ((DestAddress + 8 * uintptr_t(F)) & 31) != 0; ++F) {
      MatrixFrame<Adding>(Source, Dest, F, Params);
      Peak.TakeFrame(Dest + 2 * size_t(F), MaxL, MaxR);
    }
  if (Frames - F < 4) {
    // Too short for a vector: skip setting up the gain vectors.
  } else if (((DestAddress + 8 * uintptr_t(F)) & 31) == 0) {
    F = MatrixQuads<Adding, Ramped, true, Measure>(Source, Dest, F, Frames, Params, Peak);
  } else {
    F = MatrixQuads<Adding, Ramped, false, Measure>(Source, Dest, F, Frames, Params, Peak);
  }
  for (; F < Frames; ++F) {
    MatrixFrame<Adding>(Source, Dest, F, Params);
    Peak.TakeFrame(Dest + 2 * size_t(F), MaxL, MaxR);
  }
}

template <bool Adding, bool Aligned, bool Measure>
VP_AVX inline void DiagonalBlock(const float* Source, float* Dest, __m256 G, TPeakLanes8<Measure>& Peak) {
  __m256 A = _mm256_mul_ps(G, Aligned ? _mm256_load_ps(Source) : _mm256_loadu_ps(Source));
  __m256 B = _mm256_mul_ps(G, Aligned ? _mm256_load_ps(Source + 8) : _mm256_loadu_ps(Source + 8));
  if (Adding) {
    A = _mm256_add_ps(A, Aligned ? _mm256_load_ps(Dest) : _mm256_loadu_ps(Dest));
    B = _mm256_add_ps(B, Aligned ? _mm256_load_ps(Dest + 8) : _mm256_loadu_ps(Dest + 8));
  }
  if (Aligned) {
    _mm256_store_ps(Dest, A);
    _mm256_store_ps(Dest + 8, B);
  } else {
    _mm256_storeu_ps(Dest, A);
    _mm256_storeu_ps(Dest + 8, B);
  }
  Peak.TakeA(A);
  Peak.TakeB(B);
}

// Eight frames an iteration, aligned loads and stores when both buffers are 32-byte aligned.
template <bool Adding, bool Measure = false>
VP_AVX void DiagonalPassAVX(const float* Source, float* Dest, uint32_t Frames, const float* Params,
                            TPeakLanes8<Measure>& Peak, float& MaxL, float& MaxR) {
  const __m256 G = Pair8(Params[0], Params[1]);
  const bool Aligned = ((reinterpret_cast<uintptr_t>(Source) | reinterpret_cast<uintptr_t>(Dest)) & 31) == 0;
  uint32_t F = 0;
  if (Aligned) {
    for (; F + 8 <= Frames; F += 8)
      DiagonalBlock<Adding, true, Measure>(Source + 2 * size_t(F), Dest + 2 * size_t(F), G, Peak);
  } else {
    for (; F + 8 <= Frames; F += 8)
      DiagonalBlock<Adding, false, Measure>(Source + 2 * size_t(F), Dest + 2 * size_t(F), G, Peak);
  }
  DiagonalTail<Adding>(Source, Dest, F, Frames, Params);
  for (; F < Frames; ++F) Peak.TakeFrame(Dest + 2 * size_t(F), MaxL, MaxR);
}

template <bool Adding>
VP_AVX bool MatrixAVX(const float* Source, float* Dest, uint32_t Frames, const float* Params) {
  TPeakLanes8<false> NoPeak;
  float Unused = 0.0f;
  switch (ChooseMatrixPath(Source, Dest, Frames, Params, Adding)) {
    case TMatrixPath::Nothing:
    case TMatrixPath::Unity:
      return false;
    case TMatrixPath::Ramped:
      MatrixPassAVX<Adding, true>(Source, Dest, Frames, Params, NoPeak, Unused, Unused);
      return true;
    case TMatrixPath::Full:
      MatrixPassAVX<Adding, false>(Source, Dest, Frames, Params, NoPeak, Unused, Unused);
      return false;
    case TMatrixPath::Diagonal:
      DiagonalPassAVX<Adding>(Source, Dest, Frames, Params, NoPeak, Unused, Unused);
      return false;
  }
  return false;
}

template <bool Aligned>
VP_AVX inline __m256 Load8(const float* P) {
  return Aligned ? _mm256_load_ps(P) : _mm256_loadu_ps(P);
}

// Blocks of sixteen frames in four accumulators, then single vectors of four frames; even lanes
// hold left maxima, odd lanes right maxima. The absolute value comes first in each max so that a
// NaN sample leaves the maximum alone, as in the scalar loop (folding samples pairwise first would
// let a NaN in the second operand through). Returns the frames not taken.
template <bool Aligned>
VP_AVX uint32_t PeakVectors(const float*& Buffer, uint32_t Frames, __m128& Max) {
  __m256 M0 = _mm256_setzero_ps(), M1 = M0, M2 = M0, M3 = M0;
  for (; Frames >= 16; Frames -= 16, Buffer += 32) {
    M0 = _mm256_max_ps(Abs8(Load8<Aligned>(Buffer)), M0);
    M1 = _mm256_max_ps(Abs8(Load8<Aligned>(Buffer + 8)), M1);
    M2 = _mm256_max_ps(Abs8(Load8<Aligned>(Buffer + 16)), M2);
    M3 = _mm256_max_ps(Abs8(Load8<Aligned>(Buffer + 24)), M3);
  }
  for (; Frames >= 4; Frames -= 4, Buffer += 8) M0 = _mm256_max_ps(Abs8(Load8<Aligned>(Buffer)), M0);
  const __m256 M = _mm256_max_ps(_mm256_max_ps(M0, M1), _mm256_max_ps(M2, M3));
  Max = _mm_max_ps(_mm256_castps256_ps128(M), _mm256_extractf128_ps(M, 1));
  return Frames;
}

}  // namespace

// Frame-aligned buffers take up to three single frames first so that every vector load is
// 32-byte aligned; a buffer that is not even 8-byte aligned is read unaligned throughout.
VP_AVX void PeakStereoAVX(const float* Buffer, uint32_t Frames, float& PeakL, float& PeakR) {
  float MaxL = 0.0f, MaxR = 0.0f;
  const bool FrameAligned = (reinterpret_cast<uintptr_t>(Buffer) & 7) == 0;
  if (FrameAligned && Frames >= 16)
    for (; (reinterpret_cast<uintptr_t>(Buffer) & 31) != 0; Buffer += 2, --Frames) {
      TakeMax(MaxL, Buffer[0]);
      TakeMax(MaxR, Buffer[1]);
    }
  if (Frames >= 4) {
    __m128 M;
    const bool Aligned = (reinterpret_cast<uintptr_t>(Buffer) & 31) == 0;
    Frames = Aligned ? PeakVectors<true>(Buffer, Frames, M) : PeakVectors<false>(Buffer, Frames, M);
    // Lanes (L R L R) -> (L R) in the low half; no lane holds a NaN, so the max is exact.
    const __m128 Pair = _mm_max_ps(M, _mm_movehl_ps(M, M));
    TakeMax(MaxL, _mm_cvtss_f32(Pair));
    TakeMax(MaxR, _mm_cvtss_f32(_mm_shuffle_ps(Pair, Pair, _MM_SHUFFLE(1, 1, 1, 1))));
  }
  for (uint32_t F = 0; F < Frames; ++F) {
    TakeMax(MaxL, Buffer[2 * F]);
    TakeMax(MaxR, Buffer[2 * F + 1]);
  }
  PeakL = MaxL;
  PeakR = MaxR;
}

VP_AVX bool MatrixPeakAVX(const float* Source, float* Dest, uint32_t Frames, const float* Params, float& PeakL,
                          float& PeakR) {
  TPeakLanes8<true> Lanes;
  float MaxL = 0.0f, MaxR = 0.0f;
  bool Ramped = false;
  switch (ChooseMatrixPath(Source, Dest, Frames, Params, false)) {
    case TMatrixPath::Nothing:
      break;
    case TMatrixPath::Unity:
      PeakStereoAVX(Dest, Frames, PeakL, PeakR);
      return false;
    case TMatrixPath::Ramped:
      MatrixPassAVX<false, true, true>(Source, Dest, Frames, Params, Lanes, MaxL, MaxR);
      Ramped = true;
      break;
    case TMatrixPath::Full:
      MatrixPassAVX<false, false, true>(Source, Dest, Frames, Params, Lanes, MaxL, MaxR);
      break;
    case TMatrixPath::Diagonal:
      DiagonalPassAVX<false, true>(Source, Dest, Frames, Params, Lanes, MaxL, MaxR);
      break;
  }
  if (Frames >= 4) Lanes.Fold(MaxL, MaxR);  // shorter blocks never fill a vector
  PeakL = MaxL;
  PeakR = MaxR;
  return Ramped;
}

const TSoundProcTable AVXForms = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, MatrixAVX<false>, MatrixAVX<true>, nullptr, nullptr, nullptr,
};

}  // namespace soundprocs
