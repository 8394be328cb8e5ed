// The shared worker pool: a fixed set of threads that run the bands of one job at a time in
// parallel, the calling (painting) thread working along and returning only when every band is
// done. WorkerCount counts the caller: a pool of N workers has N - 1 threads. Bands are claimed by
// an atomic counter; the pool keeps no other state a band could share. The threads start with the
// first job run and stop (joined) when StopThreads is called, and start again with the next run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "FontCacheApi.h"

namespace fontcache {

class WorkerPool {
 public:
  explicit WorkerPool(int workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  int Workers() const { return workers_; }
  // Runs proc(context, band, bands) for every band; returns the number of bands run. A call
  // from inside a band runs its bands on that thread.
  int Run(FcBandProc proc, void* context, int bands);
  // Ends and joins the threads once a running job is done; refused from inside a band.
  void StopThreads();
  int ThreadCount();  // threads running now

  // The machine's core count, at least 1 and at most 64.
  static int DefaultWorkers();

 private:
  struct Job {
    FcBandProc Proc;
    void* Context;
    int Bands;
    std::atomic<int> Next{0};
    std::atomic<int> Done{0};
  };
  void WorkerLoop();
  void StartThreads();  // with submit_ held
  static void RunBands(Job& job);

  int workers_;
  std::vector<std::thread> threads_;  // changed only with submit_ held
  std::mutex submit_;  // one job at a time
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  Job* job_ = nullptr;
  uint64_t generation_ = 0;
  int busy_ = 0;
  bool stop_ = false;
};

// The process-wide pool and the jobs callers hold on it, as binary objects. The pool's threads
// run while jobs exist: releasing the last job stops them (on the releasing thread, which waits for
// them), so a holder that frees its jobs on the interface thread leaves nothing to join later.
FcThreadBank* AcquireSharedPool(int minimumWorkers);
int SharedPoolThreadCount();  // threads of the process-wide pool running now; 0 without a pool

}  // namespace fontcache
