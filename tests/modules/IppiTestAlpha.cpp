// Alpha premultiplication (exact, every colour and alpha pair) and constant-alpha composition
// for every rule against real-valued formulas, within one level; each with the SSE2 loops forced,
// with the AVX2 loops at most and with the best the processor has.
#include <cmath>

#include "IppiTestSupport.h"
#include "IppsTestSupport.h"

namespace {

using ippitest::Geometries;
using ippitest::TGeometry;
using ippitest::TImage;

class IppiAlphaPremul : public ippstest::FormTest {};
class IppiAlphaCompC : public ippstest::FormTest {};
INSTANTIATE_TEST_SUITE_P(Forms, IppiAlphaPremul,
                         testing::Values(ippstest::TForm::Baseline, ippstest::TForm::Avx2, ippstest::TForm::Best),
                         ippstest::FormName);
INSTANTIATE_TEST_SUITE_P(Forms, IppiAlphaCompC,
                         testing::Values(ippstest::TForm::Baseline, ippstest::TForm::Avx2, ippstest::TForm::Best),
                         ippstest::FormName);

TEST_P(IppiAlphaPremul, EveryColourAndAlphaRoundsToNearestAndAlphaStays) {
  // Pixel number N (row by row): alpha N / 256, colours N % 256, its inverse and a rotation, so
  // every colour meets every alpha. A width of 256 runs the vector loop only; a width of 3 (below
  // any vector width) runs every pair through the scalar tail.
  for (const int Width : {256, 3}) {
    SCOPED_TRACE(Width);
    const int Height = (65536 + Width - 1) / Width;
    TImage Image(Width, Height, 4, 12, 3);
    for (int N = 0; N < Width * Height; ++N) {
      uint8_t* P = Image.At(N % Width, N / Width);
      const uint8_t C = uint8_t(N % 256);
      P[0] = C, P[1] = uint8_t(255 - C), P[2] = uint8_t((C + 128) % 256), P[3] = uint8_t(N / 256 % 256);
    }
    const auto Before = Image.Bytes();
    ASSERT_EQ(ippStsNoErr, dovipp::ippiAlphaPremul_8u_AC4IR(Image.Data(), Image.Step, Image.Size()));
    EXPECT_TRUE(Image.OutsideUnchanged(Before));
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X) {
        const uint8_t* Old = Image.AtIn(Before, X, Y);
        const uint8_t* P = Image.At(X, Y);
        for (int C = 0; C < 3; ++C)
          ASSERT_EQ(std::nearbyint(Old[C] * Old[3] / 255.0), P[C])
              << "colour " << int(Old[C]) << " alpha " << int(Old[3]);
        ASSERT_EQ(Old[3], P[3]);
      }
  }
}

TEST_P(IppiAlphaPremul, OddGeometriesAndStatus) {
  for (const TGeometry& G : Geometries()) {
    SCOPED_TRACE(ippitest::GeometryName(G));
    TImage Image(G, 4);
    const auto Before = Image.Bytes();
    ASSERT_EQ(ippStsNoErr, dovipp::ippiAlphaPremul_8u_AC4IR(Image.Data(), Image.Step, Image.Size()));
    EXPECT_TRUE(Image.OutsideUnchanged(Before));
    for (int Y = 0; Y < G.Height; ++Y)
      for (int X = 0; X < G.Width; ++X) {
        const uint8_t* Old = Image.AtIn(Before, X, Y);
        for (int C = 0; C < 3; ++C) ASSERT_EQ(std::nearbyint(Old[C] * Old[3] / 255.0), Image.At(X, Y)[C]);
      }
  }
  uint8_t Pixel[4] = {};
  EXPECT_EQ(ippStsNullPtrErr, dovipp::ippiAlphaPremul_8u_AC4IR(nullptr, 4, {1, 1}));
  EXPECT_EQ(ippStsSizeErr, dovipp::ippiAlphaPremul_8u_AC4IR(Pixel, 4, {1, 0}));
  EXPECT_EQ(ippStsStepErr, dovipp::ippiAlphaPremul_8u_AC4IR(Pixel, 0, {1, 1}));
}

