// x87 and SSE control words through inline assembly and the SSE intrinsics, the same on mingw
// i686 and on x86-64 with gcc or clang.
#include "FpuState.h"

#include <cpuid.h>
#include <xmmintrin.h>

#include <cstring>

namespace {

constexpr unsigned Leaf1EdxFXSR = 1u << 24;
constexpr uint32_t MxcsrMaskDefault = 0xFFBF;  // what a zero MXCSR_MASK field stands for

void WriteX87ControlWord(uint16_t Word) { __asm__ volatile("fldcw %0" : : "m"(Word)); }
void ClearX87Exceptions() { __asm__ volatile("fnclex"); }

// MXCSR_MASK lies at byte 28 of the FXSAVE image; 0 there means the processor's default mask.
uint32_t ReadMxcsrMask() {
  unsigned Eax, Ebx, Ecx, Edx;
  if (!__get_cpuid(1, &Eax, &Ebx, &Ecx, &Edx) || (Edx & Leaf1EdxFXSR) == 0) return MxcsrMaskDefault;
  alignas(16) unsigned char Image[512] = {};
  __asm__ volatile("fxsave %0" : "=m"(Image));
  uint32_t Mask;
  std::memcpy(&Mask, Image + 28, sizeof Mask);
  return Mask == 0 ? MxcsrMaskDefault : Mask;
}

// Probed while the library loads, so the render thread never runs a first-use initialisation.
const bool DazSupported = (ReadMxcsrMask() & MxcsrDenormalsAreZero) != 0;

}  // namespace

bool DenormalsAreZeroSupported() { return DazSupported; }

namespace fpustate {

const uint32_t FlushBitsOfThisProcessor = MxcsrFlushToZero | (DazSupported ? MxcsrDenormalsAreZero : 0);

void RestoreX87ControlWord(uint16_t Word) {
  // Pending x87 exceptions would fire on the next x87 instruction once their masks are restored.
  ClearX87Exceptions();
  WriteX87ControlWord(Word);
}

void LoadX87ControlWord(uint16_t Word) { WriteX87ControlWord(Word); }

}  // namespace fpustate

void EnableFlushDenormals() {
  const uint32_t Current = ReadMxcsr();
  const uint32_t Word = Current | fpustate::FlushBits();
  if (Word != Current) _mm_setcsr(Word);
}

void LoadProgramFpuState() {
  ClearX87Exceptions();
  WriteX87ControlWord(ProgramX87ControlWord);
  _mm_setcsr(ProgramMxcsr | (DenormalsAreZeroSupported() ? MxcsrDenormalsAreZero : 0));
}
