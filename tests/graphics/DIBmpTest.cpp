// Bitmap storage, sharing, addressing, pixel modes, transfers, conversion, rescaling and the pool.
#include "DIBmp.h"
#include "DIBmpKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

using vcl::TRect;

namespace {

// Fills every byte of a bitmap with a pattern that differs per byte position.
void FillPattern(TDIB& D, uint8_t Seed) {
  // The loops run over whole strides rather than pixel widths, so the padding at each row's end is
  // set as well. Bytes() snapshots Size() bytes including that padding, and would otherwise
  // compare undefined content.
  for (int32_t Y = 0; Y < D.Height(); ++Y) {
    uint8_t* Row = D.Image()->PBits + Y * D.WidthBytes();
    // The sum is cut to eight bits and wraps: Seed 3 in row 1 at byte 2 gives 3 + 31 + 14 = 48.
    for (int32_t I = 0; I < D.WidthBytes(); ++I) Row[I] = static_cast<uint8_t>(Seed + Y * 31 + I * 7);
  }
}

// Takes image coordinates and reads the storage directly, past the drawing origin, clip and pixel
// mode, so tests can check those features independently. The bitmap must be 32 bits deep and the
// position inside it, since nothing is checked here.
uint32_t Pixel32(const TDIB& D, int32_t X, int32_t Y) {
  uint32_t P;
  std::memcpy(&P, D.Image()->PBits + Y * D.WidthBytes() + 4 * X, 4);
  return P;
}

// Counterpart of Pixel32 with the same preconditions. Because it writes straight into the image, a
// pixel mode set on the bitmap does not alter the stored value.
void SetPixel32(TDIB& D, int32_t X, int32_t Y, uint32_t P) {
  std::memcpy(D.Image()->PBits + Y * D.WidthBytes() + 4 * X, &P, 4);
}

// Returns a copy, so a snapshot taken before an operation stays valid even if the bitmap then
// replaces or frees its image.
std::vector<uint8_t> Bytes(const TDIB& D) {
  return std::vector<uint8_t>(D.Image()->PBits, D.Image()->PBits + D.Size());
}

}  // namespace

// ---- geometry -----------------------------------------------------------------------------------

TEST(DIBGeometry, StrideIsPaddedTo32Bits) {
  struct Case {
    int32_t BitCount, Width, WidthBytes;
  } Cases[] = {{24, 100, 300}, {1, 100, 16}, {32, 100, 400}, {4, 3, 4}, {8, 5, 8}, {16, 3, 8}};
  // The expected strides round the row's bits up to whole 32-bit words: 100 pixels of 1 bit are
  // 100 bits, which need 4 words or 16 bytes, and 3 pixels of 16 bits are 48 bits, which need 8
  // bytes.
  for (const auto& C : Cases) {
    TDIB D(C.Width, 10, C.BitCount, true);
    EXPECT_EQ(D.WidthBytes(), C.WidthBytes) << C.BitCount << " bits";
    EXPECT_EQ(D.Size(), C.WidthBytes * 10);
    // The header takes 40 bytes. A 16-bit image adds three 4-byte masks for 52, and an indexed one
    // adds 4 bytes per colour: 40 + (4 << 8) = 1064 at 8 bits, 40 + (4 << 1) = 48 at 1 bit.
    EXPECT_EQ(D.Image()->BitmapInfoSize, (C.BitCount == 16 ? 52 : 40) + (C.BitCount <= 8 ? 4 << C.BitCount : 0));
  }
}

TEST(DIBGeometry, CheckedHelperRejectsBadRequests) {
  struct Case {
    int64_t Width, Height;
    int32_t BitCount;
  } Rejects[] = {
      {0, 1, 32},          {-1, 1, 32},       {1, 0, 32},          {1, INT32_MIN, 32},
      {1, 1, 0},           {1, 1, 2},         {1, 1, 7},           {1, 1, 33},
      {8193, 8192, 32},    {INT32_MAX, 1, 32}, {int64_t{1} << 40, 1, 1}, {65536, 65536, 1},
  };
  // Besides zero sizes and unknown depths, the table probes the size cap. 8193 x 8192 at 32 bits
  // is one 32768-byte row's worth over 256 MiB, and 65536 x 65536 at 1 bit is 512 MiB, which a
  // 32-bit product of the sides would lose.
  for (const auto& C : Rejects) {
    TDIBGeometry G;
    EXPECT_FALSE(TryDIBGeometry(C.Width, C.Height, C.BitCount, G)) << C.Width << "x" << C.Height << "x" << C.BitCount;
    // The two helpers must agree on each request: one reports failure through its result, the
    // other by throwing.
    EXPECT_THROW(CheckedDIBGeometry(C.Width, C.Height, C.BitCount), vcl::EInvalidGraphic);
  }
  // The cap itself is allowed, and a negative height counts rows.
  const TDIBGeometry Cap = CheckedDIBGeometry(8192, 8192, 32);
  // 8192 pixels of 4 bytes make a 32768-byte stride, and 8192 such rows give 2^28 bytes, exactly
  // the cap.
  EXPECT_EQ(Cap.Size, 256 << 20);
  const TDIBGeometry TopDown = CheckedDIBGeometry(3, -7, 24);
  EXPECT_EQ(TopDown.Rows, 7);
  // Three 24-bit pixels are 9 bytes, padded to a 12-byte stride, and the seven rows give 84 bytes.
  EXPECT_EQ(TopDown.Size, 12 * 7);
}

TEST(DIBGeometry, RejectedSizeLeavesBitmapUnchanged) {
  TDIB D(4, 4, 32, true);
  FillPattern(D, 1);
  // The image pointer and the pixel bytes are both kept because they catch different failures: a
  // new image swapped in, or the old one modified in place before the request was refused.
  TDIBSharedImage* Before = D.Image();
  const auto Pixels = Bytes(D);
  EXPECT_THROW(D.SetSize(4, 4, 7), vcl::EInvalidGraphic);
  EXPECT_THROW(D.SetSize(70000, 70000, 32), vcl::EInvalidGraphic);
  // A factor of 100000 asks for 400000 pixels on each side, far beyond the cap, so rescaling has
  // to check the target size before it touches the bitmap.
  EXPECT_THROW(D.RescaleBy(0, 100000.0), vcl::EInvalidGraphic);
  EXPECT_EQ(D.Image(), Before);
  EXPECT_EQ(Bytes(D), Pixels);
  EXPECT_EQ(D.Width(), 4);
}

TEST(DIBGeometry, HeaderDescribesTopDownRows) {
  TDIB D(3, 5, 16, true);
  // Thirteen 32-bit words are 52 bytes: the 40-byte header and the three colour masks a 16-bit
  // image carries after it. A depth without masks would not have this much header to read.
  int32_t Header[13];
  std::memcpy(Header, D.BitmapInfo(), sizeof(Header));
  EXPECT_EQ(Header[0], 40);
  EXPECT_EQ(Header[1], 3);
  // A negative height in a bitmap header means that the first stored row is the top one, which is
  // the row order the rest of these tests rely on.
  EXPECT_EQ(Header[2], -5);
  // Two 16-bit fields share this word: planes in the low half and the bit count in the high half
  // on a little-endian machine.
  EXPECT_EQ(Header[3] >> 16, 16);  // bit count above planes
  EXPECT_EQ(Header[4], 3);         // bit fields
  EXPECT_EQ(Header[5], D.Size());
  EXPECT_EQ(Header[10], 0x7C00);  // 5-5-5 masks follow the header
  EXPECT_EQ(Header[12], 0x001F);
}

// ---- size -------------------------------------------------------------------------------------

TEST(DIBSize, SettersOnEmptyAndFilledBitmaps) {
  TDIB D;
  EXPECT_TRUE(D.GetEmpty());
  // Setting one dimension of an empty bitmap has to supply the others: the height becomes 1 and
  // the depth 8 bits.
  D.SetWidth(5);
  EXPECT_EQ(D.Width(), 5);
  EXPECT_EQ(D.Height(), 1);
  EXPECT_EQ(D.BitCount(), 8);

  TDIB H;
  H.SetHeight(3);
  EXPECT_EQ(H.Width(), 1);
  EXPECT_EQ(H.Height(), 3);

  TDIB B;
  B.SetBitCount(32);
  EXPECT_EQ(B.Width(), 1);
  EXPECT_EQ(B.BitCount(), 32);
  // Once the bitmap exists, changing one property keeps the others, so the depth stays 32 here
  // instead of falling back to 8.
  B.SetWidth(7);
  EXPECT_EQ(B.Width(), 7);
  EXPECT_EQ(B.BitCount(), 32);
  // Zero passed to a setter empties the bitmap, whereas the constructor below raises 0 and -3 to
  // 1.
  B.SetHeight(0);
  EXPECT_TRUE(B.GetEmpty());

  TDIB Small(0, -3, 32, true);
  EXPECT_EQ(Small.Width(), 1);
  EXPECT_EQ(Small.Height(), 1);
}

TEST(DIBSize, UnchangedSizeKeepsImageAndChangeResetsView) {
  TDIB D(10, 10, 32, true);
  TDIBSharedImage* Image = D.Image();
  // Asking for the size already in place must keep the same image, so pointers into its pixels
  // stay valid.
  D.SetSize(10, 10, 32);
  EXPECT_EQ(D.Image(), Image);
  // The flag 0 leaves bit 0 clear, the bit that asks for a renderer to follow. This test looks at
  // the bitmap's own state alone.
  D.MoveOrigin(3, 4, 0);
  D.SetClipRect(TRect{0, 0, 2, 2}, 0);
  D.SetSize(6, 5, 32);
  EXPECT_EQ(D.OriginX(), 0);
  EXPECT_EQ(D.OriginY(), 0);
  EXPECT_EQ(D.ClipRect(), (TRect{0, 0, 6, 5}));
  // Bits() points at the drawing origin, not at the start of storage. It equals PBits again
  // because the size change put the origin back to (0, 0).
  EXPECT_EQ(D.Bits(), D.Image()->PBits);
}

