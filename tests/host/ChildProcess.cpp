/*
 * Runs a child with stdout and stderr redirected to two temporary files, waits for it, then reads
 * both files back as text. With files instead of pipes, the child can't stall on a full pipe while
 * the parent waits. SplitLines then cuts such text up for the tests.
 */
#include "ChildProcess.h"

#include <windows.h>

namespace vptest {
namespace {

// The first call measures and the second fills. Empty text returns early because
// MultiByteToWideChar treats a zero length as an error.
std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), w.data(), n);
  return w;
}

// Quoting by the rules CommandLineToArgvW reads back.
std::wstring Quote(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special just before a quote: one backslash and a quote become three
    // backslashes and a quote, while a\b keeps its single one.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // The closing quote follows, so a trailing run is doubled, or it would escape that quote.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

HANDLE TempCapture() {
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  GetTempFileNameW(dir, L"vpc", 0, path);
  // TRUE makes the handle inheritable, which the child needs to write to it.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

std::string ReadBack(HANDLE file) {
  std::string text;
  // The child's writes moved the file pointer that the inherited handle shares, so reading must
  // start again from the front.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buffer[4096];
  DWORD done = 0;
  while (ReadFile(file, buffer, sizeof buffer, &done, nullptr) && done > 0) text.append(buffer, done);
  return text;
}

}  // namespace

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args) {
  return RunChild(program, args, INFINITE);
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args, unsigned limitMs) {
  std::wstring command = Quote(Widen(program));
  for (const std::string& arg : args) command += L" " + Quote(Widen(arg));
  HANDLE out = TempCapture(), err = TempCapture();
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  ChildResult result;
  // If the start fails, ExitCode stays -1 and both texts are empty.
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    if (WaitForSingleObject(pi.hProcess, limitMs) == WAIT_TIMEOUT) {
      result.TimedOut = true;
      TerminateProcess(pi.hProcess, 1);
      // TerminateProcess returns before the child is gone; this wait makes the exit code final.
      WaitForSingleObject(pi.hProcess, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    result.ExitCode = int(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  result.Out = ReadBack(out);
  result.Err = ReadBack(err);
  CloseHandle(out);
  CloseHandle(err);
  return result;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace vptest
