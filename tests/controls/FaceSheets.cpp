/*
 * Draws the controls' faces into 32-bit bitmaps that a test can compare with stored images. Each
 * Render function takes a scale, turns design pixels into whole pixels through S, fills a
 * background, and calls the same paint routines the controls use, handing the finished bitmap to
 * the caller. Labels depend on the global font unit, so UseShippedFonts has to run before
 * RenderLabelSheet and ReleaseFonts after it. Meters need a source image, which MeterStrip
 * computes pixel by pixel, so no artwork file is involved. Faces and meters paint from (0, 0), so
 * the sheet's origin is moved to each one and moved back afterwards.
 */
#include "FaceSheets.h"

#include <algorithm>
#include <cmath>

#include "BtnFrames.h"
#include "DIBmp.h"
#include "QuickBorderedFace.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "QuickFontModule.h"
#include "QuickLabelFace.h"
#include "ShippedFiles.h"
#include "VectorGradientPaint.h"
#include "WAVScopePaint.h"

namespace facesheets {

namespace {

// Swallows the font module's notice, so a test run is not interrupted by it.
void IgnoreNotice(const char*, const char*) {}

// Rounds down, so a fractional size loses its remainder: 5 design pixels at scale 1.5 give 7, not
// 8. Positions and sizes are floored separately, so scaled edges can differ by a pixel from a
// scaled sum.
int32_t S(float V, float Scale) { return static_cast<int32_t>(std::floor(V * Scale)); }

// Paints Face into Sheet with its top-left at the face's Bounds.
void PaintAt(TDIB& Sheet, TQuickLabelFace& Face) {
  // Origin moves add up, which is why the opposite move below restores the sheet for the next
  // face. The clip is set after the move and starts at (0, 0), keeping the face from painting over
  // its neighbours.
  Sheet.MoveOrigin(Face.Bounds.Left, Face.Bounds.Top, 0);
  Sheet.SetClipRect(vcl::Rect(0, 0, Face.Bounds.Width(), Face.Bounds.Height()), 0);
  Face.Paint(&Sheet);
  Sheet.MoveOrigin(-Face.Bounds.Left, -Face.Bounds.Top, 0);
  Sheet.ResetClip();
}

// One label of the sheet. W and H are 0 where auto-sizing supplies the size, and Filter comes last
// so that most entries can leave it out.
struct TLabelEntry {
  const char16_t* Caption;
  const char* Preset;
  TAlignment Alignment;
  uint16_t Options;
  TQuickLabelStyle Style;
  int32_t Color, FontColor;
  float X, Y, W, H;  // design pixels
  TQFFilter Filter = QFF_Default;
};

}  // namespace

// Starts with a teardown, so settings left by an earlier set-up do not carry over. The module
// path, notice handler and empty installed-font list are given before InitQuickFontUnit; the
// folder list is then cleared and filled before the presets are created. Leaving the machine's own
// fonts out keeps the sheets the same from one computer to another.
void UseShippedFonts() {
  DoneQuickFontUnit();
  SetFontCacheModulePath(vptest::SharedDistDir() + vptest::FontModuleFile);
  SetFontCacheMissingNotice(&IgnoreNotice);
  SetInstalledFonts({});
  InitQuickFontUnit();
  ClearFontFolders();
  AddFontFolder(vptest::ArtworkFontsDir());
  CreateStandardPresets();
}

void ReleaseFonts() { DoneQuickFontUnit(); }

// Lays out the entries at fixed design positions on a 240 x 150 sheet, which becomes 360 x 225 at
// scale 1.5, with the metrics at 144 PPI. Metrics is declared before the faces that point to it
// and so outlives them.
std::unique_ptr<TDIB> RenderLabelSheet(float Scale) {
  TDispMetrics Metrics;
  Metrics.SetPPI(static_cast<int32_t>(std::lround(96 * Scale)), 96);
  auto Sheet = std::make_unique<TDIB>(S(240, Scale), S(150, Scale), 32, true);
  Sheet->FillRect(vcl::Rect(0, 0, Sheet->Width(), Sheet->Height()), 0xFF3A4048, 256);
  const uint16_t Caption = loTransparent | loNoClicks | loVCenterUpper | loEndEllipsis | loNoMoveUp;
  const TLabelEntry Entries[] = {
      // the editor's value captions: centred, transparent, ellipsis
      {u"-6.0 dB", "P_Normal", taCenter, Caption, QL_Square, 0, 0xE8E8E8, 8, 6, 70, 16},
      {u"Balance 100% left of centre", "P_Normal", taCenter, Caption, QL_Square, 0, 0xE8E8E8, 86, 6, 70, 16},
      // auto-sized on backgrounds of every shape
      {u"Square", "P_Small", taLeftJustify, loAutoSize, QL_Square, 0xC8D0D8, 0x202020, 8, 30, 0, 0},
      {u"Rounded", "P_Small", taLeftJustify, 0, QL_Rounded, 0xC8D0D8, 0x202020, 60, 30, 52, 16},
      {u"Top", "P_Small", taCenter, 0, QL_RoundedTop, 0x60A0E0, 0x101010, 118, 30, 40, 16},
      {u"Bottom", "P_Small", taCenter, 0, QL_RoundedBottom, 0x60A0E0, 0x101010, 164, 30, 44, 16},
      {u"Subtle", "P_SmallBold", taRightJustify, loVCenter, QL_RoundedSubtle, 0x4080FF, 0xFFFFFF, 8, 52, 60, 18},
      // engraved (disabled look) on light and dark backgrounds
      {u"Engraved", "P_NormalBold", taLeftJustify, loShowDisabled | loAutoSize, QL_Square, 0xB0B0B0, 0, 76, 52, 0, 0},
      {u"Dark", "P_NormalBold", taLeftJustify, loShowDisabled | loVCenter, QL_Rounded, 0x000000, 0, 150, 52, 60, 18},
      // word wrap and path ellipsis
      {u"Words wrap inside the label's width", "P_Small", taLeftJustify, loWordWrap, QL_Square, 0xE0E0D0, 0x303030,
       8, 78, 80, 40},
      {u"C:\\Shared\\Artwork\\Fonts\\OpenSans-Regular.ttf", "P_Tiny", taLeftJustify, loPathEllipsis | loVCenter,
       QL_Square, 0xE0E0D0, 0x303030, 96, 78, 100, 14},
      {u"Right", "P_Large", taRightJustify, loTransparent | loAutoSize, QL_Square, 0, 0x80FF80, 232, 96, 0, 0},
      // the font's drop shadow under a transparent caption
      {u"Shadow", "P_LargeBold", taLeftJustify, loTransparent | loAutoSize, QL_Square, 0, 0xFFFFFF, 8, 124, 0, 0,
       QFF_StrongShadow},
      {u"Glyphs \u00c5\u00df\u00e9", "P_LargeBold", taLeftJustify, loTransparent | loKeepInside, QL_Square, 0,
       0xFFD060, 96, 118, 136, 24},
  };
  for (const TLabelEntry& L : Entries) {
    TQuickLabelFace Face;
    Face.Metrics = &Metrics;
    Face.Font().SetName(L.Preset);
    // The preset's name is set first, because the height read here is the one to be scaled. Colour
    // and filter follow as changes on top of the preset.
    Face.Font().SetHeight(Face.Font().Height() * Scale);
    Face.Font().SetColor(L.FontColor);
    if (L.Filter != QFF_Default) Face.Font().SetFilter(L.Filter);
    Face.Caption = L.Caption;
    Face.Style = L.Style;
    Face.Color = L.Color;
    Face.SetAlignment(L.Alignment);
    Face.SetOptions(L.Options);
    Face.Bounds = vcl::Bounds(S(L.X, Scale), S(L.Y, Scale), S(L.W, Scale), S(L.H, Scale));
    if (Face.AutoSizing()) {
      // An auto-sized label anchored at its right edge grows to the left.
      if (L.Alignment == taRightJustify) Face.Bounds = vcl::Rect(Face.Bounds.Left, Face.Bounds.Top, Face.Bounds.Left, Face.Bounds.Top);
      // Has to happen before PaintAt, which takes both origin and clip from Bounds: an entry with
      // W and H of 0 would otherwise be clipped away entirely.
      Face.AutoSize();
    }
    PaintAt(*Sheet, Face);
  }
  // Makes the whole sheet opaque after the last label, so the comparison does not depend on alpha
  // values left by text and shape painting.
  Sheet->SetOpaque(vcl::Rect(0, 0, Sheet->Width(), Sheet->Height()));
  return Sheet;
}

// The lighter band covers rows 100 to 115 at scale 1 and 200 to 231 at scale 2. It is filled
// before the gradient, so the reference shows the shading over two different base colours.
std::unique_ptr<TDIB> RenderGradientSheet(float Scale) {
  // The editor's panel: a flat mid-grey with a lighter band, shaded by its background gradient.
  const int32_t W = S(227, Scale), H = S(148, Scale);
  auto Sheet = std::make_unique<TDIB>(W, H, 32, true);
  Sheet->FillRect(vcl::Rect(0, 0, W, H), 0xFF7A8088, 256);
  Sheet->FillRect(vcl::Rect(0, S(100, Scale), W, S(116, Scale)), 0xFFB0B8C0, 256);
  TVectorGradientLook Look;
  Look.Lightness = 0.6f;
  Look.Color = 0xA0A0A0;
  PaintVectorGradient(Sheet.get(), Look, W, H, nullptr);
  Sheet->SetOpaque(vcl::Rect(0, 0, W, H));
  return Sheet;
}

namespace {

// A meter strip drawn procedurally: unlit dark with a tick every 4 design pixels, lit running
// from green through yellow to red along the bar, clip all red.
std::unique_ptr<TDIB> MeterStrip(int32_t CellW, int32_t CellH, bool Vertical, float Scale) {
  // Three cells side by side: unlit, lit and clip. The strip is therefore 3 * CellW wide, and
  // callers pass the size of a single cell to the meter painter.
  auto Strip = std::make_unique<TDIB>(3 * CellW, CellH, 32, true);
  const int32_t N = Vertical ? CellH : CellW;
  // At least 1, since a very small scale would floor the spacing to 0 and the remainder below
  // would divide by it.
  const int32_t Tick = std::max(1, S(4, Scale));
  for (int32_t Y = 0; Y < CellH; ++Y)
    for (int32_t X = 0; X < CellW; ++X) {
      // Rows count downwards while a vertical bar rises, so the bottom row gets 0 and the top row
      // CellH - 1.
      const int32_t Along = Vertical ? CellH - 1 - Y : X;  // from the bar's start
      const double T = N > 1 ? double(Along) / (N - 1) : 0;
      // Red climbs from 40 to 220 at T = 0.6 and then slowly to 255, the two pieces meeting
      // without a jump. Green holds at 200 up to T = 0.75 and falls to 50 at the end. Halfway
      // along, red 190 and green 200 give yellow.
      const uint32_t R = static_cast<uint32_t>(std::lround(T < 0.6 ? 40 + 300 * T : 220 + 35 * (T - 0.6) / 0.4));
      const uint32_t G = static_cast<uint32_t>(std::lround(T < 0.75 ? 200 : 200 - 600 * (T - 0.75)));
      const uint32_t Lit = 0xFF000000u | std::min(R, 255u) << 16 | std::max(G, 40u) << 8 | 40u;
      // Marks the last pixel of each tick interval: with Tick = 4, those at 3, 7, 11 and so on
      // from the bar's start.
      const bool TickLine = Along % Tick == Tick - 1;
      const uint32_t Unlit = TickLine ? 0xFF181A1C : 0xFF2C3034;
      // Writes a whole 32-bit pixel at once, which relies on the strip's depth of 32. WidthBytes
      // is the step from one row to the next.
      auto Put = [&](int32_t Cell, uint32_t C) {
        *reinterpret_cast<uint32_t*>(Strip->GetBits() + Y * Strip->WidthBytes() + (Cell * CellW + X) * 4) = C;
      };
      Put(0, Unlit);
      Put(1, Lit);
      Put(2, 0xFFE02020);
    }
  return Strip;
}

}  // namespace

// X runs on through the vertical meters and the shared-image one, so the horizontal group starts
// to the right of them all. At scale 1 each vertical meter advances it by 2 * 6 + 6 = 18.
std::unique_ptr<TDIB> RenderMeterSheet(float Scale) {
  const int32_t Pad = S(6, Scale);
  auto Sheet = std::make_unique<TDIB>(S(230, Scale), S(130, Scale), 32, true);
  Sheet->FillRect(vcl::Rect(0, 0, Sheet->Width(), Sheet->Height()), 0xFF101418, 256);
  // Vertical stereo meters: 6 x 100 cells, at several levels and hold positions.
  const int32_t VW = S(6, Scale), VH = S(100, Scale);
  auto VStrip = MeterStrip(VW, VH, true, Scale);
  // Levels and hold marks of both channels in design pixels along the bar, so 100 fills a vertical
  // bar and 120 a horizontal one. They are multiplied by the scale without flooring, keeping
  // fractional positions such as 35.4 in the test.
  struct TBar {
    float Pos0, Hold0, Pos1, Hold1;
  };
  const TBar VBars[] = {{0, 0, 0, 0}, {20, 35.4f, 27.5f, 40}, {50.3f, 50.3f, 48, 71.6f}, {87.7f, 97.2f, 100, 100},
                        {12, 60, 3, 0}};
  int32_t X = Pad;
  for (const TBar& B : VBars) {
    TVolumeterMeter M;
    M.SetSize(2 * VW, VH);
    M.SetOrientation(trVertical);
    M.DisplayPos[0] = B.Pos0 * Scale;
    M.HoldPos[0] = B.Hold0 * Scale;
    M.DisplayPos[1] = B.Pos1 * Scale;
    M.HoldPos[1] = B.Hold1 * Scale;
    Sheet->MoveOrigin(X, Pad, 0);
    PaintVolumeterStrip(M, {VStrip.get(), 0, VW, VH}, Sheet.get());
    Sheet->MoveOrigin(-X, -Pad, 0);
    X += 2 * VW + Pad;
  }
  // One with the shared image (each channel half of a 12-wide cell) and the clip cell on channel 1.
  {
    TVolumeterMeter M;
    M.SetSize(2 * VW, VH);
    M.SetOrientation(trVertical);
    // The cell now spans both channels, so the strip is made 2 * VW wide and the same width is
    // passed as the cell size.
    M.Options = wvFullImage;
    M.DisplayPos[0] = 66.6f * Scale;
    M.HoldPos[0] = 80 * Scale;
    M.DisplayPos[1] = 92 * Scale;
    M.ClipCount[1] = 1;
    auto Wide = MeterStrip(2 * VW, VH, true, Scale);
    Sheet->MoveOrigin(X, Pad, 0);
    PaintVolumeterStrip(M, {Wide.get(), 0, 2 * VW, VH}, Sheet.get());
    Sheet->MoveOrigin(-X, -Pad, 0);
    X += 2 * VW + Pad;
  }
  // Horizontal stereo meters: 120 x 5 cells, stacked.
  const int32_t HW = S(120, Scale), HH = S(5, Scale);
  auto HStrip = MeterStrip(HW, HH, false, Scale);
  const TBar HBars[] = {{0, 0, 0, 0}, {30, 44.5f, 61.25f, 75}, {99.5f, 110, 118.8f, 120}, {120, 120, 5, 12}};
  int32_t Y = Pad;
  for (const TBar& B : HBars) {
    // No orientation is set here: these meters rely on horizontal being the default.
    TVolumeterMeter M;
    M.SetSize(HW, 2 * HH);
    M.DisplayPos[0] = B.Pos0 * Scale;
    M.HoldPos[0] = B.Hold0 * Scale;
    M.DisplayPos[1] = B.Pos1 * Scale;
    M.HoldPos[1] = B.Hold1 * Scale;
    Sheet->MoveOrigin(X, Y, 0);
    PaintVolumeterStrip(M, {HStrip.get(), 0, HW, HH}, Sheet.get());
    Sheet->MoveOrigin(-X, -Y, 0);
    Y += 2 * HH + Pad;
  }
  return Sheet;
}

// One row per panel and one column per style, with the sheet's size derived from both arrays, so a
// new entry enlarges it. At scale 1 that is 6 + 7 * 46 = 328 by 3 * 40 = 120. Boxes and gaps
// scale, but the border routines are given no scale.
std::unique_ptr<TDIB> RenderBorderedSheet(float Scale) {
  const uint8_t Styles[] = {bsNone, bsRaised, bsBlack, bsSingle, bsFlatSingle, bsDouble, bsFlatDouble};
  struct TPanel {
    uint32_t Back;  // platform colour ($00BBGGRR)
    int32_t BevelDepth;
  };
  const TPanel Panels[] = {{0xD8D4D0, DefaultBevelDepth}, {0x383430, DefaultBevelDepth}, {0x88807A, 40}};
  const int32_t Pad = S(6, Scale), BoxW = S(40, Scale), BoxH = S(28, Scale);
  const int32_t Columns = static_cast<int32_t>(sizeof Styles / sizeof Styles[0]);
  const int32_t Rows = static_cast<int32_t>(sizeof Panels / sizeof Panels[0]);
  const int32_t W = Pad + Columns * (BoxW + Pad), RowH = BoxH + 2 * Pad;
  auto Sheet = std::make_unique<TDIB>(W, Rows * RowH, 32, true);
  for (int32_t Row = 0; Row < Rows; ++Row) {
    const TPanel& P = Panels[Row];
    const int32_t Top = Row * RowH;
    Sheet->FillRect(vcl::Rect(0, Top, W, Top + RowH), PlatformToOpaqueDIBColor(P.Back), 256);
    const TBorderColors Colors = BorderedBevelColors(P.Back, P.BevelDepth);
    for (int32_t Column = 0; Column < Columns; ++Column) {
      const vcl::TRect Box = vcl::Bounds(Pad + Column * (BoxW + Pad), Top + Pad, BoxW, BoxH);
      // The border over the whole window, then the client area, as the window paints them.
      DrawBorder(Styles[Column], *Sheet, Box, Colors);
      // Uses the same style as the border just drawn: a client rectangle that disagreed with it
      // would cover part of the border or leave panel colour showing inside.
      Sheet->FillRect(BorderedClientRect(Box, Styles[Column]), 0xFFF4F0E8, 256);
    }
  }
  Sheet->SetOpaque(vcl::Rect(0, 0, Sheet->Width(), Sheet->Height()));
  return Sheet;
}

}  // namespace facesheets
