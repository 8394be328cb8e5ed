// The vector renderer's own conventions and its handling of bad input: pixel centres, the fill
// rule, the clip box, the order of transformations, stroke bands, colour and ramp formats,
// hit testing, and degenerate paths and gradients (nothing drawn, or a defined paint, always in
// bounded time).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <functional>
#include <limits>
#include <vector>

#include "AggRenderer.h"

namespace {

using dovrender::IRenderer;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A renderer attached to a small canvas of one background word (BGRA in memory).
class Canvas {
 public:
  explicit Canvas(int w = 40, int h = 32, uint32_t background = 0)
      : w_(w), px_(size_t(w) * h, background), r_(dovagg::CreateRenderer()) {
    r_->Attach(reinterpret_cast<uint8_t*>(px_.data()), w, h, w * 4);
  }
  ~Canvas() { r_->Free(); }
  IRenderer& operator*() { return *r_; }
  IRenderer* operator->() { return r_; }
  uint32_t At(int x, int y) const { return px_[size_t(y) * w_ + x]; }
  int Alpha(int x, int y) const { return At(x, y) >> 24; }
  const std::vector<uint32_t>& Pixels() const { return px_; }
  double Coverage() const {
    double sum = 0;
    for (uint32_t p : px_) sum += (p >> 24) / 255.0;
    return sum;
  }
  void Rect(double x1, double y1, double x2, double y2) {
    r_->MoveTo(x1, y1);
    r_->LineTo(x2, y1);
    r_->LineTo(x2, y2);
    r_->LineTo(x1, y2);
    r_->ClosePath();
  }

 private:
  int w_;
  std::vector<uint32_t> px_;
  IRenderer* r_;
};

TEST(RendererConventions, IntegerCoordinatesArePixelCentres) {
  Canvas c;
  c->SetFillColor(0xFFFFFFFF);
  c.Rect(-0.5, -0.5, 0.5, 0.5);  // exactly pixel (0, 0)
  c.Rect(4, 10, 8, 11);          // half of columns 4 and 8, rows 10 and 11 halved too
  c->DrawPath(dovrender::kDrawFill);
  EXPECT_EQ(0xFFFFFFFFu, c.At(0, 0));
  EXPECT_EQ(0u, c.At(1, 0));
  EXPECT_EQ(0u, c.At(0, 1));
  struct Expect { int x, y, alpha; } cases[] = {
      {3, 10, 0}, {4, 10, 64}, {5, 10, 128}, {7, 10, 128}, {8, 10, 64}, {9, 10, 0},
      {5, 9, 0},  {5, 11, 128}, {5, 12, 0}};
  for (const Expect& e : cases) EXPECT_NEAR(e.alpha, c.Alpha(e.x, e.y), 1) << e.x << "," << e.y;
}

TEST(RendererConventions, OppositeEllipsesMakeARingAndEqualOnesADisc) {
  struct Case { int inner; bool holeEmpty; } cases[] = {
      {dovrender::kEllipseCounterClockwise, true}, {dovrender::kEllipseClockwise, false}};
  for (const Case& k : cases) {
    Canvas c;
    c->SetLineColor(0xFFFFFFFF);
    c->AddEllipse(20, 16, 14, 14, dovrender::kEllipseClockwise);
    c->AddEllipse(20, 16, 8, 8, k.inner);
    c->DrawPath(dovrender::kDrawFillWithLine);
    EXPECT_EQ(k.holeEmpty ? 0 : 255, c.Alpha(20, 16)) << k.inner;
    EXPECT_EQ(255, c.Alpha(20 + 11, 16)) << "the ring itself";
    EXPECT_EQ(0, c.Alpha(20 + 16, 16)) << "outside";
  }
}

TEST(RendererConventions, ClipBoxIncludesLeftTopAndExcludesRightBottom) {
  Canvas c;
  c->SetFillColor(0xFF00FF00);
  c->SetClipBox(4, 5, 10, 12);
  c.Rect(-100, -100, 100, 100);
  c->DrawPath(dovrender::kDrawFill);
  int painted = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 4 && x < 10 && y >= 5 && y < 12;
      EXPECT_EQ(inside ? 255 : 0, c.Alpha(x, y)) << x << "," << y;
      painted += inside;
    }
  EXPECT_EQ(6 * 7, painted);
  // A box reaching beyond the image is cut to it.
  Canvas d(8, 8);
  d->SetFillColor(0xFF00FF00);
  d->SetClipBox(-50, -50, 500, 500);
  d.Rect(-100, -100, 100, 100);
  d->DrawPath(dovrender::kDrawFill);
  EXPECT_DOUBLE_EQ(64, d.Coverage());
}

