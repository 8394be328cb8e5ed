/*
 * Draws every line of the sheet with a single running row number. Render works out the number of
 * rows first, because Sheet allocates its whole bitmap when constructed, then for each sample
 * makes a font, draws a label and the text beside it, and frees the font. Sheet keeps pixels as
 * 32-bit words that the font engine draws into directly, and Finish turns them into the bytes of
 * an Image. WritePng and ReadPng work on that same 8-bit RGBA layout, so an image written by one
 * can be read back by the other.
 */
#include "FontSheet.h"

#include <spng.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FontCacheApi.h"
#include "FontCacheModule.h"

namespace fontsheet {
namespace {

struct Style {
  const char* Name;
  float Height;
  const char* File;
  float Weight, Aspect, Sharpness, XSpacing;
  uint16_t Filter, Hinting;
  uint32_t FontFlags;
};

// The presets as they resolve without the system UI font.
const Style kPresets[] = {
    {"P_SmallBold", 9, "OpenSans-Regular.ttf", 0.65f, 1, 1, 0.65f, FC_FILTER_DEFAULT, FC_HINTING_DEFAULT, 0},
    {"P_Small", 9, "OpenSans-Regular.ttf", 0.1f, 1, 1, 0.3f, FC_FILTER_DEFAULT, FC_HINTING_DEFAULT, 0},
    {"P_Tiny", 7, "tahoma.ttf", 0.7f, 0.8f, 1.5f, 1.7f, FC_FILTER_DEFAULT, FC_HINTING_DEFAULT, 0},
    {"P_Tiny2", 7, "tahoma.ttf", 0.7f, 0.9f, 1.5f, 1.7f, FC_FILTER_DEFAULT, FC_HINTING_DEFAULT, 0},
    {"P_Normal", 11, "OpenSans-Regular.ttf", -0.075f, 0.96f, 1, 0, FC_FILTER_DEFAULT, FC_HINTING_DEFAULT, 0},
    {"P_NormalLight", 11, "OpenSans-Regular.ttf", -0.2f, 0.96f, 1, 0, FC_FILTER_DEFAULT, FC_HINTING_DEFAULT, 0},
    {"P_NormalBold", 11, "OpenSans-Regular.ttf", 0.5f, 0.96f, 1, 0.5f, FC_FILTER_DEFAULT, FC_HINTING_DEFAULT, 0},
    {"P_Large", 13, "OpenSans-Regular.ttf", -0.075f, 0.96f, 1, 0, FC_FILTER_DEFAULT, FC_HINTING_DEFAULT, 0},
    {"P_LargeBold", 13, "OpenSans-Regular.ttf", 0.5f, 0.96f, 1, 0.5f, FC_FILTER_DEFAULT, FC_HINTING_DEFAULT, 0},
    {"P_TitleBar", 11, "OpenSans-Regular.ttf", 0.5f, 0.96f, 1, 0.5f, FC_FILTER_DEFAULT, FC_HINTING_DEFAULT, 0},
    {"P_LargeTitleBar", 13, "OpenSans-Regular.ttf", 0.5f, 0.96f, 1, 0.5f, FC_FILTER_DEFAULT, FC_HINTING_DEFAULT, 0},
    {"P_DigitWheel", 18, "OpenSans-CondLight.ttf", 0.2f, 1, 1, 0, FC_FILTER_DEFAULT, FC_HINTING_DEFAULT, 0},
    {"P_Monospaced", 11, "lucon.ttf", 0, 1, 1, 0, FC_FILTER_DEFAULT, FC_HINTING_DEFAULT, 0},
};
// Indexed by filter number in Render, which runs up to FC_FILTER_COUNT, so it needs one name per
// filter, in numeric order. Its length also sets the rows reserved for the filter section.
const char* const kFilterNames[] = {"QFF_None", "QFF_Default", "QFF_Sharper", "QFF_Smoother", "QFF_Greyscale",
                                    "QFF_Blur", "QFF_LightShadow", "QFF_StrongShadow", "QFF_Glow", "QFF_OutGlow"};
// Indexed by hinting number under the same rule, with FC_HINTING_COUNT as the limit.
const char* const kHintingNames[] = {"QFH_None", "QFH_Default", "QFH_Light", "QFH_Internal", "QFH_LCD"};
const char* const kGlyphFonts[] = {"QVGlyphsEx.qvfont", "QVCursors.qvfont"};

// Layout at scale 1; Sheet multiplies by the scale. At scale 2 the sheet is 1440 pixels wide and
// each row 48 high.
constexpr int kWidth = 720, kRow = 24, kLabelWidth = 150;
// Laid out as 0xAARRGGBB, the order Finish takes apart: red 0x26, green 0x29, blue 0x2E.
constexpr uint32_t kBackground = 0xFF26292Eu;

// The first folder holding the file wins, so folder order is priority. Names are joined without
// adding a separator.
std::string Find(const std::vector<std::string>& folders, const char* file) {
  for (const std::string& f : folders)
    if (std::filesystem::exists(f + file)) return f + file;
  return folders.empty() ? std::string(file) : folders.front() + file;  // falls back inside the engine
}

class Sheet {
 public:
  // px_ is sized from w_ and h_, which works because they are declared before it. The cast makes
  // the product size_t rather than int.
  Sheet(int scale, int rows) : scale_(scale), w_(kWidth * scale), h_(rows * kRow * scale), px_(size_t(w_) * h_, kBackground) {}
  // Takes x in unscaled units and a row number; the box runs to the right edge and is one row
  // high. At scale 2, x 150 on row 3 gives Left 300, Top 144 and Bottom 192.
  void Text(FcFont* font, const std::u16string& text, int x, int row, uint32_t colour) {
    FcTextCommand c{};
    c.Pixels = reinterpret_cast<uint8_t*>(px_.data());
    // In bytes: four per pixel.
    c.Stride = w_ * 4;
    c.ClipWidth = c.BitmapWidth = w_;
    c.ClipHeight = c.BitmapHeight = h_;
    c.Left = x * scale_;
    c.Top = row * kRow * scale_;
    c.Right = w_;
    c.Bottom = (row + 1) * kRow * scale_;
    c.Text = reinterpret_cast<const uint16_t*>(text.c_str());
    c.Color = colour;
    c.Alpha = 256;
    c.Flags = FC_TF_VCENTER | FC_TF_PIXEL_SNAP;
    c.XSpacing = spacing_;
    c.YSpacing = 1;
    c.MaxXSpacing = 8;
    font->Ops->Execute(font, &c);
  }
  // Stays in force for every later Text call, labels included, until it is set again.
  void SetSpacing(double s) { spacing_ = s * scale_; }
  // Shifts rather than a memory copy give R, G, B, A order on any byte order: 0xFF26292E becomes
  // 26 29 2E FF. The pixel's own top byte is ignored.
  Image Finish() const {
    Image img;
    img.Width = w_;
    img.Height = h_;
    img.Rgba.resize(px_.size() * 4);
    for (size_t i = 0; i < px_.size(); ++i) {  // opaque: premultiplied equals straight
      img.Rgba[4 * i + 0] = uint8_t(px_[i] >> 16);
      img.Rgba[4 * i + 1] = uint8_t(px_[i] >> 8);
      img.Rgba[4 * i + 2] = uint8_t(px_[i]);
      img.Rgba[4 * i + 3] = 255;
    }
    return img;
  }

