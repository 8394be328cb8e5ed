// Row helpers shared by the compositor's kept faces and the gradient's kept shading: a copy of
// one row's bytes and a test for a row of one 32-bit value, 64 bytes per step. The runtime's
// memcpy is called per row here, and on some runtimes a short copy goes far below a wide loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixelrows {

inline void CopyBytes(uint8_t* To, const uint8_t* From, size_t Bytes) {
  size_t I = 0;
#if defined(__SSE2__)
  for (; I + 64 <= Bytes; I += 64) {
    const auto* S = reinterpret_cast<const __m128i*>(From + I);
    auto* D = reinterpret_cast<__m128i*>(To + I);
    const __m128i A = _mm_loadu_si128(S), B = _mm_loadu_si128(S + 1), C = _mm_loadu_si128(S + 2),
                  E = _mm_loadu_si128(S + 3);
    _mm_storeu_si128(D, A);
    _mm_storeu_si128(D + 1, B);
    _mm_storeu_si128(D + 2, C);
    _mm_storeu_si128(D + 3, E);
  }
  for (; I + 16 <= Bytes; I += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(To + I), _mm_loadu_si128(reinterpret_cast<const __m128i*>(From + I)));
#endif
  for (; I + 4 <= Bytes; I += 4) std::memcpy(To + I, From + I, 4);
  for (; I < Bytes; ++I) To[I] = From[I];
}

// Whether Pixels 32-bit pixels at Row all equal Value.
inline bool AllPixels(const uint8_t* Row, uint32_t Value, size_t Pixels) {
  size_t I = 0;
#if defined(__SSE2__)
  const __m128i V = _mm_set1_epi32(static_cast<int32_t>(Value));
  for (; I + 16 <= Pixels; I += 16) {
    const auto* A = reinterpret_cast<const __m128i*>(Row + 4 * I);
    const __m128i Any =
        _mm_or_si128(_mm_or_si128(_mm_xor_si128(_mm_loadu_si128(A), V), _mm_xor_si128(_mm_loadu_si128(A + 1), V)),
                     _mm_or_si128(_mm_xor_si128(_mm_loadu_si128(A + 2), V), _mm_xor_si128(_mm_loadu_si128(A + 3), V)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(Any, _mm_setzero_si128())) != 0xFFFF) return false;
  }
#endif
  for (; I < Pixels; ++I) {
    uint32_t P;
    std::memcpy(&P, Row + 4 * I, 4);
    if (P != Value) return false;
  }
  return true;
}

}  // namespace pixelrows
