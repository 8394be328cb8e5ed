// The module's vector renderer: the operations of dovrender::IRenderer on AGG's rasteriser,
// with our own path flattening, strokes, stroke bands and transformation. Every operation
// catches everything, so nothing escapes into the caller's module.
#pragma once

#include "DovRenderer.h"

namespace dovagg {

// A new renderer (not attached: it draws nothing until Attach), or null without memory.
dovrender::IRenderer* CreateRenderer() noexcept;

}  // namespace dovagg
