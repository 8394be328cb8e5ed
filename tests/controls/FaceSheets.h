// Test fixtures of the controls' faces: the font unit set up on the real module with the shipped
// artwork fonts, and the reviewed sheets (labels, the shading layer, meters, bordered controls)
// drawn at a scale.
#pragma once

#include <memory>
#include <string>

class TDIB;

namespace facesheets {

// The real font-cache module of this tree and one font folder: the shipped artwork fonts.
void UseShippedFonts();
void ReleaseFonts();

// Opaque sheets; the scale multiplies every size and font height (the display metrics' scale).
std::unique_ptr<TDIB> RenderLabelSheet(float Scale);
std::unique_ptr<TDIB> RenderGradientSheet(float Scale);
std::unique_ptr<TDIB> RenderMeterSheet(float Scale);
// The bordered controls: every drawing border style on light, dark and mid panels (the last with a
// shallow bevel), each client area filled as the control would, inside the border.
std::unique_ptr<TDIB> RenderBorderedSheet(float Scale);

}  // namespace facesheets
