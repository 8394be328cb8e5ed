// The timers with real timer-queue timers and the real tick window: ticks on the interface
// thread, purging a real queue, coalescing behind a slow handler, the video mode, the repeat
// timer, a handler that frees its timer (run with the heap checking on) and the window class.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <functional>

#include "QuickTimers.h"

namespace {

// EnsureTickWindow hands back the window as an untyped pointer. The tests post to this window and
// peek at it directly, past the timers.
HWND TickWindow() { return static_cast<HWND>(SystemTimerPlatform()->EnsureTickWindow()); }

// Runs the message loop until Done answers true or TimeoutMs pass; answers Done().
bool PumpUntil(const std::function<bool()>& Done, DWORD TimeoutMs) {
  // The unsigned difference of two GetTickCount values stays right when the counter wraps: from
  // 0xFFFFFFF0 to 0x10 gives 0x20, so 32 ms.
  const DWORD Start = GetTickCount();
  while (!Done() && GetTickCount() - Start < TimeoutMs) {
    // The wait ends after 5 ms even when no message comes, so Done and the timeout are still
    // looked at regularly.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    MSG M;
    while (PeekMessageW(&M, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&M);
      DispatchMessageW(&M);
    }
  }
  // Done is asked once more, so a condition met in the last round counts although the time is up.
  // It runs many times and must therefore have no side effects.
  return Done();
}

// The predicate never answers true, so the loop runs for the full time. Tests use it to show that
// no further tick arrives.
void PumpFor(DWORD Ms) {
  PumpUntil([] { return false; }, Ms);
}

// Missed and Threads grow together, one entry for each tick. During runs after both, so Count()
// already includes the current tick when it is called.
struct TTicks {
  std::vector<int32_t> Missed;
  std::vector<DWORD> Threads;
  std::function<void(TQuickBaseTimer*)> During;
  void OnTimer(vcl::TObject* Sender) {
    auto* Timer = static_cast<TQuickBaseTimer*>(Sender);
    Missed.push_back(Timer->MissedTicks());
    Threads.push_back(GetCurrentThreadId());
    // This has to stay the last step, because During may delete Timer and nothing may touch it
    // afterwards.
    if (During) During(Timer);
  }
  size_t Count() const { return Missed.size(); }
};

// The event holds the address of Ticks, so Ticks must outlive the timer. The tests declare it
// first, which destroys it last.
vcl::TNotifyEvent Handler(TTicks& Ticks) { return vcl::TNotifyEvent::Bind<&TTicks::OnTimer>(&Ticks); }

TEST(QuickTimersWin32, TicksArriveOnTheInterfaceThread) {
  TTicks Ticks;
  TQuickTimer T(nullptr);
  T.SetInterval(10);
  T.OnTimer = Handler(Ticks);
  T.SetEnabled(true);
  ASSERT_TRUE(T.Enabled());
  ASSERT_TRUE(PumpUntil([&] { return Ticks.Count() >= 3; }, 3000));
  for (DWORD Thread : Ticks.Threads) EXPECT_EQ(Thread, GetCurrentThreadId());
  T.SetEnabled(false);
  const size_t Seen = Ticks.Count();
  // Sixty milliseconds are six intervals, enough for a tick that survived the stop to show up.
  PumpFor(60);
  EXPECT_EQ(Ticks.Count(), Seen);  // nothing after Stop
}

TEST(QuickTimersWin32, StopPurgesOnlyItsOwnTicksKeepsTheOthersOrderAndRepostsAQuit) {
  TQuickTimer A(nullptr), B(nullptr);
  // With intervals of 100 seconds no real tick falls into the test, so the queue holds just the
  // messages posted by hand.
  A.SetInterval(100000);
  B.SetInterval(100000);
  A.SetEnabled(true);
  B.SetEnabled(true);
  const HWND Window = TickWindow();
  PostMessageW(Window, kTimerTickMessage, reinterpret_cast<WPARAM>(&A), 1);
  PostMessageW(Window, kTimerTickMessage, reinterpret_cast<WPARAM>(&B), 2);
  PostMessageW(Window, kTimerTickMessage, reinterpret_cast<WPARAM>(&A), 3);
  PostQuitMessage(9);
  PostMessageW(Window, kTimerTickMessage, reinterpret_cast<WPARAM>(&B), 4);
  // Stopping A must take out its messages 1 and 3 and leave B's 2 and 4 in order.
  A.SetEnabled(false);

  std::vector<std::pair<UINT, LPARAM>> Left;  // tick messages and the quit, in queue order
  MSG M;
  while (PeekMessageW(&M, nullptr, 0, 0, PM_REMOVE)) {
    if (M.message == WM_QUIT) Left.push_back({WM_QUIT, static_cast<LPARAM>(M.wParam)});
    if (M.message == kTimerTickMessage) {
      EXPECT_EQ(M.wParam, reinterpret_cast<WPARAM>(&B));
      Left.push_back({kTimerTickMessage, M.lParam});
    }
  }
  // The quit comes last although it was posted before B's 4: the system hands out WM_QUIT only
  // when no posted message is left.
  const std::vector<std::pair<UINT, LPARAM>> Expected{
      {kTimerTickMessage, 2}, {kTimerTickMessage, 4}, {WM_QUIT, 9}};
  EXPECT_EQ(Left, Expected);
  B.SetEnabled(false);
}

// Counts the tick messages of Timer waiting in the queue, leaving the queue as it was.
int CountQueuedTicks(const TQuickBaseTimer* Timer) {
  std::vector<MSG> Taken;
  MSG M;
  // PeekMessageW returns WM_QUIT whatever the filter says, so the message is checked again. The
  // loop empties the queue before anything is posted back, otherwise it would keep taking its own
  // messages.
  while (PeekMessageW(&M, TickWindow(), kTimerTickMessage, kTimerTickMessage, PM_REMOVE))
    if (M.message == kTimerTickMessage) Taken.push_back(M);
  int N = 0;
  for (const MSG& T : Taken) {
    N += T.wParam == reinterpret_cast<WPARAM>(Timer);
    PostMessageW(T.hwnd, T.message, T.wParam, T.lParam);
  }
  return N;
}

TEST(QuickTimersWin32, ASlowHandlerWithNoOverflowHasOneMessageAndReadsItsMissedTicks) {
  TTicks Ticks;
  TQuickTimer T(nullptr);
  T.NoOverflow = true;
  T.SetInterval(10);
  // Starting at -1 tells a handler that never ran apart from one that found no message.
  int QueuedDuringSlowHandler = -1;
  DWORD SlowMs = 0;
  Ticks.During = [&](TQuickBaseTimer*) {
    // Just the first tick is slow. OnTimer has recorded it already, so its count is 1 here.
    if (Ticks.Count() != 1) return;
    const DWORD Start = GetTickCount();
    Sleep(45);  // more than three intervals
    QueuedDuringSlowHandler = CountQueuedTicks(&T);
    SlowMs = GetTickCount() - Start;
  };
  T.OnTimer = Handler(Ticks);
  T.SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return Ticks.Count() >= 2; }, 3000));
  T.SetEnabled(false);
  EXPECT_EQ(QueuedDuringSlowHandler, 0);
  // Entry 1 belongs to the message after the slow handler. About four ticks of 10 ms fall into the
  // 45 ms, and asking for two leaves room for late scheduling.
  EXPECT_GE(Ticks.Missed[1], 2);
  // For a SlowMs of 45 the limit is 4 + 2 = 6.
  EXPECT_LE(Ticks.Missed[1], static_cast<int32_t>(SlowMs / 10 + 2));  // no more than the time allows
  EXPECT_EQ(T.MissedTicks(), 0);
}

