// The 28 ipps routines: argument checks in the published order (null pointers, then sizes,
// then modes), then the kernel table for this processor. Copies, moves and zero fills go to
// the C library, which already runs at memory speed; large fills use the string store as it does.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "CpuFeatures.h"
#include "DovIppRoutines.h"
#include "IppsKernels.h"

namespace dovipp {

// Published status for an unknown rounding mode; the shared types header lists only the codes
// the toolkit inspects.
constexpr IppStatus ippStsRoundModeNotSupportedErr = -213;

// The table is picked anew on each call, so ForceBaselineForTests takes effect from the next
// routine call on. Processors with AVX-512 get the AVX2 table here.
const TIppsKernels& ActiveKernels() { return HasAVX2() ? Avx2Kernels : Sse2Kernels; }

// One scalar value through the float overload of std::exp, so large inputs overflow to infinity.
// It stands outside the unnamed namespace and so can be linked from other source files.
float ExpOutsideVectorRange(float X) { return std::exp(X); }

namespace {

// The fold stops at the first null pointer and compares addresses only, without reading through
// them.
template <class... P>
bool AnyNull(const P*... Pointers) {
  return ((Pointers == nullptr) || ...);
}

// With a null pointer and a length of 0 the result is ippStsNullPtrErr, since pointers are tested
// first. A length of zero is an error rather than an empty success, so code behind a passed check
// can rely on at least one element.
template <class... P>
IppStatus CheckVector(int Len, const P*... Pointers) {
  if (AnyNull(Pointers...)) return ippStsNullPtrErr;
  if (Len <= 0) return ippStsSizeErr;
  return ippStsNoErr;
}

// Scales beyond +-200 give the same integers as +-200 for every float input (all saturate or
// all round to zero), and 2^+-200 stays exact in double.
double ScaleFactorToMultiplier(int ScaleFactor) {
  // Clamping comes before the negation, which would overflow for INT_MIN. A factor of 3 gives 2^-3
  // = 0.125, so an input of 20 scales to 2.5; a factor of -3 multiplies by 8.
  const int Clamped = ScaleFactor < -200 ? -200 : (ScaleFactor > 200 ? 200 : ScaleFactor);
  return std::ldexp(1.0, -Clamped);
}

// The tests must precede the cast, because converting NaN or an out-of-range double to an integer
// is undefined in C++. Both limits are exact in double, and the infinities are caught by the same
// comparisons.
Ipp32s SaturateToInt32(double Value) {
  if (std::isnan(Value)) return 0;
  if (Value >= 2147483647.0) return INT32_MAX;
  if (Value <= -2147483648.0) return INT32_MIN;
  return static_cast<Ipp32s>(Value);
}

// Half away from zero, computed in double, where x.5 is exact for every scaled float.
void ConvertFinancial(const Ipp32f* Src, Ipp32s* Dst, int Len, double Scale) {
  for (int K = 0; K < Len; ++K) {
    const double Y = double(Src[K]) * Scale;
    // Adding a half with the sign of Y and then cutting the fraction rounds symmetrically: 2.5
    // becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3, 2.4 becomes 2.9 and gives 2. NaN
    // passes through to become 0 in SaturateToInt32.
    Dst[K] = SaturateToInt32(std::isnan(Y) ? Y : std::trunc(Y + std::copysign(0.5, Y)));
  }
}

// Scales outside the normal float range: the product is formed in double, same rounding rules.
void ConvertWideScale(const Ipp32f* Src, Ipp32s* Dst, int Len, double Scale, IppRoundMode Mode) {
  for (int K = 0; K < Len; ++K) {
    const double Y = double(Src[K]) * Scale;
    // nearbyint follows the rounding mode in force; under the default one ties go to even, so 2.5
    // gives 2 and 3.5 gives 4, where ConvertFinancial gives 3 and 4.
    Dst[K] = SaturateToInt32(Mode == ippRndZero ? std::trunc(Y) : std::nearbyint(Y));
  }
}

// The published contract forbids overlap; an overlapping call still gets a correct move.
void CopyBytes(void* Dst, const void* Src, size_t Bytes) {
  // The addresses are compared as integers because ordering pointers into unrelated arrays is
  // unspecified. Ranges that only touch count as separate: 16 bytes from 100 to 116 still take
  // memcpy.
  const auto D = reinterpret_cast<uintptr_t>(Dst), S = reinterpret_cast<uintptr_t>(Src);
  if (D + Bytes <= S || S + Bytes <= D) {
    std::memcpy(Dst, Src, Bytes);
  } else {
    std::memmove(Dst, Src, Bytes);
  }
}

// Fills beyond the second-level cache go to the processor's string store, as the C library's
// memset does: it writes whole lines without reading them first, where vector stores fetch every
// line before writing it. Below that the vector loops are faster.
constexpr size_t kStringFillBytes = size_t(1) << 20;

// A false return means nothing was written, and the caller must then fill the buffer itself.
bool StringFill32(uint32_t Value, uint32_t* Dst, size_t Count) {
#if defined(__i386__) || defined(__x86_64__)
  // The instruction advances the destination and counts down to zero, so both are read-write
  // operands. The memory clobber keeps the compiler from assuming the buffer's old contents. It
  // fills upwards, relying on the direction flag being clear, as the calling conventions require.
  asm volatile("rep stosl" : "+D"(Dst), "+c"(Count) : "a"(Value) : "memory");
  return true;
#else
  return false;
#endif
}

bool StringFill64(uint64_t Value, uint64_t* Dst, size_t Count) {
#if defined(__x86_64__)
  asm volatile("rep stosq" : "+D"(Dst), "+c"(Count) : "a"(Value) : "memory");
  return true;
#else
  // A 32-bit build stores 32-bit words: only a value of two equal halves fills that way.
  if (uint32_t(Value) != uint32_t(Value >> 32)) return false;
  // A value of 0x0000000500000005 becomes twice as many words of 5, and -1 works the same way; the
  // value 1 has unequal halves and has already been turned away.
  return StringFill32(uint32_t(Value), reinterpret_cast<uint32_t*>(Dst), Count * 2);
#endif
}

}  // namespace

IppStatus DOV_IPPAPI ippsExp_32f_A11(const Ipp32f* pSrc, Ipp32f* pDst, int len) {
  const IppStatus Status = CheckVector(len, pSrc, pDst);
  // The kernel runs only after the checks pass, so a rejected call leaves the destination
  // untouched. The other routines below keep to this as well.
  if (Status == ippStsNoErr) ActiveKernels().Exp(pSrc, pDst, len);
  return Status;
}

IppStatus DOV_IPPAPI ippsSqrt_32f_A11(const Ipp32f* pSrc, Ipp32f* pDst, int len) {
  const IppStatus Status = CheckVector(len, pSrc, pDst);
  if (Status == ippStsNoErr) ActiveKernels().Sqrt(pSrc, pDst, len);
  return Status;
}

IppStatus DOV_IPPAPI ippsSqrt_32f_A21(const Ipp32f* pSrc, Ipp32f* pDst, int len) {
  const IppStatus Status = CheckVector(len, pSrc, pDst);
  // Uses the same kernel as ippsSqrt_32f_A11, so the two entry points give identical results.
  if (Status == ippStsNoErr) ActiveKernels().Sqrt(pSrc, pDst, len);
  return Status;
}

IppStatus DOV_IPPAPI ippsAtan_32f_A11(const Ipp32f* pSrc, Ipp32f* pDst, int len) {
  const IppStatus Status = CheckVector(len, pSrc, pDst);
  if (Status == ippStsNoErr) ActiveKernels().Atan(pSrc, pDst, len);
  return Status;
}

IppStatus DOV_IPPAPI ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len) {
  const IppStatus Status = CheckVector(len, pSrc, pDst);
  if (Status == ippStsNoErr) CopyBytes(pDst, pSrc, size_t(len) * sizeof(Ipp32f));
  return Status;
}

