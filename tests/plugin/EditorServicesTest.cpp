// The adapter's editor services with real host windows under Wine: a small plug-in class embeds its
// own editor (a hidden form holding a 227 x 148 panel) on pmShowEditor as an effect does. The
// shared animation timer is a recording one, so the registrations of the editor tick and the hint
// tracker are seen directly and their callbacks can be run. Covered: registration while shown,
// hint routing between two editors and the tracker under the cursor, destruction while shown, the
// preview into a bottom-up 24-bit buffer, menu navigation and destruction with an open menu, and
// the knob menus built from host entries.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Application.h"
#include "LibraryUnits.h"
#include "ProcessResourcesWin32.h"
#include "CycleCount.h"
#include "QuickAnim.h"
#include "QuickFontModule.h"
#include "QuickPopup.h"
#include "QuickPopupPlatform.h"
#include "RecordingHost.h"
#include "VP_NativePlug.h"
#include "WPControl.h"

namespace {

using vcl::Application;
using vcl::TRect;

void Pump(int Rounds = 3) {
  for (int Round = 0; Round < Rounds; ++Round) {
    MSG Msg;
    while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
      if (Msg.message == WM_QUIT) continue;
      TranslateMessage(&Msg);
      DispatchMessageW(&Msg);
    }
    Sleep(2);
  }
}

// ---- the shared animation timer, recording ----------------------------------------------------------

struct TRecordingTimer {
  FcAnimTimer Object;
  std::vector<std::pair<FcAnimProc, void*>> Registered;
};
TRecordingTimer* Recorder = nullptr;

TRecordingTimer& Of(FcAnimTimer* T) { return *reinterpret_cast<TRecordingTimer*>(T); }
int32_t FC_API TicksDue(FcAnimTimer*) { return 1; }
int32_t FC_API IntervalOf(FcAnimTimer*) { return 16; }
void FC_API SetIntervalOf(FcAnimTimer*, int32_t) {}
int32_t FC_API PumpTimer(FcAnimTimer*) { return 0; }
void FC_API ReleaseTimer(FcAnimTimer*) {}
int32_t FC_API Register(FcAnimTimer* T, FcAnimProc P, void* Target) {
  auto& R = Of(T).Registered;
  if (std::find(R.begin(), R.end(), std::make_pair(P, Target)) != R.end()) return 2;
  R.emplace_back(P, Target);
  return 1;
}
int32_t FC_API Unregister(FcAnimTimer* T, FcAnimProc P, void* Target) {
  return std::erase(Of(T).Registered, std::make_pair(P, Target)) != 0;
}
int32_t FC_API UnregisterAll(FcAnimTimer* T, void* Target) {
  return std::erase_if(Of(T).Registered, [&](const auto& E) { return E.second == Target; }) != 0;
}
int32_t FC_API Count(FcAnimTimer* T) { return static_cast<int32_t>(Of(T).Registered.size()); }
const FcAnimTimerOps RecordingOps = {TicksDue, IntervalOf, SetIntervalOf, PumpTimer, ReleaseTimer,
                                     Register, Unregister, UnregisterAll, Count};
FcAnimTimer* FC_API AcquireRecorder() { return &Recorder->Object; }

// ---- host windows -----------------------------------------------------------------------------------

// Host windows sit in a corner of the screen that other tests running at the same time leave
// alone, so that the cursor over an editor is over that editor.
constexpr int kHostAreaX = 880, kHostAreaY = 680;

