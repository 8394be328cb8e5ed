// The 256-bit vector operations the shared kernel bodies use (AVX2). Include only from the
// translation unit compiled for AVX2, before IppsKernelBodies.h.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace dovipp {
namespace {

struct TSimd {
  using F = __m256;
  using I = __m256i;
  static constexpr int Lanes = 8;

  static F Load(const float* P) { return _mm256_loadu_ps(P); }
  static void Store(float* P, F V) { _mm256_storeu_ps(P, V); }
  static I LoadI(const void* P) { return _mm256_loadu_si256(static_cast<const I*>(P)); }
  static void StoreI(void* P, I V) { _mm256_storeu_si256(static_cast<I*>(P), V); }
  static F Set1(float X) { return _mm256_set1_ps(X); }
  static I Set1I(int32_t X) { return _mm256_set1_epi32(X); }
  static I Set1I64(int64_t X) { return _mm256_set1_epi64x(X); }

  static F Add(F A, F B) { return _mm256_add_ps(A, B); }
  static F Sub(F A, F B) { return _mm256_sub_ps(A, B); }
  static F Mul(F A, F B) { return _mm256_mul_ps(A, B); }
  static F Div(F A, F B) { return _mm256_div_ps(A, B); }
  static F Sqrt(F A) { return _mm256_sqrt_ps(A); }
  static F Min(F A, F B) { return _mm256_min_ps(A, B); }  // B when either is NaN
  static F Max(F A, F B) { return _mm256_max_ps(A, B); }  // B when either is NaN
  static F And(F A, F B) { return _mm256_and_ps(A, B); }
  static F AndNot(F A, F B) { return _mm256_andnot_ps(A, B); }  // ~A & B
  static F Or(F A, F B) { return _mm256_or_ps(A, B); }
  static F Xor(F A, F B) { return _mm256_xor_ps(A, B); }
  static F Select(F Mask, F IfSet, F IfClear) { return _mm256_blendv_ps(IfClear, IfSet, Mask); }
  static F Greater(F A, F B) { return _mm256_cmp_ps(A, B, _CMP_GT_OQ); }
  static F GreaterEqual(F A, F B) { return _mm256_cmp_ps(A, B, _CMP_GE_OQ); }
  static F LessEqual(F A, F B) { return _mm256_cmp_ps(A, B, _CMP_LE_OQ); }
  static F Unordered(F A, F B) { return _mm256_cmp_ps(A, B, _CMP_UNORD_Q); }
  static int MoveMask(F A) { return _mm256_movemask_ps(A); }
  static constexpr int AllLanes = 0xFF;

  static I CastI(F A) { return _mm256_castps_si256(A); }
  static F CastF(I A) { return _mm256_castsi256_ps(A); }
  static I ToIntNear(F A) { return _mm256_cvtps_epi32(A); }  // current rounding mode: nearest-even
  static I ToIntTrunc(F A) { return _mm256_cvttps_epi32(A); }
  static F ToFloat(I A) { return _mm256_cvtepi32_ps(A); }
  static I AddI(I A, I B) { return _mm256_add_epi32(A, B); }
  static I ShiftLeftI(I A, int Bits) { return _mm256_slli_epi32(A, Bits); }
  static I OrI(I A, I B) { return _mm256_or_si256(A, B); }
  static I AndNotI(I A, I B) { return _mm256_andnot_si256(A, B); }
  static I MinI(I A, I B) { return _mm256_min_epi32(A, B); }
  static I SelectI(I Mask, I IfSet, I IfClear) { return _mm256_blendv_epi8(IfClear, IfSet, Mask); }

  // Runs of Lanes(=8) consecutive values Offset + n * Slope, each computed in double, for
  // n = First, First + 1, ...; each Next moves n on by Stride (indices stay exact in double).
  struct TSlopeRun {
    __m256d Offset, Slope, Low, High, Step;
    TSlopeRun(double O, double S, double First, double Stride)
        : Offset(_mm256_set1_pd(O)),
          Slope(_mm256_set1_pd(S)),
          Low(_mm256_add_pd(_mm256_set1_pd(First), _mm256_set_pd(3.0, 2.0, 1.0, 0.0))),
          High(_mm256_add_pd(Low, _mm256_set1_pd(4.0))),
          Step(_mm256_set1_pd(Stride)) {}
    F Next() {
      const __m128 LowF = _mm256_cvtpd_ps(_mm256_add_pd(Offset, _mm256_mul_pd(Low, Slope)));
      const __m128 HighF = _mm256_cvtpd_ps(_mm256_add_pd(Offset, _mm256_mul_pd(High, Slope)));
      Low = _mm256_add_pd(Low, Step);
      High = _mm256_add_pd(High, Step);
      return _mm256_insertf128_ps(_mm256_castps128_ps256(LowF), HighF, 1);
    }
  };
};

}  // namespace
}  // namespace dovipp
