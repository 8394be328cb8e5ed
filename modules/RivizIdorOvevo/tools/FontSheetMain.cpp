// fontsheet OUT.png [1|2|both] [--no-artwork]: writes the engine's reference sheet (scale 1 by
// default; "both" writes OUT-1.png and OUT-2.png). --no-artwork leaves out the shared fonts folder,
// as the reviewed sheets do.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FontSheet.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fontsheet OUT.png [1|2|both] [--no-artwork]\n");
    return 2;
  }
  const std::string out = argv[1], mode = argc > 2 ? argv[2] : "1";
  const bool artwork = !(argc > 3 && std::string(argv[3]) == "--no-artwork");
  const auto folders = fontsheet::DefaultFontFolders(artwork ? VP_ARTWORK_FONTS_DIR : "");
  auto write = [&](int scale, const std::string& path) {
    if (!fontsheet::WritePng(fontsheet::Render(scale, folders), path)) {
      std::fprintf(stderr, "fontsheet: cannot write %s\n", path.c_str());
      return false;
    }
    return true;
  };
  if (mode == "both") {
    const std::string stem = out.size() > 4 ? out.substr(0, out.size() - 4) : out;
    return write(1, stem + "-1.png") && write(2, stem + "-2.png") ? 0 : 1;
  }
  return write(std::atoi(mode.c_str()) == 2 ? 2 : 1, out) ? 0 : 1;
}