class THostWindow {
 public:
  THostWindow(int X, int Y) {
    static const bool Registered = [] {
      WNDCLASSW Class{};
      Class.lpfnWndProc = &DefWindowProcW;
      Class.hInstance = GetModuleHandleW(nullptr);
      Class.lpszClassName = L"EditorServicesHost";
      Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      return RegisterClassW(&Class) != 0;
    }();
    EXPECT_TRUE(Registered);
    Handle = CreateWindowExW(WS_EX_TOPMOST, L"EditorServicesHost", L"host", WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE,
                             kHostAreaX + X, kHostAreaY + Y, 300, 220, nullptr, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
    Pump();
  }
  ~THostWindow() { DestroyWindow(Handle); }
  THostWindow(const THostWindow&) = delete;
  THostWindow& operator=(const THostWindow&) = delete;
  intptr_t Value() const { return reinterpret_cast<intptr_t>(Handle); }
  HWND Handle = nullptr;
};

// ---- a small plug-in with its own editor -----------------------------------------------------------

// A face that paints pixel (x, y) in red x, green y, blue 0x5A, so that a copy shows where every
// pixel came from.
class TPatternFace : public TQuickGraphicControl {
 public:
  TPatternFace(vcl::TComponent* Owner, vcl::TWinControl* Parent, const TRect& Bounds, const char* HintText)
      : TQuickGraphicControl(Owner) {
    SetBoundsRect(Bounds);
    Hint = HintText;
    if (Parent) SetParent(Parent);
  }
  void PaintFace(TDIB& DIB, bool OverlayPass) override {
    if (OverlayPass) return;
    for (int32_t Y = 0; Y < Height(); ++Y)
      for (int32_t X = 0; X < Width(); ++X) {
        const uint32_t Color = 0xFF000000u | (uint32_t(X & 255) << 16) | (uint32_t(Y & 255) << 8) | 0x5A;
        DIB.FillRect(TRect{X, Y, X + 1, Y + 1}, Color, 256);
      }
  }
};

class TServicesEditor : public TPluginSupportForm {
 public:
  explicit TServicesEditor(const char* HintText) : TPluginSupportForm(nullptr) {
    Panel = new TWPControlForm(this);
    Panel->SetBoundsRect(TRect{0, 0, 227, 148});
    Panel->SetParent(this);
    Face = new TPatternFace(this, Panel, TRect{0, 0, 227, 148}, HintText);
  }
  TWPControlForm* Panel;
  TPatternFace* Face;
};

class TServicesPlug : public TNativeVelvoPlug {
 public:
  TServicesPlug(int32_t Tag, TPlugHost* Host, const char* HintText) : TNativeVelvoPlug(Tag, Host) {
    Editor = Form = new TServicesEditor(HintText);
  }
  // The adapter's part first, then the editor's embedding, as an effect does it.
  int32_t VP_STDCALL HandleMessage(int32_t ID, int32_t Index, intptr_t Value) override {
    if (const int32_t Result = TNativeVelvoPlug::HandleMessage(ID, Index, Value)) return Result;
    if (ID == pmShowEditor) {
      if (Value == 0)
        EditorHandle = reinterpret_cast<HostWindow>(Detach(Form->Panel, Form));
      else if (IsWindow(reinterpret_cast<HWND>(Value)))
        EditorHandle = reinterpret_cast<HostWindow>(Attach(Form->Panel, reinterpret_cast<vcl::TWindowHandle>(Value)));
    }
    return 0;
  }
  int32_t VP_STDCALL TransferState(IStream*, int32_t) override { return 0; }
  void VP_STDCALL QueryName(int32_t, int32_t, int32_t, char*) override {}
  int32_t VP_STDCALL AccessParameter(int32_t, int32_t Value, int32_t) override { return Value; }
  void VP_STDCALL RenderEffect(const float*, float*, int32_t) override {}
  void EditorTick() override { ++Ticks; }

  TServicesEditor* Form;
  int Ticks = 0;
};

class EditorServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFontCacheMissingNotice([](const char*, const char*) {});
    InitializeLibraryUnits();
    Timer.Object.Ops = &RecordingOps;
    Recorder = &Timer;
    SetAnimTimerSource(&AcquireRecorder);
  }
  void TearDown() override {
    while (!Live.empty()) Destroy(Live.back());
    EXPECT_EQ(PlugHelper->Instances.Count, 0);
    EXPECT_EQ(PlugHelper->ShownEditors.Count, 0);
    EXPECT_TRUE(Timer.Registered.empty());
    Application.CancelHint();
    SetAnimTimerSource(nullptr);
    Recorder = nullptr;
    Pump();
  }
  TServicesPlug* Create(TRecordingHost& Host, int32_t Tag, const char* HintText = "Face|Long face hint") {
    auto* Plug = new TServicesPlug(Tag, Host.Object(), HintText);
    Live.push_back(Plug);
    return Plug;
  }
  void Destroy(TServicesPlug* Plug) {
    std::erase(Live, Plug);
    SlotsOf(Plug).DestroyInstance(Plug);
  }
  static int32_t Send(TServicesPlug* Plug, int32_t ID, int32_t Index, intptr_t Value) {
    return SlotsOf(Plug).HandleMessage(Plug, ID, Index, Value);
  }
  // The registrations of one target, by callback.
  std::vector<FcAnimProc> RegistrationsOf(const void* Target) const {
    std::vector<FcAnimProc> Procs;
    for (const auto& [Proc, Registered] : Timer.Registered)
      if (Registered == Target) Procs.push_back(Proc);
    return Procs;
  }
  // Runs the one registration of Target, as a timer tick would.
  void Tick(const void* Target) {
    const std::vector<FcAnimProc> Procs = RegistrationsOf(Target);
    ASSERT_EQ(Procs.size(), 1u);
    Procs[0](const_cast<void*>(Target));
  }
  std::vector<void*> Shown() const {
    std::vector<void*> Result;
    for (int32_t I = 0; I < PlugHelper->ShownEditors.Count; ++I) Result.push_back(PlugHelper->ShownEditors.Items[I]);
    return Result;
  }

  TRecordingTimer Timer;
  std::vector<TServicesPlug*> Live;
};

