// The processors the pool may use on Windows: the process's affinity mask.
#include <windows.h>

#include <bitset>

#include "WorkerPool.h"

namespace fontcache {

int AllowedProcessorCount() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
  return int(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
}

}  // namespace fontcache
