// TDIB's files, streams, form property, clipboard format and picture registration: the
// documented headers, round trips, the BMP suite through the bitmap, and hostile input leaving
// the bitmap as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "DIBmp.h"
#include "DIBmpCodec.h"
#include "DIBmpCodecTestSupport.h"
#include "TestPaths.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {
using dibtest::Bytes;

// Moves bitmaps through TDIB's streams, files, form property, picture registry and clipboard
// format, mostly by saving one bitmap and loading it into another. Fill makes the source, Pixels
// compares raw bytes, and Decoded converts to the codecs' form where depths differ or colours must
// be compared. A memory stream has one position for reading and writing, so it is rewound between
// a save and a load. Tests of rejected input also compare the image pointer from before the call,
// since a failed load must not replace the image.
std::string Bmp(const std::string& sub) { return vptest::DataDir() + "/bmpsuite/" + sub; }

// A scratch file in the build tree, removed when the test ends.
class TempFile {
 public:
  // Builds the path without creating the file. The name comes last so its extension survives,
  // because loading and saving go by it.
  explicit TempFile(const std::string& name)
      : path_(vptest::BinaryDir() + "/DIBmpFilesTest-" + name) {}
  // The result of remove is ignored, so a test that fails before writing the file still ends
  // normally.
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The bitmap's pixels in the codecs' neutral form, for the RGBA comparisons of the test support.
dibcodec::DecodedImage Decoded(TDIB& dib) {
  dibcodec::DecodedImage img;
  img.width = dib.Width();
  img.height = dib.Height();
  img.bitCount = dib.BitCount();
  img.stride = dib.WidthBytes();
  const uint8_t* bits = dib.GetBits();
  img.pixels.assign(bits, bits + dib.Size());
  // Copies the whole table at every depth, so ColorTable must provide as many bytes as the codec's
  // array holds.
  std::memcpy(img.colors.data(), dib.ColorTable(), sizeof(img.colors));
  const TDIBPixelFormat* f = dib.ImagePixelFormat();
  // The fourth mask, alpha, is 0: the bitmap's pixel format is only asked for red, green and blue.
  img.masks = dibcodec::BitMasks{uint32_t(f->RBitMask), uint32_t(f->GBitMask), uint32_t(f->BBitMask), 0};
  return img;
}

// A bitmap with distinct pixels (opaque at 32 bits) and, at 8 bits or fewer, distinct colours.
void Fill(TDIB& dib, int32_t w, int32_t h, int bits = 32) {
  // The 5-6-5 layout is assigned before SetSize, the call that gives the bitmap its 16-bit image.
  if (bits == 16) dib.NewPixelFormat = MakeDIBPixelFormat(5, 6, 5);
  dib.SetSize(w, h, bits);
  if (bits <= 8) {
    TDIBColorTable colors{};
    for (int c = 0; c < 256; ++c) colors[c] = TRGBQuad{uint8_t(c), uint8_t(255 - c), uint8_t(c * 7), 0};
    dib.SetColorTable(colors);
  }
  uint8_t* p = dib.GetBits();
  // 29 is odd, so any 256 bytes in a row are all different (7, 36, 65, ...). Size covers row
  // padding too, so padding is filled and later compared.
  for (int32_t i = 0; i < dib.Size(); ++i) p[i] = uint8_t(i * 29 + 7);
  // The PNG round trip relies on opaque alpha: it expects 24 bits back from a 32-bit source
  // without losing anything.
  if (bits == 32)
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) dib.PixelPtr(x, y)[3] = 255;
}

// Returns a copy, so a snapshot taken before a load still holds the old bytes afterwards.
std::vector<uint8_t> Pixels(TDIB& dib) {
  const uint8_t* bits = dib.GetBits();
  return std::vector<uint8_t>(bits, bits + dib.Size());
}

// Reads little-endian and needs four bytes from at onwards, without a bounds check. The top byte
// is cast before its shift because 0x80 << 24 does not fit in an int; the lower three do.
uint32_t U32(const std::vector<uint8_t>& v, size_t at) {
  return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | uint32_t(v[at + 3]) << 24;
}

