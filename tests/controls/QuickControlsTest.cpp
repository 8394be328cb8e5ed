// The control bases without windows: geometry that does not change sends nothing, the context menu
// belongs to the control that took the right press, hits pass through controls that are not
// solid, the hot rectangle follows the margins, fonts scale with their limits, a hidden control's
// disabled look is set at once, a tree of real controls composes like its faces say, and the main
// display metrics reach and scale a tree once.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "DIBmp.h"
#include "QuickControls.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"

using vcl::TRect;

namespace {

// A windowless control that fills itself with one colour and counts what reaches it.
class TPlainQuick : public TQuickGraphicControl {
 public:
  // Bounds are edges here, while SetBounds takes a width and a height: {10, 10, 40, 30} is a
  // control of 30 x 20.
  TPlainQuick(vcl::TWinControl* Parent, TRect Bounds, uint32_t Color) : TQuickGraphicControl(nullptr), Color(Color) {
    SetBoundsRect(Bounds);
    SetParent(Parent);
  }
  uint32_t Color;
  int32_t PositionMessages = 0, Popups = 0;
  // Counts the message before the base class handles it, so a test can tell whether a bounds
  // change was announced at all.
  void Dispatch(vcl::TMessage& Message) override {
    if (Message.Msg == vcl::wm::WindowPosChanged) ++PositionMessages;
    TQuickGraphicControl::Dispatch(Message);
  }
  void DoContextPopup(vcl::TPoint, bool& Handled) override {
    ++Popups;
    Handled = true;
  }

 protected:
  void Paint() override {
    // The rectangle is in the control's own coordinates, and 256 is full opacity. Without a DIB on
    // the canvas nothing is drawn.
    if (TDIB* DIB = QuickCanvas().DIB) DIB->FillRect(TRect{0, 0, Width(), Height()}, Color, 256);
  }
};

class TPlainPanel : public TQuickCustomControl {
 public:
  // The size of 100 x 60 is part of many expected values below, such as anchor distances and DIB
  // sizes. The panel is its own paint host, so the tests can look at OwnPaintList.
  TPlainPanel() : TQuickCustomControl(nullptr) {
    SetBounds(0, 0, 100, 60);
    SetPaintHost(this, true);
  }

