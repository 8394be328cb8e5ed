// CPU cost of a shown form with one control animating through the shared animation timer at a
// 16 ms interval: the process's CPU time (user and kernel) over the wall time of the same run,
// 10 s by default (VP_ANIM_BENCH_SECONDS). Windows tree only; tools/bench-win32 runs it under Wine.
// Prints "AnimatedFormCpu <ratio>x (target <= 0.01)", the ratio being the share of one core, and
// for comparison the share a bare 16 ms system timer costs on the same system (the floor of any
// interface that wakes every frame), measured in the same run.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "DIBmp.h"
#include "QuickAnim.h"
#include "QuickControls.h"

using vcl::TRect;

namespace {

// A control whose colour pulses: every tick of the shared timer repaints it.
class TPulse : public TQuickGraphicControl {
 public:
  explicit TPulse(vcl::TWinControl* Parent) : TQuickGraphicControl(nullptr) {
    SetBounds(40, 30, 60, 60);
    SetParent(Parent);
  }
  int64_t Ticks = 0;
  static void FC_API Step(void* Self) {
    auto* Pulse = static_cast<TPulse*>(Self);
    ++Pulse->Ticks;
    Pulse->Invalidate();
  }

 protected:
  void Paint() override {
    if (TDIB* DIB = QuickCanvas().DIB) {
      const uint32_t Level = static_cast<uint32_t>(Ticks * 4 & 0xFF);
      DIB->FillRect(TRect{0, 0, Width(), Height()}, 0xFF000000u | (Level << 16) | 0x4080, 256);
    }
  }
};

class TFace : public TQuickCustomControl {
 public:
  TFace() : TQuickCustomControl(nullptr) {}

 protected:
  void Paint() override {
    if (TDIB* DIB = QuickCanvas().DIB) DIB->FillRect(TRect{0, 0, Width(), Height()}, 0xFF303030, 256);
  }
};

double FileTimeSeconds(const FILETIME& T) {
  return static_cast<double>((static_cast<uint64_t>(T.dwHighDateTime) << 32) | T.dwLowDateTime) * 1e-7;
}

double ProcessCpuSeconds() {
  FILETIME Created, Exited, Kernel, User;
  if (!GetProcessTimes(GetCurrentProcess(), &Created, &Exited, &Kernel, &User)) return 0;
  return FileTimeSeconds(Kernel) + FileTimeSeconds(User);
}

// CPU share of a message loop woken by a plain 16 ms window timer for Seconds: no painting, no
// toolkit.
double BareTimerShare(double Seconds) {
  const UINT_PTR Id = SetTimer(nullptr, 0, 16, nullptr);
  LARGE_INTEGER Frequency, Start, Now;
  QueryPerformanceFrequency(&Frequency);
  QueryPerformanceCounter(&Start);
  const double CpuStart = ProcessCpuSeconds();
  double Wall = 0;
  while (Wall < Seconds) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG Msg;
    while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&Msg);
    QueryPerformanceCounter(&Now);
    Wall = static_cast<double>(Now.QuadPart - Start.QuadPart) / static_cast<double>(Frequency.QuadPart);
  }
  const double Cpu = ProcessCpuSeconds() - CpuStart;
  KillTimer(nullptr, Id);
  return Cpu / Wall;
}

}  // namespace

int main() {
  const char* Env = std::getenv("VP_ANIM_BENCH_SECONDS");
  const double Seconds = Env ? std::atof(Env) : 10.0;
  HWND Host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 80, 80, 227, 148, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  auto Form = std::make_unique<TFace>();
  Form->SetBounds(0, 0, 227, 148);
  SetPaintHost(Form.get(), true);
  auto* Pulse = new TPulse(Form.get());
  Form->SetParentWindow(Host);
  Form->SetVisible(true);
  SetAnimInterval(16);
  if (!StartAnim(false, &TPulse::Step, Pulse)) {
    std::printf("AnimatedFormCpu failed: no shared animation timer\n");
    return 1;
  }
  LARGE_INTEGER Frequency, Start, Now;
  QueryPerformanceFrequency(&Frequency);
  QueryPerformanceCounter(&Start);
  const double CpuStart = ProcessCpuSeconds();
  double Wall = 0;
  while (Wall < Seconds) {
    // Sleeps until a message arrives, as an idle interface thread does.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG Msg;
    while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&Msg);
      DispatchMessageW(&Msg);
    }
    QueryPerformanceCounter(&Now);
    Wall = static_cast<double>(Now.QuadPart - Start.QuadPart) / static_cast<double>(Frequency.QuadPart);
  }
  const double Cpu = ProcessCpuSeconds() - CpuStart;
  StopAnim(&TPulse::Step, Pulse);
  const int64_t Ticks = Pulse->Ticks;
  Form.reset();
  DestroyWindow(Host);
  const double Expected = Wall * 1000.0 / 16.0;
  if (Ticks < Expected / 2) {
    std::printf("AnimatedFormCpu failed: %lld ticks in %.1f s, about %.0f expected\n",
                static_cast<long long>(Ticks), Wall, Expected);
    return 1;
  }
  std::printf("AnimatedFormCpu %.4fx (target <= 0.01)\n", Cpu / Wall);
  std::printf("  %lld ticks in %.1f s wall, %.3f s CPU; a bare 16 ms system timer alone: %.4f of one core\n",
              static_cast<long long>(Ticks), Wall, Cpu, BareTimerShare(Seconds / 2));
  return 0;
}
