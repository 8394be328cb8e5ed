// The module's entry points as plain functions (the exports forward to these; in-process tests
// call them directly). Each catches every exception: nothing escapes to the caller.
#pragma once

#include "FontCacheApi.h"

namespace fontcache {

FcFont* AcquireFont(const char* path, const FcFontDesc* desc);
FcThreadBank* AcquireThreadBank(int32_t minimumWorkers);
FcAnimTimer* AcquireAnimTimer();
void CleanUp();
void GetStats(FcStats* out);

}  // namespace fontcache
