// Rectangle fills, frames, rounded and sub-pixel rectangles, patterns and the colour operations
// of TDIB. 32-bit rows go through the SSE2 row kernels, 24-bit rows through the signal-processing
// library's image routines or the scalar formulas.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "DIBmp.h"
#include "DIBmpDrawKernels.h"
#include "DSP_IPP.h"

using vcl::TRect;
using namespace dibdraw;

namespace {

// Draws solid, framed, rounded, sub-pixel and patterned rectangles into a bitmap and applies
// colour operations to a rectangle of it. Methods that touch pixel memory directly first intersect
// the rectangle with ClipRect_, then call FlushPlatform, then work on whole rows. Frames and
// rounded or sub-pixel boxes are split into pieces that go mainly through FillRect, cut so that
// ordinary sizes blend no pixel twice. FillRect obeys PixelMode_, while the pattern and multiply
// methods use a fixed operation. FillRoundRect changes the shared ClipRect_ while it draws its
// corners and puts it back afterwards.
inline uint8_t ByteOf(uint32_t Word, int I) { return static_cast<uint8_t>(Word >> (8 * I)); }
inline uint8_t Saturate(int32_t V) { return static_cast<uint8_t>(std::clamp(V, 0, 255)); }

// a = min((c * Alpha) >> 8, 255) for each of the four bytes of Color.
uint32_t ScaledBytes(uint32_t Color, int32_t Alpha) {
  // Alpha above 256 amplifies: a byte of 100 with Alpha 512 gives 200. At 65536 even a byte of 1
  // reaches 256 and is cut to 255, so a larger value changes nothing and the cap loses no result.
  const int64_t A = std::min<int64_t>(Alpha, 65536);
  uint32_t Result = 0;
  for (int I = 0; I < 4; ++I) Result |= static_cast<uint32_t>(std::min<int64_t>((ByteOf(Color, I) * A) >> 8, 255)) << (8 * I);
  return Result;
}

IppiSize SizeOf(const TRect& R) { return IppiSize{R.Width(), R.Height()}; }

}  // namespace

// ---- FillRect --------------------------------------------------------------------------------

