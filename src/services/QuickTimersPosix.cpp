// Off Windows: the clock is the steady clock and there is no desktop composition; there are no
// system timers or tick window (SystemTimerPlatform answers null, so Start fails and Enabled stays
// false), and tests install their own platform.
#include <chrono>

#include "QuickTimers.h"

namespace {

class TSteadyFrameTiming final : public TFrameTiming {
 public:
  int64_t CounterFrequency() override { return 1000000000; }
  int64_t CounterNow() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  bool CompositionTiming(TCompositionTiming&) override { return false; }
  int32_t DisplayFrequency() override { return 0; }
};

}  // namespace

TFrameTiming* SystemFrameTiming() {
  static TSteadyFrameTiming Timing;
  return &Timing;
}

TTimerPlatform* SystemTimerPlatform() { return nullptr; }
