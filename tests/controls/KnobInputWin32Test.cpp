// A knob behaviour in a real window driven by real pointer input (xdotool on the X display under
// Wine): a drag up with the pointer relocated through the system pointer, a wheel notch and a
// middle-click reset. The window forwards its mouse messages as the control class will.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "VectorWheelGeometry.h"
#include "WheelBehaviour.h"

namespace {

using namespace knob;

constexpr int WindowX = 300, WindowY = 300, Size = 56;

class TWindowHost final : public IWheelHost {
 public:
  void Changed() override { ++Changes; }
  bool HasReleaseHandler() override { return true; }
  void Released() override { ++Releases; }
  void InvalidateFace() override {}
  bool IsShownOnScreen() override { return false; }
  float TrueScale() override { return 1; }
  void StartAnim(TWheelAnim, bool) override {}
  bool StopAnim(TWheelAnim) override { return false; }
  int32_t AnimInterval() override { return 16; }
  void StartRepeat(TWheelTimer, int32_t) override {}
  void StopRepeat(TWheelTimer) override {}
  void SetCapture() override { ::SetCapture(Window); }
  void ReleaseCapture() override {
    if (::GetCapture() == Window) ::ReleaseCapture();
  }
  bool AnyCapture() override { return ::GetCapture() != nullptr; }
  void SetDoubleClicks(bool) override {}
  void UpdateCursor(int32_t) override {}
  TPointerPoint ScreenPoint(int32_t X, int32_t Y) override {
    POINT P{X, Y};
    ClientToScreen(Window, &P);
    return {P.x, P.y};
  }
  bool HasPopupMenu() override { return false; }
  bool RightCtrlDown() override { return false; }
  bool PressAndHold() override { return false; }
  int32_t ValueAtPoint(int32_t, int32_t, int32_t&) override { return 0; }
  int32_t HotZoneAt(int32_t, bool) override { return 0; }
  int32_t PauseMarksShown() override { return 0; }

