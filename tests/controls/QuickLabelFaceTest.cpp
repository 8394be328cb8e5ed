// The label's face against the real font module: the text flags of its options, auto-sizing that
// keeps the left, the right or the centre (an odd difference leaving the extra pixel on the left),
// end ellipsis keeping the text inside the label at every preset, the ink extent it invalidates,
// the background shapes and the engraved look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "DIBmp.h"
#include "FaceSheets.h"
#include "QuickLabelFace.h"

namespace {

class QuickLabelFaceTest : public ::testing::Test {
 protected:
  void SetUp() override { facesheets::UseShippedFonts(); }
  void TearDown() override { facesheets::ReleaseFonts(); }

  static void Prepare(TQuickLabelFace& Face, const char* Preset, const std::u16string& Caption) {
    Face.Font().SetName(Preset);
    Face.Font().SetColor(0xFFFFFF);
    Face.Caption = Caption;
  }
};

// The columns that hold ink (any non-zero byte) in a transparent bitmap: first and one past last.
std::pair<int32_t, int32_t> InkColumns(TDIB& D) {
  int32_t First = D.Width(), Last = -1;
  for (int32_t Y = 0; Y < D.Height(); ++Y)
    for (int32_t X = 0; X < D.Width(); ++X)
      if (*reinterpret_cast<const uint32_t*>(D.GetBits() + Y * D.WidthBytes() + X * 4) != 0) {
        First = std::min(First, X);
        Last = std::max(Last, X);
      }
  return {First, Last + 1};
}
uint32_t Pixel(TDIB& D, int32_t X, int32_t Y) { return *reinterpret_cast<const uint32_t*>(D.GetBits() + Y * D.WidthBytes() + X * 4); }

TEST(QuickLabelFlagsTest, OptionsMakeTheTextFlags) {
  struct TCase {
    TAlignment Alignment;
    uint16_t Options;
    uint32_t Flags;
  };
  const TCase Cases[] = {
      {taLeftJustify, 0, 0x8000},
      {taRightJustify, loKeepInside, 0x8001 | 0x2000000},
      {taCenter, loKeepInside, 0x8002},  // keep-inside does not apply to centred text
      {taLeftJustify, loVCenter, 0x8018},
      {taLeftJustify, loVCenter | loVCenterUpper, 0x8020},  // upper wins
      {taLeftJustify, loWordWrap | loEndEllipsis | loPathEllipsis, 0x8000 | 0x800 | 0x40 | 0x100},
      {taCenter, loTransparent | loNoClicks | loVCenterUpper | loEndEllipsis | loNoMoveUp, 0x8062},  // value captions
      {taLeftJustify, loAutoSize | loAutoWidth | loTransparent | loNoFlicker | loNoClicks | loShowDisabled | loNoMoveUp,
       0x8000},
  };
  for (const TCase& C : Cases) EXPECT_EQ(QuickLabelTextFlags(C.Alignment, C.Options), C.Flags) << std::hex << C.Options;

  TQuickLabelFace Face;
  EXPECT_EQ(Face.Options(), loAutoSize);
  EXPECT_EQ(Face.TextAlpha, 272);
  EXPECT_EQ(Face.Bounds, vcl::Bounds(0, 0, 64, 16));
  Face.SetOptions(loHCenter | loNoClicks | loTransparent);
  EXPECT_EQ(Face.Alignment(), taCenter);
  EXPECT_EQ(Face.TextFlags(), 0x8002u);
  EXPECT_FALSE(Face.Solid());
  EXPECT_TRUE(Face.Transparent());
  Face.SetOptions(loKeepInside);
  Face.SetAlignment(taRightJustify);
  EXPECT_EQ(Face.TextFlags(), 0x8001u | 0x2000000u);
}

TEST(QuickLabelFlagsTest, CentredLeftPutsAnOddPixelOnTheLeft) {
  const int32_t Cases[][4] = {  // left, old width, new width, new left
      {10, 20, 23, 8},   // grows by 3: two on the left, one on the right
      {10, 20, 17, 11},  // shrinks by 3: one from the left, two from the right
      {10, 20, 24, 8}, {10, 20, 16, 12}, {-5, 10, 13, -7}, {0, 0, 1, -1}, {4, 7, 7, 4},
  };
  for (const auto& C : Cases) EXPECT_EQ(CentredLeft(C[0], C[1], C[2]), C[3]) << C[0] << " " << C[1] << " " << C[2];
}

TEST_F(QuickLabelFaceTest, AutoSizeKeepsTheAlignedSide) {
  TQuickLabelFace Probe;
  Prepare(Probe, "P_Normal", u"Volume");
  int32_t W = 0, H = 0;
  Probe.Font().TextSize(Probe.Caption, TQuickLabelFace::MeasureFlags, W, H);
  ASSERT_GT(W, 10);
  ASSERT_GT(H, 5);
  struct TCase {
    TAlignment Alignment;
    uint16_t Options;
    vcl::TRect Expected;
  };
  const TCase Cases[] = {
      {taLeftJustify, loAutoSize, vcl::Bounds(100, 10, W, H)},
      {taRightJustify, loAutoSize, vcl::Bounds(164 - W, 10, W, H)},
      {taCenter, loAutoSize, vcl::Bounds(CentredLeft(100, 64, W), 10, W, H)},
      {taLeftJustify, loAutoWidth, vcl::Bounds(100, 10, W, 16)},  // the height stays
      {taLeftJustify, loAutoSize | loShowDisabled, vcl::Bounds(100, 10, W, H + 1)},
      {taLeftJustify, loAutoWidth | loShowDisabled, vcl::Bounds(100, 10, W, 16)},  // a kept height never grows
      {taLeftJustify, 0, vcl::Bounds(100, 10, 64, 16)},
  };
  for (const TCase& C : Cases) {
    TQuickLabelFace Face;
    Prepare(Face, "P_Normal", u"Volume");
    Face.SetAlignment(C.Alignment);
    Face.SetOptions(C.Options);
    Face.Bounds = vcl::Bounds(100, 10, 64, 16);
    EXPECT_EQ(Face.AutoSize(), !(C.Expected == vcl::Bounds(100, 10, 64, 16)));
    EXPECT_EQ(Face.Bounds, C.Expected) << int(C.Alignment) << " " << C.Options;
    EXPECT_FALSE(Face.AutoSize()) << "a second auto-size changes nothing";
  }
  // Reading from a stream, or without a face name, leaves the bounds alone.
  TQuickLabelFace Face;
  Prepare(Face, "P_Normal", u"Volume");
  Face.Bounds = vcl::Bounds(100, 10, 64, 16);
  EXPECT_FALSE(Face.AutoSize(true));
  Face.Font().Rename("");
  EXPECT_FALSE(Face.AutoSize());
}

TEST_F(QuickLabelFaceTest, ACentredLabelGrowsOnBothSidesWithTheOddPixelOnTheLeft) {
  TQuickLabelFace Face;
  Prepare(Face, "P_Normal", u"");
  Face.SetAlignment(taCenter);
  // Two captions whose widths differ by an odd number of pixels.
  const std::u16string Captions[] = {u"0 dB", u"-1 dB", u"-12 dB", u"-6.0 dB", u"+10.5 dB", u"Volume -48 dB", u"Pan 64 L"};
  int32_t Widths[std::size(Captions)];
  for (size_t I = 0; I < std::size(Captions); ++I) {
    int32_t H = 0;
    Face.Font().TextSize(Captions[I], TQuickLabelFace::MeasureFlags, Widths[I], H);
  }
  int Checked = 0;
  for (size_t A = 0; A < std::size(Captions); ++A)
    for (size_t B = 0; B < std::size(Captions); ++B) {
      if (A == B || Widths[B] <= Widths[A] || (Widths[B] - Widths[A]) % 2 == 0) continue;
      Face.Caption = Captions[A];
      Face.Bounds = vcl::Bounds(200, 0, 10, 16);
      Face.AutoSize();
      const vcl::TRect Before = Face.Bounds;
      Face.Caption = Captions[B];
      EXPECT_TRUE(Face.AutoSize());
      const int32_t LeftGrowth = Before.Left - Face.Bounds.Left, RightGrowth = Face.Bounds.Right - Before.Right;
      EXPECT_EQ(LeftGrowth, RightGrowth + 1) << "widths " << Widths[A] << " -> " << Widths[B];
      ++Checked;
    }
  EXPECT_GT(Checked, 0) << "no pair of captions with an odd difference";
}

TEST_F(QuickLabelFaceTest, EndEllipsisKeepsTheTextInsideAtEveryPreset) {
  const std::u16string Long = u"Balance 100% left, volume -48.0 dB and a long tail";
  for (int32_t I = 0; I < PresetCount(); ++I) {
    const std::string Name = Preset(I)->Name();
    SCOPED_TRACE(Name);
    auto Draw = [&](uint16_t Options) {
      TQuickLabelFace Face;
      Prepare(Face, Name.c_str(), Long);
      Face.SetAlignment(taCenter);
      Face.SetOptions(Options | loTransparent | loNoMoveUp | loVCenterUpper);
      Face.Bounds = vcl::Bounds(0, 0, 90, static_cast<int32_t>(Face.Font().Height() * 2));
      TDIB D(360, Face.Bounds.Height(), 32, true);
      D.FillRect(vcl::Rect(0, 0, 360, D.Height()), 0, 256);
      D.MoveOrigin(120, 0, 0);  // room on both sides of the label
      Face.Paint(&D);
      D.MoveOrigin(-120, 0, 0);
      return InkColumns(D);
    };
    const auto Plain = Draw(0), Ellipsis = Draw(loEndEllipsis);
    if (Plain.second <= Plain.first) continue;  // a glyph font without these characters draws nothing
    EXPECT_TRUE(Plain.first < 120 || Plain.second > 210) << "the long caption overflows without ellipsis";
    ASSERT_LT(Ellipsis.first, Ellipsis.second) << "nothing drawn";
    EXPECT_GE(Ellipsis.first, 120);
    EXPECT_LE(Ellipsis.second, 210);
  }
}

TEST_F(QuickLabelFaceTest, OutsideRectCoversTheInk) {
  TQuickLabelFace Fixed;
  Prepare(Fixed, "P_Normal", u"Volume");
  Fixed.SetOptions(loTransparent);
  Fixed.Bounds = vcl::Bounds(5, 5, 50, 16);
  EXPECT_TRUE(Fixed.UpdateOutsideRect());
  EXPECT_EQ(Fixed.OutsideRect(), vcl::Rect(-1, 0, 51, 16));  // one pixel wider on both sides
  EXPECT_FALSE(Fixed.UpdateOutsideRect());

  // Auto-sized and transparent: the ink box, which the drawn pixels never leave.
  TQuickLabelFace Auto;
  Prepare(Auto, "P_LargeBold", u"Wg]");
  Auto.SetOptions(loAutoSize | loTransparent);
  Auto.AutoSize();
  const vcl::TRect Ink = Auto.OutsideRect();
  ASSERT_FALSE(Ink.IsEmpty());
  TDIB D(200, 80, 32, true);
  D.FillRect(vcl::Rect(0, 0, 200, 80), 0, 256);
  D.MoveOrigin(50, 20, 0);
  Auto.Paint(&D);
  D.MoveOrigin(-50, -20, 0);
  for (int32_t Y = 0; Y < 80; ++Y)
    for (int32_t X = 0; X < 200; ++X)
      if (Pixel(D, X, Y) != 0) {
        ASSERT_GE(X - 50, Ink.Left);
        ASSERT_LT(X - 50, Ink.Right);
        ASSERT_GE(Y - 20, Ink.Top);
        ASSERT_LT(Y - 20, Ink.Bottom);
      }
  // The engraved copy one row lower, and an opaque label's own rectangle, are covered too.
  Auto.SetOptions(loAutoSize | loTransparent | loShowDisabled);
  Auto.AutoSize();
  EXPECT_EQ(Auto.OutsideRect().Bottom, Ink.Bottom + 1);
  Auto.SetOptions(loAutoSize);
  Auto.AutoSize();
  const vcl::TRect Own = vcl::Rect(0, 0, Auto.Bounds.Width(), Auto.Bounds.Height());
  EXPECT_LE(Auto.OutsideRect().Left, Own.Left);
  EXPECT_GE(Auto.OutsideRect().Bottom, Own.Bottom);
}

TEST_F(QuickLabelFaceTest, BackgroundShapes) {
  struct TCase {
    TQuickLabelStyle Style;
    uint16_t Options;
    bool TopLeft, BottomLeft, Middle;  // whether those pixels get the background
  };
  const TCase Cases[] = {
      {QL_Square, 0, true, true, true},          {QL_Rounded, 0, false, false, true},
      {QL_RoundedTop, 0, false, true, true},     {QL_RoundedBottom, 0, true, false, true},
      {QL_RoundedSubtle, 0, false, false, true}, {QL_Square, loTransparent, false, false, false},
  };
  for (const TCase& C : Cases) {
    TQuickLabelFace Face;
    Prepare(Face, "P_Normal", u"");
    Face.Style = C.Style;
    Face.SetOptions(C.Options);
    Face.Color = 0x0000FF;  // red as a platform colour
    Face.Bounds = vcl::Bounds(0, 0, 40, 20);
    TDIB D(40, 20, 32, true);
    D.FillRect(vcl::Rect(0, 0, 40, 20), 0, 256);
    Face.Paint(&D);
    EXPECT_EQ(Pixel(D, 0, 0) == 0xFFFF0000, C.TopLeft) << int(C.Style);
    EXPECT_EQ(Pixel(D, 0, 19) == 0xFFFF0000, C.BottomLeft) << int(C.Style);
    EXPECT_EQ(Pixel(D, 20, 10) == 0xFFFF0000, C.Middle) << int(C.Style);
  }
}

TEST_F(QuickLabelFaceTest, EngravedLook) {
  // Light and dark copies of a background: 60 and 86 times its luma, saturated.
  EXPECT_EQ(TQuickLabelFace::EngravedLight(0x000000), 0x000000);
  EXPECT_EQ(TQuickLabelFace::EngravedDark(0x000000), 0x000000);
  EXPECT_EQ(TQuickLabelFace::EngravedLight(0xFFFFFF), 0xFFFFFF);
  EXPECT_EQ(TQuickLabelFace::EngravedDark(0xFFFFFF), 0xA9A9A9);
  EXPECT_EQ(TQuickLabelFace::EngravedLight(0x808080), 0x9E9E9E);  // luma 0.502: +30
  EXPECT_EQ(TQuickLabelFace::EngravedDark(0x0000FF), 0x0000E5);   // red, luma 0.299: -26

  // On black both copies are black, whatever the font's colour.
  TQuickLabelFace Face;
  Prepare(Face, "P_NormalBold", u"Engraved");
  Face.SetOptions(loShowDisabled);
  Face.Color = 0;
  Face.Bounds = vcl::Bounds(0, 0, 80, 20);
  TDIB D(80, 20, 32, true);
  D.FillRect(vcl::Rect(0, 0, 80, 20), 0xFF00FF00, 256);
  Face.Paint(&D);
  for (int32_t Y = 0; Y < 20; ++Y)
    for (int32_t X = 0; X < 80; ++X) ASSERT_EQ(Pixel(D, X, Y), 0xFF000000u) << X << "," << Y;
  // On grey the light copy shows below and right of the dark text.
  Face.Color = 0x808080;
  Face.Paint(&D);
  int Light = 0, Dark = 0;
  for (int32_t Y = 0; Y < 20; ++Y)
    for (int32_t X = 0; X < 80; ++X) {
      const uint32_t G = (Pixel(D, X, Y) >> 8) & 0xFF;
      Light += G > 0x80;
      Dark += G < 0x80;
    }
  EXPECT_GT(Light, 10);
  EXPECT_GT(Dark, 10);
}

}  // namespace
