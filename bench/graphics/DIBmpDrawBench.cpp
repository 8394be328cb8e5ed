// Ratios of the drawing primitives on a 1024 x 1024 and a 64 x 64 32-bit bitmap:
//   FillRect (copy, opaque)        / memset of the same bytes          goal <= 1.2x
//   CompositeRect, AlphaDraw        / memcpy of the bytes touched       goal <= 1.8x
//   gradient, shading, box blur and resampling: plain loop / primitive  goal >= 3x
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "DIBmp.h"
#include "DrawScalarLoops.h"

using vcl::TRect;

namespace {

// Candidate and bound timed alternately (warm-up, long samples, minimum over the rounds).
template <class Candidate, class Bound>
vpbench::TPairSeconds Pair(Candidate&& C, Bound&& B) {
  // The result offers Ratio for goals of the form "at most" (candidate over bound) and SpeedUp for
  // "at least" goals, so the candidate must be the first argument.
  return vpbench::SteadyPair(C, B);
}

void Scramble(TDIB& D, uint32_t Seed) {
  for (int32_t I = 0; I < D.Size(); ++I) {
    Seed = Seed * 1103515245u + 12345u;
    // Takes bits 23 to 30, because the low bits of such a generator repeat after short periods.
    // The alpha bytes are scrambled too, so blending meets mixed alpha values.
    D.Image()->PBits[I] = static_cast<uint8_t>(Seed >> 23);
  }
}

void Run(int32_t Side) {
  const std::string Tag = " " + std::to_string(Side) + "x" + std::to_string(Side);
  const TRect All{0, 0, Side, Side};
  TDIB A(Side, Side, 32, true), B(Side, Side, 32, true);
  Scramble(A, 1);
  Scramble(B, 2);
  const size_t Bytes = static_cast<size_t>(A.Size());
  std::vector<uint8_t> Plain(Bytes), Other(Bytes);
  // Points into B's own pixels, so the plain loops below write the same memory as the primitive
  // they are compared with. It stays valid only while B keeps its bitmap.
  uint8_t* Bits = B.Image()->PBits;

  const auto Fill = Pair([&] { A.FillRect(All, 0xFF336699, 256); }, [&] { std::memset(Plain.data(), 0x5A, Bytes); });
  vpbench::Report("FillRect copy vs memset" + Tag, Fill.Ratio(), vpbench::Goal::AtMost, 1.2);

  // Shared by the two blends as their bound: one copy of as many bytes as the blend writes.
  auto Copy = [&] { std::memcpy(Plain.data(), Other.data(), Bytes); };
  const auto Composite = Pair([&] { A.CompositeRect(&B, 0, 0, All, 128); }, Copy);
  vpbench::Report("CompositeRect alpha 128 vs memcpy" + Tag, Composite.Ratio(), vpbench::Goal::AtMost, 1.8);
  const auto Alpha = Pair([&] { A.AlphaDraw(&B, 0, 0, 200, All); }, Copy);
  vpbench::Report("AlphaDraw alpha 200 vs memcpy" + Tag, Alpha.Ratio(), vpbench::Goal::AtMost, 1.8);

  const auto Gradient = Pair([&] { B.FillGradientV(All, 0xFF102030, 0, 256, 0xFFE0D0C0); },
                             [&] { drawloops::GradientV(Bits, B.WidthBytes(), Side, Side, 0xFF102030, 0xFFE0D0C0); });
  vpbench::Report("FillGradientV speed-up over plain loop" + Tag, Gradient.SpeedUp(), vpbench::Goal::AtLeast, 3);

  const float CX = Side / 2.0f, RX = Side * 0.7f;
  // Both sides must describe the same ellipse although the argument order differs: the top byte
  // 0x80 of the colour corresponds to the plain loop's Base of 128.
  const auto Shade = Pair([&] { B.ShadeEllipse(All, 0x80000000, 0.6f, 1, RX, 0, CX); },
                          [&] { drawloops::ShadeEllipse(Bits, B.WidthBytes(), Side, Side, CX, 0, RX, 1, 0.6f, 128); });
  vpbench::Report("ShadeEllipse speed-up over plain loop" + Tag, Shade.SpeedUp(), vpbench::Goal::AtLeast, 3);

  // The second point is the anchor within the mask; {2, 2} matches the 5 / 2 = 2 that the plain
  // loop derives for itself.
  const auto Blur = Pair([&] { B.BoxBlur(All, vcl::TPoint{5, 5}, vcl::TPoint{2, 2}); },
                         [&] { drawloops::BoxBlur(Bits, B.WidthBytes(), Side, Side, 5, 5); });
  vpbench::Report("BoxBlur 5x5 speed-up over plain loop" + Tag, Blur.SpeedUp(), vpbench::Goal::AtLeast, 3);

  // Exactly half of A each way, so each target pixel averages a 2 x 2 block; Side has to be even
  // for that.
  TDIB Half(Side / 2, Side / 2, 32, true);
  const TRect HalfRect{0, 0, Side / 2, Side / 2};
  const auto Resize = Pair([&] { A.ResizeRect(&Half, HalfRect, 8, 0.5, 0.5, All); }, [&] {
    drawloops::Downsample2x(A.Image()->PBits, A.WidthBytes(), Half.Image()->PBits, Half.WidthBytes(), Side / 2, Side / 2);
  });
  vpbench::Report("ResizeRect super-sampling 1/2 speed-up over plain loop" + Tag, Resize.SpeedUp(),
                  vpbench::Goal::AtLeast, 3);
}

}  // namespace

int main() {
  // The large bitmap holds 1024 * 1024 * 4 bytes = 4 MiB, the small one 16 KiB, where the fixed
  // cost of a call weighs more.
  Run(1024);
  Run(64);
  return 0;
}
