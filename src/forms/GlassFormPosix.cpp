// Off Windows no form has a window: there is no glass, no conversion and nothing to dispatch.
#include "GlassFormPlatform.h"

namespace glassplatform {

bool CompositionEnabled() { return false; }
void SetGlassFrame(vcl::TWindowHandle, bool, bool, const vcl::TRect&) {}
vcl::TPoint PhysicalToLogical(vcl::TWindowHandle, vcl::TPoint P) { return P; }
void DispatchPendingPaints(int32_t) {}
bool LeftButtonDown() { return false; }
void FocusWindow(vcl::TWindowHandle) {}

}  // namespace glassplatform
