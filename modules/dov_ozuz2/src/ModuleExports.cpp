// The module's exports: every routine of the list under its plain name, undecorated.
#include "ModuleExports.h"

DOV_IPP_ALL_ROUTINES(DOV_EXPORT_ROUTINE)

// The vector renderer's factory, undecorated (stdcall on 32-bit Windows). Only the module itself
// carries it (DOV_EXPORT_RENDERER); the loader's test modules export only routines.
#if defined(DOV_EXPORT_RENDERER)
#include "AggRenderer.h"

extern "C" DOV_MODULE_EXPORT dovrender::IRenderer* DOV_RENDERER_CALL AggCreateInstance() {
  return dovagg::CreateRenderer();
}
#endif
