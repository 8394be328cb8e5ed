// Vector knob geometry: the clicked value, the sweep of degenerate angles, the hit test by shape,
// the hot zones, the ruler and its pauses, and the colour shades.
#include <gtest/gtest.h>

#include <cmath>

#include "VectorWheelGeometry.h"

namespace {

using namespace knob;

TEST(VectorWheelGeometry, ValueAtPointOfTheDefaultAngles) {
  struct TCase {
    int32_t X, Y, Min, Max;
    bool Endless;
    int32_t Value;
  };
  const TScaleAngles A;  // gap of 2pi/7 at the bottom
  const TCase Cases[] = {
      {27, 0, 0, 100, false, 50},   // twelve o'clock (centre 27.5)
      {55, 27, 0, 100, false, 79},  // three o'clock
      {27, 55, 0, 100, false, 100}, // in the gap
      {20, 50, 0, 100, false, 100},
      {0, 28, 0, 100, false, 20},   // just below nine o'clock
      {27, 0, -128, 128, false, -1},  // half a pixel left of twelve
      {27, 0, 0, 9, true, 5},       // endless: ten steps, the middle is 5
      {55, 27, 0, 9, true, 8},
      {27, 55, 0, 9, true, 0},      // the last step wraps to the first
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(ValueAtAngle(56, 56, A, C.Min, C.Max, C.Endless, C.X, C.Y), C.Value)
        << C.X << "," << C.Y << " " << C.Min << ".." << C.Max;
  }
}

TEST(VectorWheelGeometry, SweepOfDegenerateAnglesIsAFullTurn) {
  struct TCase {
    double Start, End, Sweep;
  };
  const TCase Cases[] = {
      {1.5 * Pi, 1.5 * Pi, 2 * Pi},        // the editor's knobs
      {1.0, 1.0 + 2 * Pi, 2 * Pi},         // end a full turn past the start
      {1.0, 1.0 + 4 * Pi, 2 * Pi},
      {(1.5 - 1.0) * Pi, (1.5 + 1.0) * Pi, 2 * Pi},  // a gap of a whole turn
      {(1.5 - 1.0 / 7) * Pi, (1.5 + 1.0 / 7) * Pi, 2 * Pi * 6 / 7},
  };
  for (const TCase& C : Cases) {
    const double S = ScaleSweep(C.Start, C.End);
    EXPECT_NEAR(S, C.Sweep, 1e-6) << C.Start << " " << C.End;
    const int32_t V = ValueAtAngle(56, 56, {C.Start, C.End}, 0, 100, false, 10, 10);
    EXPECT_GE(V, 0);
    EXPECT_LE(V, 100);
  }
  // The editor's full circle: 0 of -128..128 at twelve, 256 of 0..320 at 0.8 of the turn.
  const TScaleAngles Full{1.5 * Pi, 1.5 * Pi};
  EXPECT_NEAR(std::fmod(PositionAngle(Full, 0.5) + 4 * Pi, 2 * Pi), 0.5 * Pi, 1e-9);
  EXPECT_NEAR(PositionAngle(Full, 256.0 / 320), 1.5 * Pi - 1.6 * Pi, 1e-9);
}

TEST(VectorWheelGeometry, PreciseHitTestRadius) {
  struct TCase {
    double X, Y;
    bool Hit;
  };
  // 56 x 56 with HotSide 3: centre 27.5, radius 27.5; hit when the reduced distance <= 28.5.
  const TCase Cases[] = {
      {27.5, -3.9, true}, {27.5, -4.1, false}, {-3.9, 27.5, true}, {-4.1, 27.5, false},
      {27.5 + 3 + 20.1, 27.5 + 3 + 20.1, true},  // 28.43 on the diagonal
      {27.5 + 3 + 20.2, 27.5 + 3 + 20.2, false}, {0, 0, false}, {55, 55, false}, {27, 27, true},
  };
  for (const TCase& C : Cases) EXPECT_EQ(PreciseHit(56, 56, 3, 3, C.X, C.Y), C.Hit) << C.X << "," << C.Y;
}

TEST(VectorWheelGeometry, HotZones) {
  struct TCase {
    int32_t C;
    bool Gesture;
    int32_t Speed;
  };
  // 56 pixels: thirds of 18, lead-in 7.
  const TCase Cases[] = {{0, false, 7}, {6, false, 1}, {10, false, 0}, {10, true, 1}, {28, true, 0},
                         {55, false, -7}, {48, false, 0}, {48, true, -1}, {37, false, 0}};
  for (const TCase& C : Cases) EXPECT_EQ(VectorHotZoneAt(56, 56, 0, C.C, C.Gesture), C.Speed) << C.C;
}

TEST(VectorWheelGeometry, RulerAndRulerPauses) {
  EXPECT_TRUE(BuildRuler(0, 0, 0).empty());
  auto Ruler = BuildRuler(8, 4, 0);
  ASSERT_EQ(Ruler.size(), 33u);
  int Big = 0;
  for (size_t D = 0; D < Ruler.size(); ++D) {
    EXPECT_EQ(Ruler[D].Size < 0, D % 4 == 0) << D;
    Big += Ruler[D].Size < 0;
  }
  EXPECT_EQ(Big, 9);
  EXPECT_FLOAT_EQ(Ruler[16].Pos, 0.5f);
  const auto Growing = BuildRuler(2, 2, 1);
  EXPECT_FLOAT_EQ(Growing.front().Size, -0.1f);
  EXPECT_FLOAT_EQ(Growing.back().Size, -1.0f);
  const auto Middle = BuildRuler(2, 2, 2);
  EXPECT_FLOAT_EQ(Middle[2].Size, -0.1f);

  auto R3 = BuildRuler(3, 1, 0);  // 0..100: 33.3 -> 33, 66.7 -> 67; the ends are no pauses
  EXPECT_EQ(RulerPauses(R3, true, 0, 100, false), (std::vector<int32_t>{33, 67}));
  EXPECT_FLOAT_EQ(R3[1].Pos, 0.33f);
  auto E = BuildRuler(2, 1, 0);  // endless 0..9: 0, 5 and 10 (= Max + 1, not inside)
  EXPECT_EQ(RulerPauses(E, false, 0, 9, true), (std::vector<int32_t>{0, 5}));
}

TEST(VectorWheelGeometry, ColourOperations) {
  EXPECT_EQ(Shade(0x80102030u, 40), 0x80384858u);
  EXPECT_EQ(Shade(0x00F01005u, -20), 0x00DC0000u);
  EXPECT_EQ(Shade(0x00F0F0F0u, 40), 0x00FFFFFFu);
  EXPECT_EQ(ShadeAmount(0xFFFFFF, -80), -79);  // white: almost the full amount
  EXPECT_EQ(ShadeAmount(0x000000, -80), 0);
  EXPECT_EQ(ShadeAmount(0x4D483F, -80), -21);  // -21.8 truncated
  EXPECT_EQ(Blend(0xFF0000FFu, 0x000000FFu, 128), 0x7F0000FFu);
  EXPECT_EQ(Blend(0x00FFFFFFu, 0x00000000u, 256), 0x00FFFFFFu);
  EXPECT_EQ(Blend(0x00FFFFFFu, 0x00000000u, 0), 0u);
  // Mix shades A down to the darker of its own and X's limits.
  EXPECT_EQ(Mix(0x808080u, 0xFFFFFFu, 0, 0), 0xFF808080u);
  EXPECT_EQ(Mix(0x808080u, 0x000000u, 100, 60), 0xFF000000u);
  const uint32_t Bright = BrightGearOutColor(0x4D483F);
  EXPECT_EQ(Bright >> 24, 0xFFu);
  EXPECT_GT(Bright & 0xFF, 0x4Du + 30);
}

}  // namespace
