// In-place add, subtract and multiply by a per-channel constant, with a power-of-two scale
// (Sfs: the result times 2^-scaleFactor, rounded to nearest with ties to even, saturated to
// 0..255). Scale 0 runs on saturating SSE2 byte arithmetic; other scales go through a 256-entry
// table per channel built from the exact integer rule.
#include <emmintrin.h>

#include "DovIppRoutines.h"
#include "ippiCommon.h"

namespace dovipp {

using ippi::CheckImage;
using ippi::Row;

namespace {

enum class TOp { Add, Sub, Mul };

// Value * 2^-Scale, rounded half to even, saturated. Value lies in -255..65025, so scales beyond
// +-17 give the same bytes as +-17.
Ipp8u ScaleAndSaturate(int Value, int Scale) {
  if (Scale > 17) Scale = 17;
  if (Scale < -17) Scale = -17;
  if (Scale < 0) {
    if (Value <= 0) return 0;
    return Value > (255 >> -Scale) ? 255 : Ipp8u(Value << -Scale);
  }
  if (Scale == 0) return ippi::SaturateToByte(Value);
  int Quotient = Value >> Scale;  // floor, also for negative values
  const int Remainder = Value - Quotient * (1 << Scale);
  const int Half = 1 << (Scale - 1);
  if (Remainder > Half || (Remainder == Half && (Quotient & 1) != 0)) ++Quotient;
  return ippi::SaturateToByte(Quotient);
}

int Apply(TOp Op, int D, int K) {
  switch (Op) {
    case TOp::Add: return D + K;
    case TOp::Sub: return D - K;
    case TOp::Mul: return D * K;
  }
  return 0;
}

// 48 bytes are a whole number of 3- and 4-channel pixels and of 16-byte vectors.
struct TPattern {
  __m128i V[3];
  TPattern(const Ipp8u* Value, int Channels) {
    alignas(16) Ipp8u Bytes[48];
    for (int K = 0; K < 48; ++K) Bytes[K] = Value[K % Channels];
    for (int K = 0; K < 3; ++K) V[K] = _mm_load_si128(reinterpret_cast<const __m128i*>(Bytes + 16 * K));
  }
};

inline __m128i ApplyUnscaled(TOp Op, __m128i D, __m128i K) {
  switch (Op) {
    case TOp::Add: return _mm_adds_epu8(D, K);
    case TOp::Sub: return _mm_subs_epu8(D, K);
    case TOp::Mul: break;
  }
  const __m128i Zero = _mm_setzero_si128();
  const __m128i Max = _mm_set1_epi16(255);
  auto Product = [&](__m128i D16, __m128i K16) {
    const __m128i P = _mm_mullo_epi16(D16, K16);      // at most 65025: exact as unsigned 16 bits
    return _mm_sub_epi16(P, _mm_subs_epu16(P, Max));  // min(P, 255)
  };
  return _mm_packus_epi16(Product(_mm_unpacklo_epi8(D, Zero), _mm_unpacklo_epi8(K, Zero)),
                          Product(_mm_unpackhi_epi8(D, Zero), _mm_unpackhi_epi8(K, Zero)));
}

void ApplyUnscaledRow(TOp Op, const TPattern& Pattern, const Ipp8u* Value, Ipp8u* P, size_t Bytes, int Channels) {
  size_t K = 0;
  for (; K + 48 <= Bytes; K += 48) {
    for (int V = 0; V < 3; ++V) {
      auto* Q = reinterpret_cast<__m128i*>(P + K + 16 * V);
      _mm_storeu_si128(Q, ApplyUnscaled(Op, _mm_loadu_si128(Q), Pattern.V[V]));
    }
  }
  // K is a multiple of 48, so the channel of byte K is 0.
  for (int C = 0; K < Bytes; ++K, C = (C + 1 == Channels) ? 0 : C + 1)
    P[K] = ippi::SaturateToByte(Apply(Op, P[K], Value[C]));
}

IppStatus ApplyConstant(TOp Op, const Ipp8u* Value, Ipp8u* pSrcDst, int Step, IppiSize Roi, int Scale, int Channels) {
  if (const IppStatus S = CheckImage(Roi, {Step}, Value, pSrcDst)) return S;
  // Rows without padding are one long row: every row holds whole pixels.
  size_t Bytes = size_t(Roi.width) * Channels;
  int Rows = Roi.height;
  if (size_t(Step) == Bytes) Bytes *= size_t(Rows), Rows = 1;
  if (Scale == 0) {
    const TPattern Pattern(Value, Channels);
    for (int Y = 0; Y < Rows; ++Y) ApplyUnscaledRow(Op, Pattern, Value, Row(pSrcDst, Step, Y), Bytes, Channels);
    return ippStsNoErr;
  }
  Ipp8u Table[4][256];
  for (int C = 0; C < Channels; ++C)
    for (int D = 0; D < 256; ++D) Table[C][D] = ScaleAndSaturate(Apply(Op, D, Value[C]), Scale);
  for (int Y = 0; Y < Rows; ++Y) {
    Ipp8u* P = Row(pSrcDst, Step, Y);
    for (size_t K = 0, C = 0; K < Bytes; ++K, C = (C + 1 == size_t(Channels)) ? 0 : C + 1) P[K] = Table[C][P[K]];
  }
  return ippStsNoErr;
}

}  // namespace

IppStatus DOV_IPPAPI ippiAddC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                         int scaleFactor) {
  return ApplyConstant(TOp::Add, value, pSrcDst, srcDstStep, roiSize, scaleFactor, 3);
}
IppStatus DOV_IPPAPI ippiAddC_8u_C4IRSfs(const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                         int scaleFactor) {
  return ApplyConstant(TOp::Add, value, pSrcDst, srcDstStep, roiSize, scaleFactor, 4);
}
IppStatus DOV_IPPAPI ippiSubC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                         int scaleFactor) {
  return ApplyConstant(TOp::Sub, value, pSrcDst, srcDstStep, roiSize, scaleFactor, 3);
}
IppStatus DOV_IPPAPI ippiSubC_8u_C4IRSfs(const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                         int scaleFactor) {
  return ApplyConstant(TOp::Sub, value, pSrcDst, srcDstStep, roiSize, scaleFactor, 4);
}
IppStatus DOV_IPPAPI ippiMulC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                         int scaleFactor) {
  return ApplyConstant(TOp::Mul, value, pSrcDst, srcDstStep, roiSize, scaleFactor, 3);
}

}  // namespace dovipp
