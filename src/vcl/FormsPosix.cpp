// Off Windows there is no display: no monitors and 96 pixels per inch, unless a test puts its own
// monitor source in.
#include "Forms.h"

namespace vcl {

namespace {

class TNoMonitors : public TMonitorSource {
 public:
  std::vector<TMonitor> Monitors() override { return {}; }
  int32_t PixelsPerInch() override { return 96; }
};

}  // namespace

TMonitorSource& PlatformMonitors() {
  static TNoMonitors Source;
  return Source;
}

void TCustomForm::CreateParams(TCreateParams& Params) { TWinControl::CreateParams(Params); }

}  // namespace vcl
