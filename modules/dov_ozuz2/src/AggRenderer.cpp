/*
 * Keeps path, paint and style state and turns it into pixels or hit-test answers on request.
 * DrawPath and HitTest flatten the stored commands into flat_; strokes are then built from flat_
 * into outline_, and Raster fills one or the other after Resolve has turned the paint state into
 * premultiplied colours. Settings therefore count as they stand at the draw, not as they stood
 * when the path was built. Attach must come before drawing, and before SetClipBox, because it
 * resets the clip box. Draws and hit tests share the scratch members, so calls on one renderer
 * must not overlap.
 */
#include "AggRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "AggGeometry.h"
#include "AggPath.h"
#include "AggRaster.h"
#include "AggStroker.h"

namespace dovagg {

namespace {

// Half-pixel shift from drawing units (pixel centres on integers) to raster coordinates
// (pixel edges on integers).
constexpr double kPixelCentre = 0.5;
// Flattening error at resolution scale 1, in image pixels.
constexpr double kBaseTolerance = 0.125;
// Stroke widths and band distances are clamped to this many drawing units.
constexpr double kMaxStrokeExtent = 65536;

// The ramp stays in the caller's units until Resolve reads it, so entries written after the
// gradient was set still count at the next draw. RampEnd stands for a gradient without usable
// geometry and paints the last ramp entry as a solid colour.
struct PaintState {
  enum class Kind { Solid, Linear, Radial, RampEnd } kind = Kind::Solid;
  uint32_t color = 0xFF000000;  // $AABBGGRR
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // linear: the ends; radial: centre, radius, stretch
  int16_t ramp[dovrender::kRampEntries * dovrender::kRampChannels] = {};
};

agg::rgba8 Premultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  agg::rgba8 c(r, g, b, a);
  c.premultiply();
  return c;
}

// Example: 0x80FF0000 is blue 255 at alpha 128, which premultiplies to blue 128, alpha 128.
agg::rgba8 FromColorWord(uint32_t c) {  // $AABBGGRR
  return Premultiplied(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, c >> 24);
}

// 32640 gives 255; 32767 rounds to 256 and is clamped to 255. Negative values end at 0. The sum is
// taken in int, so adding 64 cannot overflow the 16-bit input.
uint8_t RampChannel(int16_t v) {  // 128 units a byte step, rounded, clamped to a byte
  const int byte = (v + (v >= 0 ? 64 : -64)) / 128;
  return static_cast<uint8_t>(std::clamp(byte, 0, 255));
}

agg::rgba8 RampEntry(const int16_t* ramp, int i) {
  const int16_t* e = ramp + i * dovrender::kRampChannels;
  return Premultiplied(RampChannel(e[0]), RampChannel(e[1]), RampChannel(e[2]), RampChannel(e[3]));
}

// std::clamp lets NaN through, so callers reject non-finite values first.
double ClampExtent(double v) { return std::clamp(v, -kMaxStrokeExtent, kMaxStrokeExtent); }

class Renderer final : public dovrender::IRenderer {
 public:
  void DOV_RENDERER_CALL Free() override { delete this; }

  void DOV_RENDERER_CALL Attach(uint8_t* pixels, int32_t width, int32_t height,
                                int32_t stride) override {
    // Cleared before the checks, so refused arguments leave the renderer detached instead of
    // drawing on the previous image.
    surface_ = Surface{};
    // 64 bits, because width * 4 can overflow int32. The stride is compared by magnitude since a
    // negative one is allowed, for rows stored in the opposite order.
    const int64_t rowBytes = int64_t(width) * 4;
    if (!pixels || width <= 0 || height <= 0 || std::llabs(int64_t(stride)) < rowBytes) return;
    surface_.pixels = pixels;
    surface_.width = width;
    surface_.height = height;
    surface_.stride = stride;
    clip_[0] = 0, clip_[1] = 0, clip_[2] = width, clip_[3] = height;
    ApplyClip();
  }

  void DOV_RENDERER_CALL SetFillColor(uint32_t color) override { SetSolid(fill_, color); }
  void DOV_RENDERER_CALL SetLineColor(uint32_t color) override { SetSolid(line_, color); }

  // Setting a width also ends band mode, so the later of SetLineWidth and SetStrokeBand decides
  // how strokes are built. A non-finite width changes neither.
  void DOV_RENDERER_CALL SetLineWidth(double width) override {
    if (!std::isfinite(width)) return;
    style_.width = ClampExtent(std::fabs(width));
    band_ = false;
  }
  void DOV_RENDERER_CALL SetLineJoin(int32_t join) override { style_.join = join; }

