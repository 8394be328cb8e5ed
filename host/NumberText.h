// Locale-free number texts for the host's output: "." as decimal separator whatever the
// system's number format, through std::to_chars.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vphost {

// Fixed notation with `decimals` digits after the point ("-3.01"); "inf", "-inf" and "nan" as such.
std::string FormatFixed(double value, int decimals);

// "0x" and eight upper-case hex digits.
std::string FormatHex32(uint32_t value);

// A whole decimal integer that fits int32 (optional sign, digits only, nothing else), or nothing.
std::optional<int32_t> ParseInt32(std::string_view text);

}  // namespace vphost
