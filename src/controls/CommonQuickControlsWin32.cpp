/*
 * Gives a bordered control its frame on Windows: one function answers the non-client messages, the
 * other makes the system ask for the frame size again.
 */
#include <windows.h>

#include "CommonQuickControls.h"
#include "CommonQuickControlsPlatform.h"
#include "QuickBorderedFaceWin32.h"

namespace quickborder {

bool DispatchNonClient(TQuickBorderedControl& Control, vcl::TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE:
      Message.Result = BorderedNcCalcSize(Message.LParam, Control.BorderStyle());
      return true;
    case WM_NCHITTEST:
      // The border counts as client area too, so mouse input over it arrives as client messages.
      Message.Result = HTCLIENT;
      return true;
    case WM_NCPAINT:
      if (Control.BorderStyle() == bsNone) return false;
      BorderedNcPaint(static_cast<HWND>(Control.WindowHandle()), Message.WParam, Control.BorderStyle(),
                      Control.BevelColors());
      Message.Result = 0;
      return true;
    default: return false;
  }
}

void RecomputeFrame(TQuickBorderedControl& Control) {
  if (!Control.HandleAllocated()) return;
  // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE although nothing moves.
  SetWindowPos(static_cast<HWND>(Control.WindowHandle()), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace quickborder
