// Binary interface of the font-cache module: the exports, the font object's operation table, the
// font description block, the text command record, the metrics, the worker pool and the shared
// animation timer. Every cross-module call is stdcall on 32-bit Windows (FC_API). The layouts are
// fixed: offsets are checked below, so the toolkit and the module agree on both build trees.
//
// Number formats: colour words $AARRGGBB (the alpha byte is ignored; opacity comes from Alpha);
// Alpha 0..256 scales coverage linearly, 257..512 boosts it (coverage x Alpha / 256, saturated);
// pixels are 32-bit premultiplied BGRA (memory order blue, green, red, alpha; alpha 0..255);
// text is zero-terminated UTF-16. Text flag bits: see FC_TF_* and the module's README.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define FC_API __attribute__((stdcall))
#else
#define FC_API
#endif

extern "C" {

// Font filters (TQFFilter) and hinting modes (TQFHinting), in declaration order.
enum FcFilter : uint16_t {
  FC_FILTER_NONE, FC_FILTER_DEFAULT, FC_FILTER_SHARPER, FC_FILTER_SMOOTHER, FC_FILTER_GREYSCALE,
  FC_FILTER_BLUR, FC_FILTER_LIGHT_SHADOW, FC_FILTER_STRONG_SHADOW, FC_FILTER_GLOW, FC_FILTER_OUT_GLOW,
  FC_FILTER_COUNT
};
enum FcHinting : uint16_t {
  FC_HINTING_NONE, FC_HINTING_DEFAULT, FC_HINTING_LIGHT, FC_HINTING_INTERNAL, FC_HINTING_LCD,
  FC_HINTING_COUNT
};

// FontFlags of the description block.
enum : uint32_t {
  FC_FF_SYMBOL = 0x20,       // glyph font: codes missing from the character map are also tried at 0xF000 + code
  FC_FF_NO_SPACING = 0x100,  // icon font: the extra horizontal spacing (XSpacing) is ignored
};

// The font description block (file-independent values). Values outside their ranges are clamped
// by the module: Height 1..1000 (absolute value; NaN gives 16), Aspect 0.25..4, Weight -1..3,
// WeightAspect 0..1, Italic -2..2, Sharpness 0.25..4 (NaN gives the default of each).
struct FcFontDesc {
  uint32_t Reserved;
  float Height;        // pixel height of the em
  float Aspect;        // horizontal stretch, 1 = as designed
  float Weight;        // synthetic emboldening: stems widen by Weight x Height / 8 pixels; negative thins
  float WeightAspect;  // 0 = the same widening both ways, 1 = all of it horizontal
  float Italic;        // slant: x += Italic x 0.4 x y above the baseline
  float Sharpness;     // contrast of the anti-aliased edge, 1 = as rasterised
  uint16_t Filter;     // FcFilter
  uint16_t Hinting;    // FcHinting
  uint32_t FontFlags;  // FC_FF_*
};
static_assert(sizeof(FcFontDesc) == 36, "description block layout");

// Text flags of the command record.
enum : uint32_t {
  FC_TF_ALIGN_MASK = 0x3,          // 0 left, 1 right, 2 (and 3) centred
  FC_TF_RIGHT = 0x1,
  FC_TF_HCENTER = 0x2,
  FC_TF_VMODE_MASK = 0x38,         // vertical placement, a 3-bit field:
  FC_TF_VTOP = 0x00,               //   first line's top at the rectangle's top
  FC_TF_VON_TOP_EDGE = 0x08,       //   the block's middle on the rectangle's top edge (scale labels)
  FC_TF_VBOTTOM = 0x10,            //   last line's bottom at the rectangle's bottom
  FC_TF_VCENTER = 0x18,            //   the block's line boxes centred in the rectangle
  FC_TF_VCENTER_UPPER = 0x20,      //   the capital-letter band centred in the rectangle
  FC_TF_VCENTER_GLYPH = 0x28,      //   the ink of the text centred (glyph fonts)
  FC_TF_END_ELLIPSIS = 0x40,       // an overlong line ends with an ellipsis
  FC_TF_START_ELLIPSIS = 0x80,     // an overlong line starts with an ellipsis
  FC_TF_PATH_ELLIPSIS = 0x100,     // an overlong line loses its middle (keeping a path's last part)
  FC_TF_WORD_WRAP = 0x800,         // lines break at spaces to fit the rectangle's width
  FC_TF_FILL_WIDTH = 0x2000,       // a single line is spread to the width (at most MaxXSpacing per gap)
  FC_TF_PIXEL_SNAP = 0x8000,       // the pen starts on whole pixels
  FC_TF_CLIP = 0x40000,            // drawing is limited to the text rectangle
  FC_TF_MEASURE_ONLY = 0x80000,    // lay out and write the rectangle back, draw nothing
  FC_TF_RESULT_MASK = 0x300000,    // what is written back into the rectangle:
  FC_TF_RESULT_BOX = 0x100000,     //   1: the line boxes (advances x line heights)
  FC_TF_RESULT_INK = 0x200000,     //   2: the ink bounds of the glyph pixels (empty: left, top, left, top)
  FC_TF_RESULT_UNION = 0x300000,   //   3: the union of both
  FC_TF_KEEP_INSIDE = 0x2000000,   // a block larger than the rectangle starts at its left and top
};

// The text command record. Pixels points at the clip's top-left pixel; the clip is
// (ClipLeft, ClipTop, ClipWidth, ClipHeight) in a bitmap of BitmapWidth x BitmapHeight pixels and
// the module only ever touches the part of it inside the bitmap. The text rectangle is relative
// to the clip's top-left, in pixels.
struct FcTextCommand {
  uint8_t* Pixels;
  int32_t Stride;        // bytes from one row to the next (negative for bottom-up bitmaps)
  int32_t ClipWidth, ClipHeight;
  int32_t ClipLeft, ClipTop;
  int32_t BitmapWidth, BitmapHeight;
  int32_t Reserved0;
  double Left, Top, Right, Bottom;  // in: the text rectangle; out (result modes): the result
  const uint16_t* Text;
  uint32_t Color;        // $AARRGGBB, alpha byte ignored
  int32_t Alpha;         // 0..512, see the header's first lines
  uint32_t Flags;        // FC_TF_*
  float Reserved1, Reserved2;  // preset to 11.0 by the toolkit for measuring calls; unused
  int32_t Reserved3;
  double XSpacing;       // extra pixels after every character
  double YSpacing;       // line distance factor, 1 = the font's line height
  double MaxXSpacing;    // upper limit of the extra spacing per gap
};

// The seven metrics singles, in pixels of the realised font.
struct FcMetrics {
  float Ascent;      // baseline to the top of the line box
  float Descent;     // baseline to the bottom of the line box (positive)
  float LineHeight;  // baseline-to-baseline distance
  float XHeight;     // height of the lower-case x (the toolkit's LineHeight basis)
  float CapHeight;   // height of the capital letters
  float AverageWidth;  // advance of the digit zero
  float MaxAdvance;  // the widest advance of the face
};

struct FcFont;
// The font object's operations, in slot order.
struct FcFontOps {
  void(FC_API* Free)(FcFont* self);                                        // 0
  void(FC_API* GetDescription)(FcFont* self, FcFontDesc* out);             // 1: the clamped values in use
  int32_t(FC_API* GetSource)(FcFont* self, char* path, int32_t capacity);  // 2: 1 requested file, 2 fallback, 0 none
  int32_t(FC_API* Execute)(FcFont* self, FcTextCommand* command);          // 3: 1 done, 0 nothing to do
  void(FC_API* GetMetrics)(FcFont* self, FcMetrics* out);                  // 4
};
struct FcFont {
  const FcFontOps* Ops;
};

// The shared worker pool. A band procedure shades band `band` of `bands`; bands run in
// parallel on the pool's threads and Run returns when every band is done.
typedef void(FC_API* FcBandProc)(void* context, int32_t band, int32_t bands);
struct FcJob;
struct FcJobOps {
  void(FC_API* Release)(FcJob* self);                                                      // 0
  int32_t(FC_API* Run)(FcJob* self, FcBandProc proc, void* context, int32_t bands);       // 1: bands run
};
struct FcJob {
  const FcJobOps* Ops;
};
struct FcThreadBank;
struct FcThreadBankOps {
  void(FC_API* Release)(FcThreadBank* self);           // 0
  int32_t(FC_API* WorkerCount)(FcThreadBank* self);    // 1
  FcJob*(FC_API* CreateJob)(FcThreadBank* self);       // 2: held by the caller until Release
};
struct FcThreadBank {
  const FcThreadBankOps* Ops;
};

// The shared animation timer. A callback is called on the interface thread (the thread that first
// acquired the timer) once per interval while registered; TicksDue, called from a callback, gives
// the intervals elapsed since that registration's last call (at least 1).
typedef void(FC_API* FcAnimProc)(void* target);
struct FcAnimTimer;
struct FcAnimTimerOps {
  int32_t(FC_API* TicksDue)(FcAnimTimer* self);                                    // 0
  int32_t(FC_API* Interval)(FcAnimTimer* self);                                    // 1: milliseconds
  void(FC_API* SetInterval)(FcAnimTimer* self, int32_t milliseconds);              // 2: clamped to 1..10000
  int32_t(FC_API* Pump)(FcAnimTimer* self);                                        // 3: dispatch due ticks now
  void(FC_API* Release)(FcAnimTimer* self);                                        // 4
  int32_t(FC_API* RegisterAnim)(FcAnimTimer* self, FcAnimProc proc, void* target); // 5: 0 failed, 1 added, 2 present
  int32_t(FC_API* UnregisterAnim)(FcAnimTimer* self, FcAnimProc proc, void* target);  // 6: 1 removed
  int32_t(FC_API* UnregisterAllAnims)(FcAnimTimer* self, void* target);            // 7: 1 removed
  int32_t(FC_API* AnimCount)(FcAnimTimer* self);                                   // 8: live registrations
};
struct FcAnimTimer {
  const FcAnimTimerOps* Ops;
};

struct FcStats {
  uint32_t CachedGlyphs, CachedBytes, Hits, Misses, OpenFaces;
};

// Export signatures (names as exported: the function names without decoration).
typedef FcFont*(FC_API* FcAcquireFontFn)(const char* path, const FcFontDesc* desc);
typedef FcThreadBank*(FC_API* FcAcquireThreadBankFn)(int32_t minimumWorkers);
typedef FcAnimTimer*(FC_API* FcAcquireAnimTimerFn)();
typedef void(FC_API* FcCleanUpFn)();
typedef void(FC_API* FcGetStatsFn)(FcStats* out);

}  // extern "C"

static_assert(offsetof(FcTextCommand, Left) == 40, "command layout");
static_assert(offsetof(FcTextCommand, XSpacing) % 8 == 0, "command layout");
