// Vector frames: button and panel frames with shaped corners, their content rectangles, the frame
// and border styles, gradient ramps and a few shape operations, all drawn anti-aliased through
// the bitmap's vector renderer (TDIB::Renderer, the signal-processing module's renderer).
//
// Colours: "platform" colours are $00BBGGRR words (red in the low byte, a flag byte on top), the
// renderer's colour words are $AABBGGRR with alpha on top (the same byte order), bitmap colours
// are $AARRGGBB. Coordinates are floats in the bitmap's drawing space (its origin applies).
// Frames need a renderer: callers make sure the bitmap has one (the module is required).
#pragma once

#include <cstdint>

#include "DIBmp.h"

class TDispMetrics;
namespace vcl {
class TCanvas;
}

// ---- enumerations -------------------------------------------------------------------------------

enum TBtnCornerStyle : uint8_t {
  BC_Square, BC_Rounded_Light, BC_Rounded_Medium, BC_Rounded_Full, BC_Rounded_Full_MoreRoom,
  BC_Rounded_Full_H, BC_Rounded_Full_V, BC_Rounded_Rel_Light, BC_Balloon_Light, BC_Balloon_Medium,
  BC_Balloon_Full, BC_CRT, BC_Pad_Soft, BC_Pad_Light, BC_Pad_Medium, BC_Pad_Full, BC_Pad_Cut,
  BC_Bulge_H, BC_Bulge_V, BC_Drop_H, BC_Drop_V, BC_Bean, BC_Bean_H, BC_Bean_V, BC_Bean_Alt_H,
  BC_Cushion_Light_H, BC_Cushion_Medium_H, BC_Drop_In_H, BC_Arrow_In_H, BC_Arrow_In_V,
  BC_Arrow_Out_H, BC_Arrow_Out_V, BC_Skew_H, BC_Skew_V, BC_AltSkew_H, BC_AltSkew_V,
  BC_SharpSkew_H, BC_SharpSkew_V,
};
inline constexpr int BtnCornerStyleCount = BC_SharpSkew_V + 1;
// All four corners at this value: no path is built, the renderer's current path is used.
inline constexpr uint8_t BC_UseCurrentPath = 255;

enum TBtnFrameStyle : uint8_t {
  FS_Bitmap, FS_Transparent, FS_Ruz3D, FS_Ruz3D2, FS_RuzFlat, FS_RuzFlat2, FS_RuzGradient,
  FS_Raised, FS_Engraved, FS_Plain, FS_FlatBorder, FS_Glass, FS_Glass2, FS_RuzFlatOld,
  FS_VectorTransparent, FS_Sober, FS_SoberCombo, FS_SoberDarkBottom, FS_SoberFlat, FS_SoberLight,
  FS_SoberLightFill, FS_SoberGlass, FS_SoberPlain, FS_Pad, FS_TitleBar, FS_DigiWheel,
  FS_SoberSunken, FS_SoberOutline, FS_SoberOutlineColor, FS_SoberOutlineTransparent,
  FS_SoberOutlineSwitch, FS_SoberOutlineFill, FS_SoberPlainFadeIn, FS_Channel, FS_PanelTab,
  FS_DistinctArrow, FS_ColorBtn, FS_Pad2Color,
};
inline constexpr int BtnFrameStyleCount = FS_Pad2Color + 1;

enum TQuickBorderStyle : uint8_t {
  bsNone, bsUnknown, bsRaised, bsRounded, bsBlack, bsSingle, bsFlatSingle, bsOpaqueSingle,
  bsMiterSingle, bsOpaqueMiterSingle, bsColorSingle, bsColorMiterSingle, bsRoomSingle, bsDouble,
  bsFlatDouble, bsOpaqueDouble, bsMiterDouble, bsColorDouble, bsOutlineDouble, bsOpaqueDoubleAlt,
};
inline constexpr int QuickBorderStyleCount = bsOpaqueDoubleAlt + 1;