  void DOV_RENDERER_CALL ResetTransform() override { transform_ = Affine{}; }
  void DOV_RENDERER_CALL Scale(double x, double y) override { transform_.AppendScale(x, y); }
  void DOV_RENDERER_CALL Translate(double x, double y) override {
    transform_.AppendTranslate(x, y);
  }

  void DOV_RENDERER_CALL ResetPath() override { path_.Reset(); }
  void DOV_RENDERER_CALL MoveTo(double x, double y) override { Guard([&] { path_.MoveTo(x, y); }); }
  void DOV_RENDERER_CALL LineTo(double x, double y) override { Guard([&] { path_.LineTo(x, y); }); }
  void DOV_RENDERER_CALL QuadTo(double cx, double cy, double x, double y) override {
    Guard([&] { path_.QuadTo(cx, cy, x, y); });
  }
  void DOV_RENDERER_CALL CubicTo(double c1x, double c1y, double c2x, double c2y, double x,
                                 double y) override {
    Guard([&] { path_.CubicTo(c1x, c1y, c2x, c2y, x, y); });
  }
  // The direction matters under the non-zero rule: an ellipse inside a shape cuts a hole only if
  // it runs against it.
  void DOV_RENDERER_CALL AddEllipse(double cx, double cy, double rx, double ry,
                                    int32_t direction) override {
    Guard([&] { path_.AddEllipse(cx, cy, rx, ry, direction != dovrender::kEllipseClockwise); });
  }
  void DOV_RENDERER_CALL ClosePath() override { Guard([&] { path_.ClosePath(); }); }

  // The stored path is left as it is, so it can be drawn again with another mode, paint or
  // transformation.
  void DOV_RENDERER_CALL DrawPath(int32_t mode) override {
    Guard([&] {
      if (!surface_.Drawable() || !Flatten()) return;  // flattened once for fill and stroke
      switch (mode) {
        case dovrender::kDrawFill: DrawFill(fill_); break;
        case dovrender::kDrawStroke: DrawStroke(line_); break;
        case dovrender::kDrawFillWithLine: DrawFill(line_); break;
        case dovrender::kDrawFillThenStroke:
          DrawFill(fill_);
          DrawStroke(line_);
          break;
        default: break;  // no other mode draws
      }
    });
  }

  // The pointer leads into this object, so it is valid only until Free.
  int16_t* DOV_RENDERER_CALL GradientRamp(int32_t index) override {
    PaintState* p = PaintAt(index);
    return p ? p->ramp : spareRamp_;  // an unknown index gets a ramp no paint reads
  }

  void DOV_RENDERER_CALL SetLinearGradient(double x1, double y1, double x2, double y2,
                                           int32_t index) override {
    PaintState* p = PaintAt(index);
    if (!p) return;
    p->x1 = x1, p->y1 = y1, p->x2 = x2, p->y2 = y2;
    const bool degenerate = !(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) &&
                              std::isfinite(y2)) ||
                            (x1 == x2 && y1 == y2);
    p->kind = degenerate ? PaintState::Kind::RampEnd : PaintState::Kind::Linear;
  }

  // The two unnamed integers have no effect. A radius or stretch that is zero or negative falls
  // back to the last ramp entry.
  void DOV_RENDERER_CALL SetRadialGradient(double cx, double cy, double radius, int32_t, int32_t,
                                           double stretch, int32_t index) override {
    PaintState* p = PaintAt(index);
    if (!p) return;
    p->x1 = cx, p->y1 = cy, p->x2 = radius, p->y2 = stretch;
    const bool degenerate = !(std::isfinite(cx) && std::isfinite(cy) && std::isfinite(radius) &&
                              std::isfinite(stretch)) ||
                            !(radius > 0) || !(stretch > 0);
    p->kind = degenerate ? PaintState::Kind::RampEnd : PaintState::Kind::Radial;
  }

