// What the control base asks of the window system: QuickControlsWin32.cpp implements it with
// Win32, QuickControlsPosix.cpp with nothing (off Windows no control has a window).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Controls.h"
#include "QuickRegion.h"

class TPaintNode;
class ITouchTarget;

namespace quickplatform {

// Invalidates Area of the window without its child windows.
void InvalidateArea(vcl::TWindowHandle Window, const TQuickRegion& Area);
// WM_PAINT of a paint root: composes the update region through Node's list and copies it once.
void PaintRootWindow(TPaintNode& Node, vcl::TWindowHandle Window);
// WM_PAINT of a window its host paints: the update region is validated.
void ValidateWindow(vcl::TWindowHandle Window);
// Sets or clears WS_CLIPCHILDREN of an existing window.
void SetClipChildren(vcl::TWindowHandle Window, bool Clip);
void AcceptDroppedFiles(vcl::TWindowHandle Window, bool Accept);
// The names and client drop point of a drop handle (the WParam of WM_DROPFILES).
std::vector<std::string> DroppedFiles(uintptr_t Drop, vcl::TPoint& Point);
void FinishDrop(uintptr_t Drop);
// The clip box of a device context in its logical coordinates; false when it has none.
bool ClipBoxOf(void* DC, vcl::TRect& Box);
// The window under a screen point (none off Windows).
vcl::TWindowHandle WindowAtScreenPoint(vcl::TPoint Point);

// WM_PAINT of a window that paints straight on the screen (no bitmap, no list): PaintSelf draws
// the window's face on the DC around its visible windowless children, then each child gets
// WM_PAINT with the DC, its origin and clip set to it.
void PaintWindowDirect(vcl::TWinControl& Window, void (*PaintSelf)(vcl::TWinControl& Window, void* DC));
// Touch: WM_TOUCH of Window (ITouchTarget Target) read into the touch engine, the handle closed;
// a physical screen point in Window's logical coordinates; the evaluation of a touch hit test
// (false where the system cannot evaluate); registration for touch hit testing (client mode).
void HandleTouch(ITouchTarget* Target, uintptr_t WParam, intptr_t LParam);
vcl::TPoint PhysicalToLogical(vcl::TWindowHandle Window, vcl::TPoint Physical);
bool EvaluateTouchHit(intptr_t LParam, const std::vector<vcl::TRect>& Candidates, intptr_t& Result);
void RegisterTouchHitTesting(vcl::TWindowHandle Window);
// WM_GESTURENOTIFY: every system gesture blocked for Window.
void BlockGestures(vcl::TWindowHandle Window);
// Makes the window system ask Window for its cursor now (as if the pointer moved over its client area).
void RefreshCursor(vcl::TWindowHandle Window);
// The pending update region of Window; validation, pixel scrolling (SystemInvalidates: the
// uncovered strip invalidated by the window system).
TQuickRegion UpdateRegion(vcl::TWindowHandle Window);
void ValidateArea(vcl::TWindowHandle Window, const vcl::TRect& Rect);
void ScrollPixels(vcl::TWindowHandle Window, const vcl::TRect& Rect, int32_t DX, int32_t DY, bool SystemInvalidates);

}  // namespace quickplatform
