// Off Windows there is no display to ask: 96 pixels per inch, an unknown desktop height and no
// monitor query.
#include "QuickDispMetrics.h"

TDisplayQueries PlatformDisplayQueries() {
  TDisplayQueries Q;
  Q.ScreenPPI = [] { return int32_t{96}; };
  Q.DesktopHeight = [] { return int32_t{0}; };
  Q.FirstMonitorDPI = [] { return int32_t{0}; };
  Q.UsesSystemScaling = [] { return true; };
  return Q;
}

bool IsFontFamilyInstalled(const char*) { return false; }
