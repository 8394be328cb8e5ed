// Ratio benchmarks: time a candidate and its bound in the same run, take the minimum of many
// repetitions of each (the least disturbed run), and print "<name> <ratio>x (target <= <value>)".
// Absolute times are not stable on shared machines; ratios measured side by side are.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace vpbench {

// Minimum wall time in seconds of one call of fn over `repeats` repetitions.
template <class Fn>
double MinSeconds(Fn&& fn, int repeats = 200) {
  double best = 1e30;
  for (int i = 0; i < repeats; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    benchmark::ClobberMemory();
    auto t1 = std::chrono::steady_clock::now();
    double s = std::chrono::duration<double>(t1 - t0).count();
    if (s < best) best = s;
  }
  return best;
}

// How SteadyPair samples: each sample repeats a body until it lasts at least SampleSeconds (far
// above the clock's resolution and its own cost), after each body ran untimed for WarmUpSeconds
// (caches, page faults, the processor's clock and power state).
struct TSteadyOptions {
  int Rounds = 25;
  double SampleSeconds = 200e-6;
  double WarmUpSeconds = 5e-3;
};

// Per-call seconds of a candidate and its bound, each the minimum over the rounds.
struct TPairSeconds {
  double Candidate = 0;
  double Bound = 0;
  double Ratio() const { return Candidate / Bound; }       // candidate time over bound time
  double SpeedUp() const { return Bound / Candidate; }     // bound time over candidate time
};

// Calls of fn that make one sample of at least Seconds (one call at the least).
template <class Fn>
int CallsPerSample(Fn& fn, double Seconds) {
  int calls = 1;
  for (;;) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
      fn();
      benchmark::ClobberMemory();
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s >= Seconds || calls >= (1 << 24)) return calls;
    calls = s <= 0 ? calls * 16 : std::max(calls + 1, int(calls * (Seconds * 1.2 / s)));
  }
}

// Seconds per call over one sample of `calls` calls.
template <class Fn>
double SampleSeconds(Fn& fn, int calls) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) {
    fn();
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / calls;
}

// Times a candidate and its bound alternately, sample by sample, so that a disturbance or a
// change of clock speed falls on both; both bodies should work on the same buffers. Warm-up
// first (caches, page faults, the processor's clock), then the minimum of each over the rounds.
template <class Candidate, class Bound>
TPairSeconds SteadyPair(Candidate&& candidate, Bound&& bound, TSteadyOptions options = {}) {
  CallsPerSample(candidate, options.WarmUpSeconds);
  CallsPerSample(bound, options.WarmUpSeconds);
  const int candidateCalls = CallsPerSample(candidate, options.SampleSeconds);
  const int boundCalls = CallsPerSample(bound, options.SampleSeconds);
  TPairSeconds best{1e30, 1e30};
  for (int round = 0; round < options.Rounds; ++round) {
    best.Candidate = std::min(best.Candidate, SampleSeconds(candidate, candidateCalls));
    best.Bound = std::min(best.Bound, SampleSeconds(bound, boundCalls));
  }
  return best;
}

enum class Goal { AtMost, AtLeast };

// Prints the ratio line; returns whether the target is met (informational only: benchmarks never fail).
bool Report(const std::string& name, double ratio, Goal goal, double target);

}  // namespace vpbench
