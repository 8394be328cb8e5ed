// The Windows half of the timers: timer-queue timers, the message-only tick window of class
// "TTimerWindow", the multimedia timer period, the performance counter and the desktop
// composition timing (looked up at run time; where it is missing the video mode runs as normal).
#include <windows.h>
#include <mmsystem.h>
#include <dwmapi.h>

#include <mutex>

#include "QuickTimers.h"

namespace {

constexpr wchar_t kTickWindowClass[] = L"TTimerWindow";

// This is the receiving end of PostTick: WParam carries the timer's address and LParam the missed
// count, so the two must change together. It runs on the thread that created the window.
LRESULT CALLBACK TickWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == kTimerTickMessage) {
    TQuickBaseTimer::DispatchTick(reinterpret_cast<TQuickBaseTimer*>(WParam), static_cast<int32_t>(LParam));
    return 0;
  }
  return DefWindowProcW(Window, Message, WParam, LParam);
}

// The module that holds this code (the library, not the host's executable).
HINSTANCE CodeModule() {
  // The address of TickWindowProc lies inside this module, which is how Windows finds the handle.
  // The reference count stays unchanged, so nobody has to free the handle. Module stays null if
  // the lookup fails.
  HMODULE Module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&TickWindowProc), &Module);
  return Module;
}

// Parameter is the timer that was given to CreateTimer, so that object must live until its queue
// timer is deleted. The call arrives on the queue's timer thread, not on the interface thread.
VOID CALLBACK TimerQueueRoutine(PVOID Parameter, BOOLEAN) {
  static_cast<TQuickCustomTimer*>(Parameter)->SystemTick();
}

// ---- frame timing -------------------------------------------------------------------------------

using TDwmIsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
using TDwmGetCompositionTimingInfo = HRESULT(WINAPI*)(HWND, DWM_TIMING_INFO*);

class TWin32FrameTiming final : public TFrameTiming {
 public:
  int64_t CounterFrequency() override {
    LARGE_INTEGER Value;
    return QueryPerformanceFrequency(&Value) ? Value.QuadPart : 0;
  }
  int64_t CounterNow() override {
    LARGE_INTEGER Value;
    return QueryPerformanceCounter(&Value) ? Value.QuadPart : 0;
  }
  // Returns false and leaves Timing untouched when the functions are missing, composition is off
  // or a call fails. The period and the next blank are in performance counter ticks, the same unit
  // as CounterNow.
  bool CompositionTiming(TCompositionTiming& Timing) override {
    std::call_once(Resolved_, [this] { Resolve(); });
    BOOL Enabled = FALSE;
    if (!IsEnabled_ || !GetTiming_ || FAILED(IsEnabled_(&Enabled)) || !Enabled) return false;
    DWM_TIMING_INFO Info = {};
    Info.cbSize = sizeof(Info);
    if (FAILED(GetTiming_(nullptr, &Info))) return false;
    // The rate stays a fraction because many displays do not run at a whole rate: 60000 / 1001 is
    // about 59.94 Hz, which an integer would lose.
    Timing.RateNumerator = Info.rateRefresh.uiNumerator;
    Timing.RateDenominator = Info.rateRefresh.uiDenominator;
    Timing.RefreshPeriod = static_cast<int64_t>(Info.qpcRefreshPeriod);
    Timing.NextVBlank = static_cast<int64_t>(Info.qpcVBlank);
    return true;
  }
  int32_t DisplayFrequency() override {
    DEVMODEW Mode = {};
    Mode.dmSize = sizeof(Mode);
    if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &Mode)) return 0;
    return static_cast<int32_t>(Mode.dmDisplayFrequency);
  }

 private:
  void Resolve() {
    // Kept loaded until the process ends: the library may be left while the timer thread reads it.
    HMODULE Dwm = LoadLibraryW(L"dwmapi.dll");
    // Both pointers then stay null and call_once does not run this again, so CompositionTiming
    // returns false from then on.
    if (!Dwm) return;
    IsEnabled_ = reinterpret_cast<TDwmIsCompositionEnabled>(
        reinterpret_cast<void*>(GetProcAddress(Dwm, "DwmIsCompositionEnabled")));
    GetTiming_ = reinterpret_cast<TDwmGetCompositionTimingInfo>(
        reinterpret_cast<void*>(GetProcAddress(Dwm, "DwmGetCompositionTimingInfo")));
  }

  // The two pointers below are written only under this flag, so a thread that has passed call_once
  // reads them without a lock.
  std::once_flag Resolved_;
  TDwmIsCompositionEnabled IsEnabled_ = nullptr;
  TDwmGetCompositionTimingInfo GetTiming_ = nullptr;
};

// ---- timers and the tick window -------------------------------------------------------------------

