/*
 * Plays a list of script commands on a worker thread, turning them into system input, calls on the
 * target and report lines. Start launches Run, which passes the commands one by one to Execute and
 * ends at the first failure, at a quit command or when the stop event is set. Waits go through
 * that event, so Stop can cut them short before it joins the thread. The failure text is written
 * by the worker and is meant to be read once the script has ended.
 */
#include "ScriptRunner.h"

#include <windows.h>

#include <algorithm>
#include <chrono>

#include "HostFiles.h"
#include "HostImage.h"
#include "NumberText.h"
#include "VP_PlugClass.h"

namespace vphost {
namespace {

// Time the system gets to take in each input before the next, as a quick user would leave.
constexpr DWORD kInputSettleMs = 20;
// Pause after each move of a drag, so a drag of 20 steps takes at least about 300 ms.
constexpr DWORD kDragStepMs = 15;

// The steady clock is not moved by changes of the system time, so differences between two calls
// hold as durations.
double Seconds() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

void SendOne(INPUT input) { SendInput(1, &input, sizeof input); }

void SendButton(MouseButton button, bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  switch (button) {
    case MouseButton::Left: input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP; break;
    case MouseButton::Right: input.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP; break;
    case MouseButton::Middle: input.mi.dwFlags = down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP; break;
  }
  SendOne(input);
}

void SendKey(int32_t code, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = WORD(code);
  input.ki.wScan = WORD(MapVirtualKeyW(UINT(code), MAPVK_VK_TO_VSC));
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  // Page Up, Page Down, End, Home, the arrows and Delete share scan codes with the numeric keypad;
  // the extended flag tells the separate keys apart.
  if (code >= VK_PRIOR && code <= VK_DOWN) input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  if (code == VK_DELETE) input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  SendOne(input);
}

// Sums kernel and user time over the threads of the process, so it can grow faster than real time
// on several cores. FILETIME counts units of 100 ns, hence the factor 1e-7.
double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  auto value = [](const FILETIME& t) { return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7; };
  return value(kernel) + value(user);
}

}  // namespace

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, std::string name, std::string refreshLabel,
                           ScriptTarget& target)
    : commands_(std::move(commands)), name_(std::move(name)), refreshLabel_(std::move(refreshLabel)), target_(target) {
  // Manual reset: once set, the event stays set, so each later wait of the script also ends at
  // once.
  stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

ScriptRunner::~ScriptRunner() {
  // The worker waits on the event, so it must be joined before the handle is closed.
  Stop();
  if (stopEvent_) CloseHandle(stopEvent_);
}

void ScriptRunner::Start() {
  // Set before the thread starts, because the worker reads it for the times in its report lines.
  started_ = Seconds();
  thread_ = std::thread([this] { Run(); });
}

void ScriptRunner::Stop() {
  if (stopEvent_) SetEvent(stopEvent_);
  if (thread_.joinable()) thread_.join();
}

// Returns true if the full time passed and false if the wait was cut short. Within the class this
// name hides the Windows Sleep.
bool ScriptRunner::Sleep(int32_t ms) { return WaitForSingleObject(stopEvent_, DWORD(ms)) == WAIT_TIMEOUT; }

void ScriptRunner::Run() {
  for (const ScriptCommand& command : commands_) {
    // A zero timeout only polls the event. A stop seen here returns without calling Quit on the
    // target, while a finished, failed or quitting script does call it.
    if (WaitForSingleObject(stopEvent_, 0) != WAIT_TIMEOUT) return;
    std::string error;
    if (!Execute(command, error)) {
      failure_ = name_ + ": line " + std::to_string(command.Line) + " (" + command.Text + "): " + error;
      break;
    }
    if (command.Op == ScriptOp::Quit) break;
  }
  target_.Quit();
}

bool ScriptRunner::MoveTo(int32_t x, int32_t y, std::string& error) {
  POINT at{x, y};
  const HWND editor = reinterpret_cast<HWND>(target_.EditorWindow());
  if (!editor || !ClientToScreen(editor, &at)) {
    error = "the editor has no window";
    return false;
  }
  // The system maps 0..65535 onto the first to the last pixel; the smallest value of each pixel
  // is taken. Should the cursor still land elsewhere, one corrected move follows.
  const int64_t spanX = std::max(1, GetSystemMetrics(SM_CXSCREEN) - 1);
  const int64_t spanY = std::max(1, GetSystemMetrics(SM_CYSCREEN) - 1);
  auto send = [](int64_t dx, int64_t dy) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input.mi.dx = LONG(std::clamp<int64_t>(dx, 0, 65535));
    input.mi.dy = LONG(std::clamp<int64_t>(dy, 0, 65535));
    SendOne(input);
  };
  // Rounds up: on a screen 1920 pixels wide, x = 960 gives 62913600 / 1919 = 32784.6, so 32785 is
  // sent.
  int64_t dx = (int64_t(at.x) * 65535 + spanX - 1) / spanX;
  int64_t dy = (int64_t(at.y) * 65535 + spanY - 1) / spanY;
  send(dx, dy);
  POINT landed{};
  if (GetCursorPos(&landed) && (landed.x != at.x || landed.y != at.y)) {
    // The miss is converted to the same units: landing 2 pixels short on that screen adds 2 *
    // 65535 / 1919 = 68.
    dx += (int64_t(at.x) - landed.x) * 65535 / spanX;
    dy += (int64_t(at.y) - landed.y) * 65535 / spanY;
    send(dx, dy);
  }
  return true;
}

