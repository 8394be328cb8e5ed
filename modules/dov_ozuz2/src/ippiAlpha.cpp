// Alpha premultiplication and constant-alpha composition of 8-bit images.
// Premultiplication is exact: c * a / 255 rounded to nearest (255 is odd, so there are no ties).
// With T = c * a + 128 it is (T + (T >> 8)) >> 8, which equals the high half of T * 257 for every
// T below 2^16; the vector loops use that one multiplication.
// Composition with constant alphas weighs every byte of both images by the same two factors, so
// C3 and C4 (channel 4 treated as a colour) share one byte-stream kernel. The factors are held
// in 1/16384 steps and the sum is rounded to nearest, half up: the result is within one level of
// the exact value and exact whenever a factor is 0 or 1. Both loops have AVX2 and AVX-512 forms,
// chosen when the processor and the system support them; the results are the same bytes.
#include <immintrin.h>

#include <climits>
#include <cstdint>

#include "CpuFeatures.h"
#include "DovIppRoutines.h"
#include "ippiCommon.h"

namespace dovipp {

using ippi::CheckImage;
using ippi::Row;

namespace {

// Published status for an alpha type outside the list.
constexpr IppStatus ippStsAlphaTypeErr = -59;

constexpr int WeightBits = 14;
constexpr int WeightOne = 1 << WeightBits;

inline Ipp8u Premultiply(unsigned Colour, unsigned Alpha) {
  const unsigned T = Colour * Alpha + 128;
  return static_cast<Ipp8u>((T + (T >> 8)) >> 8);
}

void PremultiplyRow(Ipp8u* P, int Width) {
  int X = 0;
  const __m128i Zero = _mm_setzero_si128();
  const __m128i Half = _mm_set1_epi16(128), Scale257 = _mm_set1_epi16(257);
  const __m128i AlphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  for (; X + 4 <= Width; X += 4) {
    const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 4 * X));
    __m128i Halves[2] = {_mm_unpacklo_epi8(V, Zero), _mm_unpackhi_epi8(V, Zero)};
    for (__m128i& H : Halves) {
      const __m128i A = _mm_shufflehi_epi16(_mm_shufflelo_epi16(H, 0xFF), 0xFF);
      const __m128i T = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(H, A), Half), Scale257);
      H = _mm_or_si128(_mm_and_si128(AlphaLanes, H), _mm_andnot_si128(AlphaLanes, T));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(P + 4 * X), _mm_packus_epi16(Halves[0], Halves[1]));
  }
  for (; X < Width; ++X) {
    Ipp8u* Px = P + 4 * X;
    for (int C = 0; C < 3; ++C) Px[C] = Premultiply(Px[C], Px[3]);
  }
}

struct TWeights {
  int A;  // factor of the first image, in 1/16384
  int B;  // factor of the second image
};

// The two factors as multiples of 1/65025 (both alphas in 1/255), then rounded to 1/16384.
bool CompositionWeights(IppiAlphaType Type, int A1, int A2, TWeights& Out) {
  const int N1 = 255 - A1, N2 = 255 - A2;
  auto Factors = [&Out](int PA, int PB) {
    auto ToWeight = [](int P) { return int((int64_t(P) * WeightOne + 65025 / 2) / 65025); };
    Out = {ToWeight(PA), ToWeight(PB)};
    return true;
  };
  switch (Type) {
    case ippAlphaOver: return Factors(A1 * 255, N1 * A2);
    case ippAlphaIn: return Factors(A1 * A2, 0);
    case ippAlphaOut: return Factors(A1 * N2, 0);
    case ippAlphaATop: return Factors(A1 * A2, N1 * A2);
    case ippAlphaXor: return Factors(A1 * N2, N1 * A2);
    case ippAlphaPlus: return Factors(A1 * 255, A2 * 255);
    case ippAlphaOverPremul: return Factors(65025, N1 * 255);
    case ippAlphaInPremul: return Factors(A2 * 255, 0);
    case ippAlphaOutPremul: return Factors(N2 * 255, 0);
    case ippAlphaATopPremul: return Factors(A2 * 255, N1 * 255);
    case ippAlphaXorPremul: return Factors(N2 * 255, N1 * 255);
    case ippAlphaPlusPremul: return Factors(65025, 65025);
  }
  return false;
}

inline Ipp8u Compose(int A, int B, TWeights W) {
  return ippi::SaturateToByte((A * W.A + B * W.B + WeightOne / 2) >> WeightBits);
}

