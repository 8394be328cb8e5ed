// Registry reads: the key is opened read-only for each value and closed right after.
#include "RegIniFile.h"

#include <windows.h>

#include <vector>

#include "Utf16Text.h"

namespace {

// Turns one registry value into a TRegValue tagged as number, text or other. ReadRegistryValue
// converts section and name to UTF-16, holds the key open through TOpenKey, lets QueryValue fetch
// the type and raw bytes, and then decodes by type, with TextOf handling strings. A conversion,
// open or query that fails returns the default-constructed value, so a caller cannot tell a
// missing key from a denied one.
HKEY RootHandle(TRegRoot Root) {
  return Root == TRegRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// Section paths are absolute; a leading separator is accepted and dropped.
std::wstring KeyPath(const std::string& Section) {
  size_t Start = 0;
  while (Start < Section.size() && Section[Start] == '\\') ++Start;
  return Utf8ToUtf16(Section.substr(Start));
}

class TOpenKey {
 public:
  TOpenKey(HKEY Root, const std::wstring& Path) {
    // Null is the one mark of failure: Get() callers test it, and the destructor closes whatever
    // is not null.
    if (RegOpenKeyExW(Root, Path.c_str(), 0, KEY_QUERY_VALUE, &Key) != ERROR_SUCCESS) Key = nullptr;
  }
  ~TOpenKey() {
    if (Key) RegCloseKey(Key);
  }
  // A copy would close the same handle a second time.
  TOpenKey(const TOpenKey&) = delete;
  TOpenKey& operator=(const TOpenKey&) = delete;
  HKEY Get() const { return Key; }

 private:
  HKEY Key = nullptr;
};

// Reads the value's type and bytes; the value may change size between the two queries.
bool QueryValue(HKEY Key, const std::wstring& Name, DWORD& Type, std::vector<BYTE>& Data) {
  DWORD Size = 0;
  LONG Status = RegQueryValueExW(Key, Name.c_str(), nullptr, &Type, nullptr, &Size);
  // A value that keeps growing is retried at most four times, then reported as unreadable.
  for (int Attempt = 0; Attempt < 4 && Status == ERROR_SUCCESS; ++Attempt) {
    Data.resize(Size + sizeof(wchar_t));  // room for a terminator the value may lack
    // Goes in as the capacity offered and comes back as the bytes written, or as the bytes needed
    // on ERROR_MORE_DATA. The extra terminator room is not offered.
    DWORD Read = Size;
    Status = RegQueryValueExW(Key, Name.c_str(), nullptr, &Type, Data.data(), &Read);
    if (Status == ERROR_SUCCESS) {
      Data.resize(Read);
      return true;
    }
    if (Status == ERROR_MORE_DATA) {
      Size = Read;
      Status = ERROR_SUCCESS;
    }
  }
  return false;
}

std::string TextOf(const std::vector<BYTE>& Data) {
  const size_t Units = Data.size() / sizeof(wchar_t);
  std::wstring Wide(Units, L'\0');
  // Only whole UTF-16 units are copied; 7 bytes give 3 units and the odd byte is dropped.
  if (Units) memcpy(Wide.data(), Data.data(), Units * sizeof(wchar_t));
  // Stored strings may carry one terminator, several or none; the text ends at the first.
  const size_t End = Wide.find(L'\0');
  if (End != std::wstring::npos) Wide.resize(End);
  return Utf16ToUtf8(Wide.data(), Wide.size());
}

}  // namespace

TRegValue ReadRegistryValue(TRegRoot Root, const std::string& Section, const std::string& Ident) {
  TRegValue Value;
  const std::wstring Path = KeyPath(Section);
  const std::wstring Name = Utf8ToUtf16(Ident);
  // Conversion gives an empty result for both empty and invalid input, so the source text decides
  // which it was. A section of separators alone is valid and opens the root itself, and an empty
  // Ident names the key's default value.
  const bool SectionInvalid = Path.empty() && Section.find_first_not_of('\\') != std::string::npos;
  const bool IdentInvalid = Name.empty() && !Ident.empty();
  if (SectionInvalid || IdentInvalid) return Value;  // not valid UTF-8
  const TOpenKey Key(RootHandle(Root), Path);
  if (!Key.Get()) return Value;
  DWORD Type = REG_NONE;
  std::vector<BYTE> Data;
  if (!QueryValue(Key.Get(), Name, Type, Data)) return Value;
  // A REG_DWORD of any other size falls through to Other.
  if (Type == REG_DWORD && Data.size() == sizeof(DWORD)) {
    DWORD Number = 0;
    memcpy(&Number, Data.data(), sizeof Number);
    Value.Kind = TRegValue::TKind::Number;
    Value.Number = Number;
  } else if (Type == REG_SZ || Type == REG_EXPAND_SZ) {
    Value.Kind = TRegValue::TKind::Text;
    Value.Text = TextOf(Data);
  } else {
    Value.Kind = TRegValue::TKind::Other;
  }
  return Value;
}
