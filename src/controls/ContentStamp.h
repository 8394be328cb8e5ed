// Content stamps (the rule is in QuickFaceCache.h): a stamp names one picture of one layer of a
// composition, and the layer being painted learns what lies beneath it and reports what it drew.
// Interface thread only; each module has its own counter, and stamps never leave it.
#pragma once

#include <cstdint>
#include <vector>

// 0: unknown. Taken from a counter that only grows; 64 bits never wrap.
using TContentStamp = uint64_t;

inline TContentStamp LastContentStamp = 0;
// A stamp never handed out before.
inline TContentStamp NewContentStamp() { return ++LastContentStamp; }

// What lies beneath a rectangle of a composition; empty: unknown.
struct TBeneathStamp {
  std::vector<TContentStamp> Layers;
  bool Known() const { return !Layers.empty(); }
  bool operator==(const TBeneathStamp& Other) const = default;
};

// The layer being painted by a composition for a control with PaintsStampedLayer: what lies
// beneath its clip, and the stamp it reports for what it drew (left 0: unknown).
struct TLayerStamp {
  TBeneathStamp Beneath;
  TContentStamp Produced = 0;
};

inline TLayerStamp* CurrentLayer = nullptr;
// The layer of the current paint call; null outside such a call.
inline TLayerStamp* CurrentLayerStamp() { return CurrentLayer; }

// Sets the current layer for one paint call.
class TLayerStampScope {
 public:
  explicit TLayerStampScope(TLayerStamp* Layer) : Saved_(CurrentLayer) { CurrentLayer = Layer; }
  ~TLayerStampScope() { CurrentLayer = Saved_; }
  TLayerStampScope(const TLayerStampScope&) = delete;
  TLayerStampScope& operator=(const TLayerStampScope&) = delete;

 private:
  TLayerStamp* Saved_;
};