TEST(RendererConventions, TransformationsApplyInTheOrderTheyWereAppended) {
  // Scale then translate: (x, y) -> (2x + 10, 3y + 1). The unit square around (1, 2) becomes
  // [11, 13] x [5.5, 8.5] in image pixels.
  Canvas c;
  c->Scale(2, 3);
  c->Translate(10, 1);
  c->SetFillColor(0xFFFFFFFF);
  c.Rect(0.5, 1.5, 1.5, 2.5);
  c->DrawPath(dovrender::kDrawFill);
  EXPECT_EQ(0, c.Alpha(10, 7));
  EXPECT_NEAR(128, c.Alpha(11, 7), 1);  // half a column
  EXPECT_EQ(255, c.Alpha(12, 7));
  EXPECT_NEAR(128, c.Alpha(13, 7), 1);
  EXPECT_EQ(0, c.Alpha(12, 5));
  EXPECT_EQ(255, c.Alpha(12, 6));
  EXPECT_EQ(255, c.Alpha(12, 8));
  EXPECT_EQ(0, c.Alpha(12, 9));
  EXPECT_NEAR(2 * 3, c.Coverage(), 0.05);
  // The path is kept in drawing units: a new transformation moves what is drawn next.
  c->ResetTransform();
  c->Translate(20, 0);
  c->DrawPath(dovrender::kDrawFill);
  EXPECT_EQ(255, c.Alpha(21, 2));
  EXPECT_EQ(0, c.Alpha(22, 2)) << "translation only: no scaling left";
}

TEST(RendererStrokes, BandPaintsBetweenThePathGrownByOuterAndByOuterMinusWidth) {
  // Square (10, 10)-(30, 30); row 20 crosses its left edge at x = 10.
  struct Case {
    double outer, width;
    int alpha[7];  // at x = 7 .. 12 and at the centre, x = 20
    int corner;    // pixel (8, 8)
  } cases[] = {
      {2, 3, {0, 128, 255, 255, 128, 0, 0}, 64},        // band [8, 11]
      {0, 0.5, {0, 0, 0, 128, 0, 0, 0}, 0},             // band [10, 10.5]: half of column 10
      {2, -1, {0, 128, 255, 255, 255, 255, 255}, 64},   // everything inside the path grown by 2
  };
  for (const Case& k : cases) {
    Canvas c;
    c->SetLineColor(0xFFFFFFFF);
    c->SetLineJoin(dovrender::kJoinMiter);
    c->SetStrokeBand(k.outer, k.width);
    c.Rect(10, 10, 30, 30);
    c->DrawPath(dovrender::kDrawStroke);
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(k.alpha[i], c.Alpha(7 + i, 20), 1) << k.outer << "/" << k.width << " x=" << 7 + i;
    EXPECT_EQ(k.alpha[6], c.Alpha(20, 20)) << k.outer << "/" << k.width;
    // Grown with mitred joins, the band keeps square corners.
    EXPECT_NEAR(k.corner, c.Alpha(8, 8), 1) << k.outer << "/" << k.width;
  }
}

