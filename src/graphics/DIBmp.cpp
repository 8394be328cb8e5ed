// Portable half of the bitmap unit: formats, geometry, storage, sharing, addressing, pixel modes,
// transfers between bitmaps, bit-count conversion, rescaling, the palette cache and the pool.
#include "DIBmp.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "DIBmpCodec.h"
#include "DIBmpKernels.h"
#include "DIBmpPlatform.h"
#include "DIBmpResize.h"
#include "DSP_IPP.h"

using vcl::TRect;

namespace {

// Ties to even, as everywhere in the toolkit (default rounding mode).
int64_t RoundHalfEven(double Value) { return static_cast<int64_t>(std::nearbyint(Value)); }

// Saturates instead of wrapping, so that cell positions computed in 64 bits keep their order when
// they are narrowed.
int32_t ClampToInt32(int64_t Value) {
  return static_cast<int32_t>(std::clamp<int64_t>(Value, INT32_MIN, INT32_MAX));
}

// Header fields are written into a plain byte buffer; the memcpy avoids any assumption about
// alignment or aliasing.
void StoreInt32(uint8_t* Where, int32_t Value) { std::memcpy(Where, &Value, 4); }

// Shifts left for positive counts and right for negative ones.
uint32_t ShiftBy(uint32_t Value, int32_t Count) {
  // C++ leaves shifts of 32 or more undefined, so they give 0 here. MakeDIBPixelFormat(16, 16, 16)
  // gets there: the red mask would move by 32 bits and becomes 0.
  if (Count >= 32 || Count <= -32) return 0;
  return Count >= 0 ? Value << Count : Value >> -Count;
}

int MaskRun(uint32_t Mask) { return dibcodec::MaskBitCount(Mask); }

uint8_t Saturate(int32_t Value) { return static_cast<uint8_t>(std::clamp(Value, 0, 255)); }

int32_t ClampAlpha(int32_t Alpha) { return std::clamp(Alpha, 0, 256); }

}  // namespace

// ---- pixel formats ------------------------------------------------------------------------------

TDIBPixelFormat MakeDIBPixelFormat(int32_t R, int32_t G, int32_t B) {
  R = std::clamp(R, 0, 16);
  G = std::clamp(G, 0, 16);
  B = std::clamp(B, 0, 16);
  auto Ones = [](int32_t N) { return static_cast<uint32_t>((uint64_t{1} << N) - 1); };
  TDIBPixelFormat F;
  F.RBitMask = static_cast<int32_t>(ShiftBy(Ones(R), G + B));
  F.GBitMask = static_cast<int32_t>(ShiftBy(Ones(G), B));
  F.BBitMask = static_cast<int32_t>(Ones(B));
  F.RBitCount = R;
  F.GBitCount = G;
  F.BBitCount = B;
  // The red and green shifts count to the left when packing, while the blue shift counts to the
  // left when unpacking; that is why PackDIBPixel negates BShift and UnpackDIBPixel negates the
  // other two. For 5-6-5 the shifts are 8, 3 and 3: red 0xFF becomes 0xFF00, masked to 0xF800, and
  // blue 0xFF becomes 0x1F.
  F.RShift = R + G + B - 8;
  F.GShift = G + B - 8;
  F.BShift = 8 - B;
  F.RLoss = 8 - R;
  F.GLoss = 8 - G;
  F.BLoss = 8 - B;
  return F;
}

// Only the bit counts of the masks are carried over. MakeDIBPixelFormat lays the channels out
// anew, blue lowest and red highest, whatever positions the masks had.
TDIBPixelFormat MakeDIBPixelFormatFromMasks(uint32_t RMask, uint32_t GMask, uint32_t BMask) {
  return MakeDIBPixelFormat(MaskRun(RMask), MaskRun(GMask), MaskRun(BMask));
}

// The low bits of a channel are cut off, not rounded: with five bits, values 0 to 7 all pack to 0.
uint32_t PackDIBPixel(const TDIBPixelFormat& F, uint32_t R, uint32_t G, uint32_t B) {
  return (ShiftBy(R & 0xFF, F.RShift) & static_cast<uint32_t>(F.RBitMask)) |
         (ShiftBy(G & 0xFF, F.GShift) & static_cast<uint32_t>(F.GBitMask)) |
         (ShiftBy(B & 0xFF, -F.BShift) & static_cast<uint32_t>(F.BBitMask));
}

void UnpackDIBPixel(const TDIBPixelFormat& F, uint32_t P, uint8_t& R, uint8_t& G, uint8_t& B) {
  // A channel of n < 8 bits sits in the top n bits; its top bits are repeated below it so that
  // the largest value maps to 255 and the scale stays even.
  auto Widen = [](uint32_t V, int32_t Bits) {
    V &= 0xFF;
    // The test guards the loop: with 0 bits Shift would stay 0 when doubled and the loop would not
    // end. With five bits, 0x80 becomes 0x84 and 0xF8 becomes 0xFF; a single set bit spreads in
    // three rounds to 0xFF.
    if (Bits > 0)
      for (int32_t Shift = Bits; Shift < 8; Shift *= 2) V |= V >> Shift;
    return static_cast<uint8_t>(V);
  };
  const uint32_t R0 = ShiftBy(P & static_cast<uint32_t>(F.RBitMask), -F.RShift);
  const uint32_t G0 = ShiftBy(P & static_cast<uint32_t>(F.GBitMask), -F.GShift);
  const uint32_t B0 = ShiftBy(P & static_cast<uint32_t>(F.BBitMask), F.BShift);
  R = Widen(R0, F.RBitCount);
  G = Widen(G0, F.GBitCount);
  B = Widen(B0, F.BBitCount);
}

TDIBPixelFormat FormatForDepth(int32_t BitCount, const TDIBPixelFormat& Format) {
  const uint32_t Used = static_cast<uint32_t>(Format.RBitMask | Format.GBitMask | Format.BBitMask);
  // The default 8-8-8 layout does not fit a 16-bit pixel, so it turns into 5-5-5 here, as does a
  // layout without masks. Other depths pass unchanged. Comparisons of a wanted format with an
  // image's format must go through this function too, or a default 16-bit bitmap would look
  // different from itself.
  if (BitCount == 16 && (Used > 0xFFFF || Used == 0)) return MakeDIBPixelFormat(5, 5, 5);
  return Format;
}

bool SameDIBMasks(const TDIBPixelFormat& A, const TDIBPixelFormat& B) {
  return A.RBitMask == B.RBitMask && A.GBitMask == B.GBitMask && A.BBitMask == B.BBitMask;
}

// ---- geometry -----------------------------------------------------------------------------------

static_assert(MaxDIBBytes == dibcodec::kMaxImageBytes, "the loaders and the bitmap share one size cap");

// Result is written only on success. A negative height is accepted as a row order and comes back
// as a positive row count.
bool TryDIBGeometry(int64_t Width, int64_t Height, int32_t BitCount, TDIBGeometry& Result) {
  const auto G = dibcodec::CheckedGeometry(Width, Height, BitCount);
  if (!G) return false;
  Result.WidthBytes = G->stride;
  Result.Size = G->size;
  Result.Rows = static_cast<int32_t>(Height < 0 ? -Height : Height);
  return true;
}

TDIBGeometry CheckedDIBGeometry(int64_t Width, int64_t Height, int32_t BitCount) {
  TDIBGeometry G;
  if (!TryDIBGeometry(Width, Height, BitCount, G)) throw vcl::EInvalidGraphic(vcl::SInvalidDIB);
  return G;
}

// ---- renderer seam ------------------------------------------------------------------------------

namespace {
// Read when a bitmap first asks for its renderer; a later change does not replace renderers that
// bitmaps already hold.
TDIBRendererFactory RendererFactory = nullptr;
int32_t RendererDisplayPPI = 96;
}  // namespace

void SetDIBRendererFactory(TDIBRendererFactory Factory) { RendererFactory = Factory; }
TDIBRendererFactory DIBRendererFactory() { return RendererFactory; }

bool InstallModuleRendererFactory() {
  const ModuleHandle Module = GetDspModule();
  // A missing module or symbol leaves an earlier factory in place. The result therefore tells
  // whether some factory is set, not whether this call found one.
  if (void* Symbol = Module ? ResolveModuleSymbol(Module, "AggCreateInstance") : nullptr)
    RendererFactory = reinterpret_cast<TDIBRendererFactory>(Symbol);
  return RendererFactory != nullptr;
}
void SetDIBRendererDisplayPPI(int32_t PPI) { RendererDisplayPPI = PPI; }
int32_t DIBRendererDisplayPPI() { return RendererDisplayPPI; }

// ---- shared image -------------------------------------------------------------------------------

TDIBSharedImage::TDIBSharedImage() : PixelFormat(MakeDIBPixelFormat(8, 8, 8)) {}

// Runs for heap images as well: FreeImage skips the section when there is no handle, but
// DeleteImageDC is called either way and has to cope with an image that never got a device
// context.
TDIBSharedImage::~TDIBSharedImage() {
  FreeImage();
  if (Palette) PaletteManager().Release(Palette);
  dibplatform::DeleteImageDC(*this);
}

