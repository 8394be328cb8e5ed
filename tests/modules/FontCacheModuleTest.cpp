// The real module under Windows: loaded from the shared folder, its exports resolved by name,
// text drawn through the font object, the animation timer ticking on the interface thread through
// its message-only window (which exists only while something is registered), and the worker pool
// running bands on several threads.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <bitset>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FontCacheApi.h"

namespace {

struct Module {
  HMODULE Handle = nullptr;
  FcAcquireFontFn AcquireFont = nullptr;
  FcAcquireThreadBankFn AcquireBank = nullptr;
  FcAcquireAnimTimerFn AcquireTimer = nullptr;
  FcCleanUpFn CleanUp = nullptr;
  FcGetStatsFn GetStats = nullptr;
  Module() {
    std::string path = std::string("Z:") + VP_SHARED_DIST_DIR + "/RivizIdorOvevo.dll";
    for (char& c : path)
      if (c == '/') c = '\\';
    Handle = LoadLibraryA(path.c_str());
    if (!Handle) return;
    AcquireFont = reinterpret_cast<FcAcquireFontFn>(GetProcAddress(Handle, "FontCache_AcquireFont"));
    AcquireBank = reinterpret_cast<FcAcquireThreadBankFn>(GetProcAddress(Handle, "AcquireSharedThreadBank"));
    AcquireTimer = reinterpret_cast<FcAcquireAnimTimerFn>(GetProcAddress(Handle, "AcquireSharedAnimTimer"));
    CleanUp = reinterpret_cast<FcCleanUpFn>(GetProcAddress(Handle, "FontCache_CleanUp"));
    GetStats = reinterpret_cast<FcGetStatsFn>(GetProcAddress(Handle, "FontCache_GetStats"));
  }
};

Module& TheModule() {
  static Module m;
  return m;
}

TEST(FontCacheModule, LoadsFromTheSharedFolderWithEveryExport) {
  Module& m = TheModule();
  ASSERT_NE(m.Handle, nullptr) << GetLastError();
  EXPECT_NE(m.AcquireFont, nullptr);
  EXPECT_NE(m.AcquireBank, nullptr);
  EXPECT_NE(m.AcquireTimer, nullptr);
  EXPECT_NE(m.CleanUp, nullptr);
  EXPECT_NE(m.GetStats, nullptr);
}

TEST(FontCacheModule, DrawsTextThroughTheFontObject) {
  Module& m = TheModule();
  ASSERT_NE(m.AcquireFont, nullptr);
  FcFontDesc d{};
  d.Height = 16;
  d.Aspect = 1;
  d.Sharpness = 1;
  d.Filter = FC_FILTER_DEFAULT;
  d.Hinting = FC_HINTING_DEFAULT;
  FcFont* font = m.AcquireFont("Z:\\usr\\share\\fonts\\truetype\\open-sans\\OpenSans-Regular.ttf", &d);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Ops->GetSource(font, nullptr, 0), 1);
  FcMetrics metrics{};
  font->Ops->GetMetrics(font, &metrics);
  EXPECT_GT(metrics.XHeight, 5);
  std::vector<uint32_t> pixels(100 * 30, 0);
  const char16_t text[] = u"Module";
  FcTextCommand c{};
  c.Pixels = reinterpret_cast<uint8_t*>(pixels.data());
  c.Stride = 400;
  c.ClipWidth = c.BitmapWidth = 100;
  c.ClipHeight = c.BitmapHeight = 30;
  c.Right = 100;
  c.Bottom = 30;
  c.Text = reinterpret_cast<const uint16_t*>(text);
  c.Color = 0xFFFFFF;
  c.Alpha = 256;
  c.Flags = FC_TF_VCENTER | FC_TF_RESULT_BOX;
  c.YSpacing = 1;
  c.MaxXSpacing = 8;
  EXPECT_EQ(font->Ops->Execute(font, &c), 1);
  int inked = 0;
  for (uint32_t p : pixels) inked += (p >> 24) != 0;
  EXPECT_GT(inked, 50);
  EXPECT_GT(c.Right - c.Left, 30);
  FcStats stats{};
  m.GetStats(&stats);
  EXPECT_GT(stats.CachedGlyphs, 0u);
  font->Ops->Free(font);
  m.CleanUp();
}

