/*
 * Turns a text command into positioned glyphs, and from those into blended pixels, a measured
 * rectangle or both. A TextFont opens its face and computes its metrics at construction. Execute
 * then decodes the text, lets Layout split it into lines, places the lines in the command's
 * rectangle and blends cached glyph coverage into the bitmap. Measurements are written back over
 * that same rectangle. Glyph indices and advances are remembered per font, while rendered glyphs
 * sit in a shared cache, so the constructor, the destructor and Execute work on faces and glyphs
 * under the engine lock.
 */
#include "TextEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>

#include "FontFaces.h"
#include "GlyphCache.h"

namespace fontcache {
namespace {

// NaN is tested first because std::clamp would hand it straight back; an infinity simply lands on
// lo or hi.
float Clamped(float v, float fallback, float lo, float hi) {
  if (std::isnan(v)) return fallback;
  return std::clamp(v, lo, hi);
}

// Cache keys hold sizes in steps of 1/1024, so 16.5 becomes 16896 and values that round to the
// same step share their glyphs.
int32_t Quantised(float v) { return int32_t(std::lrint(double(v) * 1024.0)); }

std::u32string DecodeUtf16(const uint16_t* text) {
  std::u32string out;
  if (!text) return out;
  for (size_t i = 0; text[i]; ++i) {
    char32_t c = text[i];
    // Looking one unit ahead stays within the string, as text[i] is not the terminator and text[i
    // + 1] is at worst that zero. The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // an unpaired surrogate
    }
    out.push_back(c);
  }
  return out;
}

double Finite(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

struct Rect {
  double L, T, R, B;
  // Written as a negation so that an edge that is NaN also counts as empty.
  bool Empty() const { return !(R > L && B > T); }
  // Empty rectangles are skipped on both sides, so an accumulator that starts as {0, 0, 0, 0} does
  // not drag the origin into the result.
  void Unite(const Rect& o) {
    if (o.Empty()) return;
    if (Empty()) { *this = o; return; }
    L = std::min(L, o.L); T = std::min(T, o.T); R = std::max(R, o.R); B = std::max(B, o.B);
  }
};

// The drawable area in clip coordinates: the clip inside the bitmap, optionally narrowed further.
struct Target {
  uint8_t* Pixels = nullptr;
  ptrdiff_t Stride = 0;
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  bool Valid() const { return Pixels && X1 > X0 && Y1 > Y0; }
};

Target MakeTarget(const FcTextCommand& c) {
  Target t;
  if (!c.Pixels || c.ClipWidth <= 0 || c.ClipHeight <= 0 || c.BitmapWidth <= 0 || c.BitmapHeight <= 0)
    return t;
  // A negative stride is accepted for rows stored bottom-up; only its magnitude has to hold a row
  // of 4-byte pixels.
  if (std::abs(int64_t(c.Stride)) < int64_t(c.BitmapWidth) * 4) return t;
  t.Pixels = c.Pixels;
  t.Stride = c.Stride;
  // The bitmap's left edge lies at -ClipLeft in clip coordinates. With ClipLeft 40, ClipWidth 80
  // and BitmapWidth 100, X runs from 0 to min(80, 60) = 60.
  t.X0 = std::max(0, -c.ClipLeft);
  t.Y0 = std::max(0, -c.ClipTop);
  t.X1 = int(std::min<int64_t>(c.ClipWidth, int64_t(c.BitmapWidth) - c.ClipLeft));
  t.Y1 = int(std::min<int64_t>(c.ClipHeight, int64_t(c.BitmapHeight) - c.ClipTop));
  if (c.Flags & FC_TF_CLIP) {
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined. An edge that is not finite becomes 0.
    auto round = [](double v) { return std::isfinite(v) ? int(std::clamp(std::nearbyint(v), -1e9, 1e9)) : 0; };
    t.X0 = std::max(t.X0, round(c.Left));
    t.Y0 = std::max(t.Y0, round(c.Top));
    t.X1 = std::min(t.X1, round(c.Right));
    t.Y1 = std::min(t.Y1, round(c.Bottom));
  }
  return t;
}

// Exact x / 255 with rounding on two 16-bit lanes (0x00RR00BB layout), products of two bytes.
inline uint32_t Div255Lanes(uint32_t x) {
  // For 255 * 255 = 65025 a lane becomes 65153, then 65153 + 254 = 65407, and the shift gives 255.
  // The sum stays below 65536, so no carry reaches the other lane.
  x += 0x00800080u;
  return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Premultiplied "over" of one colour through coverage: the colour word per alpha value, and the
// alpha each coverage byte gives at the command's opacity.
struct Paint {
  uint32_t Premultiplied[256];  // colour scaled by alpha a, alpha a
  uint8_t AlphaOf[256];         // coverage -> alpha
  // Opacity 256 is full strength: coverage 255 gives (255 * 256 + 128) >> 8 = 255, and opacity 128
  // gives 128. Larger values strengthen thin coverage, which is why the result is capped at 255.
  Paint(uint32_t rgb, int opacity, bool black) {
    const uint32_t colour = black ? 0xFF000000u : (0xFF000000u | (rgb & 0x00FFFFFFu));
    const uint32_t rb = colour & 0x00FF00FFu, ag = (colour >> 8) & 0x00FF00FFu;
    for (uint32_t a = 0; a < 256; ++a) {
      Premultiplied[a] = Div255Lanes(rb * a) | (Div255Lanes(ag * a) << 8);
      AlphaOf[a] = uint8_t(std::min<uint32_t>(255, (a * uint32_t(opacity) + 128) >> 8));
    }
  }
};

// The last paint made on this thread, reused while colour and opacity stay (labels redraw alike).
const Paint& PaintFor(uint32_t rgb, int opacity, bool black) {
  struct Slot {
    uint32_t Rgb = 0;
    int Opacity = -1;
    std::unique_ptr<Paint> Made;
  };
  // Execute holds the text paint and the shadow paint at the same time, so each kind has its own
  // slot. A returned reference lasts only until this thread asks the same slot for a different
  // colour or opacity.
  thread_local Slot slots[2];
  Slot& slot = slots[black ? 1 : 0];
  if (!slot.Made || slot.Rgb != rgb || slot.Opacity != opacity) {
    slot.Made = std::make_unique<Paint>(rgb, opacity, black);
    slot.Rgb = rgb;
    slot.Opacity = opacity;
  }
  return *slot.Made;
}

// src must already be scaled by a. Each of its channels is then at most a and each scaled dst
// channel at most 255 - a, so the plain addition cannot carry into the next channel.
inline uint32_t Over(uint32_t src, uint32_t dst, uint32_t a) {
  const uint32_t inv = 255 - a;
  return src + (Div255Lanes((dst & 0x00FF00FFu) * inv) | (Div255Lanes(((dst >> 8) & 0x00FF00FFu) * inv) << 8));
}

#if defined(__SSE2__)
inline __m128i Div255Epi16(__m128i x) {
  const __m128i t = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Four pixels of edge coverage at once; the same exact arithmetic as Over().
inline void OverFour(uint32_t* dst, const uint32_t alphas[4], uint32_t colour) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), zero);
  // Each alpha is repeated over the four channels of its pixel. The colour comes in at full alpha
  // and is multiplied here, unlike in Over(), which takes it already scaled.
  const __m128i a01 = _mm_set_epi16(short(alphas[1]), short(alphas[1]), short(alphas[1]), short(alphas[1]),
                                    short(alphas[0]), short(alphas[0]), short(alphas[0]), short(alphas[0]));
  const __m128i a23 = _mm_set_epi16(short(alphas[3]), short(alphas[3]), short(alphas[3]), short(alphas[3]),
                                    short(alphas[2]), short(alphas[2]), short(alphas[2]), short(alphas[2]));
  const __m128i full = _mm_set1_epi16(255);
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
  const __m128i lo = _mm_add_epi16(Div255Epi16(_mm_mullo_epi16(c16, a01)),
                                   Div255Epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, a01))));
  const __m128i hi = _mm_add_epi16(Div255Epi16(_mm_mullo_epi16(c16, a23)),
                                   Div255Epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, a23))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(lo, hi));
}
#endif

