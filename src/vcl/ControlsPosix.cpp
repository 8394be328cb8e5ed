// Off Windows there is no window system: no control gets a handle, every platform call on a
// null handle does nothing, and the portable logic runs (and is tested) on its own.
#include "Controls.h"
#include "ControlsPlatform.h"

namespace vcl {

namespace platform {

// Accepts the bounds and drops them: no window is there to move, so a control's position and size
// exist only in the control's own fields.
void SetWindowBounds(TWindowHandle, int32_t, int32_t, int32_t, int32_t) {}
TRect WindowBoundsInParent(TWindowHandle) { return {}; }
TRect WindowClientRect(TWindowHandle) { return {}; }
TPoint WindowClientOrigin(TWindowHandle) { return {}; }
void ShowWindowNow(TWindowHandle, bool) {}
void MinimizeWindow(TWindowHandle) {}
void EnableWindowNow(TWindowHandle, bool) {}
void SetWindowParent(TWindowHandle, TWindowHandle) {}
TWindowHandle ParkingWindow() { return nullptr; }
void SetWindowZOrder(TWindowHandle, bool) {}
void PlaceWindowBelow(TWindowHandle, TWindowHandle) {}
void SetWindowCaption(TWindowHandle, const std::string&) {}
void InvalidateWindowRect(TWindowHandle, const TRect*, bool) {}
void UpdateWindowNow(TWindowHandle) {}
void DestroyWindowNow(TWindowHandle) {}
// There is no default handling to ask for, so every message gets the fixed result 0.
intptr_t DefaultWindowProc(TWindowHandle, const TMessage&) { return 0; }
void SetCaptureWindow(TWindowHandle) {}
TWindowHandle CaptureWindow() { return nullptr; }
void SetFocusWindow(TWindowHandle) {}
TWindowHandle FocusWindow() { return nullptr; }
uint32_t MessageExtraInfo() { return 0; }
bool AltKeyDown() { return false; }
void PostMessageTo(TWindowHandle, uint32_t, uintptr_t, intptr_t) {}
void* StandardCursorHandle(TCursor) { return nullptr; }
void SetCursorNow(void*) {}
void FillRectWithColor(void*, const TRect&, TColor) {}
void PaintChildControls(TWinControl*, void*, TControl*) {}
// False sends TWinControl::HandleGesture to DefaultHandler. A reader installed through
// SetGestureReader is used instead of this one, so gestures can still be routed to DoGesture
// without a window system.
bool ReadSystemGesture(intptr_t, TGestureEventInfo&) { return false; }
void CloseSystemGesture(intptr_t) {}

}  // namespace platform

TShiftState KeyboardShiftState() { return 0; }

void SetCursorLookup(TCursorLookup) {}

// No window carries a control pointer here, so no handle can be traced back to a control.
TWinControl* FindControl(TWindowHandle) { return nullptr; }

// Copies only the caption and the bounds; the parent window and the styles keep their defaults,
// unlike in the Win32 version.
void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams{};
  Params.Caption = Text();
  Params.X = Left();
  Params.Y = Top();
  Params.Width = Width();
  Params.Height = Height();
}

// Returns without a handle and without an error, where the Win32 version throws EOutOfResources if
// no window results.
void TWinControl::CreateWnd() {}
void TWinControl::CreateWindowHandle(const TCreateParams&) {}
void TWinControl::DestroyWnd() { Handle_ = nullptr; }
void TWinControl::PaintHandler(TMessage&) {}

}  // namespace vcl