struct TickLog {
  FcAnimTimer* Timer;
  DWORD Thread = 0;
  bool WrongThread = false;
  int Calls = 0, Ticks = 0;
  static void FC_API Callback(void* self) {
    auto* log = static_cast<TickLog*>(self);
    if (GetCurrentThreadId() != log->Thread) log->WrongThread = true;
    ++log->Calls;
    log->Ticks += log->Timer->Ops->TicksDue(log->Timer);
  }
  static void FC_API StopsItself(void* self) {
    auto* log = static_cast<TickLog*>(self);
    ++log->Calls;
    log->Timer->Ops->UnregisterAnim(log->Timer, &TickLog::StopsItself, self);
  }
};

void PumpMessagesFor(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

TEST(FontCacheModule, AnimationTimerTicksOnTheInterfaceThreadAtTheInterval) {
  Module& m = TheModule();
  ASSERT_NE(m.AcquireTimer, nullptr);
  FcAnimTimer* timer = m.AcquireTimer();
  ASSERT_NE(timer, nullptr);
  timer->Ops->SetInterval(timer, 25);
  EXPECT_EQ(timer->Ops->Interval(timer), 25);
  TickLog log{timer, GetCurrentThreadId()};
  TickLog self{timer, GetCurrentThreadId()};
  EXPECT_EQ(timer->Ops->RegisterAnim(timer, &TickLog::Callback, &log), 1);
  EXPECT_EQ(timer->Ops->RegisterAnim(timer, &TickLog::StopsItself, &self), 1);
  const auto start = std::chrono::steady_clock::now();
  PumpMessagesFor(1000);
  const double elapsed =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(log.WrongThread);
  EXPECT_EQ(self.Calls, 1);  // unregistered itself on its first call, safely
  // Late ticks coalesce into one call, but TicksDue accounts for every interval.
  EXPECT_GE(log.Calls, 10);
  EXPECT_LE(log.Calls, int(elapsed / 25) + 1);
  EXPECT_NEAR(double(log.Ticks), elapsed / 25, elapsed / 25 * 0.25 + 2);
  // Released with a registration left: nothing calls it afterwards.
  timer->Ops->Release(timer);
  const int callsAtRelease = log.Calls;
  PumpMessagesFor(150);
  EXPECT_EQ(log.Calls, callsAtRelease);
}

// Stalls the interface thread inside its third call, as a long paint or a modal wait would.
struct StallingLog {
  FcAnimTimer* Timer;
  int StallMs;
  int Calls = 0, Ticks = 0, TicksAfterStall = -1;
  std::chrono::steady_clock::time_point LastCall;
  static void FC_API Callback(void* self) {
    auto* log = static_cast<StallingLog*>(self);
    log->LastCall = std::chrono::steady_clock::now();
    const int due = log->Timer->Ops->TicksDue(log->Timer);
    log->Ticks += due;
    if (log->Calls == 3) log->TicksAfterStall = due;
    if (++log->Calls == 3) Sleep(DWORD(log->StallMs));
  }
};

// Both clocks (the window timer and, below its 10 ms minimum, the timer-queue timer) keep ticking
// after a stall, catch up in one call, and TicksDue adds up to the intervals that really passed.
TEST(FontCacheModule, AnimationClockCatchesUpAfterAStallByTicksDue) {
  Module& m = TheModule();
  for (const int interval : {20, 5}) {
    FcAnimTimer* timer = m.AcquireTimer();
    ASSERT_NE(timer, nullptr);
    timer->Ops->SetInterval(timer, interval);
    StallingLog log{timer, 300, 0, 0, -1, {}};
    const auto registered = std::chrono::steady_clock::now();
    ASSERT_EQ(timer->Ops->RegisterAnim(timer, &StallingLog::Callback, &log), 1);
    PumpMessagesFor(700);
    timer->Ops->UnregisterAllAnims(timer, &log);
    const double passed =
        std::chrono::duration<double, std::milli>(log.LastCall - registered).count() / interval;
    EXPECT_GE(log.TicksAfterStall, 300 / interval - 2) << interval;
    EXPECT_GE(log.Calls, 3 + 100 / interval) << interval;  // still ticking after the stall
    EXPECT_NEAR(double(log.Ticks), passed, 1.5) << interval;
    timer->Ops->Release(timer);
  }
}

// The timer's message-only window: it exists exactly while the clock runs.
bool TimerWindowExists() {
  return FindWindowExW(HWND_MESSAGE, nullptr, L"FontCacheAnimTimerWindow", nullptr) != nullptr;
}

struct Counter {
  int Calls = 0;
  static void FC_API Callback(void* self) { ++static_cast<Counter*>(self)->Calls; }
};

TEST(FontCacheModule, AnimationClockRunsOnlyWhileSomethingIsRegistered) {
  Module& m = TheModule();
  FcAnimTimer* timer = m.AcquireTimer();
  ASSERT_NE(timer, nullptr);
  timer->Ops->SetInterval(timer, 10);
  EXPECT_FALSE(TimerWindowExists());
  Counter a;
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(timer->Ops->RegisterAnim(timer, &Counter::Callback, &a), 1);
    EXPECT_TRUE(TimerWindowExists()) << round;
    PumpMessagesFor(200);
    EXPECT_GT(a.Calls, 0) << round;  // started again by the next registration
    EXPECT_EQ(timer->Ops->UnregisterAllAnims(timer, &a), 1);
    EXPECT_FALSE(TimerWindowExists()) << round;
    a.Calls = 0;
  }
  // Unregistered by its own callback: the clock stops after that tick.
  struct SelfStop {
    FcAnimTimer* Timer;
    int Calls = 0;
    static void FC_API Callback(void* self) {
      auto* s = static_cast<SelfStop*>(self);
      ++s->Calls;
      s->Timer->Ops->UnregisterAnim(s->Timer, &SelfStop::Callback, self);
    }
  } stop{timer};
  timer->Ops->RegisterAnim(timer, &SelfStop::Callback, &stop);
  PumpMessagesFor(100);
  EXPECT_EQ(stop.Calls, 1);
  EXPECT_FALSE(TimerWindowExists());
  timer->Ops->Release(timer);
}

