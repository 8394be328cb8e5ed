// The AVX-512 form of the fused matrix and peak (sixteen single lanes: eight stereo frames a
// vector), built per function with the "avx512f" target and selected only when the processor has
// it and the system saves the opmask and ZMM state. Every lane does what the AVX form does to the
// same frame (the gains g + k x d, then the products and their sum, each rounded to a single), so
// output and peaks are bit for bit those of the other SSE-family forms. The last frames of a
// block go through a lane mask instead of a scalar loop: masked-off lanes read and write nothing.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "SoundProcsForms.h"

#define VP_AVX512 __attribute__((target("avx512f")))

// GCC 12's headers pass a deliberately undefined value as the unused source of their masked
// forms, which its uninitialised-value check reports.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace soundprocs {
namespace {

// Lanes (a, b, a, b, ...) from the two adjacent floats at P: one gain pair for eight stereo
// frames, in one 64-bit broadcast (of a vector load, so the bits never pass as a double).
VP_AVX512 inline __m512 Pair16(const float* P) {
  const __m128i Both = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(P));
  return _mm512_castpd_ps(_mm512_broadcastsd_pd(_mm_castsi128_pd(Both)));
}

// The lanes of the first FrameCount frames of a vector (FrameCount 0..8).
inline __mmask16 FrameMask(uint32_t FrameCount) { return static_cast<__mmask16>((1u << (2 * FrameCount)) - 1); }

// The block's gains and a running lane-wise maximum; even lanes left, odd lanes right. The
// absolute value comes first in each max so that a NaN output leaves the maximum alone, as in
// PeakStereo.
template <TMatrixPath Path>
struct TLanes16 {
  VP_AVX512 explicit TLanes16(const float* Params)
      : Direct(Pair16(Params)),
        Cross(Pair16(Params + 2)),
        DirectStep(Pair16(Params + 4)),
        CrossStep(Pair16(Params + 6)),
        Max(_mm512_setzero_ps()) {}

  // Eight frames from float I whose frame indices are K (k k k+1 k+1 ...); Mask selects the lanes
  // read, written and measured.
  VP_AVX512 inline void Frames(const float* Source, float* Dest, size_t I, __m512 K, __mmask16 Mask) {
    const __m512 V = _mm512_maskz_loadu_ps(Mask, Source + I);
    __m512 Out;
    if constexpr (Path == TMatrixPath::Diagonal) {
      Out = _mm512_mul_ps(Direct, V);
    } else {
      const __m512 Swapped = _mm512_permute_ps(V, _MM_SHUFFLE(2, 3, 0, 1));
      const __m512 GD = Path == TMatrixPath::Ramped ? _mm512_add_ps(Direct, _mm512_mul_ps(K, DirectStep)) : Direct;
      const __m512 GC = Path == TMatrixPath::Ramped ? _mm512_add_ps(Cross, _mm512_mul_ps(K, CrossStep)) : Cross;
      Out = _mm512_add_ps(_mm512_mul_ps(GD, V), _mm512_mul_ps(GC, Swapped));
    }
    _mm512_mask_storeu_ps(Dest + I, Mask, Out);
    Max = _mm512_mask_max_ps(Max, Mask, _mm512_abs_ps(Out), Max);
  }

  __m512 Direct, Cross, DirectStep, CrossStep, Max;
};

// Lanes (L R L R ...) folded to (L R); no lane holds a NaN, so the order of the maxima is free.
VP_AVX512 inline void FoldPeaks(__m512 Max, float& MaxL, float& MaxR) {
  const __m256 High = _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(Max), 1));
  const __m256 Half = _mm256_max_ps(_mm512_castps512_ps256(Max), High);
  const __m128 Quarter = _mm_max_ps(_mm256_castps256_ps128(Half), _mm256_extractf128_ps(Half, 1));
  const __m128 Pair = _mm_max_ps(Quarter, _mm_movehl_ps(Quarter, Quarter));
  MaxL = _mm_cvtss_f32(Pair);
  MaxR = _mm_cvtss_f32(_mm_shuffle_ps(Pair, Pair, _MM_SHUFFLE(1, 1, 1, 1)));
}

