// Checks a rendered or captured 32-bit picture against a reviewed PNG within a tolerance. On a
// mismatch, or a missing reference, the picture is written to the build tree as actual-<name> for
// review. Use: EXPECT_TRUE(vptest::MatchesReference(*Picture, "tests/controls/reference", Name,
// vptest::TImageTolerance::Fraction(8, 0.0002)));
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

class TDIB;

namespace vptest {

// A pixel differs when one of its colour channels (blue, green, red; alpha is not compared) is
// off by more than MaxChannelDifference. The picture matches while the differing pixels make
// less than MaxFractionOver of all pixels (Fraction), or number at most MaxPixelsOver (Pixels).
struct TImageTolerance {
  static TImageTolerance Fraction(int MaxChannelDifference, double MaxFractionOver) {
    return {MaxChannelDifference, MaxFractionOver, 0, false};
  }
  static TImageTolerance Pixels(int MaxChannelDifference, int64_t MaxPixelsOver) {
    return {MaxChannelDifference, 0, MaxPixelsOver, true};
  }
  int MaxChannelDifference = 0;
  double MaxFractionOver = 0;
  int64_t MaxPixelsOver = 0;
  bool CountsPixels = false;
};

// Compares Actual with the PNG at ReferencePath and writes Actual to ActualPath unless it matches.
// The result names the sizes when they differ, else the number of differing pixels, the worst
// channel difference and the first differing pixel with both colours ($AARRGGBB).
::testing::AssertionResult MatchesReferenceFile(TDIB& Actual, const std::string& ReferencePath,
                                                const std::string& ActualPath, const TImageTolerance& Tolerance);

// The same for reference Name in ReferenceFolder (relative to the source tree, such as
// "tests/forms/reference"); the picture goes to <build>/actual-<Name>.
::testing::AssertionResult MatchesReference(TDIB& Actual, const std::string& ReferenceFolder, const std::string& Name,
                                            const TImageTolerance& Tolerance);

}  // namespace vptest
