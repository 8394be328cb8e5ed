// Element-wise float and integer routines against a plain per-element reference: exact results
// (NaN for NaN), every length and head offset, both instruction-set forms, nothing written outside.
#include <functional>

#include "IppsTestSupport.h"

namespace {

using namespace ippstest;

// Exactly representable in binary, so the constant brings no rounding error of its own.
constexpr float C = 1.75f;  // the constant operand of the ...C routines
constexpr float Level = 0.25f;

// Run gets A, B and Dst; Dst already holds a copy of B, so the _I forms work on it in place.
struct TFloatCase {
  const char* Name;
  // Out-of-place forms read A, and B where they take two sources, and write Dst. In-place forms
  // ignore the B argument, because its values are already in Dst.
  std::function<IppStatus(const float* A, const float* B, float* Dst, int Len)> Run;
  // Gives the expected element from the original inputs. For an in-place form B stands for the old
  // destination value, which is why Sub_I expects B - A and not A - B.
  std::function<float(float A, float B)> Reference;
};

// The table is built once and shared by the runs. Both Sqrt variants are held to the same
// std::sqrt reference, and the threshold references use the same strict comparisons as the
// routines, since a min or max could treat NaN differently.
const std::vector<TFloatCase>& FloatCases() {
  using namespace dovipp;
  static const std::vector<TFloatCase> Cases = {
      {"AddC", [](auto A, auto, auto D, int N) { return ippsAddC_32f(A, C, D, N); }, [](float A, float) { return A + C; }},
      {"AddC_I", [](auto, auto, auto D, int N) { return ippsAddC_32f_I(C, D, N); }, [](float, float B) { return B + C; }},
      {"Sub_I", [](auto A, auto, auto D, int N) { return ippsSub_32f_I(A, D, N); }, [](float A, float B) { return B - A; }},
      {"SubCRev", [](auto A, auto, auto D, int N) { return ippsSubCRev_32f(A, C, D, N); }, [](float A, float) { return C - A; }},
      {"SubCRev_I", [](auto, auto, auto D, int N) { return ippsSubCRev_32f_I(C, D, N); }, [](float, float B) { return C - B; }},
      {"Mul", [](auto A, auto B, auto D, int N) { return ippsMul_32f(A, B, D, N); }, [](float A, float B) { return A * B; }},
      {"Mul_I", [](auto A, auto, auto D, int N) { return ippsMul_32f_I(A, D, N); }, [](float A, float B) { return A * B; }},
      {"MulC", [](auto A, auto, auto D, int N) { return ippsMulC_32f(A, C, D, N); }, [](float A, float) { return A * C; }},
      {"MulC_I", [](auto, auto, auto D, int N) { return ippsMulC_32f_I(C, D, N); }, [](float, float B) { return B * C; }},
      {"Sqr", [](auto A, auto, auto D, int N) { return ippsSqr_32f(A, D, N); }, [](float A, float) { return A * A; }},
      {"Sqr_I", [](auto, auto, auto D, int N) { return ippsSqr_32f_I(D, N); }, [](float, float B) { return B * B; }},
      {"Sqrt_A11", [](auto A, auto, auto D, int N) { return ippsSqrt_32f_A11(A, D, N); }, [](float A, float) { return std::sqrt(A); }},
      {"Sqrt_A21", [](auto A, auto, auto D, int N) { return ippsSqrt_32f_A21(A, D, N); }, [](float A, float) { return std::sqrt(A); }},
      // Thresholds compare with < and >, so a NaN element (or level) leaves the element as it is.
      {"Threshold_LT_I", [](auto, auto, auto D, int N) { return ippsThreshold_LT_32f_I(D, N, Level); },
       [](float, float B) { return B < Level ? Level : B; }},
      {"Threshold_GT", [](auto A, auto, auto D, int N) { return ippsThreshold_GT_32f(A, D, N, Level); },
       [](float A, float) { return A > Level ? Level : A; }},
      {"Threshold_GT_I", [](auto, auto, auto D, int N) { return ippsThreshold_GT_32f_I(D, N, Level); },
       [](float, float B) { return B > Level ? Level : B; }},
  };
  return Cases;
}

class IppsFloatElementwise : public FormTest {};

TEST_P(IppsFloatElementwise, MatchesPerElementReference) {
  for (const TFloatCase& Case : FloatCases()) {
    for (int Len : Lengths()) {
      for (int Offset : HeadOffsets()) {
        SCOPED_TRACE(testing::Message() << Case.Name << " len " << Len << " offset " << Offset);
        const std::vector<float> InA = MixedFloats(Len, 11 + Len), InB = MixedFloats(Len, 97 + Len);
        // The three buffers get different offsets, so the pointers are also misaligned relative to
        // each other: offset 3 gives 3, 0 and 1.
        TGuarded<float> A(Len, Offset), B(Len, (Offset + 1) % 4), Dst(Len, (Offset + 2) % 4);
        A.Fill(InA);
        B.Fill(InB);
        // For out-of-place forms this is stale data that must be overwritten, so an element the
        // routine skips keeps its B value and fails the comparison wherever that differs from the
        // result.
        Dst.Fill(InB);
        ASSERT_EQ(ippStsNoErr, Case.Run(A.data(), B.data(), Dst.data(), Len));
        for (int K = 0; K < Len; ++K) {
          // Computed from the input vectors and not from the guarded buffers, because an in-place
          // form has already replaced the values in Dst.
          const float Expected = Case.Reference(InA[size_t(K)], InB[size_t(K)]);
          ASSERT_TRUE(SameFloat(Expected, Dst[K]))
              << "element " << K << ": a " << InA[size_t(K)] << " b " << InB[size_t(K)] << " got " << Dst[K]
              << " expected " << Expected;
        }
        // The sources are checked along with the destination, so a stray write around A or B fails
        // too.
        ASSERT_TRUE(A.Intact() && B.Intact() && Dst.Intact());
      }
    }
  }
}

// The _I forms read each element before writing it; out-of-place forms given the same buffer for
// source and destination must behave like their _I forms.
TEST_P(IppsFloatElementwise, SourceAsDestinationActsInPlace) {
  // Not a multiple of 4, 8 or 16, so a vector loop of those widths leaves a remainder to handle:
  // 37 is 32 + 5.
  const int Len = 37;
  const std::vector<float> In = UniformFloats(Len, -4.0f, 4.0f, 5);
  std::vector<float> Work = In;
  ASSERT_EQ(ippStsNoErr, dovipp::ippsMulC_32f(Work.data(), C, Work.data(), Len));
  // Both sources and the destination are the same buffer, so each element is squared; a write
  // ahead of a pending read would corrupt later elements.
  ASSERT_EQ(ippStsNoErr, dovipp::ippsMul_32f(Work.data(), Work.data(), Work.data(), Len));
  // The grouping matters for exact equality: the product with C is rounded to float first and then
  // squared, just as the two calls do it.
  for (int K = 0; K < Len; ++K) EXPECT_EQ((In[size_t(K)] * C) * (In[size_t(K)] * C), Work[size_t(K)]);
}

TEST_P(IppsFloatElementwise, ThresholdsKeepSignedZeroAndNaNLevel) {
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  float Values[] = {-0.0f, 0.0f, -1.0f, 1.0f, NaN};
  ASSERT_EQ(ippStsNoErr, dovipp::ippsThreshold_LT_32f_I(Values, 5, 0.0f));
  // The sign bit has to be tested directly, since -0.0f == 0.0f is true and an equality check
  // would miss a replaced zero.
  EXPECT_TRUE(std::signbit(Values[0]));  // -0 is not below +0
  EXPECT_EQ(0.0f, Values[2]);
  EXPECT_TRUE(std::isnan(Values[4]));
  float Data[] = {5.0f, -5.0f, 0.5f};
  // Any ordered comparison with NaN is false, so no element counts as above the level and the
  // values stay as they were.
  ASSERT_EQ(ippStsNoErr, dovipp::ippsThreshold_GT_32f_I(Data, 3, NaN));
  EXPECT_EQ(5.0f, Data[0]);
  EXPECT_EQ(-5.0f, Data[1]);
}

// Runs each test of the fixture once for Baseline and once for Best, so both forms face the same
// references.
INSTANTIATE_TEST_SUITE_P(Forms, IppsFloatElementwise, testing::Values(TForm::Baseline, TForm::Best), FormName);

class IppsIntegerElementwise : public FormTest {};

TEST_P(IppsIntegerElementwise, ThresholdAndOrMatchReference) {
  std::mt19937 Random(3);
  // The default range is the full 32 bits, so read as signed the values include negative ones.
  std::uniform_int_distribution<uint32_t> Any;
  // The extremes pin both ends: INT32_MIN pulls each element down to the minimum, while INT32_MAX
  // must change nothing.
  const Ipp32s Levels[] = {INT32_MIN, -1, 0, 12345, INT32_MAX};
  for (int Len : Lengths()) {
    for (int Offset : HeadOffsets()) {
      SCOPED_TRACE(testing::Message() << "len " << Len << " offset " << Offset);
      std::vector<uint32_t> In(static_cast<size_t>(Len));
      for (auto& V : In) V = Any(Random);
      for (Ipp32s Level32 : Levels) {
        // A fresh copy for each level, because the routine works in place and the previous level
        // has already cut the values.
        TGuarded<Ipp32s> Signed(Len, Offset);
        std::memcpy(Signed.data(), In.data(), size_t(Len) * 4);
        ASSERT_EQ(ippStsNoErr, dovipp::ippsThreshold_GT_32s_I(Signed.data(), Len, Level32));
        for (int K = 0; K < Len; ++K) {
          // Reads the same bits as signed, matching the memcpy above: 0xFFFFFFFF is -1.
          const auto Value = static_cast<Ipp32s>(In[size_t(K)]);
          ASSERT_EQ(Value > Level32 ? Level32 : Value, Signed[K]) << "level " << Level32 << " element " << K;
        }
        ASSERT_TRUE(Signed.Intact());
      }
      TGuarded<Ipp32u> Bits(Len, Offset);
      std::memcpy(Bits.data(), In.data(), size_t(Len) * 4);
      // The constant sets bits 31, 8 and 0, so the sign bit and two different bytes are exercised.
      ASSERT_EQ(ippStsNoErr, dovipp::ippsOrC_32u_I(0x80000101u, Bits.data(), Len));
      for (int K = 0; K < Len; ++K) ASSERT_EQ(In[size_t(K)] | 0x80000101u, Bits[K]);
      ASSERT_TRUE(Bits.Intact());
    }
  }
}

TEST_P(IppsIntegerElementwise, VectorSlopeIsComputedInDouble) {
  struct TSlope {
    double Offset, Slope;
  };
  // Offsets and slopes whose float sums would drift: the double form stays exact per element.
  const TSlope Slopes[] = {{0.0, 1.0}, {-3.5, 0.1}, {1e10, -1e3}, {0.1, 1e-7}, {16777216.0, 0.5}, {-1.0, 0.0}};
  for (const TSlope& S : Slopes) {
    for (int Len : Lengths()) {
      for (int Offset : HeadOffsets()) {
        SCOPED_TRACE(testing::Message() << "offset " << S.Offset << " slope " << S.Slope << " len " << Len);
        TGuarded<float> Dst(Len, Offset);
        ASSERT_EQ(ippStsNoErr, dovipp::ippsVectorSlope_32f(Dst.data(), Len, S.Offset, S.Slope));
        // Each element comes from its own index in double and is rounded to float once, not from a
        // running sum. For offset 16777216 and slope 0.5, element 3 is 16777217.5 and rounds to
        // 16777218, whereas repeatedly adding 0.5 in float would stay at 16777216.
        for (int K = 0; K < Len; ++K) ASSERT_EQ(float(S.Offset + double(K) * S.Slope), Dst[K]) << "element " << K;
        ASSERT_TRUE(Dst.Intact());
      }
    }
  }
}

// The integer and slope tests also run for both forms, as the float tests do.
INSTANTIATE_TEST_SUITE_P(Forms, IppsIntegerElementwise, testing::Values(TForm::Baseline, TForm::Best), FormName);

}  // namespace
