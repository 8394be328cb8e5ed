// UTF-8 <-> UTF-16 conversion for the Win32 halves of this folder (Windows tree only).
// Invalid input converts to an empty string.
#pragma once

#include <string>

std::wstring Utf8ToUtf16(const std::string& Text);
std::string Utf16ToUtf8(const wchar_t* Text, size_t Length);
