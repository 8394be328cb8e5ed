// Fills and copies of 8-bit images: whole-pixel copies go row by row (or as one block when both
// images are unpadded) to the C library, which runs at memory speed; channel insertion and removal
// work on 32-bit words or, with AVX2, on byte shuffles. Pixels are stored little-endian.
#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "CpuFeatures.h"
#include "DovIppRoutines.h"
#include "ippiCommon.h"

namespace dovipp {

using ippi::CheckImage;
using ippi::Row;

namespace {

// Copies Height rows of RowBytes bytes, one block when both images are contiguous.
void CopyRows(const Ipp8u* Src, int SrcStep, Ipp8u* Dst, int DstStep, size_t RowBytes, int Height) {
  if (size_t(SrcStep) == RowBytes && size_t(DstStep) == RowBytes) {
    std::memcpy(Dst, Src, RowBytes * size_t(Height));
    return;
  }
  for (int Y = 0; Y < Height; ++Y) std::memcpy(Row(Dst, DstStep, Y), Row(Src, SrcStep, Y), RowBytes);
}

// Non-temporal row copy: streaming stores on the 16-byte aligned middle of the row.
void StreamRow(const Ipp8u* Src, Ipp8u* Dst, size_t Bytes) {
  size_t Head = (16 - (reinterpret_cast<uintptr_t>(Dst) & 15)) & 15;
  if (Head > Bytes) Head = Bytes;
  std::memcpy(Dst, Src, Head);
  size_t K = Head;
  for (; K + 16 <= Bytes; K += 16) {
    const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + K));
    _mm_stream_si128(reinterpret_cast<__m128i*>(Dst + K), V);
  }
  std::memcpy(Dst + K, Src + K, Bytes - K);
}

inline uint32_t LoadWord(const Ipp8u* P) {
  uint32_t W;
  std::memcpy(&W, P, 4);
  return W;
}
inline void StoreWord(Ipp8u* P, uint32_t W) { std::memcpy(P, &W, 4); }

// 3-channel pixels into the first three bytes of 4-channel ones, four pixels (three words in,
// four out, little-endian) at a time; the fourth byte keeps its value.
void ExpandRow(const Ipp8u* Src, Ipp8u* Dst, int Width) {
  constexpr uint32_t Colour = 0x00FFFFFF;
  int X = 0;
  for (; X + 4 <= Width; X += 4, Src += 12, Dst += 16) {
    const uint32_t A = LoadWord(Src), B = LoadWord(Src + 4), C = LoadWord(Src + 8);
    const uint32_t Pixels[4] = {A, (A >> 24) | (B << 8), (B >> 16) | (C << 16), C >> 8};
    for (int K = 0; K < 4; ++K) StoreWord(Dst + 4 * K, (LoadWord(Dst + 4 * K) & ~Colour) | (Pixels[K] & Colour));
  }
  for (; X < Width; ++X, Src += 3, Dst += 4) {
    Dst[0] = Src[0];
    Dst[1] = Src[1];
    Dst[2] = Src[2];
  }
}

// The first three bytes of 4-channel pixels, packed; four pixels (four words in, three out).
void PackRow(const Ipp8u* Src, Ipp8u* Dst, int Width) {
  int X = 0;
  for (; X + 4 <= Width; X += 4, Src += 16, Dst += 12) {
    const uint32_t A = LoadWord(Src) & 0x00FFFFFF, B = LoadWord(Src + 4) & 0x00FFFFFF;
    const uint32_t C = LoadWord(Src + 8) & 0x00FFFFFF, D = LoadWord(Src + 12) & 0x00FFFFFF;
    StoreWord(Dst, A | (B << 24));
    StoreWord(Dst + 4, (B >> 8) | (C << 16));
    StoreWord(Dst + 8, (C >> 16) | (D << 8));
  }
  for (; X < Width; ++X, Src += 4, Dst += 3) {
    Dst[0] = Src[0];
    Dst[1] = Src[1];
    Dst[2] = Src[2];
  }
}