// ---- registrations ------------------------------------------------------------------------------

TEST_F(EditorServicesTest, TheTickAndTheHintTrackerRunExactlyWhileEditorsAreShown) {
  THostWindow HostWindow(20, 20);
  TRecordingHost HostA, HostB;
  TServicesPlug* A = Create(HostA, 1);
  TServicesPlug* B = Create(HostB, 2);
  EXPECT_TRUE(Timer.Registered.empty());

  EXPECT_EQ(Send(A, pmShowEditor, 0, 0x4711), 0);  // no window: nothing happens
  EXPECT_TRUE(Timer.Registered.empty());
  EXPECT_TRUE(Shown().empty());

  EXPECT_EQ(Send(A, pmShowEditor, 0, HostWindow.Value()), 0);
  EXPECT_EQ(RegistrationsOf(A).size(), 1u);
  EXPECT_EQ(RegistrationsOf(PlugHelper).size(), 1u);
  EXPECT_NE(A->EditorHandle, 0u);
  Send(A, pmShowEditor, 0, HostWindow.Value());  // shown twice: still one of each
  EXPECT_EQ(RegistrationsOf(A).size(), 1u);
  EXPECT_EQ(RegistrationsOf(PlugHelper).size(), 1u);
  EXPECT_EQ(Shown(), std::vector<void*>{A});

  Tick(A);
  Tick(A);
  EXPECT_EQ(A->Ticks, 2);
  EXPECT_EQ(B->Ticks, 0);

  Send(B, pmShowEditor, 0, HostWindow.Value());
  EXPECT_EQ(RegistrationsOf(B).size(), 1u);
  EXPECT_EQ(RegistrationsOf(PlugHelper).size(), 1u);
  EXPECT_EQ(Shown(), (std::vector<void*>{A, B}));

  Send(A, pmShowEditor, 0, 0);  // hiding one leaves the tracker for the other
  EXPECT_TRUE(RegistrationsOf(A).empty());
  EXPECT_EQ(RegistrationsOf(PlugHelper).size(), 1u);
  EXPECT_NE(A->EditorHandle, 0u);  // the panel's handle stays
  Send(B, pmShowEditor, 0, 0);
  EXPECT_TRUE(Timer.Registered.empty());
  Send(B, pmShowEditor, 0, 0);  // hiding a hidden editor is harmless
  EXPECT_TRUE(Timer.Registered.empty());

  Send(B, pmShowEditor, 0, HostWindow.Value());  // showing again registers both again
  EXPECT_EQ(RegistrationsOf(B).size(), 1u);
  EXPECT_EQ(RegistrationsOf(PlugHelper).size(), 1u);
  B->KeepTickWhenHidden = true;  // a descendant that ticks while hidden
  Send(B, pmShowEditor, 0, 0);
  EXPECT_EQ(RegistrationsOf(B).size(), 1u);
  EXPECT_TRUE(RegistrationsOf(PlugHelper).empty());
  EXPECT_TRUE(Shown().empty());
}

TEST_F(EditorServicesTest, DestroyingWhileShownLeavesNothingBehind) {
  THostWindow HostWindow(20, 20);
  TRecordingHost HostA, HostB;
  TServicesPlug* A = Create(HostA, 1);
  TServicesPlug* B = Create(HostB, 2);
  Send(A, pmShowEditor, 0, HostWindow.Value());
  Send(B, pmShowEditor, 0, HostWindow.Value());
  const HWND PanelA = reinterpret_cast<HWND>(A->EditorHandle);

  Destroy(A);
  EXPECT_FALSE(IsWindow(PanelA));
  EXPECT_EQ(Shown(), std::vector<void*>{B});
  EXPECT_TRUE(RegistrationsOf(A).empty());
  EXPECT_EQ(RegistrationsOf(PlugHelper).size(), 1u);  // B is still shown

  Destroy(B);  // the last shown editor: the tracker goes too
  EXPECT_TRUE(Timer.Registered.empty());
  EXPECT_EQ(GetWindow(HostWindow.Handle, GW_CHILD), nullptr);
}

