// The vector renderer against the complete AGG library (curves, strokes, contours and
// transformations from its compiled part) rendering the same scenes into the same pixels:
// fills, strokes of every join, stroke bands, ellipses of both directions and gradients must
// agree within a small per-pixel tolerance. Set VP_RENDERER_DUMP to a folder to get PNGs of both.
#include <agg_conv_contour.h>
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_ellipse.h>
#include <agg_gradient_lut.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_gradient.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>
#include <gtest/gtest.h>
#include <spng.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AggRenderer.h"

namespace {

using dovrender::IRenderer;

constexpr int kWidth = 72;
constexpr int kHeight = 56;
constexpr uint32_t kBackground = 0xFF506070;  // opaque, bytes B G R A = 70 60 50 FF
constexpr double kKappa = 0.5522847498;       // cubic control distance of a quarter circle

struct Cmd {
  enum Kind { Move, Line, Quad, Cubic, Ellipse, Close } kind;
  double a[6];
};
using Path = std::vector<Cmd>;

struct Paint {
  enum Kind { Solid, Linear, Radial } kind = Solid;
  uint32_t from = 0, to = 0;  // $AABBGGRR; a solid paint uses `from`
  double g[4] = {};           // linear: x1 y1 x2 y2; radial: cx cy radius stretch
};

// Both ends get the colour, though only `from` is read for a solid paint.
Paint Solid(uint32_t c) { return {Paint::Solid, c, c, {}}; }
Paint Linear(uint32_t from, uint32_t to, double x1, double y1, double x2, double y2) {
  return {Paint::Linear, from, to, {x1, y1, x2, y2}};
}
Paint Radial(uint32_t from, uint32_t to, double cx, double cy, double r, double stretch) {
  return {Paint::Radial, from, to, {cx, cy, r, stretch}};
}

// Scenes() fills this by position, so the order of the members matters. An empty {} passed for
// `fill` is a default Paint, solid with colour 0, and not the default written here; the scenes
// that pass it use mode 1, which never fills.
struct Scene {
  const char* name;
  Path path;
  int mode;
  Paint fill = Solid(0xFF2080E0);
  Paint line = Solid(0xC0F0F0F0);
  int join = dovrender::kJoinRound;
  double lineWidth = 1;
  bool band = false;
  double outer = 0, bandWidth = 0;
  double scale = 1, tx = 0, ty = 0;
};

// ---- paths
Path RoundRect(double x1, double y1, double x2, double y2, double r) {
  // Distance from the corner to a control point along the side. The control point lies kKappa * r
  // from the end of the arc, which leaves r * (1 - kKappa): for r = 12 about 5.37.
  const double k = r * (1 - kKappa);
  return {{Cmd::Move, {x1, y1 + r}},
          {Cmd::Cubic, {x1, y1 + k, x1 + k, y1, x1 + r, y1}},
          {Cmd::Line, {x2 - r, y1}},
          {Cmd::Cubic, {x2 - k, y1, x2, y1 + k, x2, y1 + r}},
          {Cmd::Line, {x2, y2 - r}},
          {Cmd::Cubic, {x2, y2 - k, x2 - k, y2, x2 - r, y2}},
          {Cmd::Line, {x1 + r, y2}},
          {Cmd::Cubic, {x1 + k, y2, x1, y2 - k, x1, y2 - r}},
          {Cmd::Close, {}}};
}
Path Rect(double x1, double y1, double x2, double y2) {
  return {{Cmd::Move, {x1, y1}}, {Cmd::Line, {x2, y1}}, {Cmd::Line, {x2, y2}},
          {Cmd::Line, {x1, y2}}, {Cmd::Close, {}}};
}
Path Star(double cx, double cy, double r) {  // self-overlapping pentagram
  Path p;
  for (int i = 0; i < 5; ++i) {
    // Steps of 144 degrees join every second corner of a pentagon, starting at the top. The path
    // goes round the centre twice, so the non-zero rule fills the middle.
    const double a = -M_PI / 2 + i * 4 * M_PI / 5;
    p.push_back({i ? Cmd::Line : Cmd::Move, {cx + r * std::cos(a), cy + r * std::sin(a)}});
  }
  p.push_back({Cmd::Close, {}});
  return p;
}
Path Zigzag() {  // an open polyline with a sharp, a right and a blunt corner
  return {{Cmd::Move, {8, 44}}, {Cmd::Line, {20, 10}}, {Cmd::Line, {30, 44}},
          {Cmd::Line, {52, 22}}, {Cmd::Line, {66, 30}}};
}
Path Curves() {
  return {{Cmd::Move, {6, 40}}, {Cmd::Quad, {20, 2, 36, 30}},
          {Cmd::Cubic, {44, 50, 60, 2, 68, 28}}};
}
// The direction travels as a double among the other numbers: 0 is clockwise on the image, 1
// counter-clockwise. Both values are exact, so the cast back to int loses nothing.
Path Ellipse(double cx, double cy, double rx, double ry, int dir) {
  return {{Cmd::Ellipse, {cx, cy, rx, ry, double(dir)}}};
}
// The circles run in opposite directions, which keeps the hole empty under the non-zero rule.
Path Ring(double cx, double cy, double r1, double r2) {
  return {{Cmd::Ellipse, {cx, cy, r1, r1, 0}}, {Cmd::Ellipse, {cx, cy, r2, r2, 1}}};
}
Path KnobPointer() {
  return {{Cmd::Move, {36, 28}}, {Cmd::Line, {50.3, 12.7}}};
}

// ---- our renderer
void FillRamp(int16_t* ramp, uint32_t from, uint32_t to) {
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 4; ++c) {
      // Channel c is byte c of $AABBGGRR counted from the low end, which gives the ramp's order of
      // red, green, blue, alpha.
      const int a = (from >> (8 * c)) & 0xFF, b = (to >> (8 * c)) & 0xFF;
      // Weighted mean, rounded in whole bytes, then stored in units of 1/128. From 32 to 240 at
      // entry 100: (32 * 155 + 240 * 100 + 127) / 255 = 114, stored as 14592. Entry 0 is exactly
      // `from` and entry 255 exactly `to`.
      ramp[i * 4 + c] = int16_t((a * (255 - i) + b * i + 127) / 255 * 128);
    }
}

