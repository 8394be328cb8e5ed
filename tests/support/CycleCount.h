// How many times a test repeats a create-and-destroy cycle. Leak tests need many cycles to show a
// small leak; the heap-checked run of the same test validates the whole heap at every allocation,
// where one tenth of the cycles finds a write after free just as well in a fraction of the time.
#pragma once

#include <cstdlib>

namespace vptest {

// True inside tools/heap-check, which sets VP_HEAP_CHECK for the test it runs.
inline bool UnderHeapCheck() {
  const char* Value = std::getenv("VP_HEAP_CHECK");
  return Value && *Value && *Value != '0';
}

inline int CycleCount(int Full) {
  if (!UnderHeapCheck()) return Full;
  const int Reduced = Full / 10;
  return Reduced < 5 ? (Full < 5 ? Full : 5) : Reduced;
}

}  // namespace vptest
