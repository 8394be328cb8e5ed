// Touch, the repeat timer, the cursor rule and pixel scrolling of the control base in real windows
// under Wine. Wine never generates WM_TOUCH: the tests send it to the window with inputs of their
// own, read through the touch unit's reader seam, so the whole road (window procedure, engine,
// control at the point, DoTouch) runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "DIBmp.h"
#include "QuickControls.h"
#include "QuickTimers.h"
#include "TouchToolsWin32.h"

using vcl::TRect;

namespace {

std::vector<TOUCHINPUT> PendingInputs;
int Closed = 0;

BOOL WINAPI ReadPending(HTOUCHINPUT, UINT Count, TOUCHINPUT* Inputs, int) {
  if (Count != PendingInputs.size()) return FALSE;
  std::memcpy(Inputs, PendingInputs.data(), Count * sizeof(TOUCHINPUT));
  return TRUE;
}
BOOL WINAPI ClosePending(HTOUCHINPUT) {
  ++Closed;
  return TRUE;
}

class TTouchKnob : public TQuickGraphicControl {
 public:
  TTouchKnob(vcl::TWinControl* Parent, TRect Bounds) : TQuickGraphicControl(nullptr) {
    ControlStyle |= vcl::csTouch;
    SetBoundsRect(Bounds);
    SetParent(Parent);
  }
  int32_t Touches = 0, Ticks = 0;
  std::vector<TTouchContact> Seen;
  void DoTouch() override {
    ++Touches;
    Seen.clear();
    for (int32_t I = 0; I < TouchEngine().ContactCount(); ++I) Seen.push_back(TouchEngine().Contact(I));
  }
  void Tick(vcl::TObject*) { ++Ticks; }

 protected:
  void Paint() override {
    if (TDIB* DIB = QuickCanvas().DIB) DIB->FillRect(TRect{0, 0, Width(), Height()}, 0xFFC02020, 256);
  }
};

class TBandPanel : public TQuickCustomControl {
 public:
  TBandPanel() : TQuickCustomControl(nullptr) {}
  int32_t Phase = 0;  // shifts the bands: a repaint shows different colours than scrolled pixels

 protected:
  void Paint() override {
    TDIB* DIB = QuickCanvas().DIB;
    if (!DIB) return;
    for (int32_t Y = 0; Y < Height(); Y += 10) {
      const uint32_t Level = static_cast<uint32_t>(((Y / 10 + Phase) * 37) & 0xFF);
      DIB->FillRect(TRect{0, Y, Width(), Y + 10}, 0xFF000000u | (Level << 16) | ((255 - Level) << 8), 256);
    }
  }
};

void Pump(int Rounds = 10) {
  for (int Round = 0; Round < Rounds; ++Round) {
    MSG Msg;
    while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&Msg);
      DispatchMessageW(&Msg);
    }
    Sleep(10);
  }
}

class QuickTouchTest : public ::testing::Test {
 protected:
  HWND Host = nullptr;
  std::unique_ptr<TBandPanel> Panel;
  TTouchKnob* A = nullptr;
  TTouchKnob* B = nullptr;

  void SetUp() override {
    Host = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 60, 60, 200, 120, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(Host, nullptr);
    Panel = std::make_unique<TBandPanel>();
    Panel->SetBounds(0, 0, 200, 120);
    SetPaintHost(Panel.get(), true);
    A = new TTouchKnob(Panel.get(), {20, 20, 80, 80});
    B = new TTouchKnob(Panel.get(), {120, 20, 180, 80});
    Panel->SetParentWindow(Host);
    Panel->SetVisible(true);
    Pump();
    SetTouchInputFunctions(&ReadPending, &ClosePending);
  }
  void TearDown() override {
    SetTouchInputFunctions(nullptr, nullptr);
    SetTouchHitTestingFunctions(nullptr, nullptr);
    Panel.reset();
    DestroyWindow(Host);
    EXPECT_EQ(TouchEngine().RecordCount(), 0);
  }
  HWND Window() const { return static_cast<HWND>(Panel->WindowHandle()); }

  // An input at a client point of the panel, in hundredths of a screen pixel.
  TOUCHINPUT Input(DWORD Id, DWORD Flags, int32_t X, int32_t Y) const {
    POINT P{X, Y};
    ClientToScreen(Window(), &P);
    TOUCHINPUT In{};
    In.x = P.x * 100 + 25;
    In.y = P.y * 100;
    In.dwID = Id;
    In.dwFlags = Flags;
    return In;
  }
  void Send(std::vector<TOUCHINPUT> Inputs) {
    PendingInputs = std::move(Inputs);
    SendMessageW(Window(), WM_TOUCH, PendingInputs.size(), reinterpret_cast<LPARAM>(this));
  }
};

