// Row kernels behind TDIB's transfers. Each takes fully resolved pixel addresses and sizes (the
// caller has clipped), reads and writes only the pixels it is given and no state of any bitmap,
// so disjoint bands of one transfer may run on different threads.
// Formats as in DIBmp.h: 32-bit = blue, green, red, alpha bytes ($AARRGGBB), premultiplied;
// alpha arguments 0..256 (256 = opaque).
#pragma once

#include <cstddef>
#include <cstdint>

#include "DIBmp.h"

namespace dibkernels {

// Where pixels of one depth live: the first pixel of the area, the stride, and what is needed to
// read foreign depths (format for 16/32 bits, colour table for 8 bits or fewer).
struct TPixelArea {
  uint8_t* Bits = nullptr;  // first row of the area (column 0 of the bitmap row)
  int32_t Stride = 0;
  int32_t BitCount = 0;
  const TDIBPixelFormat* Format = nullptr;
  const TRGBQuad* Colors = nullptr;  // 256 entries
};

// Pixel X of a row of 1, 4 or 8 bits: its colour-table index, and writing one.
uint32_t ReadPixelIndex(const uint8_t* Row, int32_t BitCount, int32_t X);
void WritePixelIndex(uint8_t* Row, int32_t BitCount, int32_t X, uint32_t Index);
// Red, green and blue of pixel X of a row of the area's depth (16 and 32 bits unpacked by its
// format, 8 bits or fewer through its colour table).
void ReadPixelRGB(const TPixelArea& A, const uint8_t* Row, int32_t X, uint8_t& R, uint8_t& G, uint8_t& B);

// Copies Width x Height pixels from column SrcX of Src to column DstX of Dst, row by row.
// Equal depths copy bytes (16 bits of another layout are repacked); 16-, 24- and 32-bit targets
// convert from any depth per pixel
// (targets of 32 bits get alpha 255 unless the source has 32 bits; 16-bit targets pack through
// their format). Other targets are left alone; the result tells whether anything was copied.
bool CopyPixels(const TPixelArea& Src, int32_t SrcX, const TPixelArea& Dst, int32_t DstX,
                int32_t Width, int32_t Height);

// ORs alpha 255 into Width x Height 32-bit pixels starting at Bits.
void SetOpaque32(uint8_t* Bits, int32_t Stride, int32_t Width, int32_t Height);
// Writes byte Channel (0..3) of Width x Height pixels of BytesPerPixel bytes to Value.
void FillChannel(uint8_t* Bits, int32_t Stride, int32_t BytesPerPixel, int32_t Channel, uint8_t Value,
                 int32_t Width, int32_t Height);

// Composites Width x Height 32-bit source pixels onto 32-bit destination pixels:
//   Alpha <= 0: every byte moves toward the source by |Alpha| / 256, per-pixel alpha ignored;
//   1..255: the source is scaled by Alpha / 256 first, then composited premultiplied-over;
//   >= 256: premultiplied-over, per byte d = min(s + ((d + 1) * (255 - sA)) >> 8, 255).
// Rows are processed two pixels at a time with one trailing pixel.
// The vector forms give exactly the bytes of the per-pixel form; AlphaDraw32 picks the widest form
// the processor runs (AVX-512 or AVX2 when the processor and the system support them, else SSE2)
// and keeps the per-pixel form when source and target memory overlap, where pixel order matters.
void AlphaDraw32(const uint8_t* Src, int32_t SrcStride, uint8_t* Dst, int32_t DstStride,
                 int32_t Width, int32_t Height, int32_t Alpha);

// Test seam: one form of AlphaDraw32 chosen explicitly. Avx512 falls back to Avx2 when
// HasAvx512Form() is false, Avx2 to Sse2 when HasAvx2Form() is false.
enum class TAlphaDrawForm { Scalar, Sse2, Avx2, Avx512 };
bool HasAvx2Form();
bool HasAvx512Form();
void AlphaDraw32With(TAlphaDrawForm Form, const uint8_t* Src, int32_t SrcStride, uint8_t* Dst, int32_t DstStride,
                     int32_t Width, int32_t Height, int32_t Alpha);

// Whether Bytes at Row equal those at Other, 64 bytes per test: the runtime's memcmp may go byte
// by byte, and the kept paints of the gradient and the control faces compare whole rows.
bool SameBytes(const uint8_t* Row, const uint8_t* Other, size_t Bytes);

}  // namespace dibkernels
