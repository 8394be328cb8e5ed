// The platform half of the shared paths: where the settings, the executable and files are.
// Windows reads the registry and the file system; elsewhere the environment stands in for the
// current user's registry values and the machine has none.
#pragma once

#include <string>

#include "RegIniFile.h"

namespace SharedPathSource {

#ifdef _WIN32
inline constexpr char Separator = '\\';
#else
inline constexpr char Separator = '/';
#endif

bool IsPathDelimiter(char C);                                      // ends a folder part
std::string ReadSetting(TRegRoot Root, const std::string& ValueName);  // "" when absent
std::string ExecutablePath();                                      // "" when it cannot be queried
bool FileExists(const std::string& Path);  // a file, not a folder; never shows a system error box
std::string PlatformModuleName(const std::string& FileName);       // elsewhere "X.dll" -> "libX.so"

}  // namespace SharedPathSource