bool ScriptRunner::Screenshot(const std::string& path, std::string& error) {
  const HWND editor = reinterpret_cast<HWND>(target_.EditorWindow());
  RECT rect{};
  if (!editor || !GetClientRect(editor, &rect) || rect.right <= 0 || rect.bottom <= 0) {
    error = "the editor has no window";
    return false;
  }
  POINT origin{0, 0};
  ClientToScreen(editor, &origin);
  const int width = rect.right, height = rect.bottom;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the bitmap top-down, so the first row in memory is the top of the
  // image.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = bitmap && bits;
  if (ok) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The source is the screen itself, so whatever is visible over the editor, such as an open
    // menu, is in the picture.
    ok = BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY) != 0;
    // GDI may batch its calls; the flush completes the copy before the pixels are read through the
    // bits pointer.
    GdiFlush();
    SelectObject(memory, old);
  }
  std::vector<uint8_t> png;
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 101 needs 303 bytes and takes 304.
  if (ok) png = EncodeBgrPng(static_cast<const uint8_t*>(bits), width, height, ((width * 3 + 3) / 4) * 4);
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!ok || png.empty()) {
    error = "cannot copy the editor from the screen";
    return false;
  }
  PendingFile out(ToHostPath(path));
  if (!out.Write(png, error) || !out.Commit(error)) return false;
  target_.Emit("screenshot " + path + " " + std::to_string(width) + "x" + std::to_string(height) + " at " +
               FormatFixed(Seconds() - started_, 3) + " s");
  return true;
}

void ScriptRunner::CpuShare(int32_t ms) {
  const double cpu0 = ProcessCpuSeconds(), wall0 = Seconds();
  Sleep(ms);
  // Dividing by the measured time, not by ms, keeps the share right when a stop shortens the wait.
  // For example, 0.05 s of CPU time in 5 s gives 0.01.
  const double cpu = ProcessCpuSeconds() - cpu0, wall = Seconds() - wall0;
  const double share = wall > 0 ? cpu / wall : 0;
  target_.Emit("poisehost editor shown at " + refreshLabel_ + ", CPU time over wall time " + FormatFixed(share, 4) +
               "x (target <= 0.02)");
}

