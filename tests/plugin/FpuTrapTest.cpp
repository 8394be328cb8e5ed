// A host that runs with floating-point exceptions unmasked (x87 control word 0x1332: invalid, zero
// divide and overflow unmasked; MXCSR with all six unmasked) calls every slot with inputs that
// overflow or are invalid inside the plug-in. Each call runs in a child process (a trap would end
// it), which exits 0 only when nothing trapped, the caller's two words came back unchanged and the
// slot gave its usual result.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>
#include <objidl.h>
#include <xmmintrin.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "FpuState.h"
#include "PlugEntry.h"
#include "RecordingHost.h"
#include "TestPlug.h"

namespace {

constexpr uint16_t TrappingControlWord = 0x1332;
constexpr uint32_t TrappingMxcsr = 0x0000;

enum : int {
  kClean = 0,
  kX87WordChanged = 10,
  kMxcsrChanged = 11,
  kWrongResult = 12,
  kNoInstance = 13,
  kTrapped = 14,
};

// A trap ends the child at once with kTrapped, instead of waiting in the system's crash handling.
LONG WINAPI EndOnTrap(EXCEPTION_POINTERS*) {
  TerminateProcess(GetCurrentProcess(), kTrapped);
  return EXCEPTION_EXECUTE_HANDLER;
}

void LoadCallerWords(uint16_t ControlWord, uint32_t Mxcsr) {
  __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(ControlWord));
  _mm_setcsr(Mxcsr);
}

// Bit 6 of the x87 control word is reserved and reads back as 1.
uint16_t X87Controls() { return ReadX87ControlWord() & ~0x0040; }

const TVelvoPlugTable& Slots(void* Plug) { return SlotsOf(Plug); }

IStream* StreamHolding(const std::vector<uint8_t>& Bytes) {
  IStream* Stream = nullptr;
  if (CreateStreamOnHGlobal(nullptr, TRUE, &Stream) != S_OK) return nullptr;
  Stream->Write(Bytes.data(), static_cast<ULONG>(Bytes.size()), nullptr);
  LARGE_INTEGER Zero{};
  Stream->Seek(Zero, STREAM_SEEK_SET, nullptr);
  return Stream;
}

// One slot call with the caller's trapping words loaded; returns whether its result is right.
struct TTrapCase {
  const char* Name;
  bool CreateWithTrappingWords;  // CreatePlugInstance itself runs with the host's words
  bool (*Call)(void* Plug);
};

bool RenderFltMaxAtVolume320(void* Plug) {
  Slots(Plug).AccessParameter(Plug, 1, 320, pfSet);
  Slots(Plug).HandleMessage(Plug, pmReset, 0, 0);
  std::vector<float> Frames(2 * 64, FLT_MAX);
  Frames[1] = -FLT_MAX;
  Slots(Plug).RenderEffect(Plug, Frames.data(), Frames.data(), 64);
  return std::isinf(Frames[0]) && Frames[0] > 0 && std::isinf(Frames[1]) && Frames[1] < 0;
}

const TTrapCase Cases[] = {
    {"AccessParameter(1, INT_MAX, pfSet)", false,
     [](void* Plug) { return Slots(Plug).AccessParameter(Plug, 1, INT_MAX, pfSet) == INT_MAX; }},
    {"AccessParameter(0, INT_MIN, pfSet)", false,
     [](void* Plug) { return Slots(Plug).AccessParameter(Plug, 0, INT_MIN, pfSet) == INT_MIN; }},
    {"AccessParameter normalized INT_MAX", false,
     [](void* Plug) {
       Slots(Plug).AccessParameter(Plug, 1, INT_MAX, pfNormalized | pfSet);
       return true;  // the value is out of every range; only the absence of a trap counts
     }},
    {"RenderEffect of FLT_MAX at volume 320", false, RenderFltMaxAtVolume320},
    {"RenderEffect after volume INT_MAX", false,
     [](void* Plug) {
       Slots(Plug).AccessParameter(Plug, 1, INT_MAX, pfSet);
       std::vector<float> Frames(2 * 64, 1.0f);
       Slots(Plug).RenderEffect(Plug, Frames.data(), Frames.data(), 64);
       Slots(Plug).RenderEffect(Plug, nullptr, nullptr, 0);
       return true;
     }},
    {"TransferState loading INT_MAX values", false,
     [](void* Plug) {
       IStream* Stream = StreamHolding({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F});
       if (!Stream) return false;
       Slots(Plug).TransferState(Plug, Stream, 0);
       Stream->Release();
       return Slots(Plug).AccessParameter(Plug, 1, 0, pfGet) == INT_MAX;
     }},
    {"HandleMessage", false,
     [](void* Plug) {
       Slots(Plug).HandleMessage(Plug, pmSampleRate, 0, 1);
       Slots(Plug).HandleMessage(Plug, pmSampleRate, 0, INT_MAX);
       Slots(Plug).HandleMessage(Plug, pmRefreshInterval, 0, 1);
       return Slots(Plug).HandleMessage(Plug, pmReset, 0, 0) == 0;
     }},
    {"QueryName, HandleEvent and Notify", false,
     [](void* Plug) {
       char Name[32] = {};
       Slots(Plug).QueryName(Plug, 0, 1, 0, Name);
       Slots(Plug).Notify(Plug);
       return Slots(Plug).HandleEvent(Plug, 1, 5, 0) == 0 && Name[0] == '^';
     }},
    {"CreatePlugInstance and DestroyInstance", true,
     [](void* Plug) {
       Slots(Plug).DestroyInstance(Plug);
       return true;
     }},
};

// The child's whole run: the case's call between loading the trapping words and reading them back.
int RunWithTrappingWords(const TTrapCase& Case) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(EndOnTrap);
  TRecordingHost Host;
  void* Plug = Case.CreateWithTrappingWords ? nullptr : CreatePlugInstance(Host.Object(), 1);
  LoadCallerWords(TrappingControlWord, TrappingMxcsr);
  if (Case.CreateWithTrappingWords) Plug = CreatePlugInstance(Host.Object(), 1);
  const bool Right = Plug && Case.Call(Plug);
  const uint16_t ControlWord = X87Controls();
  const uint32_t Mxcsr = ReadMxcsr();
  LoadCallerWords(ProgramX87ControlWord, ProgramMxcsr);
  if (!Plug) return kNoInstance;
  if (ControlWord != TrappingControlWord) return kX87WordChanged;
  if (Mxcsr != TrappingMxcsr) return kMxcsrChanged;
  return Right ? kClean : kWrongResult;
}

// The child ends at once with its verdict: what it is tested for is over, and the process exit with
// the library's threads still running is the exit test's subject, not this one's.
[[noreturn]] void EndChild(int Code) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(Code));
  std::_Exit(Code);
}

TEST(FpuTrap, EverySlotMasksExceptionsAndKeepsTheCallersWords) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const TTrapCase& Case : Cases)
    EXPECT_EXIT(EndChild(RunWithTrappingWords(Case)), ::testing::ExitedWithCode(kClean), "") << Case.Name;
}

}  // namespace
