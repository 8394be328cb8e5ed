// The frameless forms without windows: hit codes of the inner area and its resize zones, cursors,
// glow colours and the focus background, the glow and border curves, the strips redrawn after a
// step, whole drags of a form (the move threshold, no move from the client area, resizing with
// Shift keeping a square, the captionized corner, pans and two-finger taps), the rules of the glass
// frame, the focus hand-over between child forms and the glass sheet's alpha.
#include <gtest/gtest.h>

#include <cmath>

#include "GlassForm.h"
#include "QuickDispMetrics.h"

using vcl::TPoint;
using vcl::TRect;

namespace {

// Builds the baseline frame from which the cases of the hit test derive. It is resizable with both
// sizes free, so each variant has to change just the field it is about.
TVectorHitFrame Frame(bool NoMoveFromClient = false) {
  TVectorHitFrame F;
  F.Width = 208;
  F.Height = 108;
  F.WindowBorder = TRect{4, 4, 4, 4};  // inner area 200 x 100 from (4, 4)
  F.Resizable = true;
  F.NoMoveFromClient = NoMoveFromClient;
  return F;
}

TEST(GlassFormGeometry, HitCodesOfTheInnerAreaAndItsZones) {
  struct TCase {
    const char* Name;
    int32_t X, Y;
    TVectorHitFrame F;
    int32_t Expected;
  };
  // Each variant is a full copy of the baseline with one property changed, so a wrong code points
  // at that property.
  TVectorHitFrame FixedW = Frame(), FixedH = Frame(), Fixed = Frame(), Small = Frame(), Moveless = Frame(true);
  FixedW.FixedWidth = true;
  FixedH.FixedHeight = true;
  Fixed.Resizable = false;
  Small.Width = 48;  // inner 40 wide: corners of 10
  // The points sit on both sides of a zone's edge. The zones start at the inner area, not at the
  // window: x = 15 is 11 pixels in and still left, x = 16 is 12 pixels in and moves. With an inner
  // width of 40 the limit drops to 40 / 4 = 10, so x = 13 (9 in) resizes and x = 14 does not. A
  // fixed size removes its direction from a corner's code, but the bottom-right flag stays.
  const TCase Cases[] = {
      {"middle moves", 100, 50, Frame(), dcPending},
      {"left zone", 4, 50, Frame(), seLeft},
      {"last pixel of the left zone", 15, 50, Frame(), seLeft},
      {"past the left zone", 16, 50, Frame(), dcPending},
      {"right zone", 203, 50, Frame(), seRight},
      {"top zone", 100, 4, Frame(), seTop},
      {"bottom zone", 100, 103, Frame(), seBottom},
      {"top left", 5, 5, Frame(), seTopLeft},
      {"top right", 200, 6, Frame(), seTopRight},
      {"bottom left", 6, 100, Frame(), seBottomLeft},
      {"bottom right carries the zone flag", 200, 100, Frame(), seBottomRight | BottomRightZone},
      {"the border itself moves", 1, 50, Frame(), dcPending},
      {"outside the window", 300, 50, Frame(), dcPending},
      {"fixed width: no side zones", 5, 50, FixedW, dcPending},
      {"fixed width: the corner is vertical only", 200, 100, FixedW, seBottom | BottomRightZone},
      {"fixed height: horizontal only", 200, 100, FixedH, seRight | BottomRightZone},
      {"not resizable", 5, 5, Fixed, dcPending},
      {"corner a quarter of a small side", 13, 50, Small, seLeft},
      {"past a small corner", 14, 50, Small, dcPending},
      // No move from the client area: its middle and the border answer none, the zones still resize.
      {"no move from the middle", 100, 50, Moveless, dcNone},
      {"no move from the border", 1, 50, Moveless, dcNone},
      {"zones still resize", 4, 50, Moveless, seLeft},
  };
  // The row's name goes into the message because the loop carries on after a mismatch, and the
  // line alone would not tell the rows apart.
  for (const TCase& C : Cases) EXPECT_EQ(VectorHitCode(C.X, C.Y, C.F), C.Expected) << C.Name;
}

TEST(GlassFormGeometry, CursorsFollowTheCodes) {
  // The array is indexed by the numeric hit code, so its order has to follow the values 0 to 8 of
  // the codes.
  const vcl::TCursor Expected[] = {vcl::crDefault, vcl::crSizeWE,   vcl::crSizeWE,   vcl::crSizeNS,  vcl::crSizeNWSE,
                                   vcl::crSizeNESW, vcl::crSizeNS, vcl::crSizeNESW, vcl::crSizeNWSE};
  for (int32_t Code = 0; Code <= 8; ++Code) EXPECT_EQ(CursorForHitCode(Code), Expected[Code]) << Code;
  // The zone flag lies outside the plain codes 0 to 8, and the cursor must be the same with or
  // without it.
  EXPECT_EQ(CursorForHitCode(seBottomRight | BottomRightZone), vcl::crSizeNWSE);
  EXPECT_EQ(CursorForHitCode(dcNone), vcl::crDefault);
}

TEST(GlassFormLook, GlowColoursKeepTheHueAtFixedLightness) {
  // Pure blue ($00FF0000): hue 2/3, saturation 1.
  const TGlowColors Blue = GlowColorsFor(0x00FF0000);
  // The argument is $00BBGGRR but the result is $AARRGGBB, so blue moves from the high colour byte
  // to the low one. At lightness 0.7 and saturation 1 the channels span 0.7 - 0.3 = 0.4 (0x66) to
  // 1.0 (0xFF).
  EXPECT_EQ(Blue.First, 0xFF6666FFu);   // lightness 0.7
  EXPECT_EQ(Blue.Second, 0xFF9999FFu);  // lightness 0.8
  // A grey has no saturation: it is raised to 0.9 and 0.8 with hue 0 (red).
  const TGlowColors Grey = GlowColorsFor(0x00808080);
  // Saturation 0.9 at lightness 0.7 gives a half span of 0.3 x 0.9 = 0.27, hence red 0.97 x 255 =
  // 0xF7 and the other two 0.43 x 255 = 0x6E.
  EXPECT_EQ(Grey.First, 0xFFF76E6Eu);
  EXPECT_EQ(Grey.Second, 0xFFF5A3A3u);
}

TEST(GlassFormLook, BackgroundLightensWhileInactive) {
  // The last argument is the lightening at glow 0, added to each channel: 0x10, 0x20, 0x30 become
  // 0x14, 0x24, 0x34. It shrinks as the glow rises, to 2 at one half and to nothing at 1.
  EXPECT_EQ(FocusBackground(0x00102030, 0, 4), 0x00142434u);
  EXPECT_EQ(FocusBackground(0x00102030, 1, 4), 0x00102030u);
  EXPECT_EQ(FocusBackground(0x00102030, 0.5f, 4), 0x00122232u);
  // Each channel is limited by itself: 0xFE + 4 would otherwise carry into its neighbour.
  EXPECT_EQ(FocusBackground(0x00FFFFFE, 0, 4), 0x00FFFFFFu);  // clamped
}

TEST(GlassFormAnimation, GlowsLeaveOnePercentAfterTheirTimeConstant) {
  struct TCase {
    const char* Name;
    float From, Target, Rise, Fall;
  };
  const TCase Cases[] = {{"hover rises", 0, 1, 200, 300}, {"hover falls", 1, 0, 200, 300},
                         {"focus rises", 0, 1, 300, 600}, {"focus falls", 1, 0, 300, 600}};
  for (const TCase& C : Cases) {
    // The direction of the change picks the time constant, so a fall uses the slower one.
    const float T = C.Target > C.From ? C.Rise : C.Fall;
    // One step of a full time constant leaves 1 %.
    EXPECT_NEAR(StepGlow(C.From, C.Target, static_cast<int32_t>(T), C.Rise, C.Fall), C.From + (C.Target - C.From) * 0.99f,
                1e-4f)
        << C.Name;
    // Ticks of 16 ms settle exactly on the target, near the time that leaves 1/4096.
    float V = C.From;
    // The loop compares floats exactly, which ends only because the curve snaps to its target. The
    // limit of 1000 ticks turns a curve that never lands into a failure instead of a hang.
    int32_t Ticks = 0;
    while (V != C.Target && Ticks < 1000) V = StepGlow(V, C.Target, 16, C.Rise, C.Fall), ++Ticks;
    // Solves 0.01 ^ (t / T) = 1 / 4096 for t and divides by the tick. For T = 200 that is about
    // 361 ms or 22.6 ticks; the tolerance allows for whole ticks and rounding.
    const float Expected = T * std::log(4096.0f) / std::log(100.0f) / 16;
    EXPECT_NEAR(Ticks, Expected, 1.5f) << C.Name;
  }
  // The remaining 0.0001 is below 1 / 4096 (about 0.00024), while a 1 ms step on the curve alone
  // would hardly move it.
  EXPECT_EQ(StepGlow(0.9999f, 1, 1, 200, 300), 1.0f);  // within 1/4096 snaps
  EXPECT_EQ(StepGlow(0.5f, 0.5f, 16, 200, 300), 0.5f);
}

TEST(GlassFormAnimation, BorderAnimationIsLinearOver900Milliseconds) {
  EXPECT_FLOAT_EQ(StepBorderAnim(0, 90), 0.1f);
  // 0.95 + 90 / 900 would be 1.05; the end value is a hard limit.
  EXPECT_FLOAT_EQ(StepBorderAnim(0.95f, 90), 1.0f);
  float V = 0;
  int32_t Ticks = 0;
  while (V < 1) V = StepBorderAnim(V, 30), ++Ticks;
  // 900 / 30 steps. A sum that rounding left just short of 1 would need a 31st tick and fail here.
  EXPECT_EQ(Ticks, 30);
}

TEST(GlassFormGeometry, BorderStripsAndGestureZones) {
  // The thickness 1 applies to the top and left strips and 6 to the bottom and right ones. The
  // strips run the full length of their sides, so they overlap in the corners.
  const TBorderStrips S = BorderStripsFor(200, 100, 1, 6);
  EXPECT_EQ(S.Top, (TRect{0, 0, 200, 1}));
  EXPECT_EQ(S.Left, (TRect{0, 0, 1, 100}));
  EXPECT_EQ(S.Bottom, (TRect{0, 94, 200, 100}));
  EXPECT_EQ(S.Right, (TRect{194, 0, 200, 100}));
  // The side zones are 96 wide here because a third of 600 is more. The left one ends before 96,
  // the right one starts at 600 - 96 = 504.
  EXPECT_EQ(PanGestureCode(95, 600, 96), seTopLeft);
  EXPECT_EQ(PanGestureCode(96, 600, 96), dcPending);
  EXPECT_EQ(PanGestureCode(504, 600, 96), seTopRight);
  EXPECT_EQ(PanGestureCode(49, 150, 96), seTopLeft);  // a third of a narrow form
  EXPECT_EQ(PanGestureCode(50, 150, 96), dcPending);
  const TRect Large{0, 0, 8192, 8192}, Small{0, 0, 400, 8192};
  EXPECT_EQ(TwoFingerTapAction(100, 125, Large), TTapAction::ToggleMaximized);
  // One maximum below 8192 is enough to rule out maximizing.
  EXPECT_EQ(TwoFingerTapAction(100, 125, Small), TTapAction::None);
  // Reaching the limit of 125 closes the form, whatever its maxima are; below it the tap can only
  // toggle.
  EXPECT_EQ(TwoFingerTapAction(125, 125, Small), TTapAction::Close);
}

// ---- whole drags ----------------------------------------------------------------------------

class OneMonitor : public vcl::TMonitorSource {
 public:
  std::vector<vcl::TMonitor> Monitors() override {
    vcl::TMonitor M;
    M.BoundsRect = TRect{0, 0, 1600, 1200};
    // The work area equals the whole monitor, so no task bar shifts the expected bounds.
    M.WorkareaRect = M.BoundsRect;
    M.Primary = true;
    return {M};
  }
  int32_t PixelsPerInch() override { return 96; }
};

// Gives each test a fresh form at known bounds on one fake monitor and drives it by direct calls,
// so no window or real pointer is involved.
class VectorForms : public ::testing::Test {
 protected:
  void SetUp() override {
    // The source has to be set before the refresh so that the monitor list is read from the fake
    // one.
    vcl::Screen().SetMonitorSource(&Monitors_);
    vcl::Screen().RefreshMonitors();
    // The drag threshold is a global shared by all tests of the process, so it is put back in
    // TearDown.
    SavedThreshold_ = TrueTwiceScale;
    TrueTwiceScale = 4;
    // With snapping on, the bounds could differ from the plain pointer arithmetic that the tests
    // expect.
    Form.ScreenSnap = false;
    // The rectangle carries limits, not a place: minimum width and height, then maximum width and
    // height. The minimum counts the inner area without the border.
    Form.SetMinMax(TRect{40, 30, 8192, 8192});
    Form.SetWindowBorder(TRect{4, 4, 4, 4});
    Form.SetBounds(300, 200, 208, 108);
  }
  void TearDown() override {
    TrueTwiceScale = SavedThreshold_;
    vcl::Screen().SetMonitorSource(nullptr);
    vcl::Screen().RefreshMonitors();
  }
  // A press at window point (X, Y), then the pointer moved to screen point P.
  void Press(int32_t X, int32_t Y, vcl::TShiftState Shift = 0) {
    // The hit code is taken in window coordinates, while the drag starts from the same point in
    // screen coordinates. Both use the form's current place, so a press also works after an
    // earlier move.
    Form.StartDrag(&Form, Shift, TPoint{Form.Left() + X, Form.Top() + Y}, Form.HitCode(X, Y));
  }
  // DragTo is handed Y before X.
  void MoveTo(int32_t X, int32_t Y, vcl::TShiftState Shift = 0) { Form.DragTo(&Form, Shift, Y, X); }
  // The screen keeps using this object until TearDown clears the source, which happens before the
  // members are destroyed.
  OneMonitor Monitors_;
  int32_t SavedThreshold_ = 0;
  TVectorForm Form{nullptr};
};

TEST_F(VectorForms, AMoveWaitsForTheDragThreshold) {
  Press(100, 50);
  EXPECT_EQ(Form.DragState(), dcPending);
  // The press was at screen (400, 250), so neither distance reaches the threshold of 4.
  MoveTo(403, 253);  // 3 pixels each way
  EXPECT_EQ(Form.BoundsRect(), (TRect{300, 200, 508, 308}));
  // Four pixels along one axis suffice. The form then moves by the whole distance from the press,
  // so the pixels spent on the threshold are not lost.
  MoveTo(404, 250);
  EXPECT_EQ(Form.DragState(), dcMoving);
  EXPECT_EQ(Form.BoundsRect(), (TRect{304, 200, 512, 308}));
  MoveTo(500, 260);
  EXPECT_EQ(Form.BoundsRect(), (TRect{400, 210, 608, 318}));
  Form.EndDrag();
  EXPECT_EQ(Form.DragState(), dcNone);
  // A touch press moves at once.
  Press(100, 50, vcl::ssTouch);
  EXPECT_EQ(Form.DragState(), dcMoving);
  Form.EndDrag();
}

TEST_F(VectorForms, NoMoveFromClientKeepsTheFormInPlace) {
  Form.SetOptions(Form.Options() | wpNoMoveFromClient);
  Press(100, 50);
  EXPECT_EQ(Form.DragState(), dcNone);
  MoveTo(500, 400);
  EXPECT_EQ(Form.BoundsRect(), (TRect{300, 200, 508, 308}));
  // Its resize zones still work.
  Press(5, 50);
  EXPECT_EQ(Form.DragState(), seLeft);
  // The press was at x = 305, so the left edge moves by 25 to 275 while the right edge stays at
  // 508.
  MoveTo(280, 250);
  EXPECT_EQ(Form.BoundsRect(), (TRect{275, 200, 508, 308}));
  Form.EndDrag();
}

TEST_F(VectorForms, ResizingFollowsTheEdgesAndShiftKeepsASquare) {
  Press(200, 100);  // bottom-right zone, grabbed 8 pixels inside the corner
  // The hit code carried the zone flag, but the drag state is the bare code.
  ASSERT_EQ(Form.DragState(), seBottomRight);
  EXPECT_TRUE(Form.BorderHot());
  // The grab distance is kept: the pointer at (550, 350) puts the corner 8 pixels further, at
  // (558, 358).
  MoveTo(300 + 250, 200 + 150);
  EXPECT_EQ(Form.BoundsRect(), (TRect{300, 200, 558, 358}));
  // The same point with Shift gives other bounds, so the key counts at each move and not just at
  // the press. The height takes over the width of 258: 200 + 258 = 458.
  MoveTo(300 + 250, 200 + 150, vcl::ssShift);
  EXPECT_EQ(Form.BoundsRect(), (TRect{300, 200, 558, 458}));
  Form.EndDrag();
  EXPECT_FALSE(Form.BorderHot());
  // The top-left corner with Shift moves the top edge.
  Press(5, 5);
  ASSERT_EQ(Form.DragState(), seTopLeft);
  // The pointer moves only sideways. The width shrinks to 158, and the height follows it with the
  // bottom edge held: 458 - 158 = 300.
  MoveTo(300 + 5 + 100, 200 + 5, vcl::ssShift);
  EXPECT_EQ(Form.BoundsRect(), (TRect{400, 300, 558, 458}));
  Form.EndDrag();
  // The minimum holds.
  Press(Form.Width() - 5, 50);
  ASSERT_EQ(Form.DragState(), seRight);
  // The pointer at the left edge asks for a width of about 5; the form stops at 40 inner pixels
  // plus the border of 4 on each side.
  MoveTo(Form.Left(), 250);
  EXPECT_EQ(Form.Width(), 48);
  Form.EndDrag();
}

TEST_F(VectorForms, TheCaptionizedCornerExpandsInsteadOfDragging) {
  Form.SetCaptionSize(TPoint{40, 10});
  Form.SetCaptionized(true);
  ASSERT_TRUE(Form.Captionized());
  // The caption height of 10 plus the border of 4 above and below.
  ASSERT_EQ(Form.Height(), 18);
  Form.SetMinMax(TRect{40, 30, 8192, 8192});
  Form.SetCaptionSize(TPoint{40, 10});
  const int32_t Code = Form.HitCode(Form.Width() - 6, Form.Height() - 6);
  ASSERT_NE(Code & BottomRightZone, 0);
  // The point may be empty because no drag comes of this press: the zone flag makes the
  // captionized form return to its full height of 108.
  Form.StartDrag(&Form, 0, TPoint{}, Code);
  EXPECT_EQ(Form.DragState(), dcNone);
  EXPECT_EQ(Form.Height(), 108);
}

TEST_F(VectorForms, GesturesResizeFromTheSidesAndTapsOnlyMaximizeLargeForms) {
  Form.SetBounds(300, 200, 608, 108);
  // The flags are the start and the end of the pan. The point lies 10 pixels inside the form's
  // left edge, within the side zone.
  Form.PanGesture(TPoint{310, 250}, true, false);
  EXPECT_EQ(Form.DragState(), seTopLeft);
  Form.PanGesture(TPoint{290, 250}, false, true);
  EXPECT_EQ(Form.DragState(), dcNone);
  EXPECT_EQ(Form.Left(), 280);
  // The form now starts at 280 and is 628 wide, so this point is in its middle. A pan there moves
  // at once, without the threshold that a mouse press waits for.
  Form.PanGesture(TPoint{600, 250}, true, false);
  EXPECT_EQ(Form.DragState(), dcMoving);
  Form.PanGesture(TPoint{620, 260}, false, true);
  EXPECT_EQ(Form.BoundsRect().Left, 300);
  // Maxima below 8192: a narrow tap does nothing.
  Form.SetMinMax(TRect{40, 30, 1000, 1000});
  Form.TwoFingerTap(50);
  EXPECT_FALSE(Form.Maximized());
  Form.SetMinMax(TRect{40, 30, 8192, 8192});
  Form.TwoFingerTap(50);
  EXPECT_TRUE(Form.Maximized());
}

TEST_F(VectorForms, WithAnimationsOffTheGlowsJumpAndChildrenHearOfIt) {
  int32_t Notices = 0;
  struct TCounter {
    int32_t* N;
    void Count(vcl::TObject*) { ++*N; }
  } Counter{&Notices};
  Form.OnFocusFX = vcl::TNotifyEvent::Bind<&TCounter::Count>(&Counter);
  Form.SetColor(0x00402010);
  // At level 0 a glow takes its target value within the activation message, so the test needs no
  // ticks.
  SetAnimationLevel(0);
  Form.Perform(vcl::wm::Activate, 1, 0);
  EXPECT_EQ(Form.ActiveGlow(), 1.0f);
  EXPECT_EQ(Form.BackgroundColor(), 0x00402010u);
  EXPECT_EQ(Notices, 1);
  Form.Perform(vcl::wm::Activate, 0, 0);
  EXPECT_EQ(Form.ActiveGlow(), 0.0f);
  // The inactive background is the colour with 4 added to each channel.
  EXPECT_EQ(Form.BackgroundColor(), 0x00442414u);
  EXPECT_EQ(Form.GlowColors().First, GlowColorsFor(0x00402010).First);
  EXPECT_EQ(Notices, 2);
  // The level is global, so the value the other tests count on is restored.
  SetAnimationLevel(2);
}

TEST(GlassForms, AFocusedChildFormTakesTheActivationFromItsSiblings) {
  vcl::TForm Host(nullptr);
  Host.SetBounds(0, 0, 600, 400);
  auto* First = new TChildVectorForm(&Host);
  auto* Second = new TChildVectorForm(&Host);
  First->SetParent(&Host);
  Second->SetParent(&Host);
  struct TLog {
    int32_t Activations = 0, Deactivations = 0;
    void Activated(vcl::TObject*) { ++Activations; }
    void Deactivated(vcl::TObject*) { ++Deactivations; }
  } FirstLog, SecondLog;
  First->OnActivate = vcl::TNotifyEvent::Bind<&TLog::Activated>(&FirstLog);
  First->OnDeactivate = vcl::TNotifyEvent::Bind<&TLog::Deactivated>(&FirstLog);
  Second->OnActivate = vcl::TNotifyEvent::Bind<&TLog::Activated>(&SecondLog);
  Second->OnDeactivate = vcl::TNotifyEvent::Bind<&TLog::Deactivated>(&SecondLog);
  // The messages are performed directly on the forms, which takes the place of real focus changes.
  First->Perform(vcl::wm::SetFocus, 0, 0);
  EXPECT_TRUE(First->FormActive());
  EXPECT_EQ(Host.ActiveControl(), First);
  Second->Perform(vcl::wm::SetFocus, 0, 0);
  EXPECT_TRUE(Second->FormActive());
  // The first form got no message of its own about losing the focus; its sibling's activation
  // ended its own.
  EXPECT_FALSE(First->FormActive());
  EXPECT_EQ(Host.ActiveControl(), Second);
  EXPECT_EQ(FirstLog.Activations, 1);
  EXPECT_EQ(FirstLog.Deactivations, 1);  // once, not once per notification
  EXPECT_EQ(SecondLog.Activations, 1);
  EXPECT_EQ(SecondLog.Deactivations, 0);
  // Sized inside its parent: anchored to all sides when maximized, else to the top left.
  Second->Perform(vcl::wm::Size, 0, 0);
  EXPECT_EQ(Second->Anchors(), vcl::akLeft | vcl::akTop);
  Second->SetMaximized(true);
  Second->Perform(vcl::wm::Size, 0, 0);
  EXPECT_EQ(Second->Anchors(), vcl::akLeft | vcl::akTop | vcl::akRight | vcl::akBottom);
}

TEST(GlassForms, TheGlassFrameFollowsPlacementOptionsAndTheSwitch) {
  const uint32_t SavedSwitch = VectorGlassSwitch;
  TVectorForm Vector(nullptr);
  TBaseGlassForm Glass(nullptr);
  struct TCase {
    const char* Name;
    uint32_t Switch;
    int32_t Level;
    bool Force;
    TWPControlOptions Extra;
    bool Vector, Glass;
  };
  // The switch holds bits: 2 allows floating forms, 1 docked ones, 3 both. Forcing overrides the
  // animation level but not the no-glass option.
  const TCase Cases[] = {
      {"floating forms allowed", 2, 2, false, 0, true, true},
      {"only docked forms allowed: glass forms ignore the switch", 1, 2, false, 0, false, true},
      {"animations off", 3, 0, false, 0, false, false},
      {"animations off, forced", 3, 0, true, 0, true, true},
      {"no glass", 3, 2, true, wpNoGlass, false, false},
  };
  for (const TCase& C : Cases) {
    VectorGlassSwitch = C.Switch;
    SetAnimationLevel(C.Level);
    // The options are put back after each case so that one row's extra bits cannot decide the
    // next.
    const TWPControlOptions Keep = Vector.Options();
    Vector.SetOptions(Keep | C.Extra);
    Glass.SetOptions(Glass.Options() | C.Extra);
    EXPECT_EQ(Vector.GlassFrameEnabled(C.Force), C.Vector) << C.Name;
    EXPECT_EQ(Glass.GlassFrameEnabled(C.Force), C.Glass) << C.Name;
    Vector.SetOptions(Keep);
    Glass.SetOptions(Glass.Options() & ~C.Extra);
  }
  SetAnimationLevel(2);
  // Switch and level now permit the frame, so the two checks below depend on placement alone, even
  // when forced.
  VectorGlassSwitch = 3;
  Vector.SetMaximized(true);
  EXPECT_FALSE(Vector.GlassFrameEnabled(true)) << "maximized";
  TVectorForm Host(nullptr);
  Glass.SetParent(&Host);
  EXPECT_FALSE(Glass.GlassFrameEnabled(true)) << "inside a control";
  // Host is declared after Glass and so destroyed first; by then it must not have a child that
  // lives on the stack.
  Glass.SetParent(nullptr);
  VectorGlassSwitch = SavedSwitch;
}

TEST(GlassForms, TheSheetIsPaintedAtItsAlpha) {
  TBaseGlassForm Glass(nullptr);
  Glass.SetBounds(0, 0, 8, 6);
  Glass.SetColor(0x00FF8000);  // blue 255, green 128, red 0
  struct TPainter {
    TBaseGlassForm* Form;
    int32_t Calls = 0;
    void Paint(vcl::TObject*) { ++Calls; }
  } Painter{&Glass};
  Glass.OnPaint = vcl::TNotifyEvent::Bind<&TPainter::Paint>(&Painter);
  TDIB DIB(8, 6, 32, true);
  // 51 / 255 is the factor 0.2.
  Glass.SetAlpha(51);
  Glass.PaintFace(DIB, false);
  EXPECT_EQ(Painter.Calls, 1);
  // The pixel at column 3 of row 2, with 4 bytes in the order blue, green, red, alpha.
  const uint8_t* P = DIB.GetBits() + 2 * DIB.WidthBytes() + 3 * 4;
  // Premultiplied: every byte scaled by the factor 0.2 (the inactive lightening adds 4 first).
  EXPECT_NEAR(P[3], 51, 1);
  // Blue is already 255, so the lightening is cut off and 255 x 0.2 = 51 remains; green is (128 +
  // 4) x 0.2, about 26.
  EXPECT_NEAR(P[0], 51, 1);
  EXPECT_NEAR(P[1], 132 / 5, 1);
  EXPECT_NEAR(P[2], 4 / 5, 1);
  Glass.SetAlpha(255);
  Glass.PaintFace(DIB, false);
  // P still points into the same bitmap, so it reads the second painting.
  EXPECT_EQ(P[3], 255);
}

}  // namespace
