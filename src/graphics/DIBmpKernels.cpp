// Row kernels of the bitmap transfers: copies between depths, opaque alpha, composition.
#include "DIBmpKernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "DSP_IPP.h"

namespace dibkernels {

namespace {

uint8_t* RowAt(const TPixelArea& A, int32_t Y) { return A.Bits + static_cast<intptr_t>(Y) * A.Stride; }

bool Overlaps(const TPixelArea& Src, const TPixelArea& Dst, int32_t Height) {
  const uint8_t* S0 = Src.Bits;
  const uint8_t* S1 = Src.Bits + static_cast<intptr_t>(Height) * Src.Stride;
  const uint8_t* D0 = Dst.Bits;
  const uint8_t* D1 = Dst.Bits + static_cast<intptr_t>(Height) * Dst.Stride;
  return std::less<const uint8_t*>()(S0, D1) && std::less<const uint8_t*>()(D0, S1);
}

// Same depth, byte-aligned columns: the library's block copy, or memmove rows in a safe order
// when source and target share memory (a bitmap copying onto itself).
void CopySameDepth(const TPixelArea& Src, int32_t SrcX, const TPixelArea& Dst, int32_t DstX, int32_t Width,
                   int32_t Height) {
  const int32_t Bpp = Src.BitCount / 8;
  const uint8_t* S = Src.Bits + static_cast<intptr_t>(SrcX) * Bpp;
  uint8_t* D = Dst.Bits + static_cast<intptr_t>(DstX) * Bpp;
  const IppiSize Roi{Width, Height};
  if (!Overlaps(Src, Dst, Height)) {
    if (Bpp == 4) ippiCopy_8u_C4R(S, Src.Stride, D, Dst.Stride, Roi);
    else if (Bpp == 3) ippiCopy_8u_C3R(S, Src.Stride, D, Dst.Stride, Roi);
    else
      for (int32_t Y = 0; Y < Height; ++Y)
        std::memcpy(D + static_cast<intptr_t>(Y) * Dst.Stride, S + static_cast<intptr_t>(Y) * Src.Stride,
                    static_cast<size_t>(Width) * Bpp);
    return;
  }
  const bool Downwards = std::less<const uint8_t*>()(S, D);
  for (int32_t I = 0; I < Height; ++I) {
    const int32_t Y = Downwards ? Height - 1 - I : I;
    std::memmove(D + static_cast<intptr_t>(Y) * Dst.Stride, S + static_cast<intptr_t>(Y) * Src.Stride,
                 static_cast<size_t>(Width) * Bpp);
  }
}

}  // namespace

uint32_t ReadPixelIndex(const uint8_t* Row, int32_t BitCount, int32_t X) {
  switch (BitCount) {
    case 8: return Row[X];
    case 4: return (Row[X >> 1] >> ((X & 1) ? 0 : 4)) & 0x0F;
    default: return (Row[X >> 3] >> (7 - (X & 7))) & 1;
  }
}

void WritePixelIndex(uint8_t* Row, int32_t BitCount, int32_t X, uint32_t Index) {
  if (BitCount == 8) {
    Row[X] = static_cast<uint8_t>(Index);
  } else if (BitCount == 4) {
    const int Shift = (X & 1) ? 0 : 4;
    Row[X >> 1] = static_cast<uint8_t>((Row[X >> 1] & ~(0x0F << Shift)) | ((Index & 0x0F) << Shift));
  } else {
    const int Shift = 7 - (X & 7);
    Row[X >> 3] = static_cast<uint8_t>((Row[X >> 3] & ~(1 << Shift)) | ((Index & 1) << Shift));
  }
}

void ReadPixelRGB(const TPixelArea& A, const uint8_t* Row, int32_t X, uint8_t& R, uint8_t& G, uint8_t& B) {
  switch (A.BitCount) {
    case 32: {
      uint32_t P;
      std::memcpy(&P, Row + 4 * X, 4);
      UnpackDIBPixel(*A.Format, P, R, G, B);
      return;
    }
    case 24:
      B = Row[3 * X];
      G = Row[3 * X + 1];
      R = Row[3 * X + 2];
      return;
    case 16: {
      uint16_t P;
      std::memcpy(&P, Row + 2 * X, 2);
      UnpackDIBPixel(*A.Format, P, R, G, B);
      return;
    }
    default: {
      const TRGBQuad& Q = A.Colors[ReadPixelIndex(Row, A.BitCount, X)];
      R = Q.rgbRed;
      G = Q.rgbGreen;
      B = Q.rgbBlue;
      return;
    }
  }
}


bool CopyPixels(const TPixelArea& Src, int32_t SrcX, const TPixelArea& Dst, int32_t DstX, int32_t Width,
                int32_t Height) {
  if (Width <= 0 || Height <= 0) return false;
  // 16-bit pixels of different layouts are repacked; equal layouts copy as bytes.
  const bool Repack = Src.BitCount == 16 && Dst.BitCount == 16 && !SameDIBMasks(*Src.Format, *Dst.Format);
  if (Src.BitCount == Dst.BitCount && !Repack) {
    if (Src.BitCount >= 8) {
      CopySameDepth(Src, SrcX, Dst, DstX, Width, Height);
    } else {
      for (int32_t Y = 0; Y < Height; ++Y) {
        const uint8_t* S = RowAt(Src, Y);
        uint8_t* D = RowAt(Dst, Y);
        for (int32_t X = 0; X < Width; ++X) WritePixelIndex(D, Dst.BitCount, DstX + X, ReadPixelIndex(S, Src.BitCount, SrcX + X));
      }
    }
    return true;
  }
  const IppiSize Roi{Width, Height};
  if (Dst.BitCount == 32 && Src.BitCount == 24) {
    ippiCopy_8u_C3AC4R(Src.Bits + 3 * SrcX, Src.Stride, Dst.Bits + 4 * DstX, Dst.Stride, Roi);
    SetOpaque32(Dst.Bits + 4 * DstX, Dst.Stride, Width, Height);
    return true;
  }
  if (Dst.BitCount == 24 && Src.BitCount == 32) {
    ippiCopy_8u_AC4C3R(Src.Bits + 4 * SrcX, Src.Stride, Dst.Bits + 3 * DstX, Dst.Stride, Roi);
    return true;
  }
  if (Dst.BitCount != 32 && Dst.BitCount != 24 && Dst.BitCount != 16) return false;
  for (int32_t Y = 0; Y < Height; ++Y) {
    const uint8_t* S = RowAt(Src, Y);
    uint8_t* D = RowAt(Dst, Y);
    for (int32_t X = 0; X < Width; ++X) {
      uint8_t R, G, B;
      ReadPixelRGB(Src, S, SrcX + X, R, G, B);
      const int32_t DX = DstX + X;
      if (Dst.BitCount == 32) {
        // Packed colour minus 0x01000000: the empty top byte becomes 0xFF (opaque).
        const uint32_t P = PackDIBPixel(*Dst.Format, R, G, B) - 0x01000000u;
        std::memcpy(D + 4 * DX, &P, 4);
      } else if (Dst.BitCount == 24) {
        D[3 * DX] = B;
        D[3 * DX + 1] = G;
        D[3 * DX + 2] = R;
      } else {
        const uint16_t P = static_cast<uint16_t>(PackDIBPixel(*Dst.Format, R, G, B));
        std::memcpy(D + 2 * DX, &P, 2);
      }
    }
  }
  return true;
}

void SetOpaque32(uint8_t* Bits, int32_t Stride, int32_t Width, int32_t Height) {
  for (int32_t Y = 0; Y < Height; ++Y) {
    auto* Row = reinterpret_cast<Ipp32u*>(Bits + static_cast<intptr_t>(Y) * Stride);
    ippsOrC_32u_I(0xFF000000u, Row, Width);
  }
}

void FillChannel(uint8_t* Bits, int32_t Stride, int32_t BytesPerPixel, int32_t Channel, uint8_t Value,
                 int32_t Width, int32_t Height) {
  if (Channel < 0 || Channel >= BytesPerPixel) return;
  for (int32_t Y = 0; Y < Height; ++Y) {
    uint8_t* P = Bits + static_cast<intptr_t>(Y) * Stride + Channel;
    for (int32_t X = 0; X < Width; ++X) P[static_cast<intptr_t>(X) * BytesPerPixel] = Value;
  }
}

namespace {

// Constant-alpha fade of one pixel toward the source: d += ((s - d) * A) >> 8 on all four bytes.
inline void FadePixel(const uint8_t* S, uint8_t* D, int32_t A) {
  for (int I = 0; I < 4; ++I) D[I] = static_cast<uint8_t>(D[I] + (((S[I] - D[I]) * A) >> 8));
}

// Premultiplied source-over of one pixel, the source first scaled by Scale/256 (256: unscaled).
inline void OverPixel(const uint8_t* S, uint8_t* D, int32_t Scale) {
  uint8_t SS[4];
  if (Scale >= 256) std::memcpy(SS, S, 4);
  else
    for (int I = 0; I < 4; ++I) SS[I] = static_cast<uint8_t>((S[I] * Scale) >> 8);
  const int32_t Keep = 255 - SS[3];
  for (int I = 0; I < 4; ++I) D[I] = static_cast<uint8_t>(std::min(SS[I] + (((D[I] + 1) * Keep) >> 8), 255));
}

// One blend of a row: Alpha < 0 fades by min(|Alpha|, 256), else source-over scaled by min(Alpha, 256).
struct TRowBlend {
  bool Fade;
  int32_t Factor;
};

TRowBlend BlendOf(int32_t Alpha) {
  if (Alpha < 0) return {true, static_cast<int32_t>(std::min(-static_cast<int64_t>(Alpha), int64_t{256}))};
  return {false, std::min(Alpha, 256)};
}

void ScalarPixels(const uint8_t* S, uint8_t* D, int32_t Count, TRowBlend B) {
  for (int32_t X = 0; X < Count; ++X) {
    if (B.Fade) FadePixel(S + 4 * X, D + 4 * X, B.Factor);
    else OverPixel(S + 4 * X, D + 4 * X, B.Factor);
  }
}

// The vector rows work on 16-bit lanes, where both rules stay exact:
//   fade: d + ((s - d) * A) asr 8 = (d * (256 - A) + s * A) shr 8, since d * 256 is a multiple of
//         256; the sum is at most 255 * 256, so it fits an unsigned 16-bit lane;
//   over: (s * Scale) shr 8 is the high half of (s shl 8) * Scale, ((d + 1) * (255 - sA)) shr 8
//         fits, and the unsigned saturation of the final pack is the min(..., 255).
// Each rule is its own loop so that no choice is made per pixel.
enum class TRule { Fade, ScaledOver, Over };

template <TRule Rule>
void Sse2RowOf(const uint8_t* S, uint8_t* D, int32_t Width, TRowBlend B) {
  const __m128i Zero = _mm_setzero_si128();
  const __m128i Factor = _mm_set1_epi16(static_cast<int16_t>(B.Factor));
  const __m128i Rest = _mm_set1_epi16(static_cast<int16_t>(256 - B.Factor));
  const __m128i One = _mm_set1_epi16(1), Max = _mm_set1_epi16(255);
  auto Blend = [&](__m128i SHigh, __m128i D16) {
    if constexpr (Rule == TRule::Fade) {
      const __m128i S16 = _mm_srli_epi16(SHigh, 8);
      return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(D16, Rest), _mm_mullo_epi16(S16, Factor)), 8);
    } else {
      const __m128i S16 = Rule == TRule::ScaledOver ? _mm_mulhi_epu16(SHigh, Factor) : _mm_srli_epi16(SHigh, 8);
      const __m128i SA = _mm_shufflehi_epi16(_mm_shufflelo_epi16(S16, 0xFF), 0xFF);
      const __m128i Kept = _mm_mullo_epi16(_mm_add_epi16(D16, One), _mm_sub_epi16(Max, SA));
      return _mm_add_epi16(S16, _mm_srli_epi16(Kept, 8));
    }
  };
  int32_t X = 0;
  for (; X + 4 <= Width; X += 4) {
    const __m128i VS = _mm_loadu_si128(reinterpret_cast<const __m128i*>(S + 4 * X));
    const __m128i VD = _mm_loadu_si128(reinterpret_cast<const __m128i*>(D + 4 * X));
    // Source bytes in the high halves of the lanes (s shl 8), target bytes in the low halves.
    const __m128i Lo = Blend(_mm_unpacklo_epi8(Zero, VS), _mm_unpacklo_epi8(VD, Zero));
    const __m128i Hi = Blend(_mm_unpackhi_epi8(Zero, VS), _mm_unpackhi_epi8(VD, Zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(D + 4 * X), _mm_packus_epi16(Lo, Hi));
  }
  ScalarPixels(S + 4 * X, D + 4 * X, Width - X, B);
}

void Sse2Row(const uint8_t* S, uint8_t* D, int32_t Width, TRowBlend B) {
  if (B.Fade) Sse2RowOf<TRule::Fade>(S, D, Width, B);
  else if (B.Factor < 256) Sse2RowOf<TRule::ScaledOver>(S, D, Width, B);
  else Sse2RowOf<TRule::Over>(S, D, Width, B);
}

// Byte indices that spread each pixel's alpha word (word 3 of the pixel's four) over its four
// words within a 128-bit lane: one byte shuffle instead of a low and a high word shuffle, which
// matters because shuffles bound these loops where the pixels sit in cache.
inline __m128i AlphaWordsOfPixels() { return _mm_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15); }

