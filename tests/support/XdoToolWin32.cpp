#include "XdoToolWin32.h"

#include <windows.h>

#include <cstdlib>

namespace vptest {

namespace {

constexpr DWORD RunTimeoutMilliseconds = 10000;

std::wstring Widen(const std::string& Text) { return std::wstring(Text.begin(), Text.end()); }

// Starts a Unix program (Wine runs a program given by its Unix path on drive Z: as it is).
bool StartUnixCommand(std::wstring Command) {
  STARTUPINFOW Startup{};
  Startup.cb = sizeof(Startup);
  PROCESS_INFORMATION Process{};
  if (!CreateProcessW(nullptr, Command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Process))
    return false;
  // For a Unix program Wine gives no process handle and leaves the thread field undefined:
  // closing that value could close any handle of this process (its standard output, say).
  if (Process.hProcess) {
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
  }
  return true;
}

// The Unix spelling of a path on drive Z:.
std::wstring UnixPathOf(const std::wstring& Path) {
  std::wstring Unix = Path.substr(2);
  for (wchar_t& C : Unix)
    if (C == L'\\') C = L'/';
  return Unix;
}

// The exit status written into StatusFile, or -1 while nothing is written yet.
int ReadStatus(const std::wstring& StatusFile) {
  HANDLE File = CreateFileW(StatusFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (File == INVALID_HANDLE_VALUE) return -1;
  char Text[16] = {};
  DWORD Read = 0;
  ReadFile(File, Text, sizeof(Text) - 1, &Read, nullptr);
  CloseHandle(File);
  return Read > 0 ? std::atoi(Text) : -1;
}

}  // namespace

void PumpMessagesFor(uint32_t Milliseconds) {
  const DWORD End = GetTickCount() + Milliseconds;
  do {
    MSG M;
    while (PeekMessageW(&M, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&M);
      DispatchMessageW(&M);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (static_cast<int32_t>(End - GetTickCount()) > 0);
}

bool RunXdoTool(const std::string& Args, uint32_t SettleMilliseconds) {
  // A Unix program gives no handle to wait on, so a shell runs xdotool and writes its exit status
  // into a fresh file that is polled between rounds of messages.
  wchar_t StatusName[MAX_PATH];
  if (!GetTempFileNameW(L"Z:\\tmp", L"xdo", 0, StatusName)) return false;
  const std::wstring StatusFile = StatusName;
  const bool Started = StartUnixCommand(L"Z:\\bin\\sh -c \"/usr/bin/xdotool " + Widen(Args) + L"; echo $? > " +
                                        UnixPathOf(StatusFile) + L"\"");
  int Status = -1;
  const DWORD End = GetTickCount() + RunTimeoutMilliseconds;
  while (Started && (Status = ReadStatus(StatusFile)) < 0 && static_cast<int32_t>(End - GetTickCount()) > 0)
    PumpMessagesFor(10);
  DeleteFileW(StatusFile.c_str());
  PumpMessagesFor(SettleMilliseconds);
  return Status == 0;
}

std::string PointerMoveArgs(int32_t ScreenX, int32_t ScreenY) {
  return "mousemove " + std::to_string(ScreenX) + " " + std::to_string(ScreenY);
}

bool StartXdoTool(const std::string& Args) { return StartUnixCommand(L"Z:\\usr\\bin\\xdotool " + Widen(Args)); }

}  // namespace vptest