void TDIB::FillRect(const TRect& R, uint32_t Color, int32_t Alpha) {
  TRect C;
  if (Alpha <= 0 || GetEmpty() || !Intersect(C, R, ClipRect_)) return;
  if (BitCount_ != 32 && BitCount_ != 24) return;
  const int32_t W = C.Width(), H = C.Height();
  // The capped A is for copy and channel modes, where 256 - A must not go negative. Add and
  // subtract pass the uncapped Alpha to ScaledBytes, so they can exceed full strength.
  const int32_t A = std::min(Alpha, 256);
  FlushPlatform();
  if (BitCount_ == 32) {
    // Whole rows of a 32-bit bitmap are one contiguous run (its rows have no padding).
    const bool OneRun = W == Width_;
    const int32_t Run = OneRun ? W * H : W;
    // For a full-width fill the loop runs once over all pixels: 100 by 50 becomes a single run of
    // 5000. This relies on each row directly following the one above it in memory.
    const int32_t Last = OneRun ? C.Top + 1 : C.Bottom;
    for (int32_t Y = C.Top; Y < Last; ++Y) {
      uint8_t* P = PixelPtr(C.Left, Y);
      switch (PixelMode_) {
        case pmCopy:
          // Long runs go to the library's word fill (it picks the widest stores the processor has).
          if (A >= 256 && Run >= 64) ippsSet_32s(static_cast<Ipp32s>(Color), reinterpret_cast<Ipp32s*>(P), Run);
          else if (A >= 256) FillRow32(P, Run, Color);
          else BlendRow32(P, Run, Color, A);
          break;
        case pmAdd: AddRow32(P, Run, ScaledBytes(Color, Alpha)); break;
        case pmSubtract: SubRow32(P, Run, ScaledBytes(Color, Alpha)); break;
        case pmChannel: {
          const int Ch = PixelChannel_;
          const int32_t Cb = ByteOf(Color, Ch);
          // The other three bytes of each pixel are left alone, which is why the whole-pixel row
          // kernels cannot be used here.
          for (int32_t X = 0; X < Run; ++X, P += 4) P[Ch] = static_cast<uint8_t>((P[Ch] * (256 - A) + Cb * A) >> 8);
          break;
        }
        default: return;
      }
    }
    return;
  }
  // 24 bits
  uint8_t* First = PixelPtr(C.Left, C.Top);
  switch (PixelMode_) {
    case pmCopy:
      if (A >= 256) {
        const Ipp8u Value[3] = {ByteOf(Color, 0), ByteOf(Color, 1), ByteOf(Color, 2)};
        ippiSet_8u_C3R(Value, First, WidthBytes_, SizeOf(C));
      } else {
        for (int32_t Y = C.Top; Y < C.Bottom; ++Y) {
          uint8_t* P = PixelPtr(C.Left, Y);
          // The row starts on a pixel boundary, so X % 3 is the channel. Each product is floored
          // before the sum, not once after it as in BlendRow32, so the two depths can differ by
          // one.
          for (int32_t X = 0; X < W * 3; ++X)
            P[X] = Saturate(((ByteOf(Color, X % 3) * A) >> 8) + ((P[X] * (256 - A)) >> 8));
        }
      }
      break;
    case pmAdd:
    case pmSubtract: {
      const uint32_t Bytes = ScaledBytes(Color, Alpha);
      const Ipp8u Value[3] = {ByteOf(Bytes, 0), ByteOf(Bytes, 1), ByteOf(Bytes, 2)};
      // The last argument is the library's scale factor; 0 means the result is only saturated, not
      // shifted.
      if (PixelMode_ == pmAdd) ippiAddC_8u_C3IRSfs(Value, First, WidthBytes_, SizeOf(C), 0);
      else ippiSubC_8u_C3IRSfs(Value, First, WidthBytes_, SizeOf(C), 0);
      break;
    }
    case pmChannel: {
      const int Ch = PixelChannel_;
      if (Ch > 2) break;  // 24-bit pixels have no alpha byte
      const int32_t Cb = ByteOf(Color, Ch);
      for (int32_t Y = C.Top; Y < C.Bottom; ++Y) {
        uint8_t* P = PixelPtr(C.Left, Y);
        for (int32_t X = 0; X < W; ++X, P += 3) P[Ch] = static_cast<uint8_t>((P[Ch] * (256 - A) + Cb * A) >> 8);
      }
      break;
    }
    default: break;
  }
}

// ---- frames ----------------------------------------------------------------------------------

void TDIB::FrameRect(const TRect& R, uint32_t Color, int32_t Thickness, int32_t Alpha) {
  // Widening to 64 bits lets the thickness be added near the int32 limits without overflow; Rect64
  // clamps the result.
  const int64_t L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom, Th = Thickness;
  FillRect(Rect64(L, T, Rt, std::min(B, T + Th)), Color, Alpha);
  FillRect(Rect64(L, std::max(T, B - Th), Rt, B), Color, Alpha);
  // The sides skip the rows already covered by the top and bottom bands, so translucent corners
  // are not blended twice. For a 10 by 10 box with Thickness 2, the bands take rows 0..1 and 8..9
  // and the sides rows 2..7.
  FillRect(Rect64(L, T + Th, std::min(Rt, L + Th), B - Th), Color, Alpha);
  FillRect(Rect64(std::max(L, Rt - Th), T + Th, Rt, B - Th), Color, Alpha);
}

