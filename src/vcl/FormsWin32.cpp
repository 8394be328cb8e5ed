// The Win32 half of forms and the screen: window styles from the border style and position, and
// the monitors with their work areas and pixels per inch.
#include <windows.h>

#include "Forms.h"

namespace vcl {

namespace {

// Runs once per monitor; Data carries the address of the list to fill. A monitor whose details
// cannot be read is skipped, and TRUE keeps the enumeration going.
BOOL CALLBACK AddMonitor(HMONITOR Handle, HDC, LPRECT, LPARAM Data) {
  MONITORINFO Info{};
  // GetMonitorInfoW requires the size to be set before the call.
  Info.cbSize = sizeof(Info);
  if (!GetMonitorInfoW(Handle, &Info)) return TRUE;
  TMonitor M;
  M.Handle = Handle;
  M.BoundsRect = TRect{Info.rcMonitor.left, Info.rcMonitor.top, Info.rcMonitor.right, Info.rcMonitor.bottom};
  M.WorkareaRect = TRect{Info.rcWork.left, Info.rcWork.top, Info.rcWork.right, Info.rcWork.bottom};
  M.Primary = (Info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  reinterpret_cast<std::vector<TMonitor>*>(Data)->push_back(M);
  return TRUE;
}

class TWin32Monitors : public TMonitorSource {
 public:
  std::vector<TMonitor> Monitors() override {
    std::vector<TMonitor> List;
    // The callbacks finish before this returns, so passing the address of a local list is sound.
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&List));
    const int32_t Ppi = PixelsPerInch();
    // Each monitor gets the one screen-wide value, not a measurement of its own.
    for (TMonitor& M : List) M.PixelsPerInch = Ppi;
    return List;
  }
  int32_t PixelsPerInch() override {
    // The device context of the whole screen, which must be given back with ReleaseDC. 96 stands
    // in when it is unavailable or reports nothing usable.
    HDC Screen = GetDC(nullptr);
    if (!Screen) return 96;
    const int32_t Ppi = GetDeviceCaps(Screen, LOGPIXELSY);
    ReleaseDC(nullptr, Screen);
    return Ppi > 0 ? Ppi : 96;
  }
};

}  // namespace

TMonitorSource& PlatformMonitors() {
  static TWin32Monitors Source;
  return Source;
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // Without this class style Windows sends the window no double-click messages.
  Params.WindowClassStyle |= CS_DBLCLKS;
  if (Params.WndParent && (Parent() || ParentWindow())) {
    // An embedded form is a child window of its parent.
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // Border style and Position play no part for an embedded form.
    return;
  }
  // From here on the form is a top-level window without an owner, and its style is built afresh
  // instead of added to the base class's.
  Params.WndParent = nullptr;
  Params.Style = WS_CLIPCHILDREN;
  switch (BorderStyle_) {
    case bsNone: Params.Style |= WS_POPUP; break;
    case bsSingle: Params.Style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_BORDER; break;
    case bsSizeable: Params.Style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX; break;
    case bsDialog:
      Params.Style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
      Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case bsToolWindow:
      Params.Style |= WS_CAPTION | WS_SYSMENU;
      Params.ExStyle |= WS_EX_TOOLWINDOW;
      break;
    case bsSizeToolWin:
      Params.Style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
      Params.ExStyle |= WS_EX_TOOLWINDOW;
      break;
  }
  // poDefault passes both tests and leaves place and size to Windows. The centred positions pass
  // neither: PlaceOnShow moves those forms when they are shown.
  if (Position == poDefault || Position == poDefaultPosOnly) Params.X = Params.Y = CW_USEDEFAULT;
  if (Position == poDefault || Position == poDefaultSizeOnly) Params.Width = Params.Height = CW_USEDEFAULT;
}

}  // namespace vcl
