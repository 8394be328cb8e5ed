// The meter's built-in painting from a strip of flat cells (unlit, lit, clip), read back as one
// letter per pixel: where the bar ends, the soft edge, the hold mark's two blended pixels, the
// clip cell, the shared image's halves, and that a bar over the full length blends nothing from
// outside the cell. Then the paint order of the hook and the strip.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "BmpLists.h"
#include "DIBmp.h"
#include "WAVScopePaint.h"

namespace {

constexpr uint32_t Background = 0xFF0000FF, Unlit = 0xFF202020, Lit = 0xFF00C000, Clip = 0xFFC00000;

// A strip of three flat cells.
std::unique_ptr<TDIBmp> FlatStrip(int32_t CellW, int32_t CellH) {
  auto S = std::make_unique<TDIBmp>(3 * CellW, CellH, 32, true);
  S->SetQVCount(3);
  const uint32_t Colors[] = {Unlit, Lit, Clip};
  for (int32_t I = 0; I < 3; ++I) S->FillRect(vcl::Bounds(I * CellW, 0, CellW, CellH), Colors[I], 256);
  return S;
}

char Letter(uint32_t P) {
  if (P == Background) return '.';
  if (P == Unlit) return 'u';
  if (P == Lit) return 'l';
  if (P == Clip) return 'c';
  return '+';  // a blend
}
uint32_t PixelAt(TDIB& D, int32_t X, int32_t Y) { return *reinterpret_cast<uint32_t*>(D.GetBits() + Y * D.WidthBytes() + X * 4); }
std::string Row(TDIB& D, int32_t Y) {
  std::string S;
  for (int32_t X = 0; X < D.Width(); ++X) S += Letter(PixelAt(D, X, Y));
  return S;
}
std::string Column(TDIB& D, int32_t X) {
  std::string S;
  for (int32_t Y = 0; Y < D.Height(); ++Y) S += Letter(PixelAt(D, X, Y));
  return S;
}

struct TCase {
  float Pos, Hold;
  int32_t ClipCount;
  const char* Expected;
};

// Horizontal: cells 12 x 3 in a meter 16 x 6, channel 1 on rows 3..5.
TEST(WAVScopePaintTest, HorizontalBars) {
  const TCase Cases[] = {
      {5, 0, 0, "llllluuuuuuu...."},
      {5.5f, 0, 0, "lllll+uuuuuu...."},    // the soft edge: half of column 5
      {3, 8, 0, "llluuu++uuuu...."},       // the mark: the two columns left of 8
      {3, 7.5f, 0, "llluu+++uuuu...."},    // between pixels it spreads over three
      {4, 0, 1, "ccccuuuuuuuu...."},       // the clip cell while ClipCount runs
      {12.7f, 0, 0, "llllllllllll...."},   // over full: nothing from beyond the cell
      {-3, -1, 0, "uuuuuuuuuuuu...."},
  };
  auto Strip = FlatStrip(12, 3);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "pos " << C.Pos << " hold " << C.Hold);
    TVolumeterMeter M;
    M.SetSize(16, 6);
    M.DisplayPos[1] = C.Pos;
    M.HoldPos[1] = C.Hold;
    M.ClipCount[1] = C.ClipCount;
    TDIB Dest(16, 6, 32, true);
    Dest.FillRect(vcl::Rect(0, 0, 16, 6), Background, 256);
    PaintVolumeterStrip(M, {Strip.get(), 0, 12, 3}, &Dest);
    EXPECT_EQ(Row(Dest, 4), C.Expected);
    EXPECT_EQ(Row(Dest, 1), "uuuuuuuuuuuu....");  // channel 0 at rest
  }
}