void TDIB::Frame3D(const TRect& R, uint32_t LightColor, uint32_t DarkColor, int32_t Alpha) {
  const int64_t L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
  // The light top row stops one pixel short and the left column leaves out both ends, so the top
  // right and bottom left corners belong to the dark edges. From 2 by 2 pixels up, each border
  // pixel is painted once.
  FillRect(Rect64(L, T, Rt - 1, T + 1), LightColor, Alpha);
  FillRect(Rect64(L, T + 1, L + 1, B - 1), LightColor, Alpha);
  FillRect(Rect64(L, B - 1, Rt, B), DarkColor, Alpha);
  FillRect(Rect64(Rt - 1, T, Rt, B - 1), DarkColor, Alpha);
}

void TDIB::FrameAndFill(const TRect& R, uint32_t FrameColor, int32_t Thickness, int32_t Alpha, uint32_t FillColor) {
  FrameRect(R, FrameColor, Thickness, Alpha);
  const int64_t Th = Thickness;
  // The inset interior starts where the frame ends, so the fill does not blend over the frame.
  FillRect(Rect64(R.Left + Th, R.Top + Th, R.Right - Th, R.Bottom - Th), FillColor, Alpha);
}

void TDIB::FillRoundRect(const TRect& R, int32_t Radius, uint32_t Color, int32_t Alpha, bool TopLeft, bool TopRight,
                         bool BottomLeft, bool BottomRight) {
  if (R.IsEmpty() || Alpha <= 0) return;
  const int64_t L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
  const int64_t Half = std::min(Rt - L, B - T) / 2;
  // The radius is limited to half the shorter side, so opposite corner squares cannot overlap. A
  // 20 by 10 box with Radius 8 gets Rad 5, and its middle band is then empty.
  const int64_t Rad = std::clamp<int64_t>(Radius, 0, Half);
  FillRect(Rect64(L, T + Rad, Rt, B - Rad), Color, Alpha);
  FillRect(Rect64(L + Rad, T, Rt - Rad, T + Rad), Color, Alpha);
  FillRect(Rect64(L + Rad, B - Rad, Rt - Rad, B), Color, Alpha);
  // With no radius the first fill has already covered the whole rectangle.
  if (Rad == 0) return;
  struct TCorner {
    bool Round;
    TRect Square;
    int64_t CX, CY;
  };
  // Each centre is the pixel just inside its square's inner corner, mirrored on the far sides by
  // the extra -1. For columns 0..19 and Rad 5 the centres are 5 and 14, both five pixels from
  // their outer edge.
  const TCorner Corners[4] = {
      {TopLeft, Rect64(L, T, L + Rad, T + Rad), L + Rad, T + Rad},
      {TopRight, Rect64(Rt - Rad, T, Rt, T + Rad), Rt - Rad - 1, T + Rad},
      {BottomLeft, Rect64(L, B - Rad, L + Rad, B), L + Rad, B - Rad - 1},
      {BottomRight, Rect64(Rt - Rad, B - Rad, Rt, B), Rt - Rad - 1, B - Rad - 1},
  };
  // Each corner is a complete disc confined to its own square by narrowing ClipRect_. Without
  // that, the rest of the disc would blend over the bands drawn above. Every corner starts again
  // from the saved clip, and it must be restored before moving on.
  const TRect SavedClip = ClipRect_;
  for (const TCorner& Corner : Corners) {
    if (!Corner.Round) {
      FillRect(Corner.Square, Color, Alpha);
      continue;
    }
    TRect Narrow;
    if (!Intersect(Narrow, Corner.Square, SavedClip)) continue;
    ClipRect_ = Narrow;
    // FillCircle takes its opacity as a fraction of 1, and the row of the centre comes before the
    // column.
    FillCircle(Color, static_cast<float>(std::min(Alpha, 256)) / 256.0f, static_cast<float>(Rad + 1), 0.0f,
               static_cast<float>(Corner.CY), static_cast<float>(Corner.CX));
    ClipRect_ = SavedClip;
  }
}

// ---- sub-pixel rectangles ----------------------------------------------------------------------