TEST_F(EditorServicesTest, ShowHideDestroyCyclesLeakNothing) {
  THostWindow First(20, 20), Second(360, 20);
  const auto Cycle = [&] {
    TRecordingHost Host;
    TServicesPlug* Plug = Create(Host, 1);
    Send(Plug, pmShowEditor, 0, First.Value());
    Send(Plug, pmShowEditor, 0, 0);
    Send(Plug, pmShowEditor, 0, Second.Value());  // destroyed while shown in another window
    Destroy(Plug);
  };
  Cycle();  // what is made once on first use stays
  Pump();
  const vptest::TProcessResources Before = vptest::ProcessResources();
  for (int I = 0; I < vptest::CycleCount(200); ++I) Cycle();
  Pump();
  EXPECT_EQ(vptest::ProcessResources(), Before);
  EXPECT_EQ(vptest::ChildWindowCount(First.Handle) + vptest::ChildWindowCount(Second.Handle), 0);
  EXPECT_TRUE(Timer.Registered.empty());
}

// ---- hints ----------------------------------------------------------------------------------------

// Makes Control the application's hint control and sets its hint, as a mouse move would.
void HintFrom(vcl::TControl* Control, const std::string& Text) {
  Application.HintMouseMessage(Control);
  Application.SetHint(Text);
}

TEST_F(EditorServicesTest, EachHintReachesTheHostOfTheEditorThatOwnsItsControl) {
  THostWindow WindowA(20, 20), WindowB(360, 20);
  TRecordingHost HostA, HostB;
  TServicesPlug* A = Create(HostA, 1);
  TServicesPlug* B = Create(HostB, 2);
  HintFrom(A->Form->Face, "nobody shown");
  EXPECT_TRUE(HostA.Hints.empty() && HostB.Hints.empty());

  Send(A, pmShowEditor, 0, WindowA.Value());
  Send(B, pmShowEditor, 0, WindowB.Value());
  TPatternFace Foreign(nullptr, nullptr, TRect{0, 0, 10, 10}, "foreign");
  // Windowless and parented in B's panel, owned by nobody: B's by its window.
  TPatternFace InBPanel(nullptr, B->Form->Panel, TRect{0, 0, 10, 10}, "in B's panel");
  // Owned by B's editor, with no window: B's by ownership.
  auto* OwnedByB = new TPatternFace(B->Editor, nullptr, TRect{0, 0, 10, 10}, "owned by B");
  const struct {
    vcl::TControl* Control;
    const char* Hint;
    TRecordingHost* Expected;
  } Cases[] = {
      {B->Form->Face, "Short|Volume -3.0 dB", &HostB},
      {A->Form->Face, "Balance 12% left", &HostA},
      {&InBPanel, "B by window", &HostB},
      {OwnedByB, "B by owner", &HostB},
      {&Foreign, "Nobody's", &HostA},  // the editor shown first
      {nullptr, "No control", &HostA},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Hint);
    HostA.Hints.clear();
    HostB.Hints.clear();
    if (Case.Control) {
      HintFrom(Case.Control, Case.Hint);
    } else {
      Application.CancelHint();  // its empty hint goes to the editor shown first as well
      HostA.Hints.clear();
      Application.SetHint(Case.Hint);
    }
    TRecordingHost& Other = Case.Expected == &HostA ? HostB : HostA;
    ASSERT_EQ(Case.Expected->Hints.size(), 1u);
    EXPECT_EQ(Case.Expected->Hints[0].Text, vcl::GetLongHint(Case.Hint));
    EXPECT_EQ(Case.Expected->Hints[0].Tag, Case.Expected == &HostA ? 1 : 2);
    EXPECT_TRUE(Other.Hints.empty());
  }

  Send(A, pmShowEditor, 0, 0);  // B is now the only one shown: everything goes there
  HostB.Hints.clear();
  HintFrom(&Foreign, "Next");
  ASSERT_EQ(HostB.Hints.size(), 1u);
  EXPECT_EQ(HostB.Hints[0].Text, "Next");
  Application.CancelHint();
}

