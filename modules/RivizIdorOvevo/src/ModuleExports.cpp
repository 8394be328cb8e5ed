// The module's exports, undecorated (stdcall on 32-bit Windows).
#include "FontCacheModule.h"

#if defined(_WIN32)
// extern "C" keeps C++ mangling out of the exported symbol, so a host can look each function up by
// its plain spelling. Renaming one of these wrappers therefore changes the binary interface, while
// renaming its fontcache target does not.
#define FC_EXPORT extern "C" __declspec(dllexport)
#else
#define FC_EXPORT extern "C" __attribute__((visibility("default")))
#endif

FC_EXPORT FcFont* FC_API FontCache_AcquireFont(const char* path, const FcFontDesc* desc) {
  return fontcache::AcquireFont(path, desc);
}
FC_EXPORT FcThreadBank* FC_API AcquireSharedThreadBank(int32_t minimumWorkers) {
  return fontcache::AcquireThreadBank(minimumWorkers);
}
FC_EXPORT FcAnimTimer* FC_API AcquireSharedAnimTimer() { return fontcache::AcquireAnimTimer(); }
FC_EXPORT void FC_API FontCache_CleanUp() { fontcache::CleanUp(); }
FC_EXPORT void FC_API FontCache_GetStats(FcStats* out) { fontcache::GetStats(out); }