// The same lanes eight pixels at a time; unpacking and packing stay within 128-bit halves, so
// the byte order comes back unchanged.
template <TRule Rule>
__attribute__((target("avx2"))) inline __m256i Avx2Blend(__m256i SHigh, __m256i D16, __m256i Factor, __m256i Rest) {
  if constexpr (Rule == TRule::Fade) {
    const __m256i S16 = _mm256_srli_epi16(SHigh, 8);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(D16, Rest), _mm256_mullo_epi16(S16, Factor)), 8);
  } else {
    const __m256i S16 = Rule == TRule::ScaledOver ? _mm256_mulhi_epu16(SHigh, Factor) : _mm256_srli_epi16(SHigh, 8);
    const __m256i SA = _mm256_shuffle_epi8(S16, _mm256_broadcastsi128_si256(AlphaWordsOfPixels()));
    const __m256i Kept = _mm256_mullo_epi16(_mm256_add_epi16(D16, _mm256_set1_epi16(1)),
                                            _mm256_sub_epi16(_mm256_set1_epi16(255), SA));
    return _mm256_add_epi16(S16, _mm256_srli_epi16(Kept, 8));
  }
}

template <TRule Rule>
__attribute__((target("avx2"))) void Avx2RowOf(const uint8_t* S, uint8_t* D, int32_t Width, TRowBlend B) {
  const __m256i Zero = _mm256_setzero_si256();
  const __m256i Factor = _mm256_set1_epi16(static_cast<int16_t>(B.Factor));
  const __m256i Rest = _mm256_set1_epi16(static_cast<int16_t>(256 - B.Factor));
  int32_t X = 0;
  for (; X + 8 <= Width; X += 8) {
    const __m256i VS = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(S + 4 * X));
    const __m256i VD = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(D + 4 * X));
    const __m256i Lo = Avx2Blend<Rule>(_mm256_unpacklo_epi8(Zero, VS), _mm256_unpacklo_epi8(VD, Zero), Factor, Rest);
    const __m256i Hi = Avx2Blend<Rule>(_mm256_unpackhi_epi8(Zero, VS), _mm256_unpackhi_epi8(VD, Zero), Factor, Rest);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(D + 4 * X), _mm256_packus_epi16(Lo, Hi));
  }
  Sse2RowOf<Rule>(S + 4 * X, D + 4 * X, Width - X, B);
}

