/*
 * Decides whether a picture equals its reference within a tolerance and explains a mismatch in the
 * test's output. The reference is loaded and brought to 32 bits, then the sizes are checked, and
 * only after that are pixels compared, since the comparison walks both pictures with one set of
 * coordinates. The tally of that walk feeds both the verdict and the failure message. Each failing
 * path saves the picture before it returns, so the message can point to it.
 */
#include "ReferenceImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "DIBmp.h"
#include "ShippedFiles.h"
#include "TestPaths.h"

namespace vptest {

namespace {

struct TComparison {
  int64_t Over = 0;  // pixels beyond the channel difference
  int Worst = 0;
  int32_t FirstX = -1, FirstY = -1;
  uint32_t FirstActual = 0, FirstReference = 0;
};

uint32_t PixelWord(const uint8_t* Pixel) {
  uint32_t Word;
  // Copying avoids an unaligned or aliasing read; on a little-endian machine the bytes 80 80 9E FF
  // give FF9E8080.
  std::memcpy(&Word, Pixel, 4);
  return Word;
}

// Compares the colour channels of two 32-bit pictures of the same size, row by row.
TComparison Compare(TDIB& Actual, TDIB& Reference, int MaxChannelDifference) {
  TComparison Result;
  const uint8_t* ActualBits = Actual.GetBits();
  const uint8_t* ReferenceBits = Reference.GetBits();
  for (int32_t Y = 0; Y < Actual.Height(); ++Y) {
    // Rows are found through each picture's own WidthBytes, so the two strides need not agree.
    const uint8_t* A = ActualBits + static_cast<intptr_t>(Y) * Actual.WidthBytes();
    const uint8_t* R = ReferenceBits + static_cast<intptr_t>(Y) * Reference.WidthBytes();
    for (int32_t X = 0; X < Actual.Width(); ++X, A += 4, R += 4) {
      int D = 0;
      for (int C = 0; C < 3; ++C) D = std::max(D, std::abs(A[C] - R[C]));
      // Worst is taken before the allowance check, so it also covers pixels that pass.
      Result.Worst = std::max(Result.Worst, D);
      if (D <= MaxChannelDifference) continue;
      // The old count is 0 just once, which keeps the first pixel in row order and not a later,
      // worse one.
      if (Result.Over++ == 0) {
        Result.FirstX = X;
        Result.FirstY = Y;
        Result.FirstActual = PixelWord(A);
        Result.FirstReference = PixelWord(R);
      }
    }
  }
  return Result;
}

bool WithinTolerance(const TComparison& C, int64_t PixelCount, const TImageTolerance& Tolerance) {
  if (Tolerance.CountsPixels) return C.Over <= Tolerance.MaxPixelsOver;
  // The limit itself fails: with 100 pixels and 0.03, two give 0.02 and pass, three give 0.03 and
  // do not.
  return static_cast<double>(C.Over) / static_cast<double>(PixelCount) < Tolerance.MaxFractionOver;
}

std::string Hex(uint32_t Word) {
  std::ostringstream S;
  S << '$' << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << Word;
  return S.str();
}

}  // namespace

::testing::AssertionResult MatchesReferenceFile(TDIB& Actual, const std::string& ReferencePath,
                                                const std::string& ActualPath, const TImageTolerance& Tolerance) {
  TDIB Reference;
  try {
    Reference.LoadFromFile(ReferencePath);
  } catch (...) {
  }
  // A load that threw and left the picture empty ends here too, reported as missing.
  if (Reference.GetEmpty()) {
    Actual.SaveToPNG(ActualPath, 0);
    return ::testing::AssertionFailure() << ReferencePath << " is missing; the picture is in " << ActualPath;
  }
  // Compare steps four bytes a pixel, so a reference of another depth is converted first; Actual
  // must already have 32 bits.
  if (Reference.BitCount() != 32) Reference.SetBitCount(32);
  if (Reference.Width() != Actual.Width() || Reference.Height() != Actual.Height()) {
    Actual.SaveToPNG(ActualPath, 0);
    return ::testing::AssertionFailure() << ReferencePath << ": the picture is " << Actual.Width() << "x"
                                         << Actual.Height() << ", the reference " << Reference.Width() << "x"
                                         << Reference.Height() << "; the picture is in " << ActualPath;
  }
  const TComparison C = Compare(Actual, Reference, Tolerance.MaxChannelDifference);
  if (WithinTolerance(C, static_cast<int64_t>(Actual.Width()) * Actual.Height(), Tolerance))
    return ::testing::AssertionSuccess();
  Actual.SaveToPNG(ActualPath, 0);
  return ::testing::AssertionFailure() << ReferencePath << ": " << C.Over << " pixels differ by more than "
                                       << Tolerance.MaxChannelDifference << " (worst " << C.Worst << "), the first at ("
                                       << C.FirstX << ", " << C.FirstY << "): " << Hex(C.FirstActual)
                                       << " against " << Hex(C.FirstReference) << "; the picture is in " << ActualPath;
}

::testing::AssertionResult MatchesReference(TDIB& Actual, const std::string& ReferenceFolder, const std::string& Name,
                                            const TImageTolerance& Tolerance) {
  return MatchesReferenceFile(Actual, PlatformPath(SourceDir() + "/" + ReferenceFolder + "/" + Name),
                              PlatformPath(BinaryDir() + "/actual-" + Name), Tolerance);
}

}  // namespace vptest
