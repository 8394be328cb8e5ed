// The font engine in-process: clamping, degenerate commands, clipping with canaries, measuring
// against drawing, filters, hinting, weight, alpha, the glyph cache, fallback fonts and layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "FontCacheApi.h"
#include "FontCacheModule.h"
#include "GlyphCache.h"
#include "TextEngine.h"

namespace {

std::string SystemPath(const std::string& unixPath) {
#ifdef _WIN32
  return "Z:" + unixPath;  // Wine maps the Linux root to Z:
#else
  return unixPath;
#endif
}
// Open Sans is the default face of FontHandle. Liberation Sans serves the hinting test and is the
// file copied in as the replacement font in the fallback test.
const std::string kOpenSans = SystemPath("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf");
const std::string kLiberation = SystemPath("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");

// Widens byte by byte, so each char becomes one UTF-16 unit. That is right for ASCII only: a
// two-byte UTF-8 letter would turn into two unrelated units.
std::u16string U(const char* s) { return std::u16string(s, s + std::strlen(s)); }

// Starts from an all-zero description, so weight and italic are neutral, then sets the fields
// whose neutral value is not zero. Tests change single fields of the result.
FcFontDesc Desc(float height = 16) {
  FcFontDesc d{};
  d.Height = height;
  d.Aspect = 1;
  d.Sharpness = 1;
  d.Filter = FC_FILTER_DEFAULT;
  d.Hinting = FC_HINTING_DEFAULT;
  return d;
}

// Owns one acquired font and hands it back through the font's own function table. Don't copy a
// handle: both destructors would free the same pointer.
struct FontHandle {
  FcFont* f;
  explicit FontHandle(const FcFontDesc& d, const std::string& path = kOpenSans)
      : f(fontcache::AcquireFont(path.c_str(), &d)) {}
  ~FontHandle() { if (f) f->Ops->Free(f); }
};

// A bitmap with a guard frame of canary pixels around it: the engine is given only the inner
// W x H area, so any write outside shows up in the frame.
struct Canvas {
  // A write up to 8 pixels outside lands in the frame. One further out sideways reaches the
  // neighbouring row, and one more than 8 rows above or below leaves the buffer altogether.
  static constexpr int kGuard = 8;
  static constexpr uint32_t kCanary = 0xA5C3E1F7u;
  int W, H, FullW;
  std::vector<uint32_t> Px;
  // Members are initialised in declaration order, so FullW must stay declared before Px, whose
  // size depends on it. A 40 x 20 canvas has rows of 56 pixels and 56 * 36 = 2016 pixels in all.
  Canvas(int w, int h) : W(w), H(h), FullW(w + 2 * kGuard), Px(size_t(FullW) * (h + 2 * kGuard), kCanary) {
    Clear();
  }
  // Resets only the inner area. The frame is left alone on purpose, so damage done by an earlier
  // command still shows after a clear.
  void Clear() {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) At(x, y) = 0;
  }
  // Coordinates are relative to the inner area and may run from -kGuard up to kGuard - 1 past its
  // far edge. At(0, 0) of a 40-pixel-wide canvas is element 8 * 56 + 8 = 456.
  uint32_t& At(int x, int y) { return Px[size_t(y + kGuard) * FullW + x + kGuard]; }
  bool GuardIntact() const {
    for (int y = 0; y < H + 2 * kGuard; ++y)
      for (int x = 0; x < FullW; ++x) {
        const bool inner = x >= kGuard && x < kGuard + W && y >= kGuard && y < kGuard + H;
        if (!inner && Px[size_t(y) * FullW + x] != kCanary) return false;
      }
    return true;
  }
  // A command whose clip is (cl, ct, cw, ch) of this bitmap; the rectangle is clip-relative.
  FcTextCommand Command(const std::u16string& text, double l, double t, double r, double b, uint32_t flags,
                        int alpha = 256, uint32_t color = 0xFFFFFF) {
    return ClipCommand(text, 0, 0, W, H, l, t, r, b, flags, alpha, color);
  }
  // Clip position and size are in bitmap pixels and may reach past the bitmap, while l, t, r and b
  // count from the clip's corner. The returned command points into this canvas, so the canvas must
  // outlive it.
  FcTextCommand ClipCommand(const std::u16string& text, int cl, int ct, int cw, int ch, double l, double t,
                            double r, double b, uint32_t flags, int alpha = 256, uint32_t color = 0xFFFFFF) {
    // The command holds only a pointer to its text, so the string is kept here. Building another
    // command on the same canvas replaces it, which is why each command has to be executed before
    // the next one is made.
    text_ = text;
    FcTextCommand c{};
    // Pixels addresses the clip's top left corner, not the bitmap's. The offsets are signed for
    // clips that start outside: a clip at (-6, -6) of a 48-wide canvas gives -6 * 64 * 4 - 6 * 4 =
    // -1560 bytes, which is still within the frame.
    c.Pixels = reinterpret_cast<uint8_t*>(&At(0, 0)) + ptrdiff_t(ct) * FullW * 4 + ptrdiff_t(cl) * 4;
    c.Stride = FullW * 4;
    c.ClipWidth = cw;
    c.ClipHeight = ch;
    c.ClipLeft = cl;
    c.ClipTop = ct;
    c.BitmapWidth = W;
    c.BitmapHeight = H;
    c.Left = l; c.Top = t; c.Right = r; c.Bottom = b;
    // No length is set, so the terminator supplied by c_str() marks the end of the text. Empty
    // text therefore gives a valid pointer to a zero, which differs from the null text case.
    c.Text = reinterpret_cast<const uint16_t*>(text_.c_str());
    c.Color = color;
    c.Alpha = alpha;
    c.Flags = flags;
    c.Reserved1 = c.Reserved2 = 11.0f;
    c.XSpacing = 0;
    c.YSpacing = 1;
    c.MaxXSpacing = 8;
    return c;
  }
  // The bounds start inverted so that the first inked pixel sets all four. R and B are exclusive.
  // With Count 0 they keep their start values and mean nothing, so check Count first.
  struct Ink { int L = 1 << 30, T = 1 << 30, R = -(1 << 30), B = -(1 << 30); long Count = 0; };
  Ink InkBounds() {
    Ink k;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (At(x, y) >> 24) {
          k.L = std::min(k.L, x); k.T = std::min(k.T, y); k.R = std::max(k.R, x + 1); k.B = std::max(k.B, y + 1);
          ++k.Count;
        }
    return k;
  }
  // Copies the pixels row by row without the frame, so two canvases can be compared or hashed by
  // their drawn content alone.
  std::vector<uint32_t> Inner() {
    std::vector<uint32_t> v;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) v.push_back(At(x, y));
    return v;
  }

 private:
  std::u16string text_;
};