__attribute__((target("avx2"))) void Avx2Row(const uint8_t* S, uint8_t* D, int32_t Width, TRowBlend B) {
  if (B.Fade) Avx2RowOf<TRule::Fade>(S, D, Width, B);
  else if (B.Factor < 256) Avx2RowOf<TRule::ScaledOver>(S, D, Width, B);
  else Avx2RowOf<TRule::Over>(S, D, Width, B);
}

// The same lanes sixteen pixels at a time (AVX-512 byte and word operations); unpacking and
// packing stay within 128-bit quarters. GCC 12's headers pass a deliberately undefined value as
// the unused source of their masked forms, which its uninitialised-value check reports.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <TRule Rule>
__attribute__((target("avx512bw"))) inline __m512i Avx512Blend(__m512i SHigh, __m512i D16, __m512i Factor,
                                                               __m512i Rest) {
  if constexpr (Rule == TRule::Fade) {
    const __m512i S16 = _mm512_srli_epi16(SHigh, 8);
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(D16, Rest), _mm512_mullo_epi16(S16, Factor)), 8);
  } else {
    const __m512i S16 = Rule == TRule::ScaledOver ? _mm512_mulhi_epu16(SHigh, Factor) : _mm512_srli_epi16(SHigh, 8);
    const __m512i SA = _mm512_shuffle_epi8(S16, _mm512_broadcast_i32x4(AlphaWordsOfPixels()));
    const __m512i Kept = _mm512_mullo_epi16(_mm512_add_epi16(D16, _mm512_set1_epi16(1)),
                                            _mm512_sub_epi16(_mm512_set1_epi16(255), SA));
    return _mm512_add_epi16(S16, _mm512_srli_epi16(Kept, 8));
  }
}

