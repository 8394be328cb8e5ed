// Generates the module's C exports from the routine list: each export forwards to the dovipp::
// routine of the same name. A module source may, before expanding DOV_IPP_ALL_ROUTINES with
// DOV_EXPORT_ROUTINE, define DOV_OMIT_<Name> or DOV_LEGACY_<Name> as DOV_SELECTED to leave a
// routine out or to export it only as "legacy90" + its name (used by the loader's test modules).
#pragma once

#include "DovIppRoutines.h"

#if defined(_WIN32)
#define DOV_MODULE_EXPORT __declspec(dllexport)
#else
#define DOV_MODULE_EXPORT __attribute__((visibility("default")))
#endif

// DOV_CHOOSE(Probe, A, B) is A when Probe expands to DOV_SELECTED, otherwise B.
#define DOV_SELECTED ~, DOV_TAKE_FIRST
#define DOV_TAKE_FIRST(A, B) A
#define DOV_TAKE_SECOND(A, B) B
#define DOV_SECOND_ARG_(Probe, Chooser, ...) Chooser
#define DOV_SECOND_ARG(...) DOV_SECOND_ARG_(__VA_ARGS__)
#define DOV_CHOOSE(Probe, A, B) DOV_SECOND_ARG(Probe, DOV_TAKE_SECOND)(A, B)

#define DOV_EXPORT_NONE(Result, Name, Params, Args)
#define DOV_EXPORT_PLAIN(Result, Name, Params, Args) \
  extern "C" DOV_MODULE_EXPORT Result DOV_IPPAPI Name Params { return dovipp::Name Args; }
#define DOV_EXPORT_LEGACY(Result, Name, Params, Args) \
  extern "C" DOV_MODULE_EXPORT Result DOV_IPPAPI legacy90##Name Params { return dovipp::Name Args; }
#define DOV_EXPORT_NAMED(Result, Name, Params, Args) \
  DOV_CHOOSE(DOV_LEGACY_##Name, DOV_EXPORT_LEGACY, DOV_EXPORT_PLAIN)(Result, Name, Params, Args)
#define DOV_EXPORT_ROUTINE(Result, Name, Params, Args) \
  DOV_CHOOSE(DOV_OMIT_##Name, DOV_EXPORT_NONE, DOV_EXPORT_NAMED)(Result, Name, Params, Args)
