// Colour words, border colours, the classic frame styles and the bitmap border styles, checked on
// the pixels of a small 32-bit bitmap.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "BtnFrames.h"

using vcl::TRect;

namespace {

// The top byte is 0x12, while the colours in the legends have 0xFF there, so an untouched pixel
// cannot pass for a drawn one.
constexpr uint32_t Sentinel = 0x12345678u;
// Base red 0x80, green 0x60, blue 0x40 at strength 100: Amount 39.81.
constexpr uint32_t Base = 0x00406080u;
// Defined before FlatLegend, which reads it during static initialisation; objects within one file
// are initialised in the order of their definitions.
const TBorderColors Colors = MakeBorderColors(Base, 100);

// Expected pixel value of a platform colour: red and blue change places and the top byte becomes
// 0xFF, so 0x00406080 gives 0xFF806040.
uint32_t Dib(uint32_t Platform) { return PlatformToOpaqueDIBColor(Platform); }

// A bitmap filled with the sentinel, so that both missing and surplus pixels of a drawing can be
// detected.
struct TPixels {
  TDIB DIB;
  TPixels(int32_t W, int32_t H) : DIB(W, H, 32, true) { DIB.FillRect(TRect{0, 0, W, H}, Sentinel, 256); }
  uint32_t At(int32_t X, int32_t Y) {
    DIB.GetBits();
    return *reinterpret_cast<const uint32_t*>(DIB.PixelPtr(X, Y));
  }
  // Compares every pixel with a picture of one character per pixel; '.' is the sentinel.
  void Expect(const std::vector<std::string>& Rows, const std::map<char, uint32_t>& Legend) {
    // Stops before Rows is indexed past its end. The ASSERT leaves this helper only; the calling
    // test goes on.
    ASSERT_EQ(static_cast<int32_t>(Rows.size()), DIB.Height());
    for (int32_t Y = 0; Y < DIB.Height(); ++Y)
      for (int32_t X = 0; X < DIB.Width(); ++X) {
        // Taken by plain index, so each picture row has to hold as many characters as the bitmap
        // is wide.
        const char Key = Rows[Y][X];
        // at() throws for a character without a legend entry, so a typing error in a picture fails
        // the test instead of being compared with 0.
        const uint32_t Want = Key == '.' ? Sentinel : Legend.at(Key);
        EXPECT_EQ(At(X, Y), Want) << "pixel (" << X << ", " << Y << ") should be '" << Key << "'";
      }
  }
};

// The shift is added to each of the three lower bytes on its own. For 0x80FF0005 and -10, FF
// becomes F5, 00 stays 00, 05 stops at 00 and the top byte 80 is kept. The INT32 limits require
// that the sum does not overflow before it is clamped.
TEST(BtnFramesColors, ShiftClampsEachChannelAndKeepsTheTopByte) {
  struct TCase {
    uint32_t Color;
    int32_t D;
    uint32_t Want;
  } Cases[] = {
      {0x00102030u, 10, 0x001A2A3Au},
      {0x80FF0005u, -10, 0x80F50000u},
      {0x01FA0506u, 10, 0x01FF0F10u},
      {0x7F808080u, INT32_MAX, 0x7FFFFFFFu},
      {0xFF808080u, INT32_MIN, 0xFF000000u},
  };
  for (const TCase& C : Cases) EXPECT_EQ(ShiftColor(C.Color, C.D), C.Want) << std::hex << C.Color << " " << C.D;
}

// Bytes 0 and 2 change places while the green byte stays. Only the opaque conversion replaces the
// top byte; the other two carry 0x11 through.
TEST(BtnFramesColors, ConversionsSwapRedAndBlue) {
  EXPECT_EQ(PlatformToDIBColor(0x11223344u), 0x11443322u);
  EXPECT_EQ(PlatformToOpaqueDIBColor(0x11223344u), 0xFF443322u);
  EXPECT_EQ(DIBToRendererColor(0x11443322u), 0x11223344u);
}

// Amount is Strength times (0.299 red + 0.587 green + 0.114 blue) / 256. For Base that is 100 *
// 101.92 / 256 = 39.8125. Rounded to 40 (0x28) it is subtracted for Dark, 0x80 - 0x28 = 0x58, and
// added for Light, 0x80 + 0x28 = 0xA8.
TEST(BtnFramesColors, BorderColorsFollowTheLumaFormula) {
  EXPECT_NEAR(Colors.Amount, 39.8125f, 1e-3f);
  EXPECT_EQ(Colors.Base, Base);
  EXPECT_EQ(Colors.Dark, 0x00183858u);
  EXPECT_EQ(Colors.Light, 0x006888A8u);
  EXPECT_EQ(Colors.Shade(1.75f), 0x0086A6C6u);  // +70
  // 0.72 * 39.8125 = 28.67, which rounds to 29.
  EXPECT_EQ(Colors.Shade(-0.72f), ShiftColor(Base, -29));

  // Light stays at the limit FF, while Dark is 255 - 100 = 155, or 9B.
  const TBorderColors White = MakeBorderColors(0x00FFFFFFu, 100);  // Amount 99.6
  EXPECT_EQ(White.Light, 0x00FFFFFFu);
  EXPECT_EQ(White.Dark, 0x009B9B9Bu);
  // Half-way amounts round to even: grey 128 gives 0.5 * Strength.
  EXPECT_EQ(MakeBorderColors(0x00808080u, 1).Dark, 0x00808080u);
  // 1.5 rounds up to 2 here, while the 0.5 above and the 2.5 below round down to 0 and 2.
  EXPECT_EQ(MakeBorderColors(0x00808080u, 3).Dark, 0x007E7E7Eu);
  EXPECT_EQ(MakeBorderColors(0x00808080u, 5).Light, 0x00828282u);
}

// The letters scale with Colors.Amount; the digits are fixed shifts of Base. '5' and '4' mean +5
// and +4, but '2' and '6' mean -2 and -4.
const std::map<char, uint32_t> FlatLegend = {
    {'L', Dib(Colors.Light)},          {'D', Dib(Colors.Dark)},
    {'S', Dib(Colors.Shade(1.65f))},   {'q', Dib(Colors.Shade(0.25f))},
    {'h', Dib(Colors.Shade(0.55f))},   {'m', Dib(Colors.Shade(-0.72f))},
    {'5', Dib(ShiftColor(Base, 5))},   {'4', Dib(ShiftColor(Base, 4))},
    {'2', Dib(ShiftColor(Base, -2))},  {'6', Dib(ShiftColor(Base, -4))},
};

// 8 x 12 at (1, 1): h = Round(4.5) = 4 (ties to even).
TEST(BtnFramesClassic, RuzFlat2Up) {
  // The free pixel on each side reveals drawing outside the rectangle. Inside the rings 9 rows
  // remain, which split into 4 light, 1 middle and 4 dark ones.
  TPixels P(10, 14);
  DrawClassicFrame(FS_RuzFlat2, P.DIB, TRect{1, 1, 9, 13}, false, Colors);
  P.Expect({"..........",
            ".SLLLLLLD.",
            ".L55555qD.",
            ".L55555qD.",
            ".L55555qD.",
            ".L55555qD.",
            ".L22222qD.",
            ".L66666qD.",
            ".L66666qD.",
            ".L66666qD.",
            ".L66666qD.",
            ".LqqqqqhD.",
            ".DDDDDDDD.",
            ".........."},
           FlatLegend);
}

TEST(BtnFramesClassic, RuzFlat2Down) {
  // Pressed, there is one ring instead of two, so 10 rows remain: 5 of '4', 1 of '2' and 4 of '6'.
  TPixels P(10, 14);
  DrawClassicFrame(FS_RuzFlat2, P.DIB, TRect{1, 1, 9, 13}, true, Colors);
  P.Expect({"..........",
            ".DDDDDDDD.",
            ".D444444m.",
            ".D444444m.",
            ".D444444m.",
            ".D444444m.",
            ".D444444m.",
            ".D222222m.",
            ".D666666m.",
            ".D666666m.",
            ".D666666m.",
            ".D666666m.",
            ".Dmmmmmmm.",
            ".........."},
           FlatLegend);
}

// Too narrow for the inner ring: only the outer ring is drawn.
TEST(BtnFramesClassic, RuzFlat2StopsAfterTheRingThatFits) {
  // The 3 x 3 rectangle has a single pixel left inside its outer ring, and that pixel must stay
  // untouched.
  TPixels P(5, 5);
  DrawClassicFrame(FS_RuzFlat2, P.DIB, TRect{1, 1, 4, 4}, false, Colors);
  P.Expect({".....", ".SLD.", ".L.D.", ".DDD.", "....."}, FlatLegend);
}

// Checks both directions: each pixel inside must change and each one outside must not. Right and
// bottom are exclusive, so the inside is columns 2 to 9 and rows 1 to 8.
TEST(BtnFramesClassic, EveryClassicStyleCoversItsRectangleOnly) {
  for (int Style = FS_Ruz3D; Style <= FS_RuzFlatOld; ++Style)
    for (bool Down : {false, true}) {
      TPixels P(12, 10);
      DrawClassicFrame(static_cast<uint8_t>(Style), P.DIB, TRect{2, 1, 10, 9}, Down, Colors);
      for (int32_t Y = 0; Y < 10; ++Y)
        for (int32_t X = 0; X < 12; ++X) {
          const bool Inside = X >= 2 && X < 10 && Y >= 1 && Y < 9;
          EXPECT_EQ(P.At(X, Y) != Sentinel, Inside) << "style " << Style << " down " << Down << " at " << X << "," << Y;
        }
    }
}

TEST(BtnFramesClassic, UpAndDownLooksDiffer) {
  for (int Style = FS_Ruz3D; Style <= FS_RuzFlatOld; ++Style) {
    TPixels Up(8, 8), Down(8, 8);
    DrawClassicFrame(static_cast<uint8_t>(Style), Up.DIB, TRect{0, 0, 8, 8}, false, Colors);
    DrawClassicFrame(static_cast<uint8_t>(Style), Down.DIB, TRect{0, 0, 8, 8}, true, Colors);
    bool Differ = false;
    for (int32_t Y = 0; Y < 8; ++Y)
      for (int32_t X = 0; X < 8; ++X) Differ = Differ || Up.At(X, Y) != Down.At(X, Y);
    EXPECT_TRUE(Differ) << "style " << Style;
  }
}

TEST(BtnFramesClassic, StylesOutsideTheClassicRangeDrawNothing) {
  // FS_Ruz3D | 0x80 checks that the high bit is not masked away, which would select a classic
  // style. int{} gives the list one common type.
  for (int Style : {int{FS_Bitmap}, int{FS_Transparent}, int{FS_VectorTransparent}, int{FS_Sober},
                    int{FS_Pad2Color}, FS_Ruz3D | 0x80, 255}) {
    TPixels P(6, 6);
    DrawClassicFrame(static_cast<uint8_t>(Style), P.DIB, TRect{0, 0, 6, 6}, false, Colors);
    for (int32_t Y = 0; Y < 6; ++Y)
      for (int32_t X = 0; X < 6; ++X) EXPECT_EQ(P.At(X, Y), Sentinel) << "style " << Style;
  }
}

// Nothing is compared; each call just has to return. The list holds empty, tiny and inverted
// rectangles, and two whose width of 2^32 - 1 does not fit into 32 signed bits.
TEST(BtnFramesClassic, DegenerateRectanglesAreSafe) {
  const TRect Rects[] = {{3, 3, 3, 3}, {3, 3, 4, 4}, {2, 2, 4, 4}, {2, 2, 5, 5}, {5, 5, 1, 1},
                         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}};
  for (const TRect& R : Rects) {
    for (int Style = FS_Ruz3D; Style <= FS_RuzFlatOld; ++Style)
      for (bool Down : {false, true}) {
        TPixels P(6, 6);
        DrawClassicFrame(static_cast<uint8_t>(Style), P.DIB, R, Down, Colors);
      }
    for (int Style = 0; Style < QuickBorderStyleCount; ++Style) {
      TPixels P(6, 6);
      DrawBorder(static_cast<uint8_t>(Style), P.DIB, R, Colors);
    }
  }
}

