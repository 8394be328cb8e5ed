// The generated glyph fonts read back through FreeType: every character the artwork README
// documents is in the font it is documented for (and nothing else is), interface glyphs have ink
// inside the em box, and every cursor has its hot spot (the glyph origin) where that cursor's
// hot spot belongs and fits the standard 32-pixel cursor cell.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"

namespace {

std::string FontDir() { return vptest::BinaryDir() + "/dist/Shared/Artwork/Fonts/"; }

// The code points listed in the tables of one "## <file name>" section of the artwork README.
std::set<unsigned long> DocumentedCodes(const std::string& section) {
  std::ifstream readme(vptest::SourceDir() + "/artwork/README.md");
  std::set<unsigned long> codes;
  bool inSection = false;
  const std::regex code(R"(U\+([0-9A-Fa-f]{4,6}))");
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("## ", 0) == 0) inSection = line.find(section) != std::string::npos;
    std::smatch m;
    if (inSection && line.rfind("|", 0) == 0 && std::regex_search(line, m, code))
      codes.insert(std::stoul(m[1].str(), nullptr, 16));
  }
  return codes;
}

// A rendered glyph: coverage 0..255 with the glyph origin at (originX, originY) of the bitmap.
struct Ink {
  int width = 0, height = 0, originX = 0, originY = 0;
  std::vector<unsigned char> alpha;
  int At(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : alpha[size_t(y) * width + x];
  }
  // Bounds of the pixels with at least a quarter coverage, relative to the origin, y down.
  struct Box {
    int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
    bool Empty() const { return right < left; }
  };
  Box Bounds() const {
    Box b;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (At(x, y) >= 64) {
          b.left = std::min(b.left, x - originX);
          b.right = std::max(b.right, x - originX + 1);
          b.top = std::min(b.top, y - originY);
          b.bottom = std::max(b.bottom, y - originY + 1);
        }
    return b;
  }
  // Strongest coverage within `radius` pixels of the pixel (px, py), origin-relative.
  int NearestInk(int px, int py, int radius) const {
    int best = 0;
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        best = std::max(best, At(px + dx + originX, py + dy + originY));
    return best;
  }
};

class GlyphFont {
 public:
  explicit GlyphFont(const std::string& file) {
    ok_ = FT_Init_FreeType(&lib_) == 0 && FT_New_Face(lib_, (FontDir() + file).c_str(), 0, &face_) == 0;
  }
  ~GlyphFont() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  bool Ok() const { return ok_; }
  FT_Face Face() const { return face_; }

  std::set<unsigned long> Mapped() const {
    std::set<unsigned long> codes;
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(face_, &index); index != 0; c = FT_Get_Next_Char(face_, c, &index))
      codes.insert(c);
    return codes;
  }

  Ink Render(unsigned long code, int pixelsPerEm) const {
    Ink ink;
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelsPerEm));
    if (FT_Get_Char_Index(face_, code) == 0 || FT_Load_Char(face_, code, FT_LOAD_RENDER | FT_LOAD_NO_HINTING))
      return ink;
    const FT_GlyphSlot g = face_->glyph;
    ink.width = int(g->bitmap.width);
    ink.height = int(g->bitmap.rows);
    ink.originX = -g->bitmap_left;
    ink.originY = g->bitmap_top;
    ink.alpha.resize(size_t(ink.width) * ink.height);
    for (int y = 0; y < ink.height; ++y)
      for (int x = 0; x < ink.width; ++x) ink.alpha[size_t(y) * ink.width + x] = g->bitmap.buffer[y * g->bitmap.pitch + x];
    return ink;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

std::string Hex(unsigned long code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04lX", code);
  return buf;
}

TEST(GlyphFonts, EachFontMapsExactlyTheCharactersItsReadmeSectionDocuments) {
  for (const char* file : {"QVGlyphsEx.qvfont", "QVCursors.qvfont"}) {
    SCOPED_TRACE(file);
    GlyphFont font(file);
    ASSERT_TRUE(font.Ok());
    const std::set<unsigned long> documented = DocumentedCodes(file);
    EXPECT_FALSE(documented.empty());
    EXPECT_EQ(font.Mapped(), documented);
  }
}

