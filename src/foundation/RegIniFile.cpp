// Typed reads of registry values; the platform half supplies the raw value.
#include "RegIniFile.h"

#include <charconv>

namespace {

// Turns stored registry values into integers, strings and booleans, falling back to the caller's
// default when a value does not fit or reading it throws. ReadBool builds on ReadInteger, which
// accepts numbers and, through this parser, decimal text. The parser writes Result only on
// success.
bool ParseDecimal(const std::string& Text, int32_t& Result) {
  const char* First = Text.data();
  const char* Last = First + Text.size();
  // from_chars accepts a minus but no plus sign, so a leading plus is stepped over: "+12" gives
  // 12.
  if (First != Last && *First == '+') ++First;
  if (First == Last || *First == '+') return false;
  int32_t Value = 0;
  const auto [End, Error] = std::from_chars(First, Last, Value, 10);
  // The whole text must be used, so "12x" and "12 " fail, as does a number outside the 32-bit
  // range.
  if (Error != std::errc() || End != Last) return false;
  Result = Value;
  return true;
}

}  // namespace

int32_t TRegIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) const {
  try {
    const TRegValue Value = ReadRegistryValue(Root, Section, Ident);
    // The bits are kept and read as signed: 0xFFFFFFFF becomes -1.
    if (Value.Kind == TRegValue::TKind::Number) return static_cast<int32_t>(Value.Number);
    int32_t Parsed = 0;
    if (Value.Kind == TRegValue::TKind::Text && ParseDecimal(Value.Text, Parsed)) return Parsed;
  } catch (...) {
  }
  return Default;
}

std::string TRegIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) const {
  try {
    TRegValue Value = ReadRegistryValue(Root, Section, Ident);
    if (Value.Kind == TRegValue::TKind::Text) return std::move(Value.Text);
  } catch (...) {
  }
  return Default;
}

bool TRegIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
  // Text goes through the same parser, so "2" is true, while "yes" is no number and gives Default.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

bool TRegIniFile::ValueExists(const std::string& Section, const std::string& Ident) const {
  try {
    // A value of Kind Other exists too, although ReadInteger and ReadString answer Default for it.
    return ReadRegistryValue(Root, Section, Ident).Kind != TRegValue::TKind::Missing;
  } catch (...) {
    return false;
  }
}
