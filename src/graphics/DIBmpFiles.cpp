// TDIB's persistent forms: BMP streams and files, PNG and TGA files, the form property "DIB",
// run-length expansion and the picture-format registration. The byte formats live in the
// portable codecs (DIBmpCodec.h); this file turns their results into images.
// Every loader decodes straight into a new image (the codecs ask an image store for the pixel
// block), so a load needs the image once plus what the codec itself holds, and swaps it in only
// on success: a file that fails a check raises "DIB is invalid", a load that runs out of memory
// the toolkit's EOutOfMemory (never std::bad_alloc), and either leaves the bitmap as it was.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "DIBmp.h"
#include "DIBmpCodec.h"

namespace {

using dibcodec::DecodedImage;
using dibcodec::Status;

[[noreturn]] void RaiseInvalidDIB() { throw vcl::EInvalidGraphic(vcl::SInvalidDIB); }

// A TStream as the codecs' byte source. Remaining() comes from the stream's size, so run-length
// data is never read past the stream's end.
class StreamSource final : public dibcodec::ByteSource {
 public:
  explicit StreamSource(vcl::TStream* Stream) : Stream_(Stream) {
    const int64_t size = Stream->Size(), pos = Stream->Position();
    Left_ = size > pos ? static_cast<uint64_t>(size - pos) : 0;
  }
  size_t Read(void* Dst, size_t N) override {
    size_t done = 0;
    auto* out = static_cast<uint8_t*>(Dst);
    while (done < N) {
      const int32_t want = static_cast<int32_t>(std::min<size_t>(N - done, 1 << 30));
      const int32_t got = Stream_->Read(out + done, want);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
      if (got < want) break;
    }
    Left_ -= std::min<uint64_t>(Left_, done);
    return done;
  }
  uint64_t Remaining() const override { return Left_; }

 private:
  vcl::TStream* Stream_;
  uint64_t Left_ = 0;
};

// Frees an image that has not been handed to a bitmap yet (reference count 0).
struct NewImageDeleter {
  void operator()(TDIBSharedImage* Image) const { delete Image; }
};
using NewImagePtr = std::unique_ptr<TDIBSharedImage, NewImageDeleter>;

TDIBPixelFormat FormatOf(const DecodedImage& Img) {
  if (Img.bitCount == 16)
    return MakeDIBPixelFormatFromMasks(Img.masks.red, Img.masks.green, Img.masks.blue);
  return MakeDIBPixelFormat(8, 8, 8);
}

TDIBColorTable ColorsOf(const DecodedImage& Img) {
  TDIBColorTable colors{};
  for (size_t i = 0; i < colors.size(); ++i) {
    const uint32_t c = Img.colors[i];
    colors[i] = TRGBQuad{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                         static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 24)};
  }
  return colors;
}

// Gives a codec the pixels of an image it builds (NewImage, so the shared geometry check applies
// again): the decoded pixels land in their final place. Storage failures raise the bitmap's own
// errors (EOutOfMemory, EOutOfResources), which pass through the codec.
class TImageStore final : public dibcodec::PixelStore {
 public:
  // Target: the image to fill; null builds a new one, taken with Take().
  TImageStore(bool MemoryOnly, TDIBSharedImage* Target = nullptr) : MemoryOnly_(MemoryOnly), Target_(Target) {}
  uint8_t* Allocate(const DecodedImage& Img) override {
    TDIBSharedImage* image = Target_;
    if (!image) {
      Owned_.reset(new TDIBSharedImage());
      image = Owned_.get();
    }
    image->NewImage(Img.width, Img.height, Img.bitCount, FormatOf(Img), ColorsOf(Img), MemoryOnly_, false);
    if (image->WidthBytes != Img.stride || image->Size / image->WidthBytes != Img.height) RaiseInvalidDIB();
    std::memset(image->PBits, 0, static_cast<size_t>(image->Size));
    return image->PBits;
  }
  NewImagePtr Take() { return std::move(Owned_); }

 private:
  bool MemoryOnly_;
  TDIBSharedImage* Target_;
  NewImagePtr Owned_;
};

// Turns a codec's answer into the toolkit's errors. False for Empty.
bool CheckDecoded(Status S) {
  switch (S) {
    case Status::Ok: return true;
    case Status::Empty: return false;
    case Status::NoMemory: throw vcl::EOutOfMemory();
    case Status::Invalid: break;
  }
  RaiseInvalidDIB();
}

// Runs a load; running out of memory anywhere in it (the codec's buffers, headers, streams) is
// reported as the toolkit's EOutOfMemory.
template <class TLoad>
void Loading(TLoad&& Load) {
  try {
    Load();
  } catch (const std::bad_alloc&) {
    throw vcl::EOutOfMemory();
  }
}

