// The vector renderer against the complete AGG library drawing the same paths into the same
// pixels in the same run: a knob-sized set (rim ring, cap with a radial gradient, pointer line,
// outline band) on 56 x 56, a frame (gradient face, outline band) on 400 x 100, and
// axis-aligned rectangles, where our exact rectangle path should beat the rasteriser.
#include <agg_conv_contour.h>
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_ellipse.h>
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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "AggRenderer.h"
#include "BenchRatio.h"

namespace {

using dovrender::IRenderer;

// Colour table in the shape agg::span_gradient expects of its colour function: size() and
// operator[]. The 256 entries match the steps MakeRamp writes.
struct Lut {
  agg::rgba8 e[256];
  static unsigned size() { return 256; }
  const agg::rgba8& operator[](unsigned i) const { return e[i]; }
};

// A two-colour ramp, as our ramp words and as AGG's premultiplied table.
void MakeRamp(int16_t* ramp, Lut& lut, agg::rgba8 from, agg::rgba8 to) {
  // Dividing by 255 makes entry 0 exactly from and entry 255 exactly to.
  for (int i = 0; i < 256; ++i) {
    const agg::rgba8 c = from.gradient(to, i / 255.0);
    // Four words per entry in the order red, green, blue, alpha. A factor of 128 is the largest
    // power of two that fits int16_t: 255 * 128 = 32640.
    ramp[i * 4 + 0] = int16_t(c.r * 128), ramp[i * 4 + 1] = int16_t(c.g * 128);
    ramp[i * 4 + 2] = int16_t(c.b * 128), ramp[i * 4 + 3] = int16_t(c.a * 128);
    lut.e[i] = c;
    // Only the AGG table is premultiplied, as its pixel format stores premultiplied colour; the
    // ramp words keep the plain channels. For the opaque colours used here this changes nothing.
    lut.e[i].premultiply();
  }
}

// ---- the complete library, used the usual way
class AggCanvas {
 public:
  // Wraps the vector's memory without copying, so px must outlive the canvas and must not be
  // reallocated. The stride is in bytes, four per pixel.
  AggCanvas(std::vector<uint32_t>& px, int w, int h)
      : buf_(reinterpret_cast<agg::int8u*>(px.data()), w, h, w * 4), pixf_(buf_), ren_(pixf_) {}

  template <class Source>
  void Solid(Source& src, agg::rgba8 c) {
    // Drops the cells of the previous path; otherwise the old shape would be drawn again with the
    // new one.
    ras_.reset();
    ras_.add_path(src);
    // c is a by-value copy, so the caller's colour stays plain while the blender gets the
    // premultiplied form it needs.
    c.premultiply();
    agg::render_scanlines_aa_solid(ras_, sl_, ren_, c);
  }
  template <class Source, class Function>
  void Gradient(Source& src, const agg::trans_affine& toGradient, Function fn, Lut& lut, double d2) {
    ras_.reset();
    ras_.add_path(src);
    // toGradient places the gradient on the canvas, but the interpolator goes from a pixel back to
    // gradient space, hence the inverse. Distances from 0 to d2 are spread over the table: with d2
    // = 30, a distance of 15 falls near entry 128.
    agg::trans_affine inv = toGradient;
    inv.invert();
    agg::span_interpolator_linear<> interp(inv);
    agg::span_gradient<agg::rgba8, agg::span_interpolator_linear<>, Function, Lut> gen(interp, fn, lut, 0, d2);
    agg::render_scanlines_aa(ras_, sl_, ren_, alloc_, gen);
  }

