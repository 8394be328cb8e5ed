// The editor's background gradient (a 454 x 296 panel) shaded in bands on the shared worker pool,
// against the same gradient in one band on the painting thread (target: at most 0.5x its time),
// the same from rest (threads asleep), and the processor time the pool's threads take at rest.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>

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
  // Both shade the same panel bitmap; its pixels grow darker with every pass, but the work per
  // pixel does not depend on them.
  auto Banded = [&] { PaintVectorGradient(&Panel, Look, W, H, &Pool); };
  auto OneBand = [&] { PaintVectorGradient(&Panel, Look, W, H, nullptr); };
  // One pass is a fraction of a millisecond, so the pool's hand-over to its workers weighs in and
  // a worker the shared machine schedules late spoils a whole pass. Both sides are therefore timed
  // pass by pass, alternately, after a warm-up that wakes the workers and the processor's clock,
  // and each keeps its fastest pass: one undisturbed pass of each is enough.
  vpbench::CallsPerSample(Banded, 50e-3);
  vpbench::CallsPerSample(OneBand, 50e-3);
  vpbench::TPairSeconds Best{1e30, 1e30};
  for (int Round = 0; Round < 2000; ++Round) {
    Best.Candidate = std::min(Best.Candidate, vpbench::MinSeconds(Banded, 1));
    Best.Bound = std::min(Best.Bound, vpbench::MinSeconds(OneBand, 1));
  }
  std::printf("VectorGradient/panel_454x296 workers=%d one band %.3f ms, pool %.3f ms\n", Pool.Workers(),
              Best.Bound * 1e3, Best.Candidate * 1e3);
  vpbench::Report("VectorGradient/panel_454x296_pool_vs_one_band", Best.Ratio(), vpbench::Goal::AtMost, 0.5);
  // The same from rest: every banded pass after a pause longer than the threads' spin, so each
  // one wakes sleeping threads, as a paint after a still while does. Shown, not a target: the
  // system's wake-up latency bounds it.
  double Rested = 1e30;
  for (int Round = 0; Round < 300; ++Round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Rested = std::min(Rested, vpbench::MinSeconds(Banded, 1));
  }
  std::printf("VectorGradient/panel_454x296 pool from rest (threads asleep) %.3f ms, %.3fx of one band\n",
              Rested * 1e3, Rested / Best.Bound);
  // The threads spin only briefly after a job: once that is over, the process (its threads
  // included) must use next to no processor time while the pool waits for work.
  PaintVectorGradient(&Panel, Look, W, H, &Pool);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::clock_t Before = std::clock();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::printf("VectorGradient/idle_pool threads=%d processor time at rest %.2f ms in 1 s\n", Pool.Workers() - 1,
              double(std::clock() - Before) * 1e3 / CLOCKS_PER_SEC);
  return 0;
}
