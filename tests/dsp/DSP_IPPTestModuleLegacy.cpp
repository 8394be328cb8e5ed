// A module that exports ippsSqr_32f only under its legacy-domain name "legacy90ippsSqr_32f".
#define DOV_LEGACY_ippsSqr_32f DOV_SELECTED
#include "DSP_IPPTestModule.h"
