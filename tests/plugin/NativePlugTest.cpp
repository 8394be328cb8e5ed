// The adapter through the host protocol: the construction handshake, the application binding,
// idle, progress texts, events, the sample rate, instance independence, tear-down, failed
// construction and the caller's floating-point state.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <stdexcept>

#include "Application.h"
#include "FpuState.h"
#include "LibraryUnits.h"
#include "PlugFixture.h"
#include "Progress.h"

namespace {

using vcl::Application;

class NativePlugTest : public PlugFixture {};

TEST_F(NativePlugTest, ConstructionTalksToTheHostInOrder) {
  TRecordingHost Host;
  void* Plug = Create(Host, 77);
  ASSERT_NE(Plug, nullptr);
  // The whole list is compared, so a missing, extra or reordered dispatch during construction
  // fails the test, as would a changed order of the two hmGet messages.
  const std::vector<int32_t> Expected{hmConstructing, hmGetMainWindow, hmGetPathManager, hmQueryString, hmConstructed};
  EXPECT_EQ(Host.CallIDs(), Expected);
  for (const THostDispatchCall& Call : Host.Calls) {
    EXPECT_EQ(Call.Tag, 77);
    EXPECT_EQ(Call.Index, 0);
    // Only hmConstructed carries the value 1; the four messages before it must send 0.
    EXPECT_EQ(Call.Value, Call.ID == hmConstructed ? 1 : 0) << Call.ID;
  }

  TTestPlug& Test = AsTestPlug(Plug);
  EXPECT_EQ(Test.HostString, "host text");
  ASSERT_NE(Test.PathManager, nullptr);
  EXPECT_EQ(Test.PathManager->HostPathManager, reinterpret_cast<void*>(Host.PathManager));
  EXPECT_EQ(Test.SideInputs->RegisterMessage, hmRegisterSideInput);
  EXPECT_EQ(Test.SideOutputs->RegisterMessage, hmRegisterSideOutput);
  EXPECT_FALSE(Test.KeepTickWhenHidden);
  std::string NamePath;
  Test.GetNamePath(NamePath);
  EXPECT_EQ(NamePath, "Velvo Poise\\");
}

TEST_F(NativePlugTest, UnitsInitialiseOnFirstUseAndAgainAfterFinalisation) {
  TRecordingHost Host;
  ASSERT_NE(Create(Host, 1), nullptr);
  EXPECT_TRUE(LibraryUnitsInitialized());
  ASSERT_NE(PlugHelper, nullptr);
  EXPECT_FALSE(LibraryFolder().empty());
  EXPECT_EQ(LibraryFolder().back(), '\\');
  // The pointer from Create was not kept, so the instance is taken from the end of the fixture's
  // Live list. It goes before the units are finalised.
  Destroy(Live.back());

  // What unloading the library does: the application object lets go of everything.
  FinalizeLibraryUnits();
  EXPECT_FALSE(LibraryUnitsInitialized());
  EXPECT_EQ(PlugHelper, nullptr);
  // An idle hook or handler that outlived the units would lead into code that is gone once the
  // library is unloaded.
  EXPECT_FALSE(Application.IdleHooked());
  EXPECT_FALSE(Application.OnIdle);
  EXPECT_FALSE(Application.OnHint);
  EXPECT_EQ(Application.Handle, nullptr);
  EXPECT_EQ(Application.MainFormHandle(), nullptr);
  EXPECT_TRUE(LibraryFolder().empty());

  ASSERT_NE(Create(Host, 2), nullptr);  // the next instance initialises the units again
  EXPECT_TRUE(LibraryUnitsInitialized());
  EXPECT_TRUE(Application.IdleHooked());
}

TEST_F(NativePlugTest, TheHostReadsTheLeadingFieldsAtTheirOffsets) {
  TRecordingHost Host;
  void* Plug = Create(Host, 0x12345678);
  ASSERT_NE(Plug, nullptr);
  const auto* Bytes = static_cast<const uint8_t*>(Plug);
  // The tag has four different bytes, so a read at a shifted offset or of a shorter field could
  // not give the same number.
  EXPECT_EQ(*reinterpret_cast<const int32_t*>(Bytes + kPlugHostTagOffset), 0x12345678);
  EXPECT_EQ(*reinterpret_cast<const HostWindow*>(Bytes + kPlugEditorHandleOffset), 0u);
  EXPECT_EQ(*reinterpret_cast<TPlugHost* const*>(Bytes + kPlugHostOffset), Host.Object());
  const PlugInfo* Info = *reinterpret_cast<const PlugInfo* const*>(Bytes + kPlugInfoOffset);
  ASSERT_NE(Info, nullptr);
  EXPECT_EQ(Info->Version, 1);
  EXPECT_STREQ(Info->LongName, "Velvo Poise");
  EXPECT_STREQ(Info->ShortName, "Poise");
  EXPECT_EQ(Info->Flags, 0x00400000);
  EXPECT_EQ(Info->NumParams, 2);
  for (uint32_t Word : Info->Further) EXPECT_EQ(Word, 0u);
  for (int i = 16; i < 148; ++i) EXPECT_EQ(Bytes[i], 0) << i;
}

TEST_F(NativePlugTest, HostAnsweringZeroIsAccepted) {
  TRecordingHost Host;
  Host.PathManager = 0;
  Host.QueryString = nullptr;
  Host.MainWindow = 0;
  void* Plug = Create(Host, 1);
  ASSERT_NE(Plug, nullptr);
  // The wrapper object exists even when the host has no path manager; only the pointer inside it
  // is null.
  EXPECT_EQ(AsTestPlug(Plug).PathManager->HostPathManager, nullptr);
  EXPECT_EQ(AsTestPlug(Plug).HostString, "");
  EXPECT_EQ(Host.CountOf(hmConstructed), 1);
}

TEST_F(NativePlugTest, ConstructionBindsTheApplicationObject) {
  TRecordingHost Host;
  Host.MainWindow = 0x5555;
  ASSERT_NE(Create(Host, 1), nullptr);
  // The two main windows are made-up numbers that differ, so this check and the last one tell
  // which host's answer is bound.
  EXPECT_EQ(Application.MainFormHandle(), reinterpret_cast<HWND>(0x5555));
  EXPECT_EQ(Application.Handle, reinterpret_cast<HWND>(Host.Object()->AppWindow));
  EXPECT_TRUE(Application.ShowMainFormOnTaskBar);
  EXPECT_FALSE(Application.IdleHintTracking);
  EXPECT_TRUE(Application.IdleHooked());

  TRecordingHost Later;  // the latest construction wins
  Later.MainWindow = 0x6666;
  ASSERT_NE(Create(Later, 2), nullptr);
  EXPECT_EQ(Application.MainFormHandle(), reinterpret_cast<HWND>(0x6666));
}

TEST_F(NativePlugTest, FailedConstructionReturnsZeroAndLeavesNothingBehind) {
  EXPECT_EQ(CreatePlugInstance(nullptr, 1), nullptr);
  TPlugHost NoTable{};
  EXPECT_EQ(CreatePlugInstance(&NoTable, 1), nullptr);

  for (int32_t FailingID : {int32_t(hmConstructing), int32_t(hmGetPathManager), int32_t(hmQueryString), int32_t(hmConstructed)}) {
    TRecordingHost Host;
    // The host throws at one chosen stage of the handshake. The exception has to end inside
    // CreatePlugInstance and become a null result; if it came through, the test itself would fail.
    // The later the stage, the more of the instance is already built and has to be undone.
    Host.BeforeDispatch = [FailingID](int32_t ID) {
      if (ID == FailingID) throw std::runtime_error("host failure");
    };
    EXPECT_EQ(CreatePlugInstance(Host.Object(), 3), nullptr) << FailingID;
    // PlugHelper is dereferenced here, so the units must stay initialised after a failed
    // construction, while the half-built instance may not stay in the list.
    EXPECT_EQ(PlugHelper->Instances.Count, 0) << FailingID;
    // A hook left set would send the next progress report to an instance that no longer exists.
    EXPECT_FALSE(vcl::GetProgressHook()) << FailingID;
  }
}

TEST_F(NativePlugTest, UnknownMessagesEventsAndFurtherSlotsAnswerZero) {
  TRecordingHost Host;
  void* Plug = Create(Host, 1);
  const TVelvoPlugTable& Slots = SlotsOf(Plug);
  // The casts give the braced list a single element type, which the loop needs to deduce it from
  // plain numbers and message constants together.
  for (int32_t ID : {1, 3, 100, -5, int32_t(pmMenuNavigate), int32_t(pmRefreshInterval)})
    EXPECT_EQ(Slots.HandleMessage(Plug, ID, 10, 1), 0) << ID;
  // Further[0] is slot 8 of the table, so the failure text counts from 8 to 19.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Slots.Further[i](Plug), 0) << "slot " << 8 + i;
  Slots.Notify(Plug);

  EXPECT_EQ(Slots.HandleEvent(Plug, 1, 4711, 0), 0);
  EXPECT_EQ(AsTestPlug(Plug).Event1Value, 4711);
  // Event 2 is answered with 0 like event 1 but must not touch the value that event 1 stored.
  EXPECT_EQ(Slots.HandleEvent(Plug, 2, 99, 0), 0);
  EXPECT_EQ(AsTestPlug(Plug).Event1Value, 4711);
}

TEST_F(NativePlugTest, SampleRateMessageSetsTheRampLimit) {
  TRecordingHost Host;
  void* Plug = Create(Host, 1);
  const TAudioRenderer& Renderer = *AsTestPlug(Plug).AudioRenderer;
  EXPECT_EQ(Renderer.SampleRate, 44100);
  EXPECT_FLOAT_EQ(Renderer.MaxGainStep.load(), 0.01f);
  EXPECT_EQ(SlotsOf(Plug).HandleMessage(Plug, pmSampleRate, 0, 48000), 0);
  // The step shrinks as the rate grows, which keeps the ramp equally long in time: 0.01 * 44100 /
  // 48000 = 0.0091875.
  EXPECT_FLOAT_EQ(Renderer.MaxGainStep.load(), 0.0091875f);
  EXPECT_DOUBLE_EQ(Renderer.InvRate, 1.0 / 48000);
  // Rates of zero or below leave the last good rate in place; zero would have no reciprocal for
  // InvRate.
  for (intptr_t Ignored : {0, -1, -48000}) {
    SlotsOf(Plug).HandleMessage(Plug, pmSampleRate, 0, Ignored);
    EXPECT_EQ(Renderer.SampleRate, 48000) << Ignored;
  }
}

TEST_F(NativePlugTest, InstancesAreIndependent) {
  TRecordingHost HostA, HostB;
  void* A = Create(HostA, 1);
  void* B = Create(HostB, 2);
  SlotsOf(A).HandleMessage(A, pmSampleRate, 0, 96000);
  SlotsOf(A).AccessParameter(A, 1, 100, pfSet);
  SlotsOf(A).HandleEvent(A, 1, 5, 0);
  EXPECT_EQ(AsTestPlug(B).AudioRenderer->SampleRate, 44100);
  EXPECT_EQ(SlotsOf(B).AccessParameter(B, 1, 0, pfGet), 256);
  EXPECT_EQ(AsTestPlug(B).Event1Value, 0);
  EXPECT_EQ(HostA.CountOf(hmConstructed), 1);
  EXPECT_EQ(HostB.CountOf(hmConstructed), 1);
}

// Posts a message to this thread and lets the queue run empty, as a host's message loop does.
void PumpUntilIdle() {
  // The posted message gives the loop at least one round before the queue is empty. It belongs to
  // no window, so dispatching it runs no window procedure.
  PostThreadMessageW(GetCurrentThreadId(), WM_USER + 7, 0, 0);
  MSG Message;
  while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&Message);
}

