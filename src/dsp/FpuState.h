// The calling thread's floating-point control state: the x87 control word and the SSE MXCSR.
// Audio code called by a host wraps its work in a TFpuStateGuard, loads its own state with
// LoadProgramFpuState (or only turns on flushing with EnableFlushDenormals), and the guard gives
// the host back exactly the words it had. x86 only (i686 and x86-64).
//
// x87 control word: bits 0-5 exception masks, 8-9 precision (3 = 64-bit mantissa), 10-11 rounding.
// MXCSR: bits 7-12 exception masks, 13-14 rounding, 0x8000 flush-to-zero, 0x40 denormals-are-zero.
#pragma once

#include <xmmintrin.h>

#include <cstdint>

inline uint16_t ReadX87ControlWord() {
  uint16_t Word;
  __asm__ volatile("fnstcw %0" : "=m"(Word));
  return Word;
}
inline uint32_t ReadMxcsr() { return _mm_getcsr(); }
bool DenormalsAreZeroSupported();  // the processor's MXCSR_MASK has bit 6

namespace fpustate {
// MxcsrFlushToZero, plus MxcsrDenormalsAreZero when the processor has it; probed at load.
extern const uint32_t FlushBitsOfThisProcessor;
inline uint32_t FlushBits() { return FlushBitsOfThisProcessor; }
void RestoreX87ControlWord(uint16_t Word);  // clears pending x87 exceptions, then loads Word
void LoadX87ControlWord(uint16_t Word);     // loads Word as it is
}  // namespace fpustate

constexpr uint16_t X87ExceptionMasks = 0x003F;   // invalid, denormal, zero divide, overflow, underflow, precision
constexpr uint32_t MxcsrExceptionMasks = 0x1F80;  // the same six, bits 7-12

// Saves the calling thread's x87 control word and MXCSR, masks every floating-point exception for
// its own lifetime (a caller may run with traps enabled; our arithmetic must never raise one in
// its thread) and gives both words back exactly on destruction. Each word is loaded on entry only
// when the caller's differs from what we need. The x87 word, cheap to read and dear to write, is
// written back only when it changed; a restored x87 word first clears the pending exceptions, which
// would otherwise fire on the caller's next x87 instruction. The MXCSR is written back once,
// unconditionally: its sticky flags change with almost any SSE arithmetic, and reading it to
// compare costs more than the write. Inline: a render takes one per block.
class TFpuStateGuard {
 public:
  TFpuStateGuard() : SavedControlWord(ReadX87ControlWord()), SavedMxcsr(ReadMxcsr()), ActiveMxcsr(SavedMxcsr) {
    if ((SavedControlWord & X87ExceptionMasks) != X87ExceptionMasks)
      fpustate::LoadX87ControlWord(SavedControlWord | X87ExceptionMasks);
    LoadMxcsr(SavedMxcsr | MxcsrExceptionMasks);
  }
  ~TFpuStateGuard() {
    if (ReadX87ControlWord() != SavedControlWord) fpustate::RestoreX87ControlWord(SavedControlWord);
    _mm_setcsr(SavedMxcsr);
  }
  TFpuStateGuard(const TFpuStateGuard&) = delete;
  TFpuStateGuard& operator=(const TFpuStateGuard&) = delete;

  // EnableFlushDenormals from the word the guard loaded: no second read, and no write when the
  // caller's MXCSR already flushes.
  void EnableFlushDenormals() { LoadMxcsr(ActiveMxcsr | fpustate::FlushBits()); }

 private:
  void LoadMxcsr(uint32_t Word) {
    if (Word == ActiveMxcsr) return;
    _mm_setcsr(Word);
    ActiveMxcsr = Word;
  }

  uint16_t SavedControlWord;
  uint32_t SavedMxcsr;
  uint32_t ActiveMxcsr;
};

// The guard of a block of arithmetic that loads no control word itself (the render): every
// exception masked and denormals flushed for its lifetime, each word written on entry only where
// the caller's differs, and on exit only the words it wrote, back to exactly the caller's (the
// x87 one after clearing the pending exceptions). A caller that already masks and flushes pays
// two reads and no write; its sticky MXCSR flags then also show what the block raised, as they
// would after its own arithmetic. Reading MXCSR is the dear part: it waits for the SSE work in
// flight, which is why nothing here reads a word twice.
class TBlockFpuGuard {
 public:
  TBlockFpuGuard() : SavedMxcsr(ReadMxcsr()), SavedControlWord(ReadX87ControlWord()) {
    const uint32_t Needed = SavedMxcsr | MxcsrExceptionMasks | fpustate::FlushBits();
    MxcsrLoaded = Needed != SavedMxcsr;
    if (MxcsrLoaded) _mm_setcsr(Needed);
    X87Loaded = (SavedControlWord & X87ExceptionMasks) != X87ExceptionMasks;
    if (X87Loaded) fpustate::LoadX87ControlWord(SavedControlWord | X87ExceptionMasks);
  }
  ~TBlockFpuGuard() {
    if (MxcsrLoaded) _mm_setcsr(SavedMxcsr);
    if (X87Loaded) fpustate::RestoreX87ControlWord(SavedControlWord);
  }
  TBlockFpuGuard(const TBlockFpuGuard&) = delete;
  TBlockFpuGuard& operator=(const TBlockFpuGuard&) = delete;

 private:
  uint32_t SavedMxcsr;
  uint16_t SavedControlWord;
  bool MxcsrLoaded;
  bool X87Loaded;
};

void EnableFlushDenormals();  // sets MXCSR flush-to-zero (0x8000) and denormals-are-zero (0x40) when supported
void LoadProgramFpuState();   // x87 CW 0x033F after clearing pending exceptions; MXCSR 0x9F80 (+0x40 when DAZ supported)

constexpr uint16_t ProgramX87ControlWord = 0x033F;  // all exceptions masked, 64-bit precision, nearest
constexpr uint32_t ProgramMxcsr = 0x9F80;           // all exceptions masked, nearest, flush-to-zero
constexpr uint32_t MxcsrFlushToZero = 0x8000;
constexpr uint32_t MxcsrDenormalsAreZero = 0x0040;
