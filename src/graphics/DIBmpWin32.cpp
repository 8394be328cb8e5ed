// The Windows half of the bitmap unit: sections and device contexts, palettes, transfers to
// device contexts, drawing on canvases, platform bitmaps and clipboard memory.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "DIBmp.h"
#include "DIBmpPlatform.h"

using vcl::TRect;

namespace {

// Connects the bitmap class to GDI. An image is either a section selected into its own memory
// device context, which GDI can blit from directly, or plain memory, which is passed as bits with
// a header or first copied into a temporary section. The transfers clip the requested area to the
// image, shift the target by what was cut off, then choose a path by MemoryOnly. Pixels and GDI
// drawing share the section's memory, so pending drawing is flushed before that memory is used
// directly. Creation failures raise EOutOfResources.
HDC AsDC(vcl::TDCHandle H) { return static_cast<HDC>(H); }
const BITMAPINFO* InfoOf(const TDIBSharedImage& Image) {
  return reinterpret_cast<const BITMAPINFO*>(Image.BitmapInfo);
}
[[noreturn]] void CannotMakeDIB() { throw vcl::EOutOfResources(vcl::CannotBeMadeMessage("DIB")); }

// A section holding a copy of some rows of a heap-backed image, for calls that need a source
// device context (alpha blending).
class TTempSection {
 public:
  TTempSection(const TDIBSharedImage& Image, const TRect& Rows) {
    // Works on a copy of the header and colours, because the height and image size are changed
    // below and the image's own header must stay as it is.
    std::vector<uint8_t> Info(Image.BitmapInfo, Image.BitmapInfo + Image.BitmapInfoSize);
    const int32_t Height = Rows.Height();
    int32_t NegativeHeight = -Height;
    // Offset 8 is biHeight in BITMAPINFOHEADER; a negative value makes the section top-down, so
    // its first row in memory is the first row copied. Offset 20, written next, is biSizeImage.
    std::memcpy(Info.data() + 8, &NegativeHeight, 4);
    const int32_t Size = Image.WidthBytes * Height;
    std::memcpy(Info.data() + 20, &Size, 4);
    DC_ = CreateCompatibleDC(nullptr);
    if (!DC_) CannotMakeDIB();
    void* Bits = nullptr;
    Bitmap_ = CreateDIBSection(DC_, reinterpret_cast<BITMAPINFO*>(Info.data()), DIB_RGB_COLORS, &Bits, nullptr, 0);
    if (!Bitmap_) {
      // The destructor does not run when a constructor throws, so the device context has to be
      // released by hand here.
      DeleteDC(DC_);
      CannotMakeDIB();
    }
    Old_ = SelectObject(DC_, Bitmap_);
    std::memcpy(Bits, Image.PBits + static_cast<intptr_t>(Rows.Top) * Image.WidthBytes, static_cast<size_t>(Size));
  }
  ~TTempSection() {
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(DC_, Old_);
    DeleteObject(Bitmap_);
    DeleteDC(DC_);
  }
  TTempSection(const TTempSection&) = delete;
  TTempSection& operator=(const TTempSection&) = delete;
  HDC DC() const { return DC_; }

 private:
  HDC DC_ = nullptr;
  HBITMAP Bitmap_ = nullptr;
  HGDIOBJ Old_ = nullptr;
};

}  // namespace

// ---- platform seam ------------------------------------------------------------------------------

