// Hue, saturation and lightness of platform colours $00BBGGRR (red in the low byte), for tints and
// brightened shades. Components run 0..1; the hue turns once over 0..1 starting at red.
#pragma once

#include <cstdint>

namespace hsl {

struct THsl {
  double H = 0, S = 0, L = 0;
};

// The top byte is ignored.
THsl FromColor(uint32_t Color);
// Channels rounded to the nearest byte, ties to even (the processor's default rounding, as
// everywhere in the toolkit); the top byte is 0.
uint32_t ToColor(const THsl& Hsl);

}  // namespace hsl
