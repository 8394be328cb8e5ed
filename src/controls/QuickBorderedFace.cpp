/*
 * Derives a border's width, client rectangle and bevel colours from its style; the rectangle gets
 * its inset from the same switch that answers the width.
 */
#include "QuickBorderedFace.h"

#include <algorithm>

int32_t QuickBorderWidth(uint8_t Style) {
  switch (Style) {
    case bsNone: case bsUnknown: case bsRaised: return 0;
    case bsDouble: case bsFlatDouble: case bsOpaqueDouble: case bsMiterDouble: case bsColorDouble:
    case bsOutlineDouble: case bsOpaqueDoubleAlt: return 2;
    default: return 1;
  }
}

vcl::TRect BorderedClientRect(const vcl::TRect& WindowRect, uint8_t Style) {
  const int32_t B = QuickBorderWidth(Style);
  vcl::TRect R{WindowRect.Left + B, WindowRect.Top + B, WindowRect.Right - B, WindowRect.Bottom - B};
  // A window 3 wide from 0 with a border of 2 gives Left 2 and Right 1; Right is raised to 2.
  R.Right = std::max(R.Right, R.Left);
  R.Bottom = std::max(R.Bottom, R.Top);
  return R;
}

TBorderColors BorderedBevelColors(uint32_t ParentBackColor, int32_t BevelDepth) {
  return MakeBorderColors(ParentBackColor, static_cast<float>(BevelDepth));
}
