// The control bases in real windows under Xvfb, with real pointer input through xdotool: the screen
// shows the composition of the paint host, a click over a control that is not solid reaches the
// one below, enter and leave follow the pointer, and a drag keeps the capture outside the window.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "DIBmp.h"
#include "QuickControls.h"
#include "XdoToolWin32.h"

using vcl::TRect;

namespace {

// Counts what reaches it and passes the button, move and dispatch calls on to the base class, so
// enter, leave and capture still work while the tests read the counters.
class TKnob : public TQuickGraphicControl {
 public:
  TKnob(vcl::TWinControl* Parent, TRect Bounds, uint32_t Color) : TQuickGraphicControl(nullptr), Color(Color) {
    SetBoundsRect(Bounds);
    SetParent(Parent);
  }
  uint32_t Color;
  int32_t Downs = 0, Ups = 0, Enters = 0, Leaves = 0, MovesOutside = 0, Wheels = 0;
  // Returning true marks the wheel as handled; the wheel test sees that as a message result of 1.
  bool DoMouseWheel(vcl::TShiftState, int32_t, vcl::TPoint) override {
    ++Wheels;
    return true;
  }
  void MouseDown(vcl::TMouseButton B, vcl::TShiftState S, int32_t X, int32_t Y) override {
    ++Downs;
    TQuickGraphicControl::MouseDown(B, S, X, Y);
  }
  void MouseUp(vcl::TMouseButton B, vcl::TShiftState S, int32_t X, int32_t Y) override {
    ++Ups;
    TQuickGraphicControl::MouseUp(B, S, X, Y);
  }
  void MouseMove(vcl::TShiftState S, int32_t X, int32_t Y) override {
    // X and Y are relative to the knob, so the parent's left edge lies at -Left(). For a knob at
    // (20, 20) in the 200 by 120 panel, a move counts as outside when X < -20, X >= 180, Y < -20
    // or Y >= 100.
    if (X < -Left() || Y < -Top() || X >= Parent()->Width() - Left() || Y >= Parent()->Height() - Top()) ++MovesOutside;
    TQuickGraphicControl::MouseMove(S, X, Y);
  }
  void Dispatch(vcl::TMessage& M) override {
    if (M.Msg == vcl::CM_MOUSEENTER) ++Enters;
    if (M.Msg == vcl::CM_MOUSELEAVE) ++Leaves;
    TQuickGraphicControl::Dispatch(M);
  }

 protected:
  void Paint() override {
    if (TDIB* DIB = QuickCanvas().DIB) DIB->FillRect(TRect{0, 0, Width(), Height()}, Color, 256);
  }
};

class TPanel : public TQuickCustomControl {
 public:
  explicit TPanel(uint32_t Color) : TQuickCustomControl(nullptr), Color(Color) {}
  uint32_t Color;

 protected:
  void Paint() override {
    if (TDIB* DIB = QuickCanvas().DIB) DIB->FillRect(TRect{0, 0, Width(), Height()}, Color, 256);
  }
};

// Moves nothing itself: it turns a client point into the xdotool arguments for its screen
// position, so callers can append more commands, such as " click 1".
std::string At(HWND Window, int32_t X, int32_t Y) {
  POINT P{X, Y};
  ClientToScreen(Window, &P);
  return vptest::PointerMoveArgs(P.x, P.y);
}

// In panel coordinates Lower covers 20..80 both ways and Glass 50..120 by 30..90, so they overlap
// in 50..80 by 30..80. Inner starts at (130, 20), which puts InnerKnob at 140..170 by 30..60. The
// points used in the tests depend on this layout.
class QuickWindowTest : public ::testing::Test {
 protected:
  HWND Host = nullptr;
  std::unique_ptr<TPanel> Panel;
  TKnob* Lower = nullptr;
  TKnob* Glass = nullptr;  // not solid: clicks pass through it
  TPanel* Inner = nullptr;
  TKnob* InnerKnob = nullptr;