struct IntervalChanger {
  FcAnimTimer* Timer;
  int Calls = 0;
  static void FC_API Callback(void* self) {
    auto* c = static_cast<IntervalChanger*>(self);
    if (++c->Calls == 1) c->Timer->Ops->SetInterval(c->Timer, 8);
  }
};

TEST(FontCacheModule, IntervalChangedInsideATickKeepsTheClockTicking) {
  Module& m = TheModule();
  FcAnimTimer* timer = m.AcquireTimer();
  timer->Ops->SetInterval(timer, 12);
  IntervalChanger changer{timer};
  Counter other;
  timer->Ops->RegisterAnim(timer, &IntervalChanger::Callback, &changer);
  timer->Ops->RegisterAnim(timer, &Counter::Callback, &other);
  PumpMessagesFor(500);
  EXPECT_EQ(timer->Ops->Interval(timer), 8);
  // About 60 intervals of 8 ms passed; a frozen clock gives 1 call.
  EXPECT_GE(changer.Calls, 10);
  EXPECT_GE(other.Calls, 10);
  timer->Ops->UnregisterAllAnims(timer, &changer);
  timer->Ops->UnregisterAllAnims(timer, &other);
  timer->Ops->Release(timer);
}

// Releases the last reference on its first call, then runs a modal loop in which further ticks
// arrive; the timer has to stay alive until that outer call has returned.
struct ModalReleaser {
  FcAnimTimer* Timer;
  int Calls = 0;
  bool AliveAfterLoop = false;
  static void FC_API Callback(void* self) {
    auto* r = static_cast<ModalReleaser*>(self);
    if (++r->Calls > 1) return;
    r->Timer->Ops->Release(r->Timer);
    PumpMessagesFor(80);
    r->AliveAfterLoop = TimerWindowExists();
  }
};

