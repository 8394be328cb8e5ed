// Copies, the overlapping move, zero and constant fills: exact contents, nothing written outside.
#include <numeric>

#include "IppsTestSupport.h"

namespace {

using namespace ippstest;

class IppsMemory : public FormTest {};

TEST_P(IppsMemory, CopiesAndFillsEveryLength) {
  for (int Len : Lengths()) {
    for (int Offset : HeadOffsets()) {
      SCOPED_TRACE(testing::Message() << "len " << Len << " offset " << Offset);
      std::vector<Ipp32s> Ints(static_cast<size_t>(Len));
      // Consecutive values make an element copied to the wrong place visible.
      std::iota(Ints.begin(), Ints.end(), -5);
      const std::vector<float> Floats = MixedFloats(Len, 1);

      TGuarded<float> FloatDst(Len, Offset);
      ASSERT_EQ(ippStsNoErr, dovipp::ippsCopy_32f(Floats.data(), FloatDst.data(), Len));
      // Bytes are compared because the data holds NaN, which never equals itself, and -0.0, which
      // equals 0.0.
      ASSERT_EQ(0, std::memcmp(Floats.data(), FloatDst.data(), size_t(Len) * 4));
      TGuarded<Ipp32s> IntDst(Len, Offset);
      ASSERT_EQ(ippStsNoErr, dovipp::ippsCopy_32s(Ints.data(), IntDst.data(), Len));
      ASSERT_EQ(0, std::memcmp(Ints.data(), IntDst.data(), size_t(Len) * 4));

      // 0 and -1 repeat one byte; 0x01020304 has four different bytes, so a fill that repeats or
      // reorders bytes fails.
      for (Ipp32s Value : {0, -1, 0x01020304}) {
        ASSERT_EQ(ippStsNoErr, dovipp::ippsSet_32s(Value, IntDst.data(), Len));
        for (int K = 0; K < Len; ++K) ASSERT_EQ(Value, IntDst[K]);
      }
      TGuarded<Ipp64s> WideDst(Len, Offset);
      // The two 32-bit halves differ, so swapping them or repeating one is caught.
      ASSERT_EQ(ippStsNoErr, dovipp::ippsSet_64s(INT64_C(0x0102030405060708), WideDst.data(), Len));
      for (int K = 0; K < Len; ++K) ASSERT_EQ(INT64_C(0x0102030405060708), WideDst[K]);

      TGuarded<Ipp8u> Bytes(Len, Offset);
      // Starts from nonzero bytes so that one left unwritten is noticed.
      std::memset(Bytes.data(), 0x5C, size_t(Len));
      ASSERT_EQ(ippStsNoErr, dovipp::ippsZero_8u(Bytes.data(), Len));
      for (int K = 0; K < Len; ++K) ASSERT_EQ(0, Bytes[K]);
      // One check at the end covers all the calls above, since nothing restores a damaged guard.
      ASSERT_TRUE(FloatDst.Intact() && IntDst.Intact() && WideDst.Intact() && Bytes.Intact());
    }
  }
}

// Fills of a mebibyte and more take the string-store path: every element and nothing beyond,
// also for 64-bit values whose halves differ (which a 32-bit build fills the vector way).
TEST_P(IppsMemory, LargeFillsSetEveryElementAndNothingElse) {
  for (int Offset : HeadOffsets()) {
    // Both sizes lie just over a mebibyte: 2^20 + 12 bytes and 2^20 + 8 bytes, so a few elements
    // remain past the round size.
    const int Len32 = (1 << 18) + 3, Len64 = (1 << 17) + 1;
    TGuarded<Ipp32s> Ints(Len32, Offset);
    // The buffer is reused, so an element the second fill misses still holds 0.
    for (Ipp32s Value : {0, 0x01020304}) {
      ASSERT_EQ(ippStsNoErr, dovipp::ippsSet_32s(Value, Ints.data(), Len32));
      for (int K = 0; K < Len32; ++K) ASSERT_EQ(Value, Ints[K]) << "offset " << Offset << " element " << K;
    }
    TGuarded<Ipp64s> Wide(Len64, Offset);
    // The first value has different halves, the second equal ones.
    for (Ipp64s Value : {INT64_C(0x0102030405060708), INT64_C(0x7F7F7F7F7F7F7F7F)}) {
      ASSERT_EQ(ippStsNoErr, dovipp::ippsSet_64s(Value, Wide.data(), Len64));
      for (int K = 0; K < Len64; ++K) ASSERT_EQ(Value, Wide[K]) << "offset " << Offset << " element " << K;
    }
    ASSERT_TRUE(Ints.Intact() && Wide.Intact());
  }
}

// A positive shift puts the destination above the source: with length 7 and shift 3, a plain
// forward byte copy would overwrite byte 27 before reading it. A negative shift has the same
// hazard for a backward copy.
TEST_P(IppsMemory, MoveHandlesOverlapBothWays) {
  for (int Len : {1, 7, 64, 1000}) {
    for (int Shift : {-5, -1, 1, 3, 17}) {
      // With the source at 24, shift -5 starts at 19 and shift 17 ends at Len + 41, both inside
      // the buffer.
      std::vector<Ipp8u> Buffer(size_t(Len) + 64);
      std::iota(Buffer.begin(), Buffer.end(), Ipp8u(0));
      // The move may overwrite its own source, so expected bytes come from this copy.
      const std::vector<Ipp8u> Before = Buffer;
      Ipp8u* Src = Buffer.data() + 24;
      ASSERT_EQ(ippStsNoErr, dovipp::ippsMove_8u(Src, Src + Shift, Len));
      for (int K = 0; K < Len; ++K) ASSERT_EQ(Before[size_t(24 + K)], Src[Shift + K]) << "len " << Len << " shift " << Shift;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, IppsMemory, testing::Values(TForm::Baseline, TForm::Best), FormName);

}  // namespace
