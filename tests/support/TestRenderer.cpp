/*
 * Gives tests a renderer factory, either an export looked up in a module file or a wrapper around
 * the linked library.
 */
#include "TestRenderer.h"

#include "SharedLibrary.h"
#include "ShippedFiles.h"

#ifndef _WIN32
#include "AggRenderer.h"
#endif

namespace vptest {

#ifdef _WIN32
TDIBRendererFactory TestRendererFactory() {
  const ModuleHandle Module = OpenModuleFile(SharedDistDir() + "dov_ozuz2.dll");
  // The module stays loaded, since the returned pointer leads into its code.
  return Module ? reinterpret_cast<TDIBRendererFactory>(ResolveModuleSymbol(Module, "AggCreateInstance")) : nullptr;
}
#else
namespace {
dovrender::IRenderer* DOV_RENDERER_CALL NewRenderer() { return dovagg::CreateRenderer(); }
}  // namespace

TDIBRendererFactory TestRendererFactory() { return &NewRenderer; }
#endif

}  // namespace vptest