const int32_t* TDIB::PowerTable(int32_t Curve) {
  // The tables are built once, on first use, and C++ makes that initialisation thread-safe. Each
  // has 257 entries so that both 0 and 256 are valid indices and map to themselves. Curve 0 is
  // linear; curve 3 is the square root, so entry 64 holds 128.
  static const auto Tables = [] {
    std::array<std::array<int32_t, 257>, 4> T{};
    const double Exponents[4] = {1.0, 5.0 / 6.0, 2.0 / 3.0, 0.5};
    for (int K = 0; K < 4; ++K)
      for (int J = 0; J <= 256; ++J) T[K][J] = RoundEvenInt(std::pow(J / 256.0, Exponents[K]) * 256.0);
    return T;
  }();
  return Tables[std::clamp(Curve, 0, 3)].data();
}

void TDIB::FillRectSubpixel(const TSubpixelBox& Box, int32_t Curve, uint32_t Color, int32_t Alpha) {
  // Empty, inverted and NaN boxes draw nothing (the merged fractions below would wrap).
  if (!(Box.Right > Box.Left) || !(Box.Bottom > Box.Top) || Alpha <= 0 || GetEmpty()) return;
  const int32_t* P = PowerTable(Curve);
  const int32_t A = std::min(Alpha, 256);
  // Converts to 1/256 pixel, with the bias making the rounding act almost as a floor. Left = 2.25
  // gives 576, which is column 2 with fraction 64, so FL is 191; Right = 5.5 gives 1408, which is
  // column 5 with FR 128. Columns 3 and 4 are then fully covered.
  auto Fixed = [](float Coord) {
    const double V = RoundEven(static_cast<double>(Coord) * 256.0 - 0.49999997);
    return static_cast<int32_t>(std::clamp(V, -2147483648.0, 2147483647.0));
  };
  const int32_t VL = Fixed(Box.Left), VT = Fixed(Box.Top), VR = Fixed(Box.Right), VB = Fixed(Box.Bottom);
  const int64_t L = VL >> 8, T = VT >> 8, Rt = VR >> 8, B = VB >> 8;
  int32_t FL = 255 - (VL & 255), FT = 255 - (VT & 255), FR = VR & 255, FB = VB & 255;

  FillRect(Rect64(L + 1, T + 1, Rt, B), Color, A);
  // Both edges lie in one column, so their coverages merge into the left one. Left = 2.25 and
  // Right = 2.75 give 191 + 192 = 383, and the mask leaves 127, about half a pixel. Rows are
  // merged the same way below.
  if (Rt < L + 1) {
    FL = (FL + FR) & 255;
    FR = 0;
  }
  if (B < T + 1) {
    FT = (FT + FB) & 255;
    FB = 0;
  }
  auto Inside = [this](int64_t X, int64_t Y) {
    return X >= ClipRect_.Left && X < ClipRect_.Right && Y >= ClipRect_.Top && Y < ClipRect_.Bottom;
  };
  auto Column = [&](int64_t X, int32_t F) {
    if (X < ClipRect_.Left || X >= ClipRect_.Right || F == 0) return;
    FillRect(Rect64(X, T + 1, X + 1, B), Color, (A * P[F]) >> 8);
    // A corner's coverage is the product of its column and row fractions, and the curve is applied
    // to that product rather than to each factor. With both at 128 the index is 64, so the linear
    // curve gives a quarter of A.
    const int32_t CornerTop = (A * P[F * FT / 256]) >> 8, CornerBottom = (A * P[F * FB / 256]) >> 8;
    if (Inside(X, T) && CornerTop > 0) OnBlendPixel(static_cast<int32_t>(X), static_cast<int32_t>(T), CornerTop, Color);
    // When top and bottom share a row, the top corner already carries the merged fraction, so a
    // second blend would count it twice.
    if (B != T && Inside(X, B) && CornerBottom > 0)
      OnBlendPixel(static_cast<int32_t>(X), static_cast<int32_t>(B), CornerBottom, Color);
  };
  Column(L, FL);
  if (Rt != L) Column(Rt, FR);
  // The edge rows run from L + 1 to Rt because Column has already drawn the end pixels.
  if (T >= ClipRect_.Top && T < ClipRect_.Bottom) FillRect(Rect64(L + 1, T, Rt, T + 1), Color, (A * P[FT]) >> 8);
  if (B != T && B >= ClipRect_.Top && B < ClipRect_.Bottom) FillRect(Rect64(L + 1, B, Rt, B + 1), Color, (A * P[FB]) >> 8);
}