// Composition timing that is there when the timer starts and fails on every tick.
class TVanishingComposition final : public TFrameTiming {
 public:
  int64_t CounterFrequency() override { return SystemFrameTiming()->CounterFrequency(); }
  int64_t CounterNow() override { return SystemFrameTiming()->CounterNow(); }
  bool CompositionTiming(TCompositionTiming& Timing) override {
    // The first read succeeds and each later one fails, so the timer's start can find a usable
    // timing that its ticks then lack.
    if (Reads++ > 0) return false;
    Timing = {60, 1, CounterFrequency() / 60, CounterNow()};
    return true;
  }
  int32_t DisplayFrequency() override { return 60; }
  std::atomic<int> Reads{0};
};

TEST(QuickTimersWin32, VideoModeTicksWithOrWithoutCompositionTiming) {
  TVanishingComposition Vanishing;
  for (TFrameTiming* Timing : {static_cast<TFrameTiming*>(nullptr), static_cast<TFrameTiming*>(&Vanishing)}) {
    SCOPED_TRACE(Timing ? "composition timing fails after the start" : "the system's own timing");
    SetFrameTiming(Timing);
    TTicks Ticks;
    TQuickTimer T(nullptr);
    T.Mode = QT_Video;
    T.SetInterval(15);
    T.OnTimer = Handler(Ticks);
    T.SetEnabled(true);
    ASSERT_TRUE(T.Enabled());
    // Without usable composition timing the timer runs as in normal mode.
    EXPECT_EQ(T.Routine() == TTickRoutine::Video, DisplayFrameTime(ActiveFrameTiming(), 1) > 0 || Timing);
    // In the second round three ticks show that a timer started in the video routine keeps ticking
    // when its timing reads fail.
    EXPECT_TRUE(PumpUntil([&] { return Ticks.Count() >= 3; }, 3000));
    T.SetEnabled(false);
    SetFrameTiming(nullptr);
  }
}