// Blends one coverage plane at (x, y) (clip coordinates of its top-left), clipped per row.
void BlendPlane(const Target& t, const uint8_t* plane, int w, int h, int x, int y, const Paint& paint) {
  // x and y may lie outside the target, so the overlap is computed first; src below then skips the
  // cut-off rows and columns of the plane.
  const int cx0 = std::max(t.X0, x), cx1 = std::min(t.X1, x + w);
  const int cy0 = std::max(t.Y0, y), cy1 = std::min(t.Y1, y + h);
  if (cx0 >= cx1 || cy0 >= cy1) return;
  for (int yy = cy0; yy < cy1; ++yy) {
    const uint8_t* src = plane + size_t(yy - y) * w + (cx0 - x);
    // Clip coordinates index the pixels directly, so t.Pixels is the address of clip position (0,
    // 0).
    uint32_t* dst = reinterpret_cast<uint32_t*>(t.Pixels + ptrdiff_t(yy) * t.Stride) + cx0;
    int n = cx1 - cx0;
    for (; n >= 4; n -= 4, src += 4, dst += 4) {
      uint32_t quad;
      std::memcpy(&quad, src, 4);
      if (!quad) continue;  // most of a glyph box is empty or solid: take both cheaply
      // Solid coverage can overwrite the target only when the opacity also yields alpha 255; a
      // fainter paint still has to blend.
      if (quad == 0xFFFFFFFFu && paint.AlphaOf[255] == 255) {
        dst[0] = dst[1] = dst[2] = dst[3] = paint.Premultiplied[255];
        continue;
      }
#if defined(__SSE2__)
      // No test for zero alpha is needed here, because blending with alpha 0 computes dst * 255 /
      // 255 and returns the pixel unchanged.
      const uint32_t alphas[4] = {paint.AlphaOf[src[0]], paint.AlphaOf[src[1]], paint.AlphaOf[src[2]],
                                  paint.AlphaOf[src[3]]};
      OverFour(dst, alphas, paint.Premultiplied[255]);
#else
      for (int i = 0; i < 4; ++i) {
        const uint32_t a = paint.AlphaOf[src[i]];
        if (a == 255) dst[i] = paint.Premultiplied[255];
        else if (a) dst[i] = Over(paint.Premultiplied[a], dst[i], a);
      }
#endif
    }
    // The one to three pixels left over at the end of a row.
    for (; n > 0; --n, ++src, ++dst) {
      const uint32_t a = paint.AlphaOf[*src];
      if (a == 255) *dst = paint.Premultiplied[255];
      else if (a) *dst = Over(paint.Premultiplied[a], *dst, a);
    }
  }
}