TEST_F(NativePlugTest, IdleGoesThroughTheOldestInstance) {
  TRecordingHost Older, Newer;
  void* A = Create(Older, 1);
  void* B = Create(Newer, 2);
  PumpUntilIdle();
  // How often idle is reported is left open, so only a minimum is checked. It is an ASSERT because
  // LastOf is dereferenced below.
  ASSERT_GE(Older.CountOf(hmIdle), 1);
  EXPECT_EQ(Newer.CountOf(hmIdle), 0);
  EXPECT_EQ(Older.LastOf(hmIdle)->Tag, 1);

  Destroy(A);
  PumpUntilIdle();
  ASSERT_GE(Newer.CountOf(hmIdle), 1);
  EXPECT_EQ(Newer.LastOf(hmIdle)->Tag, 2);
  Destroy(B);

  // The recording host outlives its instance, so a late idle call would still be counted here.
  const int32_t Before = Newer.CountOf(hmIdle);
  PumpUntilIdle();  // no instance: nobody to tell
  EXPECT_EQ(Newer.CountOf(hmIdle), Before);
}

TEST_F(NativePlugTest, ProgressTextsFollowTheOldestInstance) {
  TRecordingHost HostA, HostB;
  void* A = Create(HostA, 1);
  void* B = Create(HostB, 2);
  vcl::SetProgressCaption("Loading");
  // The letter counts twentieths of the total from 'a', rounded down: 7 of 10 gives 14, 'o', and 1
  // of 3 gives 6, 'g'. Positions outside the range are clamped, so 15 of 10 ends at 'u' and -3 at
  // 'a'. A total of zero or less gives the bare caption. The last case would overflow if position
  // times 20 were computed in 32 bits.
  const struct { int32_t Position, Total; const char* Text; } Cases[] = {
      {7, 10, "^.oLoading"}, {15, 10, "^.uLoading"}, {-3, 10, "^.aLoading"}, {0, 0, "Loading"},
      {5, -1, "Loading"}, {1, 3, "^.gLoading"}, {2147483647, 2147483647, "^.uLoading"},
  };
  // The hook points at the instance constructed last until a destruction re-points it.
  for (const auto& Case : Cases) {
    vcl::ReportProgress(Case.Position, Case.Total);
    ASSERT_NE(HostB.LastOf(hmShowText), nullptr);
    EXPECT_EQ(HostB.LastOf(hmShowText)->Text, Case.Text) << Case.Position << "/" << Case.Total;
  }
  EXPECT_EQ(HostA.CountOf(hmShowText), 0);

  Destroy(A);  // re-points the hook at the first remaining instance
  vcl::ReportProgress(7, 10);
  // One more than the table's reports: the single report after A was destroyed also went to B.
  EXPECT_EQ(HostB.CountOf(hmShowText), static_cast<int32_t>(std::size(Cases)) + 1);
  Destroy(B);
  EXPECT_FALSE(vcl::GetProgressHook());

  // With the hook empty again, a second pair shows that new instances set it anew and that it
  // survives the loss of the older one.
  TRecordingHost HostC, HostD;
  void* C = Create(HostC, 3);
  Create(HostD, 4);
  Destroy(C);
  vcl::ReportProgress(1, 2);
  ASSERT_NE(HostD.LastOf(hmShowText), nullptr);
  EXPECT_EQ(HostD.LastOf(hmShowText)->Text, "^.kLoading");
  // The caption is shared by the whole process, so it is emptied for the tests that follow.
  vcl::SetProgressCaption("");
}