// A solid colour has one setter per paint, while gradients share setters that take the paint's
// index. The ramp holds the colours and the gradient call only the geometry, so a gradient needs
// both.
void ApplyPaint(IRenderer& r, const Paint& p, int index) {
  if (p.kind == Paint::Solid) {
    if (index == dovrender::kFillPaint) r.SetFillColor(p.from);
    else r.SetLineColor(p.from);
    return;
  }
  FillRamp(r.GradientRamp(index), p.from, p.to);
  if (p.kind == Paint::Linear) r.SetLinearGradient(p.g[0], p.g[1], p.g[2], p.g[3], index);
  else r.SetRadialGradient(p.g[0], p.g[1], p.g[2], 0, 0, p.g[3], index);
}

std::vector<uint32_t> Background() { return std::vector<uint32_t>(kWidth * kHeight, kBackground); }

// Replays the scene through the renderer's public calls. The renderer draws straight into px, so
// the vector must not be resized while it is attached.
std::vector<uint32_t> RenderOurs(const Scene& s) {
  std::vector<uint32_t> px = Background();
  IRenderer* r = dovagg::CreateRenderer();
  r->Attach(reinterpret_cast<uint8_t*>(px.data()), kWidth, kHeight, kWidth * 4);
  r->SetClipBox(0, 0, kWidth, kHeight);
  r->ResetTransform();
  // Transformations apply in the order they are appended: a point becomes p * scale + t. With
  // scale 2 and translation (4, 3), (2, 2) lands on (8, 7). Swapping the two calls would scale the
  // translation too.
  r->Scale(s.scale, s.scale);
  r->Translate(s.tx, s.ty);
  r->SetLineJoin(s.join);
  // Only one of the two may be set, because the later call would override the earlier one.
  if (s.band) r->SetStrokeBand(s.outer, s.bandWidth);
  else r->SetLineWidth(s.lineWidth);
  ApplyPaint(*r, s.fill, dovrender::kFillPaint);
  ApplyPaint(*r, s.line, dovrender::kLinePaint);
  r->ResetPath();
  for (const Cmd& c : s.path) {
    const double* a = c.a;
    switch (c.kind) {
      case Cmd::Move: r->MoveTo(a[0], a[1]); break;
      case Cmd::Line: r->LineTo(a[0], a[1]); break;
      case Cmd::Quad: r->QuadTo(a[0], a[1], a[2], a[3]); break;
      case Cmd::Cubic: r->CubicTo(a[0], a[1], a[2], a[3], a[4], a[5]); break;
      case Cmd::Ellipse: r->AddEllipse(a[0], a[1], a[2], a[3], int(a[4])); break;
      case Cmd::Close: r->ClosePath(); break;
    }
  }
  r->DrawPath(s.mode);
  r->Free();
  return px;
}

