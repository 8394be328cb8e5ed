// The controls in real windows under Wine: handle creation with parents first, the window class
// (this module, no class cursor), z-order, dispatch through the window procedure, capture,
// parking of removed windows, bounds read back from the window system, the cursor of the control
// under the pointer, and real pointer input from xdotool on the X display (enter and leave, a
// click through a control that does not take the mouse, capture kept while dragging outside), and
// forms on their own shown and hidden on the desktop.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Application.h"
#include "Controls.h"
#include "Forms.h"
#include "XdoToolWin32.h"

using namespace vcl;

namespace {

// GW_CHILD yields the child at the top of the z-order and GW_HWNDNEXT the one below it, so the
// list runs from top to bottom. A window without children gives an empty list.
std::vector<HWND> ChildWindowsTopFirst(HWND Parent) {
  std::vector<HWND> List;
  for (HWND W = GetWindow(Parent, GW_CHILD); W; W = GetWindow(W, GW_HWNDNEXT)) List.push_back(W);
  return List;
}

HWND H(TWinControl* C) { return static_cast<HWND>(C->Handle()); }

// A windowless control that logs its input.
class TProbe : public TGraphicControl {
 public:
  // The log is held by reference, so several probes can write into one vector and a test can check
  // the order of events across controls. Name is read when an event is logged, so a test may set
  // it after construction.
  TProbe(TComponent* Owner, std::vector<std::string>& Log, bool Solid = true)
      : TGraphicControl(Owner), Log_(Log), Solid_(Solid) {}
  void Dispatch(TMessage& M) override {
    // A probe that is not solid answers the hit test with 0 and skips the base class, so the
    // search for the control under the pointer passes on to what lies beneath it.
    if (M.Msg == CM_HITTEST && !Solid_) {
      M.Result = 0;
      return;
    }
    // Enter and leave messages with a nonzero LParam still reach the base class but are not
    // logged.
    if ((M.Msg == CM_MOUSEENTER || M.Msg == CM_MOUSELEAVE) && M.LParam == 0) {
      Log_.push_back((M.Msg == CM_MOUSEENTER ? "enter " : "leave ") + Name);
    }
    TGraphicControl::Dispatch(M);
  }
  void Click() override { Log_.push_back("click " + Name); }
  void MouseDown(TMouseButton, TShiftState, int32_t X, int32_t Y) override {
    Log_.push_back("down " + Name + " " + std::to_string(X) + "," + std::to_string(Y));
  }
  void MouseUp(TMouseButton, TShiftState, int32_t X, int32_t Y) override {
    Log_.push_back("up " + Name + " " + std::to_string(X) + "," + std::to_string(Y));
  }
  // Moves without the left button are left out, so the expected logs do not depend on hovering.
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override {
    if (Shift & ssLeft) Log_.push_back("drag " + Name + " " + std::to_string(X) + "," + std::to_string(Y));
  }

 private:
  std::vector<std::string>& Log_;
  bool Solid_;
};

class WindowsTest : public ::testing::Test {
 protected:
  // With poDesigned and no border the client area starts exactly at screen point 200,150. The
  // screen coordinates expected in the tests are worked out from that corner. The messages are
  // pumped so that what showing the form has queued is handled before a test starts.
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->Position = poDesigned;
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(200, 150, 300, 200);
    Form->Show();
    vptest::PumpMessagesFor(50);
  }
  void TearDown() override {
    delete Form;
    vptest::PumpMessagesFor(50);
  }
  // The form is the owner whichever control is the parent, so a control nested in a panel is still
  // owned by the form. The bounds are set before the parent, so the control joins it with its
  // final place and size. Extra arguments follow the owner in the constructor call.
  template <class T, class... A>
  T* Add(TWinControl& Parent, TRect B, A&&... Args) {
    auto* C = new T(Form, std::forward<A>(Args)...);
    C->SetBounds(B.Left, B.Top, B.Width(), B.Height());
    C->SetParent(&Parent);
    return C;
  }
  TForm* Form = nullptr;
};

}  // namespace

