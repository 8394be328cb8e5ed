/*
 * Turns a glyph's raw coverage into its final look. ApplySharpness reshapes the coverage values in
 * place; ApplyFilter then pads the plane, changes the tone or blurs the glyph, and for shadows and
 * glows builds a second plane of the same size. Tone changes go through 256-entry tables, while
 * spatial steps write to a new buffer so that they read only unmodified neighbours.
 */
#include "GlyphFilters.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fontcache {
namespace {

using Lut = std::array<uint8_t, 256>;

template <class Fn>
Lut MakeLut(Fn fn) {
  Lut lut{};
  for (int i = 0; i < 256; ++i) {
    double v = fn(i / 255.0);
    // Curves may leave 0..1: the sharper filter gives -0.3 for x = 0, which has to end as 0 and
    // not wrap around.
    lut[i] = uint8_t(std::clamp(int(std::lrint(v * 255.0)), 0, 255));
  }
  return lut;
}

void ApplyLut(std::vector<uint8_t>& pixels, const Lut& lut) {
  for (uint8_t& p : pixels) p = lut[p];
}

CoveragePlane Pad(const CoveragePlane& in, int pad) {
  if (pad <= 0) return in;
  CoveragePlane out;
  // The origin moves out by the padding, so the ink keeps its place relative to the pen.
  out.Left = in.Left - pad;
  out.Top = in.Top - pad;
  out.Width = in.Width + 2 * pad;
  out.Height = in.Height + 2 * pad;
  out.Pixels.assign(size_t(out.Width) * out.Height, 0);
  for (int y = 0; y < in.Height; ++y)
    std::copy_n(&in.Pixels[size_t(y) * in.Width], in.Width,
                &out.Pixels[size_t(y + pad) * out.Width + pad]);
  return out;
}

// One pass of the separable [1 2 1] / 4 kernel; pixels outside the plane count as 0.
std::vector<uint8_t> Blur121(const std::vector<uint8_t>& src, int w, int h) {
  // Row sums reach 4 x 255 = 1020 and need 16 bits. The division by 16 waits for the column pass,
  // so rounding happens once: a lone 255 becomes 64, with 32 beside it and 16 at the corners.
  std::vector<uint16_t> tmp(src.size());
  auto at = [&](int x, int y) -> int { return (x < 0 || x >= w) ? 0 : src[size_t(y) * w + x]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) tmp[size_t(y) * w + x] = uint16_t(at(x - 1, y) + 2 * at(x, y) + at(x + 1, y));
  std::vector<uint8_t> out(src.size());
  auto tat = [&](int x, int y) -> int { return (y < 0 || y >= h) ? 0 : tmp[size_t(y) * w + x]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out[size_t(y) * w + x] = uint8_t((tat(x, y - 1) + 2 * tat(x, y) + tat(x, y + 1) + 8) / 16);
  return out;
}

// Each pass spreads the ink by one more pixel, which the plane must have room for.
std::vector<uint8_t> BlurPasses(std::vector<uint8_t> p, int w, int h, int passes) {
  for (int i = 0; i < passes; ++i) p = Blur121(p, w, h);
  return p;
}

// 3 x 3 maximum: grows the ink by one pixel for a glow's body.
std::vector<uint8_t> Dilate(const std::vector<uint8_t>& src, int w, int h) {
  std::vector<uint8_t> out(src.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t m = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int xx = x + dx, yy = y + dy;
          if (xx >= 0 && xx < w && yy >= 0 && yy < h) m = std::max(m, src[size_t(yy) * w + xx]);
        }
      out[size_t(y) * w + x] = m;
    }
  return out;
}

std::vector<uint8_t> Shift(const std::vector<uint8_t>& src, int w, int h, int dx, int dy) {
  std::vector<uint8_t> out(src.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Each pixel fetches its source, so positive offsets move the ink right and down and
      // uncovered pixels stay 0.
      int sx = x - dx, sy = y - dy;
      if (sx >= 0 && sx < w && sy >= 0 && sy < h) out[size_t(y) * w + x] = src[size_t(sy) * w + sx];
    }
  return out;
}

void Scale(std::vector<uint8_t>& p, int numerator256) {
  // 256 means unchanged, and up to there the result fits a byte: 255 at 210 becomes 209.
  for (uint8_t& v : p) v = uint8_t((v * numerator256 + 128) >> 8);
}

const Lut& DefaultTone() {
  // Lifts the middle tones and leaves both ends alone: 128 becomes 144.
  static const Lut lut = MakeLut([](double x) { return std::pow(x, 1.0 / 1.2); });
  return lut;
}

}  // namespace

