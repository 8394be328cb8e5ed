// Tests of the floating-point state: the guard hands back both control words whatever was loaded
// in between, the program state really takes effect (extended precision, flush-to-zero, cleared
// pending exceptions), and flushing keeps the other MXCSR bits. Each test works inside a guard.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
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

// A caller that runs with every exception unmasked: inside the guard all are masked, so overflow,
// invalid and zero divide give their default results in both units instead of trapping, and the
// caller gets exactly its words back with no x87 exception left pending to fire on its next x87
// instruction. The caller's words are loaded by hand here, under an outer guard that protects the
// test program; only non-trapping instructions run while they are live.
TEST(FpuState, GuardMasksEveryExceptionForItsLifetime) {
  constexpr uint16_t TrappingControlWord = 0x1332;  // invalid, zero divide and overflow unmasked
  constexpr uint32_t TrappingMxcsr = 0x0000;        // all six unmasked, nearest
  TFpuStateGuard Outer;
  uint16_t InsideControlWord = 0, AfterControlWord = 0, AfterStatus = 0;
  uint32_t InsideMxcsr = 0, AfterMxcsr = 0;
  volatile float Big = 3e38f, Zero = 0.0f;
  volatile long double BigX = 1e4000L;
  volatile float Overflow = 0, Invalid = 0, Quotient = 0;
  volatile long double OverflowX = 0;
  LoadX87ControlWord(TrappingControlWord);
  _mm_setcsr(TrappingMxcsr);
  {
    TFpuStateGuard Guard;
    InsideControlWord = ReadX87ControlWord();
    InsideMxcsr = ReadMxcsr();
    Overflow = Big * Big;
    Invalid = Zero / Zero;
    Quotient = Big / Zero;
    OverflowX = BigX * BigX;
  }
  AfterControlWord = ReadX87ControlWord();
  AfterMxcsr = ReadMxcsr();
  AfterStatus = ReadX87StatusWord();
  LoadProgramFpuState();  // back to masked words before anything else runs

  EXPECT_EQ(InsideControlWord & X87ExceptionMasks, X87ExceptionMasks);
  EXPECT_EQ(InsideMxcsr & MxcsrExceptionMasks, MxcsrExceptionMasks);
  EXPECT_EQ(AfterControlWord & ~0x0040, TrappingControlWord);  // bit 6 reads back as 1
  EXPECT_EQ(AfterMxcsr, TrappingMxcsr) << "the caller's MXCSR, without the flags our arithmetic raised";
  EXPECT_EQ(AfterStatus & X87StatusExceptions, 0) << "an x87 exception is left pending for the caller";
  EXPECT_TRUE(std::isinf(Overflow));
  EXPECT_TRUE(std::isnan(Invalid));
  EXPECT_TRUE(std::isinf(Quotient));
  EXPECT_TRUE(std::isinf(OverflowX));
}

// The block guard of the render, for callers with trapping, plain and already flushing words:
// inside, everything is masked and denormals flush; afterwards the caller has exactly its words
// back (a caller that already flushed keeps its control bits, its flags may show ours), and no
// x87 exception is left pending. Under an outer guard that protects the test program.
TEST(FpuState, BlockGuardMasksFlushesAndHandsBackTheCallersWords) {
  const struct {
    const char* Name;
    uint16_t ControlWord;
    uint32_t Mxcsr;
  } Callers[] = {
      {"traps enabled", 0x1332, 0x0000},
      {"host defaults", HostLikeControlWord, MxcsrDefault},
      {"rounding down", RoundTowardZeroControlWord, MxcsrDefault | MxcsrRoundDown},
      {"already flushing", HostLikeControlWord, MxcsrDefault | MxcsrFlushToZero | ExpectedDaz()},
  };
  for (const auto& Caller : Callers) {
    SCOPED_TRACE(Caller.Name);
    TFpuStateGuard Outer;
    uint16_t InsideControlWord = 0, AfterControlWord = 0, AfterStatus = 0;
    uint32_t InsideMxcsr = 0, AfterMxcsr = 0;
    volatile float Big = 3e38f, Zero = 0.0f, Small = 1e-30f, Smaller = 1e-10f;
    volatile float Overflow = 0, Invalid = 0, Flushed = 1;
    volatile long double BigX = 1e4000L, OverflowX = 0;
    LoadX87ControlWord(Caller.ControlWord);
    _mm_setcsr(Caller.Mxcsr);
    {
      TBlockFpuGuard Guard;
      InsideControlWord = ReadX87ControlWord();
      InsideMxcsr = ReadMxcsr();
      Overflow = Big * Big;
      Invalid = Zero / Zero;
      Flushed = Small * Smaller;
      OverflowX = BigX * BigX;
    }
    AfterControlWord = ReadX87ControlWord();
    AfterMxcsr = ReadMxcsr();
    AfterStatus = ReadX87StatusWord();
    LoadProgramFpuState();

    EXPECT_EQ(InsideControlWord & X87ExceptionMasks, X87ExceptionMasks);
    EXPECT_EQ(InsideMxcsr & ~MxcsrFlags, Caller.Mxcsr | MxcsrExceptionMasks | MxcsrFlushToZero | ExpectedDaz());
    EXPECT_EQ(AfterControlWord & ~0x0040, Caller.ControlWord & ~0x0040);
    const bool AlreadyFlushing = (Caller.Mxcsr & MxcsrFlushToZero) != 0;
    EXPECT_EQ(AlreadyFlushing ? AfterMxcsr & ~MxcsrFlags : AfterMxcsr, Caller.Mxcsr);
    if ((Caller.ControlWord & X87ExceptionMasks) != X87ExceptionMasks) {
      EXPECT_EQ(AfterStatus & X87StatusExceptions, 0) << "an x87 exception is left pending for a trapping caller";
    }
    EXPECT_GE(Overflow, Big) << "the default result (infinity, or the largest float when rounding down)";
    EXPECT_TRUE(std::isnan(Invalid));
    EXPECT_EQ(Flushed, 0.0f);
    EXPECT_GE(OverflowX, BigX);
  }
}

// A caller whose words already mask everything pays no control-word write for the masking.
TEST(FpuState, GuardLeavesMaskedWordsAlone) {
  TFpuStateGuard Outer;
  LoadX87ControlWord(HostLikeControlWord);
  _mm_setcsr(MxcsrDefault | MxcsrRoundDown);
  {
    TFpuStateGuard Guard;
    EXPECT_EQ(X87Controls(), HostLikeControlWord & ~0x0040);
    EXPECT_EQ(ReadMxcsr() & ~MxcsrFlags, MxcsrDefault | MxcsrRoundDown);
    Guard.EnableFlushDenormals();
    EXPECT_EQ(ReadMxcsr() & ~MxcsrFlags, MxcsrDefault | MxcsrRoundDown | MxcsrFlushToZero | ExpectedDaz());
  }
  EXPECT_EQ(ReadMxcsr() & ~MxcsrFlags, MxcsrDefault | MxcsrRoundDown);
}

}  // namespace
