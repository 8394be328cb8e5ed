// The frame sheet: one labelled image of every vector frame style (up, half and down), the
// classic frame styles, every corner style as a filled shape, the border styles, arrow heads and
// a knob composition, all drawn at display scale S (96 * S pixels per inch) so the sheet has the
// same shapes at every scale. Used by the framesheet tool and the reference-image test.
// Pixels: 32-bit $AARRGGBB, opaque. Needs the bitmap renderer factory installed first.
#pragma once

#include <memory>

class TDIB;

namespace framesheet {

// A new opaque 32-bit sheet at scale S (S > 0; 1 = 96 pixels per inch).
std::unique_ptr<TDIB> RenderFrameSheet(float Scale);

// The three scales of the reviewed sheets and their file names (framesheet-<scale>.png).
inline constexpr float SheetScales[] = {1.0f, 1.5f, 2.0f};
const char* SheetFileName(float Scale);

}  // namespace framesheet