// ---- patterns ----------------------------------------------------------------------------------

void TDIB::FillPattern(const TRect& R, int32_t Kind, const uint32_t* Colors, int32_t Count) {
  TRect C;
  if (!Colors || Count <= 0 || GetEmpty() || (BitCount_ != 32 && BitCount_ != 24) || !Intersect(C, R, ClipRect_)) return;
  Count = std::min(Count, 4);
  FlushPlatform();
  const int Bpp = BytesPerPixel_;
  auto AddWord = [Bpp](uint8_t* Px, uint32_t Word) {
    for (int I = 0; I < Bpp; ++I) Px[I] = Saturate(Px[I] + ByteOf(Word, I));
  };
  for (int32_t Y = C.Top; Y < C.Bottom; ++Y) {
    uint8_t* Row = PixelPtr(C.Left, Y);
    const int32_t W = C.Width();
    if (Kind == fpDownColumns) {
      // The colour index counts from R.Top, not from the clipped top, so a partly hidden fill
      // shows the same colours at the same pixels.
      const uint32_t Word = Colors[(static_cast<int64_t>(Y) - R.Top) % Count];
      if (Bpp == 4) AddRow32(Row, W, Word);
      else for (int32_t X = 0; X < W; ++X) AddWord(Row + 3 * X, Word);
      continue;
    }
    const int64_t Phase = static_cast<int64_t>(C.Left) - R.Left;
    // Counts 1, 2 and 4 repeat evenly within four pixels and fit the row kernel's pattern. A count
    // of 3 does not and is added pixel by pixel. Phase is not negative, because clipping can only
    // move the left edge to the right.
    if (Bpp == 4 && 4 % Count == 0) {
      alignas(16) uint8_t Pattern[16];
      for (int I = 0; I < 4; ++I) {
        const uint32_t Word = Colors[(Phase + I) % Count];
        std::memcpy(Pattern + 4 * I, &Word, 4);
      }
      AddPatternRow32(Row, W, Pattern);
    } else {
      for (int32_t X = 0; X < W; ++X) AddWord(Row + Bpp * X, Colors[(Phase + X) % Count]);
    }
  }
}

// ---- colour operations -------------------------------------------------------------------------

void TDIB::MultiplyRect(const TRect& R, float Factor) {
  TRect C;
  if (Factor != Factor || GetEmpty() || (BitCount_ != 32 && BitCount_ != 24) || !Intersect(C, R, ClipRect_)) return;
  double K = Factor > 0 ? RoundEven(static_cast<double>(Factor) * 256.0) : 0.0;
  int32_t Shift = 8;
  // Halves the multiplier and drops one shift until it fits a byte, which keeps the ratio apart
  // from bits lost in the floor. Factor 1 becomes 128 with shift 7, and Factor 3 goes 768, 384,
  // 192 with shift 6. An infinite factor leaves the loop when Shift reaches 0.
  while (K > 255 && Shift > 0) {
    K = std::floor(K / 2);
    --Shift;
  }
  // Beyond a shift of 0 every non-zero byte saturates, which 255 with no shift also gives.
  const int32_t Ki = K > 255 ? 255 : static_cast<int32_t>(K);
  FlushPlatform();
  if (BitCount_ == 32) {
    for (int32_t Y = C.Top; Y < C.Bottom; ++Y) MultiplyRow32(PixelPtr(C.Left, Y), C.Width(), Ki, Shift);
    return;
  }
  const Ipp8u Value[3] = {static_cast<Ipp8u>(Ki), static_cast<Ipp8u>(Ki), static_cast<Ipp8u>(Ki)};
  ippiMulC_8u_C3IRSfs(Value, PixelPtr(C.Left, C.Top), WidthBytes_, SizeOf(C), Shift);
}

