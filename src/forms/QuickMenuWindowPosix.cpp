// Without a window system the menus open no windows: the factory stays as it is.
#include "QuickMenuWindow.h"

TQuickMenuWindowFactory InstallQuickMenuWindows() {
  const TQuickMenuWindowFactory Current = SetMenuWindowFactory(nullptr);
  SetMenuWindowFactory(Current);
  return Current;
}
