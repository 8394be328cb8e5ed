// Device-independent bitmaps: TDIB (shared, copy-on-write pixel storage with a drawing origin, a
// clip rectangle and per-pixel write modes), TDIBmp (a horizontal strip of cells with a draw mode),
// the palette cache and the pool of scratch bitmaps. Everything the toolkit paints is composed here.
//
// Pixel layout: rows top-down (header height = -Height), stride WidthBytes = ((Width * BitCount +
// 31) >> 5) * 4. 32-bit pixels are bytes blue, green, red, alpha = little-endian word $AARRGGBB,
// premultiplied (colour bytes <= alpha) while Premultiplied is set; 24-bit pixels are blue, green,
// red. Colour arguments are $AARRGGBB words; integer alpha runs 0..256, 256 = opaque.
// Drawing coordinates are pixel coordinates minus the origin (OriginX, OriginY).
//
// Threads: nothing here locks. A bitmap belongs to the thread that draws into it; the pool and the
// palette cache are interface-thread only. The band kernels in DIBmpKernels.h take every rectangle
// as an argument and touch no shared state of the bitmap, so disjoint bands may run in parallel.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "DovRenderer.h"
#include "Delegate.h"
#include "Graphics.h"

// ---- pixel formats ------------------------------------------------------------------------------

// One colour-table entry, in memory order blue, green, red, reserved.
struct TRGBQuad {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
  friend bool operator==(const TRGBQuad&, const TRGBQuad&) = default;
};
using TDIBColorTable = std::array<TRGBQuad, 256>;

// How 16- and 32-bit pixels pack red, green and blue (twelve signed 32-bit values, in this order).
struct TDIBPixelFormat {
  int32_t RBitMask = 0, GBitMask = 0, BBitMask = 0;
  int32_t RBitCount = 0, GBitCount = 0, BBitCount = 0;
  int32_t RShift = 0, GShift = 0, BShift = 0;
  int32_t RLoss = 0, GLoss = 0, BLoss = 0;
  friend bool operator==(const TDIBPixelFormat&, const TDIBPixelFormat&) = default;
};
static_assert(sizeof(TDIBPixelFormat) == 48);

// Format of r-g-b bits, red highest, blue at bit 0. Counts are clamped to 0..16 each.
TDIBPixelFormat MakeDIBPixelFormat(int32_t RBitCount, int32_t GBitCount, int32_t BBitCount);
// Format from bit-field masks: each count is the run of set bits from the mask's lowest set bit.
TDIBPixelFormat MakeDIBPixelFormatFromMasks(uint32_t RMask, uint32_t GMask, uint32_t BMask);
// Packs 8-bit components; shifts of either sign are honoured (a format with fewer than 8 bits in
// total or more than 8 bits per channel shifts the other way).
uint32_t PackDIBPixel(const TDIBPixelFormat& Format, uint32_t R, uint32_t G, uint32_t B);
// Unpacks to 8-bit components, repeating each channel's top bits into the bits it lacks.
void UnpackDIBPixel(const TDIBPixelFormat& Format, uint32_t Pixel, uint8_t& R, uint8_t& G, uint8_t& B);
bool SameDIBMasks(const TDIBPixelFormat& A, const TDIBPixelFormat& B);
// The format an image of BitCount bits really uses: a 16-bit image whose format does not fit in
// 16 bits (the 8-8-8 default) packs 5-5-5.
TDIBPixelFormat FormatForDepth(int32_t BitCount, const TDIBPixelFormat& Format);

// ---- geometry -----------------------------------------------------------------------------------

// Largest pixel block of one image: 256 MiB, so that a 32-bit host keeps address space for the
// rest of the process (a 8192 x 8192 32-bit bitmap fits exactly).
constexpr int64_t MaxDIBBytes = int64_t{256} << 20;

