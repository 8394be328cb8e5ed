// The render on one thread while another changes parameters, resets and takes peaks, as a host
// does. Built with ThreadSanitizer in the tsan tree, which reports any unsynchronised access.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "BalanceEffect.h"
#include "SoundProcs.h"
#include "VP_PlugClass.h"

namespace balance {
namespace {

TEST(BalanceEffectThreads, RenderRunsAlongsideParameterChangesAndResets) {
  TBalanceEffect Effect;
  TAudioRenderer Renderer;
  std::atomic<bool> Done{false};
  std::atomic<int> BlocksRendered{0};

  std::thread Audio([&] {
    std::vector<float> Block(2 * 128, 0.5f);
    while (!Done.load()) {
      Effect.Render(Block.data(), Block.data(), 128, Renderer.MaxGainStep.load(std::memory_order_relaxed));
      for (float& Sample : Block) Sample = std::isfinite(Sample) && std::fabs(Sample) < 4 ? 0.5f : NAN;
      BlocksRendered.fetch_add(1);
    }
  });

  int32_t Rates[] = {44100, 48000, 96000, 22050};
  for (int i = 0; i < 4000; ++i) {
    Effect.AccessParameter(kBalanceParam, (i * 37) % 257 - 128, pfSet);
    Effect.AccessParameter(kVolumeParam, (i * 13) % 321, pfSet | pfUpdateEditor);
    if (i % 7 == 0) Effect.RequestReset();
    if (i % 11 == 0) Renderer.SetSampleRate(Rates[i % 4]);
    // The editor's way of taking a peak.
    Effect.Peak[0].exchange(-1.0f, std::memory_order_relaxed);
    Effect.Peak[1].exchange(-1.0f, std::memory_order_relaxed);
    if (i % 64 == 0) std::this_thread::yield();
  }
  while (BlocksRendered.load() < 10) std::this_thread::yield();
  Done.store(true);
  Audio.join();

  // The ramp state stays finite whatever the interleaving.
  for (float Gain : Effect.CurrentGain) EXPECT_TRUE(std::isfinite(Gain));
}

}  // namespace
}  // namespace balance
