// The Windows half of the graphics layer: the platform bitmap over an HBITMAP.
#include <windows.h>

#include <cstring>

#include "Graphics.h"

namespace vcl {

namespace {
HBITMAP AsBitmap(TBitmapHandle H) { return static_cast<HBITMAP>(H); }
}  // namespace

TBitmap::~TBitmap() {
  // Comes before the deletions because GDI does not delete a bitmap while it is selected into a
  // device context.
  FreeContext();
  if (Handle_) DeleteObject(AsBitmap(Handle_));
  if (Palette_) DeleteObject(static_cast<HPALETTE>(Palette_));
}

void TBitmap::FreeContext() {
  if (!DC_) return;
  // Puts back the bitmap the context was created with, which frees Handle_ for deletion or for use
  // in another context.
  SelectObject(static_cast<HDC>(DC_), static_cast<HGDIOBJ>(OldBitmap_));
  DeleteDC(static_cast<HDC>(DC_));
  DC_ = nullptr;
  OldBitmap_ = nullptr;
  if (Canvas_) Canvas_->SetHandle(nullptr);
}

void TBitmap::SetHandle(TBitmapHandle Value) {
  // Setting the handle already held must do nothing, since the code below would delete it and then
  // store it.
  if (Value == Handle_) return;
  FreeContext();
  if (Handle_) DeleteObject(AsBitmap(Handle_));
  Handle_ = Value;
  Changed(this);
}

TBitmapHandle TBitmap::ReleaseHandle() {
  // The caller receives a bitmap selected into no context and owns it from here on; Changed is not
  // fired.
  FreeContext();
  TBitmapHandle Result = Handle_;
  Handle_ = nullptr;
  return Result;
}

bool TBitmap::GetDIBSection(void* DibSection) const {
  // The buffer must hold a whole DIBSECTION. It is cleared first, so the fields GetObjectW leaves
  // unfilled for a device bitmap read as zero.
  std::memset(DibSection, 0, sizeof(DIBSECTION));
  if (!Handle_) return false;
  return GetObjectW(AsBitmap(Handle_), sizeof(DIBSECTION), DibSection) != 0;
}

int32_t TBitmap::GetWidth() {
  BITMAP Bm{};
  if (!Handle_ || !GetObjectW(AsBitmap(Handle_), sizeof(Bm), &Bm)) return 0;
  return Bm.bmWidth;
}

int32_t TBitmap::GetHeight() {
  BITMAP Bm{};
  if (!Handle_ || !GetObjectW(AsBitmap(Handle_), sizeof(Bm), &Bm)) return 0;
  return Bm.bmHeight < 0 ? -Bm.bmHeight : Bm.bmHeight;
}

// Resizing makes a new blank section and carries no pixels over. A missing other dimension counts
// as 1, and a size of 0 or less drops the bitmap.
void TBitmap::SetWidth(int32_t Value) { NewSection(Value, GetHeight() > 0 ? GetHeight() : 1); }
void TBitmap::SetHeight(int32_t Value) { NewSection(GetWidth() > 0 ? GetWidth() : 1, Value); }

void TBitmap::SetPalette(TPaletteHandle Value) {
  // The bitmap owns its palette, so the old one is deleted unless the same handle is set again.
  if (Palette_ && Palette_ != Value) DeleteObject(static_cast<HPALETTE>(Palette_));
  Palette_ = Value;
}

void TBitmap::NewSection(int32_t Width, int32_t Height) {
  if (Width <= 0 || Height <= 0) {
    SetHandle(nullptr);
    return;
  }
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  Info.bmiHeader.biWidth = Width;
  // A negative height makes the section top-down, with row 0 first in memory.
  Info.bmiHeader.biHeight = -Height;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 24;
  void* Bits = nullptr;
  HBITMAP Section = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  if (!Section) throw EOutOfResources(CannotBeMadeMessage("Bitmap"));
  // Rows are padded to 4 bytes: a width of 5 needs 120 bits, and (120 + 31) / 32 * 4 gives 16
  // bytes.
  std::memset(Bits, 0, static_cast<size_t>(((Width * 24 + 31) / 32) * 4) * Height);
  // The old bitmap is replaced only now, so a failed creation throws with it still in place.
  SetHandle(Section);
}

TCanvas* TBitmap::Canvas() {
  if (!Canvas_) Canvas_ = std::make_unique<TCanvas>();
  if (!DC_ && Handle_) {
    DC_ = CreateCompatibleDC(nullptr);
    if (!DC_) throw EOutOfResources(CannotBeMadeMessage("Canvas"));
    OldBitmap_ = SelectObject(static_cast<HDC>(DC_), AsBitmap(Handle_));
  }
  Canvas_->SetHandle(DC_);
  return Canvas_.get();
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (!ACanvas || !ACanvas->Handle() || !Handle_) return;
  const int32_t W = GetWidth(), H = GetHeight();
  // Called for its side effect: it makes DC_ with the bitmap selected, the source of the copy
  // below.
  Canvas();
  GdiFlush();
  HDC Target = static_cast<HDC>(ACanvas->Handle());
  const int OldMode = SetStretchBltMode(Target, COLORONCOLOR);
  StretchBlt(Target, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), static_cast<HDC>(DC_), 0, 0, W, H,
             ACanvas->CopyMode);
  SetStretchBltMode(Target, OldMode);
}

void TBitmap::Assign(TPersistent* Source) {
  if (!Source) {
    SetHandle(nullptr);
    return;
  }
  if (auto* Graphic = dynamic_cast<TGraphic*>(Source); Graphic && Graphic != this) {
    // Any graphic arrives as a 24-bit section drawn through its own Draw.
    const int32_t W = Graphic->GetWidth(), H = Graphic->GetHeight();
    NewSection(W, H);
    if (Handle_) Canvas()->Draw(0, 0, Graphic);
    // SetHandle reported the section while it was still blank; this call reports the drawn pixels.
    Changed(this);
    return;
  }
  TGraphic::Assign(Source);
}

}  // namespace vcl
