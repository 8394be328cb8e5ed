// Kernel bodies shared by the SSE2 and AVX2 tables, written once against the TSimd operations
// of the including translation unit. Each kernel runs whole vectors and finishes the tail
// through a zero-padded stack block, so every element takes the same vector path.
// Everything here has internal linkage: the AVX2 unit must not share inline code with others.
#pragma once

#include <cstdint>

#include "IppsKernels.h"

namespace dovipp {
namespace {

using V = TSimd;
using F = TSimd::F;
using I = TSimd::I;

template <class T>
void CopyElements(const T* Src, T* Dst, int Count) {
  for (int K = 0; K < Count; ++K) Dst[K] = Src[K];
}

// Dst[k] = Op(Src[k]) for float vectors.
// The whole-vector loops run four vectors a step: one vector a step leaves the loop's own
// instructions as the limit in the first-level cache, below the processor's load and store rate.
constexpr int Unroll = 4;

template <class Op>
inline void MapFloat(const float* Src, float* Dst, int Len, Op Fn) {
  int K = 0;
  for (; K + Unroll * V::Lanes <= Len; K += Unroll * V::Lanes) {
    const F X0 = V::Load(Src + K), X1 = V::Load(Src + K + V::Lanes);
    const F X2 = V::Load(Src + K + 2 * V::Lanes), X3 = V::Load(Src + K + 3 * V::Lanes);
    V::Store(Dst + K, Fn(X0));
    V::Store(Dst + K + V::Lanes, Fn(X1));
    V::Store(Dst + K + 2 * V::Lanes, Fn(X2));
    V::Store(Dst + K + 3 * V::Lanes, Fn(X3));
  }
  for (; K + V::Lanes <= Len; K += V::Lanes) V::Store(Dst + K, Fn(V::Load(Src + K)));
  if (K < Len) {
    alignas(32) float Block[V::Lanes] = {};
    CopyElements(Src + K, Block, Len - K);
    V::Store(Block, Fn(V::Load(Block)));
    CopyElements(Block, Dst + K, Len - K);
  }
}

template <class Op>
inline void ZipFloat(const float* A, const float* B, float* Dst, int Len, Op Fn) {
  int K = 0;
  for (; K + Unroll * V::Lanes <= Len; K += Unroll * V::Lanes) {
    const F A0 = V::Load(A + K), A1 = V::Load(A + K + V::Lanes);
    const F A2 = V::Load(A + K + 2 * V::Lanes), A3 = V::Load(A + K + 3 * V::Lanes);
    const F B0 = V::Load(B + K), B1 = V::Load(B + K + V::Lanes);
    const F B2 = V::Load(B + K + 2 * V::Lanes), B3 = V::Load(B + K + 3 * V::Lanes);
    V::Store(Dst + K, Fn(A0, B0));
    V::Store(Dst + K + V::Lanes, Fn(A1, B1));
    V::Store(Dst + K + 2 * V::Lanes, Fn(A2, B2));
    V::Store(Dst + K + 3 * V::Lanes, Fn(A3, B3));
  }
  for (; K + V::Lanes <= Len; K += V::Lanes) V::Store(Dst + K, Fn(V::Load(A + K), V::Load(B + K)));
  if (K < Len) {
    alignas(32) float BlockA[V::Lanes] = {}, BlockB[V::Lanes] = {};
    CopyElements(A + K, BlockA, Len - K);
    CopyElements(B + K, BlockB, Len - K);
    V::Store(BlockA, Fn(V::Load(BlockA), V::Load(BlockB)));
    CopyElements(BlockA, Dst + K, Len - K);
  }
}

// Dst[k] = Op(Src[k]) for 32-bit integer vectors (int32 or uint32 storage).
template <class T, class Op>
inline void MapInt(const T* Src, T* Dst, int Len, Op Fn) {
  int K = 0;
  for (; K + Unroll * V::Lanes <= Len; K += Unroll * V::Lanes) {
    const I X0 = V::LoadI(Src + K), X1 = V::LoadI(Src + K + V::Lanes);
    const I X2 = V::LoadI(Src + K + 2 * V::Lanes), X3 = V::LoadI(Src + K + 3 * V::Lanes);
    V::StoreI(Dst + K, Fn(X0));
    V::StoreI(Dst + K + V::Lanes, Fn(X1));
    V::StoreI(Dst + K + 2 * V::Lanes, Fn(X2));
    V::StoreI(Dst + K + 3 * V::Lanes, Fn(X3));
  }
  for (; K + V::Lanes <= Len; K += V::Lanes) V::StoreI(Dst + K, Fn(V::LoadI(Src + K)));
  if (K < Len) {
    alignas(32) T Block[V::Lanes] = {};
    CopyElements(Src + K, Block, Len - K);
    V::StoreI(Block, Fn(V::LoadI(Block)));
    CopyElements(Block, Dst + K, Len - K);
  }
}

template <class Op>
inline void ConvertFloatToInt(const float* Src, int32_t* Dst, int Len, Op Fn) {
  int K = 0;
  for (; K + Unroll * V::Lanes <= Len; K += Unroll * V::Lanes) {
    const F X0 = V::Load(Src + K), X1 = V::Load(Src + K + V::Lanes);
    const F X2 = V::Load(Src + K + 2 * V::Lanes), X3 = V::Load(Src + K + 3 * V::Lanes);
    V::StoreI(Dst + K, Fn(X0));
    V::StoreI(Dst + K + V::Lanes, Fn(X1));
    V::StoreI(Dst + K + 2 * V::Lanes, Fn(X2));
    V::StoreI(Dst + K + 3 * V::Lanes, Fn(X3));
  }
  for (; K + V::Lanes <= Len; K += V::Lanes) V::StoreI(Dst + K, Fn(V::Load(Src + K)));
  if (K < Len) {
    alignas(32) float Block[V::Lanes] = {};
    alignas(32) int32_t Out[V::Lanes] = {};
    CopyElements(Src + K, Block, Len - K);
    V::StoreI(Out, Fn(V::Load(Block)));
    CopyElements(Out, Dst + K, Len - K);
  }
}

void AddCKernel(const float* Src, float Value, float* Dst, int Len) {
  const F C = V::Set1(Value);
  MapFloat(Src, Dst, Len, [C](F X) { return V::Add(X, C); });
}

void SubCRevKernel(const float* Src, float Value, float* Dst, int Len) {
  const F C = V::Set1(Value);
  MapFloat(Src, Dst, Len, [C](F X) { return V::Sub(C, X); });
}

void MulCKernel(const float* Src, float Value, float* Dst, int Len) {
  const F C = V::Set1(Value);
  MapFloat(Src, Dst, Len, [C](F X) { return V::Mul(X, C); });
}

void MulKernel(const float* Src1, const float* Src2, float* Dst, int Len) {
  ZipFloat(Src1, Src2, Dst, Len, [](F A, F B) { return V::Mul(A, B); });
}

void SubKernel(const float* Minuend, const float* Subtrahend, float* Dst, int Len) {
  ZipFloat(Minuend, Subtrahend, Dst, Len, [](F A, F B) { return V::Sub(A, B); });
}

void SqrKernel(const float* Src, float* Dst, int Len) {
  MapFloat(Src, Dst, Len, [](F X) { return V::Mul(X, X); });
}

void SqrtKernel(const float* Src, float* Dst, int Len) {
  MapFloat(Src, Dst, Len, [](F X) { return V::Sqrt(X); });
}

// NaN in Src is kept: Max/Min return their second operand when either is NaN.
void ThresholdLTKernel(const float* Src, float* Dst, int Len, float Level) {
  const F L = V::Set1(Level);
  MapFloat(Src, Dst, Len, [L](F X) { return V::Max(L, X); });
}

void ThresholdGTKernel(const float* Src, float* Dst, int Len, float Level) {
  const F L = V::Set1(Level);
  MapFloat(Src, Dst, Len, [L](F X) { return V::Min(L, X); });
}

void ThresholdGT32sKernel(const int32_t* Src, int32_t* Dst, int Len, int32_t Level) {
  const I L = V::Set1I(Level);
  MapInt(Src, Dst, Len, [L](I X) { return V::MinI(X, L); });
}

void OrC32uKernel(const uint32_t* Src, uint32_t* Dst, int Len, uint32_t Value) {
  const I C = V::Set1I(static_cast<int32_t>(Value));
  MapInt(Src, Dst, Len, [C](I X) { return V::OrI(X, C); });
}

// Saturation shared by both rounding forms: at or above 2^31 gives INT32_MAX, NaN gives 0; the
// conversion itself already yields INT32_MIN below -2^31.
template <class Round>
inline void ConvertSaturated(const float* Src, int32_t* Dst, int Len, float Scale, Round ToInt) {
  const F S = V::Set1(Scale);
  const F TwoPow31 = V::Set1(2147483648.0f);
  const I Max = V::Set1I(INT32_MAX);
  ConvertFloatToInt(Src, Dst, Len, [=](F X) {
    const F Y = V::Mul(X, S);
    const I Converted = V::SelectI(V::CastI(V::GreaterEqual(Y, TwoPow31)), Max, ToInt(Y));
    return V::AndNotI(V::CastI(V::Unordered(Y, Y)), Converted);
  });
}

void ConvertNearKernel(const float* Src, int32_t* Dst, int Len, float Scale) {
  ConvertSaturated(Src, Dst, Len, Scale, [](F Y) { return V::ToIntNear(Y); });
}

void ConvertTruncKernel(const float* Src, int32_t* Dst, int Len, float Scale) {
  ConvertSaturated(Src, Dst, Len, Scale, [](F Y) { return V::ToIntTrunc(Y); });
}

// Two runs of indices, one for the even and one for the odd vectors, so that the two index
// additions of a step do not wait for each other.
void VectorSlopeKernel(float* Dst, int Len, double Offset, double Slope) {
  typename V::TSlopeRun Even(Offset, Slope, 0.0, 2.0 * V::Lanes), Odd(Offset, Slope, V::Lanes, 2.0 * V::Lanes);
  int K = 0;
  for (; K + 2 * V::Lanes <= Len; K += 2 * V::Lanes) {
    V::Store(Dst + K, Even.Next());
    V::Store(Dst + K + V::Lanes, Odd.Next());
  }
  typename V::TSlopeRun* Run = &Even;
  if (K + V::Lanes <= Len) {
    V::Store(Dst + K, Even.Next());
    K += V::Lanes;
    Run = &Odd;
  }
  if (K < Len) {
    alignas(32) float Block[V::Lanes];
    V::Store(Block, Run->Next());
    CopyElements(Block, Dst + K, Len - K);
  }
}

// Elements to write one by one before Dst reaches a whole vector: wide stores that straddle
// cache lines run at half speed once the data leaves the first-level cache. A pointer that is not
// even element-aligned cannot get there and starts at once.
template <class T>
int ElementsToVectorAlignment(const T* Dst, int Len) {
  const uintptr_t Address = reinterpret_cast<uintptr_t>(Dst);
  if (Address % sizeof(T) != 0) return 0;
  const int Head = int(((0 - Address) & (sizeof(I) - 1)) / sizeof(T));
  return Head < Len ? Head : Len;
}

template <class T>
void FillKernel(T Value, T* Dst, int Len, I Pattern) {
  constexpr int PerVector = int(sizeof(I) / sizeof(T));
  int K = ElementsToVectorAlignment(Dst, Len);
  for (int H = 0; H < K; ++H) Dst[H] = Value;
  for (; K + 2 * PerVector <= Len; K += 2 * PerVector) {
    V::StoreI(Dst + K, Pattern);
    V::StoreI(Dst + K + PerVector, Pattern);
  }
  for (; K < Len; ++K) Dst[K] = Value;
}

void Set32Kernel(uint32_t Value, uint32_t* Dst, int Len) {
  FillKernel(Value, Dst, Len, V::Set1I(static_cast<int32_t>(Value)));
}

void Set64Kernel(uint64_t Value, uint64_t* Dst, int Len) {
  FillKernel(Value, Dst, Len, V::Set1I64(static_cast<int64_t>(Value)));
}

// e^x: x = n ln2 + r with |r| <= ln2/2, a degree-7 polynomial for e^r, then scaled by 2^n built in
// the exponent bits. Valid for -87 <= x <= 88 (2^n stays normal); other lanes, NaN included, go to
// the C library through ExpOutsideVectorRange.
F ExpInRange(F X) {
  const F Log2E = V::Set1(1.44269504088896341f);
  const F Ln2High = V::Set1(0.693359375f), Ln2Low = V::Set1(-2.12194440e-4f);
  const F One = V::Set1(1.0f), Half = V::Set1(0.5f);
  F Fx = V::Add(V::Mul(X, Log2E), Half);
  F Floor = V::ToFloat(V::ToIntTrunc(Fx));
  Floor = V::Sub(Floor, V::And(V::Greater(Floor, Fx), One));  // truncation to floor
  F R = V::Sub(V::Sub(X, V::Mul(Floor, Ln2High)), V::Mul(Floor, Ln2Low));
  F P = V::Set1(1.9875691500e-4f);
  P = V::Add(V::Mul(P, R), V::Set1(1.3981999507e-3f));
  P = V::Add(V::Mul(P, R), V::Set1(8.3334519073e-3f));
  P = V::Add(V::Mul(P, R), V::Set1(4.1665795894e-2f));
  P = V::Add(V::Mul(P, R), V::Set1(1.6666665459e-1f));
  P = V::Add(V::Mul(P, R), V::Set1(5.0000001201e-1f));
  P = V::Add(V::Add(V::Mul(V::Mul(P, R), R), R), One);
  const I Exponent = V::ShiftLeftI(V::AddI(V::ToIntTrunc(Floor), V::Set1I(127)), 23);
  return V::Mul(P, V::CastF(Exponent));
}

void ExpKernel(const float* Src, float* Dst, int Len) {
  const F Low = V::Set1(-87.0f), High = V::Set1(88.0f);
  MapFloat(Src, Dst, Len, [=](F X) {
    const F InRange = V::And(V::GreaterEqual(X, Low), V::LessEqual(X, High));
    const F Result = ExpInRange(V::Min(V::Max(X, Low), High));
    if (V::MoveMask(InRange) == V::AllLanes) return Result;
    const int InRangeBits = V::MoveMask(InRange);
    alignas(32) float In[V::Lanes], Out[V::Lanes];
    V::Store(In, X);
    V::Store(Out, Result);
    for (int K = 0; K < V::Lanes; ++K) {
      if (((InRangeBits >> K) & 1) == 0) Out[K] = ExpOutsideVectorRange(In[K]);
    }
    return V::Load(Out);
  });
}

// atan x: odd, so work on |x|; reduce to |t| <= tan(pi/8) with atan x = pi/2 + atan(-1/x) above
// tan(3pi/8) and pi/4 + atan((x-1)/(x+1)) above tan(pi/8); a degree-9 odd polynomial finishes.
// NaN propagates through the arithmetic; +-inf gives +-pi/2.
void AtanKernel(const float* Src, float* Dst, int Len) {
  const F SignBit = V::Set1(-0.0f);
  const F One = V::Set1(1.0f);
  const F Tan3Pi8 = V::Set1(2.414213562373095f), TanPi8 = V::Set1(0.4142135623730950f);
  const F HalfPi = V::Set1(1.5707963267948966f), QuarterPi = V::Set1(0.7853981633974483f);
  MapFloat(Src, Dst, Len, [=](F X) {
    const F Sign = V::And(X, SignBit);
    const F A = V::AndNot(SignBit, X);
    const F Big = V::Greater(A, Tan3Pi8);
    const F Mid = V::AndNot(Big, V::Greater(A, TanPi8));
    const F BigT = V::Xor(V::Div(One, A), SignBit);
    const F MidT = V::Div(V::Sub(A, One), V::Add(A, One));
    const F T = V::Select(Big, BigT, V::Select(Mid, MidT, A));
    const F Base = V::Or(V::And(Big, HalfPi), V::And(Mid, QuarterPi));
    const F Z = V::Mul(T, T);
    F P = V::Set1(8.05374449538e-2f);
    P = V::Sub(V::Mul(P, Z), V::Set1(1.38776856032e-1f));
    P = V::Add(V::Mul(P, Z), V::Set1(1.99777106478e-1f));
    P = V::Sub(V::Mul(P, Z), V::Set1(3.33329491539e-1f));
    const F Result = V::Add(Base, V::Add(V::Mul(V::Mul(P, Z), T), T));
    return V::Xor(Result, Sign);
  });
}

constexpr TIppsKernels KernelTable = {
    AddCKernel,          SubCRevKernel,      MulCKernel,         MulKernel,
    SubKernel,           SqrKernel,          SqrtKernel,         ExpKernel,
    AtanKernel,          ThresholdLTKernel,  ThresholdGTKernel,  ThresholdGT32sKernel,
    OrC32uKernel,        ConvertNearKernel,  ConvertTruncKernel, VectorSlopeKernel,
    Set32Kernel,         Set64Kernel,
};

}  // namespace
}  // namespace dovipp
