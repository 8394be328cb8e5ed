// The effect's editor embedded in real host windows, driven only through the raw slots of the
// built VelvoPlug.dll: pmShowEditor places the panel in the host window and reports it in
// EditorHandle, hiding gives it back to the hidden form, a second host window takes it over,
// destroying a shown instance leaves nothing behind, show and destroy cycles leak nothing, and
// two instances keep their editors and hints apart.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PlugHost.h"
#include "ProcessResourcesWin32.h"

namespace {

using vphost::HostCall;
using vphost::HostCallKind;
using vphost::HostObject;
using vphost::PlugInstance;
using vphost::PlugLibrary;

void Pump() { vphost::PumpMessages(); }

class THostWindow {
 public:
  THostWindow() {
    // A function-local static registers the class once per process, however many host windows are
    // built. Registering the same name again would fail and trip the check below.
    static const bool Registered = [] {
      WNDCLASSW Class{};
      Class.lpfnWndProc = &DefWindowProcW;
      Class.hInstance = GetModuleHandleW(nullptr);
      Class.lpszClassName = L"EditorTestHost";
      Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      return RegisterClassW(&Class) != 0;
    }();
    EXPECT_TRUE(Registered);
    // WS_VISIBLE matters to the tests: IsWindowVisible reports true for a panel only while its
    // parents are visible as well.
    Handle = CreateWindowExW(0, L"EditorTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 40, 40,
                             400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    Pump();
  }
  ~THostWindow() { DestroyWindow(Handle); }
  THostWindow(const THostWindow&) = delete;
  THostWindow& operator=(const THostWindow&) = delete;
  intptr_t Value() const { return reinterpret_cast<intptr_t>(Handle); }
  HWND Handle = nullptr;
};

using vptest::ChildWindowCount;

SIZE WindowSize(HWND Window) {
  RECT R{};
  GetWindowRect(Window, &R);
  return SIZE{R.right - R.left, R.bottom - R.top};
}

// The DLL is loaded once for the whole suite, while each test gets its own host_. Tests hold their
// instances in local variables, so these are destroyed before host_ and before TearDownTestSuite
// deletes the library whose code they run.
class EditorEmbedding : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library_ = new PlugLibrary;
    std::string error;
    ASSERT_TRUE(library_->Load(VP_PLUGIN_PATH, error)) << error;
  }
  static void TearDownTestSuite() {
    delete library_;
    library_ = nullptr;
  }
  std::unique_ptr<PlugInstance> Create(HostObject& Host, int32_t Tag) {
    std::unique_ptr<PlugInstance> Plug = PlugInstance::Create(library_->Entry(), Host, Tag);
    EXPECT_NE(Plug, nullptr);
    return Plug;
  }
  static HWND Editor(const PlugInstance& Plug) { return reinterpret_cast<HWND>(Plug.EditorHandle()); }

  static PlugLibrary* library_;
  HostObject host_;
};
PlugLibrary* EditorEmbedding::library_ = nullptr;

TEST_F(EditorEmbedding, ShowHideAndASecondHostWindow) {
  THostWindow Host, Second;
  auto Plug = Create(host_, 7);
  // The last argument is the host window's handle as an integer. Passing 0 there, as further down,
  // hides the editor.
  EXPECT_EQ(Plug->HandleMessage(pmShowEditor, 0, Host.Value()), 0);
  Pump();
  HWND Panel = Editor(*Plug);
  ASSERT_NE(Panel, nullptr);
  EXPECT_EQ(GetParent(Panel), Host.Handle);
  EXPECT_TRUE(GetWindowLongW(Panel, GWL_STYLE) & WS_CHILD);
  EXPECT_TRUE(IsWindowVisible(Panel));
  const SIZE Size = WindowSize(Panel);
  // The size is that of the whole panel window in pixels, taken from its screen rectangle.
  EXPECT_EQ(Size.cx, 227);
  EXPECT_EQ(Size.cy, 148);

  EXPECT_EQ(Plug->HandleMessage(pmShowEditor, 0, 0), 0);
  Pump();
  EXPECT_EQ(Editor(*Plug), Panel);  // the same window, back in the hidden form
  EXPECT_EQ(ChildWindowCount(Host.Handle), 0);
  EXPECT_FALSE(IsWindowVisible(Panel));

  Plug->HandleMessage(pmShowEditor, 0, Host.Value());
  // There is no hide between the two shows, so the panel has to move straight from the first host
  // window to the second and leave no child behind in the first.
  Plug->HandleMessage(pmShowEditor, 0, Second.Value());
  Pump();
  EXPECT_EQ(Editor(*Plug), Panel);
  EXPECT_EQ(GetParent(Panel), Second.Handle);
  EXPECT_TRUE(IsWindowVisible(Panel));
  EXPECT_EQ(ChildWindowCount(Host.Handle), 0);
}

