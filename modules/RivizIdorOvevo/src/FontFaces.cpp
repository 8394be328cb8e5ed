/*
 * Loads font files through FreeType and rasterises single glyphs from them. Face::Open reads a
 * file once and shares the result by path for as long as somebody holds it. Render then sets size
 * and transform, loads and thickens the outline, rasterises it, copies the bitmap to a plane,
 * applies sharpness and filter, and trims the empty border. The library, the table of faces, and
 * the size, charmap and glyph slot inside each FreeType face are shared state that one call
 * changes under the next, so calls must not overlap.
 */
#include "FontFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_LCD_FILTER_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "GlyphFilters.h"
#include "ModulePath.h"

namespace fontcache {
namespace {

constexpr size_t kGlyphCacheBytes = 8u << 20;

// Initialised once, on first use. A failure is remembered as null, after which Face::Open returns
// null for every path.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
    FT_Library_SetLcdFilter(l, FT_LCD_FILTER_DEFAULT);  // unimplemented in some builds: harmless
    return l;
  }();
  return lib;
}

// The weak pointers do not keep a face alive. An expired entry stays until CloseUnused erases it
// or Open replaces it.
std::map<std::string, std::weak_ptr<Face>>& OpenFaces() {
  static std::map<std::string, std::weak_ptr<Face>> faces;
  return faces;
}

// Only the internal mode runs the font's own hints; light, LCD, default and unknown values force
// FreeType's auto-hinter.
FT_Int32 LoadFlags(uint16_t hinting) {
  switch (hinting) {
    case FC_HINTING_NONE: return FT_LOAD_NO_HINTING;
    case FC_HINTING_LIGHT: return FT_LOAD_TARGET_LIGHT | FT_LOAD_FORCE_AUTOHINT;
    case FC_HINTING_INTERNAL: return FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_AUTOHINT;
    case FC_HINTING_LCD: return FT_LOAD_TARGET_LCD | FT_LOAD_FORCE_AUTOHINT;
    case FC_HINTING_DEFAULT:
    default: return FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT;
  }
}

// FreeType's 16.16 fixed point: 0.4 becomes 26214.
FT_Fixed ToFixed(double v) { return FT_Fixed(std::lrint(v * 65536.0)); }

// Copies the rendered bitmap into a coverage plane; LCD bitmaps (three samples per pixel) are
// averaged back to one coverage value per pixel.
CoveragePlane CopyBitmap(const FT_GlyphSlot slot) {
  const FT_Bitmap& bm = slot->bitmap;
  CoveragePlane plane;
  const bool lcd = bm.pixel_mode == FT_PIXEL_MODE_LCD;
  plane.Width = lcd ? int(bm.width / 3) : int(bm.width);
  plane.Height = int(bm.rows);
  plane.Left = slot->bitmap_left;
  // FreeType counts bitmap_top upwards from the baseline while planes run downwards, so a top of
  // 12 is stored as -12.
  plane.Top = -slot->bitmap_top;
  plane.Pixels.assign(size_t(plane.Width) * plane.Height, 0);
  for (int y = 0; y < plane.Height; ++y) {
    // Rows lie pitch bytes apart, which can be more than the width because of padding.
    const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
    for (int x = 0; x < plane.Width; ++x) {
      int v;
      if (lcd) {
        v = (row[3 * x] + row[3 * x + 1] + row[3 * x + 2] + 1) / 3;
      } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Eight pixels per byte, leftmost in the highest bit: x = 10 reads byte 1 with mask 0x20.
        v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      } else {
        v = row[x];
      }
      plane.Pixels[size_t(y) * plane.Width + x] = uint8_t(v);
    }
  }
  return plane;
}

// Drops rows and columns without coverage in either plane, so glyph boxes are the ink's bounds.
void TrimEmptyBorder(Glyph& g) {
  auto inked = [&g](int x, int y) {
    const size_t i = size_t(y) * g.Width + x;
    return g.Main[i] != 0 || (!g.Effect.empty() && g.Effect[i] != 0);
  };
  // The bounds start inside out, so x1 is still -1 after the scan if no pixel had ink.
  int x0 = g.Width, x1 = -1, y0 = g.Height, y1 = -1;
  for (int y = 0; y < g.Height; ++y)
    for (int x = 0; x < g.Width; ++x)
      if (inked(x, y)) {
        x0 = std::min(x0, x); x1 = std::max(x1, x); y0 = std::min(y0, y); y1 = std::max(y1, y);
      }
  if (x1 < 0) {
    g.Width = g.Height = 0;
    g.Main.clear();
    g.Effect.clear();
    return;
  }
  if (x0 == 0 && y0 == 0 && x1 == g.Width - 1 && y1 == g.Height - 1) return;
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  // Indexes with the old g.Width, so the glyph's size may change only after both planes are
  // cropped.
  auto crop = [&](std::vector<uint8_t>& plane) {
    if (plane.empty()) return;
    std::vector<uint8_t> out(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      std::copy_n(&plane[size_t(y + y0) * g.Width + x0], w, &out[size_t(y) * w]);
    plane = std::move(out);
  };
  crop(g.Main);
  crop(g.Effect);
  // The origin moves by what was cut off, which keeps the ink in place: Left -2 with three empty
  // columns becomes 1.
  g.Left += x0;
  g.Top += y0;
  g.Width = w;
  g.Height = h;
}

}  // namespace

