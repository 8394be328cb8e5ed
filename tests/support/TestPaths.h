// Where tests find the source tree, the build tree and the outside conformance sets.
#pragma once
#include <string>

namespace vptest {
std::string SourceDir();  // the project's root, no trailing separator
std::string BinaryDir();  // the build tree the test was built in
std::string DataDir();    // the conformance sets in data/conformance (BMP and PNG suites)
}  // namespace vptest
