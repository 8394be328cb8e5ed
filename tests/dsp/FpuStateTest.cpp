// Tests of the floating-point state: the guard hands back both control words whatever was loaded
// in between, the program state really takes effect (extended precision, flush-to-zero, cleared
// pending exceptions), and flushing keeps the other MXCSR bits. Each test works inside a guard.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cstring>

#include "FpuState.h"

namespace {

constexpr uint16_t HostLikeControlWord = 0x027F;  // 53-bit precision, as Windows sets it
constexpr uint16_t RoundTowardZeroControlWord = 0x0F7F;
constexpr uint32_t MxcsrRoundDown = 0x2000;
constexpr uint32_t MxcsrDefault = 0x1F80;
constexpr uint32_t MxcsrFlags = 0x3F;  // sticky exception flags
constexpr uint16_t X87StatusExceptions = 0x3F;

void LoadX87ControlWord(uint16_t Word) { __asm__ volatile("fldcw %0" : : "m"(Word)); }

uint16_t ReadX87StatusWord() {
  uint16_t Word;
  __asm__ volatile("fnstsw %0" : "=m"(Word));
  return Word;
}

// Bit 6 of the x87 control word is reserved; processors read it back as 1 whatever was loaded.
uint16_t X87Controls() { return ReadX87ControlWord() & ~0x0040; }
constexpr uint16_t ProgramControls = ProgramX87ControlWord & ~0x0040;

uint32_t ExpectedDaz() { return DenormalsAreZeroSupported() ? MxcsrDenormalsAreZero : 0; }

TEST(FpuState, GuardRestoresBothWordsAndNests) {
  const uint16_t ControlWord = ReadX87ControlWord();
  const uint32_t Mxcsr = ReadMxcsr();
  {
    TFpuStateGuard Guard;
    LoadProgramFpuState();
    {
      TFpuStateGuard Inner;
      LoadX87ControlWord(RoundTowardZeroControlWord);
      _mm_setcsr(MxcsrDefault | MxcsrRoundDown);
      ASSERT_EQ(ReadX87ControlWord(), RoundTowardZeroControlWord);
      ASSERT_EQ(ReadMxcsr() & ~MxcsrFlags, MxcsrDefault | MxcsrRoundDown);
    }
    EXPECT_EQ(X87Controls(), ProgramControls) << "the inner guard restores the outer state";
    EXPECT_EQ(ReadMxcsr() & ~MxcsrFlags, ProgramMxcsr | ExpectedDaz());
  }
  EXPECT_EQ(ReadX87ControlWord(), ControlWord);
  EXPECT_EQ(ReadMxcsr(), Mxcsr);
}

TEST(FpuState, ProgramStateTakesEffect) {
  TFpuStateGuard Guard;
  LoadX87ControlWord(HostLikeControlWord);
  volatile long double Zero = 0;
  volatile long double Invalid = Zero / Zero;  // leaves the x87 invalid flag pending
  (void)Invalid;
  ASSERT_NE(ReadX87StatusWord() & X87StatusExceptions, 0);

  LoadProgramFpuState();
  EXPECT_EQ(X87Controls(), ProgramControls);
  EXPECT_EQ(ReadMxcsr() & ~MxcsrFlags, ProgramMxcsr | ExpectedDaz());
  EXPECT_EQ(ReadX87StatusWord() & X87StatusExceptions, 0) << "pending x87 exceptions are cleared";

  volatile long double One = 1, Tiny = 0x1p-60L;
  EXPECT_NE(One + Tiny, One) << "x87 sums keep a 64-bit mantissa";
  volatile float Small = 1e-30f, Smaller = 1e-10f;
  EXPECT_EQ(Small * Smaller, 0.0f) << "a denormal result is flushed to zero";
}

TEST(FpuState, FlushingKeepsTheOtherBits) {
  TFpuStateGuard Guard;
  _mm_setcsr(MxcsrDefault | MxcsrRoundDown);
  EnableFlushDenormals();
  EXPECT_EQ(ReadMxcsr() & ~MxcsrFlags, MxcsrDefault | MxcsrRoundDown | MxcsrFlushToZero | ExpectedDaz());
  if (DenormalsAreZeroSupported()) {
    const uint32_t SmallestDenormal = 1;
    volatile float Denormal;
    std::memcpy(const_cast<float*>(&Denormal), &SmallestDenormal, sizeof Denormal);
    volatile float Huge = 0x1p100f;
    EXPECT_EQ(Denormal * Huge, 0.0f) << "a denormal input counts as zero";
  }
}

}  // namespace
