// dibconvert IN OUT.png: loads any BMP, PNG or TGA file through TDIB and writes it as a PNG.
// 32-bit pixels that hold premultiplied alpha are divided by their alpha first, so the colours
// look right in any viewer (the PNG carries no alpha). A file the bitmap rejects: the error's text
// on stderr, exit code 2, nothing written. Wrong arguments: exit code 1.
#include <cstdio>
#include <exception>
#include <string>

#include "DIBmp.h"

namespace {

// True when every pixel's colour bytes are at most its alpha (premultiplied data). BMP files
// often leave the fourth byte 0 or hold other data there; those are written as they are.
bool LooksPremultiplied(TDIB& dib) {
  for (int32_t y = 0; y < dib.Height(); ++y) {
    const uint8_t* p = dib.GetBits() + static_cast<intptr_t>(y) * dib.WidthBytes();
    for (int32_t x = 0; x < dib.Width(); ++x, p += 4)
      if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) return false;
  }
  return true;
}

void Unpremultiply(TDIB& dib) {
  for (int32_t y = 0; y < dib.Height(); ++y) {
    uint8_t* p = dib.GetBits() + static_cast<intptr_t>(y) * dib.WidthBytes();
    for (int32_t x = 0; x < dib.Width(); ++x, p += 4) {
      const unsigned a = p[3];
      if (a == 0 || a == 255) continue;
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * 255u + a / 2) / a);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dibconvert IN OUT.png\n");
    return 1;
  }
  try {
    TDIB dib;
    dib.LoadFromFile(argv[1]);
    if (dib.Empty()) {
      std::fprintf(stderr, "%s: the image is empty\n", argv[1]);
      return 2;
    }
    if (dib.BitCount() == 32 && dib.Premultiplied && LooksPremultiplied(dib)) Unpremultiply(dib);
    dib.SaveToPNG(argv[2], 0);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  } catch (...) {
    std::fprintf(stderr, "unknown error\n");
    return 2;
  }
}