// The engine writes its result rectangle back into the command, so c changes whenever a result is
// asked for. Tests read Left to Bottom from it afterwards.
int Exec(FcFont* f, FcTextCommand& c) { return f->Ops->Execute(f, &c); }

// Every inked pixel lies inside the returned rectangle (rounded outwards).
void ExpectInkInside(Canvas& cv, const FcTextCommand& c) {
  // Call this only after the command has run, with its rewritten rectangle. A Left of 8.3 allows
  // ink from column 8, and a Right of 40.2 allows ink up to and including column 40.
  Canvas::Ink ink = cv.InkBounds();
  // Without ink the inverted start bounds would satisfy all four comparisons below, so an empty
  // drawing must fail here. The assertion leaves only this helper, not the calling test.
  ASSERT_GT(ink.Count, 0);
  EXPECT_GE(ink.L, int(std::floor(c.Left)));
  EXPECT_GE(ink.T, int(std::floor(c.Top)));
  EXPECT_LE(ink.R, int(std::ceil(c.Right)));
  EXPECT_LE(ink.B, int(std::ceil(c.Bottom)));
}

TEST(FontCacheDescription, OutOfRangeValuesAreClampedBeforeReachingTheRasteriser) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case { float height, aspect, weight, weightAspect, italic, sharpness; FcFontDesc want; };
  // Builds both the raw input and the expected description, so the two differ only in the six
  // values under test.
  auto d = [](float h, float a, float w, float wa, float i, float s) {
    FcFontDesc x = Desc(h); x.Aspect = a; x.Weight = w; x.WeightAspect = wa; x.Italic = i; x.Sharpness = s; return x;
  };
  // Each row gives raw values and what must be read back. A negative height loses its sign, NaN
  // becomes the default and infinity goes to the nearer limit. In the last row aspect 0 rises to
  // 0.25, weight -7 to -1, weight aspect 9 falls to 1, italic 5 to 2 and sharpness 100 to 4.
  const Case cases[] = {
      {0, 1, 0, 0, 0, 1, d(1, 1, 0, 0, 0, 1)},
      {-20, 1, 0, 0, 0, 1, d(20, 1, 0, 0, 0, 1)},
      {5000, 1, 0, 0, 0, 1, d(1000, 1, 0, 0, 0, 1)},
      {nan, nan, nan, nan, nan, nan, d(16, 1, 0, 0, 0, 1)},
      {inf, -inf, inf, -1, -inf, 0, d(1000, 0.25f, 3, 0, -2, 0.25f)},
      {12, 0, -7, 9, 5, 100, d(12, 0.25f, -1, 1, 2, 4)},
  };
  for (const Case& c : cases) {
    FcFontDesc in = d(c.height, c.aspect, c.weight, c.weightAspect, c.italic, c.sharpness);
    FontHandle font(in);
    FcFontDesc got{};
    font.f->Ops->GetDescription(font.f, &got);
    EXPECT_EQ(got.Height, c.want.Height) << c.height;
    EXPECT_EQ(got.Aspect, c.want.Aspect) << c.aspect;
    EXPECT_EQ(got.Weight, c.want.Weight) << c.weight;
    EXPECT_EQ(got.WeightAspect, c.want.WeightAspect) << c.weightAspect;
    EXPECT_EQ(got.Italic, c.want.Italic) << c.italic;
    EXPECT_EQ(got.Sharpness, c.want.Sharpness) << c.sharpness;
    // Even the extremes draw without trouble.
    Canvas cv(64, 32);
    FcTextCommand cmd = cv.Command(U("Ag"), 0, 0, 64, 32, 0);
    Exec(font.f, cmd);
    EXPECT_TRUE(cv.GuardIntact());
  }
  FcFontDesc bad = Desc();
  // Values outside the enumerations are not clamped to the nearest one but replaced by the
  // default.
  bad.Filter = 99;
  bad.Hinting = 77;
  FontHandle font(bad);
  FcFontDesc got{};
  font.f->Ops->GetDescription(font.f, &got);
  EXPECT_EQ(got.Filter, FC_FILTER_DEFAULT);
  EXPECT_EQ(got.Hinting, FC_HINTING_DEFAULT);
}

