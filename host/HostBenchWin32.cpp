#include "HostBench.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "NumberText.h"
#include "PlugHost.h"

namespace vphost {
namespace {

constexpr int32_t kBlockFrames = 512;
constexpr size_t kStreamBytes = size_t(64) << 20;
constexpr size_t kStreamFrames = kStreamBytes / 8;
constexpr int kCacheBlocksPerRun = 4096;  // 16 MiB through one block that stays in cache

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / double(frequency.QuadPart);
}

template <class Fn>
double MinSeconds(Fn&& fn, int repeats) {
  double best = 1e30;
  for (int i = 0; i < repeats; ++i) {
    double t0 = Now();
    fn();
    double t = Now() - t0;
    if (t < best) best = t;
  }
  return best;
}

// Keeps the compiler from dropping a copy whose result nobody reads.
volatile float g_sink;

void Report(const std::string& name, double ratio, double target) {
  std::printf("%s %sx (target <= %s)\n", name.c_str(), FormatFixed(ratio, 2).c_str(), FormatFixed(target, 1).c_str());
  std::fflush(stdout);
}

struct Setting {
  const char* Name;
  int32_t Balance;
  int32_t Volume;
  bool InPlace;
  bool Ramping;  // the volume swings between 0 and 320 every block, so every block ramps
};

void Apply(PlugInstance& plug, const Setting& s) {
  plug.AccessParameter(0, s.Balance, pfSet);
  plug.AccessParameter(1, s.Volume, pfSet);
  plug.HandleMessage(pmReset, 0, 0);
}

}  // namespace

void RunBench(PlugInstance& plug, int32_t paramCount) {
  if (paramCount < 2) {
    std::printf("bench: the plug-in has fewer than two parameters; nothing to measure\n");
    return;
  }
  plug.HandleMessage(pmSampleRate, 0, 44100);
  std::vector<float> source(kStreamFrames * 2), dest(kStreamFrames * 2);
  for (size_t i = 0; i < source.size(); ++i) source[i] = float(std::sin(double(i) * 0.001)) * 0.5f;

  const Setting settings[] = {
      {"cross_term", -64, 256, false, false},
      {"diagonal", 0, 200, false, false},
      {"unity_in_place", 0, 256, true, false},
      {"ramping", 0, 320, false, true},
  };
  for (const Setting& s : settings) {
    Apply(plug, s);
    int32_t swing = 0;
    auto renderBlock = [&](const float* src, float* dst) {
      if (s.Ramping) plug.AccessParameter(1, (swing ^= 1) ? 0 : 320, pfSet);
      plug.RenderEffect(src, s.InPlace ? const_cast<float*>(src) : dst, kBlockFrames);
    };
    // In cache: one block rendered again and again.
    float* cacheSrc = s.InPlace ? dest.data() : source.data();
    if (s.InPlace) std::memcpy(dest.data(), source.data(), kBlockFrames * 8);
    double cacheRender = MinSeconds([&] { for (int b = 0; b < kCacheBlocksPerRun; ++b) renderBlock(cacheSrc, dest.data() + kBlockFrames * 2); }, 15);
    double cacheCopy = MinSeconds([&] {
      for (int b = 0; b < kCacheBlocksPerRun; ++b) std::memcpy(dest.data() + kBlockFrames * 2, source.data(), kBlockFrames * 8);
      g_sink = dest[kBlockFrames * 2];
    }, 15);
    // Streaming: 64 MiB in blocks; in place renders the destination buffer over itself.
    if (s.InPlace) std::memcpy(dest.data(), source.data(), kStreamBytes);
    double streamRender = MinSeconds([&] {
      for (size_t f = 0; f + kBlockFrames <= kStreamFrames; f += kBlockFrames)
        renderBlock(s.InPlace ? dest.data() + f * 2 : source.data() + f * 2, dest.data() + f * 2);
    }, 5);
    double streamCopy = MinSeconds([&] {
      for (size_t f = 0; f + kBlockFrames <= kStreamFrames; f += kBlockFrames)
        std::memcpy(dest.data() + f * 2, source.data() + f * 2, kBlockFrames * 8);
      g_sink = dest[7];
    }, 5);
    const double cacheTarget = s.Ramping ? 2.0 : s.InPlace ? 0.6 : 1.5;
    const double streamTarget = s.Ramping ? 2.0 : s.InPlace ? 0.6 : 1.2;
    Report(std::string("poisehost_") + s.Name + "_cache", cacheRender / cacheCopy, cacheTarget);
    Report(std::string("poisehost_") + s.Name + "_stream", streamRender / streamCopy, streamTarget);
  }
}

}  // namespace vphost
