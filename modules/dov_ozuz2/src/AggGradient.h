// Gradient spans for the renderer: the colours that AGG's span_gradient gives over its linear
// span interpolator (raster coordinates mapped to 24.8 integers and stepped by a DDA, distances
// in 1/16 units), pixel for pixel, but with each distance's ramp entry looked up in a table
// built once per paint instead of a division per pixel, and the radial distances' square roots
// taken a whole span at a time.
#pragma once

#include <agg_color_rgba.h>
#include <agg_trans_affine.h>

#include <cstdint>
#include <vector>

namespace dovagg {

enum class GradientShape {
  Linear,  // the distance is the gradient-space x
  Radial,  // the distance from the gradient-space origin
};

class GradientSpan {
 public:
  // `toGradient` maps raster coordinates to gradient space; the ramp's first entry lies at the
  // distance d1, the last at d2; `entries` are its 256 premultiplied colours (kept, not copied).
  void Reset(GradientShape shape, const agg::trans_affine& toGradient, double d1, double d2,
             const agg::rgba8* entries);

  // The span generator interface of AGG's scanline renderers.
  void prepare() {}
  void generate(agg::rgba8* span, int x, int y, unsigned len);

  // The ramp entry of a distance (1/16 units), as span_gradient computes it.
  int EntryOf(int distance) const {
    const int64_t u = int64_t(distance) - d1_;
    if (u <= 0) return 0;
    if (u >= dd_) return 255;
    return index_.empty() ? int(u * 256 / dd_) : index_[size_t(u)];
  }

  // Ramp lengths up to this many 1/16 units get an index table; longer ones divide per pixel.
  static constexpr int kMaxTable = 1 << 16;

 private:
  template <GradientShape Shape>
  void Generate(agg::rgba8* span, int x, int y, unsigned len);

  GradientShape shape_ = GradientShape::Linear;
  agg::trans_affine toGradient_;
  const agg::rgba8* entries_ = nullptr;
  int d1_ = 0, dd_ = 1;
  std::vector<uint8_t> index_;   // entry of d1 + u for 0 <= u < dd_
  std::vector<int> xs_, ys_;     // one span's gradient coordinates, then distances
};

}  // namespace dovagg