// ---- pixel formats -----------------------------------------------------------------------------

TEST(DIBPixelFormat, RecordFromBitCounts) {
  const TDIBPixelFormat F = MakeDIBPixelFormat(5, 6, 5);
  EXPECT_EQ(F.RBitMask, 0xF800);
  EXPECT_EQ(F.GBitMask, 0x07E0);
  EXPECT_EQ(F.BBitMask, 0x001F);
  // The shifts bring each channel's top bit to bit 7. Red ends at bit 15 and moves right by 8,
  // green ends at bit 10 and moves right by 3, while blue ends at bit 4 and moves left by 3.
  EXPECT_EQ(F.RShift, 8);
  EXPECT_EQ(F.GShift, 3);
  EXPECT_EQ(F.BShift, 3);
  // Loss is the number of low bits dropped from an 8-bit channel: green keeps 6 bits, so 2 are
  // lost.
  EXPECT_EQ(F.GLoss, 2);
  // Building the record from masks must give the same fields as building it from bit counts, since
  // the records are compared as a whole.
  EXPECT_EQ(MakeDIBPixelFormatFromMasks(0xF800, 0x07E0, 0x001F), F);
  EXPECT_EQ(MakeDIBPixelFormatFromMasks(0x7C00, 0x03E0, 0x001F), MakeDIBPixelFormat(5, 5, 5));
}

TEST(DIBPixelFormat, UnpackRepeatsTopBits) {
  struct Case {
    int R, G, B;
    uint32_t Pixel;
    uint8_t ER, EG, EB;
  } Cases[] = {
      {5, 5, 5, 0x7FFF, 255, 255, 255}, {5, 5, 5, 0x0000, 0, 0, 0},
      {5, 5, 5, 0x4000, 0x84, 0, 0},    {5, 5, 5, 0x0210, 0, 0x84, 0x84},  // G = 16, B = 16
      {5, 6, 5, 0x0400, 0, 0x82, 0},    {5, 6, 5, 0xFFFF, 255, 255, 255},
      {5, 6, 5, 0x0001, 0, 0, 0x08},    {8, 8, 8, 0x123456, 0x12, 0x34, 0x56},
  };
  // Filling the low bits with the channel's top bits makes full intensity come out as 255 rather
  // than 248. Red 16 of 5 bits gives (16 << 3) | (16 >> 2) = 0x84, and green 32 of 6 bits gives
  // (32 << 2) | (32 >> 4) = 0x82.
  for (const auto& C : Cases) {
    uint8_t R, G, B;
    UnpackDIBPixel(MakeDIBPixelFormat(C.R, C.G, C.B), C.Pixel, R, G, B);
    EXPECT_EQ(R, C.ER) << std::hex << C.Pixel;
    EXPECT_EQ(G, C.EG) << std::hex << C.Pixel;
    EXPECT_EQ(B, C.EB) << std::hex << C.Pixel;
  }
}

TEST(DIBPixelFormat, PackKeepsTopBitsAndRoundTrips) {
  const TDIBPixelFormat F565 = MakeDIBPixelFormat(5, 6, 5);
  EXPECT_EQ(PackDIBPixel(F565, 255, 255, 255), 0xFFFFu);
  // Red 0x84 >> 3 = 16 lands at 0x8000, green 0x82 >> 2 = 32 at 0x0400 and blue 0x08 >> 3 = 1 at
  // 0x0001, which adds up to 0x8401.
  EXPECT_EQ(PackDIBPixel(F565, 0x84, 0x82, 0x08), 0x8401u | 0x0400u);
  EXPECT_EQ(PackDIBPixel(MakeDIBPixelFormat(8, 8, 8), 1, 2, 3), 0x010203u);
  // Formats with fewer than 8 bits in total shift the other way instead of shifting negatively.
  const TDIBPixelFormat Tiny = MakeDIBPixelFormat(1, 2, 1);
  EXPECT_EQ(PackDIBPixel(Tiny, 255, 255, 255), 0xFu);
  uint8_t R, G, B;
  // The step 0x111 changes all three channels and ends at 0xFFFF. The round trip is exact because
  // packing discards just the low bits that unpacking had filled in.
  for (uint32_t P = 0; P < 0x10000; P += 0x111) {
    UnpackDIBPixel(F565, P, R, G, B);
    EXPECT_EQ(PackDIBPixel(F565, R, G, B), P);
  }
}

// ---- pixel modes -------------------------------------------------------------------------------

namespace {

// Each mode written out plainly, byte by byte: the reference for the fast kernels.
uint8_t RefSet(int Mode, uint8_t D, uint8_t C) {
  // The sums are computed as int, so D + C can reach 510 and D - C can reach -255 before the
  // limits bring them back to a byte. Storing them in a byte first would wrap instead of
  // saturating.
  switch (Mode) {
    case 1: return static_cast<uint8_t>(std::min(D + C, 255));
    case 2: return static_cast<uint8_t>(std::max(D - C, 0));
    default: return C;
  }
}
uint8_t RefBlend(int Mode, uint8_t D, uint8_t C, int A) {
  // Alpha counts in 256ths, and values outside 0 to 256 act like the nearest end: -5 changes
  // nothing and 300 blends fully.
  A = std::clamp(A, 0, 256);
  switch (Mode) {
    case 1: return static_cast<uint8_t>(std::min(D + C * A / 256, 255));
    case 2: return static_cast<uint8_t>(std::max(D - C * A / 256, 0));
    default: {
      const int Diff = (C - D) * A;
      // Division in C++ truncates towards zero, but the rule here rounds down. For D = 255, C = 0
      // and A = 128, the product is -32640 and the floor is -128, giving 127, whereas plain
      // division would give -127 and 128.
      const int Floor = Diff >= 0 ? Diff / 256 : -((-Diff + 255) / 256);
      return static_cast<uint8_t>(std::clamp(D + Floor, 0, 255));
    }
  }
}

}  // namespace

TEST(DIBPixelModes, KnownValues) {
  TDIB D(1, 1, 32, true);
  SetPixel32(D, 0, 0, 0);
  // Each byte moves by 255 * 128 / 256 = 127.5, rounded down to 127 or 0x7F. The top byte is
  // blended like the colour bytes.
  D.OnBlendPixel(0, 0, 128, 0xFFFFFFFF);
  EXPECT_EQ(D.OnGetPixel(0, 0), 0x7F7F7F7Fu);
  SetPixel32(D, 0, 0, 0xFFFFFFFF);
  D.OnBlendPixel(0, 0, 128, 0);
  EXPECT_EQ(D.OnGetPixel(0, 0), 0x7F7F7F7Fu);  // -127.5 floors to -128
  D.SetPixelMode(pmAdd);
  SetPixel32(D, 0, 0, 0x00F0F0F0);
  // Each colour byte saturates on its own: 0xF0 + 0x10 already exceeds 255, and no carry may reach
  // the next byte. The top byte stays 0 because both operands have 0 there.
  D.OnSetPixel(0, 0, 0x00102030);
  EXPECT_EQ(D.OnGetPixel(0, 0), 0x00FFFFFFu);
}

TEST(DIBPixelModes, EveryModeOnTrueColourMatchesReference) {
  const uint32_t Colours[] = {0x00000000, 0xFFFFFFFF, 0x80402010, 0x01FF7F00, 0xC0C0C0C0};
  const uint32_t Targets[] = {0x00000000, 0xFFFFFFFF, 0x7F102030, 0x20E0A060};
  // The range ends 0 and 256 are joined by values just inside, values outside and the two integer
  // limits, where a product taken before limiting alpha would overflow.
  const int32_t Alphas[] = {0, 1, 128, 255, 256, -5, 300, INT_MIN, INT_MAX};
  for (int32_t Bits : {24, 32}) {
    const int Bytes = Bits / 8;
    // Modes 4 and 5 lie beyond the defined ones and are expected to behave like mode 0, a plain
    // replacement.
    for (int Mode = 0; Mode <= 5; ++Mode) {
      for (int32_t Channel : {0, 2, 3, 7}) {
        TDIB D(3, 2, Bits, true);
        std::memset(D.Image()->PBits, 0x5A, D.Size());
        D.SetPixelMode(static_cast<uint8_t>(Mode));
        D.SetPixelChannel(Channel);
        const int EffectiveMode = Mode <= 3 ? Mode : 0;
        // The low two bits select the byte, so channel 7 means byte 3. At 24 bits there is no byte
        // 3, and in mode 3 such a channel leaves the pixel unchanged.
        const int Ch = Channel & 3;
        for (uint32_t T : Targets) {
          for (uint32_t C : Colours) {
            auto Check = [&](bool Blend, int32_t A) {
              uint8_t* P = D.PixelPtr(1, 1);
              // The target is written again before each check, so one result does not feed into
              // the next. Copying Bytes bytes keeps a 24-bit write from touching the pixel to the
              // right.
              std::memcpy(P, &T, Bytes);
              if (Blend) D.OnBlendPixel(1, 1, A, C);
              else D.OnSetPixel(1, 1, C);
              for (int I = 0; I < Bytes; ++I) {
                const uint8_t Dv = static_cast<uint8_t>(T >> (8 * I));
                const uint8_t Cv = static_cast<uint8_t>(C >> (8 * I));
                uint8_t Expected = Dv;
                if (EffectiveMode != 3 || I == Ch) {
                  // Mode 3 replaces or blends the chosen byte by the rule of mode 0, so the
                  // reference functions need no case for it.
                  const int M = EffectiveMode == 3 ? 0 : EffectiveMode;
                  Expected = Blend ? RefBlend(M, Dv, Cv, A) : RefSet(M, Dv, Cv);
                }
                ASSERT_EQ(P[I], Expected) << Bits << " bits, mode " << Mode << ", channel " << Channel
                                          << ", byte " << I << ", alpha " << A << std::hex << ", target "
                                          << T << ", colour " << C;
              }
            };
            Check(false, 0);
            for (int32_t A : Alphas) Check(true, A);
          }
        }
        // Only pixel (1, 1) is ever written.
        const uint32_t Sentinel = Bits == 32 ? 0x5A5A5A5Au : 0x5A5A5Au;
        // These are the other five pixels of the 3 x 2 bitmap. They still hold the 0x5A
        // background, which shows that a 24-bit write did not spill over into a fourth byte.
        for (auto [X, Y] : {std::pair{0, 1}, {2, 1}, {1, 0}, {0, 0}, {2, 0}})
          EXPECT_EQ(D.OnGetPixel(X, Y), Sentinel) << X << "," << Y;
      }
    }
  }
}

