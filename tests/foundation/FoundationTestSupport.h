// Helpers of the foundation tests: temporary folders, the test program's folder, and control
// over the shared-path settings of this process (registry values redirected to a scratch key on
// Windows, environment variables elsewhere). Paths are UTF-8 strings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "RegIniFile.h"

namespace fdtest {

#ifdef _WIN32
inline constexpr char Sep = '\\';
inline constexpr bool OnWindows = true;
#else
inline constexpr char Sep = '/';
inline constexpr bool OnWindows = false;
#endif

std::filesystem::path PathOf(const std::string& Utf8);
std::string Utf8Of(const std::filesystem::path& Path);
int ProcessId();
std::string ExecutableFolder();  // with a trailing separator
std::string ModuleFileName(const std::string& Base);  // "Base.dll", elsewhere "libBase.so"
void WriteFile(const std::string& Path);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempFolder {
 public:
  explicit TTempFolder(const std::string& Name);
  ~TTempFolder();
  std::string Folder() const;              // without a trailing separator
  std::string File(const std::string& Name) const;  // Folder + separator + Name

 private:
  std::filesystem::path Path;
};

// Shared-path settings of this process for the lifetime of the object; starts with none at all
// and forgets the computed shared paths on both ends.
class TPathSettings {
 public:
  TPathSettings();
  ~TPathSettings();
  TPathSettings(const TPathSettings&) = delete;
  TPathSettings& operator=(const TPathSettings&) = delete;

  static bool HasMachineScope();  // whether the local-machine level exists on this platform
  void SetPath(TRegRoot Root, const std::string& ValueName, const std::string& Value);
#ifdef _WIN32
  // Raw registry values for the reader's own tests; Key is relative to the redirected root.
  void SetRaw(TRegRoot Root, const std::string& Key, const std::string& ValueName, uint32_t Type,
              const void* Data, uint32_t Size);
#endif
};

}  // namespace fdtest
