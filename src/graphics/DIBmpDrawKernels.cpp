// Row kernels of the drawing primitives: SSE2 (the baseline of both builds) for eight or two
// pixels per step, then single pixels through the scalar formula, so every byte equals the
// scalar result.
#include "DIBmpDrawKernels.h"

#include <cstring>

#include <emmintrin.h>

namespace dibdraw {

// Fills, blends, adds, subtracts, scales and shades rows of pixels in place. Walk cuts a 32-bit
// row into steps of eight, two and one pixels and passes each step its pixel index, which the
// pattern and shading kernels use to stay in phase with their 16-byte tables. Shading needs its
// inputs prepared first: ShadeOffsets turns a row's start position into 16 dither values and
// SpotFactorsRow can supply one factor per pixel, after which ShadeRow32 or ShadeRow24 combines
// both with the pixel bytes.
const uint8_t ShadeDither[16] = {32, 36, 40, 44, 0, 4, 8, 12, 48, 52, 56, 60, 16, 20, 24, 28};

namespace {

// The unaligned forms are needed because a row may start at any pixel, so P need not be a multiple
// of 16.
inline __m128i Load(const uint8_t* P) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(P)); }
inline void Store(uint8_t* P, __m128i V) { _mm_storeu_si128(reinterpret_cast<__m128i*>(P), V); }
// Reads just two pixels and zeroes the upper half, so a pair step near the end of a row does not
// read past it.
inline __m128i Load2(const uint8_t* P) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(P)); }
inline void Store2(uint8_t* P, __m128i V) { _mm_storel_epi64(reinterpret_cast<__m128i*>(P), V); }

inline uint8_t ByteOf(uint32_t Word, int I) { return static_cast<uint8_t>(Word >> (8 * I)); }
inline uint8_t Saturate(int32_t V) { return static_cast<uint8_t>(std::clamp(V, 0, 255)); }

// Runs Wide on 8-pixel (32-byte) steps, Pair on 2-pixel steps and Single on the rest.
template <class WideFn, class PairFn, class SingleFn>
void Walk(uint8_t* P, int32_t N, WideFn Wide, PairFn Pair, SingleFn Single) {
  int32_t I = 0;
  for (; I + 8 <= N; I += 8) Wide(P + 4 * I, I);
  for (; I + 2 <= N; I += 2) Pair(P + 4 * I, I);
  for (; I < N; ++I) Single(P + 4 * I, I);
}

}  // namespace

bool ClipFloatBox(double L, double T, double R, double B, const vcl::TRect& Clip, vcl::TRect& Out) {
  // Only NaN differs from itself. It has to be caught here because std::clamp would pass it
  // through to the integer conversion, which is undefined for NaN.
  if (!(L == L) || !(T == T) || !(R == R) || !(B == B)) {
    Out = vcl::TRect{};
    return false;
  }
  // Clamping to the clip edges while still in double keeps the conversion in range. A box wholly
  // to one side collapses: with Clip columns 0..100, edges 150 and 200 both become 100, so the
  // width is 0 and Intersect reports nothing left. Clip must not be inverted, since std::clamp
  // needs its low bound first.
  auto Fit = [](double V, int32_t Lo, int32_t Hi) {
    return static_cast<int32_t>(std::clamp(V, static_cast<double>(Lo), static_cast<double>(Hi)));
  };
  const vcl::TRect Box{Fit(std::floor(L), Clip.Left, Clip.Right), Fit(std::floor(T), Clip.Top, Clip.Bottom),
                       Fit(std::floor(R), Clip.Left, Clip.Right), Fit(std::floor(B), Clip.Top, Clip.Bottom)};
  return Intersect(Out, Box, Clip);
}

// ---- per-pixel modes

void SetPixel(uint8_t* P, int Bytes, uint8_t Mode, int32_t Channel, uint32_t Color) {
  if (Mode == 3) {
    const int Ch = Channel & 3;
    // A 3-byte pixel has no byte 3, so selecting the alpha channel leaves it unchanged instead of
    // writing into the next pixel.
    if (Ch < Bytes) P[Ch] = ByteOf(Color, Ch);
    return;
  }
  for (int I = 0; I < Bytes; ++I) {
    const int C = ByteOf(Color, I);
    // The operands are promoted to int, so the sum can reach 510 and the difference -255 before
    // Saturate brings them back to a byte.
    if (Mode == 1) P[I] = Saturate(P[I] + C);
    else if (Mode == 2) P[I] = Saturate(P[I] - C);
    else P[I] = static_cast<uint8_t>(C);
  }
}