// Bytes of both images are interleaved first, so one widening gives the (a, b) word pairs that
// the multiply-add weighs; the byte order comes back unchanged through the two packs.
void ComposeRow(const Ipp8u* A, const Ipp8u* B, Ipp8u* D, int Bytes, TWeights W) {
  const __m128i Pair = _mm_set1_epi32((W.B << 16) | W.A);
  const __m128i Round = _mm_set1_epi32(WeightOne / 2);
  const __m128i Zero = _mm_setzero_si128();
  auto Sum4 = [&](__m128i AB) {
    return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(AB, Pair), Round), WeightBits);
  };
  auto Sum8 = [&](__m128i Interleaved) {
    return _mm_packs_epi32(Sum4(_mm_unpacklo_epi8(Interleaved, Zero)), Sum4(_mm_unpackhi_epi8(Interleaved, Zero)));
  };
  int K = 0;
  for (; K + 16 <= Bytes; K += 16) {
    const __m128i VA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(A + K));
    const __m128i VB = _mm_loadu_si128(reinterpret_cast<const __m128i*>(B + K));
    const __m128i Lo = Sum8(_mm_unpacklo_epi8(VA, VB)), Hi = Sum8(_mm_unpackhi_epi8(VA, VB));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(D + K), _mm_packus_epi16(Lo, Hi));
  }
  for (; K < Bytes; ++K) D[K] = Compose(A[K], B[K], W);
}

// The AVX2 forms of the two row loops: the same arithmetic on 32 bytes. Unpacking and packing
// both work within 128-bit halves, so the byte order comes back unchanged.
// The alpha words come straight from the bytes by one byte shuffle, and the alpha lanes are
// kept by a word blend.
__attribute__((target("avx2"))) void PremultiplyRowAvx2(Ipp8u* P, int Width) {
  int X = 0;
  const __m256i Zero = _mm256_setzero_si256();
  const __m256i Half = _mm256_set1_epi16(128), Scale257 = _mm256_set1_epi16(257);
  const __m256i AlphaLo = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1,  //
                                           3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
  const __m256i AlphaHi = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1,  //
                                           11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
  for (; X + 8 <= Width; X += 8) {
    const __m256i V = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + 4 * X));
    const __m256i Colours[2] = {_mm256_unpacklo_epi8(V, Zero), _mm256_unpackhi_epi8(V, Zero)};
    const __m256i Alphas[2] = {_mm256_shuffle_epi8(V, AlphaLo), _mm256_shuffle_epi8(V, AlphaHi)};
    __m256i Out[2];
    for (int H = 0; H < 2; ++H) {
      const __m256i T = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(Colours[H], Alphas[H]), Half), Scale257);
      Out[H] = _mm256_blend_epi16(T, Colours[H], 0x88);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(P + 4 * X), _mm256_packus_epi16(Out[0], Out[1]));
  }
  PremultiplyRow(P + 4 * X, Width - X);
}

__attribute__((target("avx2"))) inline __m256i ComposeSum8Avx2(__m256i Interleaved, __m256i Pair, __m256i Round) {
  const __m256i Zero = _mm256_setzero_si256();
  const __m256i Lo = _mm256_madd_epi16(_mm256_unpacklo_epi8(Interleaved, Zero), Pair);
  const __m256i Hi = _mm256_madd_epi16(_mm256_unpackhi_epi8(Interleaved, Zero), Pair);
  return _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(Lo, Round), WeightBits),
                            _mm256_srai_epi32(_mm256_add_epi32(Hi, Round), WeightBits));
}

__attribute__((target("avx2"))) void ComposeRowAvx2(const Ipp8u* A, const Ipp8u* B, Ipp8u* D, int Bytes, TWeights W) {
  const __m256i Pair = _mm256_set1_epi32((W.B << 16) | W.A);
  const __m256i Round = _mm256_set1_epi32(WeightOne / 2);
  int K = 0;
  for (; K + 32 <= Bytes; K += 32) {
    const __m256i VA = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(A + K));
    const __m256i VB = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(B + K));
    const __m256i Lo = ComposeSum8Avx2(_mm256_unpacklo_epi8(VA, VB), Pair, Round);
    const __m256i Hi = ComposeSum8Avx2(_mm256_unpackhi_epi8(VA, VB), Pair, Round);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(D + K), _mm256_packus_epi16(Lo, Hi));
  }
  ComposeRow(A + K, B + K, D + K, Bytes - K, W);
}

// GCC 12's AVX-512 headers pass a deliberately undefined value as the unused source of their
// masked forms, which its own uninitialised-value check then reports at every use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The AVX-512 forms: the same arithmetic on 64 bytes. Unpacking and packing again work within
// 128-bit quarters, so the byte order comes back unchanged and the bytes equal the forms above.
__attribute__((target("avx512bw"))) void PremultiplyRowAvx512(Ipp8u* P, int Width) {
  int X = 0;
  const __m512i Zero = _mm512_setzero_si512();
  const __m512i Half = _mm512_set1_epi16(128), Scale257 = _mm512_set1_epi16(257);
  const __m512i AlphaLo = _mm512_broadcast_i32x4(_mm_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1));
  const __m512i AlphaHi =
      _mm512_broadcast_i32x4(_mm_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1));
  const __mmask32 AlphaWords = 0x88888888u;  // word 3 of every pixel keeps its value
  for (; X + 16 <= Width; X += 16) {
    const __m512i V = _mm512_loadu_si512(P + 4 * X);
    const __m512i Colours[2] = {_mm512_unpacklo_epi8(V, Zero), _mm512_unpackhi_epi8(V, Zero)};
    const __m512i Alphas[2] = {_mm512_shuffle_epi8(V, AlphaLo), _mm512_shuffle_epi8(V, AlphaHi)};
    __m512i Out[2];
    for (int H = 0; H < 2; ++H) {
      const __m512i T = _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_mullo_epi16(Colours[H], Alphas[H]), Half), Scale257);
      Out[H] = _mm512_mask_blend_epi16(AlphaWords, T, Colours[H]);
    }
    _mm512_storeu_si512(P + 4 * X, _mm512_packus_epi16(Out[0], Out[1]));
  }
  PremultiplyRowAvx2(P + 4 * X, Width - X);
}