// The caller's x87 control word and MXCSR, set to unusual but harmless values.
class TCallerFpuState {
 public:
  // The initialisers run before the body, so the test's own words are saved before they are
  // overwritten.
  TCallerFpuState() : SavedCw(ReadX87ControlWord()), SavedMxcsr(ReadMxcsr()) {
    SetX87(kCallerCw);
    _mm_setcsr(kCallerMxcsr);
  }
  ~TCallerFpuState() {
    SetX87(SavedCw);
    _mm_setcsr(SavedMxcsr);
  }
  // The low six bits of MXCSR are sticky exception flags that ordinary SSE arithmetic sets, for
  // instance on an inexact result, so they are left out. Control bits must match exactly.
  static bool Unchanged() { return ReadX87ControlWord() == kCallerCw && (ReadMxcsr() & ~0x3Fu) == kCallerMxcsr; }

  // Bit 6 reads back as 1 whatever is loaded; it is set here so that Unchanged can compare the
  // whole word.
  static constexpr uint16_t kCallerCw = 0x0A7F;     // 53-bit precision, rounding up
  // This is 0x1F80, all exceptions masked and no flags set, plus 0x2000 for the rounding
  // direction.
  static constexpr uint32_t kCallerMxcsr = 0x3F80;  // rounding down, no flushing

