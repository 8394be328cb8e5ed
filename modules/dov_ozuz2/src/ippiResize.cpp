// Resampling of 1-, 3- and 4-channel 8-bit images with square pixels: destination pixel x maps
// back through x = xFactor * xSrc + xShift (likewise y), coordinates absolute in each image.
// Pixel centres map onto pixel centres: xSrc = (xDst + 0.5 - xShift) / xFactor - 0.5.
//   nearest: the source pixel containing the mapped centre; linear: 2x2 taps; cubic: 4x4 taps
//   of the cubic convolution kernel with a = -0.5; Lanczos: 6x6 taps of the three-lobe kernel;
//   super-sampling (both factors <= 1): the area average of the source pixels the destination
//   pixel covers, partial pixels weighted by their coverage.
// Taps outside the source region (srcRoi within the image) repeat its edge pixel, so nothing
// outside it is read; every pixel of dstRoi is written and nothing else.
// Arithmetic: each axis's weights are integers in 1/16384 that sum to exactly 16384 (linear:
// w1 = round(fraction * 16384), w0 = 16384 - w1); the two passes are exact integer sums and the
// result is rounded to nearest, half up, and saturated. Uniform regions therefore stay uniform.
// The vector forms below (4-channel rows, the vertical pass, power-of-two super-sampling) compute
// exactly these sums in narrower lanes, so every form gives the same bytes.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DovIppRoutines.h"
#include "ippiCommon.h"

namespace dovipp {

namespace {

// Published status for a channel count the resize does not support.
constexpr IppStatus ippStsNumChannelsErr = -53;

constexpr int WeightBits = 14;
constexpr int WeightOne = 1 << WeightBits;
constexpr double Pi = 3.14159265358979323846;

enum class TMode { Nearest, Linear, Cubic, Super, Lanczos };

bool ModeFromCode(int Interpolation, TMode& Mode) {
  switch (Interpolation & ~IPPI_SUBPIXEL_EDGE) {
    case IPPI_INTER_NN: Mode = TMode::Nearest; return true;
    case IPPI_INTER_LINEAR: Mode = TMode::Linear; return true;
    case IPPI_INTER_CUBIC: Mode = TMode::Cubic; return true;
    case IPPI_INTER_SUPER: Mode = TMode::Super; return true;
    case IPPI_INTER_LANCZOS: Mode = TMode::Lanczos; return true;
    default: return false;
  }
}

int FixedTaps(TMode Mode) {
  switch (Mode) {
    case TMode::Nearest: return 1;
    case TMode::Linear: return 2;
    case TMode::Cubic: return 4;
    case TMode::Lanczos: return 6;
    case TMode::Super: break;
  }
  return 0;
}

// Capacity of one axis's tap list: fixed taps per destination pixel, or for super-sampling every
// source pixel once plus one shared boundary pixel and one edge pixel per destination pixel.
uint64_t TapCapacity(TMode Mode, int SrcLength, int DstLength) {
  if (Mode == TMode::Super) return uint64_t(SrcLength) + 2 * uint64_t(DstLength);
  return uint64_t(FixedTaps(Mode)) * uint64_t(DstLength);
}

// Horizontally filtered rows kept at once: the taps of one destination row, or for
// super-sampling the row shared by neighbouring destination rows.
int CachedRows(TMode Mode) { return Mode == TMode::Super ? 2 : FixedTaps(Mode); }

// The scratch layout, from the two regions alone so that the size query and the resize agree.
struct TLayout {
  uint64_t XTaps, YTaps;
  uint64_t XOffset, YOffset, XTapIndex, YTapIndex, Cache, CacheRows, Accumulator, Total;