  void SetUp() override {
    // A topmost popup without a frame keeps other windows from covering the pixels read back and
    // puts client point (0, 0) at screen (60, 60).
    Host = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 60, 60, 200, 120, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(Host, nullptr);
    Panel = std::make_unique<TPanel>(0xFF303030);
    Panel->SetBounds(0, 0, 200, 120);
    SetPaintHost(Panel.get(), true);
    Lower = new TKnob(Panel.get(), {20, 20, 80, 80}, 0xFFC02020);
    Glass = new TKnob(Panel.get(), {50, 30, 120, 90}, 0xFF2040C0);
    Glass->SetPaintOptions(Glass->PaintOptions() & ~poSolid);
    SetPaintAlpha(Glass, 128);
    Inner = new TPanel(0xFF208020);
    Inner->SetBounds(130, 20, 60, 80);
    Inner->SetParent(Panel.get());
    InnerKnob = new TKnob(Inner, {10, 10, 40, 40}, 0xFFE0E020);
    Panel->SetParentWindow(Host);
    Panel->SetVisible(true);
    // The window needs its messages handled before it is on the screen; without this the tests
    // would read pixels or send clicks too early.
    vptest::PumpMessagesFor(200);
  }
  void TearDown() override {
    // The panel goes before its host, because DestroyWindow also destroys child windows and would
    // take the panel's handle from under it.
    Panel.reset();
    DestroyWindow(Host);
    // Parks the pointer outside the host's place at (60, 60), so the next test does not start with
    // a control already entered.
    vptest::RunXdoTool("mousemove 5 5", 200);
  }

