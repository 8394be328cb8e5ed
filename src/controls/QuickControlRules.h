// The arithmetic of the control base that needs no window: the hot rectangle, scaling of fonts and
// hot rectangles, the answers of the hit tests, the fade of the disabled look and the plan of a
// pixel scroll. The control
// classes call these; keeping them here lets the native tests check them under the sanitizers.
#pragma once

#include <cstdint>

#include "Classes.h"
#include "QuickRegion.h"

// Margins of a control (design pixels, as the alignment with margins uses them).
struct TControlMargins {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// (0, 0, Width, Height), or with HotMargins widened by the margins on every side.
vcl::TRect ComputeHotRect(int32_t Width, int32_t Height, const TControlMargins& Margins, bool HotMargins);

// |M * Size / D| rounded to nearest, limited to 1..1000 (D = 0: Size unchanged).
int32_t ScaleFontSize(int32_t Size, int32_t M, int32_t D);
// Scales how far HotRect reaches beyond (0, 0, Width, Height) by M / D: left, top, right - Width and
// bottom - Height are scaled, the new Width and Height added back.
vcl::TRect ScaleHotRect(const vcl::TRect& HotRect, int32_t Width, int32_t Height, int32_t NewWidth,
                        int32_t NewHeight, int32_t M, int32_t D);

// Hit tests: the platform's hit query of a windowless control (1 hit, 0 pass through), its design
// query (poDesignHitLower: only Y > Height div 4), and a window's non-client answer (HTCLIENT 1 or
// HTTRANSPARENT -1).
int32_t QuickHitTestResult(uint32_t PaintOptions);
int32_t QuickDesignHitResult(uint32_t PaintOptions, int32_t Y, int32_t Height);
int32_t QuickNCHitTestResult(uint32_t PaintOptions);

// ---- the disabled look -------------------------------------------------------------------------

// Fade level: 0 normal, 1 fully faded (painted at opacity 100/256); negative while fading back.
// Fading in leaves 1 % of the distance after 600 ms, fading back after 300 ms.
struct TShowDisabledFade {
  bool ShowDisabled = false;
  float Level = 0;
};
// 256 minus the nearest integer to 156 * |Level|.
int32_t ShowDisabledAlpha(float Level);
// What SetShowDisabled has to do next.
enum class TFadeStart { None, Jumped, Animate };
// Sets the state: nothing for the current one; a control not shown jumps to the end level; a shown
// one keeps the level's magnitude, made negative when fading back, and is to be animated (with an
// immediate first step).
TFadeStart StartShowDisabledFade(TShowDisabledFade& Fade, bool ShowDisabled, bool ShownOnScreen);
// One tick of IntervalMs milliseconds; false once the level reached its end (0 or 1 exactly).
bool StepShowDisabledFade(TShowDisabledFade& Fade, int32_t IntervalMs);

// ---- scrolling the pixels of a window ------------------------------------------------------------

// Flags of ScrollQuickRect: the low two bits choose how a pending update region is treated; 4
// keeps the rectangle as given instead of cutting it to the window's visible part.
enum : int32_t { sqrRespectUpdate = 1, sqrInvalidateOnly = 2, sqrWholeRect = 4 };

// What scrolling the pixels of Rect by (DX, DY) asks of the window system.
struct TScrollPlan {
  bool ValidateFirst = false;  // validate Rect before scrolling (the update is redone below)
  bool ScrollPixels = false;   // move the pixels of Rect
  bool SystemInvalidates = false;  // the window system invalidates the uncovered strip itself
  TQuickRegion Invalidate;     // what to invalidate afterwards
};
// With sqrRespectUpdate a Rect that is all pending already is left alone; otherwise Rect is
// validated and scrolled, and the pending part (moved with the pixels, cut to Rect) together with
// the uncovered strip is invalidated. sqrInvalidateOnly invalidates Rect. Otherwise the window
// system scrolls and invalidates the strip.
TScrollPlan PlanScrollRect(const vcl::TRect& Rect, const TQuickRegion& PendingUpdate, int32_t DX, int32_t DY,
                           int32_t Flags);
