// The reviewed knob sheets: the editor's two knobs at min, middle, max, pressed and pointer-over,
// then one row per style enumeration, drawn at a display scale onto the editor's background.
#pragma once

#include <memory>
#include <string>

#include "DIBmp.h"
#include "VectorWheelPaint.h"

namespace knobsheet {

inline constexpr float SheetScales[] = {1.0f, 1.5f, 2.0f};

// The look the editor gives both knobs; Volume selects the volume knob's fill colours.
knob::TVectorWheelStyle EditorKnobStyle(bool Volume);
// The balance knob (-128..128, pause at 0, centred arc) or the volume knob (0..320, pause at 256).
knob::TVectorWheelState EditorKnobState(bool Volume, int32_t Value);

std::unique_ptr<TDIB> RenderKnobSheet(float Scale);
std::string SheetFileName(float Scale);  // "knobs-x1.png", "knobs-x1_5.png", "knobs-x2.png"

}  // namespace knobsheet
