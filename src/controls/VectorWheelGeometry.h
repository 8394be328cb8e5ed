// Geometry and colour arithmetic of the vector-drawn knob: scale angles, the clicked value,
// the hit test by shape, hot zones, the ruler and its pauses, and the colour shades the paint
// uses. Pure functions, portable.
// Angles are radians counter-clockwise from three o'clock with y pointing up; the scale runs
// clockwise from StartAngle to EndAngle. Colours are $AABBGGRR words (red in the low byte).
#pragma once

#include <cstdint>
#include <vector>

namespace knob {

inline constexpr double Pi = 3.14159265358979323846;

// The scale's sweep StartAngle + 2pi - EndAngle brought into (0, 2pi]: equal ends, or ends a whole
// number of turns apart, give a full turn instead of an empty or negative scale.
double ScaleSweep(double StartAngle, double EndAngle);

struct TScaleAngles {
  double Start = (1.5 - 1.0 / 7) * Pi;
  double End = (1.5 + 1.0 / 7) * Pi;
};
TScaleAngles AnglesForGap(double Gap);  // Start (1.5 - Gap)pi, End (1.5 + Gap)pi

// Angle of a position 0..1 along the scale.
double PositionAngle(const TScaleAngles& A, double Position);

// The value under a click at (X, Y) of a W x H knob: Min + nearest(Steps * h) where h is the
// clicked fraction of the scale (clamped to 0..1) and Steps is Max - Min, or Max - Min + 1 for an
// endless knob (whose last step meets the first again and wraps to Min).
int32_t ValueAtAngle(int32_t W, int32_t H, const TScaleAngles& A, int32_t Min, int32_t Max, bool Endless,
                     int32_t X, int32_t Y);

// Hit test by shape: the distance from the centre (W - 1) / 2, less HotSideX / HotSideY on each
// axis, is at most the radius + 1.
bool PreciseHit(int32_t W, int32_t H, int32_t HotSideX, int32_t HotSideY, double X, double Y);

// Hot-zone speed of the knob's square extended by HotSideY above and below (only with the
// increment mode): positive in the upper third, negative in the lower, 0 between.
int32_t VectorHotZoneAt(int32_t W, int32_t H, int32_t HotSideY, int32_t C, bool Gesture);

struct TRulerStep {
  float Pos = 0;   // 0..1 along the scale
  float Size = 0;  // relative tick length; negative marks a big tick
};

// Flags bit 0 (value 1): ticks grow along the scale; bit 1 (value 2): short in the middle.
std::vector<TRulerStep> BuildRuler(int32_t Big, int32_t Small, int32_t Flags);

// Ruler steps turned into pauses (big steps only, or all): each step's value is
// Min + nearest((PosMax - Min) * Pos); its Pos snaps to that value's position; values strictly
// inside (Min, Max) become pauses (Min counts too for endless knobs). Returns the pauses.
std::vector<int32_t> RulerPauses(std::vector<TRulerStep>& Ruler, bool BigOnly, int32_t Min, int32_t Max,
                                 bool Endless);

// ---- colour operations ----
uint32_t Shade(uint32_t C, int32_t Amount);        // adds Amount to R, G, B, saturating
int32_t ShadeAmount(uint32_t C, int32_t Amount);  // Amount weighted by the colour's luma / 256
uint32_t Blend(uint32_t A, uint32_t B, int32_t T);  // per byte B + (A - B) * T / 256
uint32_t Mix(uint32_t A, uint32_t X, int32_t P, int32_t Q);
// The bright variant of the rim outline: C shaded by ShadeAmount(C, 112), lightness x 1.5.
uint32_t BrightGearOutColor(uint32_t C);

}  // namespace knob