TEST_F(QuickTouchTest, TouchMessageReachesTheControlsUnderTheContacts) {
  const int ClosedBefore = Closed;
  Send({Input(1, TOUCHEVENTF_DOWN, 50, 40), Input(2, TOUCHEVENTF_DOWN, 130, 60)});
  EXPECT_EQ(Closed, ClosedBefore + 1);  // the handle is closed
  ASSERT_EQ(A->Touches, 1);
  ASSERT_EQ(B->Touches, 1);
  ASSERT_EQ(A->Seen.size(), 1u);
  ASSERT_EQ(B->Seen.size(), 1u);
  EXPECT_EQ(A->Seen[0].Id, 1u);
  EXPECT_TRUE(A->Seen[0].WentDown());
  EXPECT_FLOAT_EQ(A->Seen[0].X, 30.25f);  // client coordinates of A, with the fraction
  EXPECT_FLOAT_EQ(A->Seen[0].Y, 20.0f);
  EXPECT_EQ(B->Seen[0].Id, 2u);
  EXPECT_FLOAT_EQ(B->Seen[0].X, 10.25f);
  // Moving one contact serves only its control; lifting both ends the records.
  Send({Input(1, TOUCHEVENTF_MOVE, 55, 40), Input(2, TOUCHEVENTF_MOVE, 130, 60)});
  EXPECT_EQ(A->Touches, 2);
  EXPECT_EQ(B->Touches, 1);  // unchanged: no delivery
  Send({Input(1, TOUCHEVENTF_UP, 55, 40), Input(2, TOUCHEVENTF_UP, 130, 60)});
  EXPECT_TRUE(A->Seen[0].WentUp());
  EXPECT_TRUE(B->Seen[0].WentUp());
  EXPECT_EQ(TouchEngine().RecordCount(), 0);
  // A contact on the panel itself (no csTouch) reaches nobody.
  Send({Input(3, TOUCHEVENTF_DOWN, 100, 100), Input(3, TOUCHEVENTF_UP, 100, 100)});
  EXPECT_EQ(A->Touches + B->Touches, 5);
}

TEST_F(QuickTouchTest, HiddenOrFreedControlLosesItsRecords) {
  Send({Input(1, TOUCHEVENTF_DOWN, 50, 40), Input(2, TOUCHEVENTF_DOWN, 130, 60)});
  ASSERT_EQ(TouchEngine().RecordCount(), 2);
  A->SetVisible(false);
  ASSERT_EQ(TouchEngine().RecordCount(), 1);
  EXPECT_EQ(TouchEngine().Record(0).Control, static_cast<ITouchTarget*>(B));
  delete B;
  B = nullptr;
  EXPECT_EQ(TouchEngine().RecordCount(), 0);
  // The contacts' later inputs find no record and no control: nothing reaches freed memory.
  Send({Input(1, TOUCHEVENTF_UP, 50, 40), Input(2, TOUCHEVENTF_UP, 130, 60)});
  EXPECT_EQ(A->Touches, 1);
  EXPECT_EQ(TouchEngine().RecordCount(), 0);
}

TEST_F(QuickTouchTest, FreeingTheWindowControlForgetsIt) {
  Send({Input(1, TOUCHEVENTF_DOWN, 50, 40)});
  EXPECT_EQ(TouchEngine().WindowControl(), static_cast<ITouchTarget*>(Panel.get()));
  Panel.reset();  // frees the knobs too
  EXPECT_EQ(TouchEngine().WindowControl(), nullptr);
  EXPECT_EQ(TouchEngine().RecordCount(), 0);
  Panel = std::make_unique<TBandPanel>();
}

// Proximity evaluation stand-ins: inside a rectangle scores 0, outside 100; the adjusted point is
// the rectangle's centre and the packed answer its x.
BOOL WINAPI EvaluateInside(const RECT* R, const TTouchHitTestingInput* In, TTouchProximityEvaluation* Out) {
  const bool Inside = PtInRect(R, In->Point);
  Out->Score = Inside ? 0 : 100;
  Out->AdjustedPoint = POINT{(R->left + R->right) / 2, (R->top + R->bottom) / 2};
  return TRUE;
}
LRESULT WINAPI PackX(const TTouchHitTestingInput*, const TTouchProximityEvaluation* E) { return E->AdjustedPoint.x; }

