// The bitmap codecs on small hand-made files: header checks, masks, colour tables, pixel order,
// run-length decoding, TGA layouts and PNG/BMP round trips.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "DIBmpCodec.h"
#include "DIBmpCodecTestSupport.h"

namespace {
using dibcodec::DecodedImage;
using dibcodec::Status;
using dibtest::Bytes;
using dibtest::InfoHeader;

// Wraps the bytes in a memory source and reads them as a BMP image that starts at its info header,
// with no file header in front. The pixel offset therefore counts from the start of the info
// header, and the default 0 lets the pixels follow the colour table.
Status ReadImage(const Bytes& b, DecodedImage& img, uint32_t pixelOffset = 0) {
  dibcodec::MemorySource src(b.v);
  return dibcodec::ReadBmpImage(src, img, pixelOffset);
}

// Rows are padded to 32 bits: 100 pixels of 1 bit take 100 bits, rounded up to 128, so 16 bytes. A
// negative height counts by its magnitude: 3 x -2 at 4 bits is 12 bits per row, 4 bytes of stride
// and 8 bytes in all.
TEST(CheckedGeometry, StrideAndSize) {
  struct Case { int64_t w, h; int bits; int32_t stride; int32_t size; };
  for (const Case& c : {Case{100, 10, 24, 300, 3000}, Case{100, 10, 1, 16, 160},
                        Case{100, 10, 32, 400, 4000}, Case{3, -2, 4, 4, 8}, Case{1, 1, 16, 4, 4}}) {
    const auto g = dibcodec::CheckedGeometry(c.w, c.h, c.bits);
    ASSERT_TRUE(g) << c.w << "x" << c.h << "x" << c.bits;
    EXPECT_EQ(g->stride, c.stride);
    EXPECT_EQ(g->size, c.size);
  }
}

// The sizes arrive as 64-bit values so that a width of 1 << 32 is refused and not cut to 0. In the
// last two cases stride times height exceeds a signed 64-bit integer; a product that wrapped to a
// negative number would pass a plain comparison with the cap. 8192 x 8193 at 32 bits is one row of
// 32768 bytes over the limit.
TEST(CheckedGeometry, RejectsWhatCannotBeAllocatedSafely) {
  struct Case { int64_t w, h; int bits; };
  for (const Case& c : {Case{0, 1, 32}, Case{-1, 1, 32}, Case{1, 0, 32}, Case{1, INT32_MIN, 32},
                        Case{1, 1, 2}, Case{1, 1, 15}, Case{1, 1, 0}, Case{INT32_MAX, 1, 32},
                        Case{8192, 8193, 32}, Case{int64_t{1} << 32, 1, 1},
                        Case{INT32_MAX, -INT32_MAX, 32}, Case{0x61FFFF7F, -0x56B2FFF0, 32}})
    EXPECT_FALSE(dibcodec::CheckedGeometry(c.w, c.h, c.bits)) << c.w << "x" << c.h << "x" << c.bits;
  EXPECT_TRUE(dibcodec::CheckedGeometry(8192, 8192, 32));  // exactly 256 MiB
}

TEST(BmpReader, BottomUpRowsArePlacedFromTheBottomAndTopDownInOrder) {
  // 1 x 2, 24 bits: stored rows A then B.
  const std::vector<uint8_t> rowA = {1, 2, 3, 0}, rowB = {4, 5, 6, 0};
  // The sign of the height gives only the row order. With 2 the first stored row, A, becomes the
  // bottom row, so the top starts with 4; with -2 it stays on top. The decoded height is 2 either
  // way, and decoded rows run from the top.
  for (int32_t height : {2, -2}) {
    SCOPED_TRACE(height);
    DecodedImage img;
    ASSERT_EQ(ReadImage(InfoHeader(1, height, 24).raw(rowA).raw(rowB), img), Status::Ok);
    EXPECT_EQ(img.height, 2);
    const uint8_t* top = img.pixels.data();
    const uint8_t* bottom = img.pixels.data() + img.stride;
    EXPECT_EQ(top[0], height > 0 ? 4 : 1);
    EXPECT_EQ(bottom[0], height > 0 ? 1 : 4);
  }
}

// An empty stream has a status of its own: as soon as there are bytes, even just two, a header
// that cannot be completed is Invalid.
TEST(BmpReader, NothingToReadIsEmpty) {
  DecodedImage img;
  EXPECT_EQ(ReadImage(Bytes{}, img), Status::Empty);
  EXPECT_TRUE(img.empty());
}

TEST(BmpReader, InvalidHeadersAreRejected) {
  const std::vector<uint8_t> pixels(64, 0);
  struct Case { const char* what; Bytes bytes; };
  // Each entry breaks one rule and leaves the rest plausible. The 4 x 4 image at 32 bits needs 64
  // bytes and gets 63, in both row orders; the table of 1000 entries needs 4000 bytes and finds
  // 64; 0x3A0 lacks bit 6 between bits 5 and 7; 0x3FF00000 is ten bits wide. Entries that fail
  // before the pixels still carry pixel data, so a short stream cannot be the cause of their
  // rejection.
  const Case cases[] = {
      {"short header size", Bytes{}.u16(40)},
      {"unknown header size", Bytes{}.u32(64).fill(60, 0).raw(pixels)},
      {"short standard header", Bytes{}.u32(40).fill(10, 0)},
      {"short core header", Bytes{}.u32(12).u16(1).u16(1)},
      {"RLE8 with 4 bits", InfoHeader(2, 2, 4, 1).raw(pixels)},
      {"RLE4 with 8 bits", InfoHeader(2, 2, 8, 2).raw(pixels)},
      {"bit fields with 24 bits", InfoHeader(2, 2, 24, 3).u32(0xFF0000).u32(0xFF00).u32(0xFF).raw(pixels)},
      {"compression 4", InfoHeader(2, 2, 24, 4).raw(pixels)},
      {"width 0", InfoHeader(0, 2, 24).raw(pixels)},
      {"height 0", InfoHeader(2, 0, 24).raw(pixels)},
      {"height INT_MIN", InfoHeader(2, INT32_MIN, 24).raw(pixels)},
      {"bit count 2", InfoHeader(2, 2, 2).raw(pixels)},
      {"larger than the cap", InfoHeader(30000, 30000, 32).raw(pixels)},
      {"short masks", InfoHeader(2, 2, 16, 3).u32(0x7C00).u16(0x3E0)},
      {"zero mask", InfoHeader(2, 2, 16, 3).u32(0x7C00).u32(0).u32(0x1F).raw(pixels)},
      {"mask with a gap", InfoHeader(2, 2, 16, 3).u32(0x7C00).u32(0x3A0).u32(0x1F).raw(pixels)},
      {"mask wider than 8 bits", InfoHeader(2, 2, 32, 3).u32(0x3FF00000).u32(0xFF00).u32(0xFF).raw(pixels)},
      {"16-bit masks of more than 16 bits", InfoHeader(2, 2, 16, 3).u32(0xFF0000).u32(0xFF00).u32(0xFF).raw(pixels)},
      {"colour table past the end", InfoHeader(2, 2, 8, 0, 1000).fill(64, 0)},
      {"short pixels, top-down", InfoHeader(4, -4, 32).fill(63, 0)},
      {"short pixels, bottom-up", InfoHeader(4, 4, 32).fill(63, 0)},
      {"pixel offset past the end", InfoHeader(1, 1, 32).fill(4, 0)},
  };
  for (const Case& c : cases) {
    DecodedImage img;
    // The offset is tied to the text of the case name. If that name changes here or in the table
    // alone, the case runs with offset 0, its single pixel is complete, and the read returns Ok
    // instead of Invalid.
    const uint32_t offset = std::strcmp(c.what, "pixel offset past the end") == 0 ? 1000 : 0;
    EXPECT_EQ(ReadImage(c.bytes, img, offset), Status::Invalid) << c.what;
  }
}

TEST(BmpReader, CoreHeaderSizesAreUnsigned16BitAndEntriesHaveThreeBytes) {
  // 40000 x 1 at 1 bit: a signed reading would give a negative width.
  Bytes b;
  // The 12-byte header holds width, height, planes and bit count as 16-bit values, followed by two
  // table entries in blue, green, red order: 10, 20, 30 becomes 0x001E140A. Read as signed, 40000
  // would be -25536.
  b.u32(12).u16(40000).u16(1).u16(1).u16(1).u8(10).u8(20).u8(30).u8(40).u8(50).u8(60);
  // 40000 pixels of 1 bit fill exactly 5000 bytes, which is already a multiple of four, so the row
  // needs no padding.
  b.fill(5000, 0x80);
  DecodedImage img;
  ASSERT_EQ(ReadImage(b, img), Status::Ok);
  EXPECT_EQ(img.width, 40000);
  EXPECT_EQ(img.colors[0], 0x001E140Au);
  EXPECT_EQ(img.colors[1], 0x003C3228u);
}

TEST(BmpReader, ColourTableBeyond256EntriesIsSkippedWithinTheStream) {
  Bytes b = InfoHeader(1, 1, 8, 0, 300);
  // Only entry 255 has a recognisable colour, to show that the last usable entry is kept. The 44
  // entries after it must still be stepped over: otherwise the pixel would be read from entry 256,
  // whose first byte is 0, and not from the 255 stored behind the table.
  for (uint32_t i = 0; i < 300; ++i) b.u32(i == 255 ? 0x00ABCDEF : i);
  b.u8(255).fill(3, 0);
  DecodedImage img;
  ASSERT_EQ(ReadImage(b, img), Status::Ok);
  EXPECT_EQ(img.pixels[0], 255);
  EXPECT_EQ(img.colors[255], 0x00ABCDEFu);
}

TEST(BmpReader, PixelOffsetAheadOfTheTableIsHonoured) {
  // The 40-byte header plus 8 filler bytes put the pixel at offset 48. The filler is 0xEE, so a
  // reader that ignored the offset would return that instead of 0x44, the lowest byte of the
  // stored value.
  Bytes b = InfoHeader(1, 1, 32).fill(8, 0xEE).u32(0x11223344);
  DecodedImage img;
  ASSERT_EQ(ReadImage(b, img, 48), Status::Ok);
  EXPECT_EQ(img.pixels[0], 0x44);
  // An offset inside the header or table is ignored: pixels follow the table.
  ASSERT_EQ(ReadImage(InfoHeader(1, 1, 32).u32(0x55667788), img, 20), Status::Ok);
  EXPECT_EQ(img.pixels[0], 0x88);
}

// Reads pixel x of the first row as one number, with blue in the low byte and alpha in the high
// byte on a little-endian machine. Copying the bytes avoids reading a byte buffer through a
// pointer to another type. There is no range check, so x must be below the width and the image
// must have 32 bits.
uint32_t Pixel32(const DecodedImage& img, int x) {
  uint32_t p;
  std::memcpy(&p, img.pixels.data() + 4 * x, 4);
  return p;
}

TEST(BmpReader, BitFieldLayoutsAreRepackedToTheCanonicalOne) {
  {  // 32 bits, blue-green-red-x order with an alpha mask (108-byte header) -> 8-8-8 + alpha
    Bytes b;
    // These fields add up to the first 40 bytes of the header. The four masks on the next line
    // bring it to 56, and the fill completes the 108 bytes announced at the start; the pixel would
    // be misplaced if the sum were wrong.
    b.u32(108).u32(1).u32(1).u16(1).u16(32).u32(3).u32(4).fill(16, 0);
    b.u32(0x0000FF00).u32(0x00FF0000).u32(0xFF000000).u32(0x000000FF).fill(108 - 56, 0);
    b.u32(0x11223380);  // red 0x33, green 0x22, blue 0x11, alpha 0x80
    DecodedImage img;
    ASSERT_EQ(ReadImage(b, img), Status::Ok);
    EXPECT_EQ(Pixel32(img, 0), 0x80332211u);
    EXPECT_EQ(img.masks, dibcodec::CanonicalMasks(8, 8, 8));
  }
  {  // 32 bits with 4-bit channels and no alpha mask: scaled to 8 bits, alpha opaque
    // The pixel 0xF80 holds red 15, green 8 and blue 0. Scaled by 255 / 15 they become 0xFF, 0x88
    // and 0, and alpha is set to 0xFF because no mask describes it.
    Bytes b = InfoHeader(1, 1, 32, 3).u32(0xF00).u32(0xF0).u32(0xF).u32(0x0000F80);
    DecodedImage img;
    ASSERT_EQ(ReadImage(b, img), Status::Ok);
    EXPECT_EQ(Pixel32(img, 0), 0xFFFF8800u);
  }
  {  // 32 bits with 3-, 5-, 6- and 7-bit channels: widened to 8 bits rounding to nearest, so
     // full scale is 255 and the middle values are the rounded ones, not the truncated ones
    struct Case { const char* what; uint32_t red, green, blue, middle, expected; };
    // In the first case red 2 of 7 gives 72.86 and so 73 (0x49), green 16 of 31 gives 131.6 and so
    // 132 (0x84), and blue 32 of 63 gives 129.5 and so 130 (0x82). Truncating would make each of
    // them one lower.
    const Case cases[] = {
        {"red 3, green 5, blue 6 bits: 2, 16, 32", 0x3800, 0x7C0, 0x3F, 0x1420, 0xFF498482u},
        {"red 7, green 6, blue 5 bits: 64, 32, 30", 0x3F800, 0x7E0, 0x1F, 0x2041E, 0xFF8182F7u},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // The three masks joined make a pixel with every channel at its maximum, so the second pixel
      // must come out as opaque white whatever the channel widths are.
      const uint32_t full = c.red | c.green | c.blue;
      Bytes b = InfoHeader(2, 1, 32, 3).u32(c.red).u32(c.green).u32(c.blue).u32(c.middle).u32(full);
      DecodedImage img;
      ASSERT_EQ(ReadImage(b, img), Status::Ok);
      EXPECT_EQ(Pixel32(img, 0), c.expected);
      EXPECT_EQ(Pixel32(img, 1), 0xFFFFFFFFu);
    }
  }
  {  // 16 bits, 5-6-5 is canonical and kept as stored
    // The extra 16-bit zero pads the one-pixel row to four bytes. Without it the stream would be
    // too short for the stride.
    Bytes b = InfoHeader(1, 1, 16, 3).u32(0xF800).u32(0x7E0).u32(0x1F).u16(0xF81F).u16(0);
    DecodedImage img;
    ASSERT_EQ(ReadImage(b, img), Status::Ok);
    EXPECT_EQ(img.masks, dibcodec::CanonicalMasks(5, 6, 5));
    EXPECT_EQ(img.pixels[0] | img.pixels[1] << 8, 0xF81F);
  }
  {  // 16 bits with blue on top: repacked to red on top, same widths
    // The red mask is the low five bits, so 0x001F is pure red. After repacking, red sits in bits
    // 10 to 14 and the same pixel reads 0x7C00.
    Bytes b = InfoHeader(1, 1, 16, 3).u32(0x1F).u32(0x3E0).u32(0x7C00).u16(0x001F).u16(0);
    DecodedImage img;
    ASSERT_EQ(ReadImage(b, img), Status::Ok);
    EXPECT_EQ(img.masks, dibcodec::CanonicalMasks(5, 5, 5));
    EXPECT_EQ(img.pixels[0] | img.pixels[1] << 8, 0x7C00);
  }
}

TEST(BmpReader, DefaultLayoutsWithoutBitFields) {
  DecodedImage img;
  ASSERT_EQ(ReadImage(InfoHeader(1, 1, 16).u32(0), img), Status::Ok);
  EXPECT_EQ(img.masks, dibcodec::CanonicalMasks(5, 5, 5));
  // Unlike the bit-field case without an alpha mask, where alpha becomes 0xFF, a plain 32-bit
  // image keeps its top byte. The same image object is read into again, so the second result has
  // to replace the first.
  ASSERT_EQ(ReadImage(InfoHeader(1, 1, 32).u32(0x7F010203), img), Status::Ok);
  EXPECT_EQ(Pixel32(img, 0), 0x7F010203u);  // the fourth byte is kept as stored
}

// DecodeRle on a 4 x 2 image of 8 bits (bottom-up: the first line is row 1).
struct RleCase {
  const char* what;
  std::vector<uint8_t> data;
  std::vector<uint8_t> rows;  // row 0 then row 1, 4 bytes each
};

TEST(RleDecoder, Rle8RunsAreClippedToTheImage) {
  // A pair is a count and a value, while a leading 0 is an escape: 0 ends the line, 1 ends the
  // bitmap, 2 moves by the next two bytes, and 3 or more announces that many literal bytes. In the
  // "delta" case the position goes from the start of row 1 two to the right and one row up, so the
  // 8 lands at index 2 of row 0.
  const RleCase cases[] = {
      {"run and end of line", {3, 7, 0, 0, 1, 9}, {9, 0, 0, 0, 7, 7, 7, 0}},
      {"run longer than the row", {200, 5, 0, 1}, {0, 0, 0, 0, 5, 5, 5, 5}},
      {"end of bitmap", {1, 1, 0, 1, 1, 2}, {0, 0, 0, 0, 1, 0, 0, 0}},
      {"delta", {0, 2, 2, 1, 1, 8}, {0, 0, 8, 0, 0, 0, 0, 0}},
      {"delta beyond the image", {0, 2, 250, 250, 1, 8}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"delta cut after its first byte", {1, 5, 0, 2, 1}, {0, 0, 0, 0, 5, 0, 0, 0}},
      {"literal padded to 16 bits", {0, 3, 1, 2, 3, 0, 1, 4}, {0, 0, 0, 0, 1, 2, 3, 4}},
      {"literal cut by the data end", {0, 5, 1, 2}, {0, 0, 0, 0, 1, 2, 0, 0}},
      {"literal wider than the row", {0, 6, 1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 1, 2, 3, 4}},
      {"lines past the image", {0, 0, 0, 0, 0, 0, 4, 4}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"odd trailing byte", {2, 3, 0}, {0, 0, 0, 0, 3, 3, 0, 0}},
  };
  for (const RleCase& c : cases) {
    // The buffer holds exactly stride 4 times 2 rows, so an unclipped run of 200 would leave it.
    // Pixels that no run reaches are expected to be 0, the value they start with.
    std::vector<uint8_t> pixels(8, 0);
    dibcodec::DecodeRle(c.data, 8, true, 4, 2, 4, pixels.data());
    EXPECT_EQ(pixels, c.rows) << c.what;
  }
}

TEST(RleDecoder, Rle4AlternatesNibblesHighFirst) {
  // 5 x 1 image of 4 bits: stride 4.
  std::vector<uint8_t> pixels(4, 0);
  // The run of five alternates the nibbles 1 and 2, giving 1, 2, 1, 2, 1. The fifth pixel takes
  // only the high half of the third byte, and the low half stays 0.
  dibcodec::DecodeRle(std::vector<uint8_t>{5, 0x12, 0, 1}, 4, true, 5, 1, 4, pixels.data());
  EXPECT_EQ(pixels, (std::vector<uint8_t>{0x12, 0x12, 0x10, 0}));
  std::fill(pixels.begin(), pixels.end(), 0);
  // The literal supplies A, B and C and already fills two whole bytes, so no padding follows it.
  // The run of two 7s then starts in the low nibble of the second byte, giving 0xC7 and 0x70. This
  // stream has no end marker; the end of the data stops the decoder.
  dibcodec::DecodeRle(std::vector<uint8_t>{0, 3, 0xAB, 0xC0, 2, 0x77}, 4, true, 5, 1, 4, pixels.data());
  EXPECT_EQ(pixels, (std::vector<uint8_t>{0xAB, 0xC7, 0x70, 0}));
}

TEST(BmpReader, RunLengthImagesAreDecodedAtLoad) {
  // A hostile image size far beyond the data: only what the stream holds is read.
  Bytes b = InfoHeader(4, 2, 8, 1, 2, 0xFFFFFFF0u).u32(0x000000FF).u32(0x0000FF00);
  // The run of four fills the bottom row, the line ends, and the run of two covers half of the top
  // row. Decoded rows are listed from the top, hence 1, 1, 0, 0 first.
  b.u8(4).u8(1).u8(0).u8(0).u8(2).u8(1);
  DecodedImage img;
  ASSERT_EQ(ReadImage(b, img), Status::Ok);
  EXPECT_EQ(img.bitCount, 8);
  EXPECT_EQ(img.pixels, (std::vector<uint8_t>{1, 1, 0, 0, 1, 1, 1, 1}));
}

TEST(BmpFile, FileHeaderIsChecked) {
  const std::vector<uint8_t> image = InfoHeader(1, 1, 32).u32(0).v;
  struct Case { const char* what; Bytes bytes; Status want; };
  // The file header takes 14 bytes and the info header 40, so the pixels start at 54 and the
  // one-pixel file is 58 bytes long. A valid file header with nothing behind it is Invalid,
  // although an empty stream given to the image reader alone is Empty.
  const Case cases[] = {
      {"nothing", Bytes{}, Status::Empty},
      {"short header", Bytes{}.u16(0x4D42).u32(0), Status::Invalid},
      {"wrong type", Bytes{}.u16(0x4D43).u32(0).u32(0).u32(54).raw(image), Status::Invalid},
      {"header without image", Bytes{}.u16(0x4D42).u32(0).u32(0).u32(54), Status::Invalid},
      {"valid", Bytes{}.u16(0x4D42).u32(58).u32(0).u32(54).raw(image), Status::Ok},
  };
  for (const Case& c : cases) {
    dibcodec::MemorySource src(c.bytes.v);
    DecodedImage img;
    EXPECT_EQ(dibcodec::ReadBmpFile(src, img), c.want) << c.what;
  }
}

// Fills the pixels with a running byte pattern, not one colour: 11, 48, 85 and so on, wrapping at
// 256. Row padding gets the pattern too. The geometry result is used unchecked and the height
// sizes the buffer, so callers must pass a valid size with a positive height.
DecodedImage Solid(int32_t w, int32_t h, int bits) {
  DecodedImage img;
  img.width = w;
  img.height = h;
  img.bitCount = bits;
  img.stride = dibcodec::CheckedGeometry(w, h, bits)->stride;
  img.masks = dibcodec::DefaultMasks(bits);
  img.pixels.resize(size_t(img.stride) * h);
  for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = uint8_t(i * 37 + 11);
  for (int c = 0; c < 256; ++c) img.colors[c] = uint32_t(c * 0x010203);
  return img;
}

TEST(BmpWriter, A2x2ImageOf32BitsHasTheDocumentedHeaders) {
  const std::vector<uint8_t> file = dibcodec::EncodeBmpFile(dibcodec::ViewOf(Solid(2, 2, 32)));
  // 14 bytes of file header, 40 of info header and two rows of 8 bytes make 70. At 32 bits there
  // is no colour table, so the pixels start at 54.
  ASSERT_EQ(file.size(), 70u);
  auto u32 = [&](size_t at) { return uint32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24); };
  EXPECT_EQ(file[0] | file[1] << 8, 0x4D42);
  EXPECT_EQ(u32(2), 70u);
  EXPECT_EQ(u32(6), 0u);
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(14), 40u);
  // The height field is at 14 + 8. Its negative value marks rows stored from the top, the order in
  // which the decoded image holds them.
  EXPECT_EQ(int32_t(u32(22)), -2);
}