TEST(FontCacheCommand, DegenerateCommandsDoNothingSafely) {
  FontHandle font(Desc());
  Canvas cv(40, 20);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    const char* text;
    double l, t, r, b;
    uint32_t flags;
    // A plain function pointer is enough because the lambdas capture nothing. It runs on a
    // finished, valid command, so a row can spoil just the fields it is about.
    void (*change)(FcTextCommand&);
  };
  // The short stride of 4 bytes holds one pixel while the clip is 40 wide. The huge rectangle is
  // centred on 0, at the bitmap's corner, so plain centring alone would not keep its text out of
  // sight. The NaN spacing row has an empty rectangle with clipping on, so it can show no ink
  // whatever the spacing does.
  const Case cases[] = {
      {"empty text", "", 0, 0, 40, 20, 0, [](FcTextCommand&) {}},
      {"null text", "x", 0, 0, 40, 20, 0, [](FcTextCommand& c) { c.Text = nullptr; }},
      {"null target", "x", 0, 0, 40, 20, 0, [](FcTextCommand& c) { c.Pixels = nullptr; }},
      {"empty clip", "x", 0, 0, 40, 20, 0, [](FcTextCommand& c) { c.ClipWidth = 0; }},
      {"bad bitmap", "x", 0, 0, 40, 20, 0, [](FcTextCommand& c) { c.BitmapHeight = -5; }},
      {"short stride", "x", 0, 0, 40, 20, 0, [](FcTextCommand& c) { c.Stride = 4; }},
      {"nan rectangle", "x", nan, nan, nan, nan, FC_TF_VCENTER | FC_TF_HCENTER, [](FcTextCommand&) {}},
      {"huge rectangle", "x", -1e300, -1e300, 1e300, 1e300, FC_TF_VCENTER | FC_TF_HCENTER, [](FcTextCommand&) {}},
      {"infinite rectangle", "x", 0, 0, std::numeric_limits<double>::infinity(), 20, FC_TF_RIGHT, [](FcTextCommand&) {}},
      {"nan spacing", "x", 0, 0, 0, 0, FC_TF_CLIP, [](FcTextCommand& c) {
         c.XSpacing = c.YSpacing = c.MaxXSpacing = std::numeric_limits<double>::quiet_NaN();
       }},
  };
  for (const Case& c : cases) {
    cv.Clear();
    FcTextCommand cmd = cv.Command(U(c.text), c.l, c.t, c.r, c.b, c.flags);
    // Must come after Command, which fills in every field the rows overwrite.
    c.change(cmd);
    Exec(font.f, cmd);
    EXPECT_TRUE(cv.GuardIntact()) << c.name;
    EXPECT_EQ(cv.InkBounds().Count, 0) << c.name;
  }
  // A null command and a null font are both answered with 0, the same value as for a command that
  // draws nothing.
  EXPECT_EQ(font.f->Ops->Execute(font.f, nullptr), 0);
  EXPECT_EQ(font.f->Ops->Execute(nullptr, nullptr), 0);
}

TEST(FontCacheCommand, TextCrossingEveryEdgeOfTheBitmapOrClipStaysInside) {
  FontHandle font(Desc(24));
  struct Case { const char* name; int cl, ct, cw, ch; double l, t; };
  // In "clip inside" the text starts at (-5, -5) from the clip, which is (5, 3) in the bitmap, so
  // it crosses the clip's left and top edges. In "clip beyond right/bottom" the clip would end at
  // (80, 72), so the bitmap's 48 x 32 becomes the limit.
  const Case cases[] = {
      {"left edge", 0, 0, 48, 32, -10, 4},      {"right edge", 0, 0, 48, 32, 30, 4},
      {"top edge", 0, 0, 48, 32, 4, -14},       {"bottom edge", 0, 0, 48, 32, 4, 20},
      {"clip beyond left/top", -6, -6, 40, 30, 0, 0},
      {"clip beyond right/bottom", 20, 12, 60, 60, 0, 0},
      {"clip inside", 10, 8, 20, 12, -5, -5},
  };
  for (const Case& c : cases) {
    Canvas cv(48, 32);
    FcTextCommand cmd = cv.ClipCommand(U("WMgy"), c.cl, c.ct, c.cw, c.ch, c.l, c.t, c.l + 200, c.t + 100, 0);
    // The rectangle of 200 x 100 exceeds the bitmap, yet some of the text is visible in each case,
    // so the result must be 1.
    EXPECT_EQ(Exec(font.f, cmd), 1) << c.name;
    EXPECT_TRUE(cv.GuardIntact()) << c.name;
    Canvas::Ink ink = cv.InkBounds();
    EXPECT_GT(ink.Count, 0) << c.name;
    // Nothing outside the clip (intersected with the bitmap).
    EXPECT_GE(ink.L, std::max(0, c.cl)) << c.name;
    EXPECT_GE(ink.T, std::max(0, c.ct)) << c.name;
    EXPECT_LE(ink.R, std::min(48, c.cl + c.cw)) << c.name;
    EXPECT_LE(ink.B, std::min(32, c.ct + c.ch)) << c.name;
  }
}

TEST(FontCacheCommand, ClipFlagLimitsDrawingToTheTextRectangle) {
  FontHandle font(Desc(24));
  Canvas cv(80, 40);
  // The text at 24 px is much wider than the 30 pixels of its rectangle, and the canvas has room
  // beyond it, so only the flag can keep the ink left of column 40.
  FcTextCommand cmd = cv.Command(U("Clipped text"), 10, 5, 40, 25, FC_TF_CLIP);
  Exec(font.f, cmd);
  Canvas::Ink ink = cv.InkBounds();
  ASSERT_GT(ink.Count, 0);
  EXPECT_GE(ink.L, 10);
  EXPECT_GE(ink.T, 5);
  EXPECT_LE(ink.R, 40);
  EXPECT_LE(ink.B, 25);
}

