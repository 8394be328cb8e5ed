// The shading layer's picture: an elliptical spot-light that darkens or brightens whatever lies
// beneath it, multiplying every byte (alpha included) by K / 256 with the bitmap's ordered dither.
// Large areas are shaded in horizontal bands on the font-cache module's shared worker pool; the
// bands give exactly the pixels of one piece. The gradient control (TVectorGradient) owns a
// TGradientBandJob from creation to destruction and calls PaintVectorGradient from its paint.
//
// Numbers: offsets in pixels, Radius and Aspect relative to the control, Lightness 0..1 (above 1
// brightens); Color is $AARRGGBB and only its top byte counts: the base level A of K = A + 256 x
// Lightness x (1 - D). The painting thread waits for every band.
#pragma once

#include <cstdint>
#include <vector>

#include "Classes.h"
#include "ContentStamp.h"
#include "FontCacheApi.h"

class TDIB;

enum TVectorGradientStyle : uint8_t { VG_SpotLight };

struct TVectorGradientLook {
  TVectorGradientStyle Style = VG_SpotLight;  // any other value draws nothing
  float XOffset = 0, YOffset = 0;             // shift of the light's centre from the top edge's middle
  float Radius = 1.0f;
  float Aspect = 1.0f;
  float Lightness = 0.7f;
  float Tension = 1.0f / 3;  // stored only
  uint32_t Color = 0xA0A0A0A0;
};

// The top row is shaded this much brighter: an edge line under the light.
inline constexpr float GradientTopRowBoost = 1.175f;
// Areas smaller than this in either direction are shaded in one piece.
inline constexpr int32_t GradientMinBandedSize = 200;

// A job on a worker pool, held by one gradient. The default pool is the font-cache module's
// shared one ("AcquireSharedThreadBank" with one worker); without the module, or when the pool
// gives no job, everything is shaded in one piece on the calling thread.
class TGradientBandJob {
 public:
  TGradientBandJob();                           // on the module's shared pool
  explicit TGradientBandJob(FcThreadBank* Bank);  // on Bank (null: none); takes one reference
  ~TGradientBandJob();
  TGradientBandJob(const TGradientBandJob&) = delete;
  TGradientBandJob& operator=(const TGradientBandJob&) = delete;

  bool Exists() const { return Job_ != nullptr; }
  int32_t Workers() const;  // the pool's worker count (0 without a job)
  // Runs Proc for bands 0..Bands-1 and returns when all are done.
  void Run(FcBandProc Proc, void* Context, int32_t Bands);

 private:
  FcThreadBank* Bank_ = nullptr;
  FcJob* Job_ = nullptr;
};

// Bands for an area of Rows rows: max(1, min(Workers, Rows)), so no band is empty and a pool that
// reports no workers shades in one piece.
int32_t GradientBandCount(int32_t Workers, int32_t Rows);

// Shades the control's area (0, 0, Width, Height in Bitmap's drawing coordinates) within Bitmap's
// clip. Nothing for another style, a Radius or Aspect of 0 or below (or not finite) or an empty
// area. The dither phase is reset to (0, 0) and the pixel mode is the shading one for the paint.
// Job may be null (one piece). Returns the number of bands shaded (0 when nothing was drawn).
int32_t PaintVectorGradient(TDIB* Bitmap, const TVectorGradientLook& Look, int32_t Width, int32_t Height,
                            TGradientBandJob* Job);

// The last paints of one gradient, kept so that a repaint over unchanged pixels costs one pass of
// plain memory work (compare what lies beneath, copy the kept shading) instead of the light's
// arithmetic; a beneath row of one colour is compared with that colour alone. A composition paints the layer once per
// visible rectangle, so one paint is kept per clip. A kept paint is reused only when the look, the
// size, the clip (in drawing coordinates, where the dither is anchored), the pixel depth and every
// pixel beneath are those it was made with; anything else shades afresh and keeps that paint. The
// kept pixels stay within twice the control's area: the least recently used paints go first.
// Painted by a composition as a stamped layer (CurrentLayerStamp), a kept paint is copied without
// reading the pixels beneath when what lies beneath has the stamp it was kept or last compared
// under, and the layer is stamped with the kept paint's own stamp.
class TGradientShadeCache {
 public:
  // Shades as PaintVectorGradient does and returns what it returned for these pixels.
  int32_t Paint(TDIB* Bitmap, const TVectorGradientLook& Look, int32_t Width, int32_t Height,
                TGradientBandJob* Job);
  // True when the last Paint copied kept pixels.
  bool LastWasCopy() const { return LastWasCopy_; }
  void Clear() { Kept_.clear(); }

 private:
  struct TKey {
    TVectorGradientLook Look;
    int32_t Width = 0, Height = 0, BytesPerPixel = 0;
    vcl::TRect Clip;
    bool operator==(const TKey& Other) const;
  };
  struct TKept {
    TKey Key;
    int32_t Bands = 0;
    uint64_t LastUse = 0;
    std::vector<uint8_t> Beneath, Shaded;  // the clip's rows before and after shading
    std::vector<int64_t> Fill;             // per row: the one pixel value of Beneath's row, or -1
    TBeneathStamp Under;                   // names pixels equal to Beneath, when known
    TContentStamp Stamp = 0;               // names Shaded
  };
  void Keep(TKept&& Paint);
  std::vector<TKept> Kept_;
  uint64_t Uses_ = 0;
  bool LastWasCopy_ = false;
};