  TLayout(TMode Mode, IppiRect SrcRoi, IppiRect DstRoi, int Channels) {
    XTaps = TapCapacity(Mode, SrcRoi.width, DstRoi.width);
    YTaps = TapCapacity(Mode, SrcRoi.height, DstRoi.height);
    const uint64_t RowValues = uint64_t(DstRoi.width) * Channels;
    uint64_t At = 0;
    auto Take = [&At](uint64_t Bytes) {
      const uint64_t Start = At;
      At += (Bytes + 15) & ~uint64_t(15);
      return Start;
    };
    XOffset = Take(sizeof(int32_t) * (uint64_t(DstRoi.width) + 1));
    YOffset = Take(sizeof(int32_t) * (uint64_t(DstRoi.height) + 1));
    XTapIndex = Take(2 * sizeof(int32_t) * XTaps);
    YTapIndex = Take(2 * sizeof(int32_t) * YTaps);
    Cache = Take(sizeof(int32_t) * RowValues * CachedRows(Mode));
    CacheRows = Take(sizeof(int32_t) * CachedRows(Mode));
    Accumulator = Take(sizeof(double) * RowValues);
    Total = At + 16;  // room to align the caller's buffer
  }
};

// One axis: for destination pixel d, taps Offset[d] .. Offset[d + 1] - 1 of (Index, Weight).
struct TAxis {
  int32_t* Offset;
  int32_t* Index;
  int32_t* Weight;
};

double CubicKernel(double X) {
  constexpr double A = -0.5;
  X = std::fabs(X);
  if (X <= 1) return ((A + 2) * X - (A + 3)) * X * X + 1;
  if (X < 2) return ((A * X - 5 * A) * X + 8 * A) * X - 4 * A;
  return 0;
}

double LanczosKernel(double X) {
  if (X == 0) return 1;
  if (std::fabs(X) >= 3) return 0;
  const double P = Pi * X;
  return 3 * std::sin(P) * std::sin(P / 3) / (P * P);
}

// Rounds real weights to 1/16384 keeping their sum exactly 16384 (the largest tap absorbs the
// difference).
// Round to nearest under the current rounding mode, as std::nearbyint, without the library call
// (which saves and restores the floating-point environment): adding and removing 2^52 leaves no
// fraction bits, so the sum is rounded by the hardware. Exact for |X| < 2^52.
inline double RoundNearest(double X) {
  constexpr double Big = 4503599627370496.0;  // 2^52
  const double Sum = X >= 0 ? X + Big : X - Big;
  return X >= 0 ? Sum - Big : Sum + Big;
}

void QuantiseWeights(const double* Real, int Count, int32_t* Out) {
  double Total = 0;
  for (int K = 0; K < Count; ++K) Total += Real[K];
  int Sum = 0, Largest = 0;
  for (int K = 0; K < Count; ++K) {
    Out[K] = int32_t(RoundNearest(Real[K] / Total * WeightOne));
    Sum += Out[K];
    if (std::fabs(Real[K]) > std::fabs(Real[Largest])) Largest = K;
  }
  Out[Largest] += WeightOne - Sum;
}

struct TAxisMapping {
  TMode Mode;
  double Factor, Shift;
  int First, Last;  // source pixels that may be read
  int DstStart, DstLength;
};

int Clamp(double Value, int Low, int High) {
  if (!(Value > Low)) return Low;  // also NaN
  if (Value > High) return High;
  return int(Value);
}

// Appends the taps of destination pixel D; returns how many.
int BuildTaps(const TAxisMapping& M, int D, int32_t* Index, int32_t* Weight) {
  const double Mapped = (D + 0.5 - M.Shift) / M.Factor;  // the destination centre in the source
  const double Centre = Mapped - 0.5;                    // in source pixel-centre units
  switch (M.Mode) {
    case TMode::Nearest:
      Index[0] = Clamp(std::floor(Mapped), M.First, M.Last);
      Weight[0] = WeightOne;
      return 1;
    case TMode::Linear: {
      const double Base = std::floor(Centre);
      const int32_t W1 = int32_t(RoundNearest((Centre - Base) * WeightOne));
      Index[0] = Clamp(Base, M.First, M.Last);
      Index[1] = Clamp(Base + 1, M.First, M.Last);
      Weight[0] = WeightOne - W1;
      Weight[1] = W1;
      return 2;
    }
    case TMode::Cubic:
    case TMode::Lanczos: {
      const int Taps = FixedTaps(M.Mode);
      const double Base = std::floor(Centre) - (Taps / 2 - 1);
      double Real[6];
      for (int K = 0; K < Taps; ++K) {
        const double Distance = Base + K - Centre;
        Real[K] = M.Mode == TMode::Cubic ? CubicKernel(Distance) : LanczosKernel(Distance);
        Index[K] = Clamp(Base + K, M.First, M.Last);
      }
      QuantiseWeights(Real, Taps, Weight);
      return Taps;
    }
    case TMode::Super: break;
  }
  // Coverage of [Low, High) in source pixels, clipped to the readable ones.
  const double Low = std::fmax((D - M.Shift) / M.Factor, M.First);
  const double High = std::fmin((D + 1 - M.Shift) / M.Factor, M.Last + 1.0);
  if (!(High > Low)) {
    Index[0] = Clamp(Low, M.First, M.Last);
    Weight[0] = WeightOne;
    return 1;
  }
  const int Begin = Clamp(std::floor(Low), M.First, M.Last);
  const int End = Clamp(std::ceil(High) - 1, M.First, M.Last);
  // Coverages of the usual few taps stay on the stack; strong reductions take a heap list.
  const int Count = End - Begin + 1;
  double Local[32] = {};
  std::vector<double> Heap(Count > 32 ? size_t(Count) : 0);
  double* Real = Count > 32 ? Heap.data() : Local;
  for (int J = Begin; J <= End; ++J) Real[J - Begin] = std::fmin(High, J + 1.0) - std::fmax(Low, double(J));
  for (int J = Begin; J <= End; ++J) Index[J - Begin] = J;
  QuantiseWeights(Real, Count, Weight);
  return Count;
}

void BuildAxis(const TAxisMapping& M, const TAxis& Axis) {
  int32_t At = 0;
  for (int K = 0; K < M.DstLength; ++K) {
    Axis.Offset[K] = At;
    At += BuildTaps(M, M.DstStart + K, Axis.Index + At, Axis.Weight + At);
  }
  Axis.Offset[M.DstLength] = At;
}

inline uint32_t LoadPixelWord(const Ipp8u* P) {
  uint32_t W;
  std::memcpy(&W, P, 4);
  return W;
}

// One source row filtered horizontally into Out (values in 1/16384). Taps fixed at compile time
// for the fixed-kernel modes (every pixel then has exactly Taps consecutive tap entries),
// Taps == 0 for the variable counts of super-sampling.
template <int C, int Taps>
void FilterRow(const Ipp8u* Src, const TAxis& X, int DstWidth, int32_t* Out) {
  for (int D = 0; D < DstWidth; ++D) {
    int32_t Sum[C] = {};
    const int32_t Begin = Taps ? D * Taps : X.Offset[D];
    const int32_t End = Taps ? Begin + Taps : X.Offset[D + 1];
    for (int32_t T = Begin; T < End; ++T) {
      const Ipp8u* P = Src + size_t(X.Index[T]) * C;
      const int32_t W = X.Weight[T];
      for (int Ch = 0; Ch < C; ++Ch) Sum[Ch] += W * P[Ch];
    }
    for (int Ch = 0; Ch < C; ++Ch) Out[D * C + Ch] = Sum[Ch];
  }
}

// The 4-channel form of FilterRow for the fixed tap counts: two taps at a time, the bytes of both
// pixels interleaved and widened so that one multiply-add gives the four channel sums of the pair
// (pixel values and weights fit 16-bit lanes, the sums are exact 32-bit integers as above).
template <int Taps>
void FilterRowC4(const Ipp8u* Src, const TAxis& X, int DstWidth, int32_t* Out) {
  const __m128i Zero = _mm_setzero_si128();
  auto Pixel = [Src](int32_t Index) { return _mm_cvtsi32_si128(int(LoadPixelWord(Src + size_t(Index) * 4))); };
  for (int D = 0; D < DstWidth; ++D) {
    const int32_t* Index = X.Index + D * Taps;
    const int32_t* Weight = X.Weight + D * Taps;
    __m128i Sum = Zero;
    for (int T = 0; T < Taps; T += 2) {
      const bool Single = T + 1 == Taps;
      const __m128i Pair = _mm_unpacklo_epi8(_mm_unpacklo_epi8(Pixel(Index[T]), Single ? Zero : Pixel(Index[T + 1])), Zero);
      const int32_t Second = Single ? 0 : Weight[T + 1];
      const __m128i Weights = _mm_set1_epi32(int32_t((uint32_t(Second) << 16) | (uint32_t(Weight[T]) & 0xFFFF)));
      Sum = _mm_add_epi32(Sum, _mm_madd_epi16(Pair, Weights));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + 4 * D), Sum);
  }
}

template <int C>
void FilterRowFor(TMode Mode, bool WordLanes, const Ipp8u* Src, const TAxis& X, int DstWidth, int32_t* Out) {
  if constexpr (C == 4) {
    if (WordLanes) switch (Mode) {
        case TMode::Nearest: FilterRowC4<1>(Src, X, DstWidth, Out); return;
        case TMode::Linear: FilterRowC4<2>(Src, X, DstWidth, Out); return;
        case TMode::Cubic: FilterRowC4<4>(Src, X, DstWidth, Out); return;
        case TMode::Lanczos: FilterRowC4<6>(Src, X, DstWidth, Out); return;
        case TMode::Super: break;
      }
  }
  switch (Mode) {
    case TMode::Nearest: FilterRow<C, 1>(Src, X, DstWidth, Out); break;
    case TMode::Linear: FilterRow<C, 2>(Src, X, DstWidth, Out); break;
    case TMode::Cubic: FilterRow<C, 4>(Src, X, DstWidth, Out); break;
    case TMode::Lanczos: FilterRow<C, 6>(Src, X, DstWidth, Out); break;
    case TMode::Super: FilterRow<C, 0>(Src, X, DstWidth, Out); break;
  }
}

// Sum is an exact integer in 1/16384^2; half up, saturated.
inline Ipp8u RoundTwoPasses(double Sum) {
  constexpr double Half = double(int64_t(1) << (2 * WeightBits - 1));
  constexpr double Scale = 1.0 / double(int64_t(1) << (2 * WeightBits));
  const double Value = (Sum + Half) * Scale;
  return Value < 0 ? 0 : (Value >= 255 ? 255 : Ipp8u(int(Value)));
}

struct TResizeJob {
  const Ipp8u* Src;
  int SrcStep;
  Ipp8u* Dst;
  int DstStep;
  IppiRect DstRoi;
  int Channels;
  TMode Mode;
  bool WordLanes;  // both axes' weights fit the 16-bit forms (always, short of degenerate kernels)
};

// Whether every weight and every filtered value of an axis fits a signed 16-bit lane after the
// shifts of the vector forms: |W| <= 32767 and |sum W p| >> 8 <= 32767 for bytes p.
bool FitsWordLanes(const TAxis& A, int Length) {
  for (int D = 0; D < Length; ++D) {
    int64_t AbsSum = 0;
    for (int32_t T = A.Offset[D]; T < A.Offset[D + 1]; ++T) {
      const int64_t W = A.Weight[T] < 0 ? -int64_t(A.Weight[T]) : A.Weight[T];
      if (W > 32767) return false;
      AbsSum += W;
    }
    if ((AbsSum * 255 + 255) / 256 > 32767) return false;
  }
  return true;
}

// The vertical pass of the fixed-tap modes, once every tap row is filtered: Out[k] is the
// half-up rounding of sum(W_t * F_t[k]) in 1/2^28, saturated; the same bytes as RoundTwoPasses.
// With F = 2^8 H + L (L = F & 255), the sum is 2^8 A + B for A = sum(W H), B = sum(W L), and
// floor((2^8 A + B + 2^27) / 2^28) = (A + ((B + 2^27) >> 8)) >> 20, every term in 32 bits;
// H and the weights fit 16-bit lanes, so pairs of taps are one multiply-add.
void CombineRows(const int32_t* const* Rows, const int32_t* Weights, int Taps, size_t Count, Ipp8u* Out) {
  const __m128i Zero = _mm_setzero_si128(), Low = _mm_set1_epi32(0xFF), Half = _mm_set1_epi32(1 << 27);
  size_t K = 0;
  for (; K + 8 <= Count; K += 8) {
    __m128i Packed[2];
    for (int Part = 0; Part < 2; ++Part) {
      __m128i A = Zero, B = Zero;
      for (int T = 0; T < Taps; T += 2) {
        const bool Single = T + 1 == Taps;
        const __m128i F0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Rows[T] + K + 4 * Part));
        const __m128i F1 =
            Single ? Zero : _mm_loadu_si128(reinterpret_cast<const __m128i*>(Rows[T + 1] + K + 4 * Part));
        const int32_t Second = Single ? 0 : Weights[T + 1];
        const __m128i W = _mm_set1_epi32(int32_t((uint32_t(Second) << 16) | (uint32_t(Weights[T]) & 0xFFFF)));
        const __m128i H0 = _mm_srai_epi32(F0, 8), H1 = _mm_srai_epi32(F1, 8);
        const __m128i L0 = _mm_and_si128(F0, Low), L1 = _mm_and_si128(F1, Low);
        const __m128i H = _mm_packs_epi32(_mm_unpacklo_epi32(H0, H1), _mm_unpackhi_epi32(H0, H1));
        const __m128i L = _mm_packs_epi32(_mm_unpacklo_epi32(L0, L1), _mm_unpackhi_epi32(L0, L1));
        A = _mm_add_epi32(A, _mm_madd_epi16(H, W));
        B = _mm_add_epi32(B, _mm_madd_epi16(L, W));
      }
      Packed[Part] = _mm_srai_epi32(_mm_add_epi32(A, _mm_srai_epi32(_mm_add_epi32(B, Half), 8)), 20);
    }
    const __m128i Words = _mm_packs_epi32(Packed[0], Packed[1]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Out + K), _mm_packus_epi16(Words, Words));
  }
  for (; K < Count; ++K) {
    int64_t Sum = 0;
    for (int T = 0; T < Taps; ++T) Sum += int64_t(Weights[T]) * Rows[T][K];
    const int64_t Value = (Sum + (int64_t(1) << 27)) >> 28;
    Out[K] = Ipp8u(Value < 0 ? 0 : (Value > 255 ? 255 : Value));
  }
}

