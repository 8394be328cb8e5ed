// The push button without windows, on a fake paint host: press, drag and release decisions with
// their clicks, the accelerator, the reset command, the popup decisions and where the menu opens,
// the effect level steps and blinks, the border style mapping, the glyph cells and placement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DIBmp.h"
#include "MyTransBtn.h"
#include "QuickDispMetrics.h"

using vcl::TPoint;
using vcl::TRect;

namespace {

class TFakeHostPanel : public TQuickCustomControl {
 public:
  TFakeHostPanel() : TQuickCustomControl(nullptr) {
    SetBounds(0, 0, 200, 120);
    SetPaintHost(this, true);
  }
};

// Without a timer nothing ticks behind the tests' backs: effect levels are stepped by hand through
// StepFXLevel, or jump to their end because the button is not shown.
FcAnimTimer* FC_API AcquireNoTimer() { return nullptr; }
struct TNoAnimTimer : ::testing::Environment {
  void SetUp() override { SetAnimTimerSource(&AcquireNoTimer); }
  void TearDown() override { SetAnimTimerSource(nullptr); }
};
// The initializer runs before main, so the environment is registered before the first test starts.
// The framework takes ownership of it and deletes it.
const auto* const NoAnimTimer = ::testing::AddGlobalTestEnvironment(new TNoAnimTimer);

using TLog = std::vector<std::string>;

// Records clicks (with the Down state they saw) and releases.
struct TEvents {
  // Reads the state at the moment of the click, which shows the order inside the button: a plain
  // button logs "click down" because it comes up only after its handler has run.
  void Click(vcl::TObject*) { Log.push_back(Btn->Down() ? "click down" : "click up"); }
  void Release(vcl::TObject*) { Log.push_back("release"); }
  void Attach(TCustomQuickBtn& B) {
    Btn = &B;
    // The handlers keep this object's address, so it must not be moved after Attach, and copying
    // it elsewhere leaves the button logging to the first one.
    B.OnClick = vcl::TNotifyEvent::Bind<&TEvents::Click>(this);
    B.OnRelease = vcl::TNotifyEvent::Bind<&TEvents::Release>(this);
  }
  TCustomQuickBtn* Btn = nullptr;
  TLog Log;
};

// Supplies "On" and "Off" for the button's value.
struct TTextSource {
  void Get(vcl::TObject*, int32_t V, std::string& T) { T = V ? "On" : "Off"; }
};

// Watches the button while its menu opens; may move the popup point down by DY.
struct TPopupWatch {
  void Before(vcl::TObject*, TPoint& P) {
    Ran = true;
    DownWhileOpen = Btn->Down();
    // The point is passed by reference, and the menu opens at whatever the handler leaves in it.
    P.Y += DY;
    // Copied while the handler runs, since corners flattened for the popup are restored before
    // ShowPopup returns.
    for (int i = 0; i < 4; ++i) Corners[i] = Btn->Corner(i);
  }
  void Attach(TCustomQuickBtn& B) {
    Btn = &B;
    B.BeforePopup = TBeforePopup::Bind<&TPopupWatch::Before>(this);
  }
  TCustomQuickBtn* Btn = nullptr;
  int32_t DY = 0;
  bool Ran = false, DownWhileOpen = false;
  uint8_t Corners[4] = {};
};

// A menu that records where it was asked to open (screen point).
class TRecordingMenu : public vcl::TPopupMenu {
 public:
  TRecordingMenu() : vcl::TPopupMenu(nullptr) {}
  // Returns at once instead of waiting for a choice, so the button's clean-up after the menu has
  // run by the time the caller checks it.
  void Popup(int32_t X, int32_t Y) override { Opened.push_back(TPoint{X, Y}); }
  std::vector<TPoint> Opened;
};

// A 60 x 24 classic button at (20, 10) of the panel.
TQuickBtn* MakeButton(TFakeHostPanel& Panel, TTransBtnOptions Options, bool StayDown) {
  auto* B = new TQuickBtn(nullptr);
  B->SetStyle(FS_Ruz3D);
  B->SetOptions(Options);
  B->SetStayDown(StayDown);
  B->SetBounds(20, 10, 60, 24);
  B->SetParent(&Panel);
  return B;
}

// Steps: 'p' press inside, 'o' move outside, 'i' move inside, 'r' release where the pointer is.
void Play(TCustomQuickBtn& B, const std::string& Steps, TEvents& Events, TLog* AfterPress = nullptr) {
  // The button is 60 wide, so X = 10 is inside and X = 200 is outside. A release uses the X left
  // by the last step, which makes "por" a release outside and "poir" one inside.
  int32_t X = 10, Y = 10;
  for (char S : Steps) {
    switch (S) {
      case 'p':
        X = 10;
        B.MouseDown(vcl::mbLeft, vcl::ssLeft, X, Y);
        // The log as it stands between press and release tells a direct click, already recorded
        // here, from one that waits for the release.
        if (AfterPress) *AfterPress = Events.Log;
        break;
      case 'o': X = 200; B.MouseMove(vcl::ssLeft, X, Y); break;
      case 'i': X = 10; B.MouseMove(vcl::ssLeft, X, Y); break;
      case 'r': B.MouseUp(vcl::mbLeft, 0, X, Y); break;
    }
  }
}

TEST(QuickBtn, PressDragAndReleaseDecideClicksAndState) {
  const struct {
    const char* Name;
    TTransBtnOptions Options;
    bool StayDown, StartDown;
    std::string Steps;
    TLog OnPress, Events;
    bool EndDown;
  } Cases[] = {
      {"plain click on release, comes up", 0, false, false, "pr", {}, {"click down"}, false},
      {"dragged out and released: nothing", 0, false, false, "por", {}, {}, false},
      {"dragged out and back: clicks", 0, false, false, "poir", {}, {"click down"}, false},
      {"stay-down toggles on", 0, true, false, "pr", {}, {"click down"}, true},
      {"stay-down toggles off", 0, true, true, "pr", {}, {"click up"}, false},
      {"stay-down dragged out keeps its state", 0, true, true, "por", {}, {}, true},
      {"direct click on press", tbDirectClick, false, false, "pr", {"click down"}, {"click down"}, false},
      {"direct click stays down", tbDirectClick, true, false, "pr", {"click down"}, {"click down"}, true},
      {"no-release refuses a press on a down button", tbNoRelease, true, true, "pr", {}, {}, true},
      {"no-release toggles an up button", tbNoRelease, true, false, "pr", {}, {"click down"}, true},
      {"no lost focus: drag out still clicks", tbNoLostFocus, false, false, "por", {}, {"click down"}, false},
  };
  for (const auto& C : Cases) {
    TFakeHostPanel Panel;
    TQuickBtn* B = MakeButton(Panel, C.Options, C.StayDown);
    // The starting state is set before the events are attached, so it cannot add a click to the
    // log.
    B->SetDown(C.StartDown);
    TEvents Events;
    Events.Attach(*B);
    TLog OnPress;
    Play(*B, C.Steps, Events, &OnPress);
    EXPECT_EQ(OnPress, C.OnPress) << C.Name;
    // No case expects "release": letting the mouse button go fires OnClick at most. A toggle has
    // changed state before its click, so turning one off logs "click up".
    EXPECT_EQ(Events.Log, C.Events) << C.Name;
    EXPECT_EQ(B->Down(), C.EndDown) << C.Name;
    EXPECT_EQ(B->Value(), C.EndDown ? 1 : 0) << C.Name;
    // Completed, abandoned and refused presses alike must end in the same click state, ready for
    // the next press.
    EXPECT_EQ(B->ClickState(), 2) << C.Name;
  }
}

TEST(QuickBtn, ATouchTapClicksOnceAndLeavesNoHover) {
  for (bool Direct : {false, true}) {
    TFakeHostPanel Panel;
    TQuickBtn* B = MakeButton(Panel, Direct ? tbDirectClick : 0, false);
    B->SetFXType(FX_Blend);
    B->FXWhen = TFXWhen::FX_OnOver;
    // The effect follows the pointer being over the button, which a finger never leaves behind; a
    // blink takes its place.
    TEvents Events;
    Events.Attach(*B);
    const vcl::TShiftState Touch = vcl::ssLeft | vcl::ssTouch;
    B->MouseDown(vcl::mbLeft, Touch, 10, 10);
    B->MouseUp(vcl::mbLeft, Touch, 10, 10);
    // One entry in both modes: with a direct click the press has already clicked, and the release
    // must not click again.
    EXPECT_EQ(Events.Log, TLog({"click down"})) << Direct;
    EXPECT_FALSE(B->Hover()) << Direct;
    EXPECT_FALSE(B->Down()) << Direct;
    EXPECT_FALSE(B->BlinkPending()) << Direct << ": the blink that stands in for the hover has run";
  }
}

TEST(QuickBtn, ASecondQuickClickIsAnotherPress) {
  TFakeHostPanel Panel;
  TQuickBtn* B = MakeButton(Panel, 0, true);
  TEvents Events;
  Events.Attach(*B);
  // Panel coordinates: the button starts at (20, 10), so this is its own point (10, 10). The
  // messages go to the panel, which has to pass them on to the button.
  const intptr_t At = vcl::PointToLParam(30, 20);
  Panel.Perform(vcl::wm::LButtonDown, 1, At);
  Panel.Perform(vcl::wm::LButtonUp, 0, At);
  // Windows reports the second press of a quick pair as a double click in place of a button-down
  // message. Were it not taken as a press, this toggle would miss its second click and stay down.
  Panel.Perform(vcl::wm::LButtonDblClk, 1, At);
  Panel.Perform(vcl::wm::LButtonUp, 0, At);
  EXPECT_EQ(Events.Log, TLog({"click down", "click up"}));
  EXPECT_FALSE(B->Down());
}

TEST(QuickBtn, AcceleratorTogglesOrClicks) {
  const struct {
    const char* Name;
    uint8_t Accel;
    std::string Caption;
    uint32_t Char;
    // Laid out as the lParam of a Windows key message, where bit 30 means the key was already
    // down; that is how the auto-repeat case is recognised.
    intptr_t KeyData;
    bool StayDown, Enabled;
    TLog Events;
    // 1 tells the sender that the key was used, 0 leaves it free for another control. A disabled
    // button must therefore return 0 as well as stay silent.
    intptr_t Result;
  } Cases[] = {
      {"own key toggles", 'x', "", 'x', 0, true, true, {"click down"}, 1},
      {"caption's letter", 'x', "&Go", 'g', 0, true, true, {"click down"}, 1},
      {"plain button clicks", 'x', "", 'x', 0, false, true, {"click up"}, 1},
      {"none set", NoAccelKey, "&Go", 'g', 0, true, true, {}, 0},
      {"auto-repeat ignored", 'x', "", 'x', 1 << 30, true, true, {}, 0},
      {"other key", 'x', "&Go", 'q', 0, true, true, {}, 0},
      {"disabled", 'x', "", 'x', 0, true, false, {}, 0},
  };
  for (const auto& C : Cases) {
    TFakeHostPanel Panel;
    TQuickBtn* B = MakeButton(Panel, 0, C.StayDown);
    B->AccelKey = C.Accel;
    B->SetCaption(C.Caption);
    B->SetEnabled(C.Enabled);
    TEvents Events;
    Events.Attach(*B);
    // Sent straight to the button. With an own key set, the caption's letter works beside it;
    // NoAccelKey switches off both. The plain button clicks without going down, so its handler
    // sees "click up".
    vcl::TMessage M{vcl::CM_DIALOGCHAR, C.Char, C.KeyData, 0};
    B->Dispatch(M);
    EXPECT_EQ(Events.Log, C.Events) << C.Name;
    EXPECT_EQ(M.Result, C.Result) << C.Name;
  }
}

TEST(QuickBtn, ResetReleasesADownButtonAndTextFollowsTheValue) {
  for (bool StartDown : {true, false}) {
    TFakeHostPanel Panel;
    TQuickBtn* B = MakeButton(Panel, 0, true);
    TTextSource Text;
    B->OnGetText = TOnVectorDigiGetText::Bind<&TTextSource::Get>(&Text);
    B->SetDown(StartDown);
    TEvents Events;
    Events.Attach(*B);
    B->ResetToDefault();
    // OnRelease fires even when the button was already up, while OnClick fires only when the reset
    // changes the state.
    EXPECT_EQ(Events.Log, StartDown ? TLog({"click up", "release"}) : TLog({"release"})) << StartDown;
    EXPECT_FALSE(B->Down());
    EXPECT_EQ(B->Value(), 0);
    // Checked only when the reset changed the value; a button that was up from the start has had
    // no change to fetch a text for.
    if (StartDown) EXPECT_EQ(B->Caption(), "Off");
    B->SetValueEx(1, false);
    EXPECT_TRUE(B->Down());
    EXPECT_EQ(B->Caption(), "On");
  }
}

TEST(QuickBtn, PopupButtonOpensTheMenuAtTheChosenEdge) {
  struct TCase {
    const char* Name;
    TPopupAlign Align;
    vcl::TMouseButton Button;
    TTransBtnOptions Options;
    // For the button at (20, 10) sized 60 x 24, the right edge gives (80, 10). With a border the
    // point moves 2 pixels inwards from the chosen edge and 1 along it, giving (78, 11) there and
    // (21, 12) at the top.
    std::vector<TPoint> Opened;  // screen points; the panel's origin is (0, 0)
  };
  const TCase Cases[] = {
      {"right edge, no border", Popup_Right, vcl::mbRight, 0, {{20 + 60, 10}}},
      {"right edge inside a double border", Popup_Right, vcl::mbRight, tbBorder, {{20 + 58, 10 + 1}}},
      {"bottom edge", Popup_Bottom, vcl::mbRight, 0, {{20, 10 + 24}}},
      {"top edge", Popup_Top, vcl::mbRight, tbBorder, {{20 + 1, 10 + 2}}},
      {"normal: left to the context menu", Popup_Normal, vcl::mbRight, 0, {}},
      {"left button presses, no menu", Popup_Right, vcl::mbLeft, 0, {}},
  };
  for (const auto& C : Cases) {
    TFakeHostPanel Panel;
    TQuickBtn* B = MakeButton(Panel, C.Options, true);
    TRecordingMenu Menu;
    B->SetPopupMenu(&Menu);
    B->PopupAlign = C.Align;
    TPopupWatch Watch;
    Watch.Attach(*B);
    B->MouseDown(C.Button, 0, 5, 5);
    B->MouseUp(C.Button, 0, 5, 5);
    EXPECT_EQ(Menu.Opened.size(), C.Opened.size()) << C.Name;
    // The size check above does not stop the test, so the loop is bounded by the shorter list and
    // cannot read past either end.
    for (size_t i = 0; i < std::min(Menu.Opened.size(), C.Opened.size()); ++i) {
      EXPECT_EQ(Menu.Opened[i].X, C.Opened[i].X) << C.Name;
      EXPECT_EQ(Menu.Opened[i].Y, C.Opened[i].Y) << C.Name;
    }
    if (!C.Opened.empty()) {
      EXPECT_TRUE(Watch.DownWhileOpen) << C.Name;
      EXPECT_FALSE(B->Down()) << C.Name << ": the state before the menu comes back";
    }
    // An aligned popup hides its menu from GetPopupMenu, so the usual context-menu handling finds
    // none to open a second time.
    EXPECT_EQ(B->GetPopupMenu(), C.Align == Popup_Normal ? &Menu : nullptr) << C.Name;
    if (C.Button == vcl::mbLeft) EXPECT_TRUE(B->Down()) << C.Name;
    // Menu is destroyed before Panel, being declared after it; this leaves the button no pointer
    // to a dead menu.
    B->SetPopupMenu(nullptr);
  }
}

TEST(QuickBtn, BeforePopupMovesThePointAndFlatCornersComeBack) {
  TFakeHostPanel Panel;
  TQuickBtn* B = MakeButton(Panel, tbFlatCornersOnPopup, true);
  B->SetAllCorners(BC_Rounded_Medium);
  // Differs from the other corners to show that flattening for a right-hand popup squares the
  // rounded top right corner but leaves a bulge alone.
  B->SetCorner(CornerBottomRight, BC_Bulge_H);
  TRecordingMenu Menu;
  TPopupWatch Watch;
  Watch.DY = 7;
  Watch.Attach(*B);
  B->ShowPopup(&Menu, Popup_Right, 0);
  ASSERT_EQ(Menu.Opened.size(), 1u);
  EXPECT_EQ(Menu.Opened[0].Y, 10 + 7);
  EXPECT_EQ(Watch.Corners[CornerTopLeft], BC_Rounded_Medium);
  EXPECT_EQ(Watch.Corners[CornerTopRight], BC_Square);
  EXPECT_EQ(Watch.Corners[CornerBottomRight], BC_Bulge_H);
  EXPECT_EQ(B->Corner(CornerTopRight), BC_Rounded_Medium);
  // Without a menu the handler still runs and nothing opens.
  Watch.Ran = false;
  B->ShowPopup(nullptr, Popup_Bottom, 0);
  EXPECT_TRUE(Watch.Ran);
  EXPECT_EQ(Menu.Opened.size(), 1u);
}

TEST(QuickBtnEffect, LevelStepsAndBlinks) {
  // Attack 85 reaches the top in ceil(12288 / 85) = 145 ticks.
  int32_t Level = 0;
  bool Target = true, Pending = false;
  int Ticks = 0;
  while (StepFXLevel(Level, Target, Pending, 1, 85, 64, false)) ++Ticks;
  // The call that reaches the top returns false and is not counted, hence the + 1. After 144 ticks
  // the level is 144 * 85 = 12240, still short; the next would make 12325 and is cut to FXFull.
  EXPECT_EQ(Ticks + 1, 145);
  EXPECT_EQ(Level, FXFull);

  const struct {
    const char* Name;
    int32_t Level;
    bool Target, Pending, Blink;
    int32_t Ticks;
    int32_t WantLevel;
    // The return value says whether more ticks are needed. A blink turns the target round at an
    // end, so the level has arrived and yet the effect goes on: from 50, one release of 64 stops
    // at 0 and the target becomes true.
    bool WantTarget, WantPending, GoesOn;
  } Cases[] = {
      {"falls by release per tick", 1000, false, false, false, 3, 1000 - 3 * 64, false, false, true},
      {"falls to zero and stops", 50, false, false, false, 1, 0, false, false, false},
      {"bottom with blink condition rises again", 50, false, false, true, 1, 0, true, false, true},
      {"top with pending blink falls once", 12280, true, true, false, 1, FXFull, false, false, true},
      {"top without blink stays", 12280, true, false, false, 2, FXFull, true, false, false},
      {"missed ticks count", 0, true, false, false, 10, 850, true, false, true},
  };
  for (const auto& C : Cases) {
    // The first three arguments are updated in place, so each constant case is copied before the
    // step.
    int32_t L = C.Level;
    bool T = C.Target, P = C.Pending;
    const bool On = StepFXLevel(L, T, P, C.Ticks, 85, 64, C.Blink);
    EXPECT_EQ(L, C.WantLevel) << C.Name;
    EXPECT_EQ(T, C.WantTarget) << C.Name;
    EXPECT_EQ(P, C.WantPending) << C.Name;
    EXPECT_EQ(On, C.GoesOn) << C.Name;
  }
}

TEST(QuickBtnEffect, NotShownOrAnimationsOffJumpToTheEnd) {
  TFakeHostPanel Panel;  // no window: the button is not shown
  TQuickBtn* B = MakeButton(Panel, 0, true);
  B->SetFXType(FX_Blend);
  B->SetDown(true);
  EXPECT_EQ(B->FXLevel(), FXFull);
  B->SetDown(false);
  EXPECT_EQ(B->FXLevel(), 0);
  // A pending blink ends in the opposite state at once.
  B->AnimateFX(false, true);
  // The target was off with a blink pending, so the level finishes at the top. The blink is used
  // up in the same call, or it would wait for a tick that does not come.
  EXPECT_EQ(B->FXLevel(), FXFull);
  EXPECT_FALSE(B->BlinkPending());
  // An instant change leaves no effect running.
  B->SetDownInstant(false);
  EXPECT_EQ(B->FXLevel(), 0);
  // The jump must not be bought by switching the effect off for good: the type is still there for
  // the next change.
  EXPECT_EQ(B->FXType(), FX_Blend);
}

TEST(QuickBtn, BorderStyleMapsOntoTheSet) {
  TFakeHostPanel Panel;
  TQuickBtn* B = MakeButton(Panel, 0, true);
  for (int S = bsNone; S < QuickBorderStyleCount; ++S) {
    // This value stands for sets that no named style describes, so it has no set of its own and
    // cannot make the round trip.
    if (S == bsUnknown) continue;
    B->SetBorderStyle(static_cast<TQuickBorderStyle>(S));
    EXPECT_EQ(B->BorderStyle(), S);
  }
  B->SetBorderStyleEx(BorderExBit(bsxSingle) | BorderExBit(bsxColor));
  B->SetBorderStyle(bsUnknown);
  // Assigning bsUnknown leaves the set as it was, so writing back a style read from an unnamed
  // combination does not erase it.
  EXPECT_EQ(B->BorderStyleEx(), BorderExBit(bsxSingle) | BorderExBit(bsxColor));
  EXPECT_EQ(B->BorderStyle(), bsColorSingle);
  B->SetBorderStyleEx(BorderExBit(bsxDouble) | BorderExBit(bsxRoom));
  EXPECT_EQ(B->BorderStyle(), bsUnknown);
  EXPECT_EQ(BorderWidthOfEx(BorderExBit(bsxSingle) | BorderExBit(bsxDouble)), 1);
  EXPECT_EQ(BorderWidthOfEx(BorderExBit(bsxDoubleOutline)), 2);
  EXPECT_EQ(BorderWidthOfEx(BorderExBit(bsxOldRaised)), 0);
}

TEST(QuickBtn, GlyphCellsFollowTheOptions) {
  const struct {
    TTransBtnOptions Options;
    // Cell 0 is the normal picture; the cells present follow in the order down, disabled, over. A
    // missing down cell borrows the over cell, as in the last two cases, while a missing disabled
    // or over cell falls back to 0.
    int32_t Down, Disabled, Over;
  } Cases[] = {
      {0, 0, 0, 0},
      {tbHasDownGlyph, 1, 0, 0},
      {tbHasDownGlyph | tbHasDisabledGlyph | tbHasOnOverGlyph, 1, 2, 3},
      {tbHasOnOverGlyph, 1, 0, 1},
      {tbHasDisabledGlyph | tbHasOnOverGlyph, 2, 1, 2},
  };
  for (const auto& C : Cases) {
    TFakeHostPanel Panel;
    TQuickBtn* B = MakeButton(Panel, C.Options, true);
    B->RefreshGlyph();
    EXPECT_EQ(B->DownCell(), C.Down) << C.Options;
    EXPECT_EQ(B->DisabledCell(), C.Disabled) << C.Options;
    EXPECT_EQ(B->OverCell(), C.Over) << C.Options;
  }
}

TEST(QuickBtn, GlyphSitsOppositeTheText) {
  const TRect R{0, 0, 100, 40};
  const struct {
    TTextAlign Align;
    TRect Want;
  } Cases[] = {
      {ttaCenter, {42, 12, 58, 28}},     {ttaBitmapLeft, {82, 12, 98, 28}},
      {ttaBitmapRight, {2, 12, 18, 28}}, {ttaTop, {42, 22, 58, 38}},
      {ttaBottom, {42, 2, 58, 18}},      {ttaBottomLeft, {42, 2, 58, 18}},
  };
  for (const auto& C : Cases) {
    // The alignment names the text's side, with a spacing of 2 and a 16 x 16 glyph. ttaBitmapLeft
    // puts the glyph's left edge at 100 - 2 - 16 = 82, ttaTop puts its top at 40 - 2 - 16 = 22,
    // and a centred axis gives (100 - 16) / 2 = 42 or (40 - 16) / 2 = 12.
    const TRect G = GlyphRectIn(R, C.Align, 2, 16, 16);
    EXPECT_EQ(G.Left, C.Want.Left) << int(C.Align);
    EXPECT_EQ(G.Top, C.Want.Top) << int(C.Align);
    EXPECT_EQ(G.Right, C.Want.Right) << int(C.Align);
    EXPECT_EQ(G.Bottom, C.Want.Bottom) << int(C.Align);
  }
}

TEST(QuickBtn, AutoSizeAndAutoTrimFitTheGlyph) {
  TFakeHostPanel Panel;
  TDIBmp Strip(32, 20, 24, true);
  // Two cells side by side make each 32 / 2 = 16 wide and 20 high, the size both buttons must
  // take.
  Strip.SetQVCount(2);
  auto* Sized = new TQuickBtn(nullptr);
  Sized->SetParent(&Panel);
  Sized->SetGlyph(&Strip);
  EXPECT_EQ(Sized->Width(), 16);
  EXPECT_EQ(Sized->Height(), 20);

  // A caption-less transparent button shrinks to its glyph, which stays on the same pixels.
  auto* Trim = new TQuickBtn(nullptr);
  Trim->SetParent(&Panel);
  Trim->SetBounds(10, 10, 40, 40);
  // Set before the glyph, because assigning the glyph is what trims the button and the options
  // decide whether it does.
  Trim->SetOptions(tbTransparent | tbHasDownGlyph);
  Trim->SetGlyph(&Strip);
  // The glyph was centred in 40 x 40, so the edges move in by (40 - 16) / 2 = 12 and (40 - 20) / 2
  // = 10.
  EXPECT_EQ(Trim->Left(), 10 + 12);
  EXPECT_EQ(Trim->Top(), 10 + 10);
  EXPECT_EQ(Trim->Width(), 16);
  EXPECT_EQ(Trim->Height(), 20);
  EXPECT_EQ(Trim->Style(), FS_Bitmap);
  EXPECT_FALSE(Trim->Options() & tbTransparent);
}

TEST(QuickBtn, ScalingScalesTheSpacing) {
  TFakeHostPanel Panel;
  TQuickBtn* B = MakeButton(Panel, 0, true);
  B->SetSpacing(3);
  B->ChangeScale(5, 2);
  // Halves are cut towards zero: 3 * 5 / 2 = 7.5 becomes 7, and below -3 * 1 / 2 = -1.5 becomes
  // -1, not -2.
  EXPECT_EQ(B->Spacing(), 7);
  EXPECT_EQ(B->Width(), 150);
  B->SetSpacing(-3);
  B->ChangeScale(1, 2);
  EXPECT_EQ(B->Spacing(), -1);
}

TEST(QuickBtn, SourceButtonCycleEndsTheWalkAndAFreedSourceIsForgotten) {
  TFakeHostPanel Panel;
  TQuickBtn* A = MakeButton(Panel, 0, true);
  TQuickBtn* B = MakeButton(Panel, 0, true);
  A->SetSourceButton(B);
  B->SetSourceButton(A);
  A->Loaded();  // must return
  // Breaks the cycle, so the walk from A now ends at B and A shares B's glyph, the same object and
  // not a copy.
  B->SetSourceButton(nullptr);
  A->Loaded();
  EXPECT_EQ(A->Glyph(), B->Glyph());
  // Freeing the source leaves the button with a glyph of its own.
  TDIBmp* Lent = B->Glyph();
  delete B;
  EXPECT_EQ(A->SourceButton(), nullptr);
  // Only the address is compared; the glyph behind Lent may have gone with B and must not be read.
  EXPECT_NE(A->Glyph(), Lent);
}

}  // namespace
