// Processor features the routine library dispatches on. Each query runs CPUID (and XGETBV for
// the AVX register state) once and caches the answer; call it freely from any thread.
// Typical use: pick a routine form once, e.g. `static const auto Form = HasAVX2() ? Avx2 : Sse2;`.
#pragma once

namespace dovipp {

// True when the processor and the operating system support AVX2 (CPUID leaf 7 EBX bit 5, AVX and
// OSXSAVE in leaf 1, and XGETBV reporting the XMM and YMM state enabled).
bool HasAVX2();

// True when the processor has SSE2; the 32-bit build requires it, so this is a sanity query.
bool HasSSE2();

// True when MXCSR accepts the denormals-are-zero bit (0x40), read from the FXSAVE MXCSR mask.
bool HasDenormalsAreZero();

// Test seam: forces HasAVX2() to report false so the baseline forms can be exercised on machines
// that have AVX2. Not thread-safe against concurrent routine calls; tests use it between runs.
void ForceBaselineForTests(bool Force);

}  // namespace dovipp