 private:
  // Declaration order matters: each of the first three members is built on the one before it.
  agg::rendering_buffer buf_;
  agg::pixfmt_bgra32_pre pixf_;
  agg::renderer_base<agg::pixfmt_bgra32_pre> ren_;
  agg::rasterizer_scanline_aa<> ras_;
  agg::scanline_u8 sl_;
  agg::span_allocator<agg::rgba8> alloc_;
};

// AGG puts whole coordinates on pixel edges. Adding half a pixel puts them on pixel centres, so
// the knob's centre at 27.5 becomes 28, the middle of 56 pixels. It is applied to every AGG path
// here, while the other renderer gets the coordinates unshifted.
agg::trans_affine kPixelCentres = agg::trans_affine_translation(0.5, 0.5);

void RoundRect(agg::path_storage& ps, double x1, double y1, double x2, double y2, double r) {
  // The usual cubic approximation of a quarter circle; k is the distance of a control point from
  // the corner, about 4.48 for r = 10.
  const double k = r * (1 - 0.5522847498);
  ps.move_to(x1, y1 + r);
  ps.curve4(x1, y1 + k, x1 + k, y1, x1 + r, y1);
  ps.line_to(x2 - r, y1);
  ps.curve4(x2 - k, y1, x2, y1 + k, x2, y1 + r);
  ps.line_to(x2, y2 - r);
  ps.curve4(x2, y2 - k, x2 - k, y2, x2 - r, y2);
  ps.line_to(x1 + r, y2);
  ps.curve4(x1 + k, y2, x1, y2 - k, x1, y2 - r);
  ps.close_polygon();
}

// Same points in the same order as the AGG overload above; the two must change together, or the
// renders stop being comparable.
void RoundRect(IRenderer& r, double x1, double y1, double x2, double y2, double rad) {
  const double k = rad * (1 - 0.5522847498);
  r.MoveTo(x1, y1 + rad);
  r.CubicTo(x1, y1 + k, x1 + k, y1, x1 + rad, y1);
  r.LineTo(x2 - rad, y1);
  r.CubicTo(x2 - k, y1, x2, y1 + k, x2, y1 + rad);
  r.LineTo(x2, y2 - rad);
  r.CubicTo(x2, y2 - k, x2 - k, y2, x2 - rad, y2);
  r.LineTo(x1 + rad, y2);
  r.CubicTo(x1 + k, y2, x1, y2 - k, x1, y2 - rad);
  r.ClosePath();
}

// ---- the knob: rim ring, cap with a radial gradient, outline band, pointer line
struct Knob {
  static constexpr int kSize = 56;
  // Both buffers start from the same background. ours must come before theirs, which copies it,
  // and theirs before agg, which wraps its memory.
  std::vector<uint32_t> ours = std::vector<uint32_t>(kSize * kSize, 0xFF303030);
  std::vector<uint32_t> theirs = ours;
  IRenderer* r = dovagg::CreateRenderer();
  AggCanvas agg{theirs, kSize, kSize};
  Lut lut;

  Knob() {
    r->Attach(reinterpret_cast<uint8_t*>(ours.data()), kSize, kSize, kSize * 4);
    // Writes the ramp straight into the renderer's own storage once; Ours then draws with it each
    // time without refilling it. The same call fills lut, so both sides share the colours.
    MakeRamp(r->GradientRamp(dovrender::kFillPaint), lut, agg::rgba8(230, 230, 240), agg::rgba8(60, 64, 80));
  }
  ~Knob() { r->Free(); }

  void Ours() {
    r->SetLineColor(0xFF202020);
    r->ResetPath();
    r->AddEllipse(27.5, 27.5, 27.5, 27.5, dovrender::kEllipseClockwise);
    // The inner circle runs the other way, so the windings cancel inside it and a ring 27.5 - 23.3
    // = 4.2 wide remains.
    r->AddEllipse(27.5, 27.5, 23.3, 23.3, dovrender::kEllipseCounterClockwise);
    r->DrawPath(dovrender::kDrawFillWithLine);
    r->ResetPath();
    r->AddEllipse(27.5, 27.5, 22, 22, dovrender::kEllipseClockwise);
    r->SetRadialGradient(22, 20, 30, 0, 0, 1, dovrender::kFillPaint);
    r->SetLineColor(0xC0000000);
    // Outer offset and total width: the band runs from 0.7 outside the cap's edge to 0.7 inside
    // it, as the two contours in Theirs do.
    r->SetStrokeBand(0.7, 1.4);
    r->DrawPath(dovrender::kDrawFillThenStroke);
    r->ResetPath();
    r->MoveTo(27.5, 27.5);
    // Angle of 0.8 radians; the sine is subtracted because y grows downwards. The tip lands near
    // (40.0, 14.6).
    r->LineTo(27.5 + 18 * std::cos(0.8), 27.5 - 18 * std::sin(0.8));
    r->SetLineColor(0xFFFFFFFF);
    r->SetLineWidth(2.4);
    r->DrawPath(dovrender::kDrawStroke);
  }

