// libFuzzer target: the TGA reader.
#include <cstddef>
#include <cstdint>

#include "DIBmpCodec.h"

namespace {
// A TGA header may ask for any image up to the reader's cap (256 MiB), and an image type that is
// not decoded allocates it without needing a pixel in the file: inputs whose header asks for more
// than 256 x 256 pixels are skipped, so that the runs explore the reader, not the allocator.
constexpr uint64_t kMaxFuzzPixels = 256 * 256;
constexpr size_t kTgaHeaderSize = 18;

bool AsksForALargeImage(const uint8_t* data, size_t size) {
  if (size < kTgaHeaderSize) return false;
  const uint64_t width = data[12] | data[13] << 8, height = data[14] | data[15] << 8;
  return width * height > kMaxFuzzPixels;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (AsksForALargeImage(data, size)) return 0;
  dibcodec::DecodedImage image;
  if (dibcodec::ReadTga({data, size}, image) == dibcodec::Status::Ok &&
      image.pixels.size() != size_t(image.stride) * image.height)
    __builtin_trap();
  return 0;
}