template <int C>
void ResizeRows(const TResizeJob& Job, const TLayout& L, Ipp8u* Base, const TAxis& X, const TAxis& Y) {
  const int Width = Job.DstRoi.width;
  const size_t RowValues = size_t(Width) * C;
  auto* Cache = reinterpret_cast<int32_t*>(Base + size_t(L.Cache));
  auto* CacheRow = reinterpret_cast<int32_t*>(Base + size_t(L.CacheRows));
  auto* Accumulator = reinterpret_cast<double*>(Base + size_t(L.Accumulator));
  const int Slots = CachedRows(Job.Mode);
  // The fixed-tap modes keep every tap row of a destination row cached at once (its rows are
  // consecutive, so their slots differ) and combine them in one pass; super-sampling, whose
  // rows may outnumber the slots, accumulates row by row.
  const bool Combine = Job.Mode != TMode::Super && Job.WordLanes;
  for (int K = 0; K < Slots; ++K) CacheRow[K] = -1;
  for (int D = 0; D < Job.DstRoi.height; ++D) {
    const int32_t* Rows[6];
    int32_t Weights[6];
    for (int32_t T = Y.Offset[D]; T < Y.Offset[D + 1]; ++T) {
      const int SrcRow = Y.Index[T];
      const int Slot = SrcRow % Slots;
      int32_t* Filtered = Cache + size_t(Slot) * RowValues;
      if (CacheRow[Slot] != SrcRow) {
        FilterRowFor<C>(Job.Mode, Job.WordLanes, ippi::Row(Job.Src, Job.SrcStep, SrcRow), X, Width, Filtered);
        CacheRow[Slot] = SrcRow;
      }
      if (Combine) {
        Rows[T - Y.Offset[D]] = Filtered;
        Weights[T - Y.Offset[D]] = Y.Weight[T];
        continue;
      }
      const double W = Y.Weight[T];
      if (T == Y.Offset[D])
        for (size_t K = 0; K < RowValues; ++K) Accumulator[K] = W * Filtered[K];
      else
        for (size_t K = 0; K < RowValues; ++K) Accumulator[K] += W * Filtered[K];
    }
    Ipp8u* Out = ippi::Row(Job.Dst, Job.DstStep, Job.DstRoi.y + D) + size_t(Job.DstRoi.x) * C;
    if (Combine) CombineRows(Rows, Weights, Y.Offset[D + 1] - Y.Offset[D], RowValues, Out);
    else
      for (size_t K = 0; K < RowValues; ++K) Out[K] = RoundTwoPasses(Accumulator[K]);
  }
}