TEST_F(WindowsTest, HandlesAreMadeParentFirstWithTheModulesClassAndNoClassCursor) {
  auto* Panel = new TWinControl(nullptr);
  Panel->SetBounds(10, 20, 100, 80);
  auto* Inner = new TCustomControl(Panel);
  Inner->SetBounds(5, 5, 20, 20);
  // Inner joins Panel while Panel itself has no parent yet. The handle asked for below therefore
  // depends on a chain that is completed only by the next line.
  Inner->SetParent(Panel);
  Panel->SetParent(Form);
  HWND Window = H(Inner);
  ASSERT_TRUE(IsWindow(Window));
  EXPECT_EQ(GetParent(Window), H(Panel));
  EXPECT_EQ(GetParent(H(Panel)), H(Form));
  EXPECT_TRUE(GetWindowLongW(Window, GWL_STYLE) & WS_CHILD);
  EXPECT_TRUE(IsWindowVisible(Window));
  EXPECT_EQ(FindControl(Window), Inner);
  // A window that belongs to no control must give null, not a stray pointer.
  EXPECT_EQ(FindControl(GetDesktopWindow()), nullptr);
  EXPECT_EQ(reinterpret_cast<HMODULE>(GetClassLongPtrW(Window, GCLP_HMODULE)), GetModuleHandleW(nullptr));
  EXPECT_EQ(GetClassLongPtrW(Window, GCLP_HCURSOR), 0);
  RECT R{};
  GetWindowRect(H(Panel), &R);
  // 200 from the form plus 10 from the panel gives 210, and 150 plus 20 gives 170. Inner adds its
  // own 5 and 5, which makes 215,175.
  EXPECT_EQ(R.left, 210);
  EXPECT_EQ(R.top, 170);
  EXPECT_EQ(Inner->ClientOrigin(), (TPoint{215, 175}));
  delete Panel;  // its window and the child's go with it
  EXPECT_FALSE(IsWindow(Window));
}

// A window class of the same name and module is registered first, with a foreign window procedure.
// Were that class used as it stands, the control's window would exist but its messages would never
// reach the control.
TEST_F(WindowsTest, AClassLeftByAnEarlierLoadOfTheLibraryIsReplaced) {
  struct TStale : TWinControl {
    using TWinControl::TWinControl;
    const char* ClassName() const override { return "TStaleClassProbe"; }
  };
  WNDCLASSEXW Old{};
  Old.cbSize = sizeof(Old);
  Old.lpfnWndProc = &DefWindowProcW;  // stands for a procedure of an unloaded copy
  Old.hInstance = GetModuleHandleW(nullptr);
  Old.lpszClassName = L"TStaleClassProbe";
  ASSERT_TRUE(RegisterClassExW(&Old));
  auto* C = Add<TStale>(*Form, Bounds(0, 0, 20, 20));
  ASSERT_TRUE(IsWindow(H(C)));
  EXPECT_EQ(FindControl(H(C)), C);
  // DefWindowProcW returns 0 for a message it does not know, so the 1 shows that the control's own
  // procedure is in place.
  EXPECT_EQ(SendMessageW(H(C), CM_HITTEST, 0, 0), 1);  // our procedure answers
}

TEST_F(WindowsTest, ZOrderOfTheWindowsFollowsTheList) {
  auto* A = Add<TWinControl>(*Form, Bounds(0, 0, 50, 50));
  auto* B = Add<TWinControl>(*Form, Bounds(10, 10, 50, 50));
  auto* C = Add<TWinControl>(*Form, Bounds(20, 20, 50, 50));
  // A control added later lies above the earlier ones, so the order from the top is C, B, A.
  // Bringing A to the front gives A, C, B, and sending C to the back then gives A, B, C.
  EXPECT_EQ(ChildWindowsTopFirst(H(Form)), (std::vector<HWND>{H(C), H(B), H(A)}));
  A->BringToFront();
  C->SendToBack();
  EXPECT_EQ(ChildWindowsTopFirst(H(Form)), (std::vector<HWND>{H(A), H(B), H(C)}));
  // The control list runs the other way from the window list: the bottom control comes first and
  // the top one last.
  EXPECT_EQ(Form->WindowedChildren(), (std::vector<TWinControl*>{C, B, A}));
  // The point 25,25 lies inside all three squares, so the answer depends on the z-order alone.
  EXPECT_EQ(Form->ControlAtPos(TPoint{25, 25}, false, true), A);
}