  void Theirs() {
    agg::path_storage ring;
    agg::ellipse outer(27.5, 27.5, 27.5, 27.5, 0, false), inner(27.5, 27.5, 23.3, 23.3, 0, true);
    // Zero steps in the constructor lets AGG derive the segment count from the radii; a scale of 2
    // makes the polygon finer than the default.
    outer.approximation_scale(2), inner.approximation_scale(2);
    ring.concat_path(outer);
    ring.concat_path(inner);
    // The converters keep references and produce points only while the rasteriser pulls them, so
    // ring must live until Solid returns.
    agg::conv_transform<agg::path_storage> ringT(ring, kPixelCentres);
    agg.Solid(ringT, agg::rgba8(32, 32, 32));

    agg::path_storage cap;
    agg::ellipse capE(27.5, 27.5, 22, 22, 0, false);
    capE.approximation_scale(2);
    cap.concat_path(capE);
    agg::conv_transform<agg::path_storage> capT(cap, kPixelCentres);
    // Products apply from left to right: the gradient centre moves to (22, 20), then by the same
    // half pixel as the shape, to (22.5, 20.5).
    agg.Gradient(capT, agg::trans_affine_translation(22, 20) * kPixelCentres, agg::gradient_radial_d(), lut, 30);
    // The band (0.7 outside to 0.7 inside) as two contours of opposite direction.
    agg::conv_contour<agg::path_storage> grown(cap);
    // A contour moves by half its width, here 0.7.
    grown.width(1.4);
    // With detection off, the direction of the points decides the side, which is what lets the
    // reversed circle below shrink with the same positive width.
    grown.auto_detect_orientation(false);
    agg::path_storage capReversed;
    agg::ellipse capR(27.5, 27.5, 22, 22, 0, true);
    capR.approximation_scale(2);
    capReversed.concat_path(capR);
    agg::conv_contour<agg::path_storage> shrunk(capReversed);
    shrunk.width(1.4);
    shrunk.auto_detect_orientation(false);
    agg::path_storage band;
    band.concat_path(grown);
    band.concat_path(shrunk);
    agg::conv_transform<agg::path_storage> bandT(band, kPixelCentres);
    agg.Solid(bandT, agg::rgba8(0, 0, 0, 192));

    agg::path_storage pointer;
    pointer.move_to(27.5, 27.5);
    pointer.line_to(27.5 + 18 * std::cos(0.8), 27.5 - 18 * std::sin(0.8));
    agg::conv_stroke<agg::path_storage> stroke(pointer);
    stroke.width(2.4);
    stroke.line_join(agg::round_join);
    stroke.approximation_scale(2);
    agg::conv_transform<agg::conv_stroke<agg::path_storage>> strokeT(stroke, kPixelCentres);
    agg.Solid(strokeT, agg::rgba8(255, 255, 255));
  }
};

// ---- the frame: a 400 x 100 rounded rectangle with a vertical gradient face and an outline band
struct Frame {
  static constexpr int kW = 400, kH = 100;
  std::vector<uint32_t> ours = std::vector<uint32_t>(kW * kH, 0xFF404040);
  std::vector<uint32_t> theirs = ours;
  IRenderer* r = dovagg::CreateRenderer();
  AggCanvas agg{theirs, kW, kH};
  Lut lut;

  Frame() {
    r->Attach(reinterpret_cast<uint8_t*>(ours.data()), kW, kH, kW * 4);
    MakeRamp(r->GradientRamp(dovrender::kFillPaint), lut, agg::rgba8(200, 210, 220), agg::rgba8(90, 100, 120));
  }
  ~Frame() { r->Free(); }

  void Ours() {
    r->ResetPath();
    RoundRect(*r, 3, 3, 396, 96, 10);
    r->SetLinearGradient(3, 3, 3, 96, dovrender::kFillPaint);
    r->SetLineColor(0xA0000000);
    // 2 outside the edge and 0.70710678 inside it, together the total width of 2.70710678.
    r->SetStrokeBand(2, 2.70710678);
    r->SetLineJoin(dovrender::kJoinMiter);
    r->DrawPath(dovrender::kDrawFillThenStroke);
  }

  void Theirs() {
    agg::path_storage ps;
    RoundRect(ps, 3, 3, 396, 96, 10);
    // Contours work on straight segments, so the Bézier corners are flattened first. The face and
    // the outer contour both read this converter, each from its start.
    agg::conv_curve<agg::path_storage> curve(ps);
    curve.approximation_scale(2);
    agg::conv_transform<agg::conv_curve<agg::path_storage>> faceT(curve, kPixelCentres);
    // gradient_x varies along x only; the quarter turn points it down the frame. Its far end (93,
    // 0) goes to (0, 93), then (3, 96), then the half-pixel shift, matching the line from (3, 3)
    // to (3, 96) in Ours.
    agg.Gradient(faceT, agg::trans_affine_rotation(M_PI / 2) * agg::trans_affine_translation(3, 3) * kPixelCentres,
                 agg::gradient_x(), lut, 93);
    agg::conv_contour<agg::conv_curve<agg::path_storage>> grown(curve);
    grown.width(4);
    grown.line_join(agg::miter_join);
    grown.auto_detect_orientation(false);
    agg::path_storage reversed;
    RoundRect(reversed, 3, 3, 396, 96, 10);
    // Reverses the control points before flattening; a cubic read backwards is the same curve, so
    // only the direction changes.
    reversed.invert_polygon(0);
    agg::conv_curve<agg::path_storage> reversedCurve(reversed);
    reversedCurve.approximation_scale(2);
    agg::conv_contour<agg::conv_curve<agg::path_storage>> shrunk(reversedCurve);
    shrunk.width(2 * 0.70710678);  // reversed: a positive width offsets inward
    shrunk.line_join(agg::miter_join);
    shrunk.auto_detect_orientation(false);
    agg::path_storage band;
    band.concat_path(grown);
    band.concat_path(shrunk);
    agg::conv_transform<agg::path_storage> bandT(band, kPixelCentres);
    agg.Solid(bandT, agg::rgba8(0, 0, 0, 160));
  }
};

// ---- axis-aligned rectangles on the frame's pixels
struct Rectangles {
  static constexpr int kW = 400, kH = 100;
  std::vector<uint32_t> ours = std::vector<uint32_t>(kW * kH, 0xFF404040);
  std::vector<uint32_t> theirs = ours;
  IRenderer* r = dovagg::CreateRenderer();
  AggCanvas agg{theirs, kW, kH};

