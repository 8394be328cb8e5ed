// The effect's editor in process (Windows tree): the form an instance builds, its knobs' change
// and hint events, the shared knob menu opened on knobs of two instances (through a test menu
// window inside the menu's real modal loop), the meter fed from block peaks and painted by the
// form, and the editor messages of the effect.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "DIBmp.h"
#include "QuickDispMetrics.h"
#include "ReferenceImage.h"
#include "TestPaths.h"
#include "EditorValues.h"
#include "PlugEntry.h"
#include "QuickAnim.h"
#include "QuickControlsWin32.h"
#include "QuickPaintList.h"
#include "QuickPopup.h"
#include "SynthForm.h"
#include "SynthRes.h"
#include "TestPlug.h"
#include "WAVScopeDirect.h"

namespace {

// ---- a host that records what the plug-in tells it and offers three menu entries per knob -------

struct THostCall {
  int32_t Tag, ID, Index;
  intptr_t Value;
};

class TTestHost : public TPlugHost {
 public:
  TTestHost() {
    Table = &Slots;
    AppWindow = 0;
  }
  std::vector<THostCall> Dispatches;
  std::vector<THostCall> Changes;  // ID: the parameter
  std::vector<std::pair<int32_t, std::string>> Hints;
  ParamMenuEntry Entries[3] = {{"Link to controller", 0}, {"Automate", pmeChecked}, {"Edit events", 0}};

  const THostCall* LastDispatch(int32_t ID) const {
    for (auto C = Dispatches.rbegin(); C != Dispatches.rend(); ++C)
      if (C->ID == ID) return &*C;
    return nullptr;
  }

 private:
  static TTestHost& Of(TPlugHost* Self) { return *static_cast<TTestHost*>(Self); }
  static intptr_t VP_STDCALL Dispatch(TPlugHost* Self, int32_t Tag, int32_t ID, int32_t Index, intptr_t Value) {
    Of(Self).Dispatches.push_back({Tag, ID, Index, Value});
    if (ID == hmParamMenuEntry && Value >= 0 && Value < 3) return reinterpret_cast<intptr_t>(&Of(Self).Entries[Value]);
    return 0;
  }
  static int32_t VP_STDCALL Changed(TPlugHost* Self, int32_t Tag, int32_t Index, int32_t Value) {
    Of(Self).Changes.push_back({Tag, Index, 0, Value});
    return 0;
  }
  static int32_t VP_STDCALL Hint(TPlugHost* Self, int32_t Tag, const char* Text) {
    Of(Self).Hints.emplace_back(Tag, Text ? Text : "");
    return 0;
  }
  static constexpr TPlugHostTable Slots = {&Dispatch, &Changed, &Hint};
};

// ---- a plain menu window: one column of 20-pixel rows --------------------------------------------

class TTestMenuWindow final : public TQuickMenuWindow {
 public:
  using TQuickMenuWindow::TQuickMenuWindow;
  ~TTestMenuWindow() override {
    if (Window_) CloseHandle();
  }
  void CreateHandle() override {
    Window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP, 0, 0, 120,
                              20, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  void* Handle() const override { return Window_; }
  void LayoutAt(int32_t X, int32_t Y) override {
    FillInfos();
    int32_t Top = 2;
    for (TMenuInfo& Info : Infos) {
      if (!Info.Visible) continue;
      Info.Rect = vcl::Rect(2, Top, 118, Top + 20);
      Top += 20;
    }
    Bounds = vcl::Bounds(X, Y, 120, Top + 2);
  }
  void ShowNoActivate() override { ShowWindow(Window_, SW_SHOWNOACTIVATE); }
  void SetTargetAlpha(int32_t) override {}
  void SelectionChanged(int32_t, int32_t) override {}
  void CloseHandle() override {
    DestroyWindow(Window_);
    Window_ = nullptr;
  }

 private:
  HWND Window_ = nullptr;
};

TQuickMenuWindow* MakeTestWindow(TQuickPopupMenu* Menu, vcl::TMenuItem* Item, int32_t Level) {
  return new TTestMenuWindow(Menu, Item, Level);
}

void PumpMessages() {
  MSG Msg;
  while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
  }
}

// Keys posted before the menu opens are read by its loop, in order.
void PostKeys(std::initializer_list<uint16_t> Keys) {
  for (uint16_t Key : Keys) PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, Key, 1);
}

