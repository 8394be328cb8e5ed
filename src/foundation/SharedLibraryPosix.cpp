// Module loading off Windows: dlopen / dlsym / dlclose.
#include "SharedLibrary.h"

#include <dlfcn.h>

ModuleHandle OpenModuleFile(const std::string& Path) {
  if (Path.empty()) return nullptr;  // dlopen(nullptr) would hand out the main program
  try {
    return dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  } catch (...) {
    return nullptr;
  }
}

void* ResolveModuleSymbol(ModuleHandle Module, const char* Name) {
  if (!Module || !Name) return nullptr;
  return dlsym(Module, Name);
}

void CloseModule(ModuleHandle Module) {
  if (Module) dlclose(Module);
}
