// The framework's graphics layer: the abstract graphic class TGraphic, the picture with its
// registry of graphic formats (by file extension and by clipboard format), the shared-image base,
// a canvas over a device context and (Windows) the platform bitmap TBitmap.
// Platform handles are opaque words here (void*); only GraphicsWin32.cpp knows their types.
// Colours are platform colour words $00BBGGRR (red in the low byte).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"

namespace vcl {

using TDCHandle = void*;       // HDC
using TBitmapHandle = void*;   // HBITMAP
using TPaletteHandle = void*;  // HPALETTE
using TGlobalHandle = void*;   // HGLOBAL
using TColor = uint32_t;       // $00BBGGRR

// Raster operations of the platform's block copies (CopyMode).
enum : uint32_t { cmSrcCopy = 0x00CC0020u, cmSrcPaint = 0x00EE0086u, cmSrcAnd = 0x008800C6u };
// Clipboard formats.
enum : uint16_t { CF_BITMAP_FORMAT = 2, CF_DIB_FORMAT = 8 };

class TCanvas;

// Abstract picture content. Draw() paints it onto a canvas; Changed() fires OnChange.
class TGraphic : public TPersistent {
 public:
  TGraphic() = default;
  ~TGraphic() override = default;
  const char* ClassName() const override { return "TGraphic"; }

  void Assign(TPersistent* Source) override { TPersistent::Assign(Source); }
  virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;
  virtual bool GetEmpty() = 0;
  virtual int32_t GetHeight() = 0;
  virtual int32_t GetWidth() = 0;
  virtual TPaletteHandle GetPalette() { return nullptr; }
  virtual void SetHeight(int32_t Value) = 0;
  virtual void SetWidth(int32_t Value) = 0;
  virtual void SetPalette(TPaletteHandle Value) {}
  // Persistent forms. A class that has none keeps these defaults, which raise
  // EInvalidGraphicOperation ("Operation not supported").
  virtual void ReadData(TStream* Stream);
  virtual void WriteData(TStream* Stream);
  // UTF-8 paths; the base opens a file stream and uses the stream forms.
  virtual void LoadFromFile(const std::string& FileName);
  virtual void SaveToFile(const std::string& FileName);
  virtual void LoadFromStream(TStream* Stream);
  virtual void SaveToStream(TStream* Stream);
  virtual void LoadFromClipboardFormat(uint16_t Format, TGlobalHandle Data, TPaletteHandle Palette);
  virtual void SaveToClipboardFormat(uint16_t& Format, TGlobalHandle& Data, TPaletteHandle& Palette);

  bool Empty() { return GetEmpty(); }
  bool Modified = false;
  bool PaletteModified = false;
  TNotifyEvent OnChange;

  // Marks the graphic modified and fires OnChange.
  virtual void Changed(TObject* Sender);

 protected:
  // Publishes the generic "Data" property (ReadData/WriteData) when the graphic is not empty.
  void DefineProperties(TFiler* Filer) override;

 private:
  void ReadDataProc(TStream* S) { ReadData(S); }
  void WriteDataProc(TStream* S) { WriteData(S); }
};

// Makes an empty graphic of a registered class.
using TGraphicFactory = std::unique_ptr<TGraphic> (*)();

// Holds one graphic; loads files and clipboard data through the registered formats.
class TPicture : public TPersistent {
 public:
  TPicture() = default;
  ~TPicture() override = default;
  const char* ClassName() const override { return "TPicture"; }

  TGraphic* Graphic() const { return Graphic_.get(); }
  void SetGraphic(std::unique_ptr<TGraphic> Value);
  void Assign(TPersistent* Source) override;

  // Picks the class registered for the (case-insensitive) extension; unknown: EInvalidGraphic.
  void LoadFromFile(const std::string& FileName);
  void LoadFromClipboardFormat(uint16_t Format, TGlobalHandle Data, TPaletteHandle Palette);

  struct TFileFormat {
    std::string Extension;  // lower case, without the dot
    std::string Description;
    TGraphicFactory Factory = nullptr;
    const void* ClassTag = nullptr;  // identifies the class for UnregisterGraphicClass
  };
  struct TClipboardFormat {
    uint16_t Format = 0;
    TGraphicFactory Factory = nullptr;
    const void* ClassTag = nullptr;
  };
  static void RegisterFileFormat(const std::string& Extension, const std::string& Description,
                                 TGraphicFactory Factory, const void* ClassTag);
  static void RegisterClipboardFormat(uint16_t Format, TGraphicFactory Factory, const void* ClassTag);
  // Removes every file and clipboard format of the class.
  static void UnregisterGraphicClass(const void* ClassTag);
  static const TFileFormat* FindFileFormat(const std::string& Extension);
  static const TClipboardFormat* FindClipboardFormat(uint16_t Format);
  static bool SupportsClipboardFormat(uint16_t Format) { return FindClipboardFormat(Format) != nullptr; }