TEST_F(EditorServicesTest, TheHintTrackerTakesTheControlUnderTheCursor) {
  THostWindow WindowA(20, 20), WindowB(360, 20);
  TRecordingHost HostA, HostB;
  TServicesPlug* A = Create(HostA, 1, "Face A|Alpha");
  TServicesPlug* B = Create(HostB, 2, "Face B|Beta");
  Send(A, pmShowEditor, 0, WindowA.Value());
  Send(B, pmShowEditor, 0, WindowB.Value());
  Pump();
  // The move reaches this thread as a mouse message, which is how the tracker learns of it.
  const auto PointAtFace = [](TServicesPlug* Plug) {
    const vcl::TPoint P = Plug->Form->Face->ClientToScreen(vcl::TPoint{100, 70});
    SetCursorPos(P.X, P.Y);
    Pump();
  };

  PointAtFace(B);
  Tick(PlugHelper);
  EXPECT_EQ(Application.HintControl(), B->Form->Face);
  EXPECT_EQ(Application.Hint(), "Face B|Beta");
  ASSERT_FALSE(HostB.Hints.empty());
  EXPECT_EQ(HostB.Hints.back().Text, "Beta");
  EXPECT_TRUE(HostA.Hints.empty());

  A->Form->Face->SetEnabled(false);  // disabled controls still show their hint
  PointAtFace(A);
  Tick(PlugHelper);
  EXPECT_EQ(Application.HintControl(), A->Form->Face);
  ASSERT_FALSE(HostA.Hints.empty());
  EXPECT_EQ(HostA.Hints.back().Text, "Alpha");

  vcl::SetCaptureControl(A->Form->Face);  // a drag in progress: the hint stays where it is
  PointAtFace(B);
  Tick(PlugHelper);
  EXPECT_EQ(Application.HintControl(), A->Form->Face);
  EXPECT_EQ(Application.Hint(), "Face A|Alpha");
  vcl::SetCaptureControl(nullptr);
  Tick(PlugHelper);
  EXPECT_EQ(Application.HintControl(), B->Form->Face);

  // A change under a still pointer is taken up within the recheck period.
  B->Form->Face->Hint = "Face B|Gamma";
  Sleep(TPlugHelper::kHintRecheckMs + 50);
  Tick(PlugHelper);
  EXPECT_EQ(Application.Hint(), "Face B|Gamma");
  EXPECT_EQ(HostB.Hints.back().Text, "Gamma");
  Application.CancelHint();
}

// ---- preview --------------------------------------------------------------------------------------

// The pixel the pattern face has at (X, Y) of the editor, in the host's blue, green, red order.
std::vector<uint8_t> PatternPixel(int32_t X, int32_t Y) {
  return {0x5A, static_cast<uint8_t>(Y), static_cast<uint8_t>(X)};
}

TEST_F(EditorServicesTest, ThePreviewIsTheEditorsTopLeftCornerBottomRowFirst) {
  THostWindow HostWindow(20, 20);
  TRecordingHost Host;
  TServicesPlug* Plug = Create(Host, 1);
  Send(Plug, pmShowEditor, 0, HostWindow.Value());
  Pump();

  constexpr int32_t W = 100, H = 50;
  std::vector<uint8_t> Pixels(3 * W * H + 16, 0xEE);  // 16 bytes of guard behind the image
  PreviewRequest Request{Pixels.data(), W, H, 0, 0, 0};
  EXPECT_EQ(Send(Plug, pmEditorPreview, 0, reinterpret_cast<intptr_t>(&Request)), 0);
  EXPECT_EQ(Request.Width, W);
  EXPECT_EQ(Request.Height, H);
  EXPECT_TRUE(Plug->PreviewTaken);
  int32_t Wrong = 0;
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) {
      const uint8_t* P = &Pixels[3 * ((H - 1 - Y) * W + X)];
      if (std::vector<uint8_t>(P, P + 3) != PatternPixel(X, Y) && ++Wrong <= 5)
        ADD_FAILURE() << "pixel " << X << "," << Y << ": " << int(P[0]) << " " << int(P[1]) << " " << int(P[2]);
    }
  EXPECT_EQ(Wrong, 0);
  EXPECT_TRUE(std::all_of(Pixels.end() - 16, Pixels.end(), [](uint8_t B) { return B == 0xEE; }));

  // A larger maximum gets the whole editor.
  std::vector<uint8_t> Whole(3 * 400 * 300, 0xEE);
  PreviewRequest Large{Whole.data(), 400, 300, 0, 0, 0};
  Send(Plug, pmEditorPreview, 0, reinterpret_cast<intptr_t>(&Large));
  EXPECT_EQ(Large.Width, 227);
  EXPECT_EQ(Large.Height, 148);
  EXPECT_EQ(std::vector<uint8_t>(&Whole[0], &Whole[3]), PatternPixel(0, 147));
  EXPECT_EQ(std::vector<uint8_t>(&Whole[3 * (227 * 148 - 1)], &Whole[3 * 227 * 148]), PatternPixel(226, 0));
  EXPECT_EQ(Whole[3 * 227 * 148], 0xEE);
}

