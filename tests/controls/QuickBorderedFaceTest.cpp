// The border widths of every style and the client rectangle they leave.
#include <gtest/gtest.h>

#include "QuickBorderedFace.h"

namespace {

TEST(QuickBorderedFaceTest, EveryStyleReservesItsWidth) {
  // Indexed by the style's number: 0 to 2 have no border, 3 to 12 take one pixel and 13 to 19 take
  // two. Inserting a style shifts the entries behind it.
  const int32_t Widths[QuickBorderStyleCount] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2};
  for (int Style = 0; Style < QuickBorderStyleCount; ++Style)
    EXPECT_EQ(QuickBorderWidth(static_cast<uint8_t>(Style)), Widths[Style]) << Style;
}

TEST(QuickBorderedFaceTest, ClientRectShrinksOnEverySide) {
  struct TCase {
    uint8_t Style;
    vcl::TRect Window, Client;
  };
  // A width of 2 moves each edge inwards: 10 becomes 12 and 110 becomes 108. In the 3 x 1 window
  // the right edge would land at 1, left of the left edge at 2, so it is held at 2.
  const TCase Cases[] = {
      {bsSingle, vcl::Rect(10, 20, 110, 70), vcl::Rect(11, 21, 109, 69)},
      {bsDouble, vcl::Rect(10, 20, 110, 70), vcl::Rect(12, 22, 108, 68)},
      {bsRaised, vcl::Rect(10, 20, 110, 70), vcl::Rect(10, 20, 110, 70)},
      {bsDouble, vcl::Rect(0, 0, 3, 1), vcl::Rect(2, 2, 2, 2)},  // too small: empty, never inside out
  };
  for (const TCase& C : Cases) EXPECT_EQ(BorderedClientRect(C.Window, C.Style), C.Client) << int(C.Style);
  const TBorderColors Colors = BorderedBevelColors(0x808080, DefaultBevelDepth);
  EXPECT_EQ(Colors.Base, 0x808080u);
  EXPECT_NE(Colors.Dark, Colors.Light);
}

}  // namespace