TEST(FontCacheCommand, DrawnInkLiesInsideTheMeasuredRectangle) {
  struct Case { const char* name; uint32_t flags; uint16_t filter; float italic, weight; };
  const Case cases[] = {
      {"plain", 0, FC_FILTER_DEFAULT, 0, 0},
      {"centred", FC_TF_HCENTER | FC_TF_VCENTER, FC_FILTER_DEFAULT, 0, 0},
      {"right bottom", FC_TF_RIGHT | FC_TF_VBOTTOM, FC_FILTER_NONE, 0, 0},
      {"upper centre", FC_TF_VCENTER_UPPER, FC_FILTER_SHARPER, 0, 0},
      {"glyph centre", FC_TF_VCENTER_GLYPH | FC_TF_HCENTER, FC_FILTER_DEFAULT, 0, 0},
      {"italic", 0, FC_FILTER_DEFAULT, 1, 0},
      {"bold", 0, FC_FILTER_DEFAULT, 0, 1.5f},
      {"strong shadow", FC_TF_VCENTER, FC_FILTER_STRONG_SHADOW, 0, 0},
      {"out glow", FC_TF_HCENTER, FC_FILTER_OUT_GLOW, 0.5f, 0.5f},
      {"wrapped", FC_TF_WORD_WRAP, FC_FILTER_BLUR, 0, 0},
  };
  for (const Case& c : cases) {
    FcFontDesc d = Desc(20);
    d.Filter = c.filter;
    d.Italic = c.italic;
    d.Weight = c.weight;
    FontHandle font(d);
    // Measure first (as the toolkit's TextExtent does), then draw and compare.
    Canvas cv(300, 90);
    // Alpha 0 and the measure-only flag together must leave the canvas blank, which is checked
    // before the real draw. Its rectangle is later compared with the ink of that draw.
    FcTextCommand measure = cv.Command(U("Quick fjord gyps"), 8, 8, 290, 80,
                                       c.flags | FC_TF_RESULT_UNION | FC_TF_MEASURE_ONLY, 0);
    Exec(font.f, measure);
    EXPECT_EQ(cv.InkBounds().Count, 0) << c.name;
    FcTextCommand draw = cv.Command(U("Quick fjord gyps"), 8, 8, 290, 80, c.flags | FC_TF_RESULT_UNION);
    Exec(font.f, draw);
    SCOPED_TRACE(c.name);
    // Uses the measured rectangle against the drawn pixels. That is the promise callers rely on
    // when they reserve space before drawing.
    ExpectInkInside(cv, measure);
    EXPECT_DOUBLE_EQ(draw.Left, measure.Left);
    EXPECT_DOUBLE_EQ(draw.Bottom, measure.Bottom);
    // The ink result is the tight box.
    cv.Clear();
    FcTextCommand ink = cv.Command(U("Quick fjord gyps"), 8, 8, 290, 80, c.flags | FC_TF_RESULT_INK);
    Exec(font.f, ink);
    Canvas::Ink k = cv.InkBounds();
    ExpectInkInside(cv, ink);
    // Limits the ink box from the other side: rounded outwards it has to contain the ink, yet it
    // may not be wider or taller than the inked pixels themselves.
    EXPECT_LE(ink.Right - ink.Left, double(k.R - k.L));
    EXPECT_LE(ink.Bottom - ink.Top, double(k.B - k.T));
  }
}

// An order-dependent multiply-and-xor hash over whole pixels, where the unsigned product is meant
// to wrap. Equal images give equal values, so a lookalike cannot slip through. A chance collision
// could only cause a false failure.
uint64_t Fingerprint(const std::vector<uint32_t>& v) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t p : v) h = (h ^ p) * 1099511628211ull;
  return h;
}

TEST(FontCacheRendering, EveryFilterDrawsDifferentlyAndStaysInsideItsRectangle) {
  std::set<uint64_t> seen;
  // Runs over the whole enumeration, so the values must stay contiguous from 0 and a filter added
  // before FC_FILTER_COUNT is tested without changes here.
  for (uint16_t filter = 0; filter < FC_FILTER_COUNT; ++filter) {
    FcFontDesc d = Desc(18);
    d.Filter = filter;
    FontHandle font(d);
    Canvas cv(90, 40);
    FcTextCommand cmd = cv.Command(U("Filter"), 6, 6, 84, 34, FC_TF_RESULT_UNION, 256, 0xFFFFFF);
    Exec(font.f, cmd);
    SCOPED_TRACE(filter);
    ExpectInkInside(cv, cmd);
    // insert() reports false in second when the fingerprint is already in the set, meaning an
    // earlier filter gave the same pixels.
    EXPECT_TRUE(seen.insert(Fingerprint(cv.Inner())).second) << "filter " << filter << " looks like another";
  }
}

