#include "Application.h"

namespace vcl {

TApplication Application;

TApplication::TApplication() {
  SetHintMouseHook(&HintMouseHook);
  AddControlFreedHandler(&ForgetControl);
}

TApplication::~TApplication() {
  UnhookIdle();
  SetHintMouseHook(nullptr);
  RemoveControlFreedHandler(&ForgetControl);
}

void TApplication::ForgetControl(TControl* Control) {
  if (Application.HintControl_ == Control) Application.HintControl_ = nullptr;
}

void TApplication::HintMouseHook(TControl* Control) { Application.HintMouseMessage(Control); }

void TApplication::HintMouseMessage(TControl* Control) {
  TControl* WithHint = Control;
  while (WithHint && WithHint->Hint.empty()) WithHint = WithHint->Parent();
  HintControl_ = WithHint;
  if (IdleHintTracking) SetHint(WithHint ? GetLongHint(WithHint->Hint) : std::string());
}

void TApplication::CancelHint() {
  HintControl_ = nullptr;
  SetHint(std::string());
}

// The control under the cursor, at any depth of the window found there.
void TApplication::TrackHintAtCursor() {
  POINT P{};
  if (!GetCursorPos(&P)) return;
  TWinControl* Window = FindControl(WindowFromPoint(P));
  if (!Window) {
    CancelHint();
    return;
  }
  const TPoint Local = Window->ScreenToClient(TPoint{P.x, P.y});
  TControl* Under = Window->ControlAtPos(Local, true, true, true);
  HintMouseMessage(Under ? Under : Window);
}

void TApplication::ModalStarted() {
  ++ModalLevel_;
  if (OnModalBegin) OnModalBegin(this);
}

void TApplication::ModalFinished() {
  if (ModalLevel_ == 0) return;
  --ModalLevel_;
  if (OnModalEnd) OnModalEnd(this);
}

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
  if (InIdle_) return;  // an idle handler that pumps messages must not recurse
  InIdle_ = true;
  try {
    if (IdleHintTracking) TrackHintAtCursor();
    if (OnIdle) OnIdle(this);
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