// Vertical: cells 3 x 12 in a meter 8 x 16, channel 0 at columns 0..2, channel 1 at 3..5.
TEST(WAVScopePaintTest, VerticalBars) {
  const TCase Cases[] = {
      {5, 0, 0, "uuuuuuulllll...."},
      {5.5f, 0, 0, "uuuuuu+lllll...."},
      {2, 8, 0, "uuuu++uuuull...."},  // the mark: the two rows below 12 - 8
      {4, 0, 1, "uuuuuuuucccc...."},
      {20, 30, 0, "llllllllllll...."},
  };
  auto Strip = FlatStrip(3, 12);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "pos " << C.Pos << " hold " << C.Hold);
    TVolumeterMeter M;
    M.SetSize(8, 16);
    M.SetOrientation(trVertical);
    M.DisplayPos[0] = C.Pos;
    M.HoldPos[0] = C.Hold;
    M.ClipCount[0] = C.ClipCount;
    TDIB Dest(8, 16, 32, true);
    Dest.FillRect(vcl::Rect(0, 0, 8, 16), Background, 256);
    PaintVolumeterStrip(M, {Strip.get(), 0, 3, 12}, &Dest);
    EXPECT_EQ(Column(Dest, 1), C.Expected);
    EXPECT_EQ(Column(Dest, 4), "uuuuuuuuuuuu....");
    EXPECT_EQ(Column(Dest, 6), "................");
  }
}

// With the shared image each channel takes its half of the cell; a mono meter paints one bar.
TEST(WAVScopePaintTest, SharedImageHalvesAndMono) {
  auto Strip = FlatStrip(4, 6);
  // The right half of the lit cell in another colour, to see which half each channel takes.
  Strip->FillRect(vcl::Rect(6, 0, 8, 6), Clip, 256);
  TVolumeterMeter M;
  M.SetSize(8, 6);
  M.SetOrientation(trVertical);
  M.Options = wvFullImage;
  M.DisplayPos[0] = M.DisplayPos[1] = 6;
  TDIB Dest(8, 6, 32, true);
  Dest.FillRect(vcl::Rect(0, 0, 8, 6), Background, 256);
  PaintVolumeterStrip(M, {Strip.get(), 0, 4, 6}, &Dest);
  EXPECT_EQ(Row(Dest, 3), "llcc....");
  M.Stereo = false;
  Dest.FillRect(vcl::Rect(0, 0, 8, 6), Background, 256);
  PaintVolumeterStrip(M, {Strip.get(), 0, 4, 6}, &Dest);
  EXPECT_EQ(Row(Dest, 3), "ll......");
}

// A tick repaints only the model's dirty span. Replaying a run of peaks (rises, falls, hold marks
// waiting, falling and meeting the bar) on a "screen" that takes only those spans from a full paint
// must end with the screen equal to a full paint after every tick: a span too short leaves stale
// pixels behind.
struct TScreen {
  TVolumeterMeter* Meter;
  TDIB* Strip;
  TDIB Shown, Full;
  int Invalidations = 0;
  TScreen(TVolumeterMeter& M, TDIB& S) : Meter(&M), Strip(&S), Shown(M.Width(), M.Height(), 32, true),
                                         Full(M.Width(), M.Height(), 32, true) {}
  void PaintFull(TDIB& D) const {
    D.FillRect(vcl::Rect(0, 0, D.Width(), D.Height()), Background, 256);
    const bool Vertical = Meter->Orientation() == trVertical;
    const int32_t CellW = Vertical ? Meter->Width() / 2 : Meter->Length;
    const int32_t CellH = Vertical ? Meter->Length : Meter->Height() / 2;
    PaintVolumeterStrip(*Meter, {Strip, 0, CellW, CellH}, &D);
  }
  void Invalidated() {
    ++Invalidations;
    PaintFull(Full);
    const bool Vertical = Meter->Orientation() == trVertical;
    vcl::TRect Span = Vertical ? vcl::Rect(0, Meter->DirtyFirst, Shown.Width(), Meter->DirtyLast)
                               : vcl::Rect(Meter->DirtyFirst, 0, Meter->DirtyLast, Shown.Height());
    vcl::TRect Part;
    if (vcl::IntersectRect(Part, Span, vcl::Rect(0, 0, Shown.Width(), Shown.Height())))
      Full.CopyRect(&Shown, Part.Left, Part.Top, Part);
  }
};