void ApplySharpness(CoveragePlane& plane, float sharpness) {
  // Close to 1 the curve changes nothing worth a pass; written as a negation, the test also
  // returns for NaN.
  if (!(std::fabs(sharpness - 1.0f) > 1e-4f)) return;
  double s = sharpness;
  Lut lut = MakeLut([s](double x) {
    // A contrast curve symmetric about one half: with s = 2, 0.25 becomes 0.1, 0.75 becomes 0.9
    // and 0.5 stays. Values of s between 0 and 1 flatten it instead.
    double a = std::pow(x, s), b = std::pow(1.0 - x, s);
    return a + b > 0 ? a / (a + b) : x;
  });
  ApplyLut(plane.Pixels, lut);
}

// Pixels added on each side for ink that spreads: the strong shadow needs 2 for its blur passes
// and 2 for its offset, the glow 1 for dilation and 2 for blur.
int FilterPadding(uint16_t filter) {
  switch (filter) {
    case FC_FILTER_SMOOTHER: return 1;
    case FC_FILTER_BLUR: return 2;
    case FC_FILTER_LIGHT_SHADOW: return 2;
    case FC_FILTER_STRONG_SHADOW: return 4;
    case FC_FILTER_GLOW: return 3;
    case FC_FILTER_OUT_GLOW: return 4;
    default: return 0;
  }
}

FilteredGlyph ApplyFilter(CoveragePlane plane, uint16_t filter) {
  FilteredGlyph out;
  // Padding comes first because the later steps keep the plane's size and would cut off whatever
  // spreads past it.
  out.Main = Pad(plane, FilterPadding(filter));
  std::vector<uint8_t>& m = out.Main.Pixels;
  const int w = out.Main.Width, h = out.Main.Height;
  switch (filter) {
    case FC_FILTER_NONE:
      break;
    case FC_FILTER_SHARPER: {
      // Stretches contrast around one half: 0.25 becomes 0.1, and coverage below 0.1875 or above
      // 0.8125 saturates.
      static const Lut lut = MakeLut([](double x) { return (x - 0.5) * 1.6 + 0.5; });
      ApplyLut(m, lut);
      break;
    }
    case FC_FILTER_SMOOTHER:
      m = Blur121(m, w, h);
      break;
    case FC_FILTER_GREYSCALE: {
      // Seventeen grey levels, the look of a 4 x 4 supersampled rasteriser.
      static const Lut lut = MakeLut([](double x) { return std::nearbyint(x * 16.0) / 16.0; });
      ApplyLut(m, lut);
      break;
    }
    case FC_FILTER_BLUR:
      m = BlurPasses(m, w, h, 2);
      break;
    case FC_FILTER_LIGHT_SHADOW:
    case FC_FILTER_STRONG_SHADOW: {
      // The tone is applied before the shadow is derived, so the shadow follows the glyph as it
      // will be drawn.
      ApplyLut(m, DefaultTone());
      const bool strong = filter == FC_FILTER_STRONG_SHADOW;
      out.Effect = Shift(BlurPasses(m, w, h, strong ? 2 : 1), w, h, strong ? 2 : 1, strong ? 2 : 1);
      Scale(out.Effect, strong ? 210 : 115);
      out.EffectIsShadow = true;
      break;
    }
    case FC_FILTER_GLOW:
      ApplyLut(m, DefaultTone());
      // Dilating before the blur gives the glow a solid body beyond the strokes. EffectIsShadow
      // stays false, which marks the plane as a glow.
      out.Effect = BlurPasses(Dilate(m, w, h), w, h, 2);
      Scale(out.Effect, 150);
      break;
    case FC_FILTER_OUT_GLOW: {
      ApplyLut(m, DefaultTone());
      // The knock-out below scales by the glyph's missing coverage: a halo value of 200 becomes 0
      // under full ink and 160 where the ink is 51.
      out.Effect = BlurPasses(Dilate(Dilate(m, w, h), w, h), w, h, 3);
      // The halo only outside the letters: knocked out where the glyph itself has ink.
      for (size_t i = 0; i < m.size(); ++i) out.Effect[i] = uint8_t(out.Effect[i] * (255 - m[i]) / 255);
      Scale(out.Effect, 110);  // a soft halo: the letters stay readable inside it
      break;
    }
    case FC_FILTER_DEFAULT:
    default:
      // Unknown filter values end up here too and look like the default.
      ApplyLut(m, DefaultTone());
      break;
  }
  return out;
}

}  // namespace fontcache