 private:
  std::unique_ptr<TGraphic> Graphic_;
};

// Reference-counted image storage shared by graphics after Assign.
class TSharedImage {
 public:
  virtual ~TSharedImage() = default;
  int32_t RefCount() const { return RefCount_.load(std::memory_order_relaxed); }
  void Reference() { RefCount_.fetch_add(1, std::memory_order_relaxed); }
  // Drops one reference and frees the image at 0.
  void Release() {
    if (RefCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 private:
  std::atomic<int32_t> RefCount_{0};
};

// Canvas over a device context. Only Windows binds a real handle; drawing a graphic goes through
// the graphic's own Draw. OnChanging fires before every change the canvas makes.
class TCanvas : public TPersistent {
 public:
  TCanvas() = default;
  ~TCanvas() override = default;
  const char* ClassName() const override { return "TCanvas"; }

  TDCHandle Handle() const { return Handle_; }
  void SetHandle(TDCHandle Value) { Handle_ = Value; }
  bool HandleAllocated() const { return Handle_ != nullptr; }
  uint32_t CopyMode = cmSrcCopy;
  TNotifyEvent OnChanging;
  TNotifyEvent OnChange;

  void Changing();
  void Changed();
  void Draw(int32_t X, int32_t Y, TGraphic* Graphic);
  void StretchDraw(const TRect& Rect, TGraphic* Graphic);

 private:
  TDCHandle Handle_ = nullptr;
};

// Font styles.
using TFontStyles = uint32_t;
inline constexpr TFontStyles fsBold = 1u << 0;
inline constexpr TFontStyles fsItalic = 1u << 1;
inline constexpr TFontStyles fsUnderline = 1u << 2;
inline constexpr TFontStyles fsStrikeOut = 1u << 3;

// The framework's font description: face name, height in pixels (negative: character height
// without the internal leading), colour $00BBGGRR and style. Size is in points at PixelsPerInch
// (96 unless set): Size = -Height * 72 / PixelsPerInch, rounded. Every change fires OnChange.
class TFont : public TPersistent {
 public:
  const char* ClassName() const override { return "TFont"; }
  void Assign(TPersistent* Source) override;

  const std::string& Name() const { return Name_; }
  void SetName(const std::string& Value);
  int32_t Height() const { return Height_; }
  void SetHeight(int32_t Value);
  int32_t Size() const;
  void SetSize(int32_t Points);
  TColor Color() const { return Color_; }
  void SetColor(TColor Value);
  TFontStyles Style() const { return Style_; }
  void SetStyle(TFontStyles Value);
  int32_t PixelsPerInch = 96;

  TNotifyEvent OnChange;

 private:
  void Changed();
  std::string Name_ = "Tahoma";
  int32_t Height_ = -11;
  TColor Color_ = 0;  // black
  TFontStyles Style_ = 0;
};

// A * B / C rounded to the nearest integer (halves away from zero), computed in 64 bits;
// C = 0 gives -1 as the platform's MulDiv does.
int32_t MulDivRound(int32_t A, int32_t B, int32_t C);

#ifdef _WIN32
// The platform bitmap: an HBITMAP (a DIB section or a device bitmap) with its description.
// Assign from any graphic draws it into a new 24-bit section; Draw copies it to a canvas.
class TBitmap : public TGraphic {
 public:
  TBitmap() = default;
  ~TBitmap() override;
  const char* ClassName() const override { return "TBitmap"; }

  // Takes ownership of an HBITMAP (the previous one is deleted).
  void SetHandle(TBitmapHandle Value);
  TBitmapHandle Handle() const { return Handle_; }
  TBitmapHandle ReleaseHandle();
  // The platform's description of the bitmap (a DIBSECTION; dsBm.bmBits is null for device
  // bitmaps). Returns false when there is no bitmap.
  bool GetDIBSection(void* DibSection) const;

  void Assign(TPersistent* Source) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  bool GetEmpty() override { return Handle_ == nullptr; }
  int32_t GetHeight() override;
  int32_t GetWidth() override;
  TPaletteHandle GetPalette() override { return Palette_; }
  void SetPalette(TPaletteHandle Value) override;
  void SetHeight(int32_t Value) override;
  void SetWidth(int32_t Value) override;

  // A 24-bit DIB section of the given size, zero-filled (replaces the current bitmap).
  void NewSection(int32_t Width, int32_t Height);
  // Memory device context holding the bitmap, made on demand.
  TCanvas* Canvas();

 private:
  void FreeContext();
  TBitmapHandle Handle_ = nullptr;
  TPaletteHandle Palette_ = nullptr;
  TDCHandle DC_ = nullptr;
  TBitmapHandle OldBitmap_ = nullptr;
  std::unique_ptr<TCanvas> Canvas_;
};
#endif

}  // namespace vcl
