// Resampling against references of the documented pixel-centre mapping
// xSrc = (xDst + 0.5 - xShift) / xFactor - 0.5: nearest and linear exactly (linear weights in
// 1/16384, two exact integer passes, half up), every mode within one level of the real-valued
// filter. Identity reproduces the source, uniform stays uniform, only dstRoi is written, only
// srcRoi is read (poisoned under AddressSanitizer), and the scratch buffer is exactly the size
// the size query reports.
#include <algorithm>
#include <cmath>

#include "IppiTestSupport.h"

namespace {

using ippitest::TImage;

using TResize = decltype(&dovipp::ippiResizeSqrPixel_8u_C1R);

TResize ResizeFor(int Channels) {
  return Channels == 1 ? dovipp::ippiResizeSqrPixel_8u_C1R
                       : (Channels == 3 ? dovipp::ippiResizeSqrPixel_8u_C3R : dovipp::ippiResizeSqrPixel_8u_C4R);
}

const int Modes[] = {IPPI_INTER_NN, IPPI_INTER_LINEAR, IPPI_INTER_CUBIC, IPPI_INTER_SUPER, IPPI_INTER_LANCZOS};

struct TCase {
  int Channels;
  IppiSize SrcSize;
  IppiRect SrcRoi;  // x * channels a multiple of 8, for the read fence
  // In absolute destination coordinates: the references map X and Y themselves, not their distance
  // from the region's corner, so a region with an offset shows whether the routine does the same.
  IppiRect DstRoi;
  // A source position s lands at s * factor + shift in the destination, so a factor above 1
  // enlarges.
  double XFactor, YFactor, XShift, YShift;
};

const TCase Cases[] = {
    {3, {20, 12}, {0, 0, 20, 12}, {0, 0, 40, 24}, 2, 2, 0, 0},
    {4, {31, 17}, {8, 2, 20, 11}, {3, 1, 9, 5}, 0.45, 0.5, 0.7, -0.3},
    {1, {40, 9}, {8, 1, 29, 7}, {2, 0, 50, 20}, 1.37, 2.9, -5.2, 1.25},
    {3, {64, 16}, {0, 0, 64, 16}, {0, 0, 21, 5}, 1 / 3.0, 1 / 3.0, 0, 0},
    {4, {10, 10}, {0, 0, 10, 10}, {0, 0, 30, 3}, 3.0, 0.3, 0, 0},
    {1, {9, 9}, {0, 0, 9, 9}, {0, 0, 14, 14}, 1, 1, 2.5, -1.5},
    {4, {300, 4}, {8, 0, 290, 4}, {1, 0, 97, 2}, 0.33, 0.5, 0, 0},
    {3, {16, 8}, {8, 0, 30, 20}, {0, 0, 12, 12}, 0.8, 0.9, -1, 2},        // region past the image edge
    {1, {100, 50}, {0, 0, 100, 50}, {0, 0, 11, 4}, 0.107, 0.07, 0.2, 0},  // many taps per pixel
    {4, {12, 6}, {0, 0, 12, 6}, {0, 0, 5, 4}, 0.5, 0.5, 20, -10},         // maps entirely off the source
};

// A source image with its region fenced off, a destination with canaries, an exact-size scratch
// buffer at an odd address.
struct TRun {
  TImage Src, Dst;
  std::vector<uint8_t> Before;
  IppStatus Status;

