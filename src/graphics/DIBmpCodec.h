// Bitmap file codecs (BMP, PNG, TGA) on a neutral decoded-image description, independent of TDIB.
// Readers take outside bytes through a ByteSource and never trust a size they read: every size is
// checked by CheckedGeometry, every read is bounded, pixels are zero-filled before reading.
// Pixels: rows top-down, each `stride` bytes (padded to 32 bits); 24-bit = blue, green, red;
// 32-bit = blue, green, red, alpha (little-endian word $AARRGGBB); 16-bit = little-endian words
// packed by `masks`; 1/4/8-bit = indices into `colors` (words $00RRGGBB, bytes blue, green, red, 0).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace dibcodec {

// Largest pixel block any reader allocates.
constexpr int64_t kMaxImageBytes = int64_t{256} << 20;

struct Geometry {
  int32_t stride;  // bytes per row, padded to 32 bits
  int32_t size;    // stride * rows
};

// Row stride and pixel bytes in 64-bit arithmetic: width >= 1, height != 0 and != INT32_MIN
// (its absolute value is the row count), bit count in {1, 4, 8, 16, 24, 32}, size <= kMaxImageBytes.
std::optional<Geometry> CheckedGeometry(int64_t width, int64_t height, int32_t bitCount);

// Channel masks of 16- and 32-bit pixels. Decoded images always carry the contiguous layout
// red above green above blue, blue at bit 0 (see CanonicalMasks).
struct BitMasks {
  uint32_t red = 0;
  uint32_t green = 0;
  uint32_t blue = 0;
  uint32_t alpha = 0;  // 0: none
  bool operator==(const BitMasks&) const = default;
};

// Length of the run of set bits starting at the lowest set bit; 0 for a zero mask.
int MaskBitCount(uint32_t mask);
// Masks of the red-green-blue layout with the given channel widths (blue at bit 0).
BitMasks CanonicalMasks(int redBits, int greenBits, int blueBits);
// 5-5-5 for 16 bits, 8-8-8 otherwise.
BitMasks DefaultMasks(int32_t bitCount);

struct DecodedImage {
  int32_t width = 0;
  int32_t height = 0;  // row count, positive; rows are stored top-down
  int32_t bitCount = 0;
  int32_t stride = 0;
  std::vector<uint8_t> pixels;              // stride * height bytes
  std::array<uint32_t, 256> colors{};       // colour table, $00RRGGBB words
  BitMasks masks;                           // layout of 16- and 32-bit pixels
  int32_t pixelsPerMetreX = 0;              // physical resolution, 0 when unknown
  int32_t pixelsPerMetreY = 0;
  bool empty() const { return pixels.empty(); }
};

// Read-only view of an image to encode (same layout as DecodedImage).
struct ImageView {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitCount = 0;
  int32_t stride = 0;
  const uint8_t* pixels = nullptr;
  const uint32_t* colors = nullptr;  // 256 entries, for 1/4/8 bits
  BitMasks masks;
};
ImageView ViewOf(const DecodedImage& image);

// Where readers take bytes from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to n bytes; returns how many were copied (fewer only at the end of the data).
  virtual size_t Read(void* dst, size_t n) = 0;
  // Bytes left to read (an upper bound when the source cannot tell exactly).
  virtual uint64_t Remaining() const = 0;
};

