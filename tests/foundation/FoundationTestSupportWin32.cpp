// On Windows the tests use the real registry without touching the real keys: for the lifetime of
// a TPathSettings, this process's HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE are redirected to two
// scratch keys under HKCU\Software\VelvoTests\<pid>, which are deleted afterwards (the empty
// parent key stays). Other programs that share the registry keep seeing the real values.
#include "FoundationTestSupport.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

#include "QuickRegistry.h"

namespace fdtest {

namespace {

const wchar_t TestsKey[] = L"Software\\VelvoTests";
HKEY ScratchRoots[2] = {nullptr, nullptr};  // CurrentUser, LocalMachine

std::wstring Wide(const std::string& Utf8) {
  const int Needed = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
  std::wstring Text(static_cast<size_t>(Needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Text.data(), Needed);
  return Text;
}

std::wstring ScratchKey() {
  return std::wstring(TestsKey) + L"\\" + std::to_wstring(GetCurrentProcessId());
}

HKEY CreateKey(HKEY Parent, const std::wstring& Path) {
  HKEY Key = nullptr;
  if (RegCreateKeyExW(Parent, Path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key, nullptr) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot create a scratch registry key");
  }
  return Key;
}

void Check(LONG Status, const char* What) {
  if (Status != ERROR_SUCCESS) throw std::runtime_error(std::string(What) + " failed: " + std::to_string(Status));
}

HKEY& ScratchRoot(TRegRoot Root) {
  return ScratchRoots[Root == TRegRoot::LocalMachine ? 1 : 0];
}

}  // namespace

int ProcessId() {
  return static_cast<int>(GetCurrentProcessId());
}

std::string ExecutableFolder() {
  std::vector<wchar_t> Buffer(32768);
  const DWORD Length = GetModuleFileNameW(nullptr, Buffer.data(), static_cast<DWORD>(Buffer.size()));
  return Utf8Of(std::filesystem::path(std::wstring(Buffer.data(), Length)).parent_path()) + Sep;
}

void RestoreRealRegistry() {
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  for (HKEY& Key : ScratchRoots) {
    if (Key) RegCloseKey(Key);
    Key = nullptr;
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, ScratchKey().c_str());
  // The common parent stays: deleting it could race with a parallel test process that is just
  // creating its own scratch key below it, which then fails.
}

void RedirectRegistry() {
  ScratchRoots[0] = CreateKey(HKEY_CURRENT_USER, ScratchKey() + L"\\CU");
  ScratchRoots[1] = CreateKey(HKEY_CURRENT_USER, ScratchKey() + L"\\LM");
  Check(RegOverridePredefKey(HKEY_CURRENT_USER, ScratchRoots[0]), "RegOverridePredefKey(HKCU)");
  Check(RegOverridePredefKey(HKEY_LOCAL_MACHINE, ScratchRoots[1]), "RegOverridePredefKey(HKLM)");
  // The real prefix has "Shared DLLs" set: make sure it is out of sight now.
  HKEY Probe = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Quorvia\\Shared\\Paths", 0, KEY_READ, &Probe) == ERROR_SUCCESS) {
    RegCloseKey(Probe);
    throw std::runtime_error("HKEY_CURRENT_USER is not redirected");
  }
}

TPathSettings::TPathSettings() {
  try {
    RedirectRegistry();
  } catch (...) {
    RestoreRealRegistry();
    throw;
  }
  ResetSharedPaths();
}

TPathSettings::~TPathSettings() {
  RestoreRealRegistry();
  ResetSharedPaths();
}

bool TPathSettings::HasMachineScope() {
  return true;
}

void TPathSettings::SetPath(TRegRoot Root, const std::string& ValueName, const std::string& Value) {
  const std::wstring Text = Wide(Value);
  SetRaw(Root, SharedPathsKey, ValueName, REG_SZ, Text.c_str(),
         static_cast<uint32_t>((Text.size() + 1) * sizeof(wchar_t)));
}

void TPathSettings::SetRaw(TRegRoot Root, const std::string& Key, const std::string& ValueName, uint32_t Type,
                           const void* Data, uint32_t Size) {
  const HKEY Opened = CreateKey(ScratchRoot(Root), Wide(Key));
  const LONG Status = RegSetValueExW(Opened, Wide(ValueName).c_str(), 0, Type, static_cast<const BYTE*>(Data), Size);
  RegCloseKey(Opened);
  Check(Status, "RegSetValueExW");
}

}  // namespace fdtest
