// Touch on Windows: the system never sends WM_TOUCH under Wine, so the inputs are fed as the
// system's records into the same handling, with a real window converting the points. Touch hit
// testing runs through stand-ins of the two system functions Wine lacks.
#include <windows.h>

#include <gtest/gtest.h>

#include "TouchToolsWin32.h"

namespace {

class TWindowTarget final : public ITouchTarget {
 public:
  TWindowTarget() {
    WNDCLASSW Class = {};
    Class.lpfnWndProc = &DefWindowProcW;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = L"TouchToolsTestWindow";
    // The class stays registered after the first target, so a later registration fails. The result
    // is ignored because the window can use the existing class.
    RegisterClassW(&Class);
    Window = CreateWindowExW(0, Class.lpszClassName, L"touch", WS_POPUP | WS_VISIBLE, 120, 80, 200, 150, nullptr,
                             nullptr, Class.hInstance, nullptr);
  }
  ~TWindowTarget() {
    // The engine outlives this target, so it has to drop its pointers to it before the object is
    // gone.
    TouchEngine().TargetGone(this);
    DestroyWindow(Window);
  }
  vcl::TPoint TouchScreenToClient(const vcl::TPoint& Screen) override {
    POINT P{Screen.X, Screen.Y};
    ScreenToClient(Window, &P);
    return {P.x, P.y};
  }
  void DoTouch() override {
    // Contacts of successive deliveries are appended to one flat list, so an index in Seen counts
    // contacts and not deliveries.
    for (int32_t I = 0; I < TouchEngine().ContactCount(); ++I) Seen.push_back(TouchEngine().Contact(I));
  }
  HWND Window = nullptr;
  std::vector<TTouchContact> Seen;
};

class TWindowEnvironment final : public TTouchEnvironment {
 public:
  explicit TWindowEnvironment(TWindowTarget& T) : Target(T) {}
  ITouchTarget* TouchTargetAt(const vcl::TPoint& P) override {
    RECT R;
    GetWindowRect(Target.Window, &R);
    return P.X >= R.left && P.X < R.right && P.Y >= R.top && P.Y < R.bottom ? &Target : nullptr;
  }
  vcl::TPoint PhysicalToLogical(ITouchTarget*, const vcl::TPoint& P) override {
    // The conversion uses the real window, so the test covers the system's mapping of points and
    // not a fixed factor.
    return PhysicalToLogicalTouchPoint(Target.Window, P);
  }
  TWindowTarget& Target;
};

TOUCHINPUT SystemInput(DWORD Id, DWORD Flags, LONG X, LONG Y) {
  TOUCHINPUT In = {};
  // Touch records count in hundredths of a pixel. The added 25 gives x a fraction of 0.25 that
  // must survive the conversion: 30 arrives as 30.25.
  In.x = X * 100 + 25;
  In.y = Y * 100;
  In.dwID = Id;
  In.dwFlags = Flags;
  return In;
}

TEST(TouchToolsWin32, FedInputsReachTheControlInClientCoordinates) {
  // The size of 40 holds for a 32-bit build; with 8-byte handles and pointers the record has 48
  // bytes.
  static_assert(sizeof(TOUCHINPUT) == 40, "the system's touch record");
  TWindowTarget Target;
  TWindowEnvironment Environment(Target);
  TouchEngine().SetEnvironment(&Environment);
  POINT Origin{0, 0};
  // Offsets from the client origin on the screen keep the expected values independent of where the
  // window really is.
  ClientToScreen(Target.Window, &Origin);
  const TOUCHINPUT Inputs[] = {SystemInput(7, tfDown | tfInRange | tfPrimary, Origin.x + 30, Origin.y + 40),
                               SystemInput(7, tfUp | tfPrimary, Origin.x + 31, Origin.y + 40)};
  HandleTouchInputArray(&Target, Inputs, 2);
  ASSERT_EQ(Target.Seen.size(), 2u);
  EXPECT_TRUE(Target.Seen[0].WentDown());
  EXPECT_NEAR(Target.Seen[0].X, 30.25f, 1e-4);
  EXPECT_NEAR(Target.Seen[0].Y, 40.0f, 1e-4);
  EXPECT_TRUE(Target.Seen[1].WentUp());
  EXPECT_NEAR(Target.Seen[1].X, 31.25f, 1e-4);
  EXPECT_EQ(TouchEngine().RecordCount(), 0);
  // Environment is local while the engine is shared, so the engine must let go of it before the
  // test returns.
  TouchEngine().SetEnvironment(nullptr);
}

TEST(TouchToolsWin32, AnUnreadableTouchMessageDeliversNothing) {
  TWindowTarget Target;
  TWindowEnvironment Environment(Target);
  TouchEngine().SetEnvironment(&Environment);
  // The low word announces two inputs, but the LPARAM is no touch handle from the system, so they
  // cannot be read.
  HandleTouchMessage(&Target, MAKEWPARAM(2, 0), static_cast<LPARAM>(0x1234));
  EXPECT_TRUE(Target.Seen.empty());
  EXPECT_EQ(TouchEngine().RecordCount(), 0);
  TouchEngine().SetEnvironment(nullptr);
}

// Stand-ins: the score is the rectangle's left edge div 10, the adjusted point its corner;
// the packed answer is the score in the low word and the point's x above it.
BOOL WINAPI ScoreByLeftEdge(const RECT* Box, const TTouchHitTestingInput*, TTouchProximityEvaluation* Out) {
  // The integer division makes ties possible: left edges 100 and 105 both score 10.
  Out->Score = static_cast<UINT16>(Box->left / 10);
  Out->AdjustedPoint = {Box->left, Box->top};
  return TRUE;
}
LRESULT WINAPI PackScore(const TTouchHitTestingInput*, const TTouchProximityEvaluation* E) {
  // Score 10 at x = 100 packs to 10 | (100 << 16), so a result shows both the score and the
  // candidate that won.
  return static_cast<LRESULT>(E->Score) | (static_cast<LRESULT>(E->AdjustedPoint.x) << 16);
}

TEST(TouchToolsWin32, HitTestingPicksTheNearestCandidate) {
  TTouchHitTestingInput Input = {};
  Input.Point = {5, 6};
  const LPARAM LParam = reinterpret_cast<LPARAM>(&Input);
  struct TCase {
    const char* Name;
    std::vector<vcl::TRect> Candidates;
    bool TieReplaces;
    // With no candidates the expected answer is score 4095 with the input's own x of 5, in the
    // same packing.
    LRESULT Expected;
  } Cases[] = {
      {"lowest score wins", {{300, 0, 310, 10}, {100, 0, 110, 10}, {200, 0, 210, 10}}, false, 10 | (100 << 16)},
      {"a tie keeps the first", {{100, 0, 110, 10}, {105, 5, 115, 15}}, false, 10 | (100 << 16)},
      {"a tie replaces", {{100, 0, 110, 10}, {105, 5, 115, 15}}, true, 10 | (105 << 16)},
      {"nothing evaluated", {}, false, 4095 | (5 << 16)},
  };
  SetTouchHitTestingFunctions(&ScoreByLeftEdge, &PackScore);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    LRESULT Result = 0;
    ASSERT_TRUE(EvaluateTouchHitTesting(LParam, C.Candidates, C.TieReplaces, Result));
    EXPECT_EQ(Result, C.Expected);
  }
  // The system's own functions: where they are missing (Wine) nothing is answered.
  SetTouchHitTestingFunctions(nullptr, nullptr);
  LRESULT Result = 0;
  // The call must answer true exactly where the system functions exist. Result is not checked,
  // since real scores are the system's affair.
  EXPECT_EQ(EvaluateTouchHitTesting(LParam, {{0, 0, 10, 10}}, false, Result), TouchHitTestingAvailable());
}

}  // namespace
