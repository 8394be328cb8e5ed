#include "LibraryUnits.h"

#include <cstddef>

#include "CursorGlyphFont.h"
#include "DIBmp.h"
#include "DSP_IPP.h"
#include "QuickAnim.h"
#include "QuickDispMetrics.h"
#include "SoundProcs.h"
#include "VP_NativePlug.h"

namespace {

// The signal-processing module is found through the shared paths and stays loaded until the
// process ends: finalisation runs under the loader lock, where freeing a library is unsafe.
// Every used routine slot already holds a built-in routine, so a missing module costs speed only.
void InitDspUnit() { LoadDspLibrary(); }

struct TLibraryUnit {
  void (*Initialize)();
  void (*Finalize)();  // may be null
};

// Dependency order. Units that come later add their entry at their place:
//   1. shared interface settings (registry)
//   2. SoundProcs: the processor-specific block routines
//   3. the signal-processing module loader
//   4. bitmaps: the scratch pool and the bitmap formats
//   5. the font-cache module
//   6. the display metrics objects and the shared interface settings
//   7. the cursor font: its glyphs replace the cursors the metrics unit set up
//   8. the controls' animation interval (read by the interface settings); releases the shared
//      animation timer at the end
//   9. VP_NativePlug: the adapter's helper and the idle event
constexpr TLibraryUnit kLibraryUnits[] = {
    {&InitSoundProcs, nullptr},
    {&InitDspUnit, nullptr},
    {&InitDIBmp, &FinalizeDIBmp},
    {static_cast<void (*)()>(&InitDispMetricsUnit), &FinalizeDispMetricsUnit},
    {&InitCursorGlyphFontUnit, &FinalizeCursorGlyphFontUnit},
    {&InitQuickAnimUnit, &FinalizeQuickAnimUnit},
    {&InitNativePlugUnit, &FinalizeNativePlugUnit},
};
constexpr size_t kUnitCount = sizeof(kLibraryUnits) / sizeof(kLibraryUnits[0]);

// All calls come from the host's interface thread.
size_t UnitsInitialized = 0;

}  // namespace

void InitializeLibraryUnits() {
  try {
    for (; UnitsInitialized < kUnitCount; ++UnitsInitialized) kLibraryUnits[UnitsInitialized].Initialize();
  } catch (...) {
    FinalizeLibraryUnits();
    throw;
  }
}

void FinalizeLibraryUnits() {
  while (UnitsInitialized > 0) {
    --UnitsInitialized;
    if (kLibraryUnits[UnitsInitialized].Finalize) kLibraryUnits[UnitsInitialized].Finalize();
  }
}

bool LibraryUnitsInitialized() { return UnitsInitialized == kUnitCount; }