// Sixteen frames a step (two vectors, so the frame-index chain costs one add per sixteen), then
// one vector of eight, then the rest under a mask.
template <TMatrixPath Path>
VP_AVX512 void MatrixPeakPass(const float* Source, float* Dest, uint32_t Frames, const float* Params, float& MaxL,
                              float& MaxR) {
  TLanes16<Path> Lanes(Params);
  const __m512 Eight = _mm512_set1_ps(8.0f), Sixteen = _mm512_set1_ps(16.0f);
  __m512 K = _mm512_setr_ps(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
  const __mmask16 All = 0xFFFF;
  uint32_t F = 0;
  for (; F + 16 <= Frames; F += 16) {
    Lanes.Frames(Source, Dest, 2 * size_t(F), K, All);
    Lanes.Frames(Source, Dest, 2 * size_t(F) + 16, _mm512_add_ps(K, Eight), All);
    K = _mm512_add_ps(K, Sixteen);
  }
  if (F + 8 <= Frames) {
    Lanes.Frames(Source, Dest, 2 * size_t(F), K, All);
    K = _mm512_add_ps(K, Eight);
    F += 8;
  }
  if (F < Frames) Lanes.Frames(Source, Dest, 2 * size_t(F), K, FrameMask(Frames - F));
  FoldPeaks(Lanes.Max, MaxL, MaxR);
}

// The peaks alone (unity gains in place: the matrix would write what is there), sixteen frames a
// step in two accumulators, the rest under a mask.
VP_AVX512 void PeakPass(const float* Buffer, uint32_t Frames, float& MaxL, float& MaxR) {
  __m512 M0 = _mm512_setzero_ps(), M1 = M0;
  uint32_t F = 0;
  for (; F + 16 <= Frames; F += 16) {
    M0 = _mm512_max_ps(_mm512_abs_ps(_mm512_loadu_ps(Buffer + 2 * size_t(F))), M0);
    M1 = _mm512_max_ps(_mm512_abs_ps(_mm512_loadu_ps(Buffer + 2 * size_t(F) + 16)), M1);
  }
  if (F + 8 <= Frames) {
    M0 = _mm512_max_ps(_mm512_abs_ps(_mm512_loadu_ps(Buffer + 2 * size_t(F))), M0);
    F += 8;
  }
  if (F < Frames) {
    const __mmask16 Mask = FrameMask(Frames - F);
    M1 = _mm512_mask_max_ps(M1, Mask, _mm512_abs_ps(_mm512_maskz_loadu_ps(Mask, Buffer + 2 * size_t(F))), M1);
  }
  FoldPeaks(_mm512_max_ps(M0, M1), MaxL, MaxR);
}

}  // namespace

VP_AVX512 bool MatrixPeakAVX512(const float* Source, float* Dest, uint32_t Frames, const float* Params,
                                float& PeakL, float& PeakR) {
  float MaxL = 0.0f, MaxR = 0.0f;
  bool Ramped = false;
  switch (ChooseMatrixPath(Source, Dest, Frames, Params, false)) {
    case TMatrixPath::Nothing:
      break;
    case TMatrixPath::Unity:
      PeakPass(Dest, Frames, MaxL, MaxR);
      break;
    case TMatrixPath::Ramped:
      MatrixPeakPass<TMatrixPath::Ramped>(Source, Dest, Frames, Params, MaxL, MaxR);
      Ramped = true;
      break;
    case TMatrixPath::Full:
      MatrixPeakPass<TMatrixPath::Full>(Source, Dest, Frames, Params, MaxL, MaxR);
      break;
    case TMatrixPath::Diagonal:
      MatrixPeakPass<TMatrixPath::Diagonal>(Source, Dest, Frames, Params, MaxL, MaxR);
      break;
  }
  PeakL = MaxL;
  PeakR = MaxR;
  return Ramped;
}

}  // namespace soundprocs
