// Off Windows the shared-path settings are environment variables.
#include "FoundationTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "QuickRegistry.h"

namespace fdtest {

namespace {

constexpr const char* Variables[] = {"QUORVIA_SHARED_DLLS", "QUORVIA_STAVORA_ENGINE"};
// Same index as Variables; nullopt means the variable was unset, which differs from set but empty.
std::optional<std::string> Saved[2];

// Any name other than SharedDLLsValue selects the second variable.
const char* VariableFor(const std::string& ValueName) {
  return ValueName == SharedDLLsValue ? Variables[0] : Variables[1];
}

}  // namespace

int ProcessId() {
  return static_cast<int>(getpid());
}

std::string ExecutableFolder() {
  // The link names the running binary, whatever the current directory is.
  const std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe");
  return Utf8Of(Exe.parent_path()) + Sep;
}

TPathSettings::TPathSettings() {
  for (int I = 0; I < 2; ++I) {
    const char* Value = std::getenv(Variables[I]);
    // Copied before unsetenv, which may invalidate the pointer from getenv.
    Saved[I] = Value ? std::optional<std::string>(Value) : std::nullopt;
    unsetenv(Variables[I]);
  }
  ResetSharedPaths();
}

TPathSettings::~TPathSettings() {
  for (int I = 0; I < 2; ++I) {
    if (Saved[I]) {
      setenv(Variables[I], Saved[I]->c_str(), 1);
    } else {
      unsetenv(Variables[I]);
    }
  }
  // Comes after the restore, so paths computed from the test's values are not kept.
  ResetSharedPaths();
}

bool TPathSettings::HasMachineScope() {
  return false;
}

void TPathSettings::SetPath(TRegRoot Root, const std::string& ValueName, const std::string& Value) {
  // A value for any other root is silently dropped, matching HasMachineScope; the 1 overwrites an
  // earlier value.
  if (Root == TRegRoot::CurrentUser) setenv(VariableFor(ValueName), Value.c_str(), 1);
}

}  // namespace fdtest
