// Layout and drawing of the frame sheet. Positions are in sheet units that the scale S turns into
// pixels; labels use a small built-in 5 x 7 pixel font whose pixels are S x S boxes.
#include "FrameSheet.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "BtnFrames.h"
#include "DIBmp.h"
#include "QuickDispMetrics.h"

namespace framesheet {
namespace {

// Sizes are in sheet units, so scale 1.5 gives a bitmap of 1740 x 1995 pixels. The blocks that
// Render places must stay inside: the corner block starts at y 780 and needs 16 + 6 rows of 88
// units, which ends at 1324.
constexpr float SheetWidth = 1160, SheetHeight = 1330;
constexpr uint32_t Background = 0xFFD0D8E0;     // bitmap colour
// The same colour as Background with red and blue swapped and the top byte 0, as the frame
// geometry takes it. Change both together, or frames will blend towards a colour the sheet doesn't
// have.
constexpr uint32_t BackgroundPlatform = 0x00E0D8D0;
constexpr uint32_t LabelColor = 0xFF202830;
constexpr uint32_t HeadingColor = 0xFF003870;

// ---- 5 x 7 label font (letters are drawn upper case) ---------------------------------------------

struct TGlyph {
  // Upper case for letters, since FindGlyph folds its argument before it compares.
  char Ch;
  // Top row first, '#' for a set pixel. Text reads columns 0 to 4 without a length check, so a row
  // needs at least five characters.
  const char* Rows[7];
};

// Searched from the front, so the order is free. A character with no entry, such as the space,
// draws nothing but still takes up its cell.
constexpr TGlyph Glyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'_', {".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
    {'/', {".....", "....#", "...#.", "..#..", ".#...", "#....", "....."}},
    {'[', {".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."}},
    {']', {".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
};

// Folds ASCII lower case to upper case, then searches the table. The result points into the
// constant table, or is null for a character that has no glyph.
const TGlyph* FindGlyph(char Ch) {
  if (Ch >= 'a' && Ch <= 'z') Ch = static_cast<char>(Ch - 'a' + 'A');
  for (const TGlyph& G : Glyphs)
    if (G.Ch == Ch) return &G;
  return nullptr;
}

// Five columns and one blank one. The longest frame name, FS_SoberOutlineTransparent, has 26
// characters and so takes 156 units, just inside the 160 that VectorFrames keeps for labels.
constexpr float GlyphAdvance = 6;  // units per character

// ---- names ------------------------------------------------------------------------------------------

const char* const FrameStyleNames[BtnFrameStyleCount] = {
    "FS_Bitmap", "FS_Transparent", "FS_Ruz3D", "FS_Ruz3D2", "FS_RuzFlat", "FS_RuzFlat2",
    "FS_RuzGradient", "FS_Raised", "FS_Engraved", "FS_Plain", "FS_FlatBorder", "FS_Glass",
    "FS_Glass2", "FS_RuzFlatOld", "FS_VectorTransparent", "FS_Sober", "FS_SoberCombo",
    "FS_SoberDarkBottom", "FS_SoberFlat", "FS_SoberLight", "FS_SoberLightFill", "FS_SoberGlass",
    "FS_SoberPlain", "FS_Pad", "FS_TitleBar", "FS_DigiWheel", "FS_SoberSunken", "FS_SoberOutline",
    "FS_SoberOutlineColor", "FS_SoberOutlineTransparent", "FS_SoberOutlineSwitch",
    "FS_SoberOutlineFill", "FS_SoberPlainFadeIn", "FS_Channel", "FS_PanelTab", "FS_DistinctArrow",
    "FS_ColorBtn", "FS_Pad2Color"};

// Indexed by style number, so the order must follow the constants. The names also steer the
// layout: CornerStyles draws a style whose name ends in "_V" in a tall box. A list shorter than
// the count still compiles but leaves null pointers at its end.
const char* const CornerStyleNames[BtnCornerStyleCount] = {
    "Square", "Rounded_Light", "Rounded_Medium", "Rounded_Full", "Rounded_Full_MoreRoom",
    "Rounded_Full_H", "Rounded_Full_V", "Rounded_Rel_Light", "Balloon_Light", "Balloon_Medium",
    "Balloon_Full", "CRT", "Pad_Soft", "Pad_Light", "Pad_Medium", "Pad_Full", "Pad_Cut", "Bulge_H",
    "Bulge_V", "Drop_H", "Drop_V", "Bean", "Bean_H", "Bean_V", "Bean_Alt_H", "Cushion_Light_H",
    "Cushion_Medium_H", "Drop_In_H", "Arrow_In_H", "Arrow_In_V", "Arrow_Out_H", "Arrow_Out_V",
    "Skew_H", "Skew_V", "AltSkew_H", "AltSkew_V", "SharpSkew_H", "SharpSkew_V"};

// Indexed by the style number that BorderStyles passes to DrawBorder; an entry out of place would
// label the wrong border.
const char* const BorderStyleNames[QuickBorderStyleCount] = {
    "bsNone", "bsUnknown", "bsRaised", "bsRounded", "bsBlack", "bsSingle", "bsFlatSingle",
    "bsOpaqueSingle", "bsMiterSingle", "bsOpaqueMiterSingle", "bsColorSingle",
    "bsColorMiterSingle", "bsRoomSingle", "bsDouble", "bsFlatDouble", "bsOpaqueDouble",
    "bsMiterDouble", "bsColorDouble", "bsOutlineDouble", "bsOpaqueDoubleAlt"};

// ---- the sheet ------------------------------------------------------------------------------------

class TSheet {
 public:
  // S_ is set before the body runs because Px depends on it. The metrics get whole pixels per
  // inch, for example 144 at scale 1.5.
  explicit TSheet(float Scale) : S_(Scale) {
    Metrics_.SetPPI(static_cast<int32_t>(std::lround(96 * Scale)), static_cast<int32_t>(std::lround(96 * Scale)));
    DIB_ = std::make_unique<TDIB>(Px(SheetWidth), Px(SheetHeight), 32, true);
    // The background goes down first; the sections then paint over it.
    DIB_->FillRect(vcl::Rect(0, 0, DIB_->Width(), DIB_->Height()), Background, 256);
  }

  // Works once per sheet: the bitmap is moved out at the end, and a second call would draw through
  // a null pointer. The origins are in sheet units and keep the five blocks apart, so a block that
  // grows may run into the next.
  std::unique_ptr<TDIB> Render() {
    VectorFrames(10, 10);
    ClassicFrames(720, 10);
    BorderStyles(720, 236);
    ArrowsAndKnobs(720, 470);
    CornerStyles(10, 780);
    // The move must be written out, since DIB_ is a member and a unique_ptr can't be copied.
    return std::move(DIB_);
  }

 private:
  // Rounds to the nearest pixel, halves away from zero: 5 units at scale 1.5 are 7.5 and become 8.
  int32_t Px(float Units) const { return static_cast<int32_t>(std::lround(Units * S_)); }
  float F(float Units) const { return Units * S_; }
  // A pixel-aligned rectangle of sheet units (whole pixels at every scale).
  vcl::TRect PixelRect(float X, float Y, float W, float H) const {
    // Rounds the edges and not the size, so neighbours that share an edge in units share it in
    // pixels. The width can then vary by a pixel: at scale 1.5 one unit from 0 covers 0 to 2, and
    // one unit from 1 covers 2 to 3.
    return vcl::Rect(Px(X), Px(Y), Px(X + W), Px(Y + H));
  }

  // X and Y are the top left corner of the first character. There is no wrapping or clipping to a
  // cell, so the caller must leave enough room.
  void Text(float X, float Y, const std::string& S, uint32_t Color = LabelColor) {
    for (size_t I = 0; I < S.size(); ++I) {
      const TGlyph* G = FindGlyph(S[I]);
      if (!G) continue;
      for (int Row = 0; Row < 7; ++Row)
        for (int Col = 0; Col < 5; ++Col) {
          if (G->Rows[Row][Col] != '#') continue;
          TDIB::TSubpixelBox Box;
          // Left unrounded so that font pixels keep equal sizes at fractional scales. With X = 10
          // and scale 1.5, the second character starts at (10 + 6) * 1.5 = 24.
          Box.Left = F(X + GlyphAdvance * static_cast<float>(I) + static_cast<float>(Col));
          Box.Top = F(Y + static_cast<float>(Row));
          Box.Right = Box.Left + S_;
          Box.Bottom = Box.Top + S_;
          DIB_->FillRectSubpixel(Box, 0, Color, 256);
        }
    }
  }
  void Heading(float X, float Y, const std::string& S) { Text(X, Y, S, HeadingColor); }

  // Frame geometry covering whole pixels: edges on pixel boundaries (pixel centres are integers).
  TFrameGeometry Geometry(float X, float Y, float W, float H) const {
    TFrameGeometry G;
    // The half pixel moves from centre to edge coordinates: X = 10 and W = 80 at scale 1 give 9.5
    // and 89.5, which cover pixels 10 to 89 exactly.
    G.X1 = static_cast<float>(Px(X)) - 0.5f;
    G.Y1 = static_cast<float>(Px(Y)) - 0.5f;
    G.X2 = static_cast<float>(Px(X + W)) - 0.5f;
    G.Y2 = static_cast<float>(Px(Y + H)) - 0.5f;
    // Borrowed from the sheet, so the geometry must not outlive it.
    G.Metrics = &Metrics_;
    return G;
  }

  void VectorFrames(float X0, float Y0) {
    Heading(X0, Y0, "Vector frames: [bsxSingle] up, half, down   [bsxDouble,bsxGradient] up, half, down");
    const float LabelW = 160, CellW = 88, RowH = 30;
    const float Mixes[3] = {0, 0.5f, 1};
    const TQuickBorderStyleEx Borders[2] = {BorderExBit(bsxSingle),
                                            static_cast<TQuickBorderStyleEx>(BorderExBit(bsxDouble) | BorderExBit(bsxGradient))};
    float Y = Y0 + 16;
    // Takes one row per style and relies on the vector styles being numbered without gaps up to
    // FS_Pad2Color.
    for (int Style = FS_VectorTransparent; Style <= FS_Pad2Color; ++Style, Y += RowH) {
      Text(X0, Y + 8, FrameStyleNames[Style]);
      for (int B = 0; B < 2; ++B)
        for (int M = 0; M < 3; ++M) {
          // The border set picks a group of three columns and the mix a column within it. The last
          // cell, B = 1 and M = 2, is column 5 and spans 610 to 690, clear of the block at 720.
          const float X = X0 + LabelW + CellW * static_cast<float>(B * 3 + M);
          TFrameGeometry G = Geometry(X, Y, CellW - 8, RowH - 6);
          G.Style = static_cast<uint8_t>(Style);
          G.Mix = Mixes[M];
          G.BorderEx = Borders[B];
          G.Color1 = 0x00B08A68;  // platform order: red 0x68, green 0x8A, blue 0xB0
          G.Color2 = BackgroundPlatform;
          G.Color3 = Style == FS_Pad2Color ? 0x003C78D8 : 0;
          for (uint8_t& C : G.Corners) C = BC_Rounded_Medium;
          DrawFrame(G, *DIB_);
        }
    }
  }

  void ClassicFrames(float X0, float Y0) {
    Heading(X0, Y0, "Classic frames: up, down");
    const TBorderColors Colors = MakeBorderColors(0x00B8B0A8, 40);
    const float LabelW = 100, CellW = 56, RowH = 34;
    float Y = Y0 + 16;
    for (int Style = FS_Ruz3D; Style <= FS_RuzFlatOld; ++Style) {
      // Counts from the first classic style; even numbers go to the left column and odd ones to
      // the right. FS_RuzFlat has index 2 and so opens the second row on the left.
      const int Index = Style - FS_Ruz3D;
      const float X = X0 + static_cast<float>(Index % 2) * (LabelW + 2 * CellW + 10);
      const float RowY = Y + static_cast<float>(Index / 2) * RowH;
      Text(X, RowY + 9, FrameStyleNames[Style]);
      for (int Down = 0; Down < 2; ++Down)
        DrawClassicFrame(static_cast<uint8_t>(Style), *DIB_,
                         PixelRect(X + LabelW + CellW * static_cast<float>(Down), RowY, CellW - 8, RowH - 8),
                         Down != 0, Colors);
    }
  }

  void BorderStyles(float X0, float Y0) {
    Heading(X0, Y0, "Border styles");
    const TBorderColors Colors = MakeBorderColors(0x00B8B0A8, 40);
    const float ColW = 215, RowH = 22;
    for (int Style = 0; Style < QuickBorderStyleCount; ++Style) {
      const float X = X0 + static_cast<float>(Style % 2) * ColW;
      const float Y = Y0 + 16 + static_cast<float>(Style / 2) * RowH;
      const vcl::TRect R = PixelRect(X, Y, 40, RowH - 6);
      // The plate is filled before the border, which would otherwise be painted over.
      DIB_->FillRect(R, 0xFFB0B8C0, 256);
      DrawBorder(static_cast<uint8_t>(Style), *DIB_, R, Colors);
      Text(X + 48, Y + 4, BorderStyleNames[Style]);
    }
  }

  void ArrowsAndKnobs(float X0, float Y0) {
    Heading(X0, Y0, "Arrows: filled, filled with notch, stroked   Knobs");
    const double Pi = 3.14159265358979323846;
    const double Angles[4] = {0, Pi / 2, Pi, 1.5 * Pi};
    for (int Row = 0; Row < 3; ++Row)
      for (int A = 0; A < 4; ++A) {
        const float CX = X0 + 14 + 30 * static_cast<float>(A), CY = Y0 + 32 + 30 * static_cast<float>(Row);
        // Bit 0 is set for the stroked row only; with the constant 2 added in the call, the rows
        // pass 2, 2 and 3.
        const int32_t Flags = Row == 2 ? 1 : 0;
        // The first two rows have the same flags and differ only in this width: 0 gives the plain
        // head, 1.6 units the notched one.
        const double Width = Row == 0 ? 0.0 : F(1.6f);
        // The vertical centre is passed before the horizontal one.
        DrawArrowShape(*DIB_, 0xFF283848, Flags | 2, Angles[A], Width, 1.0, F(9), F(CY), F(CX));
      }
    const float Positions[3] = {0.15f, 0.5f, 0.85f};
    for (int K = 0; K < 3; ++K) Knob(X0 + 175 + 78 * static_cast<float>(K), Y0 + 62, 26, Positions[K]);
  }

  // A knob: a rim of line paint with a ring ramp, a radially lit cap and a pointer line.
  void Knob(float CXu, float CYu, float Ru, float Position) {
    dovrender::IRenderer* R = DIB_->Renderer();
    const double CX = F(CXu), CY = F(CYu), Radius = F(Ru), Grow = F(2.5f);
    const uint32_t Rim = DIBToRendererColor(0xFF505A66), CapLight = DIBToRendererColor(0xFFF4F6F8),
                   CapDark = DIBToRendererColor(0xFF8A96A4);
    // Both paints are set up before AddSoftEllipse draws with them. The line gradient reaches
    // Radius + Grow so that its ramp spans the rim.
    R->SetRadialGradient(CX, CY, Radius + Grow, 0, 0, 1.0, dovrender::kLinePaint);
    AddShadeRampFrom(*DIB_, Rim, 200, dovrender::kLinePaint, 1.0f, -40, 50);
    // The centre lies up and left of the knob's, which puts the light there: for a radius of 26
    // units it is 9.1 to the left and 10.4 up.
    R->SetRadialGradient(CX - 0.35 * Radius, CY - 0.4 * Radius, 1.5 * Radius, 0, 0, 1.0, dovrender::kFillPaint);
    AddGradientRamp(*DIB_, CapLight, CapDark, dovrender::kFillPaint, RampSmooth, 0.3f);
    AddSoftEllipse(*DIB_, CX, CY, Radius, Grow);
    // Y grows downwards, so position 0 gives 135 degrees, which points down and left, and position
    // 0.5 gives 270 degrees, straight up.
    const double Angle = (0.75 + 1.5 * Position) * 3.14159265358979323846;  // 7:30 to 4:30 o'clock
    const double DX = std::cos(Angle), DY = std::sin(Angle);
    // Drops any path left from before, so that the stroke below draws the pointer alone.
    R->ResetPath();
    R->MoveTo(CX + DX * 0.35 * Radius, CY + DY * 0.35 * Radius);
    R->LineTo(CX + DX * 0.85 * Radius, CY + DY * 0.85 * Radius);
    // The line paint still holds the rim's ramp; a plain colour must replace it before the stroke.
    R->SetLineColor(DIBToRendererColor(0xFF1C2630));
    R->SetLineWidth(F(2.5f));
    R->DrawPath(dovrender::kDrawStroke);
  }

  void CornerStyles(float X0, float Y0) {
    Heading(X0, Y0, "Corner styles (all four corners, skews on two opposite corners)");
    const float CellW = 143, CellH = 88;
    int Cell = 0;
    // Draws one cell and moves on to the next. Cell is captured by reference and lives across
    // calls, so the skews can take two cells per style without upsetting the grid of eight
    // columns.
    auto Draw = [&](uint8_t Style, const uint8_t (&Corners)[4], const std::string& Name) {
      const std::string StyleName = CornerStyleNames[Style];
      const float X = X0 + static_cast<float>(Cell % 8) * CellW;
      const float Y = Y0 + 16 + static_cast<float>(Cell / 8) * CellH;
      ++Cell;
      const bool Tall = StyleName.size() > 2 && StyleName.compare(StyleName.size() - 2, 2, "_V") == 0;
      const float W = Tall ? 44 : 96, H = Tall ? 64 : 44;
      // Centres the shape below its label. A 96 x 44 shape starts 18.5 units right of and 25 below
      // the cell's corner, a 44 x 64 one 44.5 and 15.
      TFrameGeometry G = Geometry(X + (CellW - 10 - W) / 2, Y + 12 + (70 - H) / 2, W, H);
      std::memcpy(G.Corners, Corners, 4);
      DrawFrameShape(G, *DIB_);
      dovrender::IRenderer* R = DIB_->Renderer();
      // Colours alternate with the style number, so both cells of a skew share one.
      R->SetFillColor(DIBToRendererColor(Style % 2 ? 0xFF3A5878 : 0xFF4A6A5A));
      // Fills the path that DrawFrameShape left in the renderer; nothing may reset the path
      // between the two.
      R->DrawPath(dovrender::kDrawFill);
      Text(X, Y, Name);
    };
    for (int Style = 0; Style < BtnCornerStyleCount; ++Style) {
      const uint8_t S = static_cast<uint8_t>(Style);
      // Holds only while the skew styles are the last ones in the numbering.
      const bool Skew = Style >= BC_Skew_H;
      if (!Skew) {
        const uint8_t All[4] = {S, S, S, S};
        Draw(S, All, CornerStyleNames[Style]);
        continue;
      }
      // Corners run clockwise from the top left, so entries 0 and 2 are the TL+BR pair and 1 and 3
      // the TR+BL pair.
      const uint8_t Main[4] = {S, BC_Square, S, BC_Square};
      const uint8_t Other[4] = {BC_Square, S, BC_Square, S};
      Draw(S, Main, std::string(CornerStyleNames[Style]) + " TL+BR");
      Draw(S, Other, std::string(CornerStyleNames[Style]) + " TR+BL");
    }
  }

  float S_;
  TDispMetrics Metrics_;
  // Null once Render has handed the bitmap to its caller.
  std::unique_ptr<TDIB> DIB_;
};

}  // namespace

// The sheet is a temporary; the bitmap outlives it because Render moves ownership to the caller.
std::unique_ptr<TDIB> RenderFrameSheet(float Scale) { return TSheet(Scale).Render(); }

// Exact comparison works because 1, 1.5 and 2 have exact float values. Other scales give null, so
// a value added to SheetScales needs a name here too: the tool joins the result to a path without
// a check.
const char* SheetFileName(float Scale) {
  if (Scale == 1.0f) return "framesheet-1.png";
  if (Scale == 1.5f) return "framesheet-1.5.png";
  if (Scale == 2.0f) return "framesheet-2.png";
  return nullptr;
}

}  // namespace framesheet
