// Peak and RMS level of each channel of a rendered file, and the one-line report the host
// prints for it. Levels are linear (1.0 = full scale) and in dBFS (20 log10 of the level).
#pragma once

#include <cstddef>
#include <string>

namespace vphost {

struct ChannelLevel {
  double Peak = 0;  // largest absolute sample; NaN when the channel holds a NaN
  double Rms = 0;
};

// `samples` interleaved with `channels` per frame; measures channel `channel` over `frames`.
ChannelLevel MeasureChannel(const float* samples, size_t frames, int channels, int channel);

// The same measure over audio that arrives in pieces: Add each piece in order, then Result
// (equal to MeasureChannel over all of it, whatever the pieces).
class LevelMeter {
 public:
  void Add(const float* samples, size_t frames, int channels, int channel);
  ChannelLevel Result() const;
  // Both channels of interleaved stereo in one pass (the same results as Add per channel).
  static void AddStereo(const float* samples, size_t frames, LevelMeter& left, LevelMeter& right);

 private:
  double peak_ = 0;
  double sumSquares_[4] = {};
  size_t frames_ = 0;
  bool sawNan_ = false;

  // The whole groups of four frames at the front, both meters at a multiple of four frames;
  // returns the frames taken.
  static size_t AddStereoWhole(const float* samples, size_t frames, LevelMeter& left, LevelMeter& right);
};

double ToDbfs(double level);  // -inf for 0

// "left: peak 0.70711 (-3.01 dBFS), rms 0.50000 (-6.02 dBFS)"; channels are named left and right
// for stereo, "mono" otherwise.
std::string FormatLevelLine(int channel, int channels, const ChannelLevel& level);

}  // namespace vphost