 protected:
  void Paint() override {
    if (TDIB* DIB = QuickCanvas().DIB) DIB->FillRect(TRect{0, 0, Width(), Height()}, 0xFF202020, 256);
  }
};

// Reads one pixel of a 32 bit DIB as 0xAARRGGBB. Copying the bytes avoids reading them through a
// pointer of another type.
uint32_t Pixel(TDIB& DIB, int32_t X, int32_t Y) {
  uint32_t P;
  std::memcpy(&P, DIB.PixelPtr(X, Y), 4);
  return P;
}

TEST(QuickControls, UnchangedBoundsSendNothing) {
  TPlainPanel Panel;
  auto* Knob = new TPlainQuick(&Panel, {10, 10, 40, 30}, 0xFFFF0000);
  RebuildPaintList(Panel);
  // Creating the control may already have sent position messages, so the count starts afresh here.
  Knob->PositionMessages = 0;
  Knob->SetBounds(10, 10, 30, 20);
  EXPECT_EQ(Knob->PositionMessages, 0);
  EXPECT_EQ(Panel.OwnPaintList()->Valid, 1);
  Knob->SetBounds(12, 10, 30, 20);
  EXPECT_EQ(Knob->PositionMessages, 1);
  EXPECT_EQ(Panel.OwnPaintList()->Valid, 0);  // the move made the list stale
}

TEST(QuickControls, ContextMenuOnlyAfterTheRightPress) {
  TPlainPanel Panel;
  auto* A = new TPlainQuick(&Panel, {0, 0, 20, 20}, 0xFFFF0000);
  auto* B = new TPlainQuick(&Panel, {30, 0, 50, 20}, 0xFF00FF00);
  EXPECT_EQ(A->Perform(vcl::wm::ContextMenu, 0, vcl::PointToLParam(5, 5)), 1);
  EXPECT_EQ(A->Popups, 0);
  A->Perform(vcl::wm::RButtonDown, 0, vcl::PointToLParam(5, 5));
  EXPECT_EQ(LastRightClickedControl(), A);
  // A took the right press, so B's menu message is ignored. It must also leave the remembered
  // control alone, or A's own message two lines on would find nothing.
  B->Perform(vcl::wm::ContextMenu, 0, vcl::PointToLParam(35, 5));
  EXPECT_EQ(B->Popups, 0);
  A->Perform(vcl::wm::ContextMenu, 0, vcl::PointToLParam(5, 5));
  EXPECT_EQ(A->Popups, 1);
  delete A;  // the remembered control goes: nothing keeps its address
  EXPECT_EQ(LastRightClickedControl(), nullptr);
  // The capture follows the same rule as the right press: a destroyed control must not remain as
  // holder.
  SetQuickCapture(B);
  EXPECT_EQ(QuickCaptureHolder(), B);
  delete B;
  EXPECT_EQ(QuickCaptureHolder(), nullptr);
}

TEST(QuickControls, HitsPassThroughWhatIsNotSolid) {
  TPlainPanel Panel;
  auto* Knob = new TPlainQuick(&Panel, {10, 10, 40, 30}, 0xFFFF0000);
  EXPECT_EQ(Knob->Perform(vcl::CM_HITTEST, 0, vcl::PointToLParam(5, 5)), 1);
  EXPECT_EQ(Panel.ControlAtPos({15, 15}, false), Knob);
  // Dropping poSolid changes three things at once: the control's own hit answer, the parent's
  // search by position, and the csNoStdEvents flag checked below.
  Knob->SetPaintOptions(Knob->PaintOptions() & ~poSolid);
  EXPECT_EQ(Knob->Perform(vcl::CM_HITTEST, 0, vcl::PointToLParam(5, 5)), 0);
  EXPECT_EQ(Panel.ControlAtPos({15, 15}, false), nullptr);
  EXPECT_NE(Knob->ControlStyle & vcl::csNoStdEvents, 0u);
  EXPECT_EQ(Panel.Perform(vcl::wm::NCHitTest), vcl::htClient);
  Panel.SetPaintOptions(Panel.PaintOptions() & ~poSolid);
  // With htTransparent a window passes the hit on to the window beneath it, the windowed
  // counterpart of the 0 above.
  EXPECT_EQ(Panel.Perform(vcl::wm::NCHitTest), vcl::htTransparent);
}

TEST(QuickControls, HotMarginsWidenTheClientRect) {
  TPlainPanel Panel;
  auto* Knob = new TPlainQuick(&Panel, {10, 10, 40, 30}, 0xFFFF0000);
  Knob->Margins().SetBounds(4, 4, 4, 4);
  // Margins alone change nothing until this option is set. The 30 x 20 client area then runs from
  // -4 to 34 and from -4 to 24, and goes back to 0 once the option is cleared.
  Knob->SetPaintOptions(Knob->PaintOptions() | poHotMargins);
  EXPECT_EQ(Knob->GetClientRect(), (TRect{-4, -4, 34, 24}));
  Knob->SetPaintOptions(Knob->PaintOptions() & ~poHotMargins);
  EXPECT_EQ(Knob->GetClientRect(), (TRect{0, 0, 30, 20}));
}

TEST(QuickControls, ChangeScaleScalesTheOwnFont) {
  // The last two cases hit the limits: 1 * 1 / 4 stays at 1, and 700 * 2 / 1 would be 1400 but
  // stops at 1000.
  const struct { int32_t Size, M, D, Want; } Cases[] = {{9, 2, 1, 18}, {1, 1, 4, 1}, {700, 2, 1, 1000}};
  for (const auto& C : Cases) {
    TPlainPanel Panel;
    auto* Knob = new TPlainQuick(&Panel, {0, 0, 20, 20}, 0);
    // The control needs a font of its own here, so that the result depends on this size and not on
    // the panel's.
    Knob->SetParentFont(false);
    Knob->Font().SetSize(C.Size);
    Knob->ChangeScale(C.M, C.D);
    EXPECT_EQ(Knob->Font().Size(), C.Want) << C.Size << " * " << C.M << " / " << C.D;
  }
}

TEST(QuickControls, ChangeScaleScalesTheOwnQuickFont) {
  // The wanted size stands second in this table, ahead of the factors. Sizes are floating point,
  // yet the lower limit of 1 still holds: 1 * 1 / 4 gives 1 and not 0.25.
  const struct { float Size, Want; int32_t M, D; } Cases[] = {{9, 18, 2, 1}, {1, 1, 1, 4}, {10, 15, 3, 2}};
  for (const auto& C : Cases) {
    TPlainPanel Panel;
    auto* Knob = new TPlainQuick(&Panel, {0, 0, 20, 20}, 0);
    Knob->QuickFont().SetSize(C.Size);  // an own font: ParentFont ends
    EXPECT_FALSE(Knob->ParentFont());
    Knob->ChangeScale(C.M, C.D);
    EXPECT_FLOAT_EQ(Knob->QuickFont().Size(), C.Want) << C.Size << " * " << C.M << " / " << C.D;
  }
  // A control that takes its parent's font copies the parent's own font and keeps ParentFont.
  TPlainPanel Panel;
  auto* Follower = new TPlainQuick(&Panel, {0, 0, 20, 20}, 0);
  Panel.QuickFont().SetSize(12);
  Follower->SetParentFont(true);
  Follower->Perform(vcl::CM_PARENTFONTCHANGED);
  EXPECT_TRUE(Follower->ParentFont());
  EXPECT_FLOAT_EQ(Follower->QuickFont().Size(), 12);
}

TEST(QuickControls, HiddenControlsTakeTheDisabledLookAtOnce) {
  TPlainPanel Panel;  // no window: nothing is shown on screen
  auto* Knob = new TPlainQuick(&Panel, {0, 0, 20, 20}, 0);
  Knob->SetShowDisabled(true);
  // A fade would start near 256 and need timer steps. With no window the end value of 100 must be
  // there right after the call.
  EXPECT_EQ(Knob->PaintAlpha, 100);
  Knob->SetShowDisabled(false);
  EXPECT_EQ(Knob->PaintAlpha, 256);
}

TEST(QuickControls, ATreeOfControlsComposesThroughTheList) {
  TPlainPanel Panel;
  auto* Lower = new TPlainQuick(&Panel, {10, 10, 60, 40}, 0xFFFF0000);
  auto* Upper = new TPlainQuick(&Panel, {40, 20, 90, 50}, 0xFF0000FF);
  // 128 of 256 is half opacity. Over the panel, blue becomes (255 + 32) / 2 = 143 = 0x8F, and red
  // and green 32 / 2 = 0x10. Over the red control, red and blue each give 255 / 2 = 127 = 0x7F.
  SetPaintAlpha(Upper, 128);
  TDIB DIB(100, 60, 32, true);
  PaintControlTo(Panel, DIB, 0, 0);
  EXPECT_EQ(Pixel(DIB, 5, 5), 0xFF202020u);
  EXPECT_EQ(Pixel(DIB, 20, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel(DIB, 80, 45), 0xFF10108Fu);  // blue at 128 over the panel
  EXPECT_EQ(Pixel(DIB, 50, 30), 0xFF7F007Fu);  // over the red one, which it hides nothing of
  SetPaintAlpha(Upper, 256);
  PaintControlTo(Panel, DIB, 0, 0);
  EXPECT_EQ(Pixel(DIB, 50, 30), 0xFF0000FFu);
  // The rectangle is exactly where the two controls overlap. Upper is opaque again, so a change of
  // Lower there cannot be seen and needs no repaint.
  EXPECT_TRUE(QuickInvalidArea(Panel, *Lower, TRect{40, 20, 60, 40}).IsEmpty());
  // The paint list must let go of the deleted control, so the next composition shows the red one
  // at the same pixel.
  delete Upper;
  PaintControlTo(Panel, DIB, 0, 0);
  EXPECT_EQ(Pixel(DIB, 50, 30), 0xFFFF0000u);
}

TEST(QuickControls, HidingAChildTakesItOutOfThePaintedTree) {
  TPlainPanel Panel;
  auto* Child = new TPlainQuick(&Panel, {10, 10, 60, 40}, 0xFFFF0000);
  TDIB DIB(100, 60, 32, true);
  PaintControlTo(Panel, DIB, 0, 0);
  ASSERT_EQ(Pixel(DIB, 20, 20), 0xFFFF0000u);
  // Each change of visibility has to reach the next PaintControlTo with no explicit
  // RebuildPaintList in between.
  Child->SetVisible(false);
  PaintControlTo(Panel, DIB, 0, 0);
  EXPECT_EQ(Pixel(DIB, 20, 20), 0xFF202020u);
  Child->SetVisible(true);
  PaintControlTo(Panel, DIB, 0, 0);
  EXPECT_EQ(Pixel(DIB, 20, 20), 0xFFFF0000u);
}

// Kept at file level because the tester is installed as a plain function and has no object to
// store into.
std::vector<TRect> SeenCandidates;
intptr_t RecordCandidates(intptr_t, const std::vector<TRect>& Candidates) {
  SeenCandidates = Candidates;
  // An arbitrary answer that Perform must hand back unchanged, which shows that the tester's
  // result is used.
  return 0x1234;
}

TEST(QuickControls, TouchHitTestingOffersTheSolidTouchTargets) {
  TPlainPanel Panel;  // poSolid only: not a candidate itself
  auto* Knob = new TPlainQuick(&Panel, {10, 10, 40, 30}, 0);
  Knob->Margins().SetBounds(2, 2, 2, 2);
  // Adds to the options the control starts with, so it remains a touch target. The hidden, the
  // disabled and the poSolid-only control each fail one condition, which leaves this one as the
  // only candidate.
  Knob->SetPaintOptions(Knob->PaintOptions() | poHotMargins);
  auto* Hidden = new TPlainQuick(&Panel, {50, 10, 60, 20}, 0);
  Hidden->SetVisible(false);
  auto* Disabled = new TPlainQuick(&Panel, {50, 30, 60, 40}, 0);
  Disabled->SetEnabled(false);
  auto* Mouse = new TPlainQuick(&Panel, {70, 10, 80, 20}, 0);
  Mouse->SetPaintOptions(poSolid);  // no touch target
  EXPECT_EQ(Panel.Perform(0x024D), 0);  // no evaluator: default handling
  SetTouchHitTester(&RecordCandidates);
  EXPECT_EQ(Panel.Perform(0x024D), 0x1234);
  SetTouchHitTester(nullptr);
  const vcl::TPoint Origin = Panel.ClientToScreen({0, 0});
  ASSERT_EQ(SeenCandidates.size(), 1u);
  // The margins of 2 widen {10, 10, 40, 30} to {8, 8, 42, 32}, and the result is offered in screen
  // coordinates.
  EXPECT_EQ(SeenCandidates[0], vcl::OffsetRect(TRect{8, 8, 42, 32}, Origin.X, Origin.Y));
}

TEST(QuickControls, LosingTheCaptureEndsADrag) {
  TPlainPanel Panel;
  struct TDragged : TQuickCustomControl {
    TDragged() : TQuickCustomControl(nullptr) {}
    int32_t Ups = 0;
    // Counts only a release at (-1, -1), the position that marks a drag ended without a real
    // button release.
    void MouseUp(vcl::TMouseButton, vcl::TShiftState, int32_t X, int32_t Y) override { Ups += X == -1 && Y == -1; }
  } Dragged;
  // Dragged does not hold the quick capture here, so the message means the capture was lost and
  // one release must follow.
  Dragged.Perform(vcl::wm::CaptureChanged);
  EXPECT_EQ(Dragged.Ups, 1);
  SetQuickCapture(&Dragged);  // given on purpose: no release
  Dragged.Perform(vcl::wm::CaptureChanged);
  EXPECT_EQ(Dragged.Ups, 1);
  ReleaseQuickCapture(&Dragged);
}

TEST(QuickControls, ScrollingMovesOnlyFreeChildren) {
  TPlainPanel Panel;
  auto* Free = new TPlainQuick(&Panel, {10, 10, 30, 30}, 0);
  auto* Pinned = new TPlainQuick(&Panel, {40, 10, 60, 30}, 0);
  Pinned->SetPaintOptions(Pinned->PaintOptions() | poNoScroll);
  auto* Docked = new TPlainQuick(&Panel, {0, 0, 100, 8}, 0);
  Docked->SetAlign(vcl::alTop);
  // Taken after SetAlign, since aligning may itself change the bounds. The comparison below then
  // shows the effect of scrolling alone.
  const TRect DockedBefore = Docked->BoundsRect();
  RebuildPaintList(Panel);
  ScrollQuickChildren(&Panel, -5, 12);
  // The offsets are added to each edge: 10 - 5 = 5 and 10 + 12 = 22. The size stays 20 x 20.
  EXPECT_EQ(Free->BoundsRect(), (TRect{5, 22, 25, 42}));
  EXPECT_EQ(Pinned->BoundsRect(), (TRect{40, 10, 60, 30}));
  EXPECT_EQ(Docked->BoundsRect(), DockedBefore);
  EXPECT_EQ(Panel.OwnPaintList()->Valid, 0);
  // A count above 0 would mean that scrolling locked the paint list and did not unlock it.
  EXPECT_EQ(Panel.OwnPaintList()->LockCount, 0);
}

TEST(QuickControls, ApplyDisplayMetricsScalesTheTreeOnce) {
  TDispMetrics Doubled;
  Doubled.SetPPI(192, 192);
  // MainMetrics is shared by the whole program, so it is put back at the end. The inner block
  // destroys the panel before that, while the metrics its canvases point to still exist.
  TDispMetrics* const Saved = MainMetrics;
  MainMetrics = &Doubled;
  {
    TPlainPanel Panel;
    auto* Knob = new TPlainQuick(&Panel, {10, 6, 40, 26}, 0);
    Knob->SetParentFont(false);
    Knob->Font().SetSize(9);
    RebuildPaintList(Panel);
    ApplyDisplayMetrics(&Panel);
    EXPECT_EQ(Knob->QuickCanvas().DispMetrics, &Doubled);
    EXPECT_EQ(Panel.QuickCanvas().DispMetrics, &Doubled);
    // 192 pixels per inch is twice the usual 96, so each edge doubles: {10, 6, 40, 26} becomes
    // {20, 12, 80, 52}, and the font size goes from 9 to 18.
    EXPECT_EQ(Knob->BoundsRect(), (TRect{20, 12, 80, 52}));
    EXPECT_EQ(Knob->Font().Size(), 18);
    EXPECT_EQ(Panel.OwnPaintList()->LockCount, 0);
    EXPECT_EQ(Panel.OwnPaintList()->Valid, 0);  // the children moved
    ApplyDisplayMetrics(&Panel);  // carries them already: not scaled twice
    EXPECT_EQ(Knob->BoundsRect(), (TRect{20, 12, 80, 52}));
  }
  MainMetrics = Saved;
}

}  // namespace

namespace {

TEST(QuickControls, TabletOptionsAnswerTheGestureStatusQuery) {
  // Options take bits away from the answer: with none set the value is 0x00198319, toPressAndHold
  // clears the lowest bit, and the two pen feedback options together clear 0x18. With all of 0xFF
  // set nothing remains.
  const struct { TTabletOptions Options; uint32_t Want; } Cases[] = {
      {0, 0x00198319},  // everything off
      {toPressAndHold, 0x00198318},
      {toPressAndHold | toPenTapFeedback | toPenBarrelFeedback, 0x00198300},
      {toTouchUI | toFlicks, 0x00188019},
      {0xFF, 0},
  };
  for (const auto& C : Cases) EXPECT_EQ(TabletGestureStatus(C.Options), C.Want) << C.Options;

  TPlainPanel Panel;
  auto* Taking = new TPlainQuick(&Panel, {0, 0, 20, 20}, 0);  // takes the parent's: none
  EXPECT_EQ(Taking->Touch.TabletOptions, 0u);
  // Created without a parent so that ParentTabletOptions can be turned off first. Joining the
  // panel must then leave the control's own options in place.
  auto* Own = new TPlainQuick(nullptr, {30, 0, 50, 20}, 0);
  Own->Touch.ParentTabletOptions = false;
  Own->Touch.TabletOptions = toPressAndHold;
  Own->SetParent(&Panel);
  EXPECT_EQ(Own->Touch.TabletOptions, toPressAndHold);
  // The window answers for the quick control under the point.
  EXPECT_EQ(Panel.Perform(kTabletQueryGestureStatusMessage, 0, vcl::PointToLParam(35, 5)), 0x00198318);
  EXPECT_EQ(Panel.Perform(kTabletQueryGestureStatusMessage, 0, vcl::PointToLParam(5, 5)), 0x00198319);
}

TEST(QuickControls, ControlExtentsLeaveOutHiddenAndFixedChildren) {
  TPlainPanel Panel;
  // With no child to count, left and top stay at INT32_MAX and right and bottom at 0. This is no
  // usable rectangle, and a caller has to recognise it before computing a width from it.
  EXPECT_EQ(Panel.GetControlExtents(), (TRect{INT32_MAX, INT32_MAX, 0, 0}));
  new TPlainQuick(&Panel, {10, 5, 30, 25}, 0);
  auto* Fixed = new TPlainQuick(&Panel, {0, 0, 90, 50}, 0);
  Fixed->SetPaintOptions(Fixed->PaintOptions() | poNoScroll);
  auto* Hidden = new TPlainQuick(&Panel, {0, 0, 95, 55}, 0);
  Hidden->SetVisible(false);
  auto* Margined = new TPlainQuick(&Panel, {40, 30, 60, 40}, 0);
  Margined->Margins().SetBounds(3, 3, 3, 3);
  Margined->SetAlignWithMargins(true);
  // The first child gives left 10 and top 5. The last one counts with its margins, so 60 + 3 and
  // 40 + 3 give right and bottom. The fixed child alone would have stretched the result to 0, 0,
  // 90, 50.
  EXPECT_EQ(Panel.GetControlExtents(), (TRect{10, 5, 63, 43}));
}

TEST(QuickControls, PaintingACopyInvalidatesWithoutTheList) {
  TPlainPanel Panel;
  Panel.SetVisible(true);
  auto* Lower = new TPlainQuick(&Panel, {10, 10, 40, 40}, 0xFFFF0000);
  new TPlainQuick(&Panel, {0, 0, 60, 50}, 0xFF00FF00);  // covers the lower one
  RebuildPaintList(Panel);
  // The green control covers the lower one completely and is opaque, so through the list there is
  // nothing to invalidate. The same call after setting csPaintCopy must return the full bounds.
  EXPECT_TRUE(QuickInvalidArea(Panel, *Lower, Lower->BoundsRect()).IsEmpty());
  Panel.ControlState |= vcl::csPaintCopy;  // the copy shows what the list would cull
  EXPECT_EQ(QuickInvalidArea(Panel, *Lower, Lower->BoundsRect()).BoundingBox(), Lower->BoundsRect());
}

TEST(QuickControls, SetBoundsNoAnchorsKeepsTheAnchorRules) {
  TPlainPanel Panel;  // 100 wide
  auto* Grows = new TPlainQuick(&Panel, {60, 0, 90, 20}, 0);  // 10 from the right edge
  Grows->SetAnchors(vcl::akRight | vcl::akTop);
  // The right edge stays at 90, 10 from the panel's edge, so a width of 50 puts the left edge at
  // 40 and not at the 60 that was passed.
  SetBoundsNoAnchors(Grows, 60, 0, 50, 20);  // grows by 20: to the left, by its old rule
  EXPECT_EQ(Grows->BoundsRect(), (TRect{40, 0, 90, 20}));
  // The panel is 20 wider, and the kept distance of 10 puts the right edge at 110 and the left at
  // 60.
  Panel.SetBounds(0, 0, 120, 60);  // and the rule still holds afterwards
  EXPECT_EQ(Grows->BoundsRect(), (TRect{60, 0, 110, 20}));
  Grows->SetBounds(50, 0, 50, 20);  // a plain SetBounds takes new rules: 20 from the edge
  EXPECT_EQ(Grows->BoundsRect(), (TRect{50, 0, 100, 20}));
  // The distance is now 120 - 100 = 20, so in a panel 100 wide the right edge goes to 80 and the
  // left to 30.
  Panel.SetBounds(0, 0, 100, 60);
  EXPECT_EQ(Grows->BoundsRect(), (TRect{30, 0, 80, 20}));
  // The flag must not stay set on the parent once the bounds are in place.
  EXPECT_EQ(Panel.ControlState & vcl::csAligning, 0u);
}

// Static members, because the hook's functions capture nothing and can reach their state only this
// way.
struct TMenuState {
  static inline bool Active = false, Closes = false, IsMenu = false;
  static inline int Closed = 0;
};

TEST(QuickControls, GestureNotifyFollowsTheOpenMenu) {
  TGestureMenuHook Hook;
  Hook.MenuActive = [] { return TMenuState::Active; };
  Hook.IsMenuWindow = [](vcl::TWinControl*) { return TMenuState::IsMenu; };
  Hook.ClosesOnClickOutside = [] { return TMenuState::Closes; };
  Hook.CloseMenu = [] { ++TMenuState::Closed; };
  SetGestureMenuHook(Hook);
  TPlainPanel Panel;
  // The menu is closed only if one is open, the notified window is not the menu's own and the menu
  // closes on outside clicks. Each of the first three cases breaks one of these conditions.
  const struct { bool Active, IsMenu, Closes; int Closed; } Cases[] = {
      {false, false, true, 0}, {true, false, false, 0}, {true, true, true, 0}, {true, false, true, 1}};
  for (const auto& C : Cases) {
    TMenuState::Active = C.Active;
    TMenuState::IsMenu = C.IsMenu;
    TMenuState::Closes = C.Closes;
    // Reset for each case, so the expected count is that of a single message.
    TMenuState::Closed = 0;
    Panel.Perform(0x011A);
    EXPECT_EQ(TMenuState::Closed, C.Closed) << C.Active << C.IsMenu << C.Closes;
  }
  // An empty hook takes the functions above out again, so later tests do not depend on TMenuState.
  SetGestureMenuHook(TGestureMenuHook{});
}

}  // namespace
