// The bordered controls' non-client border: the width each border style reserves on every side,
// the client rectangle it leaves and the bevel colours it is drawn with. The windowed base of
// bordered controls (TQuickBorderedControl) answers its non-client messages with these and with
// the window half in QuickBorderedFaceWin32.h.
//
// Rectangles are window coordinates in pixels; colours are platform colours (red in the low byte).
#pragma once

#include <cstdint>

#include "BtnFrames.h"
#include "Classes.h"

inline constexpr int32_t DefaultBevelDepth = 86;

// 0 for bsNone, bsUnknown and bsRaised, 2 for the double styles, 1 for the others (and for values
// beyond the list).
int32_t QuickBorderWidth(uint8_t Style);
// The window rectangle shrunk by the style's width on every side (never inside out).
vcl::TRect BorderedClientRect(const vcl::TRect& WindowRect, uint8_t Style);
// The bevel colours from the parent's background colour and the bevel depth.
TBorderColors BorderedBevelColors(uint32_t ParentBackColor, int32_t BevelDepth);
