#include "WorkerPool.h"

#include <algorithm>

namespace fontcache {
namespace {
thread_local bool t_inBand = false;
}

int WorkerPool::DefaultWorkers() {
  const unsigned n = std::thread::hardware_concurrency();
  return int(std::clamp<unsigned>(n == 0 ? 1 : n, 1, 64));
}

WorkerPool::WorkerPool(int workers) : workers_(std::clamp(workers, 1, 64)) {}

WorkerPool::~WorkerPool() { StopThreads(); }

void WorkerPool::StartThreads() {
  if (!threads_.empty()) return;
  for (int i = 1; i < workers_; ++i) threads_.emplace_back([this] { WorkerLoop(); });
}

void WorkerPool::StopThreads() {
  if (t_inBand) return;  // the band's own job could never finish
  std::lock_guard<std::mutex> serial(submit_);
  if (threads_.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = false;
}

int WorkerPool::ThreadCount() {
  std::lock_guard<std::mutex> serial(submit_);
  return int(threads_.size());
}

void WorkerPool::RunBands(Job& job) {
  const bool outer = t_inBand;
  t_inBand = true;
  for (int band; (band = job.Next.fetch_add(1)) < job.Bands;) {
    try {
      job.Proc(job.Context, band, job.Bands);
    } catch (...) {
      // A band that throws is counted as done: the painting thread must never hang.
    }
    job.Done.fetch_add(1);
  }
  t_inBand = outer;
}

void WorkerPool::WorkerLoop() {
  uint64_t seen = 0;
  for (;;) {
    Job* job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || (job_ && generation_ != seen); });
      if (stop_) return;
      seen = generation_;
      job = job_;
      ++busy_;
    }
    RunBands(*job);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --busy_;
    }
    finished_.notify_all();
  }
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
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = &job;
    ++generation_;
  }
  wake_.notify_all();
  RunBands(job);
  std::unique_lock<std::mutex> lock(mutex_);
  // The job lives on this stack: wait until no worker still holds it.
  finished_.wait(lock, [&] { return job.Done.load() >= bands && busy_ == 0; });
  job_ = nullptr;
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
