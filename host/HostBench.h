// `poisehost bench`: times the plug-in's render through its raw slot against a memcpy of the
// same bytes in the host, at settled cross-term gains, settled diagonal gains, unity in place
// and ramping gains, in cache (one 512-frame block) and streaming (64 MiB in 512-frame blocks).
// Prints "<name> <ratio>x (target <= <value>)" per case; the minimum of many runs is used.
#pragma once

#include <cstdint>

namespace vphost {

class PlugInstance;

void RunBench(PlugInstance& plug, int32_t paramCount);

}  // namespace vphost
