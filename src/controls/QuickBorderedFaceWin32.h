// The window half of the bordered controls' border: answers to WM_NCCALCSIZE and WM_NCPAINT for
// a control that paints its own window. The update region of WM_NCPAINT belongs to the system
// (wParam 1 means the whole window): it is only read, through a copy, and never deleted.
// Interface thread only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "BtnFrames.h"

// WM_NCCALCSIZE: the proposed client rectangle (the first rectangle of either form of lParam)
// shrinks by the style's width on every side. The result for the window procedure: 0.
LRESULT BorderedNcCalcSize(LPARAM LParam, uint8_t Style);

// WM_NCPAINT: draws the style's border over the whole window rectangle, outside the client area
// and, when UpdateRegion is a region (screen coordinates), inside it. Nothing for bsNone or when
// the region leaves nothing outside the client area. False when nothing was drawn.
bool BorderedNcPaint(HWND Window, WPARAM UpdateRegion, uint8_t Style, const TBorderColors& Colors);