TEST(BmpWriter, RoundTripKeepsPixelsAtEveryDepth) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    const DecodedImage src = Solid(5, 3, bits);
    const std::vector<uint8_t> file = dibcodec::EncodeBmpFile(dibcodec::ViewOf(src));
    dibcodec::MemorySource in(file);
    DecodedImage back;
    ASSERT_EQ(dibcodec::ReadBmpFile(in, back), Status::Ok);
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.bitCount, bits);
    // This compares whole rows, including the patterned padding bytes, so the writer has to store
    // the padding as it is and the reader has to keep it. At 24 bits a row is 15 bytes of pixels
    // and one of padding.
    EXPECT_EQ(back.pixels, src.pixels);
    // The depth test in the loop condition skips the table above 8 bits and also keeps the shift
    // small. A depth of 4 bits compares 16 entries; entries past the table's size are not part of
    // the file.
    for (int c = 0; bits <= 8 && c < (1 << bits); ++c) EXPECT_EQ(back.colors[c], src.colors[c]);
  }
}

TEST(PngReader, AlphaIsPremultipliedOnRequest) {
  const std::vector<uint8_t> png = dibtest::PngRgba(200, 0, 0, 128);
  DecodedImage img;
  ASSERT_EQ(dibcodec::ReadPng(png, img, {.premultiply = true}), Status::Ok);
  ASSERT_EQ(img.bitCount, 32);
  EXPECT_EQ(img.pixels[0], 0);
  EXPECT_EQ(img.pixels[1], 0);
  // 200 * 128 / 255 is 100.4, and the tolerance of one leaves room for the way the decoder rounds.
  // Red is the third byte because pixels are stored blue first.
  EXPECT_NEAR(img.pixels[2], 100, 1);
  EXPECT_EQ(img.pixels[3], 128);
  ASSERT_EQ(dibcodec::ReadPng(png, img, {.premultiply = false}), Status::Ok);
  EXPECT_EQ(img.pixels[2], 200);
  EXPECT_EQ(img.pixels[3], 128);
}