// ---- super-sampling with power-of-two weights -------------------------------------------------
// When every weight of an axis is a multiple of 2^k (box averages over whole pixels: 1/2, 1/4,
// an unscaled axis), the sum W_y * W_x * p shares the factor 2^(kx + ky), and the half-up rounding
// of the sum in 1/2^28 equals the half-up rounding of the reduced sum in 1/2^(28 - kx - ky): the
// same bytes. With 28 - kx - ky <= 8 the reduced sums are at most 255 * 256 and fit 16-bit
// lanes: a vertical pass of rows into 16-bit column sums, then a horizontal pass over them.

struct TBoxPlan {
  int XShift, YShift;  // the k of each axis
  int Bits;            // 28 - kx - ky
  int SpanFirst, SpanPixels;  // source columns the horizontal taps read
  bool Pairs;          // every destination pixel averages two neighbours starting at an even offset
};

// The largest k (at most 14) for which every weight of the axis is a positive multiple of 2^k.
bool AxisShift(const TAxis& A, int Length, int& Shift) {
  uint32_t Bits = 1u << WeightBits;
  for (int32_t T = 0; T < A.Offset[Length]; ++T) {
    if (A.Weight[T] <= 0) return false;
    Bits |= uint32_t(A.Weight[T]);
  }
  Shift = __builtin_ctz(Bits);
  return true;
}

