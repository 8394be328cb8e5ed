// The shading layer: the editor's light on a flat panel (0.6 at the top centre, the top row at
// 1.175 x 0.6, nothing at the bottom corners), areas below 200 x 200 in one piece and larger ones
// in bands that give exactly the one-piece pixels (on a fake pool that runs the bands backwards
// and on the module's real pool), and the values that have no light: radius or aspect 0, no
// workers, another style. A gradient's kept paint is copied only over the same pixels with the
// same look, size and clip (one kept per clip): any change shades afresh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "DIBmp.h"
#include "QuickFontModule.h"
#include "ShippedFiles.h"
#include "VectorGradientPaint.h"

namespace {

// A pool that reports a chosen worker count and runs the bands of a job last to first.
struct TFakeBank {
  FcThreadBank Bank{&BankOps};
  FcJob Job{&JobOps};
  int32_t Workers = 4;
  int32_t Runs = 0, LastBands = 0, References = 1;

  static TFakeBank& Of(FcThreadBank* B) { return *reinterpret_cast<TFakeBank*>(B); }
  static TFakeBank& Of(FcJob* J) { return *reinterpret_cast<TFakeBank*>(reinterpret_cast<char*>(J) - offsetof(TFakeBank, Job)); }
  static void FC_API Release(FcThreadBank* B) { --Of(B).References; }
  static int32_t FC_API WorkerCount(FcThreadBank* B) { return Of(B).Workers; }
  static FcJob* FC_API CreateJob(FcThreadBank* B) { ++Of(B).References; return &Of(B).Job; }
  static void FC_API ReleaseJob(FcJob* J) { --Of(J).References; }
  static int32_t FC_API Run(FcJob* J, FcBandProc Proc, void* Context, int32_t Bands) {
    ++Of(J).Runs;
    Of(J).LastBands = Bands;
    for (int32_t B = Bands - 1; B >= 0; --B) Proc(Context, B, Bands);
    return Bands;
  }
  static constexpr FcThreadBankOps BankOps{&Release, &WorkerCount, &CreateJob};
  static constexpr FcJobOps JobOps{&ReleaseJob, &Run};
};
static_assert(offsetof(TFakeBank, Bank) == 0);

// A panel with some structure, so that a wrong factor anywhere shows.
std::unique_ptr<TDIB> Panel(int32_t W, int32_t H) {
  auto D = std::make_unique<TDIB>(W, H, 32, true);
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) {
      const uint32_t V = 0x60 + ((X * 7 + Y * 3) & 0x7F);
      *reinterpret_cast<uint32_t*>(D->GetBits() + Y * D->WidthBytes() + X * 4) = 0xFF000000u | V << 16 | (V / 2) << 8 | V;
    }
  return D;
}
bool SamePixels(TDIB& A, TDIB& B) {
  return A.Width() == B.Width() && A.Height() == B.Height() &&
         std::memcmp(A.GetBits(), B.GetBits(), size_t(A.WidthBytes()) * A.Height()) == 0;
}
uint8_t Byte(TDIB& D, int32_t X, int32_t Y, int C) { return D.GetBits()[Y * D.WidthBytes() + X * 4 + C]; }

TVectorGradientLook Look() {
  TVectorGradientLook L;
  L.XOffset = 13;
  L.YOffset = -7;
  L.Radius = 1.2f;
  L.Aspect = 0.9f;
  L.Lightness = 0.8f;
  return L;
}

TEST(VectorGradientPaintTest, BandCountIsAtLeastOneAndAtMostOnePerRow) {
  const int32_t Cases[][3] = {{0, 400, 1}, {-2, 400, 1}, {1, 400, 1}, {8, 400, 8}, {8, 3, 3}, {8, 0, 1}};
  for (const auto& C : Cases) EXPECT_EQ(GradientBandCount(C[0], C[1]), C[2]) << C[0] << " workers, " << C[1] << " rows";
}

TEST(VectorGradientPaintTest, TheEditorsLightOnAFlatPanel) {
  TDIB D(227, 148, 32, true);
  D.FillRect(vcl::Rect(0, 0, 227, 148), 0xFF808080, 256);
  TVectorGradientLook L;
  L.Lightness = 0.6f;
  L.Color = 0xA0A0A0;  // top byte 0: no base level
  ASSERT_EQ(PaintVectorGradient(&D, L, 227, 148, nullptr), 1);
  // Dithered: within a level or two of the exact product.
  EXPECT_NEAR(Byte(D, 113, 1, 1), 0x80 * 0.6, 2);
  EXPECT_NEAR(Byte(D, 113, 1, 3), 0xFF * 0.6, 2);  // alpha is shaded too
  EXPECT_NEAR(Byte(D, 113, 0, 1), 0x80 * 0.6 * 1.175, 2);
  EXPECT_LE(Byte(D, 0, 147, 1), 2);
  EXPECT_LE(Byte(D, 226, 147, 1), 2);
  EXPECT_NEAR(Byte(D, 113, 147, 1), 0x80 * 0.6 * (1 - std::sqrt(0.5)), 2);  // bottom middle at D = 0.707
}

