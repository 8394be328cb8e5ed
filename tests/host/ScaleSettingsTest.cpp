// The GUI scale of one run: while the override is active this process reads "Main PPI" from a
// private copy that keeps the user's other shared values; afterwards the user's own settings are
// read again and no trace of the copy is left.
#include "ScaleSettings.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

const wchar_t kGeneral[] = L"Software\\Quorvia\\Shared\\General";
const wchar_t kPaths[] = L"Software\\Quorvia\\Shared\\Paths";

// A value of the current user's registry as this process sees it: a number, "(none)" or text.
std::wstring Read(const wchar_t* key, const wchar_t* name) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return L"(none)";
  wchar_t data[1024] = {};
  DWORD size = sizeof data - sizeof(wchar_t), type = 0;
  const LONG status = RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(opened);
  if (status != ERROR_SUCCESS) return L"(none)";
  if (type == REG_DWORD) return std::to_wstring(*reinterpret_cast<DWORD*>(data));
  return data;
}

size_t RootKeyCount() {
  DWORD count = 0;
  RegQueryInfoKeyW(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr);
  return count;
}

TEST(ScaleSettings, OverridesMainPPIForThisRunOnly) {
  const std::wstring userMain = Read(kGeneral, L"Main PPI");
  const std::wstring userShared = Read(kPaths, L"Shared DLLs");
  const size_t rootKeys = RootKeyCount();
  {
    vphost::ScaleSettings scale;
    std::string error;
    ASSERT_TRUE(scale.Begin(144, error)) << error;
    EXPECT_EQ(Read(kGeneral, L"Main PPI"), L"144");
    EXPECT_EQ(Read(kPaths, L"Shared DLLs"), userShared);
    ASSERT_TRUE(scale.Begin(192, error)) << error;  // a second start replaces the first
    EXPECT_EQ(Read(kGeneral, L"Main PPI"), L"192");
  }
  EXPECT_EQ(Read(kGeneral, L"Main PPI"), userMain);
  EXPECT_EQ(Read(kPaths, L"Shared DLLs"), userShared);
  EXPECT_EQ(RootKeyCount(), rootKeys);
}

}  // namespace
