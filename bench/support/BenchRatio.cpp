/*
 * Prints one ratio line per measurement and flushes it at once, so each result shows before the
 * next pair runs.
 */
#include "BenchRatio.h"

namespace vpbench {

bool Report(const std::string& name, double ratio, Goal goal, double target) {
  bool met = goal == Goal::AtMost ? ratio <= target : ratio >= target;
  std::printf("%s %.3fx (target %s %.2f)%s\n", name.c_str(), ratio, goal == Goal::AtMost ? "<=" : ">=",
              target, met ? "" : "  MISSED");
  std::fflush(stdout);
  return met;
}

}  // namespace vpbench