// Builds the bitmap header in one block (40 bytes of fields, three masks for 16 bits, then the
// colours) and the storage after it. The header has to be complete before AllocImage, because
// CreateSection receives the image with it. A compressed image ends with Size 0 until
// AllocCompressedData is called.
void TDIBSharedImage::NewImage(int32_t AWidth, int32_t AHeight, int32_t ABitCount,
                               const TDIBPixelFormat& Format, const TDIBColorTable& AColorTable,
                               bool AMemoryOnly, bool ACompressed) {
  const TDIBGeometry G = CheckedDIBGeometry(AWidth, AHeight, ABitCount);  // before any allocation
  // Run-length coding exists for 8 and 4 bits only. Like the size check, this comes before
  // FreeImage, so a refused call leaves the old storage alone.
  if (ACompressed && ABitCount != 8 && ABitCount != 4) throw vcl::EInvalidGraphic(vcl::SInvalidDIB);
  FreeImage();  // a second call replaces the storage instead of leaking it
  BitCount = ABitCount;
  PixelFormat = FormatForDepth(ABitCount, Format);
  ColorCount = BitCount <= 8 ? 1 << BitCount : 0;
  // At 16 bits the three 4-byte masks sit between the header and the colours, hence 40 + 12. An
  // 8-bit image has 256 colours from offset 40, so its block takes 40 + 1024 = 1064 bytes.
  ColorTablePos = BitCount == 16 ? 52 : 40;
  BitmapInfoSize = ColorTablePos + 4 * ColorCount;
  InfoStorage_ = std::make_unique<uint8_t[]>(static_cast<size_t>(BitmapInfoSize));  // zeroed
  BitmapInfo = InfoStorage_.get();
  StoreInt32(BitmapInfo + 0, 40);
  StoreInt32(BitmapInfo + 4, AWidth);
  // A negative height in a bitmap header means that the top row comes first. PixelAt counts on
  // this order when it puts row 0 at PBits.
  StoreInt32(BitmapInfo + 8, -G.Rows);
  const uint16_t Planes = 1;
  const uint16_t Bits = static_cast<uint16_t>(BitCount);
  std::memcpy(BitmapInfo + 12, &Planes, 2);
  std::memcpy(BitmapInfo + 14, &Bits, 2);
  int32_t Compression = 0;
  // The header's compression codes: 3 announces the channel masks (BI_BITFIELDS), 1 and 2 stand
  // for 8-bit and 4-bit run-length data, 0 for plain rows.
  if (BitCount == 16) Compression = 3;
  else if (ACompressed) Compression = BitCount == 8 ? 1 : 2;
  StoreInt32(BitmapInfo + 16, Compression);
  if (BitCount == 16) {
    StoreInt32(BitmapInfo + 40, PixelFormat.RBitMask);
    StoreInt32(BitmapInfo + 44, PixelFormat.GBitMask);
    StoreInt32(BitmapInfo + 48, PixelFormat.BBitMask);
  }
  ColorTable = AColorTable;
  std::memcpy(BitmapInfo + ColorTablePos, ColorTable.data(), 4 * static_cast<size_t>(ColorCount));
  Compressed = ACompressed;
  // Run-length data is kept in HeapPixels_, so a compressed image gets neither a section nor a
  // device context. Without platform sections every image falls back to the heap.
  MemoryOnly = AMemoryOnly || ACompressed || !dibplatform::HasSections();
  if (!MemoryOnly) dibplatform::CreateImageDC(*this);
  AllocImage(AWidth, G.Rows);
}

void TDIBSharedImage::AllocImage(int32_t AWidth, int32_t AHeight) {
  const TDIBGeometry G = CheckedDIBGeometry(AWidth, AHeight, BitCount);
  Width = AWidth;
  Height = G.Rows;
  WidthBytes = G.WidthBytes;
  if (Compressed) {
    Size = 0;  // the data arrives through AllocCompressedData
    return;
  }
  if (MemoryOnly) {
    // The nothrow form turns a failed allocation into the library's own exception. The bytes are
    // not initialised, which is why Rescale and ConvertBitCount clear a new image before filling
    // it.
    HeapPixels_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(G.Size)]);
    if (!HeapPixels_) throw vcl::EOutOfMemory();
    PBits = HeapPixels_.get();
    Size = G.Size;
  } else {
    Size = G.Size;
    // The size is in the header before the section is made from it. If that fails, Size goes back
    // to 0 so that the image does not claim pixels it lacks.
    if (BitmapInfo) StoreInt32(BitmapInfo + 20, Size);
    try {
      dibplatform::CreateSection(*this);
    } catch (...) {
      Size = 0;
      throw;
    }
  }
  if (BitmapInfo) StoreInt32(BitmapInfo + 20, Size);
}

// Gives a buffer of Count bytes that the caller fills; the image keeps ownership, and a further
// call replaces the buffer. Setting Size is what makes the image count as non-empty in
// ReadImageValues, so a bitmap should read its values after this.
uint8_t* TDIBSharedImage::AllocCompressedData(int32_t Count) {
  if (!Compressed || Count <= 0 || Count > MaxDIBBytes) throw vcl::EInvalidGraphic(vcl::SInvalidDIB);
  HeapPixels_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(Count)]);
  if (!HeapPixels_) throw vcl::EOutOfMemory();
  PBits = HeapPixels_.get();
  Size = Count;
  if (BitmapInfo) StoreInt32(BitmapInfo + 20, Size);
  return PBits;
}

// PBits only points into the section or the heap block, so it is cleared with them. The header,
// Width and Height stay, so the image needs a new allocation or its destructor next.
void TDIBSharedImage::FreeImage() {
  if (Handle) dibplatform::FreeSection(*this);
  HeapPixels_.reset();
  PBits = nullptr;
  Size = 0;
}

// ColorTable is the master copy; the header and the section hold copies of it. Code that writes
// ColorTable has to call this afterwards, or the platform draws with the old colours. True-colour
// images have no entries and return at once.
void TDIBSharedImage::StoreColorTable() {
  if (!BitmapInfo || ColorCount <= 0) return;
  std::memcpy(BitmapInfo + ColorTablePos, ColorTable.data(), 4 * static_cast<size_t>(ColorCount));
  if (Handle) dibplatform::SetSectionColors(*this);
}

TDIBSharedImage* TDIBSharedImage::Empty() {
  // Lives for the whole process: bitmaps may outlive any finalisation order.
  static TDIBSharedImage* const Image = [] {
    // This image stands outside reference counting: ReplaceImage and the TDIB destructor skip
    // Reference and Release for it, so it is never freed. All empty bitmaps point at it, so nobody
    // may write to it.
    auto* I = new TDIBSharedImage();
    I->InfoStorage_ = std::make_unique<uint8_t[]>(40);
    I->BitmapInfo = I->InfoStorage_.get();
    I->BitmapInfoSize = 40;
    I->ColorTablePos = 40;
    StoreInt32(I->BitmapInfo, 40);
    const uint16_t Planes = 1;
    std::memcpy(I->BitmapInfo + 12, &Planes, 2);
    I->MemoryOnly = true;
    return I;
  }();
  return Image;
}

// ---- TDIB: construction and size -------------------------------------------------------------

TDIB::TDIB() : NewPixelFormat(MakeDIBPixelFormat(8, 8, 8)), Image_(TDIBSharedImage::Empty()) {
  // The set-up comes first because it loads the row routines and the renderer factory. The bitmap
  // then starts on the shared empty image without allocating pixels, and SelectPixelRoutines binds
  // the pixel events to the routines that do nothing.
  InitDIBmp();
  ReadImageValues();
  SelectPixelRoutines();
}

TDIB::TDIB(int32_t AWidth, int32_t AHeight, int32_t ABitCount, bool AMemoryOnly) : TDIB() {
  // Sizes below 1 become 1, so this constructor gives a 1 x 1 bitmap where SetSize would empty it.
  // If BuildImage throws, the delegated constructor has already finished, so the destructor still
  // runs.
  auto Image = BuildImage(std::max(AWidth, 1), std::max(AHeight, 1), ABitCount, NewPixelFormat, AMemoryOnly);
  ReplaceImage(Image.release());
  MarkPaletteModified();
}

TDIB::TDIB(TDIB* Source, bool CopyPixels) : TDIB() {
  if (!Source || Source->GetEmpty()) return;  // a copy of nothing is empty
  NewPixelFormat = Source->Image_->PixelFormat;
  auto Image = BuildImage(Source->Width_, Source->Height_, Source->BitCount_, NewPixelFormat,
                          Source->Image_->MemoryOnly);
  Image->ColorTable = Source->Image_->ColorTable;
  Image->StoreColorTable();
  if (CopyPixels) {
    // Run-length data can skip pixels; clearing first makes those read as index 0. Plain pixels
    // can be copied as one block because both images have the same size, depth and masks.
    if (Source->Image_->Compressed) {
      std::memset(Image->PBits, 0, static_cast<size_t>(Image->Size));
      Source->Image_->DecompressInto(*Image);
    } else {
      Source->FlushPlatform();
      std::memcpy(Image->PBits, Source->Image_->PBits, static_cast<size_t>(Image->Size));
    }
  }
  ReplaceImage(Image.release());
  PixelsPerInch_ = Source->PixelsPerInch_;
  MarkPaletteModified();
}