namespace dibplatform {

bool HasSections() { return true; }

void CreateImageDC(TDIBSharedImage& Image) {
  // An image that already has a device context keeps it, so a repeated call neither leaks nor
  // replaces it.
  if (Image.DC) return;
  Image.DC = CreateCompatibleDC(nullptr);
  if (!Image.DC) CannotMakeDIB();
}

void DeleteImageDC(TDIBSharedImage& Image) {
  if (!Image.DC) return;
  DeleteDC(AsDC(Image.DC));
  Image.DC = nullptr;
}

// Needs Image.DC to exist already, since the section is selected into it. The image's fields are
// set only after creation succeeded, so a throw leaves them unchanged. OldHandle keeps the
// displaced bitmap for FreeSection to put back.
void CreateSection(TDIBSharedImage& Image) {
  void* Bits = nullptr;
  HBITMAP Section = CreateDIBSection(AsDC(Image.DC), InfoOf(Image), DIB_RGB_COLORS, &Bits, nullptr, 0);
  if (!Section || !Bits) {
    if (Section) DeleteObject(Section);
    CannotMakeDIB();
  }
  Image.OldHandle = SelectObject(AsDC(Image.DC), Section);
  Image.Handle = Section;
  Image.PBits = static_cast<uint8_t*>(Bits);
}

// Deselects the section before deleting it and clears both handles, so a second call does nothing.
void FreeSection(TDIBSharedImage& Image) {
  if (Image.DC && Image.OldHandle) SelectObject(AsDC(Image.DC), static_cast<HGDIOBJ>(Image.OldHandle));
  Image.OldHandle = nullptr;
  if (Image.Handle) DeleteObject(static_cast<HBITMAP>(Image.Handle));
  Image.Handle = nullptr;
}

void SetSectionColors(TDIBSharedImage& Image) {
  // SetDIBColorTable acts on the section currently selected into the device context, so this has
  // an effect only between CreateSection and FreeSection.
  if (Image.DC && Image.ColorCount > 0)
    SetDIBColorTable(AsDC(Image.DC), 0, Image.ColorCount, reinterpret_cast<const RGBQUAD*>(Image.ColorTable.data()));
}

void Flush() { GdiFlush(); }

vcl::TPaletteHandle CreatePalette(const TRGBQuad* Colors, int32_t Count) {
  if (Count <= 0) return nullptr;
  // LOGPALETTE ends in a one-entry array that really holds Count entries, hence the raw byte
  // storage; the entry already inside the struct leaves one spare.
  std::vector<uint8_t> Storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * Count);
  auto* Log = reinterpret_cast<LOGPALETTE*>(Storage.data());
  Log->palVersion = 0x300;
  Log->palNumEntries = static_cast<WORD>(Count);
  for (int32_t I = 0; I < Count; ++I)
    Log->palPalEntry[I] = PALETTEENTRY{Colors[I].rgbRed, Colors[I].rgbGreen, Colors[I].rgbBlue, 0};
  return ::CreatePalette(Log);
}

void DeletePalette(vcl::TPaletteHandle Palette) {
  if (Palette) DeleteObject(static_cast<HPALETTE>(Palette));
}

}  // namespace dibplatform

// ---- transfers to device contexts ---------------------------------------------------------------

namespace {

// SrcRect (drawing coordinates) cut to the image, in pixel coordinates.
bool PixelSource(const TDIB& D, const TRect& SrcRect, TRect& Pixels) {
  // With OriginX 10, a SrcRect.Left of -10 means pixel column 0. Callers stop when nothing of the
  // moved rectangle lies inside the image.
  const TRect Moved = vcl::OffsetRect(SrcRect, D.OriginX(), D.OriginY());
  return vcl::IntersectRect(Pixels, Moved, TRect{0, 0, D.Width(), D.Height()});
}

}  // namespace

void TDIB::DrawToDC(vcl::TDCHandle DC, int32_t X, int32_t Y, const TRect& SrcRect) {
  if (!DC || GetEmpty()) return;
  TRect S;
  if (!PixelSource(*this, SrcRect, S)) return;
  // Moves the target by what clipping removed on the left: with origin 0, SrcRect.Left -5 and X
  // 10, S.Left is 0 and X becomes 15, so the visible pixels stay where they would have been
  // unclipped.
  X += S.Left - (SrcRect.Left + OriginX_);
  Y += S.Top - (SrcRect.Top + OriginY_);
  if (Image_->MemoryOnly) {
    if (Image_->Compressed) UseMemory();
    // Source rows are counted from the bottom, as for a bottom-up image, with every line supplied.
    SetDIBitsToDevice(AsDC(DC), X, Y, S.Width(), S.Height(), S.Left, Height_ - S.Bottom, 0, Height_, Image_->PBits,
                      InfoOf(*Image_), DIB_RGB_COLORS);
  } else {
    BitBlt(AsDC(DC), X, Y, S.Width(), S.Height(), AsDC(Image_->DC), S.Left, S.Top, SRCCOPY);
  }
}