TEST(RendererStrokes, TheLastOfLineWidthAndStrokeBandDecides) {
  Canvas c;
  c->SetLineColor(0xFFFFFFFF);
  c->SetStrokeBand(2, 3);
  c->SetLineWidth(2);  // a centred stroke: [9, 11] on the left edge
  c.Rect(10, 10, 30, 30);
  c->DrawPath(dovrender::kDrawStroke);
  EXPECT_EQ(0, c.Alpha(8, 20));
  EXPECT_NEAR(128, c.Alpha(9, 20), 1);
  EXPECT_EQ(255, c.Alpha(10, 20));
  EXPECT_NEAR(128, c.Alpha(11, 20), 1);
  EXPECT_EQ(0, c.Alpha(12, 20));
}

TEST(RendererPaints, ColourWordsAreAlphaBlueGreenRedAndArePremultiplied) {
  Canvas c(4, 4);
  c->SetFillColor(0x80FF0000);  // half-transparent blue
  c.Rect(-0.5, -0.5, 3.5, 3.5);
  c->DrawPath(dovrender::kDrawFill);
  EXPECT_EQ(0x80000080u, c.At(1, 1));  // BGRA bytes 80 00 00 80
}

// Degenerate gradients paint ramp entry 255 everywhere. The entry's channels (red, green, blue,
// alpha order, 128 units a byte) also show rounding and clamping: red beyond a byte, green
// below zero.
TEST(RendererPaints, DegenerateGradientsPaintTheLastRampEntry) {
  struct Case {
    const char* name;
    std::function<void(IRenderer&)> set;
  } cases[] = {
      {"linear, equal ends", [](IRenderer& r) { r.SetLinearGradient(5, 5, 5, 5, 1); }},
      {"linear, NaN end", [](IRenderer& r) { r.SetLinearGradient(5, 5, kNaN, 9, 1); }},
      {"radial, zero radius", [](IRenderer& r) { r.SetRadialGradient(8, 8, 0, 0, 0, 1, 1); }},
      {"radial, negative radius", [](IRenderer& r) { r.SetRadialGradient(8, 8, -3, 0, 0, 1, 1); }},
      {"radial, zero stretch", [](IRenderer& r) { r.SetRadialGradient(8, 8, 6, 0, 0, 0, 1); }},
      {"radial, negative stretch", [](IRenderer& r) { r.SetRadialGradient(8, 8, 6, 0, 0, -2, 1); }},
      {"radial, infinite radius", [](IRenderer& r) { r.SetRadialGradient(8, 8, kInf, 0, 0, 1, 1); }},
  };
  for (const Case& k : cases) {
    Canvas c(16, 16);
    int16_t* ramp = c->GradientRamp(dovrender::kFillPaint);
    ASSERT_NE(nullptr, ramp);
    for (int i = 0; i < 256 * 4; ++i) ramp[i] = 0;
    for (int ch = 0; ch < 4; ++ch) ramp[ch] = 255 * 128;  // entry 0: opaque white
    int16_t* last = ramp + 255 * 4;
    last[0] = 32767;     // red: beyond a byte, clamps to 255
    last[1] = -500;      // green: below zero, clamps to 0
    last[2] = 10 * 128 + 63;  // blue: rounds to 10
    last[3] = 255 * 128;
    k.set(*c);
    c.Rect(-0.5, -0.5, 15.5, 15.5);
    c->DrawPath(dovrender::kDrawFill);
    for (uint32_t p : c.Pixels()) ASSERT_EQ(0xFFFF000Au, p) << k.name;
  }
}

TEST(RendererPaints, UnknownPaintIndexHasARampThatNothingReads) {
  Canvas c(4, 4);
  int16_t* spare = c->GradientRamp(7);
  ASSERT_NE(nullptr, spare);
  EXPECT_NE(spare, c->GradientRamp(dovrender::kFillPaint));
  EXPECT_NE(spare, c->GradientRamp(dovrender::kLinePaint));
  for (int i = 0; i < 256 * 4; ++i) spare[i] = 255 * 128;
  c->SetLinearGradient(0, 0, 3, 3, 7);  // ignored: the fill stays solid
  c->SetFillColor(0xFF0000FF);
  c.Rect(-0.5, -0.5, 3.5, 3.5);
  c->DrawPath(dovrender::kDrawFill);
  EXPECT_EQ(0xFFFF0000u, c.At(2, 2));
}

