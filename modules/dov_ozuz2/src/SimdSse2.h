// The 128-bit vector operations the shared kernel bodies use (SSE2, the build's baseline).
// Include only from a kernel translation unit, before IppsKernelBodies.h.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace dovipp {
namespace {

struct TSimd {
  using F = __m128;
  using I = __m128i;
  static constexpr int Lanes = 4;

  static F Load(const float* P) { return _mm_loadu_ps(P); }
  static void Store(float* P, F V) { _mm_storeu_ps(P, V); }
  static I LoadI(const void* P) { return _mm_loadu_si128(static_cast<const I*>(P)); }
  static void StoreI(void* P, I V) { _mm_storeu_si128(static_cast<I*>(P), V); }
  static F Set1(float X) { return _mm_set1_ps(X); }
  static I Set1I(int32_t X) { return _mm_set1_epi32(X); }
  static I Set1I64(int64_t X) { return _mm_set1_epi64x(X); }

  static F Add(F A, F B) { return _mm_add_ps(A, B); }
  static F Sub(F A, F B) { return _mm_sub_ps(A, B); }
  static F Mul(F A, F B) { return _mm_mul_ps(A, B); }
  static F Div(F A, F B) { return _mm_div_ps(A, B); }
  static F Sqrt(F A) { return _mm_sqrt_ps(A); }
  static F Min(F A, F B) { return _mm_min_ps(A, B); }  // B when either is NaN
  static F Max(F A, F B) { return _mm_max_ps(A, B); }  // B when either is NaN
  static F And(F A, F B) { return _mm_and_ps(A, B); }
  static F AndNot(F A, F B) { return _mm_andnot_ps(A, B); }  // ~A & B
  static F Or(F A, F B) { return _mm_or_ps(A, B); }
  static F Xor(F A, F B) { return _mm_xor_ps(A, B); }
  static F Select(F Mask, F IfSet, F IfClear) { return Or(And(Mask, IfSet), AndNot(Mask, IfClear)); }
  static F Greater(F A, F B) { return _mm_cmpgt_ps(A, B); }
  static F GreaterEqual(F A, F B) { return _mm_cmpge_ps(A, B); }
  static F LessEqual(F A, F B) { return _mm_cmple_ps(A, B); }
  static F Unordered(F A, F B) { return _mm_cmpunord_ps(A, B); }
  static int MoveMask(F A) { return _mm_movemask_ps(A); }
  static constexpr int AllLanes = 0xF;

  static I CastI(F A) { return _mm_castps_si128(A); }
  static F CastF(I A) { return _mm_castsi128_ps(A); }
  static I ToIntNear(F A) { return _mm_cvtps_epi32(A); }  // current rounding mode: nearest-even
  static I ToIntTrunc(F A) { return _mm_cvttps_epi32(A); }
  static F ToFloat(I A) { return _mm_cvtepi32_ps(A); }
  static I AddI(I A, I B) { return _mm_add_epi32(A, B); }
  static I ShiftLeftI(I A, int Bits) { return _mm_slli_epi32(A, Bits); }
  static I OrI(I A, I B) { return _mm_or_si128(A, B); }
  static I AndNotI(I A, I B) { return _mm_andnot_si128(A, B); }
  static I MinI(I A, I B) {
    const I AIsGreater = _mm_cmpgt_epi32(A, B);
    return _mm_or_si128(_mm_and_si128(AIsGreater, B), _mm_andnot_si128(AIsGreater, A));
  }
  static I SelectI(I Mask, I IfSet, I IfClear) {
    return _mm_or_si128(_mm_and_si128(Mask, IfSet), _mm_andnot_si128(Mask, IfClear));
  }

  // Runs of Lanes(=4) consecutive values Offset + n * Slope, each computed in double, for
  // n = First, First + 1, ...; each Next moves n on by Stride (indices stay exact in double).
  struct TSlopeRun {
    __m128d Offset, Slope, Index01, Index23, Step;
    TSlopeRun(double O, double S, double First, double Stride)
        : Offset(_mm_set1_pd(O)),
          Slope(_mm_set1_pd(S)),
          Index01(_mm_set_pd(First + 1.0, First)),
          Index23(_mm_set_pd(First + 3.0, First + 2.0)),
          Step(_mm_set1_pd(Stride)) {}
    F Next() {
      const __m128 Low = _mm_cvtpd_ps(_mm_add_pd(Offset, _mm_mul_pd(Index01, Slope)));
      const __m128 High = _mm_cvtpd_ps(_mm_add_pd(Offset, _mm_mul_pd(Index23, Slope)));
      Index01 = _mm_add_pd(Index01, Step);
      Index23 = _mm_add_pd(Index23, Step);
      return _mm_movelh_ps(Low, High);
    }
  };
};

}  // namespace
}  // namespace dovipp
