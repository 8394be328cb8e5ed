// Shared paths: the registry lookups, the once-per-process folders and the library search.
#include "QuickRegistry.h"

#include "SharedPathSource.h"

namespace {

// Finds the folders of shared libraries from per-user and per-machine settings, caches them, and
// loads libraries by searching them. Paths and PathsReady are the shared state: InitSharedPaths
// fills them once and ResetSharedPaths empties them. FindSharedLibrary reads Paths as it stands,
// so InitSharedPaths has to run first, as LoadSharedLibrary does.
TSharedPaths Paths;
bool PathsReady = false;  // set once computed, even when every folder came out empty

// First non-empty value: the current user's, then the machine's.
std::string LookupSharedSetting(const std::string& ValueName) {
  // An empty user value does not hide the machine's; the search simply goes on.
  for (TRegRoot Root : {TRegRoot::CurrentUser, TRegRoot::LocalMachine}) {
    std::string Value = SharedPathSource::ReadSetting(Root, ValueName);
    if (!Value.empty()) return Value;
  }
  return {};
}

// Counts the characters up to and including the last delimiter, or 0 without one, so the same
// number splits a path into folder and name: with "/" as delimiter, "lib/a.dll" gives 4.
size_t FolderLength(const std::string& Path) {
  for (size_t I = Path.size(); I > 0; --I) {
    if (SharedPathSource::IsPathDelimiter(Path[I - 1])) return I;
  }
  return 0;
}

std::string ExtractFilePath(const std::string& Path) {  // the folder part, delimiter included
  return Path.substr(0, FolderLength(Path));
}

std::string ExtractFileName(const std::string& Path) {
  return Path.substr(FolderLength(Path));
}

bool HasExtension(const std::string& Path) {
  // Searching from the file name on keeps a dot in a folder from counting: "lib.d/tool" has no
  // extension.
  return Path.find('.', FolderLength(Path)) != std::string::npos;
}

// Path must not be empty, since back() needs a character; EnsureSeparator tests that first.
bool EndsWithSeparator(const std::string& Path) {
#ifdef _WIN32
  return Path.back() == '\\' || Path.back() == '/';
#else
  return Path.back() == '/';
#endif
}

std::string FolderWithSeparator(const std::string& Path) {
  std::string Folder = ExtractFilePath(Path);
  EnsureSeparator(Folder);
  return Folder;
}

}  // namespace

void EnsureSeparator(std::string& Path) {
  if (!Path.empty() && !EndsWithSeparator(Path)) Path += SharedPathSource::Separator;
}

std::string GetEngineLibraryPath() {
  const std::string Engine = LookupSharedSetting(EngineValue);
  if (Engine.empty()) return {};
  // Only the folder of the setting is used: whatever follows its last delimiter is replaced by the
  // engine library's name.
  return ExtractFilePath(Engine) + EngineLibraryName;
}

std::string GetEngineFolder() {
  const std::string Library = GetEngineLibraryPath();
  return Library.empty() ? std::string() : FolderWithSeparator(Library);
}

std::string GetSharedDLLFolder() {
  std::string Folder = LookupSharedSetting(SharedDLLsValue);
  EnsureSeparator(Folder);
  return Folder;
}

void InitSharedPaths() {
  // Settings changed later go unnoticed until ResetSharedPaths. If a step below throws, PathsReady
  // stays false and the next call computes everything again.
  if (PathsReady) return;
  const std::string Executable = SharedPathSource::ExecutablePath();
  Paths.ModuleFolder = Executable.empty() ? std::string() : FolderWithSeparator(Executable);
  Paths.EngineFolder = GetEngineFolder();
  Paths.SharedDLLFolder = GetSharedDLLFolder();
  if (Paths.SharedDLLFolder.empty()) Paths.SharedDLLFolder = Paths.EngineFolder;
  PathsReady = true;
}

void ResetSharedPaths() {
  Paths = TSharedPaths();
  PathsReady = false;
}

const TSharedPaths& GetSharedPaths() {
  InitSharedPaths();
  return Paths;
}

std::string FindSharedLibrary(const std::string& Name, bool NameOnly) {
  std::string FileName = NameOnly ? ExtractFileName(Name) : Name;
  if (!HasExtension(FileName)) FileName += ".dll";
  const std::string Folder = ExtractFilePath(FileName);
  // Only the file name is converted for the platform. A folder in Name is kept and later appended
  // to each base folder.
  FileName = Folder + SharedPathSource::PlatformModuleName(ExtractFileName(FileName));
  for (const std::string* Base : {&Paths.SharedDLLFolder, &Paths.EngineFolder, &Paths.ModuleFolder}) {
    // An empty base would leave a bare relative name, which would be looked up in the current
    // directory.
    if (Base->empty()) continue;
    const std::string Candidate = *Base + FileName;
    if (SharedPathSource::FileExists(Candidate)) return Candidate;
  }
  return FileName;
}

ModuleHandle LoadSharedLibrary(const std::string& Name, bool NameOnly) {
  try {
    InitSharedPaths();
    return OpenModuleFile(FindSharedLibrary(Name, NameOnly));
  } catch (...) {
    // Any exception from the settings, the search or the loading becomes nullptr, so callers have
    // one failure to check.
    return nullptr;
  }
}
