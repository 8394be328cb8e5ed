// The reference sheet rendered now against the reviewed images (scales 1 and 2): the same size,
// and nearly every pixel within a small tolerance, so a change in layout, filters or hinting shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FontSheet.h"

namespace {

TEST(FontCacheSheet, MatchesTheReviewedSheetsAtBothScales) {
  // Debian's folders and our shipped artwork only: the sheet must not depend on what else is
  // installed. The glyph fonts come from the artwork folder.
  const auto folders = fontsheet::DefaultFontFolders(VP_ARTWORK_FONTS_DIR);
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const std::string reference = std::string(VP_FONTSHEET_REFERENCE_DIR) + "/fontsheet-" + std::to_string(scale) + ".png";
    fontsheet::Image want;
    ASSERT_TRUE(fontsheet::ReadPng(reference, want)) << reference;
    const fontsheet::Image got = fontsheet::Render(scale, folders);
    ASSERT_EQ(got.Width, want.Width);
    ASSERT_EQ(got.Height, want.Height);
    size_t off = 0, changed = 0;
    for (size_t i = 0; i < got.Rgba.size(); i += 4) {
      int worst = 0;
      for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(got.Rgba[i + c]) - int(want.Rgba[i + c])));
      off += worst > 24;
      changed += worst > 0;
    }
    const size_t pixels = got.Rgba.size() / 4;
    EXPECT_LE(off, pixels / 500) << changed << " pixels differ at all";
    // The sheet draws something: a blank render would not match a reviewed sheet anyway, but a
    // blank reference must not pass either.
    size_t inked = 0;
    for (size_t i = 0; i < want.Rgba.size(); i += 4) inked += want.Rgba[i] > 0x80;
    EXPECT_GT(inked, pixels / 50);
  }
}

}  // namespace
