// The timers' logic through a scripted platform: the test plays the system timer thread (calling
// SystemTick) and the message loop (dispatching the queued ticks), so coalescing, purging, the
// video re-aiming, restarts, resolution and the repeat timer are checked exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <stdexcept>

#include "QuickTimers.h"

namespace {

// Replaces the system timer, the tick window and the resolution calls with plain lists. Nothing
// fires by itself: a tick exists only after a test calls SystemTick or fills Queue, and it reaches
// a handler only through PumpTicks.
class TScriptedPlatform final : public TTimerPlatform {
 public:
  struct TCreated {
    TQuickCustomTimer* Timer;
    int32_t Due, Period;
  };
  struct TChange {
    void* Handle;
    int32_t Due, Period;
  };

  std::vector<TCreated> Created;
  std::vector<TChange> Changes;
  std::vector<bool> DeleteWaits;
  std::deque<TDrainedMessage> Queue;  // the tick window's posted messages, quits included
  bool FailCreate = false;
  bool RangeKnown = true;
  int32_t MinPeriod = 1, MaxPeriod = 1000000;
  std::vector<int32_t> Begun, Ended;

  void* CreateTimer(TQuickCustomTimer* Timer, int32_t Due, int32_t Period) override {
    // A failed creation is not recorded, so Created counts the system timers that really came to
    // exist.
    if (FailCreate) return nullptr;
    Created.push_back({Timer, Due, Period});
    // The handle is the new count, so the first timer gets 1: handles are never null, which would
    // mean failure, and stay distinct.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(Created.size()));
  }
  void ChangeTimer(void* Handle, int32_t Due, int32_t Period) override { Changes.push_back({Handle, Due, Period}); }
  void DeleteTimer(void*, bool Wait) override { DeleteWaits.push_back(Wait); }
  void* EnsureTickWindow() override { return this; }
  void PostTick(void*, TQuickBaseTimer* Timer, int32_t Missed) override { Queue.push_back({false, Timer, Missed}); }
  // Takes everything out of the queue, quits included; whatever is to survive has to come back
  // through Repost.
  std::vector<TDrainedMessage> DrainTicks(void*) override {
    std::vector<TDrainedMessage> All(Queue.begin(), Queue.end());
    Queue.clear();
    return All;
  }
  void Repost(void*, const TPurgeResult& Result) override {
    for (const TDrainedMessage& M : Result.Repost) Queue.push_back(M);
    // The quit goes in behind the reposted ticks, even if it stood before some of them when they
    // were drained.
    if (Result.Quit) Queue.push_back({true, nullptr, Result.ExitCode});
  }
  // The limits are filled in even when the range is reported as unknown. Code that ignored the
  // result would then clamp a request of 0 to 1 and fail the unclamped case.
  bool TimerPeriodRange(int32_t& Min, int32_t& Max) override {
    Min = MinPeriod;
    Max = MaxPeriod;
    return RangeKnown;
  }
  void BeginTimerPeriod(int32_t Ms) override { Begun.push_back(Ms); }
  void EndTimerPeriod(int32_t Ms) override { Ended.push_back(Ms); }
  void DestroyTickWindow() override {}

  int32_t TicksQueuedFor(const TQuickBaseTimer* Timer) const {
    int32_t N = 0;
    for (const TDrainedMessage& M : Queue) N += !M.Quit && M.Timer == Timer;
    return N;
  }
  // The message loop: dispatches every queued tick (quits stay).
  void PumpTicks() {
    std::deque<TDrainedMessage> Now;
    // Handlers may post ticks while this loop runs. Swapping the queue out first keeps the
    // iteration valid and leaves those new ticks for the next pump, so a handler that ticks its
    // own timer cannot keep the loop going forever.
    Now.swap(Queue);
    for (const TDrainedMessage& M : Now) {
      if (M.Quit)
        Queue.push_back(M);
      else
        TQuickBaseTimer::DispatchTick(M.Timer, M.Value);
    }
  }
};

// The counter runs at 1 MHz, so one count is one microsecond: the next blank at 5005000 lies 5 ms
// after Now, and blanks follow 16667 us apart. Time stands still unless a test changes Now.
class TScriptedTiming final : public TFrameTiming {
 public:
  int64_t Frequency = 1000000;
  int64_t Now = 5000000;
  bool CompositionOk = true;
  TCompositionTiming Timing{60, 1, 16667, 5005000};
  int32_t Display = 60;

