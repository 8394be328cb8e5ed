// The Windows half of the bitmaps: sections, transfers to and from device contexts, palettes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DIBmp.h"

using vcl::TRect;

namespace {

// A 32-bit device context target whose pixels are read back with GetDIBits.
class TTargetDC {
 public:
  // Builds a memory device context with its own 32-bit section selected into it. Fill is written
  // straight through the section's bit pointer, before any drawing call can touch the bitmap.
  TTargetDC(int W, int H, uint32_t Fill) : W_(W), H_(H) {
    DC_ = CreateCompatibleDC(nullptr);
    BITMAPINFO Info = InfoFor(W, H);
    void* Bits = nullptr;
    Bitmap_ = CreateDIBSection(DC_, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    Old_ = SelectObject(DC_, Bitmap_);
    auto* P = static_cast<uint32_t*>(Bits);
    for (int I = 0; I < W * H; ++I) P[I] = Fill;
  }
  // The original object goes back into the context first, because a bitmap cannot be deleted
  // properly while it is still selected.
  ~TTargetDC() {
    SelectObject(DC_, Old_);
    DeleteObject(Bitmap_);
    DeleteDC(DC_);
  }
  HDC DC() const { return DC_; }
  // Pixels as the platform reports them, row 0 at the top.
  std::vector<uint32_t> Read() const {
    // GDI may batch drawing calls, so the batch is flushed before the pixels are fetched.
    GdiFlush();
    std::vector<uint32_t> Pixels(W_ * H_);
    BITMAPINFO Info = InfoFor(W_, H_);
    SelectObject(DC_, Old_);  // GetDIBits wants the bitmap deselected
    GetDIBits(DC_, Bitmap_, 0, H_, Pixels.data(), &Info, DIB_RGB_COLORS);
    // Selected again so that the same target can be drawn to after a read.
    SelectObject(DC_, Bitmap_);
    return Pixels;
  }
  // Each call copies the whole bitmap back. Loops over many pixels should call Read once and index
  // the result, as the DrawToDC test does.
  uint32_t At(int X, int Y) const { return Read()[Y * W_ + X]; }

 private:
  static BITMAPINFO InfoFor(int W, int H) {
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = W;
    // A negative height means top-down rows, which is what lets Y * W_ + X address pixel (X, Y)
    // with row 0 at the top.
    Info.bmiHeader.biHeight = -H;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    return Info;
  }
  int W_, H_;
  HDC DC_;
  HBITMAP Bitmap_;
  HGDIOBJ Old_;
};

// For 32-bit bitmaps only, with no range check. Rows are stepped by WidthBytes, and memcpy avoids
// any alignment or aliasing assumption about the byte buffer.
void SetPixel32(TDIB& D, int X, int Y, uint32_t P) { std::memcpy(D.Image()->PBits + Y * D.WidthBytes() + 4 * X, &P, 4); }
uint32_t Pixel32(const TDIB& D, int X, int Y) {
  uint32_t P;
  std::memcpy(&P, D.Image()->PBits + Y * D.WidthBytes() + 4 * X, 4);
  return P;
}

// Every pixel differs, so a wrong row or column shows.
void FillDistinct(TDIB& D) {
  // Y goes into bits 16 to 23 and X into bits 8 to 15, so pixel (4, 2) becomes 0xFF020440. Values
  // stay distinct only while both sizes are at most 256.
  for (int Y = 0; Y < D.Height(); ++Y)
    for (int X = 0; X < D.Width(); ++X) SetPixel32(D, X, Y, 0xFF000000u | (Y << 16) | (X << 8) | 0x40);
}

// Compares byte by byte, so a carry between channels cannot hide or exaggerate a difference.
// Without WithAlpha the top byte is skipped, which suits device contexts, where that byte carries
// no dependable value.
bool Near(uint32_t A, uint32_t B, int Tolerance, bool WithAlpha = true) {
  for (int I = 0; I < (WithAlpha ? 4 : 3); ++I) {
    const int Da = static_cast<int>((A >> (8 * I)) & 0xFF) - static_cast<int>((B >> (8 * I)) & 0xFF);
    if (std::abs(Da) > Tolerance) return false;
  }
  return true;
}

}  // namespace

TEST(DIBWin32, SectionsAndHeapConvertByCopying) {
  TDIB D(5, 3, 32, false);
  ASSERT_FALSE(D.MemoryOnly());
  EXPECT_NE(D.Image()->Handle, nullptr);
  EXPECT_NE(D.DC(), nullptr);
  FillDistinct(D);
  D.UseMemory();
  EXPECT_TRUE(D.MemoryOnly());
  EXPECT_EQ(D.DC(), nullptr);
  EXPECT_EQ(Pixel32(D, 4, 2), 0xFF020440u);
  D.UseSection();
  EXPECT_FALSE(D.MemoryOnly());
  EXPECT_EQ(Pixel32(D, 4, 2), 0xFF020440u);
  // A canvas makes the bitmap section-backed, and drawing through it works on a private copy.
  TDIB Heap(2, 2, 32, true);
  TDIB Shared;
  Shared.Assign(&Heap);
  vcl::TCanvas* C = Shared.Canvas();
  ASSERT_NE(C, nullptr);
  EXPECT_NE(C->Handle(), nullptr);
  // Changing is what separates the shared image: afterwards Shared has an image of its own, while
  // Heap keeps its heap memory.
  C->Changing();
  EXPECT_NE(Shared.Image(), Heap.Image());
  EXPECT_TRUE(Heap.MemoryOnly());
}

TEST(DIBWin32, DrawToDCFromHeapAndSection) {
  for (bool MemoryOnly : {true, false}) {
    TDIB D(6, 5, 32, MemoryOnly);
    FillDistinct(D);
    TTargetDC T(8, 8, 0xFF0000FF);
    // The right and bottom edges of the source rectangle are exclusive, so this copies 3 x 3
    // pixels, from source (2, 1) onwards, to target (1, 2).
    D.DrawToDC(T.DC(), 1, 2, TRect{2, 1, 5, 4});
    const auto Px = T.Read();
    for (int Y = 0; Y < 8; ++Y)
      for (int X = 0; X < 8; ++X) {
        // Maps a target pixel back to its source: target (1, 2) gives (2, 1). Outside the copied
        // area the result can leave the bitmap, as target (0, 0) gives row -1, so Pixel32 is
        // evaluated only when Inside holds.
        const int SX = X - 1 + 2, SY = Y - 2 + 1;
        const bool Inside = X >= 1 && X < 4 && Y >= 2 && Y < 5;
        const uint32_t Want = Inside ? Pixel32(D, SX, SY) : 0xFF0000FFu;
        ASSERT_TRUE(Near(Px[Y * 8 + X], Want, 0, false))
            << (MemoryOnly ? "heap" : "section") << " at " << X << "," << Y << std::hex << " got " << Px[Y * 8 + X]
            << " want " << Want;
      }
  }
}

TEST(DIBWin32, DrawToAtEveryDrawModeIntoDCAndBitmaps) {
  const TDIBmpDrawMode Modes[] = {dmNormal, dmTransparent, dmBlend, dmAlphaBlend};
  for (bool MemoryOnly : {true, false}) {
    for (TDIBmpDrawMode Mode : Modes) {
      TDIBmp S(2, 1, 32, MemoryOnly);
      SetPixel32(S, 0, 0, 0x80800000);  // half-covered red, premultiplied
      SetPixel32(S, 1, 0, 0x00000000);  // transparent
      S.SetDrawMode(Mode);
      // Only dmAlphaBlend is expected to mix with the target. The other three modes must copy the
      // pixel values unchanged here, even the transparent one.
      const bool Blends = Mode == dmAlphaBlend;

      TTargetDC T(2, 1, 0xFFFFFFFF);
      S.DrawTo(T.DC(), 0, 0, TRect{0, 0, 2, 1});
      // Premultiplied source over white: red is 128 + 255 * 127 / 255 = 255, green and blue are 0
      // + 127 = 0x7F. The tolerance of 1 leaves room for rounding in the device context path.
      EXPECT_TRUE(Near(T.At(0, 0), Blends ? 0xFFFF7F7F : 0x80800000, 1, false)) << Mode << std::hex << " " << T.At(0, 0);
      EXPECT_TRUE(Near(T.At(1, 0), Blends ? 0xFFFFFFFF : 0x00000000, 1, false)) << Mode;

      TDIB D32(2, 1, 32, true);
      SetPixel32(D32, 0, 0, 0xFFFFFFFF);
      SetPixel32(D32, 1, 0, 0xFFFFFFFF);
      S.DrawTo(&D32, 0, 0, TRect{0, 0, 2, 1});
      // Between two 32-bit bitmaps the result must be exact, alpha included: 0x80 + 0x7F gives
      // 0xFF.
      EXPECT_EQ(Pixel32(D32, 0, 0), Blends ? 0xFFFF7F7Fu : 0x80800000u) << Mode;
      EXPECT_EQ(Pixel32(D32, 1, 0), Blends ? 0xFFFFFFFFu : 0u) << Mode;

      TDIB D24(2, 1, 24, true);
      std::memset(D24.Image()->PBits, 0xFF, D24.Size());
      S.DrawTo(&D24, 0, 0, TRect{0, 0, 2, 1});
      EXPECT_TRUE(Near(D24.OnGetPixel(0, 0), Blends ? 0xFF7F7F : 0x800000, 1, false)) << Mode << std::hex << " "
                                                                                   << D24.OnGetPixel(0, 0);
      EXPECT_EQ(D24.OnGetPixel(1, 0), Blends ? 0xFFFFFFu : 0u) << Mode;
    }
  }
}

TEST(DIBWin32, AlphaDrawToDCConstantAlphaIgnoresPixelAlphaWhenNegative) {
  TDIB S(1, 1, 32, true);
  SetPixel32(S, 0, 0, 0x00FF0000);  // alpha 0: with per-pixel alpha it would add red
  TTargetDC T(1, 1, 0xFF000000);
  // The negative value applies a constant alpha of 255, so the pixel's own zero alpha has no say
  // and full red replaces the black.
  S.AlphaDrawToDC(T.DC(), 0, 0, -255, TRect{0, 0, 1, 1});
  EXPECT_TRUE(Near(T.At(0, 0), 0x00FF0000, 1, false)) << std::hex << T.At(0, 0);
  TTargetDC U(1, 1, 0xFF000000);
  S.AlphaDrawToDC(U.DC(), 0, 0, 0, TRect{0, 0, 1, 1});
  EXPECT_EQ(U.At(0, 0) & 0xFFFFFF, 0u);
}

TEST(DIBWin32, DrawOnCanvasAndAssignFromPlatformBitmap) {
  for (bool MemoryOnly : {true, false}) {
    TDIB D(4, 3, 32, MemoryOnly);
    FillDistinct(D);
    TTargetDC T(6, 6, 0);
    vcl::TCanvas C;
    // The canvas borrows the target's context. C is declared after T, so it is destroyed first,
    // while the context still exists.
    C.SetHandle(T.DC());
    D.Draw(&C, TRect{1, 1, 4, 3});  // the top-left 3 x 2 pixels, one to one
    EXPECT_TRUE(Near(T.At(1, 1), Pixel32(D, 0, 0), 0, false));
    EXPECT_TRUE(Near(T.At(3, 2), Pixel32(D, 2, 1), 0, false));
    // (4, 1) and (1, 3) lie just past the exclusive right and bottom edges and must keep the fill.
    EXPECT_EQ(T.At(4, 1) & 0xFFFFFF, 0u);
    EXPECT_EQ(T.At(1, 3) & 0xFFFFFF, 0u);
  }

  // Round trip through the platform bitmap: a 24-bit section.
  TDIB Src(4, 3, 32, true);
  FillDistinct(Src);
  vcl::TBitmap Platform;
  Platform.Assign(&Src);
  EXPECT_EQ(Platform.GetWidth(), 4);
  TDIB Back;
  Back.Assign(&Platform);
  EXPECT_EQ(Back.BitCount(), 24);
  EXPECT_EQ(Back.Width(), 4);
  // The 24-bit trip drops alpha, so the expected value is masked to its colour bytes.
  EXPECT_EQ(Back.OnGetPixel(3, 2), Pixel32(Src, 3, 2) & 0xFFFFFF);
  EXPECT_EQ(Back.OnGetPixel(0, 1), Pixel32(Src, 0, 1) & 0xFFFFFF);
}

TEST(DIBWin32, PaletteManagerSharesIdenticalPalettes) {
  TPaletteManager Manager;
  TRGBQuad A[16]{}, B[16]{};
  for (int I = 0; I < 16; ++I) A[I] = B[I] = TRGBQuad{uint8_t(I * 16), uint8_t(255 - I), uint8_t(I), 0};
  vcl::TPaletteHandle P1 = Manager.Acquire(A, 16);
  vcl::TPaletteHandle P2 = Manager.Acquire(B, 16);
  ASSERT_NE(P1, nullptr);
  EXPECT_EQ(P1, P2);
  EXPECT_EQ(Manager.ItemCount(), 1);
  // One colour goes up by one and another down by one, which leaves a plain sum unchanged. The
  // manager therefore has to compare the colours themselves before sharing a palette.
  B[3].rgbRed += 1;  // same checksum, different colours
  B[4].rgbRed -= 1;
  vcl::TPaletteHandle P3 = Manager.Acquire(B, 16);
  EXPECT_NE(P3, P1);
  EXPECT_EQ(Manager.ItemCount(), 2);
  PALETTEENTRY E{};
  // Entry 1 has different red and blue values, 16 and 1, so swapped channels would show. It is
  // read while P1 is still held.
  GetPaletteEntries(static_cast<HPALETTE>(P1), 1, 1, &E);
  EXPECT_EQ(E.peRed, A[1].rgbRed);  // red and blue in palette order
  EXPECT_EQ(E.peBlue, A[1].rgbBlue);
  // Release nulls the caller's handle. ItemCount counts distinct palettes, not acquisitions, so it
  // stays at 2 until P2, the second hold on the same palette, is released too.
  Manager.Release(P1);
  EXPECT_EQ(P1, nullptr);
  EXPECT_EQ(Manager.ItemCount(), 2);
  Manager.Release(P2);
  EXPECT_EQ(Manager.ItemCount(), 1);
  Manager.Release(P3);
  EXPECT_EQ(Manager.ItemCount(), 0);

  // Bitmaps with equal colour tables get one palette.
  TDIB X(2, 2, 8, true), Y(2, 2, 4, true);
  TDIB Z(2, 2, 8, true);
  EXPECT_EQ(X.GetPalette(), Z.GetPalette());
  EXPECT_NE(Y.GetPalette(), nullptr);
  TDIB True(2, 2, 32, true);
  EXPECT_EQ(True.GetPalette(), nullptr);
}

TEST(DIBWin32, GlobalMemoryStreamReadsTheBlock) {
  HGLOBAL Block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 6);
  // A moveable block is reached through a handle, so it must be locked to get a pointer and
  // unlocked again afterwards.
  auto* P = static_cast<char*>(GlobalLock(Block));
  std::memcpy(P, "abcdef", 6);
  GlobalUnlock(Block);
  {
    // The inner scope ends the stream before the block is freed.
    TGlobalMemoryStream S(Block);
    EXPECT_EQ(S.Size(), 6);
    // The seventh byte stays zero and terminates the string for the comparison.
    char Buffer[7]{};
    S.ReadBuffer(Buffer, 6);
    EXPECT_STREQ(Buffer, "abcdef");
    EXPECT_THROW(S.ReadBuffer(Buffer, 1), vcl::EReadError);
  }
  GlobalFree(Block);
}

