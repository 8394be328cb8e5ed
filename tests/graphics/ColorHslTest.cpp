// Colours to hue, saturation and lightness and back: known colours, and every colour of a coarse
// grid coming back unchanged.
#include <gtest/gtest.h>

#include "ColorHsl.h"

namespace {

TEST(ColorHsl, KnownColours) {
  const struct {
    uint32_t Color;
    double H, S, L;
  } Cases[] = {
      {0x0000FF, 0, 1, 0.5},          // red
      {0x00FF00, 1.0 / 3, 1, 0.5},    // green
      {0xFF0000, 2.0 / 3, 1, 0.5},    // blue
      {0x808080, 0, 0, 128.0 / 255},  // grey: no hue, no saturation
      {0xFFFFFF, 0, 0, 1},
      {0x000000, 0, 0, 0},
      {0x4080C0, 1.0 / 12, 128.0 / 254, 128.0 / 255},  // orange, just above half lightness
  };
  for (const auto& C : Cases) {
    const hsl::THsl V = hsl::FromColor(C.Color | 0xAB000000u);  // the top byte is ignored
    EXPECT_NEAR(V.H, C.H, 1e-9) << std::hex << C.Color;
    EXPECT_NEAR(V.S, C.S, 1e-9) << std::hex << C.Color;
    EXPECT_NEAR(V.L, C.L, 1e-9) << std::hex << C.Color;
    EXPECT_EQ(hsl::ToColor(V), C.Color);
  }
}

TEST(ColorHsl, RoundTripKeepsEveryColour) {
  for (uint32_t R = 0; R < 256; R += 15)
    for (uint32_t G = 0; G < 256; G += 17)
      for (uint32_t B = 0; B < 256; B += 5) {
        const uint32_t C = R | (G << 8) | (B << 16);
        ASSERT_EQ(hsl::ToColor(hsl::FromColor(C)), C) << std::hex << C;
      }
}

}  // namespace
