// Windows driver of the shared animation timer. Its clock is a window timer on a message-only
// window owned by the interface thread: the system raises WM_TIMER there when an interval has
// passed and the queue is otherwise empty, so no thread of ours wakes and nothing is posted per
// tick. Intervals below the window timer's minimum (10 ms) are clocked instead by a timer-queue
// timer that posts one private message at a time to the same window. Either way late ticks
// coalesce and TicksDue, derived from the monotonic clock, counts them.
#include <windows.h>

#include <atomic>

#include "AnimTimer.h"

namespace fontcache {
namespace {

constexpr UINT kTickMessage = WM_APP + 0x2A1;
constexpr UINT_PTR kWindowTimerId = 1;
const wchar_t kClassName[] = L"FontCacheAnimTimerWindow";

class Win32Driver final : public AnimTimerDriver {
 public:
  Win32Driver(std::function<void()> tick, int intervalMs) : tick_(std::move(tick)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Win32Driver::WndProc;
    wc.hInstance = ModuleInstance();
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);  // fails harmlessly when already registered
    window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ModuleInstance(), nullptr);
    if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    Start(intervalMs);
  }
  ~Win32Driver() override {
    Stop();
    if (window_) {
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      DestroyWindow(window_);
    }
  }
  void IntervalChanged(int milliseconds) override {
    Stop();
    Start(milliseconds);
  }

 private:
  static HINSTANCE ModuleInstance() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&Win32Driver::WndProc), &module);
    return module;
  }
  void Start(int milliseconds) {
    if (!window_) return;
    const DWORD period = DWORD(milliseconds > 0 ? milliseconds : 1);
    if (period >= USER_TIMER_MINIMUM) {
      windowTimer_ = SetTimer(window_, kWindowTimerId, period, nullptr) != 0;
      if (windowTimer_) return;
    }
    CreateTimerQueueTimer(&queueTimer_, nullptr, &Win32Driver::TimerProc, this, period, period,
                          WT_EXECUTEINTIMERTHREAD);
  }
  void Stop() {
    if (windowTimer_) {
      KillTimer(window_, kWindowTimerId);
      windowTimer_ = false;
    }
    if (queueTimer_) {
      DeleteTimerQueueTimer(nullptr, queueTimer_, INVALID_HANDLE_VALUE);  // waits for a running callback
      queueTimer_ = nullptr;
    }
    pending_.store(false);
  }
  // Timer-queue clock (short intervals only): runs on the system's timer thread and only posts.
  static VOID CALLBACK TimerProc(PVOID param, BOOLEAN) {
    auto* self = static_cast<Win32Driver*>(param);
    if (!self->pending_.exchange(true)) PostMessageW(self->window_, kTickMessage, 0, 0);
  }
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    const bool tickMessage = msg == kTickMessage || (msg == WM_TIMER && wp == kWindowTimerId);
    if (!tickMessage) return DefWindowProcW(hwnd, msg, wp, lp);
    auto* self = reinterpret_cast<Win32Driver*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return 0;
    if (msg == kTickMessage) self->pending_.store(false);
    std::function<void()> tick = self->tick_;  // the driver may be freed by the tick
    try {
      tick();
    } catch (...) {
    }
    return 0;
  }

  std::function<void()> tick_;
  HWND window_ = nullptr;
  bool windowTimer_ = false;
  HANDLE queueTimer_ = nullptr;
  std::atomic<bool> pending_{false};
};

}  // namespace

std::unique_ptr<AnimTimerDriver> CreateAnimTimerDriver(std::function<void()> tick, int intervalMs) {
  return std::make_unique<Win32Driver>(std::move(tick), intervalMs);
}

}  // namespace fontcache
