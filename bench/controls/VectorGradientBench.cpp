// The editor's background gradient (a 454 x 296 panel) shaded in bands on the shared worker pool,
// against the same gradient in one band on the painting thread (target: at most 0.5x its time).
#include <cstdio>
#include <memory>

#include "BenchRatio.h"
#include "DIBmp.h"
#include "FontCacheModule.h"
#include "VectorGradientPaint.h"

int main() {
  constexpr int32_t W = 454, H = 296;
  TDIB Panel(W, H, 32, true);
  Panel.FillRect(vcl::Rect(0, 0, W, H), 0xFF808080, 256);
  TVectorGradientLook Look;
  Look.Lightness = 0.6f;
  Look.Color = 0xA0A0A0;
  TGradientBandJob Pool(fontcache::AcquireThreadBank(1));
  // The pixels grow darker with every pass; the work per pixel does not depend on them.
  auto Banded = [&] { PaintVectorGradient(&Panel, Look, W, H, &Pool); };
  auto OneBand = [&] { PaintVectorGradient(&Panel, Look, W, H, nullptr); };
  const double One = vpbench::MinSeconds(OneBand, 200), Many = vpbench::MinSeconds(Banded, 200);
  std::printf("VectorGradient/panel_454x296 workers=%d one band %.3f ms\n", Pool.Workers(), One * 1e3);
  vpbench::Report("VectorGradient/panel_454x296_pool_vs_one_band", Many / One, vpbench::Goal::AtMost, 0.5);
  return 0;
}