// The renderer points into the image's pixels and the canvas holds its device context, so both go
// before the image is released.
TDIB::~TDIB() {
  FreeRenderer();
  Canvas_.reset();
  if (!Image_->IsSharedEmpty()) Image_->Release();
}

// The new image takes over the current colour table and has no reference yet. The unique_ptr frees
// it if a later step throws; callers hand it over with release() once it is complete.
std::unique_ptr<TDIBSharedImage> TDIB::BuildImage(int32_t AWidth, int32_t AHeight, int32_t ABitCount,
                                                  const TDIBPixelFormat& Format, bool AMemoryOnly) const {
  auto Image = std::make_unique<TDIBSharedImage>();
  Image->NewImage(AWidth, AHeight, ABitCount, Format, Image_->ColorTable, AMemoryOnly, false);
  return Image;
}

void TDIB::ReadImageValues() {
  BitCount_ = Image_->BitCount;
  // This is 0 for 1-bit and 4-bit images, so PixelAt gives the start of the row for them, and the
  // indexed routines find their byte themselves.
  BytesPerPixel_ = BitCount_ / 8;
  WidthBytes_ = Image_->WidthBytes;
  // Size decides whether there is an image: without pixel data both dimensions read 0, even if the
  // shared image has them.
  Width_ = Image_->Size ? Image_->Width : 0;
  Height_ = Image_->Size ? Image_->Height : 0;
}

void TDIB::ResetViewState() {
  OriginX_ = OriginY_ = 0;
  ClipRect_ = TRect{0, 0, Width_, Height_};
  UpdateBits();
}

// Takes image coordinates, so callers add the origin first. The offset is computed at pointer
// width, because a row number times the stride may not fit 32 bits.
uint8_t* TDIB::PixelAt(int32_t X, int32_t Y) const {
  const intptr_t Offset = static_cast<intptr_t>(Y) * WidthBytes_ + static_cast<intptr_t>(X) * BytesPerPixel_;
  return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(Image_->PBits) + Offset);
}

// The one place where a bitmap changes its image. It takes a reference on NewImage and drops that
// on the old one, which may destroy it, so the geometries are compared beforehand. The steps after
// that build on each other: the cached values feed the view, the view and depth feed the pixel
// routines, and the renderer is attached last with the final pixels and clip.
void TDIB::ReplaceImage(TDIBSharedImage* NewImage, bool KeepView) {
  if (NewImage == Image_) return;
  const bool SameGeometry = NewImage->Width == Image_->Width && NewImage->Height == Image_->Height;
  if (!NewImage->IsSharedEmpty()) NewImage->Reference();
  TDIBSharedImage* Old = Image_;
  Image_ = NewImage;
  if (!Old->IsSharedEmpty()) Old->Release();
  // A canvas may be calling us (its changing notification): rebind it instead of freeing it.
  if (Canvas_) Canvas_->SetHandle(Image_->DC);
  ReadImageValues();
  // Unique and UseMemory copy the same picture and ask to keep origin and clip. UpdateBits is
  // still needed, since the pixels now lie at another address.
  if (KeepView && SameGeometry) UpdateBits();
  else ResetViewState();
  SelectPixelRoutines();
  AttachRenderer();
}

void TDIB::SetImage(TDIBSharedImage* Image) { ReplaceImage(Image ? Image : TDIBSharedImage::Empty()); }

void TDIB::SetSize(int32_t AWidth, int32_t AHeight, int32_t ABitCount) {
  // The wanted format goes through FormatForDepth first: a 5-5-5 bitmap with the default 8-8-8
  // request then counts as unchanged and keeps its pixels.
  if (AWidth == Width_ && AHeight == Height_ && ABitCount == BitCount_ &&
      SameDIBMasks(Image_->PixelFormat, FormatForDepth(ABitCount, NewPixelFormat)))
    return;
  if (AWidth <= 0 || AHeight <= 0) {
    Clear();
    return;
  }
  // The old pixels are not carried over; only the colour table and the kind of storage are.
  auto Image = BuildImage(AWidth, AHeight, ABitCount, NewPixelFormat, Image_->MemoryOnly);
  ReplaceImage(Image.release());
  MarkPaletteModified();
}

// An empty bitmap becomes an 8-bit one with the other side set to 1: width 20 gives 20 x 1, and a
// height of 10 after that gives 20 x 10. Changing the size of a filled bitmap drops its pixels.
void TDIB::SetWidth(int32_t Value) {
  if (Value <= 0) Clear();
  else if (GetEmpty()) SetSize(Value, std::max(Height_, 1), 8);
  else SetSize(Value, Height_, BitCount_);
}

void TDIB::SetHeight(int32_t Value) {
  if (Value <= 0) Clear();
  else if (GetEmpty()) SetSize(std::max(Width_, 1), Value, 8);
  else SetSize(Width_, Value, BitCount_);
}

// Unlike the two size setters this keeps the picture: a filled bitmap is converted. An empty one
// becomes 1 x 1 at the given depth.
void TDIB::SetBitCount(int32_t Value) {
  if (Value <= 0) Clear();
  else if (GetEmpty()) SetSize(std::max(Width_, 1), std::max(Height_, 1), Value);
  else ConvertBitCount(Value);
}

void TDIB::Clear() {
  ReplaceImage(TDIBSharedImage::Empty());
  Changed();
}

// ---- sharing ------------------------------------------------------------------------------------

void TDIB::AssignFromDIB(TDIB* Source) {
  // No pixels are copied: both bitmaps refer to one image until Changing or SetColorTable
  // separates them through Unique. Assigning a bitmap to itself only sends the notification.
  if (Source != this) {
    ReplaceImage(Source->Image_);
    PixelsPerInch_ = Source->PixelsPerInch_;
  }
  Changed();
}

void TDIB::Assign(vcl::TPersistent* Source) {
  if (!Source) {
    Clear();
    return;
  }
  if (auto* DIB = dynamic_cast<TDIB*>(Source)) {
    AssignFromDIB(DIB);
    return;
  }
  // A picture is unwrapped and its graphic goes through Assign again, so a TDIB held by a picture
  // ends up shared like one assigned directly.
  if (auto* Picture = dynamic_cast<vcl::TPicture*>(Source)) {
    if (Picture->Graphic()) Assign(Picture->Graphic());
    else Clear();
    return;
  }
  AssignPlatform(Source);
}

void TDIB::CopyImageInto(TDIBSharedImage& Target) const {
  if (Image_->Compressed) {
    std::memset(Target.PBits, 0, static_cast<size_t>(Target.Size));
    Image_->DecompressInto(Target);
    return;
  }
  FlushPlatform();
  // The smaller size limits the copy, so neither block is overrun if the two differ.
  std::memcpy(Target.PBits, Image_->PBits, static_cast<size_t>(std::min(Target.Size, Image_->Size)));
}

// Gives this bitmap an uncompressed image of its own before a write, so that others sharing the
// old one keep their pixels. It returns early only if the image is unshared, plain and of the
// wanted kind of storage.
void TDIB::Unique(bool AMemoryOnly) {
  if (Image_->IsSharedEmpty()) return;
  if (Image_->RefCount() <= 1 && !Image_->Compressed && Image_->MemoryOnly == AMemoryOnly) return;
  // Only an image already on the heap stays there. Unique(true) on a section image gives another
  // section; Unique(false) on a heap image asks for a section, which NewImage provides where the
  // platform has them.
  const bool Heap = AMemoryOnly && Image_->MemoryOnly;
  auto Image = std::make_unique<TDIBSharedImage>();
  Image->NewImage(Image_->Width, Image_->Height, Image_->BitCount, Image_->PixelFormat, Image_->ColorTable,
                  Heap, false);
  CopyImageInto(*Image);
  ReplaceImage(Image.release(), true);
}

void TDIB::Changing() { Unique(false); }

void TDIB::UseSection() {
  if (Image_->IsSharedEmpty() || !Image_->MemoryOnly || !dibplatform::HasSections()) return;
  Unique(false);
}

// Moves the pixels to plain heap memory and decodes run-length data on the way. It does not
// separate a shared image: one already plain and on the heap is left as it is, shared or not.
void TDIB::UseMemory() {
  if (Image_->IsSharedEmpty() || (Image_->MemoryOnly && !Image_->Compressed)) return;
  auto Image = std::make_unique<TDIBSharedImage>();
  Image->NewImage(Image_->Width, Image_->Height, Image_->BitCount, Image_->PixelFormat, Image_->ColorTable,
                  true, false);
  CopyImageInto(*Image);
  ReplaceImage(Image.release(), true);
}

// Run-length data has no fixed rows to point at, so it is decoded first, and queued platform
// drawing has to land before the caller reads. The image may still be shared: without a Changing
// call before it, a write through the pointer shows in every bitmap that uses the image.
uint8_t* TDIB::GetBits() {
  if (Image_->Compressed) UseMemory();
  FlushPlatform();
  return Bits_;
}

uint8_t* TDIB::ScanLine(int32_t Y) {
  if (Image_->Compressed) UseMemory();
  FlushPlatform();
  return RowPtr(Y);
}

