// Small Win32 helpers the forms and controls share: key state, synthesized mouse clicks and
// moves, pending-message handling, redraw suspension, silent file tests and the temporary folder.
// Windows only (QuickDispMetricsHelpersWin32.cpp). Paths are UTF-8.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// True when the key's high bit is set in the thread's key state (GetKeyState).
bool IsKeyDown(int VirtualKey);
// Bit 7 of a key-state word: the button or key is down.
inline bool ButtonMessageBit(uint16_t KeyState) { return (KeyState & 0x80) != 0; }

// Synthesized click kinds; Flags bit 2 adds Shift and bit 0 adds Control to the key state.
enum TSynthButton : int32_t { sbLeft = 0, sbRight = 1, sbMiddle = 2, sbExtra1 = 3, sbExtra2 = 4 };
// Sends the button-down to DownTarget and the matching button-up to UpTarget, both at the same
// screen point (converted to each window's client coordinates).
void SynthesizeClick(HWND DownTarget, HWND UpTarget, POINT ScreenPoint, int32_t Kind, int32_t Flags);
// Sends a mouse-move at the current cursor position to Target.
void SynthesizeMove(HWND Target);

// Removes one pending mouse-move of Window; a quit message taken instead is posted again.
// True when a message was removed.
bool DropPendingMouseMove(HWND Window);
// Dispatches at most Count pending paint messages of this thread; answers how many ran.
int32_t PumpPaintMessages(int32_t Count);

// The system's minimize/restore animation (this session only: never written to the profile).
bool GetMinimizeAnimation();
void SetMinimizeAnimation(bool On);

// Stops drawing of a visible window; the matching resume restarts it and redraws with
// RedrawFlags (RDW_*). Answers whether drawing was stopped, for the resume call.
bool SuspendRedraw(HWND Window);
void ResumeRedraw(HWND Window, bool WasSuspended, UINT RedrawFlags);

// File existence without the system's error dialogs (for this thread only).
bool FileExistsSilent(const std::string& Path);
// The system temporary folder with a trailing "\", or "c:\Temp\" when it cannot be queried.
std::string TemporaryFolder();

// UpdateLayeredWindow, looked up once at run time; nullptr on systems without it.
using TUpdateLayeredWindow = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
TUpdateLayeredWindow LayeredWindowEntry();
