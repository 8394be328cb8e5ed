// The cursor glyph source of the real library: renders the glyphs of the cursor font
// ("QVCursors.qvfont") through TQuickFont and the font-cache module. The library start-up installs
// one with InitCursorGlyphFontUnit, which rebuilds the cursors with its glyphs; unload removes it.
// Coverage is 0..255, rows top-down; the origin is the glyph origin (x 0 on the baseline), which
// the cursor font makes the hot spot.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "QuickDispMetricsCursors.h"

class TQuickFont;

class TCursorGlyphFont : public TCursorGlyphSource {
 public:
  // FontFile as a toolkit font names it: no extension gets ".ttf", no folder is looked up in the
  // font folders from the last to the first.
  explicit TCursorGlyphFont(std::string FontFile = CursorFontFile);
  ~TCursorGlyphFont() override;
  TCursorGlyphFont(const TCursorGlyphFont&) = delete;
  TCursorGlyphFont& operator=(const TCursorGlyphFont&) = delete;

  // Height = PixelSize (1..1000); Outline: weight 1.25 grown equally on all sides, no filter, its
  // origin placed so that it is centred on the body; Body: weight 0, sharper filter. False when the
  // module or the font file is missing (a fallback face does not count) or the glyph draws nothing.
  bool RenderGlyph(char Ch, int32_t PixelSize, TCursorGlyphPass Pass, TCursorGlyph& Out) override;

 private:
  bool TryRenderGlyph(char Ch, int32_t PixelSize, TCursorGlyphPass Pass, TCursorGlyph& Out);
  TQuickFont& Font();  // created on first use
  void SelectPass(int32_t PixelSize, TCursorGlyphPass Pass);  // height, weight and filter
  bool FontFileFound();

  std::string FontFile_;
  std::unique_ptr<TQuickFont> Font_;
};

// Library start-up, after the display metrics unit: installs the process-wide cursor font as the
// glyph source and rebuilds the cursors. Finalisation: releases the cursors, removes the source and
// frees the cursor font. A second call of either does nothing.
void InitCursorGlyphFontUnit();
void FinalizeCursorGlyphFontUnit();
