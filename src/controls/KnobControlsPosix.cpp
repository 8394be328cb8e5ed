#include "KnobControlsPlatform.h"

namespace knobplatform {

// Off Windows there are no windows and no keyboard state: the key is never down.
bool RightCtrlDown() { return false; }

// Nor gesture messages.
bool ReadGesture(uintptr_t, intptr_t, knob::TWheelGesture&) { return false; }
void CloseGesture(intptr_t) {}

}  // namespace knobplatform
