/*
 * Connects the touch engine and the hit-test scoring to Windows. A touch message is read into
 * system records, converted to the engine's own input type and passed to TouchEngine, after which
 * the message's handle is closed. The system functions are looked up once in user32.dll, and each
 * use copes with a missing one by reporting failure, doing nothing or returning its input
 * unchanged. Replacement functions can be set for reading, closing, scoring and packing, and they
 * take precedence over the system's.
 */
#include "TouchToolsWin32.h"

#include <mutex>

namespace {

using TGetTouchInputInfo = BOOL(WINAPI*)(HTOUCHINPUT, UINT, TOUCHINPUT*, int);
using TCloseTouchInputHandle = BOOL(WINAPI*)(HTOUCHINPUT);
using TPhysicalToLogicalPoint = BOOL(WINAPI*)(HWND, POINT*);
using TSetGestureConfig = BOOL(WINAPI*)(HWND, DWORD, UINT, GESTURECONFIG*, UINT);
using TRegisterTouchWindow = BOOL(WINAPI*)(HWND, ULONG);
using TRegisterTouchHitTestingWindow = BOOL(WINAPI*)(HWND, ULONG);
constexpr ULONG kTouchHitTestingClient = 1;

// A member stays null when user32.dll does not export that function, so callers test it before
// use.
struct TTouchFunctions {
  TGetTouchInputInfo GetTouchInputInfo = nullptr;
  TCloseTouchInputHandle CloseTouchInputHandle = nullptr;
  TPhysicalToLogicalPoint PhysicalToLogicalPoint = nullptr;
  TSetGestureConfig SetGestureConfig = nullptr;
  TRegisterTouchWindow RegisterTouchWindow = nullptr;
  TRegisterTouchHitTestingWindow RegisterTouchHitTestingWindow = nullptr;
  TEvaluateProximityToRect EvaluateProximityToRect = nullptr;
  TPackProximityEvaluation PackTouchHitTestingProximityEvaluation = nullptr;
};

template <class T>
T Resolve(HMODULE Module, const char* Name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(Module, Name)));
}

const TTouchFunctions& SystemFunctions() {
  static TTouchFunctions Functions;
  static std::once_flag Once;
  std::call_once(Once, [] {
    // GetModuleHandleW adds no reference, so there is nothing to free. If it fails, all members
    // stay null, and call_once does not try again.
    HMODULE User = GetModuleHandleW(L"user32.dll");
    if (!User) return;
    Functions.GetTouchInputInfo = Resolve<TGetTouchInputInfo>(User, "GetTouchInputInfo");
    Functions.CloseTouchInputHandle = Resolve<TCloseTouchInputHandle>(User, "CloseTouchInputHandle");
    Functions.PhysicalToLogicalPoint = Resolve<TPhysicalToLogicalPoint>(User, "PhysicalToLogicalPoint");
    Functions.SetGestureConfig = Resolve<TSetGestureConfig>(User, "SetGestureConfig");
    Functions.RegisterTouchWindow = Resolve<TRegisterTouchWindow>(User, "RegisterTouchWindow");
    Functions.RegisterTouchHitTestingWindow =
        Resolve<TRegisterTouchHitTestingWindow>(User, "RegisterTouchHitTestingWindow");
    Functions.EvaluateProximityToRect = Resolve<TEvaluateProximityToRect>(User, "EvaluateProximityToRect");
    Functions.PackTouchHitTestingProximityEvaluation =
        Resolve<TPackProximityEvaluation>(User, "PackTouchHitTestingProximityEvaluation");
  });
  return Functions;
}

// Null means that the system function is used. These are plain variables without a lock, so they
// must not be set while another thread handles touch messages.
TTouchInputReader ReaderOverride = nullptr;
TTouchInputCloser CloserOverride = nullptr;
TEvaluateProximityToRect EvaluateOverride = nullptr;
TPackProximityEvaluation PackOverride = nullptr;

TEvaluateProximityToRect EvaluateFunction() {
  return EvaluateOverride ? EvaluateOverride : SystemFunctions().EvaluateProximityToRect;
}
TPackProximityEvaluation PackFunction() {
  return PackOverride ? PackOverride : SystemFunctions().PackTouchHitTestingProximityEvaluation;
}

// Values are copied without conversion: positions and contact sizes stay in hundredths of a pixel,
// which HandleTouchInputs and UpdateRecord scale.
TTouchInput FromSystemInput(const TOUCHINPUT& In) {
  TTouchInput Out;
  Out.X = In.x;
  Out.Y = In.y;
  Out.Source = In.hSource;
  Out.Id = In.dwID;
  Out.Flags = In.dwFlags;
  Out.Mask = In.dwMask;
  Out.Time = In.dwTime;
  Out.ExtraInfo = In.dwExtraInfo;
  Out.ContactWidth = In.cxContact;
  Out.ContactHeight = In.cyContact;
  return Out;
}

}  // namespace