bool ScriptRunner::Execute(const ScriptCommand& command, std::string& error) {
  const int32_t* a = command.Args;
  switch (command.Op) {
    case ScriptOp::Wait:
      Sleep(a[0]);
      return true;
    case ScriptOp::Move:
      if (!MoveTo(a[0], a[1], error)) return false;
      Sleep(kInputSettleMs);
      return true;
    case ScriptOp::Down:
    case ScriptOp::Up:
      SendButton(command.Button, command.Op == ScriptOp::Down);
      Sleep(kInputSettleMs);
      return true;
    case ScriptOp::Drag: {
      if (!MoveTo(a[0], a[1], error)) return false;
      Sleep(kInputSettleMs);
      SendButton(MouseButton::Left, true);
      Sleep(kInputSettleMs);
      const int32_t steps = a[4];
      for (int32_t i = 1; i <= steps; ++i) {
        // Each point is computed from the start, so rounding does not add up and the last step
        // hits the end exactly. From 10 to 25 in 4 steps, x is 13, 17, 21, 25.
        const int32_t x = a[0] + int32_t(int64_t(a[2] - a[0]) * i / steps);
        const int32_t y = a[1] + int32_t(int64_t(a[3] - a[1]) * i / steps);
        if (!MoveTo(x, y, error)) return false;
        Sleep(kDragStepMs);
      }
      SendButton(MouseButton::Left, false);
      Sleep(kInputSettleMs);
      return true;
    }
    case ScriptOp::Wheel: {
      INPUT input{};
      input.type = INPUT_MOUSE;
      input.mi.dwFlags = MOUSEEVENTF_WHEEL;
      // One notch is WHEEL_DELTA, 120; a negative count turns the wheel towards the user.
      input.mi.mouseData = DWORD(a[0] * WHEEL_DELTA);
      SendOne(input);
      Sleep(kInputSettleMs);
      return true;
    }
    case ScriptOp::Key:
      SendKey(a[0], true);
      SendKey(a[0], false);
      Sleep(kInputSettleMs);
      return true;
    case ScriptOp::Param: {
      int32_t result = 0;
      // The work writes to a local variable by reference, so OnEditorThread must not return true
      // before the work has run. The line emitted below shows the value Parameter returned, not
      // the one requested.
      if (!target_.OnEditorThread([&] { result = target_.Parameter(a[0], a[1], pfSet | pfUpdateEditor); })) {
        error = "the host has closed";
        return false;
      }
      target_.Emit("param " + std::to_string(a[0]) + " = " + std::to_string(result));
      return true;
    }
    case ScriptOp::ExpectParam: {
      int32_t value = 0;
      if (!target_.OnEditorThread([&] { value = target_.Parameter(a[0], 0, pfGet); })) {
        error = "the host has closed";
        return false;
      }
      // A mismatch ends the script, and Run puts this text into the failure message.
      if (value != a[1]) {
        error = "parameter " + std::to_string(a[0]) + " is " + std::to_string(value);
        return false;
      }
      return true;
    }
    case ScriptOp::Signal:
      target_.SetSignal(command.Signal);
      return true;
    case ScriptOp::Screenshot:
      return Screenshot(command.Path, error);
    case ScriptOp::Preview: {
      int32_t width = 0, height = 0;
      bool ok = false;
      double at = 0;
      if (!target_.OnEditorThread([&] {
            // Taken on the editor's thread just before the preview, so the reported time includes
            // any wait to get there.
            at = Seconds() - started_;
            ok = target_.Preview(command.Path, width, height, error);
          })) {
        error = "the host has closed";
        return false;
      }
      if (ok)
        target_.Emit("preview " + command.Path + " " + std::to_string(width) + "x" + std::to_string(height) + " at " +
                     FormatFixed(at, 3) + " s");
      return ok;
    }
    case ScriptOp::Cpu:
      CpuShare(a[0]);
      return true;
    case ScriptOp::Quit:
      // Nothing to do here: Run leaves its loop after this command.
      return true;
  }
  return true;
}

}  // namespace vphost