// Copies from the start of the stream whatever its position, so it works directly after a save
// without rewinding.
std::vector<uint8_t> Contents(vcl::TMemoryStream& s) {
  const auto* p = static_cast<const uint8_t*>(s.Memory());
  return std::vector<uint8_t>(p, p + s.Size());
}

TEST(DIBStream, A2x2BitmapOf32BitsWritesTheDocumentedHeaders) {
  TDIB dib;
  Fill(dib, 2, 2);
  vcl::TMemoryStream s;
  dib.SaveToStream(&s);
  const std::vector<uint8_t> b = Contents(s);
  // 14 bytes of file header, 40 of info header and 2 * 2 * 4 = 16 of pixels. ASSERT stops here on
  // a mismatch, since the reads below would run past a shorter vector.
  ASSERT_EQ(b.size(), 70u);
  EXPECT_EQ(b[0] | b[1] << 8, 0x4D42);
  EXPECT_EQ(U32(b, 2), 70u);
  EXPECT_EQ(U32(b, 6), 0u);  // both reserved words
  EXPECT_EQ(U32(b, 10), 54u);
  EXPECT_EQ(U32(b, 14), 40u);
  // The height field is at 14 + 8. A negative height marks rows stored top to bottom, which is why
  // the pixel bytes below can be compared in memory order.
  EXPECT_EQ(int32_t(U32(b, 22)), -2);
  EXPECT_TRUE(std::equal(b.begin() + 54, b.end(), Pixels(dib).begin()));
}

TEST(DIBStream, EmptyBitmapWritesNothing) {
  TDIB dib;
  vcl::TMemoryStream s;
  dib.SaveToStream(&s);
  dib.WriteData(&s);
  EXPECT_EQ(s.Size(), 0);
}

