/*
 * Returns directory strings that the build must supply as macros.
 */
#include "TestPaths.h"

namespace vptest {
std::string SourceDir() { return VP_SOURCE_DIR; }
std::string BinaryDir() { return VP_BINARY_DIR; }
std::string DataDir() { return VP_DATA_DIR; }
}  // namespace vptest