// Whether the power-of-two path applies, and its plan. The 16-bit column sums of one row must
// fit the scratch cache (two rows of 32-bit values per destination pixel and channel).
bool PlanBox(const TAxis& X, const TAxis& Y, int DstWidth, int DstHeight, TBoxPlan& Plan) {
  if (!AxisShift(X, DstWidth, Plan.XShift) || !AxisShift(Y, DstHeight, Plan.YShift)) return false;
  Plan.Bits = 2 * WeightBits - Plan.XShift - Plan.YShift;
  if (Plan.Bits > 8) return false;
  Plan.SpanFirst = X.Index[0];
  Plan.SpanPixels = X.Index[X.Offset[DstWidth] - 1] - Plan.SpanFirst + 1;
  if (Plan.SpanPixels <= 0 || int64_t(Plan.SpanPixels) > 4 * int64_t(DstWidth)) return false;
  Plan.Pairs = Plan.XShift == WeightBits - 1;
  for (int D = 0; D < DstWidth && Plan.Pairs; ++D)
    Plan.Pairs = X.Offset[D] == 2 * D && X.Offset[D + 1] == 2 * D + 2 && X.Index[2 * D] == Plan.SpanFirst + 2 * D &&
                 X.Index[2 * D + 1] == Plan.SpanFirst + 2 * D + 1;
  return true;
}