struct TDIBGeometry {
  int32_t WidthBytes = 0;  // row stride
  int32_t Size = 0;        // WidthBytes * Rows
  int32_t Rows = 0;        // |Height|
};
// The one place stride and size are computed (64-bit): Width >= 1, Height != 0 and != INT32_MIN
// (negative heights are top-down row counts), BitCount in {1, 4, 8, 16, 24, 32}, Size <=
// MaxDIBBytes. Anything else raises EInvalidGraphic("DIB is invalid").
TDIBGeometry CheckedDIBGeometry(int64_t Width, int64_t Height, int32_t BitCount);
// The same check without raising; false for every case CheckedDIBGeometry rejects.
bool TryDIBGeometry(int64_t Width, int64_t Height, int32_t BitCount, TDIBGeometry& Result);

// ---- renderer seam ------------------------------------------------------------------------------

// The vector renderer of the signal-processing module ("AggCreateInstance"). TDIB creates one on
// first use through the installed factory, owns it (freed through its Free slot) and keeps it
// attached to its pixels, with the clip box and the origin translation in step.
using TDIBRendererFactory = dovrender::TCreateInstance;
struct TDIBRendererRelease {
  void operator()(dovrender::IRenderer* R) const { if (R) R->Free(); }
};
using TDIBRendererPtr = std::unique_ptr<dovrender::IRenderer, TDIBRendererRelease>;
// Installs the factory (nullptr: none; TDIB::Renderer() then returns null).
void SetDIBRendererFactory(TDIBRendererFactory Factory);
TDIBRendererFactory DIBRendererFactory();
// Looks "AggCreateInstance" up in the loaded signal-processing module and installs it; keeps an
// installed factory when the module has none. True when a factory is installed afterwards.
bool InstallModuleRendererFactory();
// Display pixel density handed to new renderers (two thirds of it above 96 scales them).
void SetDIBRendererDisplayPPI(int32_t PPI);
int32_t DIBRendererDisplayPPI();

// ---- storage ------------------------------------------------------------------------------------

// Pixel storage shared by bitmaps (reference counted). Heap-backed (MemoryOnly) or, on Windows, a
// DIB section selected into its own memory device context.
class TDIBSharedImage : public vcl::TSharedImage {
 public:
  TDIBSharedImage();
  ~TDIBSharedImage() override;
  TDIBSharedImage(const TDIBSharedImage&) = delete;
  TDIBSharedImage& operator=(const TDIBSharedImage&) = delete;

  int32_t BitCount = 0;
  uint8_t* BitmapInfo = nullptr;  // owned: 40-byte header, 3 masks for 16 bits, ColorCount entries
  int32_t BitmapInfoSize = 0;     // 40 (52 for 16 bits) + 4 * ColorCount
  TDIBColorTable ColorTable{};    // working copy of the colours
  int32_t ColorTablePos = 0;      // offset of the colour entries in BitmapInfo
  vcl::TDCHandle DC = nullptr;
  vcl::TBitmapHandle Handle = nullptr;
  vcl::TBitmapHandle OldHandle = nullptr;
  vcl::TPaletteHandle Palette = nullptr;
  int32_t ColorCount = 0;  // 2^BitCount for 8 bits or fewer, else 0
  uint8_t* PBits = nullptr;  // row 0 (compressed: the run-length data)
  TDIBPixelFormat PixelFormat;
  int32_t Size = 0;  // pixel bytes (compressed: data bytes); 0 = empty
  int32_t WidthBytes = 0, Width = 0, Height = 0;
  bool PaletteChanged = false;
  bool Compressed = false;  // PBits holds RLE8 (8 bits) or RLE4 (4 bits) data
  bool MemoryOnly = true;   // always true off Windows

  // Builds the header and storage (geometry, pixel format, colour table, pixels); a second call
  // replaces the storage. On failure it raises and the caller frees the image. ColorTable: 256
  // entries.
  void NewImage(int32_t Width, int32_t Height, int32_t BitCount, const TDIBPixelFormat& Format,
                const TDIBColorTable& ColorTable, bool MemoryOnly, bool Compressed);
  // Computes WidthBytes/Size through CheckedDIBGeometry, writes them into the header and
  // allocates the pixels (nothing for a compressed image). Raises EInvalidGraphic for a bad size,
  // EOutOfMemory when the heap refuses, EOutOfResources("DIB cannot be made") for a section.
  void AllocImage(int32_t Width, int32_t Height);
  // Compressed images: allocates Count heap bytes as the image's data (PBits, Size = Count).
  uint8_t* AllocCompressedData(int32_t Count);
  void FreeImage();
  // Writes the colour table (ColorCount entries) into BitmapInfo and, for a section, into it.
  void StoreColorTable();