// Real-valued result of composing colour A (alpha a) with B (alpha b), both alphas in 0..1.
double Composed(IppiAlphaType Type, double A, double a, double B, double b) {
  switch (Type) {
    case ippAlphaOver: return a * A + (1 - a) * b * B;
    case ippAlphaIn: return a * A * b;
    case ippAlphaOut: return a * A * (1 - b);
    case ippAlphaATop: return a * A * b + (1 - a) * b * B;
    case ippAlphaXor: return a * A * (1 - b) + (1 - a) * b * B;
    case ippAlphaPlus: return a * A + b * B;
    case ippAlphaOverPremul: return A + (1 - a) * B;
    case ippAlphaInPremul: return A * b;
    case ippAlphaOutPremul: return A * (1 - b);
    case ippAlphaATopPremul: return A * b + (1 - a) * B;
    case ippAlphaXorPremul: return A * (1 - b) + (1 - a) * B;
    case ippAlphaPlusPremul: return A + B;
  }
  return -1;
}

using TAlphaComp = decltype(&dovipp::ippiAlphaCompC_8u_C3R);

TEST_P(IppiAlphaCompC, EveryRuleWithinOneLevelOfTheRealFormula) {
  const int Alphas[] = {0, 1, 64, 127, 128, 200, 254, 255};
  struct TForm {
    TAlphaComp Routine;
    int Channels;
  };
  const TForm Forms[] = {{dovipp::ippiAlphaCompC_8u_C3R, 3}, {dovipp::ippiAlphaCompC_8u_C4R, 4}};
  const TGeometry G{37, 9, 5, 3};
  for (const TForm& Form : Forms) {
    TImage A(G, Form.Channels, 0, 11), B(G.Width, G.Height, Form.Channels, 1, 1, 0, 12);
    for (int Type = ippAlphaOver; Type <= ippAlphaPlusPremul; ++Type)
      for (int A1 : Alphas)
        for (int A2 : Alphas) {
          SCOPED_TRACE("channels " + std::to_string(Form.Channels) + " type " + std::to_string(Type) + " alphas " +
                       std::to_string(A1) + "," + std::to_string(A2));
          TImage D(G.Width, G.Height, Form.Channels, 7, 2, 0, 13);
          const auto Before = D.Bytes();
          ASSERT_EQ(ippStsNoErr, Form.Routine(A.Data(), A.Step, Ipp8u(A1), B.Data(), B.Step, Ipp8u(A2), D.Data(),
                                              D.Step, D.Size(), IppiAlphaType(Type)));
          ASSERT_TRUE(D.OutsideUnchanged(Before));
          for (int Y = 0; Y < G.Height; ++Y)
            for (int X = 0; X < G.Width * Form.Channels; ++X) {
              const double Exact = Composed(IppiAlphaType(Type), A.At(0, Y)[X], A1 / 255.0, B.At(0, Y)[X], A2 / 255.0);
              const double Clamped = Exact > 255 ? 255 : Exact;
              ASSERT_LE(std::fabs(D.At(0, Y)[X] - Clamped), 1.0) << "byte " << X << " row " << Y << " exact " << Exact;
            }
        }
  }
}

TEST_P(IppiAlphaCompC, FactorsOfZeroAndOneAreExact) {
  // Over with an opaque first image is a copy of it; Plus of premultiplied images saturates A + B;
  // In with a transparent second image is black.
  for (const TGeometry& G : Geometries()) {
    SCOPED_TRACE(ippitest::GeometryName(G));
    TImage A(G, 4, 0, 21), B(G, 4, 0, 22), D(G, 4, 0, 23);
    ASSERT_EQ(ippStsNoErr, dovipp::ippiAlphaCompC_8u_C4R(A.Data(), A.Step, 255, B.Data(), B.Step, 90, D.Data(), D.Step,
                                                         D.Size(), ippAlphaOver));
    for (int Y = 0; Y < G.Height; ++Y) ASSERT_EQ(0, std::memcmp(A.At(0, Y), D.At(0, Y), size_t(G.Width) * 4));
    ASSERT_EQ(ippStsNoErr, dovipp::ippiAlphaCompC_8u_C3R(A.Data(), A.Step, 3, B.Data(), B.Step, 250, D.Data(), D.Step,
                                                         D.Size(), ippAlphaPlusPremul));
    for (int Y = 0; Y < G.Height; ++Y)
      for (int X = 0; X < G.Width * 3; ++X) ASSERT_EQ(std::min(255, A.At(0, Y)[X] + B.At(0, Y)[X]), D.At(0, Y)[X]);
    ASSERT_EQ(ippStsNoErr, dovipp::ippiAlphaCompC_8u_C3R(A.Data(), A.Step, 255, B.Data(), B.Step, 0, D.Data(), D.Step,
                                                         D.Size(), ippAlphaIn));
    for (int Y = 0; Y < G.Height; ++Y)
      for (int X = 0; X < G.Width * 3; ++X) ASSERT_EQ(0, D.At(0, Y)[X]);
  }
}

