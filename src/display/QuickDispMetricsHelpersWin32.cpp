/*
 * Wraps small Win32 jobs of the interface: synthetic mouse input, selective message pumping,
 * redraw suspension, the minimise animation, file checks and a run-time API lookup. The synthetic
 * mouse functions share ClientPoint and send rather than post, so the target's handlers have run
 * when they return. SuspendRedraw and ResumeRedraw form a pair: the result of the first must be
 * passed to the second.
 */
#include "QuickDispMetricsWin32.h"

#include <vector>

namespace {

// Measures first, then converts. The explicit length leaves the terminator out of the count, and a
// failed conversion gives an empty string. Empty input returns early because the API rejects
// length 0.
std::wstring Wide(const std::string& Utf8) {
  if (Utf8.empty()) return {};
  const int Needed = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
  std::wstring Text(static_cast<size_t>(Needed > 0 ? Needed : 0), L'\0');
  if (Needed > 0) MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Text.data(), Needed);
  return Text;
}

std::string Utf8(const std::wstring& Text) {
  if (Text.empty()) return {};
  const int Needed = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0, nullptr, nullptr);
  std::string Out(static_cast<size_t>(Needed > 0 ? Needed : 0), '\0');
  if (Needed > 0) WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Out.data(), Needed, nullptr, nullptr);
  return Out;
}

struct TButtonMessages {
  UINT Down, Up;
  WPARAM KeyFlag;   // MK_* of the button
  WORD XButton;     // XBUTTON1/2 in the high word, 0 for the classic buttons
};

TButtonMessages ButtonMessages(int32_t Kind) {
  switch (Kind) {
    case sbRight: return {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 0};
    case sbMiddle: return {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, 0};
    case sbExtra1: return {WM_XBUTTONDOWN, WM_XBUTTONUP, MK_XBUTTON1, XBUTTON1};
    case sbExtra2: return {WM_XBUTTONDOWN, WM_XBUTTONUP, MK_XBUTTON2, XBUTTON2};
    default: return {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 0};
  }
}

// Works on its own copy of the point. Coordinates are cut to 16 bits with the sign kept in the
// pattern: -5 is packed as $FFFB, which the receiver sign-extends again.
LPARAM ClientPoint(HWND Window, POINT ScreenPoint) {
  ScreenToClient(Window, &ScreenPoint);
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(ScreenPoint.x)), static_cast<WORD>(static_cast<SHORT>(ScreenPoint.y)));
}

}  // namespace

// The high bit means down, the low bit is the toggle state. The answer matches the messages this
// thread has read so far, not the key's physical state at this moment.
bool IsKeyDown(int VirtualKey) { return (GetKeyState(VirtualKey) & 0x8000) != 0; }

void SynthesizeClick(HWND DownTarget, HWND UpTarget, POINT ScreenPoint, int32_t Kind, int32_t Flags) {
  const TButtonMessages M = ButtonMessages(Kind);
  WPARAM Keys = 0;
  if (Flags & 4) Keys |= MK_SHIFT;
  if (Flags & 1) Keys |= MK_CONTROL;
  const WPARAM High = static_cast<WPARAM>(M.XButton) << 16;
  if (DownTarget) SendMessageW(DownTarget, M.Down, Keys | M.KeyFlag | High, ClientPoint(DownTarget, ScreenPoint));
  // The button's own key flag is left out here, because an up message reports the state after the
  // release. The point is converted again since the two targets can differ.
  if (UpTarget) SendMessageW(UpTarget, M.Up, Keys | High, ClientPoint(UpTarget, ScreenPoint));
}

void SynthesizeMove(HWND Target) {
  if (!Target) return;
  POINT P{};
  GetCursorPos(&P);
  SendMessageW(Target, WM_MOUSEMOVE, 0, ClientPoint(Target, P));
}

bool DropPendingMouseMove(HWND Window) {
  MSG Message{};
  if (!PeekMessageW(&Message, Window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) return false;
  // WM_QUIT passes the message filter of PeekMessage, so it is posted again; otherwise the
  // application's main loop would miss it.
  if (Message.message == WM_QUIT) PostQuitMessage(static_cast<int>(Message.wParam));
  return true;
}

int32_t PumpPaintMessages(int32_t Count) {
  int32_t Done = 0;
  MSG Message{};
  // Count also guards against an endless loop: WM_PAINT keeps coming back as long as a window
  // leaves its update region invalid.
  while (Done < Count && PeekMessageW(&Message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
    if (Message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(Message.wParam));
      break;
    }
    DispatchMessageW(&Message);
    ++Done;
  }
  return Done;
}

bool GetMinimizeAnimation() {
  ANIMATIONINFO Info{};
  Info.cbSize = sizeof(Info);
  return SystemParametersInfoW(SPI_GETANIMATION, sizeof(Info), &Info, 0) && Info.iMinAnimate != 0;
}

void SetMinimizeAnimation(bool On) {
  ANIMATIONINFO Info{};
  Info.cbSize = sizeof(Info);
  Info.iMinAnimate = On ? 1 : 0;
  // With 0 as the last argument the change is neither saved to the user's profile nor broadcast,
  // yet it affects the whole desktop, so callers should restore the earlier value.
  SystemParametersInfoW(SPI_SETANIMATION, sizeof(Info), &Info, 0);
}

bool SuspendRedraw(HWND Window) {
  // Hidden windows are left alone because turning redraw back on would mark them visible.
  if (!Window || !IsWindowVisible(Window)) return false;
  SendMessageW(Window, WM_SETREDRAW, FALSE, 0);
  return true;
}

void ResumeRedraw(HWND Window, bool WasSuspended, UINT RedrawFlags) {
  if (!Window || !WasSuspended) return;
  SendMessageW(Window, WM_SETREDRAW, TRUE, 0);
  // Drawing skipped while redraw was off is not made up by itself, so the window is repainted
  // explicitly.
  RedrawWindow(Window, nullptr, nullptr, RedrawFlags);
}

bool FileExistsSilent(const std::string& Path) {
  if (Path.empty()) return false;
  DWORD Previous = 0;
  // Keeps the system from showing an error box, for instance for a drive without a medium. Only
  // this thread's mode changes, and it is put back afterwards.
  const BOOL Changed = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &Previous);
  const DWORD Attributes = GetFileAttributesW(Wide(Path).c_str());
  if (Changed) SetThreadErrorMode(Previous, nullptr);
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string TemporaryFolder() {
  std::vector<wchar_t> Buffer(MAX_PATH + 2);
  const DWORD Length = GetTempPathW(static_cast<DWORD>(Buffer.size()), Buffer.data());
  // On success the length excludes the terminator; a buffer that is too small yields the size
  // needed, which the second test catches.
  if (Length == 0 || Length >= Buffer.size()) return "c:\\Temp\\";
  std::string Folder = Utf8(std::wstring(Buffer.data(), Length));
  if (Folder.back() != '\\') Folder += '\\';
  return Folder;
}

// Looked up once and kept. The result is null when the function is not found, so callers must
// check it.
TUpdateLayeredWindow LayeredWindowEntry() {
  static const TUpdateLayeredWindow Entry = [] {
    HMODULE User = GetModuleHandleW(L"user32.dll");
    return User ? reinterpret_cast<TUpdateLayeredWindow>(reinterpret_cast<void*>(GetProcAddress(User, "UpdateLayeredWindow")))
                : nullptr;
  }();
  return Entry;
}