TEST(GlyphFonts, InterfaceGlyphsHaveInkInsideTheEmBox) {
  GlyphFont font("QVGlyphsEx.qvfont");
  ASSERT_TRUE(font.Ok());
  constexpr int kEm = 32;
  const int ascent = int(std::lround(double(font.Face()->ascender) * kEm / font.Face()->units_per_EM));
  for (unsigned long code : DocumentedCodes("QVGlyphsEx.qvfont")) {
    SCOPED_TRACE(Hex(code));
    const Ink::Box b = font.Render(code, kEm).Bounds();
    ASSERT_FALSE(b.Empty());
    EXPECT_GE(b.left, 0);
    EXPECT_LE(b.right, kEm);
    EXPECT_GE(b.top, -ascent);
    EXPECT_LE(b.bottom, kEm - ascent);
  }
}

TEST(GlyphFonts, MenuMarksSitMidEmAndTheRadioDotFitsInsideTheRing) {
  GlyphFont font("QVGlyphsEx.qvfont");
  ASSERT_TRUE(font.Ok());
  // Every mark sits in the middle of the em box, so that marks line up with the menu row's text.
  constexpr int kEm = 32;
  const double middle = double(font.Face()->ascender + font.Face()->descender) / 2 * kEm / font.Face()->units_per_EM;
  for (unsigned long mark = 0; mark <= 12; ++mark) {
    SCOPED_TRACE("mark " + std::to_string(mark));
    ASSERT_NE(FT_Get_Char_Index(font.Face(), 0x61 + mark), 0u);
    const Ink::Box b = font.Render(0x61 + mark, kEm).Bounds();
    EXPECT_NEAR((b.left + b.right) / 2.0, kEm / 2.0, 3);
    EXPECT_NEAR((b.top + b.bottom) / 2.0, -middle, 3);
  }

  // A checked radio item draws the ring and the dot over each other at the same place.
  const Ink ring = font.Render('j', kEm), dot = font.Render('l', kEm);
  const Ink::Box r = ring.Bounds(), d = dot.Bounds();
  ASSERT_FALSE(r.Empty());
  ASSERT_FALSE(d.Empty());
  EXPECT_NEAR(r.left + r.right, d.left + d.right, 2);
  EXPECT_NEAR(r.top + r.bottom, d.top + d.bottom, 2);
  int overlap = 0;
  for (int y = d.top; y < d.bottom; ++y)
    for (int x = d.left; x < d.right; ++x)
      if (ring.At(x + ring.originX, y + ring.originY) >= 64 && dot.At(x + dot.originX, y + dot.originY) >= 64)
        ++overlap;
  EXPECT_EQ(overlap, 0) << "the dot must leave a gap to the ring";
}

// Where a cursor's hot spot belongs relative to its ink.
enum class HotSpot {
  TopLeftTip,  // the tip of an arrow: ink starts at the hot spot, extends right and down
  TopTip,      // the tip of an up arrow or a fingertip: ink starts there and hangs below it
  Centre,      // the middle of a symmetric cursor
  EdgeLeft,    // on an edge bar, the arrow leaving it to the left (and so on)
  EdgeRight,
  EdgeUp,
  EdgeDown,
};

struct CursorCase {
  char glyph;
  HotSpot spot;
};

// The characters the toolkit's cursor tables name, with the kind of hot spot each cursor has.
const CursorCase kCursors[] = {
    {'Z', HotSpot::TopLeftTip}, {'R', HotSpot::TopLeftTip}, {'Q', HotSpot::TopLeftTip},
    {'q', HotSpot::TopLeftTip}, {'n', HotSpot::TopLeftTip}, {'s', HotSpot::TopLeftTip},
    {'P', HotSpot::TopTip},     {'U', HotSpot::TopTip},     {'A', HotSpot::Centre},
    {'M', HotSpot::Centre},     {'G', HotSpot::Centre},     {'H', HotSpot::Centre},
    {'O', HotSpot::Centre},     {'N', HotSpot::Centre},     {'l', HotSpot::Centre},
    {'u', HotSpot::Centre},     {'t', HotSpot::Centre},     {'W', HotSpot::Centre},
    {'V', HotSpot::Centre},     {'v', HotSpot::Centre},     {'I', HotSpot::Centre},
    {'J', HotSpot::Centre},     {'m', HotSpot::Centre},     {'C', HotSpot::EdgeLeft},
    {'D', HotSpot::EdgeRight},  {'E', HotSpot::EdgeUp},     {'F', HotSpot::EdgeDown},
};