void BlendPixel(uint8_t* P, int Bytes, uint8_t Mode, int32_t Channel, int32_t Alpha, uint32_t Color) {
  const int32_t A = std::clamp(Alpha, 0, 256);
  // The shift rounds down for negative differences too: D = 100, C = 50, A = 128 gives -6400 >> 8
  // = -25, so 75. Since D * 256 is a multiple of 256, this equals (D * (256 - A) + C * A) >> 8,
  // the form BlendRow32 uses.
  auto Toward = [A](uint8_t D, int C) { return Saturate(D + (((C - D) * A) >> 8)); };
  if (Mode == 3) {
    const int Ch = Channel & 3;
    if (Ch < Bytes) P[Ch] = Toward(P[Ch], ByteOf(Color, Ch));
    return;
  }
  for (int I = 0; I < Bytes; ++I) {
    const int C = ByteOf(Color, I);
    // Add and subtract scale the colour by alpha and leave the destination at full weight, so A =
    // 256 gives the same result as SetPixel.
    if (Mode == 1) P[I] = Saturate(P[I] + ((C * A) >> 8));
    else if (Mode == 2) P[I] = Saturate(P[I] - ((C * A) >> 8));
    else P[I] = Toward(P[I], C);
  }
}

// ---- 32-bit rows

void FillRow32(uint8_t* P, int32_t N, uint32_t Color) {
  const __m128i C = _mm_set1_epi32(static_cast<int32_t>(Color));
  Walk(
      P, N, [&](uint8_t* Q, int32_t) { Store(Q, C); Store(Q + 16, C); },
      [&](uint8_t* Q, int32_t) { Store2(Q, C); }, [&](uint8_t* Q, int32_t) { std::memcpy(Q, &Color, 4); });
}

void BlendRow32(uint8_t* P, int32_t N, uint32_t Color, int32_t Alpha) {
  const __m128i Zero = _mm_setzero_si128();
  const __m128i Keep = _mm_set1_epi16(static_cast<int16_t>(256 - Alpha));
  // The repeated colour widens to two identical pixels of 16-bit lanes, so one Add vector serves
  // both the low and high halves in Mix. It is computed once because it does not depend on the
  // destination.
  const __m128i C16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int32_t>(Color)), Zero);
  const __m128i Add = _mm_mullo_epi16(C16, _mm_set1_epi16(static_cast<int16_t>(Alpha)));
  // d * (256 - A) + c * A <= 255 * 256: an unsigned 16-bit lane holds it, the shift floors it.
  auto Mix = [&](__m128i D8) {
    // For d = 100, c = 200, A = 64 a lane holds 19200 + 12800 = 32000, and the shift gives 125.
    // The shift must be the logical one, because sums above 32767 would look negative to an
    // arithmetic shift.
    const __m128i Lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(D8, Zero), Keep), Add), 8);
    const __m128i Hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(D8, Zero), Keep), Add), 8);
    return _mm_packus_epi16(Lo, Hi);
  };
  Walk(
      P, N, [&](uint8_t* Q, int32_t) { Store(Q, Mix(Load(Q))); Store(Q + 16, Mix(Load(Q + 16))); },
      [&](uint8_t* Q, int32_t) { Store2(Q, Mix(Load2(Q))); },
      [&](uint8_t* Q, int32_t) {
        for (int I = 0; I < 4; ++I) Q[I] = static_cast<uint8_t>((Q[I] * (256 - Alpha) + ByteOf(Color, I) * Alpha) >> 8);
      });
}

void AddRow32(uint8_t* P, int32_t N, uint32_t Bytes) {
  const __m128i C = _mm_set1_epi32(static_cast<int32_t>(Bytes));
  Walk(
      P, N,
      [&](uint8_t* Q, int32_t) {
        // The unsigned saturating add stops each byte at 255 without carrying into its neighbour,
        // which matches Saturate in the single-pixel step.
        Store(Q, _mm_adds_epu8(Load(Q), C));
        Store(Q + 16, _mm_adds_epu8(Load(Q + 16), C));
      },
      [&](uint8_t* Q, int32_t) { Store2(Q, _mm_adds_epu8(Load2(Q), C)); },
      [&](uint8_t* Q, int32_t) {
        for (int I = 0; I < 4; ++I) Q[I] = Saturate(Q[I] + ByteOf(Bytes, I));
      });
}