// Heap images have no device context, so platform drawing can be pending only for the others.
void TDIB::FlushPlatform() const {
  if (!Image_->MemoryOnly) dibplatform::Flush();
}

// ---- origin and clip ---------------------------------------------------------------------------

TRect TDIB::DrawingBounds() const { return TRect{-OriginX_, -OriginY_, Width_ - OriginX_, Height_ - OriginY_}; }

// Drawing coordinates plus the origin give image coordinates. The clip moves by the opposite
// amount, so its sum with the origin, which is the renderer's clip box, stays the same; that is
// why only the transform has to follow.
void TDIB::MoveOrigin(int32_t DX, int32_t DY, int32_t Flags) {
  OriginX_ += DX;
  OriginY_ += DY;
  UpdateBits();
  ClipRect_ = vcl::OffsetRect(ClipRect_, -DX, -DY);  // the same pixels stay clipped in
  if (Flags & 1) UpdateRendererTransform();
}

void TDIB::ResetClip() {
  ClipRect_ = DrawingBounds();
  UpdateRendererClip();
  UpdateRendererTransform();
}

// Replaces the clip instead of narrowing it; only the bitmap's bounds limit R. Without bit 1 in
// Flags the renderer keeps its former box.
void TDIB::SetClipRect(const TRect& R, int32_t Flags) {
  vcl::IntersectRect(ClipRect_, R, DrawingBounds());
  if (Flags & 1) UpdateRendererClip();
}

// The new clip is the common part of A and B within the bitmap; the clip in force before plays no
// part. False means that nothing is left to draw.
bool TDIB::IntersectClip(const TRect& A, const TRect& B, int32_t Flags) {
  TRect R;
  vcl::IntersectRect(R, A, B);
  SetClipRect(R, Flags);
  return !ClipRect_.IsEmpty();
}

bool TDIB::ClipToRect(TRect& R) const { return vcl::IntersectRect(R, R, ClipRect_); }

// Trims a copy to the source's bounds and the target's clip, moving source and target start
// together. Copying columns 0..50 to X = -10 with a target clip of 0..30 gives source columns
// 10..40 at X = 0. If nothing remains, SrcRect is emptied and X and Y keep their values.
bool TDIB::ClipBlit(const TDIB* Dest, int32_t& X, TRect& SrcRect, int32_t& Y) const {
  if (!Dest) return false;
  // Work in 64 bits: positions and sizes come from callers and may be extreme.
  int64_t L = SrcRect.Left, T = SrcRect.Top, R = SrcRect.Right, B = SrcRect.Bottom;
  int64_t DX = X, DY = Y;
  const TRect S = DrawingBounds();
  const TRect& C = Dest->ClipRect_;
  auto FitStart = [](int64_t& Start, int64_t& Pos, int64_t Limit) {
    if (Start < Limit) {
      Pos += Limit - Start;
      Start = Limit;
    }
  };
  FitStart(L, DX, S.Left);
  FitStart(T, DY, S.Top);
  R = std::min<int64_t>(R, S.Right);
  B = std::min<int64_t>(B, S.Bottom);
  if (DX < C.Left) {
    L += C.Left - DX;
    DX = C.Left;
  }
  if (DY < C.Top) {
    T += C.Top - DY;
    DY = C.Top;
  }
  R = std::min<int64_t>(R, L + (C.Right - DX));
  B = std::min<int64_t>(B, T + (C.Bottom - DY));
  if (R <= L || B <= T) {
    SrcRect = TRect{};
    return false;
  }
  // The casts lose nothing: the trimmed source lies within its bitmap's bounds and the target
  // start within the clip.
  SrcRect = TRect{static_cast<int32_t>(L), static_cast<int32_t>(T), static_cast<int32_t>(R), static_cast<int32_t>(B)};
  X = static_cast<int32_t>(DX);
  Y = static_cast<int32_t>(DY);
  return true;
}

// ---- per-pixel routines ------------------------------------------------------------------------

void TDIB::SetPixelMode(uint8_t Mode) {
  PixelMode_ = Mode;
  SelectPixelRoutines();
}

// Depth and mode are decided once here instead of at each pixel. The choice goes stale when the
// image or the mode changes, so ReplaceImage and SetPixelMode both call this.
void TDIB::SelectPixelRoutines() {
  // The mode value is also the index into the arrays of four and the template argument of the
  // routines, so a value above pmChannel is treated as a copy.
  const int Mode = PixelMode_ <= pmChannel ? int{PixelMode_} : int{pmCopy};
  auto Pick = [&](auto Get, auto Set0, auto Set1, auto Set2, auto Set3, auto B0, auto B1, auto B2, auto B3) {
    OnGetPixel = Get;
    const TSetPixelEvent Sets[4] = {Set0, Set1, Set2, Set3};
    const TBlendPixelEvent Blends[4] = {B0, B1, B2, B3};
    OnSetPixel = Sets[Mode];
    OnBlendPixel = Blends[Mode];
  };
  using G = TGetPixelEvent;
  using S = TSetPixelEvent;
  using B = TBlendPixelEvent;
  // An image without pixels or with run-length data has no addressable pixels; depth 0 sends it to
  // the routines that do nothing.
  switch (Image_->Size && !Image_->Compressed ? BitCount_ : 0) {
    case 32:
      Pick(G::Bind<&TDIB::GetTrue<4>>(this), S::Bind<&TDIB::SetTrue<4, 0>>(this), S::Bind<&TDIB::SetTrue<4, 1>>(this),
           S::Bind<&TDIB::SetTrue<4, 2>>(this), S::Bind<&TDIB::SetTrue<4, 3>>(this),
           B::Bind<&TDIB::BlendTrue<4, 0>>(this), B::Bind<&TDIB::BlendTrue<4, 1>>(this),
           B::Bind<&TDIB::BlendTrue<4, 2>>(this), B::Bind<&TDIB::BlendTrue<4, 3>>(this));
      break;
    case 24:
      Pick(G::Bind<&TDIB::GetTrue<3>>(this), S::Bind<&TDIB::SetTrue<3, 0>>(this), S::Bind<&TDIB::SetTrue<3, 1>>(this),
           S::Bind<&TDIB::SetTrue<3, 2>>(this), S::Bind<&TDIB::SetTrue<3, 3>>(this),
           B::Bind<&TDIB::BlendTrue<3, 0>>(this), B::Bind<&TDIB::BlendTrue<3, 1>>(this),
           B::Bind<&TDIB::BlendTrue<3, 2>>(this), B::Bind<&TDIB::BlendTrue<3, 3>>(this));
      break;
    case 16:
      Pick(G::Bind<&TDIB::Get16>(this), S::Bind<&TDIB::Set16<0>>(this), S::Bind<&TDIB::Set16<1>>(this),
           S::Bind<&TDIB::Set16<2>>(this), S::Bind<&TDIB::Set16<3>>(this), B::Bind<&TDIB::Blend16<0>>(this),
           B::Bind<&TDIB::Blend16<1>>(this), B::Bind<&TDIB::Blend16<2>>(this), B::Bind<&TDIB::Blend16<3>>(this));
      break;
    case 1:
    case 4:
    case 8:
      // Indices cannot be added or subtracted as colours, so these depths ignore the pixel mode.
      OnGetPixel = G::Bind<&TDIB::GetIndexed>(this);
      OnSetPixel = S::Bind<&TDIB::SetIndexed>(this);
      OnBlendPixel = B::Bind<&TDIB::BlendIndexed>(this);
      break;
    default:
      OnGetPixel = G::Bind<&TDIB::GetNone>(this);
      OnSetPixel = S::Bind<&TDIB::SetNone>(this);
      OnBlendPixel = B::Bind<&TDIB::BlendNone>(this);
      break;
  }
}

namespace {

// One byte of a pixel written in a mode: copy, add, subtract.
template <int Mode>
uint8_t SetByte(uint8_t D, uint8_t C) {
  // The operands are promoted to int, so 200 + 100 is compared as 300 and stops at 255 instead of
  // wrapping.
  if constexpr (Mode == pmAdd) return static_cast<uint8_t>(std::min(D + C, 255));
  else if constexpr (Mode == pmSubtract) return static_cast<uint8_t>(std::max(D - C, 0));
  else return C;
}

// One byte blended in a mode with Alpha in 0..256 (the channel mode blends as copy).
template <int Mode>
uint8_t BlendByte(uint8_t D, uint8_t C, int32_t Alpha) {
  // Alpha ends at 256, not 255, so that the shift by 8 gives the full colour back: C * 256 >> 8 is
  // C. Half strength of 255 gives 255 * 128 >> 8 = 127.
  if constexpr (Mode == pmAdd) return static_cast<uint8_t>(std::min(D + ((C * Alpha) >> 8), 255));
  else if constexpr (Mode == pmSubtract) return static_cast<uint8_t>(std::max(D - ((C * Alpha) >> 8), 0));
  else return Saturate(D + (((C - D) * Alpha) >> 8));  // arithmetic shift floors negative products
}

template <int Bytes, int Mode, class Op>
void ApplyBytes(uint8_t* P, uint32_t Color, int32_t Channel, Op Fn) {
  if constexpr (Mode == pmChannel) {
    // A channel the pixel does not have is skipped: channel 3 writes nothing to a 24-bit or 16-bit
    // pixel.
    if (Channel < Bytes) P[Channel] = Fn(P[Channel], static_cast<uint8_t>(Color >> (8 * Channel)));
  } else {
    for (int I = 0; I < Bytes; ++I) P[I] = Fn(P[I], static_cast<uint8_t>(Color >> (8 * I)));
  }
}

}  // namespace

