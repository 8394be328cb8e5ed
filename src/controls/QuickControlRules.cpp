/*
 * Pure calculations on numbers, rectangles and regions; the fade state is a struct of the caller.
 * A fade has two stages: the start stores the direction as the sign of the level, and repeated
 * steps read it back from that sign until one returns false. A scroll plan is likewise only data,
 * which the caller carries out afterwards.
 */
#include "QuickControlRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using vcl::TRect;

namespace {

// Nearest integer to A * M / D, halves away from zero (exact in a double for 32-bit operands).
int64_t MulDivRound(int64_t A, int64_t M, int64_t D) {
  return std::llround(static_cast<double>(A) * static_cast<double>(M) / static_cast<double>(D));
}

constexpr float FadeSteps = 156;  // opacity 256 - 156 = 100 when fully faded

}  // namespace

TRect ComputeHotRect(int32_t Width, int32_t Height, const TControlMargins& Margins, bool HotMargins) {
  if (!HotMargins) return TRect{0, 0, Width, Height};
  return TRect{-Margins.Left, -Margins.Top, Width + Margins.Right, Height + Margins.Bottom};
}

int32_t ScaleFontSize(int32_t Size, int32_t M, int32_t D) {
  if (D == 0) return Size;
  // A negative size loses its sign and 0 becomes 1: -12 at 144 / 96 gives 18.
  const int64_t Scaled = std::llabs(MulDivRound(Size, M, D));
  return static_cast<int32_t>(std::clamp<int64_t>(Scaled, 1, 1000));
}

TRect ScaleHotRect(const TRect& HotRect, int32_t Width, int32_t Height, int32_t NewWidth, int32_t NewHeight,
                   int32_t M, int32_t D) {
  if (D == 0) return HotRect;
  // Hot rectangle (-4, -4, 104, 24) of a 100 x 20 control scaled by 3 / 2 to 150 x 30 gives (-6,
  // -6, 156, 36).
  auto Scale = [&](int32_t V) { return static_cast<int32_t>(MulDivRound(V, M, D)); };
  return TRect{Scale(HotRect.Left), Scale(HotRect.Top), Scale(HotRect.Right - Width) + NewWidth,
               Scale(HotRect.Bottom - Height) + NewHeight};
}

int32_t QuickHitTestResult(uint32_t PaintOptions) { return (PaintOptions & 0x0200) ? 1 : 0; }

int32_t QuickDesignHitResult(uint32_t PaintOptions, int32_t Y, int32_t Height) {
  return ((PaintOptions & 0x0100) && Y > Height / 4) ? 1 : 0;
}

int32_t QuickNCHitTestResult(uint32_t PaintOptions) { return (PaintOptions & 0x0200) ? 1 : -1; }

int32_t ShowDisabledAlpha(float Level) {
  return 256 - static_cast<int32_t>(std::lround(FadeSteps * std::fabs(Level)));
}

TFadeStart StartShowDisabledFade(TShowDisabledFade& Fade, bool ShowDisabled, bool ShownOnScreen) {
  if (Fade.ShowDisabled == ShowDisabled) return TFadeStart::None;
  Fade.ShowDisabled = ShowDisabled;
  if (!ShownOnScreen) {
    Fade.Level = ShowDisabled ? 1.0f : 0.0f;
    return TFadeStart::Jumped;
  }
  const float Magnitude = std::fabs(Fade.Level);
  // Fading back from level 0 stores -0.0, which still tells signbit the direction; a comparison
  // with zero would miss it.
  Fade.Level = ShowDisabled ? Magnitude : -Magnitude;
  return TFadeStart::Animate;
}

bool StepShowDisabledFade(TShowDisabledFade& Fade, int32_t IntervalMs) {
  const double I = std::max(IntervalMs, 1);
  if (std::signbit(Fade.Level)) {
    // At 15 ms the factor is about 0.794, so -1 becomes -0.794. The level snaps to 0 once 1/156 is
    // left, which is one unit of opacity.
    Fade.Level = static_cast<float>(Fade.Level * std::exp(std::log(0.01) * I / 300));
    if (Fade.Level >= -1 / FadeSteps) {
      Fade.Level = 0;
      return false;
    }
    return true;
  }
  // The distance to 1 shrinks rather than the level growing: from 0, 15 ms leave about 0.891 of
  // it, level 0.109.
  Fade.Level = static_cast<float>((Fade.Level - 1) * std::exp(std::log(0.01) * I / 600) + 1);
  if (Fade.Level >= 1 - 1 / FadeSteps) {
    Fade.Level = 1;
    return false;
  }
  return true;
}

TScrollPlan PlanScrollRect(const TRect& Rect, const TQuickRegion& PendingUpdate, int32_t DX, int32_t DY,
                           int32_t Flags) {
  TScrollPlan Plan;
  if (Rect.IsEmpty()) return Plan;
  switch (Flags & 3) {
    case sqrInvalidateOnly:
      Plan.Invalidate = TQuickRegion(Rect);
      return Plan;
    case sqrRespectUpdate: {
      TQuickRegion Valid(Rect);
      Valid.Subtract(PendingUpdate);
      if (Valid.IsEmpty()) return Plan;  // all of it is repainted anyway
      Plan.ValidateFirst = Plan.ScrollPixels = true;
      Plan.Invalidate = PendingUpdate.Intersected(Rect);
      // Pending pixels travel with the scroll, so their region moves too; the second cut drops
      // what left Rect.
      Plan.Invalidate.Offset(DX, DY);
      Plan.Invalidate.Intersect(Rect);
      TQuickRegion Strip(Rect);
      // Rect (0, 0, 100, 50) moved by DY = -10 uncovers (0, 40, 100, 50).
      Strip.Subtract(vcl::OffsetRect(Rect, DX, DY));
      for (const TRect& R : Strip.Rects()) Plan.Invalidate.Unite(R);
      return Plan;
    }
    default:
      Plan.ScrollPixels = Plan.SystemInvalidates = true;
      return Plan;
  }
}