// The wider forms give exactly the bytes of the SSE2 form, for every rule and both channel
// counts, on padded rows (each row its own run) and on unpadded images (one long run), at
// widths that reach the 16-, 32- and 64-byte loops and their tails.
TEST(IppiAlphaCompCForms, EveryFormGivesTheSameBytes) {
  using TAlphaCompRoutine = decltype(&dovipp::ippiAlphaCompC_8u_C3R);
  const struct {
    TAlphaCompRoutine Routine;
    int Channels;
  } Routines[] = {{dovipp::ippiAlphaCompC_8u_C3R, 3}, {dovipp::ippiAlphaCompC_8u_C4R, 4}};
  for (const auto& R : Routines)
    for (const TGeometry G : {TGeometry{37, 5, 3, 2}, TGeometry{61, 3, 0, 0}})
      for (int Type = ippAlphaOver; Type <= ippAlphaPlusPremul; ++Type) {
        TImage A(G, R.Channels, 0, 31), B(G, R.Channels, 0, 32);
        std::vector<uint8_t> Results[3];
        for (int Form = 0; Form < 3; ++Form) {
          dovipp::ForceBaselineForTests(Form == 0);
          dovipp::LimitToAvx2ForTests(Form == 1);
          TImage D(G, R.Channels, 0, 33);
          ASSERT_EQ(ippStsNoErr, R.Routine(A.Data(), A.Step, 77, B.Data(), B.Step, 201, D.Data(), D.Step, D.Size(),
                                           IppiAlphaType(Type)));
          Results[Form] = D.Bytes();
        }
        dovipp::ForceBaselineForTests(false);
        dovipp::LimitToAvx2ForTests(false);
        ASSERT_EQ(Results[1], Results[0]) << "channels " << R.Channels << " type " << Type << " width " << G.Width;
        ASSERT_EQ(Results[2], Results[0]) << "channels " << R.Channels << " type " << Type << " width " << G.Width;
      }
}

TEST_P(IppiAlphaCompC, StatusCodes) {
  uint8_t P[64] = {};
  const IppiSize Roi{2, 2};
  for (TAlphaComp Routine : {&dovipp::ippiAlphaCompC_8u_C3R, &dovipp::ippiAlphaCompC_8u_C4R}) {
    EXPECT_EQ(ippStsNullPtrErr, Routine(nullptr, 8, 1, P, 8, 1, P, 8, Roi, ippAlphaOver));
    EXPECT_EQ(ippStsNullPtrErr, Routine(P, 8, 1, nullptr, 8, 1, P, 8, Roi, ippAlphaOver));
    EXPECT_EQ(ippStsNullPtrErr, Routine(P, 8, 1, P, 8, 1, nullptr, 8, {0, 0}, ippAlphaOver));
    EXPECT_EQ(ippStsSizeErr, Routine(P, 8, 1, P, 8, 1, P, 8, {0, 2}, ippAlphaOver));
    EXPECT_EQ(ippStsStepErr, Routine(P, 8, 1, P, 0, 1, P, 8, Roi, ippAlphaOver));
    EXPECT_LT(Routine(P, 8, 1, P, 8, 1, P + 32, 8, Roi, IppiAlphaType(12)), 0);
    EXPECT_LT(Routine(P, 8, 1, P, 8, 1, P + 32, 8, Roi, IppiAlphaType(15)), 0);
  }
}

}  // namespace
