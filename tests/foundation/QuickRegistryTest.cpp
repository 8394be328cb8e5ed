// Shared paths: where the folders come from, the search order, name handling and loading.
#include "QuickRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "FoundationTestSupport.h"

namespace {

using fdtest::ModuleFileName;
using fdtest::PathOf;
using fdtest::Sep;
using fdtest::TPathSettings;
using fdtest::TTempFolder;

// The separator as a string, so that expectations can be joined with +. A plain char added to a
// literal such as "folder" would move the literal's pointer instead of appending.
const std::string S(1, Sep);

// EnsureSeparator edits its argument in place. The empty path must stay empty: with a separator
// added, "no folder" would turn into the root folder.
TEST(EnsureSeparatorTest, AppendsOnlyWhenMissing) {
  const struct {
    std::string In, Out;
  } Cases[] = {
      {"", ""},
      {"folder", "folder" + S},
      {"folder" + S, "folder" + S},
      {S, S},
      {"folder/", "folder/"},  // "/" also ends a folder on Windows
  };
  for (const auto& C : Cases) {
    std::string Path = C.In;
    EnsureSeparator(Path);
    EXPECT_EQ(Path, C.Out) << "from \"" << C.In << "\"";
  }
}

// Each test gets a fresh fixture, so neither settings nor placed files carry over from the test
// before it.
class SharedPathsTest : public ::testing::Test {
 protected:
  TPathSettings Settings;
  // The process id goes into the names of modules placed in the executable folder, which parallel
  // runs share. Process 4711 uses "VpBesideExe4711" and so cannot find or delete another run's
  // file.
  std::string Token = std::to_string(fdtest::ProcessId());

  // A file next to the test program; removed when the test ends.
  std::string PlaceBesideExecutable(const std::string& Name) {
    // ExecutableFolder() already ends with a separator, so the name is appended directly.
    const std::string Path = fdtest::ExecutableFolder() + Name;
    fdtest::WriteFile(Path);
    Placed.push_back(Path);
    return Path;
  }
  void TearDown() override {
    // remove() returns false for a file that is already gone, so a test may delete a placed file
    // itself, as the search order test does.
    for (const std::string& Path : Placed) std::filesystem::remove(PathOf(Path));
  }