TEST_F(WindowsTest, TheWindowProcedureDispatchesByNumberAndRoutesToWindowlessChildren) {
  std::vector<std::string> Log;
  auto* Knob = Add<TProbe>(*Form, Bounds(40, 30, 20, 20), Log);
  Knob->Name = "knob";
  EXPECT_EQ(SendMessageW(H(Form), CM_HITTEST, 0, 0), 1);
  // The message carries client coordinates of the form and the probe gets its own: 45,35 less the
  // knob's corner 40,30 is 5,5.
  SendMessageW(H(Form), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(45, 35));
  EXPECT_EQ(GetCapture(), H(Form));  // a windowless control's capture is its parent's window
  EXPECT_EQ(GetCaptureControl(), Knob);
  // 250,190 is far outside the knob, which ends at 60,50. The move still reaches it because of the
  // capture, as 210,160 in its own coordinates.
  SendMessageW(H(Form), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(250, 190));
  SendMessageW(H(Form), WM_LBUTTONUP, 0, MAKELPARAM(46, 36));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  // The click comes before the up, and it comes at all because the button was released at 46,36,
  // back inside the knob.
  EXPECT_EQ(Log, (std::vector<std::string>{"down knob 5,5", "drag knob 210,160", "click knob", "up knob 6,6"}));
  // Another window taking the capture ends the control's.
  SendMessageW(H(Form), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(45, 35));
  auto* Other = Add<TWinControl>(*Form, Bounds(200, 0, 50, 50));
  SetCapture(H(Other));
  EXPECT_EQ(GetCaptureControl(), nullptr);
  // The capture belongs to the thread's input state, so it is given back here and does not reach
  // into the next test.
  ReleaseCapture();
}

TEST_F(WindowsTest, ARemovedWindowIsParkedAndTakenOverWithoutRecreation) {
  auto* Panel = Add<TWinControl>(*Form, Bounds(10, 10, 80, 60));
  auto* Inner = Add<TWinControl>(*Panel, Bounds(5, 5, 20, 20));
  HWND PanelWindow = H(Panel);
  HWND InnerWindow = H(Inner);
  // Without a parent the panel must keep its window, merely hidden. The handles saved above are
  // compared later to show that no new window was made.
  Panel->SetParent(nullptr);
  EXPECT_TRUE(IsWindow(PanelWindow));
  EXPECT_FALSE(IsWindowVisible(PanelWindow));
  TForm Host(nullptr);
  Host.Position = poDesigned;
  Host.SetBorderStyle(bsNone);  // a framed window costs Wine seconds without a window manager
  Host.SetBounds(600, 150, 200, 200);
  Host.Show();
  Panel->SetParentWindow(H(&Host));  // as a plug-in's panel goes into a host's window
  EXPECT_EQ(Panel->WindowHandle(), PanelWindow);
  EXPECT_EQ(GetParent(PanelWindow), H(&Host));
  EXPECT_TRUE(IsWindowVisible(PanelWindow));
  // Inner was not touched during the move. Its window travels along as a child of the panel's
  // window.
  EXPECT_EQ(GetParent(InnerWindow), PanelWindow);
  // The foreign parent window is let go before the form becomes the parent again. Host is
  // destroyed at the end of this test, and Windows destroys child windows together with their
  // parent, so the panel must not stay there.
  Panel->SetParentWindow(nullptr);
  Panel->SetParent(Form);  // and back into the form
  EXPECT_EQ(Panel->WindowHandle(), PanelWindow);
  EXPECT_EQ(GetParent(PanelWindow), H(Form));
}

