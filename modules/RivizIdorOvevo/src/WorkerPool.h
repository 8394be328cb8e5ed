// The shared worker pool: a fixed set of threads that run the bands of one job at a time in
// parallel, the calling (painting) thread working along and returning only when every band is
// done. WorkerCount counts the caller: a pool of N workers has N - 1 threads. Bands are claimed by
// an atomic counter by whoever is free, the caller included, so a thread that wakes late finds its
// share done by the others; the pool keeps no other state a band could share. The threads start
// with the first job run and stop (joined) when StopThreads is called, and start again with the
// next run. A thread that cannot be started leaves its share to the others.
//
// Jobs are short (a fraction of a millisecond), so the hand-over is built for latency: each thread
// sleeps on a bell of its own (no lock shared by all of them); the caller rings bells before it
// takes its first band, waking two sleeping threads at most, and every thread that wakes to bands
// left wakes two more (a wake tree); a thread still spinning is rung without a system call. No
// more threads are rung than there are bands beyond the caller's. Both the caller waiting for the
// last band and a thread done with a job spin for a bounded while (at most a few hundred
// microseconds) before they sleep; a thread that found no band left sleeps at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "FontCacheApi.h"

namespace fontcache {

class WorkerPool {
 public:
  // Starts one of the pool's threads running body; throws when it cannot, as std::thread does.
  using ThreadStarter = std::function<std::thread(std::function<void()> body)>;
  explicit WorkerPool(int workers, ThreadStarter starter = {});
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  int Workers() const { return workers_; }
  // Runs proc(context, band, bands) for every band, each exactly once; returns the number of
  // bands run. A call from inside a band runs its bands on that thread.
  int Run(FcBandProc proc, void* context, int bands);
  // Ends and joins the threads once a running job is done; refused from inside a band.
  void StopThreads();
  int ThreadCount();  // threads running now

  // The number of processors the process may run on (its affinity mask), at least 1 and at most 64.
  static int DefaultWorkers();

 private:
  struct Job {
    FcBandProc Proc;
    void* Context;
    int Bands;
    int Wakeable;                  // threads worth waking: at most one per band beyond the caller's
    std::atomic<int> Next{0};      // the next band to claim
    std::atomic<int> NextBell{0};  // the next thread to wake
  };
  // One thread's wake-up: rung once per job (or to stop), waited for by that thread only.
  struct Bell {
    std::mutex Mutex;
    std::condition_variable Wake;
    std::atomic<bool> Rung{false};
    std::atomic<bool> Asleep{false};  // waiting on Wake, not spinning
    bool Ring();                      // true when it had to wake the thread
    void Wait(bool spinFirst);  // sleeps until rung (spinning briefly first); takes the ring
  };
  void WorkerLoop(Bell& bell);
  void StartThreads();  // with submit_ held
  static void RingBells(Job& job, Bell* bells, int most);
  void WaitForWorkers();
  static bool RunBands(Job& job);  // false when no band was left to claim

  int workers_;
  ThreadStarter starter_;
  std::unique_ptr<Bell[]> bells_;     // one per thread
  std::vector<std::thread> threads_;  // changed only with submit_ held
  bool threadsStarted_ = false;       // since the last stop, whether or not all could start
  std::mutex submit_;                 // one job at a time
  std::atomic<Job*> job_{nullptr};    // the job running now, on its caller's stack
  std::atomic<int> busy_{0};          // threads that may still hold job_
  std::atomic<bool> stop_{false};
  std::mutex finishedMutex_;
  std::condition_variable finished_;  // busy_ fell to 0
};

// The number of processors the calling thread, and so the threads it starts, may run on; 0 when
// the system does not say.
int AllowedProcessorCount();

// The process-wide pool and the jobs callers hold on it, as binary objects. The pool's threads
// run while jobs exist: releasing the last job stops them (on the releasing thread, which waits for
// them), so a holder that frees its jobs on the interface thread leaves nothing to join later.
FcThreadBank* AcquireSharedPool(int minimumWorkers);
int SharedPoolThreadCount();  // threads of the process-wide pool running now; 0 without a pool

}  // namespace fontcache