template <TRule Rule>
__attribute__((target("avx512bw"))) void Avx512RowOf(const uint8_t* S, uint8_t* D, int32_t Width, TRowBlend B) {
  const __m512i Zero = _mm512_setzero_si512();
  const __m512i Factor = _mm512_set1_epi16(static_cast<int16_t>(B.Factor));
  const __m512i Rest = _mm512_set1_epi16(static_cast<int16_t>(256 - B.Factor));
  int32_t X = 0;
  for (; X + 16 <= Width; X += 16) {
    const __m512i VS = _mm512_loadu_si512(S + 4 * X);
    const __m512i VD = _mm512_loadu_si512(D + 4 * X);
    const __m512i Lo = Avx512Blend<Rule>(_mm512_unpacklo_epi8(Zero, VS), _mm512_unpacklo_epi8(VD, Zero), Factor, Rest);
    const __m512i Hi = Avx512Blend<Rule>(_mm512_unpackhi_epi8(Zero, VS), _mm512_unpackhi_epi8(VD, Zero), Factor, Rest);
    _mm512_storeu_si512(D + 4 * X, _mm512_packus_epi16(Lo, Hi));
  }
  Avx2RowOf<Rule>(S + 4 * X, D + 4 * X, Width - X, B);
}

__attribute__((target("avx512bw"))) void Avx512Row(const uint8_t* S, uint8_t* D, int32_t Width, TRowBlend B) {
  if (B.Fade) Avx512RowOf<TRule::Fade>(S, D, Width, B);
  else if (B.Factor < 256) Avx512RowOf<TRule::ScaledOver>(S, D, Width, B);
  else Avx512RowOf<TRule::Over>(S, D, Width, B);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

using TRowKernel = void (*)(const uint8_t*, uint8_t*, int32_t, TRowBlend);

TRowKernel KernelOf(TAlphaDrawForm Form) {
  if (Form == TAlphaDrawForm::Avx512 && HasAvx512Form()) return Avx512Row;
  if ((Form == TAlphaDrawForm::Avx2 || Form == TAlphaDrawForm::Avx512) && HasAvx2Form()) return Avx2Row;
  if (Form == TAlphaDrawForm::Scalar) return ScalarPixels;
  return Sse2Row;
}

// Whether the memory spans of the two areas meet (either stride may be negative).
bool AreasOverlap(const uint8_t* Src, int32_t SrcStride, const uint8_t* Dst, int32_t DstStride, int32_t Width,
                  int32_t Height) {
  const intptr_t RowBytes = intptr_t{4} * Width;
  auto Span = [&](const uint8_t* First, int32_t Stride) {
    const uint8_t* Last = First + static_cast<intptr_t>(Height - 1) * Stride;
    const std::less<const uint8_t*> Less;
    return std::pair<const uint8_t*, const uint8_t*>{Less(Last, First) ? Last : First,
                                                     (Less(Last, First) ? First : Last) + RowBytes};
  };
  const auto [S0, S1] = Span(Src, SrcStride);
  const auto [D0, D1] = Span(Dst, DstStride);
  return std::less<const uint8_t*>()(S0, D1) && std::less<const uint8_t*>()(D0, S1);
}

}  // namespace

