// The shared animation timer's dispatch core (on a test clock) and the worker pool, including the
// module's binary objects. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sched.h>
#endif

#include "AnimTimer.h"
#include "FontCacheModule.h"
#include "WorkerPool.h"

namespace {

using fontcache::AnimTimerCore;

struct TestClock {
  int64_t Now = 1000;
  AnimTimerCore::Clock Fn() { return [this] { return Now; }; }
};

// A registration target that records its calls and can act from inside its callback.
struct Probe {
  AnimTimerCore* Core = nullptr;
  int Calls = 0;
  std::vector<int> Ticks;
  std::function<void(Probe&)> OnCall;
  static void FC_API Callback(void* self) {
    auto* p = static_cast<Probe*>(self);
    ++p->Calls;
    p->Ticks.push_back(p->Core->TicksDue());
    if (p->OnCall) p->OnCall(*p);
  }
  static void FC_API Other(void* self) { ++static_cast<Probe*>(self)->Calls; }
};

TEST(FontCacheAnimTimer, CallsOncePerIntervalAndCountsElapsedIntervals) {
  TestClock clock;
  AnimTimerCore core(clock.Fn(), 20);
  Probe p;
  p.Core = &core;
  EXPECT_EQ(core.Register(&Probe::Callback, &p), 1);
  EXPECT_EQ(core.Register(&Probe::Callback, &p), 2);
  EXPECT_EQ(core.Register(nullptr, &p), 0);
  EXPECT_EQ(core.Dispatch(), 0);  // no interval yet
  clock.Now += 19;
  EXPECT_EQ(core.Dispatch(), 0);
  clock.Now += 1;
  EXPECT_EQ(core.Dispatch(), 1);
  EXPECT_EQ(core.Dispatch(), 0);  // once per interval
  clock.Now += 65;                // a late tick: 3 more intervals, one call
  EXPECT_EQ(core.Dispatch(), 1);
  EXPECT_EQ(p.Ticks, (std::vector<int>{1, 3}));
  core.SetInterval(50);
  EXPECT_EQ(core.Interval(), 50);
  clock.Now += 49;
  EXPECT_EQ(core.Dispatch(), 0);
  clock.Now += 1;
  EXPECT_EQ(core.Dispatch(), 1);
  EXPECT_EQ(p.Ticks.back(), 1);
  core.SetInterval(0);
  EXPECT_EQ(core.Interval(), 1);
}

TEST(FontCacheAnimTimer, CallbacksMayChangeTheListWhileItIsDispatched) {
  TestClock clock;
  AnimTimerCore core(clock.Fn(), 10);
  Probe self, before, after, added, victim;
  for (Probe* p : {&self, &before, &after, &added, &victim}) p->Core = &core;
  // `self` stops its own effect, adds `added` and removes `victim` (registered after it).
  self.OnCall = [&](Probe& me) {
    EXPECT_TRUE(core.Unregister(&Probe::Callback, &me));
    EXPECT_FALSE(core.Unregister(&Probe::Callback, &me));
    EXPECT_EQ(core.Register(&Probe::Callback, &added), 1);
    EXPECT_TRUE(core.UnregisterAll(&victim));
  };
  core.Register(&Probe::Callback, &before);
  core.Register(&Probe::Callback, &self);
  core.Register(&Probe::Callback, &victim);
  core.Register(&Probe::Other, &victim);
  core.Register(&Probe::Callback, &after);
  clock.Now += 10;
  EXPECT_EQ(core.Dispatch(), 3);  // before, self, after
  EXPECT_EQ(before.Calls, 1);
  EXPECT_EQ(self.Calls, 1);
  EXPECT_EQ(victim.Calls, 0);
  EXPECT_EQ(after.Calls, 1);
  EXPECT_EQ(added.Calls, 0);  // joins on the next tick
  EXPECT_EQ(core.Count(), 3);
  clock.Now += 10;
  EXPECT_EQ(core.Dispatch(), 3);
  EXPECT_EQ(self.Calls, 1);
  EXPECT_EQ(added.Calls, 1);
  EXPECT_EQ(added.Ticks, std::vector<int>{1});
}

TEST(FontCacheAnimTimer, UnregisterThenRegisterInOneCallbackAndNestedDispatch) {
  TestClock clock;
  AnimTimerCore core(clock.Fn(), 10);
  Probe p;
  p.Core = &core;
  p.OnCall = [&](Probe& me) {
    EXPECT_EQ(core.Dispatch(), 0);  // a nested dispatch (a modal loop inside a callback) does nothing
    core.Unregister(&Probe::Callback, &me);
    EXPECT_EQ(core.Register(&Probe::Callback, &me), 1);
  };
  core.Register(&Probe::Callback, &p);
  for (int i = 0; i < 3; ++i) {
    clock.Now += 10;
    core.Dispatch();
  }
  EXPECT_EQ(p.Calls, 3);
  EXPECT_EQ(core.Count(), 1);
  EXPECT_FALSE(core.UnregisterAll(nullptr));
}

TEST(FontCacheAnimTimer, SharedTimerIsOneObjectAndReleaseWithRegistrationsIsSafe) {
  FcAnimTimer* a = fontcache::AcquireAnimTimer();
  FcAnimTimer* b = fontcache::AcquireAnimTimer();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  Probe p;
  EXPECT_EQ(a->Ops->RegisterAnim(a, &Probe::Other, &p), 1);
  EXPECT_EQ(a->Ops->RegisterAnim(a, &Probe::Other, &p), 2);
  a->Ops->SetInterval(a, 5);
  EXPECT_EQ(a->Ops->Interval(a), 5);
  std::this_thread::sleep_for(std::chrono::milliseconds(12));
  EXPECT_EQ(a->Ops->Pump(a), 1);
  EXPECT_EQ(p.Calls, 1);
  // From another thread the timer refuses to act: callbacks belong to the interface thread.
  std::thread([a] { EXPECT_EQ(a->Ops->RegisterAnim(a, &Probe::Other, nullptr), 0); }).join();
  b->Ops->Release(b);
  a->Ops->Release(a);  // registrations left: dropped with the timer
  FcAnimTimer* c = fontcache::AcquireAnimTimer();
  EXPECT_EQ(c->Ops->AnimCount(c), 0);
  c->Ops->Release(c);
}

TEST(FontCacheAnimTimer, IntervalChangedInsideATickKeepsEveryRegistrationTicking) {
  // The change comes from the first registration's call at tick 500; the second one was due at
  // that tick too. Afterwards both run once per new interval, whatever the new length.
  for (int newInterval : {10, 4, 35}) {
    TestClock clock;
    AnimTimerCore core(clock.Fn(), 10);
    Probe changer, other;
    changer.Core = other.Core = &core;
    changer.OnCall = [&](Probe& me) {
      if (me.Calls == 1) core.SetInterval(newInterval);
    };
    core.Register(&Probe::Callback, &changer);
    core.Register(&Probe::Callback, &other);
    clock.Now += 10 * 500;
    EXPECT_EQ(core.Dispatch(), 1) << newInterval;  // `other` waits for the first tick of the new count
    for (int i = 0; i < 400; ++i) {
      clock.Now += newInterval;
      core.Dispatch();
    }
    EXPECT_EQ(changer.Calls, 401) << newInterval;
    EXPECT_EQ(other.Calls, 400) << newInterval;
    EXPECT_EQ(changer.Ticks.back(), 1) << newInterval;
    EXPECT_EQ(other.Ticks.back(), 1) << newInterval;
  }
}

// Releases the timer on its first call and then runs a nested message loop, which reaches the
// timer's pump again (natively the loop is the pump call itself).
struct NestedReleaser {
  FcAnimTimer* Timer;
  int Calls = 0;
  int NestedCalls = -1;
  static void FC_API Callback(void* self) {
    auto* r = static_cast<NestedReleaser*>(self);
    if (++r->Calls > 1) return;
    r->Timer->Ops->Release(r->Timer);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    r->NestedCalls = r->Timer->Ops->Pump(r->Timer);
  }
};

TEST(FontCacheAnimTimer, ReleaseInsideATickThenANestedLoopFreesOnlyAfterTheOuterDispatch) {
  FcAnimTimer* t = fontcache::AcquireAnimTimer();
  NestedReleaser r{t};
  Probe other;
  t->Ops->SetInterval(t, 1);
  t->Ops->RegisterAnim(t, &NestedReleaser::Callback, &r);
  t->Ops->RegisterAnim(t, &Probe::Other, &other);
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  EXPECT_EQ(t->Ops->Pump(t), 2);  // the outer dispatch goes on with the registration after it
  EXPECT_EQ(r.NestedCalls, 0);
  EXPECT_EQ(other.Calls, 1);
  FcAnimTimer* fresh = fontcache::AcquireAnimTimer();
  EXPECT_EQ(fresh->Ops->AnimCount(fresh), 0);
  fresh->Ops->Release(fresh);
}

TEST(FontCacheAnimTimer, ReleaseFromAnotherThreadIsRefused) {
  FcAnimTimer* a = fontcache::AcquireAnimTimer();
  Probe p;
  ASSERT_EQ(a->Ops->RegisterAnim(a, &Probe::Other, &p), 1);
  std::thread([a] { a->Ops->Release(a); }).join();
  // Still the same live timer with its registration: the foreign release did not count.
  FcAnimTimer* b = fontcache::AcquireAnimTimer();
  EXPECT_EQ(b, a);
  EXPECT_EQ(b->Ops->AnimCount(b), 1);
  b->Ops->Release(b);
  a->Ops->Release(a);
  FcAnimTimer* fresh = fontcache::AcquireAnimTimer();
  EXPECT_EQ(fresh->Ops->AnimCount(fresh), 0);
  fresh->Ops->Release(fresh);
}

struct Releaser {
  FcAnimTimer* Timer;
  int Calls = 0;
  static void FC_API Callback(void* self) {
    auto* r = static_cast<Releaser*>(self);
    ++r->Calls;
    r->Timer->Ops->Release(r->Timer);
  }
};

TEST(FontCacheAnimTimer, ReleaseFromInsideACallbackIsSafe) {
  FcAnimTimer* t = fontcache::AcquireAnimTimer();
  Releaser r{t};
  Probe other;
  t->Ops->SetInterval(t, 1);
  t->Ops->RegisterAnim(t, &Releaser::Callback, &r);
  t->Ops->RegisterAnim(t, &Probe::Other, &other);
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  t->Ops->Pump(t);  // the timer is freed after this dispatch returns
  EXPECT_EQ(r.Calls, 1);
  EXPECT_EQ(other.Calls, 1);
  FcAnimTimer* fresh = fontcache::AcquireAnimTimer();
  EXPECT_EQ(fresh->Ops->AnimCount(fresh), 0);
  fresh->Ops->Release(fresh);
}

struct BandLog {
  std::vector<std::atomic<int>> Runs;
  std::atomic<int> Arrived{0};
  int WaitFor = 0;
  std::atomic<bool> AllMet{true};
  explicit BandLog(int bands) : Runs(bands) {}
  static void FC_API Band(void* ctx, int32_t band, int32_t bands) {
    auto* log = static_cast<BandLog*>(ctx);
    log->Runs[band].fetch_add(1);
    // A barrier: with WaitFor bands running at the same time every one of them gets past it.
    log->Arrived.fetch_add(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (log->Arrived.load() < log->WaitFor) {
      if (std::chrono::steady_clock::now() > deadline) {
        log->AllMet = false;
        break;
      }
      std::this_thread::yield();
    }
  }
};

TEST(FontCacheWorkerPool, RunsEveryBandOnceInParallelAndJoins) {
  fontcache::WorkerPool pool(4);
  EXPECT_EQ(pool.Workers(), 4);
  BandLog log(4);
  log.WaitFor = 4;  // only possible when all four bands run at once
  EXPECT_EQ(pool.Run(&BandLog::Band, &log, 4), 4);
  EXPECT_TRUE(log.AllMet);
  for (auto& r : log.Runs) EXPECT_EQ(r.load(), 1);
  // More bands than workers, repeatedly: each exactly once per run.
  for (int round = 0; round < 50; ++round) {
    BandLog many(37);
    EXPECT_EQ(pool.Run(&BandLog::Band, &many, 37), 37);
    for (auto& r : many.Runs) ASSERT_EQ(r.load(), 1);
  }
  EXPECT_EQ(pool.Run(nullptr, nullptr, 3), 0);
  EXPECT_EQ(pool.Run(&BandLog::Band, &log, 0), 0);
}

struct Nested {
  fontcache::WorkerPool* Pool;
  std::atomic<int> Inner{0};
  static void FC_API InnerBand(void* ctx, int32_t, int32_t) { static_cast<Nested*>(ctx)->Inner.fetch_add(1); }
  static void FC_API OuterBand(void* ctx, int32_t, int32_t) {
    auto* n = static_cast<Nested*>(ctx);
    n->Pool->Run(&InnerBand, n, 3);
  }
};

TEST(FontCacheWorkerPool, NestedAndConcurrentSubmissionsComplete) {
  fontcache::WorkerPool pool(3);
  Nested n{&pool};
  EXPECT_EQ(pool.Run(&Nested::OuterBand, &n, 4), 4);
  EXPECT_EQ(n.Inner.load(), 12);
  std::vector<std::thread> painters;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    painters.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        BandLog log(5);
        pool.Run(&BandLog::Band, &log, 5);
        for (auto& r : log.Runs) wrong += r.load() != 1;
      }
    });
  for (auto& t : painters) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(FontCacheWorkerPool, SharedBankIsSizedToTheMachineAndJobsKeepItAlive) {
  FcThreadBank* bank = fontcache::AcquireThreadBank(1);
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(bank, fontcache::AcquireThreadBank(1));
  bank->Ops->Release(bank);
  const int workers = bank->Ops->WorkerCount(bank);
  EXPECT_EQ(workers, fontcache::WorkerPool::DefaultWorkers());
  FcJob* job = bank->Ops->CreateJob(bank);
  bank->Ops->Release(bank);  // the job still holds the pool
  BandLog log(workers);
  EXPECT_EQ(job->Ops->Run(job, &BandLog::Band, &log, workers), workers);
  for (auto& r : log.Runs) EXPECT_EQ(r.load(), 1);
  job->Ops->Release(job);
}