IppStatus DOV_IPPAPI ippsCopy_32s(const Ipp32s* pSrc, Ipp32s* pDst, int len) {
  const IppStatus Status = CheckVector(len, pSrc, pDst);
  if (Status == ippStsNoErr) CopyBytes(pDst, pSrc, size_t(len) * sizeof(Ipp32s));
  return Status;
}

IppStatus DOV_IPPAPI ippsMove_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len) {
  const IppStatus Status = CheckVector(len, pSrc, pDst);
  // Overlap is allowed here, so memmove is used without the range test in CopyBytes.
  if (Status == ippStsNoErr) std::memmove(pDst, pSrc, size_t(len));
  return Status;
}

IppStatus DOV_IPPAPI ippsZero_8u(Ipp8u* pDst, int len) {
  const IppStatus Status = CheckVector(len, pDst);
  if (Status == ippStsNoErr) std::memset(pDst, 0, size_t(len));
  return Status;
}

IppStatus DOV_IPPAPI ippsSet_32s(Ipp32s val, Ipp32s* pDst, int len) {
  const IppStatus Status = CheckVector(len, pDst);
  if (Status == ippStsNoErr) {
    // The unsigned conversion keeps the bit pattern, so -1 fills with 0xFFFFFFFF.
    const auto Value = static_cast<uint32_t>(val);
    auto* Dst = reinterpret_cast<uint32_t*>(pDst);
    // The length is widened before multiplying so the byte count cannot overflow int. 262144
    // elements make exactly 1 MiB and try the string store; 262143 go straight to the kernel. The
    // kernel also takes over when the string store declines.
    if (size_t(len) * 4 < kStringFillBytes || !StringFill32(Value, Dst, size_t(len)))
      ActiveKernels().Set32(Value, Dst, len);
  }
  return Status;
}

