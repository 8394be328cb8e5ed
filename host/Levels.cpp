#include "Levels.h"

#include <cmath>

#include "NumberText.h"

namespace vphost {

ChannelLevel MeasureChannel(const float* samples, size_t frames, int channels, int channel) {
  ChannelLevel level;
  double sumSquares = 0;
  bool sawNan = false;
  for (size_t i = 0; i < frames; ++i) {
    double s = samples[i * size_t(channels) + size_t(channel)];
    sawNan = sawNan || std::isnan(s);
    level.Peak = std::fmax(level.Peak, std::fabs(s));
    sumSquares += s * s;
  }
  if (frames > 0) level.Rms = std::sqrt(sumSquares / double(frames));
  if (sawNan) level.Peak = level.Rms = NAN;
  return level;
}

double ToDbfs(double level) {
  if (std::isnan(level)) return level;
  return level > 0 ? 20.0 * std::log10(level) : -INFINITY;
}

std::string FormatLevelLine(int channel, int channels, const ChannelLevel& level) {
  const char* name = channels == 1 ? "mono" : channel == 0 ? "left" : "right";
  return std::string(name) + ": peak " + FormatFixed(level.Peak, 5) + " (" + FormatFixed(ToDbfs(level.Peak), 2) +
         " dBFS), rms " + FormatFixed(level.Rms, 5) + " (" + FormatFixed(ToDbfs(level.Rms), 2) + " dBFS)";
}

}  // namespace vphost
