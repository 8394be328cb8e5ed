// CPUID/XGETBV probes behind the dispatch queries. The answers are computed once per process.
#include "CpuFeatures.h"

#include <atomic>
#include <cpuid.h>
#include <cstdint>
#include <cstring>

namespace dovipp {
namespace {

struct TCpuidRegs {
  unsigned Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;
};

// The highest basic leaf is checked first because some processors answer a request above it with
// another leaf's data, which would read as false feature bits. On false, Regs is left as it was.
bool ReadCpuid(unsigned Leaf, unsigned SubLeaf, TCpuidRegs& Regs) {
  if (static_cast<unsigned>(__get_cpuid_max(0, nullptr)) < Leaf) return false;
  __cpuid_count(Leaf, SubLeaf, Regs.Eax, Regs.Ebx, Regs.Ecx, Regs.Edx);
  return true;
}

// XGETBV raises an invalid-opcode fault unless the operating system has set OSXSAVE, so callers
// must have tested that bit first.
uint64_t ReadXcr0() {
  uint32_t Low = 0, High = 0;
  // xgetbv with ECX = 0, spelled as bytes so no target attribute is needed.
  __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(Low), "=d"(High) : "c"(0));
  return (uint64_t(High) << 32) | Low;
}

bool ProbeAVX2() {
  TCpuidRegs Leaf1, Leaf7;
  if (!ReadCpuid(1, 0, Leaf1)) return false;
  const bool HasOsxsave = (Leaf1.Ecx & (1u << 27)) != 0;
  const bool HasAvx = (Leaf1.Ecx & (1u << 28)) != 0;
  if (!HasOsxsave || !HasAvx) return false;
  // Bits 1 (XMM) and 2 (YMM) must both be set: a masked value of 0x2 means the upper halves are
  // not preserved across task switches.
  const uint64_t XmmAndYmmState = 0x6;
  if ((ReadXcr0() & XmmAndYmmState) != XmmAndYmmState) return false;
  if (!ReadCpuid(7, 0, Leaf7)) return false;
  return (Leaf7.Ebx & (1u << 5)) != 0;
}

bool ProbeAVX512BW() {
  // This goes first because it also establishes that XGETBV may run.
  if (!ProbeAVX2()) return false;
  // 0x6 plus bits 5 to 7: opmask registers, upper halves of ZMM0-15, and ZMM16-31.
  const uint64_t XmmYmmOpmaskZmmState = 0xE6;
  if ((ReadXcr0() & XmmYmmOpmaskZmmState) != XmmYmmOpmaskZmmState) return false;
  TCpuidRegs Leaf7;
  if (!ReadCpuid(7, 0, Leaf7)) return false;
  const unsigned FoundationAndByteWord = (1u << 16) | (1u << 30);
  return (Leaf7.Ebx & FoundationAndByteWord) == FoundationAndByteWord;
}

bool ProbeSSE2() {
  TCpuidRegs Leaf1;
  return ReadCpuid(1, 0, Leaf1) && (Leaf1.Edx & (1u << 26)) != 0;
}

bool ProbeDenormalsAreZero() {
  if (!ProbeSSE2()) return false;
  // FXSAVE writes 512 bytes and faults on an operand that is not 16-byte aligned.
  alignas(16) unsigned char Area[512];
  std::memset(Area, 0, sizeof Area);
  __asm__ volatile("fxsave %0" : "=m"(Area));
  uint32_t MxcsrMask = 0;
  std::memcpy(&MxcsrMask, Area + 28, sizeof MxcsrMask);
  // A stored mask of zero stands for the default 0xFFBF, where bit 6 is clear too, so zero needs
  // no case of its own.
  return (MxcsrMask & 0x40u) != 0;
}

std::atomic<bool> ForcedBaseline{false};
std::atomic<bool> LimitedToAvx2{false};

}  // namespace

bool HasAVX2() {
  // Only the probe is cached; the override is read on each call, so clearing it brings the real
  // answer back.
  static const bool Supported = ProbeAVX2();
  return Supported && !ForcedBaseline.load(std::memory_order_relaxed);
}

bool HasAVX512BW() {
  static const bool Supported = ProbeAVX512BW();
  return Supported && !ForcedBaseline.load(std::memory_order_relaxed) && !LimitedToAvx2.load(std::memory_order_relaxed);
}

bool HasSSE2() {
  static const bool Supported = ProbeSSE2();
  return Supported;
}

bool HasDenormalsAreZero() {
  static const bool Supported = ProbeDenormalsAreZero();
  return Supported;
}

void ForceBaselineForTests(bool Force) { ForcedBaseline.store(Force, std::memory_order_relaxed); }

void LimitToAvx2ForTests(bool Limit) { LimitedToAvx2.store(Limit, std::memory_order_relaxed); }

}  // namespace dovipp