TEST(DIBStream, RoundTripKeepsPixelsAndResolution) {
  for (int bits : {8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    TDIB src;
    src.SetPixelsPerInch(144, 0);  // set while empty: nothing to rescale
    Fill(src, 5, 3, bits);
    vcl::TMemoryStream s;
    src.SaveToStream(&s);
    // Saving leaves the position at the end; without the rewind the load would not start at the
    // file header.
    s.SetPosition(0);
    TDIB back;
    back.LoadFromStream(&s);
    EXPECT_EQ(back.Width(), 5);
    EXPECT_EQ(back.Height(), 3);
    EXPECT_EQ(back.BitCount(), bits);
    EXPECT_EQ(Pixels(back), Pixels(src));
    // Equal raw bytes say nothing about the palette at 8 bits or the masks at 16, so the resolved
    // colours are compared too.
    EXPECT_EQ(dibtest::MaxDifference(dibtest::ToRgba(Decoded(back)), dibtest::ToRgba(Decoded(src)), true), 0);
    EXPECT_EQ(back.PixelsPerInch(), 144);
  }
}

TEST(DIBStream, AnEmptyStreamLeavesTheBitmapUnchanged) {
  TDIB dib;
  Fill(dib, 3, 3);
  TDIBSharedImage* before = dib.Image();
  vcl::TMemoryStream empty;
  dib.LoadFromStream(&empty);
  // The same pointer, not just equal pixels: no new image may have been made.
  EXPECT_EQ(dib.Image(), before);
}

// Every rejected stream raises "DIB is invalid" and keeps the previous image.
TEST(DIBStream, HostileStreamsAreInvalidAndKeepThePreviousImage) {
  const std::vector<uint8_t> pixels(64, 0);
  // Prepends a 14-byte file header that is valid in itself, so the rejection has to come from the
  // image part. The pixel offset stays 54 whatever follows.
  auto file = [](Bytes image) {
    Bytes f;
    f.u16(0x4D42).u32(uint32_t(14 + image.v.size())).u32(0).u32(54).raw(image.v);
    return f;
  };
  // Some cases miss by very little. "short pixels" needs 4 * 4 * 4 = 64 bytes and has 63. "larger
  // than 256 MiB" needs 8193 * 8192 * 4 = 268468224 bytes, one column of 32768 bytes over the
  // limit. "RLE8 with 4 bits" pairs compression 1 with the wrong depth.
  const std::map<std::string, Bytes> cases = {
      {"short file header", Bytes{}.u16(0x4D42).u32(0)},
      {"wrong type", Bytes{}.u16(0x4D43).u32(0).u32(0).u32(54).raw(dibtest::InfoHeader(1, 1, 32).u32(0).v)},
      {"header size 64", file(Bytes{}.u32(64).fill(60, 0).raw(pixels))},
      {"RLE8 with 4 bits", file(dibtest::InfoHeader(2, 2, 4, 1).raw(pixels))},
      {"compression 5", file(dibtest::InfoHeader(2, 2, 24, 5).raw(pixels))},
      {"zero mask", file(dibtest::InfoHeader(2, 2, 16, 3).u32(0).u32(0x3E0).u32(0x1F).raw(pixels))},
      {"short pixels", file(dibtest::InfoHeader(4, 4, 32).fill(63, 0))},
      {"larger than 256 MiB", file(dibtest::InfoHeader(8193, 8192, 32).raw(pixels))},
      {"negative width", file(dibtest::InfoHeader(-4, 4, 32).raw(pixels))},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    TDIB dib;
    Fill(dib, 3, 2);
    TDIBSharedImage* before = dib.Image();
    const std::vector<uint8_t> pixelsBefore = Pixels(dib);
    vcl::TReadOnlyMemoryStream s(bytes.v.data(), int64_t(bytes.v.size()));
    // A try block rather than EXPECT_THROW, because the message is checked as well. An exception
    // of another type escapes and fails the test.
    try {
      dib.LoadFromStream(&s);
      ADD_FAILURE() << "accepted";
    } catch (const vcl::EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "DIB is invalid");
    }
    EXPECT_EQ(dib.Image(), before);
    EXPECT_EQ(dib.Width(), 3);
    // The pointer check alone would miss pixels overwritten in place.
    EXPECT_EQ(Pixels(dib), pixelsBefore);
  }
}

TEST(DIBStream, ReadDataOfNothingEmptiesAndOfAnImageReplaces) {
  TDIB dib;
  Fill(dib, 2, 2);
  vcl::TMemoryStream body;
  TDIB other;
  Fill(other, 4, 1, 24);
  other.WriteData(&body);
  body.SetPosition(0);
  dib.ReadData(&body);
  EXPECT_EQ(dib.Width(), 4);
  EXPECT_EQ(dib.BitCount(), 24);
  EXPECT_EQ(Pixels(dib), Pixels(other));
  vcl::TMemoryStream nothing;
  // ReadData differs from LoadFromStream here: no data empties the bitmap, where LoadFromStream
  // keeps the old image.
  dib.ReadData(&nothing);
  EXPECT_TRUE(dib.Empty());
}

TEST(DIBStream, RunLengthFilesAreDecodedAtLoadAndResaveAsPlainBmp) {
  TDIB dib;
  dib.LoadFromFile(Bmp("g/pal8rle.bmp"));
  EXPECT_FALSE(dib.Image()->Compressed);
  vcl::TMemoryStream s;
  dib.SaveToStream(&s);
  const std::vector<uint8_t> b = Contents(s);
  EXPECT_EQ(U32(b, 14 + 16), 0u);  // compression of the written header
  s.SetPosition(0);
  TDIB back;
  back.LoadFromStream(&s);
  // Equal bytes show that the image was already expanded at load; the resaved file holds those
  // pixels uncompressed.
  EXPECT_EQ(Pixels(back), Pixels(dib));
}