TEST_F(WindowsTest, BoundsFollowTheWindowSystemAndAlignedChildrenFollowTheirParent) {
  auto* Panel = Add<TWinControl>(*Form, Bounds(10, 10, 100, 100));
  auto* Fill = Add<TWinControl>(*Panel, Bounds(0, 0, 10, 10));
  Fill->SetAlign(alClient);
  EXPECT_EQ(Fill->BoundsRect(), Rect(0, 0, 100, 100));
  // The call bypasses the control. Its bounds can follow only from the messages the window
  // receives, which arrive during the call, so no pumping is needed. Position 20,30 with size 150
  // by 120 gives the rectangle 20,30,170,150, and the aligned child fills 150 by 120 from its
  // parent's corner.
  SetWindowPos(H(Panel), nullptr, 20, 30, 150, 120, SWP_NOZORDER | SWP_NOACTIVATE);  // moved from outside
  EXPECT_EQ(Panel->BoundsRect(), Rect(20, 30, 170, 150));
  EXPECT_EQ(Fill->BoundsRect(), Rect(0, 0, 150, 120));
  RECT R{};
  GetClientRect(H(Fill), &R);
  EXPECT_EQ(R.right, 150);
  EXPECT_EQ(R.bottom, 120);

  struct TResizes {
    int Count = 0;
    void Resized(TObject*) { ++Count; }
  } Resizes;
  // The handler is bound after the resize from outside, so the count starts with the next change
  // of width, from 150 to 160.
  Panel->OnResize = TNotifyEvent::Bind<&TResizes::Resized>(&Resizes);
  Panel->SetBounds(20, 30, 160, 120);
  EXPECT_EQ(Resizes.Count, 1);  // once per change, however the window system reports it
  EXPECT_EQ(Fill->Width(), 160);
  Panel->SetBounds(25, 30, 160, 120);  // moved only: no resize
  EXPECT_EQ(Resizes.Count, 1);
}

// The moves and clicks go through the X server and the window system instead of SendMessage, so
// hit testing, enter and leave, cursor and capture are exercised together.
TEST_F(WindowsTest, RealPointerInputEntersLeavesClicksThroughAndKeepsTheCapture) {
  std::vector<std::string> Log;
  auto* Lower = Add<TProbe>(*Form, Bounds(20, 20, 100, 100), Log);
  Lower->Name = "lower";
  auto* Glass = Add<TProbe>(*Form, Bounds(60, 20, 100, 100), Log, false);  // over Lower, not solid
  Glass->Name = "glass";
  auto* Right = Add<TProbe>(*Form, Bounds(200, 20, 60, 60), Log);
  Right->Name = "right";
  Right->SetCursor(crHandPoint);
  const TPoint Origin = Form->ClientOrigin();
  // Turns client coordinates of the form into the screen position that xdotool takes as text. With
  // the origin at 200,150, the point 5,5 becomes "205 155".
  const auto At = [&](int32_t X, int32_t Y) { return std::to_string(Origin.X + X) + " " + std::to_string(Origin.Y + Y); };
  // The pointer is first parked on a spot of the form without a control. This gives a known start,
  // and clearing the log then drops whatever an earlier pointer position had caused.
  ASSERT_TRUE(vptest::RunXdoTool("mousemove " + At(5, 5)));
  // If another window covered the form, it would get the input below, so the test stops here
  // instead of clicking on it.
  ASSERT_EQ(WindowFromPoint(POINT{Origin.X + 5, Origin.Y + 5}), H(Form)) << "the form is not on top";
  Log.clear();

  ASSERT_TRUE(vptest::RunXdoTool("mousemove " + At(30, 30)));
  ASSERT_TRUE(vptest::RunXdoTool("mousemove " + At(90, 40)));  // over both: the glass lets it through
  ASSERT_TRUE(vptest::RunXdoTool("click 1"));
  ASSERT_TRUE(vptest::RunXdoTool("mousemove " + At(210, 30)));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));  // no class cursor: the control's own
  ASSERT_TRUE(vptest::RunXdoTool("mousedown 1"));
  ASSERT_TRUE(vptest::RunXdoTool("mousemove " + At(400, 300)));  // dragged out of the window
  ASSERT_TRUE(vptest::RunXdoTool("mouseup 1"));
  EXPECT_EQ(GetCaptureControl(), nullptr);
  // Lower sees 90,40 as 70,20, and moving there from 30,30 logs no leave because the glass does
  // not count. Right sees 400,300 as 200,280. It gets the leave when the pointer goes out, yet the
  // capture still brings it the drag and the up. No click follows, since the button was released
  // outside.
  EXPECT_EQ(Log, (std::vector<std::string>{"enter lower", "down lower 70,20", "click lower", "up lower 70,20",
                                           "leave lower", "enter right", "down right 10,10", "leave right",
                                           "drag right 200,280", "up right 200,280"}));
}