// ---- the reference: AGG's own converters, drawing units mapped so that integers are pixel centres
using PixFmt = agg::pixfmt_bgra32_pre;
using Base = agg::renderer_base<PixFmt>;
using Curve = agg::conv_curve<agg::path_storage>;

// Unpacks $AABBGGRR without premultiplying. Paint_ does that afterwards, as the pixel format
// expects premultiplied colours.
agg::rgba8 Straight(uint32_t c) {
  return agg::rgba8(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, c >> 24);
}

// The smallest colour table that agg::span_gradient accepts: size() and operator[]. It exists to
// hold the ramp after premultiplication.
struct Lut {
  agg::rgba8 e[256];
  static unsigned size() { return 256; }
  const agg::rgba8& operator[](unsigned i) const { return e[i]; }
};

// Builds the scene once from AGG's own parts. The constructor stores the path in drawing units
// together with the transformations; Fill and Stroke turn it into outlines in ras_, and Paint_
// colours whatever ras_ holds.
class Reference {
 public:
  explicit Reference(const Scene& s)
      : s_(s), px_(Background()),
        buf_(reinterpret_cast<agg::int8u*>(px_.data()), kWidth, kHeight, kWidth * 4), pixf_(buf_),
        ren_(pixf_) {
    // AGG's product applies the left factor first, so this is scale, then translate, as in
    // RenderOurs.
    user_ = agg::trans_affine_scaling(s.scale) * agg::trans_affine_translation(s.tx, s.ty);
    // AGG's pixel x covers x to x + 1, with its centre at x + 0.5. The extra half pixel puts
    // integer coordinates on pixel centres: 10 becomes 10.5.
    toRaster_ = user_ * agg::trans_affine_translation(0.5, 0.5);
    // Curves are flattened in drawing units, before scaling, so the precision has to grow with the
    // scale. It must be set before the loop below, which flattens ellipses at once.
    approx_ = 2 * user_.scale();
    for (const Cmd& c : s.path) {
      const double* a = c.a;
      switch (c.kind) {
        case Cmd::Move: path_.move_to(a[0], a[1]); break;
        case Cmd::Line: path_.line_to(a[0], a[1]); break;
        case Cmd::Quad: path_.curve3(a[0], a[1], a[2], a[3]); break;
        case Cmd::Cubic: path_.curve4(a[0], a[1], a[2], a[3], a[4], a[5]); break;
        case Cmd::Ellipse: {
          // With y pointing down, AGG's unflagged ellipse runs clockwise on the image and its `cw`
          // flag reverses that. Direction 1 therefore sets the flag.
          agg::ellipse e(a[0], a[1], a[2], a[3], 0, a[4] != 0);
          e.approximation_scale(approx_);
          // Copies the ellipse as line segments. The curves above are stored as control points and
          // flattened only in Fill and Stroke.
          path_.concat_path(e);
          break;
        }
        case Cmd::Close: path_.close_polygon(); break;
      }
    }
  }

  // Mode 0 fills, 1 strokes, 3 fills with the line paint, and 5 fills and then strokes. The order
  // matters for 5, since the stroke has to lie on top of the fill.
  std::vector<uint32_t> Render() {
    const int mode = s_.mode;
    if (mode == 0 || mode == 5) Fill(s_.fill);
    if (mode == 3) Fill(s_.line);
    if (mode == 1 || mode == 5) Stroke(s_.line);
    return px_;
  }