void SubRow32(uint8_t* P, int32_t N, uint32_t Bytes) {
  const __m128i C = _mm_set1_epi32(static_cast<int32_t>(Bytes));
  Walk(
      P, N,
      [&](uint8_t* Q, int32_t) {
        Store(Q, _mm_subs_epu8(Load(Q), C));
        Store(Q + 16, _mm_subs_epu8(Load(Q + 16), C));
      },
      [&](uint8_t* Q, int32_t) { Store2(Q, _mm_subs_epu8(Load2(Q), C)); },
      [&](uint8_t* Q, int32_t) {
        for (int I = 0; I < 4; ++I) Q[I] = Saturate(Q[I] - ByteOf(Bytes, I));
      });
}

uint8_t MultiplyByte(uint8_t Byte, int32_t K, int32_t Shift) {
  const int32_t Product = Byte * K;
  // Returning early also avoids the shift by Shift - 1 below, which would be negative for 0.
  if (Shift == 0) return Saturate(Product);
  const int32_t Floor = Product >> Shift;
  const int32_t Rest = Product - (Floor << Shift), Half = 1 << (Shift - 1);
  // A tie goes up only when the floor is odd. With Shift 2, a product of 10 (2.5) stays at 2 and a
  // product of 14 (3.5) becomes 4.
  const int32_t Rounded = Floor + (Rest > Half || (Rest == Half && (Floor & 1)) ? 1 : 0);
  return Saturate(Rounded);
}

void MultiplyRow32(uint8_t* P, int32_t N, int32_t K, int32_t Shift) {
  const __m128i Zero = _mm_setzero_si128();
  const __m128i KV = _mm_set1_epi16(static_cast<int16_t>(K));
  const __m128i Count = _mm_cvtsi32_si128(Shift);
  const __m128i One = _mm_set1_epi16(1);
  // Bias is one less than half a step, so a tie rounds up only when Odd supplies the missing 1.
  // With Shift 2, 10 + 1 + 0 shifts to 2 and 14 + 1 + 1 shifts to 4, as in MultiplyByte. The
  // largest sum, 65025 + 127 + 1, still fits a lane.
  const __m128i Bias = _mm_set1_epi16(static_cast<int16_t>(Shift ? (1 << (Shift - 1)) - 1 : 0));
  const __m128i Max = _mm_set1_epi16(255);
  // round-half-even(p / 2^s) = (p + 2^(s-1) - 1 + ((p >> s) & 1)) >> s; p <= 65025 fits 16 bits.
  auto Lanes = [&](__m128i D16) {
    const __m128i Prod = _mm_mullo_epi16(D16, KV);
    // Subtracting the excess over 255 is an unsigned minimum. It has to come before the pack,
    // which reads lanes as signed and would turn a product such as 40000 into 0.
    if (Shift == 0) return _mm_sub_epi16(Prod, _mm_subs_epu16(Prod, Max));
    const __m128i Odd = _mm_and_si128(_mm_srl_epi16(Prod, Count), One);
    const __m128i R = _mm_srl_epi16(_mm_add_epi16(_mm_add_epi16(Prod, Bias), Odd), Count);
    return _mm_sub_epi16(R, _mm_subs_epu16(R, Max));  // min(R, 255)
  };
  auto Mix = [&](__m128i D8) {
    return _mm_packus_epi16(Lanes(_mm_unpacklo_epi8(D8, Zero)), Lanes(_mm_unpackhi_epi8(D8, Zero)));
  };
  Walk(
      P, N, [&](uint8_t* Q, int32_t) { Store(Q, Mix(Load(Q))); Store(Q + 16, Mix(Load(Q + 16))); },
      [&](uint8_t* Q, int32_t) { Store2(Q, Mix(Load2(Q))); },
      [&](uint8_t* Q, int32_t) {
        for (int I = 0; I < 4; ++I) Q[I] = MultiplyByte(Q[I], K, Shift);
      });
}

void StorePatternRow32(uint8_t* P, int32_t N, const uint8_t* Pattern) {
  const __m128i V = Load(Pattern);
  Walk(
      P, N, [&](uint8_t* Q, int32_t) { Store(Q, V); Store(Q + 16, V); },
      [&](uint8_t* Q, int32_t I) { std::memcpy(Q, Pattern + 4 * (I & 3), 8); },
      [&](uint8_t* Q, int32_t I) { std::memcpy(Q, Pattern + 4 * (I & 3), 4); });
}

