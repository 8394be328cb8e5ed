// The caption label's face: its options and the text flags they make, the auto-size arithmetic,
// the ink extent it invalidates, and its painting (background shape, engraved look, text) through
// TQuickFont into a bitmap. The label control (TQuickLabel) owns one, lends it its font, forwards
// its properties, applies the bounds AutoSize returns and invalidates what UpdateOutsideRect
// reports.
//
// Coordinates: Bounds is the label's rectangle in its parent; TextRect, OutsideRect and the
// painting use the label's own coordinates ((0, 0) at its top-left). Colours Color and TextColor
// are platform colours (red in the low byte, no system colour indices); the font's Color, when
// not -1, is one as well. The face owns a font of its own and may borrow the control's instead.
// Interface thread only; nothing here calls out.
#pragma once

#include <cstdint>
#include <string>

#include "Classes.h"
#include "QuickFont.h"

class TDIB;
class TDispMetrics;

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };
enum TQuickLabelStyle : uint8_t { QL_Square, QL_Rounded, QL_RoundedTop, QL_RoundedBottom, QL_RoundedSubtle };

// TQuickLabelOptions: a 16-bit set of these bits.
enum : uint16_t {
  loAutoSize = 1 << 0,        // width and height follow the text
  loAutoWidth = 1 << 1,       // only the width
  loKeepInside = 1 << 2,      // an oversized text starts at the left (unless centred)
  loVCenter = 1 << 3,         // text centred vertically
  loVCenterUpper = 1 << 4,    // capitals centred vertically (wins over loVCenter)
  loWordWrap = 1 << 5,
  loEndEllipsis = 1 << 6,
  loPathEllipsis = 1 << 7,
  loTransparent = 1 << 8,     // no background
  loNoFlicker = 1 << 9,       // no effect
  loNoClicks = 1 << 10,       // clicks go through to what lies beneath
  loShowDisabled = 1 << 11,   // engraved look
  loNoMoveUp = 1 << 12,       // the text keeps the label's top (otherwise it starts a pixel higher)
  loHCenter = 1 << 13,        // forces taCenter
};
using TQuickLabelOptions = uint16_t;

// Text flags of a label: pixel-snapped, aligned, plus the flags of the options above.
uint32_t QuickLabelTextFlags(TAlignment Alignment, TQuickLabelOptions Options);

// Left edge of a centred label that changes width: the centre stays, and an odd difference leaves
// the extra pixel on the left (Left - Delta / 2 rounded towards minus infinity).
int32_t CentredLeft(int32_t Left, int32_t OldWidth, int32_t NewWidth);

class TQuickLabelFace {
 public:
  TQuickLabelFace();

  // Auto-size bounds reach this far: the text is never clipped by the label.
  static constexpr int32_t OpenSide = 1048576;
  static constexpr int32_t DefaultTextAlpha = 272;
  static constexpr uint32_t MeasureFlags = 0x308000;  // ink and box union, pixel-snapped

  // The text font: the face's own, or one the control lends (SetFont; null: the own again).
  TQuickFont& Font() const { return *Font_; }
  void SetFont(TQuickFont* Value) { Font_ = Value ? Value : &OwnFont_; }
  std::u16string Caption;
  TQuickLabelStyle Style = QL_Square;
  TTextLayout Layout = tlTop;     // stored; vertical placement comes from the options
  int32_t Color = 0xFFFFFF;       // background (the platform's window colour)
  int32_t TextColor = 0;          // used when the font has no colour of its own (-1)
  int32_t TextAlpha = DefaultTextAlpha;
  const TDispMetrics* Metrics = nullptr;  // line widths of the rounded styles; null: unscaled
  vcl::TRect Bounds = vcl::Bounds(0, 0, 64, 16);

  TAlignment Alignment() const { return Alignment_; }
  TQuickLabelOptions Options() const { return Options_; }
  uint32_t TextFlags() const { return TextFlags_; }
  // Stores the options and recomputes the text flags; loHCenter forces taCenter.
  void SetOptions(TQuickLabelOptions Value);
  void SetAlignment(TAlignment Value);  // re-applies the options
  bool Transparent() const { return (Options_ & loTransparent) != 0; }
  bool Solid() const { return (Options_ & loNoClicks) == 0; }
  bool AutoSizing() const { return (Options_ & (loAutoSize | loAutoWidth)) != 0; }

  // The bounds the text asks for (Bounds unchanged without an auto-size option, an empty font name
  // or while Reading a stream). The caller applies them (anchors suppressed).
  vcl::TRect AutoSizedBounds(bool Reading = false);
  // Applies AutoSizedBounds; true when they differ from Bounds. Then UpdateOutsideRect.
  bool AutoSize(bool Reading = false);
  // Recomputes OutsideRect; true when it changed (the old and the new area need painting).
  bool UpdateOutsideRect();
  const vcl::TRect& OutsideRect() const { return OutsideRect_; }

  // The text's rectangle: the label's, opened on the free side while auto-sizing, one pixel up
  // unless loNoMoveUp, one pixel shorter with loShowDisabled.
  vcl::TRect TextRect() const;
  // Background (unless transparent), the engraved light copy with loShowDisabled, the text.
  void Paint(TDIB* Bitmap);

  // Engraved colours of a background (platform colours): lightened by nearest(60 x luma) and
  // darkened by nearest(86 x luma), per channel, saturated.
  static int32_t EngravedLight(int32_t Background);
  static int32_t EngravedDark(int32_t Background);

 private:
  int32_t LineWidth() const;
  void FillBackground(TDIB* Bitmap) const;

  TQuickFont OwnFont_;
  TQuickFont* Font_ = &OwnFont_;
  TAlignment Alignment_ = taLeftJustify;
  TQuickLabelOptions Options_ = loAutoSize;
  uint32_t TextFlags_ = 0;
  vcl::TRect OutsideRect_;
};