  // The constructor makes the whole call, so Status and Dst are final once a TRun exists. Source
  // rows are padded to a multiple of 8 bytes to keep region rows on the fence's granule: 31 pixels
  // of 4 channels are 124 bytes, plus 4 gives a step of 128. Dst extends two columns and one row
  // past the region to hold canaries. A negative Fill keeps the noise, while 0 is a real fill
  // value.
  TRun(const TCase& C, int Mode, uint32_t Seed, int Fill = -1)
      : Src(C.SrcSize.width, C.SrcSize.height, C.Channels, (8 - C.SrcSize.width * C.Channels % 8) % 8, 0, 0, Seed),
        Dst(C.DstRoi.x + C.DstRoi.width + 2, C.DstRoi.y + C.DstRoi.height + 1, C.Channels, 3, 1, 0, Seed + 1) {
    if (Fill >= 0)
      for (int Y = 0; Y < Src.Height; ++Y) std::memset(Src.At(0, Y), Fill, size_t(Src.Width) * C.Channels);
    // Taken before the routine runs, since OnlyRegionWritten compares against it.
    Before = Dst.Bytes();
    int Size = 0;
    // EXPECT rather than ASSERT, because the fatal form returns from the function and cannot be
    // used in a constructor.
    EXPECT_EQ(ippStsNoErr, dovipp::ippiResizeGetBufSize(C.SrcRoi, C.DstRoi, C.Channels, Mode, &Size));
    // The extra byte lets the routine start at an odd address while its reported size still ends
    // exactly at the end of the vector, so an overrun by one byte leaves the allocation.
    std::vector<uint8_t> Scratch(size_t(Size) + 1);
    IppiRect Readable = C.SrcRoi;
    // The source region may run past the image, and only the part inside it may be read. For the
    // 16x8 image with region {8, 0, 30, 20} the readable part is 8x8.
    Readable.width = std::min(Readable.width, C.SrcSize.width - Readable.x);
    Readable.height = std::min(Readable.height, C.SrcSize.height - Readable.y);
    // Raised after the fill, which writes the source, and lowered when the constructor ends, so
    // the tests can read Src again to build their references.
    ippitest::TReadFence Fence(Src.StorageBegin(), Src.StorageEnd(), Src.Data(), Src.Step, C.Channels, Readable);
    Status = ResizeFor(C.Channels)(Src.Data(), C.SrcSize, Src.Step, C.SrcRoi, Dst.Data(), Dst.Step, C.DstRoi, C.XFactor,
                                   C.YFactor, C.XShift, C.YShift, Mode, Scratch.data() + 1);
  }

