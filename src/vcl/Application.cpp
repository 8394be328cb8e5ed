#include "Application.h"

namespace vcl {

TApplication Application;

TApplication::~TApplication() { UnhookIdle(); }

HWND TApplication::MainFormHandle() const {
  HWND Result = nullptr;
  if (OnGetMainFormHandle) OnGetMainFormHandle(Result);
  return Result;
}

void TApplication::SetHint(const std::string& Value) {
  if (Value == Hint_) return;
  Hint_ = Value;
  if (OnHint) OnHint(this);
}

bool TApplication::HookIdle() {
  if (!IdleHook_) IdleHook_ = SetWindowsHookExW(WH_GETMESSAGE, &GetMessageHook, nullptr, GetCurrentThreadId());
  return IdleHook_ != nullptr;
}

void TApplication::UnhookIdle() {
  if (!IdleHook_) return;
  UnhookWindowsHookEx(IdleHook_);
  IdleHook_ = nullptr;
}

void TApplication::Idle() {
  if (InIdle_ || !OnIdle) return;  // an idle handler that pumps messages must not recurse
  InIdle_ = true;
  try {
    OnIdle(this);
  } catch (...) {
    // An idle handler's failure must not unwind through the host's message loop.
  }
  InIdle_ = false;
}

// Runs inside the host's GetMessage/PeekMessage on the hooked thread. When a message has just
// been taken out and nothing else is waiting, the queue has run empty: that is the idle moment.
LRESULT CALLBACK TApplication::GetMessageHook(int Code, WPARAM WParam, LPARAM LParam) {
  if (Code == HC_ACTION && WParam == PM_REMOVE && HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0) Application.Idle();
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

std::string GetLongHint(const std::string& Hint) {
  const size_t Bar = Hint.find('|');
  return Bar == std::string::npos ? Hint : Hint.substr(Bar + 1);
}

}  // namespace vcl