// The same rules as the codecs' own geometry check, so neither lets through what the other refuses.
TEST(DIBGeometry, BitmapAndCodecChecksAgree) {
  // 64-bit sizes let the cases go past what 32 bits hold, and their products further still.
  struct Case { int64_t w, h; int bits; };
  // The cases sit around the limits: 8192 x 8192 at 32 bits is exactly 256 MiB and one more row
  // exceeds it. Which ones pass is not stated, only that both checks give the same answer.
  for (const Case& c : {Case{100, 10, 24}, Case{100, 10, 1}, Case{1, -5, 16}, Case{0, 1, 32},
                        Case{1, 0, 32}, Case{1, INT32_MIN, 32}, Case{1, 1, 2}, Case{8192, 8192, 32},
                        Case{8192, 8193, 32}, Case{INT32_MAX, 1, 32},
                        Case{INT32_MAX, -INT32_MAX, 32}, Case{INT32_MAX, INT32_MAX, 1}}) {
    TDIBGeometry g;
    const bool dibOk = TryDIBGeometry(c.w, c.h, c.bits, g);
    const auto codec = dibcodec::CheckedGeometry(c.w, c.h, c.bits);
    ASSERT_EQ(dibOk, codec.has_value()) << c.w << "x" << c.h << "x" << c.bits;
    // The sizes mean something only on success, and the ASSERT above makes sure codec holds a
    // value before it is dereferenced.
    if (dibOk) {
      EXPECT_EQ(g.WidthBytes, codec->stride);
      EXPECT_EQ(g.Size, codec->size);
    }
  }
}


TEST(DIBFiles, EveryGoodBmpSuiteFileLoadsAndMatchesItsReference) {
  for (const std::string& name : dibtest::ListFiles(Bmp("g"), ".bmp")) {
    SCOPED_TRACE(name);
    const auto ref = dibtest::BmpSuiteGoodReferences().find(name);
    // A file in the folder without a reference entry stops the test, so adding one means extending
    // the table too.
    ASSERT_NE(ref, dibtest::BmpSuiteGoodReferences().end());
    TDIB dib;
    dib.LoadFromFile(Bmp("g/" + name));
    const auto expected = dibtest::DecodeReferencePng(Bmp("reference/" + ref->second + ".png"));
    ASSERT_TRUE(expected);
    EXPECT_EQ(dibtest::MaxDifference(dibtest::ToRgba(Decoded(dib)), *expected, false), 0);
  }
}

TEST(DIBFiles, QuestionableAndBadFilesLoadOrRaiseInvalid) {
  for (const char* folder : {"q", "b"}) {
    for (const std::string& name : dibtest::ListFiles(Bmp(folder), ".bmp")) {
      SCOPED_TRACE(name);
      TDIB dib;
      try {
        dib.LoadFromFile(Bmp(std::string(folder) + "/" + name));
        // A load may also return with the bitmap still empty; only a loaded image has its size
        // checked. The product is taken in 64 bits so it cannot overflow.
        if (!dib.Empty()) {
          EXPECT_EQ(int64_t(dib.Size()), int64_t(dib.WidthBytes()) * dib.Height());
        }
      } catch (const vcl::EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "DIB is invalid");
        // The bitmap is new in each pass, so keeping the previous image means staying empty.
        EXPECT_TRUE(dib.Empty());
      }
    }
  }
}

TEST(DIBFiles, PngAlphaIsPremultipliedOnlyWhenTheBitmapSaysSo) {
  TempFile file("rgba.png");
  dibtest::WriteFileBytes(file.path(), dibtest::PngRgba(200, 0, 0, 128));
  for (bool premultiplied : {true, false}) {
    SCOPED_TRACE(premultiplied);
    TDIB dib;
    // Must be set before the load, which is where the colours are multiplied.
    dib.Premultiplied = premultiplied;
    dib.LoadFromFile(file.path());
    ASSERT_EQ(dib.BitCount(), 32);
    const uint8_t* p = dib.GetBits();
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    if (premultiplied) {
      // Bytes are in blue, green, red, alpha order, so p[2] is red: 200 * 128 / 255 = 100.4. The
      // tolerance of 1 allows for either way of rounding.
      EXPECT_NEAR(p[2], 100, 1);
    } else {
      EXPECT_EQ(p[2], 200);
    }
    EXPECT_EQ(p[3], 128);
  }
}