// TQuickBorderStyleEx is a 16-bit set: bit n is member n of this list.
enum TQuickBorderStyleExMember : uint8_t {
  bsxSingle, bsxDouble, bsxDoubleAlt, bsxDoubleOutline, bsxRoom, bsxOpaque, bsxColor, bsxMiter,
  bsxBlackFill, bsxGradient, bsxOldRaised, bsxOldFlat, bsxOldRounded,
};
using TQuickBorderStyleEx = uint16_t;
constexpr TQuickBorderStyleEx BorderExBit(TQuickBorderStyleExMember M) {
  return static_cast<TQuickBorderStyleEx>(1u << M);
}
constexpr bool HasBorderEx(TQuickBorderStyleEx Set, TQuickBorderStyleExMember M) {
  return (Set & BorderExBit(M)) != 0;
}

enum TTextAlign : uint8_t {
  ttaTopLeft, ttaTop, ttaTopRight, ttaRight, ttaBottomRight, ttaBottom, ttaBottomLeft, ttaLeft,
  ttaCenter, ttaBitmapLeft, ttaBitmapRight, ttaBitmapTop, ttaBitmapBottom,
};

// ---- records ------------------------------------------------------------------------------------

// Corner order everywhere: top-left, top-right, bottom-right, bottom-left.
enum : int { CornerTopLeft, CornerTopRight, CornerBottomRight, CornerBottomLeft };

// A frame as the controls describe it; DrawFrame replaces the rectangle by the content rectangle.
struct TFrameGeometry {
  uint32_t Color1 = 0;    // main colour, platform order
  uint32_t Color2 = 0;    // the colour behind the frame, or the outline styles' second colour
  uint32_t Color3 = 0;    // third colour (FS_Pad, FS_Pad2Color)
  float Mix = 0;          // 0 up, 1 down, between while a hover or press effect blends
  float WheelLevel = 0;   // FS_DigiWheel only
  float Flash = 0;        // flash amount (FS_Pad)
  float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  uint8_t Corners[4] = {BC_Square, BC_Square, BC_Square, BC_Square};
  uint8_t Style = FS_Sober;
  TQuickBorderStyleEx BorderEx = 0;
  const TDispMetrics* Metrics = nullptr;  // null: MainMetrics, or 96 pixels per inch without it
};

struct TShapeRecord {
  float Rect[4] = {};     // x1, y1, x2, y2
  float RadiusX[4] = {};
  float RadiusY[4] = {};
  float Factor[4] = {1, 1, 1, 1};
  uint8_t Kind[4] = {};   // corner kind 0..13
};

// Border colours made from a base colour and a strength (platform colours).
struct TBorderColors {
  uint32_t Base = 0;
  uint32_t Dark = 0;
  uint32_t Light = 0;
  float Amount = 0;
  uint32_t Shade(float Factor) const;  // ShiftColor(Base, Round(Amount * Factor))
};
TBorderColors MakeBorderColors(uint32_t Base, float Strength);

// ---- colour words -------------------------------------------------------------------------------

// Adds D to each of the three low colour bytes, clamped to 0..255; keeps the top byte.
uint32_t ShiftColor(uint32_t Color, int32_t D);
// Platform colour to bitmap colour word: red and blue swapped, the top byte kept as alpha.
uint32_t PlatformToDIBColor(uint32_t Color);
// The same with alpha forced to 0xFF.
uint32_t PlatformToOpaqueDIBColor(uint32_t Color);
// Bitmap colour word ($AARRGGBB) to the renderer's colour word ($AABBGGRR).
uint32_t DIBToRendererColor(uint32_t Color);

// ---- shapes -------------------------------------------------------------------------------------

// The metrics a geometry draws with (its own, MainMetrics, or a 96 pixels-per-inch default).
const TDispMetrics& FrameMetrics(const TFrameGeometry& Geometry);

TShapeRecord BuildShape(const TFrameGeometry& Geometry);
// Resets the renderer's path and adds the closed outline of the shape.
void AddShapePath(TDIB& DIB, const TShapeRecord& Shape);
// BuildShape, then AddShapePath; the caller sets the paints and calls DrawPath.
void DrawFrameShape(const TFrameGeometry& Geometry, TDIB& DIB);
// AddShapePath, then the renderer's HitTest(X, Y, 0).
bool FrameHitTest(const TFrameGeometry& Geometry, TDIB& DIB, float X, float Y);
// Moves the geometry's rectangle inward to the part the corners leave free.
void ContentRect(TFrameGeometry& Geometry);
// The span left free by the corners: vertical Y1 + RadiusY[top-right] .. Y2 - RadiusY[bottom-right],
// horizontal X1 + RadiusX[bottom-left] .. X2 - RadiusX[bottom-right].
void ContentSpan(const TFrameGeometry& Geometry, bool Vertical, float& From, float& To);

