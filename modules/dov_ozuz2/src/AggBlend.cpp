#include "AggBlend.h"

#include <emmintrin.h>

#include <cstring>

namespace dovagg {

namespace {

// rgba8::multiply in every 16-bit lane: t = a b + 128, (t + (t >> 8)) >> 8. For bytes a and b
// no intermediate leaves 16 bits.
inline __m128i Multiply(__m128i a, __m128i b) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// p + c k - p (a k) in every channel, where a k is the alpha lane of c k: blender_rgba_pre with
// a cover. A transparent colour leaves p, an opaque one under a full cover gives c.
inline __m128i Blend(__m128i p, __m128i c, __m128i k) {
  const __m128i ck = Multiply(c, k);
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(ck, _MM_SHUFFLE(3, 3, 3, 3)),
                                        _MM_SHUFFLE(3, 3, 3, 3));
  return _mm_sub_epi16(_mm_add_epi16(p, ck), Multiply(p, a));
}

// Two pixels' covers, each repeated over its four channel lanes.
inline __m128i Covers(unsigned k0, unsigned k1) {
  const __m128i v = _mm_shufflelo_epi16(_mm_cvtsi32_si128(int(k0 | k1 << 16)), _MM_SHUFFLE(1, 1, 0, 0));
  return _mm_unpacklo_epi16(v, v);
}

inline __m128i Widen(__m128i bytes) { return _mm_unpacklo_epi8(bytes, _mm_setzero_si128()); }

inline __m128i LoadTwo(const void* p) { return Widen(_mm_loadl_epi64(static_cast<const __m128i*>(p))); }
inline __m128i LoadOne(const void* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return Widen(_mm_cvtsi32_si128(v));
}
inline void StoreTwo(void* p, __m128i lanes) {
  _mm_storel_epi64(static_cast<__m128i*>(p), _mm_packus_epi16(lanes, lanes));
}
inline void StoreOne(void* p, __m128i lanes) {
  const int32_t v = _mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes));
  std::memcpy(p, &v, 4);
}

// rgba8 colours (red first) into pixel order (blue first), in 16-bit lanes.
inline __m128i ToPixelOrder(__m128i rgba) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(rgba, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
}

uint32_t PixelWord(const agg::rgba8& c) {
  return uint32_t(c.b) | uint32_t(c.g) << 8 | uint32_t(c.r) << 16 | uint32_t(c.a) << 24;
}

}  // namespace

void BlendSolidSpan(uint8_t* pixels, const agg::rgba8& color, const uint8_t* covers, int len) {
  if (color.a == 0) return;
  const uint32_t word = PixelWord(color);
  const __m128i c = Widen(_mm_set1_epi32(int(word)));
  const bool opaque = color.a == 255;
  int i = 0;
  for (; i + 2 <= len; i += 2) {
    uint8_t* p = pixels + 4 * i;
    if (opaque && covers[i] == 255 && covers[i + 1] == 255) {
      std::memcpy(p, &word, 4);
      std::memcpy(p + 4, &word, 4);
      continue;
    }
    StoreTwo(p, Blend(LoadTwo(p), c, Covers(covers[i], covers[i + 1])));
  }
  if (i < len) StoreOne(pixels + 4 * i, Blend(LoadOne(pixels + 4 * i), c, Covers(covers[i], 0)));
}

void BlendColorSpan(uint8_t* pixels, const agg::rgba8* colors, const uint8_t* covers, int len) {
  int i = 0;
  for (; i + 2 <= len; i += 2) {
    uint8_t* p = pixels + 4 * i;
    const __m128i c = ToPixelOrder(LoadTwo(colors + i));
    if (covers[i] == 255 && covers[i + 1] == 255 && colors[i].a == 255 && colors[i + 1].a == 255) {
      StoreTwo(p, c);
      continue;
    }
    StoreTwo(p, Blend(LoadTwo(p), c, Covers(covers[i], covers[i + 1])));
  }
  if (i < len) {
    uint8_t* p = pixels + 4 * i;
    StoreOne(p, Blend(LoadOne(p), ToPixelOrder(LoadOne(colors + i)), Covers(covers[i], 0)));
  }
}

}  // namespace dovagg
