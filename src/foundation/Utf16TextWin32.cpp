// UTF-8 <-> UTF-16 through the system's converters.
#include "Utf16Text.h"

#include <windows.h>

#include <climits>

// Both directions call the system converter twice, first to measure and then to fill a string of
// exactly that size. Lengths are passed explicitly, so no terminator is counted and embedded nulls
// do not end the text.
std::wstring Utf8ToUtf16(const std::string& Text) {
  // The converter takes int lengths and treats zero as an error.
  if (Text.empty() || Text.size() > INT_MAX) return {};
  const int Size = static_cast<int>(Text.size());
  const int Needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Text.data(), Size, nullptr, 0);
  if (Needed <= 0) return {};
  std::wstring Wide(static_cast<size_t>(Needed), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Text.data(), Size, Wide.data(), Needed);
  return Wide;
}

std::string Utf16ToUtf8(const wchar_t* Text, size_t Length) {
  if (!Text || Length == 0 || Length > INT_MAX) return {};
  const int Size = static_cast<int>(Length);
  const int Needed = WideCharToMultiByte(CP_UTF8, 0, Text, Size, nullptr, 0, nullptr, nullptr);
  if (Needed <= 0) return {};
  std::string Utf8(static_cast<size_t>(Needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text, Size, Utf8.data(), Needed, nullptr, nullptr);
  return Utf8;
}