  // Reads an image header, colour table and pixels (BMP stream body, clipboard DIB) into this new
  // image. Defined with the file formats (DIBmpFiles.cpp).
  void ReadData(vcl::TStream* Stream, bool MemoryOnly);
  // Expands this compressed image into Target, an uncompressed image of the same width, height
  // and bit count with zeroed pixels. Defined with the file formats (DIBmpFiles.cpp).
  void DecompressInto(TDIBSharedImage& Target) const;

  // The one shared empty image (never freed by bitmaps).
  static TDIBSharedImage* Empty();
  bool IsSharedEmpty() const { return this == Empty(); }

 private:
  std::unique_ptr<uint8_t[]> InfoStorage_;
  std::unique_ptr<uint8_t[]> HeapPixels_;
};

// ---- bitmaps ------------------------------------------------------------------------------------

enum TDIBmpDrawMode : uint8_t { dmNormal, dmTransparent, dmBlend, dmAlphaBlend };

// Pixel write modes (SetPixelMode).
enum : uint8_t { pmCopy = 0, pmAdd = 1, pmSubtract = 2, pmChannel = 3, pmShade = 4 };

// Rescale flags.
enum : int32_t {
  rsNearest = 1,      // nearest neighbour
  rsNoSuper = 2,      // never super-sample
  rsExactScale = 4,   // keep the given factors instead of recomputing them from the sizes
  // Bits 16-17 select interpolation variants of the resampling library and are added to the
  // super-sampling or Lanczos mode unchanged (nearest neighbour ignores them). Our library
  // defines no such variant, so it refuses those modes: the rescale raises SResampleRefused.
  rsModeBits = 0x30000,
};
// Raised (EInvalidGraphicOperation) when the resampling library refuses a rescale; the bitmap
// keeps its image, size and bit count.
inline constexpr const char* SResampleRefused = "DIB cannot be resampled";

class TDIB : public vcl::TGraphic {
 public:
  using TGetPixelEvent = vcl::TDelegate<uint32_t(int32_t X, int32_t Y)>;
  using TSetPixelEvent = vcl::TDelegate<void(int32_t X, int32_t Y, uint32_t Color)>;
  using TBlendPixelEvent = vcl::TDelegate<void(int32_t X, int32_t Y, int32_t Alpha, uint32_t Color)>;

  // Create: an empty bitmap.
  TDIB();
  // CreateSize: a private image (sizes below 1 become 1), 8-8-8 format. Pixels are not cleared.
  TDIB(int32_t Width, int32_t Height, int32_t BitCount, bool MemoryOnly);
  // CreateCopy: CreateSize with the source's geometry and storage kind; CopyPixels copies them.
  TDIB(TDIB* Source, bool CopyPixels);
  ~TDIB() override;
  TDIB(const TDIB&) = delete;
  TDIB& operator=(const TDIB&) = delete;
  const char* ClassName() const override { return "TDIB"; }
  // Virtual constructor: an empty bitmap of this object's class.
  virtual std::unique_ptr<TDIB> NewEmpty() const { return std::make_unique<TDIB>(); }