TEST(PngWriter, RoundTripKeepsColoursAndResolution) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    const DecodedImage src = Solid(7, 3, bits);
    for (bool store : {false, true}) {
      const std::vector<uint8_t> png =
          dibcodec::EncodePng(dibcodec::ViewOf(src), {.store = store, .pixelsPerInch = 144});
      DecodedImage back;
      ASSERT_EQ(dibcodec::ReadPng(png, back), Status::Ok);
      // Every source depth comes back as 24 bits, even 32, so alpha does not survive the trip and
      // the comparison below leaves it out. Both settings of store must decode to the same pixels.
      EXPECT_EQ(back.bitCount, 24);
      const dibtest::Rgba a = dibtest::ToRgba(src), b = dibtest::ToRgba(back);
      EXPECT_EQ(dibtest::MaxDifference(a, b, false), 0);
      EXPECT_EQ(dibcodec::PixelsPerInchFromMetre(back.pixelsPerMetreX), 144);
      EXPECT_EQ(back.pixelsPerMetreX, back.pixelsPerMetreY);
    }
  }
}

// An inch is 0.0254 m: 96 / 0.0254 is 3779.5, rounded to 3780, and 144 gives 5669.3, so 5669.
// Going back, 3740 gives 95 and is raised to 96, as is a missing resolution of 0. The largest
// input saturates instead of overflowing.
TEST(PngResolution, ConversionsRoundAndClamp) {
  EXPECT_EQ(dibcodec::PngPixelsPerMetre(96), 3780);
  EXPECT_EQ(dibcodec::PngPixelsPerMetre(72), 3780);  // at least 96 dpi
  EXPECT_EQ(dibcodec::PngPixelsPerMetre(144), 5669);
  EXPECT_EQ(dibcodec::PngPixelsPerMetre(INT32_MAX), INT32_MAX);
  EXPECT_EQ(dibcodec::PixelsPerInchFromMetre(0), 96);
  EXPECT_EQ(dibcodec::PixelsPerInchFromMetre(3740), 96);  // 95 dpi
  EXPECT_EQ(dibcodec::PixelsPerInchFromMetre(3779), 96);
  EXPECT_EQ(dibcodec::PixelsPerInchFromMetre(11811), 300);
}

