// The library's one export: CreatePlugInstance(Host, Tag) builds a plug-in object for the host
// and returns its address, or 0 when construction fails. stdcall; exported undecorated.
#pragma once

#include <cstdint>

#include "VP_PlugClass.h"

extern "C" void* VP_STDCALL CreatePlugInstance(TPlugHost* Host, int32_t Tag);