TEST(FontCacheWorkerPool, ThreadsStopOnRequestAndStartAgainWithTheNextRun) {
  fontcache::WorkerPool pool(4);
  EXPECT_EQ(pool.ThreadCount(), 0);  // nothing runs before the first job
  for (int round = 0; round < 3; ++round) {
    BandLog log(4);
    log.WaitFor = 4;  // all four bands at once: the threads are back
    EXPECT_EQ(pool.Run(&BandLog::Band, &log, 4), 4);
    EXPECT_TRUE(log.AllMet) << round;
    EXPECT_EQ(pool.ThreadCount(), 3);
    pool.StopThreads();
    EXPECT_EQ(pool.ThreadCount(), 0);
  }
}

// Bands that count themselves once they are over; one of them may take a while, longer than the
// caller spins, so the caller has to sleep until the thread running it is done.
struct PacedBands {
  std::vector<std::atomic<int>> Done;
  int SlowBand = -1;
  explicit PacedBands(int bands) : Done(bands) {}
  static void FC_API Band(void* ctx, int32_t band, int32_t) {
    auto* p = static_cast<PacedBands*>(ctx);
    if (band == p->SlowBand) std::this_thread::sleep_for(std::chrono::microseconds(400));
    p->Done[band].fetch_add(1);
  }
  int Wrong() const {  // bands not run exactly once by the time the job returned
    int wrong = 0;
    for (auto& d : Done) wrong += d.load() != 1;
    return wrong;
  }
};

