/*
 * Finds the module's folder and reads whole files through the Win32 API, with system error boxes
 * held back for the length of a read.
 */
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "ModulePath.h"

namespace fontcache {
namespace {

// Adds the "no error boxes" flags to this thread's error mode while it exists; the process-wide
// mode belongs to the host and is left alone.
class QuietErrorMode {
 public:
  QuietErrorMode() {
    // The new flags are added to the thread's current ones, so modes already set stay in force.
    const DWORD quiet = GetThreadErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
    restore_ = SetThreadErrorMode(quiet, &previous_) != 0;
  }
  ~QuietErrorMode() {
    if (restore_) SetThreadErrorMode(previous_, nullptr);
  }
  QuietErrorMode(const QuietErrorMode&) = delete;
  QuietErrorMode& operator=(const QuietErrorMode&) = delete;

 private:
  DWORD previous_ = 0;
  bool restore_ = false;
};

}  // namespace

std::string ModuleFolder() {
  HMODULE module = nullptr;
  // The address lookup leaves the module's reference count unchanged, so no matching FreeLibrary
  // is due.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&ModuleFolder), &module))
    return {};
  char path[MAX_PATH * 2];
  const DWORD n = GetModuleFileNameA(module, path, DWORD(sizeof path));
  // A path that does not fit fills the buffer and returns its size, so that case counts as
  // failure.
  if (n == 0 || n >= sizeof path) return {};
  std::string s(path, n);
  const size_t sep = s.find_last_of("\\/");
  return sep == std::string::npos ? std::string(".") : s.substr(0, sep);
}

bool ReadWholeFileSilently(const std::string& path, std::vector<unsigned char>& bytes) {
  bytes.clear();
  if (path.empty()) return false;
  QuietErrorMode quiet;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && uint64_t(size.QuadPart) <= SIZE_MAX;
  if (ok) {
    // An allocation failure is caught here so that control still reaches CloseHandle.
    try {
      bytes.resize(size_t(size.QuadPart));
    } catch (...) {
      ok = false;
    }
  }
  for (size_t done = 0; ok && done < bytes.size();) {
    // ReadFile takes a 32-bit count, so a 2.5 GiB file is read as 1, 1 and 0.5 GiB; a short read
    // counts as failure.
    const DWORD want = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD got = 0;
    ok = ReadFile(file, bytes.data() + done, want, &got, nullptr) && got == want;
    done += got;
  }
  CloseHandle(file);
  if (!ok) bytes.clear();
  return ok;
}

}  // namespace fontcache
