// Contact sheet of the glyph fonts: every glyph of QVGlyphsEx.qvfont at the menu size (16 pixels
// per em) and every cursor of QVCursors.qvfont at the standard cursor size (16 pixels per em, a
// 32-pixel cell), drawn the way the toolkit draws them and enlarged four times, as one PNG.
//
//   glyphsheet FONT_FOLDER LABEL_FONT OUT.png
//
// Cursors get a black edge (the glyph emboldened underneath) and a white body, and their hot-spot
// pixel is tinted red. A thin frame shows the em box of each interface glyph. Native tree only.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include <spng.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kZoom = 4;
constexpr int kPixelsPerEm = 16;

struct Rgb {
  uint8_t r, g, b;
};

class Sheet {
 public:
  Sheet(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height * 3, 200) {}
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Blends colour into one pixel with coverage 0..255.
  void Blend(int x, int y, Rgb c, int coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
    uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 3];
    const int a = std::min(coverage, 255);
    p[0] = uint8_t((p[0] * (255 - a) + c.r * a) / 255);
    p[1] = uint8_t((p[1] * (255 - a) + c.g * a) / 255);
    p[2] = uint8_t((p[2] * (255 - a) + c.b * a) / 255);
  }
  void Fill(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Blend(x, y, c, 255);
  }
  bool WritePng(const char* path) const {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!ctx) return false;
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = uint32_t(width_);
    ihdr.height = uint32_t(height_);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(ctx, &ihdr);
    int rc = spng_encode_image(ctx, pixels_.data(), pixels_.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    void* png = rc == 0 ? spng_get_png_buffer(ctx, &size, &rc) : nullptr;
    spng_ctx_free(ctx);
    if (!png) return false;
    FILE* f = std::fopen(path, "wb");
    const bool ok = f && std::fwrite(png, 1, size, f) == size;
    if (f) std::fclose(f);
    std::free(png);
    return ok;
  }

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
};

// One rendered coverage bitmap and the position of the glyph origin inside it.
struct Coverage {
  int width = 0, height = 0, originX = 0, originY = 0;
  std::vector<uint8_t> alpha;
};

Coverage Render(FT_Face face, FT_ULong code, FT_Pos embolden) {
  Coverage out;
  if (FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return out;
  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(face->glyph, &glyph)) return out;
  if (embolden) {
    // FreeType grows the outline to the right and upwards only; centring it puts the edge
    // evenly around the body, as the toolkit's outline pass does.
    FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    FT_Outline_Embolden(outline, embolden);
    FT_Outline_Translate(outline, -embolden / 2, -embolden / 2);
  }
  if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bm = bitmapGlyph->bitmap;
    out.width = int(bm.width);
    out.height = int(bm.rows);
    out.originX = -bitmapGlyph->left;
    out.originY = bitmapGlyph->top;
    out.alpha.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x) out.alpha[size_t(y) * out.width + x] = bm.buffer[y * bm.pitch + x];
  }
  FT_Done_Glyph(glyph);
  return out;
}

// Draws a coverage bitmap enlarged kZoom times with its origin at device point (ox, oy).
void Draw(Sheet& sheet, const Coverage& c, int ox, int oy, Rgb colour) {
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const int a = c.alpha[size_t(y) * c.width + x];
      const int px = ox + (x - c.originX) * kZoom, py = oy + (y - c.originY) * kZoom;
      for (int dy = 0; dy < kZoom; ++dy)
        for (int dx = 0; dx < kZoom; ++dx) sheet.Blend(px + dx, py + dy, colour, a);
    }
}

void Label(Sheet& sheet, FT_Face font, const std::string& text, int x, int baseline) {
  for (char ch : text) {
    if (FT_Load_Char(font, FT_ULong(uint8_t(ch)), FT_LOAD_RENDER)) continue;
    const FT_GlyphSlot g = font->glyph;
    for (unsigned row = 0; row < g->bitmap.rows; ++row)
      for (unsigned col = 0; col < g->bitmap.width; ++col)
        sheet.Blend(x + g->bitmap_left + int(col), baseline - g->bitmap_top + int(row), {0, 0, 0},
                    g->bitmap.buffer[row * g->bitmap.pitch + col]);
    x += int(g->advance.x >> 6);
  }
}

std::vector<FT_ULong> Codes(FT_Face face) {
  std::vector<FT_ULong> codes;
  FT_UInt index = 0;
  for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index))
    codes.push_back(c);
  return codes;
}