// Many small jobs from two painting threads: fewer, as many and more bands than workers, some
// straight after the last (the threads still spinning), some after a pause (the threads asleep),
// some with a slow band. A lost wake-up hangs here; a job returning early shows a band not done.
TEST(FontCacheWorkerPool, BackToBackJobsFromTwoThreadsRunEveryBandOnce) {
  fontcache::WorkerPool pool(4);
  std::atomic<int> wrong{0};
  auto paint = [&](int seed) {
    for (int i = 0; i < 300; ++i) {
      PacedBands job(1 + (i * 7 + seed) % 9);
      if (i % 25 == seed) job.SlowBand = i % int(job.Done.size());
      if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (pool.Run(&PacedBands::Band, &job, int(job.Done.size())) != int(job.Done.size())) ++wrong;
      wrong += job.Wrong();
    }
  };
  std::thread other(paint, 3);
  paint(0);
  other.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Stops land at any point of another thread's stream of jobs: while the threads run a job, spin
// after one or sleep; every job still completes in full and the threads come back each time.
TEST(FontCacheWorkerPool, StopStartCyclesDuringAStreamOfJobs) {
  fontcache::WorkerPool pool(4);
  std::atomic<bool> painting{true};
  std::atomic<int> wrong{0}, jobs{0};
  std::thread painter([&] {
    for (int i = 0; painting.load() || i < 200; ++i) {
      PacedBands job(6);
      if (i % 20 == 0) job.SlowBand = 5;
      pool.Run(&PacedBands::Band, &job, 6);
      wrong += job.Wrong();
      jobs.fetch_add(1);
      if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(100 * (i % 7)));
    }
  });
  for (int stop = 0; stop < 100; ++stop) {
    pool.StopThreads();
    std::this_thread::sleep_for(std::chrono::microseconds(50 * (stop % 9)));
  }
  painting = false;
  painter.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GE(jobs.load(), 200);
  pool.StopThreads();
  EXPECT_EQ(pool.ThreadCount(), 0);
  BandLog log(4);
  log.WaitFor = 4;  // all four bands at once: every thread came back
  EXPECT_EQ(pool.Run(&BandLog::Band, &log, 4), 4);
  EXPECT_TRUE(log.AllMet);
}

