// What the editor's containers and forms ask of the window system: WPControlWin32.cpp answers with
// Win32, WPControlPosix.cpp with nothing (off Windows no control has a window, so every call on a
// null handle does nothing and every answer is empty). Internal to the forms.
#pragma once

#include <cstdint>

#include "Controls.h"

class TWPControl;

namespace wpplatform {

intptr_t SendToWindow(vcl::TWindowHandle Window, uint32_t Msg, uintptr_t WParam, intptr_t LParam);
void PostToWindow(vcl::TWindowHandle Window, uint32_t Msg, uintptr_t WParam, intptr_t LParam);
vcl::TWindowHandle ParentWindowOf(vcl::TWindowHandle Window);
vcl::TWindowHandle CaptureWindow();
vcl::TWindowHandle FocusWindow();
void SetFocusWindow(vcl::TWindowHandle Window);
// The window system's drawing lock (one window per process); false when it was not granted.
bool LockDrawing(vcl::TWindowHandle Window);
void UnlockDrawing();
// Tells the window system that the frame changed (place, size and z-order kept, no activation).
void FrameChanged(vcl::TWindowHandle Window);
// WM_NCCALCSIZE: the proposed client rectangle in LParam less Border.
void ShrinkProposedClient(intptr_t LParam, const vcl::TRect& Border);
// The RECT a message's LParam points to (WM_SIZING).
vcl::TRect ReadRect(intptr_t LParam);
void WriteRect(intptr_t LParam, const vcl::TRect& R);
// WM_GETMINMAXINFO: the tracking sizes.
void WriteTrackSizes(intptr_t LParam, vcl::TPoint Min, vcl::TPoint Max);
// WM_WINDOWPOSCHANGING: the request's place and size and whether it keeps them.
struct TPosRequest {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  bool NoMove = false, NoSize = false;
  bool NoCopyBits = false;  // set: the window system does not copy the old client area
};
bool IsMinimized(vcl::TWindowHandle Window);
void SetArrowCursor();
TPosRequest ReadPosRequest(intptr_t LParam);
void WritePosRequest(intptr_t LParam, const TPosRequest& Request);
// WM_NCPAINT of a container with a window border: the frame or the wallpaper drawn over the window
// less its client area, clipped to the update region (WParam; 1: the whole window). The region
// stays the system's: only a copy is worked on.
void PaintNonClient(TWPControl& Control, vcl::TWindowHandle Window, uintptr_t Region);
// Sets or clears the mouse-transparent extended style.
void SetMouseTransparent(vcl::TWindowHandle Window, bool Transparent);
// The window's rectangle in its parent's client coordinates (the screen for a top-level one).
vcl::TRect WindowRectInParent(vcl::TWindowHandle Window);
vcl::TPoint ScreenToClientOf(vcl::TWindowHandle Window, vcl::TPoint P);
vcl::TPoint ClientToScreenOf(vcl::TWindowHandle Window, vcl::TPoint P);

// Whether Window is the application's main form (a plug-in has none unless its host names one).
bool IsMainFormWindow(vcl::TWindowHandle Window);
// The system's minimize and maximize animation, switched for this session only (not stored).
bool MinMaxAnimation();
void SetMinMaxAnimation(bool On);
// Shows Window without activating it, in its window state: minimized, maximized or normal.
void ShowWithoutActivating(vcl::TWindowHandle Window);
// Registers Window for client touch hit testing where the system has it (version 6.2 and later).
void RegisterTouchHitTesting(vcl::TWindowHandle Window);
// What a test may put in place of the system's animation setting and touch registration, to see
// them used without changing the session (null entries: the system's).
struct TSystemHooks {
  bool (*MinMaxAnimation)() = nullptr;
  void (*SetMinMaxAnimation)(bool On) = nullptr;
  void (*RegisterTouchHitTesting)(vcl::TWindowHandle Window) = nullptr;
};
void SetSystemHooks(const TSystemHooks& Hooks);

}  // namespace wpplatform
