// libFuzzer target: the TGA reader.
#include <cstddef>
#include <cstdint>

#include "DIBmpCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dibcodec::DecodedImage image;
  if (dibcodec::ReadTga({data, size}, image) == dibcodec::Status::Ok &&
      image.pixels.size() != size_t(image.stride) * image.height)
    __builtin_trap();
  return 0;
}
