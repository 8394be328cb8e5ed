// Coverage-plane filters applied to a rasterised glyph before it is cached: the edge contrast of
// Sharpness and every font filter (tone curves, blurs, shadows and glows). Coverage is one byte per
// pixel, 0..255. Filters that spread ink pad the plane first, so nothing is cut off.
#pragma once

#include <cstdint>
#include <vector>

#include "FontCacheApi.h"

namespace fontcache {

struct CoveragePlane {
  int Left = 0, Top = 0, Width = 0, Height = 0;  // placement relative to the pen, y down
  std::vector<uint8_t> Pixels;
};

struct FilteredGlyph {
  CoveragePlane Main;
  std::vector<uint8_t> Effect;  // empty, or the same box as Main
  bool EffectIsShadow = false;
};

// Sigmoid contrast: 1 leaves coverage alone, above 1 sharpens, below 1 softens; 0 and 255 stay.
void ApplySharpness(CoveragePlane& plane, float sharpness);

// The margin a filter needs around the glyph box.
int FilterPadding(uint16_t filter);

FilteredGlyph ApplyFilter(CoveragePlane plane, uint16_t filter);

}  // namespace fontcache