bool HasAvx2Form() {
  // The compiler's processor query reports AVX2 only when the system also saves the YMM state.
  static const bool Has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return Has;
}

bool HasAvx512Form() {
  static const bool Has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw") != 0;
  }();
  return Has;
}

void AlphaDraw32With(TAlphaDrawForm Form, const uint8_t* Src, int32_t SrcStride, uint8_t* Dst, int32_t DstStride,
                     int32_t Width, int32_t Height, int32_t Alpha) {
  if (Width <= 0 || Height <= 0 || Alpha == 0) return;
  const TRowBlend Blend = BlendOf(Alpha);
  const TRowKernel Kernel = KernelOf(Form);
  // Rows that follow each other without padding in both bitmaps are one long row: small areas
  // pay the per-row set-up once.
  if (int64_t{SrcStride} == int64_t{4} * Width && DstStride == SrcStride && int64_t{Width} * Height <= INT32_MAX / 4) {
    Kernel(Src, Dst, Width * Height, Blend);
    return;
  }
  for (int32_t Y = 0; Y < Height; ++Y)
    Kernel(Src + static_cast<intptr_t>(Y) * SrcStride, Dst + static_cast<intptr_t>(Y) * DstStride, Width, Blend);
}

void AlphaDraw32(const uint8_t* Src, int32_t SrcStride, uint8_t* Dst, int32_t DstStride, int32_t Width,
                 int32_t Height, int32_t Alpha) {
  if (Width <= 0 || Height <= 0 || Alpha == 0) return;
  const TAlphaDrawForm Form = AreasOverlap(Src, SrcStride, Dst, DstStride, Width, Height) ? TAlphaDrawForm::Scalar
                                                                                         : TAlphaDrawForm::Avx512;
  AlphaDraw32With(Form, Src, SrcStride, Dst, DstStride, Width, Height, Alpha);
}