 private:
  void Fill(const Paint& p) {
    Curve curve(path_);
    curve.approximation_scale(approx_);
    agg::conv_transform<Curve> t(curve, toRaster_);
    // Mode 5 runs Fill and Stroke on the same rasteriser; without the reset the stroke would be
    // painted together with the filled area.
    ras_.reset();
    ras_.add_path(t);
    Paint_(p);
  }

  void Stroke(const Paint& p) {
    Curve curve(path_);
    curve.approximation_scale(approx_);
    ras_.reset();
    if (!s_.band) {
      // The stroke is built in drawing units and transformed afterwards, so its width scales with
      // the scene: 1.5 at scale 2 gives 3 pixels.
      agg::conv_stroke<Curve> stroke(curve);
      stroke.width(s_.lineWidth);
      // The cast relies on the renderer's join constants having the same numbers as AGG's enum.
      stroke.line_join(agg::line_join_e(s_.join));
      stroke.line_cap(agg::butt_cap);
      stroke.miter_limit(4);
      stroke.approximation_scale(approx_);
      agg::conv_transform<agg::conv_stroke<Curve>> t(stroke, toRaster_);
      ras_.add_path(t);
    } else {
      // Flat polygons without orientation flags, forwards and backwards; outward from the
      // total area's sign, as a grown path of the whole shape.
      std::vector<std::vector<agg::point_d>> polys;
      // The curve is read back as plain points because agg::ellipse ends with a counter-clockwise
      // flag whatever its real direction, and conv_contour would take the sign of its offset from
      // that flag.
      curve.rewind(0);
      double x, y;
      unsigned cmd;
      while (!agg::is_stop(cmd = curve.vertex(&x, &y))) {
        // A move starts a new polygon and is also its first vertex. End-of-polygon commands are
        // neither, so their flags are dropped here.
        if (agg::is_move_to(cmd)) polys.emplace_back();
        if (agg::is_vertex(cmd)) polys.back().push_back({x, y});
      }
      double area = 0;
      agg::path_storage fwd, rev;
      for (auto& poly : polys) {
        for (size_t i = 0; i < poly.size(); ++i) {
          const auto& a = poly[i];
          const auto& b = poly[(i + 1) % poly.size()];
          // Shoelace sum over all polygons: twice the signed area, positive for clockwise on the
          // image. A ring's opposite hole only reduces it, so the outer circle decides the sign.
          area += a.x * b.y - b.x * a.y;
          if (i) fwd.line_to(a.x, a.y); else fwd.move_to(a.x, a.y);
          const auto& r = poly[poly.size() - 1 - i];
          if (i) rev.line_to(r.x, r.y); else rev.move_to(r.x, r.y);
        }
        fwd.close_polygon();
        rev.close_polygon();
      }
      const double outward = area < 0 ? -1 : 1;
      // AGG offsets a contour by half its width, hence the factor 2.
      AddContour(fwd, 2 * s_.outer * outward);
      // The inner edge runs backwards, so its winding cancels the outer one and leaves a hole; the
      // reversal also flips the sign of the offset. With outer 2.5 and width 3.2 it lies at 2.5 -
      // 3.2 = -0.7, and the band reaches from 0.7 inside the path to 2.5 outside. Without a
      // positive width no hole is cut and the whole grown path is filled.
      if (s_.bandWidth > 0) AddContour(rev, -2 * (s_.outer - s_.bandWidth) * outward);
    }
    Paint_(p);
  }

  // Adds one offset outline to ras_ without painting it. Both edges of a band must be in the
  // rasteriser before Paint_ runs, or the inner one could not cut its hole.
  void AddContour(agg::path_storage& poly, double width) {
    agg::conv_contour<agg::path_storage> contour(poly);
    // The caller has already put the direction into the sign of the width; detection per polygon
    // would make a ring's hole grow instead of shrink.
    contour.auto_detect_orientation(false);
    contour.width(width);
    contour.line_join(agg::line_join_e(s_.join));
    contour.miter_limit(4);
    contour.approximation_scale(approx_);
    agg::conv_transform<agg::conv_contour<agg::path_storage>> t(contour, toRaster_);
    ras_.add_path(t);
  }

