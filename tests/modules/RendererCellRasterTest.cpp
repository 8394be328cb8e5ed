// The renderer's sort-free rasteriser (CellRaster) against AGG's scanline rasteriser with the
// double-precision clipper and scanline_u8: the same spans (row, start, length, every cover),
// for a table of shapes under both fill rules and for seeded random polygons. Equal spans mean
// equal pixels, and equal span starts and lengths mean equal gradient spans. Then the whole
// renderer, painting the same scenes with either rasteriser, to the same pixels.
#include <gtest/gtest.h>

#include <agg_rasterizer_scanline_aa.h>
#include <agg_scanline_u.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "AggRaster.h"
#include "AggRenderer.h"
#include "CellRaster.h"

namespace {

using dovagg::CellRaster;
using dovagg::FillRule;

struct Pt {
  double x, y;
};
using Polygon = std::vector<Pt>;
using Shape = std::vector<Polygon>;

// Edges lie in rasteriser coordinates, where pixel x covers x to x + 1. So {60, 60, 61, 61} is
// exactly pixel (60, 60): x2 and y2 are just past the last column and row.
struct Clip {
  int x1, y1, x2, y2;
};

// One run of neighbouring pixels in row y, starting at x; its length is covers.size(). Equality
// therefore checks position, length and every coverage value at once.
struct Span {
  int y, x;
  std::vector<uint8_t> covers;
  bool operator==(const Span& o) const { return y == o.y && x == o.x && covers == o.covers; }
};

// Text for one span in a failure message. An index past the end is allowed and gives "(none)",
// which happens when one rasteriser produced fewer spans than the other.
std::string Describe(const std::vector<Span>& spans, size_t i) {
  if (i >= spans.size()) return "(none)";
  std::string s = "y " + std::to_string(spans[i].y) + " x " + std::to_string(spans[i].x) + " covers";
  for (uint8_t c : spans[i].covers) s += " " + std::to_string(c);
  return s;
}

std::vector<Span> AggSpans(const Shape& shape, Clip clip, FillRule rule) {
  // The double-precision clipper cuts lines before they are converted to 1/256-pixel integers.
  // Without it the table's coordinates near 1e9 would overflow: 1e9 * 256 does not fit a 32-bit
  // int.
  agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> ras;
  agg::scanline_u8 sl;
  ras.filling_rule(rule == FillRule::NonZero ? agg::fill_non_zero : agg::fill_even_odd);
  ras.clip_box(clip.x1, clip.y1, clip.x2, clip.y2);
  for (const Polygon& p : shape) {
    // CellSpans drops the same short polygons, so both rasterisers always see identical input.
    if (p.size() < 3) continue;
    ras.move_to_d(p[0].x, p[0].y);
    for (size_t i = 1; i < p.size(); ++i) ras.line_to_d(p[i].x, p[i].y);
    ras.close_polygon();
  }
  std::vector<Span> out;
  // False means that no cells were produced, so there is no valid min_x and max_x to size the
  // scanline with.
  if (!ras.rewind_scanlines()) return out;
  // The scanline's cover array is indexed from min_x, so it must be sized before the first sweep.
  sl.reset(ras.min_x(), ras.max_x());
  while (ras.sweep_scanline(sl)) {
    unsigned n = sl.num_spans();
    // The covers are copied out because the scanline object reuses its storage for the next row.
    for (auto span = sl.begin(); n != 0; --n, ++span)
      out.push_back({sl.y(), span->x, std::vector<uint8_t>(span->covers, span->covers + span->len)});
  }
  return out;
}

// Spans of CellRaster; `used` tells whether it took the shape (false: its box is too large).
std::vector<Span> CellSpans(CellRaster& raster, const Shape& shape, Clip clip, FillRule rule, bool& used) {
  std::vector<Span> out;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  for (const Polygon& p : shape) {
    if (p.size() < 3) continue;
    for (const Pt& q : p) {
      // The first point seeds both corners of the box. Starting from the zeros instead would
      // stretch the box of a shape at 50..60 back to the origin.
      if (!any) x0 = x1 = q.x, y0 = y1 = q.y, any = true;
      x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
  }
  // An empty shape counts as taken: ExpectSameSpans must compare its empty list with AGG's rather
  // than report a refusal.
  used = true;
  if (!any) return out;  // nothing with an area: no spans
  // The box is passed unclipped, with the clip box beside it. Begin may refuse the pair, and then
  // no points may follow.
  used = raster.Begin(x0, y0, x1, y1, clip.x1, clip.y1, clip.x2, clip.y2, rule);
  if (!used) return out;
  for (const Polygon& p : shape) {
    if (p.size() < 3) continue;
    raster.MoveTo(p[0].x, p[0].y);
    for (size_t i = 1; i < p.size(); ++i) raster.LineTo(p[i].x, p[i].y);
    raster.ClosePolygon();
  }
  // Sweep's own result replaces Begin's, since a path can still be refused here when its points
  // leave the announced box.
  used = raster.Sweep([&](int y, int x, int len, const uint8_t* covers) {
    out.push_back({y, x, std::vector<uint8_t>(covers, covers + len)});
  });
  return out;
}

// A refusal is a failure in its own right. Otherwise the empty list it leaves could pass for a
// correct result whenever AGG also has no spans.
void ExpectSameSpans(CellRaster& raster, const Shape& shape, Clip clip, FillRule rule, const std::string& name) {
  bool used = false;
  const std::vector<Span> mine = CellSpans(raster, shape, clip, rule, used);
  const std::vector<Span> agg = AggSpans(shape, clip, rule);
  if (!used) {
    ADD_FAILURE() << name << ": not taken by the cell rasteriser";
    return;
  }
  // i stops at the first difference or at the end of the shorter list. The check passes only if i
  // has reached both ends, so missing or extra spans at the tail fail too.
  size_t i = 0;
  while (i < mine.size() && i < agg.size() && mine[i] == agg[i]) ++i;
  EXPECT_TRUE(i == mine.size() && i == agg.size())
      << name << (rule == FillRule::NonZero ? " (non-zero)" : " (even-odd)") << ": span " << i << " of "
      << agg.size() << " differs\n  AGG:  " << Describe(agg, i) << "\n  ours: " << Describe(mine, i);
}

Polygon Ellipse(double cx, double cy, double rx, double ry, bool clockwise, int n = 96) {
  Polygon p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n * (clockwise ? 1 : -1);
    p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return p;
}

// The inner circle runs the other way, so the winding inside it is 1 - 1 = 0 and the hole stays
// empty under the non-zero rule as well as under even-odd.
Shape Ring(double cx, double cy, double outer, double inner) {
  return {Ellipse(cx, cy, outer, outer, true), Ellipse(cx, cy, inner, inner, false)};
}

// The corners are set around the origin, turned by `angle` radians and only then moved to (cx,
// cy), so the rectangle turns about its own centre.
Polygon RotatedRectangle(double cx, double cy, double w, double h, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  Polygon p;
  for (const Pt& q : {Pt{-w / 2, -h / 2}, Pt{w / 2, -h / 2}, Pt{w / 2, h / 2}, Pt{-w / 2, h / 2}})
    p.push_back({cx + q.x * c - q.y * s, cy + q.x * s + q.y * c});
  return p;
}

// Joins every step-th of `points` equally spaced corners, the first at the top: 5 and 2 visit 0,
// 2, 4, 1, 3. The path goes round the centre `step` times, so the pentagram's centre has winding
// 2: filled under non-zero, empty under even-odd. The two must share no common factor, or some
// corners are never visited.
Polygon Star(double cx, double cy, double r, int points, int step) {
  Polygon p;
  for (int i = 0; i < points; ++i) {
    const double a = 2 * std::numbers::pi * (i * step % points) / points - std::numbers::pi / 2;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

struct ShapeCase {
  const char* name;
  Shape shape;
  Clip clip;
};

// Every shape runs under both fill rules. The table mixes ordinary outlines with the places where
// rasterisers tend to part: clip edges, edges that share a cell, slivers, huge coordinates and
// polygons without area.
TEST(RendererCellRaster, ShapesGiveAggsSpans) {
  const Clip image{0, 0, 120, 120};
  const ShapeCase cases[] = {
      {"ring", Ring(56.3, 55.8, 55, 46.6), image},
      {"thin ring", Ring(56, 56, 40.25, 39.9), image},
      {"rings on both sides of a pixel edge", {Ellipse(30, 30, 20.5, 20.5, true), Ellipse(30, 30, 20.49, 20.49, false)}, image},
      {"ellipse", {Ellipse(60.2, 40.7, 50.3, 12.1, true, 200)}, image},
      {"counter-clockwise ellipse", {Ellipse(60.2, 40.7, 50.3, 12.1, false, 200)}, image},
      {"overlapping discs, same direction", {Ellipse(40, 40, 30, 30, true), Ellipse(60, 50, 30, 30, true)}, image},
      {"rotated rectangle", {RotatedRectangle(60, 60, 80, 13.3, 0.4)}, image},
      {"rotated square, nearly axis-aligned", {RotatedRectangle(60, 60, 50, 50, 0.002)}, image},
      {"axis-aligned rectangle on fractions", {{{10.3, 10.7}, {90.6, 10.7}, {90.6, 20.1}, {10.3, 20.1}}}, image},
      {"pentagram", {Star(60, 60, 50, 5, 2)}, image},
      {"seven-point star", {Star(60, 60, 55, 7, 3)}, image},
      {"star winding twice around its centre", {Star(60, 60, 55, 9, 4)}, image},
      {"disc cut by every clip edge", {Ellipse(60, 60, 70, 65, true)}, {10, 20, 100, 110}},
      {"star partly outside the image", {Star(10, 110, 60, 5, 2)}, image},
      {"shape left of the clip box", {Ellipse(20, 60, 10, 10, true)}, {40, 0, 120, 120}},
      {"shape right of the clip box", {Ellipse(100, 60, 10, 10, true)}, {0, 0, 80, 120}},
      {"shape above and left, beyond the clip", {Ellipse(-50, -50, 30, 30, true)}, image},
      {"triangle around the clip box", {{{-500, -500}, {2000, 60}, {-500, 900}}}, image},
      {"huge coordinates", {{{-1e9, -3e8}, {9.9e8, 2e8}, {50.5, 1e9}}}, image},
      {"huge thin wedge through the image", {{{-9e8, 60.2}, {9e8, 60.9}, {9e8, 61.0}}}, image},
      {"vertical sliver", {{{40.1, 5.5}, {40.3, 5.5}, {40.3, 100.5}, {40.1, 100.5}}}, image},
      {"horizontal sliver", {{{5.5, 40.1}, {100.5, 40.1}, {100.5, 40.15}, {5.5, 40.15}}}, image},
      {"sub-pixel triangle", {{{50.1, 50.1}, {50.3, 50.2}, {50.2, 50.35}}}, image},
      {"sliver crossing many cells", {{{3.2, 3.1}, {117.7, 115.2}, {117.8, 115.2}}}, image},
      {"degenerate: all points on a line", {{{10, 10}, {50, 50}, {90, 90}}}, image},
      {"degenerate: one repeated point", {{{33.3, 33.3}, {33.3, 33.3}, {33.3, 33.3}}}, image},
      {"degenerate: two points only", {{{10, 10}, {50, 50}}}, image},
      {"empty", {}, image},
      {"clip box of one pixel", {Ellipse(60, 60, 30, 30, true)}, {60, 60, 61, 61}},
      {"negative coordinates in the clip", {RotatedRectangle(-5, -5, 30, 30, 0.3)}, image},
      {"open polygon closed by the rasteriser", {{{10, 10}, {100, 20}, {60, 100}, {20, 80}}}, image},
  };
  CellRaster raster;  // one instance throughout: each path must leave the buffer clean
  for (const ShapeCase& c : cases) {
    for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) ExpectSameSpans(raster, c.shape, c.clip, rule, c.name);
  }
}

TEST(RendererCellRaster, RandomPolygonsGiveAggsSpans) {
  // The fixed seed makes a failing polygon number repeatable, but only with the same standard
  // library: the standard fixes the output of mt19937, not that of the distribution.
  std::mt19937 rng(20261225);
  std::uniform_real_distribution<double> unit(0, 1);
  CellRaster raster;
  for (int n = 0; n < 3000; ++n) {
    // Sizes from sub-pixel to beyond the image, some of them centred off the image.
    const double size = std::pow(2.0, -2 + 10 * unit(rng));
    // Centres range over -40..180 on both axes while the larger clip box is 150 by 140, so shapes
    // cross or miss each of its edges.
    const double cx = -40 + 220 * unit(rng), cy = -40 + 220 * unit(rng);
    const int polygons = 1 + int(unit(rng) * 3);
    Shape shape;
    for (int k = 0; k < polygons; ++k) {
      Polygon p;
      // 3 to 14 corners, so no polygon falls below the three that both span readers require.
      const int points = 3 + int(unit(rng) * 12);
      for (int i = 0; i < points; ++i) {
        double x = cx + size * (unit(rng) - 0.5), y = cy + size * (unit(rng) - 0.5);
        // Rounds to halves, for example 10.3 -> 20.6 -> 21 -> 10.5. Unrounded random numbers would
        // hardly ever land exactly on a cell boundary.
        if (n % 7 == 0) x = std::round(x * 2) / 2, y = std::round(y * 2) / 2;  // on pixel edges and centres
        p.push_back({x, y});
      }
      shape.push_back(p);
    }
    // The choices depend on n modulo 7, 5 and 2, which share no factor, so each combination of
    // snapping, clip box and fill rule turns up within every 70 polygons.
    const Clip clip = n % 5 == 0 ? Clip{13, 7, 101, 133} : Clip{0, 0, 150, 140};
    const FillRule rule = n % 2 ? FillRule::EvenOdd : FillRule::NonZero;
    ExpectSameSpans(raster, shape, clip, rule, "random polygon " + std::to_string(n));
    // One differing polygon is enough to study; going on could print thousands of messages.
    if (HasFailure()) break;
  }
}

// Checks both ways in which a shape can be turned down: by Begin, from the box alone, and by
// Sweep, once points have left that box.
TEST(RendererCellRaster, BoxesItCannotTakeAreLeftToTheCaller) {
  CellRaster raster;
  // Only 10 rows high, so it is the width of 5000 that is refused here. The next box is narrower
  // but holds 2000 * 2000 = 4 million cells.
  EXPECT_FALSE(raster.Begin(0, 0, 5000, 10, 0, 0, 8000, 100, FillRule::NonZero)) << "wider than the limit";
  EXPECT_FALSE(raster.Begin(0, 0, 2000, 2000, 0, 0, 4000, 4000, FillRule::NonZero)) << "more cells than the limit";
  // A huge path in a small clip box needs only the clip box's cells.
  EXPECT_TRUE(raster.Begin(-1e300, -1e12, 1e12, 1e300, 0, 0, 200, 200, FillRule::NonZero));
  // A path without any edges is valid: the sweep succeeds and the buffer is ready for the next
  // Begin.
  EXPECT_TRUE(raster.Sweep([](int, int, int, const uint8_t*) {}));

  // Points beyond the box given to Begin: the sweep refuses, hands on nothing, and leaves the
  // buffer clean for the next path.
  ASSERT_TRUE(raster.Begin(50, 50, 60, 60, 0, 0, 120, 120, FillRule::NonZero));
  // The disc reaches from 30 to 90 on both axes, well outside the 50..60 announced to Begin.
  const Polygon disc = Ellipse(60, 60, 30, 30, true);
  raster.MoveTo(disc[0].x, disc[0].y);
  for (const Pt& p : disc) raster.LineTo(p.x, p.y);
  int spans = 0;
  EXPECT_FALSE(raster.Sweep([&](int, int, int, const uint8_t*) { ++spans; }));
  // The refusal has to come before the first callback. A caller that had already painted some
  // spans could not fall back to the other rasteriser without painting them twice.
  EXPECT_EQ(spans, 0);
  // This ellipse covers 16..96 by 24..90 and so overlaps the refused disc; cells left over from it
  // would show up as wrong covers.
  ExpectSameSpans(raster, {Ellipse(56, 57, 40, 33, true)}, {0, 0, 120, 120}, FillRule::NonZero, "path after a refused one");
}

}  // namespace

// ---- the whole renderer: the same pixels with the cell rasteriser and with AGG's alone

namespace {

using dovrender::IRenderer;

struct Picture {
  int w, h;
  std::vector<uint32_t> pixels;
};

// Paints `scene` twice on the same background, once with each rasteriser, and compares.
void ExpectSamePixels(const char* name, int w, int h, const std::function<void(IRenderer&)>& scene) {
  Picture pictures[2];
  for (int pass = 0; pass < 2; ++pass) {
    // The switch is shared by all renderers, not held per instance. Pass 0 uses the cell
    // rasteriser, pass 1 AGG's alone, and the default is put back after the loop.
    dovagg::UseCellRasterForTesting(pass == 0);
    Picture& p = pictures[pass];
    p = {w, h, std::vector<uint32_t>(size_t(w) * h)};
    // The background changes from pixel to pixel, and the OR makes it opaque whatever the shift
    // leaves in the top byte: pixel 0 is FF000000, pixel 1 is FF9E3779.
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    IRenderer* r = dovagg::CreateRenderer();
    ASSERT_NE(r, nullptr);
    r->Attach(reinterpret_cast<uint8_t*>(p.pixels.data()), w, h, w * 4);
    scene(*r);
    r->Free();
  }
  dovagg::UseCellRasterForTesting(true);
  size_t first = 0;
  while (first < pictures[0].pixels.size() && pictures[0].pixels[first] == pictures[1].pixels[first]) ++first;
  // The message reads pixel `first`, which would be past the end when the pictures match. gtest
  // evaluates the streamed part only on failure, when `first` is a valid index.
  EXPECT_EQ(first, pictures[0].pixels.size())
      << name << ": pixel (" << first % w << ", " << first / w << ") is " << std::hex << pictures[0].pixels[first]
      << " with the cell rasteriser, " << pictures[1].pixels[first] << " with AGG's";
}

// Fills the ramp with a sawtooth of a different slope per channel, so that taking a neighbouring
// entry changes the colour. Entry 100, channel 0, seed 17: (300 + 17) & 255 = 61, stored as 61 *
// 128 = 7808. The largest value, 255 * 128 = 32640, still fits int16_t.
void Ramp(IRenderer& r, int32_t index, uint32_t seed) {
  int16_t* ramp = r.GradientRamp(index);
  for (int i = 0; i < dovrender::kRampEntries; ++i)
    for (int c = 0; c < dovrender::kRampChannels; ++c)
      ramp[i * dovrender::kRampChannels + c] = int16_t(((i * (c + 3) + int(seed)) & 255) * 128);
}

// Draws a dial in three layers: a ring filled with the line paint, a gradient disc with a stroke
// band, and a pointer line. The path is reset between layers because it survives DrawPath and
// would be painted again.
void Knob(IRenderer& r, double scale) {
  r.ResetTransform();
  r.Scale(scale, scale);
  r.SetLineColor(0xFF202020);
  r.ResetPath();
  r.AddEllipse(27.5, 27.5, 27.5, 27.5, dovrender::kEllipseClockwise);
  r.AddEllipse(27.5, 27.5, 23.3, 23.3, dovrender::kEllipseCounterClockwise);
  r.DrawPath(dovrender::kDrawFillWithLine);
  r.ResetPath();
  r.AddEllipse(27.5, 27.5, 22, 22, dovrender::kEllipseClockwise);
  Ramp(r, dovrender::kFillPaint, 17);
  r.SetRadialGradient(22, 20, 30, 0, 0, 1.2, dovrender::kFillPaint);
  r.SetLineColor(0xC0000000);
  // Grown by 0.7 and 1.4 wide, the band on the circle of radius 22 runs from 21.3 to 22.7. The
  // half-covered pixels of the translucent line blend over the gradient fill below.
  r.SetStrokeBand(0.7, 1.4);
  r.DrawPath(dovrender::kDrawFillThenStroke);
  r.ResetPath();
  r.MoveTo(27.5, 27.5);
  r.LineTo(27.5 + 18 * std::cos(0.8), 27.5 - 18 * std::sin(0.8));
  r.SetLineColor(0xFFFFFFFF);
  // Replaces the stroke band set above, since the later of the two calls decides how a stroke is
  // built.
  r.SetLineWidth(2.4);
  r.DrawPath(dovrender::kDrawStroke);
}

TEST(RendererCellRaster, RendererPaintsTheSamePixelsWithEitherRasteriser) {
  ExpectSamePixels("knob at scale 2", 112, 112, [](IRenderer& r) { Knob(r, 2); });
  ExpectSamePixels("knob at scale 1.25, moved partly out of the image", 60, 50, [](IRenderer& r) {
    r.Translate(-9.3, 14.6);
    Knob(r, 1.25);
  });
  ExpectSamePixels("knob under a clip box", 112, 112, [](IRenderer& r) {
    r.SetClipBox(13, 20, 97, 71);
    Knob(r, 2);
  });
  ExpectSamePixels("linear gradient star with curves and mitred outline", 150, 120, [](IRenderer& r) {
    r.MoveTo(75, 4);
    r.CubicTo(140, 10, 90, 60, 146, 116);
    r.QuadTo(75, 70, 4, 116);
    r.LineTo(60, 50);
    r.LineTo(-20, 30);
    r.ClosePath();
    Ramp(r, dovrender::kFillPaint, 90);
    r.SetLinearGradient(10, 10, 130, 100, dovrender::kFillPaint);
    r.SetLineColor(0x80FF8040);
    r.SetLineJoin(dovrender::kJoinMiter);
    r.SetLineWidth(3.3);
    r.DrawPath(dovrender::kDrawFillThenStroke);
  });
  ExpectSamePixels("random paths", 160, 120, [](IRenderer& r) {
    // The generator is created inside the scene, so both passes replay the same 300 paths. Were it
    // kept outside, the second pass would draw different ones.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-30, 190);
    for (int n = 0; n < 300; ++n) {
      r.ResetPath();
      r.MoveTo(u(rng), u(rng));
      for (int i = 0, points = 2 + n % 6; i < points; ++i) r.LineTo(u(rng) * 0.6 + 20, u(rng) * 0.5 + 10);
      if (n % 3 == 0) r.AddEllipse(u(rng), u(rng), 1 + std::fabs(u(rng)) / 8, 0.3 + std::fabs(u(rng)) / 9, n % 2);
      // Alpha steps through 0x30, 0x60, 0x90, 0xC0 and 0xF0. Because the paths are translucent and
      // overlap, an early difference tends to stay visible under later ones.
      r.SetFillColor(0x30000000u * (1 + n % 5) | uint32_t(rng() & 0xFFFFFF));
      if (n % 4 == 1) {
        Ramp(r, dovrender::kFillPaint, uint32_t(n));
        r.SetRadialGradient(u(rng), u(rng), 5 + std::fabs(u(rng)), 0, 0, 0.7, dovrender::kFillPaint);
      }
      r.DrawPath(dovrender::kDrawFill);
    }
  });
}

}  // namespace
