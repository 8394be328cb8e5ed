// Outlines for the renderer's strokes, as polygons for the non-zero fill rule: plain strokes
// centred on the path, and paths grown or shrunk by a distance (the two edges of a stroke
// band). Joins and caps come from AGG's math_stroke; the walk along the path is ours.
#pragma once

#include "AggGeometry.h"

namespace dovagg {

struct StrokeStyle {
  double width = 1;          // full width of a centred stroke, drawing units
  int join = 2;              // 0 mitre, 1 mitre reverting to bevel, 2 round, 3 bevel
  double miterLimit = 4;     // in half-widths
  double approxScale = 1;    // device pixels per drawing unit times the resolution scale
};

// Appends to `out` the outline of every subpath of `in` stroked with `style`: open subpaths
// get butt caps, closed ones an outer and an inner polygon of opposite direction.
void StrokePaths(const FlatPath& in, const StrokeStyle& style, FlatPath& out);

// Appends to `out` every subpath of `in` (taken as closed) grown by `distance` (negative:
// shrunk). Outward is judged for the path as a whole from the sign of its total area, so holes
// of opposite direction shrink while the outline grows. `reverse` flips the output's direction.
void GrowPaths(const FlatPath& in, double distance, const StrokeStyle& style, bool reverse,
               FlatPath& out);

// Twice the signed area of a polygon; positive when it runs clockwise on a y-down screen.
double DoubleSignedArea(const Point* p, uint32_t count);

}  // namespace dovagg