  int64_t CounterFrequency() override { return Frequency; }
  int64_t CounterNow() override { return Now; }
  bool CompositionTiming(TCompositionTiming& Out) override {
    // On failure Out is left as the caller passed it, so callers have to go by the result.
    if (CompositionOk) Out = Timing;
    return CompositionOk;
  }
  int32_t DisplayFrequency() override { return Display; }
};

class QuickTimers : public ::testing::Test {
 protected:
  void SetUp() override {
    PreviousPlatform = SetTimerPlatform(&Platform);
    PreviousTiming = SetFrameTiming(&Timing);
  }
  void TearDown() override {
    // Has to come first: the shutdown still needs the scripted platform, and restoring the
    // previous one earlier would send the remaining cleanup to it instead.
    ShutdownQuickTimers();
    SetTimerPlatform(PreviousPlatform);
    SetFrameTiming(PreviousTiming);
  }

  TScriptedPlatform Platform;
  TScriptedTiming Timing;
  TTimerPlatform* PreviousPlatform = nullptr;
  TFrameTiming* PreviousTiming = nullptr;
};

struct TTickLog {
  std::vector<int32_t> Missed;
  std::function<void(TQuickBaseTimer*)> During;
  void OnTimer(vcl::TObject* Sender) {
    auto* Timer = static_cast<TQuickBaseTimer*>(Sender);
    // The count is read before During runs because During may delete the timer or throw. Nothing
    // touches Timer after that call.
    Missed.push_back(Timer->MissedTicks());
    if (During) During(Timer);
  }
};

// The event holds the log's address, so the log must outlive every tick that can reach it. Events
// built separately for the same log compare equal, which the StopRepeat calls rely on.
vcl::TNotifyEvent Handler(TTickLog& Log) { return vcl::TNotifyEvent::Bind<&TTickLog::OnTimer>(&Log); }

TEST_F(QuickTimers, StopPurgesOnlyItsOwnTicksKeepsTheOthersOrderAndRepostsAQuit) {
  TQuickTimer A(nullptr), B(nullptr);
  A.SetEnabled(true);
  B.SetEnabled(true);
  // Filled by hand to interleave both timers around a quit. Stopping A drops its values 0 and 2,
  // keeps B's 1 and 3 in that order and puts the quit last.
  Platform.Queue = {{false, &A, 0}, {false, &B, 1}, {false, &A, 2}, {true, nullptr, 7}, {false, &B, 3}};
  A.SetEnabled(false);
  ASSERT_EQ(Platform.Queue.size(), 3u);
  EXPECT_EQ(Platform.Queue[0].Timer, &B);
  EXPECT_EQ(Platform.Queue[0].Value, 1);
  EXPECT_EQ(Platform.Queue[1].Timer, &B);
  EXPECT_EQ(Platform.Queue[1].Value, 3);
  EXPECT_TRUE(Platform.Queue[2].Quit);
  EXPECT_EQ(Platform.Queue[2].Value, 7);
  EXPECT_EQ(Platform.DeleteWaits, std::vector<bool>{true});  // the system timer went, waited for
}

TEST_F(QuickTimers, TicksDuringASlowHandlerFoldIntoOneMessage) {
  // Three intervals pass inside the first OnTimer; afterwards one more tick arrives.
  struct TCase {
    bool NoOverflow;
    int32_t QueuedDuringHandler, QueuedAfter, MissedSeen;
  } Cases[] = {{true, 0, 1, 3}, {false, 3, 4, 0}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.NoOverflow);
    TQuickTimer T(nullptr);
    T.NoOverflow = C.NoOverflow;
    TTickLog Log;
    int32_t QueuedDuring = -1;
    Log.During = [&](TQuickBaseTimer*) {
      // Only the first run generates ticks. In the overflow case the four later messages call this
      // handler again, and each would otherwise queue three more.
      if (QueuedDuring >= 0) return;
      for (int I = 0; I < 3; ++I) T.SystemTick();
      QueuedDuring = Platform.TicksQueuedFor(&T);
    };
    T.OnTimer = Handler(Log);
    T.SetEnabled(true);
    T.SystemTick();
    Platform.PumpTicks();
    EXPECT_EQ(QueuedDuring, C.QueuedDuringHandler);
    T.SystemTick();
    EXPECT_EQ(Platform.TicksQueuedFor(&T), C.QueuedAfter);
    Platform.PumpTicks();
    EXPECT_EQ(Log.Missed.back(), C.MissedSeen);
    // The missed count has a meaning only inside OnTimer; after the dispatch it reads 0 again.
    EXPECT_EQ(T.MissedTicks(), 0);
    EXPECT_FALSE(T.TickPending());
  }
}