TEST(DIBPixelModes, CoordinatesAreDrawingCoordinates) {
  TDIB D(4, 4, 32, true);
  std::memset(D.Image()->PBits, 0, D.Size());
  D.MoveOrigin(2, 1, 0);
  // With the origin at (2, 1), drawing position (-1, 2) is image pixel (-1 + 2, 2 + 1) = (1, 3).
  // Negative coordinates are valid as long as the sum lies inside the image.
  D.OnSetPixel(-1, 2, 0x11223344);
  EXPECT_EQ(Pixel32(D, 1, 3), 0x11223344u);
  EXPECT_EQ(D.OnGetPixel(-1, 2), 0x11223344u);
  TDIB T(4, 4, 24, true);
  T.OnSetPixel(3, 3, 0xAA112233);
  EXPECT_EQ(T.OnGetPixel(3, 3), 0x112233u);  // 24 bits: no alpha byte
}

TEST(DIBPixelModes, SixteenAndIndexedDepths) {
  TDIB D(2, 1, 16, true);
  D.OnSetPixel(0, 0, 0xFFFFFF);
  EXPECT_EQ(D.OnGetPixel(0, 0), 0xFFFFFFu);
  D.OnSetPixel(1, 0, 0x000000);
  // Alpha 256 replaces the colour completely, and 0x84 is a value that a 5-bit channel returns
  // unchanged (16 unpacks to 0x84), so the comparison can be exact.
  D.OnBlendPixel(1, 0, 256, 0x840000);
  EXPECT_EQ(D.OnGetPixel(1, 0), 0x840000u);

  for (int32_t Bits : {1, 4, 8}) {
    // Nine pixels put pixel 8 in a byte of its own at each depth: byte 1 at 1 bit, byte 4 at 4
    // bits and byte 8 at 8 bits. This checks the byte offset as well as the bit position.
    TDIB I(9, 1, Bits, true);
    std::memset(I.Image()->PBits, 0, I.Size());
    const uint32_t Max = (1u << Bits) - 1;
    I.OnSetPixel(8, 0, Max);
    I.OnSetPixel(3, 0, 1);
    EXPECT_EQ(I.OnGetPixel(8, 0), Max) << Bits;
    EXPECT_EQ(I.OnGetPixel(3, 0), 1u) << Bits;
    // At 1 bit, pixel 7 shares its byte with pixel 3, so it would change if a write replaced the
    // whole byte instead of its own bits.
    EXPECT_EQ(I.OnGetPixel(7, 0), 0u) << Bits;
  }
}

TEST(DIBPixelModes, EmptyBitmapRoutinesDoNothing) {
  // Without a pixel array the routines still have to be callable: writes are dropped and reads
  // return 0.
  TDIB D;
  D.OnSetPixel(0, 0, 1);
  D.OnBlendPixel(0, 0, 256, 1);
  EXPECT_EQ(D.OnGetPixel(0, 0), 0u);
}

// ---- origin and clipping -----------------------------------------------------------------------

TEST(DIBClip, ClipStaysInsideImage) {
  TDIB D(10, 8, 32, true);
  EXPECT_EQ(D.ClipRect(), (TRect{0, 0, 10, 8}));
  D.SetClipRect(TRect{-5, -5, 50, 50}, 0);
  EXPECT_EQ(D.ClipRect(), (TRect{0, 0, 10, 8}));
  // A rectangle entirely outside the image leaves an empty clip, not the previous one and not the
  // full image.
  D.SetClipRect(TRect{20, 20, 30, 30}, 0);
  EXPECT_TRUE(D.ClipRect().IsEmpty());
  EXPECT_FALSE(D.IntersectClip(TRect{0, 0, 5, 5}, TRect{6, 6, 9, 9}, 0));
  // The clip was empty before this call, yet the result is visible. The new clip is therefore the
  // intersection of the two arguments and the image, and does not narrow the old clip.
  EXPECT_TRUE(D.IntersectClip(TRect{0, 0, 5, 5}, TRect{2, 3, 9, 9}, 0));
  EXPECT_EQ(D.ClipRect(), (TRect{2, 3, 5, 5}));

  D.ResetClip();
  D.MoveOrigin(3, 2, 0);
  // Clip coordinates are relative to the origin. Moving it to (3, 2) makes the 10 x 8 image span
  // -3 to 7 and -2 to 6.
  EXPECT_EQ(D.ClipRect(), (TRect{-3, -2, 7, 6}));
  // Two rows down and three pixels of 4 bytes along: 2 * WidthBytes() + 12.
  EXPECT_EQ(D.Bits(), D.Image()->PBits + 2 * D.WidthBytes() + 12);
  D.SetClipRect(TRect{-10, -10, 100, 100}, 0);
  EXPECT_EQ(D.ClipRect(), (TRect{-3, -2, 7, 6}));
  TRect R{-5, 0, 2, 20};
  // The rectangle is cut in place: -5 to 2 becomes -3 to 2 and 0 to 20 becomes 0 to 6, the part
  // inside the current clip.
  EXPECT_TRUE(D.ClipToRect(R));
  EXPECT_EQ(R, (TRect{-3, 0, 2, 6}));
}

TEST(DIBClip, ClipBlitFitsIntoTargetClipAndSourceBounds) {
  TDIB Src(10, 10, 32, true);
  TDIB Dst(20, 20, 32, true);
  struct Case {
    int32_t X, Y;
    TRect Src;
    bool Visible;
    int32_t EX, EY;
    TRect ESrc;
  } Cases[] = {
      {5, 5, {0, 0, 10, 10}, true, 5, 5, {0, 0, 10, 10}},      // inside
      {-3, 0, {0, 0, 10, 10}, true, 0, 0, {3, 0, 10, 10}},     // left edge
      {0, -4, {0, 0, 10, 10}, true, 0, 0, {0, 4, 10, 10}},     // top edge
      {15, 0, {0, 0, 10, 10}, true, 15, 0, {0, 0, 5, 10}},     // right edge
      {0, 18, {0, 0, 10, 10}, true, 0, 18, {0, 0, 10, 2}},     // bottom edge
      {0, 0, {5, 5, 30, 30}, true, 0, 0, {5, 5, 10, 10}},      // past the source's bounds
      {0, 0, {-4, -2, 3, 3}, true, 4, 2, {0, 0, 3, 3}},        // before the source's bounds
      {25, 0, {0, 0, 10, 10}, false, 0, 0, {}},                // right of the target
      {-10, 0, {0, 0, 10, 10}, false, 0, 0, {}},               // left of the target
      {0, 0, {12, 0, 20, 10}, false, 0, 0, {}},                // outside the source
      {INT_MAX - 1, 0, {0, 0, 10, 10}, false, 0, 0, {}},       // no overflow
  };
  for (const auto& C : Cases) {
    // X, Y and the source rectangle are passed as working copies because the call rewrites them.
    // Cutting one side moves the other too: a target X of -3 becomes 0 and the source then starts
    // at 3.
    int32_t X = C.X, Y = C.Y;
    TRect S = C.Src;
    ASSERT_EQ(Src.ClipBlit(&Dst, X, S, Y), C.Visible) << C.X << "," << C.Y;
    // For a blit that is not visible, only the false result matters, and the adjusted values are
    // not looked at.
    if (!C.Visible) continue;
    EXPECT_EQ(X, C.EX);
    EXPECT_EQ(Y, C.EY);
    EXPECT_EQ(S, C.ESrc) << C.X << "," << C.Y;
  }
  Dst.SetClipRect(TRect{2, 2, 6, 6}, 0);
  int32_t X = 0, Y = 0;
  TRect S{0, 0, 10, 10};
  // The target's clip counts, not just its size. With the target position at (0, 0), clip (2, 2,
  // 6, 6) selects the same rectangle of the source.
  ASSERT_TRUE(Src.ClipBlit(&Dst, X, S, Y));
  EXPECT_EQ(S, (TRect{2, 2, 6, 6}));
}

// ---- transfers ---------------------------------------------------------------------------------

