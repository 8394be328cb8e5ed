// Windows half of the fonts: the system font folder, the font registry, ANSI paths for the module
// and the message box of a missing module.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "Application.h"
#include "QuickFont.h"
#include "QuickFontModule.h"
#include "SharedPathSource.h"

namespace {

// The length is passed explicitly, so neither call counts a terminator; the first call measures,
// the second fills a string of exactly that size. Empty text returns early because the API treats
// a zero length as an error.
std::wstring WideFromUtf8(const std::string& Text) {
  if (Text.empty()) return {};
  const int Count = MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  if (Count <= 0) return {};
  std::wstring Result(static_cast<size_t>(Count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Result.data(), Count);
  return Result;
}

// Same measure-then-fill pattern in the other direction. The last two arguments stay null because
// the API rejects them for CP_UTF8, one of the code pages passed here.
std::string MultiByteFromWide(UINT CodePage, const wchar_t* Text, size_t Length) {
  if (Length == 0) return {};
  const int Count = WideCharToMultiByte(CodePage, 0, Text, static_cast<int>(Length), nullptr, 0, nullptr, nullptr);
  if (Count <= 0) return {};
  std::string Result(static_cast<size_t>(Count), '\0');
  WideCharToMultiByte(CodePage, 0, Text, static_cast<int>(Length), Result.data(), Count, nullptr, nullptr);
  return Result;
}

}  // namespace

bool FontFileExists(const std::string& Utf8Path) { return SharedPathSource::FileExists(Utf8Path); }

std::string SystemFontFolder() {
  wchar_t Buffer[MAX_PATH];
  const UINT Length = GetWindowsDirectoryW(Buffer, MAX_PATH);
  // Zero means failure, and a result of MAX_PATH or more is the size the buffer would have needed,
  // so its content can't be used.
  if (Length == 0 || Length >= MAX_PATH) return {};
  std::string Folder = MultiByteFromWide(CP_UTF8, Buffer, Length);
  if (!Folder.empty() && Folder.back() != '\\') Folder += '\\';
  return Folder + "Fonts\\";
}

std::vector<std::pair<std::string, std::string>> ReadFontRegistryValues() {
  std::vector<std::pair<std::string, std::string>> Values;
  HKEY Key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0, KEY_READ,
                    &Key) != ERROR_SUCCESS)
    return Values;
  DWORD Count = 0, MaxName = 0, MaxData = 0;
  if (RegQueryInfoKeyW(Key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &Count, &MaxName, &MaxData,
                       nullptr, nullptr) == ERROR_SUCCESS) {
    // MaxName is in characters without the terminator and MaxData is in bytes, hence the different
    // padding of the two buffers.
    std::vector<wchar_t> Name(MaxName + 2);
    std::vector<BYTE> Data(MaxData + sizeof(wchar_t) * 2);
    for (DWORD Index = 0; Index < Count; ++Index) {
      DWORD NameLength = static_cast<DWORD>(Name.size());
      // One wchar_t of the buffer is held back from the call. Both sizes are reset on each round
      // because RegEnumValueW overwrites them with the lengths it returned.
      DWORD DataSize = static_cast<DWORD>(Data.size() - sizeof(wchar_t));
      DWORD Type = 0;
      if (RegEnumValueW(Key, Index, Name.data(), &NameLength, nullptr, &Type, Data.data(), &DataSize) !=
          ERROR_SUCCESS)
        continue;
      // Text of type REG_EXPAND_SZ is returned as stored, with any environment variables in it
      // unexpanded.
      if (Type != REG_SZ && Type != REG_EXPAND_SZ) continue;
      // Registry strings need not be terminated: measure within the bytes returned.
      const auto* Text = reinterpret_cast<const wchar_t*>(Data.data());
      size_t TextLength = DataSize / sizeof(wchar_t);
      while (TextLength > 0 && Text[TextLength - 1] == L'\0') --TextLength;
      Values.emplace_back(MultiByteFromWide(CP_UTF8, Name.data(), NameLength),
                          MultiByteFromWide(CP_UTF8, Text, TextLength));
    }
  }
  RegCloseKey(Key);
  return Values;
}

// Goes through UTF-16 because Windows has no direct conversion from UTF-8 to the ANSI code page.
std::string FontPathForModule(const std::string& Utf8Path) {
  const std::wstring Wide = WideFromUtf8(Utf8Path);
  return MultiByteFromWide(CP_ACP, Wide.c_str(), Wide.size());
}

void ShowFontCacheMissingBox(const char* Title, const char* Text) {
  HWND Owner = nullptr;
  // The owner window is optional: if asking for it throws, the box still appears, without an
  // owner.
  try {
    Owner = vcl::Application.MainFormHandle();
  } catch (...) {
    Owner = nullptr;
  }
  MessageBoxW(Owner, WideFromUtf8(Text).c_str(), WideFromUtf8(Title).c_str(), MB_OK | MB_ICONERROR);
}
