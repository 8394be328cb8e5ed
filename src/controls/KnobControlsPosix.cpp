#include "KnobControlsPlatform.h"

namespace knobplatform {

// Off Windows there are no windows and no keyboard state: the key is never down.
bool RightCtrlDown() { return false; }

}  // namespace knobplatform
