// The calling thread's floating-point control state: the x87 control word and the SSE MXCSR.
// Audio code called by a host wraps its work in a TFpuStateGuard, loads its own state with
// LoadProgramFpuState (or only turns on flushing with EnableFlushDenormals), and the guard gives
// the host back exactly the words it had. x86 only (i686 and x86-64).
//
// x87 control word: bits 0-5 exception masks, 8-9 precision (3 = 64-bit mantissa), 10-11 rounding.
// MXCSR: bits 7-12 exception masks, 13-14 rounding, 0x8000 flush-to-zero, 0x40 denormals-are-zero.
#pragma once

#include <cstdint>

// Saves the calling thread's x87 control word and MXCSR, restores both on destruction.
class TFpuStateGuard {
 public:
  TFpuStateGuard();
  ~TFpuStateGuard();
  TFpuStateGuard(const TFpuStateGuard&) = delete;
  TFpuStateGuard& operator=(const TFpuStateGuard&) = delete;

 private:
  uint16_t SavedControlWord;
  uint32_t SavedMxcsr;
};

void EnableFlushDenormals();  // sets MXCSR flush-to-zero (0x8000) and denormals-are-zero (0x40) when supported
void LoadProgramFpuState();   // x87 CW 0x033F after clearing pending exceptions; MXCSR 0x9F80 (+0x40 when DAZ supported)
uint16_t ReadX87ControlWord();
uint32_t ReadMxcsr();
bool DenormalsAreZeroSupported();  // the processor's MXCSR_MASK has bit 6

constexpr uint16_t ProgramX87ControlWord = 0x033F;  // all exceptions masked, 64-bit precision, nearest
constexpr uint32_t ProgramMxcsr = 0x9F80;           // all exceptions masked, nearest, flush-to-zero
constexpr uint32_t MxcsrFlushToZero = 0x8000;
constexpr uint32_t MxcsrDenormalsAreZero = 0x0040;
