// The renderer's pixel stage: coverage of polygons by the sort-free CellRaster, or by AGG's
// scanline rasteriser for large boxes, both with the same spans (non-zero rule, linear
// coverage, no gamma), painted onto premultiplied BGRA pixels with a solid colour
// or a gradient span (AggGradient.h) by the span blender (AggBlend.h). Axis-aligned rectangles
// take an exact fast path.
#pragma once

#include <agg_color_rgba.h>

#include <cstdint>
#include <memory>

#include "AggGeometry.h"

namespace dovagg {

// Attached pixels (bytes blue, green, red, alpha; premultiplied) and the clip box, left and top
// included, right and bottom excluded, already cut to the image.
struct Surface {
  uint8_t* pixels = nullptr;
  int32_t width = 0, height = 0, stride = 0;
  int32_t clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0;
  bool Drawable() const { return pixels && clipX1 < clipX2 && clipY1 < clipY2; }
};

// A premultiplied 256-entry ramp.
struct RampTable {
  agg::rgba8 entries[256];
  static unsigned size() { return 256; }
  const agg::rgba8& operator[](unsigned i) const { return entries[i]; }
};

// A paint resolved for one DrawPath: premultiplied colours, and for gradients the map from
// raster coordinates to gradient space (where the ramp runs from d1 to d2).
struct ResolvedPaint {
  enum class Kind { Solid, Linear, Radial } kind = Kind::Solid;
  agg::rgba8 solid;       // premultiplied
  RampTable lut;          // premultiplied ramp
  Affine toGradient;      // raster coordinates -> gradient space
  double d1 = 0, d2 = 1;  // gradient-space distances of the ramp's ends
};

// Device coordinates beyond this (in pixels from the origin) make a path undrawable.
constexpr double kMaxDeviceCoordinate = 1 << 30;

class Raster {
 public:
  Raster();
  ~Raster();
  // Maps `path` by `toRaster` (drawing units -> raster coordinates, pixel (i, j) covering
  // [i, i + 1) x [j, j + 1)) and paints it. Nothing is drawn when a mapped point is not finite
  // or lies beyond kMaxDeviceCoordinate.
  void Fill(const Surface& surface, const FlatPath& path, const Affine& toRaster,
            const ResolvedPaint& paint);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Test seam: false sends every path to AGG's rasteriser, the reference whose spans CellRaster
// must give; true (the default) lets boxes within CellRaster's limits take it.
void UseCellRasterForTesting(bool use);

// Winding number test of the point against the polygons (open subpaths closed).
bool InsideNonZero(const FlatPath& path, Point p);

}  // namespace dovagg