  HWND Window = nullptr;
  int Changes = 0, Releases = 0;
};

TWindowHost Host;
TWheelBehaviour* Wheel = nullptr;

TShift ShiftOf(WPARAM Keys) {
  TShift S = 0;
  if (Keys & MK_SHIFT) S |= ssShift;
  if (Keys & MK_CONTROL) S |= ssCtrl;
  if (Keys & MK_LBUTTON) S |= ssLeft;
  if (Keys & MK_RBUTTON) S |= ssRight;
  if (Keys & MK_MBUTTON) S |= ssMiddle;
  return S;
}

LRESULT CALLBACK KnobWindowProc(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  const int32_t X = static_cast<int16_t>(LOWORD(LP)), Y = static_cast<int16_t>(HIWORD(LP));
  switch (Msg) {
    case WM_LBUTTONDOWN:
      ::SetCapture(W);  // the platform's capture of a left press
      Wheel->MouseDown(mbLeft, ShiftOf(WP), X, Y);
      return 0;
    case WM_MBUTTONDOWN:
      Wheel->MouseDown(mbMiddle, ShiftOf(WP), X, Y);
      return 0;
    case WM_MOUSEMOVE:
      Wheel->MouseMove(ShiftOf(WP), X, Y);
      return 0;
    case WM_LBUTTONUP:
      Wheel->MouseUp(mbLeft, ShiftOf(WP), X, Y);
      if (::GetCapture() == W) ::ReleaseCapture();
      return 0;
    case WM_MBUTTONUP:
      Wheel->MouseUp(mbMiddle, ShiftOf(WP), X, Y);
      return 0;
    case WM_MOUSEWHEEL:
      Wheel->MouseWheel(ShiftOf(GET_KEYSTATE_WPARAM(WP)), GET_WHEEL_DELTA_WPARAM(WP));
      return 0;
    default:
      return DefWindowProcW(W, Msg, WP, LP);
  }
}

void Pump(DWORD Milliseconds) {
  const DWORD End = GetTickCount() + Milliseconds;
  while (static_cast<int32_t>(End - GetTickCount()) > 0) {
    MSG M;
    while (PeekMessageW(&M, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&M);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Runs xdotool on the X display (Wine starts Unix programs given by their path) while the
// window keeps handling its messages.
bool XdoTool(const std::string& Args) {
  std::wstring Command = L"Z:\\usr\\bin\\xdotool ";
  for (char C : Args) Command.push_back(static_cast<wchar_t>(C));
  STARTUPINFOW Si{};
  Si.cb = sizeof(Si);
  PROCESS_INFORMATION Pi{};
  if (!CreateProcessW(nullptr, Command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Si, &Pi))
    return false;
  for (int I = 0; I < 500 && WaitForSingleObject(Pi.hProcess, 0) == WAIT_TIMEOUT; ++I) Pump(10);
  CloseHandle(Pi.hThread);
  CloseHandle(Pi.hProcess);
  Pump(150);
  return true;
}

TEST(KnobInput, RealPointerDragWheelAndReset) {
  TWheelBehaviour Behaviour(Host);
  Wheel = &Behaviour;
  // The editor's volume knob.
  Behaviour.SetMinMax(1, 320);
  Behaviour.MoveSpeed = 10;
  Behaviour.SetOptions(wwPause | wwAutoSize);
  Behaviour.SetDefaultValue(256);
  Behaviour.SetValue(100);

  WNDCLASSW Class{};
  Class.lpfnWndProc = KnobWindowProc;
  Class.hInstance = GetModuleHandleW(nullptr);
  Class.lpszClassName = L"KnobInputTest";
  Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  Class.style = CS_DBLCLKS;
  ASSERT_TRUE(RegisterClassW(&Class));
  Host.Window = CreateWindowExW(WS_EX_TOPMOST, L"KnobInputTest", L"knob", WS_POPUP | WS_VISIBLE, WindowX,
                                WindowY, Size, Size, nullptr, nullptr, Class.hInstance, nullptr);
  ASSERT_NE(Host.Window, nullptr);
  SetForegroundWindow(Host.Window);
  Pump(300);

  const int PressX = WindowX + 28, PressY = WindowY + 28;
  ASSERT_TRUE(XdoTool("mousemove " + std::to_string(PressX) + " " + std::to_string(PressY))) << "xdotool";
  ASSERT_TRUE(XdoTool("mousedown 1"));
  EXPECT_TRUE(Behaviour.Pressed());
  EXPECT_EQ(Behaviour.DragState(), 1);
  for (int Step = 0; Step < 4; ++Step) XdoTool("mousemove_relative -- 0 -10");
  CURSORINFO Info{};
  Info.cbSize = sizeof(Info);
  GetCursorInfo(&Info);
  EXPECT_EQ(Info.flags & CURSOR_SHOWING, 0u) << "hidden while dragging";
  XdoTool("mouseup 1");
  // 40 pixels up at 0.625 values per pixel, one change per movement, one release.
  EXPECT_EQ(Behaviour.Value(), 125);
  EXPECT_EQ(Host.Changes, 4);
  EXPECT_EQ(Host.Releases, 1);
  EXPECT_FALSE(Behaviour.Pressed());
  GetCursorInfo(&Info);
  EXPECT_NE(Info.flags & CURSOR_SHOWING, 0u) << "shown again";
  POINT P{};
  GetCursorPos(&P);
  EXPECT_EQ(P.x, PressX);
  EXPECT_EQ(P.y, PressY);

  XdoTool("click 4");  // one notch up
  EXPECT_EQ(Behaviour.Value(), 130);
  EXPECT_EQ(Host.Releases, 2);
  XdoTool("click 2");  // middle click: reset
  EXPECT_EQ(Behaviour.Value(), 256);
  EXPECT_EQ(Host.Releases, 3);
  EXPECT_EQ(GetCapture(), nullptr);

  Behaviour.Shutdown();
  DestroyWindow(Host.Window);
  Wheel = nullptr;
}

}  // namespace
