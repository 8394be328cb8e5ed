// Ratio benchmarks: time a candidate and its bound in the same run, take the minimum of many
// repetitions of each (the least disturbed run), and print "<name> <ratio>x (target <= <value>)".
// Absolute times are not stable on shared machines; ratios measured side by side are.
#pragma once
#include <benchmark/benchmark.h>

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

enum class Goal { AtMost, AtLeast };

// Prints the ratio line; returns whether the target is met (informational only: benchmarks never fail).
bool Report(const std::string& name, double ratio, Goal goal, double target);

}  // namespace vpbench
