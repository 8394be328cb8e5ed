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
void QuantiseWeights(const double* Real, int Count, int32_t* Out) {
  double Total = 0;
  for (int K = 0; K < Count; ++K) Total += Real[K];
  int Sum = 0, Largest = 0;
  for (int K = 0; K < Count; ++K) {
    Out[K] = int32_t(std::nearbyint(Real[K] / Total * WeightOne));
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
      const int32_t W1 = int32_t(std::nearbyint((Centre - Base) * WeightOne));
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
  std::vector<double> Real;
  Real.reserve(size_t(End - Begin + 1));
  for (int J = Begin; J <= End; ++J) Real.push_back(std::fmin(High, J + 1.0) - std::fmax(Low, double(J)));
  for (int J = Begin; J <= End; ++J) Index[J - Begin] = J;
  QuantiseWeights(Real.data(), int(Real.size()), Weight);
  return int(Real.size());
}

void BuildAxis(const TAxisMapping& M, const TAxis& Axis) {
  int32_t At = 0;
  for (int K = 0; K < M.DstLength; ++K) {
    Axis.Offset[K] = At;
    At += BuildTaps(M, M.DstStart + K, Axis.Index + At, Axis.Weight + At);
  }
  Axis.Offset[M.DstLength] = At;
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

template <int C>
void FilterRowFor(TMode Mode, const Ipp8u* Src, const TAxis& X, int DstWidth, int32_t* Out) {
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
};

template <int C>
void ResizeRows(const TResizeJob& Job, const TLayout& L, Ipp8u* Base, const TAxis& X, const TAxis& Y) {
  const int Width = Job.DstRoi.width;
  const size_t RowValues = size_t(Width) * C;
  auto* Cache = reinterpret_cast<int32_t*>(Base + size_t(L.Cache));
  auto* CacheRow = reinterpret_cast<int32_t*>(Base + size_t(L.CacheRows));
  auto* Accumulator = reinterpret_cast<double*>(Base + size_t(L.Accumulator));
  const int Slots = CachedRows(Job.Mode);
  for (int K = 0; K < Slots; ++K) CacheRow[K] = -1;
  for (int D = 0; D < Job.DstRoi.height; ++D) {
    for (int32_t T = Y.Offset[D]; T < Y.Offset[D + 1]; ++T) {
      const int SrcRow = Y.Index[T];
      const int Slot = SrcRow % Slots;
      int32_t* Filtered = Cache + size_t(Slot) * RowValues;
      if (CacheRow[Slot] != SrcRow) {
        FilterRowFor<C>(Job.Mode, ippi::Row(Job.Src, Job.SrcStep, SrcRow), X, Width, Filtered);
        CacheRow[Slot] = SrcRow;
      }
      const double W = Y.Weight[T];
      if (T == Y.Offset[D])
        for (size_t K = 0; K < RowValues; ++K) Accumulator[K] = W * Filtered[K];
      else
        for (size_t K = 0; K < RowValues; ++K) Accumulator[K] += W * Filtered[K];
    }
    Ipp8u* Out = ippi::Row(Job.Dst, Job.DstStep, Job.DstRoi.y + D) + size_t(Job.DstRoi.x) * C;
    for (size_t K = 0; K < RowValues; ++K) Out[K] = RoundTwoPasses(Accumulator[K]);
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

  const TResizeJob Job{pSrc, srcStep, pDst, dstStep, dstRoi, Channels, Mode};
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
