// The AVX2 kernel table. This unit alone is compiled with AVX2 enabled and is reached only after
// CpuFeatures confirmed AVX2; it shares no inline code with the rest of the library.
#include "SimdAvx2.h"
#include "IppsKernelBodies.h"

namespace dovipp {
constexpr TIppsKernels Avx2Kernels = KernelTable;
}  // namespace dovipp
