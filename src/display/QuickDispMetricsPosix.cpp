// Off Windows there is no display to ask and no platform cursor: 96 pixels per inch, an unknown
// desktop height, no monitor query, and cursor creation that always leaves the platform's.
#include "QuickDispMetrics.h"
#include "QuickDispMetricsCursors.h"

namespace {

class TNoCursors : public TCursorPlatform {
 public:
  void CursorSize(int32_t& Width, int32_t& Height) override { Width = Height = 32; }
  bool CursorShadow() override { return false; }
  void* CreateCursor(const TCursorImage&) override { return nullptr; }
  void DestroyCursor(void*) override {}
  void InstallCursor(int32_t, void*) override {}
};

}  // namespace

TDisplayQueries PlatformDisplayQueries() {
  TDisplayQueries Q;
  Q.ScreenPPI = [] { return int32_t{96}; };
  Q.DesktopHeight = [] { return int32_t{0}; };
  Q.FirstMonitorDPI = [] { return int32_t{0}; };
  Q.UsesSystemScaling = [] { return true; };
  return Q;
}

bool IsFontFamilyInstalled(const char*) { return false; }

TCursorPlatform& PlatformCursors() {
  static TNoCursors Cursors;
  return Cursors;
}

void* ToolkitCursor(int32_t Index) { return BuiltCursor(Index); }
