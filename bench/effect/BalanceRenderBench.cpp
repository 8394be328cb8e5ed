// The effect's render per frame against memcpy of the same bytes, measured in the same run:
// 512- and 64-frame blocks resident in cache, a 64 MiB stream processed in 512-frame blocks, and
// the fixed cost of a call (a block of one frame) against memcpy of a 64-frame block.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "BalanceEffect.h"
#include "BenchRatio.h"
#include "SoundProcs.h"
#include "VP_PlugClass.h"

namespace {

using balance::TBalanceEffect;

constexpr int32_t kBlockFrames = 512;
constexpr int32_t kSmallBlockFrames = 64;
constexpr size_t kBlockFloats = 2 * kBlockFrames;
constexpr size_t kStreamFloats = (64u << 20) / sizeof(float);
constexpr int kCacheFramesPerRun = 256 * kBlockFrames;  // the same frames per run at every block size
constexpr float kMaxGainStep = 0.01f;
constexpr int kWarmUpRepeats = 5;
constexpr int kCacheRepeats = 400;
constexpr int kStreamRepeats = 15;
constexpr int kOverheadCallsPerRun = 4096;

enum class TScene { CrossTerms, Diagonal, UnityInPlace, Ramping };

// Brings the effect to the gains of Scene and lets the ramps settle (except for Ramping, whose
// limit is so small that every block ramps for the whole run).
void Prepare(TBalanceEffect& Effect, TScene Scene) {
  switch (Scene) {
    case TScene::CrossTerms:
      Effect.AccessParameter(balance::kBalanceParam, -64, pfSet);
      break;
    case TScene::Diagonal:
    case TScene::Ramping:
      Effect.AccessParameter(balance::kVolumeParam, 200, pfSet);
      break;
    case TScene::UnityInPlace: {
      const float Unity[4] = {1, 1, 0, 0};  // exactly 1: the law's centre gain is one ulp above
      for (int i = 0; i < 4; ++i) Effect.TargetGain[i].store(Unity[i]);
      break;
    }
  }
  if (Scene != TScene::Ramping) {
    Effect.RequestReset();
    float Frame[2] = {0, 0};
    Effect.Render(Frame, Frame, 1, kMaxGainStep);
  }
}

// The render and its memcpy bound timed alternately, one repetition of each in turn, and the
// minimum of each kept: both see the same machine state (clock, neighbours' load, cache), which
// timing one after the other for a whole series does not give on a shared machine.
// Both are warmed up first (pages touched, caches and predictors trained, the clock up to speed):
// otherwise the first scene measured pays for the process's start.
template <class Candidate, class Bound>
double MinRatio(Candidate&& Render, Bound&& Copy, int Repeats) {
  for (int i = 0; i < kWarmUpRepeats; ++i) {
    Render();
    Copy();
  }
  double BestRender = 1e30, BestCopy = 1e30;
  for (int i = 0; i < Repeats; ++i) {
    BestRender = std::min(BestRender, vpbench::MinSeconds(Render, 1));
    BestCopy = std::min(BestCopy, vpbench::MinSeconds(Copy, 1));
  }
  return BestRender / BestCopy;
}

float StepFor(TScene Scene) { return Scene == TScene::Ramping ? 1e-9f : kMaxGainStep; }

// Source and destination of Floats samples each, cache-line aligned, in one block with the
// destination 1 KiB past a page boundary of the source: buffers at the same offset within a page
// would stall every load behind the store to the aliasing address, for memcpy and render alike.
struct TBuffers {
  explicit TBuffers(size_t Floats) {
    const size_t Span = (Floats * sizeof(float) + 4095) / 4096 * 4096 + 1024;
    Block.reset(static_cast<float*>(std::aligned_alloc(4096, 2 * Span)));
    Source = Block.get();
    Dest = Block.get() + Span / sizeof(float);
    for (size_t i = 0; i < Floats; ++i) Source[i] = static_cast<float>((i * 7919) % 2001) / 1000.0f - 1.0f;
    std::memset(Dest, 0, Floats * sizeof(float));
  }
  struct TFree {
    void operator()(float* P) const { std::free(P); }
  };
  std::unique_ptr<float, TFree> Block;
  float* Source;
  float* Dest;
};

// Blocks of BlockFrames rendered again and again over the same cache-resident buffers.
double CacheRatio(TScene Scene, int32_t BlockFrames) {
  TBalanceEffect Effect;
  Prepare(Effect, Scene);
  TBuffers Buffers(2 * size_t(BlockFrames));
  float* Out = Scene == TScene::UnityInPlace ? Buffers.Source : Buffers.Dest;
  const float Step = StepFor(Scene);
  const int Blocks = kCacheFramesPerRun / BlockFrames;
  const size_t Bytes = 2 * size_t(BlockFrames) * sizeof(float);
  return MinRatio(
      [&] {
        for (int b = 0; b < Blocks; ++b) Effect.Render(Buffers.Source, Out, BlockFrames, Step);
      },
      [&] {
        for (int b = 0; b < Blocks; ++b) {
          std::memcpy(Buffers.Dest, Buffers.Source, Bytes);
          benchmark::DoNotOptimize(Buffers.Dest);
        }
      },
      kCacheRepeats);
}

// The fixed cost of one call: a settled block of one frame, against memcpy of a 64-frame block.
double CallOverheadRatio() {
  TBalanceEffect Effect;
  Prepare(Effect, TScene::CrossTerms);
  TBuffers Buffers(2 * size_t(kSmallBlockFrames));
  const size_t Bytes = 2 * size_t(kSmallBlockFrames) * sizeof(float);
  return MinRatio(
      [&] {
        for (int b = 0; b < kOverheadCallsPerRun; ++b) Effect.Render(Buffers.Source, Buffers.Dest, 1, kMaxGainStep);
      },
      [&] {
        for (int b = 0; b < kOverheadCallsPerRun; ++b) {
          std::memcpy(Buffers.Dest, Buffers.Source, Bytes);
          benchmark::DoNotOptimize(Buffers.Dest);
        }
      },
      kCacheRepeats);
}

double StreamRatio(TScene Scene) {
  TBalanceEffect Effect;
  Prepare(Effect, Scene);
  TBuffers Buffers(kStreamFloats);
  float* const Source = Buffers.Source;
  float* const Dest = Buffers.Dest;
  const float Step = StepFor(Scene);
  return MinRatio(
      [&] {
        for (size_t At = 0; At < kStreamFloats; At += kBlockFloats)
          Effect.Render(Source + At, Dest + At, kBlockFrames, Step);
      },
      [&] {
        for (size_t At = 0; At < kStreamFloats; At += kBlockFloats) {
          std::memcpy(Dest + At, Source + At, kBlockFloats * sizeof(float));
          benchmark::DoNotOptimize(Dest);
        }
      },
      kStreamRepeats);
}

}  // namespace

