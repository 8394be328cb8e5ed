// Processor identification for the routine selection: SSE and SSE2 from CPUID leaf 1, AVX from
// leaf 1 together with the system's consent (OSXSAVE and XCR0 saving the XMM and YMM state),
// AVX-512 F from leaf 7 with XCR0 also saving the opmask and ZMM state, and
// 3DNow! from the extended leaf 0x80000001, which is reported but never selected.
#include <cpuid.h>

#include "SoundProcs.h"

namespace {

constexpr unsigned Leaf1EdxSSE = 1u << 25;
constexpr unsigned Leaf1EdxSSE2 = 1u << 26;
constexpr unsigned Leaf1EcxOSXSAVE = 1u << 27;
constexpr unsigned Leaf1EcxAVX = 1u << 28;
constexpr unsigned ExtEdx3DNow = 1u << 31;
constexpr uint64_t Xcr0XmmYmm = 0x6;  // bit 1 XMM state, bit 2 YMM upper halves
constexpr uint64_t Xcr0Zmm = 0xE0;    // bits 5-7: opmask registers, ZMM upper halves, ZMM 16-31
constexpr unsigned Leaf7EbxAVX512F = 1u << 16;

// XGETBV with ECX 0; only valid when OSXSAVE is set. Spelled as bytes so no "xsave" target is needed.
uint64_t ReadXcr0() {
  uint32_t Low, High;
  __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(Low), "=d"(High) : "c"(0));
  return (uint64_t(High) << 32) | Low;
}

}  // namespace

TCpuFeatures DetectCpuFeatures() {
  TCpuFeatures Features;
  unsigned Eax, Ebx, Ecx, Edx;
  if (__get_cpuid(1, &Eax, &Ebx, &Ecx, &Edx)) {
    Features.SSE = (Edx & Leaf1EdxSSE) != 0;
    Features.SSE2 = (Edx & Leaf1EdxSSE2) != 0;
    const bool OsSavesYmm = (Ecx & Leaf1EcxOSXSAVE) != 0 && (ReadXcr0() & Xcr0XmmYmm) == Xcr0XmmYmm;
    Features.AVX = (Ecx & Leaf1EcxAVX) != 0 && OsSavesYmm;
    const bool OsSavesZmm = OsSavesYmm && (ReadXcr0() & Xcr0Zmm) == Xcr0Zmm;
    if (OsSavesZmm && __get_cpuid_count(7, 0, &Eax, &Ebx, &Ecx, &Edx))
      Features.AVX512 = (Ebx & Leaf7EbxAVX512F) != 0;
  }
  if (__get_cpuid(0x80000001u, &Eax, &Ebx, &Ecx, &Edx)) Features.Has3DNow = (Edx & ExtEdx3DNow) != 0;
  return Features;
}
