// The folder of the binary this code is linked into (the module, or a test program that links the
// engine statically), without a trailing separator. Bundled fonts are looked up below it.
#pragma once
#include <string>

namespace fontcache {
std::string ModuleFolder();
}