void TDIB::AlphaDrawToDC(vcl::TDCHandle DC, int32_t X, int32_t Y, int32_t Alpha, const TRect& SrcRect) {
  if (!DC || Alpha == 0 || GetEmpty()) return;
  TRect S;
  if (!PixelSource(*this, SrcRect, S)) return;
  X += S.Left - (SrcRect.Left + OriginX_);
  Y += S.Top - (SrcRect.Top + OriginY_);
  BLENDFUNCTION Blend{};
  Blend.BlendOp = AC_SRC_OVER;
  // The blend constant is a byte, so 256 and anything above become 255. Negating in 64 bits keeps
  // the smallest int32_t from overflowing.
  Blend.SourceConstantAlpha = static_cast<BYTE>(std::min<int64_t>(Alpha < 0 ? -int64_t{Alpha} : Alpha, 255));
  // Per-pixel alpha is used only for 32-bit images with a positive Alpha; a negative Alpha blends
  // every pixel by the constant alone.
  Blend.AlphaFormat = (BitCount_ == 32 && Alpha >= 0) ? AC_SRC_ALPHA : 0;
  if (!Image_->MemoryOnly) {
    FlushPlatform();
    AlphaBlend(AsDC(DC), X, Y, S.Width(), S.Height(), AsDC(Image_->DC), S.Left, S.Top, S.Width(), S.Height(), Blend);
    return;
  }
  if (Image_->Compressed) UseMemory();
  // AlphaBlend needs a source device context, which a heap-backed image lacks. Only the needed
  // rows are copied, at full width: for rows 20 to 50 the section has 30 rows and image row 20 is
  // its row 0. The source y below is therefore 0, while x stays S.Left.
  TTempSection Temp(*Image_, TRect{0, S.Top, Width_, S.Bottom});
  AlphaBlend(AsDC(DC), X, Y, S.Width(), S.Height(), Temp.DC(), S.Left, 0, S.Width(), S.Height(), Blend);
}

void TDIB::Draw(vcl::TCanvas* ACanvas, const TRect& Rect) {
  if (!ACanvas || !ACanvas->Handle() || GetEmpty()) return;
  HDC Target = AsDC(ACanvas->Handle());
  // One to one: the top-left Rect-sized pixels, never more than the bitmap has.
  const int32_t W = std::min(Rect.Width(), Width_), H = std::min(Rect.Height(), Height_);
  if (W <= 0 || H <= 0) return;
  HPALETTE OldPalette = nullptr;
  if (Image_->ColorCount > 0) {
    if (HPALETTE Palette = static_cast<HPALETTE>(GetPalette())) {
      // The previous palette is remembered and selected back after drawing, as is the stretch
      // mode, so the caller's device context keeps its settings.
      OldPalette = SelectPalette(Target, Palette, TRUE);
      RealizePalette(Target);
    }
  }
  const int OldMode = SetStretchBltMode(Target, COLORONCOLOR);
  FlushPlatform();
  if (Image_->Compressed) UseMemory();
  if (Image_->MemoryOnly) {
    StretchDIBits(Target, Rect.Left, Rect.Top, W, H, 0, Height_ - H, W, H, Image_->PBits, InfoOf(*Image_),
                  DIB_RGB_COLORS, ACanvas->CopyMode);
  } else {
    StretchBlt(Target, Rect.Left, Rect.Top, W, H, AsDC(Image_->DC), 0, 0, W, H, ACanvas->CopyMode);
  }
  SetStretchBltMode(Target, OldMode);
  if (OldPalette) SelectPalette(Target, OldPalette, TRUE);
}

vcl::TCanvas* TDIB::Canvas() {
  // The image must be in a section before its device context can be handed out.
  UseSection();
  if (!Canvas_) {
    Canvas_ = std::make_unique<vcl::TCanvas>();
    Canvas_->OnChanging = vcl::TNotifyEvent::Bind<&TDIB::CanvasChanging>(this);
  }
  // Set on every call, not just at creation, because the canvas object outlives the image:
  // ReplaceImage can bring in one with another device context.
  Canvas_->SetHandle(Image_->DC);
  return Canvas_.get();
}

// Takes ownership of Value: the entries are read first, then the palette is deleted, so the caller
// must not use the handle afterwards. Table slots beyond the palette's entries become zero.
void TDIB::SetPalette(vcl::TPaletteHandle Value) {
  if (!Value) return;
  PALETTEENTRY Entries[256]{};
  const UINT Count = GetPaletteEntries(static_cast<HPALETTE>(Value), 0, 256, Entries);
  DeleteObject(static_cast<HPALETTE>(Value));  // the bitmap owns the palette it is given
  TDIBColorTable Colors{};
  for (UINT I = 0; I < Count && I < 256; ++I)
    Colors[I] = TRGBQuad{Entries[I].peBlue, Entries[I].peGreen, Entries[I].peRed, 0};
  SetColorTable(Colors);
}

// ---- platform bitmaps and other graphics --------------------------------------------------------

