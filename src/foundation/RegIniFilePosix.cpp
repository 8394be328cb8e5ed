// Off Windows there is no registry: every value is missing.
#include "RegIniFile.h"

TRegValue ReadRegistryValue(TRegRoot, const std::string&, const std::string&) {
  return {};
}
