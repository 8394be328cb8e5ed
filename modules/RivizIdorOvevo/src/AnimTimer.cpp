#include "AnimTimer.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace fontcache {
namespace {

int64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::mutex& SharedTimerLock() {
  static std::mutex m;
  return m;
}
SharedAnimTimer* g_shared = nullptr;

}  // namespace

AnimTimerCore::AnimTimerCore(Clock clock, int intervalMs)
    : clock_(clock ? std::move(clock) : Clock(SteadyMilliseconds)), interval_(std::clamp(intervalMs, 1, 10000)) {
  origin_ = clock_();
}

int64_t AnimTimerCore::CurrentTick() const { return (clock_() - origin_) / interval_; }

int AnimTimerCore::Register(FcAnimProc proc, void* target) {
  if (!proc) return 0;
  for (Registration& r : regs_)
    if (r.Proc == proc && r.Target == target) {
      if (!r.Removed) return 2;
      // Unregistered earlier in this dispatch: brought back, and skipped for the rest of it.
      r.Removed = false;
      r.LastTick = CurrentTick();
      return 1;
    }
  regs_.push_back({proc, target, CurrentTick(), false});
  return 1;
}

bool AnimTimerCore::Unregister(FcAnimProc proc, void* target) {
  for (size_t i = 0; i < regs_.size(); ++i) {
    Registration& r = regs_[i];
    if (r.Proc == proc && r.Target == target && !r.Removed) {
      r.Removed = true;
      if (dispatching_) removedWhileDispatching_ = true;
      else Compact();
      return true;
    }
  }
  return false;
}

bool AnimTimerCore::UnregisterAll(void* target) {
  bool any = false;
  for (Registration& r : regs_)
    if (r.Target == target && !r.Removed) r.Removed = any = true;
  if (any) {
    if (dispatching_) removedWhileDispatching_ = true;
    else Compact();
  }
  return any;
}

int AnimTimerCore::Count() const {
  return int(std::count_if(regs_.begin(), regs_.end(), [](const Registration& r) { return !r.Removed; }));
}

int AnimTimerCore::TicksDue() {
  const int64_t now = CurrentTick();
  int64_t& last = (dispatching_ && current_ < regs_.size()) ? regs_[current_].LastTick : outsideTick_;
  const int64_t due = std::max<int64_t>(0, now - last);
  last = now;
  return int(std::min<int64_t>(due, 1 << 30));
}

void AnimTimerCore::SetInterval(int milliseconds) {
  interval_ = std::clamp(milliseconds, 1, 10000);
  // The tick count restarts on the new interval, so nobody sees a jump.
  origin_ = clock_();
  lastDispatchTick_ = outsideTick_ = 0;
  for (Registration& r : regs_) r.LastTick = 0;
  ++epoch_;
}

int AnimTimerCore::Dispatch() {
  if (dispatching_) return 0;
  int64_t tick = CurrentTick();
  if (tick <= lastDispatchTick_) return 0;
  int64_t epoch = epoch_;
  lastDispatchTick_ = tick;
  dispatching_ = true;
  int calls = 0;
  // Index-based: registrations appended by callbacks land beyond `count` and wait for the next
  // tick; the vector may reallocate, so nothing holds a reference across a callback.
  const size_t count = regs_.size();
  for (size_t i = 0; i < count && i < regs_.size(); ++i) {
    if (regs_[i].Removed || regs_[i].LastTick >= tick) continue;
    current_ = i;
    FcAnimProc proc = regs_[i].Proc;
    void* target = regs_[i].Target;
    try {
      proc(target);
    } catch (...) {
      // A failing animation must not stop the others.
    }
    ++calls;
    if (epoch != epoch_) {
      // The callback changed the interval: the tick count restarted, so the rest of this dispatch
      // goes by the new count (those not yet due wait for its first tick).
      epoch = epoch_;
      tick = CurrentTick();
      lastDispatchTick_ = tick;
    }
    if (i < regs_.size() && regs_[i].LastTick < tick) regs_[i].LastTick = tick;
  }
  current_ = SIZE_MAX;
  dispatching_ = false;
  if (removedWhileDispatching_) {
    removedWhileDispatching_ = false;
    Compact();
  }
  return calls;
}

void AnimTimerCore::Compact() {
  regs_.erase(std::remove_if(regs_.begin(), regs_.end(), [](const Registration& r) { return r.Removed; }),
              regs_.end());
}

SharedAnimTimer::SharedAnimTimer() : core_(nullptr, 20), owner_(std::this_thread::get_id()) {
  object_.Ops = nullptr;
}

SharedAnimTimer* SharedAnimTimer::FromObject(FcAnimTimer* object) {
  return object ? reinterpret_cast<SharedAnimTimer*>(object) : nullptr;
}

int SharedAnimTimer::Pump() {
  if (!OnOwnerThread()) return 0;
  const int calls = core_.Dispatch();
  // A nested pump (a message loop inside a callback) returns here while the outer dispatch still
  // runs on this object: only the outermost one may free it or stop its clock.
  if (core_.Dispatching()) return calls;
  if (releasePending_) {
    delete this;  // released by one of the callbacks
    return calls;
  }
  UpdateClock();
  return calls;
}

void SharedAnimTimer::SetInterval(int milliseconds) {
  core_.SetInterval(milliseconds);
  if (driver_) driver_->IntervalChanged(core_.Interval());
}

int SharedAnimTimer::Register(FcAnimProc proc, void* target) {
  const int result = core_.Register(proc, target);
  UpdateClock();
  return result;
}

bool SharedAnimTimer::Unregister(FcAnimProc proc, void* target) {
  const bool removed = core_.Unregister(proc, target);
  UpdateClock();
  return removed;
}

bool SharedAnimTimer::UnregisterAll(void* target) {
  const bool removed = core_.UnregisterAll(target);
  UpdateClock();
  return removed;
}

void SharedAnimTimer::UpdateClock() {
  if (releasePending_) return;
  if (core_.Count() == 0) {
    // Stopped after the dispatch that emptied the list; stopping waits for a running clock
    // callback, which is safe here on the interface thread.
    if (driver_ && !core_.Dispatching()) driver_.reset();
  } else if (!driver_) {
    driver_ = CreateAnimTimerDriver([this] { Tick(); }, core_.Interval());
  }
}

extern const FcAnimTimerOps kAnimTimerOps;

SharedAnimTimer* SharedAnimTimer::Acquire() {
  std::lock_guard<std::mutex> lock(SharedTimerLock());
  if (!g_shared) {
    g_shared = new SharedAnimTimer();
    g_shared->object_.Ops = &kAnimTimerOps;
  }
  ++g_shared->refs_;
  return g_shared;
}

void SharedAnimTimer::Release() {
  if (!OnOwnerThread()) return;
  std::unique_lock<std::mutex> lock(SharedTimerLock());
  if (refs_ <= 0 || g_shared != this) return;
  if (--refs_ > 0) return;
  g_shared = nullptr;
  lock.unlock();
  // Registrations left are simply dropped with the timer. A release from inside a callback
  // keeps the core alive until the outermost dispatch has returned: Pump deletes it then.
  if (core_.Dispatching()) {
    releasePending_ = true;
    return;
  }
  delete this;
}

}  // namespace fontcache