template <int Bytes>
uint32_t TDIB::GetTrue(int32_t X, int32_t Y) {
  const uint8_t* P = PixelPtr(X, Y);
  uint32_t V = P[0] | (P[1] << 8) | (P[2] << 16);
  // The cast comes before the shift, because the top byte moved by 24 bits would not fit a signed
  // int. A 24-bit pixel reads with a top byte of 0.
  if constexpr (Bytes == 4) V |= static_cast<uint32_t>(P[3]) << 24;
  return V;
}

template <int Bytes, int Mode>
void TDIB::SetTrue(int32_t X, int32_t Y, uint32_t Color) {
  ApplyBytes<Bytes, Mode>(PixelPtr(X, Y), Color, PixelChannel_, [](uint8_t D, uint8_t C) {
    // ApplyBytes has already picked the single byte in channel mode, so the byte itself is simply
    // copied.
    return SetByte<Mode == pmChannel ? pmCopy : Mode>(D, C);
  });
}

template <int Bytes, int Mode>
void TDIB::BlendTrue(int32_t X, int32_t Y, int32_t Alpha, uint32_t Color) {
  const int32_t A = ClampAlpha(Alpha);
  ApplyBytes<Bytes, Mode>(PixelPtr(X, Y), Color, PixelChannel_, [A](uint8_t D, uint8_t C) {
    return BlendByte<Mode == pmChannel ? pmCopy : Mode>(D, C, A);
  });
}

uint32_t TDIB::Get16(int32_t X, int32_t Y) {
  uint16_t P;
  std::memcpy(&P, PixelPtr(X, Y), 2);
  uint8_t R, G, B;
  UnpackDIBPixel(Image_->PixelFormat, P, R, G, B);
  // Blue goes into the low byte, the order GetTrue gives for 24-bit and 32-bit pixels, so that
  // callers see one layout at each of these depths.
  return B | (G << 8) | (R << 16);
}

// The pixel is widened to three bytes, changed and packed again. Channels that are not written
// survive the round trip, because packing cuts off just the bits that widening repeated: five bits
// 0x10 become 0x84 and then 0x10 again.
template <int Mode>
void TDIB::Set16(int32_t X, int32_t Y, uint32_t Color) {
  uint8_t Bytes[3];
  const uint32_t Current = Get16(X, Y);
  for (int I = 0; I < 3; ++I) Bytes[I] = static_cast<uint8_t>(Current >> (8 * I));
  ApplyBytes<3, Mode>(Bytes, Color, PixelChannel_, [](uint8_t D, uint8_t C) {
    return SetByte<Mode == pmChannel ? pmCopy : Mode>(D, C);
  });
  const uint16_t P = static_cast<uint16_t>(PackDIBPixel(Image_->PixelFormat, Bytes[2], Bytes[1], Bytes[0]));
  std::memcpy(PixelPtr(X, Y), &P, 2);
}

template <int Mode>
void TDIB::Blend16(int32_t X, int32_t Y, int32_t Alpha, uint32_t Color) {
  const int32_t A = ClampAlpha(Alpha);
  uint8_t Bytes[3];
  const uint32_t Current = Get16(X, Y);
  for (int I = 0; I < 3; ++I) Bytes[I] = static_cast<uint8_t>(Current >> (8 * I));
  ApplyBytes<3, Mode>(Bytes, Color, PixelChannel_, [A](uint8_t D, uint8_t C) {
    return BlendByte<Mode == pmChannel ? pmCopy : Mode>(D, C, A);
  });
  const uint16_t P = static_cast<uint16_t>(PackDIBPixel(Image_->PixelFormat, Bytes[2], Bytes[1], Bytes[0]));
  std::memcpy(PixelPtr(X, Y), &P, 2);
}

// Indexed pixels: the index is the colour's low bits; 1- and 4-bit pixels fill bytes from the
// most significant bits.
uint32_t TDIB::GetIndexed(int32_t X, int32_t Y) {
  // The origin is added here because a pixel of fewer than 8 bits has no byte address of its own
  // that could already include it.
  const int32_t PX = X + OriginX_;
  const uint8_t* Row = Image_->PBits + static_cast<intptr_t>(Y + OriginY_) * WidthBytes_;
  switch (BitCount_) {
    case 8: return Row[PX];
    // Even pixels take the upper half of a byte: pixel 5 is the lower half of byte 2. With one bit
    // per pixel, pixel 10 is bit 5 of byte 1.
    case 4: return (Row[PX >> 1] >> ((PX & 1) ? 0 : 4)) & 0x0F;
    default: return (Row[PX >> 3] >> (7 - (PX & 7))) & 1;
  }
}

void TDIB::SetIndexed(int32_t X, int32_t Y, uint32_t Color) {
  const int32_t PX = X + OriginX_;
  uint8_t* Row = Image_->PBits + static_cast<intptr_t>(Y + OriginY_) * WidthBytes_;
  switch (BitCount_) {
    case 8: Row[PX] = static_cast<uint8_t>(Color); break;
    case 4: {
      const int Shift = (PX & 1) ? 0 : 4;
      uint8_t& B = Row[PX >> 1];
      // The byte also holds the neighbouring pixel, so only this pixel's four bits are cleared and
      // set.
      B = static_cast<uint8_t>((B & ~(0x0F << Shift)) | ((Color & 0x0F) << Shift));
      break;
    }
    default: {
      const int Shift = 7 - (PX & 7);
      uint8_t& B = Row[PX >> 3];
      B = static_cast<uint8_t>((B & ~(1 << Shift)) | ((Color & 1) << Shift));
      break;
    }
  }
}

// An index cannot be mixed: the pixel takes the colour when it covers at least half.
void TDIB::BlendIndexed(int32_t X, int32_t Y, int32_t Alpha, uint32_t Color) {
  if (ClampAlpha(Alpha) >= 128) SetIndexed(X, Y, Color);
}

// ---- transfers between bitmaps -----------------------------------------------------------------

namespace {

// Row counts image rows, with the origin already added. The result borrows the image's format and
// colour table, so the image has to outlive it.
dibkernels::TPixelArea AreaOf(TDIBSharedImage* Image, int32_t Row) {
  dibkernels::TPixelArea A;
  A.Bits = Image->PBits + static_cast<intptr_t>(Row) * Image->WidthBytes;
  A.Stride = Image->WidthBytes;
  A.BitCount = Image->BitCount;
  A.Format = &Image->PixelFormat;
  A.Colors = Image->ColorTable.data();
  return A;
}

}  // namespace

void TDIB::CopyRect(TDIB* Dest, int32_t X, int32_t Y, const TRect& SrcRect) {
  if (!Dest || GetEmpty() || Dest->GetEmpty() || Image_->Compressed || Dest->Image_->Compressed) return;
  if (Dest->BitCount_ <= 8 && Dest->BitCount_ != BitCount_) return;  // no colour matching into indices
  // ClipBlit trims its arguments in place, so it works on a copy of the caller's rectangle.
  TRect S = SrcRect;
  if (!ClipBlit(Dest, X, S, Y)) return;
  FlushPlatform();
  Dest->FlushPlatform();
  // The row goes into the address but the column is passed as a number, since a column of a 1-bit
  // or 4-bit image may start inside a byte.
  const auto Src = AreaOf(Image_, S.Top + OriginY_);
  const auto Dst = AreaOf(Dest->Image_, Y + Dest->OriginY_);
  dibkernels::CopyPixels(Src, S.Left + OriginX_, Dst, X + Dest->OriginX_, S.Width(), S.Height());
}

void TDIB::SetOpaque(const TRect& R) {
  if (BitCount_ != 32 || GetEmpty()) return;
  TRect C = R;
  if (!ClipToRect(C)) return;
  FlushPlatform();
  dibkernels::SetOpaque32(PixelAt(C.Left + OriginX_, C.Top + OriginY_), WidthBytes_, C.Width(), C.Height());
}

void TDIB::AlphaDraw(TDIB* Dest, int32_t X, int32_t Y, int32_t Alpha, const TRect& SrcRect) {
  // Both sides have to be 32-bit; for other depths the call does nothing, so callers choose
  // another route themselves, as TDIBmp::DrawTo does.
  if (!Dest || BitCount_ != 32 || Dest->BitCount_ != 32 || GetEmpty() || Dest->GetEmpty() || Alpha == 0) return;
  TRect S = SrcRect;
  if (!ClipBlit(Dest, X, S, Y)) return;
  FlushPlatform();
  Dest->FlushPlatform();
  dibkernels::AlphaDraw32(PixelAt(S.Left + OriginX_, S.Top + OriginY_), WidthBytes_,
                          Dest->PixelAt(X + Dest->OriginX_, Y + Dest->OriginY_), Dest->WidthBytes_, S.Width(),
                          S.Height(), Alpha);
}