 private:
  std::vector<std::string> Placed;
};

// GetSharedPaths() is called here without InitSharedPaths(), so the folders must be available
// without an explicit start-up call.
TEST_F(SharedPathsTest, WithNoSettingsTheExecutableFolderThenTheBareName) {
  const std::string Name = ModuleFileName("VpBesideExe" + Token);
  EXPECT_EQ(GetSharedDLLFolder(), "");
  EXPECT_EQ(GetEngineLibraryPath(), "");
  EXPECT_EQ(GetEngineFolder(), "");

  const TSharedPaths& Paths = GetSharedPaths();
  EXPECT_EQ(Paths.ModuleFolder, fdtest::ExecutableFolder());
  EXPECT_EQ(Paths.EngineFolder, "");
  EXPECT_EQ(Paths.SharedDLLFolder, "");

  EXPECT_EQ(FindSharedLibrary(Name, true), Name);  // nothing exists: the bare name
  // The file appears after the first lookup of the same name. The second lookup must see it, so a
  // failed search may not be remembered.
  const std::string Beside = PlaceBesideExecutable(Name);
  EXPECT_EQ(FindSharedLibrary("VpBesideExe" + Token + ".dll", true), Beside);
  EXPECT_EQ(LoadSharedLibrary("VpNoSuchModule" + Token + ".dll", true), nullptr);
}

// An empty result has to count as computed. If an empty folder meant "not computed yet", the
// second InitSharedPaths() would pick up the value written in between.
TEST_F(SharedPathsTest, FoldersAreComputedOnceEvenWhenTheSettingsHadNothing) {
  InitSharedPaths();
  TTempFolder Shared("late");
  Settings.SetPath(TRegRoot::CurrentUser, SharedDLLsValue, Shared.Folder());
  InitSharedPaths();
  EXPECT_EQ(GetSharedPaths().SharedDLLFolder, "");  // settings are read once per process

  // After a reset the next GetSharedPaths() reads the settings again and finds the value that was
  // ignored above.
  ResetSharedPaths();
  EXPECT_EQ(GetSharedPaths().SharedDLLFolder, Shared.Folder() + S);
}

TEST_F(SharedPathsTest, SharedFolderWithoutSeparatorGetsOne) {
  TTempFolder Shared("Gemeinsame Bibliothéken");  // non-ASCII on purpose: UTF-8 end to end
  Settings.SetPath(TRegRoot::CurrentUser, SharedDLLsValue, Shared.Folder());
  EXPECT_EQ(GetSharedDLLFolder(), Shared.Folder() + S);
  InitSharedPaths();
  // The file on disk has the platform's module name, while the lookup below passes the bare base
  // name.
  const std::string Library = Shared.File(ModuleFileName("RivizIdorOvevo"));
  fdtest::WriteFile(Library);
  EXPECT_EQ(FindSharedLibrary("RivizIdorOvevo", true), Library);
}

// The engine setting names a program file, but the test creates none: the results come from the
// path text alone. "Stavora.exe" is replaced by "SVEngine.dll" for the library and cut off for the
// folder.
TEST_F(SharedPathsTest, EngineAloneGivesBothFolders) {
  TTempFolder Engine("engine");
  Settings.SetPath(TRegRoot::CurrentUser, EngineValue, Engine.File("Stavora.exe"));
  EXPECT_EQ(GetEngineLibraryPath(), Engine.File("SVEngine.dll"));
  EXPECT_EQ(GetEngineFolder(), Engine.Folder() + S);
  EXPECT_EQ(GetSharedDLLFolder(), "");

  const TSharedPaths& Paths = GetSharedPaths();
  EXPECT_EQ(Paths.EngineFolder, Engine.Folder() + S);
  // The computed shared folder falls back to the engine folder, although GetSharedDLLFolder(),
  // which reports the setting itself, stays empty above.
  EXPECT_EQ(Paths.SharedDLLFolder, Engine.Folder() + S);
}

TEST_F(SharedPathsTest, SearchOrderIsSharedThenEngineThenExecutableThenBareName) {
  TTempFolder Shared("shared"), Engine("engine");
  Settings.SetPath(TRegRoot::CurrentUser, SharedDLLsValue, Shared.Folder() + S);
  Settings.SetPath(TRegRoot::CurrentUser, EngineValue, Engine.File("Stavora.exe"));
  InitSharedPaths();
  const std::string Name = ModuleFileName("VpOrder" + Token);
  // The array is in search order. Its last element already creates its file, so just the first two
  // are written below.
  const std::string Candidates[] = {Shared.File(Name), Engine.File(Name), PlaceBesideExecutable(Name)};
  fdtest::WriteFile(Candidates[0]);
  fdtest::WriteFile(Candidates[1]);
  // Each round expects the best candidate still on disk and then deletes it, so the next round
  // must fall through to the following folder.
  for (const std::string& Expected : Candidates) {
    EXPECT_EQ(FindSharedLibrary("VpOrder" + Token, true), Expected);
    std::filesystem::remove(PathOf(Expected));
  }
  EXPECT_EQ(FindSharedLibrary("VpOrder" + Token, true), Name);
}

TEST_F(SharedPathsTest, NameHandling) {
  TTempFolder Shared("names");
  Settings.SetPath(TRegRoot::CurrentUser, SharedDLLsValue, Shared.Folder());
  InitSharedPaths();
  std::filesystem::create_directories(PathOf(Shared.File("sub")));
  const std::string Plain = ModuleFileName("Plain");
  const std::string InSub = "sub" + S + ModuleFileName("Nested");
  for (const std::string& File : {Plain, std::string("data.bin"), InSub}) fdtest::WriteFile(Shared.File(File));

  // The last row shows that a failed search returns the processed name, not the one passed in:
  // "sub" is dropped and the module extension added.
  const struct {
    std::string Name;
    bool NameOnly;
    std::string Expected;
  } Cases[] = {
      {"Plain", true, Shared.File(Plain)},                          // ".dll" appended
      {"Plain.dll", true, Shared.File(Plain)},
      {"elsewhere" + S + "Plain.dll", true, Shared.File(Plain)},    // folder part dropped
      {"data.bin", true, Shared.File("data.bin")},                  // other extensions kept as they are
      {"sub" + S + "Nested", false, Shared.File(InSub)},            // folder part kept
      {"sub" + S + "Nested", true, ModuleFileName("Nested")},       // not in the shared folder itself
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(FindSharedLibrary(C.Name, C.NameOnly), C.Expected) << C.Name << " NameOnly " << C.NameOnly;
  }
}

TEST_F(SharedPathsTest, LoadsALibraryWithItsDependencyFromTheSharedFolder) {
  TTempFolder Shared("load");
  for (const char* Base : {"VpProbe", "VpProbeDep"}) {
    // The built modules lie in a "probe" subfolder, so the executable folder step of the search
    // cannot find them and the shared folder has to supply them.
    const std::string Built = fdtest::ExecutableFolder() + "probe" + S + ModuleFileName(Base);
    std::filesystem::copy_file(PathOf(Built), PathOf(Shared.File(ModuleFileName(Base))));
  }
  // This has to precede the load, because the folders are fixed when they are first computed.
  Settings.SetPath(TRegRoot::CurrentUser, SharedDLLsValue, Shared.Folder());
  ModuleHandle Module = LoadSharedLibrary("VpProbe", true);
  ASSERT_NE(Module, nullptr);
  auto Answer = reinterpret_cast<int (*)()>(ResolveModuleSymbol(Module, "VpProbeAnswer"));
  ASSERT_NE(Answer, nullptr);
  // 43 is the dependency's 42 plus 1, so the dependency was loaded and called as well.
  EXPECT_EQ(Answer(), 43);
  // Closed before Shared goes out of scope, because Windows does not delete the file of a loaded
  // module.
  CloseModule(Module);
}

TEST_F(SharedPathsTest, CurrentUserFirstThenMachineFirstNonEmptyWins) {
  if (!TPathSettings::HasMachineScope()) GTEST_SKIP() << "no machine-wide settings on this platform";
  TTempFolder User("user"), Machine("machine");
  Settings.SetPath(TRegRoot::LocalMachine, SharedDLLsValue, Machine.Folder());
  // GetSharedDLLFolder() follows each change of the settings without a reset, unlike the folders
  // kept by GetSharedPaths().
  EXPECT_EQ(GetSharedDLLFolder(), Machine.Folder() + S);  // no user value
  Settings.SetPath(TRegRoot::CurrentUser, SharedDLLsValue, "");
  EXPECT_EQ(GetSharedDLLFolder(), Machine.Folder() + S);  // an empty user value does not count
  Settings.SetPath(TRegRoot::CurrentUser, SharedDLLsValue, User.Folder());
  EXPECT_EQ(GetSharedDLLFolder(), User.Folder() + S);

  // The fallback is decided for each value separately: the user's shared folder does not hide the
  // machine's engine value.
  Settings.SetPath(TRegRoot::LocalMachine, EngineValue, Machine.File("Stavora.exe"));
  EXPECT_EQ(GetEngineFolder(), Machine.Folder() + S);
}

#ifdef _WIN32
TEST_F(SharedPathsTest, AValueOfTheWrongTypeCountsAsMissing) {
  TTempFolder Machine("machine");
  const uint32_t Number = 7;
  Settings.SetRaw(TRegRoot::CurrentUser, SharedPathsKey, SharedDLLsValue, 4 /* REG_DWORD */, &Number, 4);
  EXPECT_EQ(GetSharedDLLFolder(), "");
  // The number is still stored for the current user, so the lookup must go past it to reach the
  // machine's text.
  Settings.SetPath(TRegRoot::LocalMachine, SharedDLLsValue, Machine.Folder());
  EXPECT_EQ(GetSharedDLLFolder(), Machine.Folder() + S);
}
#else
// The defaults differ from 0, "" and false where a value is read, so a reader that returned an
// empty result instead of the default would fail.
TEST(QuickRegIniFileTest, OffWindowsEveryReadYieldsTheDefault) {
  const TQuickRegIniFile Reg;
  EXPECT_EQ(Reg.ReadInteger("Software\\Quorvia\\Shared\\General", "GUIScale", -5), -5);
  EXPECT_EQ(Reg.ReadString("Software\\Quorvia\\Shared\\Paths", "Shared DLLs", "none"), "none");
  EXPECT_TRUE(Reg.ReadBool("Software\\Quorvia\\Shared\\General", "HighVisibility", true));
  EXPECT_FALSE(Reg.ValueExists("Software\\Quorvia\\Shared\\Paths", "Shared DLLs"));
}
#endif

}  // namespace
