// Shared path settings on Windows: the registry, the executable's module name, file attributes.
#include "SharedPathSource.h"

#include <windows.h>

#include <vector>

#include "QuickRegistry.h"
#include "Utf16Text.h"

namespace {

// Adds the "no error boxes" flags to this thread's error mode while it exists (a missing drive or
// an empty removable drive would otherwise ask the user); the process-wide mode belongs to the host
// and is left alone.
class TQuietErrorMode {
 public:
  TQuietErrorMode() {
    const DWORD Quiet = GetThreadErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
    Restore_ = SetThreadErrorMode(Quiet, &Previous_) != 0;
  }
  ~TQuietErrorMode() {
    if (Restore_) SetThreadErrorMode(Previous_, nullptr);
  }
  TQuietErrorMode(const TQuietErrorMode&) = delete;
  TQuietErrorMode& operator=(const TQuietErrorMode&) = delete;

 private:
  DWORD Previous_ = 0;
  bool Restore_ = false;
};

}  // namespace

namespace SharedPathSource {

bool IsPathDelimiter(char C) {
  return C == '\\' || C == '/' || C == ':';
}

std::string ReadSetting(TRegRoot Root, const std::string& ValueName) {
  return TQuickRegIniFile(Root).ReadString(SharedPathsKey, ValueName, "");
}

std::string ExecutablePath() {
  std::vector<wchar_t> Buffer(MAX_PATH);
  for (;;) {
    const DWORD Length = GetModuleFileNameW(nullptr, Buffer.data(), static_cast<DWORD>(Buffer.size()));
    if (Length == 0) return {};
    if (Length < Buffer.size()) return Utf16ToUtf8(Buffer.data(), Length);
    if (Buffer.size() >= 32768) return {};  // longer than any Windows path
    Buffer.resize(Buffer.size() * 2);
  }
}

bool FileExists(const std::string& Path) {
  const std::wstring Wide = Utf8ToUtf16(Path);
  if (Wide.empty()) return false;
  TQuietErrorMode Quiet;
  const DWORD Attributes = GetFileAttributesW(Wide.c_str());
  return Attributes != INVALID_FILE_ATTRIBUTES && !(Attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string PlatformModuleName(const std::string& FileName) {
  return FileName;
}

}  // namespace SharedPathSource