// ---- bit-count conversion ----------------------------------------------------------------------

namespace {

// Fixed colour tables for 8 bits or fewer: 1 bit black and white; 4 bits 1-2-1 and 8 bits 3-3-2
// index bits for red, green and blue (red highest), each component scaled to 0..255.
struct TFixedPalette {
  int RBits, GBits, BBits;
};
TFixedPalette FixedPaletteFor(int32_t BitCount) {
  if (BitCount == 8) return {3, 3, 2};
  if (BitCount == 4) return {1, 2, 1};
  // These zeros must not reach ScaleLevel, which would divide by 0; FixedColorTable and
  // FixedIndexOf deal with one bit before they use the table.
  return {0, 0, 0};  // 1 bit: grey levels 0 and 255
}

uint8_t ScaleLevel(uint32_t Level, int Bits) { return static_cast<uint8_t>(Level * 255 / ((1u << Bits) - 1)); }
// Adding 127 rounds to the nearest level: 100 at three bits gives (700 + 127) / 255 = 3, which
// ScaleLevel turns into 109. The two functions have to agree, or pixels would get the wrong entry.
uint32_t NearestLevel(uint32_t Value, int Bits) {
  const uint32_t Max = (1u << Bits) - 1;
  return (Value * Max + 127) / 255;
}

TDIBColorTable FixedColorTable(int32_t BitCount) {
  TDIBColorTable T{};
  const TFixedPalette P = FixedPaletteFor(BitCount);
  if (BitCount == 1) {
    T[1] = TRGBQuad{255, 255, 255, 0};
    return T;
  }
  const int Count = 1 << BitCount;
  for (int I = 0; I < Count; ++I) {
    // Index 0xE3 at 8 bits splits into red 7, green 0 and blue 3, which scale to 255, 0 and 255.
    // FixedIndexOf joins the levels in the same order.
    const uint32_t R = I >> (P.GBits + P.BBits);
    const uint32_t G = (I >> P.BBits) & ((1u << P.GBits) - 1);
    const uint32_t B = I & ((1u << P.BBits) - 1);
    T[I] = TRGBQuad{ScaleLevel(B, P.BBits), ScaleLevel(G, P.GBits), ScaleLevel(R, P.RBits), 0};
  }
  return T;
}

uint32_t FixedIndexOf(int32_t BitCount, uint8_t R, uint8_t G, uint8_t B) {
  // The weights add up to 100, so both sides are compared a hundredfold without a division: grey
  // 128 becomes white and grey 127 black.
  if (BitCount == 1) return (R * 30 + G * 59 + B * 11) >= 128 * 100 ? 1 : 0;
  const TFixedPalette P = FixedPaletteFor(BitCount);
  return (NearestLevel(R, P.RBits) << (P.GBits + P.BBits)) | (NearestLevel(G, P.GBits) << P.BBits) |
         NearestLevel(B, P.BBits);
}

}  // namespace

// Fills a new image from a private view of the old one and swaps it in only when it is complete,
// so an exception before the swap leaves this bitmap as it was. The swap resets origin and clip.
void TDIB::ConvertBitCount(int32_t Value) {
  if (Value == BitCount_ && SameDIBMasks(Image_->PixelFormat, FormatForDepth(Value, NewPixelFormat))) return;
  TDIBGeometry Unused;
  if (!TryDIBGeometry(Width_, Height_, Value, Unused)) throw vcl::EInvalidGraphic(vcl::SInvalidDIB);
  TDIB Old;
  Old.Assign(this);  // keeps the old pixels alive while the new image is filled
  Old.UseMemory();   // decodes run-length data; plain memory to read
  TDIBSharedImage& Source = *Old.Image_;
  auto Image = BuildImage(Width_, Height_, Value, NewPixelFormat, Image_->MemoryOnly);
  TDIBSharedImage& Target = *Image;
  const bool IndexedToIndexed = Source.BitCount <= 8 && Value <= 8;
  // From 24 to 8 or from 8 to 4 bits the fixed table applies; from 4 to 8 bits the source's
  // colours and index values are kept as they are.
  if (Value <= 8 && !(IndexedToIndexed && Value > Source.BitCount)) {
    // To fewer index bits or from true colour: the fixed table, each pixel to its nearest entry.
    Target.ColorTable = FixedColorTable(Value);
    Target.StoreColorTable();
  } else if (IndexedToIndexed) {
    Target.ColorTable = Source.ColorTable;
    Target.StoreColorTable();
  }
  // The row padding and unused bits at the end of a row are not written below, so they are given a
  // fixed value here.
  std::memset(Target.PBits, 0, static_cast<size_t>(Target.Size));
  const auto SourceArea = AreaOf(&Source, 0);  // its depth, format and colours
  for (int32_t Y = 0; Y < Height_; ++Y) {
    const uint8_t* SrcRow = Source.PBits + static_cast<intptr_t>(Y) * Source.WidthBytes;
    uint8_t* DstRow = Target.PBits + static_cast<intptr_t>(Y) * Target.WidthBytes;
    if (Value >= 16) {
      const auto SrcArea = AreaOf(&Source, Y);
      const auto DstArea = AreaOf(&Target, Y);
      dibkernels::CopyPixels(SrcArea, 0, DstArea, 0, Width_, 1);
      continue;
    }
    for (int32_t X = 0; X < Width_; ++X) {
      if (IndexedToIndexed && Value > Source.BitCount) {
        dibkernels::WritePixelIndex(DstRow, Value, X, dibkernels::ReadPixelIndex(SrcRow, Source.BitCount, X));
      } else {
        uint8_t R, G, B;
        dibkernels::ReadPixelRGB(SourceArea, SrcRow, X, R, G, B);
        dibkernels::WritePixelIndex(DstRow, Value, X, FixedIndexOf(Value, R, G, B));
      }
    }
  }
  ReplaceImage(Image.release());
  MarkPaletteModified();
}

// ---- resolution and rescaling ------------------------------------------------------------------

void TDIB::SetPixelsPerInch(int32_t PPI, int32_t Flags) {
  PPI = std::max(PPI, 96);
  if (PPI == PixelsPerInch_) return;
  const int32_t Previous = PixelsPerInch_;
  // The factor is the ratio of the two resolutions, 1.5 from 96 to 144. The lower limit keeps a
  // stored value below 96, such as 0, out of the division.
  const int32_t Old = std::max(Previous, 96);
  // Stored before the rescale signals its change, so that listeners read the new resolution; a
  // rescale that fails puts the old one back.
  PixelsPerInch_ = PPI;
  try {
    if (!GetEmpty()) RescaleBy(Flags, static_cast<double>(PPI) / Old);
  } catch (...) {
    PixelsPerInch_ = Previous;
    throw;
  }
}

