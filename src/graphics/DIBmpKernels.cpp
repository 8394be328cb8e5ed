// Row kernels of the bitmap transfers: copies between depths, opaque alpha, composition.
#include "DIBmpKernels.h"

#include <algorithm>
#include <cstring>

#include "DSP_IPP.h"

namespace dibkernels {

namespace {

uint8_t* RowAt(const TPixelArea& A, int32_t Y) { return A.Bits + static_cast<intptr_t>(Y) * A.Stride; }

uint32_t ReadIndex(const uint8_t* Row, int32_t BitCount, int32_t X) {
  switch (BitCount) {
    case 8: return Row[X];
    case 4: return (Row[X >> 1] >> ((X & 1) ? 0 : 4)) & 0x0F;
    default: return (Row[X >> 3] >> (7 - (X & 7))) & 1;
  }
}

void WriteIndex(uint8_t* Row, int32_t BitCount, int32_t X, uint32_t Index) {
  if (BitCount == 4) {
    const int Shift = (X & 1) ? 0 : 4;
    Row[X >> 1] = static_cast<uint8_t>((Row[X >> 1] & ~(0x0F << Shift)) | ((Index & 0x0F) << Shift));
  } else {
    const int Shift = 7 - (X & 7);
    Row[X >> 3] = static_cast<uint8_t>((Row[X >> 3] & ~(1 << Shift)) | ((Index & 1) << Shift));
  }
}

// Red, green, blue of pixel X of a source row.
void ReadRGB(const TPixelArea& A, const uint8_t* Row, int32_t X, uint8_t& R, uint8_t& G, uint8_t& B) {
  switch (A.BitCount) {
    case 32: {
      uint32_t P;
      std::memcpy(&P, Row + 4 * X, 4);
      UnpackDIBPixel(*A.Format, P, R, G, B);
      return;
    }
    case 24:
      B = Row[3 * X];
      G = Row[3 * X + 1];
      R = Row[3 * X + 2];
      return;
    case 16: {
      uint16_t P;
      std::memcpy(&P, Row + 2 * X, 2);
      UnpackDIBPixel(*A.Format, P, R, G, B);
      return;
    }
    default: {
      const TRGBQuad& Q = A.Colors[ReadIndex(Row, A.BitCount, X)];
      R = Q.rgbRed;
      G = Q.rgbGreen;
      B = Q.rgbBlue;
      return;
    }
  }
}

bool Overlaps(const TPixelArea& Src, const TPixelArea& Dst, int32_t Height) {
  const uint8_t* S0 = Src.Bits;
  const uint8_t* S1 = Src.Bits + static_cast<intptr_t>(Height) * Src.Stride;
  const uint8_t* D0 = Dst.Bits;
  const uint8_t* D1 = Dst.Bits + static_cast<intptr_t>(Height) * Dst.Stride;
  return std::less<const uint8_t*>()(S0, D1) && std::less<const uint8_t*>()(D0, S1);
}

// Same depth, byte-aligned columns: the library's block copy, or memmove rows in a safe order
// when source and target share memory (a bitmap copying onto itself).
void CopySameDepth(const TPixelArea& Src, int32_t SrcX, const TPixelArea& Dst, int32_t DstX, int32_t Width,
                   int32_t Height) {
  const int32_t Bpp = Src.BitCount / 8;
  const uint8_t* S = Src.Bits + static_cast<intptr_t>(SrcX) * Bpp;
  uint8_t* D = Dst.Bits + static_cast<intptr_t>(DstX) * Bpp;
  const IppiSize Roi{Width, Height};
  if (!Overlaps(Src, Dst, Height)) {
    if (Bpp == 4) ippiCopy_8u_C4R(S, Src.Stride, D, Dst.Stride, Roi);
    else if (Bpp == 3) ippiCopy_8u_C3R(S, Src.Stride, D, Dst.Stride, Roi);
    else
      for (int32_t Y = 0; Y < Height; ++Y)
        std::memcpy(D + static_cast<intptr_t>(Y) * Dst.Stride, S + static_cast<intptr_t>(Y) * Src.Stride,
                    static_cast<size_t>(Width) * Bpp);
    return;
  }
  const bool Downwards = std::less<const uint8_t*>()(S, D);
  for (int32_t I = 0; I < Height; ++I) {
    const int32_t Y = Downwards ? Height - 1 - I : I;
    std::memmove(D + static_cast<intptr_t>(Y) * Dst.Stride, S + static_cast<intptr_t>(Y) * Src.Stride,
                 static_cast<size_t>(Width) * Bpp);
  }
}

}  // namespace

bool CopyPixels(const TPixelArea& Src, int32_t SrcX, const TPixelArea& Dst, int32_t DstX, int32_t Width,
                int32_t Height) {
  if (Width <= 0 || Height <= 0) return false;
  // 16-bit pixels of different layouts are repacked; equal layouts copy as bytes.
  const bool Repack = Src.BitCount == 16 && Dst.BitCount == 16 && !SameDIBMasks(*Src.Format, *Dst.Format);
  if (Src.BitCount == Dst.BitCount && !Repack) {
    if (Src.BitCount >= 8) {
      CopySameDepth(Src, SrcX, Dst, DstX, Width, Height);
    } else {
      for (int32_t Y = 0; Y < Height; ++Y) {
        const uint8_t* S = RowAt(Src, Y);
        uint8_t* D = RowAt(Dst, Y);
        for (int32_t X = 0; X < Width; ++X) WriteIndex(D, Dst.BitCount, DstX + X, ReadIndex(S, Src.BitCount, SrcX + X));
      }
    }
    return true;
  }
  const IppiSize Roi{Width, Height};
  if (Dst.BitCount == 32 && Src.BitCount == 24) {
    ippiCopy_8u_C3AC4R(Src.Bits + 3 * SrcX, Src.Stride, Dst.Bits + 4 * DstX, Dst.Stride, Roi);
    SetOpaque32(Dst.Bits + 4 * DstX, Dst.Stride, Width, Height);
    return true;
  }
  if (Dst.BitCount == 24 && Src.BitCount == 32) {
    ippiCopy_8u_AC4C3R(Src.Bits + 4 * SrcX, Src.Stride, Dst.Bits + 3 * DstX, Dst.Stride, Roi);
    return true;
  }
  if (Dst.BitCount != 32 && Dst.BitCount != 24 && Dst.BitCount != 16) return false;
  for (int32_t Y = 0; Y < Height; ++Y) {
    const uint8_t* S = RowAt(Src, Y);
    uint8_t* D = RowAt(Dst, Y);
    for (int32_t X = 0; X < Width; ++X) {
      uint8_t R, G, B;
      ReadRGB(Src, S, SrcX + X, R, G, B);
      const int32_t DX = DstX + X;
      if (Dst.BitCount == 32) {
        // Packed colour minus 0x01000000: the empty top byte becomes 0xFF (opaque).
        const uint32_t P = PackDIBPixel(*Dst.Format, R, G, B) - 0x01000000u;
        std::memcpy(D + 4 * DX, &P, 4);
      } else if (Dst.BitCount == 24) {
        D[3 * DX] = B;
        D[3 * DX + 1] = G;
        D[3 * DX + 2] = R;
      } else {
        const uint16_t P = static_cast<uint16_t>(PackDIBPixel(*Dst.Format, R, G, B));
        std::memcpy(D + 2 * DX, &P, 2);
      }
    }
  }
  return true;
}

void SetOpaque32(uint8_t* Bits, int32_t Stride, int32_t Width, int32_t Height) {
  for (int32_t Y = 0; Y < Height; ++Y) {
    auto* Row = reinterpret_cast<Ipp32u*>(Bits + static_cast<intptr_t>(Y) * Stride);
    ippsOrC_32u_I(0xFF000000u, Row, Width);
  }
}

void FillChannel(uint8_t* Bits, int32_t Stride, int32_t BytesPerPixel, int32_t Channel, uint8_t Value,
                 int32_t Width, int32_t Height) {
  if (Channel < 0 || Channel >= BytesPerPixel) return;
  for (int32_t Y = 0; Y < Height; ++Y) {
    uint8_t* P = Bits + static_cast<intptr_t>(Y) * Stride + Channel;
    for (int32_t X = 0; X < Width; ++X) P[static_cast<intptr_t>(X) * BytesPerPixel] = Value;
  }
}

namespace {

// Constant-alpha fade of one pixel toward the source: d += ((s - d) * A) >> 8 on all four bytes.
inline void FadePixel(const uint8_t* S, uint8_t* D, int32_t A) {
  for (int I = 0; I < 4; ++I) D[I] = static_cast<uint8_t>(D[I] + (((S[I] - D[I]) * A) >> 8));
}

// Premultiplied source-over of one pixel, the source first scaled by Scale/256 (256: unscaled).
inline void OverPixel(const uint8_t* S, uint8_t* D, int32_t Scale) {
  uint8_t SS[4];
  if (Scale >= 256) std::memcpy(SS, S, 4);
  else
    for (int I = 0; I < 4; ++I) SS[I] = static_cast<uint8_t>((S[I] * Scale) >> 8);
  const int32_t Keep = 255 - SS[3];
  for (int I = 0; I < 4; ++I) D[I] = static_cast<uint8_t>(std::min(SS[I] + (((D[I] + 1) * Keep) >> 8), 255));
}

template <class PixelOp>
void TwoAtATime(const uint8_t* Src, int32_t SrcStride, uint8_t* Dst, int32_t DstStride, int32_t Width,
                int32_t Height, PixelOp Op) {
  for (int32_t Y = 0; Y < Height; ++Y) {
    const uint8_t* S = Src + static_cast<intptr_t>(Y) * SrcStride;
    uint8_t* D = Dst + static_cast<intptr_t>(Y) * DstStride;
    int32_t X = 0;
    for (; X + 2 <= Width; X += 2) {
      Op(S + 4 * X, D + 4 * X);
      Op(S + 4 * X + 4, D + 4 * X + 4);
    }
    if (X < Width) Op(S + 4 * X, D + 4 * X);
  }
}

}  // namespace

void AlphaDraw32(const uint8_t* Src, int32_t SrcStride, uint8_t* Dst, int32_t DstStride, int32_t Width,
                 int32_t Height, int32_t Alpha) {
  if (Width <= 0 || Height <= 0 || Alpha == 0) return;
  if (Alpha < 0) {
    const int32_t A = std::min(-static_cast<int64_t>(Alpha), int64_t{256});
    TwoAtATime(Src, SrcStride, Dst, DstStride, Width, Height, [A](const uint8_t* S, uint8_t* D) { FadePixel(S, D, A); });
    return;
  }
  const int32_t Scale = std::min(Alpha, 256);
  TwoAtATime(Src, SrcStride, Dst, DstStride, Width, Height,
             [Scale](const uint8_t* S, uint8_t* D) { OverPixel(S, D, Scale); });
}

}  // namespace dibkernels