  void Paint_(const Paint& p) {
    if (p.kind == Paint::Solid) {
      agg::rgba8 c = Straight(p.from);
      c.premultiply();
      agg::render_scanlines_aa_solid(ras_, sl_, ren_, c);
      return;
    }
    agg::gradient_lut<agg::color_interpolator<agg::rgba8>, 256> ramp;
    ramp.add_color(0, Straight(p.from));
    ramp.add_color(1, Straight(p.to));
    ramp.build_lut();
    Lut lut;
    // Premultiplied after interpolation, not before. For ends of different alpha, mixing
    // premultiplied colours would give other values in between.
    for (int i = 0; i < 256; ++i) (lut.e[i] = ramp[i]).premultiply();
    const double unit = user_.scale();
    // g first maps gradient space to the raster and is inverted at the end, because the span
    // generator goes from pixels to gradient space. Gradient space is measured in pixels, since
    // AGG rounds its distances to 1/16 unit: radius 56 at scale 0.6 becomes 33.6.
    agg::trans_affine g = agg::trans_affine_scaling(1 / unit);
    double length;
    if (p.kind == Paint::Linear) {
      length = std::hypot(p.g[2] - p.g[0], p.g[3] - p.g[1]);
      // gradient_x looks at x alone, so the x axis is turned onto the line between the end points.
      // This comes before the translation, to turn about the start point.
      g *= agg::trans_affine_rotation(std::atan2(p.g[3] - p.g[1], p.g[2] - p.g[0]));
      g *= agg::trans_affine_translation(p.g[0], p.g[1]);
    } else {
      length = p.g[2];
      // Stretches x only, about the centre: radius 24 with stretch 32 / 24 reaches 32 sideways and
      // 24 up and down.
      g *= agg::trans_affine_scaling(p.g[3], 1);
      g *= agg::trans_affine_translation(p.g[0], p.g[1]);
    }
    g *= toRaster_;
    g.invert();
    using Interp = agg::span_interpolator_linear<>;
    Interp interp(g);
    agg::span_allocator<agg::rgba8> alloc;
    // A generic lambda, because each gradient function is a type of its own and makes a different
    // span generator.
    auto render = [&](auto function) {
      agg::span_gradient<agg::rgba8, Interp, decltype(function), Lut> gen(interp, function, lut, 0,
                                                                           length * unit);
      agg::render_scanlines_aa(ras_, sl_, ren_, alloc, gen);
    };
    if (p.kind == Paint::Linear) render(agg::gradient_x());
    else render(agg::gradient_radial_d());
  }

  // Only a reference: the scene must outlive this object.
  const Scene& s_;
  // Members are initialised in this order, and the next three each wrap the one before: buf_
  // points into px_, pixf_ uses buf_ and ren_ uses pixf_. Reordering them would pass on objects
  // not yet constructed.
  std::vector<uint32_t> px_;
  agg::rendering_buffer buf_;
  PixFmt pixf_;
  Base ren_;
  agg::rasterizer_scanline_aa<> ras_;
  agg::scanline_u8 sl_;
  agg::path_storage path_;
  agg::trans_affine user_, toRaster_;
  double approx_;
};

// ---- comparison
struct Difference {
  int maxChannel = 0;  // largest difference of one channel
  int over4 = 0;       // pixels with a channel more than 4 apart
  int painted = 0;     // pixels the reference changed
  double mean = 0;     // mean of the largest channel difference over the painted pixels
};

// The arguments are not interchangeable: `b` is the reference and decides what counts as painted.
Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  Difference d;
  for (size_t i = 0; i < a.size(); ++i) {
    if (b[i] != kBackground) ++d.painted;
    int worst = 0;
    for (int c = 0; c < 4; ++c)
      worst = std::max(worst, std::abs(int((a[i] >> (8 * c)) & 0xFF) - int((b[i] >> (8 * c)) & 0xFF)));
    d.maxChannel = std::max(d.maxChannel, worst);
    if (worst > 4) ++d.over4;
    d.mean += worst;
  }
  // The sum covers every pixel but is divided by the painted ones only, so stray paint outside the
  // reference shape raises the mean. The max avoids dividing by zero when nothing was painted.
  d.mean /= std::max(d.painted, 1);
  return d;
}