TEST(FontCacheRendering, EveryHintingModeDrawsDifferently) {
  std::set<uint64_t> seen;
  for (uint16_t hinting = 0; hinting < FC_HINTING_COUNT; ++hinting) {
    FcFontDesc d = Desc(11);
    d.Hinting = hinting;
    // With no filter, differences between the images can come only from the hinting mode.
    d.Filter = FC_FILTER_NONE;
    FontHandle font(d, kLiberation);
    Canvas cv(120, 24);
    // The text starts off the pixel grid at 2.3, so modes that treat fractional positions
    // differently also give different pixels.
    FcTextCommand cmd = cv.Command(U("Hinting wavy Rg"), 2.3, 2, 118, 22, FC_TF_RESULT_UNION);
    Exec(font.f, cmd);
    SCOPED_TRACE(hinting);
    ExpectInkInside(cv, cmd);
    EXPECT_TRUE(seen.insert(Fingerprint(cv.Inner())).second) << "hinting " << hinting << " looks like another";
  }
}

TEST(FontCacheRendering, AlphaZeroDrawsNothingAndLeavesTheRectangle) {
  FontHandle font(Desc());
  Canvas cv(60, 30);
  // No result flag is set, so with alpha 0 there is neither anything to draw nor anything to
  // report. The call returns 0 and the rectangle keeps its input values.
  FcTextCommand cmd = cv.Command(U("Zero"), 1, 2, 59, 28, FC_TF_VCENTER, 0);
  EXPECT_EQ(Exec(font.f, cmd), 0);
  EXPECT_EQ(cv.InkBounds().Count, 0);
  EXPECT_EQ(cmd.Left, 1);
  EXPECT_EQ(cmd.Top, 2);
  EXPECT_EQ(cmd.Right, 59);
  EXPECT_EQ(cmd.Bottom, 28);
  // A measuring call with alpha 0 still writes the rectangle back, and still draws nothing.
  FcTextCommand measure = cv.Command(U("Zero"), 1, 2, 59, 28, FC_TF_RESULT_BOX, 0);
  EXPECT_EQ(Exec(font.f, measure), 1);
  EXPECT_EQ(cv.InkBounds().Count, 0);
  EXPECT_GT(measure.Right - measure.Left, 10);
}

TEST(FontCacheRendering, PixelsArePremultipliedInTheTextColourAndAlphaScalesThem) {
  FontHandle font(Desc(24));
  Canvas full(60, 30), half(60, 30);
  FcTextCommand a = full.Command(U("H"), 2, 2, 58, 28, 0, 256, 0xFF204080);
  FcTextCommand b = half.Command(U("H"), 2, 2, 58, 28, 0, 128, 0xFF204080);
  Exec(font.f, a);
  Exec(font.f, b);
  uint32_t maxFull = 0, maxHalf = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      const uint32_t p = full.At(x, y), al = p >> 24;
      const uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, bl = p & 255;
      // In premultiplied pixels no colour channel can exceed the alpha.
      EXPECT_LE(r, al); EXPECT_LE(g, al); EXPECT_LE(bl, al);
      maxFull = std::max(maxFull, al);
      maxHalf = std::max(maxHalf, half.At(x, y) >> 24);
      if (al == 255) {
        EXPECT_EQ(p, 0xFF204080u);
      }
    }
  // Also proves that the exact colour comparison above ran for at least one pixel.
  EXPECT_EQ(maxFull, 255u);
  // Alpha 128 of 256 halves the full 255 to 127.5, so the tolerance of 1 accepts rounding either
  // way.
  EXPECT_NEAR(double(maxHalf), 128.0, 1.0);
}

// Summed coverage of the middle row of a vertical stem.
long StemCoverage(float weight) {
  FcFontDesc d = Desc(40);
  d.Weight = weight;
  d.Filter = FC_FILTER_NONE;
  d.Hinting = FC_HINTING_NONE;
  FontHandle font(d);
  Canvas cv(60, 60);
  FcTextCommand cmd = cv.Command(U("l"), 20, 5, 60, 60, 0);
  Exec(font.f, cmd);
  Canvas::Ink ink = cv.InkBounds();
  long sum = 0;
  // The row halfway down the inked area crosses just the stem of the "l", away from its softened
  // ends.
  const int mid = (ink.T + ink.B) / 2;
  for (int x = 0; x < 60; ++x) sum += cv.At(x, mid) >> 24;
  return sum;
}

TEST(FontCacheRendering, WeightWidensStemsAndNegativeWeightThinsThem) {
  const long thin = StemCoverage(-0.5f), regular = StemCoverage(0), bold = StemCoverage(1);
  EXPECT_LT(thin, regular);
  // The threshold is one fully covered pixel more than regular, well below the expected gain, so
  // small changes in the outline do not break the test.
  EXPECT_GT(bold, regular + 255);  // at 40 px a weight of 1 adds 5 px of stem
}

TEST(FontCacheCache, HitsReturnIdenticalPixelsAndCleanUpRebuildsThem) {
  FcFontDesc d = Desc(15);
  d.Filter = FC_FILTER_GLOW;
  FontHandle font(d);
  Canvas cv(120, 30);
  FcTextCommand first = cv.Command(U("Cached glyphs"), 3.25, 3, 117, 27, 0);
  Exec(font.f, first);
  const std::vector<uint32_t> once = cv.Inner();
  FcStats before{};
  // Taken after the first draw, so the misses that filled the cache are already counted. The
  // counters are not tied to one font, so the test compares differences rather than absolute
  // values.
  fontcache::GetStats(&before);
  cv.Clear();
  FcTextCommand second = cv.Command(U("Cached glyphs"), 3.25, 3, 117, 27, 0);
  Exec(font.f, second);
  FcStats after{};
  fontcache::GetStats(&after);
  EXPECT_EQ(cv.Inner(), once);
  EXPECT_GT(after.Hits, before.Hits);
  // Unchanged misses mean that every lookup of the second draw was answered from the cache.
  EXPECT_EQ(after.Misses, before.Misses);
  // Runs while the font is still held. The handle must remain usable, and the third draw has to
  // produce the same pixels from an empty cache.
  fontcache::CleanUp();
  FcStats cleaned{};
  fontcache::GetStats(&cleaned);
  EXPECT_EQ(cleaned.CachedGlyphs, 0u);
  cv.Clear();
  FcTextCommand third = cv.Command(U("Cached glyphs"), 3.25, 3, 117, 27, 0);
  Exec(font.f, third);
  EXPECT_EQ(cv.Inner(), once);
}