// Columns[k] = sum of Weight_y * Row_y[k] over the destination row's taps, in 16-bit lanes.
void SumRows(const TResizeJob& Job, const TAxis& Y, int D, int YShift, int First, int Count, uint16_t* Columns) {
  for (int32_t T = Y.Offset[D]; T < Y.Offset[D + 1]; ++T) {
    const Ipp8u* Src = ippi::Row(Job.Src, Job.SrcStep, Y.Index[T]) + First;
    const uint16_t W = uint16_t(Y.Weight[T] >> YShift);
    const bool Start = T == Y.Offset[D];
    const __m128i VW = _mm_set1_epi16(int16_t(W)), Zero = _mm_setzero_si128();
    int K = 0;
    for (; K + 16 <= Count; K += 16) {
      const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + K));
      __m128i Lo = _mm_mullo_epi16(_mm_unpacklo_epi8(V, Zero), VW);
      __m128i Hi = _mm_mullo_epi16(_mm_unpackhi_epi8(V, Zero), VW);
      auto* Out = reinterpret_cast<__m128i*>(Columns + K);
      if (!Start) {
        Lo = _mm_add_epi16(Lo, _mm_loadu_si128(Out));
        Hi = _mm_add_epi16(Hi, _mm_loadu_si128(Out + 1));
      }
      _mm_storeu_si128(Out, Lo);
      _mm_storeu_si128(Out + 1, Hi);
    }
    for (; K < Count; ++K) Columns[K] = uint16_t((Start ? 0 : Columns[K]) + W * Src[K]);
  }
}

// Four destination pixels a step from the rows at hand (Taps fixed at compile time, 0: TapCount).
template <int Taps>
void AveragePairsFromRowsC4(const Ipp8u* const* Rows, const int* Weights, int TapCount, const TBoxPlan& Plan,
                            int Width, Ipp8u* Out) {
  const int Count = Taps ? Taps : TapCount;
  const __m128i Zero = _mm_setzero_si128();
  const __m128i Half = _mm_set1_epi16(int16_t(Plan.Bits ? 1 << (Plan.Bits - 1) : 0));
  const __m128i Shift = _mm_cvtsi32_si128(Plan.Bits);
  bool Unweighted = true;
  for (int T = 0; T < Count; ++T) Unweighted = Unweighted && Weights[T] == 1;
  int X = 0;
  for (; X + 4 <= Width; X += 4) {
    __m128i Acc[4] = {Zero, Zero, Zero, Zero};  // pixels 0-1, 2-3, 4-5, 6-7 of the eight
    for (int T = 0; T < Count; ++T) {
      const Ipp8u* P = Rows[T] + size_t(8) * X;
      const __m128i V0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
      const __m128i V1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 16));
      __m128i U[4] = {_mm_unpacklo_epi8(V0, Zero), _mm_unpackhi_epi8(V0, Zero), _mm_unpacklo_epi8(V1, Zero),
                      _mm_unpackhi_epi8(V1, Zero)};
      if (!Unweighted) {
        const __m128i VW = _mm_set1_epi16(int16_t(Weights[T]));
        for (__m128i& Lane : U) Lane = _mm_mullo_epi16(Lane, VW);
      }
      for (int K = 0; K < 4; ++K) Acc[K] = _mm_add_epi16(Acc[K], U[K]);
    }
    const __m128i S0 = _mm_add_epi16(_mm_unpacklo_epi64(Acc[0], Acc[1]), _mm_unpackhi_epi64(Acc[0], Acc[1]));
    const __m128i S1 = _mm_add_epi16(_mm_unpacklo_epi64(Acc[2], Acc[3]), _mm_unpackhi_epi64(Acc[2], Acc[3]));
    const __m128i R0 = _mm_srl_epi16(_mm_add_epi16(S0, Half), Shift);
    const __m128i R1 = _mm_srl_epi16(_mm_add_epi16(S1, Half), Shift);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + 4 * X), _mm_packus_epi16(R0, R1));
  }
  const unsigned Round = Plan.Bits ? 1u << (Plan.Bits - 1) : 0;
  for (; X < Width; ++X)
    for (int Ch = 0; Ch < 4; ++Ch) {
      unsigned Sum = 0;
      for (int T = 0; T < Count; ++T) {
        const Ipp8u* P = Rows[T] + size_t(8) * X + Ch;
        Sum += unsigned(Weights[T]) * (P[0] + P[4]);
      }
      Out[4 * X + Ch] = Ipp8u((Sum + Round) >> Plan.Bits);
    }
}