TEST(DIBCopyRect, EqualDepthsCopyBytesAtEveryEdge) {
  for (int32_t Bits : {8, 16, 24, 32}) {
    TDIB Src(4, 4, Bits, true);
    FillPattern(Src, 3);
    const int32_t Bpp = Bits / 8;
    // The first four offsets push the 4 x 4 source over the edges of the 5 x 5 target, including
    // two opposite corners, and (1, 1) fits exactly inside.
    for (auto [X, Y] : {std::pair{-2, -2}, {3, -1}, {-1, 3}, {3, 3}, {1, 1}}) {
      TDIB Dst(5, 5, Bits, true);
      std::memset(Dst.Image()->PBits, 0xEE, Dst.Size());
      Src.CopyRect(&Dst, X, Y, TRect{0, 0, 4, 4});
      for (int32_t DY = 0; DY < 5; ++DY)
        for (int32_t DX = 0; DX < 5; ++DX) {
          const int32_t SX = DX - X, SY = DY - Y;
          const bool Inside = SX >= 0 && SX < 4 && SY >= 0 && SY < 4;
          for (int32_t I = 0; I < Bpp; ++I) {
            const uint8_t Got = Dst.Image()->PBits[DY * Dst.WidthBytes() + DX * Bpp + I];
            // Target pixels outside the copied area must keep the 0xEE fill, so a copy that starts
            // or ends one byte off shows up at the border.
            const uint8_t Want = Inside ? Src.Image()->PBits[SY * Src.WidthBytes() + SX * Bpp + I] : 0xEE;
            ASSERT_EQ(Got, Want) << Bits << " bits at " << X << "," << Y << " pixel " << DX << "," << DY;
          }
        }
    }
  }
}

TEST(DIBCopyRect, ConvertsBetweenDepths) {
  TDIB S24(2, 1, 24, true);
  const uint8_t Px24[] = {1, 2, 3, 4, 5, 6};
  std::memcpy(S24.Image()->PBits, Px24, 6);
  TDIB D32(2, 1, 32, true);
  std::memset(D32.Image()->PBits, 0, 8);
  S24.CopyRect(&D32, 0, 0, TRect{0, 0, 2, 1});
  // Bytes are stored blue, green, red, so 1, 2, 3 read as 0x030201. The source has no alpha, and
  // the copy supplies 0xFF over the zero that was there.
  EXPECT_EQ(Pixel32(D32, 0, 0), 0xFF030201u);
  EXPECT_EQ(Pixel32(D32, 1, 0), 0xFF060504u);

  SetPixel32(D32, 0, 0, 0x80102030);
  TDIB Back(1, 1, 24, true);
  D32.CopyRect(&Back, 0, 0, TRect{0, 0, 1, 1});
  EXPECT_EQ(Back.OnGetPixel(0, 0), 0x102030u);

  TDIB F555;
  // The format is set before SetSize because it describes the image that call creates. Setting it
  // afterwards would be too late for the pixels below.
  F555.NewPixelFormat = MakeDIBPixelFormat(5, 5, 5);
  F555.SetSize(1, 1, 16);
  const uint16_t White555 = 0x7FFF;
  std::memcpy(F555.Image()->PBits, &White555, 2);
  TDIB F565;
  F565.NewPixelFormat = MakeDIBPixelFormat(5, 6, 5);
  F565.SetSize(1, 1, 16);
  F555.CopyRect(&F565, 0, 0, TRect{0, 0, 1, 1});  // another layout: repacked, not copied
  uint16_t Got;
  std::memcpy(&Got, F565.Image()->PBits, 2);
  // Both bitmaps are 16 bits deep, but a byte copy would leave 0x7FFF. Unpacking to 255 per
  // channel and packing again gives 0xFFFF, white in the 5-6-5 layout.
  EXPECT_EQ(Got, 0xFFFF);

  TDIB Indexed(2, 1, 8, true);
  TDIBColorTable Colors{};
  // The entry lists blue, green, red and a reserved byte, so these values form the colour
  // 0x102030.
  Colors[7] = TRGBQuad{0x30, 0x20, 0x10, 0};
  Indexed.SetColorTable(Colors);
  Indexed.Image()->PBits[0] = 7;
  Indexed.Image()->PBits[1] = 0;
  TDIB Target(2, 1, 32, true);
  Indexed.CopyRect(&Target, 0, 0, TRect{0, 0, 2, 1});
  EXPECT_EQ(Pixel32(Target, 0, 0), 0xFF102030u);
  EXPECT_EQ(Pixel32(Target, 1, 0), 0xFF000000u);
}

TEST(DIBCopyRect, RefusesIndexedTargetsOfOtherDepths) {
  TDIB Src(2, 2, 32, true);
  FillPattern(Src, 9);
  TDIB Dst(2, 2, 8, true);
  std::memset(Dst.Image()->PBits, 0x5A, Dst.Size());
  const auto Before = Bytes(Dst);
  Src.CopyRect(&Dst, 0, 0, TRect{0, 0, 2, 2});
  // Converting true colour to palette indices is not part of this copy, so the indexed target must
  // stay byte for byte as it was.
  EXPECT_EQ(Bytes(Dst), Before);
}

TEST(DIBCopyRect, OverlappingCopyWithinOneBitmap) {
  TDIB D(3, 4, 32, true);
  for (int32_t Y = 0; Y < 4; ++Y)
    for (int32_t X = 0; X < 3; ++X) SetPixel32(D, X, Y, 0x01000000u * (Y + 1) + X);
  // Copying the rows from top to bottom would overwrite row 1 before it is read and spread row 0
  // over the whole bitmap. The copy must work as if the source were read first.
  D.CopyRect(&D, 0, 1, TRect{0, 0, 3, 3});  // every row one down
  for (int32_t Y = 1; Y < 4; ++Y)
    for (int32_t X = 0; X < 3; ++X) EXPECT_EQ(Pixel32(D, X, Y), 0x01000000u * Y + X);
}

TEST(DIBSetOpaque, OnlyThirtyTwoBitsAndOnlyInsideClip) {
  TDIB D(4, 4, 32, true);
  std::memset(D.Image()->PBits, 0, D.Size());
  D.SetClipRect(TRect{1, 1, 3, 3}, 0);
  // The rectangle covers rows 0 and 1 and the clip allows rows and columns 1 and 2, which leaves
  // two pixels, (1, 1) and (2, 1).
  D.SetOpaque(TRect{0, 0, 4, 2});
  for (int32_t Y = 0; Y < 4; ++Y)
    for (int32_t X = 0; X < 4; ++X)
      EXPECT_EQ(Pixel32(D, X, Y), (Y == 1 && X >= 1 && X < 3) ? 0xFF000000u : 0u) << X << "," << Y;

  TDIB T(4, 1, 24, true);
  std::memset(T.Image()->PBits, 0, T.Size());
  // A 24-bit pixel has no alpha byte to set, and writing every fourth byte here would damage
  // colours.
  T.SetOpaque(TRect{0, 0, 4, 1});
  EXPECT_EQ(Bytes(T), std::vector<uint8_t>(T.Size(), 0));
}

namespace {

// The composition rules of AlphaDraw, byte by byte.
void RefAlphaDraw(const uint8_t* S, uint8_t* D, int32_t Alpha) {
  if (Alpha == 0) return;
  // The sign of Alpha selects the rule. A negative value blends all four bytes towards the source
  // by -Alpha / 256, taking no account of the source's own alpha.
  if (Alpha < 0) {
    // The negation is done in 64 bits because -INT32_MIN does not fit in 32.
    const int A = static_cast<int>(std::min<int64_t>(-int64_t{Alpha}, 256));
    for (int I = 0; I < 4; ++I) {
      const int Diff = (S[I] - D[I]) * A;
      D[I] = static_cast<uint8_t>(D[I] + (Diff >= 0 ? Diff / 256 : -((-Diff + 255) / 256)));
    }
    return;
  }
  uint8_t SS[4];
  // A positive Alpha below 256 first scales the whole source pixel, its alpha included, which
  // keeps premultiplied colours consistent. Values from 256 up use the pixel as it is.
  for (int I = 0; I < 4; ++I) SS[I] = Alpha >= 256 ? S[I] : static_cast<uint8_t>(S[I] * Alpha / 256);
  // The + 1 lets a transparent source keep the target exactly: for D = 100, 101 * 255 / 256 is
  // 100, and for D = 255, 256 * 255 / 256 is 255. With source alpha 255 the target's share is 0.
  for (int I = 0; I < 4; ++I) D[I] = static_cast<uint8_t>(std::min(SS[I] + (D[I] + 1) * (255 - SS[3]) / 256, 255));
}

}  // namespace

TEST(DIBAlphaDraw, MatchesTheCompositionRules) {
  const uint32_t Sources[] = {0x00000000, 0xFFFFFFFF, 0x80402010, 0x40404040, 0xFF000080};
  const uint32_t Targets[] = {0x00000000, 0xFFFFFFFF, 0xFF102030, 0x60203040};
  // One, two and three pixels reach both a group of pixels handled together and the single ones
  // left over. Each pixel of a row holds the same value, so all positions must agree.
  for (int32_t Width : {1, 2, 3}) {
    for (int32_t Alpha : {-300, -256, -128, -1, 0, 1, 128, 255, 256, 1000}) {
      TDIB Src(Width, 1, 32, true), Dst(Width, 1, 32, true);
      for (uint32_t S : Sources)
        for (uint32_t T : Targets) {
          for (int32_t X = 0; X < Width; ++X) {
            SetPixel32(Src, X, 0, S);
            SetPixel32(Dst, X, 0, T);
          }
          Src.AlphaDraw(&Dst, 0, 0, Alpha, TRect{0, 0, Width, 1});
          uint8_t Want[4];
          std::memcpy(Want, &T, 4);
          RefAlphaDraw(reinterpret_cast<const uint8_t*>(&S), Want, Alpha);
          uint32_t W;
          std::memcpy(&W, Want, 4);
          for (int32_t X = 0; X < Width; ++X)
            ASSERT_EQ(Pixel32(Dst, X, 0), W) << "width " << Width << " alpha " << Alpha << std::hex << " src " << S
                                             << " dst " << T;
        }
    }
  }
}