void AddPatternRow32(uint8_t* P, int32_t N, const uint8_t* Pattern) {
  const __m128i V = Load(Pattern);
  Walk(
      P, N,
      [&](uint8_t* Q, int32_t) {
        Store(Q, _mm_adds_epu8(Load(Q), V));
        Store(Q + 16, _mm_adds_epu8(Load(Q + 16), V));
      },
      [&](uint8_t* Q, int32_t I) { Store2(Q, _mm_adds_epu8(Load2(Q), Load2(Pattern + 4 * (I & 3)))); },
      [&](uint8_t* Q, int32_t I) {
        for (int C = 0; C < 4; ++C) Q[C] = Saturate(Q[C] + Pattern[4 * (I & 3) + C]);
      });
}

void SubPatternRow32(uint8_t* P, int32_t N, const uint8_t* Pattern) {
  const __m128i V = Load(Pattern);
  Walk(
      P, N,
      [&](uint8_t* Q, int32_t) {
        Store(Q, _mm_subs_epu8(Load(Q), V));
        Store(Q + 16, _mm_subs_epu8(Load(Q + 16), V));
      },
      [&](uint8_t* Q, int32_t I) { Store2(Q, _mm_subs_epu8(Load2(Q), Load2(Pattern + 4 * (I & 3)))); },
      [&](uint8_t* Q, int32_t I) {
        for (int C = 0; C < 4; ++C) Q[C] = Saturate(Q[C] - Pattern[4 * (I & 3) + C]);
      });
}

void ScaleAddPatternRow32(uint8_t* P, int32_t N, int32_t Alpha, const uint8_t* Pattern) {
  const __m128i Zero = _mm_setzero_si128();
  // Alpha 0 gives 256 here, and 255 * 256 = 65280 still fits an unsigned lane. Scaling is floored
  // before the pattern is added: d = 200 with Alpha 128 becomes 100, and a pattern byte of 180
  // then saturates the sum to 255.
  const __m128i Keep = _mm_set1_epi16(static_cast<int16_t>(256 - Alpha));
  const __m128i V = Load(Pattern);
  auto Scale = [&](__m128i D8) {
    const __m128i Lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(D8, Zero), Keep), 8);
    const __m128i Hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(D8, Zero), Keep), 8);
    return _mm_packus_epi16(Lo, Hi);
  };
  Walk(
      P, N,
      [&](uint8_t* Q, int32_t) {
        Store(Q, _mm_adds_epu8(Scale(Load(Q)), V));
        Store(Q + 16, _mm_adds_epu8(Scale(Load(Q + 16)), V));
      },
      [&](uint8_t* Q, int32_t I) { Store2(Q, _mm_adds_epu8(Scale(Load2(Q)), Load2(Pattern + 4 * (I & 3)))); },
      [&](uint8_t* Q, int32_t I) {
        for (int C = 0; C < 4; ++C) Q[C] = Saturate(((Q[C] * (256 - Alpha)) >> 8) + Pattern[4 * (I & 3) + C]);
      });
}

uint8_t ShadeByte(uint8_t Byte, int32_t K, int32_t Offset) {
  // K = 16384 is a gain of one. After the first shift the value is in 64ths, and an offset of
  // 0..63 decides whether the fraction rounds up: byte 101 with K = 8192 gives 3232, which becomes
  // 51 with offset 32 but 50 with offset 28.
  return Saturate((((Byte * K) >> 8) + Offset) >> 6);
}

void ShadeOffsets(int32_t X0, int32_t Y, uint8_t DitherPhaseX, uint8_t DitherPhaseY, uint8_t Offsets[16]) {
  // Each column moves four entries along the table, so the dither repeats every four pixels, and a
  // row begun at another column gets the same offsets at the same pixels. X0 = 5, Y = 2 with zero
  // phases gives 34 & 15 = 2, so the first offset is 40. Unsigned wrap is harmless for positions
  // before the phase, because 16 divides 2^32.
  const uint32_t K = (static_cast<uint32_t>(X0 - DitherPhaseX) * 4u + static_cast<uint32_t>(Y - DitherPhaseY) * 7u) & 15u;
  for (uint32_t I = 0; I < 16; ++I) Offsets[I] = ShadeDither[(K + I) & 15u];
}