IppStatus DOV_IPPAPI ippsSet_64s(Ipp64s val, Ipp64s* pDst, int len) {
  const IppStatus Status = CheckVector(len, pDst);
  if (Status == ippStsNoErr) {
    const auto Value = static_cast<uint64_t>(val);
    auto* Dst = reinterpret_cast<uint64_t*>(pDst);
    // The threshold is reached at 131072 elements. On a 32-bit build a large fill may still come
    // back to the kernel, because StringFill64 refuses values with unequal halves.
    if (size_t(len) * 8 < kStringFillBytes || !StringFill64(Value, Dst, size_t(len)))
      ActiveKernels().Set64(Value, Dst, len);
  }
  return Status;
}

IppStatus DOV_IPPAPI ippsConvert_32f32s_Sfs(const Ipp32f* pSrc, Ipp32s* pDst, int len,
                                            IppRoundMode rndMode, int scaleFactor) {
  IppStatus Status = CheckVector(len, pSrc, pDst);
  if (Status != ippStsNoErr) return Status;
  // The mode is judged last, so an unknown mode with a length of 0 reports the size error. After
  // this test the final else can only mean ippRndZero.
  if (rndMode != ippRndZero && rndMode != ippRndNear && rndMode != ippRndFinancial) {
    return ippStsRoundModeNotSupportedErr;
  }
  const double Scale = ScaleFactorToMultiplier(scaleFactor);
  if (rndMode == ippRndFinancial) {
    // Financial rounding takes this scalar path for any scale factor, so the width limit below
    // does not concern it.
    ConvertFinancial(pSrc, pDst, len, Scale);
  } else if (scaleFactor < -126 || scaleFactor > 126) {
    // A factor of 127 would need 2^-127, which is below the smallest normal float 2^-126 and could
    // be flushed to zero; -127 is sent here by the same symmetric limit.
    ConvertWideScale(pSrc, pDst, len, Scale, rndMode);
  } else if (rndMode == ippRndNear) {
    // Within +-126 the multiplier is a power of two in the normal float range, so narrowing it to
    // float loses nothing.
    ActiveKernels().ConvertNear(pSrc, pDst, len, float(Scale));
  } else {
    ActiveKernels().ConvertTrunc(pSrc, pDst, len, float(Scale));
  }
  return ippStsNoErr;
}

IppStatus DOV_IPPAPI ippsAddC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len) {
  const IppStatus Status = CheckVector(len, pSrc, pDst);
  if (Status == ippStsNoErr) ActiveKernels().AddC(pSrc, val, pDst, len);
  return Status;
}

IppStatus DOV_IPPAPI ippsSub_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len) {
  const IppStatus Status = CheckVector(len, pSrc, pSrcDst);
  // The destination is the first operand and pSrc the second. Order matters, as subtraction does
  // not commute: swapping them would flip the signs of the results.
  if (Status == ippStsNoErr) ActiveKernels().Sub(pSrcDst, pSrc, pSrcDst, len);
  return Status;
}

IppStatus DOV_IPPAPI ippsSubCRev_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len) {
  const IppStatus Status = CheckVector(len, pSrc, pDst);
  if (Status == ippStsNoErr) ActiveKernels().SubCRev(pSrc, val, pDst, len);
  return Status;
}

IppStatus DOV_IPPAPI ippsMul_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len) {
  const IppStatus Status = CheckVector(len, pSrc1, pSrc2, pDst);
  if (Status == ippStsNoErr) ActiveKernels().Mul(pSrc1, pSrc2, pDst, len);
  return Status;
}

