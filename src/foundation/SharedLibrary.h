// Loading of outside modules by file: open, resolve a name, close. The same calls load a DLL on
// Windows and a shared object elsewhere, so module loaders share one code path on both.
// Paths are UTF-8. No function throws; failures give nullptr.
#pragma once

#include <string>

using ModuleHandle = void*;  // HMODULE on Windows, dlopen handle elsewhere

// Opens a module. A path with a folder part is made absolute and loaded so that the module's own
// dependencies are found next to it (Windows: LOAD_WITH_ALTERED_SEARCH_PATH; the process's DLL
// search folder is not touched); a bare name is searched where the platform usually looks.
// Windows: no error box appears while loading; the thread's error mode is restored afterwards.
// Elsewhere: dlopen with RTLD_NOW | RTLD_LOCAL. An empty path gives nullptr.
ModuleHandle OpenModuleFile(const std::string& Path);

void* ResolveModuleSymbol(ModuleHandle Module, const char* Name);  // nullptr when absent
void CloseModule(ModuleHandle Module);                             // accepts nullptr
