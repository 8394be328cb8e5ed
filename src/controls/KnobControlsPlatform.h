// What the knob controls ask of the window system beyond the control base:
// KnobControlsWin32.cpp asks the keyboard and reads gesture messages, KnobControlsPosix.cpp has
// neither.
#pragma once

#include <cstdint>

#include "WheelBehaviour.h"

namespace knobplatform {

// The right Ctrl key is held now (a left or right press then jumps to the clicked value).
bool RightCtrlDown();

// The gesture of a gesture message (its WParam and LParam); false when it cannot be read.
bool ReadGesture(uintptr_t WParam, intptr_t LParam, knob::TWheelGesture& Gesture);
// Frees the message's gesture record once the gesture was handled.
void CloseGesture(intptr_t LParam);

}  // namespace knobplatform
