// The module's exports: every routine of the list under its plain name, undecorated.
#include "ModuleExports.h"

DOV_IPP_ALL_ROUTINES(DOV_EXPORT_ROUTINE)