std::mutex& EngineLock() {
  static std::mutex m;
  return m;
}

GlyphCache& SharedGlyphCache() {
  static GlyphCache cache(kGlyphCacheBytes);
  return cache;
}

Face::~Face() {
  // A reopened file gets a new id, so glyphs stored under this one would only take up budget.
  // FT_Done_Face then runs while data_, which the FreeType face reads from, still exists.
  SharedGlyphCache().DropFace(id_);
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

std::shared_ptr<Face> Face::Open(const std::string& path) {
  static uint32_t nextId = 1;
  if (path.empty() || !Library()) return nullptr;
  auto& faces = OpenFaces();
  if (auto it = faces.find(path); it != faces.end())
    if (auto alive = it->second.lock()) return alive;
  std::shared_ptr<Face> face(new Face());
  if (!ReadWholeFileSilently(path, face->data_)) return nullptr;  // never a system error box
  FT_Face ft = nullptr;
  // FreeType does not copy a memory font: data_ must stay unchanged for as long as the face is
  // open.
  if (face->data_.empty() ||
      FT_New_Memory_Face(Library(), face->data_.data(), FT_Long(face->data_.size()), 0, &ft) != 0)
    return nullptr;
  if (!FT_IS_SCALABLE(ft)) {
    // face_ is not set yet, so the destructor would not close this one.
    FT_Done_Face(ft);
    return nullptr;
  }
  face->face_ = ft;
  face->path_ = path;
  face->id_ = nextId++;
  face->ReadUnits();
  faces[path] = face;
  return face;
}

uint32_t Face::OpenCount() {
  uint32_t n = 0;
  for (auto& [path, weak] : OpenFaces()) n += weak.expired() ? 0 : 1;
  return n;
}

void Face::CloseUnused() {
  auto& faces = OpenFaces();
  for (auto it = faces.begin(); it != faces.end();) it = it->second.expired() ? faces.erase(it) : std::next(it);
}

void Face::ReadUnits() {
  FT_Face ft = static_cast<FT_Face>(face_);
  // At least 1, because UnhintedAdvance divides by it.
  units_.UnitsPerEm = std::max<int>(1, ft->units_per_EM);
  units_.Ascender = ft->ascender;
  units_.Descender = -ft->descender;
  // FreeType's descender is negative below the baseline: height 1200, ascender 800 and descender
  // -200 leave a gap of 200.
  units_.LineGap = std::max(0, ft->height - ft->ascender + ft->descender);
  units_.MaxAdvance = ft->max_advance_width;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  auto boxHeight = [&](char32_t c, int fallback) {
    FT_UInt gi = FT_Get_Char_Index(ft, c);
    if (gi && FT_Load_Glyph(ft, gi, FT_LOAD_NO_SCALE) == 0) return int(ft->glyph->metrics.horiBearingY);
    return fallback;
  };
  // The OS/2 table has these two heights from version 2 on. Otherwise they are measured from the
  // top of x and H, or estimated as 500 and 700 for a 1000-unit em when those glyphs are missing.
  if (os2 && os2->version >= 2 && os2->sxHeight > 0 && os2->sCapHeight > 0) {
    units_.XHeight = os2->sxHeight;
    units_.CapHeight = os2->sCapHeight;
  } else {
    units_.XHeight = boxHeight(U'x', units_.UnitsPerEm / 2);
    units_.CapHeight = boxHeight(U'H', units_.UnitsPerEm * 7 / 10);
  }
  sizeSet_ = -1;
}

uint32_t Face::GlyphIndex(char32_t code, bool symbolFont) {
  FT_Face ft = static_cast<FT_Face>(face_);
  FT_UInt gi = FT_Get_Char_Index(ft, code);
  if (!gi && symbolFont && code < 0x100) {
    // Symbol fonts map their glyphs into the private range.
    for (int i = 0; i < ft->num_charmaps && !gi; ++i)
      if (ft->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) {
        // The active charmap belongs to the shared face, so it is put back after the symbol
        // lookup; otherwise later lookups would use the wrong map. For 'A' (0x41) the first try is
        // 0xF041.
        FT_CharMap previous = ft->charmap;
        FT_Set_Charmap(ft, ft->charmaps[i]);
        gi = FT_Get_Char_Index(ft, 0xF000 + code);
        if (!gi) gi = FT_Get_Char_Index(ft, code);
        FT_Set_Charmap(ft, previous);
      }
    if (!gi) gi = FT_Get_Char_Index(ft, 0xF000 + code);
  }
  return gi;
}

bool Face::SetSize(float height) {
  if (height == sizeSet_) return true;
  FT_Face ft = static_cast<FT_Face>(face_);
  // At 72 dpi a point is a pixel, and sizes are in 1/64: height 12.5 is passed as 800. sizeSet_
  // changes only on success, so a failed size is tried again.
  if (FT_Set_Char_Size(ft, 0, FT_F26Dot6(std::lrint(height * 64.0f)), 72, 72) != 0) return false;
  sizeSet_ = height;
  return true;
}

float Face::UnhintedAdvance(uint32_t glyphIndex, float height, float aspect) {
  FT_Face ft = static_cast<FT_Face>(face_);
  if (FT_Load_Glyph(ft, glyphIndex, FT_LOAD_NO_SCALE) != 0) return 0;
  // Font units to pixels: 512 units of a 2048-unit em at height 16 and aspect 1 give 4 pixels.
  return float(ft->glyph->metrics.horiAdvance) * height * aspect / float(units_.UnitsPerEm);
}

std::shared_ptr<Glyph> Face::Render(const StrikeKey& strike, const FcFontDesc& desc, uint32_t glyphIndex,
                                    uint32_t phase) {
  FT_Face ft = static_cast<FT_Face>(face_);
  if (!SetSize(desc.Height)) return nullptr;
  FT_Matrix m;
  m.xx = ToFixed(desc.Aspect);
  // Slant by shear: at Italic 1, a point 10 pixels above the baseline moves 4 pixels to the right.
  m.xy = ToFixed(desc.Italic * 0.4);
  m.yx = 0;
  m.yy = 0x10000;
  FT_Vector delta{FT_Pos(phase * 16), 0};  // quarter pixels in 26.6
  FT_Set_Transform(ft, &m, &delta);
  // Embedded bitmaps are skipped because the transform and the thickening below work on outlines.
  FT_Error err = FT_Load_Glyph(ft, glyphIndex, LoadFlags(desc.Hinting) | FT_LOAD_NO_BITMAP);
  // The transform stays on the face until replaced, so it is cleared before the error check and a
  // failed load cannot pass it on.
  FT_Set_Transform(ft, nullptr, nullptr);
  if (err != 0) return nullptr;
  FT_GlyphSlot slot = ft->glyph;
  auto glyph = std::make_shared<Glyph>();
  glyph->Advance = float(slot->advance.x) / 64.0f;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && desc.Weight != 0) {
    // Stems widen by Weight x Height / 8 pixels in total; WeightAspect moves the widening to x.
    const double total = double(desc.Weight) * desc.Height / 8.0;
    // Weight 0.5 at height 16 gives a total of 1 pixel; WeightAspect 0.25 splits it into 1.25
    // across and 0.75 up.
    const double xs = total * (1.0 + desc.WeightAspect), ys = total * (1.0 - desc.WeightAspect);
    FT_Outline_EmboldenXY(&slot->outline, FT_Pos(std::lrint(xs * 64)), FT_Pos(std::lrint(ys * 64)));
    // Emboldening grows the outline upwards from its lower edge. Moving it down by half of ys
    // (hence 32, not 64) spreads the growth evenly above and below.
    FT_Outline_Translate(&slot->outline, 0, -FT_Pos(std::lrint(ys * 32)));
    glyph->Advance += float(xs);
  }
  const FT_Render_Mode mode = desc.Hinting == FC_HINTING_LCD ? FT_RENDER_MODE_LCD : FT_RENDER_MODE_NORMAL;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, mode) != 0) return nullptr;
  CoveragePlane plane = CopyBitmap(slot);
  // A glyph without pixels, such as a space, skips the filters and is returned with an empty box
  // and its advance.
  if (plane.Width > 0 && plane.Height > 0) {
    ApplySharpness(plane, desc.Sharpness);
    FilteredGlyph f = ApplyFilter(std::move(plane), desc.Filter);
    glyph->Left = f.Main.Left;
    glyph->Top = f.Main.Top;
    glyph->Width = f.Main.Width;
    glyph->Height = f.Main.Height;
    glyph->Main = std::move(f.Main.Pixels);
    glyph->Effect = std::move(f.Effect);
    glyph->EffectIsShadow = f.EffectIsShadow;
    TrimEmptyBorder(*glyph);
  }
  (void)strike;
  return glyph;
}

}  // namespace fontcache