// Every vector form against the per-byte rules on random pixels, for every alpha from -260 to 260,
// on widths that reach each form's tail paths. Buffers are sized exactly, so a form that reads or
// writes past the area is caught by the address checker; rows abut (drawn as one long row) or
// are padded (drawn row by row, the padding untouched).
TEST(DIBAlphaDraw, VectorFormsMatchTheRulesByteForByte) {
  // A fixed start value makes the random bytes the same in each run, so a reported failure can be
  // repeated.
  uint32_t Seed = 12345;
  auto Next = [&Seed] {
    Seed = Seed * 1103515245u + 12345u;
    // The upper bits are taken because the low bits of such a generator repeat after short
    // periods.
    return static_cast<uint8_t>(Seed >> 23);
  };
  const dibkernels::TAlphaDrawForm Forms[] = {dibkernels::TAlphaDrawForm::Scalar, dibkernels::TAlphaDrawForm::Sse2,
                                              dibkernels::TAlphaDrawForm::Avx2, dibkernels::TAlphaDrawForm::Avx512};
  for (int32_t Padding : {0, 8}) {
    for (int32_t Width : {1, 3, 5, 12, 29, 45}) {
      const int32_t Height = 2, Stride = 4 * Width + Padding;
      // The last row's padding is left out of the buffer. Width 3 with padding 8 gives stride 20
      // and 2 * 20 - 8 = 32 bytes, which ends exactly at the last pixel.
      std::vector<uint8_t> Src(static_cast<size_t>(Stride) * Height - Padding), Before(Src.size());
      for (int32_t Alpha = -260; Alpha <= 260; ++Alpha) {
        for (uint8_t& B : Src) B = Next();
        for (uint8_t& B : Before) B = Next();
        // Some fully opaque and fully transparent source pixels, where the rules have their edges.
        Src[3] = 255;
        // Byte 3 is the alpha of the first pixel and the last byte is the alpha of the last one,
        // so the opaque and the transparent edge cases occur in each buffer.
        Src[Src.size() - 1] = 0;
        std::vector<uint8_t> Want = Before;
        for (int32_t Y = 0; Y < Height; ++Y)
          for (int32_t X = 0; X < Width; ++X) {
            const size_t P = static_cast<size_t>(Y) * Stride + 4 * X;
            RefAlphaDraw(&Src[P], &Want[P], Alpha);
          }
        for (auto Form : Forms) {
          // Each form starts from a fresh copy of the same target. Comparing whole buffers then
          // also covers the padding between the rows.
          std::vector<uint8_t> Dst = Before;
          dibkernels::AlphaDraw32With(Form, Src.data(), Stride, Dst.data(), Stride, Width, Height, Alpha);
          ASSERT_EQ(Dst, Want) << "form " << int(Form) << " width " << Width << " padding " << Padding << " alpha "
                               << Alpha;
        }
      }
    }
  }
}

// A bitmap drawn onto itself one pixel to the right smears pixel by pixel, left to right, as the
// per-pixel rule does; a vector form reading ahead of its own writes would not.
TEST(DIBAlphaDraw, OverlappingAreasKeepPixelOrder) {
  TDIB Bmp(12, 1, 32, true);
  FillPattern(Bmp, 7);
  std::vector<uint8_t> Want = Bytes(Bmp);
  // Each step reads the pixel that the step before has just written, so the reference carries the
  // first pixel's influence along the whole row. Eleven steps match the eleven-pixel source
  // rectangle below.
  for (int32_t X = 0; X + 1 < 12; ++X) RefAlphaDraw(&Want[4 * X], &Want[4 * X + 4], -128);
  Bmp.AlphaDraw(&Bmp, 1, 0, -128, TRect{0, 0, 11, 1});
  EXPECT_EQ(Bytes(Bmp), Want);
}

TEST(DIBAlphaDraw, TransparentKeepsAndOpaqueReplaces) {
  TDIB Src(2, 2, 32, true), Dst(2, 2, 32, true);
  FillPattern(Dst, 40);
  const auto Before = Bytes(Dst);
  std::memset(Src.Image()->PBits, 0, Src.Size());
  Src.AlphaDraw(&Dst, 0, 0, 256, TRect{0, 0, 2, 2});
  EXPECT_EQ(Bytes(Dst), Before);
  for (int32_t Y = 0; Y < 2; ++Y)
    for (int32_t X = 0; X < 2; ++X) SetPixel32(Src, X, Y, 0xFF336699);
  Src.AlphaDraw(&Dst, 0, 0, 256, TRect{0, 0, 2, 2});
  EXPECT_EQ(Pixel32(Dst, 1, 1), 0xFF336699u);
  // Only 32 bits on 32 bits.
  TDIB D24(2, 2, 24, true);
  std::memset(D24.Image()->PBits, 0, D24.Size());
  // The 24-bit target is refused silently: no exception, and its zeros stay.
  Src.AlphaDraw(&D24, 0, 0, 256, TRect{0, 0, 2, 2});
  EXPECT_EQ(Bytes(D24), std::vector<uint8_t>(D24.Size(), 0));
}

// ---- sharing -----------------------------------------------------------------------------------

TEST(DIBSharing, AssignSharesUntilUnique) {
  TDIB A(3, 3, 32, true);
  FillPattern(A, 5);
  TDIB B;
  int Changes = 0;
  struct Counter {
    int* N;
    // The handler takes the sender because a notify event passes it, and simply counts calls
    // through the pointer, so the count outlives the bound object's own state.
    void Hit(vcl::TObject*) { ++*N; }
  } C{&Changes};
  B.OnChange = vcl::TNotifyEvent::Bind<&Counter::Hit>(&C);
  B.Assign(&A);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(B.Image(), A.Image());
  // Assigning shares the pixel storage instead of copying it, and the count of 2 stands for the
  // two bitmaps.
  EXPECT_EQ(A.Image()->RefCount(), 2);
  const auto Original = Bytes(A);
  // Unique must come before any write to a bitmap that may share its image. Without it, the
  // OnSetPixel below would change A as well.
  B.Unique(true);
  EXPECT_NE(B.Image(), A.Image());
  EXPECT_EQ(Bytes(B), Original);
  B.OnSetPixel(0, 0, 0x12345678);
  EXPECT_EQ(Bytes(A), Original);
  EXPECT_EQ(A.Image()->RefCount(), 1);
  TDIBSharedImage* Own = B.Image();
  B.Unique(true);  // sole owner: nothing to copy
  EXPECT_EQ(B.Image(), Own);
  B.Assign(nullptr);
  EXPECT_TRUE(B.GetEmpty());
  // Just the two Assign calls are signalled. Neither splitting off a copy nor writing a pixel
  // counts as a change here.
  EXPECT_EQ(Changes, 2);
}

TEST(DIBSharing, EmptyBitmapsShareTheEmptyImageUntouched) {
  TDIB A, B;
  EXPECT_EQ(A.Image(), TDIBSharedImage::Empty());
  A.Unique(true);
  A.Changing();
  A.UseSection();
  A.UseMemory();
  TDIBColorTable Colors{};
  Colors[0] = TRGBQuad{1, 2, 3, 0};
  // Empty bitmaps point at one common image, so storing a colour there would show up in each of
  // them. The check on B below would then see it.
  A.SetColorTable(Colors);
  EXPECT_EQ(A.Image(), TDIBSharedImage::Empty());
  EXPECT_EQ(B.ColorTable()[0], TRGBQuad{});
  TDIB Copy(&A, true);
  EXPECT_TRUE(Copy.GetEmpty());
}

TEST(DIBSharing, CreateCopyCopiesPixelsAndColours) {
  TDIB Src(5, 3, 8, true);
  TDIBColorTable Colors{};
  Colors[3] = TRGBQuad{9, 8, 7, 0};
  Src.SetColorTable(Colors);
  FillPattern(Src, 1);
  TDIB Copy(&Src, true);
  EXPECT_NE(Copy.Image(), Src.Image());
  EXPECT_EQ(Bytes(Copy), Bytes(Src));
  EXPECT_EQ(Copy.ColorTable()[3], Colors[3]);
  // With false, the new bitmap takes over size and depth, and its pixel content is not promised.
  TDIB Blank(&Src, false);
  EXPECT_EQ(Blank.Width(), 5);
  EXPECT_EQ(Blank.BitCount(), 8);
}

TEST(DIBSharing, CompressedImagesAreExpandedBeforePixelAccess) {
  auto MakeCompressed = [] {
    auto* Image = new TDIBSharedImage();
    TDIBColorTable Colors{};
    Image->NewImage(2, 2, 8, MakeDIBPixelFormat(8, 8, 8), Colors, true, true);
    // Pairs are a count and an index: two pixels of 5, then 0, 0 ends the line, two pixels of 7,
    // and 0, 1 ends the bitmap. Lines are stored from the bottom up, so image row 1 holds 5 and
    // row 0 holds 7.
    const uint8_t Rle[] = {2, 5, 0, 0, 2, 7, 0, 1};  // two lines, the first one stored is the bottom
    std::memcpy(Image->AllocCompressedData(sizeof(Rle)), Rle, sizeof(Rle));
    return Image;
  };
  TDIB D;
  D.SetImage(MakeCompressed());
  EXPECT_FALSE(D.GetEmpty());
  EXPECT_EQ(D.Bits(), nullptr);  // no pixel array yet, and the pixel routines write nothing
  D.OnSetPixel(1, 1, 0xFF);
  // Expanding the data gives the bitmap a pixel array. The 5 read at (1, 1) below also proves that
  // the earlier write of 0xFF was dropped.
  D.Unique(true);
  EXPECT_FALSE(D.Image()->Compressed);
  EXPECT_EQ(D.OnGetPixel(0, 0), 7u);
  EXPECT_EQ(D.OnGetPixel(1, 1), 5u);

  TDIB E;
  E.SetImage(MakeCompressed());
  // Unlike Bits(), which only reports the current pointer, GetBits() expands the compressed data
  // first and so returns a usable one.
  ASSERT_NE(E.GetBits(), nullptr);
  EXPECT_EQ(E.ScanLine(1)[0], 5);
}

// ---- bit-count conversion ----------------------------------------------------------------------

