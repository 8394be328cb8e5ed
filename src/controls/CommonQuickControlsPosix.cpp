/*
 * Stubs without a window frame: no message is handled here.
 */
#include "CommonQuickControlsPlatform.h"

namespace quickborder {
bool DispatchNonClient(TQuickBorderedControl&, vcl::TMessage&) { return false; }
void RecomputeFrame(TQuickBorderedControl&) {}
}  // namespace quickborder