struct TBorderCase {
  uint8_t Style;
  std::vector<std::string> Rows;
};

TEST(BtnFramesBorders, StylesDrawTheirOnePixelFrames) {
  // 'K' is written as a finished DIB value, because black does not depend on the border colours.
  const std::map<char, uint32_t> Legend = {
      {'L', Dib(Colors.Light)}, {'D', Dib(Colors.Dark)}, {'S', Dib(Colors.Shade(1.75f))}, {'K', 0xFF000000u}};
  const TBorderCase Cases[] = {
      {bsRaised, {"........", ".SLLLLD.", ".L....D.", ".L....D.", ".L....D.", ".DDDDDD.", "........"}},
      {bsSingle, {"........", ".DDDDDL.", ".D....L.", ".D....L.", ".D....L.", ".LLLLLS.", "........"}},
      {bsDouble, {"........", ".DDDDDL.", ".DKKKKL.", ".DK..KL.", ".DKKKKL.", ".LLLLLS.", "........"}},
      {bsFlatSingle, {"........", ".LLLLLL.", ".L....L.", ".L....L.", ".L....L.", ".LLLLLL.", "........"}},
      {bsFlatDouble, {"........", ".LLLLLL.", ".LKKKKL.", ".LK..KL.", ".LKKKKL.", ".LLLLLL.", "........"}},
      {bsBlack, {"........", ".KKKKKK.", ".K....K.", ".K....K.", ".K....K.", ".KKKKKK.", "........"}},
  };
  for (const TBorderCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "border style " << int{C.Style});
    TPixels P(8, 7);
    // The 6 x 5 rectangle has a margin of one pixel. Unlike the classic frames, these borders must
    // also leave their interior untouched, which the dots inside the pictures check.
    DrawBorder(C.Style, P.DIB, TRect{1, 1, 7, 6}, Colors);
    P.Expect(C.Rows, Legend);
  }
}

TEST(BtnFramesBorders, UnlistedStylesDrawNothing) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int Style = 0; Style < 256; ++Style) {
    switch (Style) {
      // continue belongs to the for loop, not to the switch, so the listed styles skip the drawing
      // below.
      case bsRaised: case bsSingle: case bsDouble: case bsFlatSingle: case bsFlatDouble: case bsBlack: continue;
      default: break;
    }
    TPixels P(6, 6);
    DrawBorder(static_cast<uint8_t>(Style), P.DIB, TRect{0, 0, 6, 6}, Colors);
    for (int32_t Y = 0; Y < 6; ++Y)
      for (int32_t X = 0; X < 6; ++X) EXPECT_EQ(P.At(X, Y), Sentinel) << "style " << Style;
  }
}

}  // namespace