TEST(DIBConvert, IndexedToTrueColourThroughColourTable) {
  struct Case {
    int32_t Bits;
    std::vector<uint8_t> Row;  // packed indices of pixels 0..3
    uint32_t Expected[4];      // indices into the table below
  } Cases[] = {
      {1, {0xA0}, {1, 0, 1, 0}},
      {4, {0x1F, 0x30}, {1, 15, 3, 0}},
      {8, {2, 255, 0, 7}, {2, 255, 0, 7}},
  };
  for (const auto& C : Cases) {
    for (int32_t Target : {24, 32}) {
      TDIB D(4, 1, C.Bits, true);
      TDIBColorTable Colors{};
      // Green falls while blue rises and red is scrambled with 0x55, so a wrong index or two
      // swapped channels gives a different colour.
      for (int I = 0; I < 256; ++I) Colors[I] = TRGBQuad{uint8_t(I), uint8_t(255 - I), uint8_t(I ^ 0x55), 0};
      D.SetColorTable(Colors);
      std::memset(D.Image()->PBits, 0, D.Size());
      // Indices are packed with the leftmost pixel in the highest bits: 0xA0 is 1, 0, 1, 0 at 1
      // bit, and 0x1F 0x30 is 1, 15, 3, 0 at 4 bits.
      std::memcpy(D.Image()->PBits, C.Row.data(), C.Row.size());
      D.SetBitCount(Target);
      ASSERT_EQ(D.BitCount(), Target);
      for (int X = 0; X < 4; ++X) {
        const TRGBQuad& Q = Colors[C.Expected[X]];
        const uint32_t RGB = Q.rgbBlue | (Q.rgbGreen << 8) | (Q.rgbRed << 16);
        EXPECT_EQ(D.OnGetPixel(X, 0), Target == 32 ? RGB | 0xFF000000u : RGB) << C.Bits << "->" << Target;
      }
    }
  }
}

TEST(DIBConvert, SixteenBitFormatsUnpackWithTopBitsRepeated) {
  struct Case {
    TDIBPixelFormat Format;
    uint16_t Pixel;
    uint32_t Expected;
  } Cases[] = {
      {MakeDIBPixelFormat(5, 5, 5), 0x7FFF, 0xFFFFFFu},
      {MakeDIBPixelFormat(5, 5, 5), 0x4210, 0x848484u},
      {MakeDIBPixelFormat(5, 6, 5), 0xFFFF, 0xFFFFFFu},
      {MakeDIBPixelFormat(5, 6, 5), 0x8410, 0x848284u},
  };
  for (const auto& C : Cases) {
    TDIB D;
    D.NewPixelFormat = C.Format;
    D.SetSize(1, 1, 16);
    std::memcpy(D.Image()->PBits, &C.Pixel, 2);
    // The format for new images is set back to 8-8-8 before converting, so the source layout has
    // to come from the existing image. In 5-6-5, 0x8410 holds 16, 32 and 16, which unpack to 0x84,
    // 0x82 and 0x84.
    D.NewPixelFormat = MakeDIBPixelFormat(8, 8, 8);
    D.SetBitCount(24);
    EXPECT_EQ(D.OnGetPixel(0, 0), C.Expected) << std::hex << C.Pixel;
  }
}

TEST(DIBConvert, TrueColourDepthsAndFixedTables) {
  TDIB D(2, 1, 32, true);
  SetPixel32(D, 0, 0, 0x80FF0000);
  SetPixel32(D, 1, 0, 0x00000000);
  D.SetBitCount(24);
  EXPECT_EQ(D.OnGetPixel(0, 0), 0xFF0000u);
  // The original alpha 0x80 was lost in the step to 24 bits, and going back up fills in 0xFF
  // rather than restoring it.
  D.SetBitCount(32);
  EXPECT_EQ(D.OnGetPixel(0, 0), 0xFFFF0000u);  // from fewer bits: opaque
  // An 8-bit image made from true colour uses a fixed table of 3 red, 3 green and 2 blue bits.
  // Full red is 7 << 5 = 0xE0.
  D.SetBitCount(8);
  EXPECT_EQ(D.OnGetPixel(0, 0), 0xE0u);  // red 7 of 3-3-2
  EXPECT_EQ(D.ColorTable()[0xE0], (TRGBQuad{0, 0, 255, 0}));
  D.SetBitCount(1);
  EXPECT_EQ(D.OnGetPixel(1, 0), 0u);
  EXPECT_EQ(D.ColorTable()[1], (TRGBQuad{255, 255, 255, 0}));
  // Going from 1 to 4 bits does not choose colours anew. Entry 1 is still white, where a fixed
  // 16-colour table could place something else.
  D.SetBitCount(4);  // more index bits: indices kept with their colours
  EXPECT_EQ(D.OnGetPixel(1, 0), 0u);
  EXPECT_EQ(D.ColorTable()[1], (TRGBQuad{255, 255, 255, 0}));
}

// ---- strips ------------------------------------------------------------------------------------

TEST(DIBmpCells, PositiveNegativeAndZeroCounts) {
  TDIBmp S(90, 10, 32, true);
  S.SetQVCount(4);
  EXPECT_EQ(S.CellWidth(), 23);
  EXPECT_EQ(S.CellCount(), 4);
  // A positive count divides the width evenly: 90 / 4 = 22.5, with the cell width and each left
  // edge rounded up. The cells can therefore overlap by a pixel (cell 1 ends at 46, cell 2 starts
  // at 45), and the last reaches 91.
  const int32_t Lefts4[] = {0, 23, 45, 68};
  for (int I = 0; I < 4; ++I) {
    // GetCellRect gives left, top, width and height, whereas CellRect gives left, top, right and
    // bottom. Mixing them up goes unnoticed for cell 0, where both look alike.
    EXPECT_EQ(S.GetCellRect(I), (TDIBmp::TCellBox{Lefts4[I], 0, 23, 10}));
    EXPECT_EQ(S.CellRect(I), (TRect{Lefts4[I], 0, Lefts4[I] + 23, 10}));
  }
  // A negative count is a cell width in pixels, so -30 gives 90 / 30 = 3 cells.
  S.SetQVCount(-30);
  EXPECT_EQ(S.CellCount(), 3);
  for (int I = 0; I < 3; ++I) EXPECT_EQ(S.GetCellRect(I).Left, 30 * I);
  EXPECT_EQ(S.GetCellRect(-7).Left, 7);  // a pixel offset
  S.SetQVCount(0);
  EXPECT_EQ(S.CellCount(), 1);
  EXPECT_EQ(S.CellWidth(), 90);
  // INT_MIN has no positive counterpart in 32 bits. The width is expected to stop at INT_MAX, and
  // no such cell fits into the strip.
  S.SetQVCount(INT_MIN);
  EXPECT_EQ(S.CellCount(), 0);
  EXPECT_EQ(S.CellWidth(), INT_MAX);
}

TEST(DIBmpCells, DrawToCopiesOrComposites) {
  TDIBmp S(4, 1, 32, true);
  for (int X = 0; X < 4; ++X) SetPixel32(S, X, 0, 0x00000000);
  SetPixel32(S, 3, 0, 0xFF112233);
  TDIB Target(4, 1, 32, true);
  for (int X = 0; X < 4; ++X) SetPixel32(Target, X, 0, 0xFFABCDEF);
  // In normal mode even transparent pixels are copied and overwrite the target with 0. The target
  // is refilled before the second draw so that the blended result starts from known pixels.
  S.DrawTo(&Target, 0, 0, TRect{0, 0, 4, 1});  // normal: a copy
  EXPECT_EQ(Pixel32(Target, 0, 0), 0u);
  for (int X = 0; X < 4; ++X) SetPixel32(Target, X, 0, 0xFFABCDEF);
  S.SetDrawMode(dmAlphaBlend);
  S.DrawTo(&Target, 0, 0, TRect{0, 0, 4, 1});
  EXPECT_EQ(Pixel32(Target, 0, 0), 0xFFABCDEFu);
  EXPECT_EQ(Pixel32(Target, 3, 0), 0xFF112233u);
}

TEST(DIBmpCells, AssignCopiesStripProperties) {
  TDIBmp A(60, 2, 32, true);
  A.SetQVCount(-20);
  A.SetDrawMode(dmAlphaBlend);
  TDIBmp B;
  B.Assign(&A);
  EXPECT_EQ(B.QVCount(), -20);
  EXPECT_EQ(B.DrawMode(), dmAlphaBlend);
  // Strip properties are copied by value while the image is shared, as with a plain bitmap.
  EXPECT_EQ(B.Image(), A.Image());
}

// ---- rescaling ---------------------------------------------------------------------------------

TEST(DIBRescale, StripCellsScaleOnTheirOwn) {
  TDIBmp S(90, 10, 32, true);
  std::memset(S.Image()->PBits, 0, S.Size());
  S.SetQVCount(-30);
  S.RescaleBy(0, 2.0);
  EXPECT_EQ(S.Width(), 180);
  EXPECT_EQ(S.Height(), 20);
  // A width given in pixels scales with the bitmap, from -30 to -60, so there are still three
  // cells.
  EXPECT_EQ(S.QVCount(), -60);

  TDIBmp P(90, 10, 32, true);
  std::memset(P.Image()->PBits, 0, P.Size());
  P.SetQVCount(4);
  P.RescaleBy(0, 2.0);
  // The cell is scaled, not the strip: 23 pixels become 46, and four of them make 184 rather than
  // 180. The positive count itself stays as it is.
  EXPECT_EQ(P.Width(), 4 * 46);
  EXPECT_EQ(P.QVCount(), 4);
}