void TDIB::AssignPlatform(vcl::TPersistent* Source) {
  auto* Graphic = dynamic_cast<vcl::TGraphic*>(Source);
  if (!Graphic) {
    vcl::TGraphic::Assign(Source);
    return;
  }
  // Graphics other than platform bitmaps are drawn into a 24-bit image. A platform bitmap keeps
  // its own depth when it is one of those listed below.
  int32_t Bits = 24;
  TDIBPixelFormat Format = MakeDIBPixelFormat(8, 8, 8);
  TDIBColorTable Colors = Image_->ColorTable;
  if (auto* Platform = dynamic_cast<vcl::TBitmap*>(Graphic)) {
    if (Platform->GetEmpty()) {
      Clear();
      return;
    }
    DIBSECTION Section{};
    Platform->GetDIBSection(&Section);
    const int32_t PlatformBits = Section.dsBm.bmBitsPixel * Section.dsBm.bmPlanes;
    if (PlatformBits == 1 || PlatformBits == 4 || PlatformBits == 8 || PlatformBits == 16 || PlatformBits == 24 ||
        PlatformBits == 32)
      Bits = PlatformBits;
    // bmBits is null for a device-dependent bitmap, which has neither masks nor a colour table to
    // read; a 16-bit one then gets the 5-5-5 layout. Drawing converts the pixels to whichever
    // format is chosen.
    const bool IsSection = Section.dsBm.bmBits != nullptr;
    if (PlatformBits > 8 && PlatformBits < 24 && IsSection && Section.dsBitfields[0])
      Format = MakeDIBPixelFormatFromMasks(Section.dsBitfields[0], Section.dsBitfields[1], Section.dsBitfields[2]);
    else if (PlatformBits == 16)
      Format = MakeDIBPixelFormat(5, 5, 5);
    if (Bits <= 8 && IsSection) {
      // GetDIBColorTable reads from the section selected into a device context, so the bitmap's
      // canvas handle is used. Slots past Count keep the colours of the current image.
      HDC DC = static_cast<HDC>(Platform->Canvas()->Handle());
      RGBQUAD Table[256]{};
      const UINT Count = GetDIBColorTable(DC, 0, 256, Table);
      for (UINT I = 0; I < Count; ++I) Colors[I] = TRGBQuad{Table[I].rgbBlue, Table[I].rgbGreen, Table[I].rgbRed, 0};
    }
  }
  const int32_t W = Graphic->GetWidth(), H = Graphic->GetHeight();
  if (W <= 0 || H <= 0) {
    Clear();
    return;
  }
  // Built aside and swapped in only once drawn.
  auto Image = std::make_unique<TDIBSharedImage>();
  Image->NewImage(W, H, Bits, Format, Colors, false, false);
  // Pixels the graphic does not paint, such as transparent areas, stay zero.
  std::memset(Image->PBits, 0, static_cast<size_t>(Image->Size));
  vcl::TCanvas Target;
  Target.SetHandle(Image->DC);
  Target.Draw(0, 0, Graphic);
  // Drawing may still be queued in GDI; it has to reach the section before the image is put to use
  // and its pixels read directly.
  GdiFlush();
  NewPixelFormat = Format;
  // release() passes ownership to ReplaceImage. An exception before this point frees the new image
  // and leaves the bitmap's current one in place.
  ReplaceImage(Image.release());
  MarkPaletteModified();
  Changed();
}

void TDIB::AssignTo(vcl::TPersistent* Dest) {
  if (auto* Platform = dynamic_cast<vcl::TBitmap*>(Dest)) {
    Platform->Assign(this);
    return;
  }
  vcl::TGraphic::AssignTo(Dest);
}

// ---- clipboard memory ---------------------------------------------------------------------------

TGlobalMemoryStream::TGlobalMemoryStream(vcl::TGlobalHandle Handle) : Handle_(Handle) {
  // The block stays locked for the stream's lifetime, as the stream reads it in place. A null
  // handle or a failed lock gives an empty stream of size 0.
  void* Memory = Handle ? GlobalLock(static_cast<HGLOBAL>(Handle)) : nullptr;
  SetPointer(Memory, Memory ? static_cast<int64_t>(GlobalSize(static_cast<HGLOBAL>(Handle))) : 0);
}

TGlobalMemoryStream::~TGlobalMemoryStream() {
  // Unlocks only if the lock succeeded, and does not free the block, which remains the handle
  // owner's to release.
  if (Memory()) GlobalUnlock(static_cast<HGLOBAL>(Handle_));
}