  // ---- the graphic's operations
  void Assign(vcl::TPersistent* Source) override;
  void Draw(vcl::TCanvas* ACanvas, const vcl::TRect& Rect) override;
  bool GetEmpty() override { return Image_->Size == 0; }
  int32_t GetHeight() override { return Height_; }
  int32_t GetWidth() override { return Width_; }
  vcl::TPaletteHandle GetPalette() override;
  void SetHeight(int32_t Value) override;
  void SetPalette(vcl::TPaletteHandle Value) override;
  void SetWidth(int32_t Value) override;
  // Files, streams and clipboard (DIBmpFiles.cpp).
  void ReadData(vcl::TStream* Stream) override;
  void WriteData(vcl::TStream* Stream) override;
  void LoadFromFile(const std::string& FileName) override;
  void SaveToFile(const std::string& FileName) override;
  void LoadFromStream(vcl::TStream* Stream) override;
  void SaveToStream(vcl::TStream* Stream) override;
  void LoadFromClipboardFormat(uint16_t Format, vcl::TGlobalHandle Data, vcl::TPaletteHandle Palette) override;
  void SaveToClipboardFormat(uint16_t& Format, vcl::TGlobalHandle& Data, vcl::TPaletteHandle& Palette) override;
  // PNG writing (Options bit 0: no compression) and reading (DIBmpFiles.cpp).
  void SaveToPNG(const std::string& FileName, int32_t Options = 0);
  void LoadFromPNG(const std::string& FileName);
  void LoadFromTGA(const std::string& FileName);

  // ---- geometry and storage
  int32_t Width() const { return Width_; }
  int32_t Height() const { return Height_; }
  int32_t BitCount() const { return BitCount_; }
  int32_t BytesPerPixel() const { return BytesPerPixel_; }
  int32_t WidthBytes() const { return WidthBytes_; }
  int32_t Size() const { return Image_->Size; }
  TDIBSharedImage* Image() const { return Image_; }
  const TDIBPixelFormat* ImagePixelFormat() const { return &Image_->PixelFormat; }
  TDIBPixelFormat NewPixelFormat;  // format of the next SetSize
  uint8_t* BitmapInfo() const { return Image_->BitmapInfo; }
  TRGBQuad* ColorTable() const { return Image_->ColorTable.data(); }
  bool MemoryOnly() const { return Image_->MemoryOnly; }

  // No-op when nothing changes (size, bit count and the masks of NewPixelFormat); <= 0 empties.
  // Otherwise a new image (old pixels not copied) replaces the old one, only once it is built.
  void SetSize(int32_t Width, int32_t Height, int32_t BitCount);
  void SetBitCount(int32_t Value);
  void Clear();
  // Switches to Image (taking a reference), re-reads the copies, resets origin and clip and
  // re-attaches a present renderer. For loaders that build an image themselves.
  void SetImage(TDIBSharedImage* Image);

  // ---- sharing
  void Unique(bool MemoryOnly);
  void Changing();
  void UseSection();
  void UseMemory();

  // ---- pixel access
  uint8_t* Bits() const { return Bits_; }  // pixel at the drawing origin
  uint8_t* GetBits();                      // Bits after flushing pending platform drawing
  uint8_t* ScanLine(int32_t Y);            // flushes too
  // (both expand a compressed image first)
  uint8_t* RowPtr(int32_t Y) const { return Bits_ + static_cast<intptr_t>(Y) * WidthBytes_; }
  uint8_t* PixelPtr(int32_t X, int32_t Y) const { return RowPtr(Y) + static_cast<intptr_t>(X) * BytesPerPixel_; }
  vcl::TDCHandle DC() const { return Image_->DC; }
  vcl::TCanvas* Canvas();  // section-backed: made on first use (after UseSection); null off Windows

  // ---- origin and clip (ClipRect is always inside the image)
  int32_t OriginX() const { return OriginX_; }
  int32_t OriginY() const { return OriginY_; }
  const vcl::TRect& ClipRect() const { return ClipRect_; }
  void MoveOrigin(int32_t DX, int32_t DY, int32_t Flags);
  void ResetClip();
  // Stores R cut to the image (an outside R leaves an empty clip); bit 0: renderer clip too.
  void SetClipRect(const vcl::TRect& R, int32_t Flags);
  bool IntersectClip(const vcl::TRect& A, const vcl::TRect& B, int32_t Flags);
  bool ClipToRect(vcl::TRect& R) const;
  // Fits SrcRect of this bitmap drawn at (X, Y) into Dest's clip and into this bitmap's bounds.
  bool ClipBlit(const TDIB* Dest, int32_t& X, vcl::TRect& SrcRect, int32_t& Y) const;
  void GetBounds(vcl::TRect& R) const { R = vcl::TRect{0, 0, Width_, Height_}; }
  // The image's bounds in drawing coordinates.
  vcl::TRect DrawingBounds() const;