  // Every destination byte outside dstRoi kept its value.
  bool OnlyRegionWritten(const IppiRect& R) {
    // This covers the padding and head bytes; the loops below cover the pixels that belong to Dst
    // but not to the region.
    if (!Dst.OutsideUnchanged(Before)) return false;
    for (int Y = 0; Y < Dst.Height; ++Y)
      for (int X = 0; X < Dst.Width; ++X) {
        const bool Inside = X >= R.x && X < R.x + R.width && Y >= R.y && Y < R.y + R.height;
        if (!Inside && std::memcmp(Dst.At(X, Y), Dst.AtIn(Before, X, Y), size_t(Dst.Channels)) != 0) return false;
      }
    return true;
  }
};

struct TTap {
  int Index;
  double Weight;
};

struct TAxis {
  double Factor, Shift;
  int First, Last;
  // Replicates the edge pixels. The limits are compared as doubles before the cast, so a position
  // far off the source is never converted to int. First and Last are both inclusive.
  int Clamp(double V) const { return V < First ? First : (V > Last ? Last : int(V)); }
};

// Cubic convolution kernel with parameter -0.5. It is 1 at 0 and 0 at the other integers; halfway
// between pixels the four taps weigh -0.0625, 0.5625, 0.5625 and -0.0625.
double Cubic(double X) {
  X = std::fabs(X);
  if (X <= 1) return 1.5 * X * X * X - 2.5 * X * X + 1;
  if (X < 2) return -0.5 * X * X * X + 2.5 * X * X - 4 * X + 2;
  return 0;
}
double Lanczos(double X) {
  // The formula below would divide zero by zero here; the limit is 1.
  if (X == 0) return 1;
  if (std::fabs(X) >= 3) return 0;
  const double P = 3.14159265358979323846 * X;
  return 3 * std::sin(P) * std::sin(P / 3) / (P * P);
}

// Real-valued taps of destination pixel D, normalised to sum 1.
std::vector<TTap> RealTaps(int Mode, const TAxis& A, int D) {
  // Mapped is the position with pixel J covering J to J + 1, and Centre is the same point with
  // pixel J at J. With factor 2 and no shift, D = 0 gives Mapped 0.25 and Centre -0.25.
  const double Mapped = (D + 0.5 - A.Shift) / A.Factor, Centre = Mapped - 0.5;
  std::vector<TTap> Taps;
  if (Mode == IPPI_INTER_NN) return {{A.Clamp(std::floor(Mapped)), 1}};
  if (Mode == IPPI_INTER_LINEAR) {
    // For Centre -0.25, Base is -1 and T is 0.75. Both taps then clamp to pixel 0, with weights
    // 0.25 and 0.75, so the edge value comes through unchanged.
    const double Base = std::floor(Centre), T = Centre - Base;
    return {{A.Clamp(Base), 1 - T}, {A.Clamp(Base + 1), T}};
  }
  if (Mode == IPPI_INTER_CUBIC || Mode == IPPI_INTER_LANCZOS) {
    const int Radius = Mode == IPPI_INTER_CUBIC ? 2 : 3;
    // Gives 4 taps for cubic and 6 for Lanczos, half on each side of Centre.
    for (int K = 1 - Radius; K <= Radius; ++K) {
      const double X = std::floor(Centre) + K;
      // The weight uses the unclamped position and only the index is clamped, so taps beyond the
      // edge add their weight to the edge pixel.
      Taps.push_back({A.Clamp(X), Mode == IPPI_INTER_CUBIC ? Cubic(X - Centre) : Lanczos(X - Centre)});
    }
  } else {  // area coverage
    // The destination pixel D to D + 1 is mapped back to a source interval and cut to the readable
    // pixels. With factor 0.5 and no shift, D = 1 covers 2 to 4, which is pixels 2 and 3 in full.
    const double Low = std::max((D - A.Shift) / A.Factor, double(A.First));
    const double High = std::min((D + 1 - A.Shift) / A.Factor, A.Last + 1.0);
    // The interval misses the source entirely, so the nearest edge pixel is used; going on would
    // leave no weight to normalise by.
    if (High <= Low) return {{A.Clamp(Low), 1}};
    for (int J = int(std::floor(Low)); J < High; ++J)
      Taps.push_back({J, std::min(High, J + 1.0) - std::max(Low, double(J))});
  }
  // Needed because area weights add up to the length of the interval, and sampled Lanczos weights
  // do not add up to exactly 1.
  double Sum = 0;
  for (const TTap& T : Taps) Sum += T.Weight;
  for (TTap& T : Taps) T.Weight /= Sum;
  return Taps;
}

TAxis AxisX(const TCase& C) {
  // The last readable column is set by the region or the image, whichever ends first: region 8 +
  // 30 in a 16-wide image gives 15.
  return {C.XFactor, C.XShift, C.SrcRoi.x, std::min(C.SrcRoi.x + C.SrcRoi.width, C.SrcSize.width) - 1};
}
TAxis AxisY(const TCase& C) {
  return {C.YFactor, C.YShift, C.SrcRoi.y, std::min(C.SrcRoi.y + C.SrcRoi.height, C.SrcSize.height) - 1};
}

// Super-sampling only reduces; with a factor above 1 the routine returns ippStsResizeFactorErr, as
// the status test checks.
bool SuperApplies(const TCase& C) { return C.XFactor <= 1 && C.YFactor <= 1; }

std::string CaseName(const TCase& C, int Mode) {
  return "mode " + std::to_string(Mode) + " channels " + std::to_string(C.Channels) + " factors " +
         std::to_string(C.XFactor) + "," + std::to_string(C.YFactor);
}

TEST(IppiResize, EveryModeWithinOneLevelOfTheRealValuedFilter) {
  uint32_t Seed = 40;
  for (const TCase& C : Cases)
    for (int Mode : Modes) {
      if (Mode == IPPI_INTER_SUPER && !SuperApplies(C)) continue;
      SCOPED_TRACE(CaseName(C, Mode));
      TRun Run(C, Mode, Seed++);
      ASSERT_EQ(ippStsNoErr, Run.Status);
      EXPECT_TRUE(Run.OnlyRegionWritten(C.DstRoi));
      for (int Y = C.DstRoi.y; Y < C.DstRoi.y + C.DstRoi.height; ++Y) {
        const auto Rows = RealTaps(Mode, AxisY(C), Y);
        for (int X = C.DstRoi.x; X < C.DstRoi.x + C.DstRoi.width; ++X) {
          const auto Columns = RealTaps(Mode, AxisX(C), X);
          for (int Ch = 0; Ch < C.Channels; ++Ch) {
            double Value = 0;
            // The filter is separable, so the weight of a source pixel is its row weight times its
            // column weight.
            for (const TTap& R : Rows)
              for (const TTap& Col : Columns) Value += R.Weight * Col.Weight * Run.Src.At(Col.Index, R.Index)[Ch];
            // Cubic and Lanczos have negative weights, so the real value can fall below 0 or rise
            // above 255 near sharp edges.
            const double Expected = std::clamp(std::nearbyint(Value), 0.0, 255.0);
            ASSERT_LE(std::fabs(Expected - Run.Dst.At(X, Y)[Ch]), 1.0)
                << "pixel " << X << "," << Y << " channel " << Ch << " real " << Value;
          }
        }
      }
    }
}

// Linear weights as the routine documents them: w1 = round(fraction * 16384), w0 = 16384 - w1.
struct TFixedTap {
  int Index;
  int64_t Weight;
};
// The second weight is rounded and the first is the remainder, so the pair always adds up to
// 16384: a fraction of 0.75 gives 4096 and 12288.
std::vector<TFixedTap> FixedLinearTaps(const TAxis& A, int D) {
  const double Centre = (D + 0.5 - A.Shift) / A.Factor - 0.5, Base = std::floor(Centre);
  const int64_t W1 = int64_t(std::nearbyint((Centre - Base) * 16384));
  return {{A.Clamp(Base), 16384 - W1}, {A.Clamp(Base + 1), W1}};
}

TEST(IppiResize, NearestAndLinearAreExactForTheDocumentedConvention) {
  uint32_t Seed = 90;
  for (const TCase& C : Cases)
    for (int Mode : {IPPI_INTER_NN, IPPI_INTER_LINEAR}) {
      SCOPED_TRACE(CaseName(C, Mode));
      TRun Run(C, Mode, Seed++);
      ASSERT_EQ(ippStsNoErr, Run.Status);
      for (int Y = C.DstRoi.y; Y < C.DstRoi.y + C.DstRoi.height; ++Y)
        for (int X = C.DstRoi.x; X < C.DstRoi.x + C.DstRoi.width; ++X)
          for (int Ch = 0; Ch < C.Channels; ++Ch) {
            int Expected;
            if (Mode == IPPI_INTER_NN) {
              // Nearest yields exactly one tap per axis, so the expected value is a plain copy of
              // that source pixel.
              Expected = Run.Src.At(RealTaps(Mode, AxisX(C), X)[0].Index, RealTaps(Mode, AxisY(C), Y)[0].Index)[Ch];
            } else {
              // 64 bits are needed: the weights multiply to as much as 2^28, and times 255 that is
              // far beyond 32 bits.
              int64_t Sum = 0;
              for (const TFixedTap& R : FixedLinearTaps(AxisY(C), Y))
                for (const TFixedTap& Col : FixedLinearTaps(AxisX(C), X))
                  Sum += R.Weight * Col.Weight * Run.Src.At(Col.Index, R.Index)[Ch];
              // The weights of both axes scale the sum by 2^28. Adding 2^27 before the shift
              // rounds half up, so 10.5 becomes 11.
              Expected = int((Sum + (int64_t(1) << 27)) >> 28);
            }
            ASSERT_EQ(Expected, Run.Dst.At(X, Y)[Ch]) << "pixel " << X << "," << Y << " channel " << Ch;
          }
    }
}

// Super-sampling where the coverages are multiples of a power of two (whole-pixel boxes, quarter
// and half pixels) is exact: sum of W_y * W_x * p with the weights in 1/16384, rounded half up.
// The cases reach odd widths, region offsets, weighted rows and columns, single-row or -column
// boxes and a destination running past the source edge.
TEST(IppiResize, SuperSamplingOfPowerOfTwoCoveragesIsExact) {
  // In the third case, X = 10 maps to 20 through 22 in a 20-wide image, so the expected value
  // comes from the edge pixel 19. In the second, Y = 1 maps to 1.5 through 3.5, which weighs rows
  // 1, 2 and 3 by 4096, 8192 and 4096.
  const TCase BoxCases[] = {
      {4, {40, 12}, {8, 2, 30, 10}, {1, 1, 15, 5}, 0.5, 0.5, -3, 0},
      {4, {40, 12}, {8, 0, 32, 12}, {0, 0, 16, 6}, 0.5, 0.5, -4, 0.25},       // rows weighted 1, 2, 1
      {4, {20, 8}, {0, 0, 20, 8}, {0, 0, 12, 4}, 0.5, 0.5, 0, 0},             // past the right edge
      {4, {41, 9}, {8, 0, 32, 9}, {0, 0, 15, 9}, 0.5, 1, -3.75, 0},           // columns weighted 1, 2, 1
      {3, {48, 16}, {0, 0, 48, 16}, {0, 0, 24, 4}, 0.5, 0.25, 0, 0},
      {1, {64, 5}, {0, 0, 64, 5}, {2, 0, 13, 5}, 0.25, 1, 2, 0},
  };
  uint32_t Seed = 300;
  for (const TCase& C : BoxCases) {
    SCOPED_TRACE(CaseName(C, IPPI_INTER_SUPER));
    TRun Run(C, IPPI_INTER_SUPER, Seed++);
    ASSERT_EQ(ippStsNoErr, Run.Status);
    EXPECT_TRUE(Run.OnlyRegionWritten(C.DstRoi));
    for (int Y = C.DstRoi.y; Y < C.DstRoi.y + C.DstRoi.height; ++Y) {
      const auto Rows = RealTaps(IPPI_INTER_SUPER, AxisY(C), Y);
      for (int X = C.DstRoi.x; X < C.DstRoi.x + C.DstRoi.width; ++X) {
        const auto Columns = RealTaps(IPPI_INTER_SUPER, AxisX(C), X);
        for (int Ch = 0; Ch < C.Channels; ++Ch) {
          int64_t Sum = 0;
          for (const TTap& R : Rows)
            for (const TTap& Col : Columns)
              Sum += std::llround(R.Weight * 16384) * std::llround(Col.Weight * 16384) *
                     Run.Src.At(Col.Index, R.Index)[Ch];
          ASSERT_EQ(int((Sum + (int64_t(1) << 27)) >> 28), Run.Dst.At(X, Y)[Ch])
              << "pixel " << X << "," << Y << " channel " << Ch;
        }
      }
    }
  }
}

TEST(IppiResize, IdentityReproducesTheSourceInEveryMode) {
  for (int Channels : {1, 3, 4})
    for (int Mode : Modes)
      for (int Flag : {0, int(IPPI_SUBPIXEL_EDGE)}) {
        const TCase C{Channels, {23, 7}, {0, 0, 23, 7}, {0, 0, 23, 7}, 1, 1, 0, 0};
        SCOPED_TRACE(CaseName(C, Mode | Flag));
        TRun Run(C, Mode | Flag, 7);
        ASSERT_EQ(ippStsNoErr, Run.Status);
        // Rows are compared one by one because the two images have different steps and the padding
        // is noise.
        for (int Y = 0; Y < 7; ++Y)
          ASSERT_EQ(0, std::memcmp(Run.Src.At(0, Y), Run.Dst.At(0, Y), size_t(23) * Channels)) << "row " << Y;
      }
}

TEST(IppiResize, UniformImagesStayUniform) {
  for (const TCase& C : Cases)
    for (int Mode : Modes) {
      if (Mode == IPPI_INTER_SUPER && !SuperApplies(C)) continue;
      SCOPED_TRACE(CaseName(C, Mode));
      // A uniform image exposes fixed-point weights that do not add up to exactly one: 255 would
      // come out as 254 if they fell short.
      for (int Value : {0, 1, 173, 255}) {
        TRun Run(C, Mode, 5, Value);
        ASSERT_EQ(ippStsNoErr, Run.Status);
        for (int Y = C.DstRoi.y; Y < C.DstRoi.y + C.DstRoi.height; ++Y)
          for (int X = 0; X < C.DstRoi.width * C.Channels; ++X)
            ASSERT_EQ(Value, Run.Dst.At(C.DstRoi.x, Y)[X]) << "row " << Y << " byte " << X;
      }
    }
}

TEST(IppiResize, StatusCodes) {
  uint8_t Src[64] = {}, Dst[64] = {}, Buffer[4096] = {};
  const IppiSize Size{4, 4};
  const IppiRect Roi{0, 0, 4, 4};
  struct TBad {
    const Ipp8u* Src;
    Ipp8u* Dst;
    Ipp8u* Buffer;
    IppiSize SrcSize;
    // Counted in pixels; the call below multiplies by the channel count, so 4 becomes 4, 12 or 16
    // bytes.
    int SrcStep, DstStep;
    IppiRect SrcRoi, DstRoi;
    double XFactor, YFactor;
    int Mode;
    IppStatus Expected;
  };
  // Rows depart from an identity call in one argument, except the super-sampling rows, which pair
  // that mode with a factor above 1. In the last row the source region starts at column 9 of a
  // 4-wide image, so there is nothing to read.
  const TBad Cases[] = {
      {nullptr, Dst, Buffer, Size, 4, 4, Roi, Roi, 1, 1, 2, ippStsNullPtrErr},
      {Src, nullptr, Buffer, Size, 4, 4, Roi, Roi, 1, 1, 2, ippStsNullPtrErr},
      {Src, Dst, nullptr, Size, 4, 4, Roi, Roi, 1, 1, 2, ippStsNullPtrErr},
      {Src, Dst, Buffer, {0, 4}, 4, 4, Roi, Roi, 1, 1, 2, ippStsSizeErr},
      {Src, Dst, Buffer, Size, 4, 4, {0, 0, 0, 4}, Roi, 1, 1, 2, ippStsSizeErr},
      {Src, Dst, Buffer, Size, 4, 4, Roi, {0, 0, 4, -1}, 1, 1, 2, ippStsSizeErr},
      {Src, Dst, Buffer, Size, 0, 4, Roi, Roi, 1, 1, 2, ippStsStepErr},
      {Src, Dst, Buffer, Size, 4, -4, Roi, Roi, 1, 1, 2, ippStsStepErr},
      {Src, Dst, Buffer, Size, 4, 4, Roi, Roi, 0, 1, 2, ippStsResizeFactorErr},
      {Src, Dst, Buffer, Size, 4, 4, Roi, Roi, 1, -2, 2, ippStsResizeFactorErr},
      {Src, Dst, Buffer, Size, 4, 4, Roi, Roi, 1, NAN, 2, ippStsResizeFactorErr},
      {Src, Dst, Buffer, Size, 4, 4, Roi, Roi, 1, 1, 3, ippStsInterpolationErr},
      {Src, Dst, Buffer, Size, 4, 4, Roi, Roi, 1, 1, 0, ippStsInterpolationErr},
      {Src, Dst, Buffer, Size, 4, 4, Roi, Roi, 1, 1, 32, ippStsInterpolationErr},
      {Src, Dst, Buffer, Size, 4, 4, Roi, Roi, 2, 1, IPPI_INTER_SUPER, ippStsResizeFactorErr},
      {Src, Dst, Buffer, Size, 4, 4, Roi, Roi, 1, 1.5, IPPI_INTER_SUPER, ippStsResizeFactorErr},
      {Src, Dst, Buffer, Size, 4, 4, {9, 0, 4, 4}, Roi, 1, 1, 2, ippStsNoOperation},
  };
  for (const TBad& B : Cases)
    for (int Channels : {1, 3, 4}) {
      EXPECT_EQ(B.Expected,
                ResizeFor(Channels)(B.Src, B.SrcSize, B.SrcStep * Channels, B.SrcRoi, B.Dst, B.DstStep * Channels,
                                    B.DstRoi, B.XFactor, B.YFactor, 0, 0, B.Mode, B.Buffer))
          << "expected " << B.Expected << " channels " << Channels;
    }
  EXPECT_EQ(0, Dst[0]);
  // A marker value: the check further down requires that the failed queries before it left the
  // output alone.
  int BufferSize = -1;
  EXPECT_EQ(ippStsNullPtrErr, dovipp::ippiResizeGetBufSize(Roi, Roi, 3, 2, nullptr));
  EXPECT_EQ(ippStsSizeErr, dovipp::ippiResizeGetBufSize({0, 0, 0, 1}, Roi, 3, 2, &BufferSize));
  EXPECT_EQ(ippStsSizeErr, dovipp::ippiResizeGetBufSize(Roi, {0, 0, 1, 0}, 3, 2, &BufferSize));
  EXPECT_EQ(ippStsInterpolationErr, dovipp::ippiResizeGetBufSize(Roi, Roi, 3, 5, &BufferSize));
  // Two channels are not supported; the test only asks for a negative status, not a particular
  // one.
  EXPECT_LT(dovipp::ippiResizeGetBufSize(Roi, Roi, 2, 2, &BufferSize), 0);
  EXPECT_EQ(-1, BufferSize);
  // A region of 2^30 by 2^30 needs a buffer size that does not fit in an int, which has to be
  // reported as an error instead of wrapping.
  EXPECT_EQ(ippStsSizeErr, dovipp::ippiResizeGetBufSize(Roi, {0, 0, 1 << 30, 1 << 30}, 4, 16, &BufferSize));
}

}  // namespace
