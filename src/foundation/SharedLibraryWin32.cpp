// Module loading on Windows: LoadLibraryExW / GetProcAddress / FreeLibrary.
#include "SharedLibrary.h"

#include <windows.h>

#include "Utf16Text.h"

namespace {

bool HasFolderPart(const std::wstring& Path) {
  return Path.find_first_of(L"\\/:") != std::wstring::npos;
}

// LOAD_WITH_ALTERED_SEARCH_PATH is defined for absolute paths only, so relative ones are
// resolved against the current folder first.
std::wstring AbsolutePath(const std::wstring& Path) {
  DWORD Needed = GetFullPathNameW(Path.c_str(), 0, nullptr, nullptr);
  if (Needed == 0) return {};
  std::wstring Full(Needed, L'\0');
  const DWORD Written = GetFullPathNameW(Path.c_str(), Needed, Full.data(), nullptr);
  if (Written == 0 || Written >= Needed) return {};
  Full.resize(Written);
  return Full;
}

// Adds the "no error boxes" flags to this thread's error mode while it exists; the process-wide
// mode, which belongs to the host, is left alone.
class TQuietErrorMode {
 public:
  TQuietErrorMode() {
    const DWORD Quiet = GetThreadErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
    Restore = SetThreadErrorMode(Quiet, &Previous) != 0;
  }
  ~TQuietErrorMode() {
    if (Restore) SetThreadErrorMode(Previous, nullptr);
  }
  TQuietErrorMode(const TQuietErrorMode&) = delete;
  TQuietErrorMode& operator=(const TQuietErrorMode&) = delete;

 private:
  DWORD Previous = 0;
  bool Restore = false;
};

}  // namespace

ModuleHandle OpenModuleFile(const std::string& Path) {
  try {
    std::wstring Wide = Utf8ToUtf16(Path);
    if (Wide.empty()) return nullptr;
    DWORD Flags = 0;
    if (HasFolderPart(Wide)) {
      Wide = AbsolutePath(Wide);
      if (Wide.empty()) return nullptr;
      Flags = LOAD_WITH_ALTERED_SEARCH_PATH;
    }
    TQuietErrorMode Quiet;
    return LoadLibraryExW(Wide.c_str(), nullptr, Flags);
  } catch (...) {
    return nullptr;
  }
}

void* ResolveModuleSymbol(ModuleHandle Module, const char* Name) {
  if (!Module || !Name) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(Module), Name));
}

void CloseModule(ModuleHandle Module) {
  if (Module) FreeLibrary(static_cast<HMODULE>(Module));
}