// A menu that a fault keeps open would hang the run: the watchdog closes it and fails.
void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD) {
  if (CloseActiveMenu()) ADD_FAILURE() << "the menu stayed open; the watchdog closed it";
}

constexpr int32_t kTag = 0x5151;
constexpr int32_t kOtherTag = 0x6262;

class SynthEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    Previous = SetMenuWindowFactory(&MakeTestWindow);
    WatchdogTimer = SetTimer(nullptr, 0, 10000, &Watchdog);
    Object = CreatePlugInstance(&Host, kTag);
    ASSERT_NE(Object, nullptr);
  }
  void TearDown() override {
    for (void* O : {Object, OtherObject})
      if (O) SlotsOf(O).DestroyInstance(O);
    PumpMessages();
    KillTimer(nullptr, WatchdogTimer);
    SetMenuWindowFactory(Previous);
    EXPECT_FALSE(IsMenuActive());
  }
  static const TVelvoPlugTable& SlotsOf(void* O) { return **static_cast<const TVelvoPlugTable* const*>(O); }
  static TTestPlug& Plug(void* O) { return *static_cast<TTestPlug*>(static_cast<TVelvoPlug*>(O)); }
  TSynthEditorForm& Form() { return *Plug(Object).SynthEditor(); }
  int32_t Message(int32_t ID, intptr_t Value) { return SlotsOf(Object).HandleMessage(Object, ID, 0, Value); }
  // Shows the editor in a new visible host window, painted, with nothing left pending.
  HWND ShowEditorInNewHostWindow();

  // Opens the shared knob menu on Knob; the keys posted before run inside its loop, and the
  // click of the chosen item runs from the messages after it.
  void OpenMenuOn(TCustomSelector* Knob, std::initializer_list<uint16_t> Keys) {
    PostKeys(Keys);
    SynthResModule()->WheelMenu->PopupEx(100, 100, nullptr, Knob);
    PumpMessages();
  }

  TTestHost Host, OtherHost;
  void* Object = nullptr;
  void* OtherObject = nullptr;
  TQuickMenuWindowFactory Previous = nullptr;
  UINT_PTR WatchdogTimer = 0;
};

// ---- construction and the knobs -------------------------------------------------------------------

TEST_F(SynthEditor, ConstructionShowsTheStoredValuesOnKnobsAndCaptions) {
  TSynthEditorForm& F = Form();
  EXPECT_EQ(Plug(Object).Editor, &F);
  EXPECT_EQ(F.Plug, &Plug(Object));
  ASSERT_EQ(F.Knob(0), F.PanWheel);
  ASSERT_EQ(F.Knob(1), F.VolWheel);
  EXPECT_EQ(F.PanWheel->Value(), 0);
  EXPECT_EQ(F.VolWheel->Value(), 256);
  EXPECT_EQ(F.PanLabel->Caption(), "Centered");
  EXPECT_EQ(F.VolLabel->Caption(), "0.0dB  1.00");
  EXPECT_EQ(F.SynthPanel->BoundsRect(), vcl::Rect(0, 0, 227, 148));
  // The meter's scale of the stored layout at 96 pixels per inch.
  EXPECT_FLOAT_EQ(F.DbPixels, 2.7857143f);
  EXPECT_EQ(F.ScaleHeight, 112);
  EXPECT_EQ(F.ZeroDbPixels, 95);
  EXPECT_EQ(F.ZeroDbValue, 55588);
  EXPECT_TRUE(Host.Changes.empty());  // nothing the host set is echoed back
}

TEST_F(SynthEditor, HostChangesMoveKnobAndCaptionWithoutAnEcho) {
  TSynthEditorForm& F = Form();
  const struct {
    int32_t Index, Value, Flags, Knob;
    const char* Caption;
  } Cases[] = {
      {0, -64, pfSet | pfUpdateEditor, -64, "50% left"},
      {1, 320, pfSet | pfUpdateEditor, 320, "5.6dB  1.90"},
      {1, 0, pfSet | pfUpdateEditor, 0, "-INFdB  0.00"},
      {1, 32768, pfSet | pfNormalized | pfUpdateEditor, 160, nullptr},  // the knob's range maps it
      {1, 999, pfSet | pfUpdateEditor, 320, nullptr},                   // stored as is, the knob clamps
  };
  for (const auto& Case : Cases) {
    SlotsOf(Object).AccessParameter(Object, Case.Index, Case.Value, Case.Flags);
    EXPECT_EQ(F.Knob(Case.Index)->Value(), Case.Knob) << Case.Value;
    if (Case.Caption) EXPECT_EQ((Case.Index ? F.VolLabel : F.PanLabel)->Caption(), Case.Caption);
  }
  EXPECT_EQ(SlotsOf(Object).AccessParameter(Object, 1, 0, pfGet), 999);
  EXPECT_TRUE(Host.Changes.empty());
}

