// e^x, square root and arc tangent against double-precision references within their accuracy
// suffix (A11: relative error below 2^-11; A21: 2^-21), with the IEEE special values.
#include <algorithm>
#include <cfloat>

#include "IppsTestSupport.h"

namespace {

using namespace ippstest;

using TRoutine = IppStatus(DOV_IPPAPI*)(const Ipp32f*, Ipp32f*, int);

// One row drives both the accuracy sweep and the in-place test, so a new routine needs only a new
// row here.
struct TMathCase {
  const char* Name;
  TRoutine Routine;
  double (*Reference)(double);
  // Used as a negative power of two: 11 allows a relative error of 2^-11.
  int CorrectBits;
  float Low, High;  // the ordinary input range swept
};

// These wrappers fix the double overloads, so a table row can hold a plain function pointer.
double ExpRef(double X) { return std::exp(X); }
double SqrtRef(double X) { return std::sqrt(X); }
double AtanRef(double X) { return std::atan(X); }

// The Exp range runs past both ends of float: e^90 is about 1.2e39, above the largest float, and
// e^-104 is about 7e-46, below the smallest denormal. The square roots start at 0 because a
// negative input gives NaN.
const TMathCase MathCases[] = {
    {"Exp_A11", dovipp::ippsExp_32f_A11, ExpRef, 11, -104.0f, 90.0f},
    {"Sqrt_A11", dovipp::ippsSqrt_32f_A11, SqrtRef, 11, 0.0f, 1e30f},
    {"Sqrt_A21", dovipp::ippsSqrt_32f_A21, SqrtRef, 21, 0.0f, 1e30f},
    {"Atan_A11", dovipp::ippsAtan_32f_A11, AtanRef, 11, -50.0f, 50.0f},
};

// Within the suffix: relative error below 2^-bits, or for results in the denormal range an
// absolute error below the smallest normal times 2^-bits.
bool WithinAccuracy(float Got, double Expected, int CorrectBits) {
  // Narrowing first turns a reference too large for float into infinity, which the result must
  // then match exactly instead of within a tolerance.
  const float ExpectedFloat = float(Expected);
  if (std::isnan(ExpectedFloat) || std::isinf(ExpectedFloat)) return SameFloat(ExpectedFloat, Got);
  // For an expected 2.0 and 11 bits the tolerance is 2^-10. For an expected 0 it is 2^-126 * 2^-11
  // = 2^-137; without the FLT_MIN floor it would be zero and only an exact result could pass.
  const double Tolerance = std::ldexp(std::max(std::fabs(Expected), double(FLT_MIN)), -CorrectBits);
  // A NaN result makes this comparison false, so it is rejected when a finite value is expected.
  return std::fabs(double(Got) - Expected) <= Tolerance;
}

class IppsMath : public FormTest {};

TEST_P(IppsMath, MeetsAccuracySuffixOverRangeAndLengths) {
  for (const TMathCase& Case : MathCases) {
    for (int Len : Lengths()) {
      for (int Offset : HeadOffsets()) {
        SCOPED_TRACE(testing::Message() << Case.Name << " len " << Len << " offset " << Offset);
        // The seed depends on the length alone, so each offset sees the same inputs and a failure
        // at just one offset points to alignment.
        std::vector<float> In = UniformFloats(Len, Case.Low, Case.High, 31 + Len);
        // Small magnitudes too, where the reductions and the polynomial tails matter.
        for (int K = 1; K < Len; K += 4) In[size_t(K)] = std::ldexp(In[size_t(K)], -(K % 60));
        TGuarded<float> Src(Len, Offset), Dst(Len, (Offset + 3) % 4);
        Src.Fill(In);
        ASSERT_EQ(ippStsNoErr, Case.Routine(Src.data(), Dst.data(), Len));
        for (int K = 0; K < Len; ++K) {
          const double Expected = Case.Reference(double(In[size_t(K)]));
          ASSERT_TRUE(WithinAccuracy(Dst[K], Expected, Case.CorrectBits))
              << "x " << In[size_t(K)] << " got " << Dst[K] << " expected " << Expected;
        }
        ASSERT_TRUE(Dst.Intact());
      }
    }
  }
}

TEST_P(IppsMath, InPlaceEqualsOutOfPlace) {
  for (const TMathCase& Case : MathCases) {
    // 45 is no multiple of 4 or 8, so whole vectors and a remainder are both met.
    const int Len = 45;
    const std::vector<float> In = UniformFloats(Len, Case.Low, Case.High, 2);
    std::vector<float> Out(static_cast<size_t>(Len)), Work = In;
    ASSERT_EQ(ippStsNoErr, Case.Routine(In.data(), Out.data(), Len));
    ASSERT_EQ(ippStsNoErr, Case.Routine(Work.data(), Work.data(), Len));
    // The comparison is bit for bit, not within the accuracy: writing over the input must not
    // change the result at all.
    for (int K = 0; K < Len; ++K) ASSERT_TRUE(SameFloat(Out[size_t(K)], Work[size_t(K)])) << Case.Name;
  }
}

struct TSpecialCase {
  TRoutine Routine;
  float In;
  float Expected;  // NaN: any NaN
};

TEST_P(IppsMath, SpecialValues) {
  const float Inf = std::numeric_limits<float>::infinity(), NaN = std::numeric_limits<float>::quiet_NaN();
  const float HalfPi = 1.57079637f;
  // 89 is just past the overflow point, as e^89 is about 4.5e38.
  const TSpecialCase Cases[] = {
      {dovipp::ippsExp_32f_A11, 0.0f, 1.0f},     {dovipp::ippsExp_32f_A11, -0.0f, 1.0f},
      {dovipp::ippsExp_32f_A11, Inf, Inf},       {dovipp::ippsExp_32f_A11, -Inf, 0.0f},
      {dovipp::ippsExp_32f_A11, 89.0f, Inf},     {dovipp::ippsExp_32f_A11, -200.0f, 0.0f},
      {dovipp::ippsExp_32f_A11, NaN, NaN},       {dovipp::ippsSqrt_32f_A11, -1.0f, NaN},
      {dovipp::ippsSqrt_32f_A21, -0.0f, -0.0f},  {dovipp::ippsSqrt_32f_A21, Inf, Inf},
      {dovipp::ippsSqrt_32f_A11, NaN, NaN},      {dovipp::ippsAtan_32f_A11, Inf, HalfPi},
      {dovipp::ippsAtan_32f_A11, -Inf, -HalfPi}, {dovipp::ippsAtan_32f_A11, -0.0f, -0.0f},
      {dovipp::ippsAtan_32f_A11, NaN, NaN},      {dovipp::ippsAtan_32f_A11, 1.0f, 0.785398185f},
  };
  for (const TSpecialCase& Case : Cases) {
    // Surrounded by ordinary values so the special lane shares a vector with them.
    float In[9] = {0.5f, 0.25f, 1.0f, 2.0f, Case.In, 3.0f, 0.125f, 1.5f, Case.In};
    float Out[9];
    ASSERT_EQ(ippStsNoErr, Case.Routine(In, Out, 9));
    for (int K : {4, 8}) {
      // These go through SameFloat because a difference of infinities is NaN, and a difference of
      // zeros would hide the sign that -0.0 must keep.
      if (std::isnan(Case.Expected) || Case.Expected == 0.0f || std::isinf(Case.Expected)) {
        EXPECT_TRUE(SameFloat(Case.Expected, Out[K])) << "in " << Case.In << " got " << Out[K];
      } else {
        // Much tighter than the A11 bound of about 4.9e-4, as the rows that get here have inputs
        // 0, -0 and 1.
        EXPECT_NEAR(Case.Expected, Out[K], std::fabs(Case.Expected) * 1e-6f) << "in " << Case.In;
      }
    }
    // Inputs 1.0 and 3.0 have finite results in each routine, so a special lane that spills into
    // its neighbours shows here.
    EXPECT_TRUE(std::isfinite(Out[2]) && std::isfinite(Out[5]));  // the ordinary neighbours
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, IppsMath, testing::Values(TForm::Baseline, TForm::Best), FormName);

}  // namespace