TEST(FontCacheModule, ReleaseInsideATickThenAModalLoopEndsAfterTheTick) {
  Module& m = TheModule();
  FcAnimTimer* timer = m.AcquireTimer();
  timer->Ops->SetInterval(timer, 5);
  ModalReleaser r{timer};
  Counter other;
  timer->Ops->RegisterAnim(timer, &ModalReleaser::Callback, &r);
  timer->Ops->RegisterAnim(timer, &Counter::Callback, &other);
  PumpMessagesFor(150);
  EXPECT_EQ(r.Calls, 1);  // the nested loop dispatched nothing
  EXPECT_TRUE(r.AliveAfterLoop);
  EXPECT_EQ(other.Calls, 1);  // the outer tick went on to the next registration, then the timer went
  EXPECT_FALSE(TimerWindowExists());
}

struct BandThreads {
  std::atomic<int> Arrived{0};
  int Want = 0;
  std::atomic<bool> Met{true};
  std::atomic<int> Runs{0};
  std::vector<DWORD> Threads;
  static void FC_API Band(void* ctx, int32_t band, int32_t) {
    auto* b = static_cast<BandThreads*>(ctx);
    b->Threads[band] = GetCurrentThreadId();
    b->Runs.fetch_add(1);
    b->Arrived.fetch_add(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (b->Arrived.load() < b->Want)
      if (std::chrono::steady_clock::now() > deadline) {
        b->Met = false;
        break;
      }
  }
};

int AllowedProcessors() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
  return int(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
}

TEST(FontCacheModule, WorkerPoolRunsBandsInParallelAndJoins) {
  Module& m = TheModule();
  ASSERT_NE(m.AcquireBank, nullptr);
  FcThreadBank* bank = m.AcquireBank(1);
  ASSERT_NE(bank, nullptr);
  const int workers = bank->Ops->WorkerCount(bank);
  EXPECT_EQ(workers, std::min(64, AllowedProcessors()));
  FcJob* job = bank->Ops->CreateJob(bank);
  ASSERT_NE(job, nullptr);
  BandThreads b;
  b.Want = workers;
  b.Threads.resize(workers);
  EXPECT_EQ(job->Ops->Run(job, &BandThreads::Band, &b, workers), workers);
  EXPECT_EQ(b.Runs.load(), workers);  // all done when Run returns
  EXPECT_TRUE(b.Met);
  EXPECT_EQ(int(std::set<DWORD>(b.Threads.begin(), b.Threads.end()).size()), workers);
  job->Ops->Release(job);
  bank->Ops->Release(bank);
}

// The shared pool is sized to the processors the process may run on, not to the machine.
TEST(FontCacheModule, WorkerPoolFollowsTheProcessAffinityMask) {
  Module& m = TheModule();
  ASSERT_NE(m.AcquireBank, nullptr);
  DWORD_PTR saved = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &saved, &system));
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), saved & (~saved + 1)));  // its lowest processor
  FcThreadBank* narrowed = m.AcquireBank(1);  // no other holder: a new pool
  ASSERT_NE(narrowed, nullptr);
  EXPECT_EQ(narrowed->Ops->WorkerCount(narrowed), 1);
  narrowed->Ops->Release(narrowed);
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), saved));
  FcThreadBank* full = m.AcquireBank(1);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->Ops->WorkerCount(full), std::min(64, AllowedProcessors()));
  full->Ops->Release(full);
}

}  // namespace