struct TControl {
  TTicks Ticks;
};

TEST(QuickTimersWin32, RepeatTimerStopsOnlyForItsOwnHandler) {
  TControl Knob, Other;
  StartRepeat(10, Handler(Knob.Ticks));
  ASSERT_TRUE(PumpUntil([&] { return Knob.Ticks.Count() >= 2; }, 3000));
  // Both handlers bind the same method and differ only in the object, so the comparison has to
  // include the object. StopRepeatFor is given that object, the TTicks and not the TControl around
  // it.
  EXPECT_FALSE(StopRepeat(Handler(Other.Ticks)));
  EXPECT_FALSE(StopRepeatFor(&Other.Ticks));
  EXPECT_TRUE(SharedRepeatTimer()->Enabled());
  EXPECT_TRUE(StopRepeatFor(&Knob.Ticks));
  const size_t Seen = Knob.Ticks.Count();
  PumpFor(60);
  EXPECT_EQ(Knob.Ticks.Count(), Seen);
  EXPECT_TRUE(Other.Ticks.Missed.empty());
  ShutdownQuickTimers();
  EXPECT_EQ(SharedRepeatTimer(), nullptr);
}

TEST(QuickTimersWin32, OnTimerMayFreeItsOwnTimer) {
  TTicks Ticks;
  auto* T = new TQuickTimer(nullptr);
  T->SetInterval(5);
  Ticks.During = [](TQuickBaseTimer* Timer) { delete Timer; };
  T->OnTimer = Handler(Ticks);
  T->SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return Ticks.Count() >= 1; }, 3000));
  PumpFor(40);
  EXPECT_EQ(Ticks.Count(), 1u);  // the freed timer's system timer and queued ticks went with it
}

TEST(QuickTimersWin32, TakesOverATickWindowClassWithAnotherProcedure) {
  // The window has to go first, so that the next timer start must create one and meets the class
  // registered below.
  SystemTimerPlatform()->DestroyTickWindow();
  HMODULE Module = nullptr;
  // Window classes belong to a module, so the clash needs the module that contains the timer code.
  // It is found through a function's address, and the unchanged reference count means there is
  // nothing to release.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&TQuickBaseTimer::DispatchTick), &Module);
  WNDCLASSEXW Foreign = {};
  Foreign.cbSize = sizeof(Foreign);
  // DefWindowProcW does nothing with a tick message, so a tick window made from this class would
  // never reach the handler.
  Foreign.lpfnWndProc = &DefWindowProcW;
  Foreign.hInstance = Module;
  Foreign.lpszClassName = L"TTimerWindow";
  // Zero here would mean that the name is still registered, so this also checks that
  // DestroyTickWindow gave up the class.
  ASSERT_NE(RegisterClassExW(&Foreign), 0);

  TTicks Ticks;
  TQuickTimer T(nullptr);
  T.SetInterval(10);
  T.OnTimer = Handler(Ticks);
  T.SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return Ticks.Count() >= 2; }, 3000));
  T.SetEnabled(false);
  WNDCLASSEXW Now = {};
  Now.cbSize = sizeof(Now);
  ASSERT_TRUE(GetClassInfoExW(Module, L"TTimerWindow", &Now));
  EXPECT_NE(Now.lpfnWndProc, &DefWindowProcW);
}

TEST(QuickTimersWin32, ResolutionRequestsTheSystemsPeriod) {
  TIMECAPS Caps;
  ASSERT_EQ(timeGetDevCaps(&Caps, sizeof(Caps)), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  TQuickTimer T(nullptr);
  // Zero is expected to become the smallest period the system supports, while -1 comes back
  // unchanged.
  T.SetResolution(0);
  EXPECT_EQ(T.EffectiveResolution(), static_cast<int32_t>(Caps.wPeriodMin));
  T.SetResolution(-1);
  EXPECT_EQ(T.EffectiveResolution(), -1);
}

}  // namespace
