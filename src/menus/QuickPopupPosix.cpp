// Off Windows there is no message loop, no hooks and no pointer: a popup closes as soon as its
// windows are open, and posted commands run at once.
#include "QuickPopup.h"
#include "QuickPopupPlatform.h"

namespace quickpopup {

void RunModalLoop(TQuickPopupMenu& Menu, const std::weak_ptr<bool>& Alive) {
  if (!Alive.expired()) Menu.CloseWindow(nullptr);
}
void InstallHooks() {}
void RemoveHooks() {}
bool HooksInstalled() { return false; }
void PostMenuCommand(uint32_t Command) { vcl::DispatchMenuCommand(Command); }
void PostKeyDown(void*, uint16_t Key) {
  if (TQuickPopupMenu* Menu = ActiveQuickMenu()) Menu->KeyDown(Key, false);
}
vcl::TPoint CursorPos() { return vcl::TPoint{}; }
bool LeftButtonDown() { return false; }
bool RightButtonDown() { return false; }
void SetMenuCursor(bool) {}
void* ActiveWindow() { return nullptr; }
void ActivateWindow(void*) {}
bool HasWindowManager() { return false; }
bool CompositionEnabled() { return false; }

}  // namespace quickpopup