// Starts the pool's threads through std::thread until `Allowed` have started, then fails as the
// system does when it is out of threads.
struct LimitedStarter {
  std::shared_ptr<std::atomic<int>> Allowed;
  std::thread operator()(std::function<void()> body) const {
    if (Allowed->fetch_sub(1) <= 0)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  }
};

// Threads that cannot be started leave their bands to the caller and the threads that did start:
// every band still runs exactly once, and the next start after a stop tries again.
TEST(FontCacheWorkerPool, ThreadsThatFailToStartLeaveNoBandUnrun) {
  for (int allowed : {0, 1, 2}) {
    auto budget = std::make_shared<std::atomic<int>>(allowed);
    fontcache::WorkerPool pool(4, LimitedStarter{budget});
    BandLog log(9);
    log.WaitFor = allowed + 1;  // the threads that started take part
    EXPECT_EQ(pool.Run(&BandLog::Band, &log, 9), 9) << allowed;
    EXPECT_TRUE(log.AllMet) << allowed;
    for (auto& r : log.Runs) EXPECT_EQ(r.load(), 1) << allowed;
    EXPECT_EQ(pool.ThreadCount(), allowed);
    pool.StopThreads();
    budget->store(3);
    BandLog all(4);
    all.WaitFor = 4;
    EXPECT_EQ(pool.Run(&BandLog::Band, &all, 4), 4);
    EXPECT_TRUE(all.AllMet) << allowed;
    EXPECT_EQ(pool.ThreadCount(), 3);
  }
}