  // ---- dither and pixel modes
  uint8_t DitherX = 0, DitherY = 0;
  int32_t NoiseDither = 0;
  bool Premultiplied = true;
  int32_t TrimLeft = 0, TrimTop = 0;
  void SetDither(int32_t X, int32_t Y) { DitherX = static_cast<uint8_t>(X); DitherY = static_cast<uint8_t>(Y); }
  void ResetDither() { DitherX = DitherY = 0; }
  uint8_t PixelMode() const { return PixelMode_; }
  void SetPixelMode(uint8_t Mode);
  int32_t PixelChannel() const { return PixelChannel_; }
  void SetPixelChannel(int32_t Channel) { PixelChannel_ = Channel & 3; }
  TGetPixelEvent OnGetPixel;
  TSetPixelEvent OnSetPixel;
  TBlendPixelEvent OnBlendPixel;

  // ---- transfers (rectangles are in this bitmap's drawing coordinates unless said otherwise)
  // Copies SrcRect to Dest at (X, Y); equal depths byte by byte, 16/24/32-bit targets from any
  // depth per pixel (alpha 255 from 24 bits and below). Targets of 8 bits or fewer are refused.
  void CopyRect(TDIB* Dest, int32_t X, int32_t Y, const vcl::TRect& SrcRect);
  // Sets alpha 255 in R (within the clip); 32-bit bitmaps only.
  void SetOpaque(const vcl::TRect& R);
  // Composites this 32-bit bitmap onto a 32-bit Dest (see the kernels for the alpha rules).
  void AlphaDraw(TDIB* Dest, int32_t X, int32_t Y, int32_t Alpha, const vcl::TRect& SrcRect);
  // Device-context transfers (Windows; nothing off Windows).
  void DrawToDC(vcl::TDCHandle DC, int32_t X, int32_t Y, const vcl::TRect& SrcRect);
  void AlphaDrawToDC(vcl::TDCHandle DC, int32_t X, int32_t Y, int32_t Alpha, const vcl::TRect& SrcRect);

  // Drawing primitives: fills, frames, coverage shapes, gradients, colour operations, filters.
#include "DIBmpDraw.inc"

  // ---- resolution
  int32_t PixelsPerInch() const { return PixelsPerInch_; }
  // Rescales by PPI / max(old, 96); PixelsPerInch changes only when the rescale succeeds and
  // already reads the new value when the rescale signals its change.
  void SetPixelsPerInch(int32_t PPI, int32_t Flags);
  // Resamples the pixels (each cell of a strip on its own, from its cell rectangle). Bitmaps
  // below 24 bits come out at 24 (nearest neighbour keeps 8-bit ones). Everything is checked and
  // built beside the bitmap first: a bad size raises EInvalidGraphic, a refused resample
  // EInvalidGraphicOperation(SResampleRefused), and either leaves the bitmap untouched.
  void Rescale(int32_t Flags, double ScaleY, double ScaleX);
  void RescaleBy(int32_t Flags, double Scale) { Rescale(Flags, Scale, Scale); }

  // ---- palette
  void SetColorTable(const TDIBColorTable& Colors);

  // ---- renderer (null while no factory is installed); attached only while the image has 32 bits,
  // detached (drawing nothing) otherwise
  dovrender::IRenderer* Renderer();
  void FreeRenderer();

  // ---- signals a change (OnChange)
  using vcl::TGraphic::Changed;
  void Changed() { vcl::TGraphic::Changed(this); }

 protected:
  void AssignTo(vcl::TPersistent* Dest) override;
  // The framework's properties plus the read-only "DIB" binary property (DIBmpFiles.cpp).
  void DefineProperties(vcl::TFiler* Filer) override;
  // The "DIB" property's reader: LoadFromStream (DIBmpFiles.cpp).
  void ReadDIBProperty(vcl::TStream* Stream);

  // Cell layout for Rescale: TDIBmp resizes each cell on its own.
  virtual int32_t RescaleCellCount() const { return 1; }
  virtual int32_t RescaleCellWidth() const { return Width_; }
  virtual vcl::TRect RescaleCellRect(int32_t) const { return vcl::TRect{0, 0, Width_, Height_}; }
  virtual void RescaledCells(int32_t NewCellWidth) {}

