// The vector renderer the toolkit's picture and input tests draw with: on Windows the shipped
// renderer module's export, loaded from the build's dist folder (so the tests draw through the
// module the library ships with); natively the renderer library linked into the test.
#pragma once

#include "DIBmp.h"

namespace vptest {

// Null when the module cannot be loaded or lacks the export.
TDIBRendererFactory TestRendererFactory();

}  // namespace vptest