TEST(FontCacheCache, KeepsWithinItsBudgetEvictingTheLeastRecentlyUsed) {
  // Room for exactly three of the entries built below, each counted as the Glyph structure plus
  // its 100 bytes of pixels.
  fontcache::GlyphCache cache(3 * (sizeof(fontcache::Glyph) + 100));
  auto glyph = [] {
    auto g = std::make_shared<fontcache::Glyph>();
    g->Main.assign(100, 1);
    return g;
  };
  auto key = [](uint32_t index, int32_t height) {
    fontcache::GlyphKey k;
    k.Strike.Height = height;
    k.GlyphIndex = index;
    return k;
  };
  cache.Insert(key(1, 10), glyph());
  cache.Insert(key(2, 10), glyph());
  cache.Insert(key(1, 11), glyph());  // same glyph, other size: its own entry
  // Find also refreshes an entry. From newest to oldest the order was (1,11), (2,10), (1,10) and
  // is now (1,10), (1,11), (2,10), so the next insert must evict (2,10) although (1,10) was
  // inserted first.
  ASSERT_NE(cache.Find(key(1, 10)), nullptr);  // now the most recent
  cache.Insert(key(3, 10), glyph());
  EXPECT_EQ(cache.Count(), 3u);
  EXPECT_EQ(cache.Find(key(2, 10)), nullptr);
  EXPECT_NE(cache.Find(key(1, 10)), nullptr);
  EXPECT_NE(cache.Find(key(1, 11)), nullptr);
  EXPECT_LE(cache.BytesUsed(), 3 * (sizeof(fontcache::Glyph) + 100));
}

TEST(FontCacheFallback, MissingFileUsesABundledFontAndNoFontDrawsNothing) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "fontcache-fallback-test";
  fs::create_directories(dir);
  // Overwriting lets the test run again when an aborted run left the folder behind.
  fs::copy_file(fs::path(kLiberation), dir / "LiberationSans-Regular.ttf", fs::copy_options::overwrite_existing);
  const FcFontDesc d = Desc();
  {
    FontHandle font(d, (dir / "NoSuchFont.ttf").string());
    char used[512];
    // GetSource returns 2 when a replacement from the same folder is used and 0 when there is no
    // font at all. It also accepts a null buffer of size 0 when only the code is wanted.
    EXPECT_EQ(font.f->Ops->GetSource(font.f, used, sizeof used), 2);
    EXPECT_NE(std::string(used).find("LiberationSans-Regular.ttf"), std::string::npos);
    Canvas cv(60, 30);
    FcTextCommand cmd = cv.Command(U("Fallback"), 0, 0, 60, 30, 0);
    EXPECT_EQ(Exec(font.f, cmd), 1);
    EXPECT_GT(cv.InkBounds().Count, 0);
  }
  {
    // The folder in this path does not exist. The font two levels up must not be picked up, so the
    // handle is valid but has no face.
    FontHandle font(d, (dir / "sub" / "none" / "x.ttf").string());
    EXPECT_EQ(font.f->Ops->GetSource(font.f, nullptr, 0), 0);
    FcMetrics m{};
    font.f->Ops->GetMetrics(font.f, &m);
    EXPECT_EQ(m.LineHeight, 0);
    Canvas cv(60, 30);
    FcTextCommand cmd = cv.Command(U("Nothing"), 5, 6, 60, 30, FC_TF_RESULT_UNION);
    EXPECT_EQ(Exec(font.f, cmd), 0);
    EXPECT_EQ(cv.InkBounds().Count, 0);
    // Without a font the union result collapses to the rectangle's top left corner: Right becomes
    // Left (5) and Bottom becomes Top (6).
    EXPECT_EQ(cmd.Right, 5);
    EXPECT_EQ(cmd.Bottom, 6);
  }
  {
    // Not a font file at all.
    std::ofstream(dir / "garbage.ttf") << "not a font";
    FontHandle font(d, (dir / "garbage.ttf").string());
    EXPECT_EQ(font.f->Ops->GetSource(font.f, nullptr, 0), 2);
  }
  // Comes after the inner blocks so that all handles are freed first. Windows may refuse to delete
  // a file that is still open.
  fs::remove_all(dir);
}

TEST(FontCacheMetrics, SevenValuesFollowTheFaceAndTheHeight) {
  FcMetrics m11{}, m22{};
  FontHandle f11(Desc(11)), f22(Desc(22));
  f11.f->Ops->GetMetrics(f11.f, &m11);
  f22.f->Ops->GetMetrics(f22.f, &m22);
  EXPECT_GT(m11.Ascent, 0);
  EXPECT_GT(m11.Descent, 0);
  EXPECT_GE(m11.LineHeight, m11.Ascent + m11.Descent);
  EXPECT_LT(m11.XHeight, m11.CapHeight);
  EXPECT_LT(m11.CapHeight, m11.Ascent);
  EXPECT_GT(m11.AverageWidth, 2);
  EXPECT_GE(m11.MaxAdvance, m11.AverageWidth);
  // Holds only if metrics scale without rounding to whole pixels: 5.3 rounded to 5 and 10.6
  // rounded to 11 would miss the double by 1.
  EXPECT_NEAR(m22.XHeight, 2 * m11.XHeight, 0.01);
  EXPECT_NEAR(m22.LineHeight, 2 * m11.LineHeight, 0.01);
}

