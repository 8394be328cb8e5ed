// What the portable half of the controls asks of the window system. ControlsWin32.cpp answers with
// real windows; ControlsPosix.cpp has no windows, so every handle stays null and every call on a
// null handle does nothing. Internal to src/vcl.
#pragma once

#include <cstdint>
#include <string>

#include "Controls.h"

namespace vcl::platform {

// Window geometry: Left/Top in the parent window's client area (the screen for top-level windows).
void SetWindowBounds(TWindowHandle Window, int32_t Left, int32_t Top, int32_t Width, int32_t Height);
TRect WindowBoundsInParent(TWindowHandle Window);
TRect WindowClientRect(TWindowHandle Window);
TPoint WindowClientOrigin(TWindowHandle Window);
void ShowWindowNow(TWindowHandle Window, bool Show);
void MinimizeWindow(TWindowHandle Window);
void EnableWindowNow(TWindowHandle Window, bool Enable);
void SetWindowParent(TWindowHandle Window, TWindowHandle NewParent);
// A hidden window that holds the windows of controls removed from their parent, so that a later
// parent can take them over without re-creating them.
TWindowHandle ParkingWindow();
// Top or bottom of its siblings; no move, no size, no activation.
void SetWindowZOrder(TWindowHandle Window, bool TopMost);
// Directly below Above among its siblings (Above null: the top); no move, no size, no activation.
void PlaceWindowBelow(TWindowHandle Window, TWindowHandle Above);
void SetWindowCaption(TWindowHandle Window, const std::string& Text);
void InvalidateWindowRect(TWindowHandle Window, const TRect* Rect, bool Erase);
void UpdateWindowNow(TWindowHandle Window);
void DestroyWindowNow(TWindowHandle Window);
// The window system's handling of a message nobody handled.
intptr_t DefaultWindowProc(TWindowHandle Window, const TMessage& Message);

void SetCaptureWindow(TWindowHandle Window);  // nullptr: release
TWindowHandle CaptureWindow();
void SetFocusWindow(TWindowHandle Window);
TWindowHandle FocusWindow();
uint32_t MessageExtraInfo();
bool AltKeyDown();

// The record behind a gesture message's LParam (Location in screen pixels) and its release; the
// system's functions are looked up at run time. False, and nothing, without them.
bool ReadSystemGesture(intptr_t Handle, TGestureEventInfo& Info);
void CloseSystemGesture(intptr_t Handle);

// Posts a message to a window's queue.
void PostMessageTo(TWindowHandle Window, uint32_t Msg, uintptr_t WParam, intptr_t LParam);
// The platform's cursor for a built-in index (crArrow, crCross, ...); nullptr for crNone.
void* StandardCursorHandle(TCursor Cursor);
void SetCursorNow(void* Cursor);

// Fills Rect of DC with a platform colour $00BBGGRR.
void FillRectWithColor(void* DC, const TRect& Rect, TColor Color);

// Paints the visible windowless children of Parent (from First, or all) on DC.
void PaintChildControls(TWinControl* Parent, void* DC, TControl* First);

}  // namespace vcl::platform
