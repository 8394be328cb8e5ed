// The processors the pool may use on POSIX systems: the calling thread's affinity mask, which the
// threads it starts inherit.
#include <sched.h>

#include "WorkerPool.h"

namespace fontcache {

int AllowedProcessorCount() {
#ifdef CPU_COUNT
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) return CPU_COUNT(&allowed);
#endif
  return 0;
}

}  // namespace fontcache
