// Shared settings and shared support libraries. TQuickRegIniFile reads the maker's shared
// settings (current user's hive, absolute key paths). The shared paths locate the folder of the
// shared support libraries and the host engine ("Software\Quorvia\Shared\Paths", values
// "Shared DLLs" and "Stavora engine"; current user first, then the machine; the first non-empty
// value wins) and load a library from there. Off Windows the same search reads the environment
// variables QUORVIA_SHARED_DLLS and QUORVIA_STAVORA_ENGINE, and a module "X.dll" is "libX.so".
// Paths are UTF-8; the separator is "\" on Windows and "/" elsewhere. Folders end with it.
#pragma once

#include <string>

#include "RegIniFile.h"
#include "SharedLibrary.h"

class TQuickRegIniFile : public TRegIniFile {
 public:
  using TRegIniFile::TRegIniFile;
};

inline constexpr char SharedPathsKey[] = "Software\\Quorvia\\Shared\\Paths";
inline constexpr char SharedDLLsValue[] = "Shared DLLs";
inline constexpr char EngineValue[] = "Stavora engine";
inline constexpr char EngineLibraryName[] = "SVEngine.dll";

void EnsureSeparator(std::string& Path);  // appends the separator unless empty or already there

std::string GetEngineLibraryPath();  // folder of "Stavora engine" + "SVEngine.dll"; empty when unset
std::string GetEngineFolder();       // folder of GetEngineLibraryPath(), with separator; may be empty
std::string GetSharedDLLFolder();    // "Shared DLLs", with separator; may be empty

// The folders as computed once per process by InitSharedPaths.
struct TSharedPaths {
  std::string ModuleFolder;     // folder of the host executable; empty when it cannot be queried
  std::string EngineFolder;     // GetEngineFolder()
  std::string SharedDLLFolder;  // GetSharedDLLFolder(), or EngineFolder when that is empty
};

void InitSharedPaths();   // computes the folders on the first call only
void ResetSharedPaths();  // forgets them (unit finalisation; tests)
const TSharedPaths& GetSharedPaths();  // InitSharedPaths, then the folders

// Appends ".dll" when Name has no extension; NameOnly drops any folder part. Returns the first
// existing file of SharedDLLFolder + Name, EngineFolder + Name, ModuleFolder + Name, otherwise
// the name itself, for the platform's usual search. Does not initialise the folders.
std::string FindSharedLibrary(const std::string& Name, bool NameOnly);

// InitSharedPaths, FindSharedLibrary, then OpenModuleFile: a found library is loaded by its
// absolute path so that its own dependencies resolve next to it; nullptr when loading fails.
ModuleHandle LoadSharedLibrary(const std::string& Name, bool NameOnly);
