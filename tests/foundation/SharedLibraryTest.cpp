// Loading a real module by absolute path from a folder of its own, with its dependency beside it.
#include "SharedLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "FoundationTestSupport.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using fdtest::ModuleFileName;
using fdtest::PathOf;

// The probe module and its dependency, copied away from the test program's folder so that only
// the probe's own folder can supply the dependency.
class SharedLibraryTest : public ::testing::Test {
 protected:
  // A fixture member outlives the test body, so each test closes its module before this folder is
  // destroyed; Windows keeps the file of a loaded module from being deleted.
  fdtest::TTempFolder Folder{"modules"};

  // Returns the full path of the copied probe. Call it once per test: copy_file throws when the
  // target already exists.
  std::string CopyProbe() {
    for (const char* Base : {"VpProbe", "VpProbeDep"}) {
      const std::string Built = fdtest::ExecutableFolder() + "probe" + fdtest::Sep + ModuleFileName(Base);
      std::filesystem::copy_file(PathOf(Built), PathOf(Folder.File(ModuleFileName(Base))));
    }
    return Folder.File(ModuleFileName("VpProbe"));
  }
};

using AnswerProc = int (*)();

TEST_F(SharedLibraryTest, OpensResolvesCallsAndCloses) {
  const std::string Path = CopyProbe();
  ModuleHandle Module = OpenModuleFile(Path);
  ASSERT_NE(Module, nullptr) << Path;
  auto Answer = reinterpret_cast<AnswerProc>(ResolveModuleSymbol(Module, "VpProbeAnswer"));
  ASSERT_NE(Answer, nullptr);
  EXPECT_EQ(Answer(), 43);  // 42 from the dependency, found next to the probe
  EXPECT_EQ(ResolveModuleSymbol(Module, "NoSuchExport"), nullptr);
  CloseModule(Module);
}

TEST_F(SharedLibraryTest, FailuresGiveNull) {
  EXPECT_EQ(OpenModuleFile(""), nullptr);  // never the main program
  EXPECT_EQ(OpenModuleFile(Folder.File(ModuleFileName("Missing"))), nullptr);
  EXPECT_EQ(OpenModuleFile(ModuleFileName("VpNoSuchModuleAnywhere")), nullptr);
  EXPECT_EQ(ResolveModuleSymbol(nullptr, "VpProbeAnswer"), nullptr);
  // There is nothing to compare here; closing a null handle just has to return.
  CloseModule(nullptr);
}

#ifdef _WIN32
std::wstring CurrentDllDirectory() {
  wchar_t Buffer[MAX_PATH + 1] = {};
  // On success the length excludes the terminator. It is 0 when no folder is set, which gives an
  // empty string.
  const DWORD Length = GetDllDirectoryW(MAX_PATH + 1, Buffer);
  return std::wstring(Buffer, Length);
}

TEST_F(SharedLibraryTest, LeavesTheSearchFolderAndTheThreadErrorModeAsTheyWere) {
  const std::string Path = CopyProbe();
  const std::wstring DllDirectoryBefore = CurrentDllDirectory();
  DWORD Original = 0;
  // A known mode is set first, so that any change left behind by OpenModuleFile shows in the
  // comparison below.
  ASSERT_TRUE(SetThreadErrorMode(SEM_NOGPFAULTERRORBOX, &Original));

  ModuleHandle Module = OpenModuleFile(Path);
  // EXPECT rather than ASSERT, so that a failed load still reaches the line that restores the
  // thread's original mode.
  EXPECT_NE(Module, nullptr);
  // The failing path has to restore the state too, so one failed open is made before the checks.
  EXPECT_EQ(OpenModuleFile(Folder.File("Missing.dll")), nullptr);

  EXPECT_EQ(GetThreadErrorMode(), static_cast<DWORD>(SEM_NOGPFAULTERRORBOX));
  EXPECT_EQ(CurrentDllDirectory(), DllDirectoryBefore);
  SetThreadErrorMode(Original, nullptr);
  CloseModule(Module);
}

TEST_F(SharedLibraryTest, RelativePathWithAFolderLoadsFromThatFolder) {
  CopyProbe();
  wchar_t Previous[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, Previous);
  // Folder() has no trailing separator. With one, parent_path() would return the folder itself and
  // filename() below would be empty.
  const std::filesystem::path Parent = PathOf(Folder.Folder()).parent_path();
  ASSERT_TRUE(SetCurrentDirectoryW(Parent.wstring().c_str()));
  const std::string Relative = fdtest::Utf8Of(PathOf(Folder.Folder()).filename()) + "\\VpProbe.dll";
  ModuleHandle Module = OpenModuleFile(Relative);
  // Restored before the assertions, since a failing ASSERT leaves the test at once and later tests
  // would run in the wrong directory.
  SetCurrentDirectoryW(Previous);
  ASSERT_NE(Module, nullptr);
  EXPECT_NE(ResolveModuleSymbol(Module, "VpProbeAnswer"), nullptr);
  CloseModule(Module);
}
#endif

}  // namespace
