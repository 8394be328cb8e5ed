// The module's contact with the file system: the folder of the binary this code is linked into
// (the module, or a test program that links the engine statically), without a trailing
// separator, where bundled fonts are looked up; and reading a font file. Both are silent: on
// Windows no system error box (an empty drive, a missing file) is ever shown for them.
#pragma once
#include <string>
#include <vector>

namespace fontcache {
std::string ModuleFolder();
// Reads the whole file at path (the ANSI code page on Windows) into bytes; false when it cannot
// be opened or read (bytes is then empty).
bool ReadWholeFileSilently(const std::string& path, std::vector<unsigned char>& bytes);
}