constexpr char32_t kEllipsis = 0x2026;

}  // namespace

FcFontDesc ClampDescription(const FcFontDesc* in) {
  FcFontDesc d{};
  d.Height = 16;
  d.Aspect = 1;
  d.Sharpness = 1;
  d.Filter = FC_FILTER_DEFAULT;
  d.Hinting = FC_HINTING_DEFAULT;
  if (!in) return d;
  d.Reserved = in->Reserved;
  // The sign of the height is dropped, so -24 and 24 describe the same font, and 0 is raised to 1.
  d.Height = std::isnan(in->Height) ? 16.0f : Clamped(std::fabs(in->Height), 16, 1, 1000);
  d.Aspect = Clamped(in->Aspect, 1, 0.25f, 4);
  d.Weight = Clamped(in->Weight, 0, -1, 3);
  d.WeightAspect = Clamped(in->WeightAspect, 0, 0, 1);
  d.Italic = Clamped(in->Italic, 0, -2, 2);
  d.Sharpness = Clamped(in->Sharpness, 1, 0.25f, 4);
  // An unknown filter or hinting number falls back to the default instead of being clamped to the
  // last valid one.
  d.Filter = in->Filter < FC_FILTER_COUNT ? in->Filter : uint16_t(FC_FILTER_DEFAULT);
  d.Hinting = in->Hinting < FC_HINTING_COUNT ? in->Hinting : uint16_t(FC_HINTING_DEFAULT);
  d.FontFlags = in->FontFlags;
  return d;
}

std::vector<std::string> FallbackCandidates(const std::string& requested, const std::string& moduleFolder) {
  static const char* const kNames[] = {"LiberationSans-Regular.ttf", "OpenSans-Regular.ttf"};
  std::vector<std::string> out;
  auto addFolder = [&](std::string folder) {
    if (folder.empty()) return;
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    for (const char* n : kNames) out.push_back(folder + n);
  };
  if (!moduleFolder.empty()) addFolder(moduleFolder + "/Artwork/Fonts");
  // A request such as "fonts/a.ttf" adds the candidates in "fonts/", while a bare file name has no
  // folder and adds none.
  const size_t sep = requested.find_last_of("/\\");
  if (sep != std::string::npos) addFolder(requested.substr(0, sep + 1));
  return out;
}