void TDIB::Rescale(int32_t Flags, double ScaleY, double ScaleX) {
  if (GetEmpty() || !std::isfinite(ScaleX) || !std::isfinite(ScaleY) || ScaleX <= 0 || ScaleY <= 0) return;
  // Checks first, then everything is built beside this bitmap (a converted copy of the source, the
  // new image); only a complete result replaces the image, so any failure leaves it as it was.
  int32_t Mode;
  int32_t SourceBitCount = BitCount_;
  if (Flags & rsNearest) {
    if (BitCount_ < 8 || BitCount_ == 16) SourceBitCount = 24;  // indices of bytes, not packed words
    Mode = IPPI_INTER_NN;
  } else {
    if (BitCount_ < 24) SourceBitCount = 24;
    // Supersampling is used when no axis grows and at least one shrinks: 1 by 0.5 qualifies, while
    // 2 by 0.5 and an unchanged size go to Lanczos.
    const bool Shrinking = ScaleX <= 1 && ScaleY <= 1 && std::min(ScaleX, ScaleY) < 1;
    Mode = (Shrinking && !(Flags & rsNoSuper)) ? IPPI_INTER_SUPER : IPPI_INTER_LANCZOS;
    Mode |= Flags & rsModeBits;
  }
  const int32_t Cells = std::max(RescaleCellCount(), 1);
  const int32_t OldCellWidth = std::clamp(RescaleCellWidth(), 1, Width_);
  // One cell is rounded and then multiplied, so all cells stay equally wide. Three cells of 10 at
  // 1.25 give 12.5, rounded to 12, and a strip of 36; scaling the whole width would give 38, which
  // does not divide by three.
  const int32_t NewCellWidth = ClampToInt32(std::max<int64_t>(1, RoundHalfEven(ScaleX * OldCellWidth)));
  const int64_t NewWidth64 = Cells > 1 || RescaleCellWidth() != Width_
                                 ? int64_t{NewCellWidth} * Cells
                                 : std::max<int64_t>(1, RoundHalfEven(ScaleX * Width_));
  const int64_t NewHeight64 = std::max<int64_t>(1, RoundHalfEven(ScaleY * Height_));
  TDIBGeometry Unused;
  // The size is tested in 64 bits; only after that is it certain to fit the casts below.
  if (!TryDIBGeometry(NewWidth64, NewHeight64, SourceBitCount, Unused)) throw vcl::EInvalidGraphic(vcl::SInvalidDIB);
  const int32_t NewWidth = static_cast<int32_t>(NewWidth64), NewHeight = static_cast<int32_t>(NewHeight64);
  const bool PerCell = NewWidth != NewCellWidth || Cells > 1;
  const int32_t SrcCellWidth = PerCell ? OldCellWidth : Width_;
  const int32_t DstCellWidth = PerCell ? NewCellWidth : NewWidth;
  // Rounding has changed the real ratio: a cell going from 10 to 12 is scaled by 1.2, not 1.25.
  // With the new factor the source fills its target cell exactly; rsExactScale keeps the caller's
  // factor instead.
  if (!(Flags & rsExactScale)) {
    ScaleX = static_cast<double>(DstCellWidth) / SrcCellWidth;
    ScaleY = static_cast<double>(NewHeight) / Height_;
  }

  TDIB Old;
  Old.Assign(this);
  Old.UseMemory();
  // The conversion works on the private copy. Old shares the image at first, and both UseMemory
  // and ConvertBitCount give it another one rather than changing this bitmap's.
  if (SourceBitCount != BitCount_) Old.ConvertBitCount(SourceBitCount);
  const TDIBSharedImage& Source = *Old.Image_;
  auto Image = BuildImage(NewWidth, NewHeight, SourceBitCount, Source.PixelFormat, Image_->MemoryOnly);
  // Cleared first: a cell with no source pixels stays transparent black, and so does any edge a
  // resize with the caller's exact factors leaves unwritten.
  std::memset(Image->PBits, 0, static_cast<size_t>(Image->Size));
  const dibresize::TResizeImage Src{Source.PBits, Source.WidthBytes, Source.Width, Source.Height};
  const dibresize::TResizeImage Dst{Image->PBits, Image->WidthBytes, Image->Width, Image->Height};
  const int32_t Channels = SourceBitCount / 8;
  const int32_t CellMode = PerCell ? (Mode | IPPI_SUBPIXEL_EDGE) : Mode;
  const int32_t Count = PerCell ? Cells : 1;
  const TRect SourceBounds{0, 0, Width_, Height_};
  for (int32_t I = 0; I < Count; ++I) {
    TRect SrcR;
    // Cell widths are rounded up, so the last cell can reach past the bitmap: three cells in a
    // width of 10 put the last one at 7..11, which is trimmed to 7..10.
    vcl::IntersectRect(SrcR, PerCell ? RescaleCellRect(I) : SourceBounds, SourceBounds);
    const TRect DstR{I * DstCellWidth, 0, (I + 1) * DstCellWidth, NewHeight};
    if (!SrcR.IsEmpty() && !dibresize::ResizeRect(Src, SrcR, Dst, DstR, Channels, ScaleX, ScaleY, CellMode))
      throw vcl::EInvalidGraphicOperation(SResampleRefused);
  }
  // The cell width is updated between the swap and the notification, so that a listener measuring
  // cells sees image and cells that match.
  ReplaceImage(Image.release());
  RescaledCells(NewCellWidth);
  Changed();
}

// ---- palette -----------------------------------------------------------------------------------

vcl::TPaletteHandle TDIB::GetPalette() {
  if (Image_->ColorCount <= 0 || Image_->IsSharedEmpty()) return nullptr;
  // The handle belongs to the image and is shared through the manager, so callers must not delete
  // it. A changed colour table only sets the flag; the old handle is given back and a new one
  // fetched at the next request.
  if (Image_->PaletteChanged || !Image_->Palette) {
    if (Image_->Palette) PaletteManager().Release(Image_->Palette);
    Image_->Palette = PaletteManager().Acquire(Image_->ColorTable.data(), Image_->ColorCount);
    Image_->PaletteChanged = false;
  }
  return Image_->Palette;
}

void TDIB::SetColorTable(const TDIBColorTable& Colors) {
  if (Image_->IsSharedEmpty()) return;  // the shared empty image is never written
  // Separates this bitmap first: bitmaps that shared the image keep their own colours.
  Unique(true);
  Image_->ColorTable = Colors;
  Image_->PaletteChanged = true;
  if (Image_->Size > 0 && Image_->ColorCount > 0) Image_->StoreColorTable();
  MarkPaletteModified();
}

TPaletteItem::~TPaletteItem() {
  if (Palette) dibplatform::DeletePalette(Palette);
}

TPaletteManager::~TPaletteManager() = default;

vcl::TPaletteHandle TPaletteManager::Acquire(const TRGBQuad* Colors, int32_t Count) {
  Count = std::clamp(Count, 0, 256);
  // The sum only rules out most candidates quickly. Tables with swapped channels or reordered
  // entries have the same sum, so the colours themselves are compared before a palette is shared.
  uint32_t Checksum = static_cast<uint32_t>(Count);
  for (int32_t I = 0; I < Count; ++I) Checksum += Colors[I].rgbRed + Colors[I].rgbGreen + Colors[I].rgbBlue;
  for (auto& Item : Items_) {
    if (Item->Checksum == Checksum && Item->ColorCount == Count &&
        std::equal(Colors, Colors + Count, Item->Colors.begin())) {
      ++Item->RefCount;
      return Item->Palette;
    }
  }
  vcl::TPaletteHandle Palette = dibplatform::CreatePalette(Colors, Count);
  if (!Palette) return nullptr;  // no palettes here: nothing to share or release
  auto Item = std::make_unique<TPaletteItem>();
  Item->Checksum = Checksum;
  Item->ColorCount = Count;
  std::copy(Colors, Colors + Count, Item->Colors.begin());
  Item->Palette = Palette;
  Item->RefCount = 1;
  Items_.push_back(std::move(Item));
  return Palette;
}

void TPaletteManager::Release(vcl::TPaletteHandle& Palette) {
  if (!Palette) return;
  for (auto It = Items_.begin(); It != Items_.end(); ++It) {
    if ((*It)->Palette != Palette) continue;
    // Erasing the item deletes the platform palette in its destructor and makes the iterator
    // invalid, so the loop has to stop here. The caller's handle is cleared even when no item
    // matches.
    if (--(*It)->RefCount <= 0) Items_.erase(It);
    break;
  }
  Palette = nullptr;
}

namespace {
std::unique_ptr<TPaletteManager>& PaletteManagerSlot() {
  static std::unique_ptr<TPaletteManager> Manager;
  return Manager;
}
}  // namespace

// Creates the manager on demand, also after FinalizeDIBmp has dropped it. An image released that
// late meets an empty manager, which only clears its handle.
TPaletteManager& PaletteManager() {
  auto& Slot = PaletteManagerSlot();
  if (!Slot) Slot = std::make_unique<TPaletteManager>();
  return *Slot;
}

// ---- renderer -----------------------------------------------------------------------------------

dovrender::IRenderer* TDIB::Renderer() {
  if (!Renderer_ && RendererFactory) {
    // Made on first use, so bitmaps that never draw through it carry none. Null comes back when no
    // factory is set or the factory gives nothing, so callers have to test for it.
    Renderer_.reset(RendererFactory());
    if (!Renderer_) return nullptr;
    const double Density = RendererDisplayPPI * 2.0 / 3.0;
    // A display PPI of 144 gives a density of exactly 96 and no call; 192 gives 128 and a scale of
    // 1.5; 288 gives 192 and a scale of 1.
    if (Density > 96) Renderer_->SetResolutionScale(192.0 / Density);
    AttachRenderer();
  }
  return Renderer_.get();
}

void TDIB::FreeRenderer() { Renderer_.reset(); }

// The renderer keeps the raw pixel address, so this has to run after each change of image. It gets
// the first pixel of the image, not of the view; the origin reaches it through the clip box and
// the transform.
void TDIB::AttachRenderer() {
  if (!Renderer_) return;
  // The renderer writes 32-bit pixels: any other image leaves it detached, so it draws nothing.
  if (BitCount_ == 32 && Bits_) Renderer_->Attach(Image_->PBits, Width_, Height_, WidthBytes_);
  else Renderer_->Attach(nullptr, 0, 0, 0);
  UpdateRendererClip();
  UpdateRendererTransform();
}

void TDIB::UpdateRendererClip() {
  if (!Renderer_) return;
  // ClipRect_ is in drawing coordinates; adding the origin turns it into image pixels, the system
  // the attached buffer uses.
  const TRect R = vcl::OffsetRect(ClipRect_, OriginX_, OriginY_);
  Renderer_->SetClipBox(R.Left, R.Top, R.Right, R.Bottom);
}

void TDIB::UpdateRendererTransform() {
  if (!Renderer_) return;
  // The reset comes first so that the origin replaces the former translation instead of adding to
  // it.
  Renderer_->ResetTransform();
  Renderer_->Translate(OriginX_, OriginY_);
}

// ---- TDIBmp -------------------------------------------------------------------------------------

void TDIBmp::Assign(vcl::TPersistent* Source) {
  // The strip settings are copied before the pixels, because the base method ends with the change
  // notification and listeners may measure cells in it. Other sources leave both settings as they
  // are.
  if (auto* Strip = dynamic_cast<TDIBmp*>(Source)) {
    QVCount_ = Strip->QVCount_;
    DrawMode_ = Strip->DrawMode_;
  }
  TDIB::Assign(Source);
}

