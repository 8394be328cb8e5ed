// What the knob controls ask of the window system beyond the control base: KnobControlsWin32.cpp
// asks the keyboard, KnobControlsPosix.cpp has none. Gesture records are read by the framework's
// windows, which route them to the knob.
#pragma once

namespace knobplatform {

// The right Ctrl key is held now (a left or right press then jumps to the clicked value).
bool RightCtrlDown();

}  // namespace knobplatform
