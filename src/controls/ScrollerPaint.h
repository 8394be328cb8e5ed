// The scroller's built-in look drawn into a bitmap: the shade set of its colour, the track of the
// default and simple styles (with page rings), the knob as a flat two-tone button with a grip, and
// the arrow buttons with their heads. The control class and its knob and arrow buttons paint
// through it; tests draw sheets.
#pragma once

#include <cstdint>

#include "Classes.h"
#include "ScrollerBehaviour.h"

class TDIB;

namespace scroller {

enum TQuickScrollerStyle : uint8_t {
  ssDefault, ssSimple, ssSimpleOpaque, ssSimpleTransparent, ssSober, ssSoberOpaque, ssArrowEnds, ssRoundedEnds,
};
// The styles that paint their whole area (the control's Transparent is off for them).
bool StyleIsOpaque(TQuickScrollerStyle Style);
// The shape code the arrow ends pass to the knob and the arrow buttons (0: none).
int32_t StyleShapeCode(TQuickScrollerStyle Style, TOrientation Orientation);

// The colour's shade set: d = 86 x Y / 256 of its luma Y; Shade(x) adds round(d x x) to each
// channel, clamped. Colours here are bitmap words ($AARRGGBB, opaque).
struct TShadeSet {
  explicit TShadeSet(uint32_t PlatformColor);
  uint32_t Color = 0;  // the colour as a bitmap word
  int32_t Luma = 0;    // Y
  double D = 0;
  uint32_t Shade(double X) const;
};

struct TScrollerLook {
  uint32_t Color = 0xC0C0C0;  // platform colour (silver)
  uint32_t FontColor = 0;     // platform colour
  TQuickScrollerStyle Style = ssDefault;
  bool BorderBlack = false;   // the border style bsBlack: the simple styles get a black frame
  bool Focused = false;
  float ArrowLevel[2] = {0, 0};  // highlight of the first and second arrow, 0..1
  float KnobLevel = 0;           // highlight of the knob (its hot look), 0..1
};

// Which parts the built-in look leaves to a custom painter.
enum : uint32_t { ppBackground = 1, ppKnob = 2, ppArrows = 4 };

// The track rectangle in control coordinates (between the arrows, a line wider at both ends).
void TrackRect(const TScrollerBehaviour& S, int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom);
// Paints the parts not in Skip into DIB (the control's own size at its origin).
void PaintScroller(TDIB& DIB, const TScrollerBehaviour& S, const TScrollerLook& Look, const TDispMetrics& M,
                   uint32_t Skip = 0);
// The knob, or the arrow of Index (0 the first, 1 the second), alone and drawn so that the
// control's point Origin lands at the bitmap's origin: the parts' own buttons paint themselves
// with the pixels PaintScroller gives them.
void PaintScrollerKnob(TDIB& DIB, const TScrollerBehaviour& S, const TScrollerLook& Look, const TDispMetrics& M,
                       const vcl::TPoint& Origin);
void PaintScrollerArrow(TDIB& DIB, const TScrollerBehaviour& S, const TScrollerLook& Look, const TDispMetrics& M,
                        int32_t Index, const vcl::TPoint& Origin);

}  // namespace scroller