TEST_F(SynthEditor, AKnobMoveReachesHostEffectAndCaption) {
  TSynthEditorForm& F = Form();
  F.VolWheel->SetValueEx(320, true);
  ASSERT_EQ(Host.Changes.size(), 1u);
  EXPECT_EQ(Host.Changes[0].Tag, kTag);
  EXPECT_EQ(Host.Changes[0].ID, 1);
  EXPECT_EQ(Host.Changes[0].Value, 320);
  EXPECT_EQ(SlotsOf(Object).AccessParameter(Object, 1, 0, pfGet), 320);
  EXPECT_NEAR(Plug(Object).Effect.TargetGain[0].load(), 1.90328f, 1e-5);
  EXPECT_EQ(F.VolLabel->Caption(), "5.6dB  1.90");

  // Moving the pointer over the knob sends the value text as a hint and updates the caption.
  HWND Window = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_EQ(Message(pmShowEditor, reinterpret_cast<intptr_t>(Window)), 0);
  PumpMessages();
  F.VolLabel->SetCaption("VOLUME");
  const vcl::TRect K = F.VolWheel->BoundsRect();
  SendMessageW(static_cast<HWND>(F.SynthPanel->Handle()), WM_MOUSEMOVE, 0,
               MAKELPARAM((K.Left + K.Right) / 2, (K.Top + K.Bottom) / 2));
  ASSERT_FALSE(Host.Hints.empty());
  EXPECT_EQ(Host.Hints.back().first, kTag);
  EXPECT_EQ(Host.Hints.back().second, "Volume 5.6dB  1.90");
  EXPECT_EQ(F.VolLabel->Caption(), "5.6dB  1.90");

  F.PanWheelMouseMove(F.PanWheel, {}, 0, 0);
  EXPECT_EQ(Host.Hints.back().second, "Balance Centered");
  Message(pmShowEditor, 0);
  DestroyWindow(Window);
}

// ---- the shared knob menu ---------------------------------------------------------------------------

TEST_F(SynthEditor, ResetOnTheVolumeKnobRestoresUnityAndTellsTheHost) {
  TSynthEditorForm& F = Form();
  SlotsOf(Object).AccessParameter(Object, 1, 100, pfSet | pfUpdateEditor);
  OpenMenuOn(F.VolWheel, {'R'});
  EXPECT_EQ(F.VolWheel->Value(), 256);
  ASSERT_FALSE(Host.Changes.empty());
  EXPECT_EQ(Host.Changes.back().Tag, kTag);
  EXPECT_EQ(Host.Changes.back().ID, 1);
  EXPECT_EQ(Host.Changes.back().Value, 256);
  for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(Plug(Object).Effect.TargetGain[i].load(), 1.0f);
  EXPECT_EQ(F.VolLabel->Caption(), "0.0dB  1.00");
}