TEST_F(QuickTimers, VideoModeAimsAtTheBlankAndFallsBackWithoutCompositionTiming) {
  // Interval 50 ms, blank period 16667 us, next blank 5 ms ahead: the blank nearest one interval
  // ahead is 5 + 3 * 16.667 = 55 ms away, plus 2 ms.
  struct TCase {
    const char* Name;
    bool TimingAtStart, TimingAtTick;
    TTickRoutine Routine;
    int32_t Due;  // 0: the system timer is not re-aimed
  } Cases[] = {
      {"composition timing works", true, true, TTickRoutine::Video, 57},
      {"timing fails on the tick", true, false, TTickRoutine::Video, 50},
      {"no composition at start", false, false, TTickRoutine::Plain, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Platform.Changes.clear();
    TQuickTimer T(nullptr);
    T.Mode = QT_Video;
    T.SetInterval(50);
    Timing.CompositionOk = C.TimingAtStart;
    // With 0 the display mode offers no rate either, so the last case has neither source to go by
    // and must start with the plain routine.
    Timing.Display = 0;
    T.SetEnabled(true);
    ASSERT_TRUE(T.Enabled());
    EXPECT_EQ(T.Routine(), C.Routine);
    // The routine is chosen when the timer starts, but the timing is read again on the tick. In
    // the second case the routine therefore stays Video and only the due time falls back to the 50
    // ms interval.
    Timing.CompositionOk = C.TimingAtTick;
    T.SystemTick();
    EXPECT_EQ(Platform.TicksQueuedFor(&T), 1);
    if (C.Due == 0) {
      EXPECT_TRUE(Platform.Changes.empty());
    } else {
      ASSERT_EQ(Platform.Changes.size(), 1u);
      EXPECT_EQ(Platform.Changes[0].Due, C.Due);
      // Due and period are changed together, so the timer does not return to its old period after
      // the re-aimed tick.
      EXPECT_EQ(Platform.Changes[0].Period, C.Due);
    }
    T.SetEnabled(false);
  }
}

TEST(QuickTimersVideo, DueTimeArithmetic) {
  // In the second case the known blank is at 0 and the target is 1050000. The nearest blank is the
  // 63rd, at 63 * 16667 = 1050021, which is 50 ms ahead in whole milliseconds; the added 2 give
  // 52.
  struct TCase {
    const char* Name;
    int64_t Period, NextBlank, Now, Frequency;
    int32_t Interval;
    int32_t Due;
  } Cases[] = {
      {"blank just ahead", 16667, 1005000, 1000000, 1000000, 50, 57},
      {"blank long past", 16667, 0, 1000000, 1000000, 50, 52},  // 50.02 ms ahead, plus 2
      {"next blank beyond: capped at 1.5 intervals", 100000, 1090000, 1000000, 1000000, 20, 30},
      {"zero period", 0, 1005000, 1000000, 1000000, 50, 50},
      {"unknown frequency", 16667, 1005000, 1000000, 0, 50, 50},
      {"target does not fit", INT64_MAX, INT64_MAX / 2, 0, 1000000, 50, 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TCompositionTiming T{60, 1, C.Period, C.NextBlank};
    // The interval in counter units: 1000000 * 50 / 1000 = 50000. With a frequency of 0 this is 0
    // too, and VideoDueTime has to return the interval without dividing by the frequency.
    const int64_t IntervalTicks = C.Frequency * C.Interval / 1000;
    EXPECT_EQ(VideoDueTime(true, T, C.Now, IntervalTicks, C.Frequency, C.Interval), C.Due);
  }
  EXPECT_EQ(VideoDueTime(false, TCompositionTiming{60, 1, 16667, 0}, 0, 50000, 1000000, 50), 50);
}

TEST(QuickTimersDisplayFrame, FrameTimeFromCompositionOrDisplayMode) {
  // The sign tells the source: positive for composition timing, negative for the display mode or
  // the 60 Hz default. Frames are multiplied before rounding down, so two at 60 Hz give 33, not
  // 32. At 144 Hz composition cuts 6.94 ms to 6 and doubles it to 12, while the mode path halves
  // the rate to 72 Hz and gets 13.
  struct TCase {
    const char* Name;
    bool Composition;
    uint32_t Numerator, Denominator;
    int32_t Display, Frames, Expected;
  } Cases[] = {
      {"60 Hz", true, 60, 1, 0, 1, 16},
      {"59.94 Hz", true, 60000, 1001, 0, 1, 16},
      {"two frames", true, 60, 1, 0, 2, 33},
      {"144 Hz doubles to 12 ms", true, 144, 1, 0, 1, 12},
      {"1 Hz is discarded", true, 1, 1, 60, 1, -16},
      {"zero numerator", true, 0, 1, 60, 1, -16},
      {"zero denominator", true, 60, 0, 60, 1, -16},
      {"rate too high to measure", true, 100000, 1, 60, 1, -16},
      {"no composition, 144 Hz mode halves", false, 0, 0, 144, 1, -13},
      {"no composition, 240 Hz mode halves twice", false, 0, 0, 240, 1, -16},
      {"no composition, mode unknown", false, 0, 0, 0, 3, -50},
      {"no composition, 40 Hz mode", false, 0, 0, 40, 1, -16},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TScriptedTiming Timing;
    Timing.CompositionOk = C.Composition;
    Timing.Timing.RateNumerator = C.Numerator;
    Timing.Timing.RateDenominator = C.Denominator;
    Timing.Display = C.Display;
    EXPECT_EQ(DisplayFrameTime(Timing, C.Frames), C.Expected);
  }
}

TEST_F(QuickTimers, IntervalRestartsOnlyARunningTimer) {
  TQuickTimer T(nullptr);
  T.SetInterval(40);
  // On a stopped timer the interval is only stored; the first system timer appears with
  // SetEnabled.
  EXPECT_TRUE(Platform.Created.empty());
  EXPECT_FALSE(T.Enabled());
  T.SetEnabled(true);
  T.SetInterval(40);  // unchanged: nothing happens
  T.SetInterval(25);
  // One timer from the start and one from the change to 25. Setting 40 again created none, and the
  // single deletion below belongs to the replaced 40 ms timer.
  ASSERT_EQ(Platform.Created.size(), 2u);
  EXPECT_EQ(Platform.Created[0].Period, 40);
  EXPECT_EQ(Platform.Created[1].Due, 25);
  EXPECT_EQ(Platform.Created[1].Period, 25);
  EXPECT_EQ(Platform.DeleteWaits.size(), 1u);
  EXPECT_TRUE(T.Running());
}

TEST_F(QuickTimers, FailingSystemTimerLeavesEnabledFalse) {
  // Creation will return a null handle, and Enabled must then report the real state instead of the
  // requested one.
  Platform.FailCreate = true;
  TQuickTimer T(nullptr);
  T.SetEnabled(true);
  EXPECT_FALSE(T.Enabled());
  EXPECT_FALSE(T.Running());
}

TEST_F(QuickTimers, ResolutionIsClampedRequestedAndEnded) {
  struct TCase {
    const char* Name;
    // Effective is the period actually passed to the platform: 5000 is cut to the maximum of 1000
    // set below, and with an unknown range the 0 goes through as it is.
    bool RangeKnown;
    int32_t Requested, Effective;
  } Cases[] = {{"0 asks for the minimum", true, 0, 1}, {"above the maximum", true, 5000, 1000},
               {"inside the range", true, 4, 4}, {"range unknown: unclamped", false, 0, 0}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Platform.Begun.clear();
    Platform.Ended.clear();
    Platform.RangeKnown = C.RangeKnown;
    Platform.MaxPeriod = 1000;
    {
      // The inner scope destroys the timer before the last check, so that its destructor's
      // EndTimerPeriod is counted.
      TQuickTimer T(nullptr);
      T.SetResolution(C.Requested);
      T.SetResolution(C.Requested);  // unchanged: no second request
      EXPECT_EQ(T.EffectiveResolution(), C.Effective);
      EXPECT_EQ(Platform.Begun, std::vector<int32_t>{C.Effective});
      // -1 withdraws the request. The end call has to name the same period as the begin call,
      // hence the effective value and not the requested one.
      T.SetResolution(-1);
      EXPECT_EQ(Platform.Ended, std::vector<int32_t>{C.Effective});
      EXPECT_EQ(T.EffectiveResolution(), -1);
      T.SetResolution(C.Requested);
    }
    // Destruction ends the request that was left.
    EXPECT_EQ(Platform.Ended, (std::vector<int32_t>{C.Effective, C.Effective}));
  }
}

TEST_F(QuickTimers, OnTimerMayFreeItsOwnTimer) {
  // On the heap because the handler deletes it; a local timer would be destroyed a second time at
  // the end of the scope.
  auto* T = new TQuickTimer(nullptr);
  T->NoOverflow = true;
  TTickLog Log;
  Log.During = [](TQuickBaseTimer* Timer) { delete Timer; };
  T->OnTimer = Handler(Log);
  T->SetEnabled(true);
  T->SystemTick();
  Platform.PumpTicks();  // the dispatch must not touch the freed timer (the sanitizer watches)
  EXPECT_EQ(Log.Missed.size(), 1u);
  // T is dangling here and serves only as an address to look up among the live timers; it must not
  // be dereferenced. The same lookup lets a late tick for it be dropped.
  EXPECT_FALSE(TQuickBaseTimer::IsLiveTimer(T));
  // A tick that names a freed timer is ignored.
  TQuickBaseTimer::DispatchTick(T, 0);
  EXPECT_EQ(Log.Missed.size(), 1u);
}

TEST_F(QuickTimers, AFailingOnTimerKeepsTheTimerTicking) {
  TQuickTimer T(nullptr);
  T.NoOverflow = true;
  TTickLog Log;
  Log.During = [](TQuickBaseTimer*) { throw std::runtime_error("handler failed"); };
  T.OnTimer = Handler(Log);
  T.SetEnabled(true);
  T.SystemTick();
  Platform.PumpTicks();
  // The dispatch catches the exception and must still clear the pending mark. With NoOverflow a
  // mark left set would fold the next tick into a count instead of posting it, and the log would
  // stop at one entry.
  EXPECT_FALSE(T.TickPending());
  T.SystemTick();
  Platform.PumpTicks();
  EXPECT_EQ(Log.Missed.size(), 2u);
}

TEST_F(QuickTimers, RepeatTimerStopsOnlyForItsOwnHandler) {
  TTickLog KnobA, KnobB;
  StartRepeat(30, Handler(KnobA));
  TQuickTimer* Repeat = SharedRepeatTimer();
  ASSERT_NE(Repeat, nullptr);
  EXPECT_TRUE(Repeat->NoOverflow);
  EXPECT_EQ(Repeat->Interval(), 30);
  EXPECT_TRUE(Repeat->Enabled());

  // Neither form may stop a repeat that belongs to another owner: StopRepeat compares the whole
  // handler, StopRepeatFor only the object behind it.
  EXPECT_FALSE(StopRepeat(Handler(KnobB)));
  EXPECT_FALSE(StopRepeatFor(&KnobB));
  EXPECT_TRUE(Repeat->Enabled());

  Repeat->SystemTick();
  Platform.PumpTicks();
  EXPECT_EQ(KnobA.Missed.size(), 1u);
  EXPECT_TRUE(KnobB.Missed.empty());

  // A match by object is enough to stop the timer, so an owner can end its repeat without knowing
  // which method was bound.
  EXPECT_TRUE(StopRepeatFor(&KnobA));
  EXPECT_FALSE(Repeat->Enabled());
  EXPECT_FALSE(StopRepeat(Handler(KnobA)));  // already stopped

  StartRepeat(50, Handler(KnobB));
  // Restarting reuses the stopped timer object with the new interval and handler, so the pointer
  // taken earlier remains usable.
  EXPECT_EQ(SharedRepeatTimer(), Repeat);  // one shared timer
  EXPECT_TRUE(StopRepeat(Handler(KnobB)));
  EXPECT_FALSE(Repeat->Enabled());
}

// Unload with a running repeat timer and another running timer: no Stop may wait.
[[noreturn]] void UnloadAndExit(TScriptedPlatform& Platform) {
  TTickLog Log;
  StartRepeat(30, Handler(Log));
  TQuickTimer Other(nullptr);
  Other.SetEnabled(true);
  // From here on stops must not wait for the system timer. The repeat timer is stopped by this
  // call and Other by the next line, giving the two false entries checked below.
  FinalizeQuickTimersUnit();
  Other.SetEnabled(false);
  const bool NoWait = Platform.DeleteWaits == std::vector<bool>{false, false};
  // The exit code carries the verdict to the parent process: 0 only if both deletions went without
  // waiting and the shared timer is gone. std::exit does not destroy the locals, so Other's
  // destructor does not run.
  std::exit(NoWait && SharedRepeatTimer() == nullptr ? 0 : 1);
}

TEST_F(QuickTimers, UnloadStopsWithoutWaiting) {
  // In a child process: the unload state is process-wide and final.
  EXPECT_EXIT(UnloadAndExit(Platform), ::testing::ExitedWithCode(0), "");
}

}  // namespace
