// The window side of the bordered controls (CommonQuickControlsWin32.cpp; off Windows no control
// has a window and nothing is handled).
#pragma once

#include "Messages.h"

class TQuickBorderedControl;

namespace quickborder {
// Answers the non-client size, hit test and paint of a bordered control that paints its own
// window; true when Message was handled (its Result set).
bool DispatchNonClient(TQuickBorderedControl& Control, vcl::TMessage& Message);
// Has the window frame computed again (a border style change).
void RecomputeFrame(TQuickBorderedControl& Control);
}  // namespace quickborder
