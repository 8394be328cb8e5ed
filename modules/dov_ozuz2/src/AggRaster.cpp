#include "AggRaster.h"

#include "AggBlend.h"
#include "AggGradient.h"

#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace dovagg {

namespace {

using PixFmt = agg::pixfmt_bgra32_pre;
using BaseRenderer = agg::renderer_base<PixFmt>;
using Rasterizer = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>;

bool Usable(Point p) {
  return std::fabs(p.x) <= kMaxDeviceCoordinate && std::fabs(p.y) <= kMaxDeviceCoordinate;
}

// A closed or open subpath of four points whose edges alternate horizontal and vertical.
bool AxisAlignedRectangle(const std::vector<Point>& p, const FlatPath& path, double r[4]) {
  if (path.subs.size() != 1 || p.size() != 4) return false;
  const bool startsHorizontal = p[0].y == p[1].y;
  for (int i = 0; i < 4; ++i) {
    const Point& a = p[i];
    const Point& b = p[(i + 1) % 4];
    const bool horizontal = ((i % 2) == 0) == startsHorizontal;
    if (horizontal ? a.y != b.y : a.x != b.x) return false;
  }
  r[0] = std::min(p[0].x, p[2].x);
  r[1] = std::min(p[0].y, p[2].y);
  r[2] = std::max(p[0].x, p[2].x);
  r[3] = std::max(p[0].y, p[2].y);
  return r[0] < r[2] && r[1] < r[3];
}

// Fraction of the unit cell [i, i + 1) that the interval [a, b) covers.
double Overlap(int i, double a, double b) {
  return std::max(0.0, std::min(b, i + 1.0) - std::max(a, double(i)));
}

}  // namespace

struct Raster::Impl {
  Rasterizer ras;
  agg::scanline_u8 sl;
  std::vector<Point> mapped;
  std::vector<agg::rgba8> colors;
  GradientSpan gradient;
};

Raster::Raster() : impl_(std::make_unique<Impl>()) {}
Raster::~Raster() = default;

namespace {

agg::trans_affine ToAgg(const Affine& a) { return agg::trans_affine(a.sx, a.shy, a.shx, a.sy, a.tx, a.ty); }

// The rows of an axis-aligned rectangle: coverage is the product of the column's and the row's
// overlap, exactly what the rasteriser's area sampling gives. Each row is handed on as its
// span [x0, x0 + len) with the cover of the first column, of the inner ones and of the last.
template <class PaintRow>
void RectangleRows(const double* r, const Surface& s, PaintRow&& paintRow) {
  const int x0 = std::max<int>(s.clipX1, static_cast<int>(std::floor(r[0])));
  const int x1 = std::min<int>(s.clipX2, static_cast<int>(std::ceil(r[2])));
  const int y0 = std::max<int>(s.clipY1, static_cast<int>(std::floor(r[1])));
  const int y1 = std::min<int>(s.clipY2, static_cast<int>(std::ceil(r[3])));
  if (x0 >= x1 || y0 >= y1) return;
  const double left = Overlap(x0, r[0], r[2]);
  const double right = Overlap(x1 - 1, r[0], r[2]);
  auto cover = [](double c) { return static_cast<agg::int8u>(std::lround(c * 255)); };
  for (int y = y0; y < y1; ++y) {
    const double cy = Overlap(y, r[1], r[3]);
    paintRow(x0, y, x1 - x0, cover(left * cy), cover(cy), cover(right * cy));
  }
}

// The rasterised rows, each span cut to the clip box as renderer_base cuts it. `paint` gets the
// row's pixels, the span as rasterised (x, y, len: what a span generator must be run over), and
// the part inside the clip box (skip pixels from x, then count).
template <class PaintSpan>
void SweepSpans(Rasterizer& ras, agg::scanline_u8& sl, const Surface& s, PaintSpan&& paint) {
  if (!ras.rewind_scanlines()) return;
  sl.reset(ras.min_x(), ras.max_x());
  const ptrdiff_t stride = s.stride;
  uint8_t* origin = stride < 0 ? s.pixels - ptrdiff_t(s.height - 1) * stride : s.pixels;  // row 0
  while (ras.sweep_scanline(sl)) {
    const int y = sl.y();
    if (y < s.clipY1 || y >= s.clipY2) continue;
    uint8_t* row = origin + ptrdiff_t(y) * stride;
    unsigned n = sl.num_spans();
    for (auto span = sl.begin(); n != 0; --n, ++span) {
      const int x = span->x, len = span->len;
      const int from = std::max(x, s.clipX1), to = std::min(x + len, s.clipX2);
      if (from < to) paint(row, x, y, len, from - x, to - from, span->covers);
    }
  }
}

// Flattened: the sweep and the blend are inlined into one loop.
[[gnu::flatten, gnu::noinline]] void PaintSolid(Rasterizer& ras, agg::scanline_u8& sl, const Surface& s,
                                                const agg::rgba8& color) {
  SweepSpans(ras, sl, s, [&](uint8_t* row, int x, int, int, int skip, int count, const agg::int8u* covers) {
    BlendSolidSpan(row + 4 * ptrdiff_t(x + skip), color, covers + skip, count);
  });
}

[[gnu::flatten, gnu::noinline]] void PaintGradient(Rasterizer& ras, agg::scanline_u8& sl,
                                                   std::vector<agg::rgba8>& colors, BaseRenderer& ren,
                                                   GradientSpan& gen, const double* rect,
                                                   const Surface& s) {
  if (!rect) {
    SweepSpans(ras, sl, s, [&](uint8_t* row, int x, int y, int len, int skip, int count,
                               const agg::int8u* covers) {
      if (colors.size() < size_t(len)) colors.resize(len);
      gen.generate(colors.data(), x, y, unsigned(len));
      BlendColorSpan(row + 4 * ptrdiff_t(x + skip), colors.data() + skip, covers + skip, count);
    });
    return;
  }
  RectangleRows(rect, s, [&](int x, int y, int len, agg::int8u first, agg::int8u inner,
                             agg::int8u last) {
    colors.resize(len);
    gen.generate(colors.data(), x, y, len);
    if (len == 1) {
      ren.blend_color_hspan(x, y, 1, colors.data(), nullptr, std::min(first, last));
      return;
    }
    ren.blend_color_hspan(x, y, 1, colors.data(), nullptr, first);
    if (len > 2) ren.blend_color_hspan(x + 1, y, len - 2, colors.data() + 1, nullptr, inner);
    ren.blend_color_hspan(x + len - 1, y, 1, colors.data() + len - 1, nullptr, last);
  });
}

}  // namespace

