// The custom-drawn window of one popup menu level: TQuickPopupMenuWindow measures the children of
// its item, arranges them in columns that fit the work area, places itself at the popup point or
// beside the parent item, answers hit tests, scrolls horizontally when the columns do not fit,
// paints into a 32-bit bitmap with the toolkit's fonts and animates selection glows, the opening
// flash and its alpha. It never takes the keyboard focus: the menu's modal loop feeds it.
//
// This file is the portable part (layout, painting, animation arithmetic). The window system's
// side (the window, its scroll bar, the layered alpha, the click fade) is in
// QuickMenuWindowWin32.cpp; InstallQuickMenuWindows makes the menus open these windows.
// Interface thread only. The menu owns and frees its windows; a window registered with the shared
// animation timer leaves it in its destructor. Colours are $00BBGGRR (the props'), alphas 0..255
// for the window, 0..256 for drawing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Numb.h"
#include "QuickPopup.h"

class TDIB;

struct TColumnInfo {
  int32_t FirstItem = 0;
  int32_t Width = 0;
  int32_t Gap = 0;  // pixels after the column
};

// Text widths for measuring. The default asks the fonts; layout tests give fixed widths.
class TMenuTextMetrics {
 public:
  virtual ~TMenuTextMetrics() = default;
  virtual int32_t TextWidth(TQuickFont& Font, const std::u16string& Text);
};

// The text a row shows: the caption without accelerator marks (literal with qmfNormalCaption); for
// a titled separator the title after the leading "-".
std::u16string MenuRowText(const vcl::TMenuItem& Item, TQuickMenuItemFlags Flags, uint8_t Separator);
// "Ctrl+Shift+A", "F5", "Del": the text of a shortcut word; empty for none.
std::u16string ShortCutText(vcl::TShortCut ShortCut);

struct TMenuItemSize {
  int32_t Width = 0;
  int32_t Height = 0;
};
// Measures one row. A glyph icon grows Props.IconGutter.
TMenuItemSize MeasureMenuItem(TQuickMenuProp& Props, const vcl::TMenuItem& Item, const TMenuInfo& Info,
                              bool CheckGutterShown, bool ArrowGutterShown, TMenuTextMetrics& Text);

// The knob length the menu's scroll bar asks for on a track of Track pixels: a quarter plus 2,
// or 128 for tracks of 504 pixels and more.
int32_t MenuScrollKnobWidth(int32_t Track);

// The alpha of a click fade after Elapsed milliseconds: (5001^f - 1) * Start / 5000 with
// f = 1 - Elapsed / 1152; 0 or less ends the fade.
int32_t ClickFadeAlpha(int32_t Elapsed, int32_t StartAlpha);
// 0.01 ^ (Interval / Time): the per-tick factor leaving 1 % of a difference after Time ms.
double AnimFactor(int32_t Interval, double Time);

class TQuickPopupMenuWindow : public TQuickMenuWindow {
 public:
  TQuickPopupMenuWindow(TQuickPopupMenu* Menu, vcl::TMenuItem* Item, int32_t Level);
  ~TQuickPopupMenuWindow() override;

  // ---- TQuickMenuWindow
  void LayoutAt(int32_t X, int32_t Y) override { Layout(X, Y, 0); }
  void SetTargetAlpha(int32_t Alpha) override;
  void SelectionChanged(int32_t Old, int32_t New) override;
  void ScrollToItem(int32_t Index) override;
  void ScrollSteps(int32_t Steps) override;
  int32_t ItemAt(vcl::TPoint Screen) const override;

  // Arranges and places the window; Alignment 0: left edge at X, 1: right edge at X, 2: centred.
  void Layout(int32_t X, int32_t Y, int32_t Alignment);
  // The item under a client point, -1 for none.
  int32_t ItemAtClient(int32_t X, int32_t Y) const;
  // The client area less the border and the scroll bar.
  vcl::TRect InnerRect() const;
  int32_t ClientWidth() const { return Bounds.Width(); }
  int32_t ClientHeight() const { return Bounds.Height(); }
  // Row rectangle on screen of the client (scroll offset applied).
  vcl::TRect ItemClientRect(int32_t Index) const;
  void InvalidateItem(int32_t Index);
  // Moves the scroll bar at once (clamped to its range); its change scrolls the rows.
  void SetScrollPosition(int32_t Position);
  int32_t ScrollOffset() const { return ScrollOffset_; }
  // A press inside the window: the scroll bar's glide (smoothing or inertia) stops where it is.
  void StopScrolling() override;
  // A horizontal pan at client x: Begin remembers the position plus x, later steps move the bar
  // to that value less x, gliding on when the step comes from the system's inertia.
  void PanGesture(int32_t X, bool Begin, bool Inertia);

