// The library's unit initialisations and finalisations, in one ordered list (LibraryUnits.cpp).
// They run once, on the first CreatePlugInstance, on the host's interface thread, never inside
// DllMain; finalisation runs in reverse order when the library is unloaded.
#pragma once

// Initialises every unit not yet initialised, in order. When one fails, the units already done
// are finalised again and the exception propagates (CreatePlugInstance answers 0 and a later
// call tries again).
void InitializeLibraryUnits();

// Finalises the initialised units in reverse order. Called from DllMain at unload, so each
// finalisation may only do non-blocking work: unhook, free memory; no FreeLibrary, no windows.
void FinalizeLibraryUnits();

bool LibraryUnitsInitialized();