std::string CodeName(FT_ULong code) {
  char buf[16];
  if (code >= 0x21 && code < 0x7F)
    std::snprintf(buf, sizeof buf, "%c", char(code));
  else
    std::snprintf(buf, sizeof buf, "U+%04lX", code);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: glyphsheet FONT_FOLDER LABEL_FONT OUT.png\n");
    return 2;
  }
  const std::string folder = argv[1];
  FT_Library lib = nullptr;
  FT_Face ui = nullptr, cursors = nullptr, label = nullptr;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, (folder + "/QVGlyphsEx.qvfont").c_str(), 0, &ui) ||
      FT_New_Face(lib, (folder + "/QVCursors.qvfont").c_str(), 0, &cursors) ||
      FT_New_Face(lib, argv[2], 0, &label)) {
    std::fprintf(stderr, "glyphsheet: cannot open the fonts\n");
    return 1;
  }
  FT_Set_Pixel_Sizes(ui, 0, kPixelsPerEm);
  FT_Set_Pixel_Sizes(cursors, 0, kPixelsPerEm);
  FT_Set_Pixel_Sizes(label, 0, 13);

  const std::vector<FT_ULong> uiCodes = Codes(ui), cursorCodes = Codes(cursors);
  constexpr int kColumns = 10, kUiCell = 96, kCursorCell = 176, kLabel = 18;
  const int uiRows = int(uiCodes.size() + kColumns - 1) / kColumns;
  const int cursorColumns = 7;
  const int cursorRows = int(cursorCodes.size() + cursorColumns - 1) / cursorColumns;
  const int width = std::max(kColumns * kUiCell, cursorColumns * kCursorCell) + 16;
  const int cursorTop = 8 + uiRows * (kUiCell + kLabel) + 16;
  Sheet sheet(width, cursorTop + cursorRows * (kCursorCell + kLabel) + 8);

  // The interface glyphs: em box framed, baseline 13 pixels below its top.
  const int em = kPixelsPerEm * kZoom;
  for (size_t i = 0; i < uiCodes.size(); ++i) {
    const int x = 8 + int(i % kColumns) * kUiCell, y = 8 + int(i / kColumns) * (kUiCell + kLabel);
    const int bx = x + (kUiCell - em) / 2, by = y + (kUiCell - em) / 2;
    sheet.Fill(bx - 1, by - 1, bx + em + 1, by + em + 1, {150, 150, 170});
    sheet.Fill(bx, by, bx + em, by + em, {235, 235, 235});
    Draw(sheet, Render(ui, uiCodes[i], 0), bx, by + 13 * kZoom, {0, 0, 0});
    Label(sheet, label, CodeName(uiCodes[i]), x + 4, y + kUiCell + 12);
  }

  // The cursors: black edge, white body, hot spot tinted; each cell is centred on its hot spot.
  for (size_t i = 0; i < cursorCodes.size(); ++i) {
    const int x = 8 + int(i % cursorColumns) * kCursorCell;
    const int y = cursorTop + int(i / cursorColumns) * (kCursorCell + kLabel);
    sheet.Fill(x + 2, y + 2, x + kCursorCell - 2, y + kCursorCell - 2, {120, 150, 190});
    const int ox = x + kCursorCell / 2 - 4 * kZoom, oy = y + kCursorCell / 2 - 2 * kZoom;
    Draw(sheet, Render(cursors, cursorCodes[i], 2 * 64), ox, oy, {0, 0, 0});
    Draw(sheet, Render(cursors, cursorCodes[i], 0), ox, oy, {255, 255, 255});
    // The hot-spot pixel: one row below the origin, as the toolkit finds it.
    for (int dy = 0; dy < kZoom; ++dy)
      for (int dx = 0; dx < kZoom; ++dx) sheet.Blend(ox + dx, oy + kZoom + dy, {230, 0, 0}, 170);
    Label(sheet, label, CodeName(cursorCodes[i]), x + 4, y + kCursorCell + 12);
  }

  const bool ok = sheet.WritePng(argv[3]);
  FT_Done_Face(label);
  FT_Done_Face(cursors);
  FT_Done_Face(ui);
  FT_Done_FreeType(lib);
  if (!ok) std::fprintf(stderr, "glyphsheet: cannot write %s\n", argv[3]);
  return ok ? 0 : 1;
}