 private:
  friend TDIB* AcquireTempDIB(int32_t, int32_t, bool);
  friend void ReleaseTempDIB(TDIB*);
  friend void FreeTempDIBs();

  void AssignFromDIB(TDIB* Source);
  void AssignPlatform(vcl::TPersistent* Source);  // Windows: platform bitmap, graphic, clipboard
  // Takes one reference to NewImage and drops the old one. KeepView keeps origin and clip (same
  // geometry, e.g. Unique); otherwise they are reset.
  void ReplaceImage(TDIBSharedImage* NewImage, bool KeepView = false);
  // A new image with the current colour table; raises and frees it when building fails.
  std::unique_ptr<TDIBSharedImage> BuildImage(int32_t Width, int32_t Height, int32_t BitCount,
                                              const TDIBPixelFormat& Format, bool MemoryOnly) const;
  void ResetViewState();
  void ReadImageValues();
  // Run-length data is no pixel array: a compressed image has no Bits until it is expanded.
  void UpdateBits() { Bits_ = Image_->PBits && !Image_->Compressed ? PixelAt(OriginX_, OriginY_) : nullptr; }
  uint8_t* PixelAt(int32_t X, int32_t Y) const;
  void ConvertBitCount(int32_t Value);
  void CopyImageInto(TDIBSharedImage& Target) const;
  void SelectPixelRoutines();
  void UpdateRendererClip();
  void UpdateRendererTransform();
  void AttachRenderer();
  void FlushPlatform() const;
  void CanvasChanging(vcl::TObject*) { Changing(); }
  void MarkPaletteModified() { PaletteModified = true; }

  // per-pixel routines (bound to OnGetPixel / OnSetPixel / OnBlendPixel)
  uint32_t GetNone(int32_t, int32_t) { return 0; }
  void SetNone(int32_t, int32_t, uint32_t) {}
  void BlendNone(int32_t, int32_t, int32_t, uint32_t) {}
  template <int Bytes> uint32_t GetTrue(int32_t X, int32_t Y);
  template <int Bytes, int Mode> void SetTrue(int32_t X, int32_t Y, uint32_t Color);
  template <int Bytes, int Mode> void BlendTrue(int32_t X, int32_t Y, int32_t Alpha, uint32_t Color);
  uint32_t Get16(int32_t X, int32_t Y);
  template <int Mode> void Set16(int32_t X, int32_t Y, uint32_t Color);
  template <int Mode> void Blend16(int32_t X, int32_t Y, int32_t Alpha, uint32_t Color);
  uint32_t GetIndexed(int32_t X, int32_t Y);
  void SetIndexed(int32_t X, int32_t Y, uint32_t Color);
  void BlendIndexed(int32_t X, int32_t Y, int32_t Alpha, uint32_t Color);

  TDIBSharedImage* Image_;
  uint8_t* Bits_ = nullptr;
  TDIBRendererPtr Renderer_;
  std::unique_ptr<vcl::TCanvas> Canvas_;
  int32_t OriginX_ = 0, OriginY_ = 0;
  int32_t BitCount_ = 0, BytesPerPixel_ = 0, WidthBytes_ = 0, Width_ = 0, Height_ = 0;
  int32_t PixelsPerInch_ = 96;
  uint8_t PixelMode_ = pmCopy;
  int32_t PixelChannel_ = 0;
  vcl::TRect ClipRect_;
  bool Pooled_ = false;          // lives in the scratch pool
  bool PoolFree_ = false;        // pooled and not handed out
  bool PoolMemoryOnly_ = true;   // storage kind the pool keeps this bitmap in
};

class TDIBmp : public TDIB {
 public:
  using TDIB::TDIB;
  const char* ClassName() const override { return "TDIBmp"; }
  std::unique_ptr<TDIB> NewEmpty() const override { return std::make_unique<TDIBmp>(); }
  void Assign(vcl::TPersistent* Source) override;

