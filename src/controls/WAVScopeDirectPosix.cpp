// Builds without a window system paint only through invalidation.
#include "WAVScopeDirect.h"

bool PaintRootAreaNow(TPaintNode&, const TQuickRegion&) { return false; }

void SetDirectPaintWatch(TDirectPaintWatch) {}