void ShadeRow32(uint8_t* P, int32_t N, const int32_t* K, const uint8_t* Offsets) {
  const __m128i Zero = _mm_setzero_si128();
  const __m128i Off = Load(Offsets);
  const __m128i OffLo = _mm_unpacklo_epi8(Off, Zero), OffHi = _mm_unpackhi_epi8(Off, Zero);
  // Two pixels: eight 16-bit bytes times their pixel's factor as 32-bit products.
  auto Two = [&](__m128i D8, int32_t K0, int32_t K1, __m128i Off16) {
    const __m128i D16 = _mm_unpacklo_epi8(D8, Zero);
    const __m128i KV = _mm_set_epi16(static_cast<int16_t>(K1), static_cast<int16_t>(K1), static_cast<int16_t>(K1),
                                     static_cast<int16_t>(K1), static_cast<int16_t>(K0), static_cast<int16_t>(K0),
                                     static_cast<int16_t>(K0), static_cast<int16_t>(K0));
    // Factors above 32767 become negative in the int16 casts but keep their bits. The low product
    // is the same either way and the high one is taken unsigned, so interleaving the two rebuilds
    // the full 32-bit product.
    const __m128i ProdLo = _mm_mullo_epi16(D16, KV), ProdHi = _mm_mulhi_epu16(D16, KV);
    __m128i P0 = _mm_srli_epi32(_mm_unpacklo_epi16(ProdLo, ProdHi), 8);
    __m128i P1 = _mm_srli_epi32(_mm_unpackhi_epi16(ProdLo, ProdHi), 8);
    P0 = _mm_srli_epi32(_mm_add_epi32(P0, _mm_unpacklo_epi16(Off16, Zero)), 6);
    P1 = _mm_srli_epi32(_mm_add_epi32(P1, _mm_unpackhi_epi16(Off16, Zero)), 6);
    const __m128i W = _mm_packs_epi32(P0, P1);  // at most 65535 * 255 >> 14 < 32768
    return _mm_packus_epi16(W, W);
  };
  Walk(
      P, N,
      [&](uint8_t* Q, int32_t I) {
        // Each pair has its own two factors, so the wide step is four pair steps. J & 2 selects
        // the offsets of pixels 2 and 3, keeping I & 3 in step with the scalar tail.
        for (int J = 0; J < 8; J += 2)
          Store2(Q + 4 * J, Two(Load2(Q + 4 * J), K[I + J], K[I + J + 1], (J & 2) ? OffHi : OffLo));
      },
      [&](uint8_t* Q, int32_t I) { Store2(Q, Two(Load2(Q), K[I], K[I + 1], (I & 2) ? OffHi : OffLo)); },
      [&](uint8_t* Q, int32_t I) {
        for (int C = 0; C < 4; ++C) Q[C] = ShadeByte(Q[C], K[I], Offsets[4 * (I & 3) + C]);
      });
}

void SpotFactorsRow(int32_t* K, int32_t N, float DX0, float DY2, float InvRX2, float C0, float C1) {
  const __m128 VDX0 = _mm_set1_ps(DX0), VDY2 = _mm_set1_ps(DY2), VInv = _mm_set1_ps(InvRX2);
  const __m128 VC0 = _mm_set1_ps(C0), VC1 = _mm_set1_ps(C1);
  const __m128 Zero = _mm_setzero_ps(), Max = _mm_set1_ps(static_cast<float>(MaxShadeFactor));
  int32_t I = 0;
  for (; I + 4 <= N; I += 4) {
    // The distance is derived from the column index rather than accumulated, so rounding errors do
    // not build up along the row.
    const __m128 DX = _mm_add_ps(_mm_cvtepi32_ps(_mm_setr_epi32(I, I + 1, I + 2, I + 3)), VDX0);
    const __m128 D = _mm_sqrt_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(DX, DX), VDY2), VInv));
    // Clamping before the conversion keeps K within 0..65535, the range ShadeRow32 needs for its
    // 16-bit factors. For DX = 3, DY2 = 16 and InvRX2 = 0.04 the distance is about 1, so the
    // factor is about C0 - C1.
    const __m128 F = _mm_min_ps(_mm_max_ps(_mm_sub_ps(VC0, _mm_mul_ps(VC1, D)), Zero), Max);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(K + I), _mm_cvtps_epi32(F));  // nearest, ties to even
  }
  for (; I < N; ++I) {
    const float DX = static_cast<float>(I) + DX0;
    const float D = std::sqrt((DX * DX + DY2) * InvRX2);
    const float F = std::min(std::max(C0 - C1 * D, 0.0f), static_cast<float>(MaxShadeFactor));
    K[I] = static_cast<int32_t>(std::nearbyint(F));
  }
}

void ShadeRow24(uint8_t* P, int32_t N, const int32_t* K, const uint8_t* Offsets) {
  // Pixels advance by 3 bytes but offsets by 4, so each colour byte gets the same dither value as
  // in a 32-bit row.
  for (int32_t I = 0; I < N; ++I, P += 3)
    for (int C = 0; C < 3; ++C) P[C] = ShadeByte(P[C], K[I], Offsets[4 * (I & 3) + C]);
}

}  // namespace dibdraw
