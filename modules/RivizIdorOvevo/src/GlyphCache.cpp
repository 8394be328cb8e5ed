/*
 * Keeps rendered glyphs in a list ordered by last use, with a hash map from key to list node for
 * lookup. Find moves a hit to the front, and Insert adds there and then evicts from the back until
 * the byte budget holds. The list, the map and bytes_ describe the same entries and must change
 * together.
 */
#include "GlyphCache.h"

namespace fontcache {

size_t GlyphKeyHash::operator()(const GlyphKey& k) const noexcept {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  const StrikeKey& s = k.Strike;
  mix(s.FaceId); mix(uint32_t(s.Height)); mix(uint32_t(s.Aspect)); mix(uint32_t(s.Weight));
  mix(uint32_t(s.WeightAspect)); mix(uint32_t(s.Italic)); mix(uint32_t(s.Sharpness));
  // Filter and hinting are 16 bits each, so they share one word without overlapping.
  mix(s.Filter | (uint32_t(s.Hinting) << 16)); mix(k.GlyphIndex); mix(k.Phase);
  return size_t(h ^ (h >> 32));
}

std::shared_ptr<const Glyph> GlyphCache::Find(const GlyphKey& key) {
  auto it = map_.find(key);
  if (it == map_.end()) {
    ++misses_;
    return nullptr;
  }
  ++hits_;
  // splice relinks the node without copying it, so the iterator in map_ stays valid.
  order_.splice(order_.begin(), order_, it->second);
  return it->second->second;
}

void GlyphCache::Insert(const GlyphKey& key, std::shared_ptr<const Glyph> glyph) {
  auto it = map_.find(key);
  if (it != map_.end()) {
    bytes_ -= it->second->second->Bytes();
    order_.erase(it->second);
    map_.erase(it);
  }
  bytes_ += glyph->Bytes();
  order_.emplace_front(key, std::move(glyph));
  map_[key] = order_.begin();
  EvictToBudget();
}

void GlyphCache::EvictToBudget() {
  // The newest entry always stays, even when it alone is over the budget.
  while (bytes_ > budget_ && order_.size() > 1) {
    Entry& last = order_.back();
    bytes_ -= last.second->Bytes();
    // The key is read from the list node, so the map entry has to go before the node does.
    map_.erase(last.first);
    order_.pop_back();
  }
}

void GlyphCache::Clear() {
  order_.clear();
  map_.clear();
  bytes_ = 0;
}

void GlyphCache::DropFace(uint32_t faceId) {
  for (auto it = order_.begin(); it != order_.end();) {
    if (it->first.Strike.FaceId == faceId) {
      bytes_ -= it->second->Bytes();
      map_.erase(it->first);
      it = order_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace fontcache