TEST_F(SynthEditor, TheMenuListsTheHostEntriesAfterResetAndDispatchesTheChoice) {
  TSynthEditorForm& F = Form();
  // Down: "&Reset"; three more: the third host entry (the separator is hidden).
  OpenMenuOn(F.PanWheel, {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
  vcl::TMenuItem* Root = SynthResModule()->WheelMenu->Items();
  ASSERT_EQ(Root->Count(), 5);
  EXPECT_EQ(Root->Items(0)->Caption, "&Reset");
  EXPECT_FALSE(Root->Items(1)->Visible);
  EXPECT_EQ(Root->Items(3)->Caption, "Automate");
  EXPECT_TRUE(Root->Items(3)->Checked());
  const THostCall* Choice = Host.LastDispatch(hmParamMenuChoice);
  ASSERT_NE(Choice, nullptr);
  EXPECT_EQ(Choice->Tag, kTag);
  EXPECT_EQ(Choice->Index, 0);
  EXPECT_EQ(Choice->Value, 2);
  EXPECT_TRUE(Host.Changes.empty());
}

TEST_F(SynthEditor, TheSharedMenuServesTheInstanceThatOwnsTheKnob) {
  OtherObject = CreatePlugInstance(&OtherHost, kOtherTag);
  ASSERT_NE(OtherObject, nullptr);
  TSynthEditorForm& Other = *Plug(OtherObject).SynthEditor();
  SlotsOf(OtherObject).AccessParameter(OtherObject, 1, 10, pfSet | pfUpdateEditor);
  OpenMenuOn(Other.VolWheel, {VK_DOWN, VK_DOWN, VK_RETURN});  // the first host entry
  const THostCall* Choice = OtherHost.LastDispatch(hmParamMenuChoice);
  ASSERT_NE(Choice, nullptr);
  EXPECT_EQ(Choice->Tag, kOtherTag);
  EXPECT_EQ(Choice->Index, 1);
  EXPECT_EQ(Choice->Value, 0);
  OpenMenuOn(Other.VolWheel, {'R'});
  EXPECT_EQ(Other.VolWheel->Value(), 256);
  ASSERT_FALSE(OtherHost.Changes.empty());
  EXPECT_EQ(OtherHost.Changes.back().Tag, kOtherTag);
  // The first instance heard nothing of it.
  EXPECT_EQ(Host.LastDispatch(hmParamMenuChoice), nullptr);
  EXPECT_TRUE(Host.Changes.empty());
  EXPECT_EQ(Form().VolWheel->Value(), 256);
}

// ---- the meter ----------------------------------------------------------------------------------------

TEST_F(SynthEditor, BlockPeaksReachTheMeterOncePerRenderedBlock) {
  TSynthEditorForm& F = Form();
  TTestPlug& P = Plug(Object);
  const TVolumeterMeter& Meter = F.PeakMeter->Meter();
  const struct {
    float Peak;
    int32_t Value;
  } Cases[] = {{1.0f, 55588}, {0.5f, 45774}, {0.25f, 35960}};
  for (const auto& Case : Cases) {
    F.PeakMeter->Meter().Level[0] = F.PeakMeter->Meter().Level[1] = 0;
    P.Effect.Peak[0] = Case.Peak;
    P.Effect.Peak[1] = Case.Peak;
    P.EditorTick();
    EXPECT_FLOAT_EQ(Meter.DisplayPos[0], float(Case.Value * Meter.Scale)) << Case.Peak;
    EXPECT_EQ(P.Effect.Peak[0].load(), -1.0f);  // taken
    EXPECT_EQ(P.Effect.Peak[1].load(), -1.0f);
  }
  // No block since the last tick: the meter holds still.
  const float Held = Meter.DisplayPos[0];
  F.PeakMeter->Meter().Level[0] = 0;
  P.EditorTick();
  EXPECT_EQ(Meter.DisplayPos[0], Held);
  // A NaN peak is silence, an infinite one the top of the scale.
  P.Effect.Peak[0] = std::nanf("");
  P.Effect.Peak[1] = INFINITY;
  P.EditorTick();
  EXPECT_EQ(Meter.DisplayPos[0], 0.0f);
  EXPECT_GT(Meter.DisplayPos[1], float(F.PeakMeter->Height()) * 0.9f);
}

class MeterPicture {
 public:
  explicit MeterPicture(TSynthEditorForm& F) : Form(F), Dib(F.PeakMeter->Width(), F.PeakMeter->Height(), 32, true) {}
  void Paint() { PaintControlTo(*Form.PeakMeter, Dib, 0, 0); }
  uint32_t At(int32_t X, int32_t Y) const { return *reinterpret_cast<const uint32_t*>(Dib.PixelPtr(X, Y)); }
  TSynthEditorForm& Form;
  TDIB Dib;
};

TEST_F(SynthEditor, TheMeterPaintsItsZonesAndTheHoldMark) {
  TSynthEditorForm& F = Form();
  TVolumeterMeter& Meter = F.PeakMeter->Meter();
  MeterPicture Picture(F);
  const int32_t H = F.PeakMeter->Height();
  const int32_t Left = 10, Right = 34;  // inside the left and the right column
  const int32_t ZeroDbRow = editor::ScaleMarkRow(0, F.ScaleHeight);
  const int32_t Minus6Row = editor::ScaleMarkRow(2, F.ScaleHeight);

  // Silence: no bar, the background only.
  Picture.Paint();
  const uint32_t Background = Picture.At(Left, H - 4);
  EXPECT_NE(Background, MeterGreen);

  // 0 dB on the left, -12 dB on the right.
  Meter.SetLevel(0, float(F.ZeroDbValue));
  Meter.SetLevel(1, float(editor::MeterValueOfPeak(0.25f, editor::MeterScaleOf(118, 3))));
  Meter.UpdateDisplay();
  Picture.Paint();
  EXPECT_EQ(F.Minus6Row, Minus6Row);
  const int32_t Top = int32_t(std::ceil(H - Meter.DisplayPos[0]));
  EXPECT_LE(std::abs(Top - ZeroDbRow), 1);  // the bar of 0 dB ends at the 0 dB mark
  EXPECT_EQ(Picture.At(Left, Top), MeterOrange);
  EXPECT_NE(Picture.At(Left, Top - 1), MeterOrange);
  EXPECT_EQ(Picture.At(Left, Minus6Row - 1), MeterOrange);
  EXPECT_EQ(Picture.At(Left, Minus6Row), MeterGreen);
  EXPECT_EQ(Picture.At(Left, H - 3), MeterGreen);
  EXPECT_NE(Picture.At(Left, H - 2), MeterGreen);  // the frame stays below the bar
  for (int32_t Y = 0; Y < H; ++Y) EXPECT_NE(Picture.At(Right, Y), MeterOrange) << Y;  // -12 dB: green only

  // Above 0 dB the top turns red.
  Meter.SetLevel(0, 65536);
  Meter.UpdateDisplay();
  Picture.Paint();
  EXPECT_EQ(Picture.At(Left, ZeroDbRow - 3), MeterRed);
  EXPECT_EQ(Picture.At(Left, ZeroDbRow + 2), MeterOrange);

  // A hold mark well above a low bar: exactly two rows blended towards the hold colour.
  Meter.Level[1] = 0;
  Meter.SetLevel(1, 20000);
  Meter.UpdateDisplay();
  Meter.HoldPos[1] = 0;  // below the bar's top: not drawn
  F.PeakMeter->Invalidate();  // set by hand, past the model's own invalidation
  Picture.Paint();
  std::vector<uint32_t> Plain;
  for (int32_t Y = 0; Y < H; ++Y) Plain.push_back(Picture.At(Right, Y));
  Meter.HoldPos[1] = float(H - 40);  // whole rows 40 and 41
  F.PeakMeter->Invalidate();
  Picture.Paint();
  for (int32_t Y = 0; Y < H; ++Y) {
    const uint32_t Now = Picture.At(Right, Y);
    if (Y != 40 && Y != 41) {
      EXPECT_EQ(Now, Plain[Y]) << Y;
      continue;
    }
    for (int Shift : {0, 8, 16}) {  // 160 / 256 of the way from the background to the hold colour
      const int32_t Under = (Plain[Y] >> Shift) & 0xFF, Over = (MeterHoldColor >> Shift) & 0xFF;
      EXPECT_NEAR(int32_t((Now >> Shift) & 0xFF), Under + (Over - Under) * 160 / 256, 2) << Y;
    }
  }
}

// ---- what a change repaints --------------------------------------------------------------------------

// What meter ticks put on the screen directly since the last look, in the panel's coordinates.
TQuickRegion DirectlyPainted;
void WatchDirectPaint(TPaintNode&, const TQuickRegion& Area) {
  for (const vcl::TRect& R : Area.Rects()) DirectlyPainted.Unite(R);
}

// The window area repainted since the last look, in the panel's client coordinates: what waits
// for a paint and what a meter tick already copied to the screen.
TQuickRegion PendingArea(HWND Window) {
  HRGN Region = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(Window, Region, FALSE);
  TQuickRegion Area = RegionFromPlatform(Region);
  DeleteObject(Region);
  for (const vcl::TRect& R : DirectlyPainted.Rects()) Area.Unite(R);
  return Area;
}

void ForgetPending(HWND Window) {
  ValidateRect(Window, nullptr);
  DirectlyPainted = TQuickRegion();
}

// Watches the direct meter paint for the duration of a test.
struct DirectPaintWatch {
  DirectPaintWatch() { SetDirectPaintWatch(&WatchDirectPaint); }
  ~DirectPaintWatch() {
    SetDirectPaintWatch(nullptr);
    DirectlyPainted = TQuickRegion();
  }
};

HWND SynthEditor::ShowEditorInNewHostWindow() {
  HWND Host = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  Message(pmShowEditor, reinterpret_cast<intptr_t>(Host));
  HWND Panel = static_cast<HWND>(Form().SynthPanel->Handle());
  UpdateWindow(Panel);
  PumpMessages();
  ForgetPending(Panel);
  return Host;
}

vcl::TRect OutsideInParent(TQuickGraphicControl* Control) {
  return vcl::OffsetRect(Control->GetRect_Outside(), Control->Left(), Control->Top());
}

TEST_F(SynthEditor, AKnobMoveRepaintsOnlyTheKnobAndItsCaptionAndATickOnlyTheMeter) {
  TSynthEditorForm& F = Form();
  DirectPaintWatch Watch;
  HWND Host = ShowEditorInNewHostWindow();
  HWND Panel = static_cast<HWND>(F.SynthPanel->Handle());

  F.VolWheel->SetValueEx(300, true);
  const TQuickRegion Knob = PendingArea(Panel);
  TQuickRegion Stray = Knob;
  Stray.Subtract(OutsideInParent(F.VolWheel));
  Stray.Subtract(OutsideInParent(F.VolLabel));
  EXPECT_FALSE(Knob.IsEmpty());
  EXPECT_TRUE(Stray.IsEmpty()) << "repainted outside the knob and its caption: " << Stray.Area() << " pixels";
  TDIB Dib(F.SynthPanel->Width(), F.SynthPanel->Height(), 32, true);
  TComposeStats Stats;
  ComposePaintList(*F.SynthPanel, Dib, Knob, &Stats);
  const int64_t PanelArea = int64_t(F.SynthPanel->Width()) * F.SynthPanel->Height();
  std::printf("knob move: %lld of %lld panel pixels to repaint, %lld pixels composed in %d faces\n",
              static_cast<long long>(Knob.Area()), static_cast<long long>(PanelArea),
              static_cast<long long>(Stats.FacePixels), Stats.FaceCalls);
  ForgetPending(Panel);

  Plug(Object).Effect.Peak[0] = 0.5f;
  Plug(Object).Effect.Peak[1] = 0.5f;
  Plug(Object).EditorTick();
  TQuickRegion Meter = PendingArea(Panel);
  EXPECT_FALSE(Meter.IsEmpty());
  Meter.Subtract(F.PeakMeter->BoundsRect());
  EXPECT_TRUE(Meter.IsEmpty()) << "a tick repainted outside the meter: " << Meter.Area() << " pixels";
  Message(pmShowEditor, 0);
  DestroyWindow(Host);
}

// A tick repaints only the meter rows that changed, and none when nothing moved. Replayed on a
// "screen" that composes only what each tick invalidated, the run (peaks, falling bars, holds
// waiting and falling) must look exactly like a full paint after every tick.
TEST_F(SynthEditor, MeterTicksRepaintOnlyTheirRowsAndTheScreenStaysWhole) {
  TSynthEditorForm& F = Form();
  DirectPaintWatch Watch;
  TTestPlug& P = Plug(Object);
  Message(pmRefreshInterval, 16);
  HWND Host = ShowEditorInNewHostWindow();
  HWND Panel = static_cast<HWND>(F.SynthPanel->Handle());
  const int32_t W = F.SynthPanel->Width(), H = F.SynthPanel->Height();
  const vcl::TRect MeterRect = F.PeakMeter->BoundsRect();
  TDIB Screen(W, H, 32, true), Full(W, H, 32, true);
  PaintControlTo(*F.SynthPanel, Screen, 0, 0);

  int Repainted = 0, Partial = 0;
  for (int Tick = 0; Tick < 320; ++Tick) {
    const float Left = Tick == 0 ? 1.0f : Tick == 60 ? 0.5f : Tick % 7 == 3 ? -1.0f : 0.0f;  // -1: no block, no tick
    const float Right = Tick == 0 ? 0.25f : Tick == 90 ? 0.7f : 0.0f;
    if (Left >= 0) P.Effect.Peak[0] = Left;
    P.Effect.Peak[1] = Right;
    P.EditorTick();
    TQuickRegion Area = PendingArea(Panel);
    ForgetPending(Panel);
    if (Area.IsEmpty()) continue;
    ++Repainted;
    TQuickRegion Outside = Area;
    Outside.Subtract(MeterRect);
    ASSERT_TRUE(Outside.IsEmpty()) << "tick " << Tick << " repainted outside the meter";
    if (Area.Area() < int64_t(MeterRect.Width()) * MeterRect.Height() / 2) ++Partial;
    ComposePaintList(*F.SynthPanel, Screen, Area);
    PaintControlTo(*F.SynthPanel, Full, 0, 0);
    for (int32_t Y = MeterRect.Top; Y < MeterRect.Bottom; ++Y)
      for (int32_t X = MeterRect.Left; X < MeterRect.Right; ++X)
        ASSERT_EQ(*reinterpret_cast<const uint32_t*>(Screen.PixelPtr(X, Y)),
                  *reinterpret_cast<const uint32_t*>(Full.PixelPtr(X, Y)))
            << "tick " << Tick << " at " << X << ", " << Y;
  }
  EXPECT_GT(Repainted, 60);
  EXPECT_GT(Partial, Repainted / 2);  // most ticks move a bar or a mark by a few rows
  // Once the marks have come down, silent ticks move nothing and repaint nothing.
  const auto Silence = [&](int Ticks) {
    for (int Tick = 0; Tick < Ticks; ++Tick) {
      P.Effect.Peak[0] = P.Effect.Peak[1] = 0.0f;
      P.EditorTick();
    }
  };
  Silence(200);
  ForgetPending(Panel);
  Silence(5);
  EXPECT_TRUE(PendingArea(Panel).IsEmpty());
  Message(pmShowEditor, 0);
  DestroyWindow(Host);
}

// The window's pixels as shown (what its device context reads back), 0x00RRGGBB.
std::vector<uint32_t> WindowPixels(HWND Window, int32_t W, int32_t H) {
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof(Info.bmiHeader);
  Info.bmiHeader.biWidth = W;
  Info.bmiHeader.biHeight = -H;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 32;
  void* Bits = nullptr;
  HDC Screen = GetDC(Window), Memory = CreateCompatibleDC(Screen);
  HBITMAP Bitmap = CreateDIBSection(Screen, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  HGDIOBJ Old = SelectObject(Memory, Bitmap);
  BitBlt(Memory, 0, 0, W, H, Screen, 0, 0, SRCCOPY);
  GdiFlush();
  std::vector<uint32_t> Pixels(static_cast<const uint32_t*>(Bits), static_cast<const uint32_t*>(Bits) + size_t(W) * H);
  for (uint32_t& P : Pixels) P &= 0xFFFFFF;
  SelectObject(Memory, Old);
  DeleteObject(Bitmap);
  DeleteDC(Memory);
  ReleaseDC(Window, Screen);
  return Pixels;
}

// A tick of a shown, unobstructed editor copies its rows to the window at once (no paint waits),
// and the window then shows exactly what a full paint draws; a tick while a paint is pending
// leaves its rows to that paint.
TEST_F(SynthEditor, MeterTicksGoStraightToTheWindowWithThePaintsPixels) {
  TSynthEditorForm& F = Form();
  TTestPlug& P = Plug(Object);
  DirectPaintWatch Watch;
  Message(pmRefreshInterval, 16);
  HWND Host = ShowEditorInNewHostWindow();
  HWND Panel = static_cast<HWND>(F.SynthPanel->Handle());
  const int32_t W = F.SynthPanel->Width(), H = F.SynthPanel->Height();
  TDIB Full(W, H, 32, true);
  for (int Tick = 0; Tick < 40; ++Tick) {
    P.Effect.Peak[0] = Tick < 20 ? 1.0f : 0.0f;
    P.Effect.Peak[1] = Tick < 10 ? 0.5f : 0.0f;
    P.EditorTick();
    RECT Waiting;
    ASSERT_FALSE(GetUpdateRect(Panel, &Waiting, FALSE)) << "tick " << Tick << " left a paint waiting";
  }
  EXPECT_FALSE(DirectlyPainted.IsEmpty());
  PaintControlTo(*F.SynthPanel, Full, 0, 0);
  const std::vector<uint32_t> Shown = WindowPixels(Panel, W, H);
  const vcl::TRect M = F.PeakMeter->BoundsRect();
  for (int32_t Y = M.Top; Y < M.Bottom; ++Y)
    for (int32_t X = M.Left; X < M.Right; ++X)
      ASSERT_EQ(Shown[size_t(Y) * W + X], *reinterpret_cast<const uint32_t*>(Full.PixelPtr(X, Y)) & 0xFFFFFF)
          << X << ", " << Y;

  ForgetPending(Panel);
  InvalidateRect(Panel, nullptr, FALSE);  // a paint is pending: the tick's rows join it
  P.Effect.Peak[0] = 1.0f;
  P.EditorTick();
  EXPECT_TRUE(DirectlyPainted.IsEmpty());
  Message(pmShowEditor, 0);
  DestroyWindow(Host);
}

// ---- the editor messages ----------------------------------------------------------------------------

TEST_F(SynthEditor, RefreshIntervalSetsAnimationAndMeterTiming) {
  const TVolumeterMeter& Meter = Form().PeakMeter->Meter();
  EXPECT_EQ(Message(pmRefreshInterval, 16), 0);
  EXPECT_EQ(AnimInterval(), 16);
  EXPECT_EQ(Meter.DecaySpeed, 2097);
  EXPECT_EQ(Meter.HoldDuration, 125);
  for (intptr_t Ignored : {0, -20}) {
    EXPECT_EQ(Message(pmRefreshInterval, Ignored), 0);
    EXPECT_EQ(AnimInterval(), 16);
    EXPECT_EQ(Meter.DecaySpeed, 2097);
    EXPECT_EQ(Meter.HoldDuration, 125);
  }
  Message(pmRefreshInterval, INT32_MAX);  // saturates, never wraps
  EXPECT_EQ(Meter.DecaySpeed, INT32_MAX);
  EXPECT_EQ(Meter.HoldDuration, 0);
  Message(pmRefreshInterval, 16);
}

TEST_F(SynthEditor, ShowingWithAValueThatIsNoWindowDoesNothing) {
  EXPECT_EQ(Message(pmShowEditor, 0x7FFF0001), 0);
  EXPECT_EQ(Plug(Object).EditorHandle, 0u);
  EXPECT_EQ(Form().SynthPanel->ParentWindow(), nullptr);
}

// ---- the whole panel against its reviewed pictures -------------------------------------------------

// The editor of a new instance at a display scale, with both meter bars up (0 dB and -12 dB) and a
// hold mark, painted through its panel's composition.
std::unique_ptr<TDIB> RenderPanel(float Scale) {
  TDispMetrics Metrics;
  Metrics.SetPPI(static_cast<int32_t>(std::lround(96 * Scale)), static_cast<int32_t>(std::lround(96 * Scale)));
  TDispMetrics* const Saved = MainMetrics;
  MainMetrics = &Metrics;
  auto Form = std::make_unique<TSynthEditorForm>(nullptr);
  MainMetrics = Saved;
  Form->ShowParameter(0, -64);
  Form->ShowParameter(1, 256);
  TVolumeterMeter& Meter = Form->PeakMeter->Meter();
  Meter.SetLevel(0, float(Form->ZeroDbValue));
  Meter.SetLevel(1, float(editor::MeterValueOfPeak(0.25f, editor::MeterScaleOf(118, 3))));
  Meter.UpdateDisplay();
  Meter.HoldPos[1] = Meter.DisplayPos[1] + 10 * Scale;
  auto Dib = std::make_unique<TDIB>(Form->SynthPanel->Width(), Form->SynthPanel->Height(), 32, true);
  PaintControlTo(*Form->SynthPanel, *Dib, 0, 0);
  Dib->SetOpaque(vcl::Rect(0, 0, Dib->Width(), Dib->Height()));
  return Dib;
}

class SynthPanelPicture : public SynthEditor, public ::testing::WithParamInterface<float> {};

TEST_P(SynthPanelPicture, MatchesReference) {
  const float Scale = GetParam();
  const std::string Name = std::string("synthpanel-") + (Scale == 1 ? "1" : "2") + ".png";
  auto Actual = RenderPanel(Scale);
  EXPECT_EQ(Actual->Width(), std::lround(227 * Scale));
  EXPECT_EQ(Actual->Height(), std::lround(148 * Scale));
  // Within 8 per channel, except for a few anti-aliased pixels: a wrong glyph, knob or bar fails.
  EXPECT_TRUE(vptest::MatchesReference(*Actual, "tests/effect/reference", Name,
                                       vptest::TImageTolerance::Fraction(8, 0.0005)));
}

INSTANTIATE_TEST_SUITE_P(Scales, SynthPanelPicture, ::testing::Values(1.0f, 2.0f));

}  // namespace