// Discards n bytes; false when the source ends first.
bool SkipBytes(ByteSource& in, uint64_t n);

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t Read(void* dst, size_t n) override;
  uint64_t Remaining() const override { return bytes_.size() - pos_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

enum class Status {
  Ok,        // image decoded
  Empty,     // nothing to read, or an image of no size: the result is empty
  Invalid,   // the data fails a check; the result must not be used
  NoMemory,  // no memory for the pixels (or the codec's own buffers); the result must not be used
};

// Where a reader puts the pixels, so that they are decoded straight into their final place. Once
// the header has passed every check, and before any pixel is read, a reader calls Allocate once
// with `image` describing the result (width, height, bitCount, stride, masks, colours and the
// resolution read so far; `pixels` empty). It returns stride * height zero-filled bytes that stay
// valid until the reader returns, or nullptr when there is no memory (the reader then returns
// NoMemory). What it raises passes through the reader. Without a store the pixels go into
// `out.pixels`.
class PixelStore {
 public:
  virtual ~PixelStore() = default;
  virtual uint8_t* Allocate(const DecodedImage& image) = 0;
};
// The pixel block of `out` (filled in as described above): from `store`, or out.pixels when there
// is none. nullptr when memory runs out.
uint8_t* AllocatePixels(PixelStore* store, DecodedImage& out);

// --- BMP ---
constexpr uint16_t kBmpType = 0x4D42;  // "BM"
constexpr int kBmpFileHeaderSize = 14;

// Reads an image header, masks, colour table and pixels (what a BMP file holds after its 14-byte
// header, and what the clipboard's device-independent bitmap holds). Accepts the 12-byte core
// header and the 40/52/56/108/124-byte headers (their masks are read, colour-space data ignored).
// `pixelOffset`, counted from the first byte of the image header, is honoured when it lies
// beyond the colour table; 0 means the pixels follow the table. Run-length data is decoded here,
// and bit-field layouts other than the canonical one are repacked (32-bit ones to 8-8-8), so the
// result is always uncompressed with canonical masks.
Status ReadBmpImage(ByteSource& in, DecodedImage& out, uint32_t pixelOffset = 0, PixelStore* store = nullptr);
// The 14-byte file header and then ReadBmpImage with its pixel offset. No bytes at all: Empty.
Status ReadBmpFile(ByteSource& in, DecodedImage& out, PixelStore* store = nullptr);

// Expands BMP RLE8 (bitsPerPixel 8) or RLE4 (4) data into a zero-filled image of the given
// geometry; every run, delta and literal is clipped to the image and decoding stops at the end of
// the image or of the data. `bottomUp`: the first encoded line is the last row.
void DecodeRle(std::span<const uint8_t> data, int bitsPerPixel, bool bottomUp, int32_t width,
               int32_t height, int32_t stride, uint8_t* pixels);

// Size of the image header BmpInfoHeader writes: 40, 52 for 16 bits, plus 4 per colour entry.
int32_t BmpInfoSize(const ImageView& image);
// The 40-byte header (height negative: top-down), masks for 16 bits, colour table.
std::vector<uint8_t> BmpInfoHeader(const ImageView& image);
// A whole BMP file: file header, BmpInfoHeader, pixels.
std::vector<uint8_t> EncodeBmpFile(const ImageView& image);

// --- PNG ---
struct PngReadOptions {
  bool premultiply = true;  // multiply colours of 32-bit results by their alpha
};
// PNGs with an alpha channel (grey-alpha, colour-alpha at 8 or 16 bits) or a palette with
// transparency decode to 32-bit BGRA; every other PNG to 24-bit BGR (its colour key dropped).
// Physical resolution is kept only when its unit is the metre.
// The rows are decoded one by one into the pixel block (then reordered and premultiplied in
// place), so apart from the block only the codec's row and inflate buffers are needed; the stream
// form reads the file as it goes.
Status ReadPng(std::span<const uint8_t> file, DecodedImage& out, const PngReadOptions& options = {});
Status ReadPng(ByteSource& in, DecodedImage& out, const PngReadOptions& options, PixelStore* store);

struct PngWriteOptions {
  bool store = false;          // no compression
  int32_t pixelsPerInch = 96;  // written as pixels per metre (at least 96 dpi)
};
// An 8-bit colour-type-2 PNG. Any depth is accepted: pixels below 24 bits are converted through
// the colour table or masks row by row; the alpha of 32-bit pixels is not written.
// Returns an empty vector when the image cannot be encoded.
std::vector<uint8_t> EncodePng(const ImageView& image, const PngWriteOptions& options = {});
// Pixels per metre written for a resolution: Round(max(ppi, 96) * 39.37...), within int32.
int32_t PngPixelsPerMetre(int32_t pixelsPerInch);
// Pixels per inch for a stored pixels-per-metre value: Round(ppm / 39.37...), 96 when <= 95.
int32_t PixelsPerInchFromMetre(int64_t pixelsPerMetre);

// --- TGA ---
// Type 2 (uncompressed true colour) at depths 15/16 (decoded as 16-bit 5-5-5), 24 and 32
// (alpha taken as stored, not premultiplied). Other types and depths give a zero-filled 32-bit
// image of the header's size. A width or height of 0 gives Empty; a file shorter than its header
// or its pixel data is Invalid.
Status ReadTga(std::span<const uint8_t> file, DecodedImage& out);
// The same from a byte source: the pixel data's presence is checked against Remaining() before
// anything is allocated, and rows are read straight into the pixel block.
Status ReadTga(ByteSource& in, DecodedImage& out, PixelStore* store);

}  // namespace dibcodec
