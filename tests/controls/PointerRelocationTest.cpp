// Pointer relocation through a scripted pointer: deltas stay continuous across a wrap, a refused
// warp makes no jump, far overshoots land inside, an empty wrap rectangle never wraps, and the
// pointer comes back visible at the press point.
#include <gtest/gtest.h>

#include <vector>

#include "KnobFakes.h"

namespace {

using knobtest::TPointerScope;

struct TMove {
  int32_t X, Y;        // where the user puts the pointer
  double DX, DY;       // the delta of that step
};

struct TCase {
  const char* Name;
  TPointerRect Bounds;
  bool Refuse;
  TPointerPoint Press;
  std::vector<TMove> Moves;
};

TEST(PointerRelocation, DeltasAcrossWraps) {
  const TCase Cases[] = {
      // Over the top edge (wrap rectangle 32..1048): 12 pixels beyond re-enter at 1036.
      {"wrap at the top", {0, 0, 1920, 1080}, false, {500, 40}, {{500, 20, 0, 20}, {500, 1026, 0, 10}}},
      {"wrap at the left", {0, 0, 1920, 1080}, false, {40, 500}, {{30, 500, 10, 0}, {1876, 500, 10, 0}}},
      // The warp is refused: the next delta is measured from where the pointer really is.
      {"refused warp", {0, 0, 1920, 1080}, true, {500, 40}, {{500, 20, 0, 20}, {500, 15, 0, 5}}},
      // A far overshoot is taken modulo the rectangle.
      {"far overshoot", {0, 0, 1920, 1080}, false, {500, 500}, {{500, -2500, 0, 3000}, {500, 500, 0, 48}}  /* lands at 548 */},
      // A monitor under 64 pixels leaves no room to wrap: plain deltas, no warps.
      {"empty rectangle", {0, 0, 50, 40}, false, {20, 20}, {{20, 100, 0, -80}, {25, 90, -5, 10}}},
  };
  for (const TCase& C : Cases) {
    TPointerScope Scope;
    Scope.Pointer.Bounds = C.Bounds;
    Scope.Pointer.Refuse = C.Refuse;
    Scope.Pointer.Now = C.Press;
    ASSERT_TRUE(BeginRelocation(nullptr, C.Press, false)) << C.Name;
    EXPECT_TRUE(Scope.Pointer.Hidden);
    for (size_t I = 0; I < C.Moves.size(); ++I) {
      const TMove& M = C.Moves[I];
      Scope.Pointer.Now = {M.X, M.Y};
      double DX = 0, DY = 0;
      RelocationStep(DX, DY);
      EXPECT_EQ(DX, M.DX) << C.Name << " step " << I;
      EXPECT_EQ(DY, M.DY) << C.Name << " step " << I;
      const TPointerRect R = RelocationWrapRect();
      if (!C.Refuse && R.Right > R.Left) {
        EXPECT_GE(Scope.Pointer.Now.Y, R.Top) << C.Name;
        EXPECT_LE(Scope.Pointer.Now.Y, R.Bottom) << C.Name;
      }
    }
    if (C.Bounds.Right < 64) {
      EXPECT_EQ(Scope.Pointer.Warps, 0) << C.Name;
    }
    EXPECT_TRUE(EndRelocation());
    EXPECT_FALSE(Scope.Pointer.Hidden) << C.Name;
    if (!C.Refuse) {
      EXPECT_EQ(Scope.Pointer.Now.X, C.Press.X) << C.Name;
      EXPECT_EQ(Scope.Pointer.Now.Y, C.Press.Y) << C.Name;
    }
  }
}

TEST(PointerRelocation, OneAtATimeAndFailuresStayInactive) {
  TPointerScope Scope;
  ASSERT_TRUE(BeginRelocation(&Scope, {100, 100}, false));
  EXPECT_FALSE(BeginRelocation(nullptr, {100, 100}, false));
  EXPECT_EQ(RelocationOwner(), &Scope);
  Scope.Pointer.FailRead = true;
  Scope.Pointer.Now = {0, 0};
  double DX = 7, DY = 7;
  RelocationStep(DX, DY);
  EXPECT_EQ(DX, 0);
  EXPECT_EQ(DY, 0);
  EXPECT_TRUE(EndRelocation());
  EXPECT_FALSE(EndRelocation());

  Scope.Pointer.FailBounds = true;
  EXPECT_FALSE(BeginRelocation(nullptr, {100, 100}, false));
  EXPECT_FALSE(RelocationRunning());
  EXPECT_FALSE(Scope.Pointer.Hidden);
}

TEST(PointerRelocation, TouchTriplesAndNeverWrapsOrReturns) {
  TPointerScope Scope;
  Scope.Pointer.Now = {500, 40};
  ASSERT_TRUE(BeginRelocation(nullptr, {500, 40}, true));
  Scope.Pointer.Now = {498, 10};
  double DX = 0, DY = 0;
  RelocationStep(DX, DY);
  EXPECT_EQ(DX, 6);
  EXPECT_EQ(DY, 90);
  EXPECT_EQ(Scope.Pointer.Warps, 0);
  EndRelocation();
  EXPECT_EQ(Scope.Pointer.Now.Y, 10);
}

}  // namespace