__attribute__((target("avx512bw"))) inline __m512i ComposeSum16Avx512(__m512i Interleaved, __m512i Pair, __m512i Round) {
  const __m512i Zero = _mm512_setzero_si512();
  const __m512i Lo = _mm512_madd_epi16(_mm512_unpacklo_epi8(Interleaved, Zero), Pair);
  const __m512i Hi = _mm512_madd_epi16(_mm512_unpackhi_epi8(Interleaved, Zero), Pair);
  return _mm512_packs_epi32(_mm512_srai_epi32(_mm512_add_epi32(Lo, Round), WeightBits),
                            _mm512_srai_epi32(_mm512_add_epi32(Hi, Round), WeightBits));
}

__attribute__((target("avx512bw"))) void ComposeRowAvx512(const Ipp8u* A, const Ipp8u* B, Ipp8u* D, int Bytes,
                                                          TWeights W) {
  const __m512i Pair = _mm512_set1_epi32((W.B << 16) | W.A);
  const __m512i Round = _mm512_set1_epi32(WeightOne / 2);
  int K = 0;
  for (; K + 64 <= Bytes; K += 64) {
    const __m512i VA = _mm512_loadu_si512(A + K);
    const __m512i VB = _mm512_loadu_si512(B + K);
    const __m512i Lo = ComposeSum16Avx512(_mm512_unpacklo_epi8(VA, VB), Pair, Round);
    const __m512i Hi = ComposeSum16Avx512(_mm512_unpackhi_epi8(VA, VB), Pair, Round);
    _mm512_storeu_si512(D + K, _mm512_packus_epi16(Lo, Hi));
  }
  ComposeRowAvx2(A + K, B + K, D + K, Bytes - K, W);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

IppStatus AlphaCompConstant(const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step,
                            Ipp8u alpha2, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType,
                            int Channels) {
  if (const IppStatus S = CheckImage(roiSize, {src1Step, src2Step, dstStep}, pSrc1, pSrc2, pDst)) return S;
  TWeights W{};
  if (!CompositionWeights(alphaType, alpha1, alpha2, W)) return ippStsAlphaTypeErr;
  const auto Kernel = HasAVX512BW() ? ComposeRowAvx512 : HasAVX2() ? ComposeRowAvx2 : ComposeRow;
  int Bytes = roiSize.width * Channels, Rows = roiSize.height;
  // Three unpadded images are one long row.
  if (src1Step == Bytes && src2Step == Bytes && dstStep == Bytes && int64_t(Bytes) * Rows <= INT32_MAX)
    Bytes *= Rows, Rows = 1;
  for (int Y = 0; Y < Rows; ++Y)
    Kernel(Row(pSrc1, src1Step, Y), Row(pSrc2, src2Step, Y), Row(pDst, dstStep, Y), Bytes, W);
  return ippStsNoErr;
}

}  // namespace

IppStatus DOV_IPPAPI ippiAlphaPremul_8u_AC4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize) {
  if (const IppStatus S = CheckImage(roiSize, {srcDstStep}, pSrcDst)) return S;
  const auto Kernel = HasAVX512BW() ? PremultiplyRowAvx512 : HasAVX2() ? PremultiplyRowAvx2 : PremultiplyRow;
  int Width = roiSize.width, Rows = roiSize.height;
  // An unpadded image is one long row.
  if (int64_t(srcDstStep) == int64_t(Width) * 4 && int64_t(Width) * Rows <= INT32_MAX / 4) Width *= Rows, Rows = 1;
  for (int Y = 0; Y < Rows; ++Y) Kernel(Row(pSrcDst, srcDstStep, Y), Width);
  return ippStsNoErr;
}

IppStatus DOV_IPPAPI ippiAlphaCompC_8u_C3R(const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2,
                                           int src2Step, Ipp8u alpha2, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                           IppiAlphaType alphaType) {
  return AlphaCompConstant(pSrc1, src1Step, alpha1, pSrc2, src2Step, alpha2, pDst, dstStep, roiSize, alphaType, 3);
}

IppStatus DOV_IPPAPI ippiAlphaCompC_8u_C4R(const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2,
                                           int src2Step, Ipp8u alpha2, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                           IppiAlphaType alphaType) {
  return AlphaCompConstant(pSrc1, src1Step, alpha1, pSrc2, src2Step, alpha2, pDst, dstStep, roiSize, alphaType, 4);
}

}  // namespace dovipp