  Rectangles() { r->Attach(reinterpret_cast<uint8_t*>(ours.data()), kW, kH, kW * 4); }
  ~Rectangles() { r->Free(); }

  // Twelve rectangles, 28.4 wide and 33 apart, with varying tops and bottoms. The first spans
  // (2.3, 4.6) to (30.7, 90.2) and the last ends at x = 393.7, so all stay inside the 400 x 100
  // pixels. The fractional sides leave partly covered edge pixels.
  static void Each(auto&& fn) {
    for (int i = 0; i < 12; ++i) fn(2.3 + i * 33, 4.6 + (i % 3) * 7, 30.7 + i * 33, 90.2 - (i % 4) * 9);
  }
  void Ours() {
    r->SetFillColor(0xD0C08040);
    Each([&](double x1, double y1, double x2, double y2) {
      // Each rectangle is a path and a draw call of its own on both sides, so the per-path setup
      // is part of the measured time.
      r->ResetPath();
      r->MoveTo(x1, y1), r->LineTo(x2, y1), r->LineTo(x2, y2), r->LineTo(x1, y2), r->ClosePath();
      r->DrawPath(dovrender::kDrawFill);
    });
  }
  void Theirs() {
    Each([&](double x1, double y1, double x2, double y2) {
      agg::path_storage ps;
      ps.move_to(x1, y1), ps.line_to(x2, y1), ps.line_to(x2, y2), ps.line_to(x1, y2), ps.close_polygon();
      agg::conv_transform<agg::path_storage> t(ps, kPixelCentres);
      agg.Solid(t, agg::rgba8(0x40, 0x80, 0xC0, 0xD0));
    });
  }
};

// Ours and theirs alternate in rounds, so that a busy machine slows both alike; the least
// disturbed round of each counts.
// Largest channel difference between the two renders of one scene drawn once on fresh pixels:
// the comparison only means something while both draw the same picture.
template <class Scene>
int Disagreement() {
  Scene scene;
  scene.Ours();
  scene.Theirs();
  int worst = 0;
  // Compares the four bytes of each pixel separately, alpha included; the casts to int keep a
  // negative difference from wrapping.
  for (size_t i = 0; i < scene.ours.size(); ++i)
    for (int c = 0; c < 32; c += 8)
      worst = std::max(worst, std::abs(int((scene.ours[i] >> c) & 0xFF) - int((scene.theirs[i] >> c) & 0xFF)));
  return worst;
}

template <class Scene>
void Compare(const char* name, double target, int inner) {
  // A difference of up to 24 is accepted silently. A larger one is only printed, and the timing
  // still goes ahead on a new scene.
  if (const int worst = Disagreement<Scene>(); worst > 24)
    std::printf("%s: the two renders differ by %d in a channel\n", name, worst);
  Scene scene;
  // Starts far above any real time, so the first round always replaces it.
  double ours = 1e30, theirs = 1e30;
  for (int round = 0; round < 40; ++round) {
    // One timed call draws the scene inner times; the count is the same for both sides and cancels
    // in the ratio.
    ours = std::min(ours, vpbench::MinSeconds([&] { for (int i = 0; i < inner; ++i) scene.Ours(); }, 10));
    theirs = std::min(theirs, vpbench::MinSeconds([&] { for (int i = 0; i < inner; ++i) scene.Theirs(); }, 10));
  }
  vpbench::Report(name, ours / theirs, vpbench::Goal::AtMost, target);
}

}  // namespace

int main() {
  // The ratio is our time over AGG's: 1.2 allows a fifth more time, while 0.8 for the rectangles
  // demands a fifth less. The last argument is the number of draws per timed call.
  Compare<Knob>("Renderer/knob_56x56/vs_full_agg", 1.2, 20);
  Compare<Frame>("Renderer/frame_400x100/vs_full_agg", 1.2, 5);
  Compare<Rectangles>("Renderer/rectangles_400x100/vs_full_agg", 0.8, 5);
  return 0;
}
