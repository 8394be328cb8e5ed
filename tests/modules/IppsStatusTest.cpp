// Status codes of every ipps routine: null pointers first (even with a bad length), then
// lengths of 0 or less; a rejected call writes nothing.
#include <functional>

#include "IppsTestSupport.h"

namespace {

using namespace dovipp;

// Call(Ok, Len): Ok chooses valid buffers or a null pointer in each pointer parameter in turn.
struct TStatusCase {
  const char* Name;
  // Must equal the number of Pick calls in the row. A smaller count leaves a pointer untested; a
  // larger one makes a call with no null pointer, which then fails the null check.
  int PointerCount;
  std::function<IppStatus(int NullIndex, int Len)> Call;  // NullIndex -1: all pointers valid
};

// Buffers shared by all rows, eight elements each, so no call may pass a length above 8. F1, F3,
// I1 and B1 serve as sources; F2, I2, L1, B2 and U1 are written or updated in place.
float F1[8], F2[8], F3[8];
Ipp32s I1[8], I2[8];
Ipp64s L1[8];
Ipp8u B1[8], B2[8];
Ipp32u U1[8];

// Gives null only to the parameter whose Index equals NullIndex. For Mul with NullIndex 1 the call
// gets F1, null, F2; with -1 nothing matches and all pointers are valid.
template <class T>
T* Pick(T* Valid, int NullIndex, int Index) {
  return NullIndex == Index ? nullptr : Valid;
}

const std::vector<TStatusCase>& StatusCases() {
  // Built on the first call and shared by both tests. A row must write only to F2, I2, L1, B2 or
  // U1, because DestinationsUntouched looks at no others.
  static const std::vector<TStatusCase> Cases = {
      {"Exp_A11", 2, [](int N, int L) { return ippsExp_32f_A11(Pick(F1, N, 0), Pick(F2, N, 1), L); }},
      {"Sqrt_A11", 2, [](int N, int L) { return ippsSqrt_32f_A11(Pick(F1, N, 0), Pick(F2, N, 1), L); }},
      {"Sqrt_A21", 2, [](int N, int L) { return ippsSqrt_32f_A21(Pick(F1, N, 0), Pick(F2, N, 1), L); }},
      {"Atan_A11", 2, [](int N, int L) { return ippsAtan_32f_A11(Pick(F1, N, 0), Pick(F2, N, 1), L); }},
      {"Copy_32f", 2, [](int N, int L) { return ippsCopy_32f(Pick(F1, N, 0), Pick(F2, N, 1), L); }},
      {"Copy_32s", 2, [](int N, int L) { return ippsCopy_32s(Pick(I1, N, 0), Pick(I2, N, 1), L); }},
      {"Move_8u", 2, [](int N, int L) { return ippsMove_8u(Pick(B1, N, 0), Pick(B2, N, 1), L); }},
      {"Zero_8u", 1, [](int N, int L) { return ippsZero_8u(Pick(B2, N, 0), L); }},
      {"Set_32s", 1, [](int N, int L) { return ippsSet_32s(9, Pick(I2, N, 0), L); }},
      {"Set_64s", 1, [](int N, int L) { return ippsSet_64s(9, Pick(L1, N, 0), L); }},
      {"Convert_32f32s_Sfs", 2, [](int N, int L) { return ippsConvert_32f32s_Sfs(Pick(F1, N, 0), Pick(I2, N, 1), L, ippRndNear, 0); }},
      {"AddC", 2, [](int N, int L) { return ippsAddC_32f(Pick(F1, N, 0), 1.0f, Pick(F2, N, 1), L); }},
      {"Sub_I", 2, [](int N, int L) { return ippsSub_32f_I(Pick(F1, N, 0), Pick(F2, N, 1), L); }},
      {"SubCRev", 2, [](int N, int L) { return ippsSubCRev_32f(Pick(F1, N, 0), 1.0f, Pick(F2, N, 1), L); }},
      {"Mul", 3, [](int N, int L) { return ippsMul_32f(Pick(F1, N, 0), Pick(F3, N, 1), Pick(F2, N, 2), L); }},
      {"Mul_I", 2, [](int N, int L) { return ippsMul_32f_I(Pick(F1, N, 0), Pick(F2, N, 1), L); }},
      {"MulC", 2, [](int N, int L) { return ippsMulC_32f(Pick(F1, N, 0), 2.0f, Pick(F2, N, 1), L); }},
      {"AddC_I", 1, [](int N, int L) { return ippsAddC_32f_I(1.0f, Pick(F2, N, 0), L); }},
      {"MulC_I", 1, [](int N, int L) { return ippsMulC_32f_I(2.0f, Pick(F2, N, 0), L); }},
      {"Sqr_I", 1, [](int N, int L) { return ippsSqr_32f_I(Pick(F2, N, 0), L); }},
      {"Sqr", 2, [](int N, int L) { return ippsSqr_32f(Pick(F1, N, 0), Pick(F2, N, 1), L); }},
      {"SubCRev_I", 1, [](int N, int L) { return ippsSubCRev_32f_I(1.0f, Pick(F2, N, 0), L); }},
      {"VectorSlope", 1, [](int N, int L) { return ippsVectorSlope_32f(Pick(F2, N, 0), L, 1.0, 2.0); }},
      {"Threshold_LT_I", 1, [](int N, int L) { return ippsThreshold_LT_32f_I(Pick(F2, N, 0), L, 5.0f); }},
      {"Threshold_GT", 2, [](int N, int L) { return ippsThreshold_GT_32f(Pick(F1, N, 0), Pick(F2, N, 1), L, -5.0f); }},
      {"Threshold_GT_I", 1, [](int N, int L) { return ippsThreshold_GT_32f_I(Pick(F2, N, 0), L, -5.0f); }},
      {"Threshold_GT_32s_I", 1, [](int N, int L) { return ippsThreshold_GT_32s_I(Pick(I2, N, 0), L, -5); }},
      {"OrC_32u_I", 1, [](int N, int L) { return ippsOrC_32u_I(1u, Pick(U1, N, 0), L); }},
  };
  return Cases;
}

// Resets the shared buffers, so it has to run before each call whose writes are to be checked.
// Destinations get 77, the value DestinationsUntouched looks for; F1 gets 1 to 8, valid input for
// the square roots too.
void Scribble() {
  for (int K = 0; K < 8; ++K) {
    F1[K] = float(K + 1);
    F2[K] = F3[K] = 77.0f;
    I1[K] = K;
    I2[K] = 77;
    L1[K] = 77;
    B1[K] = Ipp8u(K);
    B2[K] = 77;
    U1[K] = 77;
  }
}

bool DestinationsUntouched() {
  for (int K = 0; K < 8; ++K) {
    // Exact comparison is sound for the floats, as 77 is represented exactly. F3 is left out
    // because it is only the second source of Mul.
    if (F2[K] != 77.0f || I2[K] != 77 || L1[K] != 77 || B2[K] != 77 || U1[K] != 77) return false;
  }
  return true;
}

TEST(IppsStatus, EveryRoutineCoversTheIppsList) {
  int Listed = 0;
// Turns each entry of the routine list into one increment and ignores its arguments. A routine
// added to the list therefore needs a row in StatusCases before the totals agree again.
#define DOV_COUNT(Result, Name, Params, Args) ++Listed;
  DOV_IPPS_ROUTINES(DOV_COUNT)
#undef DOV_COUNT
  EXPECT_EQ(Listed, int(StatusCases().size()));
}

TEST(IppsStatus, NullPointersThenSizesThenSuccess) {
  for (const TStatusCase& Case : StatusCases()) {
    SCOPED_TRACE(Case.Name);
    for (int NullIndex = 0; NullIndex < Case.PointerCount; ++NullIndex) {
      // Lengths 0 and -1 are wrong as well, yet the null pointer status must win, which fixes the
      // order of the two checks.
      for (int Len : {4, 0, -1}) {
        Scribble();
        EXPECT_EQ(ippStsNullPtrErr, Case.Call(NullIndex, Len)) << "null pointer " << NullIndex << " len " << Len;
        EXPECT_TRUE(DestinationsUntouched());
      }
    }
    // INT32_MIN is the one length whose negation does not fit in an int.
    for (int Len : {0, -1, INT32_MIN}) {
      Scribble();
      EXPECT_EQ(ippStsSizeErr, Case.Call(-1, Len)) << "len " << Len;
      EXPECT_TRUE(DestinationsUntouched());
    }
    Scribble();
    // Uses the whole of each buffer and shows that the row's other arguments are acceptable, so
    // the earlier rejections came from the pointer or the length. Only the status is checked here,
    // not the results.
    EXPECT_EQ(ippStsNoErr, Case.Call(-1, 8));
  }
}

}  // namespace