  std::unique_ptr<TDIB> Screenshot() {
    const HWND W = static_cast<HWND>(Panel->WindowHandle());
    auto Shot = std::make_unique<TDIB>(200, 120, 32, false);
    POINT Origin{0, 0};
    ClientToScreen(W, &Origin);
    // The DC of the whole screen gives what is really visible, the nested window of Inner
    // included.
    HDC Screen = GetDC(nullptr);
    BitBlt(static_cast<HDC>(Shot->DC()), 0, 0, 200, 120, Screen, Origin.x, Origin.y, SRCCOPY);
    ReleaseDC(nullptr, Screen);
    // GDI may batch the blit; the flush finishes it before ScanLine reads the bitmap's memory
    // directly.
    GdiFlush();
    return Shot;
  }
};

TEST_F(QuickWindowTest, ScreenShowsTheHostsComposition) {
  ASSERT_TRUE(Panel->HandleAllocated());
  ASSERT_TRUE(Inner->HandleAllocated());
  auto Shot = Screenshot();
  TDIB Want(200, 120, 32, true);
  PaintControlTo(*Panel, Want, 0, 0);
  int32_t Worst = 0;
  for (int32_t Y = 0; Y < 120; ++Y) {
    const uint8_t* A = Shot->ScanLine(Y);
    const uint8_t* B = Want.ScanLine(Y);
    // X counts bytes, four to a pixel. The fourth one (X = 3, 7, ...) is alpha, which a copy from
    // the screen does not carry reliably, so it is left out.
    for (int32_t X = 0; X < 200 * 4; ++X)
      if (X % 4 != 3) Worst = std::max(Worst, std::abs(A[X] - B[X]));
  }
  EXPECT_LE(Worst, 2);
  // A window answers its hit test by poSolid.
  const HWND W = static_cast<HWND>(Panel->WindowHandle());
  // WM_NCHITTEST takes screen coordinates: (70, 70) is client point (10, 10), on the bare panel.
  EXPECT_EQ(SendMessageW(W, WM_NCHITTEST, 0, MAKELPARAM(70, 70)), HTCLIENT);
  Panel->SetPaintOptions(Panel->PaintOptions() & ~poSolid);
  EXPECT_EQ(SendMessageW(W, WM_NCHITTEST, 0, MAKELPARAM(70, 70)), HTTRANSPARENT);
}

TEST_F(QuickWindowTest, PointerReachesWhatIsSolid) {
  const HWND W = static_cast<HWND>(Panel->WindowHandle());
  vptest::RunXdoTool(At(W, 30, 30), 200);  // over the lower knob only
  EXPECT_EQ(Lower->Enters, 1);
  // The pointer goes from Lower to a point where Glass lies over it. Lower must get the click, and
  // the single leave expected further down shows that passing under Glass did not count as
  // leaving.
  vptest::RunXdoTool(At(W, 60, 50) + " click 1", 200);  // over both: the glass one is not solid
  EXPECT_EQ(Lower->Downs, 1);
  EXPECT_EQ(Glass->Downs, 0);
  // Glass ends at Y = 90, so (100, 100) is clear of both knobs.
  vptest::RunXdoTool(At(W, 100, 100), 200);  // over the panel only
  EXPECT_EQ(Lower->Leaves, 1);
  EXPECT_EQ(Glass->Enters, 0);
}

TEST_F(QuickWindowTest, DragKeepsTheCaptureOutsideTheWindow) {
  const HWND W = static_cast<HWND>(Panel->WindowHandle());
  vptest::RunXdoTool(At(W, 30, 30) + " mousedown 1", 200);
  EXPECT_EQ(Lower->Downs, 1);
  // Relative to Lower this is (280, 230), past the limits of 180 and 100, so MouseMove counts it
  // as outside.
  vptest::RunXdoTool(At(W, 300, 250), 200);  // far outside the window
  vptest::RunXdoTool(At(W, 310, 260), 200);
  EXPECT_GT(Lower->MovesOutside, 0);
  EXPECT_EQ(vcl::GetCaptureControl(), Lower);
  // Released without moving back: the capture must still bring the button-up to Lower and then
  // end. It also keeps the button from staying pressed for later tests.
  vptest::RunXdoTool("mouseup 1", 200);
  EXPECT_EQ(Lower->Ups, 1);
  EXPECT_EQ(vcl::GetCaptureControl(), nullptr);
}

TEST(QuickWindowPlainParent, BufferedControlPaintsThroughItsOwnBitmap) {
  // A plain framework window (no paint list) paints its windowless children with its DC.
  HWND Host = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 300, 60, 120, 80, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  auto Plain = std::make_unique<vcl::TCustomControl>(nullptr);
  Plain->SetBounds(0, 0, 120, 80);
  auto* Knob = new TKnob(Plain.get(), {20, 10, 70, 60}, 0xFF10A0F0);
  Knob->SetPaintOptions(Knob->PaintOptions() | poBuffered);
  Plain->SetParentWindow(Host);
  Plain->SetVisible(true);
  vptest::PumpMessagesFor(200);
  POINT P{40, 30};
  ClientToScreen(static_cast<HWND>(Plain->WindowHandle()), &P);
  HDC Screen = GetDC(nullptr);
  const COLORREF Seen = GetPixel(Screen, P.x, P.y);
  ReleaseDC(nullptr, Screen);
  // The knob's colour is 0xAARRGGBB while a COLORREF keeps red in the lowest byte, so the expected
  // value is built with RGB from the same three components.
  EXPECT_EQ(Seen, RGB(0x10, 0xA0, 0xF0));
  // Into a bitmap handed over in the message, at the control's origin.
  TDIB Target(50, 50, 32, true);
  // Opaque black first, so the colour found at (25, 25) can only come from the paint that follows.
  Target.FillRect(TRect{0, 0, 50, 50}, 0xFF000000, 256);
  Knob->Perform(vcl::wm::Paint, 0, reinterpret_cast<intptr_t>(&Target));
  uint32_t Pixel;
  std::memcpy(&Pixel, Target.PixelPtr(25, 25), 4);
  EXPECT_EQ(Pixel, 0xFF10A0F0u);
  Plain.reset();
  DestroyWindow(Host);
}

// Painting with the device context of its canvas, as controls drawn with the window system do.
template <class TBase>
class TGdiFace : public TBase {
 public:
  explicit TGdiFace(COLORREF Color) : TBase(nullptr), Color(Color) {}
  COLORREF Color;
  int32_t Paints = 0;

