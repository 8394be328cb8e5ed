// TDIB on the clipboard: the device-independent bitmap format (8), a movable global block holding
// what WriteData writes. Reading locks the block for exactly as long as it is read.
#include <windows.h>

#include <cstring>

#include "DIBmp.h"

namespace {

// Holds a global block locked; unlocks on every path out.
class GlobalLockGuard {
 public:
  explicit GlobalLockGuard(HGLOBAL Block) : Block_(Block), Memory_(Block ? GlobalLock(Block) : nullptr) {}
  ~GlobalLockGuard() {
    if (Memory_) GlobalUnlock(Block_);
  }
  GlobalLockGuard(const GlobalLockGuard&) = delete;
  GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
  void* Memory() const { return Memory_; }

 private:
  HGLOBAL Block_;
  void* Memory_;
};

}  // namespace

void TDIB::LoadFromClipboardFormat(uint16_t Format, vcl::TGlobalHandle Data, vcl::TPaletteHandle Palette) {
  const HGLOBAL block = static_cast<HGLOBAL>(Data);
  GlobalLockGuard lock(block);
  if (!lock.Memory()) throw vcl::EInvalidGraphic(vcl::SInvalidDIB);  // no block, or it cannot be locked
  vcl::TReadOnlyMemoryStream stream(lock.Memory(), static_cast<int64_t>(GlobalSize(block)));
  ReadData(&stream);
}

void TDIB::SaveToClipboardFormat(uint16_t& Format, vcl::TGlobalHandle& Data, vcl::TPaletteHandle& Palette) {
  vcl::TMemoryStream bytes;
  WriteData(&bytes);
  const SIZE_T size = static_cast<SIZE_T>(bytes.Size());
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
  if (!block) throw vcl::EOutOfMemory();
  {
    GlobalLockGuard lock(block);
    if (!lock.Memory()) {
      GlobalFree(block);
      throw vcl::EOutOfMemory();
    }
    if (size) std::memcpy(lock.Memory(), bytes.Memory(), size);
  }
  Format = vcl::CF_DIB_FORMAT;
  Data = block;
  Palette = nullptr;
}
