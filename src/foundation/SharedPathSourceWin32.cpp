// Shared path settings on Windows: the registry, the executable's module name, file attributes.
#include "SharedPathSource.h"

#include <windows.h>

#include <vector>

#include "QuickRegistry.h"
#include "Utf16Text.h"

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
  const DWORD Attributes = GetFileAttributesW(Wide.c_str());
  return Attributes != INVALID_FILE_ATTRIBUTES && !(Attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string PlatformModuleName(const std::string& FileName) {
  return FileName;
}

}  // namespace SharedPathSource
