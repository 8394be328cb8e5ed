#include "CursorGlyphFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DIBmp.h"
#include "QuickFont.h"

namespace {

constexpr float CursorFontHeight = 16;
constexpr float OutlineWeight = 1.25f;
// The share of the outline's widening that goes to x. The module widens x by (1 + share) and y by
// (1 - share) of the weight: 0 grows the rim by the same amount on all four sides, where 1 would
// leave horizontal edges (the arrow's notch, bars) without any black edge.
constexpr float OutlineWeightAspect = 0;
// A glyph box beyond this side is no cursor glyph (a broken font); it is refused, not drawn.
constexpr double MaxGlyphSide = 8192;

struct TInkBox {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
};

// The ink of Text drawn with its first pen position at (0, 0) as the top of the line: whole
// pixels, as the module places glyph bitmaps. False when nothing would be drawn.
bool MeasureInk(TQuickFont& Font, const std::u16string& Text, TInkBox& Box) {
  TDIB Probe(1, 1, 32, true);
  TQFRectF Rect{0, 0, 0, 0};
  DrawTextF(&Probe, &Font, Text, 256, 0xFFFFFFFF, FC_TF_MEASURE_ONLY | FC_TF_RESULT_INK, Rect);
  const bool Finite = std::isfinite(Rect.Left) && std::isfinite(Rect.Top) && std::isfinite(Rect.Right) &&
                      std::isfinite(Rect.Bottom);
  if (!Finite || Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) return false;
  if (Rect.Right - Rect.Left > MaxGlyphSide || Rect.Bottom - Rect.Top > MaxGlyphSide) return false;
  if (std::fabs(Rect.Left) > MaxGlyphSide || std::fabs(Rect.Top) > MaxGlyphSide) return false;
  Box.Left = static_cast<int32_t>(std::floor(Rect.Left));
  Box.Top = static_cast<int32_t>(std::floor(Rect.Top));
  Box.Right = static_cast<int32_t>(std::ceil(Rect.Right));
  Box.Bottom = static_cast<int32_t>(std::ceil(Rect.Bottom));
  return true;
}

// The baseline of a line whose top is at 0, as the module rounds it (the cursor font's ascent is 0).
int32_t BaselineOffset(TQuickFont& Font) {
  FcMetrics Metrics{};
  if (!Font.GetMetrics(Metrics) || !std::isfinite(Metrics.Ascent)) return 0;
  return static_cast<int32_t>(std::floor(std::clamp<double>(Metrics.Ascent, -MaxGlyphSide, MaxGlyphSide) + 0.5));
}

// How far a box centre lies beyond a target centre, both given doubled (Left + Right), in whole
// pixels (ties to even).
int32_t CentreOffset(int32_t DoubledCentre, int32_t DoubledTarget) {
  return static_cast<int32_t>(std::nearbyint((DoubledCentre - DoubledTarget) / 2.0));
}

std::unique_ptr<TCursorGlyphFont>& UnitFont() {
  static std::unique_ptr<TCursorGlyphFont> Font;
  return Font;
}

}  // namespace

TCursorGlyphFont::TCursorGlyphFont(std::string FontFile) : FontFile_(std::move(FontFile)) {}

TCursorGlyphFont::~TCursorGlyphFont() = default;

TQuickFont& TCursorGlyphFont::Font() {
  if (!Font_) {
    auto Created = std::make_unique<TQuickFont>();
    Created->SetName(FontFile_);
    Created->SetHeight(CursorFontHeight);
    Created->SetWeightAspect(OutlineWeightAspect);
    Created->SetHinting(QFH_Internal);
    Created->SetFontFlags(Created->FontFlags() | FC_FF_SYMBOL);
    Font_ = std::move(Created);
  }
  return *Font_;
}

// The module draws a fallback text face for a missing file; its letters are no cursor shapes.
bool TCursorGlyphFont::FontFileFound() {
  TQuickFont& F = Font();
  if (F.Dirty()) F.Realize();
  FcFont* Handle = F.Handle();
  if (!Handle || !Handle->Ops || !Handle->Ops->GetSource) return false;
  char Path[1024] = {};
  return Handle->Ops->GetSource(Handle, Path, static_cast<int32_t>(sizeof(Path))) == 1;
}

