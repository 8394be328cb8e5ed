// The configuration calls change only the calling thread's MXCSR bits they name; the processor
// queries agree with the test override.
#include <xmmintrin.h>

#include "IppsTestSupport.h"

namespace {

constexpr unsigned FlushToZero = 0x8000, DenormalsAreZero = 0x40, UnderflowMask = 0x800;

// The MXCSR control bits; the low six are sticky exception flags that arithmetic sets.
unsigned ControlBits() { return _mm_getcsr() & ~0x3Fu; }

// Puts the thread's MXCSR back however a test leaves it.
class IppsConfig : public testing::Test {
 protected:
  void SetUp() override {
    Saved = _mm_getcsr() & ~0x3Fu;
    _mm_setcsr(Saved);
  }
  void TearDown() override { _mm_setcsr(Saved); }
  unsigned Saved = 0;
};

TEST_F(IppsConfig, FlushToZeroSetsAndClearsOnlyItsBits) {
  _mm_setcsr(Saved & ~(FlushToZero | UnderflowMask));
  unsigned Mask = 99;
  ASSERT_EQ(ippStsNoErr, dovipp::ippSetFlushToZero(1, &Mask));
  EXPECT_EQ(0u, Mask);  // the underflow exception was unmasked before
  EXPECT_EQ((Saved & ~(FlushToZero | UnderflowMask)) | FlushToZero | UnderflowMask, ControlBits());
  volatile float Tiny = 1e-30f;
  volatile float Product = Tiny * 1e-10f;  // would be a denormal
  EXPECT_EQ(0.0f, Product);
  ASSERT_EQ(ippStsNoErr, dovipp::ippSetFlushToZero(0, &Mask));
  EXPECT_EQ(Saved & ~(FlushToZero | UnderflowMask), ControlBits());  // mask bit restored from Mask
  ASSERT_EQ(ippStsNoErr, dovipp::ippSetFlushToZero(1, nullptr));
  EXPECT_NE(0u, _mm_getcsr() & FlushToZero);
  ASSERT_EQ(ippStsNoErr, dovipp::ippSetFlushToZero(0, nullptr));
  EXPECT_EQ(0u, _mm_getcsr() & FlushToZero);
}

TEST_F(IppsConfig, DenormalsAreZeroTogglesOnlyItsBit) {
  if (!dovipp::HasDenormalsAreZero()) {
    EXPECT_NE(ippStsNoErr, dovipp::ippSetDenormAreZeros(1));
    EXPECT_EQ(Saved, ControlBits());
    return;
  }
  const unsigned Before = ControlBits();
  ASSERT_EQ(ippStsNoErr, dovipp::ippSetDenormAreZeros(1));
  EXPECT_EQ(Before | DenormalsAreZero, ControlBits());
  volatile float Denormal = 1e-40f;
  volatile float Doubled = Denormal * 2.0f;  // a denormal input reads as zero
  EXPECT_EQ(0.0f, Doubled);
  ASSERT_EQ(ippStsNoErr, dovipp::ippSetDenormAreZeros(0));
  EXPECT_EQ(Before & ~DenormalsAreZero, ControlBits());
}

TEST(IppsVersion, OneStableRecordNamingTheForm) {
  const IppLibraryVersion* Version = dovipp::ippGetLibVersion();
  ASSERT_NE(nullptr, Version);
  EXPECT_EQ(Version, dovipp::ippGetLibVersion());
  ASSERT_NE(nullptr, Version->Name);
  ASSERT_NE(nullptr, Version->Version);
  EXPECT_STRNE("", Version->Name);
  EXPECT_EQ(1, Version->major);
}

TEST(CpuFeatures, BaselineOverrideHidesAvx2) {
  EXPECT_TRUE(dovipp::HasSSE2());
  const bool Native = dovipp::HasAVX2();
  dovipp::ForceBaselineForTests(true);
  EXPECT_FALSE(dovipp::HasAVX2());
  dovipp::ForceBaselineForTests(false);
  EXPECT_EQ(Native, dovipp::HasAVX2());
}

}  // namespace
