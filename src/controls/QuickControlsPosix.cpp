// Off Windows no control has a window: nothing to invalidate, paint or drop.
#include "QuickControlsPlatform.h"

namespace quickplatform {

void InvalidateArea(vcl::TWindowHandle, const TQuickRegion&) {}
void PaintRootWindow(TPaintNode&, vcl::TWindowHandle) {}
void ValidateWindow(vcl::TWindowHandle) {}
void SetClipChildren(vcl::TWindowHandle, bool) {}
void AcceptDroppedFiles(vcl::TWindowHandle, bool) {}
std::vector<std::string> DroppedFiles(uintptr_t, vcl::TPoint&) { return {}; }
void FinishDrop(uintptr_t) {}
bool ClipBoxOf(void*, vcl::TRect&) { return false; }
vcl::TWindowHandle WindowAtScreenPoint(vcl::TPoint) { return nullptr; }

}  // namespace quickplatform
