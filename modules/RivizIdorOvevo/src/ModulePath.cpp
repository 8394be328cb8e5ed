#include "ModulePath.h"

#include <dlfcn.h>

namespace fontcache {

std::string ModuleFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  const size_t sep = path.find_last_of('/');
  return sep == std::string::npos ? std::string(".") : path.substr(0, sep);
}

}  // namespace fontcache