TEST(CursorFont, EveryCursorOfTheToolkitTablesIsInTheFont) {
  GlyphFont font("QVCursors.qvfont");
  ASSERT_TRUE(font.Ok());
  std::set<unsigned long> expected;
  for (const CursorCase& c : kCursors) expected.insert((unsigned char)c.glyph);
  EXPECT_EQ(font.Mapped(), expected);
}

TEST(CursorFont, HotSpotLiesWhereEachCursorPointsOrIsCentred) {
  GlyphFont font("QVCursors.qvfont");
  ASSERT_TRUE(font.Ok());
  // At 32 pixels per em one design pixel is 2 x 2 device pixels; the hot-spot pixel is the design
  // pixel one row below the origin (the toolkit's hot spot), so its device centre is (1, 3).
  constexpr int kEm = 32, kPixel = 2, kHotX = 1, kHotY = 3;
  for (const CursorCase& c : kCursors) {
    SCOPED_TRACE(std::string("cursor ") + c.glyph);
    const Ink ink = font.Render((unsigned char)c.glyph, kEm);
    const Ink::Box b = ink.Bounds();
    ASSERT_FALSE(b.Empty());
    // Every hot spot touches the cursor's drawing (or the gap of a splitter between its bars).
    EXPECT_GE(ink.NearestInk(kHotX, kHotY, kPixel), 128);
    const double cx = (b.left + b.right) / 2.0 - kHotX, cy = (b.top + b.bottom) / 2.0 - kHotY;
    switch (c.spot) {
      case HotSpot::TopLeftTip:  // the tip is the hot-spot pixel's top-left corner
        EXPECT_EQ(b.left, 0);
        EXPECT_EQ(b.top, kPixel);
        EXPECT_GT(b.right, 8 * kPixel);
        EXPECT_GT(b.bottom, 12 * kPixel);
        break;
      case HotSpot::TopTip:  // the tip is the top of the hot-spot pixel, nothing above it
        EXPECT_EQ(b.top, kPixel);
        EXPECT_GE(ink.NearestInk(kHotX, kPixel, 0), 64);
        EXPECT_GT(b.bottom, 12 * kPixel);
        break;
      case HotSpot::Centre:
        EXPECT_NEAR(cx, 0, 1.5 * kPixel);
        EXPECT_NEAR(cy, 0, 1.5 * kPixel);
        break;
      case HotSpot::EdgeLeft:
      case HotSpot::EdgeRight:
        EXPECT_NEAR(cy, 0, kPixel);
        EXPECT_GT(c.spot == HotSpot::EdgeLeft ? -b.left : b.right, 7 * kPixel);
        EXPECT_LE(c.spot == HotSpot::EdgeLeft ? b.right : -b.left, 2 * kPixel);
        break;
      case HotSpot::EdgeUp:
      case HotSpot::EdgeDown:
        EXPECT_NEAR(cx, 0, kPixel);
        // measured from the hot-spot pixel's row, one design pixel below the origin
        EXPECT_GT(c.spot == HotSpot::EdgeUp ? kPixel - b.top : b.bottom - kPixel, 7 * kPixel);
        EXPECT_LE(c.spot == HotSpot::EdgeUp ? b.bottom - kPixel : kPixel - b.top, 2 * kPixel);
        break;
    }
  }
}

TEST(CursorFont, EveryCursorFitsTheStandardCellWithItsOutlineAndShadow) {
  // A 32-pixel cursor cell draws its glyph at 16 pixels per em; the bitmap side is the glyph's
  // extent plus the shadow allowance (4) rounded up to 16, and must stay 32 for a standard cursor.
  // The outline pass adds about a pixel on every side.
  GlyphFont font("QVCursors.qvfont");
  ASSERT_TRUE(font.Ok());
  for (const CursorCase& c : kCursors) {
    SCOPED_TRACE(std::string("cursor ") + c.glyph);
    const Ink::Box b = font.Render((unsigned char)c.glyph, 16).Bounds();
    ASSERT_FALSE(b.Empty());
    EXPECT_LE(std::max(b.right - b.left, b.bottom - b.top) + 2 + 4, 32);
  }
}

}  // namespace