namespace {

// A windowless control that fills its rectangle with one colour through its canvas's DC.
class TSwatch : public TGraphicControl {
 public:
  TSwatch(TComponent* Owner, COLORREF Fill) : TGraphicControl(Owner), Fill_(Fill) { ControlStyle |= csOpaque; }

 public:
  // The rectangle starts at 0,0 although the swatch sits elsewhere on the form, so the canvas's DC
  // must already be shifted to the control's corner. The brush is a GDI object and has to be
  // deleted after each paint, or handles would leak.
  void Paint() override {
    HBRUSH Brush = CreateSolidBrush(Fill_);
    const RECT R{0, 0, Width(), Height()};
    FillRect(static_cast<HDC>(Canvas()->Handle()), &R, Brush);
    DeleteObject(Brush);
  }

 private:
  COLORREF Fill_;
};

// Reads what is really on the window, in client coordinates. GetPixel gives CLR_INVALID for a
// point outside the visible region, so a covered window makes the comparison fail.
COLORREF PixelOf(HWND Window, int X, int Y) {
  HDC DC = GetDC(Window);
  const COLORREF C = GetPixel(DC, X, Y);
  ReleaseDC(Window, DC);
  return C;
}

}  // namespace

TEST_F(WindowsTest, WindowlessChildrenPaintOnTheirParentAtTheirPlace) {
  Form->SetColor(RGB(200, 0, 0));
  auto* Swatch = Add<TSwatch>(*Form, Bounds(50, 40, 30, 20), RGB(0, 0, 220));
  auto* Covered = Add<TSwatch>(*Form, Bounds(0, 0, 10, 10), RGB(0, 255, 0));
  Covered->SendToBack();
  auto* Cover = Add<TSwatch>(*Form, Bounds(0, 0, 10, 10), RGB(255, 255, 255));  // on top of the green one
  // UpdateWindow paints at once, but only if part of the window is marked invalid, so the whole
  // client area is invalidated first.
  InvalidateRect(H(Form), nullptr, TRUE);
  UpdateWindow(H(Form));
  vptest::PumpMessagesFor(50);
  EXPECT_EQ(PixelOf(H(Form), 55, 45), RGB(0, 0, 220));
  // The swatch covers 50 to 79 across and 40 to 59 down. The right and bottom edges are exclusive,
  // so 79,59 is its last pixel and 80 is already the form.
  EXPECT_EQ(PixelOf(H(Form), 79, 59), RGB(0, 0, 220));
  EXPECT_EQ(PixelOf(H(Form), 80, 45), RGB(200, 0, 0));  // just right of it: the form's colour
  EXPECT_EQ(PixelOf(H(Form), 5, 5), RGB(255, 255, 255));
  // Nothing is invalidated by hand this time. The form's colour can come back only if hiding the
  // control marks its place for repainting.
  Swatch->SetVisible(false);
  UpdateWindow(H(Form));
  EXPECT_EQ(PixelOf(H(Form), 55, 45), RGB(200, 0, 0));
  (void)Cover;
}

