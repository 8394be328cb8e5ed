// What the vector forms ask of the window system beyond the form base: GlassFormWin32.cpp answers
// with Win32 and the desktop manager (looked up at run time), GlassFormPosix.cpp with nothing.
// Internal to the forms.
#pragma once

#include <cstdint>

#include "Controls.h"

namespace glassplatform {

// Whether the desktop manager composes the desktop (false without one).
bool CompositionEnabled();
// Extends the glass into the window by Margins (left, top, right, bottom), the whole window when
// Sheet, or removes it (Enable false); then the frame is redrawn.
void SetGlassFrame(vcl::TWindowHandle Window, bool Enable, bool Sheet, const vcl::TRect& Margins);
// A physical screen point as a logical one where the system offers the conversion, else P.
vcl::TPoint PhysicalToLogical(vcl::TWindowHandle Window, vcl::TPoint P);
// Dispatches up to Max paint messages waiting for the thread's windows.
void DispatchPendingPaints(int32_t Max);
// Whether the left mouse button is held down now.
bool LeftButtonDown();
// Hands the focus to the window itself.
void FocusWindow(vcl::TWindowHandle Window);

}  // namespace glassplatform