 private:
  // The instruction takes its operand from memory only, hence the "m" constraint.
  static void SetX87(uint16_t Cw) { asm volatile("fldcw %0" : : "m"(Cw)); }
  uint16_t SavedCw;
  uint32_t SavedMxcsr;
};

TEST_F(NativePlugTest, EverySlotLeavesTheCallersFloatingPointStateAlone) {
  TRecordingHost Host;
  void* Plug;
  std::vector<float> Frames(2 * 64, 0.5f);
  char Name[64];
  {
    TCallerFpuState Caller;
    // The instance is created directly, with the caller's words loaded just before. The inner
    // scope restores the test's own words before the next assertion.
    Plug = CreatePlugInstance(Host.Object(), 1);
    EXPECT_TRUE(TCallerFpuState::Unchanged()) << "CreatePlugInstance";
  }
  ASSERT_NE(Plug, nullptr);
  const TVelvoPlugTable& Slots = SlotsOf(Plug);
  // DestroyInstance has to stay last, because every entry before it uses the same instance.
  const struct { const char* Name; std::function<void()> Call; } Calls[] = {
      {"HandleMessage reset", [&] { Slots.HandleMessage(Plug, pmReset, 0, 0); }},
      {"HandleMessage rate", [&] { Slots.HandleMessage(Plug, pmSampleRate, 0, 48000); }},
      {"HandleMessage show", [&] { Slots.HandleMessage(Plug, pmShowEditor, 0, 0); }},
      {"AccessParameter", [&] { Slots.AccessParameter(Plug, 0, 49152, pfSet | pfNormalized); }},
      {"RenderEffect", [&] { Slots.RenderEffect(Plug, Frames.data(), Frames.data(), 64); }},
      {"RenderEffect empty", [&] { Slots.RenderEffect(Plug, nullptr, nullptr, 0); }},
      {"QueryName", [&] { Slots.QueryName(Plug, 0, 1, 0, Name); }},
      {"TransferState", [&] { Slots.TransferState(Plug, nullptr, 1); }},
      {"HandleEvent", [&] { Slots.HandleEvent(Plug, 1, 2, 0); }},
      {"Further8", [&] { Slots.Further[0](Plug); }},
      {"DestroyInstance", [&] { Slots.DestroyInstance(Plug); }},
  };
  for (const auto& Entry : Calls) {
    // A fresh object for each entry reloads the words, so a slot that changes them is reported
    // under its own name and does not spoil the entries after it.
    TCallerFpuState Caller;
    Entry.Call();
    // The check must come before the end of the scope, where the destructor loads the saved words
    // again.
    EXPECT_TRUE(TCallerFpuState::Unchanged()) << Entry.Name;
  }
}

}  // namespace
