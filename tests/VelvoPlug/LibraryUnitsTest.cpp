// The unit list in-process: finalisation (what FreeLibrary runs) frees what the units made, so a
// load and unload cycle leaves no font of the font-cache module open, and a later first use sets
// everything up again.
#include <gtest/gtest.h>

#include "LibraryUnits.h"
#include "QuickFont.h"
#include "QuickFontModule.h"

namespace {

// Realises every preset, so that each holds a font object of the module.
void RealisePresets() {
  for (int32_t I = 0; I < PresetCount(); ++I) {
    FcMetrics Metrics{};
    EXPECT_TRUE(Preset(I)->GetMetrics(Metrics)) << Preset(I)->Name();
  }
}

TEST(LibraryUnits, FinalisationClosesEveryFontAndInitialisationRestoresThem) {
  InitializeLibraryUnits();
  ASSERT_TRUE(LibraryUnitsInitialized());
  if (!FontCacheLoaded()) GTEST_SKIP() << "the font-cache module is not installed";
  // The module stays mapped after finalisation, so its statistics can still be read.
  const FcGetStatsFn GetStats = FontCacheExports().GetStats;
  ASSERT_NE(GetStats, nullptr);
  for (int Cycle = 0; Cycle < 2; ++Cycle) {
    if (Cycle > 0) InitializeLibraryUnits();
    ASSERT_GT(PresetCount(), 0);
    RealisePresets();
    FcStats Stats{};
    GetStats(&Stats);
    EXPECT_GT(Stats.OpenFaces, 0u) << Cycle;
    FinalizeLibraryUnits();
    EXPECT_FALSE(LibraryUnitsInitialized());
    GetStats(&Stats);
    EXPECT_EQ(Stats.OpenFaces, 0u) << "a font outlived the unload, cycle " << Cycle;
  }
}

}  // namespace