struct TextFont::Placed {
  uint32_t Glyph;
  double X;  // pen position relative to the line's start
};

struct TextFont::Line {
  std::vector<Placed> Glyphs;
  double Width = 0;
  double X = 0;         // line start relative to the rectangle's left
  double Baseline = 0;  // relative to the rectangle's top
};

TextFont::TextFont(const std::string& path, const FcFontDesc* desc, const std::string& moduleFolder)
    : desc_(ClampDescription(desc)) {
  std::lock_guard<std::mutex> lock(EngineLock());
  face_ = Face::Open(path);
  if (face_) {
    source_ = 1;
    sourcePath_ = path;
  } else {
    for (const std::string& candidate : FallbackCandidates(path, moduleFolder))
      if ((face_ = Face::Open(candidate))) {
        source_ = 2;
        sourcePath_ = candidate;
        break;
      }
  }
  // Without any face, source_ stays 0 and the metrics stay zero, and Execute turns every command
  // down.
  if (face_) {
    const bool symbol = desc_.FontFlags & FC_FF_SYMBOL;
    ellipsisGlyph_ = face_->GlyphIndex(kEllipsis, symbol);
    dotGlyph_ = face_->GlyphIndex(U'.', symbol);
    ComputeMetrics();
  }
}

TextFont::~TextFont() {
  std::lock_guard<std::mutex> lock(EngineLock());
  // The font lets go of its face before CloseUnused runs; in the other order it would still be
  // holding it at that moment.
  face_.reset();
  Face::CloseUnused();
}

void TextFont::ComputeMetrics() {
  const FaceMetricsUnits& u = face_->Units();
  // Converts font units to pixels: at 2048 units per em and height 16, k is 1/128, so an ascender
  // of 1920 units becomes 15 pixels.
  const float k = desc_.Height / float(u.UnitsPerEm);
  metrics_.Ascent = u.Ascender * k;
  metrics_.Descent = u.Descender * k;
  metrics_.LineHeight = (u.Ascender + u.Descender + u.LineGap) * k;
  metrics_.XHeight = u.XHeight * k;
  metrics_.CapHeight = u.CapHeight * k;
  // The digit zero stands in for the average character. Its advance comes from a rendered glyph,
  // so this call goes through the shared cache and needs the engine lock held by the constructor.
  metrics_.AverageWidth = Advance(face_->GlyphIndex(U'0', desc_.FontFlags & FC_FF_SYMBOL));
  metrics_.MaxAdvance = u.MaxAdvance * k * desc_.Aspect;
}

// Looks in the shared cache before rendering. Any setting that changes the rendered image must be
// part of the key, or fonts with different settings would receive each other's glyphs.
std::shared_ptr<const Glyph> TextFont::GlyphAt(uint32_t glyphIndex, uint32_t phase) {
  GlyphKey key;
  key.Strike = StrikeKey{face_->Id(),          Quantised(desc_.Height), Quantised(desc_.Aspect),
                         Quantised(desc_.Weight), Quantised(desc_.WeightAspect), Quantised(desc_.Italic),
                         Quantised(desc_.Sharpness), desc_.Filter, desc_.Hinting};
  key.GlyphIndex = glyphIndex;
  key.Phase = phase;
  GlyphCache& cache = SharedGlyphCache();
  if (auto hit = cache.Find(key)) return hit;
  std::shared_ptr<const Glyph> made = face_->Render(key.Strike, desc_, glyphIndex, phase);
  // The empty glyph is cached like a real one, so callers can use the result without a null test
  // and a failing glyph is not rendered again while its entry lasts.
  if (!made) made = std::make_shared<Glyph>();  // a glyph FreeType cannot load draws nothing
  cache.Insert(key, made);
  return made;
}

// The advance is read from the glyph at phase 0 and remembered here, so later layouts need no
// cache lookup for it.
float TextFont::Advance(uint32_t glyphIndex) {
  auto it = advances_.find(glyphIndex);
  if (it != advances_.end()) return it->second;
  const float a = GlyphAt(glyphIndex, 0)->Advance;
  advances_.emplace(glyphIndex, a);
  return a;
}

