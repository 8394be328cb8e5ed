/*
 * Copies the maker's settings tree into a private volatile key, sets the wanted scale there and
 * redirects HKEY_CURRENT_USER to that key for this process. Begin finishes the copy before it
 * switches the redirection on, so its reads still reach the user's own settings. End switches the
 * redirection off before it deletes, because the key named by keyName_ lies under the user's real
 * root.
 */
#include "ScaleSettings.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace vphost {
namespace {

const wchar_t kMakerTree[] = L"Software\\Quorvia";
const wchar_t kGeneralKey[] = L"Software\\Quorvia\\Shared\\General";

// Owns one registry handle and closes it on destruction, so early returns leak nothing; copying is
// disabled because two owners would close the same handle twice.
class Key {
 public:
  Key() = default;
  explicit Key(HKEY key) : key_(key) {}
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // A registry call may fill this only while the key is empty, since an old handle would be
  // overwritten without being closed.
  HKEY* Out() { return &key_; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Volatile keys may only have volatile children, so the tree is copied key by key.
LONG CopyTreeVolatile(HKEY source, HKEY target) {
  DWORD subkeys = 0, values = 0, maxKey = 0, maxValueName = 0, maxData = 0;
  LONG status = RegQueryInfoKeyW(source, nullptr, nullptr, nullptr, &subkeys, &maxKey, nullptr, &values,
                                 &maxValueName, &maxData, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return status;
  // The reported lengths leave out the terminating null, so the buffer needs room beyond the
  // longest name.
  std::vector<wchar_t> name(std::max(maxKey, maxValueName) + 2);
  std::vector<BYTE> data(maxData + 2);
  for (DWORD i = 0; i < values; ++i) {
    // The sizes are reset on each pass because the call replaces them with the lengths it found.
    DWORD nameLength = DWORD(name.size()), dataSize = DWORD(data.size()), type = 0;
    if (RegEnumValueW(source, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize) != ERROR_SUCCESS)
      continue;
    status = RegSetValueExW(target, name.data(), 0, type, data.data(), dataSize);
    if (status != ERROR_SUCCESS) return status;
  }
  for (DWORD i = 0; i < subkeys; ++i) {
    DWORD nameLength = DWORD(name.size());
    if (RegEnumKeyExW(source, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
    Key from, to;
    if (RegOpenKeyExW(source, name.data(), 0, KEY_READ, from.Out()) != ERROR_SUCCESS) continue;
    status = RegCreateKeyExW(target, name.data(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, to.Out(), nullptr);
    if (status != ERROR_SUCCESS) return status;
    status = CopyTreeVolatile(from.Get(), to.Get());
    if (status != ERROR_SUCCESS) return status;
  }
  return ERROR_SUCCESS;
}

// Creates each key of a backslash-separated path below `root`, volatile.
LONG CreateVolatilePath(HKEY root, const std::wstring& path, Key& result) {
  HKEY parent = root;
  Key current;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring part = path.substr(start, end - start);
    Key next;
    LONG status = RegCreateKeyExW(parent, part.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                  next.Out(), nullptr);
    if (status != ERROR_SUCCESS) return status;
    // Current takes over the new handle, and next closes the previous level when it goes out of
    // scope. The caller's root is never closed here.
    std::swap(*current.Out(), *next.Out());
    parent = current.Get();
    // For "Software\Quorvia" start goes 0, 9, 17; 17 is past the length of 16 and ends the loop.
    start = end + 1;
  }
  std::swap(*result.Out(), *current.Out());
  return ERROR_SUCCESS;
}

}  // namespace

bool ScaleSettings::Begin(int32_t ppi, std::string& error) {
  End();
  keyName_ = L"PoiseHost scale " + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(GetTickCount());
  Key root;
  LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, keyName_.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, root.Out(), nullptr);
  if (status == ERROR_SUCCESS) {
    Key user, copy;
    // A user without this tree is no error: the private key then holds just the path to "Main
    // PPI".
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kMakerTree, 0, KEY_READ, user.Out()) == ERROR_SUCCESS) {
      status = CreateVolatilePath(root.Get(), kMakerTree, copy);
      if (status == ERROR_SUCCESS) status = CopyTreeVolatile(user.Get(), copy.Get());
    }
  }
  Key general;
  // Levels already copied are opened, not replaced, so their values stay.
  if (status == ERROR_SUCCESS) status = CreateVolatilePath(root.Get(), kGeneralKey, general);
  if (status == ERROR_SUCCESS) {
    const DWORD value = DWORD(ppi);
    status = RegSetValueExW(general.Get(), L"Main PPI", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  if (status == ERROR_SUCCESS) status = RegOverridePredefKey(HKEY_CURRENT_USER, root.Get());
  if (status != ERROR_SUCCESS) {
    // The redirection is not active on this path, so the name still resolves under the user's own
    // root.
    RegDeleteTreeW(HKEY_CURRENT_USER, keyName_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, keyName_.c_str());
    keyName_.clear();
    error = "cannot set the GUI scale for this run (registry error " + std::to_string(status) + ")";
    return false;
  }
  overridden_ = true;
  return true;
}

void ScaleSettings::End() {
  if (overridden_) RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  overridden_ = false;
  if (!keyName_.empty()) {
    // RegDeleteKeyW refuses a key that still has subkeys, so the tree below goes first.
    RegDeleteTreeW(HKEY_CURRENT_USER, keyName_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, keyName_.c_str());
  }
  keyName_.clear();
}

}  // namespace vphost
