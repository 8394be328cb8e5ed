// The banded forms of the gradient and shading fills run on several threads at once over
// disjoint bands of one bitmap (as the worker pool runs them) and give the bytes of one whole
// fill. Part of the ThreadSanitizer suite: the band forms must share nothing but the pixels.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "DIBmpDrawTestSupport.h"

using namespace drawtest;
using vcl::TRect;

namespace {

// Runs Shade(Band) for Count horizontal bands of Whole on Count threads.
template <class ShadeFn>
void RunBands(const TRect& Whole, int Count, ShadeFn Shade) {
  std::vector<std::thread> Threads;
  const int32_t Rows = (Whole.Bottom - Whole.Top) / Count;
  for (int I = 0; I < Count; ++I) {
    const int32_t Top = Whole.Top + I * Rows;
    const int32_t Bottom = I == Count - 1 ? Whole.Bottom : Top + Rows;
    Threads.emplace_back([=] { Shade(TRect{Whole.Left, Top, Whole.Right, Bottom}); });
  }
  for (std::thread& T : Threads) T.join();
}

TEST(Bands, ParallelBandsEqualOneWholeFill) {
  struct Case {
    const char* Name;
    void (*Whole)(TDIB&);
    void (*Band)(const TDIB&, const TRect&);
  } Cases[] = {
      {"gradient",
       [](TDIB& D) { D.FillGradientV(TRect{3, 2, 250, 210}, 0xFF102030, 2, 220, 0xFFE0C0A0); },
       [](const TDIB& D, const TRect& B) {
         D.FillGradientVBand(TRect{3, 2, 250, 210}, 0xFF102030, 2, 220, 0xFFE0C0A0, B, 3, 2, pmCopy);
       }},
      {"spot light",
       [](TDIB& D) { D.ShadeEllipse(TRect{0, 0, 256, 212}, 0x40000000, 0.7f, 1.6f, 180, 0, 128); },
       [](const TDIB& D, const TRect& B) {
         D.ShadeEllipseBand(TRect{0, 0, 256, 212}, 0x40000000, 0.7f, 1.6f, 180, 0, 128, B, 0, 0);
       }},
      {"glow shading",
       [](TDIB& D) {
         D.SetPixelMode(pmShade);
         D.GlowEllipse(0x80FFFFFF, 1, 0.8f, 0.7f, 90, 100, 120);
         D.SetPixelMode(pmCopy);
       },
       [](const TDIB& D, const TRect& B) { D.GlowEllipseShadeBand(0x80FFFFFF, 1, 0.8f, 0.7f, 90, 100, 120, B, 0, 0); }},
      {"angular gloss",
       [](TDIB& D) { D.AngularShade(0xFFFFFFFF, 3, 0.1f, 0.3f, 0.5f, 0.4f, 0x1A, 0.9f, 100, 30, 106, 128); },
       [](const TDIB& D, const TRect& B) {
         D.AngularShadeBand(0xFFFFFFFF, 3, 0.1f, 0.3f, 0.5f, 0.4f, 0x1A, 0.9f, 100, 30, 106, 128, B, pmCopy, 0);
       }},
  };
  for (const Case& C : Cases)
    for (int Count : {2, 5}) {
      TDIB Whole(256, 212, 32, true), Banded(256, 212, 32, true);
      Scramble(Whole, 3);
      Scramble(Banded, 3);
      C.Whole(Whole);
      RunBands(Banded.ClipRect(), Count, [&](const TRect& B) { C.Band(Banded, B); });
      EXPECT_EQ(FirstDifference(Banded, Snapshot(Banded), Snapshot(Whole)), "") << C.Name << ", " << Count << " bands";
    }
}

}  // namespace
