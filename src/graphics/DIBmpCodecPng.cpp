// PNG reader and writer on libspng, with explicit limits for outside files.
#include <spng.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "DIBmpCodec.h"

namespace dibcodec {
namespace {

constexpr double kMetresPerInchInverse = 39.37007874015748;  // pixels per metre at 1 dpi
constexpr uint32_t kMaxPngSide = 1u << 20;
constexpr size_t kMaxChunkBytes = size_t{16} << 20;   // one ancillary chunk
constexpr size_t kMaxChunkCache = size_t{64} << 20;   // all kept ancillary chunks

struct ContextDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

// Image side, chunk size and chunk cache are bounded here. The chunk count keeps the library's
// default ceiling of 1000: its setter in this libspng version rejects every value above the count
// of chunks already read, so it cannot be raised or lowered before decoding.
bool ApplyDecodeLimits(spng_ctx* ctx) {
  return spng_set_image_limits(ctx, kMaxPngSide, kMaxPngSide) == 0 &&
         spng_set_chunk_limits(ctx, kMaxChunkBytes, kMaxChunkCache) == 0;
}

bool KeepsAlpha(const spng_ihdr& ihdr, spng_ctx* ctx) {
  if (ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
      ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA)
    return true;
  spng_trns trns;
  return ihdr.color_type == SPNG_COLOR_TYPE_INDEXED && spng_get_trns(ctx, &trns) == 0;
}

uint8_t Premultiply(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

// Round half to even, as the rest of the toolkit rounds.
int64_t RoundEven(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// One source pixel of any supported depth as blue, green, red.
void PixelToBgr(const ImageView& img, const uint8_t* row, int32_t x, uint8_t* bgr) {
  auto fromColor = [&](uint32_t index) {
    const uint32_t c = img.colors ? img.colors[index & 0xFF] : 0;
    bgr[0] = static_cast<uint8_t>(c);
    bgr[1] = static_cast<uint8_t>(c >> 8);
    bgr[2] = static_cast<uint8_t>(c >> 16);
  };
  switch (img.bitCount) {
    case 1: fromColor((row[x >> 3] >> (7 - (x & 7))) & 1); break;
    case 4: fromColor((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F); break;
    case 8: fromColor(row[x]); break;
    case 16: {
      const uint32_t p = row[2 * x] | row[2 * x + 1] << 8;
      auto channel = [&](uint32_t mask) -> uint8_t {
        const int n = MaskBitCount(mask);
        if (n == 0) return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0) ++shift;
        const uint32_t v = (p & mask) >> shift;
        return static_cast<uint8_t>(n >= 8 ? v >> (n - 8) : (v * 255 + ((1u << n) - 1) / 2) / ((1u << n) - 1));
      };
      bgr[0] = channel(img.masks.blue);
      bgr[1] = channel(img.masks.green);
      bgr[2] = channel(img.masks.red);
      break;
    }
    default: {  // 24 and 32 bits
      const uint8_t* p = row + x * (img.bitCount / 8);
      bgr[0] = p[0];
      bgr[1] = p[1];
      bgr[2] = p[2];
    }
  }
}

}  // namespace

int32_t PngPixelsPerMetre(int32_t pixelsPerInch) {
  const double ppm = std::max(pixelsPerInch, 96) * kMetresPerInchInverse;
  return static_cast<int32_t>(std::min<int64_t>(RoundEven(ppm), INT32_MAX));
}

int32_t PixelsPerInchFromMetre(int64_t pixelsPerMetre) {
  const int64_t ppi = RoundEven(static_cast<double>(pixelsPerMetre) / kMetresPerInchInverse);
  return ppi <= 95 ? 96 : static_cast<int32_t>(std::min<int64_t>(ppi, INT32_MAX));
}

namespace {

// The file through a byte source, as libspng asks for it. Nothing may be raised through the
// library: a failing source reads as a short file.
int ReadFromSource(spng_ctx*, void* user, void* dst, size_t length) {
  try {
    return static_cast<ByteSource*>(user)->Read(dst, length) == length ? 0 : SPNG_IO_EOF;
  } catch (...) {
    return SPNG_IO_ERROR;
  }
}

// Decodes the image of a context whose input is set: header checks, then every row straight into
// the pixel block (rows in the codec's RGB(A) order, at their final places also for interlaced
// files), then each row reordered to BGR(A) and premultiplied in place.
Status DecodePng(spng_ctx* ctx, DecodedImage& out, const PngReadOptions& options, PixelStore* store) {
  spng_ihdr ihdr;
  if (spng_get_ihdr(ctx, &ihdr) != 0) return Status::Invalid;
  const bool alpha = KeepsAlpha(ihdr, ctx);
  const int32_t bitCount = alpha ? 32 : 24;
  const auto geometry = CheckedGeometry(ihdr.width, ihdr.height, bitCount);
  if (!geometry) return Status::Invalid;
  const int fmt = alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
  if (spng_decode_image(ctx, nullptr, 0, fmt, SPNG_DECODE_PROGRESSIVE | (alpha ? SPNG_DECODE_TRNS : 0)) != 0)
    return Status::Invalid;

  out.width = static_cast<int32_t>(ihdr.width);
  out.height = static_cast<int32_t>(ihdr.height);
  out.bitCount = bitCount;
  out.stride = geometry->stride;
  out.masks = DefaultMasks(bitCount);
  uint8_t* const pixels = AllocatePixels(store, out);
  if (!pixels) return Status::NoMemory;

  const int channels = alpha ? 4 : 3;
  const size_t rowBytes = static_cast<size_t>(out.width) * channels;
  for (;;) {  // the last row of an interlaced image may end with 0, the next query with EOI
    spng_row_info row{};
    int rc = spng_get_row_info(ctx, &row);
    if (rc == SPNG_EOI) break;
    if (rc != 0 || row.row_num >= ihdr.height) return Status::Invalid;
    rc = spng_decode_row(ctx, pixels + static_cast<size_t>(row.row_num) * out.stride, rowBytes);
    if (rc == SPNG_EOI) break;
    if (rc != 0) return Status::Invalid;
  }
  // The rest of the file up to IEND: this is where the checksum of the last image-data chunk is
  // verified, so a corrupt file is not accepted just because its pixels inflated.
  if (spng_decode_chunks(ctx) != 0) return Status::Invalid;

  for (int32_t y = 0; y < out.height; ++y) {
    uint8_t* d = pixels + static_cast<size_t>(y) * out.stride;
    for (int32_t x = 0; x < out.width; ++x, d += channels) {
      std::swap(d[0], d[2]);
      if (alpha && options.premultiply)
        for (int c = 0; c < 3; ++c) d[c] = Premultiply(d[c], d[3]);
    }
  }
  spng_phys phys;
  if (spng_get_phys(ctx, &phys) == 0 && phys.unit_specifier == 1) {
    out.pixelsPerMetreX = static_cast<int32_t>(std::min<uint32_t>(phys.ppu_x, INT32_MAX));
    out.pixelsPerMetreY = static_cast<int32_t>(std::min<uint32_t>(phys.ppu_y, INT32_MAX));
  }
  return Status::Ok;
}

}  // namespace

Status ReadPng(std::span<const uint8_t> file, DecodedImage& out, const PngReadOptions& options) {
  out = DecodedImage{};
  if (file.empty()) return Status::Invalid;
  Context ctx(spng_ctx_new(0));
  if (!ctx) return Status::NoMemory;
  if (!ApplyDecodeLimits(ctx.get())) return Status::Invalid;
  if (spng_set_png_buffer(ctx.get(), file.data(), file.size()) != 0) return Status::Invalid;
  const Status status = DecodePng(ctx.get(), out, options, nullptr);
  if (status != Status::Ok) out = DecodedImage{};  // no half-decoded pixels
  return status;
}

Status ReadPng(ByteSource& in, DecodedImage& out, const PngReadOptions& options, PixelStore* store) {
  out = DecodedImage{};
  if (in.Remaining() == 0) return Status::Invalid;
  Context ctx(spng_ctx_new(0));
  if (!ctx) return Status::NoMemory;
  if (!ApplyDecodeLimits(ctx.get())) return Status::Invalid;
  if (spng_set_png_stream(ctx.get(), &ReadFromSource, &in) != 0) return Status::Invalid;
  const Status status = DecodePng(ctx.get(), out, options, store);
  if (status != Status::Ok) out = DecodedImage{};  // no half-decoded pixels
  return status;
}

std::vector<uint8_t> EncodePng(const ImageView& image, const PngWriteOptions& options) {
  if (!image.pixels || !CheckedGeometry(image.width, image.height, image.bitCount)) return {};
  Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return {};
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  if (options.store) spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 0);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(image.width);
  ihdr.height = static_cast<uint32_t>(image.height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  if (spng_set_ihdr(ctx.get(), &ihdr) != 0) return {};
  spng_phys phys{};
  phys.ppu_x = phys.ppu_y = static_cast<uint32_t>(PngPixelsPerMetre(options.pixelsPerInch));
  phys.unit_specifier = 1;
  if (spng_set_phys(ctx.get(), &phys) != 0) return {};

  // Rows are converted one at a time on a copy: the caller's pixels are never touched.
  if (spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                        SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) != 0)
    return {};
  std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* src = image.pixels + static_cast<size_t>(y) * image.stride;
    for (int32_t x = 0; x < image.width; ++x) {
      uint8_t bgr[3];
      PixelToBgr(image, src, x, bgr);
      row[3 * x] = bgr[2];
      row[3 * x + 1] = bgr[1];
      row[3 * x + 2] = bgr[0];
    }
    const int rc = spng_encode_row(ctx.get(), row.data(), row.size());
    if (rc != 0 && rc != SPNG_EOI) return {};
  }
  size_t length = 0;
  int error = 0;
  void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
  if (!buffer || error) {
    std::free(buffer);
    return {};
  }
  std::vector<uint8_t> png(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
  std::free(buffer);
  return png;
}

}  // namespace dibcodec
