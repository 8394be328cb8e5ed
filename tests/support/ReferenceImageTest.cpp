// The reference comparison of the picture tests: where the channel and pixel allowances end, that
// alpha is not compared, that the first differing pixel is named, and that the picture is written
// for review exactly when it does not match (also for another size or a missing reference).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DIBmp.h"
#include "ReferenceImage.h"
#include "ShippedFiles.h"
#include "TestPaths.h"

namespace {

using vptest::TImageTolerance;

constexpr uint32_t Grey = 0xFF808080;

std::string BuildFile(const std::string& Name) { return vptest::PlatformPath(vptest::BinaryDir() + "/" + Name); }

// Both sides of the comparisons start from this fill, so a picture that nothing shifted equals the
// reference.
std::unique_ptr<TDIB> GreyPicture(int32_t Width, int32_t Height) {
  auto Picture = std::make_unique<TDIB>(Width, Height, 32, true);
  Picture->FillRect(vcl::TRect{0, 0, Width, Height}, Grey, 256);
  return Picture;
}

// Adds Delta to the red channel (or, with Alpha, the alpha byte) of the pixel at X, Y.
void Shift(TDIB& Picture, int32_t X, int32_t Y, int Delta, bool Alpha = false) {
  Picture.GetBits();
  // The byte wraps on overflow: 0x80 + 9 gives 0x89, while the alpha byte 0xFF + 100 ends as 0x63,
  // still far more than 8 away.
  Picture.PixelPtr(X, Y)[Alpha ? 3 : 2] += static_cast<uint8_t>(Delta);
}

// Gives each of its tests a fresh 10 x 10 reference on disk and a path for the written picture.
// Both files have fixed names in the build tree, so two of these tests must not run there at the
// same time.
class ReferenceImage : public ::testing::Test {
 protected:
  void SetUp() override {
    ReferencePath = BuildFile("reference-image-test-reference.png");
    ActualPath = BuildFile("reference-image-test-actual.png");
    GreyPicture(10, 10)->SaveToPNG(ReferencePath, 0);
    // A picture left by an earlier run would make ActualWritten true without any write.
    std::remove(ActualPath.c_str());
  }
  void TearDown() override {
    std::remove(ReferencePath.c_str());
    std::remove(ActualPath.c_str());
  }
  bool ActualWritten() const { return std::filesystem::exists(ActualPath); }
  std::string ReferencePath, ActualPath;
};

TEST_F(ReferenceImage, AllowancesEndWhereTheTestsSayAndTheMismatchIsWrittenForReview) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<int32_t, int32_t>> Shifted;  // pixels of the 10 x 10 picture
    int Delta;
    bool Alpha;
    TImageTolerance Tolerance;
    bool Matches;
  };
  // The picture has 100 pixels, so three shifted ones are a share of exactly 0.03, and a Delta of
  // 9 is one past the allowance of 8.
  const TCase Cases[] = {
      {"every pixel off by the channel allowance", {}, 8, false, TImageTolerance::Pixels(8, 0), true},
      {"one pixel just past it", {{4, 4}}, 9, false, TImageTolerance::Pixels(8, 0), false},
      {"alpha is not compared", {{1, 1}, {2, 2}}, 100, true, TImageTolerance::Pixels(8, 0), true},
      {"counted: as many as allowed", {{1, 1}, {2, 2}}, 9, false, TImageTolerance::Pixels(8, 2), true},
      {"counted: one more", {{1, 1}, {2, 2}, {3, 3}}, 9, false, TImageTolerance::Pixels(8, 2), false},
      {"share: below the fraction", {{1, 1}, {2, 2}}, 9, false, TImageTolerance::Fraction(8, 0.03), true},
      {"share: at the fraction", {{1, 1}, {2, 2}, {3, 3}}, 9, false, TImageTolerance::Fraction(8, 0.03), false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Without this the file of a failing case would still be there for the next matching one.
    std::remove(ActualPath.c_str());
    auto Actual = GreyPicture(10, 10);
    // An empty list stands for the whole picture, with Delta put on the red channel; Alpha is not
    // used on this path.
    if (Case.Shifted.empty())
      for (int32_t Y = 0; Y < 10; ++Y)
        for (int32_t X = 0; X < 10; ++X) Shift(*Actual, X, Y, Case.Delta);
    for (const auto& [X, Y] : Case.Shifted) Shift(*Actual, X, Y, Case.Delta, Case.Alpha);
    EXPECT_EQ(static_cast<bool>(vptest::MatchesReferenceFile(*Actual, ReferencePath, ActualPath, Case.Tolerance)),
              Case.Matches);
    EXPECT_EQ(ActualWritten(), !Case.Matches);
  }
}

TEST_F(ReferenceImage, AMismatchNamesTheFirstDifferingPixelInRowOrder) {
  auto Actual = GreyPicture(10, 10);
  // The later pixel is shifted first, so the order of the edits cannot decide which one is named.
  Shift(*Actual, 7, 4, 20);
  Shift(*Actual, 3, 1, 30);  // before (7, 4) in row order
  Shift(*Actual, 9, 1, 5);   // within the allowance
  const ::testing::AssertionResult Result =
      vptest::MatchesReferenceFile(*Actual, ReferencePath, ActualPath, TImageTolerance::Pixels(8, 0));
  ASSERT_FALSE(Result);
  const std::string Message = Result.message();
  // The shift by 5 stays within 8 and is not counted, which leaves two; the worst is 30, from (3,
  // 1).
  EXPECT_NE(Message.find("2 pixels differ"), std::string::npos) << Message;
  EXPECT_NE(Message.find("worst 30"), std::string::npos) << Message;
  // Red 0x80 + 30 is 0x9E, printed between the untouched alpha and green bytes.
  EXPECT_NE(Message.find("(3, 1): $FF9E8080 against $FF808080"), std::string::npos) << Message;
  EXPECT_NE(Message.find(ActualPath), std::string::npos) << Message;
}

TEST_F(ReferenceImage, AnotherSizeOrAMissingReferenceFailsAndWritesThePicture) {
  auto Wider = GreyPicture(12, 10);
  // An allowance of 255 cannot be exceeded by a byte channel, so only the size can make this fail.
  const ::testing::AssertionResult Sized =
      vptest::MatchesReferenceFile(*Wider, ReferencePath, ActualPath, TImageTolerance::Fraction(255, 1));
  EXPECT_FALSE(Sized);
  EXPECT_NE(std::string(Sized.message()).find("12x10, the reference 10x10"), std::string::npos) << Sized.message();
  EXPECT_TRUE(ActualWritten());

  // Clears the file of the size check, so that the later ActualWritten speaks for the missing
  // reference alone.
  std::remove(ActualPath.c_str());
  auto Same = GreyPicture(10, 10);
  const ::testing::AssertionResult Missing = vptest::MatchesReferenceFile(
      *Same, BuildFile("reference-image-test-none.png"), ActualPath, TImageTolerance::Fraction(255, 1));
  EXPECT_FALSE(Missing);
  EXPECT_NE(std::string(Missing.message()).find("is missing"), std::string::npos) << Missing.message();
  EXPECT_TRUE(ActualWritten());
}

}  // namespace