const TextFont::CharInfo& TextFont::Char(char32_t code) {
  CharInfo* info;
  if (code < 0x250) {
    if (latin_.empty()) latin_.resize(0x250);
    info = &latin_[code];
  } else {
    info = &others_[code];
  }
  // Glyph doubles as the marker of a filled entry, so it is stored after the advance: if fetching
  // the advance throws, the entry still counts as not looked up.
  if (info->Glyph == UINT32_MAX) {
    const uint32_t gi = face_->GlyphIndex(code, desc_.FontFlags & FC_FF_SYMBOL);
    info->Advance = Advance(gi);
    info->Glyph = gi;
  }
  return *info;
}

std::vector<TextFont::Line> TextFont::Layout(const std::u32string& text, const FcTextCommand& cmd) {
  const double maxSpacing = Finite(cmd.MaxXSpacing, 8);
  double spacing = (desc_.FontFlags & FC_FF_NO_SPACING) ? 0 : std::min(Finite(cmd.XSpacing, 0), maxSpacing);
  // The lower limit is applied last and so wins over MaxXSpacing: at height 16 the spacing never
  // drops below -8.
  spacing = std::max(spacing, -double(desc_.Height) / 2);
  const double avail = Finite(cmd.Right, 0) - Finite(cmd.Left, 0);
  const uint32_t flags = cmd.Flags;

  // The three vectors run in parallel, one entry per character, and have to grow and shrink
  // together.
  struct Run {
    std::vector<uint32_t> Glyphs;
    std::vector<double> Advances;  // each includes the spacing after it
    std::vector<char32_t> Codes;
    double Width() const {
      double w = 0;
      for (double a : Advances) w += a;
      return w;
    }
  };
  auto makeRun = [&](const std::u32string& s) {
    Run r;
    for (char32_t c : s) {
      // Dropping carriage returns lets "\r\n" break a line just like "\n".
      if (c == U'\r') continue;
      if (c == U'\t') c = U' ';
      const CharInfo& info = Char(c);
      r.Glyphs.push_back(info.Glyph);
      r.Advances.push_back(info.Advance + spacing);
      r.Codes.push_back(c);
    }
    return r;
  };
  // Nothing follows the last glyph, so the spacing included in its advance does not count towards
  // the visible width.
  auto trimmedWidth = [&](const Run& r) { return r.Glyphs.empty() ? 0.0 : r.Width() - spacing; };

  // Paragraphs, then word wrap.
  std::vector<Run> runs;
  size_t start = 0;
  // Runs at least once, so even empty text gives one line, and "a\n" gives two. Execute relies on
  // this when it uses lines.size() - 1 and lines.back().
  for (;;) {
    size_t nl = text.find(U'\n', start);
    Run para = makeRun(text.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start));
    if ((flags & FC_TF_WORD_WRAP) && avail > 0) {
      Run line;
      size_t i = 0;
      while (i < para.Glyphs.size()) {
        size_t j = i;  // the next word with its trailing spaces
        while (j < para.Glyphs.size() && para.Codes[j] != U' ') ++j;
        while (j < para.Glyphs.size() && para.Codes[j] == U' ') ++j;
        double wordWidth = 0, wordInk = 0;
        // wordInk stops at the last character that is not a space, so trailing spaces may hang
        // over the edge without forcing a break.
        for (size_t k = i; k < j; ++k) {
          wordWidth += para.Advances[k];
          if (para.Codes[k] != U' ') wordInk = wordWidth;
        }
        // Only a line that already has content can be broken, so a word wider than the rectangle
        // stays whole on its own line. With a line of 50, a word of 30 and no spacing, a width of
        // 75 wraps and a width of 80 does not.
        if (!line.Glyphs.empty()) {
          double inkEnd = 0, w = 0;
          for (size_t k = 0; k < line.Glyphs.size(); ++k) w += line.Advances[k];
          inkEnd = w + wordInk - spacing;
          if (inkEnd > avail) {
            runs.push_back(std::move(line));
            line = Run();
          }
        }
        for (size_t k = i; k < j; ++k) {
          line.Glyphs.push_back(para.Glyphs[k]);
          line.Advances.push_back(para.Advances[k]);
          line.Codes.push_back(para.Codes[k]);
        }
        i = j;
      }
      // Trailing spaces of a wrapped line take no width.
      runs.push_back(std::move(line));
    } else {
      runs.push_back(std::move(para));
    }
    if (nl == std::u32string::npos) break;
    start = nl + 1;
  }
  for (Run& r : runs)
    while (!r.Codes.empty() && r.Codes.back() == U' ' && (flags & FC_TF_WORD_WRAP)) {
      r.Codes.pop_back(); r.Glyphs.pop_back(); r.Advances.pop_back();
    }

  // Ellipses on overlong lines.
  const uint32_t ellipsisMode = flags & (FC_TF_END_ELLIPSIS | FC_TF_START_ELLIPSIS | FC_TF_PATH_ELLIPSIS);
  if (ellipsisMode && avail > 0) {
    Run ell;
    // Glyph index 0 means that the font has no ellipsis character, so three full stops are used
    // instead.
    if (ellipsisGlyph_) {
      ell.Glyphs = {ellipsisGlyph_};
      ell.Advances = {Advance(ellipsisGlyph_) + spacing};
      ell.Codes = {kEllipsis};
    } else {
      for (int i = 0; i < 3; ++i) {
        ell.Glyphs.push_back(dotGlyph_);
        ell.Advances.push_back(Advance(dotGlyph_) + spacing);
        ell.Codes.push_back(U'.');
      }
    }
    const double ellWidth = ell.Width();
    for (Run& r : runs) {
      if (trimmedWidth(r) <= avail) continue;
      const size_t n = r.Glyphs.size();
      // The final spacing is invisible, hence the addition. With avail 100, spacing 1 and an
      // ellipsis of 13, the kept characters may take 88, and 88 + 13 - 1 is exactly 100.
      double budget = avail + spacing - ellWidth;  // what the kept characters may take
      size_t head = 0, tail = 0;                   // characters kept at the start and at the end
      double used = 0;
      auto takeHead = [&] {
        // head + tail < n keeps the two ends from taking the same character twice.
        if (head + tail < n && used + r.Advances[head] <= budget) { used += r.Advances[head++]; return true; }
        return false;
      };
      auto takeTail = [&] {
        if (head + tail < n && used + r.Advances[n - 1 - tail] <= budget) { used += r.Advances[n - 1 - tail++]; return true; }
        return false;
      };
      if (flags & FC_TF_PATH_ELLIPSIS) {
        // Keep a path's last part whole when it fits, then fill from both ends.
        size_t sep = n;
        for (size_t k = n; k-- > 0;)
          if (r.Codes[k] == U'\\' || r.Codes[k] == U'/') { sep = k; break; }
        // The last part includes its separator, so "fonts/arial.ttf" tries to keep "/arial.ttf".
        // If that is too wide, no part is favoured and both ends just grow.
        if (sep < n) {
          double lastPart = 0;
          for (size_t k = sep; k < n; ++k) lastPart += r.Advances[k];
          if (lastPart <= budget) while (tail < n - sep && takeTail()) {}
        }
        bool grew = true;
        // The ends take turns, one character each, and one side goes on alone when the other's
        // next character no longer fits.
        while (grew) {
          const bool head1 = takeHead();
          const bool tail1 = takeTail();
          grew = head1 || tail1;
        }
      } else if (flags & FC_TF_START_ELLIPSIS && !(flags & FC_TF_END_ELLIPSIS)) {
        // Reached only without the end flag, so when both flags are set the ellipsis goes at the
        // end.
        while (takeTail()) {}
      } else {
        while (takeHead()) {}
      }
      // If the budget admits no character, the line becomes the bare ellipsis, even where that is
      // itself wider than the rectangle.
      Run out;
      auto append = [&out](const Run& src, size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
          out.Glyphs.push_back(src.Glyphs[k]); out.Advances.push_back(src.Advances[k]); out.Codes.push_back(src.Codes[k]);
        }
      };
      append(r, 0, head);
      append(ell, 0, ell.Glyphs.size());
      append(r, n - tail, n);
      r = std::move(out);
    }
  }

  std::vector<Line> lines;
  for (Run& r : runs) {
    Line line;
    double x = 0;
    double extra = 0;
    // Spreads the free width over the gaps of a single line. A width of 100 in 110 with 11 glyphs
    // adds 1 per gap, and the cap keeps spacing plus extra within MaxXSpacing.
    if ((flags & FC_TF_FILL_WIDTH) && runs.size() == 1 && r.Glyphs.size() >= 2 && avail > trimmedWidth(r))
      extra = std::clamp((avail - trimmedWidth(r)) / double(r.Glyphs.size() - 1), 0.0,
                         std::max(0.0, maxSpacing - spacing));
    for (size_t k = 0; k < r.Glyphs.size(); ++k) {
      line.Glyphs.push_back({r.Glyphs[k], x});
      x += r.Advances[k] + extra;
    }
    line.Width = r.Glyphs.empty() ? 0 : x - spacing - extra;
    lines.push_back(std::move(line));
  }
  return lines;
}

