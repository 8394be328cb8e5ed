// The gain law against its reference table, the normalised mapping and absurd inputs.
#include "BalanceGainLaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "BalanceEffect.h"
#include "VP_PlugClass.h"

namespace balance {
namespace {

std::array<float, 4> GainsFor(int32_t Balance, int32_t Volume) {
  TBalanceEffect Effect;
  Effect.AccessParameter(kBalanceParam, Balance, pfSet);
  Effect.AccessParameter(kVolumeParam, Volume, pfSet);
  std::array<float, 4> Gains;
  for (int i = 0; i < 4; ++i) Gains[i] = Effect.TargetGain[i].load();
  return Gains;
}

struct TReferenceRow {
  int32_t Balance, Volume;
  double G[4];
};

TEST(BalanceGainLaw, MatchesReferenceTableToFiveDecimals) {
  const TReferenceRow Table[] = {
      {0, 256, {1.00000, 1.00000, 0, 0}},       {0, 320, {1.90328, 1.90328, 0, 0}},
      {0, 160, {0.34758, 0.34758, 0, 0}},       {0, 0, {0, 0, 0, 0}},
      {-128, 256, {0.70711, 0, 0.70711, 0}},    {128, 256, {0, 0.70711, 0, 0.70711}},
      {-64, 256, {0.84462, 0.34985, 0.49477, 0}}, {64, 256, {0.34985, 0.84462, 0, 0.49477}},
  };
  for (const TReferenceRow& Row : Table) {
    const std::array<float, 4> Gains = GainsFor(Row.Balance, Row.Volume);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(Gains[i], Row.G[i], 0.5e-5) << "balance " << Row.Balance << " volume " << Row.Volume << " g" << i;
  }
  // Full right leaves the far channel at a residue of the cosine, far below audibility.
  EXPECT_LT(std::fabs(GainsFor(128, 256)[0]), 1e-16f);
}

TEST(BalanceGainLaw, DefaultsGiveTheLiteralNearUnityGain) {
  // The law rounds 1/(10 cos pi/4) and 10 x that to singles: the centre gain lands one unit in
  // the last place above 1.
  const std::array<float, 4> Gains = GainsFor(0, 256);
  EXPECT_EQ(Gains[0], 1.00000012f);
  EXPECT_EQ(Gains[1], 1.00000012f);
  EXPECT_EQ(Gains[2], 0.0f);
  EXPECT_EQ(Gains[3], 0.0f);
  EXPECT_FLOAT_EQ(BalanceGainScale(), 0.1414214f);
}

TEST(BalanceGainLaw, PanShapeAtCentreAndEnds) {
  const float Scale = BalanceGainScale();
  const TPanShape Left = ShapeBalance(-128, Scale), Centre = ShapeBalance(0, Scale), Right = ShapeBalance(128, Scale);
  EXPECT_EQ(Left.PanPosition, 0.0f);
  EXPECT_EQ(Centre.PanPosition, 0.5f);
  EXPECT_EQ(Right.PanPosition, 1.0f);
  EXPECT_EQ(Left.PanSigned, -1.0f);
  EXPECT_EQ(Right.PanSigned, 1.0f);
  EXPECT_EQ(Centre.PanAttenuation, Scale);
  EXPECT_FLOAT_EQ(Left.PanAttenuation, Scale * 0.5f);
  EXPECT_FLOAT_EQ(Right.PanAttenuation, Scale * 0.5f);
}

TEST(BalanceGainLaw, RoundHalfEvenRoundsTiesToEven) {
  const struct { double In, Out; } Cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-7.0, -7},
  };
  for (const auto& Case : Cases) EXPECT_EQ(RoundHalfEven(Case.In), Case.Out) << Case.In;
}

TEST(BalanceGainLaw, NormalizedValuesMapIntoTheRange) {
  const TParamRange Balance{-128, 128}, Volume{0, 320};
  const struct { int32_t In; TParamRange Range; int32_t Out; } Cases[] = {
      {0, Balance, -128},     {32768, Balance, 0},   {49152, Balance, 64},  {65536, Balance, 128},
      {0, Volume, 0},         {32768, Volume, 160},  {65536, Volume, 320},
      {128, Balance, -128},   // 0.5 rounds to even 0
      {384, Balance, -126},   // 1.5 rounds to even 2
      {-65536, Volume, -320}, // outside the scale: mapped, not clamped
      {std::numeric_limits<int32_t>::max(), Volume, 10485760},
      {std::numeric_limits<int32_t>::min(), Balance, -8388736},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(MapNormalizedValue(Case.In, Case.Range), Case.Out) << Case.In << " in " << Case.Range.Min << ".." << Case.Range.Max;
}

TEST(BalanceGainLaw, AbsurdParameterValuesNeverGiveNonFiniteGains) {
  const int32_t Extremes[] = {std::numeric_limits<int32_t>::min(), -1000000, -129, 321, 100000,
                              std::numeric_limits<int32_t>::max()};
  for (int32_t Balance : Extremes)
    for (int32_t Volume : Extremes) {
      const std::array<float, 4> Gains = GainsFor(Balance, Volume);
      for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isfinite(Gains[i])) << "balance " << Balance << " volume " << Volume << " g" << i;
    }
  // A volume whose law overflows counts as silence; a moderately large one is used as it is.
  EXPECT_EQ(GainsFor(0, std::numeric_limits<int32_t>::max())[0], 0.0f);
  EXPECT_GT(GainsFor(0, 2000)[0], 1e6f);
}

}  // namespace
}  // namespace balance