// Byte-shuffle forms of the two loops above for processors with AVX2 (which implies the
// shuffle instruction), four pixels per 16-byte load or store. The loads and stores stay
// inside the row; the scalar tail finishes it.
// Byte-shuffle forms of the two loops above for processors with AVX2, eight pixels a step: a
// dword permutation moves the second four pixels into the upper 128-bit lane, where the in-lane
// byte shuffle reaches them. The loads and stores stay inside the row; the scalar tail finishes it.
__attribute__((target("avx2"))) void ExpandRowShuffle(const Ipp8u* Src, Ipp8u* Dst, int Width) {
  const __m256i Lanes = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
  const __m256i Spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                          0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i Alpha = _mm256_set1_epi32(int(0xFF000000u));
  int X = 0;
  auto Step = [&](int At) __attribute__((target("avx2"))) {
    const __m256i In = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Src + 3 * At));
    const __m256i Pixels = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(In, Lanes), Spread);
    auto* D = reinterpret_cast<__m256i*>(Dst + 4 * At);
    _mm256_storeu_si256(D, _mm256_blendv_epi8(Pixels, _mm256_loadu_si256(D), Alpha));
  };
  // 32 bytes are read for 24: eleven pixels must remain. Two steps at a time while they can.
  for (; X + 19 <= Width; X += 16) {
    Step(X);
    Step(X + 8);
  }
  for (; X + 11 <= Width; X += 8) Step(X);
  ExpandRow(Src + 3 * X, Dst + 4 * X, Width - X);
}

__attribute__((target("avx2"))) void PackRowShuffle(const Ipp8u* Src, Ipp8u* Dst, int Width) {
  const __m256i Pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                        0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i Lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  int X = 0;
  auto Step = [&](int At) __attribute__((target("avx2"))) {
    const __m256i In = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Src + 4 * At));
    const __m256i Pixels = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(In, Pack), Lanes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Dst + 3 * At), Pixels);
  };
  // Each store writes 8 bytes past its pixels; the next store or the tail overwrites them. Two
  // steps at a time while they can (the second's spill lands before the next pair's first).
  for (; X + 19 <= Width; X += 16) {
    Step(X);
    Step(X + 8);
  }
  for (; X + 11 <= Width; X += 8) Step(X);
  PackRow(Src + 4 * X, Dst + 3 * X, Width - X);
}

// One plane into every fourth byte. Sixteen bytes at a time are read, blended and written back
// while they stay inside the row (the other three bytes of each pixel keep their values).
void InsertPlaneRow(const Ipp8u* Src, Ipp8u* Dst, int Width) {
  const __m128i Lane = _mm_set1_epi32(0xFF);
  int X = 0;
  for (; X + 16 + 1 <= Width; X += 16) {
    const __m128i Plane = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + X));
    const __m128i Doubled[2] = {_mm_unpacklo_epi8(Plane, Plane), _mm_unpackhi_epi8(Plane, Plane)};
    for (int Half = 0; Half < 2; ++Half) {
      const __m128i Quads[2] = {_mm_unpacklo_epi16(Doubled[Half], Doubled[Half]),
                                _mm_unpackhi_epi16(Doubled[Half], Doubled[Half])};
      for (int Q = 0; Q < 2; ++Q) {
        auto* P = reinterpret_cast<__m128i*>(Dst + 4 * (X + 8 * Half + 4 * Q));
        const __m128i Old = _mm_loadu_si128(P);
        _mm_storeu_si128(P, _mm_or_si128(_mm_andnot_si128(Lane, Old), _mm_and_si128(Lane, Quads[Q])));
      }
    }
  }
  for (; X < Width; ++X) Dst[4 * X] = Src[X];
}

// The AVX2 form: eight plane bytes widened to dwords, blended into the low byte of each pixel.
__attribute__((target("avx2"))) void InsertPlaneRowAvx2(const Ipp8u* Src, Ipp8u* Dst, int Width) {
  const __m256i Lane = _mm256_set1_epi32(0xFF);
  int X = 0;
  auto Step = [&](int At) __attribute__((target("avx2"))) {
    const __m256i Plane = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(Src + At)));
    auto* P = reinterpret_cast<__m256i*>(Dst + 4 * At);
    _mm256_storeu_si256(P, _mm256_blendv_epi8(_mm256_loadu_si256(P), Plane, Lane));
  };
  for (; X + 16 + 1 <= Width; X += 16) {
    Step(X);
    Step(X + 8);
  }
  for (; X + 8 + 1 <= Width; X += 8) Step(X);
  InsertPlaneRow(Src + X, Dst + 4 * X, Width - X);
}

