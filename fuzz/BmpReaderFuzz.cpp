// libFuzzer target: the BMP stream reader (file header, image header, masks, colour table,
// pixels and run-length data) on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "DIBmpCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dibcodec::MemorySource source({data, size});
  dibcodec::DecodedImage image;
  if (dibcodec::ReadBmpFile(source, image) == dibcodec::Status::Ok) {
    // A decoded image must be exactly as large as its geometry says, and re-encodable.
    if (image.pixels.size() != size_t(image.stride) * image.height) __builtin_trap();
    const std::vector<uint8_t> again = dibcodec::EncodeBmpFile(dibcodec::ViewOf(image));
    dibcodec::MemorySource back(again);
    dibcodec::DecodedImage reread;
    if (dibcodec::ReadBmpFile(back, reread) != dibcodec::Status::Ok || reread.pixels != image.pixels)
      __builtin_trap();
  }
  return 0;
}