  // Paints the part Clip (client coordinates) into Target, a bitmap of the client's size.
  void Paint(TDIB& Target, const vcl::TRect& Clip);
  // The row of an item in a new bitmap of the row's size, filled with BackColor first.
  std::unique_ptr<TDIB> CaptureItemPicture(int32_t Index);
  // One call of the shared animation timer: TicksDue intervals have passed.
  void Animate(int32_t TicksDue);
  // Registers with the shared animation timer (when shown).
  void StartAnimation();

  const std::vector<TColumnInfo>& Columns() const { return Columns_; }
  bool CheckGutterShown() const { return CheckGutterShown_; }
  bool ArrowGutterShown() const { return ArrowGutterShown_; }
  int32_t TotalWidth() const { return TotalWidth_; }
  // The horizontal scroll bar, a child of the window shown when the columns do not fit.
  TNumBar& ScrollBar() const { return *ScrollBar_; }
  bool ScrollBarShown() const { return ScrollBar_->Visible(); }
  float CurrentAlpha() const { return CurrentAlpha_; }
  int32_t TargetAlpha() const { return TargetAlpha_; }
  float OpeningFlash() const { return OpeningFlash_; }
  bool Glowing(int32_t Index) const;

  // Text widths for measuring (tests); nullptr: the fonts.
  void SetTextMetrics(TMenuTextMetrics* Metrics) { TextMetrics_ = Metrics; }

 protected:
  // ---- the window system's side
  // The work area of the monitor nearest to a screen point (the desktop's when none is found).
  virtual vcl::TRect WorkAreaAt(vcl::TPoint Screen) const = 0;
  virtual void PlaceWindow(const vcl::TRect& ScreenBounds) = 0;
  virtual void InvalidateClient(const vcl::TRect& Client) = 0;
  virtual void UpdateNow() {}
  virtual void ApplyAlpha(int32_t Alpha) = 0;
  virtual void MovePointer(vcl::TPoint Screen) { (void)Screen; }
  // Single-finger horizontal panning on while the scroll bar shows; gestures off otherwise.
  virtual void AllowPanning(bool On) { (void)On; }
  // The bar's change: deeper windows close, the rows scroll to the bar's shown position.
  void ScrollBarChange(vcl::TObject* Sender);
  void ScrollBarSetKnobWidth(vcl::TObject* Sender, int32_t& KnobWidth);

  int32_t AnimationLevel() const;
  bool AnimRegistered_ = false;

 private:
  void CreateScrollBar();
  void PaintItem(TDIB& Target, int32_t Index, const vcl::TRect& Row);
  void PaintGutterMark(TDIB& Target, int32_t Index, const vcl::TMenuItem& Child, const vcl::TRect& Row, float Shift);
  int32_t ColumnLeft(int32_t Column) const;  // before scrolling
  int32_t CheckGutterWidth() const;
  int32_t ArrowGutterWidth() const;
  void AddGlow(int32_t Index);
  static void FC_API AnimProc(void* Target);

  std::vector<TColumnInfo> Columns_;
  bool CheckGutterShown_ = true, ArrowGutterShown_ = true;
  int32_t TotalWidth_ = 0;
  int32_t ScrollOffset_ = 0;
  std::unique_ptr<TNumBar> ScrollBar_;
  int32_t GestureStart_ = 0;  // scroll position plus the pan's x at its start
  std::vector<int32_t> GlowingItems_;
  double GlowRise_ = 0, GlowFall_ = 0, Opening_ = 0;
  float OpeningFlash_ = 0;
  float CurrentAlpha_ = 255;
  int32_t TargetAlpha_ = 255;
  double FadeFactor_ = 0;
  TMenuTextMetrics* TextMetrics_ = nullptr;
};

// Makes the popup menus open TQuickPopupMenuWindows (Windows); answers the previous factory.
TQuickMenuWindowFactory InstallQuickMenuWindows();
