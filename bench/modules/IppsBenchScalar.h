// Plain per-element loops of the ipps routines, the bound the benchmarks compare against.
// Compiled with -O2 and the compiler's auto-vectoriser switched off, so they stay scalar.
#pragma once

#include <cstdint>

namespace ippsbench {
void ScalarAddC(const float* Src, float Value, float* Dst, int Len);
void ScalarMul(const float* A, const float* B, float* Dst, int Len);
void ScalarMulC(const float* Src, float Value, float* Dst, int Len);
void ScalarSub(const float* A, const float* B, float* Dst, int Len);
void ScalarSqr(const float* Src, float* Dst, int Len);
void ScalarSubCRev(const float* Src, float Value, float* Dst, int Len);
void ScalarThresholdGT(const float* Src, float* Dst, int Len, float Level);
void ScalarThresholdLT(const float* Src, float* Dst, int Len, float Level);
void ScalarThresholdGT32s(int32_t* SrcDst, int Len, int32_t Level);
void ScalarOrC(uint32_t Value, uint32_t* SrcDst, int Len);
void ScalarConvertNear(const float* Src, int32_t* Dst, int Len, int ScaleFactor);
void ScalarVectorSlope(float* Dst, int Len, double Offset, double Slope);
void ScalarExp(const float* Src, float* Dst, int Len);
void ScalarSqrt(const float* Src, float* Dst, int Len);
void ScalarAtan(const float* Src, float* Dst, int Len);
void ScalarSet32(int32_t Value, int32_t* Dst, int Len);
}  // namespace ippsbench
