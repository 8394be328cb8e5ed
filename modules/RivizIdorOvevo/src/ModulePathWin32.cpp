#include <windows.h>

#include "ModulePath.h"

namespace fontcache {

std::string ModuleFolder() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&ModuleFolder), &module))
    return {};
  char path[MAX_PATH * 2];
  const DWORD n = GetModuleFileNameA(module, path, DWORD(sizeof path));
  if (n == 0 || n >= sizeof path) return {};
  std::string s(path, n);
  const size_t sep = s.find_last_of("\\/");
  return sep == std::string::npos ? std::string(".") : s.substr(0, sep);
}

}  // namespace fontcache
