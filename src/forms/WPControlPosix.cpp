// The forms' window requests off Windows: there are no windows, so nothing happens and every
// answer is empty.
#include "WPControlPlatform.h"

namespace wpplatform {

// Answers each window request without a window system: queries return null, false, zero or a
// default value, and commands do nothing. Data still passes through in two places. ReadRect and
// WriteRect work on the memory LParam points to, and the coordinate conversions return the point
// they were given.
intptr_t SendToWindow(vcl::TWindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }
void PostToWindow(vcl::TWindowHandle, uint32_t, uintptr_t, intptr_t) {}
vcl::TWindowHandle ParentWindowOf(vcl::TWindowHandle) { return nullptr; }
vcl::TWindowHandle CaptureWindow() { return nullptr; }
vcl::TWindowHandle FocusWindow() { return nullptr; }
void SetFocusWindow(vcl::TWindowHandle) {}
bool LockDrawing(vcl::TWindowHandle) { return false; }
void UnlockDrawing() {}
void FrameChanged(vcl::TWindowHandle) {}
void ShrinkProposedClient(intptr_t, const vcl::TRect&) {}
// LParam is taken as the address of a vcl::TRect here, not of a system RECT, so callers must pass
// that type; zero gives a default rectangle.
vcl::TRect ReadRect(intptr_t LParam) { return LParam ? *reinterpret_cast<const vcl::TRect*>(LParam) : vcl::TRect{}; }
void WriteRect(intptr_t LParam, const vcl::TRect& R) {
  if (LParam) *reinterpret_cast<vcl::TRect*>(LParam) = R;
}
void WriteTrackSizes(intptr_t, vcl::TPoint, vcl::TPoint) {}
TPosRequest ReadPosRequest(intptr_t) { return {}; }
void WritePosRequest(intptr_t, const TPosRequest&) {}
void PaintNonClient(TWPControl&, vcl::TWindowHandle, uintptr_t) {}
bool IsMinimized(vcl::TWindowHandle) { return false; }
void SetArrowCursor() {}
void SetMouseTransparent(vcl::TWindowHandle, bool) {}
vcl::TRect WindowRectInParent(vcl::TWindowHandle) { return {}; }
// Screen and client coordinates coincide without a window origin: (30, 40) stays (30, 40), also
// through ClientToScreenOf and back.
vcl::TPoint ScreenToClientOf(vcl::TWindowHandle, vcl::TPoint P) { return P; }
vcl::TPoint ClientToScreenOf(vcl::TWindowHandle, vcl::TPoint P) { return P; }
bool IsMainFormWindow(vcl::TWindowHandle) { return false; }
bool MinMaxAnimation() { return false; }
void SetMinMaxAnimation(bool) {}
void ShowWithoutActivating(vcl::TWindowHandle) {}
void RegisterTouchHitTesting(vcl::TWindowHandle) {}
void SetSystemHooks(const TSystemHooks&) {}

}  // namespace wpplatform