TEST(VectorGradientPaintTest, LargeAreasInBandsGiveTheOnePiecePixels) {
  struct TCase {
    int32_t W, H, Workers, Bands;
  };
  const TCase Cases[] = {
      {199, 400, 4, 1}, {400, 199, 4, 1},  // below 200 in one direction: one piece
      {200, 200, 4, 4}, {454, 296, 7, 7}, {300, 250, 0, 1}, {300, 250, 1, 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.W << " x " << C.H << ", " << C.Workers << " workers");
    TFakeBank Fake;
    Fake.Workers = C.Workers;
    auto Banded = Panel(C.W, C.H), Whole = Panel(C.W, C.H);
    {
      TGradientBandJob Job(&Fake.Bank);
      EXPECT_EQ(PaintVectorGradient(Banded.get(), Look(), C.W, C.H, &Job), C.Bands);
    }
    EXPECT_EQ(Fake.Runs, C.Bands > 1 ? 1 : 0);
    EXPECT_EQ(Fake.References, 0);  // the job and the pool are released with the gradient
    EXPECT_EQ(PaintVectorGradient(Whole.get(), Look(), C.W, C.H, nullptr), 1);
    EXPECT_TRUE(SamePixels(*Banded, *Whole));
  }
}

TEST(VectorGradientPaintTest, OnlyTheClipIsShadedAndItsSizeDecidesTheBands) {
  TFakeBank Fake;
  TGradientBandJob Job(&Fake.Bank);
  auto Small = Panel(400, 400);
  Small->SetClipRect(vcl::Rect(50, 100, 250, 260), 0);  // 200 x 160: one piece
  EXPECT_EQ(PaintVectorGradient(Small.get(), Look(), 400, 400, &Job), 1);
  auto D = Panel(400, 400), Before = Panel(400, 400);
  D->SetClipRect(vcl::Rect(50, 100, 260, 330), 0);  // 210 x 230: bands, from the clip's top
  EXPECT_EQ(PaintVectorGradient(D.get(), Look(), 400, 400, &Job), 4);
  D->ResetClip();
  EXPECT_EQ(std::memcmp(D->GetBits(), Before->GetBits(), size_t(D->WidthBytes()) * 100), 0);  // rows above
  EXPECT_EQ(Byte(*D, 49, 200, 0), Byte(*Before, 49, 200, 0));
  EXPECT_NE(Byte(*D, 50, 200, 0), Byte(*Before, 50, 200, 0));
  // Inside the clip the pixels are those of the whole area in one piece: the edge line is the
  // control's top row, not the clip's.
  auto Whole = Panel(400, 400);
  PaintVectorGradient(Whole.get(), Look(), 400, 400, nullptr);
  for (int32_t Y = 100; Y < 330; ++Y)
    ASSERT_EQ(std::memcmp(D->GetBits() + Y * D->WidthBytes() + 50 * 4, Whole->GetBits() + Y * Whole->WidthBytes() + 50 * 4,
                          210 * 4), 0) << "row " << Y;
}

TEST(VectorGradientPaintTest, NoLightDrawsNothing) {
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  struct TCase {
    float Radius, Aspect, Lightness;
    uint8_t Style;
  };
  const TCase Cases[] = {
      {0, 1, 0.7f, VG_SpotLight}, {1, 0, 0.7f, VG_SpotLight}, {-1, 1, 0.7f, VG_SpotLight},
      {1, -0.5f, 0.7f, VG_SpotLight}, {NaN, 1, 0.7f, VG_SpotLight}, {1, 1, NaN, VG_SpotLight},
      {1, 1, 0.7f, 1},
  };
  TFakeBank Fake;
  TGradientBandJob Job(&Fake.Bank);
  for (const TCase& C : Cases) {
    TVectorGradientLook L;
    L.Radius = C.Radius;
    L.Aspect = C.Aspect;
    L.Lightness = C.Lightness;
    L.Style = static_cast<TVectorGradientStyle>(C.Style);
    auto D = Panel(300, 300), Before = Panel(300, 300);
    EXPECT_EQ(PaintVectorGradient(D.get(), L, 300, 300, &Job), 0) << C.Radius << " " << C.Aspect;
    EXPECT_TRUE(SamePixels(*D, *Before));
  }
  EXPECT_EQ(Fake.Runs, 0);
  auto D = Panel(10, 10);
  EXPECT_EQ(PaintVectorGradient(D.get(), TVectorGradientLook{}, 0, 10, &Job), 0);
  EXPECT_EQ(PaintVectorGradient(nullptr, TVectorGradientLook{}, 10, 10, &Job), 0);
  TGradientBandJob NoPool(nullptr);
  EXPECT_FALSE(NoPool.Exists());
  EXPECT_EQ(NoPool.Workers(), 0);
}

