/*
 * Turns parameter values into captions, and peaks and heights into meter values and pixel rows.
 * MeterValueOfPeak depends on the scale MeterScaleOf made, while ScaleMarkRow places the drawn
 * marks on a logarithmic curve of its own.
 */
#include "EditorValues.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "BalanceGainLaw.h"
#include "SoundProcs.h"

namespace editor {
namespace {

// Fixed notation with Decimals digits, "." as separator whatever the locale; infinities are
// written as a sign followed by "INF".
std::string FixedText(double Value, int Decimals) {
  // Handled before to_chars, which would write infinities and NaN in lower case.
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  if (std::isnan(Value)) return "NAN";
  char Digits[400];  // room for any double printed in fixed notation
  const auto Result = std::to_chars(Digits, Digits + sizeof Digits, Value, std::chars_format::fixed, Decimals);
  return std::string(Digits, Result.ptr);
}

int32_t SaturatedRound(double Value) {
  const double Rounded = balance::RoundHalfEven(Value);
  // The negated test also catches NaN, which ends at the minimum.
  if (!(Rounded > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (Rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(Rounded);
}

}  // namespace

std::string VolumeText(int32_t Volume) {
  const float Position = float(Volume * (1.0 / 256));
  // Unity is taken apart so that it shows exactly 0.0dB. Volume 128 gives (sqrt(11) - 1) * 0.1 =
  // 0.232, shown as -12.7dB and 0.23.
  const float Gain = Position == 1.0f ? 1.0f : float((std::exp(double(Position) * double(float(std::log(11.0)))) - 1) * 0.1);
  const double Db = std::fabs(Gain) > 0 ? 20 * std::log10(std::fabs(double(Gain))) : -HUGE_VAL;
  return FixedText(Db, 1) + "dB  " + FixedText(Gain, 2);
}

std::string BalanceText(int32_t Balance) { return PanText(Balance / 128.0); }

TMeterScale MeterScaleOf(int32_t MeterHeight, int32_t ScaledMargin) {
  TMeterScale Scale;
  // Height 118 and margin 3 give a step of 16.71, a scale height of 112, 0 dB at 112 - 17 = 95
  // pixels and a meter value of 55588.
  const double Step = (double(MeterHeight) - 1) / 7;  // one 6 dB step of the scale
  Scale.DbPixels = float(Step / 6);
  Scale.ScaleHeight = MeterHeight - 2 * ScaledMargin;
  Scale.ZeroDbPixels = Scale.ScaleHeight - SaturatedRound(Step);
  Scale.Minus6Row = SaturatedRound(2 * Step);
  Scale.ZeroDbValue =
      Scale.ScaleHeight > 0 ? int32_t(int64_t(Scale.ZeroDbPixels) * 65536 / Scale.ScaleHeight) : 0;
  return Scale;
}

int32_t MeterValueOfPeak(float Peak, const TMeterScale& Scale) {
  if (!(Peak > 0)) return 0;  // silence, also NaN
  if (std::isinf(Peak)) Peak = std::numeric_limits<float>::max();
  if (Scale.ScaleHeight <= 0) return 0;
  const float K = float(20 * double(Scale.DbPixels) * 65536 / Scale.ScaleHeight);
  const float Decibels = float(std::log10(Peak));
  // On that scale K is about 32601, so a peak of 0.5 gives -9814 + 55588 = 45774. Very quiet peaks
  // come out negative.
  const int64_t Value = int64_t(SaturatedRound(double(Decibels) * K)) + Scale.ZeroDbValue;
  return SaturatedRound(double(Value));
}

bool MeterTimingOf(int32_t IntervalMs, int32_t MeterMax, TMeterTiming& Timing) {
  if (IntervalMs <= 0) return false;
  const long double Interval = IntervalMs;
  // A 40 ms interval and a maximum of 65536 give a fall of 5243 and a hold of 50 ticks.
  Timing.DecaySpeed = SaturatedRound(double((long double)MeterMax * 2 / 1000 * Interval));
  Timing.HoldDuration = SaturatedRound(double(2000 / Interval));
  return true;
}

int32_t ScaleMarkRow(int32_t Mark, int32_t ScaleHeight) {
  const float Level = float(std::pow(10.0, -3.0 * Mark / 20));
  const float Height = float(ScaleHeight);
  // Mark 0 has level 1, so its row lies 15% down: 17 for a height of 112.
  const float Y = Height - Height * 0.85f * float(std::log(1 + 41 * double(Level)) / std::log(42.0));
  return SaturatedRound(Y);
}

}  // namespace editor
