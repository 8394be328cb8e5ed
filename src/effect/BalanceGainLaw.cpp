/*
 * Turns balance and volume into matrix gains in two stages: ShapeBalance and VolumePositionOf each
 * reduce one parameter to singles, and TargetGainsOf joins them through an exponential level and
 * SplitPan. Nothing is kept between calls, so the caller stores the first stage and runs the
 * second again after either part changes.
 */
#include "BalanceGainLaw.h"

#include <cmath>
#include <limits>

#include "SoundProcs.h"

namespace balance {
namespace {

constexpr double kPi = 3.14159265358979323846;

float FiniteOrZero(float Gain) { return std::isfinite(Gain) ? Gain : 0.0f; }

// Casting a double outside the int32 range is undefined, so both ends are tested first.
int32_t SaturateToInt32(double Value) {
  if (Value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (Value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(Value);
}

}  // namespace

double RoundHalfEven(double Value) {
  const double Floor = std::floor(Value);
  const double Fraction = Value - Floor;
  if (Fraction > 0.5) return Floor + 1.0;
  if (Fraction < 0.5) return Floor;
  // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5, whose floor is
  // -3, gives -2.
  return std::fmod(Floor, 2.0) == 0.0 ? Floor : Floor + 1.0;
}

int32_t MapNormalizedValue(int32_t Value, TParamRange Range) {
  const double Span = static_cast<double>(Range.Max) - static_cast<double>(Range.Min);
  // For -128..128, Value 49152 is 0.75 * 256 = 192, then 192 - 128 = 64.
  const double Mapped = RoundHalfEven(static_cast<double>(Value) / 65536.0 * Span) + Range.Min;
  return SaturateToInt32(Mapped);
}

float BalanceGainScale() { return static_cast<float>(1.0 / (std::cos(kPi / 4.0) * 10.0)); }

TPanShape ShapeBalance(int32_t Balance, float GainScale) {
  TPanShape Shape;
  Shape.PanPosition = static_cast<float>((static_cast<double>(Balance) + 128.0) * (1.0 / 256.0));
  Shape.PanSigned = static_cast<float>(static_cast<double>(Balance) * (1.0 / 128.0));
  const double Offset = std::fabs(static_cast<double>(Shape.PanPosition) - 0.5);
  Shape.PanAttenuation = static_cast<float>((1.0 - std::sin(Offset * kPi) * 0.5) * GainScale);
  return Shape;
}

float VolumePositionOf(int32_t Volume, int32_t VolumeMax) {
  return static_cast<float>(static_cast<double>(Volume) / static_cast<double>(VolumeMax));
}

std::array<float, 4> TargetGainsOf(float VolumePosition, const TPanShape& Pan) {
  const float Exponent = static_cast<float>(static_cast<double>(VolumePosition) * 1.25);
  // Volume 256 of 320 gives position 0.8, exponent 1 and level 11 - 1 = 10; volume 0 gives exactly
  // 0.
  const float Level = static_cast<float>(std::exp(std::log(11.0) * Exponent) - 1.0);
  const float Magnitude = static_cast<float>(static_cast<double>(Level) * Pan.PanAttenuation);
  float Left = 0.0f;
  float Right = 0.0f;
  SplitPan(Magnitude, Pan.PanSigned, Left, Right);

  std::array<float, 4> Gains{FiniteOrZero(Left), FiniteOrZero(Right), 0.0f, 0.0f};
  // The near channel takes the difference of the two direct gains as its cross term.
  if (Pan.PanPosition >= 0.5f)
    Gains[3] = FiniteOrZero(Gains[1] - Gains[0]);
  else
    Gains[2] = FiniteOrZero(Gains[0] - Gains[1]);
  return Gains;
}

}  // namespace balance