void TDIB::ShiftColors(const TRect& R, uint32_t NewColor, uint32_t OldColor) {
  TRect C;
  if (GetEmpty() || (BitCount_ != 32 && BitCount_ != 24) || !Intersect(C, R, ClipRect_)) return;
  uint32_t Up = 0, Down = 0;
  for (int I = 0; I < 4; ++I) {
    const int32_t D = ByteOf(NewColor, I) - ByteOf(OldColor, I);
    // Each channel goes into either Up or Down and leaves 0 in the other, so the add and subtract
    // passes do not disturb each other and their order does not matter. New 50 and old 80 give Up
    // 0 and Down 30.
    Up |= static_cast<uint32_t>(std::max(D, 0)) << (8 * I);
    Down |= static_cast<uint32_t>(std::max(-D, 0)) << (8 * I);
  }
  FlushPlatform();
  if (BitCount_ == 32) {
    for (int32_t Y = C.Top; Y < C.Bottom; ++Y) {
      AddRow32(PixelPtr(C.Left, Y), C.Width(), Up);
      SubRow32(PixelPtr(C.Left, Y), C.Width(), Down);
    }
    return;
  }
  const Ipp8u UpV[3] = {ByteOf(Up, 0), ByteOf(Up, 1), ByteOf(Up, 2)};
  const Ipp8u DownV[3] = {ByteOf(Down, 0), ByteOf(Down, 1), ByteOf(Down, 2)};
  ippiAddC_8u_C3IRSfs(UpV, PixelPtr(C.Left, C.Top), WidthBytes_, SizeOf(C), 0);
  ippiSubC_8u_C3IRSfs(DownV, PixelPtr(C.Left, C.Top), WidthBytes_, SizeOf(C), 0);
}

void TDIB::Unpremultiply(const TRect& R) {
  TRect C;
  if (GetEmpty() || BitCount_ != 32 || !Intersect(C, R, ClipRect_)) return;
  FlushPlatform();
  for (int32_t Y = C.Top; Y < C.Bottom; ++Y)
    for (int32_t X = C.Left; X < C.Right; ++X) {
      const uint8_t* P = PixelPtr(X, Y);
      const int32_t A = P[3];
      // Alpha 0 would divide by zero, and alpha 255 would leave the colour bytes as they are.
      if (A == 0 || A == 255) continue;
      uint32_t Word = static_cast<uint32_t>(A) << 24;
      // The division rounds down, so 64 at alpha 128 becomes 127. A colour byte larger than its
      // alpha would exceed 255 and is capped, which also keeps it from spilling into the next
      // channel of Word.
      for (int I = 0; I < 3; ++I) Word |= static_cast<uint32_t>(std::min(P[I] * 255 / A, 255)) << (8 * I);
      OnSetPixel(X, Y, Word);
    }
}

void TDIB::Premultiply(const TRect& R) {
  TRect C;
  if (GetEmpty() || BitCount_ != 32 || !Intersect(C, R, ClipRect_)) return;
  FlushPlatform();
  // The library scales the three colour bytes by the fourth and leaves alpha itself unchanged,
  // which is why only 32-bit bitmaps are accepted.
  ippiAlphaPremul_8u_AC4IR(PixelPtr(C.Left, C.Top), WidthBytes_, SizeOf(C));
}
