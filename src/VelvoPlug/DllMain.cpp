// The DLL's entry point. It runs under the loader lock, so it starts nothing: the units initialise
// on the first CreatePlugInstance. At unload (FreeLibrary) the units finalise; at process exit
// nothing is torn down, since the other threads are already gone.
#include <windows.h>

#include "LibraryUnits.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD Reason, LPVOID Reserved) {
  if (Reason == DLL_PROCESS_DETACH && Reserved == nullptr) FinalizeLibraryUnits();
  return TRUE;
}