// A thread that is slow to come up holds up nothing: its bands are taken by whoever is free and
// the job returns while the thread has not yet looked at it.
TEST(FontCacheWorkerPool, BandsOfAThreadThatWakesLateAreDoneByOthers) {
  std::atomic<bool> release{false};
  std::atomic<int> started{0};
  fontcache::WorkerPool pool(3, [&](std::function<void()> body) {
    const bool late = started.fetch_add(1) == 0;
    return std::thread([&release, late, body = std::move(body)] {
      while (late && !release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      body();
    });
  });
  for (int round = 0; round < 20; ++round) {
    PacedBands job(8);
    EXPECT_EQ(pool.Run(&PacedBands::Band, &job, 8), 8);
    EXPECT_EQ(job.Wrong(), 0) << round;
  }
  release = true;
  BandLog log(3);
  log.WaitFor = 3;  // and once up, it takes part
  EXPECT_EQ(pool.Run(&BandLog::Band, &log, 3), 3);
  EXPECT_TRUE(log.AllMet);
  pool.StopThreads();
  EXPECT_EQ(pool.ThreadCount(), 0);
}

#ifndef _WIN32
// The default worker count is the number of processors the process may run on, not the machine's.
TEST(FontCacheWorkerPool, DefaultWorkersFollowTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
  EXPECT_EQ(fontcache::WorkerPool::DefaultWorkers(), std::min(CPU_COUNT(&saved), 64));
  cpu_set_t narrowed;
  CPU_ZERO(&narrowed);
  int kept = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
    if (CPU_ISSET(cpu, &saved)) {
      CPU_SET(cpu, &narrowed);
      ASSERT_EQ(sched_setaffinity(0, sizeof(narrowed), &narrowed), 0);
      EXPECT_EQ(fontcache::WorkerPool::DefaultWorkers(), ++kept);
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
}

// Threads spin only briefly after a job: a pool at rest takes next to no processor time (the
// process's, all its threads together; a lasting busy wait of three threads would take three times
// the wall time).
TEST(FontCacheWorkerPool, IdlePoolTakesNoProcessorTime) {
  fontcache::WorkerPool pool(4);
  BandLog log(4);
  log.WaitFor = 4;  // every thread runs a band, and so spins after it
  EXPECT_EQ(pool.Run(&BandLog::Band, &log, 4), 4);
  EXPECT_TRUE(log.AllMet);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // past the threads' spin
  const std::clock_t before = std::clock();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double cpuSeconds = double(std::clock() - before) / CLOCKS_PER_SEC;
  EXPECT_LT(cpuSeconds, 0.05);
  EXPECT_EQ(pool.ThreadCount(), 3);
}
#endif

struct StopperBand {
  fontcache::WorkerPool* Pool;
  std::atomic<int> Runs{0};
  static void FC_API Band(void* ctx, int32_t, int32_t) {
    auto* s = static_cast<StopperBand*>(ctx);
    s->Pool->StopThreads();  // refused: the band's own job is still running
    s->Runs.fetch_add(1);
  }
};

TEST(FontCacheWorkerPool, StopFromInsideABandIsRefused) {
  fontcache::WorkerPool pool(3);
  StopperBand s{&pool};
  EXPECT_EQ(pool.Run(&StopperBand::Band, &s, 6), 6);
  EXPECT_EQ(s.Runs.load(), 6);
  EXPECT_EQ(pool.ThreadCount(), 2);
}

TEST(FontCacheWorkerPool, SharedPoolThreadsRunWhileJobsExist) {
  FcThreadBank* bank = fontcache::AcquireThreadBank(2);
  ASSERT_NE(bank, nullptr);
  const int workers = bank->Ops->WorkerCount(bank);
  auto runAll = [workers](FcJob* job) {
    BandLog log(workers);
    log.WaitFor = workers;  // every band at once: all threads are running
    EXPECT_EQ(job->Ops->Run(job, &BandLog::Band, &log, workers), workers);
    EXPECT_TRUE(log.AllMet);
  };
  FcJob* a = bank->Ops->CreateJob(bank);
  FcJob* b = bank->Ops->CreateJob(bank);
  runAll(a);
  EXPECT_EQ(fontcache::SharedPoolThreadCount(), workers - 1);
  b->Ops->Release(b);
  EXPECT_EQ(fontcache::SharedPoolThreadCount(), workers - 1);  // a job is left
  a->Ops->Release(a);
  EXPECT_EQ(fontcache::SharedPoolThreadCount(), 0);  // the last job stopped them; the bank is still held
  FcJob* c = bank->Ops->CreateJob(bank);
  runAll(c);  // a later first use starts them again
  EXPECT_EQ(fontcache::SharedPoolThreadCount(), workers - 1);
  c->Ops->Release(c);
  EXPECT_EQ(fontcache::SharedPoolThreadCount(), 0);
  bank->Ops->Release(bank);
}

}  // namespace
