// Blending of coverage spans onto premultiplied pixels (bytes blue, green, red, alpha), with
// the arithmetic of AGG's blender_rgba_pre: each channel becomes p + c k - p (a k), every
// product of two bytes rounded as rgba8::multiply rounds, so the pixels equal AGG's to the bit.
// Two pixels are worked on at a time in 16-bit lanes.
#pragma once

#include <agg_color_rgba.h>

#include <cstdint>

namespace dovagg {

// One colour under per-pixel covers.
void BlendSolidSpan(uint8_t* pixels, const agg::rgba8& color, const uint8_t* covers, int len);

// A colour per pixel (premultiplied, as AGG's span generators give them) under per-pixel covers.
void BlendColorSpan(uint8_t* pixels, const agg::rgba8* colors, const uint8_t* covers, int len);

}  // namespace dovagg
