// The renderer's own span stages against the AGG pieces whose results they must repeat to the
// bit: gradient spans against span_gradient over the linear span interpolator (index table and
// division forms, linear and radial, rotated and sheared maps, ramps shorter than their 256
// entries), and span blending against the premultiplied pixel format's blender.
#include <gtest/gtest.h>

#include <agg_pixfmt_rgba.h>
#include <agg_rendering_buffer.h>
#include <agg_span_gradient.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <cstdint>
#include <random>
#include <vector>

#include "AggBlend.h"
#include "AggGradient.h"

namespace {

using dovagg::GradientShape;
using dovagg::GradientSpan;

// One ramp feeds both sides of the gradient test. AGG reads it through size() and operator[],
// which span_gradient expects of its colour function, while GradientSpan takes the bare array e,
// so a difference in output can't come from the colours.
struct Ramp {
  agg::rgba8 e[256];
  static unsigned size() { return 256; }
  const agg::rgba8& operator[](unsigned i) const { return e[i]; }
};

// Every entry distinct in some channel, so that any wrong index shows.
Ramp DistinctRamp() {
  // Red equals the index and green mirrors it, so entry 10 is (10, 245, 70) and a mismatch in red
  // names the entry that was picked.
  Ramp r;
  for (int i = 0; i < 256; ++i) r.e[i] = agg::rgba8(i, 255 - i, (i * 7) & 255, 255);
  return r;
}

// Function is AGG's gradient shape. The interpolator and the generator refer to the objects they
// are given, so all of these must stay alive until generate() has filled out.
template <class Function>
std::vector<agg::rgba8> AggSpan(const agg::trans_affine& m, const Ramp& ramp, double d1, double d2, int x,
                                int y, unsigned len) {
  // The interpolator takes its matrix by non-const reference, hence a local copy.
  agg::trans_affine copy = m;
  agg::span_interpolator_linear<> interpolator(copy);
  Function function;
  agg::span_gradient<agg::rgba8, agg::span_interpolator_linear<>, Function, const Ramp> gen(interpolator, function,
                                                                                           ramp, d1, d2);
  std::vector<agg::rgba8> out(len);
  gen.generate(out.data(), x, y, len);
  return out;
}

// a followed by b (AGG's a * b, whose multiply lives in the compiled library).
agg::trans_affine Then(const agg::trans_affine& a, const agg::trans_affine& b) {
  // Order matters: a translation by (-30, -30) followed by a rotation takes (30, 30) to the
  // origin, so the gradient turns about that point.
  return agg::trans_affine(a.sx * b.sx + a.shy * b.shx, a.sx * b.shy + a.shy * b.sy, a.shx * b.sx + a.sy * b.shx,
                           a.shx * b.shy + a.sy * b.sy, a.tx * b.sx + a.ty * b.shx + b.tx,
                           a.tx * b.shy + a.ty * b.sy + b.ty);
}

// toGradient maps pixels to gradient space, where the ramp runs from distance d1 to d2. The name
// appears only in failure messages.
struct GradientCase {
  const char* name;
  GradientShape shape;
  agg::trans_affine toGradient;
  double d1, d2;
};

TEST(RendererSpans, GradientSpansEqualAggsSpanGradient) {
  const Ramp ramp = DistinctRamp();
  // AGG works in sixteenths of a unit: a ramp of 9.5 units has 152 steps for 256 entries, so some
  // are skipped. From 2 to 2.01 both ends round to 32, and AGG raises the zero length to 1 before
  // dividing.
  const GradientCase cases[] = {
      {"linear along x", GradientShape::Linear, agg::trans_affine_translation(-20.3, -4), -0.1, 60},
      {"linear rotated", GradientShape::Linear,
       Then(agg::trans_affine_translation(-30, -30), agg::trans_affine_rotation(0.7)), -0.2, 85},
      {"linear sheared and scaled", GradientShape::Linear,
       agg::trans_affine(1.3, 0.4, -0.8, 0.9, 5.5, -70.25), 3, 47},
      {"linear ramp shorter than its entries", GradientShape::Linear, agg::trans_affine_translation(-40, 0), 0, 9.5},
      {"linear ramp of one unit", GradientShape::Linear, agg::trans_affine_translation(-40, 0), 2, 2.01},
      {"linear beyond the index table", GradientShape::Linear, agg::trans_affine_scaling(300), -50, 4500},
      {"radial", GradientShape::Radial, agg::trans_affine_translation(-48.1, -46.2), -0.09, 46.4},
      {"radial stretched and rotated", GradientShape::Radial,
       Then(Then(agg::trans_affine_translation(-20, -25), agg::trans_affine_rotation(-1.1)),
            agg::trans_affine_scaling(0.6, 1.4)),
       0, 30},
      {"radial small", GradientShape::Radial, agg::trans_affine_translation(-60, -10), -0.01, 3.2},
      {"radial beyond the index table", GradientShape::Radial, agg::trans_affine_scaling(200), 0, 5000},
  };
  const struct { int x, y; unsigned len; } spans[] = {{0, 0, 1}, {3, 7, 2}, {-9, 11, 7}, {17, 40, 120}, {0, 90, 301}};
  // One object serves all cases, so state that Reset() fails to replace would show up in the next
  // case.
  GradientSpan ours;
  for (const GradientCase& c : cases) {
    ours.Reset(c.shape, c.toGradient, c.d1, c.d2, ramp.e);
    for (const auto& s : spans) {
      const std::vector<agg::rgba8> theirs =
          c.shape == GradientShape::Linear ? AggSpan<agg::gradient_x>(c.toGradient, ramp, c.d1, c.d2, s.x, s.y, s.len)
                                           : AggSpan<agg::gradient_radial_d>(c.toGradient, ramp, c.d1, c.d2, s.x, s.y, s.len);
      std::vector<agg::rgba8> mine(s.len);
      ours.generate(mine.data(), s.x, s.y, s.len);
      for (unsigned i = 0; i < s.len; ++i) {
        ASSERT_EQ(mine[i].r, theirs[i].r) << c.name << ", span at " << s.x << "," << s.y << ", pixel " << i;
        ASSERT_EQ(mine[i].g, theirs[i].g) << c.name << ", span at " << s.x << "," << s.y << ", pixel " << i;
      }
    }
  }
}

// A random premultiplied colour; a third of them opaque, some transparent.
agg::rgba8 RandomPremultiplied(std::mt19937& rng) {
  // Kinds 0 and 1 give the opaque third and kind 2 the transparent sixth; the rest draw any alpha.
  const int kind = int(rng() % 6);
  const unsigned a = kind < 2 ? 255 : kind == 2 ? 0 : rng() % 256;
  agg::rgba8 c(rng() % 256, rng() % 256, rng() % 256, a);
  // Scales the channels so that none exceeds alpha, as the premultiplied blender expects: 200 at
  // alpha 128 becomes 100, and alpha 0 clears all three.
  c.premultiply();
  return c;
}

uint8_t RandomCover(std::mt19937& rng) {
  // Full and zero cover get a quarter of the draws each, since random bytes alone would seldom hit
  // them.
  const int kind = int(rng() % 4);
  return kind == 0 ? 255 : kind == 1 ? 0 : uint8_t(rng() % 256);
}

TEST(RendererSpans, BlendsEqualAggsPremultipliedBlender) {
  using PixFmt = agg::pixfmt_bgra32_pre;
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(7);
  constexpr int kWidth = 11;
  for (int round = 0; round < 4000; ++round) {
    const int len = 1 + int(rng() % kWidth);
    // The whole row is filled even when len is shorter, so a write past the span shows in the
    // final comparison.
    std::vector<uint8_t> theirs(4 * kWidth);
    for (int i = 0; i < kWidth; ++i) {
      const agg::rgba8 p = RandomPremultiplied(rng);
      theirs[4 * i] = p.b, theirs[4 * i + 1] = p.g, theirs[4 * i + 2] = p.r, theirs[4 * i + 3] = p.a;
    }
    // Must be copied before blending, because the rendering buffer below writes straight into
    // theirs.
    std::vector<uint8_t> mine = theirs, covers(len);
    std::vector<agg::rgba8> colors(len);
    for (int i = 0; i < len; ++i) covers[i] = RandomCover(rng), colors[i] = RandomPremultiplied(rng);
    agg::rendering_buffer buffer(theirs.data(), kWidth, 1, 4 * kWidth);
    PixFmt pixf(buffer);
    if (round % 2 == 0) {
      pixf.blend_solid_hspan(0, 0, len, colors[0], covers.data());
      dovagg::BlendSolidSpan(mine.data(), colors[0], covers.data(), len);
    } else {
      // With a covers array given, AGG ignores the trailing 255, which is the uniform cover for
      // calls without one.
      pixf.blend_color_hspan(0, 0, len, colors.data(), covers.data(), 255);
      dovagg::BlendColorSpan(mine.data(), colors.data(), covers.data(), len);
    }
    ASSERT_EQ(mine, theirs) << "round " << round << ", " << len << " pixels";
  }
}

}  // namespace
