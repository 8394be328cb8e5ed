// Processor features the routine library dispatches on. Each query runs CPUID (and XGETBV for
// the AVX register state) once and caches the answer; call it freely from any thread.
// Typical use: pick a routine form once, e.g. `static const auto Form = HasAVX2() ? Avx2 : Sse2;`.
#pragma once

namespace dovipp {

// True when the processor and the operating system support AVX2 (CPUID leaf 7 EBX bit 5, AVX and
// OSXSAVE in leaf 1, and XGETBV reporting the XMM and YMM state enabled).
bool HasAVX2();

// True when the processor and the operating system support AVX-512 with byte and word operations
// (CPUID leaf 7 EBX bits 16 and 30, XGETBV reporting the XMM, YMM, opmask and ZMM state enabled).
// Implies HasAVX2(). False while either test seam below is set.
bool HasAVX512BW();

// True when the processor has SSE2; the 32-bit build requires it, so this is a sanity query.
bool HasSSE2();

// True when MXCSR accepts the denormals-are-zero bit (0x40), read from the FXSAVE MXCSR mask.
bool HasDenormalsAreZero();

// Test seam: forces HasAVX2() to report false so the baseline forms can be exercised on machines
// that have AVX2. Not thread-safe against concurrent routine calls; tests use it between runs.
void ForceBaselineForTests(bool Force);

// Test seam: forces HasAVX512BW() to report false so the AVX2 forms can be exercised on machines
// that have AVX-512. Same caveats as above.
void LimitToAvx2ForTests(bool Limit);

}  // namespace dovipp