int main() {
  InitSoundProcs();
  using vpbench::Goal;
  // Targets: settled 1.15x at 512 frames and 1.6x at 64, ramping 1.6x and 2.5x, a stream 1.05x
  // (settled) and 1.6x (ramping); a call's fixed cost at most half a 64-frame memcpy, which is what
  // the 64-frame targets leave for it.
  const struct {
    const char* Name;
    TScene Scene;
    double Cache512, Cache64, Stream;
  } Scenes[] = {
      {"cross_terms", TScene::CrossTerms, 1.15, 1.6, 1.05},
      {"diagonal", TScene::Diagonal, 1.15, 1.6, 1.05},
      {"unity_in_place", TScene::UnityInPlace, 0.6, 0, 0},
      {"ramping", TScene::Ramping, 1.6, 2.5, 1.6},
  };
  for (const auto& S : Scenes) {
    const std::string Name = std::string("effect_render_") + S.Name;
    vpbench::Report(Name + "_cache", CacheRatio(S.Scene, kBlockFrames), Goal::AtMost, S.Cache512);
    if (S.Cache64 > 0)
      vpbench::Report(Name + "_cache_64", CacheRatio(S.Scene, kSmallBlockFrames), Goal::AtMost, S.Cache64);
    if (S.Stream > 0) vpbench::Report(Name + "_stream", StreamRatio(S.Scene), Goal::AtMost, S.Stream);
  }
  vpbench::Report("effect_render_call_overhead_vs_memcpy_64", CallOverheadRatio(), Goal::AtMost, 0.5);
  return 0;
}