// The module's own pool, loaded from this tree's shared folder: its threads shade the bands.
TEST(VectorGradientPaintTest, TheSharedPoolGivesTheOnePiecePixels) {
  SetFontCacheModulePath(vptest::SharedDistDir() + vptest::FontModuleFile);
  TGradientBandJob Job;
  ASSERT_TRUE(Job.Exists()) << "no worker pool in " << vptest::SharedDistDir();
  ASSERT_GE(Job.Workers(), 1);
  auto Banded = Panel(454, 296), Whole = Panel(454, 296);
  for (int Repeat = 0; Repeat < 3; ++Repeat) {
    EXPECT_EQ(PaintVectorGradient(Banded.get(), Look(), 454, 296, &Job), GradientBandCount(Job.Workers(), 296));
    PaintVectorGradient(Whole.get(), Look(), 454, 296, nullptr);
  }
  EXPECT_TRUE(SamePixels(*Banded, *Whole));
}

// Each step changes one thing (or nothing) and paints through the cache over a fresh panel; the
// pixels must be those of an uncached paint, and only an unchanged repaint may copy.
TEST(VectorGradientPaintTest, TheKeptPaintIsCopiedOnlyWhenNothingChanged) {
  struct TState {
    TVectorGradientLook Look = ::Look();
    int32_t W = 300, H = 220;
    vcl::TRect Clip = vcl::Rect(0, 0, 320, 240);
    uint32_t Marked = 0;  // a pixel of the panel beneath changed to this (0: none)
  };
  struct TStep {
    const char* What;
    void (*Change)(TState&);
    bool Copies;
  };
  const TStep Steps[] = {
      {"first paint", [](TState&) {}, false},
      {"unchanged", [](TState&) {}, true},
      {"lightness", [](TState& S) { S.Look.Lightness = 0.5f; }, false},
      {"unchanged again", [](TState&) {}, true},
      {"radius", [](TState& S) { S.Look.Radius = 0.8f; }, false},
      {"aspect", [](TState& S) { S.Look.Aspect = 1.3f; }, false},
      {"offsets", [](TState& S) { S.Look.XOffset = -20; }, false},
      {"base level", [](TState& S) { S.Look.Color = 0x30000000; }, false},
      {"style", [](TState& S) { S.Look.Style = static_cast<TVectorGradientStyle>(1); }, false},
      {"style back: the kept paint", [](TState& S) { S.Look.Style = VG_SpotLight; }, true},
      {"width", [](TState& S) { S.W = 280; }, false},
      {"height", [](TState& S) { S.H = 240; }, false},
      {"clip", [](TState& S) { S.Clip = vcl::Rect(10, 30, 250, 200); }, false},
      {"another clip", [](TState& S) { S.Clip = vcl::Rect(100, 0, 300, 40); }, false},
      {"the first clip again", [](TState& S) { S.Clip = vcl::Rect(10, 30, 250, 200); }, true},
      {"pixel beneath", [](TState& S) { S.Marked = 0xFF102030; }, false},
      {"unchanged after all", [](TState&) {}, true},
  };
  auto Prepare = [](const TState& S) {
    auto D = Panel(320, 240);
    if (S.Marked) *reinterpret_cast<uint32_t*>(D->GetBits() + 100 * D->WidthBytes() + 150 * 4) = S.Marked;
    D->SetClipRect(S.Clip, 0);
    return D;
  };
  TFakeBank Fake;
  TGradientBandJob Job(&Fake.Bank);
  TGradientShadeCache Cache;
  TState State;
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.What);
    Step.Change(State);
    auto Cached = Prepare(State), Fresh = Prepare(State);
    const int32_t Bands = Cache.Paint(Cached.get(), State.Look, State.W, State.H, &Job);
    EXPECT_EQ(Bands, PaintVectorGradient(Fresh.get(), State.Look, State.W, State.H, &Job));
    EXPECT_EQ(Cache.LastWasCopy(), Step.Copies);
    EXPECT_TRUE(SamePixels(*Cached, *Fresh));
  }
}

}  // namespace