// The pairs case in one pass over the source: each step sums the destination row's source rows
// over eight pixels in registers and averages neighbours into four destination pixels. Returns
// false for a row of more taps than it keeps at hand.
bool AveragePairsRowC4(const TResizeJob& Job, const TAxis& Y, int D, const TBoxPlan& Plan, int Width, Ipp8u* Out) {
  constexpr int MaxTaps = 16;
  const int32_t TapBegin = Y.Offset[D];
  const int Count = Y.Offset[D + 1] - TapBegin;
  if (Count > MaxTaps) return false;
  const Ipp8u* Rows[MaxTaps];
  int Weights[MaxTaps];
  for (int T = 0; T < Count; ++T) {
    Rows[T] = ippi::Row(Job.Src, Job.SrcStep, Y.Index[TapBegin + T]) + size_t(Plan.SpanFirst) * 4;
    Weights[T] = Y.Weight[TapBegin + T] >> Plan.YShift;
  }
  switch (Count) {
    case 1: AveragePairsFromRowsC4<1>(Rows, Weights, Count, Plan, Width, Out); break;
    case 2: AveragePairsFromRowsC4<2>(Rows, Weights, Count, Plan, Width, Out); break;
    default: AveragePairsFromRowsC4<0>(Rows, Weights, Count, Plan, Width, Out); break;
  }
  return true;
}

template <int C>
void WeighColumns(const uint16_t* Columns, const TAxis& X, const TBoxPlan& Plan, int Width, Ipp8u* Out) {
  const unsigned Round = Plan.Bits ? 1u << (Plan.Bits - 1) : 0;
  for (int D = 0; D < Width; ++D) {
    unsigned Sum[C] = {};
    for (int32_t T = X.Offset[D]; T < X.Offset[D + 1]; ++T) {
      const uint16_t* P = Columns + size_t(X.Index[T] - Plan.SpanFirst) * C;
      const unsigned W = unsigned(X.Weight[T]) >> Plan.XShift;
      for (int Ch = 0; Ch < C; ++Ch) Sum[Ch] += W * P[Ch];
    }
    for (int Ch = 0; Ch < C; ++Ch) Out[D * C + Ch] = Ipp8u((Sum[Ch] + Round) >> Plan.Bits);
  }
}

template <int C>
void ResizeBox(const TResizeJob& Job, const TLayout& L, Ipp8u* Base, const TAxis& X, const TAxis& Y,
               const TBoxPlan& Plan) {
  auto* Columns = reinterpret_cast<uint16_t*>(Base + size_t(L.Cache));
  const int Width = Job.DstRoi.width;
  for (int D = 0; D < Job.DstRoi.height; ++D) {
    Ipp8u* Out = ippi::Row(Job.Dst, Job.DstStep, Job.DstRoi.y + D) + size_t(Job.DstRoi.x) * C;
    if (C == 4 && Plan.Pairs && AveragePairsRowC4(Job, Y, D, Plan, Width, Out)) continue;
    SumRows(Job, Y, D, Plan.YShift, Plan.SpanFirst * C, Plan.SpanPixels * C, Columns);
    WeighColumns<C>(Columns, X, Plan, Width, Out);
  }
}

bool BadRect(IppiRect R) { return R.width <= 0 || R.height <= 0; }

