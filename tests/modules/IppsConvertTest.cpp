// ippsConvert_32f32s_Sfs: Src * 2^-scaleFactor to int32 — ippRndZero truncates, ippRndNear rounds
// half to even, ippRndFinancial half away from zero; saturation to int32; NaN gives 0.
#include <algorithm>

#include "IppsTestSupport.h"

namespace {

using namespace ippstest;

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The reference: the product in double (a float times 2^k with |k| <= 200 is exact there), then the mode's rounding and saturation.
Ipp32s Reference(float X, int ScaleFactor, IppRoundMode Mode) {
  // Clamping also keeps the negation below in range for any int. It never changes the answer: the
  // smallest float, 2^-149, times 2^200 is 2^51 and saturates anyway, while the largest finite
  // float times 2^-200 is far below one half and gives 0.
  const int Clamped = std::max(-200, std::min(200, ScaleFactor));
  const double Y = std::ldexp(double(X), -Clamped);
  // NaN has to leave here, because both saturation comparisons below are false for it and it would
  // reach the integer cast.
  if (std::isnan(Y)) return 0;
  double Rounded = 0;
  if (Mode == ippRndZero) {
    Rounded = std::trunc(Y);
  } else if (Mode == ippRndNear) {
    // nearbyint follows the thread's current rounding mode, so ties go to even only while that
    // mode is the default round-to-nearest.
    Rounded = std::nearbyint(Y);
  } else {
    // Rounds the magnitude, then puts the sign back: -2.5 becomes floor(3.0) = 3, then -3. The sum
    // must be in double: 0.49999997f + 0.5 stays just below 1 here, but would round up to 1 in
    // float.
    Rounded = std::floor(std::fabs(Y) + 0.5) * (Y < 0 ? -1.0 : 1.0);
  }
  // Saturation comes before the cast because converting an out-of-range double to int32 is
  // undefined. Infinities end here too.
  if (Rounded >= 2147483647.0) return INT32_MAX;
  if (Rounded <= -2147483648.0) return INT32_MIN;
  return Ipp32s(Rounded);
}

struct TConvertCase {
  float Value;
  int ScaleFactor;
  IppRoundMode Mode;
  Ipp32s Expected;
};

class IppsConvert : public FormTest {};

TEST_P(IppsConvert, RoundingTiesAndSaturation) {
  // A positive factor divides and a negative one multiplies: 7 with factor 2 is 1.75, truncated to
  // 1. 2147483520 is the largest float below 2^31, and 3e38 / 2^127 is about 1.76, which rounds to
  // 2.
  const TConvertCase Cases[] = {
      {0.5f, 0, ippRndNear, 0},          {1.5f, 0, ippRndNear, 2},
      {2.5f, 0, ippRndNear, 2},          {-0.5f, 0, ippRndNear, 0},
      {-1.5f, 0, ippRndNear, -2},        {-2.5f, 0, ippRndNear, -2},
      {2.5f, 0, ippRndZero, 2},          {-2.7f, 0, ippRndZero, -2},
      {2.5f, 0, ippRndFinancial, 3},     {-2.5f, 0, ippRndFinancial, -3},
      {0.49999997f, 0, ippRndFinancial, 0},
      {3.0f, 1, ippRndNear, 2},          {5.0f, 1, ippRndNear, 2},     // 1.5 -> 2, 2.5 -> 2
      {0.75f, -1, ippRndNear, 2},        {7.0f, 2, ippRndZero, 1},
      {2147483520.0f, 0, ippRndNear, 2147483520},
      {2147483648.0f, 0, ippRndNear, INT32_MAX}, {-2147483648.0f, 0, ippRndNear, INT32_MIN},
      {3e9f, 0, ippRndZero, INT32_MAX},  {-3e9f, 0, ippRndZero, INT32_MIN},
      {1.0f, -31, ippRndNear, INT32_MAX}, {-1.0f, -31, ippRndNear, INT32_MIN},
      {1.0f, -30, ippRndNear, 1 << 30},
      {Inf, 0, ippRndNear, INT32_MAX},   {-Inf, 5, ippRndZero, INT32_MIN},
      {NaN, 0, ippRndNear, 0},           {NaN, 0, ippRndZero, 0},      {NaN, 3, ippRndFinancial, 0},
      {1e-30f, -200, ippRndNear, INT32_MAX}, {1e-30f, -100000, ippRndZero, INT32_MAX},
      {3e38f, 127, ippRndNear, 2},       {3e38f, 100000, ippRndNear, 0},
      {1.5f, 127, ippRndNear, 0},        {-std::ldexp(1.0f, -140), -141, ippRndNear, -2},
  };
  for (const TConvertCase& Case : Cases) {
    // No row expects 12345, so a call that reports success without writing fails.
    Ipp32s Out = 12345;
    ASSERT_EQ(ippStsNoErr, dovipp::ippsConvert_32f32s_Sfs(&Case.Value, &Out, 1, Case.Mode, Case.ScaleFactor));
    EXPECT_EQ(Case.Expected, Out) << Case.Value << " sf " << Case.ScaleFactor << " mode " << Case.Mode;
    // Holds the reference to the same hand-written answers, since the sweep below relies on it
    // alone.
    EXPECT_EQ(Case.Expected, Reference(Case.Value, Case.ScaleFactor, Case.Mode));
  }
}

TEST_P(IppsConvert, EveryLengthScaleAndModeMatchesReference) {
  const int ScaleFactors[] = {-1000, -130, -127, -126, -31, -8, -1, 0, 1, 7, 31, 126, 127, 150, 1000};
  const IppRoundMode Modes[] = {ippRndZero, ippRndNear, ippRndFinancial};
  for (int Len : Lengths()) {
    // Values on and between half steps so that every tie is met, plus the specials.
    std::vector<float> In = MixedFloats(Len, 7 + Len);
    // Every third element becomes a quarter step between -5 and 5: K = 18 gives -0.5, a tie at
    // factor 0, and K = 21 gives 0.25, a tie at factor -1.
    for (int K = 0; K < Len; K += 3) In[size_t(K)] = float(K % 41 - 20) * 0.25f;
    for (int ScaleFactor : ScaleFactors) {
      for (IppRoundMode Mode : Modes) {
        for (int Offset : HeadOffsets()) {
          SCOPED_TRACE(testing::Message() << "len " << Len << " sf " << ScaleFactor << " mode " << Mode);
          TGuarded<float> Src(Len, Offset);
          // Offsets 0, 1 and 3 become 1, 2 and 0, so source and destination never share an
          // alignment.
          TGuarded<Ipp32s> Dst(Len, (Offset + 1) % 4);
          Src.Fill(In);
          ASSERT_EQ(ippStsNoErr, dovipp::ippsConvert_32f32s_Sfs(Src.data(), Dst.data(), Len, Mode, ScaleFactor));
          for (int K = 0; K < Len; ++K) {
            ASSERT_EQ(Reference(In[size_t(K)], ScaleFactor, Mode), Dst[K]) << "element " << K << " value " << In[size_t(K)];
          }
          ASSERT_TRUE(Dst.Intact());
        }
      }
    }
  }
}

TEST_P(IppsConvert, UnknownRoundModeIsRejectedAndWritesNothing) {
  const float In[] = {1.0f};
  // Pointers and length are valid, so only the mode can cause the rejection; 77 shows any write.
  Ipp32s Out = 77;
  EXPECT_EQ(-213, dovipp::ippsConvert_32f32s_Sfs(In, &Out, 1, static_cast<IppRoundMode>(3), 0));
  EXPECT_EQ(77, Out);
}

INSTANTIATE_TEST_SUITE_P(Forms, IppsConvert, testing::Values(TForm::Baseline, TForm::Best), FormName);

}  // namespace
