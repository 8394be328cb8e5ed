// The scroller and number bar classes without windows: the number bar's options always hold
// nbInteger and never nbCanSelect, its integer properties round, an empty range disables the
// control, and the knob's caption follows the position with nbShowNumber.
#include <gtest/gtest.h>

#include "Numb.h"
#include "QuickScroller.h"

TEST(NumBar, IntegerOptionsAndRounding) {
  TNumBar Numb(nullptr);
  EXPECT_TRUE(Numb.Options() & scroller::nbInteger);
  Numb.SetOptions(scroller::nbCanSelect | scroller::nbHideArrows);
  EXPECT_TRUE(Numb.Options() & scroller::nbInteger);
  EXPECT_FALSE(Numb.Options() & scroller::nbCanSelect);
  Numb.SetMax(10);
  Numb.Behaviour().SetPosition(3.6);
  EXPECT_EQ(Numb.Position(), 4);
  Numb.Behaviour().SetPosition(2.5);
  EXPECT_EQ(Numb.Position(), 3);
}

TEST(QuickScroller, EmptyRangeDisablesAndCaptionFollows) {
  TQuickScroller S(nullptr);
  S.SetRange(0, 5, 5);
  EXPECT_FALSE(S.Enabled());
  S.SetRange(0, 100, 0);
  EXPECT_TRUE(S.Enabled());
  S.SetOptions(scroller::DefaultOptions | scroller::nbShowNumber);
  S.SetPosition(41.6);
  EXPECT_EQ(S.KnobCaption(), "42");
  S.SetStyle(scroller::ssSimple);
  EXPECT_TRUE(S.Transparent());
  S.SetStyle(scroller::ssSoberOpaque);
  EXPECT_FALSE(S.Transparent());
  S.SetBtnStyle(FS_Transparent);
  EXPECT_EQ(S.BtnStyle(), FS_VectorTransparent);
}
