// TDIB's persistent forms: BMP streams and files, PNG and TGA files, the form property "DIB",
// run-length expansion and the picture-format registration. The byte formats live in the
// portable codecs (DIBmpCodec.h); this file turns their results into images.
// Every loader builds a complete new image first and swaps it in only on success, so a file that
// fails a check raises "DIB is invalid" and leaves the bitmap as it was.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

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

// Fills a new, empty image from a decoded one (storage through NewImage, so the shared geometry
// check applies again).
void FillImage(TDIBSharedImage& Target, const DecodedImage& Img, bool MemoryOnly) {
  TDIBColorTable colors{};
  for (size_t i = 0; i < colors.size(); ++i) {
    const uint32_t c = Img.colors[i];
    colors[i] = TRGBQuad{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                         static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 24)};
  }
  Target.NewImage(Img.width, Img.height, Img.bitCount, FormatOf(Img), colors, MemoryOnly, false);
  if (Target.Size != static_cast<int32_t>(Img.pixels.size()) || Target.WidthBytes != Img.stride)
    RaiseInvalidDIB();
  std::memcpy(Target.PBits, Img.pixels.data(), Img.pixels.size());
}

NewImagePtr ImageFrom(const DecodedImage& Img, bool MemoryOnly) {
  NewImagePtr image(new TDIBSharedImage());
  FillImage(*image, Img, MemoryOnly);
  return image;
}

std::string UpperExtension(const std::string& FileName) {
  const size_t slash = FileName.find_last_of("/\\");
  const size_t dot = FileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = FileName.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

// A whole file, refused (as invalid) beyond the size any image of ours can come from.
std::vector<uint8_t> ReadWholeFile(const std::string& FileName) {
  vcl::TFileStream file(FileName, vcl::fmOpenRead);
  const int64_t size = file.Size();
  if (size < 0 || size > dibcodec::kMaxImageBytes) RaiseInvalidDIB();
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0) file.ReadBuffer(bytes.data(), static_cast<int32_t>(size));
  return bytes;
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
  StreamSource source(Stream);
  DecodedImage img;
  switch (dibcodec::ReadBmpImage(source, img)) {
    case Status::Empty: return;  // nothing to read: the image stays empty
    case Status::Invalid: RaiseInvalidDIB();
    case Status::Ok: break;
  }
  FillImage(*this, img, MemoryOnly);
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
  StreamSource source(Stream);
  DecodedImage img;
  const Status status = dibcodec::ReadBmpImage(source, img);
  if (status == Status::Invalid) RaiseInvalidDIB();
  if (status == Status::Empty) {
    Clear();
    return;
  }
  NewImagePtr image = ImageFrom(img, MemoryOnly());
  SetImage(image.release());
  PixelsPerInch_ = ResolutionFromHeader(img);
  Changed();
}

void TDIB::LoadFromStream(vcl::TStream* Stream) {
  StreamSource source(Stream);
  DecodedImage img;
  const Status status = dibcodec::ReadBmpFile(source, img);
  if (status == Status::Empty) return;  // no bytes at all: unchanged
  if (status == Status::Invalid) RaiseInvalidDIB();
  NewImagePtr image = ImageFrom(img, MemoryOnly());
  SetImage(image.release());
  PixelsPerInch_ = ResolutionFromHeader(img);
  Changed();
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
}

void TDIB::SaveToFile(const std::string& FileName) {
  if (UpperExtension(FileName) == ".PNG") {
    SaveToPNG(FileName, 0);
    return;
  }
  vcl::TFileStream file(FileName, vcl::fmCreate);
  SaveToStream(&file);
}

void TDIB::LoadFromPNG(const std::string& FileName) {
  const std::vector<uint8_t> bytes = ReadWholeFile(FileName);
  DecodedImage img;
  if (dibcodec::ReadPng(bytes, img, {.premultiply = Premultiplied}) != Status::Ok) RaiseInvalidDIB();
  NewImagePtr image = ImageFrom(img, true);
  SetImage(image.release());
  // Stored as it is: the file's resolution describes these pixels, nothing is rescaled.
  PixelsPerInch_ = dibcodec::PixelsPerInchFromMetre(img.pixelsPerMetreX);
  Changed();
}

void TDIB::LoadFromTGA(const std::string& FileName) {
  const std::vector<uint8_t> bytes = ReadWholeFile(FileName);
  DecodedImage img;
  switch (dibcodec::ReadTga(bytes, img)) {
    case Status::Invalid: RaiseInvalidDIB();
    case Status::Empty: Clear(); return;
    case Status::Ok: break;
  }
  NewImagePtr image = ImageFrom(img, MemoryOnly());
  SetImage(image.release());
  Changed();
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
