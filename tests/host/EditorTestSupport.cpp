/*
 * Turns the editor host's output into values that tests can compare. PNG files are decoded into
 * pictures of packed rows, the layout that At and MaxChannelDifference index into. Stdout text is
 * split into lines, which are matched whole or by prefix.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "ChildProcess.h"
#include "DIBmpCodec.h"

namespace vptest {

// x and y must lie inside the picture. With Width 3, pixel (1, 1) starts at byte (1 * 3 + 1) * 3 =
// 12.
uint32_t Picture::At(int32_t x, int32_t y) const {
  const uint8_t* p = &Pixels[(size_t(y) * size_t(Width) + size_t(x)) * 3];
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

Picture ReadPicture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  dibcodec::DecodedImage image;
  Picture picture;
  if (dibcodec::ReadPng(file, image) != dibcodec::Status::Ok || image.bitCount != 24) {
    ADD_FAILURE() << "not a 24-bit PNG: " << path;
    return picture;
  }
  picture.Width = image.width;
  picture.Height = image.height;
  for (int32_t y = 0; y < image.height; ++y) {
    // Rows are stride bytes apart, but just the width * 3 bytes of pixels are copied, which drops
    // any padding.
    const uint8_t* row = image.pixels.data() + size_t(y) * size_t(image.stride);
    picture.Pixels.insert(picture.Pixels.end(), row, row + size_t(image.width) * 3);
  }
  return picture;
}

int MaxChannelDifference(const Picture& a, const Picture& b) {
  return MaxChannelDifference(a, b, 0, 0, a.Width, a.Height);
}

int MaxChannelDifference(const Picture& a, const Picture& b, int32_t left, int32_t top, int32_t width, int32_t height) {
  // 256 is above the largest real difference, 255, so no sensible tolerance accepts it.
  if (a.Width != b.Width || a.Height != b.Height || a.Empty()) return 256;
  int worst = 0;
  // The rectangle is clipped to the picture; one wholly outside compares nothing and gives 0.
  for (int32_t y = std::max(top, 0); y < std::min(top + height, a.Height); ++y)
    for (int32_t x = std::max(left, 0); x < std::min(left + width, a.Width); ++x)
      for (int c = 0; c < 3; ++c) {
        const size_t i = (size_t(y) * size_t(a.Width) + size_t(x)) * 3 + size_t(c);
        worst = std::max(worst, std::abs(int(a.Pixels[i]) - int(b.Pixels[i])));
      }
  return worst;
}

bool HasLine(const std::string& text, const std::string& line) {
  const std::vector<std::string> lines = SplitLines(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<int32_t> ChangedValues(const std::string& text, int32_t index) {
  // " value=" ends the index, so index 1 doesn't match a line for index 10.
  const std::string prefix = "ParameterChanged index=" + std::to_string(index) + " value=";
  std::vector<int32_t> values;
  for (const std::string& line : SplitLines(text))
    if (line.rfind(prefix, 0) == 0) values.push_back(int32_t(std::strtol(line.c_str() + prefix.size(), nullptr, 10)));
  return values;
}

std::vector<std::string> Hints(const std::string& text) {
  // The prefix ends in the opening quote. The size check keeps a line of just the prefix from
  // passing that quote off as the closing one.
  const std::string prefix = "HostHint \"";
  std::vector<std::string> hints;
  for (const std::string& line : SplitLines(text))
    if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size() && line.back() == '"')
      hints.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
  return hints;
}

}  // namespace vptest