void TCursorGlyphFont::SelectPass(int32_t PixelSize, TCursorGlyphPass Pass) {
  TQuickFont& F = Font();
  F.SetHeight(static_cast<float>(std::clamp<int32_t>(PixelSize, 1, 1000)));
  if (Pass == TCursorGlyphPass::Outline) {
    F.SetWeight(OutlineWeight);
    F.SetFilter(QFF_None);
  } else {
    F.SetWeight(0);
    F.SetFilter(QFF_Sharper);
  }
}

// A glyph that cannot be drawn (no memory, a bitmap refused) leaves the platform cursor: the
// cursors are built during the library's start-up, which must not fail for one of them.
bool TCursorGlyphFont::RenderGlyph(char Ch, int32_t PixelSize, TCursorGlyphPass Pass, TCursorGlyph& Out) {
  try {
    return TryRenderGlyph(Ch, PixelSize, Pass, Out);
  } catch (...) {
    Out = TCursorGlyph();
    return false;
  }
}

bool TCursorGlyphFont::TryRenderGlyph(char Ch, int32_t PixelSize, TCursorGlyphPass Pass, TCursorGlyph& Out) {
  Out = TCursorGlyph();
  if (Ch == 0) return false;
  const std::u16string Text(1, static_cast<char16_t>(static_cast<unsigned char>(Ch)));
  // Emboldening may grow the glyph more on one side (the module keeps the left edge and grows to
  // the right): the outline's origin is moved so that its ink is centred on the body's.
  SelectPass(PixelSize, TCursorGlyphPass::Body);
  if (!FontFileFound()) return false;
  TInkBox Ink;
  if (!MeasureInk(Font(), Text, Ink)) return false;
  int32_t ShiftX = 0, ShiftY = 0;
  if (Pass == TCursorGlyphPass::Outline) {
    const TInkBox Body = Ink;
    SelectPass(PixelSize, TCursorGlyphPass::Outline);
    if (!MeasureInk(Font(), Text, Ink)) return false;
    ShiftX = CentreOffset(Ink.Left + Ink.Right, Body.Left + Body.Right);
    ShiftY = CentreOffset(Ink.Top + Ink.Bottom, Body.Top + Body.Bottom);
  }
  TQuickFont& F = Font();

  // The line's top-left at (-Ink.Left, -Ink.Top): the ink fills the scratch exactly.
  const int32_t Baseline = BaselineOffset(F);
  TDIB Scratch(Ink.Width(), Ink.Height(), 32, true);
  for (int32_t Y = 0; Y < Scratch.Height(); ++Y)
    std::memset(Scratch.RowPtr(Y), 0, static_cast<size_t>(Scratch.Width()) * 4);
  TQFRectF Rect{double(-Ink.Left), double(-Ink.Top), double(Ink.Width() - Ink.Left),
                double(Ink.Height() - Ink.Top)};
  DrawTextF(&Scratch, &F, Text, 256, 0xFFFFFFFF, 0, Rect);

  Out.Width = Scratch.Width();
  Out.Height = Scratch.Height();
  Out.OriginX = ShiftX - Ink.Left;
  Out.OriginY = ShiftY + Baseline - Ink.Top;
  Out.Coverage.resize(static_cast<size_t>(Out.Width) * Out.Height);
  bool Drawn = false;
  for (int32_t Y = 0; Y < Out.Height; ++Y) {
    const uint8_t* Row = Scratch.RowPtr(Y);
    for (int32_t X = 0; X < Out.Width; ++X) {
      const uint8_t Alpha = Row[X * 4 + 3];  // white text: the alpha byte is the coverage
      Out.Coverage[static_cast<size_t>(Y) * Out.Width + X] = Alpha;
      Drawn = Drawn || Alpha != 0;
    }
  }
  if (!Drawn) Out = TCursorGlyph();
  return Drawn;
}

void InitCursorGlyphFontUnit() {
  std::unique_ptr<TCursorGlyphFont>& Font = UnitFont();
  if (Font) return;
  Font = std::make_unique<TCursorGlyphFont>();
  SetCursorGlyphSource(Font.get());
  RebuildCursors();
}

void FinalizeCursorGlyphFontUnit() {
  std::unique_ptr<TCursorGlyphFont>& Font = UnitFont();
  if (!Font) return;
  ReleaseCursors();
  SetCursorGlyphSource(nullptr);
  Font.reset();
}
