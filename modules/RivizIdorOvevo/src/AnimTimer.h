// The shared animation timer: one dispatch core for every platform. Registrations are
// (callback, target) pairs called once per elapsed interval on the interface thread; TicksDue tells
// a callback how many intervals passed since its previous call. The list may change while it is
// dispatched: additions wait for the next tick, removals are marked and compacted afterwards.
// A platform driver (message-only window and timer queue on Windows, none natively) calls
// Dispatch; Pump does the same on demand, which is how native tests drive it. The driver runs
// only while there are registrations: the clock stops with the last one and starts again with the
// next, on the interface thread, so no release has to wait for a clock that is still running.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "FontCacheApi.h"

namespace fontcache {

class AnimTimerCore {
 public:
  using Clock = std::function<int64_t()>;  // milliseconds, monotonic
  explicit AnimTimerCore(Clock clock = nullptr, int intervalMs = 20);

  int Register(FcAnimProc proc, void* target);  // 0 failed, 1 added, 2 already present
  bool Unregister(FcAnimProc proc, void* target);
  bool UnregisterAll(void* target);
  int Count() const;
  int TicksDue();
  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);
  // Calls every live registration once when at least one interval elapsed since the last
  // dispatch; returns the number of callbacks made. A nested call (from inside a callback) does nothing.
  int Dispatch();
  bool Dispatching() const { return dispatching_; }

 private:
  struct Registration {
    FcAnimProc Proc;
    void* Target;
    int64_t LastTick;
    bool Removed;
  };
  int64_t CurrentTick() const;
  void Compact();
  Clock clock_;
  int interval_;
  int64_t origin_ = 0;
  int64_t lastDispatchTick_ = 0;
  int64_t outsideTick_ = 0;
  int64_t epoch_ = 0;  // counts interval changes: ticks of an older epoch are never written back
  std::vector<Registration> regs_;
  bool dispatching_ = false;
  bool removedWhileDispatching_ = false;
  size_t current_ = SIZE_MAX;
};

// Drives a core from the platform's clock; the native build has none.
class AnimTimerDriver {
 public:
  virtual ~AnimTimerDriver() = default;
  virtual void IntervalChanged(int milliseconds) = 0;
};
// `tick` is called on the thread that created the driver, once per interval of the clock.
std::unique_ptr<AnimTimerDriver> CreateAnimTimerDriver(std::function<void()> tick, int intervalMs);

// The process-wide timer object handed out by the export: reference-counted, bound to the thread
// that created it; operations from other threads are refused.
class SharedAnimTimer {
 public:
  static SharedAnimTimer* Acquire();
  // The last reference frees the timer; from inside a callback, once the outermost dispatch has
  // returned. Refused from any thread but the owner's.
  void Release();
  int Register(FcAnimProc proc, void* target);
  bool Unregister(FcAnimProc proc, void* target);
  bool UnregisterAll(void* target);
  AnimTimerCore& Core() { return core_; }
  bool OnOwnerThread() const { return std::this_thread::get_id() == owner_; }
  int Pump();
  void Tick() { Pump(); }
  void SetInterval(int milliseconds);
  FcAnimTimer* Object() { return &object_; }
  static SharedAnimTimer* FromObject(FcAnimTimer* object);

 private:
  SharedAnimTimer();
  // Starts the platform clock while registrations exist and stops it when none is left.
  void UpdateClock();
  FcAnimTimer object_;  // first member: the binary object the caller holds
  AnimTimerCore core_;
  std::unique_ptr<AnimTimerDriver> driver_;
  std::thread::id owner_;
  int refs_ = 0;
  bool releasePending_ = false;
};

}  // namespace fontcache
