#include "HostBench.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "NumberText.h"
#include "PlugHost.h"

namespace vphost {
namespace {

constexpr int32_t kBlockFrames = 512;
constexpr int32_t kSmallBlockFrames = 64;
constexpr size_t kStreamBytes = size_t(64) << 20;
constexpr size_t kStreamFrames = kStreamBytes / 8;
constexpr int kCacheFramesPerRun = 4096 * kBlockFrames;  // 16 MiB through one block that stays in cache
constexpr int kOverheadCallsPerRun = 65536;
constexpr int kWarmUpRounds = 3;
constexpr int kCacheRounds = 31;
constexpr int kStreamRounds = 7;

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
  std::printf("%s %sx (target <= %s)\n", name.c_str(), FormatFixed(ratio, 3).c_str(), FormatFixed(target, 2).c_str());
  std::fflush(stdout);
}

struct Setting {
  const char* Name;
  int32_t Balance;
  int32_t Volume;
  bool InPlace;
  bool Ramping;  // every block ramps: the gain rate limit is tiny and the target swings
};

// The plug-in's raw slots, called as a host calls them. PlugInstance's own calls build a trace
// line for every call, which would time the host's string work instead of the render.
struct RawPlug {
  void* Object;
  const TVelvoPlugTable* Table;
  void Render(const float* source, float* dest, int32_t frames) const {
    Table->RenderEffect(Object, source, dest, frames);
  }
  void SetParameter(int32_t index, int32_t value) const { Table->AccessParameter(Object, index, value, pfSet); }
  void Message(int32_t id, intptr_t value) const { Table->HandleMessage(Object, id, 0, value); }
};

// A sample rate this high makes the gain limit 441 / rate so small that a swing of the volume
// between its ends takes far longer than a whole measurement, so every block ramps.
constexpr int32_t kRampingRate = 2000000000;
constexpr int kBlocksPerSwing = 256;

// Source and destination in one page-aligned allocation, the destination 1 KiB past a page
// boundary of the source: buffers at the same offset within a page stall loads behind stores to
// the aliasing address, which would slow memcpy and render alike and hide their difference.
struct Buffers {
  explicit Buffers(size_t bytes) {
    span = (bytes + 4095) / 4096 * 4096 + 1024;
    block = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * span, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    source = reinterpret_cast<float*>(block);
    dest = reinterpret_cast<float*>(block + span);
  }
  ~Buffers() {
    if (block) VirtualFree(block, 0, MEM_RELEASE);
  }
  Buffers(const Buffers&) = delete;
  Buffers& operator=(const Buffers&) = delete;
  bool Valid() const { return block != nullptr; }
  size_t span = 0;
  uint8_t* block = nullptr;
  float* source = nullptr;
  float* dest = nullptr;
};

// The render and its memcpy bound timed alternately, one repetition of each in turn, keeping the
// minimum of each: both see the same machine state on a shared machine. Untimed rounds of each
// first, so that neither pays for first touches of pages and code or a clock still speeding up.
template <class Candidate, class Bound>
double MinRatio(Candidate&& render, Bound&& copy, int repeats) {
  for (int i = 0; i < kWarmUpRounds; ++i) {
    render();
    copy();
  }
  double bestRender = 1e30, bestCopy = 1e30;
  for (int i = 0; i < repeats; ++i) {
    bestRender = std::min(bestRender, MinSeconds(render, 1));
    bestCopy = std::min(bestCopy, MinSeconds(copy, 1));
  }
  return bestRender / bestCopy;
}

}  // namespace

