/*
 * Computes one result per element in a single forward loop, with no state beyond the arguments.
 * Element K is read before it is written and no other element is touched, so the benchmark may
 * pass one buffer as both source and destination. A Len of zero or less leaves the destination
 * untouched.
 */
#include "IppsBenchScalar.h"

#include <climits>
#include <cmath>

namespace ippsbench {

void ScalarAddC(const float* Src, float Value, float* Dst, int Len) {
  for (int K = 0; K < Len; ++K) Dst[K] = Src[K] + Value;
}
void ScalarMul(const float* A, const float* B, float* Dst, int Len) {
  for (int K = 0; K < Len; ++K) Dst[K] = A[K] * B[K];
}
void ScalarMulC(const float* Src, float Value, float* Dst, int Len) {
  for (int K = 0; K < Len; ++K) Dst[K] = Src[K] * Value;
}
void ScalarSub(const float* A, const float* B, float* Dst, int Len) {
  for (int K = 0; K < Len; ++K) Dst[K] = A[K] - B[K];
}
void ScalarSqr(const float* Src, float* Dst, int Len) {
  for (int K = 0; K < Len; ++K) Dst[K] = Src[K] * Src[K];
}
void ScalarSubCRev(const float* Src, float Value, float* Dst, int Len) {
  for (int K = 0; K < Len; ++K) Dst[K] = Value - Src[K];
}
void ScalarThresholdGT(const float* Src, float* Dst, int Len, float Level) {
  // Caps values at Level; a NaN compares false and passes through unchanged.
  for (int K = 0; K < Len; ++K) Dst[K] = Src[K] > Level ? Level : Src[K];
}
void ScalarThresholdLT(const float* Src, float* Dst, int Len, float Level) {
  for (int K = 0; K < Len; ++K) Dst[K] = Src[K] < Level ? Level : Src[K];
}
void ScalarThresholdGT32s(int32_t* SrcDst, int Len, int32_t Level) {
  for (int K = 0; K < Len; ++K) SrcDst[K] = SrcDst[K] > Level ? Level : SrcDst[K];
}
void ScalarOrC(uint32_t Value, uint32_t* SrcDst, int Len) {
  for (int K = 0; K < Len; ++K) SrcDst[K] |= Value;
}
void ScalarConvertNear(const float* Src, int32_t* Dst, int Len, int ScaleFactor) {
  // The factor is a negative power of two: -4 gives a Scale of 16, so 0.3 becomes 4.8 and is
  // stored as 5.
  const double Scale = std::ldexp(1.0, -ScaleFactor);
  for (int K = 0; K < Len; ++K) {
    // Follows the current rounding mode, by default ties to even: 0.15625 * 16 = 2.5 gives 2.
    const double Y = std::nearbyint(double(Src[K]) * Scale);
    // Clamped before the cast, because converting an out-of-range double or a NaN to int32_t is
    // undefined.
    Dst[K] = std::isnan(Y) ? 0 : (Y >= 2147483647.0 ? INT_MAX : (Y <= -2147483648.0 ? INT_MIN : int32_t(Y)));
  }
}
void ScalarVectorSlope(float* Dst, int Len, double Offset, double Slope) {
  // Multiplying by K in double, rather than adding Slope repeatedly, keeps rounding errors from
  // piling up.
  for (int K = 0; K < Len; ++K) Dst[K] = float(Offset + double(K) * Slope);
}
void ScalarExp(const float* Src, float* Dst, int Len) {
  for (int K = 0; K < Len; ++K) Dst[K] = std::exp(Src[K]);
}
void ScalarSqrt(const float* Src, float* Dst, int Len) {
  for (int K = 0; K < Len; ++K) Dst[K] = std::sqrt(Src[K]);
}
void ScalarAtan(const float* Src, float* Dst, int Len) {
  for (int K = 0; K < Len; ++K) Dst[K] = std::atan(Src[K]);
}
void ScalarSet32(int32_t Value, int32_t* Dst, int Len) {
  for (int K = 0; K < Len; ++K) Dst[K] = Value;
}

}  // namespace ippsbench
