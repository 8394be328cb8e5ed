// Read-only registry settings reader: a section is an absolute key path under the chosen root
// ("Software\Quorvia\Shared\General"), an ident is a value name. Create one for a group of reads.
// Off Windows there is no registry: nothing exists and every read yields its Default.
// A missing or unreadable key, a missing value or a value of the wrong type yields Default.
#pragma once

#include <cstdint>
#include <string>

enum class TRegRoot { CurrentUser, LocalMachine };

class TRegIniFile {
 public:
  explicit TRegIniFile(TRegRoot Root = TRegRoot::CurrentUser) : Root(Root) {}
  virtual ~TRegIniFile() = default;

  TRegRoot RootKey() const { return Root; }

  // A 32-bit number value, or a string value holding a whole decimal number (optional sign).
  int32_t ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) const;
  // A string value (plain or expandable, returned unexpanded), as UTF-8.
  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) const;
  // ReadInteger with Default as 1 or 0; any non-zero number is true.
  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;
  bool ValueExists(const std::string& Section, const std::string& Ident) const;

 private:
  TRegRoot Root;
};

// One value as the platform stored it; filled by the platform half of this unit.
struct TRegValue {
  enum class TKind { Missing, Number, Text, Other } Kind = TKind::Missing;
  uint32_t Number = 0;  // Kind Number: the 32-bit value
  std::string Text;     // Kind Text: UTF-8, up to the first terminating null
};
TRegValue ReadRegistryValue(TRegRoot Root, const std::string& Section, const std::string& Ident);
