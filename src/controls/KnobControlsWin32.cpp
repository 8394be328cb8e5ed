/*
 * Reads the right Ctrl key and turns Windows gesture messages into wheel gestures, through two
 * user32 functions found once at run time and kept for later calls.
 */
#include <windows.h>

#include "KnobControlsPlatform.h"

namespace knobplatform {

namespace {

// The gesture functions exist from Windows 7 on: looked up at run time.
struct TGestureApi {
  using TGetInfo = BOOL(WINAPI*)(HGESTUREINFO, PGESTUREINFO);
  using TClose = BOOL(WINAPI*)(HGESTUREINFO);
  TGetInfo GetInfo = nullptr;
  TClose Close = nullptr;
};

// The static is filled on the first call; a pointer stays null where user32 lacks the function, so
// callers test it before use.
const TGestureApi& GestureApi() {
  static const TGestureApi Api = [] {
    TGestureApi A;
    if (HMODULE User = GetModuleHandleW(L"user32.dll")) {
      A.GetInfo = reinterpret_cast<TGestureApi::TGetInfo>(
          reinterpret_cast<void*>(GetProcAddress(User, "GetGestureInfo")));
      A.Close = reinterpret_cast<TGestureApi::TClose>(
          reinterpret_cast<void*>(GetProcAddress(User, "CloseGestureInfoHandle")));
    }
    return A;
  }();
  return Api;
}

}  // namespace

// The high bit means held down; the low bit is only the toggle state.
bool RightCtrlDown() { return (GetKeyState(VK_RCONTROL) & 0x8000) != 0; }

bool ReadGesture(uintptr_t, intptr_t LParam, knob::TWheelGesture& Gesture) {
  const TGestureApi& Api = GestureApi();
  if (!Api.GetInfo) return false;
  GESTUREINFO Info{};
  // GetGestureInfo fails unless cbSize holds the structure's size.
  Info.cbSize = sizeof(Info);
  if (!Api.GetInfo(reinterpret_cast<HGESTUREINFO>(LParam), &Info)) return false;
  Gesture = knob::GestureFromSystem(Info.dwID, Info.dwFlags, Info.ullArguments);
  return true;
}

void CloseGesture(intptr_t LParam) {
  if (const TGestureApi& Api = GestureApi(); Api.Close) Api.Close(reinterpret_cast<HGESTUREINFO>(LParam));
}

}  // namespace knobplatform
