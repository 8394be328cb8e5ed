// The Windows pointer: physical cursor position where the system offers it, monitor bounds
// intersected with the cursor clip, and the cursor's show count.
#include <windows.h>

#include "PointerRelocation.h"

namespace {

using TGetPhysicalCursorPos = BOOL(WINAPI*)(LPPOINT);
using TSetPhysicalCursorPos = BOOL(WINAPI*)(int, int);
using TLogicalToPhysicalPoint = BOOL(WINAPI*)(HWND, LPPOINT);

// Looks the function up at run time, so the program still starts on a Windows that lacks it; the
// result is then null and callers need a fallback.
template <typename T>
T User32Function(const char* Name) {
  HMODULE User32 = GetModuleHandleW(L"user32.dll");
  return User32 ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(User32, Name))) : nullptr;
}

class TWin32Pointer final : public IPointerSeam {
 public:
  bool Read(TPointerPoint& P) override {
    // Looked up once, on the first call. Read and Move each prefer the physical variant, so that
    // both use the same coordinates.
    static const auto GetPhysical = User32Function<TGetPhysicalCursorPos>("GetPhysicalCursorPos");
    POINT Pt{};
    if (!(GetPhysical ? GetPhysical(&Pt) : GetCursorPos(&Pt))) return false;
    P = {Pt.x, Pt.y};
    return true;
  }
  bool Move(const TPointerPoint& P) override {
    static const auto SetPhysical = User32Function<TSetPhysicalCursorPos>("SetPhysicalCursorPos");
    return (SetPhysical ? SetPhysical(P.X, P.Y) : SetCursorPos(P.X, P.Y)) != FALSE;
  }
  // ShowCursor counts rather than sets, so each hide needs exactly one show; BeginRelocation and
  // EndRelocation make that pair.
  void SetHidden(bool Hidden) override { ShowCursor(Hidden ? FALSE : TRUE); }
  bool WrapBounds(const TPointerPoint& P, TPointerRect& Bounds) override {
    MONITORINFO Info{};
    // GetMonitorInfoW fails unless the size is filled in beforehand.
    Info.cbSize = sizeof(Info);
    HMONITOR Monitor = MonitorFromPoint(POINT{P.X, P.Y}, MONITOR_DEFAULTTONEAREST);
    if (!Monitor || !GetMonitorInfoW(Monitor, &Info)) return false;
    RECT R = Info.rcMonitor;
    RECT Clip{};
    // If the two do not overlap the result is empty, and RelocationStep then does not wrap.
    if (GetClipCursor(&Clip)) IntersectRect(&R, &R, &Clip);
    Bounds = {R.left, R.top, R.right, R.bottom};
    return true;
  }
  TPointerPoint ToPhysical(const void* Control, const TPointerPoint& P) override {
    (void)Control;
    static const auto ToPhys = User32Function<TLogicalToPhysicalPoint>("LogicalToPhysicalPointForPerMonitorDPI");
    POINT Pt{P.X, P.Y};
    // The window is found from the point, not from Control. Without a window or the conversion
    // function the point is returned unchanged.
    HWND Top = GetAncestor(WindowFromPoint(Pt), GA_ROOT);
    if (ToPhys && Top) ToPhys(Top, &Pt);
    return {Pt.x, Pt.y};
  }
};

}  // namespace

IPointerSeam& PlatformPointerSeam() {
  static TWin32Pointer Seam;
  return Seam;
}
