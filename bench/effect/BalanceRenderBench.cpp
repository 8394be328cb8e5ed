// The effect's render per frame against memcpy of the same bytes, measured in the same run:
// 512-frame blocks resident in cache, and a 64 MiB stream processed in 512-frame blocks.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "BalanceEffect.h"
#include "BenchRatio.h"
#include "SoundProcs.h"
#include "VP_PlugClass.h"

namespace {

using balance::TBalanceEffect;

constexpr int32_t kBlockFrames = 512;
constexpr size_t kBlockFloats = 2 * kBlockFrames;
constexpr size_t kStreamFloats = (64u << 20) / sizeof(float);
constexpr int kCacheBlocksPerRun = 256;
constexpr float kMaxGainStep = 0.01f;
constexpr int kWarmUpRepeats = 3;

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

double CacheRatio(TScene Scene) {
  TBalanceEffect Effect;
  Prepare(Effect, Scene);
  TBuffers Buffers(kBlockFloats);
  float* Out = Scene == TScene::UnityInPlace ? Buffers.Source : Buffers.Dest;
  const float Step = StepFor(Scene);
  return MinRatio(
      [&] {
        for (int b = 0; b < kCacheBlocksPerRun; ++b) Effect.Render(Buffers.Source, Out, kBlockFrames, Step);
      },
      [&] {
        for (int b = 0; b < kCacheBlocksPerRun; ++b) {
          std::memcpy(Buffers.Dest, Buffers.Source, kBlockFloats * sizeof(float));
          benchmark::DoNotOptimize(Buffers.Dest);
        }
      },
      400);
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
      15);
}

}  // namespace

int main() {
  InitSoundProcs();
  using vpbench::Goal;
  vpbench::Report("effect_render_cross_terms_cache", CacheRatio(TScene::CrossTerms), Goal::AtMost, 1.5);
  vpbench::Report("effect_render_cross_terms_stream", StreamRatio(TScene::CrossTerms), Goal::AtMost, 1.2);
  vpbench::Report("effect_render_diagonal_cache", CacheRatio(TScene::Diagonal), Goal::AtMost, 1.5);
  vpbench::Report("effect_render_diagonal_stream", StreamRatio(TScene::Diagonal), Goal::AtMost, 1.2);
  vpbench::Report("effect_render_unity_in_place_cache", CacheRatio(TScene::UnityInPlace), Goal::AtMost, 0.6);
  vpbench::Report("effect_render_ramping_cache", CacheRatio(TScene::Ramping), Goal::AtMost, 2.0);
  vpbench::Report("effect_render_ramping_stream", StreamRatio(TScene::Ramping), Goal::AtMost, 2.0);
  return 0;
}
