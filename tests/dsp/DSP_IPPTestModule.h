// Body of the loader's test modules: the module's exports, less or renamed per the
// DOV_OMIT_<Name> / DOV_LEGACY_<Name> definitions made before including this file. Without the
// image routines in the build (DSP_IPP_TEST_WITHOUT_IPPI) only the other routines are exported.
#include "ModuleExports.h"

DOV_IPP_CONFIG_ROUTINES(DOV_EXPORT_ROUTINE)
DOV_IPPS_ROUTINES(DOV_EXPORT_ROUTINE)
#if !defined(DSP_IPP_TEST_WITHOUT_IPPI)
DOV_IPPI_ROUTINES(DOV_EXPORT_ROUTINE)
#endif