TEST(WAVScopePaintTest, RepaintingOnlyTheDirtySpanKeepsTheScreenWhole) {
  for (const TVolumeterOrientation Orientation : {trVertical, trHorizontal}) {
    SCOPED_TRACE(Orientation == trVertical ? "vertical" : "horizontal");
    const bool Vertical = Orientation == trVertical;
    TVolumeterMeter M;
    M.SetSize(Vertical ? 8 : 40, Vertical ? 40 : 8);
    M.SetOrientation(Orientation);
    M.SetMax(1000);
    M.Snap = 1;
    M.DecaySpeed = 37;
    M.HoldDuration = 6;
    auto Strip = Vertical ? FlatStrip(4, 40) : FlatStrip(40, 4);
    TScreen Screen(M, *Strip);
    M.OnInvalidate = vcl::TDelegate<void()>::Bind<&TScreen::Invalidated>(&Screen);
    Screen.PaintFull(Screen.Shown);
    const float Peaks[] = {900, 0, 0, 640, 0, 0, 0, 0, 0, 1200, 0, 300, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (size_t Tick = 0; Tick < std::size(Peaks) + 300; ++Tick) {
      const bool Playing = Tick < std::size(Peaks);
      M.SetLevel(0, Playing ? Peaks[Tick] : 0);
      M.SetLevel(1, Playing && Tick > 20 ? 0.7f * Peaks[(Tick * 7) % std::size(Peaks)] : 0);
      M.Tick();
      TDIB Expected(M.Width(), M.Height(), 32, true);
      Screen.PaintFull(Expected);
      for (int32_t Y = 0; Y < Expected.Height(); ++Y)
        for (int32_t X = 0; X < Expected.Width(); ++X)
          ASSERT_EQ(PixelAt(Screen.Shown, X, Y), PixelAt(Expected, X, Y)) << "tick " << Tick << " at " << X << ", " << Y;
    }
    EXPECT_GT(Screen.Invalidations, 40);
    // Once bars and marks have come down, silent ticks move nothing and invalidate nothing.
    const auto Silence = [&](int Ticks) {
      for (int I = 0; I < Ticks; ++I) {
        M.SetLevel(0, 0);
        M.SetLevel(1, 0);
        M.Tick();
      }
    };
    Silence(200);
    const int Before = Screen.Invalidations;
    Silence(20);
    EXPECT_EQ(Screen.Invalidations, Before);
  }
}

struct THook {
  TDIB* Dest = nullptr;
  int Calls = 0;
  void Paint(vcl::TObject*) {
    ++Calls;
    Dest->FillRect(vcl::Rect(0, 0, 16, 6), Clip, 256);
  }
};

TEST(WAVScopePaintTest, HookPaintsFirstThenTheStripFromTheList) {
  TDIBmpList List(nullptr);
  List.SetGlyph(FlatStrip(12, 3).get());
  ASSERT_EQ(List.DefaultWidth, 12);
  TVolumeterMeter M;
  M.SetSize(16, 6);
  M.DisplayPos[0] = 6;
  TDIB Dest(16, 6, 32, true);
  THook Hook{&Dest};
  const auto OnPaint = vcl::TNotifyEvent::Bind<&THook::Paint>(&Hook);
  PaintVolumeter(M, &List, &Dest, OnPaint, nullptr);
  EXPECT_EQ(Hook.Calls, 1);
  EXPECT_EQ(Row(Dest, 0), "lllllluuuuuucccc");  // the strip over what the hook drew
  // Without a list only the hook paints.
  PaintVolumeter(M, nullptr, &Dest, OnPaint, nullptr);
  EXPECT_EQ(Hook.Calls, 2);
  EXPECT_EQ(Row(Dest, 0), "cccccccccccccccc");
}

}  // namespace