TEST(DIBRescale, CellsPastTheSourceAreClippedOrCleared) {
  struct Case {
    int32_t QVCount, Width, NewWidth, FilledWidth;
  } Cases[] = {
      {4, 90, 184, 184},    // the last cell (68 + 23) runs one pixel past the source
      {100, 90, 200, 198},  // cells of 0.9 pixels; the last one starts at 90, past the source,
                            // and comes out transparent black
  };
  for (const auto& C : Cases) {
    TDIBmp S(C.Width, 4, 32, true);
    for (int32_t Y = 0; Y < 4; ++Y)
      for (int32_t X = 0; X < C.Width; ++X) SetPixel32(S, X, Y, 0xFF305070);
    S.SetQVCount(C.QVCount);
    S.RescaleBy(rsNearest, 2.0);
    ASSERT_EQ(S.Width(), C.NewWidth) << C.QVCount;
    // With 100 cells, each becomes 2 pixels wide. The first 99 fill columns 0 to 197, and the
    // hundredth, with no source pixels, must be zero instead of leftover memory.
    for (int32_t Y = 0; Y < S.Height(); ++Y)
      for (int32_t X = 0; X < S.Width(); ++X)
        ASSERT_EQ(Pixel32(S, X, Y), X < C.FilledWidth ? 0xFF305070u : 0u) << C.QVCount << " at " << X << "," << Y;
  }
}

TEST(DIBRescale, UniformBitmapStaysUniformInEveryMode) {
  for (int32_t Flags : {int32_t{0}, int32_t{rsNearest}, int32_t{rsNoSuper}}) {
    for (double Scale : {0.5, 1.5, 2.0}) {
      TDIB D(8, 6, 32, true);
      for (int32_t Y = 0; Y < 6; ++Y)
        for (int32_t X = 0; X < 8; ++X) SetPixel32(D, X, Y, 0xFF204080);
      D.RescaleBy(Flags, Scale);
      ASSERT_EQ(D.Width(), static_cast<int32_t>(std::nearbyint(8 * Scale)));
      for (int32_t Y = 0; Y < D.Height(); ++Y)
        for (int32_t X = 0; X < D.Width(); ++X)
          ASSERT_EQ(Pixel32(D, X, Y), 0xFF204080u) << "flags " << Flags << " scale " << Scale << " at " << X << "," << Y;
    }
  }
}

TEST(DIBRescale, BadFactorsAndEmptyBitmapsDoNothing) {
  TDIB Empty;
  Empty.RescaleBy(0, 2.0);
  EXPECT_TRUE(Empty.GetEmpty());
  TDIB D(4, 4, 24, true);
  TDIBSharedImage* Image = D.Image();
  // NaN needs its own care, since a test such as Scale <= 0 is false for it. The unchanged image
  // pointer shows that no resampling took place.
  for (double Bad : {0.0, -1.0, std::nan("")}) D.RescaleBy(0, Bad);
  EXPECT_EQ(D.Image(), Image);
  // 4 * 0.01 rounds to 0, which would be an invalid size, so each side is held at 1.
  D.RescaleBy(0, 0.01);  // at least one pixel
  EXPECT_EQ(D.Width(), 1);
  EXPECT_EQ(D.Height(), 1);
}

TEST(DIBRescale, PixelsPerInch) {
  TDIB D(10, 4, 32, true);
  std::memset(D.Image()->PBits, 0, D.Size());
  // Resolutions below 96 are raised to 96. As that is the bitmap's current value, nothing is
  // rescaled.
  D.SetPixelsPerInch(50, 0);
  EXPECT_EQ(D.PixelsPerInch(), 96);
  EXPECT_EQ(D.Width(), 10);
  // The factor is new over old resolution: 144 / 96 = 1.5 turns 10 x 4 into 15 x 6.
  D.SetPixelsPerInch(144, 0);
  EXPECT_EQ(D.PixelsPerInch(), 144);
  EXPECT_EQ(D.Width(), 15);
  EXPECT_EQ(D.Height(), 6);
  TDIBSharedImage* Image = D.Image();
  D.SetPixelsPerInch(144, 0);
  EXPECT_EQ(D.Image(), Image);
}

namespace {
// Records what a change listener reads of the bitmap.
struct TResolutionWatcher {
  int32_t SeenPPI = 0, SeenWidth = 0;
  void Changed(vcl::TObject* Sender) {
    const auto* DIB = dynamic_cast<TDIB*>(Sender);
    // For a sender that is not a bitmap the recorded values stay 0, and the expectations on them
    // fail.
    if (!DIB) return;
    SeenPPI = DIB->PixelsPerInch();
    SeenWidth = DIB->Width();
  }
};
}  // namespace

// The change a resolution change signals already carries the new resolution and size.
TEST(DIBRescale, PixelsPerInchChangeShowsTheNewResolution) {
  TResolutionWatcher Watcher;
  TDIB D(10, 4, 32, true);
  std::memset(D.Image()->PBits, 0, D.Size());
  D.OnChange = vcl::TNotifyEvent::Bind<&TResolutionWatcher::Changed>(&Watcher);
  // 192 / 96 doubles the width to 20. A listener called too early would read 96 or a width of 10.
  D.SetPixelsPerInch(192, 0);
  EXPECT_EQ(Watcher.SeenPPI, 192);
  EXPECT_EQ(Watcher.SeenWidth, 20);
}

// Each cell is resampled from its own cell rectangle: 90 pixels in 4 cells start at 0, 23, 45, 68.
TEST(DIBRescale, StripCellsComeFromTheirCellRectangles) {
  struct Case {
    int32_t QVCount;
    std::vector<int32_t> Lefts;
  } Cases[] = {{4, {0, 23, 45, 68}}, {-30, {0, 30, 60}}, {3, {0, 30, 60}}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.QVCount);
    TDIBmp S(90, 2, 32, true);
    for (int32_t Y = 0; Y < 2; ++Y)
      for (int32_t X = 0; X < 90; ++X) SetPixel32(S, X, Y, 0xFF000000u | static_cast<uint32_t>(X));
    S.SetQVCount(C.QVCount);
    const int32_t CellWidth = S.CellWidth();
    // Even at a factor of 1 the cells are laid out anew, side by side and without overlap: four
    // cells of 23 pixels make 92 columns from a 90-pixel source.
    S.RescaleBy(rsNearest, 1.0);  // one to one: every cell keeps its pixels
    ASSERT_EQ(S.Width(), CellWidth * static_cast<int32_t>(C.Lefts.size()));
    for (size_t I = 0; I < C.Lefts.size(); ++I)
      for (int32_t K = 0; K < CellWidth; ++K)
        ASSERT_EQ(Pixel32(S, static_cast<int32_t>(I) * CellWidth + K, 1) & 0xFF,
                  static_cast<uint32_t>(std::min(C.Lefts[I] + K, 89)))  // past the source: its edge
            << "cell " << I << " column " << K;
  }
}

namespace {
struct TChangeCounter {
  int Count = 0;
  void Changed(vcl::TObject*) { ++Count; }
};
}  // namespace

// A resample that cannot be done changes nothing: not the image, its size, its bit count or its
// resolution, and no change is signalled.
TEST(DIBRescale, RefusedOrOversizedRescaleLeavesTheBitmapAsItWas) {
  struct Case {
    int32_t BitCount, Flags;
    double Scale;
    bool Invalid;  // EInvalidGraphic (size) rather than a refused resample
  } Cases[] = {
      {32, 0x10000, 2.0, false},           // bit 16: a variant the library does not have
      {24, 0x20000, 0.5, false},           // bit 17, while super-sampling
      {8, 0x30000 | rsNoSuper, 1.5, false},  // would be converted to 24 bits first
      {1, 0x10000, 2.0, false},
      {8, 0, 100000.0, true},              // too large once converted
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.BitCount << " bits, flags " << std::hex << C.Flags);
    TDIBmp D(40, 6, C.BitCount, true);
    FillPattern(D, 3);
    D.SetQVCount(4);
    TChangeCounter Changes;
    D.OnChange = vcl::TNotifyEvent::Bind<&TChangeCounter::Changed>(&Changes);
    TDIBSharedImage* Before = D.Image();
    const auto Pixels = Bytes(D);
    // The exception type tells the two failures apart: a target size past the cap, or flags asking
    // for a resample that is not available.
    if (C.Invalid) EXPECT_THROW(D.RescaleBy(C.Flags, C.Scale), vcl::EInvalidGraphic);
    else EXPECT_THROW(D.RescaleBy(C.Flags, C.Scale), vcl::EInvalidGraphicOperation);
    // Resolutions are not set below 96, so a factor of 0.5 would ask for 48, end up as 96 and
    // throw nothing. The check is limited to factors that really lead to a rescale.
    if (C.Scale > 1) {
      EXPECT_THROW(D.SetPixelsPerInch(static_cast<int32_t>(96 * C.Scale), C.Flags), vcl::Exception);
    }
    EXPECT_EQ(D.Image(), Before);
    // Indexed bitmaps are converted to true colour before resampling. The original depth shows
    // that this intermediate step was not kept when the resample failed.
    EXPECT_EQ(D.BitCount(), C.BitCount);
    EXPECT_EQ(D.Width(), 40);
    EXPECT_EQ(D.Height(), 6);
    EXPECT_EQ(D.QVCount(), 4);
    EXPECT_EQ(D.PixelsPerInch(), 96);
    EXPECT_EQ(Bytes(D), Pixels);
    EXPECT_EQ(Changes.Count, 0);
  }
  // Nearest neighbour takes no interpolation variant: the bits do not stop it.
  TDIB D(4, 4, 32, true);
  FillPattern(D, 1);
  D.RescaleBy(rsNearest | rsModeBits, 2.0);
  EXPECT_EQ(D.Width(), 8);
}

// ---- renderer seam -----------------------------------------------------------------------------

