// Binary interface of the vector renderer that the signal-processing module hands out through
// its export "AggCreateInstance": an object whose operations sit in a fixed slot order, called
// through its table (stdcall on 32-bit Windows). Portable: no platform headers.
//
// Formats:
//  - Pixels: 32-bit words, bytes blue, green, red, alpha in memory, alpha premultiplied.
//  - Colours handed in: $AABBGGRR (red in the low byte, alpha in the top byte), straight alpha;
//    the renderer premultiplies them.
//  - Gradient ramp: 256 entries of four signed 16-bit channels in the colour word's byte order
//    (red, green, blue, alpha), 128 units per step of a byte; every channel is rounded to bytes
//    and clamped to 0..255 when it is painted.
//  - Coordinates: doubles in the caller's drawing space, mapped to the image by the current
//    transformation at DrawPath. Pixel (i, j) is the unit square centred on (i, j): integer
//    coordinates are pixel centres, pixel edges lie at half-integers.
//  - Clip box: image pixels, left and top included, right and bottom excluded.
//
// Call order: Attach once the pixels exist (again when they move), SetClipBox, then
// ResetPath, path operations, paints, DrawPath. Path, paints, ramps, join and stroke mode persist
// between DrawPath calls. No operation throws.
#pragma once

#include <cstdint>

#if defined(_WIN32) && defined(__i386__)
#define DOV_RENDERER_CALL __attribute__((stdcall))
#else
#define DOV_RENDERER_CALL
#endif

namespace dovrender {

// DrawPath modes.
enum : int32_t {
  kDrawFill = 0,            // fill with the fill paint
  kDrawStroke = 1,          // stroke with the line paint
  kDrawFillWithLine = 3,    // fill with the line paint
  kDrawFillThenStroke = 5,  // fill with the fill paint, then stroke with the line paint
};

// SetLineJoin values: 0 a mitre cut square at the mitre limit, 1 a mitre that falls back to a
// bevel beyond the limit, 2 round, 3 bevel; other values act as round. Mitre limit: 4 half-widths.
enum : int32_t { kJoinMiter = 0, kJoinMiterRevert = 1, kJoinRound = 2, kJoinBevel = 3 };

// Paint index of GradientRamp, SetLinearGradient and SetRadialGradient.
enum : int32_t { kLinePaint = 0, kFillPaint = 1 };

// AddEllipse direction flag: 0 runs from (cx + rx, cy) towards (cx, cy + ry), clockwise on the
// screen (y points down); any other value runs the other way. With the non-zero fill rule two
// ellipses of opposite direction in one path make a ring.
enum : int32_t { kEllipseClockwise = 0, kEllipseCounterClockwise = 1 };

constexpr int kRampEntries = 256;
constexpr int kRampChannels = 4;

class IRenderer {
 public:
  // Slot 0: destroys the renderer.
  virtual void DOV_RENDERER_CALL Free() = 0;
  // Row stride in bytes (negative: Pixels is the lowest row in memory, the image's last row);
  // a null pointer or a size that does not fit detaches (nothing is drawn).
  virtual void DOV_RENDERER_CALL Attach(uint8_t* Pixels, int32_t Width, int32_t Height,
                                        int32_t Stride) = 0;
  virtual void DOV_RENDERER_CALL SetFillColor(uint32_t Color) = 0;  // $AABBGGRR, solid paint
  virtual void DOV_RENDERER_CALL SetLineColor(uint32_t Color) = 0;  // $AABBGGRR, solid paint
  // Later strokes are plain strokes of this width centred on the path (drawing units); open
  // subpaths end with butt caps.
  virtual void DOV_RENDERER_CALL SetLineWidth(double Width) = 0;
  virtual void DOV_RENDERER_CALL SetLineJoin(int32_t Join) = 0;
  virtual void DOV_RENDERER_CALL ResetTransform() = 0;
  // Scale and Translate append to the transformation: points are first mapped by the earlier
  // operations, then by the new one.
  virtual void DOV_RENDERER_CALL Scale(double X, double Y) = 0;
  virtual void DOV_RENDERER_CALL Translate(double X, double Y) = 0;
  virtual void DOV_RENDERER_CALL ResetPath() = 0;
  virtual void DOV_RENDERER_CALL MoveTo(double X, double Y) = 0;
  virtual void DOV_RENDERER_CALL LineTo(double X, double Y) = 0;
  virtual void DOV_RENDERER_CALL QuadTo(double CX, double CY, double X, double Y) = 0;
  virtual void DOV_RENDERER_CALL CubicTo(double C1X, double C1Y, double C2X, double C2Y, double X,
                                         double Y) = 0;
  // A closed ellipse as a subpath of its own (see the direction flag above).
  virtual void DOV_RENDERER_CALL AddEllipse(double CX, double CY, double RX, double RY,
                                            int32_t Direction) = 0;
  virtual void DOV_RENDERER_CALL ClosePath() = 0;
  virtual void DOV_RENDERER_CALL DrawPath(int32_t Mode) = 0;
  // The 256-entry ramp of a paint, which the caller fills; it is read at DrawPath.
  virtual int16_t* DOV_RENDERER_CALL GradientRamp(int32_t Index) = 0;
  // Ramp entry 0 at (X1, Y1), entry 255 at (X2, Y2), constant beyond the ends. Equal end points
  // paint entry 255.
  virtual void DOV_RENDERER_CALL SetLinearGradient(double X1, double Y1, double X2, double Y2,
                                                   int32_t Index) = 0;
  // Entry 0 at the centre, entry 255 at Radius and beyond; horizontal distances are divided by
  // Stretch. A radius or stretch that is not above 0 (or not finite) paints entry 255.
  virtual void DOV_RENDERER_CALL SetRadialGradient(double CX, double CY, double Radius,
                                                   int32_t Reserved1, int32_t Reserved2,
                                                   double Stretch, int32_t Index) = 0;
  virtual void DOV_RENDERER_CALL SetClipBox(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) = 0;
  // Non-zero when (X, Y), in drawing units, lies inside the current path: Flag 0 tests the fill
  // area, any other value the area the next stroke would paint.
  virtual int32_t DOV_RENDERER_CALL HitTest(double X, double Y, int32_t Flag) = 0;
  // Flattening precision: curves and ellipses stay within 0.125 / Scale image pixels of the true shape.
  // The default is 2; values outside 1/16..16 are clamped, non-finite ones ignored.
  virtual void DOV_RENDERER_CALL SetResolutionScale(double Scale) = 0;
  // Later strokes paint the band between the path grown by Outer and the path grown by
  // Outer - Width; a negative Width paints everything inside the path grown by Outer.
  virtual void DOV_RENDERER_CALL SetStrokeBand(double Outer, double Width) = 0;

 protected:
  ~IRenderer() = default;  // freed through Free only
};

// The factory the module exports as "AggCreateInstance"; null when no memory is left.
using TCreateInstance = IRenderer*(DOV_RENDERER_CALL*)();

}  // namespace dovrender