void TDIBmp::SetQVCount(int32_t Value) {
  if (Value == QVCount_) return;
  QVCount_ = Value;
  Changed();
}

int32_t TDIBmp::CellWidth() const {
  const int32_t Q = EffectiveQVCount();
  // A positive count divides the width, and the added fraction rounds upwards: 10 in three cells
  // gives 3.83 and so 4, while 12 gives 4.49999997 and stays 4. A negative count is the cell width
  // itself; negating it in 64 bits keeps the smallest 32-bit value from overflowing.
  if (Q > 0) return ClampToInt32(RoundHalfEven(static_cast<double>(Width()) / Q + 0.49999997));
  return ClampToInt32(-int64_t{Q});
}

int32_t TDIBmp::CellCount() const {
  const int32_t Q = EffectiveQVCount();
  // With a given cell width only whole cells count: width 100 and a count of -30 make three cells.
  // The division needs a count other than 0.
  return Q > 0 ? Q : static_cast<int32_t>(Width() / -int64_t{Q});
}

TDIBmp::TCellBox TDIBmp::GetCellRect(int32_t Index) const {
  TCellBox Box;
  Box.Width = CellWidth();
  Box.Height = Height();
  const int32_t Q = EffectiveQVCount();
  // A negative index names a pixel position instead of a cell: -25 means a cell starting at column
  // 25.
  if (Index < 0) {
    Box.Left = ClampToInt32(-int64_t{Index});
  } else if (Index > 0) {
    const double W = Q > 0 ? static_cast<double>(Width()) / Q : -static_cast<double>(Q);
    // Positions come from the unrounded cell width, so rounding does not add up along the strip:
    // three cells in a width of 10 start at 0, 4 and 7.
    Box.Left = ClampToInt32(RoundHalfEven(W * Index + 0.49999997));
  }
  return Box;
}

TRect TDIBmp::CellRect(int32_t Index) const {
  const TCellBox B = GetCellRect(Index);
  return TRect{B.Left, B.Top, ClampToInt32(int64_t{B.Left} + B.Width), B.Height};
}

TRect TDIBmp::RescaleCellRect(int32_t Index) const { return CellRect(Index); }

void TDIBmp::RescaledCells(int32_t NewCellWidth) {
  // Only a negative count is a width in pixels and has to follow the new scale; a positive number
  // of cells holds at any size.
  if (QVCount_ < 0) QVCount_ = -NewCellWidth;
}

void TDIBmp::DrawTo(TDIB* Dest, int32_t X, int32_t Y, const TRect& SrcRect) {
  if (!Dest) return;
  if (DrawMode_ == dmAlphaBlend && BitCount() == 32) {
    if (Dest->BitCount() == 32) {
      AlphaDraw(Dest, X, Y, 256, SrcRect);
    } else if (vcl::TCanvas* Target = Dest->Canvas()) {
      TRect S = SrcRect;
      if (!ClipBlit(Dest, X, S, Y)) return;  // the target's clip holds for its canvas too
      // Changing may give the target another image. ReplaceImage rebinds the existing canvas, so
      // Target stays valid, but its handle has to be read after this call. The canvas works in
      // image coordinates, hence the added origin.
      Dest->Changing();
      AlphaDrawToDC(Target->Handle(), X + Dest->OriginX(), Y + Dest->OriginY(), 255, S);
    }
    return;
  }
  CopyRect(Dest, X, Y, SrcRect);
}

void TDIBmp::DrawTo(vcl::TDCHandle DC, int32_t X, int32_t Y, const TRect& SrcRect) {
  if (DrawMode_ == dmAlphaBlend && BitCount() == 32) AlphaDrawToDC(DC, X, Y, 255, SrcRect);
  else DrawToDC(DC, X, Y, SrcRect);
}

void TDIBmp::DrawBoxToDC(vcl::TDCHandle DC, int32_t X, int32_t Y, const TCellBox& SrcBox) {
  DrawTo(DC, X, Y, vcl::Bounds(SrcBox.Left, SrcBox.Top, SrcBox.Width, SrcBox.Height));
}

// ---- scratch pool -------------------------------------------------------------------------------

namespace {
// Never destroyed at exit: a bitmap may hold a renderer of the signal-processing module, which has
// been finalised before this library's static objects go. FreeTempDIBs empties it at unload.
std::vector<std::unique_ptr<TDIB>>& Pool() {
  static auto* const Bitmaps = new std::vector<std::unique_ptr<TDIB>>;
  return *Bitmaps;
}
}  // namespace

// Gives out a 32-bit scratch bitmap, reusing a free one where possible. Its pixels are not
// cleared, and a reused bitmap can be larger than asked, so callers should rely on the clip rather
// than on its size.
TDIB* AcquireTempDIB(int32_t Width, int32_t Height, bool MemoryOnly) {
  Width = std::max(Width, 1);
  Height = std::max(Height, 1);
  const bool WantSection = !MemoryOnly && dibplatform::HasSections();
  for (auto& Entry : Pool()) {
    TDIB* DIB = Entry.get();
    // A caller that needs a section cannot use a heap buffer, but one content with heap memory may
    // get a section.
    if (!DIB->PoolFree_ || (WantSection && DIB->PoolMemoryOnly_)) continue;
    // A buffer too small in one direction is rebuilt at exactly the asked size: 100 x 20 asked for
    // 50 x 40 becomes 50 x 40.
    if (DIB->GetEmpty() || DIB->Width_ < Width || DIB->Height_ < Height) {
      auto Image = DIB->BuildImage(Width, Height, 32, MakeDIBPixelFormat(8, 8, 8), DIB->PoolMemoryOnly_);
      DIB->ReplaceImage(Image.release());
    }
    DIB->ResetViewState();
    DIB->ClipRect_ = TRect{0, 0, Width, Height};  // a larger reused buffer: only the asked area
    DIB->SetPixelMode(pmCopy);
    DIB->PixelChannel_ = 0;
    DIB->ResetDither();
    DIB->NoiseDither = 0;
    DIB->Premultiplied = true;
    DIB->UpdateRendererClip();
    DIB->UpdateRendererTransform();
    // Marked as taken only at the end: if building the larger image throws, the entry is still
    // free for the next caller.
    DIB->PoolFree_ = false;
    return DIB;
  }
  auto DIB = std::make_unique<TDIB>(Width, Height, 32, MemoryOnly);
  DIB->Pooled_ = true;
  // Records the storage actually obtained, which is the heap on a platform without sections even
  // if a section was asked for.
  DIB->PoolMemoryOnly_ = DIB->Image_->MemoryOnly;
  Pool().push_back(std::move(DIB));
  return Pool().back().get();
}

void ReleaseTempDIB(TDIB* DIB) {
  // Bitmaps from elsewhere and ones already given back are ignored. Section buffers keep their
  // image for reuse; heap buffers give theirs up and are rebuilt by the next request.
  if (!DIB || !DIB->Pooled_ || DIB->PoolFree_) return;
  if (DIB->PoolMemoryOnly_) DIB->ReplaceImage(TDIBSharedImage::Empty());  // heap pixels go
  DIB->PoolFree_ = true;
}

void FreeTempDIBs() {
  // Buffers still in use go as well, so pointers from AcquireTempDIB must not be used after this.
  auto& Bitmaps = Pool();
  while (!Bitmaps.empty()) Bitmaps.pop_back();  // last first
}

int32_t TempDIBCount() { return static_cast<int32_t>(Pool().size()); }

// ---- unit set-up --------------------------------------------------------------------------------

namespace {
// A bitmap may be created on a render thread first: the set-up runs once under a lock.
std::atomic<bool> Initialised{false};
std::mutex InitLock;
}  // namespace

void InitDIBmp() {
  // A bitmap constructed during the set-up would otherwise come back here and wait for a lock its
  // own thread holds.
  static thread_local bool Running = false;  // a bitmap made by the set-up itself
  if (Initialised.load(std::memory_order_acquire) || Running) return;
  std::lock_guard<std::mutex> Guard(InitLock);
  // Another thread may have finished the set-up while this one waited for the lock, so the flag is
  // read again.
  if (Initialised.load(std::memory_order_relaxed)) return;
  Running = true;
  try {
    if (!ippiCopy_8u_C4R) LoadDspLibrary();  // the row routines must be callable
    Pool();
    InstallModuleRendererFactory();
    RegisterDIBFormats();
  } catch (...) {
    // The flag is cleared and Initialised stays false, so the next bitmap tries the set-up again.
    Running = false;
    throw;
  }
  Running = false;
  Initialised.store(true, std::memory_order_release);
}

void FinalizeDIBmp() {
  std::lock_guard<std::mutex> Guard(InitLock);
  if (!Initialised.load(std::memory_order_relaxed)) return;
  UnregisterDIBFormats();
  // The pool goes before the palette manager, because destroying an image may give a palette back
  // to it. Once Initialised is false, the next TDIB constructor runs the whole set-up again.
  FreeTempDIBs();
  PaletteManagerSlot().reset();
  Initialised.store(false, std::memory_order_release);
}
