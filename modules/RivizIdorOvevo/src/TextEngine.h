// A realised font: the clamped description, the face (the requested file or a bundled fallback),
// its metrics, and the text command: layout by the flag bits, measuring, and drawing into a
// clipped 32-bit premultiplied BGRA target. Use from one thread at a time per font; the shared
// face and glyph caches are locked inside.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "FontCacheApi.h"

namespace fontcache {

class Face;

// Values clamped to their ranges (see FcFontDesc); NaN takes the default.
FcFontDesc ClampDescription(const FcFontDesc* desc);

// Where a missing font file is replaced from: the module's Artwork/Fonts folder, then the folder of
// the requested file, each tried for LiberationSans-Regular.ttf and then OpenSans-Regular.ttf.
std::vector<std::string> FallbackCandidates(const std::string& requested, const std::string& moduleFolder);

class TextFont {
 public:
  TextFont(const std::string& path, const FcFontDesc* desc, const std::string& moduleFolder);
  ~TextFont();
  const FcFontDesc& Description() const { return desc_; }
  int Source() const { return source_; }  // 1 requested file, 2 fallback, 0 none
  const std::string& SourcePath() const { return sourcePath_; }
  const FcMetrics& Metrics() const { return metrics_; }
  bool Execute(FcTextCommand& cmd);

 private:
  struct Placed;
  struct Line;
  void ComputeMetrics();
  std::vector<Line> Layout(const std::u32string& text, const FcTextCommand& cmd);
  float Advance(uint32_t glyphIndex);
  struct CharInfo {
    uint32_t Glyph = UINT32_MAX;  // UINT32_MAX: not looked up yet
    float Advance = 0;
  };
  const CharInfo& Char(char32_t code);
  std::shared_ptr<const struct Glyph> GlyphAt(uint32_t glyphIndex, uint32_t phase);

  FcFontDesc desc_{};
  std::shared_ptr<Face> face_;
  int source_ = 0;
  std::string sourcePath_;
  FcMetrics metrics_{};
  std::vector<CharInfo> latin_;                   // codes below 0x250
  std::unordered_map<char32_t, CharInfo> others_;  // every other code met
  std::unordered_map<uint32_t, float> advances_;   // by glyph index
  uint32_t ellipsisGlyph_ = 0;
  uint32_t dotGlyph_ = 0;
};

}  // namespace fontcache
