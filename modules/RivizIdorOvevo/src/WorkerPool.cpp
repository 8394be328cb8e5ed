#include "WorkerPool.h"

#include <algorithm>
#include <chrono>

namespace fontcache {
namespace {
thread_local bool t_inBand = false;

// How long the caller spins for the last bands before it sleeps, and how long a thread spins for
// the next job: long enough to bridge a band and a paint that follows within a few tenths of a
// millisecond, short enough that a pool at rest costs the host's process nothing.
constexpr auto kCallerSpin = std::chrono::microseconds(100);
constexpr auto kIdleSpin = std::chrono::microseconds(300);
// Waking a sleeping thread costs the waker a system call and the thread tens of microseconds
// before it runs, so the caller wakes two threads before it starts on the bands itself, and every
// thread that wakes to bands left wakes two more: the wake-ups spread out as a tree, holding up
// nobody's bands for long. A thread still spinning is rung without a system call.
constexpr int kCallerWakes = 2;
constexpr int kWorkerWakes = 2;

void CpuRelax() {
#if defined(__i386__) || defined(__x86_64__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Spins until done() holds or about `limit` has passed; pauses first, then yields the processor so
// that a thread being waited for can run on it when the machine has fewer cores than threads.
template <class Done>
bool SpinUntil(Done done, std::chrono::microseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (int i = 0;; ++i) {
    if (done()) return true;
    if (i < 128) {
      CpuRelax();
      continue;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
}

std::thread StartStdThread(std::function<void()> body) { return std::thread(std::move(body)); }
}  // namespace

bool WorkerPool::Bell::Ring() {
  // Rung before Asleep is read, and Asleep set before Rung is read (both sequentially consistent):
  // either the ringer sees the thread asleep and wakes it, or the thread sees the ring and stays up.
  Rung.store(true);
  if (!Asleep.load()) return false;
  { std::lock_guard<std::mutex> lock(Mutex); }  // the thread is waiting, or sees the ring first
  Wake.notify_one();
  return true;
}

void WorkerPool::Bell::Wait(bool spinFirst) {
  if (!spinFirst || !SpinUntil([this] { return Rung.load(); }, kIdleSpin)) {
    std::unique_lock<std::mutex> lock(Mutex);
    Asleep.store(true);
    Wake.wait(lock, [this] { return Rung.load(); });
    Asleep.store(false);
  }
  // A ring that arrives meanwhile merges with this one: the job it announces is already published.
  Rung.store(false);
}

int WorkerPool::DefaultWorkers() {
  int n = AllowedProcessorCount();
  if (n <= 0) n = int(std::min(std::thread::hardware_concurrency(), 64u));
  return std::clamp(n, 1, 64);
}

WorkerPool::WorkerPool(int workers, ThreadStarter starter)
    : workers_(std::clamp(workers, 1, 64)),
      starter_(starter ? std::move(starter) : ThreadStarter(&StartStdThread)),
      bells_(std::make_unique<Bell[]>(size_t(workers_ - 1))) {}

WorkerPool::~WorkerPool() { StopThreads(); }

void WorkerPool::StartThreads() {
  if (threadsStarted_) return;
  threadsStarted_ = true;
  try {
    threads_.reserve(size_t(workers_ - 1));
    for (int i = 0; i < workers_ - 1; ++i) threads_.push_back(starter_([this, i] { WorkerLoop(bells_[i]); }));
  } catch (...) {
    // Out of threads (or memory): the job runs on the threads there are, the caller taking the
    // bands of the missing ones; a start after the next stop tries again.
  }
}

void WorkerPool::StopThreads() {
  if (t_inBand) return;  // the band's own job could never finish
  std::lock_guard<std::mutex> serial(submit_);
  threadsStarted_ = false;
  if (threads_.empty()) return;
  stop_.store(true);
  for (size_t i = 0; i < threads_.size(); ++i) bells_[i].Ring();
  for (std::thread& t : threads_) t.join();
  for (size_t i = 0; i < threads_.size(); ++i) bells_[i].Rung.store(false);
  threads_.clear();
  stop_.store(false);
}

int WorkerPool::ThreadCount() {
  std::lock_guard<std::mutex> serial(submit_);
  return int(threads_.size());
}

bool WorkerPool::RunBands(Job& job) {
  const bool outer = t_inBand;
  t_inBand = true;
  bool ranAny = false;
  for (int band; (band = job.Next.fetch_add(1)) < job.Bands; ranAny = true) {
    try {
      job.Proc(job.Context, band, job.Bands);
    } catch (...) {
      // A band that throws is counted as done: the painting thread must never hang.
    }
  }
  t_inBand = outer;
  return ranAny;
}

void WorkerPool::RingBells(Job& job, Bell* bells, int most) {
  // Only waking a sleeping thread costs the ringer a system call, so `most` counts those; a thread
  // still spinning is rung for nothing. Once every band is claimed, a thread woken now would only
  // find the job over.
  for (int woken = 0, bell; woken < most && job.Next.load() < job.Bands;) {
    if ((bell = job.NextBell.fetch_add(1)) >= job.Wakeable) return;
    woken += bells[bell].Ring();
  }
}

void WorkerPool::WorkerLoop(Bell& bell) {
  // A thread that found no band left goes back to sleep at once; one that ran bands spins first,
  // as the next job may follow straight away.
  for (bool ranBands = false;;) {
    bell.Wait(ranBands);
    if (stop_.load()) return;
    // Counted busy before looking at the job: the caller clears job_ and then waits for busy_ to
    // reach 0, so a thread that sees the job keeps it alive until it is counted out again.
    busy_.fetch_add(1);
    ranBands = false;
    if (Job* job = job_.load()) {
      RingBells(*job, bells_.get(), kWorkerWakes);
      ranBands = RunBands(*job);
    }
    if (busy_.fetch_sub(1) == 1) {
      { std::lock_guard<std::mutex> lock(finishedMutex_); }
      finished_.notify_one();
    }
  }
}

void WorkerPool::WaitForWorkers() {
  if (SpinUntil([this] { return busy_.load() == 0; }, kCallerSpin)) return;
  std::unique_lock<std::mutex> lock(finishedMutex_);
  finished_.wait(lock, [this] { return busy_.load() == 0; });
}

int WorkerPool::Run(FcBandProc proc, void* context, int bands) {
  if (!proc || bands <= 0) return 0;
  Job job;
  job.Proc = proc;
  job.Context = context;
  job.Bands = bands;
  if (t_inBand || workers_ == 1 || bands == 1) {
    RunBands(job);
    return bands;
  }
  std::lock_guard<std::mutex> serial(submit_);
  StartThreads();
  job.Wakeable = std::min(int(threads_.size()), bands - 1);
  job_.store(&job);
  RingBells(job, bells_.get(), kCallerWakes);
  RunBands(job);
  // Every band is claimed now; each one still running is held by a thread counted in busy_ (it
  // counted itself before it claimed). Once job_ is cleared no thread can take the job up any more.
  job_.store(nullptr);
  WaitForWorkers();
  return bands;
}

// Binary objects.
namespace {

struct SharedPool {
  FcThreadBank Object;  // first member
  WorkerPool Pool;
  int Refs = 0;  // the bank's holders and its jobs
  int Jobs = 0;
  explicit SharedPool(int workers) : Pool(workers) {}
};

struct PoolJob {
  FcJob Object;  // first member
  SharedPool* Owner;
};

std::mutex g_poolLock;
SharedPool* g_pool = nullptr;

void ReleasePool(SharedPool* pool) {
  std::lock_guard<std::mutex> lock(g_poolLock);
  if (--pool->Refs > 0) return;
  if (g_pool == pool) g_pool = nullptr;
  delete pool;
}

void FC_API JobRelease(FcJob* self) {
  try {
    if (!self) return;
    auto* job = reinterpret_cast<PoolJob*>(self);
    SharedPool* owner = job->Owner;
    delete job;
    bool lastJob;
    {
      std::lock_guard<std::mutex> lock(g_poolLock);
      lastJob = --owner->Jobs == 0;
    }
    if (lastJob) owner->Pool.StopThreads();  // the owner's reference keeps it alive meanwhile
    ReleasePool(owner);
  } catch (...) {
  }
}

int32_t FC_API JobRun(FcJob* self, FcBandProc proc, void* context, int32_t bands) {
  try {
    if (!self) return 0;
    return reinterpret_cast<PoolJob*>(self)->Owner->Pool.Run(proc, context, bands);
  } catch (...) {
    return 0;
  }
}

const FcJobOps kJobOps = {&JobRelease, &JobRun};

void FC_API BankRelease(FcThreadBank* self) {
  try {
    if (self) ReleasePool(reinterpret_cast<SharedPool*>(self));
  } catch (...) {
  }
}

int32_t FC_API BankWorkerCount(FcThreadBank* self) {
  return self ? reinterpret_cast<SharedPool*>(self)->Pool.Workers() : 0;
}

FcJob* FC_API BankCreateJob(FcThreadBank* self) {
  try {
    if (!self) return nullptr;
    auto* pool = reinterpret_cast<SharedPool*>(self);
    auto* job = new PoolJob{{&kJobOps}, pool};
    std::lock_guard<std::mutex> lock(g_poolLock);
    ++pool->Refs;  // a job keeps its pool alive
    ++pool->Jobs;
    return &job->Object;
  } catch (...) {
    return nullptr;
  }
}

const FcThreadBankOps kBankOps = {&BankRelease, &BankWorkerCount, &BankCreateJob};

}  // namespace

FcThreadBank* AcquireSharedPool(int minimumWorkers) {
  std::lock_guard<std::mutex> lock(g_poolLock);
  if (!g_pool) {
    g_pool = new SharedPool(std::max(minimumWorkers, WorkerPool::DefaultWorkers()));
    g_pool->Object.Ops = &kBankOps;
  }
  ++g_pool->Refs;
  return &g_pool->Object;
}

int SharedPoolThreadCount() {
  std::lock_guard<std::mutex> lock(g_poolLock);
  return g_pool ? g_pool->Pool.ThreadCount() : 0;
}

}  // namespace fontcache
