// The artwork folder of an installation holds every font the toolkit's presets and cursors name,
// each a readable TrueType file: the text faces the presets fall back to and our glyph fonts.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"

namespace {

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Big32(const std::vector<unsigned char>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The table tags of a TrueType file whose directory and tables lie inside the file; empty when
// the file is not one.
std::set<std::string> TrueTypeTables(const std::vector<unsigned char>& file) {
  std::set<std::string> tags;
  if (file.size() < 12 || Big32(file, 0) != 0x00010000u) return tags;
  const size_t count = size_t(file[4]) << 8 | file[5];
  if (12 + count * 16 > file.size()) return tags;
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = 12 + i * 16;
    const uint64_t offset = Big32(file, entry + 8), length = Big32(file, entry + 12);
    if (offset + length > file.size()) return {};
    tags.insert(std::string(reinterpret_cast<const char*>(&file[entry]), 4));
  }
  return tags;
}

TEST(ShippedFonts, ArtworkFolderHoldsEveryFontAsATrueTypeFileWithOutlinesAndACharacterMap) {
  const std::string folder = vptest::BinaryDir() + "/dist/Shared/Artwork/Fonts/";
  for (const char* name : {"OpenSans-Regular.ttf", "OpenSans-CondLight.ttf", "LiberationSans-Regular.ttf",
                           "QVGlyphsEx.qvfont", "QVCursors.qvfont"}) {
    SCOPED_TRACE(name);
    const std::set<std::string> tables = TrueTypeTables(ReadFile(folder + name));
    for (const char* tag : {"cmap", "glyf", "loca", "head", "hhea", "hmtx", "maxp", "name", "OS/2", "post"})
      EXPECT_EQ(tables.count(tag), 1u) << tag;
  }
}

}  // namespace