TEST_F(QuickTouchTest, TouchHitTestingPrefersTheChildOnATie) {
  SetTouchHitTestingFunctions(&EvaluateInside, &PackX);
  Panel->SetPaintOptions(Panel->PaintOptions() | poTouchTarget);
  POINT Origin{0, 0};
  ClientToScreen(Window(), &Origin);
  TTouchHitTestingInput In{};
  In.Point = POINT{Origin.x + 50, Origin.y + 40};  // inside the panel and inside A
  EXPECT_EQ(SendMessageW(Window(), 0x024D, 0, reinterpret_cast<LPARAM>(&In)), Origin.x + 50);  // A's centre
  In.Point = POINT{Origin.x + 100, Origin.y + 100};  // the panel only
  EXPECT_EQ(SendMessageW(Window(), 0x024D, 0, reinterpret_cast<LPARAM>(&In)), Origin.x + 100);
  A->SetEnabled(false);  // a disabled child is no candidate
  In.Point = POINT{Origin.x + 50, Origin.y + 40};
  EXPECT_EQ(SendMessageW(Window(), 0x024D, 0, reinterpret_cast<LPARAM>(&In)), Origin.x + 100);
}

TEST_F(QuickTouchTest, RepeatTimerStopsForAFreedControl) {
  StartRepeat(15, vcl::TNotifyEvent::Bind<&TTouchKnob::Tick>(A));
  Pump(8);
  EXPECT_GT(A->Ticks, 0);
  delete B;  // another control going leaves the repeat running
  B = nullptr;
  ASSERT_TRUE(SharedRepeatTimer()->Enabled());
  delete A;  // its handler's control: the repeat ends, no tick reaches freed memory
  A = nullptr;
  EXPECT_FALSE(SharedRepeatTimer()->Enabled());
  Pump(5);
}

TEST_F(QuickTouchTest, CursorChangeShowsAtOnceForTheCaptureHolder) {
  const HCURSOR Arrow = LoadCursorW(nullptr, IDC_ARROW);
  const HCURSOR Hand = LoadCursorW(nullptr, IDC_HAND);
  SetCursorPos(600, 400);  // away from the panel, wherever an earlier test left the pointer
  ::SetCursor(Arrow);
  B->SetCursor(vcl::crHandPoint);  // neither captured nor under the pointer: nothing shows
  EXPECT_EQ(GetCursor(), Arrow);
  vcl::SetCaptureControl(A);
  A->SetCursor(vcl::crHandPoint);
  EXPECT_EQ(GetCursor(), Hand);
  vcl::SetCaptureControl(nullptr);
}

// The colour of a client pixel of the panel on the screen.
uint32_t ScreenPixel(HWND Window, int32_t X, int32_t Y) {
  POINT P{X, Y};
  ClientToScreen(Window, &P);
  HDC Screen = GetDC(nullptr);
  const COLORREF C = GetPixel(Screen, P.x, P.y);
  ReleaseDC(nullptr, Screen);
  return C;
}

TEST_F(QuickTouchTest, ScrollQuickRectMovesThePixels) {
  A->SetVisible(false);
  B->SetVisible(false);
  Pump();
  const uint32_t Band3 = ScreenPixel(Window(), 100, 35);
  const uint32_t Band0 = ScreenPixel(Window(), 100, 5);
  Panel->Phase = 5;  // a repaint now shows other colours
  ScrollQuickRect(Panel.get(), TRect{0, 0, 200, 120}, 0, 10, sqrRespectUpdate);
  Pump();
  EXPECT_EQ(ScreenPixel(Window(), 100, 45), Band3);  // moved down by ten, not repainted
  EXPECT_EQ(ScreenPixel(Window(), 100, 15), Band0);
  TDIB Want(200, 120, 32, true);
  PaintControlTo(*Panel, Want, 0, 0);
  uint32_t Fresh;
  std::memcpy(&Fresh, Want.PixelPtr(100, 5), 4);  // the uncovered strip is painted anew
  EXPECT_EQ(ScreenPixel(Window(), 100, 5), RGB((Fresh >> 16) & 0xFF, (Fresh >> 8) & 0xFF, Fresh & 0xFF));
  EXPECT_NE(ScreenPixel(Window(), 100, 5), Band0);
}

}  // namespace