std::string UpperExtension(const std::string& FileName) {
  const size_t slash = FileName.find_last_of("/\\");
  const size_t dot = FileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = FileName.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

void WriteWholeFile(const std::string& FileName, const std::vector<uint8_t>& Bytes) {
  vcl::TFileStream file(FileName, vcl::fmCreate);
  if (!Bytes.empty()) file.WriteBuffer(Bytes.data(), static_cast<int32_t>(Bytes.size()));
}

// BMP headers carry the resolution in pixels per metre (the same rounding as PNG).
int32_t ResolutionFromHeader(const DecodedImage& Img) {
  return Img.pixelsPerMetreX > 0 ? dibcodec::PixelsPerInchFromMetre(Img.pixelsPerMetreX) : 96;
}

std::unique_ptr<vcl::TGraphic> NewDIBmp() { return std::make_unique<TDIBmp>(); }
const int DIBmpClassTag = 0;

}  // namespace

// ---- image reading --------------------------------------------------------------------------------

void TDIBSharedImage::ReadData(vcl::TStream* Stream, bool MemoryOnly) {
  Loading([&] {
    StreamSource source(Stream);
    DecodedImage img;
    TImageStore store(MemoryOnly, this);
    CheckDecoded(dibcodec::ReadBmpImage(source, img, 0, &store));  // Empty: the image stays empty
  });
}

void TDIBSharedImage::DecompressInto(TDIBSharedImage& Target) const {
  if (!Compressed || !PBits || Size <= 0 || !Target.PBits) return;
  if (Target.Width != Width || Target.Height != Height || Target.BitCount != BitCount ||
      (BitCount != 4 && BitCount != 8))
    RaiseInvalidDIB();
  dibcodec::DecodeRle(std::span<const uint8_t>(PBits, static_cast<size_t>(Size)), BitCount, true,
                      Target.Width, Target.Height, Target.WidthBytes, Target.PBits);
}

// ---- BMP streams ------------------------------------------------------------------------------------

void TDIB::ReadData(vcl::TStream* Stream) {
  Loading([&] {
    StreamSource source(Stream);
    DecodedImage img;
    TImageStore store(MemoryOnly());
    if (!CheckDecoded(dibcodec::ReadBmpImage(source, img, 0, &store))) {
      Clear();
      return;
    }
    SetImage(store.Take().release());
    PixelsPerInch_ = ResolutionFromHeader(img);
    Changed();
  });
}

void TDIB::LoadFromStream(vcl::TStream* Stream) {
  Loading([&] {
    StreamSource source(Stream);
    DecodedImage img;
    TImageStore store(MemoryOnly());
    if (!CheckDecoded(dibcodec::ReadBmpFile(source, img, &store))) return;  // no bytes at all: unchanged
    SetImage(store.Take().release());
    PixelsPerInch_ = ResolutionFromHeader(img);
    Changed();
  });
}

void TDIB::WriteData(vcl::TStream* Stream) {
  if (GetEmpty()) return;
  GetBits();  // flushes pending platform drawing
  // The stored header with this bitmap's resolution in its pixels-per-metre fields.
  std::vector<uint8_t> info(Image_->BitmapInfo, Image_->BitmapInfo + Image_->BitmapInfoSize);
  const int32_t ppm = dibcodec::PngPixelsPerMetre(PixelsPerInch_);
  if (info.size() >= 40) {
    std::memcpy(&info[24], &ppm, 4);
    std::memcpy(&info[28], &ppm, 4);
  }
  Stream->WriteBuffer(info.data(), static_cast<int32_t>(info.size()));
  Stream->WriteBuffer(Image_->PBits, Image_->Size);
}

void TDIB::SaveToStream(vcl::TStream* Stream) {
  if (GetEmpty()) return;
  const uint32_t infoSize = static_cast<uint32_t>(Image_->BitmapInfoSize);
  const uint32_t fileSize = dibcodec::kBmpFileHeaderSize + infoSize + static_cast<uint32_t>(Image_->Size);
  const uint32_t offset = dibcodec::kBmpFileHeaderSize + infoSize;
  uint8_t header[dibcodec::kBmpFileHeaderSize] = {};
  header[0] = dibcodec::kBmpType & 0xFF;
  header[1] = dibcodec::kBmpType >> 8;
  for (int k = 0; k < 4; ++k) {
    header[2 + k] = static_cast<uint8_t>(fileSize >> (8 * k));
    header[10 + k] = static_cast<uint8_t>(offset >> (8 * k));
  }
  Stream->WriteBuffer(header, sizeof header);
  WriteData(Stream);
}

// ---- files ------------------------------------------------------------------------------------------

