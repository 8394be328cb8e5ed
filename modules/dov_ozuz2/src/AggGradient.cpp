#include "AggGradient.h"

#include <agg_basics.h>
#include <agg_dda_line.h>

#include <emmintrin.h>

#include <cmath>
#include <cstring>

namespace dovagg {

namespace {

constexpr int kSubpixelScale = 256;   // the span interpolator's 24.8 coordinates
constexpr int kDownscaleShift = 4;    // 24.8 -> the gradient functions' 1/16 units
constexpr int kDistanceScale = 16;

}  // namespace

void GradientSpan::Reset(GradientShape shape, const agg::trans_affine& toGradient, double d1,
                         double d2, const agg::rgba8* entries) {
  shape_ = shape;
  toGradient_ = toGradient;
  entries_ = entries;
  d1_ = agg::iround(d1 * kDistanceScale);
  const int64_t dd = int64_t(agg::iround(d2 * kDistanceScale)) - d1_;
  dd_ = dd < 1 ? 1 : int(dd);
  index_.clear();
  if (dd_ > kMaxTable) return;
  // Entry k covers u from ceil(k dd / 256): what (u * 256) / dd rounds down to.
  index_.resize(size_t(dd_));
  int64_t from = 0;
  for (int k = 0; k < 256; ++k) {
    const int64_t to = (int64_t(k + 1) * dd_ + 255) / 256;
    std::memset(index_.data() + from, k, size_t(to - from));
    from = to;
  }
}

void GradientSpan::generate(agg::rgba8* span, int x, int y, unsigned len) {
  if (len == 0) return;
  if (shape_ == GradientShape::Linear)
    Generate<GradientShape::Linear>(span, x, y, len);
  else
    Generate<GradientShape::Radial>(span, x, y, len);
}

template <GradientShape Shape>
void GradientSpan::Generate(agg::rgba8* span, int x, int y, unsigned len) {
  // span_interpolator_linear::begin(x + 0.5, y + 0.5, len): both ends mapped and rounded, the
  // coordinates between them stepped by the DDA.
  double tx = x + 0.5, ty = y + 0.5;
  toGradient_.transform(&tx, &ty);
  const int x1 = agg::iround(tx * kSubpixelScale), y1 = agg::iround(ty * kSubpixelScale);
  tx = x + 0.5 + len, ty = y + 0.5;
  toGradient_.transform(&tx, &ty);
  const int x2 = agg::iround(tx * kSubpixelScale), y2 = agg::iround(ty * kSubpixelScale);
  if (xs_.size() < len) xs_.resize(len), ys_.resize(len);
  // Locals: the colour stores may alias any member, which would otherwise be reloaded per pixel.
  int* const d = xs_.data();
  agg::dda2_line_interpolator lx(x1, x2, int(len));
  for (unsigned i = 0; i < len; ++i, ++lx) d[i] = lx.y() >> kDownscaleShift;
  if constexpr (Shape == GradientShape::Radial) {
    int* const e = ys_.data();
    agg::dda2_line_interpolator ly(y1, y2, int(len));
    for (unsigned i = 0; i < len; ++i, ++ly) e[i] = ly.y() >> kDownscaleShift;
    // gradient_radial_d: uround(sqrt(x x + y y)), two at a time (the same double operations).
    unsigned i = 0;
    for (; i + 2 <= len; i += 2) {
      const __m128d fx = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + i)));
      const __m128d fy = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(e + i)));
      const __m128d r = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(fx, fx), _mm_mul_pd(fy, fy)));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + i), _mm_cvttpd_epi32(_mm_add_pd(r, _mm_set1_pd(0.5))));
    }
    for (; i < len; ++i) {
      const double fx = d[i], fy = e[i];
      d[i] = int(std::sqrt(fx * fx + fy * fy) + 0.5);
    }
  }
  const agg::rgba8* const entries = entries_;
  const agg::rgba8 first = entries[0], last = entries[255];
  const int64_t d1 = d1_, dd = dd_;
  if (const uint8_t* const index = index_.empty() ? nullptr : index_.data()) {
    for (unsigned i = 0; i < len; ++i) {
      const int64_t u = d[i] - d1;
      span[i] = u <= 0 ? first : u >= dd ? last : entries[index[u]];
    }
  } else {
    for (unsigned i = 0; i < len; ++i) span[i] = entries[EntryOf(d[i])];
  }
}

}  // namespace dovagg
