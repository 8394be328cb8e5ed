/*
 * Locates the folder of the binary that holds this code by asking the dynamic loader, and loads
 * whole files into memory through a stream.
 */
#include "ModulePath.h"

#include <dlfcn.h>

#include <fstream>
#include <iterator>

namespace fontcache {

std::string ModuleFolder() {
  Dl_info info{};
  // The function's own address tells the loader which binary to describe, whichever program has
  // loaded it.
  if (!dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  const size_t sep = path.find_last_of('/');
  return sep == std::string::npos ? std::string(".") : path.substr(0, sep);
}

bool ReadWholeFileSilently(const std::string& path, std::vector<unsigned char>& bytes) {
  bytes.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace fontcache
