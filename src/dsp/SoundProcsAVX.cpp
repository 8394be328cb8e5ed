// The AVX forms (eight single lanes: four stereo frames a vector), built per function with the
// "avx" target so the rest of the library stays runnable on processors without it; they are
// selected only when the processor has AVX and the system saves the YMM registers.
// Only the routines where eight lanes measurably beat the SSE forms have one: the matrix passes.
#include <immintrin.h>

#include <cstddef>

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

// Four frames a vector: (L R ...) x (g0 g1 ...) + (R L ...) x (g2 g3 ...).
template <bool Adding, bool Ramped>
VP_AVX void MatrixPassAVX(const float* Source, float* Dest, uint32_t Frames, const float* Params) {
  const __m256 Direct = Pair8(Params[0], Params[1]), Cross = Pair8(Params[2], Params[3]);
  const __m256 DirectStep = Pair8(Params[4], Params[5]), CrossStep = Pair8(Params[6], Params[7]);
  const __m256 Four = _mm256_set1_ps(4.0f);
  __m256 K = _mm256_setr_ps(0, 0, 1, 1, 2, 2, 3, 3);
  uint32_t F = 0;
  for (; F + 4 <= Frames; F += 4) {
    __m256 GD = Direct, GC = Cross;
    if (Ramped) {
      GD = _mm256_add_ps(Direct, _mm256_mul_ps(K, DirectStep));
      GC = _mm256_add_ps(Cross, _mm256_mul_ps(K, CrossStep));
      K = _mm256_add_ps(K, Four);
    }
    const size_t I = 2 * size_t(F);
    const __m256 V = _mm256_loadu_ps(Source + I);
    const __m256 Swapped = _mm256_permute_ps(V, _MM_SHUFFLE(2, 3, 0, 1));
    __m256 Out = _mm256_add_ps(_mm256_mul_ps(GD, V), _mm256_mul_ps(GC, Swapped));
    if (Adding) Out = _mm256_add_ps(Out, _mm256_loadu_ps(Dest + I));
    _mm256_storeu_ps(Dest + I, Out);
  }
  for (; F < Frames; ++F) MatrixFrame<Adding>(Source, Dest, F, Params);
}

template <bool Adding, bool Aligned>
VP_AVX inline void DiagonalBlock(const float* Source, float* Dest, __m256 G) {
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
}

// Eight frames an iteration, aligned loads and stores when both buffers are 32-byte aligned.
template <bool Adding>
VP_AVX void DiagonalPassAVX(const float* Source, float* Dest, uint32_t Frames, const float* Params) {
  const __m256 G = Pair8(Params[0], Params[1]);
  const bool Aligned = ((reinterpret_cast<uintptr_t>(Source) | reinterpret_cast<uintptr_t>(Dest)) & 31) == 0;
  uint32_t F = 0;
  if (Aligned) {
    for (; F + 8 <= Frames; F += 8) DiagonalBlock<Adding, true>(Source + 2 * size_t(F), Dest + 2 * size_t(F), G);
  } else {
    for (; F + 8 <= Frames; F += 8) DiagonalBlock<Adding, false>(Source + 2 * size_t(F), Dest + 2 * size_t(F), G);
  }
  for (; F < Frames; ++F) {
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

template <bool Adding>
VP_AVX bool MatrixAVX(const float* Source, float* Dest, uint32_t Frames, const float* Params) {
  switch (ChooseMatrixPath(Source, Dest, Frames, Params, Adding)) {
    case TMatrixPath::Nothing:
    case TMatrixPath::Unity:
      return false;
    case TMatrixPath::Ramped:
      MatrixPassAVX<Adding, true>(Source, Dest, Frames, Params);
      return true;
    case TMatrixPath::Full:
      MatrixPassAVX<Adding, false>(Source, Dest, Frames, Params);
      return false;
    case TMatrixPath::Diagonal:
      DiagonalPassAVX<Adding>(Source, Dest, Frames, Params);
      return false;
  }
  return false;
}

}  // namespace

const TSoundProcTable AVXForms = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, MatrixAVX<false>, MatrixAVX<true>, nullptr, nullptr, nullptr,
};

}  // namespace soundprocs