 protected:
  void Paint() override {
    // Counted before the DC is checked, so Paints tells that Paint ran, not that something was
    // drawn.
    ++Paints;
    HDC DC = static_cast<HDC>(this->QuickCanvas().Handle());
    if (!DC) return;
    HBRUSH Brush = CreateSolidBrush(Color);
    // The rectangle starts at (0, 0) for a child too, so the DC's origin must already be at the
    // control's corner; otherwise the child would fill the window's corner.
    RECT R{0, 0, this->Width(), this->Height()};
    FillRect(DC, &R, Brush);
    // Each paint creates its own brush, which would leak a GDI handle if it were not deleted here.
    DeleteObject(Brush);
  }
};

TEST(QuickWindowUnbuffered, AnUnbufferedRootPaintsStraightOnTheScreen) {
  HWND Host = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 300, 200, 120, 80, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  auto Window = std::make_unique<TGdiFace<TQuickCustomControl>>(RGB(0x20, 0x90, 0x40));
  Window->SetBounds(0, 0, 120, 80);
  auto* Child = new TGdiFace<TQuickGraphicControl>(RGB(0xE0, 0x30, 0x10));
  Child->SetBounds(20, 10, 50, 40);
  Child->SetParent(Window.get());
  Window->SetParentWindow(Host);
  Window->SetVisible(true);
  vptest::PumpMessagesFor(200);
  // Hides the At function above: this one returns the colour on the screen at a client point of
  // the window.
  auto At = [&](int32_t X, int32_t Y) {
    POINT P{X, Y};
    ClientToScreen(static_cast<HWND>(Window->WindowHandle()), &P);
    HDC Screen = GetDC(nullptr);
    const COLORREF Seen = GetPixel(Screen, P.x, P.y);
    ReleaseDC(nullptr, Screen);
    return Seen;
  };
  EXPECT_EQ(At(5, 5), RGB(0x20, 0x90, 0x40));    // the window's own face
  // The child covers 20..70 by 10..50, so (40, 30) is inside it, while (5, 5) and (100, 70) lie on
  // either side.
  EXPECT_EQ(At(40, 30), RGB(0xE0, 0x30, 0x10));  // the child, at its place
  EXPECT_EQ(At(100, 70), RGB(0x20, 0x90, 0x40));
  EXPECT_GT(Child->Paints, 0);
  Window.reset();
  DestroyWindow(Host);
}

TEST_F(QuickWindowTest, WheelGoesToTheControlUnderThePointer) {
  const HWND W = static_cast<HWND>(Panel->WindowHandle());
  auto Wheel = [&](int32_t X, int32_t Y) {
    POINT P{X, Y};
    ClientToScreen(W, &P);
    // Built as the system sends it: the wheel delta of 120, one notch, in the high word of wParam,
    // no keys in the low word, and the position in screen coordinates.
    vcl::TMessage Msg{WM_MOUSEWHEEL, static_cast<uintptr_t>(120) << 16, vcl::PointToLParam(P.x, P.y), 0};
    const bool Forwarded = ForwardMouseWheel(Panel.get(), Msg, false);
    // -1 stands for not forwarded, which keeps it apart from a control's own result.
    return Forwarded ? Msg.Result : -1;
  };
  EXPECT_EQ(Wheel(30, 30), 1);  // the lower knob
  EXPECT_EQ(Lower->Wheels, 1);
  // In Inner's coordinates this is (15, 15), within InnerKnob's 10..40, so the search has to go
  // down into the nested window.
  EXPECT_EQ(Wheel(145, 35), 1);  // a knob inside the inner window
  EXPECT_EQ(InnerKnob->Wheels, 1);
  EXPECT_EQ(Wheel(100, 110), -1);  // the panel itself: nothing to forward
}

}  // namespace
