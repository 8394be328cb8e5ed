// The library's application object: the framework's view of the host process. It holds the
// window handle the host gives it, answers the main form's window handle through an event, fires
// OnIdle when the interface thread's message queue runs empty (the host runs the message loop,
// so a message hook on that thread watches it), carries the hint machinery (the control whose
// hint applies, the current hint text, OnHint) and counts the modal loops that run.
// Use the one global `Application`; all of it runs on the interface thread.
#pragma once

#include <windows.h>

#include <string>

#include "Classes.h"
#include "Controls.h"

namespace vcl {

using TGetHandleEvent = TDelegate<void(HWND& Handle)>;

class TApplication : public TObject {
 public:
  TApplication();
  ~TApplication() override;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  HWND Handle = nullptr;               // the window that stands for the application
  bool ShowMainFormOnTaskBar = false;
  // When on, the idle handler tracks the hint of the control under the cursor itself; a plug-in
  // switches it off and tracks hints with its own timer.
  bool IdleHintTracking = true;

  TGetHandleEvent OnGetMainFormHandle;  // may replace the answer of MainFormHandle
  TNotifyEvent OnIdle;                  // the interface thread's queue ran empty
  TNotifyEvent OnHint;                  // Hint changed

  void SetHandle(HWND Value) { Handle = Value; }
  // The main form's window: there is no main form in a plug-in, so 0 unless OnGetMainFormHandle
  // answers another handle.
  HWND MainFormHandle() const;

  const std::string& Hint() const { return Hint_; }
  void SetHint(const std::string& Value);  // UTF-8; fires OnHint when the text changes

  // Hints: every mouse move over a control reports it here. The hint control is the first
  // control from there up the parents that has a hint (borrowed: cleared when it is freed).
  // With IdleHintTracking on, the hint text follows it (its long part) on each move and when
  // the queue runs empty; a plug-in switches that off and sets the text from its own timer.
  TControl* HintControl() const { return HintControl_; }
  void HintMouseMessage(TControl* Control);
  void CancelHint();  // no hint control, empty text

  // Modal loops (menus, dialogs) in progress; OnModalBegin and OnModalEnd fire at each change.
  int32_t ModalLevel() const { return ModalLevel_; }
  void ModalStarted();
  void ModalFinished();  // never below 0
  TNotifyEvent OnModalBegin;
  TNotifyEvent OnModalEnd;

  // Installs the idle watch on the calling thread (once; later calls on any thread do nothing
  // until UnhookIdle). Returns whether the watch is in place.
  bool HookIdle();
  void UnhookIdle();
  bool IdleHooked() const { return IdleHook_ != nullptr; }

  // Fires OnIdle; the idle watch calls it, and so may a host-driven loop. Not re-entered.
  void Idle();

 private:
  static LRESULT CALLBACK GetMessageHook(int Code, WPARAM WParam, LPARAM LParam);

  static void ForgetControl(TControl* Control);
  static void HintMouseHook(TControl* Control);
  void TrackHintAtCursor();

  std::string Hint_;
  TControl* HintControl_ = nullptr;
  int32_t ModalLevel_ = 0;
  HHOOK IdleHook_ = nullptr;
  bool InIdle_ = false;
};

extern TApplication Application;

// The long part of a hint: the text after the first "|", or the whole hint when it has none.
std::string GetLongHint(const std::string& Hint);

}  // namespace vcl
