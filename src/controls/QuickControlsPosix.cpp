// Off Windows no control has a window: nothing to invalidate, paint or drop.
#include "QuickControlsPlatform.h"

namespace quickplatform {

void InvalidateArea(vcl::TWindowHandle, const TQuickRegion&) {}
void PaintRootWindow(TPaintNode&, vcl::TWindowHandle) {}
void ValidateWindow(vcl::TWindowHandle) {}
void SetClipChildren(vcl::TWindowHandle, bool) {}
void AcceptDroppedFiles(vcl::TWindowHandle, bool) {}
// Point keeps the value the caller gave it, so the empty list is the only answer to read.
std::vector<std::string> DroppedFiles(uintptr_t, vcl::TPoint&) { return {}; }
void FinishDrop(uintptr_t) {}
// Box is not written; false tells the caller to ignore it.
bool ClipBoxOf(void*, vcl::TRect&) { return false; }
vcl::TWindowHandle WindowAtScreenPoint(vcl::TPoint) { return nullptr; }
void PaintWindowDirect(vcl::TWinControl&, void (*)(vcl::TWinControl&, void*)) {}
void HandleTouch(ITouchTarget*, uintptr_t, intptr_t) {}
// With no window to scale for, a physical point already counts as a logical one.
vcl::TPoint PhysicalToLogical(vcl::TWindowHandle, vcl::TPoint Physical) { return Physical; }
// Result stays unwritten, as it does on Win32 when the evaluation fails, so callers must look at
// the return value first.
bool EvaluateTouchHit(intptr_t, const std::vector<vcl::TRect>&, intptr_t&) { return false; }
void RegisterTouchHitTesting(vcl::TWindowHandle) {}
void BlockGestures(vcl::TWindowHandle) {}
void RefreshCursor(vcl::TWindowHandle) {}
// An empty region reads as nothing waiting to be painted.
TQuickRegion UpdateRegion(vcl::TWindowHandle) { return {}; }
void ValidateArea(vcl::TWindowHandle, const vcl::TRect&) {}
void ScrollPixels(vcl::TWindowHandle, const vcl::TRect&, int32_t, int32_t, bool) {}

}  // namespace quickplatform
