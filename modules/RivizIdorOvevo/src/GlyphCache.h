// The glyph cache: rasterised glyphs keyed by face, size, transform, weight, filter, hinting and
// pen phase, evicted least-recently-used once the stored pixels pass a byte budget. Entries are
// shared pointers, so a glyph fetched for a command stays valid while later lookups evict it.
// Not locked: the engine calls it under its own mutex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace fontcache {

// Everything that changes a glyph's pixels. Fractional values are quantised to 1/1024.
struct StrikeKey {
  uint32_t FaceId = 0;
  int32_t Height = 0, Aspect = 0, Weight = 0, WeightAspect = 0, Italic = 0, Sharpness = 0;
  uint16_t Filter = 0, Hinting = 0;
  bool operator==(const StrikeKey&) const = default;
};

struct GlyphKey {
  StrikeKey Strike;
  uint32_t GlyphIndex = 0;
  uint32_t Phase = 0;  // quarter-pixel horizontal pen phase, 0..3
  bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const noexcept;
};

// A glyph's coverage planes (0..255, one byte per pixel, Width x Height), placed at (Left, Top)
// relative to the pen on the baseline (Top is the row offset of the first row, y down). Effect is
// empty or has the same box: the shadow (drawn black) or glow (drawn in the text colour) under Main.
struct Glyph {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  float Advance = 0;  // pixels
  bool EffectIsShadow = false;
  std::vector<uint8_t> Main, Effect;
  size_t Bytes() const { return Main.size() + Effect.size() + sizeof(Glyph); }
};

class GlyphCache {
 public:
  explicit GlyphCache(size_t byteBudget) : budget_(byteBudget) {}
  std::shared_ptr<const Glyph> Find(const GlyphKey& key);
  void Insert(const GlyphKey& key, std::shared_ptr<const Glyph> glyph);
  void Clear();
  void DropFace(uint32_t faceId);
  size_t Count() const { return map_.size(); }
  size_t BytesUsed() const { return bytes_; }
  uint32_t Hits() const { return hits_; }
  uint32_t Misses() const { return misses_; }

 private:
  using Entry = std::pair<GlyphKey, std::shared_ptr<const Glyph>>;
  void EvictToBudget();
  size_t budget_, bytes_ = 0;
  uint32_t hits_ = 0, misses_ = 0;
  std::list<Entry> order_;  // most recent first
  std::unordered_map<GlyphKey, std::list<Entry>::iterator, GlyphKeyHash> map_;
};

}  // namespace fontcache
