// Bitmap codec loads against their bounds: a 1024 x 1024 RGBA PNG through ReadPng (decode,
// channel swap, premultiply) against libspng decoding the same file into a buffer, and a
// 1024 x 1024 32-bit BMP through ReadBmpFile against a memcpy of its pixel bytes.
#include <spng.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchRatio.h"
#include "DIBmpCodec.h"

namespace {

// Builds its test files in memory, so no disk access enters the timings: one generated image is
// encoded once as PNG and once as BMP, outside the timed code. Each benchmark then times the bound
// and the codec on the same bytes and reports codec time divided by bound time, where lower is
// better.
constexpr int kSide = 1024;

// A photo-like RGBA image: gradients with some noise, so the PNG does not compress to nothing.
std::vector<uint8_t> TestRgba() {
  std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
  uint32_t seed = 12345;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // A linear congruential step; unsigned overflow wraps by definition, so the image is the
      // same on each run. The noise below comes from the top bits, which vary better than the low
      // ones.
      seed = seed * 1664525u + 1013904223u;
      uint8_t* p = &px[(size_t(y) * kSide + x) * 4];
      // Adds noise of 0 to 7 to a ramp of 0 to 255; the cast wraps, so 255 + 7 becomes 6 near the
      // right edge.
      p[0] = uint8_t(x / 4 + (seed >> 29));
      p[1] = uint8_t(y / 4 + (seed >> 30));
      p[2] = uint8_t((x + y) / 8);
      // Alpha runs from 128 to 255, so most pixels are translucent and premultiplying has real
      // work to do.
      p[3] = uint8_t(128 + ((x ^ y) & 127));
    }
  return px;
}

std::vector<uint8_t> EncodeRgbaPng(const std::vector<uint8_t>& rgba) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  // Has to be set before encoding, as spng_get_png_buffer only works for an encoder that writes to
  // its internal buffer.
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = ihdr.height = kSide;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(ctx, &ihdr);
  spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  size_t len = 0;
  int err = 0;
  auto* buf = static_cast<uint8_t*>(spng_get_png_buffer(ctx, &len, &err));
  std::vector<uint8_t> png(buf, buf + len);
  // Ownership of the buffer passed to the caller with spng_get_png_buffer, so it is released here,
  // after the copy.
  free(buf);
  spng_ctx_free(ctx);
  return png;
}

void BenchPng() {
  const std::vector<uint8_t> png = EncodeRgbaPng(TestRgba());
  std::vector<uint8_t> out(size_t(kSide) * kSide * 4);
  const double bound = vpbench::MinSeconds([&] {
    // A libspng context decodes one image, so each pass needs a new one and its setup counts
    // towards the bound.
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    spng_decode_image(ctx, out.data(), out.size(), SPNG_FMT_RGBA8, 0);
    spng_ctx_free(ctx);
    benchmark::DoNotOptimize(out.data());
  }, 20);
  dibcodec::DecodedImage img;
  const double ours = vpbench::MinSeconds([&] {
    dibcodec::ReadPng(png, img, {.premultiply = true});
    benchmark::DoNotOptimize(img.pixels.data());
  }, 20);
  vpbench::Report("png_load_1024_rgba_vs_libspng", ours / bound, vpbench::Goal::AtMost, 1.15);
}

void BenchBmp() {
  dibcodec::DecodedImage src;
  src.width = src.height = kSide;
  src.bitCount = 32;
  src.stride = kSide * 4;
  src.masks = dibcodec::DefaultMasks(32);
  src.pixels = TestRgba();
  const std::vector<uint8_t> file = dibcodec::EncodeBmpFile(dibcodec::ViewOf(src));
  std::vector<uint8_t> copy(src.pixels.size());
  const double bound = vpbench::MinSeconds([&] {
    // 54 is the 14-byte BMP file header plus a 40-byte info header; the copy starts at the pixels
    // only with headers of that size.
    std::memcpy(copy.data(), file.data() + 54, copy.size());
    benchmark::DoNotOptimize(copy.data());
  }, 50);
  dibcodec::DecodedImage img;
  const double ours = vpbench::MinSeconds([&] {
    // Created anew in each pass, so that reading starts at the beginning of the file.
    dibcodec::MemorySource in(file);
    dibcodec::ReadBmpFile(in, img);
    benchmark::DoNotOptimize(img.pixels.data());
  }, 50);
  vpbench::Report("bmp_load_1024_32bit_vs_memcpy", ours / bound, vpbench::Goal::AtMost, 2.5);
}

}  // namespace

int main() {
  BenchPng();
  BenchBmp();
  return 0;
}