void HandleTouchInputArray(ITouchTarget* Control, const TOUCHINPUT* Inputs, int Count) {
  try {
    std::vector<TTouchInput> Converted;
    // A Count of zero or less converts nothing, but the engine is still called and takes Control
    // as its window control.
    Converted.reserve(Count > 0 ? static_cast<size_t>(Count) : 0);
    for (int I = 0; I < Count; ++I) Converted.push_back(FromSystemInput(Inputs[I]));
    TouchEngine().HandleTouchInputs(Control, Converted.data(), static_cast<int32_t>(Converted.size()));
  } catch (...) {
    // A failing control must not take the window's message handling down with it.
  }
}

void SetTouchInputFunctions(TTouchInputReader Reader, TTouchInputCloser Closer) {
  ReaderOverride = Reader;
  CloserOverride = Closer;
}

void HandleTouchMessage(ITouchTarget* Control, WPARAM WParam, LPARAM LParam) {
  const TTouchFunctions& System = SystemFunctions();
  const TTouchInputReader Read = ReaderOverride ? ReaderOverride : System.GetTouchInputInfo;
  const TTouchInputCloser Close = CloserOverride ? CloserOverride : System.CloseTouchInputHandle;
  const HTOUCHINPUT Handle = reinterpret_cast<HTOUCHINPUT>(LParam);
  const UINT Count = LOWORD(WParam);
  try {
    // Allocated inside the try block, so that even a failed allocation reaches the Close call
    // below.
    std::vector<TOUCHINPUT> Inputs(Count);
    if (Read && Count > 0 && Read(Handle, Count, Inputs.data(), static_cast<int>(sizeof(TOUCHINPUT))))
      HandleTouchInputArray(Control, Inputs.data(), static_cast<int>(Count));
  } catch (...) {
  }
  // The handle is closed on every path, including a failed read or a count of 0, because Windows
  // keeps the touch data until then. The caller must not use LParam as a touch handle afterwards.
  if (Close) Close(Handle);
}

vcl::TPoint PhysicalToLogicalTouchPoint(HWND Window, const vcl::TPoint& Physical) {
  POINT P{Physical.X, Physical.Y};
  const TTouchFunctions& System = SystemFunctions();
  // The conversion works on the copy P. Without a window or the function, or when the call fails,
  // the physical point is returned as it came.
  if (Window && System.PhysicalToLogicalPoint && System.PhysicalToLogicalPoint(Window, &P))
    return vcl::TPoint{P.x, P.y};
  return Physical;
}

bool TouchHitTestingAvailable() { return EvaluateFunction() && PackFunction(); }

void SetTouchHitTestingFunctions(TEvaluateProximityToRect Evaluate, TPackProximityEvaluation Pack) {
  EvaluateOverride = Evaluate;
  PackOverride = Pack;
}

// Scores each candidate and packs the best one as the answer to the message. Returns false with
// Result untouched when a function or the input is missing.
bool EvaluateTouchHitTesting(LPARAM LParam, const std::vector<vcl::TRect>& Candidates, bool TieReplaces,
                             LRESULT& Result) {
  const TEvaluateProximityToRect Evaluate = EvaluateFunction();
  const TPackProximityEvaluation Pack = PackFunction();
  const auto* Input = reinterpret_cast<const TTouchHitTestingInput*>(LParam);
  if (!Evaluate || !Pack || !Input) return false;
  // Starting from the worst score and the touch's own point gives a valid answer even if no
  // candidate can be scored.
  TTouchProximityEvaluation Best{static_cast<UINT16>(kWorstProximityScore), Input->Point};
  for (const vcl::TRect& R : Candidates) {
    const RECT Box{R.Left, R.Top, R.Right, R.Bottom};
    TTouchProximityEvaluation Score{};
    if (!Evaluate(&Box, Input, &Score)) continue;
    // A lower score is closer. With scores 30, 20, 20 the second rectangle wins, or the third if
    // TieReplaces is set, so the order of Candidates matters on ties.
    if (Score.Score < Best.Score || (TieReplaces && Score.Score == Best.Score)) Best = Score;
  }
  Result = Pack(Input, &Best);
  return true;
}

bool BlockAllGestures(HWND Window) {
  const TTouchFunctions& System = SystemFunctions();
  if (!System.SetGestureConfig) return false;
  // The id 0 together with GC_ALLGESTURES in the block field applies to all gestures at once, so
  // one entry is enough.
  GESTURECONFIG Config{0, 0, GC_ALLGESTURES};
  return System.SetGestureConfig(Window, 0, 1, &Config, sizeof(Config)) != FALSE;
}

bool RegisterTouchInput(HWND Window) {
  const TTouchFunctions& System = SystemFunctions();
  return System.RegisterTouchWindow && System.RegisterTouchWindow(Window, 0) != FALSE;
}

bool RegisterTouchHitTesting(HWND Window) {
  const TTouchFunctions& System = SystemFunctions();
  // False means either that this Windows lacks the function or that it refused the window; the
  // caller cannot tell which.
  return System.RegisterTouchHitTestingWindow &&
         System.RegisterTouchHitTestingWindow(Window, kTouchHitTestingClient) != FALSE;
}
