/*
 * Composes mouse cursors from font glyphs and keeps those it created until they are replaced or
 * released. BuildCursors walks the replaced indices, picks a character for each, lets
 * RenderCursorImage stack shadow, rim and body in a square bitmap, and passes the image to the
 * platform to create and install. The glyph source, the platform override and the map of built
 * cursors are shared file-level state without locks. A static initialiser at the end hooks build,
 * rebuild and release into the metrics unit. Size and device type come from the interface
 * settings, so a change there shows only after another build.
 */
#include "QuickDispMetricsCursors.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "DIBmp.h"
#include "QuickDispMetrics.h"

namespace {

struct TCursorEntry {
  int32_t Index;
  char Glyph;
};

// The toolkit's own cursor indices (204 has no glyph and keeps the platform's).
constexpr TCursorEntry ToolkitCursors[] = {
    {200, 'C'}, {201, 'D'}, {202, 'E'}, {203, 'F'}, {205, 'V'}, {206, 'm'}, {207, 'W'},
    {208, 'Q'}, {209, 'R'}, {210, 'P'}, {211, 't'}, {212, 'u'}, {213, 'v'},
};

// Platform cursor indices: size-all, hand point, help, no, multi-drag, vertical split,
// horizontal split, no-drop, drag, up arrow, the four sizing arrows, cross, arrow. The default
// cursor (0) depends on the input device type and is handled in CursorGlyphFor.
constexpr TCursorEntry PlatformCursorTable[] = {
    {-22, 'M'}, {-21, 'U'}, {-20, 'R'}, {-18, 'l'}, {-16, 's'}, {-15, 'J'}, {-14, 'I'}, {-13, 'q'},
    {-12, 'n'}, {-10, 'P'}, {-9, 'G'},  {-8, 'O'},  {-7, 'H'},  {-6, 'N'},  {-3, 'A'},  {-2, 'Z'},
};

TCursorGlyphSource* GlyphSource = nullptr;
TCursorPlatform* PlatformOverride = nullptr;
std::map<int32_t, void*> Built;  // index -> created cursor
// Set even when a build found no glyph source, so that a source installed later gets its cursors
// through RebuildCursors.
bool CursorsBuilt = false;

// Resolved at each call: switch the override only while Built is empty, because ClearBuilt hands
// existing cursors to whichever platform is current.
TCursorPlatform& Platform() { return PlatformOverride ? *PlatformOverride : PlatformCursors(); }

// DrawCoverage indexes the coverage without checks and relies on this test. The cast makes the
// product size_t rather than 32-bit.
bool Usable(const TCursorGlyph& G) {
  return G.Width > 0 && G.Height > 0 && G.Coverage.size() >= static_cast<size_t>(G.Width) * G.Height;
}

// Source-over of Color (opaque $RRGGBB) at Alpha (0..255) times coverage, premultiplied.
void DrawCoverage(TDIB& Bmp, const TCursorGlyph& G, int32_t Left, int32_t Top, uint32_t Color, uint32_t Alpha) {
  for (int32_t Y = 0; Y < G.Height; ++Y) {
    const int32_t DY = Top + Y;
    if (DY < 0 || DY >= Bmp.Height()) continue;
    auto* Row = reinterpret_cast<uint32_t*>(Bmp.RowPtr(DY));
    for (int32_t X = 0; X < G.Width; ++X) {
      const int32_t DX = Left + X;
      if (DX < 0 || DX >= Bmp.Width()) continue;
      // Rounded product of coverage and strength: coverage 128 at Alpha 64 gives (8192 + 127) /
      // 255 = 32.
      const uint32_t A = (G.Coverage[static_cast<size_t>(Y) * G.Width + X] * Alpha + 127) / 255;
      if (A == 0) continue;
      const uint32_t D = Row[DX];
      uint32_t Out = 0;
      for (int Shift = 0; Shift < 32; Shift += 8) {
        // Alpha is blended like a colour channel with source 255, which keeps the result
        // premultiplied: white at A = 128 over a clear pixel gives $80808080.
        const uint32_t S = Shift == 24 ? 255 : (Color >> Shift) & 0xFF;
        const uint32_t Dc = (D >> Shift) & 0xFF;
        const uint32_t C = (S * A + Dc * (255 - A) + 127) / 255;
        Out |= C << Shift;
      }
      Row[DX] = Out;
    }
  }
}

// Swaps red and blue and drops the top byte: $0000FF (red) becomes $FF0000, and -1 becomes
// $FFFFFF. DrawCoverage supplies the alpha itself.
uint32_t OpaqueARGB(int32_t PlatformColor) {
  const uint32_t C = static_cast<uint32_t>(PlatformColor) & 0xFFFFFF;
  return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

void ClearBuilt() {
  TCursorPlatform& P = Platform();
  for (auto& [Index, Cursor] : Built) {
    // Uninstall first, so that the cursor table does not refer to a cursor already destroyed.
    P.InstallCursor(Index, nullptr);
    P.DestroyCursor(Cursor);
  }
  Built.clear();
}

}  // namespace

void SetCursorGlyphSource(TCursorGlyphSource* Source) { GlyphSource = Source; }
void SetCursorPlatform(TCursorPlatform* Platform) { PlatformOverride = Platform; }

char CursorGlyphFor(int32_t Index, int32_t InputDeviceType) {
  if (Index == 0) return InputDeviceType == 0 ? 'Z' : 'u';
  for (const TCursorEntry& E : ToolkitCursors) {
    if (E.Index == Index) return E.Glyph;
  }
  for (const TCursorEntry& E : PlatformCursorTable) {
    if (E.Index == Index) return E.Glyph;
  }
  return 0;
}

const std::vector<int32_t>& ReplacedCursorIndices() {
  static const std::vector<int32_t> Indices = [] {
    std::vector<int32_t> All;
    for (const TCursorEntry& E : ToolkitCursors) All.push_back(E.Index);
    for (const TCursorEntry& E : PlatformCursorTable) All.push_back(E.Index);
    // The default cursor is in neither table, so it is added by hand; otherwise BuildCursors would
    // skip it.
    All.push_back(0);
    return All;
  }();
  return Indices;
}

int32_t CursorGlyphSize(int32_t CursorWidth, int32_t CursorHeight) {
  // Half the smaller side: 48 x 48 gives 24, while 256 x 256 gives 128 and is clamped to 64.
  return std::clamp<int32_t>(std::min(CursorWidth, CursorHeight) * 16 / 32, 16, 64);
}

bool RenderCursorImage(TCursorGlyphSource& Source, char Ch, int32_t GlyphSize, bool Shadow, int32_t Color,
                       TCursorImage& Out) {
  const int32_t Height = std::clamp<int32_t>(GlyphSize, 1, 1000);
  TCursorGlyph Outline, Body;
  if (!Source.RenderGlyph(Ch, Height, TCursorGlyphPass::Outline, Outline) || !Usable(Outline)) return false;
  // The body is optional: without it the cursor is still made, as a plain black shape.
  const bool HasBody = Source.RenderGlyph(Ch, Height, TCursorGlyphPass::Body, Body) && Usable(Body);

  // The outline's box is the glyph's bounds; the shadow needs 4 more pixels.
  const int32_t Allowance = Shadow ? 4 : 0;
  const int32_t Extent = std::max(Outline.Width, Outline.Height) + Allowance;
  // Rounds up to a multiple of 16: a 16-pixel glyph with shadow has extent 20 and side 32, without
  // shadow side 16.
  const int32_t Side = (Extent + 15) / 16 * 16;

  TDIB Bmp(Side, Side, 32, true);
  for (int32_t Y = 0; Y < Side; ++Y) std::memset(Bmp.RowPtr(Y), 0, static_cast<size_t>(Side) * 4);

  // The shadow is blurred before the rim and body are drawn, so they stay sharp. Where its two
  // copies overlap, alpha reaches 112 before blurring.
  if (Shadow) {
    DrawCoverage(Bmp, Outline, 0, 0, 0, 64);
    DrawCoverage(Bmp, Outline, 2, 1, 0, 64);
    const vcl::TRect All{0, 0, Side, Side};
    Bmp.BoxBlur(All, vcl::TPoint{3, 3}, vcl::TPoint{1, 1});
    Bmp.BoxBlur(All, vcl::TPoint{3, 3}, vcl::TPoint{1, 1});
  }
  DrawCoverage(Bmp, Outline, 0, 0, 0, 255);
  if (HasBody) {
    // Puts both glyph origins on the same pixel: with OriginX 5 in the outline and 3 in the body,
    // the body starts at column 2.
    DrawCoverage(Bmp, Body, Outline.OriginX - Body.OriginX, Outline.OriginY - Body.OriginY, OpaqueARGB(Color), 255);
  }

  Out.Side = Side;
  Out.HotX = std::clamp<int32_t>(Outline.OriginX, 0, Side - 1);
  // The hot spot lies one pixel below the glyph origin and is clamped to stay inside the image.
  Out.HotY = std::clamp<int32_t>(Outline.OriginY + 1, 0, Side - 1);
  Out.Pixels.resize(static_cast<size_t>(Side) * Side);
  for (int32_t Y = 0; Y < Side; ++Y) {
    std::memcpy(&Out.Pixels[static_cast<size_t>(Y) * Side], Bmp.RowPtr(Y), static_cast<size_t>(Side) * 4);
  }
  return true;
}

void BuildCursors() {
  // Runs before the source check, so a build without a source puts the platform's cursors back.
  ClearBuilt();
  CursorsBuilt = true;
  if (!GlyphSource) return;
  TCursorPlatform& P = Platform();
  int32_t Width = 32, Height = 32;
  const int32_t CursorsPPI = InterfaceSettings().CursorsPPI;
  if (CursorsPPI >= 96) {
    // 144 pixels per inch gives a 48-pixel cursor and hence a 24-pixel glyph.
    Width = Height = static_cast<int32_t>(static_cast<int64_t>(std::min(CursorsPPI, 100000)) * 32 / 96);
  } else {
    P.CursorSize(Width, Height);
  }
  const int32_t GlyphSize = CursorGlyphSize(Width, Height);
  const bool Shadow = P.CursorShadow();
  const int32_t DeviceType = InterfaceSettings().InputDeviceType;
  for (int32_t Index : ReplacedCursorIndices()) {
    const char Ch = CursorGlyphFor(Index, DeviceType);
    TCursorImage Image;
    if (!Ch || !RenderCursorImage(*GlyphSource, Ch, GlyphSize, Shadow, -1, Image)) continue;
    void* Cursor = P.CreateCursor(Image);
    if (!Cursor) continue;  // the platform's cursor stays
    Built[Index] = Cursor;
    P.InstallCursor(Index, Cursor);
  }
}

void RebuildCursors() {
  if (CursorsBuilt) BuildCursors();
}

void ReleaseCursors() {
  ClearBuilt();
  // Makes a later RebuildCursors do nothing until BuildCursors has run again.
  CursorsBuilt = false;
}

// The builder keeps ownership; the pointer is good only until the next build or release.
void* BuiltCursor(int32_t Index) {
  const auto It = Built.find(Index);
  return It == Built.end() ? nullptr : It->second;
}

namespace {

// Linking this unit attaches it to the display metrics unit's start-up, unload and device-type
// changes; the hooks' storage there is constant-initialised, so the order of start-up is free.
const bool CursorBuilderAttached = [] {
  SetCursorBuilderHooks({&BuildCursors, &RebuildCursors, &ReleaseCursors});
  return true;
}();

}  // namespace
