#include "Levels.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "NumberText.h"

namespace vphost {

// Four running sums and peaks (frame k of the whole audio goes to sum k % 4) let the additions
// and comparisons overlap; a comparison in place of fmax keeps the loop free of library calls
// (a NaN is tracked on its own).
void LevelMeter::Add(const float* samples, size_t frames, int channels, int channel) {
  const float* p = samples + channel;
  const size_t stride = size_t(channels);
  bool sawNan = sawNan_;
  auto take = [&](double s, double& sum, double& peak) {
    sawNan |= s != s;
    // -s and s in place of fabs: the 32-bit compiler routes fabs through the x87 stack.
    const double magnitude = s < 0 ? -s : s;
    peak = magnitude > peak ? magnitude : peak;
    sum += s * s;
  };
  size_t i = 0;
  for (; i < frames && ((frames_ + i) & 3) != 0; ++i) take(p[i * stride], sumSquares_[(frames_ + i) & 3], peak_);
  double s0 = sumSquares_[0], s1 = sumSquares_[1], s2 = sumSquares_[2], s3 = sumSquares_[3];
  double p0 = peak_, p1 = peak_, p2 = peak_, p3 = peak_;
  for (; i + 4 <= frames; i += 4) {
    take(p[i * stride], s0, p0);
    take(p[(i + 1) * stride], s1, p1);
    take(p[(i + 2) * stride], s2, p2);
    take(p[(i + 3) * stride], s3, p3);
  }
  sumSquares_[0] = s0, sumSquares_[1] = s1, sumSquares_[2] = s2, sumSquares_[3] = s3;
  peak_ = std::max(std::max(p0, p1), std::max(p2, p3));
  for (; i < frames; ++i) take(p[i * stride], sumSquares_[(frames_ + i) & 3], peak_);
  frames_ += frames;
  sawNan_ = sawNan;
}

void LevelMeter::AddStereo(const float* samples, size_t frames, LevelMeter& left, LevelMeter& right) {
  size_t done = 0;
#if defined(__SSE2__)
  if (left.frames_ == right.frames_) {
    const size_t head = std::min(frames, size_t((4 - (left.frames_ & 3)) & 3));
    left.Add(samples, head, 2, 0);
    right.Add(samples, head, 2, 1);
    done = head + AddStereoWhole(samples + 2 * head, frames - head, left, right);
  }
#endif
  left.Add(samples + 2 * done, frames - done, 2, 0);
  right.Add(samples + 2 * done, frames - done, 2, 1);
}

#if defined(__SSE2__)
size_t LevelMeter::AddStereoWhole(const float* samples, size_t frames, LevelMeter& left, LevelMeter& right) {
  // Lanes (left, right) of one frame per double vector: sum j of each channel takes the frames
  // k with k % 4 == j, as Add does, so the sums come out the same. Peaks and NaN are found on
  // four floats (two frames) at a time: the largest magnitude is exact in single precision.
  const float* p = samples;
  const size_t whole = frames / 4 * 4;
  __m128d sums[4];
  for (int j = 0; j < 4; ++j) sums[j] = _mm_set_pd(right.sumSquares_[j], left.sumSquares_[j]);
  const __m128 magnitudeMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  __m128 peaks = _mm_setzero_ps(), nans = _mm_setzero_ps();
  for (size_t k = 0; k < whole; k += 4, p += 8) {
    const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4);
    nans = _mm_or_ps(nans, _mm_or_ps(_mm_cmpunord_ps(a, a), _mm_cmpunord_ps(b, b)));
    peaks = _mm_max_ps(peaks, _mm_max_ps(_mm_and_ps(a, magnitudeMask), _mm_and_ps(b, magnitudeMask)));
    const __m128d f0 = _mm_cvtps_pd(a), f1 = _mm_cvtps_pd(_mm_movehl_ps(a, a));
    const __m128d f2 = _mm_cvtps_pd(b), f3 = _mm_cvtps_pd(_mm_movehl_ps(b, b));
    sums[0] = _mm_add_pd(sums[0], _mm_mul_pd(f0, f0));
    sums[1] = _mm_add_pd(sums[1], _mm_mul_pd(f1, f1));
    sums[2] = _mm_add_pd(sums[2], _mm_mul_pd(f2, f2));
    sums[3] = _mm_add_pd(sums[3], _mm_mul_pd(f3, f3));
  }
  alignas(16) double both[2];
  for (int j = 0; j < 4; ++j) {
    _mm_store_pd(both, sums[j]);
    left.sumSquares_[j] = both[0];
    right.sumSquares_[j] = both[1];
  }
  alignas(16) float lanes[4], nanLanes[4];
  _mm_store_ps(lanes, peaks);
  _mm_store_ps(nanLanes, nans);
  left.peak_ = std::max(left.peak_, double(std::max(lanes[0], lanes[2])));
  right.peak_ = std::max(right.peak_, double(std::max(lanes[1], lanes[3])));
  left.sawNan_ = left.sawNan_ || nanLanes[0] != 0 || nanLanes[2] != 0;
  right.sawNan_ = right.sawNan_ || nanLanes[1] != 0 || nanLanes[3] != 0;
  left.frames_ += whole;
  right.frames_ += whole;
  return whole;
}
#endif

ChannelLevel LevelMeter::Result() const {
  ChannelLevel level;
  level.Peak = peak_;
  const double sumSquares = (sumSquares_[0] + sumSquares_[1]) + (sumSquares_[2] + sumSquares_[3]);
  if (frames_ > 0) level.Rms = std::sqrt(sumSquares / double(frames_));
  if (sawNan_) level.Peak = level.Rms = NAN;
  return level;
}

ChannelLevel MeasureChannel(const float* samples, size_t frames, int channels, int channel) {
  LevelMeter meter;
  meter.Add(samples, frames, channels, channel);
  return meter.Result();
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