TEST(RendererHitTest, FillAndStrokeAreasFollowTheDrawingRules) {
  Canvas c;
  c->AddEllipse(20, 16, 12, 12, dovrender::kEllipseClockwise);
  c->AddEllipse(20, 16, 6, 6, dovrender::kEllipseCounterClockwise);
  c->SetLineWidth(4);
  struct Case { double x, y; int flag; bool inside; } cases[] = {
      {29, 16, 0, true},   {20, 16, 0, false},  {33, 16, 0, false}, {20, 5, 0, true},
      {32.5, 16, 1, true}, {29, 16, 1, false},  {20, 16, 1, false}, {24.5, 16, 1, true},
      {28.5, 16, 1, false}, {kNaN, 16, 0, false}, {20, kInf, 1, false}};
  for (const Case& k : cases)
    EXPECT_EQ(k.inside, c->HitTest(k.x, k.y, k.flag) != 0) << k.x << "," << k.y << " flag " << k.flag;
  c->ResetPath();
  EXPECT_EQ(0, c->HitTest(20, 16, 0));
}

TEST(RendererInput, AttachRejectsPixelsThatDoNotFit) {
  std::vector<uint32_t> px(16, 0x12345678);
  IRenderer* r = dovagg::CreateRenderer();
  r->SetFillColor(0xFFFFFFFF);
  r->MoveTo(-10, -10);
  r->LineTo(100, -10);
  r->LineTo(100, 100);
  r->ClosePath();
  struct Case { uint8_t* pixels; int w, h, stride; } cases[] = {
      {nullptr, 4, 4, 16},
      {reinterpret_cast<uint8_t*>(px.data()), 4, 4, 12},  // stride shorter than a row
      {reinterpret_cast<uint8_t*>(px.data()), 0, 4, 16},
      {reinterpret_cast<uint8_t*>(px.data()), 4, -1, 16},
  };
  for (const Case& k : cases) {
    r->Attach(k.pixels, k.w, k.h, k.stride);
    r->DrawPath(dovrender::kDrawFillThenStroke);
    for (uint32_t p : px) ASSERT_EQ(0x12345678u, p);
  }
  r->Free();
}