// Bytes of a 96-byte pattern repeated from its start, in whole patterns and then a part of one.
void FillPatternRow(const Ipp8u* Pattern, Ipp8u* D, size_t Bytes) {
  __m128i P[6];
  for (int V = 0; V < 6; ++V) P[V] = _mm_load_si128(reinterpret_cast<const __m128i*>(Pattern + 16 * V));
  size_t K = 0;
  for (; K + 96 <= Bytes; K += 96)
    for (int V = 0; V < 6; ++V) _mm_storeu_si128(reinterpret_cast<__m128i*>(D + K + 16 * V), P[V]);
  std::memcpy(D + K, Pattern, Bytes - K);
}

// The AVX2 form builds its three 32-byte vectors from the pixel in registers (byte k of the
// 96-byte run is value[k % 3]; the vectors start at k = 0, 32 and 64), so a small fill does not
// wait for a pattern just written to memory.
__attribute__((target("avx2"))) void FillPixelsRowAvx2(const Ipp8u Value[3], Ipp8u* D, size_t Bytes) {
  const __m256i Pixel = _mm256_set1_epi32(int(uint32_t(Value[0]) | uint32_t(Value[1]) << 8 | uint32_t(Value[2]) << 16));
  const __m256i P[3] = {_mm256_shuffle_epi8(Pixel, _mm256_setr_epi8(0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1)),
                        _mm256_shuffle_epi8(Pixel, _mm256_setr_epi8(2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0)),
                        _mm256_shuffle_epi8(Pixel, _mm256_setr_epi8(1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2))};
  size_t K = 0;
  for (; K + 96 <= Bytes; K += 96)
    for (int V = 0; V < 3; ++V) _mm256_storeu_si256(reinterpret_cast<__m256i*>(D + K + 32 * V), P[V]);
  if (K < Bytes) {
    alignas(32) Ipp8u Tail[96];
    for (int V = 0; V < 3; ++V) _mm256_store_si256(reinterpret_cast<__m256i*>(Tail + 32 * V), P[V]);
    std::memcpy(D + K, Tail, Bytes - K);
  }
}

// A row beyond the second-level cache: its first 64 KiB (a whole number of 96-byte patterns) by
// vector stores, then copies of that block by the C library, whose copy writes whole lines
// without reading them first as vector stores must.
void FillLongRow(const Ipp8u Value[3], Ipp8u* D, size_t Bytes) {
  constexpr size_t Block = 96 * 682, LongRow = size_t(1) << 20;
  if (Bytes < LongRow) {
    FillPixelsRowAvx2(Value, D, Bytes);
    return;
  }
  FillPixelsRowAvx2(Value, D, Block);
  for (size_t K = Block; K < Bytes; K += Block) std::memcpy(D + K, D, std::min(Block, Bytes - K));
}

// Rows of both images without padding make one long row: fewer, longer calls of a row loop.
struct TRowRun {
  int Width, Rows;
};
TRowRun RowRun(IppiSize Roi, int SrcStep, int SrcPixelBytes, int DstStep, int DstPixelBytes) {
  const int64_t Width = Roi.width;
  if (SrcStep == Width * SrcPixelBytes && DstStep == Width * DstPixelBytes && Width * Roi.height <= INT32_MAX / 4)
    return {int(Width * Roi.height), 1};
  return {Roi.width, Roi.height};
}

}  // namespace

IppStatus DOV_IPPAPI ippiSet_8u_C3R(const Ipp8u value[3], Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  if (const IppStatus S = CheckImage(roiSize, {dstStep}, value, pDst)) return S;
  // Rows without padding are one long row.
  size_t Bytes = size_t(roiSize.width) * 3;
  int Rows = roiSize.height;
  if (size_t(dstStep) == Bytes) Bytes *= size_t(Rows), Rows = 1;
  if (HasAVX2()) {
    for (int Y = 0; Y < Rows; ++Y) FillLongRow(value, Row(pDst, dstStep, Y), Bytes);
    return ippStsNoErr;
  }
  // 96 bytes hold a whole number of pixels and of 16- and 32-byte vectors. Four pixels (12 bytes)
  // by bytes, then seven copies of those of a fixed size, which the compiler turns into moves.
  alignas(32) Ipp8u Pattern[96];
  for (int K = 0; K < 12; ++K) Pattern[K] = value[K % 3];
  for (int K = 12; K < 96; K += 12) std::memcpy(Pattern + K, Pattern, 12);
  for (int Y = 0; Y < Rows; ++Y) FillPatternRow(Pattern, Row(pDst, dstStep, Y), Bytes);
  return ippStsNoErr;
}

