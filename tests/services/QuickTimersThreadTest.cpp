// The coalescing tick routine on a real second thread against the interface side's dispatch:
// no tick is lost from the count and never more than one message of the timer waits.
// Run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>

#include "QuickTimers.h"

namespace {

class TThreadedPlatform final : public TTimerPlatform {
 public:
  std::mutex Lock;
  std::deque<TDrainedMessage> Queue;
  size_t MostQueued = 0;

  void* CreateTimer(TQuickCustomTimer*, int32_t, int32_t) override { return this; }
  void ChangeTimer(void*, int32_t, int32_t) override {}
  void DeleteTimer(void*, bool) override {}
  void* EnsureTickWindow() override { return this; }
  void PostTick(void*, TQuickBaseTimer* Timer, int32_t Missed) override {
    std::lock_guard<std::mutex> Guard(Lock);
    Queue.push_back({false, Timer, Missed});
    MostQueued = std::max(MostQueued, Queue.size());
  }
  std::vector<TDrainedMessage> DrainTicks(void*) override {
    std::lock_guard<std::mutex> Guard(Lock);
    std::vector<TDrainedMessage> All(Queue.begin(), Queue.end());
    Queue.clear();
    return All;
  }
  void Repost(void*, const TPurgeResult&) override {}
  bool TimerPeriodRange(int32_t&, int32_t&) override { return false; }
  void BeginTimerPeriod(int32_t) override {}
  void EndTimerPeriod(int32_t) override {}
  void DestroyTickWindow() override {}
  bool TakeOne(TDrainedMessage& Out) {
    std::lock_guard<std::mutex> Guard(Lock);
    if (Queue.empty()) return false;
    Out = Queue.front();
    Queue.pop_front();
    return true;
  }
};

struct TCounter {
  int64_t Messages = 0, Folded = 0;
  void OnTimer(vcl::TObject* Sender) {
    ++Messages;
    Folded += static_cast<TQuickBaseTimer*>(Sender)->MissedTicks();
  }
};

TEST(QuickTimersThreads, CoalescingCountsEveryTickAndQueuesOneMessage) {
  TThreadedPlatform Platform;
  TTimerPlatform* Previous = SetTimerPlatform(&Platform);
  TCounter Counter;
  {
    TQuickTimer T(nullptr);
    T.NoOverflow = true;
    T.OnTimer = vcl::TNotifyEvent::Bind<&TCounter::OnTimer>(&Counter);
    T.SetEnabled(true);
    constexpr int kTicks = 20000;
    std::atomic<bool> Done{false};
    std::thread TimerThread([&] {
      for (int I = 0; I < kTicks; ++I) T.SystemTick();
      Done.store(true);
    });
    TDrainedMessage M;
    for (;;) {
      // Read before looking at the queue: once the thread is done, an empty queue stays empty.
      const bool Finished = Done.load();
      if (Platform.TakeOne(M))
        TQuickBaseTimer::DispatchTick(M.Timer, M.Value);
      else if (Finished)
        break;
    }
    TimerThread.join();
    // The ticks still counted after the last message arrive with the next one.
    T.SystemTick();
    while (Platform.TakeOne(M)) TQuickBaseTimer::DispatchTick(M.Timer, M.Value);
    EXPECT_EQ(Counter.Messages + Counter.Folded, kTicks + 1);
    EXPECT_EQ(Platform.MostQueued, 1u);
    T.SetEnabled(false);
  }
  SetTimerPlatform(Previous);
}

}  // namespace
