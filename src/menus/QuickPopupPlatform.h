// What the popup menu asks of the window system: the modal loop, the hooks, the posted menu
// commands, the pointer and the window manager. QuickPopupWin32.cpp answers on Windows;
// QuickPopupPosix.cpp stands in elsewhere (no message loop: a popup ends at once).
#pragma once

#include <cstdint>
#include <memory>

#include "Classes.h"

class TQuickPopupMenu;

namespace quickpopup {

// Runs the modal loop while Menu is active. Returns at once when Alive expires (the menu was
// freed by something the loop dispatched). A quit request met on the way closes the
// menu and is posted again with its exit code once the loop is left.
void RunModalLoop(TQuickPopupMenu& Menu, const std::weak_ptr<bool>& Alive);
void InstallHooks();
void RemoveHooks();
bool HooksInstalled();
// Posts the item's command so that its click runs after the loop, from the message queue.
void PostMenuCommand(uint32_t Command);
// A key-down message for the window (nullptr: the thread's queue).
void PostKeyDown(void* Window, uint16_t Key);
vcl::TPoint CursorPos();
bool LeftButtonDown();
bool RightButtonDown();
void SetMenuCursor(bool Arrow);  // arrow while open, the default afterwards
void* ActiveWindow();
void ActivateWindow(void* Window);
bool HasWindowManager();
bool CompositionEnabled();

}  // namespace quickpopup