// ---- frames and borders -------------------------------------------------------------------------

// Draws the vector frame style and leaves the content rectangle in the geometry.
void DrawFrame(TFrameGeometry& Geometry, TDIB& DIB);
// FS_Ruz3D .. FS_RuzFlatOld from border colours; every other style draws nothing.
void DrawClassicFrame(uint8_t Style, TDIB& Bitmap, const vcl::TRect& R, bool Down, const TBorderColors& Colors);
// The border styles on a bitmap (opaque one-pixel frames); unlisted styles draw nothing.
void DrawBorder(uint8_t Style, TDIB& DIB, const vcl::TRect& R, const TBorderColors& Colors);
// The same with platform drawing calls on a canvas (Windows tree).
void DrawBorder(uint8_t Style, vcl::TCanvas& Canvas, const vcl::TRect& R, const TBorderColors& Colors);

// A pointed arrow head of two cubic segments around (CX + 0.5, CY + 0.5), rotated by
// Angle - 3*pi/2 when that is not 0. Flags: bit 0 stroke (line colour, SetLineWidth(LineWidth)),
// otherwise fill; bit 1 the size unrounded; bit 2 keep the renderer's colours.
void DrawArrowShape(TDIB& DIB, uint32_t Color, int32_t Flags, double Angle, double LineWidth,
                    double Length, double Size, double CY, double CX);

// ---- gradient ramps -----------------------------------------------------------------------------

// Ramp flags.
enum : int32_t { RampSmooth = 1, RampExponential = 2 };

// The curve g(t) of a run of N entries (t = i / (N - 1), t = 0 for one entry) into G[0..N-1].
void ComputeRampCurve(float* G, int32_t N, int32_t Flags, float Shape);
// Colours are renderer colour words ($AABBGGRR); Index 0 the line paint, 1 the fill paint.
void AddGradientRamp(TDIB& DIB, uint32_t From, uint32_t To, int32_t Index, int32_t Flags, float Shape);
// Entries 0..Split-1 from C1 to C2 with Shape1, Split..255 from C2 to C3 with Shape2.
void AddGradientRamp3(TDIB& DIB, uint32_t C1, uint32_t C2, int32_t Index, int32_t Flags,
                      float Shape2, float Shape1, int32_t Split, uint32_t C3);
// Red, green and blue from Color + FromShade to Color + ToShade (byte units); alpha kept.
void AddShadeRamp(TDIB& DIB, uint32_t Color, int32_t Flags, int32_t Index, float Shape,
                  float ToShade, float FromShade);
// Entries First..255 as AddShadeRamp with the exponential flag; entries below First equal entry First.
void AddShadeRampFrom(TDIB& DIB, uint32_t Color, int32_t First, int32_t Index, float Shape,
                      float ToShade, float FromShade);

// ---- shape operations ---------------------------------------------------------------------------

// A ring between the radii R + Grow and R - 0.70710678 filled with the line paint, then a circle
// of radius R filled with the fill paint (knob rims).
void AddSoftEllipse(TDIB& DIB, double CX, double CY, double R, double Grow);
// Later shapes are scaled by (SX, SY) about (PX, PY) and moved by (DX, DY).
void ScaleAbout(TDIB& DIB, double DY, double DX, double SY, double SX, double PY, double PX);

// ---- platform drawing helpers (Windows tree) ------------------------------------------------------

// Opaque solid fill of R through the text-out call's opaque option.
void GdiFillRect(vcl::TCanvas& Canvas, const vcl::TRect& R, uint32_t Color);
// A one-pixel frame in FrameColor and a fill inside it.
void GdiFramedFill(vcl::TCanvas& Canvas, const vcl::TRect& R, uint32_t FrameColor, uint32_t FillColor);
// A one-pixel frame: top and left in TopLeft, bottom and right in BottomRight.
void GdiFrame2(vcl::TCanvas& Canvas, const vcl::TRect& R, uint32_t TopLeft, uint32_t BottomRight);
