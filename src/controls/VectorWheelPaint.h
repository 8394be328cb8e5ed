// Drawing of the vector knob into a 32-bit bitmap through its vector renderer, in layers: pause
// marks, rail (the value scale), rim, face, pointer; the highlight level shows through the colour
// blends and the glow dot. Also measures how far the drawing reaches beyond the control.
// Colours are platform colours $00BBGGRR (red in the low byte); 0x1FFFFFFF means "none".
// Sizes are in device pixels of the bitmap: the caller passes the control's scaled rectangle.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "VectorWheelGeometry.h"
#include "WheelBehaviour.h"

class TDIB;
class TDispMetrics;

namespace knob {

enum TVectorWheelPauseStepStyle : int32_t { VWPS_InRuler, VWPS_None, VWPS_Dot, VWPS_Arc, VWPS_Arrow, VWPS_Ruler };
enum TVectorWheelRailStyle : int32_t {
  VWR_None, VWR_RulerIn, VWR_RulerOut, VWR_InterFillIn, VWR_InterFill, VWR_SolidRulerIn,
  VWR_SolidRulerOut, VWR_Gauge, VWR_FlatGauge, VWR_Line, VWR_RulerInDivor
};
enum TVectorWheelGearStyle : int32_t { VWG_None, VWG_Smooth, VWG_Cog, VWG_Dented };
enum TVectorWheelGearTexture : int32_t {
  VWGT_Glossy, VWGT_AltGlossy, VWGT_BrightGlossy, VWGT_HardGlossy, VWGT_SmoothGlossy, VWGT_MidGlossy,
  VWGT_LinearGlossy, VWGT_UnderColor, VWGT_Glass, VWGT_Glow, VWGT_Plain, VWGT_BevelledGlossy
};
enum TVectorWheelCapStyle : int32_t {
  VWC_None, VWC_Nothing, VWC_SoftBump, VWC_SoftBump2, VWC_GearBumpIn, VWC_GearBumpOut, VWC_GearHole,
  VWC_GearChrome, VWC_SofterBump, VWC_Bevelled, VWC_GearGlow, VWC_GearGlass, VWC_GearOutline, VWC_Chrome,
  VWC_Chrome2, VWC_Chrome3, VWC_Chrome4, VWC_Chrome5, VWC_Chrome6, VWC_ColorRing, VWC_LEDRing,
  VWC_BevelledDivor, VWC_Flat
};
enum TVectorWheelPointerStyle : int32_t {
  VWP_None, VWP_Dot, VWP_GlowDot, VWP_ShortLine, VWP_LongLine, VWP_LongestLine, VWP_BevelledLine,
  VWP_Hole, VWP_LongLineDivor
};

// Vector option bits.
enum : uint32_t {
  vwPointerOnCap = 1u << 0, vwFillRuler = 1u << 1, vwReflection = 1u << 2, vwSnapRuler = 1u << 3,
  vwSnapHandle = 1u << 4, vwFillRail = 1u << 5, vwAutoRailColor = 1u << 6, vwAutoGearOutColor = 1u << 7,
  vwRaiseCap = 1u << 8, vwAltRulerPan = 1u << 9, vwPointerWithGearColor = 1u << 10
};

inline constexpr uint32_t NoColor = 0x1FFFFFFF;

// The look of a knob: the stored properties that the paint reads.
struct TVectorWheelStyle {
  TScaleAngles Angles;
  TVectorWheelPauseStepStyle PauseStepStyle = VWPS_Dot;
  TVectorWheelRailStyle RailStyle = VWR_Gauge;
  TVectorWheelGearStyle GearStyle = VWG_None;
  TVectorWheelGearTexture GearTexture = VWGT_Glossy;
  TVectorWheelCapStyle CapStyle = VWC_SoftBump;
  TVectorWheelPointerStyle PointerStyle = VWP_Dot;
  uint32_t VectorOptions = 0;
  uint32_t FillColor = 0x30A8FF;
  uint32_t FillPressedColor = 0x30A8FF;
  uint32_t GearColor = 0x4D483F;
  uint32_t CapColor = 0x4D483F;
  uint32_t CapPressedColor = NoColor;
  uint32_t RailColor = 0x4D483F;
  uint32_t RailRingColor = NoColor;
  uint32_t GearOutColor = Shade(0x4D483F, ShadeAmount(0x4D483F, -80));
  float GearSize = 0.9f;
  float CapSize = 1.0f;
  float DentSize = 0.1f;
  float PointerDentSize = 0;
  float DentGap = 0;
  float GearShadowSize = 0.1f;
  float CapShadowSize = 0.2f;
  int32_t DentCount = 7;
  std::vector<TRulerStep> Ruler = BuildRuler(8, 4, 0);
};

// What one paint shows of the knob's behaviour.
struct TVectorWheelState {
  double Position = 0;   // 0..1
  float GlowLevel = 0;   // 0..1
  bool Pressed = false;
  bool IgnorePauses = false;
  bool Endless = false;
  uint32_t Options = 0;  // the wheel's ww* bits
  int32_t Value = 0;
  int32_t Min = 0;
  int32_t Max = 0;
  std::vector<int32_t> Pauses;
};

struct TPaintRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The fill colour of a paint: FillColor blended towards FillPressedColor by the highlight, unless
// the value rests on a pause that is not ignored.
uint32_t PaintFillColor(const TVectorWheelStyle& Style, const TVectorWheelState& State);
// 0 no pause marks, 1 dimmed (pauses ignored), 2 shown.
int32_t PauseMarksShown(const TVectorWheelStyle& Style, const TVectorWheelState& State);

// A random look (the knob's Randomize): every style chosen from its range, sizes and the fill
// colour from fresh uniform numbers in [0, 1) drawn from Random, and the ruler to build.
struct TRandomRuler {
  int32_t Big = 0, Small = 0, Flags = 0;  // BuildRuler's arguments
};
TRandomRuler RandomizeStyle(TVectorWheelStyle& Style, const std::function<double()>& Random);

// The colours of one paint, which the knob's owner may change before anything is drawn.
struct TParams_VectorWheel {
  uint32_t FillColor = 0;       // value part of the rail, lit ticks, the current pause mark, pointer
  uint32_t HighlightColor = 0;  // the rail's edge, unlit ticks and the other pause marks
  uint32_t FaceColor = 0;       // the face
};
// The colours that the style and state give: PaintFillColor, the rail shaded by its own
// brightness, and the face blended towards CapPressedColor by the highlight.
TParams_VectorWheel DefaultPaintParams(const TVectorWheelStyle& Style, const TVectorWheelState& State);

// An extra arc drawn over a gauge rail's sector, beneath the value arc: from StartAngle clockwise
// to EndAngle (radians as the scale's angles; at most a whole turn), in Color at Opacity (0..1).
struct TGhostArc {
  uint32_t Color = 0;
  float StartAngle = 0, EndAngle = 0;
  float Opacity = 0.5f;
};

// The owner's part in one paint: AdjustParams changes the colours, GhostArc (when set) supplies
// the ghost arc; it receives the fill colour and the pointer's angle as both ends (an empty arc).
struct TVectorWheelPaintHooks {
  std::function<void(TParams_VectorWheel&)> AdjustParams;
  std::function<void(TGhostArc&)> GhostArc;
};

// Paints the knob into Dib at Rect with the metrics' line widths. Returns the painted extent
// (at least Rect), grown by what pause marks and shadows reach beyond it. Nothing is drawn
// without a renderer; the extent is still measured.
TPaintRect PaintVectorWheel(TDIB& Dib, const TPaintRect& Rect, const TDispMetrics& Metrics,
                            const TVectorWheelStyle& Style, const TVectorWheelState& State,
                            const TVectorWheelPaintHooks* Hooks = nullptr);

}  // namespace knob
