// Off Windows there is no platform cursor: cursor creation always leaves the platform's.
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

TCursorPlatform& PlatformCursors() {
  static TNoCursors Cursors;
  return Cursors;
}

void* ToolkitCursor(int32_t Index) { return BuiltCursor(Index); }
