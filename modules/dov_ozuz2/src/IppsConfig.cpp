// The configuration calls: the calling thread's MXCSR flush-to-zero (0x8000) and
// denormals-are-zero (0x40) bits, and the module's version record.
#include <xmmintrin.h>

#include "CpuFeatures.h"
#include "DovIppRoutines.h"

namespace dovipp {
namespace {

constexpr unsigned FlushToZeroBit = 0x8000;
constexpr unsigned DenormalsAreZeroBit = 0x0040;
constexpr unsigned UnderflowMaskBit = 0x0800;

// Published status for a processor feature that is absent.
constexpr IppStatus ippStsCpuNotSupportedErr = -9999;

IppLibraryVersion MakeVersion() {
  IppLibraryVersion Version{};
  Version.major = 1;
  Version.minor = 0;
  Version.majorBuild = 0;
  Version.build = 1;
  const char* Target = HasAVX2() ? "AV2" : "SE2";
  for (int K = 0; K < 4; ++K) Version.targetCpu[K] = Target[K];
  Version.Name = HasAVX2() ? "dov_ozuz2 avx2" : "dov_ozuz2 sse2";
  Version.Version = "1.0.0.1";
  Version.BuildDate = "2024";
  return Version;
}

}  // namespace

// value != 0 sets flush-to-zero; pUMask (optional) receives the underflow exception mask bit and
// the underflow exception is masked. value == 0 clears flush-to-zero and restores that mask bit.
IppStatus DOV_IPPAPI ippSetFlushToZero(int value, unsigned int* pUMask) {
  unsigned Mxcsr = _mm_getcsr();
  if (value != 0) {
    if (pUMask != nullptr) *pUMask = (Mxcsr & UnderflowMaskBit) != 0 ? 1u : 0u;
    Mxcsr |= FlushToZeroBit | UnderflowMaskBit;
  } else {
    Mxcsr &= ~FlushToZeroBit;
    if (pUMask != nullptr) Mxcsr = (*pUMask & 1u) ? (Mxcsr | UnderflowMaskBit) : (Mxcsr & ~UnderflowMaskBit);
  }
  _mm_setcsr(Mxcsr);
  return ippStsNoErr;
}

// Setting the bit on a processor without it would fault, so that case reports the absence.
IppStatus DOV_IPPAPI ippSetDenormAreZeros(int value) {
  if (!HasDenormalsAreZero()) return value != 0 ? ippStsCpuNotSupportedErr : ippStsNoErr;
  const unsigned Mxcsr = _mm_getcsr();
  _mm_setcsr(value != 0 ? (Mxcsr | DenormalsAreZeroBit) : (Mxcsr & ~DenormalsAreZeroBit));
  return ippStsNoErr;
}

const IppLibraryVersion* DOV_IPPAPI ippGetLibVersion() {
  static const IppLibraryVersion Version = MakeVersion();
  return &Version;
}

}  // namespace dovipp
