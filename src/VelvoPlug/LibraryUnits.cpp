#include "LibraryUnits.h"

#include <cstddef>

#include "CursorGlyphFont.h"
#include "DIBmp.h"
#include "DSP_IPP.h"
#include "QuickAnim.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "QuickMenuWindow.h"
#include "QuickTimers.h"
#include "SoundProcs.h"
#include "SynthRes.h"
#include "TouchTools.h"
#include "VP_NativePlug.h"

namespace {

// The signal-processing module is found through the shared paths and stays loaded until the
// process ends: finalisation runs under the loader lock, where freeing a library is unsafe.
// Every used routine slot already holds a built-in routine, so a missing module costs speed only.
void InitDspUnit() { LoadDspLibrary(); }

// Timers and the touch engine are created on first use; at unload what is left goes. The
// toolkit's popup menus open their own windows from here on.
void InitFormsUnit() { InstallQuickMenuWindows(); }
void FinalizeFormsUnit() {
  FinalizeTouchToolsUnit();
  FinalizeQuickTimersUnit();
}

// The editor's menu module is created by the first editor form; at unload it goes.
void InitSynthResUnit() {}

struct TLibraryUnit {
  void (*Initialize)();
  void (*Finalize)();  // may be null
};

// Dependency order. Units that come later add their entry at their place:
//   1. shared interface settings (registry)
//   2. SoundProcs: the processor-specific block routines
//   3. the signal-processing module loader
//   4. bitmaps: the scratch pool and the bitmap formats
//   5. the fonts: the font-cache module, the font folders and the presets
//   6. the display metrics objects and the shared interface settings
//   7. the cursor font: its glyphs replace the cursors the metrics unit set up
//   8. the toolkit timers, the touch engine and the popup menus' own windows
//   9. the controls' animation interval (read by the interface settings); releases the shared
//      animation timer at the end
//  10. VP_NativePlug: the adapter's helper and the idle event
//  11. SynthRes: the editor's shared menu module
constexpr TLibraryUnit kLibraryUnits[] = {
    {&InitSoundProcs, nullptr},
    {&InitDspUnit, nullptr},
    {&InitDIBmp, &FinalizeDIBmp},
    {&InitQuickFontUnit, &DoneQuickFontUnit},
    {static_cast<void (*)()>(&InitDispMetricsUnit), &FinalizeDispMetricsUnit},
    {&InitCursorGlyphFontUnit, &FinalizeCursorGlyphFontUnit},
    {&InitFormsUnit, &FinalizeFormsUnit},
    {&InitQuickAnimUnit, &FinalizeQuickAnimUnit},
    {&InitNativePlugUnit, &FinalizeNativePlugUnit},
    {&InitSynthResUnit, &FinalizeSynthResUnit},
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
  // Every unit that owns a timer stops it during its finalisation, under the loader lock: from
  // here on a stop deletes its system timer without waiting.
  if (UnitsInitialized > 0) BeginTimersUnload();
  while (UnitsInitialized > 0) {
    --UnitsInitialized;
    if (kLibraryUnits[UnitsInitialized].Finalize) kLibraryUnits[UnitsInitialized].Finalize();
  }
}

bool LibraryUnitsInitialized() { return UnitsInitialized == kUnitCount; }
