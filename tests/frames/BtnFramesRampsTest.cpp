// Gradient ramps: the curve shapes, the 1/128-byte channel values with int16 saturation, the
// three-colour split and the shade ramps, read back from the paint's ramp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "BtnFrames.h"
#include "BtnFramesRecordingRenderer.h"

namespace {

using btnframes_test::Recording;

double Cube(double X) { return X * X * X; }
double Smooth(double G) { return G * G * (G - 2) * (G - 2); }

TEST(BtnFramesRamps, CurveShapes) {
  struct TCase {
    const char* Name;
    int32_t Flags;
    float Shape;
    std::function<double(double)> G;
  };
  const TCase Cases[] = {
      {"linear", 0, 0, [](double T) { return T; }},
      {"shape 1 is t^3", 0, 1, [](double T) { return Cube(T); }},
      {"shape -1 is 1 - (1 - t)^3", 0, -1, [](double T) { return 1 - Cube(1 - T); }},
      {"shape 0.4", 0, 0.4f, [](double T) { return T + 0.4 * (Cube(T) - T); }},
      {"shape -0.2", 0, -0.2f, [](double T) { return 1 - ((1 - T) + 0.2 * (Cube(1 - T) - (1 - T))); }},
      {"exponential", RampExponential, 0.5f, [](double T) { return std::expm1(2 * T) / std::expm1(2); }},
      {"exponential falling", RampExponential, -1.5f, [](double T) { return std::expm1(-6 * T) / std::expm1(-6); }},
      {"exponential shape 0 is linear", RampExponential, 0, [](double T) { return T; }},
      {"smooth", RampSmooth, 0, [](double T) { return Smooth(T); }},
      {"smooth t^3", RampSmooth, 1, [](double T) { return Smooth(Cube(T)); }},
      {"smooth exponential", RampSmooth | RampExponential, 1, [](double T) { return Smooth(std::expm1(4 * T) / std::expm1(4)); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    for (int32_t N : {256, 37, 2}) {
      std::vector<float> G(static_cast<size_t>(N), -1);
      ComputeRampCurve(G.data(), N, C.Flags, C.Shape);
      for (int32_t I = 0; I < N; ++I) ASSERT_NEAR(G[I], C.G(static_cast<double>(I) / (N - 1)), 2e-6) << "N " << N << " entry " << I;
    }
  }
}

TEST(BtnFramesRamps, RunOfOneEntryIsItsStart) {
  for (int32_t Flags : {0, int32_t{RampExponential}, int32_t{RampSmooth}}) {
    float G = -1;
    ComputeRampCurve(&G, 1, Flags, 1);
    EXPECT_EQ(G, 0) << Flags;
  }
}

// The exponential curve stays a curve from 0 to 1 for shapes whose e^(4s) leaves the float range.
TEST(BtnFramesRamps, ExtremeExponentialShapesStayFinite) {
  for (float Shape : {40.0f, -40.0f, 1e30f}) {
    std::vector<float> G(256);
    ComputeRampCurve(G.data(), 256, RampExponential, Shape);
    EXPECT_NEAR(G[0], 0, 1e-6);
    EXPECT_NEAR(G[255], 1, 1e-5);
    for (float V : G) ASSERT_TRUE(std::isfinite(V) && V >= -1e-6f && V <= 1 + 1e-5f) << Shape;
  }
}

class RampEntries : public ::testing::Test {
 protected:
  void SetUp() override { btnframes_test::UseRecordingRenderer(); }
  void TearDown() override { SetDIBRendererFactory(nullptr); }
  // Channel C (0 red .. 3 alpha) of entry E of paint Index.
  int Channel(int Index, int E, int C) { return Recording(DIB_).Ramps[Index][E * 4 + C]; }
  TDIB DIB_{8, 8, 32, true};
};

TEST_F(RampEntries, GradientRunsOverAllFourChannels) {
  AddGradientRamp(DIB_, 0x10FF0000, 0xF0000080, 1, 0, 0);  // $AABBGGRR
  const int From[4] = {0, 0, 255, 16}, To[4] = {128, 0, 0, 240};
  for (int E : {0, 1, 100, 254, 255})
    for (int C = 0; C < 4; ++C) {
      const double Expected = std::nearbyint(128.0 * (From[C] + (To[C] - From[C]) * (E / 255.0)));
      EXPECT_EQ(Channel(1, E, C), Expected) << "entry " << E << " channel " << C;
    }
  EXPECT_EQ(Channel(0, 128, 2), 0) << "the line paint's ramp is untouched";
}

TEST_F(RampEntries, ShadesSaturateToSixteenBitsAndKeepAlpha) {
  AddShadeRamp(DIB_, 0x80FF8000, 0, 0, 0, 400, -500);  // red 0, green 128, blue 255, alpha 128
  struct TCase {
    int Entry, Channel, Value;
  };
  const TCase Cases[] = {
      {0, 0, -32768}, {0, 1, -32768}, {0, 2, (255 - 500) * 128},  // below the byte range, kept
      {255, 0, 32767}, {255, 1, 32767}, {255, 2, 32767},
      {128, 0, -6174},  // (-500 + 900 * 128/255) * 128, rounded
  };
  for (const TCase& C : Cases) EXPECT_EQ(Channel(0, C.Entry, C.Channel), C.Value) << C.Entry << "/" << C.Channel;
  for (int E = 0; E < 256; ++E) ASSERT_EQ(Channel(0, E, 3), 128 * 128) << E;
}

// Split is clamped to 0..256: nothing is written outside the ramp, and each run keeps its ends.
TEST_F(RampEntries, ThreeColourSplit) {
  const uint32_t C1 = 0xFF000000, C2 = 0xFF000080, C3 = 0xFF0000FF;  // red 0, 128, 255
  struct TCase {
    int32_t Split;
    int First, Last;  // red of entries 0 and 255
    int AtSplit;      // red of the entry at the clamped split (or entry 255)
  };
  const TCase Cases[] = {{-5, 128, 255, 128}, {0, 128, 255, 128}, {100, 0, 255, 128}, {256, 0, 128, 128}, {300, 0, 128, 128}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Split);
    AddGradientRamp3(DIB_, C1, C2, 1, 0, 0, 0, C.Split, C3);
    EXPECT_EQ(Channel(1, 0, 0), C.First * 128);
    EXPECT_EQ(Channel(1, 255, 0), C.Last * 128);
    EXPECT_EQ(Channel(1, std::clamp(C.Split, 0, 255), 0), C.AtSplit * 128);
  }
  // The two runs have their own shapes: entries 0..99 with Shape1, 100..255 with Shape2.
  AddGradientRamp3(DIB_, C1, C2, 1, 0, -1, 1, 100, C3);
  EXPECT_EQ(Channel(1, 50, 0), std::nearbyint(128 * 128 * Cube(50 / 99.0)));
  EXPECT_EQ(Channel(1, 99, 0), 128 * 128);
  EXPECT_EQ(Channel(1, 178, 0), std::nearbyint(128 * (128 + 127 * (1 - Cube(1 - 78 / 155.0)))));
}

TEST_F(RampEntries, ShadeRampFromHoldsItsFirstEntryBelow) {
  struct TCase {
    int32_t First;
    int Held;  // entries 0..Held-1 equal entry Held's value
  };
  for (const TCase& C : {TCase{179, 179}, TCase{-5, 0}, TCase{0, 0}, TCase{300, 256}}) {
    SCOPED_TRACE(C.First);
    AddShadeRampFrom(DIB_, 0xFF404040, C.First, 0, 1, -32, 16);
    const int Start = (64 + 16) * 128;
    for (int E = 0; E < std::min(C.Held + 1, 256); ++E) ASSERT_EQ(Channel(0, E, 0), Start) << E;
    if (C.Held < 256) {
      EXPECT_EQ(Channel(0, 255, 0), (64 - 32) * 128);
      const int N = 256 - C.Held, E = C.Held + N / 2;
      const double G = std::expm1(4.0 * (N / 2) / (N - 1)) / std::expm1(4.0);
      EXPECT_EQ(Channel(0, E, 0), std::nearbyint(128 * (80 - 48 * G))) << "exponential run";
    }
  }
}

}  // namespace
