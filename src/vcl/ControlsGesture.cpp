// Gesture messages of a window: read through the installed reader, routed to the control under the
// fingers (windowless children included) or to the one that began the running gesture, and handed
// to its DoGesture and then its parents'; the record is freed here when a control handled it and
// left to the window system's default handling otherwise.
#include "Controls.h"
#include "ControlsPlatform.h"

namespace vcl {

namespace {

class TSystemGestureReader final : public TGestureReader {
 public:
  bool Read(intptr_t Handle, TGestureEventInfo& Info) override { return platform::ReadSystemGesture(Handle, Info); }
  void Close(intptr_t Handle) override { platform::CloseSystemGesture(Handle); }
};

TGestureReader* InstalledReader = nullptr;

}  // namespace

void SetGestureReader(TGestureReader* Reader) { InstalledReader = Reader; }

TGestureReader& GestureReader() {
  static TSystemGestureReader System;
  return InstalledReader ? *InstalledReader : System;
}

TGestureRoute& GestureRoute() {
  static TGestureRoute Route;
  return Route;
}

TControl* TGestureRoute::Target(const TWinControl* Window, TControl* UnderPoint) const {
  return Target_ && Window_ == Window ? Target_ : UnderPoint;
}

void TGestureRoute::Deliver(TWinControl* Window, TControl* Target, uint32_t Flags) {
  if (Flags & gfEnd) {
    Clear();
  } else if (Flags & gfBegin) {
    Window_ = Window;
    Target_ = Target;
  }
}

void TGestureRoute::Forget(const TControl* Control) {
  if (Control && (Control == Target_ || Control == Window_)) Clear();
}

void TGestureRoute::Clear() {
  Window_ = nullptr;
  Target_ = nullptr;
}

bool TControl::DoGesture(const TGestureEventInfo& Info) {
  bool Handled = false;
  if (OnGesture) OnGesture(this, Info, Handled);
  return Handled;
}

void TWinControl::HandleGesture(TMessage& Message) {
  TGestureEventInfo Info;
  if (!GestureReader().Read(Message.LParam, Info)) {
    DefaultHandler(Message);
    return;
  }
  // The begin and end of the whole touch interaction belong to the window system.
  if (Info.GestureId == gidBegin || Info.GestureId == gidEnd) {
    if (Info.GestureId == gidEnd) GestureRoute().Clear();
    DefaultHandler(Message);
    return;
  }
  TControl* UnderPoint = ControlAtPos(ScreenToClient(Info.Location), false, true, true);
  TControl* Target = GestureRoute().Target(this, UnderPoint ? UnderPoint : this);
  GestureRoute().Deliver(this, Target, Info.Flags);
  bool Handled = false;
  for (TControl* C = Target; C && !Handled;) {
    TControl* Next = C == this ? nullptr : C->Parent();
    TGestureEventInfo Local = Info;
    Local.Location = C->ScreenToClient(Info.Location);
    Handled = C->DoGesture(Local);
    C = Next;
  }
  if (!Handled) {
    DefaultHandler(Message);
    return;
  }
  GestureReader().Close(Message.LParam);
  Message.Result = 0;
}

}  // namespace vcl