  void DOV_RENDERER_CALL SetClipBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    clip_[0] = x1, clip_[1] = y1, clip_[2] = x2, clip_[3] = y2;
    ApplyClip();
  }

  // The point is in drawing units and is tested against the untransformed outline; the
  // transformation only sets the flattening precision. Neither the clip box nor an attached image
  // is needed. Any flag but 0 tests the stroke, band included.
  int32_t DOV_RENDERER_CALL HitTest(double x, double y, int32_t flag) override {
    int32_t inside = 0;
    Guard([&] {
      if (!std::isfinite(x) || !std::isfinite(y) || !Flatten()) return;
      if (flag == 0) {
        inside = InsideNonZero(flat_, {x, y});
      } else {
        outline_.Clear();
        BuildStroke(outline_);
        inside = InsideNonZero(outline_, {x, y});
      }
    });
    return inside;
  }

  void DOV_RENDERER_CALL SetResolutionScale(double scale) override {
    if (std::isfinite(scale)) resolution_ = std::clamp(scale, 1.0 / 16, 16.0);
  }

  void DOV_RENDERER_CALL SetStrokeBand(double outer, double width) override {
    if (!std::isfinite(outer) || !std::isfinite(width)) return;
    bandOuter_ = ClampExtent(outer);
    bandWidth_ = ClampExtent(width);
    band_ = true;
  }

 private:
  template <class Fn>
  static void Guard(Fn&& fn) noexcept {
    try {
      fn();
    } catch (...) {
      // Out of memory while building a path or outline: the shape is not drawn.
    }
  }

  static void SetSolid(PaintState& p, uint32_t color) {
    p.kind = PaintState::Kind::Solid;
    p.color = color;
  }

  PaintState* PaintAt(int32_t index) {
    if (index == dovrender::kLinePaint) return &line_;
    if (index == dovrender::kFillPaint) return &fill_;
    return nullptr;
  }

  // Cuts the requested box to the image: -5..20 on a width of 10 becomes 0..10. A box wholly
  // outside ends up empty, which Drawable rejects.
  void ApplyClip() {
    surface_.clipX1 = std::max(clip_[0], 0);
    surface_.clipY1 = std::max(clip_[1], 0);
    surface_.clipX2 = std::min(clip_[2], surface_.width);
    surface_.clipY2 = std::min(clip_[3], surface_.height);
  }

  // The shift is appended last, so it stays half a pixel whatever the scale.
  Affine ToRaster() const {
    Affine a = transform_;
    a.AppendTranslate(kPixelCentre, kPixelCentre);
    return a;
  }

  // Drawing-unit precision for the current transformation: device pixels per drawing unit.
  double DeviceScale() const { return transform_.ScaleFactor(); }

  bool Flatten() {
    if (path_.Unusable()) return false;
    const double device = DeviceScale();
    // Written as a negation so that NaN fails too; a vanishing scale would make the tolerance
    // below blow up.
    if (!(device > 1e-12) || !std::isfinite(device)) return false;
    // At device scale 3 and resolution 2 the tolerance is 0.125 / 6, about 0.021 drawing units or
    // 0.0625 pixels.
    path_.Flatten(kBaseTolerance / (resolution_ * device), flat_);
    return !flat_.Empty();
  }

  // Appends to `out`, so the caller clears it first. Needs flat_ from a successful Flatten.
  void BuildStroke(FlatPath& out) {
    StrokeStyle style = style_;
    style.approxScale = std::min(DeviceScale() * resolution_, 1e6);
    if (!band_) {
      StrokePaths(flat_, style, out);
      return;
    }
    if (bandWidth_ == 0) return;
    // Outer 3 and width 2 give outlines at distances 3 and 1. The inner one is reversed, so the
    // windings cancel inside it and only the band is filled. A negative width leaves out the inner
    // outline and fills everything within the outer one.
    GrowPaths(flat_, bandOuter_, style, false, out);
    if (bandWidth_ > 0) GrowPaths(flat_, bandOuter_ - bandWidth_, style, true, out);
  }

  // Returns the shared resolved_, which the next call overwrites, so use the result before
  // resolving another paint. Gradients also depend on the current transformation and clip box.
  ResolvedPaint& Resolve(const PaintState& p) {
    ResolvedPaint& r = resolved_;
    switch (p.kind) {
      case PaintState::Kind::Solid:
        r.kind = ResolvedPaint::Kind::Solid;
        r.solid = FromColorWord(p.color);
        return r;
      case PaintState::Kind::RampEnd:
        r.kind = ResolvedPaint::Kind::Solid;
        r.solid = RampEntry(p.ramp, dovrender::kRampEntries - 1);
        return r;
      default: break;
    }
    for (int i = 0; i < dovrender::kRampEntries; ++i) r.lut.entries[i] = RampEntry(p.ramp, i);
    // Gradient space -> drawing units.
    Affine g;
    double length;
    if (p.kind == PaintState::Kind::Linear) {
      length = std::hypot(p.x2 - p.x1, p.y2 - p.y1);
      // Unit vector from start to end. Ends (10, 0) and (10, 100) give c = 0, s = 1, so gradient
      // point (50, 0) lands on (10, 50). Equal ends were made RampEnd earlier, so length is not
      // zero here.
      const double c = (p.x2 - p.x1) / length, s = (p.y2 - p.y1) / length;
      g = Affine{c, s, -s, c, p.x1, p.y1};
      r.kind = ResolvedPaint::Kind::Linear;
    } else {
      length = p.x2;
      // The stretch acts on x only: radius 10 with stretch 2 reaches 20 across and 10 down.
      g = Affine{p.y2, 0, 0, 1, p.x1, p.y1};
      r.kind = ResolvedPaint::Kind::Radial;
    }
    // Gradient space measured in device pixels keeps AGG's 1/16-unit distances fine enough.
    const double unit = std::max(DeviceScale(), 1e-9);
    Affine toDevice = Affine{1 / unit, 0, 0, 1 / unit, 0, 0}.Then(g).Then(ToRaster());
    // A transformation that collapses the plane has no inverse, so no pixel could be given a
    // gradient position.
    if (!toDevice.Invert(r.toGradient)) {
      r.kind = ResolvedPaint::Kind::Solid;
      r.solid = r.lut.entries[dovrender::kRampEntries - 1];
      return r;
    }
    // Entry i is centred on i / 255 of the way: index = floor(d * 255 / L + 1/2).
    double d1 = -length * unit / 510, d2 = length * unit * 511 / 510;
    // The span interpolator works in 24.8 integers: keep gradient coordinates within range
    // over the clip box by measuring gradient space in larger units where needed.
    double reach = std::max(std::fabs(d1), std::fabs(d2));
    // The map is affine, so its largest coordinates over the box occur at corners.
    const double corners[4][2] = {{double(surface_.clipX1), double(surface_.clipY1)},
                                  {double(surface_.clipX2), double(surface_.clipY1)},
                                  {double(surface_.clipX1), double(surface_.clipY2)},
                                  {double(surface_.clipX2), double(surface_.clipY2)}};
    for (const auto& c : corners) {
      const Point q = r.toGradient.Apply({c[0], c[1]});
      reach = std::max({reach, std::fabs(q.x), std::fabs(q.y)});
    }
    // Times 256 this is 2^29, which fits a 32-bit integer with room to spare.
    constexpr double kMaxGradientCoordinate = 1 << 21;
    if (!std::isfinite(reach)) {
      r.kind = ResolvedPaint::Kind::Solid;
      r.solid = r.lut.entries[dovrender::kRampEntries - 1];
      return r;
    }
    if (reach > kMaxGradientCoordinate) {
      // Map and ramp ends shrink by the same factor, so each pixel keeps its ramp entry.
      const double k = kMaxGradientCoordinate / reach;
      r.toGradient = r.toGradient.Then(Affine{k, 0, 0, k, 0, 0});
      d1 *= k, d2 *= k;
    }
    // With length * unit = 255 the ends are -0.5 and 255.5: 256 steps for 256 entries, with
    // distance 0 in the middle of entry 0.
    r.d1 = d1, r.d2 = d2;
    return r;
  }

  void DrawFill(const PaintState& paint) {
    raster_.Fill(surface_, flat_, ToRaster(), Resolve(paint));
  }

  // The outline is built in drawing units and mapped afterwards, so line widths scale with the
  // shape: width 3 at scale 2 covers 6 pixels.
  void DrawStroke(const PaintState& paint) {
    outline_.Clear();
    BuildStroke(outline_);
    raster_.Fill(surface_, outline_, ToRaster(), Resolve(paint));
  }

  Surface surface_;
  // The box as requested, before ApplyClip cuts it into surface_.
  int32_t clip_[4] = {0, 0, 0, 0};
  Affine transform_;
  PathStore path_;
  PaintState fill_, line_;
  int16_t spareRamp_[dovrender::kRampEntries * dovrender::kRampChannels] = {};
  StrokeStyle style_;
  bool band_ = false;
  double bandOuter_ = 0, bandWidth_ = 0;
  double resolution_ = 2;
  FlatPath flat_, outline_;
  ResolvedPaint resolved_;
  Raster raster_;
};

}  // namespace

// The caller owns the result and ends it with Free, which deletes the object.
dovrender::IRenderer* CreateRenderer() noexcept {
  try {
    return new Renderer();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace dovagg