TEST(PngReader, GarbageIsRejected) {
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{0x89, 'P', 'N', 'G'}, std::vector<uint8_t>(100, 0)}) {
    DecodedImage img;
    // An empty buffer is Invalid here, whereas the BMP readers report Empty for it.
    EXPECT_EQ(dibcodec::ReadPng(bytes, img), Status::Invalid);
  }
}

// Builds the 18-byte header. The colour-map flag follows from the map length, so the two cannot
// disagree. Bit 0x20 of the descriptor puts the first stored row at the top; without it the first
// row is the bottom one.
Bytes TgaHeader(uint8_t type, uint16_t w, uint16_t h, uint8_t depth, uint8_t descriptor = 0,
                uint8_t idLength = 0, uint16_t mapLength = 0, uint8_t mapBits = 0) {
  Bytes b;
  b.u8(idLength).u8(mapLength ? 1 : 0).u8(type).u16(0).u16(mapLength).u8(mapBits);
  b.u16(0).u16(0).u16(w).u16(h).u8(depth).u8(descriptor);
  return b;
}

TEST(TgaReader, TrueColourLayouts) {
  struct Case {
    const char* what;
    Bytes file;
    int bits;
    std::vector<uint8_t> rows;  // top row first, without padding (each row fills its stride)
  };
  // File rows carry no padding, but decoded rows do: one 24-bit pixel is three bytes in the file
  // and four in the result, the last one 0. Map entries of 15 bits take two whole bytes, so three
  // of them are 6 bytes to skip; a wrong count would shift the pixel into the 0xBB filler.
  const Case cases[] = {
      {"24 bits, first row at the bottom", TgaHeader(2, 1, 2, 24).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6),
       24, {4, 5, 6, 0, 1, 2, 3, 0}},
      {"24 bits, top-left origin", TgaHeader(2, 1, 2, 24, 0x20).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6),
       24, {1, 2, 3, 0, 4, 5, 6, 0}},
      {"32 bits keep straight alpha", TgaHeader(2, 1, 1, 32, 8).u8(200).u8(100).u8(50).u8(128), 32,
       {200, 100, 50, 128}},
      {"15 bits as 5-5-5", TgaHeader(2, 2, 1, 15).u16(0x7C00).u16(0x001F), 16, {0x00, 0x7C, 0x1F, 0x00}},
      {"ID field and colour map skipped",
       TgaHeader(2, 1, 1, 32, 0, 3, 2, 24).fill(3, 0xAA).fill(6, 0xBB).u32(0x01020304), 32, {4, 3, 2, 1}},
      {"colour map of 15-bit entries: two bytes each",
       TgaHeader(2, 1, 1, 32, 0, 0, 3, 15).fill(6, 0xBB).u32(0x01020304), 32, {4, 3, 2, 1}},
      {"colour map of 16-bit entries: two bytes each",
       TgaHeader(2, 1, 1, 32, 0, 0, 3, 16).fill(6, 0xBB).u32(0x01020304), 32, {4, 3, 2, 1}},
      {"colour-mapped type: header size, no pixels", TgaHeader(1, 2, 1, 8).fill(20, 0x55), 32,
       {0, 0, 0, 0, 0, 0, 0, 0}},
      {"type 2 at depth 8: header size, no pixels", TgaHeader(2, 1, 1, 8).u8(9), 32, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodedImage img;
    ASSERT_EQ(dibcodec::ReadTga(c.file.v, img), Status::Ok);
    EXPECT_EQ(img.bitCount, c.bits);
    EXPECT_EQ(img.pixels, c.rows);
  }
}