IppStatus DOV_IPPAPI ippiCopy_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  if (const IppStatus S = CheckImage(roiSize, {srcStep, dstStep}, pSrc, pDst)) return S;
  CopyRows(pSrc, srcStep, pDst, dstStep, size_t(roiSize.width) * 3, roiSize.height);
  return ippStsNoErr;
}

IppStatus DOV_IPPAPI ippiCopy_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  if (const IppStatus S = CheckImage(roiSize, {srcStep, dstStep}, pSrc, pDst)) return S;
  CopyRows(pSrc, srcStep, pDst, dstStep, size_t(roiSize.width) * 4, roiSize.height);
  return ippStsNoErr;
}

// pDst points at the chosen channel of the first 4-channel pixel.
IppStatus DOV_IPPAPI ippiCopy_8u_C1C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  if (const IppStatus S = CheckImage(roiSize, {srcStep, dstStep}, pSrc, pDst)) return S;
  const auto Insert = HasAVX2() ? InsertPlaneRowAvx2 : InsertPlaneRow;
  const TRowRun Run = RowRun(roiSize, srcStep, 1, dstStep, 4);
  for (int Y = 0; Y < Run.Rows; ++Y) Insert(Row(pSrc, srcStep, Y), Row(pDst, dstStep, Y), Run.Width);
  return ippStsNoErr;
}

IppStatus DOV_IPPAPI ippiCopy_8u_C3AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  if (const IppStatus S = CheckImage(roiSize, {srcStep, dstStep}, pSrc, pDst)) return S;
  const auto Expand = HasAVX2() ? ExpandRowShuffle : ExpandRow;
  const TRowRun Run = RowRun(roiSize, srcStep, 3, dstStep, 4);
  for (int Y = 0; Y < Run.Rows; ++Y) Expand(Row(pSrc, srcStep, Y), Row(pDst, dstStep, Y), Run.Width);
  return ippStsNoErr;
}

IppStatus DOV_IPPAPI ippiCopy_8u_AC4C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  if (const IppStatus S = CheckImage(roiSize, {srcStep, dstStep}, pSrc, pDst)) return S;
  const auto Pack = HasAVX2() ? PackRowShuffle : PackRow;
  const TRowRun Run = RowRun(roiSize, srcStep, 4, dstStep, 3);
  for (int Y = 0; Y < Run.Rows; ++Y) Pack(Row(pSrc, srcStep, Y), Row(pDst, dstStep, Y), Run.Width);
  return ippStsNoErr;
}

// Flag bit 1 (non-temporal store) streams the rows past the cache when the image is larger than
// a typical last-level cache: below that the copy stays in the cache and streaming would send
// every line to memory and back; every other flag value, including the non-temporal load bit,
// copies normally. The bytes written are the same.
IppStatus DOV_IPPAPI ippiCopyManaged_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                            int flags) {
  if (const IppStatus S = CheckImage(roiSize, {srcStep, dstStep}, pSrc, pDst)) return S;
  constexpr int NonTemporalStore = 1;
  constexpr size_t StreamingThreshold = size_t(32) << 20;
  if ((flags & NonTemporalStore) == 0 || size_t(roiSize.width) * size_t(roiSize.height) < StreamingThreshold) {
    CopyRows(pSrc, srcStep, pDst, dstStep, size_t(roiSize.width), roiSize.height);
    return ippStsNoErr;
  }
  for (int Y = 0; Y < roiSize.height; ++Y)
    StreamRow(Row(pSrc, srcStep, Y), Row(pDst, dstStep, Y), size_t(roiSize.width));
  _mm_sfence();
  return ippStsNoErr;
}

}  // namespace dovipp
