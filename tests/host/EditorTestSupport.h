// Shared by the editor host's tests (Win32): pictures read from the host's PNG files, the host's
// stdout lines, and scripts written into a test folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vptest {

struct Picture {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;  // top-down rows of blue, green, red, no padding
  uint32_t At(int32_t x, int32_t y) const;  // 0xRRGGBB
  bool Empty() const { return Pixels.empty(); }
};

// A 24-bit PNG as the host writes it; an empty picture (and a test failure) otherwise.
Picture ReadPicture(const std::string& path);

// The largest difference of one channel between two pictures of the same size, or 256 when the
// sizes differ. Within a rectangle when one is given (left, top, width, height).
int MaxChannelDifference(const Picture& a, const Picture& b);
int MaxChannelDifference(const Picture& a, const Picture& b, int32_t left, int32_t top, int32_t width, int32_t height);

bool HasLine(const std::string& text, const std::string& line);
// The values of every "ParameterChanged index=I value=V" line for parameter I, in order.
std::vector<int32_t> ChangedValues(const std::string& text, int32_t index);
// The texts of every "HostHint "..."" line, in order.
std::vector<std::string> Hints(const std::string& text);

}  // namespace vptest