// Paths that enclose nothing or carry unusable numbers draw nothing in any mode, and return
// quickly.
TEST(RendererInput, DegeneratePathsDrawNothingInBoundedTime) {
  struct Case {
    const char* name;
    std::function<void(IRenderer&)> build;
  } cases[] = {
      {"empty", [](IRenderer&) {}},
      {"one point", [](IRenderer& r) { r.MoveTo(10, 10); }},
      {"one point closed", [](IRenderer& r) { r.MoveTo(10, 10); r.ClosePath(); }},
      {"zero-length line", [](IRenderer& r) { r.MoveTo(10, 10); r.LineTo(10, 10); r.ClosePath(); }},
      {"flat ellipse", [](IRenderer& r) { r.AddEllipse(10, 10, 0, 8, 0); }},
      {"NaN point", [](IRenderer& r) { r.MoveTo(5, 5); r.LineTo(kNaN, 20); r.LineTo(30, 5); }},
      {"infinite point", [](IRenderer& r) { r.MoveTo(5, 5); r.LineTo(30, kInf); r.LineTo(30, 5); }},
      {"NaN ellipse", [](IRenderer& r) { r.AddEllipse(kNaN, 10, 5, 5, 0); }},
      {"huge triangle", [](IRenderer& r) { r.MoveTo(-1e15, -1e15); r.LineTo(1e15, 0); r.LineTo(0, 1e15); }},
      {"huge curve", [](IRenderer& r) { r.MoveTo(5, 5); r.CubicTo(1e300, -1e300, -1e300, 1e300, 30, 30); r.LineTo(5, 30); }},
      {"huge ellipse", [](IRenderer& r) { r.AddEllipse(20, 16, 1e300, 1e300, 0); }},
      {"huge quadratic", [](IRenderer& r) { r.MoveTo(5, 5); r.QuadTo(1e200, 1e200, 30, 5); r.LineTo(20, 20); }},
  };
  for (const Case& k : cases) {
    Canvas c;
    c->SetFillColor(0xFFFFFFFF);
    c->SetLineColor(0xFFFFFFFF);
    c->SetLineWidth(3);
    const auto start = std::chrono::steady_clock::now();
    for (int mode : {0, 1, 3, 5}) {
      c->ResetPath();
      k.build(*c);
      c->DrawPath(mode);
      c->SetStrokeBand(2, 4);
      c->DrawPath(mode);
      c->SetLineWidth(3);
      c->HitTest(10, 10, 0);
      c->HitTest(10, 10, 1);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_DOUBLE_EQ(0, c.Coverage()) << k.name;
    EXPECT_LT(seconds, 2.0) << k.name;
  }
}

// Extreme but finite sizes are clamped where they would make the outline unbounded; such a
// shape still draws what it covers.
TEST(RendererInput, ExtremeWidthsAndScalesStayBounded) {
  struct Case {
    const char* name;
    std::function<void(IRenderer&)> setup;
    int mode;
  } cases[] = {
      {"huge round stroke", [](IRenderer& r) { r.SetLineWidth(1e300); r.MoveTo(-100, 10); r.LineTo(100, 11); r.LineTo(120, 30); }, 1},
      {"huge band", [](IRenderer& r) { r.SetStrokeBand(1e300, 1e301); r.AddEllipse(5, 5, 3, 3, 0); }, 1},
      {"huge scale", [](IRenderer& r) { r.Scale(1e7, 1e7); r.AddEllipse(0, 0, 1, 1, 0); }, 0},
      {"tiny scale, large circle", [](IRenderer& r) { r.Scale(1e-7, 1e-7); r.AddEllipse(2e8, 1.6e8, 1e9, 1e9, 0); }, 0},
  };
  for (const Case& k : cases) {
    Canvas c;
    c->SetFillColor(0xFFFFFFFF);
    c->SetLineColor(0xFFFFFFFF);
    c->SetLineJoin(dovrender::kJoinRound);
    const auto start = std::chrono::steady_clock::now();
    k.setup(*c);
    c->DrawPath(k.mode);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0) << k.name;
    EXPECT_EQ(255, c.Alpha(20, 16)) << k.name;
  }
}

TEST(RendererInput, UnknownDrawModesDrawNothing) {
  for (int mode : {2, 4, 6, -1, 1000}) {
    Canvas c;
    c->SetFillColor(0xFFFFFFFF);
    c->SetLineColor(0xFFFFFFFF);
    c.Rect(2, 2, 30, 20);
    c->DrawPath(mode);
    EXPECT_DOUBLE_EQ(0, c.Coverage()) << mode;
  }
}

TEST(RendererPrecision, ResolutionScaleSetsHowCloselyCurvesAreFollowed) {
  auto areaError = [](double scale) {
    Canvas c(64, 64);
    c->SetResolutionScale(scale);
    c->SetFillColor(0xFFFFFFFF);
    c->AddEllipse(31.5, 31.5, 28, 28, 0);
    c->DrawPath(dovrender::kDrawFill);
    return std::fabs(c.Coverage() - std::numbers::pi * 28 * 28);
  };
  // Chords lie inside the circle: at most their sagitta times the perimeter is lost.
  EXPECT_LT(areaError(16), 2 * std::numbers::pi * 28 * 0.25 / 16 + 0.5);
  EXPECT_GT(areaError(1.0 / 16), areaError(16) + 5);
}

}  // namespace