bool SameBytes(const uint8_t* Row, const uint8_t* Other, size_t Bytes) {
  size_t I = 0;
#if defined(__SSE2__)
  // 64 bytes per test: a scalar loop runs at a fraction of the speed of a copy.
  for (; I + 64 <= Bytes; I += 64) {
    const auto* A = reinterpret_cast<const __m128i*>(Row + I);
    const auto* B = reinterpret_cast<const __m128i*>(Other + I);
    const __m128i D0 = _mm_xor_si128(_mm_loadu_si128(A), _mm_loadu_si128(B));
    const __m128i D1 = _mm_xor_si128(_mm_loadu_si128(A + 1), _mm_loadu_si128(B + 1));
    const __m128i D2 = _mm_xor_si128(_mm_loadu_si128(A + 2), _mm_loadu_si128(B + 2));
    const __m128i D3 = _mm_xor_si128(_mm_loadu_si128(A + 3), _mm_loadu_si128(B + 3));
    const __m128i Any = _mm_or_si128(_mm_or_si128(D0, D1), _mm_or_si128(D2, D3));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(Any, _mm_setzero_si128())) != 0xFFFF) return false;
  }
#endif
  for (; I + 8 <= Bytes; I += 8) {
    uint64_t A, B;
    std::memcpy(&A, Row + I, 8);
    std::memcpy(&B, Other + I, 8);
    if (A != B) return false;
  }
  for (; I < Bytes; ++I)
    if (Row[I] != Other[I]) return false;
  return true;
}

}  // namespace dibkernels
