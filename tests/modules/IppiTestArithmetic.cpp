// Add, subtract and multiply by constants with scale factors: every byte value in every channel,
// a table of constants and every scale from -1 to 8 (and beyond, where all results saturate or
// vanish), exactly against value * 2^-scale rounded half to even and saturated.
#include <cmath>

#include "IppiTestSupport.h"

namespace {

using ippitest::TImage;

using TRoutine = IppStatus(DOV_IPPAPI*)(const Ipp8u*, Ipp8u*, int, IppiSize, int);

// One routine under test with its model: Apply gives the exact integer result for one channel,
// before scaling and saturation, which Expected then adds.
struct TForm {
  const char* Name;
  TRoutine Routine;
  int Channels;
  int (*Apply)(int D, int K);
};

int Add(int D, int K) { return D + K; }
// The constant is taken from the pixel, so the result can be negative: 3 - 5 = -2, which Expected
// turns into 0.
int Sub(int D, int K) { return D - K; }
int Mul(int D, int K) { return D * K; }

const TForm Forms[] = {
    {"AddC3", dovipp::ippiAddC_8u_C3IRSfs, 3, Add}, {"AddC4", dovipp::ippiAddC_8u_C4IRSfs, 4, Add},
    {"SubC3", dovipp::ippiSubC_8u_C3IRSfs, 3, Sub}, {"SubC4", dovipp::ippiSubC_8u_C4IRSfs, 4, Sub},
    {"MulC3", dovipp::ippiMulC_8u_C3IRSfs, 3, Mul},
};

// Scales in double, where a scale such as 100 or -40 is no problem, while an integer shift that
// wide would be undefined. Rounding comes before the clamp: 5 at scale 1 is 2.5 and gives 2; 200
// at scale -1 is 400 and gives 255.
uint8_t Expected(int Value, int Scale) {
  const double Scaled = std::nearbyint(std::ldexp(double(Value), -Scale));  // ties to even
  return uint8_t(Scaled < 0 ? 0 : (Scaled > 255 ? 255 : Scaled));
}

TEST(IppiArithmetic, EveryValueConstantAndScaleIsExact) {
  const uint8_t Constants[][4] = {{0, 0, 0, 0},      {1, 2, 3, 4},       {3, 5, 7, 9},     {127, 128, 129, 64},
                                  {200, 17, 90, 33}, {255, 254, 1, 128}, {16, 48, 96, 250}};
  std::vector<int> Scales;
  for (int S = -1; S <= 8; ++S) Scales.push_back(S);
  // The largest product is 255 * 255 = 65025. At scale 16 it is 0.99 and still rounds to 1; at
  // scale 17 it is 0.496 and becomes 0, so 16 and 17 straddle the point where all results vanish.
  for (int S : {-2, -8, -9, -40, 9, 12, 15, 16, 17, 31, 100}) Scales.push_back(S);
  // Every channel sees every byte value; 261 pixels reach the vector loop and a scalar tail.
  constexpr int Width = 261, Height = 2;
  for (const TForm& Form : Forms)
    for (const auto& K : Constants)
      for (int Scale : Scales) {
        SCOPED_TRACE(std::string(Form.Name) + " constant " + std::to_string(K[0]) + " scale " + std::to_string(Scale));
        TImage Image(Width, Height, Form.Channels, 5, 1);
        // The step of 85 between channels gives the channels of a pixel different values, so a
        // routine that mixes channels up is caught.
        for (int Y = 0; Y < Height; ++Y)
          for (int X = 0; X < Width; ++X)
            for (int C = 0; C < Form.Channels; ++C) Image.At(X, Y)[C] = uint8_t(X + 85 * C + 7 * Y);
        // The routines work in place, so the operands for the expected values must come from this
        // snapshot.
        const auto Before = Image.Bytes();
        ASSERT_EQ(ippStsNoErr, Form.Routine(K, Image.Data(), Image.Step, Image.Size(), Scale));
        ASSERT_TRUE(Image.OutsideUnchanged(Before));
        for (int Y = 0; Y < Height; ++Y)
          for (int X = 0; X < Width; ++X)
            for (int C = 0; C < Form.Channels; ++C) {
              const int D = Image.AtIn(Before, X, Y)[C];
              ASSERT_EQ(Expected(Form.Apply(D, K[C]), Scale), Image.At(X, Y)[C]) << "value " << D << " channel " << C;
            }
      }
}

TEST(IppiArithmetic, TiesRoundToEven) {
  // 3 / 2 = 1.5 -> 2, 5 / 2 = 2.5 -> 2, 7 / 4 = 1.75 -> 2, 2 / 4 = 0.5 -> 0, 6 / 4 = 1.5 -> 2, 1 / 2 -> 0.
  struct TCase {
    uint8_t Pixel;
    uint8_t Constant;
    int Scale;
    uint8_t Result;
  };
  // The first and last cases both form the product 3, once with the 3 as constant and once as
  // pixel, and must round alike.
  const TCase Cases[] = {{1, 3, 1, 2}, {5, 1, 1, 2}, {7, 1, 2, 2}, {2, 1, 2, 0},
                         {6, 1, 2, 2}, {1, 1, 1, 0}, {3, 1, 1, 2}};
  for (const TCase& C : Cases) {
    uint8_t Pixel[3] = {C.Pixel, C.Pixel, C.Pixel};
    const uint8_t K[3] = {C.Constant, C.Constant, C.Constant};
    ASSERT_EQ(ippStsNoErr, dovipp::ippiMulC_8u_C3IRSfs(K, Pixel, 3, {1, 1}, C.Scale));
    EXPECT_EQ(C.Result, Pixel[0]) << int(C.Pixel) << " * " << int(C.Constant) << " >> " << C.Scale;
  }
}

TEST(IppiArithmetic, RegionGeometriesAndStatus) {
  // At scale 0 nothing is rounded, so these constants test the clamping: 10 + 250 gives 255 and 10
  // - 250 gives 0.
  const uint8_t K[4] = {250, 3, 128, 77};
  for (const TForm& Form : Forms)
    for (const auto& G : ippitest::Geometries()) {
      SCOPED_TRACE(std::string(Form.Name) + " " + ippitest::GeometryName(G));
      TImage Image(G, Form.Channels);
      const auto Before = Image.Bytes();
      ASSERT_EQ(ippStsNoErr, Form.Routine(K, Image.Data(), Image.Step, Image.Size(), 0));
      EXPECT_TRUE(Image.OutsideUnchanged(Before));
      for (int Y = 0; Y < G.Height; ++Y)
        for (int X = 0; X < G.Width; ++X)
          for (int C = 0; C < Form.Channels; ++C)
            ASSERT_EQ(Expected(Form.Apply(Image.AtIn(Before, X, Y)[C], K[C]), 0), Image.At(X, Y)[C]);
    }
  uint8_t P[16] = {};
  for (const TForm& Form : Forms) {
    EXPECT_EQ(ippStsNullPtrErr, Form.Routine(nullptr, P, 16, {1, 1}, 0));
    // This call has a null image and an empty width, and the next has an empty height and a zero
    // step. The expected codes fix the order of the checks: pointers, then size, then step.
    EXPECT_EQ(ippStsNullPtrErr, Form.Routine(K, nullptr, 16, {0, 1}, 0));
    EXPECT_EQ(ippStsSizeErr, Form.Routine(K, P, 0, {1, 0}, 0));
    EXPECT_EQ(ippStsStepErr, Form.Routine(K, P, 0, {1, 1}, 0));
  }
}

}  // namespace