 private:
  int scale_, w_, h_;
  std::vector<uint32_t> px_;
  double spacing_ = 0;
};

// Widens byte by byte without decoding UTF-8, so it suits ASCII text only, such as the style names
// and glyph font names passed here.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Only the height grows with the scale: 9 at scale 2 asks for 18. The caller gives the font back
// through Ops->Free.
FcFont* Make(const std::string& path, float height, int scale, float weight = 0, float aspect = 1,
             float sharpness = 1, uint16_t filter = FC_FILTER_DEFAULT, uint16_t hinting = FC_HINTING_DEFAULT,
             uint32_t flags = 0) {
  FcFontDesc d{};
  d.Height = height * scale;
  d.Aspect = aspect;
  d.Weight = weight;
  d.Sharpness = sharpness;
  d.Filter = filter;
  d.Hinting = hinting;
  d.FontFlags = flags;
  return fontcache::AcquireFont(path.c_str(), &d);
}

}  // namespace

// Open Sans and Liberation come before the artwork folder, so they win when a file exists in both.
// The separator Find relies on is added here.
std::vector<std::string> DefaultFontFolders(const std::string& artworkFonts) {
  std::vector<std::string> f = {"/usr/share/fonts/truetype/open-sans/", "/usr/share/fonts/truetype/liberation2/"};
  if (!artworkFonts.empty()) f.push_back(artworkFonts + "/");
  return f;
}

Image Render(int scale, const std::vector<std::string>& folders) {
  std::vector<std::string> glyphFonts;
  for (const char* g : kGlyphFonts)
    for (const std::string& f : folders)
      if (std::filesystem::exists(f + g)) {
        // Stopping at the first match lists each glyph font once; one found nowhere gets no rows.
        glyphFonts.push_back(f + g);
        break;
      }
  // Must match the row++ steps below. With both glyph fonts it is 1+13+1+10+1+5+6+1 = 38 rows, 912
  // pixels at scale 1. The final 1 is for the extra symbols and stays blank without
  // QVGlyphsEx.qvfont.
  const int rows = 1 + int(std::size(kPresets)) + 1 + int(std::size(kFilterNames)) + 1 +
                   int(std::size(kHintingNames)) + 3 * int(glyphFonts.size()) + 1;
  Sheet sheet(scale, rows);
  FcFont* label = Make(Find(folders, "LiberationSans-Regular.ttf"), 11, scale);
  // Escapes keep the umlauts independent of the source file's encoding.
  const std::u16string sample = u"The quick brown fox jumps 0123456789 \u00C4\u00D6\u00DC\u00DF -6.0 dB";
  int row = 0;
  sheet.Text(label, u"Presets", 4, row++, 0xFFD070);
  for (const Style& s : kPresets) {
    FcFont* f = Make(Find(folders, s.File), s.Height, scale, s.Weight, s.Aspect, s.Sharpness, s.Filter, s.Hinting,
                     s.FontFlags);
    sheet.Text(label, U16(s.Name), 12, row, 0xA0A8B0);
    // Set after the label is drawn and reset after the sample, so the preset's spacing touches
    // only its own sample.
    sheet.SetSpacing(s.XSpacing);
    sheet.Text(f, sample, kLabelWidth, row++, 0xFFFFFF);
    sheet.SetSpacing(0);
    f->Ops->Free(f);
  }
  const std::string openSans = Find(folders, "OpenSans-Regular.ttf");
  sheet.Text(label, u"Filters (Open Sans 14)", 4, row++, 0xFFD070);
  for (uint16_t i = 0; i < FC_FILTER_COUNT; ++i) {
    FcFont* f = Make(openSans, 14, scale, 0, 1, 1, i);
    sheet.Text(label, U16(kFilterNames[i]), 12, row, 0xA0A8B0);
    sheet.Text(f, sample, kLabelWidth, row++, 0xFFFFFF);
    f->Ops->Free(f);
  }
  sheet.Text(label, u"Hinting (Liberation Sans 11, no filter)", 4, row++, 0xFFD070);
  for (uint16_t i = 0; i < FC_HINTING_COUNT; ++i) {
    FcFont* f = Make(Find(folders, "LiberationSans-Regular.ttf"), 11, scale, 0, 1, 1, FC_FILTER_NONE, i);
    sheet.Text(label, U16(kHintingNames[i]), 12, row, 0xA0A8B0);
    sheet.Text(f, sample, kLabelWidth, row++, 0xFFFFFF);
    f->Ops->Free(f);
  }
  for (const std::string& path : glyphFonts) {
    const std::string name = std::filesystem::path(path).filename().string();
    FcFont* f = Make(path, 16, scale, 0, 1, 1, FC_FILTER_SHARPER, FC_HINTING_INTERNAL, 0x20);
    sheet.Text(label, U16(name + "  A-Z / a-z"), 4, row++, 0xFFD070);
    std::u16string upper, lower;
    for (char16_t c = u'A'; c <= u'Z'; ++c) (upper += c) += u' ';
    for (char16_t c = u'a'; c <= u'z'; ++c) (lower += c) += u' ';
    sheet.Text(f, upper, 12, row++, 0xFFFFFF);
    sheet.Text(f, lower, 12, row++, 0xFFFFFF);
    if (name == "QVGlyphsEx.qvfont") {
      // The glyphs kept at the Unicode code points that name them (documented in artwork/README.md).
      const std::u16string extras =
          u"\u2190 \u2191 \u2192 \u2193 \u25B2 \u25BA \u25BC \u25C4 \u25B4 \u25B8 \u25BE \u25C2 "
          u"\u2039 \u203A \u02C4 \u02C5 \u2261 \u2026 \u2713 \u2610 \u2611 \u2022 \u00D7 + \u25CB \u2212 - "
          u"\u25CF \u25C6";
      sheet.Text(f, extras, 12, row++, 0xFFFFFF);
    }
    f->Ops->Free(f);
  }
  label->Ops->Free(label);
  return sheet.Finish();
}

bool WritePng(const Image& image, const std::string& path) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  if (!ctx) return false;
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = uint32_t(image.Width);
  ihdr.height = uint32_t(image.Height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(ctx, &ihdr);
  // SPNG_FMT_PNG means the pixels already have the layout declared in ihdr, so Rgba must hold
  // exactly Width * Height * 4 bytes.
  int err = spng_encode_image(ctx, image.Rgba.data(), image.Rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  size_t len = 0;
  // The buffer now belongs to this function: it outlives the context and is released with
  // std::free.
  void* png = err ? nullptr : spng_get_png_buffer(ctx, &len, &err);
  spng_ctx_free(ctx);
  if (!png) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(png), std::streamsize(len));
  std::free(png);
  return bool(out);
}

// Image is left alone until the header and size are known, but a failed decode leaves it resized
// with incomplete pixels.
bool ReadPng(const std::string& path, Image& image) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  spng_ctx* ctx = spng_ctx_new(0);
  if (!ctx) return false;
  // The context reads from bytes without copying, so the vector must live until the context is
  // freed.
  spng_set_png_buffer(ctx, bytes.data(), bytes.size());
  spng_ihdr ihdr{};
  size_t size = 0;
  // RGBA8 asks for conversion, so size is four bytes per pixel whatever colour type the file uses.
  bool ok = spng_get_ihdr(ctx, &ihdr) == 0 && spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
  if (ok) {
    image.Width = int(ihdr.width);
    image.Height = int(ihdr.height);
    image.Rgba.resize(size);
    ok = spng_decode_image(ctx, image.Rgba.data(), size, SPNG_FMT_RGBA8, 0) == 0;
  }
  spng_ctx_free(ctx);
  return ok;
}

}  // namespace fontsheet
