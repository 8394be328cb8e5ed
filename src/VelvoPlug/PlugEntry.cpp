#include "PlugEntry.h"

#include "LibraryUnits.h"
#include "TestPlug.h"
#include "VP_HostCall.h"

extern "C" void* VP_STDCALL CreatePlugInstance(TPlugHost* Host, int32_t Tag) {
  return GuardHostCall<void*>(nullptr, [&]() -> void* {
    InitializeLibraryUnits();
    // A constructor that fails has undone its own registrations before the exception arrives here.
    TVelvoPlug* Plug = new TTestPlug(Tag, Host);
    return Plug;
  });
}