void Raster::Fill(const Surface& s, const FlatPath& path, const Affine& toRaster,
                  const ResolvedPaint& paint) {
  if (!s.Drawable() || path.Empty()) return;
  Impl& m = *impl_;
  m.mapped.resize(path.points.size());
  for (size_t i = 0; i < path.points.size(); ++i) {
    const Point p = toRaster.Apply(path.points[i]);
    if (!Usable(p)) return;  // also NaN
    m.mapped[i] = p;
  }
  agg::rendering_buffer buffer(s.pixels, s.width, s.height, s.stride);
  PixFmt pixf(buffer);
  BaseRenderer ren(pixf);
  ren.clip_box(s.clipX1, s.clipY1, s.clipX2 - 1, s.clipY2 - 1);

  double rect[4];
  const bool rectangle = AxisAlignedRectangle(m.mapped, path, rect);
  if (!rectangle) {
    m.ras.reset();
    m.ras.filling_rule(agg::fill_non_zero);
    m.ras.clip_box(s.clipX1, s.clipY1, s.clipX2, s.clipY2);
    for (const FlatPath::Sub& sub : path.subs) {
      if (sub.count < 3) continue;  // no area
      const Point* p = m.mapped.data() + sub.begin;
      m.ras.move_to_d(p[0].x, p[0].y);
      for (uint32_t i = 1; i < sub.count; ++i) m.ras.line_to_d(p[i].x, p[i].y);
      m.ras.close_polygon();
    }
  }

  if (paint.kind == ResolvedPaint::Kind::Solid) {
    if (paint.solid.a == 0) return;
    if (rectangle) {
      RectangleRows(rect, s, [&](int x, int y, int len, agg::int8u first, agg::int8u inner,
                                 agg::int8u last) {
        if (len == 1) {
          ren.blend_pixel(x, y, paint.solid, std::min(first, last));
          return;
        }
        ren.blend_pixel(x, y, paint.solid, first);
        if (len > 2) ren.blend_hline(x + 1, y, x + len - 2, paint.solid, inner);
        ren.blend_pixel(x + len - 1, y, paint.solid, last);
      });
    } else {
      PaintSolid(m.ras, m.sl, s, paint.solid);
    }
    return;
  }
  m.gradient.Reset(paint.kind == ResolvedPaint::Kind::Linear ? GradientShape::Linear : GradientShape::Radial,
                   ToAgg(paint.toGradient), paint.d1, paint.d2, paint.lut.entries);
  PaintGradient(m.ras, m.sl, m.colors, ren, m.gradient, rectangle ? rect : nullptr, s);
}

bool InsideNonZero(const FlatPath& path, Point q) {
  int winding = 0;
  for (const FlatPath::Sub& sub : path.subs) {
    if (sub.count < 3) continue;
    const Point* p = path.SubPoints(sub);
    for (uint32_t i = 0; i < sub.count; ++i) {
      const Point& a = p[i];
      const Point& b = p[(i + 1) % sub.count];
      const double side = (b.x - a.x) * (q.y - a.y) - (q.x - a.x) * (b.y - a.y);
      if (a.y <= q.y) {
        if (b.y > q.y && side > 0) ++winding;
      } else if (b.y <= q.y && side < 0) {
        --winding;
      }
    }
  }
  return winding != 0;
}

}  // namespace dovagg
