// Where tests find the files the build ships into dist/Shared (the font-cache module, the
// artwork fonts), spelled for the platform the test runs on: under Wine the build's absolute
// paths are reached through drive Z: with backslashes.
#pragma once
#include <string>

namespace vptest {
#ifdef _WIN32
inline constexpr char PathSeparator = '\\';
inline constexpr char FontModuleFile[] = "RivizIdorOvevo.dll";
#else
inline constexpr char PathSeparator = '/';
inline constexpr char FontModuleFile[] = "libRivizIdorOvevo.so";
#endif
std::string PlatformPath(std::string Path);  // a build-tree path in the platform's spelling
std::string SharedDistDir();                 // <build>/dist/Shared/, with the trailing separator
std::string ArtworkFontsDir();               // <build>/dist/Shared/Artwork/Fonts/
}  // namespace vptest