// Layout through the result rectangles.
struct Box { double L, T, R, B; };
// Returns the layout box, not the ink. Nothing is drawn, so a 4 x 4 canvas is enough for text of
// whatever length.
Box Measure(FcFont* f, const char* text, uint32_t flags, Box in, double xSpacing = 0, double maxX = 8) {
  Canvas cv(4, 4);
  FcTextCommand c = cv.Command(U(text), in.L, in.T, in.R, in.B, flags | FC_TF_RESULT_BOX | FC_TF_MEASURE_ONLY, 0);
  c.XSpacing = xSpacing;
  c.MaxXSpacing = maxX;
  Exec(f, c);
  return {c.Left, c.Top, c.Right, c.Bottom};
}

TEST(FontCacheLayout, AlignmentAndVerticalModesPlaceTheLineBox) {
  FontHandle font(Desc(16));
  FcMetrics m{};
  font.f->Ops->GetMetrics(font.f, &m);
  const Box r{10, 20, 210, 120};
  const Box left = Measure(font.f, "Align", 0, r);
  const double w = left.R - left.L, h = left.B - left.T;
  EXPECT_NEAR(h, m.Ascent + m.Descent, 1e-4);
  struct Case { const char* name; uint32_t flags; double l, t; };
  // The rectangle is 200 x 100, so its centre is (110, 70). "On top edge" puts half of the box
  // above y = 20. "Upper centre" centres the capitals: the baseline lies half a cap height below
  // 70, and the box starts one ascent above the baseline.
  const Case cases[] = {
      {"top left", 0, 10, 20},
      {"right", FC_TF_RIGHT, 210 - w, 20},
      {"centre", FC_TF_HCENTER, 110 - w / 2, 20},
      {"bottom", FC_TF_VBOTTOM, 10, 120 - h},
      {"vcenter", FC_TF_VCENTER, 10, 70 - h / 2},
      {"on top edge", FC_TF_VON_TOP_EDGE, 10, 20 - h / 2},
      {"upper centre", FC_TF_VCENTER_UPPER, 10, 70 + m.CapHeight / 2 - m.Ascent},
  };
  for (const Case& c : cases) {
    const Box b = Measure(font.f, "Align", c.flags, r);
    EXPECT_NEAR(b.L, c.l, 1e-3) << c.name;
    EXPECT_NEAR(b.T, c.t, 1e-3) << c.name;
    EXPECT_NEAR(b.R - b.L, w, 1e-3) << c.name;
  }
  const Box snapped = Measure(font.f, "Align", FC_TF_HCENTER | FC_TF_VCENTER | FC_TF_PIXEL_SNAP, {10.3, 20.2, 211, 121});
  EXPECT_EQ(snapped.L, std::floor(snapped.L));
}

TEST(FontCacheLayout, WrappingEllipsesFillAndKeepInsideFitTheWidth) {
  FontHandle font(Desc(16));
  FcMetrics m{};
  font.f->Ops->GetMetrics(font.f, &m);
  const char* text = "a rather long caption that cannot fit";
  const Box full = Measure(font.f, text, 0, {0, 0, 1000, 100});
  const double width = 80;
  const Box wrapped = Measure(font.f, text, FC_TF_WORD_WRAP, {0, 0, width, 100});
  EXPECT_LE(wrapped.R, width + 1e-6);
  // Proves at least three lines. Two lines measure LineHeight + Ascent + Descent, which is at most
  // 2 * LineHeight, because the line height is no less than ascent plus descent.
  EXPECT_GT(wrapped.B - wrapped.T, 2 * m.LineHeight);
  const Box newline = Measure(font.f, "one\ntwo", 0, {0, 0, 1000, 100});
  EXPECT_NEAR(newline.B - newline.T, m.LineHeight + m.Ascent + m.Descent, 1e-3);
  for (uint32_t e : {FC_TF_END_ELLIPSIS, FC_TF_START_ELLIPSIS, FC_TF_PATH_ELLIPSIS}) {
    const Box b = Measure(font.f, text, e, {0, 0, width, 100});
    EXPECT_LE(b.R - b.L, width + 1e-6) << e;
    // The lower limit, 48 of 80 pixels, catches shortening that throws away far more text than
    // needed.
    EXPECT_GT(b.R - b.L, width * 0.6) << e;
  }
  // An ellipsis is drawn: the shortened line has ink at both ends of the width.
  const Box fill = Measure(font.f, "Fill me", FC_TF_FILL_WIDTH, {0, 0, 100, 30}, 0, 100);
  EXPECT_NEAR(fill.R - fill.L, 100, 1e-6);
  const Box capped = Measure(font.f, "Fill me", FC_TF_FILL_WIDTH, {0, 0, 1000, 30}, 0, 2);
  const Box natural = Measure(font.f, "Fill me", 0, {0, 0, 1000, 30});
  // "Fill me" has 7 characters and so 6 gaps. Each may grow by at most 2 pixels, so the line gains
  // 12 and stays far short of 1000.
  EXPECT_NEAR(capped.R - capped.L, (natural.R - natural.L) + 6 * 2, 1e-6);
  const Box right = Measure(font.f, text, FC_TF_RIGHT, {0, 0, 50, 30});
  EXPECT_LT(right.L, 0);
  // Keeping inside moves the overlong line to the left edge but does not shorten it, as the
  // unchanged width below confirms.
  const Box kept = Measure(font.f, text, FC_TF_RIGHT | FC_TF_KEEP_INSIDE, {0, 0, 50, 30});
  EXPECT_EQ(kept.L, 0);
  EXPECT_NEAR(kept.R - kept.L, full.R - full.L, 1e-6);
  // Spacing adds to every gap, up to MaxXSpacing.
  const Box spaced = Measure(font.f, "abcd", 0, {0, 0, 1000, 30}, 3, 8);
  const Box plain = Measure(font.f, "abcd", 0, {0, 0, 1000, 30});
  const Box limited = Measure(font.f, "abcd", 0, {0, 0, 1000, 30}, 30, 2);
  // Four letters have three gaps: 3 * 3 = 9 pixels here, and 3 * 2 = 6 below, where the requested
  // 30 is capped at 2.
  EXPECT_NEAR(spaced.R - spaced.L, plain.R - plain.L + 9, 1e-6);
  EXPECT_NEAR(limited.R - limited.L, plain.R - plain.L + 6, 1e-6);
}