void DumpPng(const std::string& file, const std::vector<uint32_t>& ours, const std::vector<uint32_t>& ref) {
  // Side by side, 4x enlarged, BGRA -> RGBA.
  const int scale = 4, w = kWidth * 2 * scale + scale, h = kHeight * scale;
  // Starts out white, which leaves a 4-pixel strip between the pictures: columns 0..287 are ours,
  // 288..291 the strip, 292..579 the reference.
  std::vector<uint8_t> rgba(size_t(w) * h * 4, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = x / scale, sy = y / scale;
      const std::vector<uint32_t>* src = sx < kWidth ? &ours : (x >= (kWidth * scale + scale) ? &ref : nullptr);
      if (!src) continue;
      const int ix = sx < kWidth ? sx : (x - kWidth * scale - scale) / scale;
      const uint32_t p = (*src)[sy * kWidth + ix];
      uint8_t* o = &rgba[(size_t(y) * w + x) * 4];
      o[0] = (p >> 16) & 0xFF, o[1] = (p >> 8) & 0xFF, o[2] = p & 0xFF, o[3] = 255;
    }
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  FILE* f = std::fopen(file.c_str(), "wb");
  // A missing or unwritable folder only means no picture; the comparison in the test still runs.
  if (!f) { spng_ctx_free(ctx); return; }
  spng_set_png_file(ctx, f);
  spng_ihdr ihdr = {};
  ihdr.width = w, ihdr.height = h, ihdr.bit_depth = 8, ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(ctx, &ihdr);
  spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  spng_ctx_free(ctx);
  std::fclose(f);
}