IppStatus DOV_IPPAPI ippsMul_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len) {
  const IppStatus Status = CheckVector(len, pSrc, pSrcDst);
  // The second factor and the output are the same array, so the Mul kernel has to tolerate a
  // destination that coincides with an input.
  if (Status == ippStsNoErr) ActiveKernels().Mul(pSrc, pSrcDst, pSrcDst, len);
  return Status;
}

IppStatus DOV_IPPAPI ippsMulC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len) {
  const IppStatus Status = CheckVector(len, pSrc, pDst);
  if (Status == ippStsNoErr) ActiveKernels().MulC(pSrc, val, pDst, len);
  return Status;
}

IppStatus DOV_IPPAPI ippsAddC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) {
  const IppStatus Status = CheckVector(len, pSrcDst);
  // In-place and two-buffer forms share one kernel, so a change to AddC affects both; the source
  // and destination are simply the same pointer here.
  if (Status == ippStsNoErr) ActiveKernels().AddC(pSrcDst, val, pSrcDst, len);
  return Status;
}

IppStatus DOV_IPPAPI ippsMulC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) {
  const IppStatus Status = CheckVector(len, pSrcDst);
  if (Status == ippStsNoErr) ActiveKernels().MulC(pSrcDst, val, pSrcDst, len);
  return Status;
}

IppStatus DOV_IPPAPI ippsSqr_32f_I(Ipp32f* pSrcDst, int len) {
  const IppStatus Status = CheckVector(len, pSrcDst);
  if (Status == ippStsNoErr) ActiveKernels().Sqr(pSrcDst, pSrcDst, len);
  return Status;
}

IppStatus DOV_IPPAPI ippsSqr_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len) {
  const IppStatus Status = CheckVector(len, pSrc, pDst);
  if (Status == ippStsNoErr) ActiveKernels().Sqr(pSrc, pDst, len);
  return Status;
}

IppStatus DOV_IPPAPI ippsSubCRev_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) {
  const IppStatus Status = CheckVector(len, pSrcDst);
  if (Status == ippStsNoErr) ActiveKernels().SubCRev(pSrcDst, val, pSrcDst, len);
  return Status;
}

IppStatus DOV_IPPAPI ippsVectorSlope_32f(Ipp32f* pDst, int len, Ipp64f offset, Ipp64f slope) {
  const IppStatus Status = CheckVector(len, pDst);
  // Offset and slope are handed on as doubles, without narrowing to the float type of the output.
  if (Status == ippStsNoErr) ActiveKernels().VectorSlope(pDst, len, offset, slope);
  return Status;
}

IppStatus DOV_IPPAPI ippsThreshold_LT_32f_I(Ipp32f* pSrcDst, int len, Ipp32f level) {
  const IppStatus Status = CheckVector(len, pSrcDst);
  // The kernel takes source, destination, length and then level. The level is not checked, so a
  // NaN reaches the kernel as it is.
  if (Status == ippStsNoErr) ActiveKernels().ThresholdLT(pSrcDst, pSrcDst, len, level);
  return Status;
}

IppStatus DOV_IPPAPI ippsThreshold_GT_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, Ipp32f level) {
  const IppStatus Status = CheckVector(len, pSrc, pDst);
  if (Status == ippStsNoErr) ActiveKernels().ThresholdGT(pSrc, pDst, len, level);
  return Status;
}

IppStatus DOV_IPPAPI ippsThreshold_GT_32f_I(Ipp32f* pSrcDst, int len, Ipp32f level) {
  const IppStatus Status = CheckVector(len, pSrcDst);
  if (Status == ippStsNoErr) ActiveKernels().ThresholdGT(pSrcDst, pSrcDst, len, level);
  return Status;
}

IppStatus DOV_IPPAPI ippsThreshold_GT_32s_I(Ipp32s* pSrcDst, int len, Ipp32s level) {
  const IppStatus Status = CheckVector(len, pSrcDst);
  // Integers need their own kernel: passing them through float would lose low bits above 2^24,
  // turning 16777217 into 16777216.
  if (Status == ippStsNoErr) ActiveKernels().ThresholdGT32s(pSrcDst, pSrcDst, len, level);
  return Status;
}

IppStatus DOV_IPPAPI ippsOrC_32u_I(Ipp32u val, Ipp32u* pSrcDst, int len) {
  const IppStatus Status = CheckVector(len, pSrcDst);
  // The constant goes last in this kernel call, while AddC and MulC take it right after the
  // source.
  if (Status == ippStsNoErr) ActiveKernels().OrC32u(pSrcDst, pSrcDst, len, val);
  return Status;
}

}  // namespace dovipp
