#include <windows.h>

#include "KnobControlsPlatform.h"

namespace knobplatform {

bool RightCtrlDown() { return (GetKeyState(VK_RCONTROL) & 0x8000) != 0; }

}  // namespace knobplatform