bool TextFont::Execute(FcTextCommand& cmd) {
  const uint32_t flags = cmd.Flags;
  const uint32_t resultMode = (flags & FC_TF_RESULT_MASK) >> 20;
  const bool measureOnly = flags & FC_TF_MEASURE_ONLY;
  // The rectangle is copied because the results are written back into the same fields at the end.
  const double L = cmd.Left, T = cmd.Top, R = cmd.Right, B = cmd.Bottom;
  // A rectangle that is not a number, or so far out that pixel positions overflow, places nothing.
  const bool placeable = std::fabs(L) < 1e8 && std::fabs(T) < 1e8 && std::fabs(R) < 1e8 && std::fabs(B) < 1e8;
  if (!face_ || !placeable) {
    // A caller that asked for a result still gets a defined one on failure: all zeros for an
    // unusable rectangle, or an empty box at the top-left corner when there is no face.
    if (!placeable && resultMode) { cmd.Left = cmd.Right = 0; cmd.Top = cmd.Bottom = 0; }
    else if (resultMode) { cmd.Right = L; cmd.Bottom = T; }
    return false;
  }
  // With nothing to report and nothing to draw, the command ends before it takes the lock.
  if (!resultMode && (measureOnly || cmd.Alpha < 1)) return false;

  std::lock_guard<std::mutex> lock(EngineLock());
  std::vector<Line> lines = Layout(DecodeUtf16(cmd.Text), cmd);
  const double asc = metrics_.Ascent, desc = metrics_.Descent;
  const double step = metrics_.LineHeight * std::clamp(Finite(cmd.YSpacing, 1), 0.0, 10.0);
  // Three lines with ascent 12, descent 4 and step 20 make a block of 12 + 4 + 40 = 56.
  const double blockHeight = asc + desc + step * double(lines.size() - 1);
  double blockWidth = 0;
  for (const Line& l : lines) blockWidth = std::max(blockWidth, l.Width);
  const bool keepInside = flags & FC_TF_KEEP_INSIDE;

  // Horizontal placement of every line.
  for (Line& l : lines) {
    const uint32_t align = flags & FC_TF_ALIGN_MASK;
    if (align == FC_TF_RIGHT) l.X = (R - L) - l.Width;
    else if (align != 0) l.X = ((R - L) - l.Width) / 2;
    // A line too wide for its rectangle starts at the left edge, so the overflow falls on the
    // right whatever the alignment.
    if (keepInside && l.X < 0) l.X = 0;
    // The absolute position is rounded, not the offset: with L = 10.3 and X = 5.4 the line starts
    // at 16, so X becomes 5.7.
    if (flags & FC_TF_PIXEL_SNAP) l.X = std::floor(L + l.X + 0.5) - L;
  }

  auto glyphBox = [&](const Placed& p, const Line& l, double baseline, Rect& ink) {
    const double px = L + l.X + p.X;
    const double ix = std::floor(px);
    // Picks one of four quarter-pixel renderings: 10.6 gives pixel 10 and phase 2. Because floor
    // is used, -0.25 gives pixel -1 and phase 3.
    const uint32_t phase = uint32_t((px - ix) * 4) & 3;
    auto g = GlyphAt(p.Glyph, phase);
    if (g->Width > 0 && g->Height > 0) {
      const double by = std::floor(baseline + 0.5);
      ink.Unite({ix + g->Left, by + g->Top, ix + g->Left + g->Width, by + g->Top + g->Height});
    }
    return g;
  };
  auto inkOf = [&](double baseline0) {
    Rect ink{0, 0, 0, 0};
    for (size_t i = 0; i < lines.size(); ++i)
      for (const Placed& p : lines[i].Glyphs) glyphBox(p, lines[i], baseline0 + step * double(i), ink);
    return ink;
  };

  // Vertical placement: the first baseline, in clip coordinates.
  double baseline0 = T + asc;
  switch (flags & FC_TF_VMODE_MASK) {
    case FC_TF_VON_TOP_EDGE: baseline0 = T - blockHeight / 2 + asc; break;
    case FC_TF_VBOTTOM: baseline0 = B - blockHeight + asc; break;
    case FC_TF_VCENTER_UPPER:
      // Centres the capitals rather than the whole line height: one line in 0..30 with a cap
      // height of 12 gets baseline 21, so capitals fill 9 to 21.
      baseline0 = (T + B) / 2 + metrics_.CapHeight / 2 - step * double(lines.size() - 1) / 2;
      break;
    case FC_TF_VCENTER_GLYPH: {
      // The ink is measured with the first baseline at 0 and then shifted. Ink from -12 to 2 has
      // its middle at -5, so in a rectangle 0..30 the baseline becomes 20.
      Rect ink = inkOf(0);
      baseline0 = ink.Empty() ? (T + B) / 2 - blockHeight / 2 + asc : (T + B) / 2 - (ink.T + ink.B) / 2;
      break;
    }
    case FC_TF_VTOP: break;
    default: baseline0 = (T + B) / 2 - blockHeight / 2 + asc; break;
  }
  // A block taller than the rectangle is pinned to the top, so its first line stays visible and
  // the overflow goes below.
  if (keepInside && baseline0 - asc < T && blockHeight > B - T) baseline0 = T + asc;
  if (flags & FC_TF_PIXEL_SNAP) baseline0 = std::floor(baseline0 + 0.5);
  for (size_t i = 0; i < lines.size(); ++i) lines[i].Baseline = baseline0 + step * double(i);

  const bool draw = !measureOnly && cmd.Alpha >= 1;
  // When only measuring, the target stays invalid, so the loop below collects ink without
  // blending.
  Target target = draw ? MakeTarget(cmd) : Target();
  const int opacity = std::clamp(cmd.Alpha, 0, 512);
  Rect ink{0, 0, 0, 0};
  // Glyphs are fetched only to draw or to report their ink.
  if (target.Valid() || resultMode >= 2) {
    const Paint* text = nullptr;
    const Paint* shadow = nullptr;
    if (target.Valid()) {
      text = &PaintFor(cmd.Color & 0x00FFFFFFu, opacity, false);
      // Only the two shadow filters need black; any other effect plane is painted in the text
      // colour.
      if (desc_.Filter == FC_FILTER_LIGHT_SHADOW || desc_.Filter == FC_FILTER_STRONG_SHADOW)
        shadow = &PaintFor(0, opacity, true);
    }
    for (const Line& l : lines) {
      const double by = std::floor(l.Baseline + 0.5);
      for (const Placed& p : l.Glyphs) {
        // Called before the skip below because it also adds the glyph to the ink box, which a
        // measuring command needs without a target.
        auto g = glyphBox(p, l, l.Baseline, ink);
        if (!target.Valid() || g->Width <= 0) continue;
        const int x = int(std::clamp(std::floor(L + l.X + p.X), -1e9, 1e9)) + g->Left;
        const int y = int(std::clamp(by, -1e9, 1e9)) + g->Top;
        // The effect plane goes down first so that the glyph itself is blended on top of it.
        if (!g->Effect.empty())
          BlendPlane(target, g->Effect.data(), g->Width, g->Height, x, y,
                     g->EffectIsShadow && shadow ? *shadow : *text);
        BlendPlane(target, g->Main.data(), g->Width, g->Height, x, y, *text);
      }
    }
  }

  if (resultMode) {
    // The horizontal edges start inverted so that the first line sets both. Empty text still
    // yields a box of zero width and full line height.
    Rect box{std::numeric_limits<double>::max(), baseline0 - asc, std::numeric_limits<double>::lowest(),
             lines.back().Baseline + desc};
    for (const Line& l : lines) {
      box.L = std::min(box.L, L + l.X);
      box.R = std::max(box.R, L + l.X + l.Width);
    }
    Rect result = box;
    // Mode 2 reports the ink alone, collapsed to the top-left corner when there is none; mode 3
    // reports the line box widened by any ink outside it, and the other modes the line box.
    if (resultMode == 2) result = ink.Empty() ? Rect{L, T, L, T} : ink;
    if (resultMode == 3) {
      result.L = std::min(box.L, ink.Empty() ? box.L : ink.L);
      result.T = std::min(box.T, ink.Empty() ? box.T : ink.T);
      result.R = std::max(box.R, ink.Empty() ? box.R : ink.R);
      result.B = std::max(box.B, ink.Empty() ? box.B : ink.B);
    }
    cmd.Left = result.L; cmd.Top = result.T; cmd.Right = result.R; cmd.Bottom = result.B;
  }
  return true;
}

}  // namespace fontcache