  // Positive: number of cells; negative: minus the cell width; 0 behaves as 1.
  int32_t QVCount() const { return QVCount_; }
  void SetQVCount(int32_t Value);
  TDIBmpDrawMode DrawMode() const { return DrawMode_; }
  void SetDrawMode(TDIBmpDrawMode Value) { DrawMode_ = Value; }

  struct TCellBox {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const TCellBox&, const TCellBox&) = default;
  };
  TCellBox GetCellRect(int32_t Index) const;  // negative Index: a pixel offset of -Index
  vcl::TRect CellRect(int32_t Index) const;
  int32_t CellWidth() const;
  int32_t CellCount() const;

  // dmAlphaBlend on a 32-bit bitmap composites (AlphaDraw 256 / AlphaDrawToDC 255); else copies.
  void DrawTo(TDIB* Dest, int32_t X, int32_t Y, const vcl::TRect& SrcRect);
  void DrawTo(vcl::TDCHandle DC, int32_t X, int32_t Y, const vcl::TRect& SrcRect);
  void DrawBoxToDC(vcl::TDCHandle DC, int32_t X, int32_t Y, const TCellBox& SrcBox);

 protected:
  int32_t RescaleCellCount() const override { return CellCount(); }
  int32_t RescaleCellWidth() const override { return CellWidth(); }
  vcl::TRect RescaleCellRect(int32_t Index) const override;
  void RescaledCells(int32_t NewCellWidth) override;

 private:
  int32_t EffectiveQVCount() const { return QVCount_ == 0 ? 1 : QVCount_; }
  int32_t QVCount_ = 1;
  TDIBmpDrawMode DrawMode_ = dmNormal;
};

// ---- palettes (Windows; the cache exists off Windows but makes no palettes) ---------------------

class TPaletteItem {
 public:
  ~TPaletteItem();
  uint32_t Checksum = 0;
  vcl::TPaletteHandle Palette = nullptr;  // owned
  int32_t RefCount = 0;
  TDIBColorTable Colors{};
  int32_t ColorCount = 0;
};

class TPaletteManager {
 public:
  ~TPaletteManager();
  // Returns a shared logical palette for the first Count colours (one more reference).
  vcl::TPaletteHandle Acquire(const TRGBQuad* Colors, int32_t Count);
  // Drops one reference of the palette's item (freed at 0); Palette becomes null.
  void Release(vcl::TPaletteHandle& Palette);
  int32_t ItemCount() const { return static_cast<int32_t>(Items_.size()); }

 private:
  std::vector<std::unique_ptr<TPaletteItem>> Items_;
};
TPaletteManager& PaletteManager();

#ifdef _WIN32
// Read-only stream over a global memory block (clipboard data); locks it while alive.
class TGlobalMemoryStream : public vcl::TCustomMemoryStream {
 public:
  explicit TGlobalMemoryStream(vcl::TGlobalHandle Handle);
  ~TGlobalMemoryStream() override;
  int32_t Write(const void*, int32_t) override { return 0; }

 private:
  vcl::TGlobalHandle Handle_;
};
#endif

// ---- scratch pool -------------------------------------------------------------------------------

// A free pooled 32-bit bitmap of at least Width x Height (sizes below 1 become 1; MemoryOnly false
// asks for a section) with origin, pixel mode, channel, dither, premultiplied flag and renderer
// transform reset, and the clip (0, 0, Width, Height) even when its buffer is larger. Its pixels
// keep whatever they held.
TDIB* AcquireTempDIB(int32_t Width, int32_t Height, bool MemoryOnly);
// Returns a bitmap to the pool (null and foreign bitmaps are ignored); heap pixels are freed.
void ReleaseTempDIB(TDIB* DIB);
// Frees every pooled bitmap (unit finalisation, tests).
void FreeTempDIBs();
int32_t TempDIBCount();

// ---- unit set-up -------------------------------------------------------------------------------

// Once, in order: the pool, the format registration. Idempotent; TDIB's constructors call it.
void InitDIBmp();
// Unregisters, frees the pool and the palette cache.
void FinalizeDIBmp();
// Picture-format registration of TDIBmp (DIBmpFiles.cpp).
void RegisterDIBFormats();
void UnregisterDIBFormats();
