// libFuzzer target: the PNG reader (libspng with our limits, alpha and resolution handling).
#include <cstddef>
#include <cstdint>

#include "DIBmpCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dibcodec::DecodedImage image;
  // The low bit of the last input byte picks the mode, so the fuzzer reaches both. The size test
  // keeps empty input from being indexed.
  const bool premultiply = size > 0 && (data[size - 1] & 1);
  if (dibcodec::ReadPng({data, size}, image, {.premultiply = premultiply}) == dibcodec::Status::Ok) {
    if (image.pixels.size() != size_t(image.stride) * image.height) __builtin_trap();
    // Premultiplying scales a colour by alpha / 255, so no channel may exceed its pixel's alpha.
    if (premultiply && image.bitCount == 32)
      for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
          if (image.pixels[i + c] > image.pixels[i + 3]) __builtin_trap();
  }
  return 0;
}