IppStatus Resize(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep,
                 IppiRect dstRoi, double xFactor, double yFactor, double xShift, double yShift, int interpolation,
                 Ipp8u* pBuffer, int Channels) {
  if (ippi::AnyNull(pSrc, pDst, pBuffer)) return ippStsNullPtrErr;
  if (ippi::BadSize(srcSize) || BadRect(srcRoi) || BadRect(dstRoi) || dstRoi.x < 0 || dstRoi.y < 0)
    return ippStsSizeErr;
  if (srcStep <= 0 || dstStep <= 0) return ippStsStepErr;
  if (!(xFactor > 0) || !(yFactor > 0) || !std::isfinite(xFactor) || !std::isfinite(yFactor))
    return ippStsResizeFactorErr;
  TMode Mode{};
  if (!ModeFromCode(interpolation, Mode)) return ippStsInterpolationErr;
  if (Mode == TMode::Super && (xFactor > 1 || yFactor > 1)) return ippStsResizeFactorErr;
  // Readable source: the region clipped to the image.
  const int X0 = srcRoi.x < 0 ? 0 : srcRoi.x, Y0 = srcRoi.y < 0 ? 0 : srcRoi.y;
  const int64_t X1 = std::min<int64_t>(int64_t(srcRoi.x) + srcRoi.width, srcSize.width);
  const int64_t Y1 = std::min<int64_t>(int64_t(srcRoi.y) + srcRoi.height, srcSize.height);
  if (X1 <= X0 || Y1 <= Y0) return ippStsNoOperation;

  const TLayout Layout(Mode, srcRoi, dstRoi, Channels);
  if (Layout.Total > uint64_t(INT32_MAX)) return ippStsSizeErr;  // no buffer of that size exists
  auto* Base = reinterpret_cast<Ipp8u*>((reinterpret_cast<uintptr_t>(pBuffer) + 15) & ~uintptr_t(15));
  auto Ints = [Base](uint64_t Offset) { return reinterpret_cast<int32_t*>(Base + size_t(Offset)); };
  const TAxis X{Ints(Layout.XOffset), Ints(Layout.XTapIndex), Ints(Layout.XTapIndex) + size_t(Layout.XTaps)};
  const TAxis Y{Ints(Layout.YOffset), Ints(Layout.YTapIndex), Ints(Layout.YTapIndex) + size_t(Layout.YTaps)};
  BuildAxis({Mode, xFactor, xShift, X0, int(X1 - 1), dstRoi.x, dstRoi.width}, X);
  BuildAxis({Mode, yFactor, yShift, Y0, int(Y1 - 1), dstRoi.y, dstRoi.height}, Y);

  // Only the fixed-tap modes have 16-bit forms.
  const bool WordLanes =
      Mode != TMode::Super && FitsWordLanes(X, dstRoi.width) && FitsWordLanes(Y, dstRoi.height);
  const TResizeJob Job{pSrc, srcStep, pDst, dstStep, dstRoi, Channels, Mode, WordLanes};
  TBoxPlan Plan{};
  if (Mode == TMode::Super && PlanBox(X, Y, dstRoi.width, dstRoi.height, Plan)) {
    switch (Channels) {
      case 1: ResizeBox<1>(Job, Layout, Base, X, Y, Plan); break;
      case 3: ResizeBox<3>(Job, Layout, Base, X, Y, Plan); break;
      default: ResizeBox<4>(Job, Layout, Base, X, Y, Plan); break;
    }
    return ippStsNoErr;
  }
  switch (Channels) {
    case 1: ResizeRows<1>(Job, Layout, Base, X, Y); break;
    case 3: ResizeRows<3>(Job, Layout, Base, X, Y); break;
    default: ResizeRows<4>(Job, Layout, Base, X, Y); break;
  }
  return ippStsNoErr;
}

}  // namespace

IppStatus DOV_IPPAPI ippiResizeGetBufSize(IppiRect srcRoi, IppiRect dstRoi, int nChannel, int interpolation,
                                          int* pBufferSize) {
  if (!pBufferSize) return ippStsNullPtrErr;
  if (BadRect(srcRoi) || BadRect(dstRoi)) return ippStsSizeErr;
  if (nChannel != 1 && nChannel != 3 && nChannel != 4) return ippStsNumChannelsErr;
  TMode Mode{};
  if (!ModeFromCode(interpolation, Mode)) return ippStsInterpolationErr;
  const uint64_t Total = TLayout(Mode, srcRoi, dstRoi, nChannel).Total;
  if (Total > uint64_t(INT32_MAX)) return ippStsSizeErr;
  *pBufferSize = int(Total);
  return ippStsNoErr;
}

#define DOV_IPPI_RESIZE_FORM(Name, Channels)                                                                 \
  IppStatus DOV_IPPAPI Name(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst,  \
                            int dstStep, IppiRect dstRoi, double xFactor, double yFactor, double xShift,     \
                            double yShift, int interpolation, Ipp8u* pBuffer) {                              \
    try {                                                                                                    \
      return Resize(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, xFactor, yFactor, xShift, yShift, \
                    interpolation, pBuffer, Channels);                                                       \
    } catch (...) {                                                                                          \
      return ippStsMemAllocErr;                                                                              \
    }                                                                                                        \
  }
DOV_IPPI_RESIZE_FORM(ippiResizeSqrPixel_8u_C1R, 1)
DOV_IPPI_RESIZE_FORM(ippiResizeSqrPixel_8u_C3R, 3)
DOV_IPPI_RESIZE_FORM(ippiResizeSqrPixel_8u_C4R, 4)
#undef DOV_IPPI_RESIZE_FORM

}  // namespace dovipp