TEST(DIBFiles, PngRoundTripKeepsColoursAndResolutionWithoutRescaling) {
  for (int bits : {8, 24, 32}) {
    SCOPED_TRACE(bits);
    // Created inside the loop, so each depth writes its own file and removes it before the next
    // pass.
    TempFile file("roundtrip.png");
    TDIB src;
    src.SetPixelsPerInch(144, 0);
    Fill(src, 6, 4, bits);
    src.SaveToFile(file.path());
    TDIB back;
    back.LoadFromFile(file.path());
    EXPECT_EQ(back.Width(), 6);  // no rescaling by the stored 144 dpi
    EXPECT_EQ(back.Height(), 4);
    EXPECT_EQ(back.BitCount(), 24);
    EXPECT_EQ(back.PixelsPerInch(), 144);
    // The 8-bit and 32-bit sources come back with 24 bits, so raw bytes cannot be compared, only
    // resolved colours.
    EXPECT_EQ(dibtest::MaxDifference(dibtest::ToRgba(Decoded(back)), dibtest::ToRgba(Decoded(src)), false), 0);
  }
}

TEST(DIBFiles, TgaFilesLoadByExtension) {
  // The upper-case extension is deliberate input: the loader has to recognise it regardless of
  // case.
  TempFile file("image.TGA");
  Bytes tga;
  // An 18-byte header for an uncompressed image 1 pixel wide and 2 high at 24 bits. The last byte,
  // 0, means rows run from bottom to top.
  tga.u8(0).u8(0).u8(2).u16(0).u16(0).u8(0).u16(0).u16(0).u16(1).u16(2).u8(24).u8(0);
  tga.u8(1).u8(2).u8(3).u8(4).u8(5).u8(6);
  dibtest::WriteFileBytes(file.path(), tga.v);
  TDIB dib;
  dib.LoadFromFile(file.path());
  ASSERT_EQ(dib.BitCount(), 24);
  EXPECT_EQ(dib.PixelPtr(0, 0)[0], 4);  // the file's first row is the bottom row
  EXPECT_EQ(dib.PixelPtr(0, 1)[0], 1);
}

TEST(DIBFiles, RejectedFilesRaiseInvalidAndKeepThePreviousImage) {
  // The file names double as case names, and their extensions select the loader. "short.tga" has
  // 10 bytes, fewer than the 18 of the header; "cut.tga" announces 4 x 4 pixels at 32 bits but
  // ends after its header.
  const std::map<std::string, std::vector<uint8_t>> cases = {
      {"bad.png", {0x89, 'P', 'N', 'G', 1, 2, 3}},
      {"short.tga", std::vector<uint8_t>(10, 0)},
      {"cut.tga", Bytes{}.u8(0).u8(0).u8(2).u16(0).u16(0).u8(0).u16(0).u16(0).u16(4).u16(4).u8(32).u8(0).v},
      {"bad.bmp", Bytes{}.u16(0x4D42).u32(0).u32(0).u32(54).u32(99).v},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    TempFile file(name);
    dibtest::WriteFileBytes(file.path(), bytes);
    TDIB dib;
    Fill(dib, 2, 2);
    TDIBSharedImage* before = dib.Image();
    EXPECT_THROW(dib.LoadFromFile(file.path()), vcl::EInvalidGraphic);
    EXPECT_EQ(dib.Image(), before);
  }
}

TEST(DIBFiles, DibExtensionIsABmpStream) {
  TempFile file("picture.dib");
  TDIB src;
  Fill(src, 3, 2);
  src.SaveToFile(file.path());
  TDIB back;
  back.LoadFromFile(file.path());
  EXPECT_EQ(Pixels(back), Pixels(src));
}

// The form property "DIB" is read with LoadFromStream and never written.
class FilerProbe : public vcl::TFiler {};

