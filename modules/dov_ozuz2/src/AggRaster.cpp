#include "AggRaster.h"

#include "AggBlend.h"
#include "AggGradient.h"
#include "CellRaster.h"

#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <atomic>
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

// The bounding box of the polygons' points (subpaths of at least three points); false when
// there are none.
bool PolygonBounds(const FlatPath& path, const std::vector<Point>& mapped, Point& lo, Point& hi) {
  bool any = false;
  for (const FlatPath::Sub& sub : path.subs) {
    if (sub.count < 3) continue;
    const Point* p = mapped.data() + sub.begin;
    if (!any) lo = hi = p[0], any = true;
    for (uint32_t i = 0; i < sub.count; ++i) {
      lo.x = std::min(lo.x, p[i].x), lo.y = std::min(lo.y, p[i].y);
      hi.x = std::max(hi.x, p[i].x), hi.y = std::max(hi.y, p[i].y);
    }
  }
  return any;
}

// Fraction of the unit cell [i, i + 1) that the interval [a, b) covers.
double Overlap(int i, double a, double b) {
  return std::max(0.0, std::min(b, i + 1.0) - std::max(a, double(i)));
}

std::atomic<bool> useCellRaster{true};

}  // namespace

void UseCellRasterForTesting(bool use) { useCellRaster.store(use, std::memory_order_relaxed); }

struct Raster::Impl {
  CellRaster cells;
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

// AGG's rasteriser as a span source, for paths whose box is too large for CellRaster.
struct AggSpans {
  Rasterizer& ras;
  agg::scanline_u8& sl;
  template <class SpanFn>
  bool Sweep(SpanFn&& fn) {
    if (!ras.rewind_scanlines()) return true;
    sl.reset(ras.min_x(), ras.max_x());
    while (ras.sweep_scanline(sl)) {
      unsigned n = sl.num_spans();
      for (auto span = sl.begin(); n != 0; --n, ++span) fn(sl.y(), span->x, int(span->len), span->covers);
    }
    return true;
  }
};

// The rasterised rows, each span cut to the clip box as renderer_base cuts it. `paint` gets the
// row's pixels, the span as rasterised (x, y, len: what a span generator must be run over), and
// the part inside the clip box (skip pixels from x, then count). False when the source could
// not rasterise the path (nothing painted).
template <class Spans, class PaintSpan>
bool SweepSpans(Spans& spans, const Surface& s, PaintSpan&& paint) {
  const ptrdiff_t stride = s.stride;
  uint8_t* origin = stride < 0 ? s.pixels - ptrdiff_t(s.height - 1) * stride : s.pixels;  // row 0
  return spans.Sweep([&](int y, int x, int len, const agg::int8u* covers) {
    if (y < s.clipY1 || y >= s.clipY2) return;
    const int from = std::max(x, s.clipX1), to = std::min(x + len, s.clipX2);
    if (from < to) paint(origin + ptrdiff_t(y) * stride, x, y, len, from - x, to - from, covers);
  });
}

// Flattened: the sweep and the blend are inlined into one loop.
template <class Spans>
[[gnu::flatten, gnu::noinline]] bool PaintSolid(Spans& spans, const Surface& s, const agg::rgba8& color) {
  return SweepSpans(spans, s, [&](uint8_t* row, int x, int, int, int skip, int count, const agg::int8u* covers) {
    BlendSolidSpan(row + 4 * ptrdiff_t(x + skip), color, covers + skip, count);
  });
}

template <class Spans>
[[gnu::flatten, gnu::noinline]] bool PaintGradient(Spans& spans, std::vector<agg::rgba8>& colors,
                                                   GradientSpan& gen, const Surface& s) {
  return SweepSpans(spans, s, [&](uint8_t* row, int x, int y, int len, int skip, int count,
                                  const agg::int8u* covers) {
    if (colors.size() < size_t(len)) colors.resize(len);
    gen.generate(colors.data(), x, y, unsigned(len));
    BlendColorSpan(row + 4 * ptrdiff_t(x + skip), colors.data() + skip, covers + skip, count);
  });
}

[[gnu::noinline]] void PaintGradientRectangle(std::vector<agg::rgba8>& colors, BaseRenderer& ren,
                                              GradientSpan& gen, const double* rect, const Surface& s) {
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

// Feeds the polygons of at least three points (the others have no area) to a rasteriser with
// AGG's move_to_d / line_to_d / close_polygon interface.
template <class Polygons>
void AddPolygons(Polygons&& target, const FlatPath& path, const std::vector<Point>& mapped) {
  for (const FlatPath::Sub& sub : path.subs) {
    if (sub.count < 3) continue;
    const Point* p = mapped.data() + sub.begin;
    target.MoveTo(p[0].x, p[0].y);
    for (uint32_t i = 1; i < sub.count; ++i) target.LineTo(p[i].x, p[i].y);
    target.ClosePolygon();
  }
}

struct AggPolygons {
  Rasterizer& ras;
  void MoveTo(double x, double y) { ras.move_to_d(x, y); }
  void LineTo(double x, double y) { ras.line_to_d(x, y); }
  void ClosePolygon() { ras.close_polygon(); }
};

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
  const bool solid = paint.kind == ResolvedPaint::Kind::Solid;
  if (solid && paint.solid.a == 0) return;
  if (!solid) {
    m.gradient.Reset(paint.kind == ResolvedPaint::Kind::Linear ? GradientShape::Linear : GradientShape::Radial,
                     ToAgg(paint.toGradient), paint.d1, paint.d2, paint.lut.entries);
  }

  double rect[4];
  if (AxisAlignedRectangle(m.mapped, path, rect)) {
    agg::rendering_buffer buffer(s.pixels, s.width, s.height, s.stride);
    PixFmt pixf(buffer);
    BaseRenderer ren(pixf);
    ren.clip_box(s.clipX1, s.clipY1, s.clipX2 - 1, s.clipY2 - 1);
    if (!solid) {
      PaintGradientRectangle(m.colors, ren, m.gradient, rect, s);
      return;
    }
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
    return;
  }

  // Small boxes (nearly every shape) take the sort-free rasteriser; both give the same spans.
  Point lo{0, 0}, hi{0, 0};
  if (useCellRaster.load(std::memory_order_relaxed) && PolygonBounds(path, m.mapped, lo, hi) &&
      m.cells.Begin(lo.x, lo.y, hi.x, hi.y, s.clipX1, s.clipY1, s.clipX2, s.clipY2, FillRule::NonZero)) {
    AddPolygons(m.cells, path, m.mapped);
    if (solid ? PaintSolid(m.cells, s, paint.solid) : PaintGradient(m.cells, m.colors, m.gradient, s)) return;
  }
  m.ras.reset();
  m.ras.filling_rule(agg::fill_non_zero);
  m.ras.clip_box(s.clipX1, s.clipY1, s.clipX2, s.clipY2);
  AddPolygons(AggPolygons{m.ras}, path, m.mapped);
  AggSpans spans{m.ras, m.sl};
  if (solid) {
    PaintSolid(spans, s, paint.solid);
  } else {
    PaintGradient(spans, m.colors, m.gradient, s);
  }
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
