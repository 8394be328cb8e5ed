// The balance effect's gain law: the two integer parameters (balance, centre 0; volume, unity at
// 256 of 320) become the four gains of the stereo matrix. Gain order: 0 left from left, 1 right
// from right, 2 left from right, 3 right from left. Intermediate values are doubles, rounded to an
// IEEE single where the law rounds; every result is a single. Portable, no state.
#pragma once

#include <array>
#include <cstdint>

namespace balance {

struct TParamRange {
  int32_t Min;
  int32_t Max;
};

// Rounds to the nearest integer, halves to even, whatever the floating-point rounding mode.
double RoundHalfEven(double Value);

// Maps Value from the normalised scale 0..65536 into Range: Round(Value / 65536 x (Max - Min)) + Min.
// Results beyond the int32 range saturate (only possible for ranges wider than 16 bits).
int32_t MapNormalizedValue(int32_t Value, TParamRange Range);

// 1 / (10 cos(pi/4)), about 0.1414214: scales the balance law's level factor.
float BalanceGainScale();

// What the balance parameter sets: position 0 (full left) to 1 (full right), the signed position
// -1 to 1, and the level factor, GainScale at the centre falling to half of it at either end.
struct TPanShape {
  float PanPosition;
  float PanSigned;
  float PanAttenuation;
};
TPanShape ShapeBalance(int32_t Balance, float GainScale);

// Volume / VolumeMax as a single.
float VolumePositionOf(int32_t Volume, int32_t VolumeMax);

// The four target gains. A gain that comes out infinite or NaN (absurd parameter values) is 0.
std::array<float, 4> TargetGainsOf(float VolumePosition, const TPanShape& Pan);

}  // namespace balance
