// A module that lacks one used routine, ippsMul_32f.
#define DOV_OMIT_ippsMul_32f DOV_SELECTED
#include "DSP_IPPTestModule.h"
