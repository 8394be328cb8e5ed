// Inner loops of the ipps routines, one table per instruction set. The public routines in
// Ipps.cpp check their arguments and call the table that CpuFeatures selects; the kernels
// assume valid pointers and len > 0. Float kernels work lane-wise with IEEE single precision.
#pragma once

#include <cstdint>

namespace dovipp {

struct TIppsKernels {
  void (*AddC)(const float* Src, float Value, float* Dst, int Len);
  void (*SubCRev)(const float* Src, float Value, float* Dst, int Len);  // Value - Src
  void (*MulC)(const float* Src, float Value, float* Dst, int Len);
  void (*Mul)(const float* Src1, const float* Src2, float* Dst, int Len);
  void (*Sub)(const float* Minuend, const float* Subtrahend, float* Dst, int Len);
  void (*Sqr)(const float* Src, float* Dst, int Len);
  void (*Sqrt)(const float* Src, float* Dst, int Len);  // correctly rounded
  void (*Exp)(const float* Src, float* Dst, int Len);   // within 2 ulp
  void (*Atan)(const float* Src, float* Dst, int Len);  // within 2 ulp
  void (*ThresholdLT)(const float* Src, float* Dst, int Len, float Level);
  void (*ThresholdGT)(const float* Src, float* Dst, int Len, float Level);
  void (*ThresholdGT32s)(const int32_t* Src, int32_t* Dst, int Len, int32_t Level);
  void (*OrC32u)(const uint32_t* Src, uint32_t* Dst, int Len, uint32_t Value);
  // Src * Scale converted to int32 with saturation, NaN to 0; Scale is a power of two.
  void (*ConvertNear)(const float* Src, int32_t* Dst, int Len, float Scale);
  void (*ConvertTrunc)(const float* Src, int32_t* Dst, int Len, float Scale);
  void (*VectorSlope)(float* Dst, int Len, double Offset, double Slope);
  void (*Set32)(uint32_t Value, uint32_t* Dst, int Len);
  void (*Set64)(uint64_t Value, uint64_t* Dst, int Len);
};

extern const TIppsKernels Sse2Kernels;
extern const TIppsKernels Avx2Kernels;

// The table for this processor (AVX2 when the processor and the system support it).
const TIppsKernels& ActiveKernels();

// Scalar e^x for the lanes the vector kernels leave to the C library (overflow, underflow to
// denormals, NaN). Lives in a baseline translation unit so the AVX2 one calls no inline library code.
float ExpOutsideVectorRange(float X);

}  // namespace dovipp
