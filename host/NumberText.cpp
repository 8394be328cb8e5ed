#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace vphost {

std::string FormatFixed(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return "?";
  std::string text(buffer, result.ptr);
  // "-0.00" reads as a sign error; a value that rounds to zero is shown unsigned.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string FormatHex32(uint32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x00000000";
  for (int i = 0; i < 8; ++i) text[9 - i] = kDigits[(value >> (4 * i)) & 0xF];
  return text;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars takes a leading "-" but not "+"; one sign of either kind is allowed.
  if (*first == '+') {
    ++first;
    if (first == last || *first == '-') return std::nullopt;
  }
  int32_t value = 0;
  auto result = std::from_chars(first, last, value, 10);
  if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
  return value;
}

}  // namespace vphost