// Section-backed scratch bitmaps keep their buffer between uses; a reuse that asks for less gets
// the clip of what it asked for, so drawing meant for the whole clip stays inside that area.
TEST(DIBWin32, ReusedSectionScratchBitmapIsClippedToTheAskedSize) {
  // Starts with no pooled bitmaps, so the one acquired next is the one later requests should get
  // back.
  FreeTempDIBs();
  TDIB* Big = AcquireTempDIB(50, 40, false);
  ASSERT_FALSE(Big->MemoryOnly());
  Big->FillRect(TRect{0, 0, 50, 40}, 0xFF000000, 256);
  ReleaseTempDIB(Big);
  // The full-size case comes last to show that the clip widens again after smaller requests.
  struct {
    int32_t W, H;
  } Cases[] = {{10, 5}, {0, 0}, {50, 40}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.W << " x " << C.H);
    TDIB* D = AcquireTempDIB(C.W, C.H, false);
    ASSERT_EQ(D, Big);
    EXPECT_EQ(D->Width(), 50);
    // A zero size is raised to 1, so asking for 0 x 0 yields a 1 x 1 clip, while the bitmap itself
    // stays 50 wide.
    const TRect Asked{0, 0, std::max(C.W, 1), std::max(C.H, 1)};
    EXPECT_EQ(D->ClipRect(), Asked);
    D->FillRect(D->ClipRect(), 0xFFFFFFFF, 256);
    for (int32_t Y = 0; Y < 40; ++Y)
      for (int32_t X = 0; X < 50; ++X) {
        uint32_t P;
        std::memcpy(&P, D->Image()->PBits + Y * D->WidthBytes() + 4 * X, 4);
        const bool Inside = X < Asked.Right && Y < Asked.Bottom;
        if (!Inside) {
          ASSERT_EQ(P, 0xFF000000u) << "drawn outside the asked area at " << X << "," << Y;
        }
      }
    D->FillRect(TRect{0, 0, 50, 40}, 0xFF000000, 256);  // only the clip: the next case repaints
    // Must be released before the next round, which expects to be handed this same bitmap.
    ReleaseTempDIB(D);
  }
  FreeTempDIBs();
}
