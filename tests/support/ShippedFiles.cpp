/*
 * Builds the paths of shipped files from the build directory; on Windows slashes turn into
 * PathSeparator before a leading one is looked for.
 */
#include "ShippedFiles.h"

#include "TestPaths.h"

namespace vptest {

std::string PlatformPath(std::string Path) {
#ifdef _WIN32
  for (char& C : Path)
    if (C == '/') C = PathSeparator;
  // A rooted path gets the drive in front; one that starts with a drive letter stays as it is.
  if (Path.size() > 1 && Path[0] == PathSeparator) Path = "Z:" + Path;
#endif
  return Path;
}

std::string SharedDistDir() { return PlatformPath(BinaryDir() + "/dist/Shared/"); }

std::string ArtworkFontsDir() {
  return SharedDistDir() + "Artwork" + PathSeparator + "Fonts" + PathSeparator;
}

}  // namespace vptest