TEST(TgaReader, ShortOrEmptyFiles) {
  DecodedImage img;
  EXPECT_EQ(dibcodec::ReadTga(TgaHeader(2, 2, 2, 24).v, img), Status::Invalid);
  EXPECT_TRUE(img.empty());
  // The header announces an ID field of 200 bytes and only four follow. A 17-byte file is one byte
  // short of the header, and a width of 0 is Empty, not Invalid.
  EXPECT_EQ(dibcodec::ReadTga(TgaHeader(2, 1, 1, 32, 0, 200).fill(4, 0).v, img), Status::Invalid);
  EXPECT_EQ(dibcodec::ReadTga(std::vector<uint8_t>(17, 0), img), Status::Invalid);
  EXPECT_EQ(dibcodec::ReadTga(TgaHeader(2, 0, 5, 24).v, img), Status::Empty);
}

// A pixel store gets the block the pixels are decoded into: the readers ask once, after every
// header check (a short file asks nothing), describe the image first and keep no copy of their
// own; a store without memory makes the read NoMemory.
class TRecordingStore final : public dibcodec::PixelStore {
 public:
  // Counts the call and copies the description before it may refuse, so a refusal is recorded as
  // well. The returned pointer belongs to Block and stays valid until the next call assigns it
  // again.
  uint8_t* Allocate(const DecodedImage& image) override {
    ++Calls;
    Seen = image;
    if (Refuse) return nullptr;
    Block.assign(static_cast<size_t>(image.stride) * image.height, 0);
    return Block.data();
  }
  bool Refuse = false;
  int Calls = 0;
  DecodedImage Seen;
  std::vector<uint8_t> Block;
};