void RunBench(PlugInstance& plug, int32_t paramCount) {
  if (paramCount < 2) {
    std::printf("bench: the plug-in has fewer than two parameters; nothing to measure\n");
    return;
  }
  const RawPlug raw{plug.Object(), plug.Table()};
  Buffers buffers(kStreamBytes);
  if (!buffers.Valid()) {
    std::printf("bench: cannot allocate the 64 MiB buffers\n");
    return;
  }
  float* const source = buffers.source;
  float* const dest = buffers.dest;
  for (size_t i = 0; i < kStreamFrames * 2; ++i) source[i] = float(std::sin(double(i) * 0.001)) * 0.5f;

  const Setting settings[] = {
      {"cross_term", -64, 256, false, false},
      {"diagonal", 0, 200, false, false},
      {"unity_in_place", 0, 256, true, false},
      {"ramping", 0, 320, false, true},
  };
  for (const Setting& s : settings) {
    raw.Message(pmSampleRate, s.Ramping ? kRampingRate : 44100);
    raw.SetParameter(0, s.Balance);
    raw.SetParameter(1, s.Volume);
    raw.Message(pmReset, 0);
    int32_t swing = 0;
    int blocks = 0;
    auto renderBlock = [&](const float* src, float* dst, int32_t frames) {
      if (s.Ramping && ++blocks == kBlocksPerSwing) {
        blocks = 0;
        raw.SetParameter(1, (swing ^= 1) ? 0 : 320);
      }
      raw.Render(src, s.InPlace ? const_cast<float*>(src) : dst, frames);
    };
    if (s.Ramping) raw.SetParameter(1, 0);  // away from the reset point, so the first block ramps
    // In cache: one block rendered again and again (in place: the destination block over itself),
    // against memcpy of the same block between the same buffers.
    float* const cacheSrc = s.InPlace ? dest : source;
    if (s.InPlace) std::memcpy(dest, source, kBlockFrames * 8);
    auto cacheRatio = [&](int32_t frames) {
      const int runBlocks = kCacheFramesPerRun / frames;
      return MinRatio(
          [&] { for (int b = 0; b < runBlocks; ++b) renderBlock(cacheSrc, dest, frames); },
          [&] {
            for (int b = 0; b < runBlocks; ++b) std::memcpy(dest, source, size_t(frames) * 8);
            g_sink = dest[1];
          },
          kCacheRounds);
    };
    const double cache512 = cacheRatio(kBlockFrames);
    const double cache64 = s.InPlace ? 0 : cacheRatio(kSmallBlockFrames);
    // Streaming: 64 MiB in blocks; in place renders the destination buffer over itself.
    if (s.InPlace) std::memcpy(dest, source, kStreamBytes);
    const double streamRatio = MinRatio(
        [&] {
          for (size_t f = 0; f + kBlockFrames <= kStreamFrames; f += kBlockFrames)
            renderBlock(s.InPlace ? dest + f * 2 : source + f * 2, dest + f * 2, kBlockFrames);
        },
        [&] {
          for (size_t f = 0; f + kBlockFrames <= kStreamFrames; f += kBlockFrames)
            std::memcpy(dest + f * 2, source + f * 2, kBlockFrames * 8);
          g_sink = dest[7];
        },
        kStreamRounds);
    // Targets: settled 1.15x at 512 frames and 1.6x at 64, ramping 1.6x and 2.5x, a settled stream
    // 1.05x; unity in place writes nothing and only measures the peaks.
    const double cacheTarget = s.Ramping ? 1.6 : s.InPlace ? 0.6 : 1.15;
    const double cache64Target = s.Ramping ? 2.5 : 1.6;
    const double streamTarget = s.Ramping ? 1.6 : s.InPlace ? 0.6 : 1.05;
    Report(std::string("poisehost_") + s.Name + "_cache", cache512, cacheTarget);
    if (!s.InPlace) Report(std::string("poisehost_") + s.Name + "_cache_64", cache64, cache64Target);
    Report(std::string("poisehost_") + s.Name + "_stream", streamRatio, streamTarget);
  }
  raw.Message(pmSampleRate, 44100);
  // The fixed cost of a call: a settled block of one frame, against memcpy of a 64-frame block.
  raw.SetParameter(0, -64);
  raw.SetParameter(1, 256);
  raw.Message(pmReset, 0);
  const double overhead = MinRatio(
      [&] { for (int b = 0; b < kOverheadCallsPerRun; ++b) raw.Render(source, dest, 1); },
      [&] {
        for (int b = 0; b < kOverheadCallsPerRun; ++b) std::memcpy(dest, source, kSmallBlockFrames * 8);
        g_sink = dest[3];
      },
      kCacheRounds);
  Report("poisehost_call_overhead_vs_memcpy_64", overhead, 0.5);
}

}  // namespace vphost
