// Shared path settings off Windows: environment variables, /proc/self/exe and stat.
#include "SharedPathSource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace SharedPathSource {

namespace {

// Answers the shared path questions from the process environment and the file system. ReadSetting
// maps a value name to an environment variable, and an unknown name, another root or an unset
// variable all end as the same empty string.
const char* EnvironmentVariableFor(const std::string& ValueName) {
  if (ValueName == "Shared DLLs") return "QUORVIA_SHARED_DLLS";
  if (ValueName == "Stavora engine") return "QUORVIA_STAVORA_ENGINE";
  return nullptr;
}

bool EndsWithDll(const std::string& Name) {
  if (Name.size() < 4) return false;
  const std::string Tail = Name.substr(Name.size() - 4);
  return strcasecmp(Tail.c_str(), ".dll") == 0;
}

}  // namespace

bool IsPathDelimiter(char C) {
  return C == '/';
}

std::string ReadSetting(TRegRoot Root, const std::string& ValueName) {
  if (Root != TRegRoot::CurrentUser) return {};
  const char* Variable = EnvironmentVariableFor(ValueName);
  const char* Value = Variable ? std::getenv(Variable) : nullptr;
  return Value ? std::string(Value) : std::string();
}

std::string ExecutablePath() {
  std::vector<char> Buffer(256);
  for (;;) {
    const ssize_t Length = readlink("/proc/self/exe", Buffer.data(), Buffer.size());
    if (Length < 0) return {};
    // readlink cuts a long path without an error and adds no terminator. A result that fills the
    // buffer may therefore be cut, so only a shorter one is accepted; otherwise the buffer doubles
    // from 256 up to 65536 before giving up.
    if (static_cast<size_t>(Length) < Buffer.size()) return std::string(Buffer.data(), static_cast<size_t>(Length));
    if (Buffer.size() >= 65536) return {};
    Buffer.resize(Buffer.size() * 2);
  }
}

bool FileExists(const std::string& Path) {
  struct stat Info {};
  // stat follows symbolic links, so a link to a regular file counts.
  return !Path.empty() && stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
}

std::string PlatformModuleName(const std::string& FileName) {
  if (!EndsWithDll(FileName)) return FileName;
  // "Engine.dll" becomes "libEngine.so".
  return "lib" + FileName.substr(0, FileName.size() - 4) + ".so";
}

}  // namespace SharedPathSource