void TDIB::LoadFromFile(const std::string& FileName) {
  Loading([&] {
    const std::string ext = UpperExtension(FileName);
    if (ext == ".BMP" || ext == ".DIB") {  // ".dib" is our registered picture format: a BMP stream
      vcl::TFileStream file(FileName, vcl::fmOpenRead);
      LoadFromStream(&file);
    } else if (ext == ".PNG") {
      LoadFromPNG(FileName);
    } else if (ext == ".TGA") {
      LoadFromTGA(FileName);
    } else {
      vcl::TPicture picture;
      picture.LoadFromFile(FileName);
      Assign(&picture);
      UseMemory();
    }
  });
}

void TDIB::SaveToFile(const std::string& FileName) {
  if (UpperExtension(FileName) == ".PNG") {
    SaveToPNG(FileName, 0);
    return;
  }
  vcl::TFileStream file(FileName, vcl::fmCreate);
  SaveToStream(&file);
}

// The file is read as the codec goes; only the image and the codec's row buffers are held.
void TDIB::LoadFromPNG(const std::string& FileName) {
  Loading([&] {
    vcl::TFileStream file(FileName, vcl::fmOpenRead);
    StreamSource source(&file);
    DecodedImage img;
    TImageStore store(true);
    if (!CheckDecoded(dibcodec::ReadPng(source, img, {.premultiply = Premultiplied}, &store))) RaiseInvalidDIB();
    SetImage(store.Take().release());
    // Stored as it is: the file's resolution describes these pixels, nothing is rescaled.
    PixelsPerInch_ = dibcodec::PixelsPerInchFromMetre(img.pixelsPerMetreX);
    Changed();
  });
}

void TDIB::LoadFromTGA(const std::string& FileName) {
  Loading([&] {
    vcl::TFileStream file(FileName, vcl::fmOpenRead);
    StreamSource source(&file);
    DecodedImage img;
    TImageStore store(MemoryOnly());
    if (!CheckDecoded(dibcodec::ReadTga(source, img, &store))) {
      Clear();
      return;
    }
    SetImage(store.Take().release());
    Changed();
  });
}

// An 8-bit RGB PNG: 32-bit bitmaps lose their alpha; bitmaps below 24 bits are converted row by
// row on a copy (through their colour table or masks), never in place.
void TDIB::SaveToPNG(const std::string& FileName, int32_t Options) {
  if (GetEmpty()) return;
  GetBits();  // flushes pending drawing
  std::array<uint32_t, 256> colors{};
  for (size_t i = 0; i < colors.size(); ++i) {
    const TRGBQuad& q = Image_->ColorTable[i];
    colors[i] = q.rgbBlue | q.rgbGreen << 8 | q.rgbRed << 16 | static_cast<uint32_t>(q.rgbReserved) << 24;
  }
  const TDIBPixelFormat& f = Image_->PixelFormat;
  dibcodec::ImageView view{Width_, Height_, BitCount_, WidthBytes_, Image_->PBits, colors.data(),
                           dibcodec::BitMasks{static_cast<uint32_t>(f.RBitMask),
                                              static_cast<uint32_t>(f.GBitMask),
                                              static_cast<uint32_t>(f.BBitMask), 0}};
  if (BitCount_ != 16) view.masks = dibcodec::DefaultMasks(BitCount_);
  const std::vector<uint8_t> png =
      dibcodec::EncodePng(view, {.store = (Options & 1) != 0, .pixelsPerInch = PixelsPerInch_});
  if (png.empty()) throw vcl::EOutOfMemory();  // a valid bitmap fails to encode only for memory
  WriteWholeFile(FileName, png);
}

// ---- form streaming ---------------------------------------------------------------------------------

void TDIB::DefineProperties(vcl::TFiler* Filer) {
  vcl::TGraphic::DefineProperties(Filer);
  Filer->DefineBinaryProperty("DIB", vcl::TStreamProc::Bind<&TDIB::ReadDIBProperty>(this), {}, false);
}

void TDIB::ReadDIBProperty(vcl::TStream* Stream) { LoadFromStream(Stream); }

// ---- picture formats ----------------------------------------------------------------------------------

void RegisterDIBFormats() {
  vcl::TPicture::RegisterFileFormat("dib", "Device Independent Bitmap", &NewDIBmp, &DIBmpClassTag);
  vcl::TPicture::RegisterClipboardFormat(vcl::CF_DIB_FORMAT, &NewDIBmp, &DIBmpClassTag);
}

void UnregisterDIBFormats() { vcl::TPicture::UnregisterGraphicClass(&DIBmpClassTag); }

#ifndef _WIN32
// No clipboard off Windows: the framework's "not supported" answer.
void TDIB::LoadFromClipboardFormat(uint16_t Format, vcl::TGlobalHandle Data, vcl::TPaletteHandle Palette) {
  vcl::TGraphic::LoadFromClipboardFormat(Format, Data, Palette);
}
void TDIB::SaveToClipboardFormat(uint16_t& Format, vcl::TGlobalHandle& Data, vcl::TPaletteHandle& Palette) {
  vcl::TGraphic::SaveToClipboardFormat(Format, Data, Palette);
}
#endif
