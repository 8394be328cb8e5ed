// The meter's tick repaint without a paint message: the changed rows are composed through the
// paint root's list and copied to its window at once through a window device context, which
// skips the invalidate / WM_PAINT round (the region, the paint message, BeginPaint and EndPaint).
// When that cannot be done safely the caller invalidates as usual. Interface thread only.
#pragma once

#include "QuickPaintList.h"
#include "QuickRegion.h"

// Puts Area (Root's client coordinates) of the paint root Root on its window now. Refuses (returns
// false, nothing drawn) when Root has no window, the window or one of its ancestors is hidden or
// minimised, a paint of that window is already pending (the area then joins it), or the root's
// list is stale or locked (a resize or a change of the tree is in progress). Windows tree only;
// elsewhere it always refuses.
bool PaintRootAreaNow(TPaintNode& Root, const TQuickRegion& Area);

// Tests watch what went to the screen this way (null: nobody watches).
using TDirectPaintWatch = void (*)(TPaintNode& Root, const TQuickRegion& Area);
void SetDirectPaintWatch(TDirectPaintWatch Watch);