TEST_F(EditorServicesTest, PreviewRequestsThatCannotBeDrawnWriteNothing) {
  THostWindow HostWindow(20, 20);
  TRecordingHost Host;
  TServicesPlug* Plug = Create(Host, 1);
  std::vector<uint8_t> Pixels(3 * 64 * 64, 0xEE);
  const auto Untouched = [&] { return std::all_of(Pixels.begin(), Pixels.end(), [](uint8_t B) { return B == 0xEE; }); };

  PreviewRequest BeforeShow{Pixels.data(), 64, 64, 0, 0, 0};  // the editor has no window yet
  Send(Plug, pmEditorPreview, 0, reinterpret_cast<intptr_t>(&BeforeShow));
  EXPECT_EQ(BeforeShow.Width, 0);
  EXPECT_FALSE(Plug->PreviewTaken);

  Send(Plug, pmShowEditor, 0, HostWindow.Value());
  EXPECT_EQ(Send(Plug, pmEditorPreview, 0, 0), 0);  // no request at all
  const struct {
    const char* Name;
    PreviewRequest Request;
  } Cases[] = {
      {"no pixels", {nullptr, 64, 64, 0, 0, 0}},
      {"negative width", {Pixels.data(), -1, 64, 0, 0, 0}},
      {"negative height", {Pixels.data(), 64, -5, 0, 0, 0}},
      {"width already set", {Pixels.data(), 64, 64, 0, 7, 9}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    PreviewRequest Request = Case.Request;
    EXPECT_EQ(Send(Plug, pmEditorPreview, 0, reinterpret_cast<intptr_t>(&Request)), 0);
    EXPECT_EQ(std::memcmp(&Request, &Case.Request, sizeof Request), 0);
    EXPECT_TRUE(Untouched());
  }
  EXPECT_FALSE(Plug->PreviewTaken);

  PreviewRequest Empty{Pixels.data(), 0, 64, 0, 0, 0};  // a zero maximum draws nothing
  Send(Plug, pmEditorPreview, 0, reinterpret_cast<intptr_t>(&Empty));
  EXPECT_EQ(Empty.Width, 0);
  EXPECT_EQ(Empty.Height, 64);
  EXPECT_TRUE(Untouched());
}

// ---- menus ---------------------------------------------------------------------------------------

constexpr int32_t kRowHeight = 20;
int LiveMenuWindows = 0;

// One column of 20-pixel rows standing for the custom-drawn menu window.
class TTestMenuWindow final : public TQuickMenuWindow {
 public:
  using TQuickMenuWindow::TQuickMenuWindow;
  ~TTestMenuWindow() override {
    if (Window_) CloseHandle();
  }
  void CreateHandle() override {
    Window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP, 0, 0, 100,
                              kRowHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ++LiveMenuWindows;
  }
  void* Handle() const override { return Window_; }
  void LayoutAt(int32_t X, int32_t Y) override {
    FillInfos();
    int32_t Top = 0;
    for (TMenuInfo& Info : Infos) {
      if (!Info.Visible) continue;
      Info.Rect = vcl::Rect(0, Top, 100, Top + kRowHeight);
      Top += kRowHeight;
    }
    Bounds = vcl::Bounds(X, Y, 100, Top);
    SetWindowPos(Window_, HWND_TOPMOST, X, Y, 100, Top, SWP_NOACTIVATE);
  }
  void ShowNoActivate() override { ShowWindow(Window_, SW_SHOWNOACTIVATE); }
  void SetTargetAlpha(int32_t) override {}
  void SelectionChanged(int32_t, int32_t) override {}
  void CloseHandle() override {
    DestroyWindow(Window_);
    Window_ = nullptr;
    --LiveMenuWindows;
  }

 private:
  HWND Window_ = nullptr;
};

TQuickMenuWindow* MakeTestMenuWindow(TQuickPopupMenu* Menu, vcl::TMenuItem* Item, int32_t Level) {
  return new TTestMenuWindow(Menu, Item, Level);
}

// Runs actions from the message queue, that is inside the menu's modal loop.
class TLoopDriver {
 public:
  TLoopDriver() {
    WNDCLASSW Class{};
    Class.lpfnWndProc = &Proc;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = L"EditorServicesDriver";
    RegisterClassW(&Class);
    Window = CreateWindowExW(0, L"EditorServicesDriver", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, Class.hInstance,
                             nullptr);
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TLoopDriver() { DestroyWindow(Window); }
  void Post(std::function<void()> Action) {
    Actions.push_back(std::move(Action));
    PostMessageW(Window, WM_APP + 1, Actions.size() - 1, 0);
  }

 private:
  static LRESULT CALLBACK Proc(HWND W, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* Self = reinterpret_cast<TLoopDriver*>(GetWindowLongPtrW(W, GWLP_USERDATA));
    if (Msg == WM_APP + 1 && Self) {
      Self->Actions[WParam]();
      return 0;
    }
    return DefWindowProcW(W, Msg, WParam, LParam);
  }
  HWND Window = nullptr;
  std::deque<std::function<void()>> Actions;
};

// A menu that a fault keeps open would hang the run: the watchdog closes it and fails.
void CALLBACK MenuWatchdog(HWND, UINT, UINT_PTR, DWORD) {
  if (CloseActiveMenu()) ADD_FAILURE() << "the menu stayed open; the watchdog closed it";
}

class EditorMenuTest : public EditorServicesTest {
 protected:
  void SetUp() override {
    EditorServicesTest::SetUp();
    Watchdog = SetTimer(nullptr, 0, 10000, &MenuWatchdog);
    Previous = SetMenuWindowFactory(&MakeTestMenuWindow);
  }
  void TearDown() override {
    SetMenuWindowFactory(Previous);
    KillTimer(nullptr, Watchdog);
    EXPECT_FALSE(IsMenuActive());
    EXPECT_FALSE(quickpopup::HooksInstalled());
    EXPECT_EQ(LiveMenuWindows, 0);
    EditorServicesTest::TearDown();
  }
  TQuickPopupMenu* MenuOwnedBy(vcl::TComponent* Owner) {
    auto* Menu = new TQuickPopupMenu(Owner);
    for (const char* Caption : {"One", "Two"}) {
      vcl::TMenuItem* Item = Menu->CreateMenuItem(Menu);
      Item->Caption = Caption;
      Item->OnClick = vcl::TNotifyEvent::Bind<&EditorMenuTest::Clicked>(this);
      Menu->Items()->Add(Item);
    }
    return Menu;
  }
  void Clicked(vcl::TObject* Sender) { Clicks.push_back(static_cast<vcl::TMenuItem*>(Sender)->Caption); }

  UINT_PTR Watchdog = 0;
  TQuickMenuWindowFactory Previous = nullptr;
  TLoopDriver Driver;
  std::vector<std::string> Clicks;
};

TEST_F(EditorMenuTest, NavigationCodesReachTheOpenMenu) {
  THostWindow HostWindow(20, 20);
  TRecordingHost Host;
  TServicesPlug* Plug = Create(Host, 1);
  Send(Plug, pmShowEditor, 0, HostWindow.Value());
  EXPECT_EQ(Send(Plug, pmMenuNavigate, 14, 1), 0);  // no menu open

  TQuickPopupMenu* Menu = MenuOwnedBy(Plug->Editor);
  std::vector<int32_t> Answers;
  // Down, an unlisted code, Enter without a press, Down, Enter.
  const std::pair<int32_t, int32_t> Codes[] = {{14, 1}, {12, 1}, {10, 0}, {41, 1}, {10, 1}};
  for (auto [Code, Value] : Codes)
    Driver.Post([&, Code, Value] { Answers.push_back(Send(Plug, pmMenuNavigate, Code, Value)); });
  Menu->PopupEx(100, 100, nullptr, Plug->Form->Face);
  EXPECT_EQ(Answers, (std::vector<int32_t>{1, 0, 1, 1, 1}));
  Pump();
  EXPECT_EQ(Clicks, std::vector<std::string>{"Two"});
  EXPECT_EQ(Send(Plug, pmMenuNavigate, 10, 1), 0);  // closed again
}

TEST_F(EditorMenuTest, DestroyingAnInstanceClosesAMenuOpenOnItsEditorOnly) {
  THostWindow HostWindow(20, 20);
  // A menu shared by every editor (owned elsewhere) and one owned by the editor itself.
  for (bool OwnedByEditor : {false, true}) {
    SCOPED_TRACE(OwnedByEditor ? "the editor's menu" : "a shared menu");
    TRecordingHost HostA, HostB;
    TServicesPlug* A = Create(HostA, 1);
    TServicesPlug* B = Create(HostB, 2);
    Send(A, pmShowEditor, 0, HostWindow.Value());
    Send(B, pmShowEditor, 0, HostWindow.Value());
    vcl::TComponent Module(nullptr);
    TQuickPopupMenu* Menu = MenuOwnedBy(OwnedByEditor ? A->Editor : &Module);
    const std::weak_ptr<bool> MenuAlive = Menu->AliveToken();
    std::vector<bool> OpenAfter;
    Driver.Post([&] {
      Destroy(B);  // another instance: the menu stays
      OpenAfter.push_back(IsMenuActive());
      Destroy(A);
      OpenAfter.push_back(IsMenuActive());
    });
    Menu->PopupEx(100, 100, nullptr, A->Form->Face);
    EXPECT_EQ(OpenAfter, (std::vector<bool>{true, false}));
    EXPECT_EQ(MenuAlive.expired(), OwnedByEditor);
    if (!OwnedByEditor) {
      EXPECT_EQ(Menu->PopupComponent, nullptr);  // the face went with its editor
    }
    Pump();
    EXPECT_TRUE(Clicks.empty());
    EXPECT_EQ(LiveMenuWindows, 0);
  }
}

// ---- knob menus from host entries ---------------------------------------------------------------

class ParamMenuTest : public EditorServicesTest {
 protected:
  void SetUp() override {
    EditorServicesTest::SetUp();
    Plug = Create(Host, 5);
    Menu = std::make_unique<TQuickPopupMenu>(nullptr);
    for (const char* Caption : {"&Reset", "-", "stale 1", "stale 2", "stale 3"}) {
      auto* Item = new vcl::TMenuItem(Menu.get());
      Item->Caption = Caption;
      Menu->Items()->Add(Item);
    }
  }
  void Build(int32_t Keep) {
    BuildParamMenu(Plug, Menu->Items(), 1, vcl::TNotifyEvent::Bind<&ParamMenuTest::Clicked>(this), Keep);
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> Result;
    for (int32_t I = 0; I < Menu->Items()->Count(); ++I) Result.push_back(Menu->Items()->Items(I)->Caption);
    return Result;
  }
  void Clicked(vcl::TObject* Sender) { ClickedTags.push_back(static_cast<vcl::TMenuItem*>(Sender)->Tag); }

  TRecordingHost Host;
  TServicesPlug* Plug = nullptr;
  std::unique_ptr<TQuickPopupMenu> Menu;
  std::vector<intptr_t> ClickedTags;
};

TEST_F(ParamMenuTest, KeepsTheLeadingItemsAndAppendsTheHostsEntries) {
  ParamMenuEntry Entries[] = {{"Link to controller", 0}, {"Automate \xc3\xa9", pmeChecked}, {"Unlink", pmeDisabled}};
  std::vector<std::pair<int32_t, intptr_t>> Asked;
  Host.ParamMenuEntries = [&](int32_t Index, intptr_t N) -> intptr_t {
    Asked.emplace_back(Index, N);
    return N < 3 ? reinterpret_cast<intptr_t>(&Entries[N]) : 0;
  };
  Build(2);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"&Reset", "-", "Link to controller", "Automate \xc3\xa9", "Unlink"}));
  EXPECT_EQ(Asked, (std::vector<std::pair<int32_t, intptr_t>>{{1, 0}, {1, 1}, {1, 2}, {1, 3}}));
  vcl::TMenuItem& Root = *Menu->Items();
  EXPECT_TRUE(Root.Items(0)->Visible);
  EXPECT_FALSE(Root.Items(1)->Visible);  // the separator before no longer separates anything kept
  for (int32_t N = 0; N < 3; ++N) {
    vcl::TMenuItem& Item = *Root.Items(2 + N);
    EXPECT_EQ(Item.Tag, N);
    EXPECT_EQ(Item.Checked(), N == 1) << N;
    EXPECT_EQ(Item.Enabled, N != 2) << N;
    Item.Click();
  }
  EXPECT_EQ(ClickedTags, (std::vector<intptr_t>{0, 1, 2}));

  Host.ParamMenuEntries = nullptr;  // the host has nothing now: a rebuild leaves the kept items
  Build(2);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"&Reset", "-"}));
}

TEST_F(ParamMenuTest, OddHostsAndKeepValues) {
  ParamMenuEntry Endless{"again", 0}, NoCaption{nullptr, 0};
  Host.ParamMenuEntries = [&](int32_t, intptr_t) { return reinterpret_cast<intptr_t>(&Endless); };
  Build(2);  // a host that never ends its list is cut off
  EXPECT_EQ(Menu->Items()->Count(), 2 + kMaxParamMenuEntries);
  EXPECT_EQ(Host.CountOf(hmParamMenuEntry), kMaxParamMenuEntries);

  Host.ParamMenuEntries = [&](int32_t, intptr_t N) { return N == 0 ? reinterpret_cast<intptr_t>(&NoCaption) : 0; };
  Build(1);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"&Reset", ""}));

  Build(5);  // item Keep - 1 lies outside the menu: nothing is hidden or deleted
  EXPECT_EQ(Captions(), (std::vector<std::string>{"&Reset", "", ""}));
  EXPECT_TRUE(Menu->Items()->Items(1)->Visible);
  Build(0);
  EXPECT_EQ(Captions(), std::vector<std::string>{""});
}

}  // namespace