TEST_F(WindowsTest, FocusMakesTheActiveControlAndDisablingReachesTheWindow) {
  auto* A = Add<TWinControl>(*Form, Bounds(0, 0, 50, 50));
  auto* B = Add<TWinControl>(*Form, Bounds(60, 0, 50, 50));
  B->SetFocus();
  EXPECT_EQ(GetFocus(), H(B));
  EXPECT_EQ(Form->ActiveControl(), B);
  A->SetFocus();
  EXPECT_EQ(Form->ActiveControl(), A);
  EXPECT_TRUE(A->Focused());
  // A has the focus at this point, so disabling B does not involve moving the focus away from a
  // disabled window.
  B->SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(H(B)));
}

TEST_F(WindowsTest, TheHintFollowsThePointersControlAndAFreedOneIsForgotten) {
  auto* Knob = Add<TGraphicControl>(*Form, Bounds(10, 10, 40, 40));
  Knob->Hint = "Volume|Volume -3.0 dB";
  Form->Hint = "Editor";
  Application.IdleHintTracking = true;
  SendMessageW(H(Form), WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
  EXPECT_EQ(Application.HintControl(), Knob);
  // The part after the bar is the text shown here. A hint without a bar, such as the form's
  // "Editor", is used whole.
  EXPECT_EQ(Application.Hint(), "Volume -3.0 dB");
  SendMessageW(H(Form), WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
  EXPECT_EQ(Application.HintControl(), Form);
  EXPECT_EQ(Application.Hint(), "Editor");
  Application.IdleHintTracking = false;  // the plug-in's way: the control is tracked, the text is not
  SendMessageW(H(Form), WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
  EXPECT_EQ(Application.HintControl(), Knob);
  EXPECT_EQ(Application.Hint(), "Editor");
  // The pointer still rests on the knob as far as Application knows, so a kept pointer would now
  // dangle. Deleting the control must clear it.
  delete Knob;
  EXPECT_EQ(Application.HintControl(), nullptr);
  Application.CancelHint();
  // Application is shared by the tests in this process, so tracking is left switched on.
  Application.IdleHintTracking = true;

  struct TCount {
    int Begins = 0, Ends = 0;
    void Begin(TObject*) { ++Begins; }
    void End(TObject*) { ++Ends; }
  } Count;
  Application.OnModalBegin = TNotifyEvent::Bind<&TCount::Begin>(&Count);
  Application.OnModalEnd = TNotifyEvent::Bind<&TCount::End>(&Count);
  Application.ModalStarted();
  Application.ModalStarted();
  EXPECT_EQ(Application.ModalLevel(), 2);
  Application.ModalFinished();
  Application.ModalFinished();
  Application.ModalFinished();  // unbalanced: stays at 0
  EXPECT_EQ(Application.ModalLevel(), 0);
  // The events come once per level, not just for the outermost one. The third finish, at level 0,
  // raises no end event.
  EXPECT_EQ(Count.Begins, 2);
  EXPECT_EQ(Count.Ends, 2);
  // Count is local to this test, so the handlers are taken out of the shared Application before it
  // goes out of scope.
  Application.OnModalBegin = {};
  Application.OnModalEnd = {};
}

TEST(FormWindows, ClosingWithCaFreeFreesTheFormOnlyAfterTheMessageInHand) {
  struct TFreeOnClose {
    void Close(TObject*, TCloseAction& Action) { Action = caFree; }
  } Closer;
  // A member function of a local class cannot use an automatic variable of the enclosing function,
  // so the flag is static. It is reset on the next line because a static keeps its value if the
  // test is run again.
  static bool Freed;
  Freed = false;
  struct TWatched : TForm {
    using TForm::TForm;
    ~TWatched() override { Freed = true; }
  };
  // The test never deletes this form. Closing it does, and for that it has to be on the heap.
  auto* Form = new TWatched(nullptr);
  Form->Position = poScreenCenter;
  Form->SetBorderStyle(bsNone);
  Form->SetBounds(0, 0, 120, 80);
  Form->OnClose = TCloseEvent::Bind<&TFreeOnClose::Close>(&Closer);
  Form->Show();
  const TRect Work = Screen().MonitorFromRect(Form->BoundsRect())->WorkareaRect;
  // The bounds set above have the left edge at 0, and showing replaces it. On a work area 1024
  // wide that starts at 0, the left edge would be (1024 - 120) / 2 = 452.
  EXPECT_EQ(Form->Left(), Work.Left + (Work.Width() - 120) / 2);  // placed on a real monitor's work area
  // The handle is fetched while the form exists, because the form cannot be asked once it has been
  // freed.
  HWND Window = static_cast<HWND>(Form->Handle());
  // SendMessage returns only after the close has been handled, so the checks right after it see
  // the state between the close and the next run of the message loop.
  SendMessageW(Window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(Freed);  // the form lives on until the message loop comes back
  EXPECT_TRUE(IsWindow(Window));
  vptest::PumpMessagesFor(50);
  EXPECT_TRUE(Freed);
  EXPECT_FALSE(IsWindow(Window));
  EXPECT_GE(Screen().MonitorCount(), 1);
}

TEST(FormWindows, ActivationIsReportedAndCaMinimizeMinimizes) {
  // Declared before the forms and therefore destroyed after them, so an event raised while a form
  // is torn down still finds its log.
  struct TEvents {
    std::vector<std::string> Log;
    void Activate(TObject*) { Log.push_back("activate"); }
    void Deactivate(TObject*) { Log.push_back("deactivate"); }
    void Close(TObject*, TCloseAction& Action) { Action = caMinimize; }
  } Events;
  TForm Form(nullptr);
  Form.SetBorderStyle(bsNone);
  Form.SetBounds(10, 10, 100, 100);
  Form.OnActivate = TNotifyEvent::Bind<&TEvents::Activate>(&Events);
  Form.OnDeactivate = TNotifyEvent::Bind<&TEvents::Deactivate>(&Events);
  Form.OnClose = TCloseEvent::Bind<&TEvents::Close>(&Events);
  Form.Show();
  TForm Other(nullptr);
  Other.SetBorderStyle(bsNone);
  Other.SetBounds(200, 10, 100, 100);
  Other.Show();
  HWND Window = static_cast<HWND>(Form.Handle());
  // Other is made active first, so that activating Form below is a real change. The log is then
  // cleared of what showing the two forms had caused.
  SetActiveWindow(static_cast<HWND>(Other.Handle()));
  vptest::PumpMessagesFor(50);
  Events.Log.clear();
  SetActiveWindow(Window);
  vptest::PumpMessagesFor(50);
  EXPECT_EQ(Screen().ActiveForm(), &Form);
  SetActiveWindow(static_cast<HWND>(Other.Handle()));
  vptest::PumpMessagesFor(50);
  EXPECT_EQ(Screen().ActiveForm(), &Other);
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"activate", "deactivate"}));
  Form.Close();
  // Window is the handle taken before the close, so this also shows that minimizing kept the
  // window.
  EXPECT_TRUE(IsIconic(Window));
}

// A form on its own is a window of the desktop: Show and Visible show and hide it, whether its
// window is made by showing it or existed before.
TEST(FormWindows, AStandAloneFormShowsAndHidesItsWindow) {
  // Each round builds a new form, so the second one does not inherit a window from the first. The
  // trace names the round in a failure message.
  for (const bool WindowFirst : {false, true}) {
    SCOPED_TRACE(WindowFirst ? "window made before showing" : "window made by showing");
    TForm Form(nullptr);
    Form.Position = poDesigned;
    Form.SetBorderStyle(bsNone);
    Form.SetBounds(40, 40, 120, 80);
    if (WindowFirst) Form.HandleNeeded();
    Form.Show();
    // This one handle is used for the checks that follow, so hiding and showing must act on the
    // same window and not replace it.
    const HWND Window = static_cast<HWND>(Form.WindowHandle());
    EXPECT_NE(Window, nullptr);
    EXPECT_TRUE(IsWindowVisible(Window));
    Form.SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(Window));
    Form.SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(Window));
    Form.Hide();
    EXPECT_FALSE(IsWindowVisible(Window));
  }
}