class TWin32TimerPlatform final : public TTimerPlatform {
 public:
  void* CreateTimer(TQuickCustomTimer* Timer, int32_t DueMs, int32_t PeriodMs) override {
    HANDLE Handle = nullptr;
    // The null queue is the process's default one. With WT_EXECUTEINTIMERTHREAD the callback runs
    // on the timer thread itself, so a slow SystemTick delays the other timers served there. A
    // period of 0 fires once.
    if (!CreateTimerQueueTimer(&Handle, nullptr, &TimerQueueRoutine, Timer, static_cast<DWORD>(DueMs),
                               static_cast<DWORD>(PeriodMs), WT_EXECUTEINTIMERTHREAD))
      return nullptr;
    return Handle;
  }
  void ChangeTimer(void* Handle, int32_t DueMs, int32_t PeriodMs) override {
    ChangeTimerQueueTimer(nullptr, Handle, static_cast<ULONG>(DueMs), static_cast<ULONG>(PeriodMs));
  }
  void DeleteTimer(void* Handle, bool Wait) override {
    // INVALID_HANDLE_VALUE makes the call wait until a running callback has returned, after which
    // the timer object may be freed. With null it returns at once and a callback may still be
    // running. Waiting from inside the timer's own callback would deadlock.
    DeleteTimerQueueTimer(nullptr, Handle, Wait ? INVALID_HANDLE_VALUE : nullptr);
  }
  void* EnsureTickWindow() override {
    // The window belongs to the thread that makes the first successful call, and that thread's
    // message loop delivers the ticks. After a failure Window_ is still null, so the next call
    // tries again.
    if (Window_) return Window_;
    if (!RegisterTickClass()) return nullptr;
    Window_ = CreateWindowExW(0, kTickWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, CodeModule(), nullptr);
    return Window_;
  }
  void PostTick(void* Window, TQuickBaseTimer* Timer, int32_t Missed) override {
    PostMessageW(static_cast<HWND>(Window), kTimerTickMessage, reinterpret_cast<WPARAM>(Timer), Missed);
  }
  std::vector<TDrainedMessage> DrainTicks(void* Window) override {
    // Everything is taken out first and posted again afterwards: posting inside this loop would
    // hand the same messages back to it forever.
    std::vector<TDrainedMessage> Drained;
    MSG Message;
    while (PeekMessageW(&Message, static_cast<HWND>(Window), kTimerTickMessage, kTimerTickMessage, PM_REMOVE)) {
      TDrainedMessage Item;
      // PeekMessageW hands out WM_QUIT whatever the message filter says, so it can turn up among
      // the ticks. It is recorded here because removing it silently would leave the application's
      // message loop running.
      if (Message.message == WM_QUIT) {
        Item.Quit = true;
        Item.Value = static_cast<int32_t>(Message.wParam);
      } else {
        Item.Timer = reinterpret_cast<TQuickBaseTimer*>(Message.wParam);
        Item.Value = static_cast<int32_t>(Message.lParam);
      }
      Drained.push_back(Item);
    }
    return Drained;
  }
  void Repost(void* Window, const TPurgeResult& Result) override {
    for (const TDrainedMessage& Item : Result.Repost) PostTick(Window, Item.Timer, Item.Value);
    // The quit request is raised after the ticks are back in the queue. Windows produces WM_QUIT
    // from it once no other posted messages are waiting.
    if (Result.Quit) PostQuitMessage(Result.ExitCode);
  }
  bool TimerPeriodRange(int32_t& MinMs, int32_t& MaxMs) override {
    TIMECAPS Caps;
    if (timeGetDevCaps(&Caps, sizeof(Caps)) != MMSYSERR_NOERROR) return false;
    MinMs = static_cast<int32_t>(Caps.wPeriodMin);
    MaxMs = static_cast<int32_t>(Caps.wPeriodMax);
    return true;
  }
  // Each begin needs a later EndTimerPeriod with the same Ms, since Windows matches the two by
  // value.
  void BeginTimerPeriod(int32_t Ms) override { timeBeginPeriod(static_cast<UINT>(Ms)); }
  void EndTimerPeriod(int32_t Ms) override { timeEndPeriod(static_cast<UINT>(Ms)); }
  void DestroyTickWindow() override {
    // The window goes before its class, because a class cannot be unregistered while a window of
    // it exists. DestroyWindow works only on the thread that created the window.
    if (Window_) DestroyWindow(Window_);
    Window_ = nullptr;
    UnregisterClassW(kTickWindowClass, CodeModule());
  }

 private:
  // Registered with this library's instance; a class of that name left with another procedure
  // (an earlier copy of the library) is replaced.
  static bool RegisterTickClass() {
    const HINSTANCE Instance = CodeModule();
    WNDCLASSEXW Existing = {};
    Existing.cbSize = sizeof(Existing);
    if (GetClassInfoExW(Instance, kTickWindowClass, &Existing)) {
      // The same procedure means the registration is this code's own, so a repeated call ends here
      // and reuses it.
      if (Existing.lpfnWndProc == &TickWindowProc) return true;
      UnregisterClassW(kTickWindowClass, Instance);
    }
    WNDCLASSEXW Class = {};
    Class.cbSize = sizeof(Class);
    Class.lpfnWndProc = &TickWindowProc;
    Class.hInstance = Instance;
    Class.lpszClassName = kTickWindowClass;
    return RegisterClassExW(&Class) != 0;
  }

  HWND Window_ = nullptr;
};

}  // namespace

TFrameTiming* SystemFrameTiming() {
  static TWin32FrameTiming Timing;
  return &Timing;
}

TTimerPlatform* SystemTimerPlatform() {
  static TWin32TimerPlatform Platform;
  return &Platform;
}