TEST(PixelStore, ReadersDecodeIntoTheStoresBlock) {
  // 24 bits is the depth the PNG writer produces, so all three formats can be checked against this
  // one image. Its stride is 16: 15 bytes of pixels and one of padding.
  const DecodedImage rgb = Solid(5, 3, 24);
  Bytes tga = TgaHeader(2, 5, 3, 24, 0x20, 3);
  tga.fill(3, 0x77);  // the ID field
  for (int32_t y = 0; y < 3; ++y)
    tga.raw(std::vector<uint8_t>(rgb.pixels.begin() + y * rgb.stride, rgb.pixels.begin() + y * rgb.stride + 15));
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    // Lambdas without captures convert to this one function pointer type, which evens out the
    // different parameter lists; the PNG reader takes options before the store.
    Status (*read)(dibcodec::ByteSource&, DecodedImage&, dibcodec::PixelStore*);
  } cases[] = {
      {"bmp", dibcodec::EncodeBmpFile(dibcodec::ViewOf(rgb)),
       [](dibcodec::ByteSource& in, DecodedImage& out, dibcodec::PixelStore* store) {
         return dibcodec::ReadBmpFile(in, out, store);
       }},
      {"png", dibcodec::EncodePng(dibcodec::ViewOf(rgb)),
       [](dibcodec::ByteSource& in, DecodedImage& out, dibcodec::PixelStore* store) {
         return dibcodec::ReadPng(in, out, {}, store);
       }},
      {"tga", tga.v,
       [](dibcodec::ByteSource& in, DecodedImage& out, dibcodec::PixelStore* store) {
         return dibcodec::ReadTga(in, out, store);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRecordingStore store;
    DecodedImage img;
    dibcodec::MemorySource in(c.file);
    ASSERT_EQ(c.read(in, img, &store), Status::Ok);
    EXPECT_EQ(store.Calls, 1);
    EXPECT_TRUE(img.pixels.empty());  // no second copy
    EXPECT_EQ(store.Seen.width, 5);
    EXPECT_EQ(store.Seen.height, 3);
    EXPECT_EQ(store.Seen.bitCount, 24);
    EXPECT_EQ(store.Seen.stride, rgb.stride);
    ASSERT_EQ(store.Block.size(), rgb.pixels.size());
    for (int32_t y = 0; y < 3; ++y)  // the pixels of each row (padding is the reader's own)
      EXPECT_EQ(0, std::memcmp(&store.Block[y * rgb.stride], &rgb.pixels[y * rgb.stride], 15)) << "row " << y;

    TRecordingStore refusing;
    refusing.Refuse = true;
    dibcodec::MemorySource again(c.file);
    EXPECT_EQ(c.read(again, img, &refusing), Status::NoMemory);

    TRecordingStore unused;
    // Twenty bytes end inside the headers of each format: after 6 bytes of the BMP info header,
    // within the first PNG chunk, and two bytes into the three-byte TGA ID field. The readers must
    // notice this before they ask for memory.
    const std::vector<uint8_t> cut(c.file.begin(), c.file.begin() + 20);
    dibcodec::MemorySource shortFile(cut);
    EXPECT_EQ(c.read(shortFile, img, &unused), Status::Invalid);
    EXPECT_EQ(unused.Calls, 0);  // nothing is allocated for pixels that are not there
  }
}

}  // namespace
