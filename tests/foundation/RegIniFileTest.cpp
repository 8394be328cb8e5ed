// The registry reader on the real (redirected) registry: typed reads, wrong types and missing keys.
#include "QuickRegistry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "FoundationTestSupport.h"

namespace {

const char Section[] = "Software\\Quorvia\\Shared\\General";

class RegIniFileTest : public ::testing::Test {
 protected:
  fdtest::TPathSettings Settings;

  // The size is in bytes and includes the terminator: "-42" is stored as (3 + 1) * 2 = 8 bytes.
  void SetText(const char* Name, const wchar_t* Text, DWORD Type = REG_SZ) {
    Settings.SetRaw(TRegRoot::CurrentUser, Section, Name, Type, Text,
                    static_cast<uint32_t>((wcslen(Text) + 1) * sizeof(wchar_t)));
  }
  void SetNumber(const char* Name, DWORD Number) {
    Settings.SetRaw(TRegRoot::CurrentUser, Section, Name, REG_DWORD, &Number, sizeof Number);
  }
};

TEST_F(RegIniFileTest, ReadsEachKindAndFallsBackOnTheWrongOne) {
  SetNumber("Number", 1234);
  // Stored as 0xFFFFFFFD; ReadInteger has to give it back as a signed -3.
  SetNumber("Negative", static_cast<DWORD>(-3));
  SetNumber("Zero", 0);
  SetText("Text", L"Grüße \\ 2");
  SetText("Decimal", L"-42");
  SetText("NotANumber", L"12px");
  SetText("Expandable", L"%TEMP%\\x", REG_EXPAND_SZ);
  // These bytes would read as the number 1 if the value's type were ignored, so the expected -1
  // shows that the type is checked.
  const BYTE Bytes[] = {1, 0, 0, 0};
  Settings.SetRaw(TRegRoot::CurrentUser, Section, "Binary", REG_BINARY, Bytes, sizeof Bytes);

  const TQuickRegIniFile Reg;
  const struct {
    const char* Name;
    int32_t Integer;
    std::string Text;
  } Cases[] = {
      {"Number", 1234, "default"},          // a number is no string
      {"Negative", -3, "default"},
      {"Text", -1, "Grüße \\ 2"},           // UTF-8 out
      {"Decimal", -42, "-42"},              // a string holding a whole number reads as one
      {"NotANumber", -1, "12px"},
      {"Expandable", -1, "%TEMP%\\x"},      // returned unexpanded
      {"Binary", -1, "default"},            // neither
      {"Missing", -1, "default"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(Reg.ReadInteger(Section, C.Name, -1), C.Integer);
    EXPECT_EQ(Reg.ReadString(Section, C.Name, "default"), C.Text);
    // Existence does not depend on the type: "Binary" exists although both typed reads return
    // their defaults.
    EXPECT_EQ(Reg.ValueExists(Section, C.Name), std::string(C.Name) != "Missing");
  }
  EXPECT_TRUE(Reg.ReadBool(Section, "Number", false));
  // The default is true, so false can come only from the stored zero.
  EXPECT_FALSE(Reg.ReadBool(Section, "Zero", true));
  EXPECT_TRUE(Reg.ReadBool(Section, "Binary", true));  // unreadable: the default
  EXPECT_EQ(Reg.ReadInteger("\\Software\\Quorvia\\Shared\\General", "Number", -1), 1234);  // leading "\" accepted
}

// The number is written for the current user alone. The machine reader must return its default 9
// and not fall back to the user's 5, since a reader is bound to one root.
TEST_F(RegIniFileTest, AMissingKeyAndTheRootsAreKeptApart) {
  SetNumber("Number", 5);
  const TQuickRegIniFile User;
  const TQuickRegIniFile Machine(TRegRoot::LocalMachine);
  EXPECT_EQ(User.ReadInteger("Software\\Quorvia\\NoSuchKey", "Number", 9), 9);
  EXPECT_FALSE(User.ValueExists("Software\\Quorvia\\NoSuchKey", "Number"));
  EXPECT_EQ(Machine.ReadInteger(Section, "Number", 9), 9);
  EXPECT_EQ(User.ReadInteger(Section, "Number", 9), 5);
}

TEST_F(RegIniFileTest, AStringWithoutTerminatorIsReadWhole) {
  // Three characters and no terminator, 6 bytes in all. A reader that took the last character for
  // a terminator would return "ab".
  const wchar_t Text[] = {L'a', L'b', L'c'};
  Settings.SetRaw(TRegRoot::CurrentUser, Section, "Unterminated", REG_SZ, Text, sizeof Text);
  EXPECT_EQ(TQuickRegIniFile().ReadString(Section, "Unterminated", ""), "abc");
}

}  // namespace
