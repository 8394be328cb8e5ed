// FreeType faces shared by every font object: one FT_Library, a cache of opened face files by path
// (reference-counted), and the rasteriser that turns one glyph of a strike into filtered coverage
// planes for the glyph cache. Everything here runs under EngineLock().
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "FontCacheApi.h"
#include "GlyphCache.h"

namespace fontcache {

std::mutex& EngineLock();
GlyphCache& SharedGlyphCache();

struct FaceMetricsUnits {  // in font units
  int UnitsPerEm = 1000, Ascender = 800, Descender = 200, LineGap = 0, XHeight = 500, CapHeight = 700,
      MaxAdvance = 1000;
};

class Face {
 public:
  ~Face();
  uint32_t Id() const { return id_; }
  const std::string& Path() const { return path_; }
  const FaceMetricsUnits& Units() const { return units_; }
  // Glyph index of a code point; 0 when the face lacks it (symbol fonts also try 0xF000 + code).
  uint32_t GlyphIndex(char32_t code, bool symbolFont);
  // Renders one glyph of the strike; null when FreeType fails.
  std::shared_ptr<Glyph> Render(const StrikeKey& strike, const FcFontDesc& desc, uint32_t glyphIndex,
                                uint32_t phase);
  float UnhintedAdvance(uint32_t glyphIndex, float height, float aspect);

  // Opens (or shares) the face of a file; null when the file is missing or not a font.
  static std::shared_ptr<Face> Open(const std::string& path);
  static uint32_t OpenCount();
  static void CloseUnused();

 private:
  Face() = default;
  void ReadUnits();
  bool SetSize(float height);
  uint32_t id_ = 0;
  std::string path_;
  std::vector<unsigned char> data_;
  void* face_ = nullptr;  // FT_Face
  float sizeSet_ = -1;
  FaceMetricsUnits units_;
};

}  // namespace fontcache