namespace {

// Records what TDIB hands the renderer; every drawing slot is a no-op.
struct FakeRenderer final : dovrender::IRenderer {
  // The factory hands out interface pointers, so the fake records its latest instance here for
  // tests to inspect. The pointer is not cleared by Free and must not be used after it.
  static inline FakeRenderer* Last = nullptr;
  static inline int Frees = 0;
  uint8_t* Bits = nullptr;
  int32_t W = 0, H = 0, Stride = 0;
  TRect Clip;
  double TX = 0, TY = 0, ResolutionScale = 1;
  int Attaches = 0;
  int16_t Ramp[dovrender::kRampEntries * dovrender::kRampChannels] = {};
  FakeRenderer() { Last = this; }
  // The object deletes itself, so the count has to be raised first and the caller must drop its
  // pointer. Keeping the counter static lets it be read afterwards.
  void DOV_RENDERER_CALL Free() override { ++Frees; delete this; }
  void DOV_RENDERER_CALL Attach(uint8_t* B, int32_t Width, int32_t Height, int32_t S) override {
    Bits = B, W = Width, H = Height, Stride = S, ++Attaches;
  }
  void DOV_RENDERER_CALL SetClipBox(int32_t L, int32_t T, int32_t R, int32_t B) override {
    Clip = TRect{L, T, R, B};
  }
  void DOV_RENDERER_CALL ResetTransform() override { TX = TY = 0; }
  // Translations add up, as in a real transform. A bitmap that moved its origin without first
  // resetting the transform would show up as a sum of both offsets.
  void DOV_RENDERER_CALL Translate(double X, double Y) override { TX += X, TY += Y; }
  void DOV_RENDERER_CALL SetResolutionScale(double S) override { ResolutionScale = S; }
  void DOV_RENDERER_CALL SetFillColor(uint32_t) override {}
  void DOV_RENDERER_CALL SetLineColor(uint32_t) override {}
  void DOV_RENDERER_CALL SetLineWidth(double) override {}
  void DOV_RENDERER_CALL SetLineJoin(int32_t) override {}
  void DOV_RENDERER_CALL Scale(double, double) override {}
  void DOV_RENDERER_CALL ResetPath() override {}
  void DOV_RENDERER_CALL MoveTo(double, double) override {}
  void DOV_RENDERER_CALL LineTo(double, double) override {}
  void DOV_RENDERER_CALL QuadTo(double, double, double, double) override {}
  void DOV_RENDERER_CALL CubicTo(double, double, double, double, double, double) override {}
  void DOV_RENDERER_CALL AddEllipse(double, double, double, double, int32_t) override {}
  void DOV_RENDERER_CALL ClosePath() override {}
  void DOV_RENDERER_CALL DrawPath(int32_t) override {}
  // Returns real storage of the full ramp size, so a caller that fills in a gradient has valid
  // memory to write to.
  int16_t* DOV_RENDERER_CALL GradientRamp(int32_t) override { return Ramp; }
  void DOV_RENDERER_CALL SetLinearGradient(double, double, double, double, int32_t) override {}
  void DOV_RENDERER_CALL SetRadialGradient(double, double, double, int32_t, int32_t, double,
                                           int32_t) override {}
  int32_t DOV_RENDERER_CALL HitTest(double, double, int32_t) override { return 0; }
  void DOV_RENDERER_CALL SetStrokeBand(double, double) override {}
};
dovrender::IRenderer* DOV_RENDERER_CALL MakeFake() { return new FakeRenderer; }

}  // namespace

TEST(DIBRenderer, NullWithoutFactoryAndFollowsTheBitmap) {
  TDIB D(10, 10, 32, true);
  EXPECT_EQ(D.Renderer(), nullptr);
  // The factory is set after Renderer() has already returned null, so the bitmap must ask again
  // rather than remember the first failure.
  SetDIBRendererFactory(&MakeFake);
  SetDIBRendererDisplayPPI(288);
  dovrender::IRenderer* R = D.Renderer();
  ASSERT_NE(R, nullptr);
  FakeRenderer* F = FakeRenderer::Last;
  EXPECT_EQ(F->Bits, D.Image()->PBits);
  EXPECT_EQ(F->Stride, 40);
  EXPECT_DOUBLE_EQ(F->ResolutionScale, 1.0);  // 2/3 of 288 = 192
  D.MoveOrigin(2, 3, 1);
  EXPECT_EQ(F->TX, 2);
  EXPECT_EQ(F->TY, 3);
  D.SetClipRect(TRect{0, 0, 4, 4}, 1);
  // The renderer knows nothing of the clip's drawing coordinates, so the origin is added: (0, 0,
  // 4, 4) moved by (2, 3) is (2, 3, 6, 7).
  EXPECT_EQ(F->Clip, (TRect{2, 3, 6, 7}));  // pixel coordinates
  D.SetSize(20, 5, 32);
  EXPECT_EQ(F->W, 20);
  // A new size means new pixel memory. The renderer must be attached again, or it would draw into
  // the freed image, and the same object is kept throughout.
  EXPECT_EQ(F->Bits, D.Image()->PBits);
  EXPECT_EQ(F->TX, 0);
  EXPECT_EQ(D.Renderer(), R);
  const int FreesBefore = FakeRenderer::Frees;
  D.FreeRenderer();
  EXPECT_EQ(FakeRenderer::Frees, FreesBefore + 1);  // released through its own Free slot
  // The factory and the display density are global, so they are put back for the tests that run
  // afterwards.
  SetDIBRendererFactory(nullptr);
  SetDIBRendererDisplayPPI(96);
}

// The renderer writes 32-bit pixels: it is attached to 32-bit images only, detached otherwise.
TEST(DIBRenderer, AttachedOnlyToThirtyTwoBitImages) {
  SetDIBRendererFactory(&MakeFake);
  TDIB D(10, 4, 24, true);
  ASSERT_NE(D.Renderer(), nullptr);
  FakeRenderer* F = FakeRenderer::Last;
  // The renderer exists for a 24-bit bitmap but has no pixels to draw into, as 4-byte writes would
  // run over its 3-byte ones.
  EXPECT_EQ(F->Bits, nullptr);
  struct Step {
    int32_t BitCount;
    bool Attached;
  } Steps[] = {{32, true}, {16, false}, {32, true}, {8, false}, {1, false}, {32, true}};
  for (const Step& S : Steps) {
    SCOPED_TRACE(S.BitCount);
    // One renderer lives through all these steps, which keeps F valid. Each conversion makes a new
    // image, so returning to 32 bits must attach the new pixels, not the earlier ones.
    D.SetBitCount(S.BitCount);
    EXPECT_EQ(F->Bits, S.Attached ? D.Image()->PBits : nullptr);
    EXPECT_EQ(F->W, S.Attached ? 10 : 0);
    EXPECT_EQ(F->Stride, S.Attached ? 40 : 0);
  }
  // Clearing takes the pixels away, so the renderer has to be detached just as for an unsuitable
  // depth.
  D.Clear();
  EXPECT_EQ(F->Bits, nullptr);
  D.FreeRenderer();
  SetDIBRendererFactory(nullptr);
}

// ---- scratch pool ------------------------------------------------------------------------------

TEST(DIBPool, ReuseAndReset) {
  // The pool is shared by the whole process. Emptying it first makes the count of 2 below depend
  // on this test alone.
  FreeTempDIBs();
  TDIB* A = AcquireTempDIB(0, 0, true);
  ASSERT_NE(A, nullptr);
  EXPECT_GE(A->Width(), 1);
  EXPECT_EQ(A->BitCount(), 32);
  // A is still held, so the pool has to supply a second bitmap even though the request is the
  // same.
  TDIB* B = AcquireTempDIB(0, 0, true);
  EXPECT_NE(A, B);
  ReleaseTempDIB(B);
  // Whatever the holder changed is reset for the next one.
  A->MoveOrigin(1, 1, 0);
  // An empty clip is the most telling leftover: the next holder would draw nothing at all.
  A->SetClipRect(TRect{0, 0, 0, 0}, 0);
  A->SetPixelMode(pmAdd);
  A->SetPixelChannel(2);
  A->SetDither(3, 4);
  A->NoiseDither = 1;
  A->Premultiplied = false;
  ReleaseTempDIB(A);
  TDIB* Again = AcquireTempDIB(1, 1, true);
  EXPECT_EQ(Again, A);
  EXPECT_EQ(Again->OriginX(), 0);
  EXPECT_EQ(Again->ClipRect(), (TRect{0, 0, Again->Width(), Again->Height()}));
  EXPECT_EQ(Again->PixelMode(), pmCopy);
  EXPECT_EQ(Again->PixelChannel(), 0);
  EXPECT_EQ(Again->DitherX, 0);
  EXPECT_EQ(Again->NoiseDither, 0);
  EXPECT_TRUE(Again->Premultiplied);
  // Growing a free bitmap keeps it; foreign and repeated releases are ignored.
  ReleaseTempDIB(Again);
  // A second release must not make the same bitmap available twice, or two later holders would
  // draw into one image.
  ReleaseTempDIB(Again);
  TDIB Foreign(2, 2, 32, true);
  // A bitmap on the stack must not join the pool, which would later delete it. The count of 2
  // below confirms that it did not.
  ReleaseTempDIB(&Foreign);
  ReleaseTempDIB(nullptr);
  TDIB* Big = AcquireTempDIB(50, 40, true);
  // The free bitmap is enlarged in place of adding a third, so pointers to its old pixels are no
  // longer valid after this call.
  EXPECT_EQ(Big, A);
  EXPECT_EQ(Big->Width(), 50);
  EXPECT_EQ(Big->Height(), 40);
  EXPECT_EQ(TempDIBCount(), 2);
  // The bitmap is given back before the pool is emptied, because FreeTempDIBs is expected to leave
  // nothing behind.
  ReleaseTempDIB(Big);
  FreeTempDIBs();
  EXPECT_EQ(TempDIBCount(), 0);
}
