// Colour words of the vector frames: clamped per-channel shifts, the conversions between platform,
// bitmap and renderer colour words, and the border colours the classic frames and borders use.
#include <algorithm>

#include "BtnFrames.h"
#include "BtnFramesStyle.h"

namespace {

using btnframes::RoundToInt;

uint32_t SwapLowAndThirdByte(uint32_t Color) {
  // Green and the top byte stay put while bytes 0 and 2 trade places, so 0x80112233 becomes
  // 0x80332211. Applying it twice gives the original back, which is why one swap serves both
  // directions.
  return (Color & 0xFF00FF00u) | ((Color & 0xFFu) << 16) | ((Color >> 16) & 0xFFu);
}

}  // namespace

uint32_t ShiftColor(uint32_t Color, int32_t D) {
  uint32_t Result = Color & 0xFF000000u;
  for (int Shift = 0; Shift < 24; Shift += 8) {
    // The sum is taken in 64 bits so that an extreme D cannot overflow before the clamp. A channel
    // of 240 shifted by 32 gives 272, stored as 255.
    const int64_t Channel = static_cast<int64_t>((Color >> Shift) & 0xFFu) + D;
    Result |= static_cast<uint32_t>(std::clamp<int64_t>(Channel, 0, 255)) << Shift;
  }
  return Result;
}

uint32_t PlatformToDIBColor(uint32_t Color) { return SwapLowAndThirdByte(Color); }

uint32_t PlatformToOpaqueDIBColor(uint32_t Color) { return SwapLowAndThirdByte(Color) | 0xFF000000u; }

uint32_t DIBToRendererColor(uint32_t Color) { return SwapLowAndThirdByte(Color); }

uint32_t TBorderColors::Shade(float Factor) const {
  return ShiftColor(Base, RoundToInt(static_cast<double>(Amount) * Factor));
}

TBorderColors MakeBorderColors(uint32_t Base, float Strength) {
  const uint32_t Red = Base & 0xFFu, Green = (Base >> 8) & 0xFFu, Blue = (Base >> 16) & 0xFFu;
  const double Weighted = 19595.0 * Red + 38470.0 * Green + 7471.0 * Blue;
  TBorderColors Colors;
  Colors.Base = Base;
  // The weights sum to 65536, so dividing by 2^24 leaves luma / 256: white with Strength 32 gives
  // 31.875, and D becomes 32.
  Colors.Amount = static_cast<float>(Strength * Weighted / 16777216.0);
  const int32_t D = RoundToInt(Colors.Amount);
  Colors.Dark = ShiftColor(Base, -D);
  Colors.Light = ShiftColor(Base, D);
  return Colors;
}
