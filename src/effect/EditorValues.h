// The numbers and texts of the effect's editor that need no window: the value captions and hints
// of both knobs, the peak meter's decibel scale, the meter value of a block peak and the meter's
// fall and hold from the host's refresh interval. Portable and stateless; the editor form calls it.
// Meter values are on the meter's scale 0..65536 (the meter's Max); rows are pixels from the top.
#pragma once

#include <cstdint>
#include <string>

namespace editor {

// "5.6dB  1.90": the centred gain of the volume value (unity at 256) in dB with one decimal, two
// spaces, then the gain with two decimals; volume 0 gives "-INFdB  0.00". "." is the separator.
std::string VolumeText(int32_t Volume);

// "50% left", "Centered", "100% right": the balance value -128..128 as a position.
std::string BalanceText(int32_t Balance);

// The meter's decibel scale, from its height in pixels and the scaled 3-pixel margin.
struct TMeterScale {
  float DbPixels = 0;        // pixels per decibel
  int32_t ScaleHeight = 0;   // height less both margins
  int32_t ZeroDbPixels = 0;  // the 0 dB mark above the bottom of the scale
  int32_t Minus6Row = 0;     // row of the -6 dB mark until the first paint sets it
  int32_t ZeroDbValue = 0;   // the meter value of 0 dB
};
TMeterScale MeterScaleOf(int32_t MeterHeight, int32_t ScaledMargin);

// The meter value of a block peak (linear, 1.0 = 0 dB): linear in decibels, 0 for silence. A peak
// of 0 or less, or NaN, is silence; an infinite peak counts as the largest finite one.
int32_t MeterValueOfPeak(float Peak, const TMeterScale& Scale);

// The meter's fall per tick and hold length in ticks for a tick interval in ms, so that it falls
// by twice its full scale per second and holds a peak for 2 seconds. False (nothing to change) for
// an interval of 0 or less; huge intervals saturate instead of overflowing.
struct TMeterTiming {
  int32_t DecaySpeed = 0;
  int32_t HoldDuration = 0;
};
bool MeterTimingOf(int32_t IntervalMs, int32_t MeterMax, TMeterTiming& Timing);

// The unscaled row of the scale mark for -3 x Mark dB (Mark -1 is +3 dB, 13 is -39 dB).
int32_t ScaleMarkRow(int32_t Mark, int32_t ScaleHeight);

}  // namespace editor