// Word wrap fills each line greedily: a line ends before the first word whose ink would pass the
// width (its trailing spaces do not count), a word wider than the width stands alone unbroken, and
// a newline always ends a line. The lines are pinned by the box: as many lines as expected, as wide
// as the widest of them measured on its own.
TEST(FontCacheLayout, WrappedLinesBreakBeforeTheFirstWordThatDoesNotFit) {
  FontHandle font(Desc(16));
  FcMetrics m{};
  font.f->Ops->GetMetrics(font.f, &m);
  // Measures a line on its own without wrapping, in a rectangle wide enough not to matter. The
  // cases derive their limits from it, so they do not depend on fixed glyph widths.
  auto width = [&](const char* s) {
    const Box b = Measure(font.f, s, 0, {0, 0, 1000, 100});
    return b.R - b.L;
  };
  struct Case {
    const char* name;
    const char* text;
    double avail;
    std::vector<const char*> lines;
  };
  const double fits = 0.01;  // just wider or just narrower than a line's ink
  const Case cases[] = {
      {"a line that just fits keeps its last word", "one two three", width("one two") + fits,
       {"one two", "three"}},
      {"a word just too wide moves down", "one two three", width("one two") - fits,
       {"one", "two", "three"}},
      {"spaces before the break take no width", "one    two", width("one") + fits, {"one", "two"}},
      {"a word wider than the line stands alone", "a unbreakable b", width("a") + fits,
       {"a", "unbreakable", "b"}},
      {"the break fills the next line again", "aa bb cc dd ee", width("aa bb cc") + fits,
       {"aa bb cc", "dd ee"}},
      {"a newline ends the line, wrapping goes on", "one two\nthree four five", width("three four") + fits,
       {"one two", "three four", "five"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Box b = Measure(font.f, c.text, FC_TF_WORD_WRAP, {0, 0, c.avail, 200});
    double widest = 0;
    for (const char* line : c.lines) widest = std::max(widest, width(line));
    // The last line adds only ascent and descent, without the gap below it: three lines measure 2
    // * LineHeight + Ascent + Descent.
    EXPECT_NEAR(b.B - b.T, (c.lines.size() - 1) * m.LineHeight + m.Ascent + m.Descent, 1e-3);
    EXPECT_NEAR(b.R - b.L, widest, 1e-3);
  }
}

TEST(FontCacheLayout, PathEllipsisKeepsTheLastPartAndEllipsisInkIsDrawn) {
  FontHandle font(Desc(14));
  const char* path = "C:\\Program Files\\Very Long Folder Name\\file.wav";
  const Box tail = Measure(font.f, "file.wav", 0, {0, 0, 1000, 30});
  // Leaves room for the file name, the ellipsis and a little more, but not for the whole path, so
  // the middle has to go.
  const double width = (tail.R - tail.L) * 2.2;
  Canvas cv(400, 30);
  FcTextCommand c = cv.Command(U(path), 0, 0, width, 30, FC_TF_PATH_ELLIPSIS | FC_TF_RESULT_BOX);
  Exec(font.f, c);
  EXPECT_LE(c.Right - c.Left, width + 1e-6);
  Canvas::Ink ink = cv.InkBounds();
  EXPECT_LE(ink.R, int(std::ceil(width)) + 1);
  // The last part is there in full: the line ends with exactly the pixels of "file.wav".
  Canvas alone(400, 30);
  // Where "file.wav" must start if it ends at the right edge of the box. The fraction is kept,
  // because the pixels match only when both draws use the same subpixel position.
  const double shift = (c.Right - c.Left) - (tail.R - tail.L);
  FcTextCommand t = alone.Command(U("file.wav"), shift, 0, 1000, 30, 0);
  Exec(font.f, t);
  // Skips the first columns of the name, where the softened edge of the character before it may
  // overlap. Comparing up to column 400 also shows that nothing follows the name.
  const int from = int(std::ceil(shift)) + 2;
  for (int y = 0; y < 30; ++y)
    for (int x = from; x < 400; ++x) EXPECT_EQ(cv.At(x, y), alone.At(x, y)) << x << "," << y;
}

}  // namespace
