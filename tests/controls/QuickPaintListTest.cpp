// The paint list over the benchmark's panel of fake controls: the culled composition equals a plain
// bottom-to-top painting, invalidation hits exactly the visible part, and the walk survives faces
// that invalidate or free controls while it runs.
#include <gtest/gtest.h>

#include <cstring>

#include "PaintTestTree.h"

using vcl::TRect;

namespace {

constexpr uint32_t Sentinel = 0x5A5A5A5A;

class PaintListTest : public ::testing::Test {
 public:
  TPanelScene Scene;
  TFakeControl& Panel = Scene.Tree.Root();
  TFakeControl& C(int I) { return *Scene.Named[I]; }

  static std::unique_ptr<TDIB> Blank() {
    auto DIB = std::make_unique<TDIB>(454, 296, 32, true);
    DIB->FillRect(TRect{0, 0, 454, 296}, Sentinel, 256);
    return DIB;
  }
  std::unique_ptr<TDIB> Composed(const TQuickRegion& Update, TComposeStats* Stats = nullptr) {
    auto DIB = Blank();
    ComposePaintList(Panel, *DIB, Update, Stats);
    return DIB;
  }
  std::unique_ptr<TDIB> Reference() {
    auto DIB = Blank();
    PaintReference(Panel, *DIB, TRect{0, 0, 454, 296});
    return DIB;
  }
  const TQuickPaintItem* ItemOf(TFakeControl& Control) { return Control.Parent->OwnPaintList()->Find(&Control); }
  static uint32_t Pixel(TDIB& DIB, int32_t X, int32_t Y) {
    uint32_t P;
    std::memcpy(&P, DIB.PixelPtr(X, Y), 4);
    return P;
  }
  static int64_t DifferentPixels(TDIB& A, TDIB& B) {
    int64_t Count = 0;
    for (int32_t Y = 0; Y < A.Height(); ++Y)
      for (int32_t X = 0; X < A.Width(); ++X) Count += Pixel(A, X, Y) != Pixel(B, X, Y);
    return Count;
  }
};

const TQuickRegion Everything(TRect{0, 0, 454, 296});

TEST_F(PaintListTest, CulledCompositionEqualsPaintingEverything) {
  // Each variation (kept for the next) changes what hides what; the list is marked stale as the
  // controls do.
  const std::vector<std::pair<const char*, std::function<void(PaintListTest&)>>> Cases = {
      {"as built", [](PaintListTest&) {}},
      {"blended control opaque", [](PaintListTest& T) { T.C(3).Alpha = 256; }},
      {"opaque control blended", [](PaintListTest& T) { T.C(1).Alpha = 90; }},
      {"inner window paints no face", [](PaintListTest& T) { T.C(7).Options |= poNoSelfPaint; }},
      {"panel with overlay", [](PaintListTest& T) { T.Panel.Options |= poOverlayPass; }},
      {"glow reaches out of the panel",
       [](PaintListTest& T) { T.C(5).Bounds = {380, 250, 540, 360}; }},
      {"windowed child hidden", [](PaintListTest& T) { T.C(7).Visible = false; }},
      {"windowed child without handle",
       [](PaintListTest& T) {
         T.C(7).Visible = true;
         T.C(7).HandleAllocated = false;
       }},
  };
  for (const auto& [Name, Change] : Cases) {
    SCOPED_TRACE(Name);
    Change(*this);
    InvalidatePaintList(&Panel);
    auto Want = Reference();
    auto Got = Composed(Everything);
    EXPECT_EQ(DifferentPixels(*Got, *Want), 0);
  }
}

TEST_F(PaintListTest, PartialUpdateTouchesOnlyTheUpdate) {
  TQuickRegion Update(TRect{120, 90, 340, 230});
  Update.Subtract(TRect{200, 120, 260, 180});
  auto Got = Composed(Update);
  auto Want = Reference();
  for (int32_t Y = 0; Y < 296; ++Y)
    for (int32_t X = 0; X < 454; ++X) {
      const bool Inside = Update.Touches(TRect{X, Y, X + 1, Y + 1});
      ASSERT_EQ(Pixel(*Got, X, Y), Inside ? Pixel(*Want, X, Y) : Sentinel) << X << "," << Y;
    }
}

TEST_F(PaintListTest, OcclusionAndPaintAlphaEdges) {
  RebuildPaintList(Panel);
  // Control 6 lies opaque over control 0: that part of 0 is not in the list.
  EXPECT_TRUE(QuickInvalidArea(Panel, C(0), C(6).Bounds).IsEmpty());
  // Control 3 at PaintAlpha 128 hides nothing of control 1 and is blended over it.
  const TRect Under3{260, 60, 300, 140};
  EXPECT_TRUE(QuickInvalidArea(Panel, C(1), Under3).EqualsRect(Under3));
  auto Blended = Composed(Everything);
  const uint32_t Over = Pixel(*Blended, 280, 100);
  for (int Shift : {0, 8, 16, 24}) {
    const uint32_t Lower = (C(1).Color >> Shift) & 255, Upper = (C(3).Color >> Shift) & 255;
    EXPECT_EQ((Over >> Shift) & 255, (Lower * 128 + Upper * 128) >> 8);
  }
  // At PaintAlpha 0 it keeps its entry but is not painted; still it hides nothing.
  C(3).Alpha = 0;
  InvalidatePaintList(&Panel);
  RebuildPaintList(Panel);
  EXPECT_NE(ItemOf(C(3)), nullptr);
  C(3).FaceCalls = 0;
  auto Hidden = Composed(Everything);
  EXPECT_EQ(C(3).FaceCalls, 0);
  EXPECT_EQ(Pixel(*Hidden, 280, 100), C(1).Color);
  // An invisible control, and one painting no face of its own, get no entry.
  C(2).Visible = false;
  C(4).Options |= poNoSelfPaint;
  InvalidatePaintList(&C(0));
  RebuildPaintList(Panel);
  EXPECT_EQ(ItemOf(C(2)), nullptr);
  EXPECT_EQ(ItemOf(C(4)), nullptr);
  EXPECT_TRUE(QuickInvalidArea(Panel, C(2), C(2).Bounds).IsEmpty());
}

TEST_F(PaintListTest, InvalidatingAControlRepaintsOnlyItsVisiblePart) {
  TFakeControl& Lower = C(0);  // covered in part by the opaque controls 6 and 1
  TQuickRegion Visible(Lower.Bounds);
  Visible.Subtract(C(6).Bounds);
  Visible.Subtract(C(1).Bounds);
  InvalidateQuickRect(Panel, Lower, Lower.Bounds);
  EXPECT_EQ(Panel.InvalidatedArea.Area(), Visible.Area());
  TQuickRegion Outside = Panel.InvalidatedArea;
  Outside.Subtract(Visible.BoundingBox());
  EXPECT_TRUE(Outside.IsEmpty());

  TQuickRegion Touched;
  for (TFakeControl* Control : Scene.Named) Control->TouchedPixels = &Touched;
  Panel.TouchedPixels = &Touched;
  Composed(Panel.InvalidatedArea);
  EXPECT_GT(Touched.Area(), 0);
  EXPECT_LE(static_cast<double>(Touched.Area()), 1.1 * static_cast<double>(Visible.Area()));
  EXPECT_GT(Lower.FaceCalls, 0);
}

TEST_F(PaintListTest, InvalidationInsideAChildWindowReachesTheRoot) {
  TFakeControl& Inner = C(7);
  InvalidateQuickRect(Inner, C(8), C(8).Bounds);  // fully visible, at (10, 10) of the inner window
  EXPECT_TRUE(Panel.InvalidatedArea.EqualsRect(vcl::OffsetRect(C(8).Bounds, 200, 150)));
  int32_t X = 0, Y = 0;
  EXPECT_EQ(FindPaintRoot(&C(9), X, Y), &Panel);
  EXPECT_EQ(X, 260);
  EXPECT_EQ(Y, 190);
}

TEST_F(PaintListTest, AWindowOfAnotherKindCutsWhatLiesUnderIt) {
  TFakeControl& Foreign = Scene.Tree.Add(&Panel, true, TRect{0, 200, 60, 296}, 0xFF000000);
  Foreign.Quick = false;
  InvalidatePaintList(&Panel);
  RebuildPaintList(Panel);
  EXPECT_TRUE(QuickInvalidArea(Panel, Panel, TRect{0, 200, 60, 296}).IsEmpty());
  // The host's clip keeps the foreign window out; without one it would be the plain panel.
  ASSERT_NE(Panel.List->BaseClipRgn, nullptr);
  EXPECT_FALSE(Panel.List->BaseClipRgn->Touches(TRect{0, 200, 60, 296}));
  Scene.Tree.Free(Foreign);
  RebuildPaintList(Panel);
  EXPECT_EQ(Panel.List->BaseClipRgn, nullptr);
}

TEST_F(PaintListTest, AFaceThatInvalidatesDuringTheWalkLeavesTheListAlone) {
  RebuildPaintList(Panel);
  TQuickRegion SeenDuringPaint;
  C(0).OnPaint = [&](TFakeControl&) {
    InvalidatePaintList(&Panel);
    SeenDuringPaint = QuickInvalidArea(Panel, C(1), TRect{0, 0, 454, 296});
    RebuildPaintList(Panel);
  };
  auto Got = Composed(Everything);
  // Locked: the plain rectangle is used, nothing is rebuilt, the walk paints what it started with.
  EXPECT_TRUE(SeenDuringPaint.EqualsRect(TRect{0, 0, 454, 296}));
  EXPECT_EQ(Panel.List->Valid, 0);
  EXPECT_EQ(Panel.List->LockCount, 0);
  C(0).OnPaint = nullptr;
  auto Want = Reference();
  EXPECT_EQ(DifferentPixels(*Got, *Want), 0);
}

TEST_F(PaintListTest, AControlFreedDuringTheWalkIsNotPainted) {
  RebuildPaintList(Panel);
  TFakeControl* Doomed = &C(1);  // painted after control 0
  C(0).OnPaint = [&](TFakeControl&) {
    if (Doomed) Scene.Tree.Free(*Doomed);
    Doomed = nullptr;
  };
  Composed(Everything);  // a stale pointer here is a use after free under the sanitizer
  EXPECT_EQ(Doomed, nullptr);
  EXPECT_EQ(Panel.List->Valid, 0);
  auto Got = Composed(Everything);
  C(0).OnPaint = nullptr;
  auto Want = Reference();
  EXPECT_EQ(DifferentPixels(*Got, *Want), 0);
}

TEST_F(PaintListTest, PaintControlToPlacesTheControlOrigin) {
  TDIB Small(120, 80, 32, true);
  Small.FillRect(TRect{0, 0, 120, 80}, Sentinel, 256);
  PaintControlTo(C(8), Small, 10, 10);  // control 8 sits at (210, 160) of the panel
  auto Want = Reference();
  for (int32_t Y = 0; Y < 80; ++Y)
    for (int32_t X = 0; X < 120; ++X) ASSERT_EQ(Pixel(Small, X, Y), Pixel(*Want, X + 200, Y + 150));
  EXPECT_EQ(Small.OriginX(), 0);
  EXPECT_EQ(Panel.List->LockCount, 0);
}

}  // namespace
