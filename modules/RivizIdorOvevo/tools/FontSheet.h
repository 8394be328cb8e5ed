// The reference sheet of the font engine: every preset style, filter and hinting mode, and the
// glyph fonts when they are installed, labelled, drawn at a scale into an opaque RGBA image. The
// fontsheet tool writes it as PNG; the sheet test compares it with the reviewed images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fontsheet {

struct Image {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgba;  // straight RGBA, rows top-down
};

// Font files are looked up in `fontFolders` (each ending with a separator) by file name.
Image Render(int scale, const std::vector<std::string>& fontFolders);

// The folders the tool and the test use: Debian's font folders, then the shared artwork fonts.
std::vector<std::string> DefaultFontFolders(const std::string& artworkFonts);

bool WritePng(const Image& image, const std::string& path);
bool ReadPng(const std::string& path, Image& image);

}  // namespace fontsheet