TEST(DIBFormProperty, DibIsReadOnlyAndLoadsABmpStream) {
  TDIB src;
  Fill(src, 2, 3);
  vcl::TMemoryStream s;
  src.SaveToStream(&s);
  s.SetPosition(0);
  TDIB dib;
  FilerProbe filer;
  filer.Collect(&dib);
  const vcl::TFiler::TBinaryProperty* p = filer.FindBinaryProperty("DIB");
  ASSERT_NE(p, nullptr);
  // Without HasData and WriteData there is nothing for a form writer to call, so the property can
  // be read but not stored.
  EXPECT_FALSE(p->HasData);
  EXPECT_FALSE(p->WriteData);
  ASSERT_TRUE(p->ReadData);
  // The callback acts on the bitmap that was collected, so dib has to outlive its use.
  p->ReadData(&s);
  EXPECT_EQ(Pixels(dib), Pixels(src));
}

TEST(DIBFormats, RegisteredForTheDibExtensionAndTheClipboardFormat) {
  InitDIBmp();
  const vcl::TPicture::TFileFormat* f = vcl::TPicture::FindFileFormat("dib");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Description, "Device Independent Bitmap");
  EXPECT_STREQ(f->Factory()->ClassName(), "TDIBmp");
  ASSERT_NE(vcl::TPicture::FindClipboardFormat(vcl::CF_DIB_FORMAT), nullptr);
  UnregisterDIBFormats();
  EXPECT_EQ(vcl::TPicture::FindFileFormat("dib"), nullptr);
  EXPECT_EQ(vcl::TPicture::FindClipboardFormat(vcl::CF_DIB_FORMAT), nullptr);
  // The registry is shared by the whole program, so the formats are put back for tests that run
  // later.
  RegisterDIBFormats();
  EXPECT_NE(vcl::TPicture::FindFileFormat("dib"), nullptr);
}

#ifdef _WIN32
TEST(DIBClipboard, FormatEightRoundTripsThroughAGlobalBlock) {
  TDIB src;
  Fill(src, 3, 2);
  uint16_t format = 0;
  vcl::TGlobalHandle data = nullptr;
  // A non-null start value, so the check below proves that the call cleared the palette itself.
  vcl::TPaletteHandle palette = reinterpret_cast<vcl::TPaletteHandle>(1);
  src.SaveToClipboardFormat(format, data, palette);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(format, vcl::CF_DIB_FORMAT);
  EXPECT_EQ(palette, nullptr);
  TDIB back;
  back.LoadFromClipboardFormat(format, data, nullptr);
  EXPECT_EQ(Pixels(back), Pixels(src));
  // The block is unlocked again after reading: a lock count of 0 lets it be freed.
  EXPECT_EQ(GlobalFlags(static_cast<HGLOBAL>(data)) & GMEM_LOCKCOUNT, 0u);
  // Loading does not take over the block; the test still owns it and frees it.
  GlobalFree(static_cast<HGLOBAL>(data));
}

TEST(DIBClipboard, MissingOrBadBlocksAreInvalid) {
  TDIB dib;
  Fill(dib, 2, 2);
  EXPECT_THROW(dib.LoadFromClipboardFormat(vcl::CF_DIB_FORMAT, nullptr, nullptr), vcl::EInvalidGraphic);
  // Eight zeroed bytes are enough, because the first four hold the header size and that alone must
  // cause the rejection.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
  *static_cast<uint32_t*>(GlobalLock(block)) = 64;  // unknown header size
  GlobalUnlock(block);
  EXPECT_THROW(dib.LoadFromClipboardFormat(vcl::CF_DIB_FORMAT, block, nullptr), vcl::EInvalidGraphic);
  // The lock has to be released on the throwing path too.
  EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
  GlobalFree(block);
  // Checked after both failures: neither may have touched the 2 x 2 image.
  EXPECT_EQ(dib.Width(), 2);
}
#endif

}  // namespace