TEST_F(EditorEmbedding, DestroyingAShownInstanceLeavesNoWindow) {
  THostWindow Host;
  auto Plug = Create(host_, 7);
  Plug->HandleMessage(pmShowEditor, 0, Host.Value());
  Pump();
  HWND Panel = Editor(*Plug);
  ASSERT_TRUE(IsWindow(Panel));
  // The instance goes while its panel is still a child of Host. Host itself lives on, so the panel
  // can't have vanished merely because its parent was destroyed.
  Plug.reset();
  Pump();
  EXPECT_FALSE(IsWindow(Panel));
  EXPECT_EQ(ChildWindowCount(Host.Handle), 0);
}

TEST_F(EditorEmbedding, ShowHideDestroyCyclesLeakNothing) {
  THostWindow Host, Second;
  auto Cycle = [&] {
    auto Plug = Create(host_, 7);
    Plug->HandleMessage(pmShowEditor, 0, Host.Value());
    Plug->HandleMessage(pmShowEditor, 0, 0);
    // Each cycle covers show, hide, show in another window and destruction while shown, so a leak
    // on one of these paths repeats with every round.
    Plug->HandleMessage(pmShowEditor, 0, Second.Value());
    Pump();
    Plug.reset();
    Pump();
  };
  for (int I = 0; I < 3; ++I) Cycle();  // classes registered, caches warm
  host_.ClearCalls();
  // The baseline is taken after the warm-up and with the call record emptied, the same state the
  // loop below ends in. The comparison is exact, so even one resource left over from 200 cycles
  // fails the test.
  const vptest::TProcessResources Before = vptest::ProcessResources();
  for (int I = 0; I < 200; ++I) {
    Cycle();
    host_.ClearCalls();
  }
  EXPECT_EQ(vptest::ProcessResources(), Before);
}

TEST_F(EditorEmbedding, TwoInstancesKeepTheirEditorsAndHintsApart) {
  THostWindow HostA, HostB;
  HostObject OtherHost;
  auto A = Create(host_, 0xA);
  auto B = Create(OtherHost, 0xB);
  A->HandleMessage(pmShowEditor, 0, HostA.Value());
  B->HandleMessage(pmShowEditor, 0, HostB.Value());
  Pump();
  ASSERT_NE(Editor(*A), Editor(*B));
  EXPECT_EQ(GetParent(Editor(*A)), HostA.Handle);
  EXPECT_EQ(GetParent(Editor(*B)), HostB.Handle);

  // This sets the two volumes apart, so the hint texts differ as well as the tags: A stays at
  // 1.00, which is 0.0dB, and B goes to 1.90, where 20*log10(1.90) is about 5.6dB.
  B->AccessParameter(1, 320, pfSet | pfUpdateEditor);
  // Both records are emptied after the set-up, so the hints found below come from the mouse moves.
  host_.ClearCalls();
  OtherHost.ClearCalls();
  // The pointer over each volume knob (176, 76 in the panel): each hint goes to its own host.
  for (HWND Panel : {Editor(*A), Editor(*B)}) SendMessageW(Panel, WM_MOUSEMOVE, 0, MAKELPARAM(176, 76));
  // Copies the hints out in call order, which lets back() below stand for the latest text shown.
  auto Hints = [](const HostObject& Host) {
    std::vector<HostCall> Found;
    for (const HostCall& Call : Host.Calls())
      if (Call.Kind == HostCallKind::Hint) Found.push_back(Call);
    return Found;
  };
  const std::vector<HostCall> HintsA = Hints(host_), HintsB = Hints(OtherHost);
  ASSERT_FALSE(HintsA.empty());
  ASSERT_FALSE(HintsB.empty());
  for (const HostCall& Call : HintsA) EXPECT_EQ(Call.Tag, 0xA);
  for (const HostCall& Call : HintsB) EXPECT_EQ(Call.Tag, 0xB);
  EXPECT_EQ(HintsA.back().Text, "Volume 0.0dB  1.00");
  EXPECT_EQ(HintsB.back().Text, "Volume 5.6dB  1.90");

  // Hiding one leaves the other where it is.
  A->HandleMessage(pmShowEditor, 0, 0);
  Pump();
  EXPECT_TRUE(IsWindowVisible(Editor(*B)));
  EXPECT_EQ(GetParent(Editor(*B)), HostB.Handle);
}

}  // namespace