std::vector<Scene> Scenes() {
  std::vector<Scene> s;
  // Each name also becomes part of the test's name, so it must be unique and use only letters,
  // digits and underscores.
  auto add = [&](Scene scene) { s.push_back(std::move(scene)); };
  add({"FillRectangleFractional", Rect(5.3, 6.7, 60.2, 40.45), 0});
  add({"FillRectangleSemiTransparent", Rect(-3, 10, 40, 70), 0, Solid(0x80FF4010)});
  add({"FillRoundRect", RoundRect(4, 4, 66, 50, 12), 0});
  add({"FillStarNonZero", Star(36, 29, 26), 0});
  add({"FillCurvesOpen", Curves(), 0});
  add({"FillEllipseClockwise", Ellipse(35.5, 27.5, 30, 20, 0), 0});
  add({"FillEllipseCounterClockwise", Ellipse(35.5, 27.5, 20, 26, 1), 0});
  add({"FillRingOfOppositeCircles", Ring(36, 28, 26, 18.5), 3});
  // This and the next three scenes differ only in the join, on a path whose corners are sharp,
  // right-angled and blunt.
  add({"StrokeJoinMiter", Zigzag(), 1, {}, Solid(0xFFFFFFFF), dovrender::kJoinMiter, 4});
  add({"StrokeJoinMiterRevert", Zigzag(), 1, {}, Solid(0xFFFFFFFF), dovrender::kJoinMiterRevert, 4});
  add({"StrokeJoinRound", Zigzag(), 1, {}, Solid(0xFFFFFFFF), dovrender::kJoinRound, 4});
  add({"StrokeJoinBevel", Zigzag(), 1, {}, Solid(0xFFFFFFFF), dovrender::kJoinBevel, 4});
  add({"StrokeCurvesThin", Curves(), 1, {}, Solid(0xFF00FFFF), dovrender::kJoinRound, 1.3});
  add({"StrokeClosedStarMiter", Star(36, 29, 24), 1, {}, Solid(0xFF40FF40), dovrender::kJoinMiter, 2.5});
  add({"FillThenStrokeRoundRect", RoundRect(6, 6, 64, 48, 10), 5, Solid(0xFF3050A0),
       Solid(0xE0FFFFFF), dovrender::kJoinRound, 3});
  add({"StrokePointerLine", KnobPointer(), 1, {}, Solid(0xFFFFFFFF), dovrender::kJoinRound, 2.4});
  add({"BandRoundRectOutside", RoundRect(10, 10, 62, 46, 9), 1, {}, Solid(0xFFFFFFFF),
       dovrender::kJoinMiter, 1, true, 2.5, 3.2});
  add({"BandRectangleMitred", Rect(12.5, 9.5, 58.5, 44.5), 1, {}, Solid(0xFFFFE000),
       dovrender::kJoinMiter, 1, true, 1.0, 1.70710678});
  add({"BandNegativeWidthFillsGrownPath", Star(36, 29, 20), 1, {}, Solid(0xFFFF80FF),
       dovrender::kJoinMiter, 1, true, 2, -1});
  add({"BandOfRing", Ring(36, 28, 20, 12), 1, {}, Solid(0xFFFFFFFF), dovrender::kJoinRound, 1,
       true, 1.5, 3});
  add({"LinearGradientFill", RoundRect(4, 4, 66, 50, 8), 0,
       Linear(0xFFFF2000, 0xFF0020FF, 4, 4, 4, 50)});
  // The gradient line ends inside the rectangle, so the areas beyond both ends, painted with the
  // first and last colour, are compared as well.
  add({"LinearGradientDiagonalTranslucent", Rect(2, 2, 70, 54), 0,
       Linear(0x20FFFFFF, 0xF0004080, 10, 40, 60, 12)});
  add({"RadialGradientStretched", Ellipse(35.5, 27.5, 32, 24, 0), 0,
       Radial(0xFFFFFFFF, 0xFF102040, 35.5, 27.5, 24, 32.0 / 24)});
  add({"RadialGradientOnStrokeBand", RoundRect(8, 8, 64, 48, 12), 1, {},
       Radial(0xFF00FF00, 0xFFFF00FF, 36, 28, 30, 1), dovrender::kJoinMiter, 1, true, 3, 4});
  add({"ScaledAndTranslated", RoundRect(2, 2, 30, 22, 6), 5, Solid(0xFFA0C020),
       Solid(0xFF000000), dovrender::kJoinMiter, 1.5, false, 0, 0, 2.0, 4, 3});
  // The ellipse is 112 units wide and fits the image only once scaled: x runs from 2.4 to 69.6.
  add({"ScaledDownGradient", Ellipse(60, 50, 56, 40, 0), 0,
       Radial(0xFFFFFF00, 0xFF0000FF, 60, 50, 56, 1.4), Solid(0xFFFFFFFF), dovrender::kJoinRound, 1, false, 0, 0,
       0.6, 0, 0});
  return s;
}

// gtest finds this through the namespace of Scene and prints the name in place of the struct's raw
// bytes.
void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

class RendererMatchesFullAgg : public ::testing::TestWithParam<Scene> {};

TEST_P(RendererMatchesFullAgg, WithinSmallPerPixelTolerance) {
  const Scene& scene = GetParam();
  const std::vector<uint32_t> ours = RenderOurs(scene);
  const std::vector<uint32_t> ref = Reference(scene).Render();
  if (const char* dir = std::getenv("VP_RENDERER_DUMP"))
    DumpPng(std::string(dir) + "/" + scene.name + ".png", ours, ref);
  const Difference d = Compare(ours, ref);
  // Two untouched backgrounds would agree perfectly, so a scene that draws next to nothing must
  // not pass.
  ASSERT_GT(d.painted, 20) << "the scene paints nothing";
  // Flattening and arc steps differ slightly: edges may move by a fraction of a pixel, which
  // changes edge coverage a little, never a pixel inside or outside.
  // Gradients differ by up to one ramp entry (ours centres entry i on i / 255 of the way).
  EXPECT_LE(d.maxChannel, 24) << "pixels over 4 apart: " << d.over4 << " of " << d.painted;
  // The maximum tolerates a few shifted edge pixels; the mean catches a small error spread over
  // the whole shape.
  EXPECT_LE(d.mean, 2.0) << "max channel difference " << d.maxChannel;
}

INSTANTIATE_TEST_SUITE_P(Scenes, RendererMatchesFullAgg, ::testing::ValuesIn(Scenes()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
