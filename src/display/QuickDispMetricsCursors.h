// The toolkit's mouse cursors, drawn from glyphs of the cursor font "QVCursors.qvfont". A glyph
// source renders one character; the portable half composes the cursor image (shadow, black
// outline, coloured body, hot spot) and the platform half turns it into a cursor and installs it
// in the toolkit's cursor table. Without a source, or for an empty glyph, the platform cursor stays.
// Images are 32-bit premultiplied $AARRGGBB words, rows top-down; coverage is 0..255.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr char CursorFontFile[] = "QVCursors.qvfont";

// One rendered glyph: 8-bit coverage, rows top-down, and the glyph origin (its hot-spot point)
// in the coverage's pixel coordinates.
struct TCursorGlyph {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t OriginX = 0;
  int32_t OriginY = 0;
  std::vector<uint8_t> Coverage;  // Width * Height
};

// The cursor font is "QVCursors.qvfont" with Height = the pixel size, WeightAspect 1, internal
// hinting and internal option flag 0x20; the two passes differ in weight and filter only.
enum class TCursorGlyphPass {
  Outline,  // font weight 1.25, no filter: the black rim
  Body,     // weight 0, sharper filter: the coloured inside
};

class TCursorGlyphSource {
 public:
  virtual ~TCursorGlyphSource() = default;
  // Renders Ch at a font height of PixelSize pixels; false (or an empty result) when the font
  // or the glyph is missing.
  virtual bool RenderGlyph(char Ch, int32_t PixelSize, TCursorGlyphPass Pass, TCursorGlyph& Out) = 0;
};
// Not owned; nullptr removes it. The font module installs its source when it loads and then
// calls RebuildCursors, so that cursors built before it get their glyphs.
void SetCursorGlyphSource(TCursorGlyphSource* Source);

// The glyph replacing cursor Index (0 for none). The default cursor (index 0) is 'Z' with input
// device type 0 and 'u' otherwise.
char CursorGlyphFor(int32_t Index, int32_t InputDeviceType);
// Every index either table names, in table order.
const std::vector<int32_t>& ReplacedCursorIndices();

// Glyph height for a cursor of the given size: min(w, h) * 16 / 32, clamped to [16, 64].
int32_t CursorGlyphSize(int32_t CursorWidth, int32_t CursorHeight);

struct TCursorImage {
  int32_t Side = 0;  // square, a multiple of 16
  int32_t HotX = 0;
  int32_t HotY = 0;
  std::vector<uint32_t> Pixels;  // Side * Side premultiplied $AARRGGBB
};
// Composes the cursor image of Ch. Color is a platform colour (red in the low byte; -1 is
// white), drawn opaque. False when the source yields no glyph.
bool RenderCursorImage(TCursorGlyphSource& Source, char Ch, int32_t GlyphSize, bool Shadow, int32_t Color,
                       TCursorImage& Out);

// What the cursor builder needs of the platform; the Win32 half provides the real one.
class TCursorPlatform {
 public:
  virtual ~TCursorPlatform() = default;
  virtual void CursorSize(int32_t& Width, int32_t& Height) = 0;  // the system cursor metrics
  virtual bool CursorShadow() = 0;                                 // the system cursor shadow setting
  virtual void* CreateCursor(const TCursorImage& Image) = 0;      // nullptr on failure
  virtual void DestroyCursor(void* Cursor) = 0;
  virtual void InstallCursor(int32_t Index, void* Cursor) = 0;    // nullptr: the platform's own
};
TCursorPlatform& PlatformCursors();
void SetCursorPlatform(TCursorPlatform* Platform);  // nullptr: PlatformCursors()

// Builds and installs every cursor (releasing earlier ones first).
void BuildCursors();
// BuildCursors when the cursors were built before (an input device type change).
void RebuildCursors();
// Resets every replaced index to the platform cursor and destroys the created cursors.
void ReleaseCursors();
// The cursor installed for Index by the builder; nullptr when the platform's stays.
void* BuiltCursor(int32_t Index);
// The cursor to show for Index: the installed one, else the platform's own for the standard
// indices (arrow for 0 and unknown indices); nullptr off Windows.
void* ToolkitCursor(int32_t Index);
