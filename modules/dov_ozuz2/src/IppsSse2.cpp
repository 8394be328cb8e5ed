// The SSE2 kernel table (the baseline of both builds).
#include "SimdSse2.h"
#include "IppsKernelBodies.h"

namespace dovipp {
constexpr TIppsKernels Sse2Kernels = KernelTable;
}  // namespace dovipp
