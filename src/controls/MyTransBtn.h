// The toolkit's push button: TCustomQuickBtn is a windowless selector (value 0 up, 1 down) that shows
// a frame of one of the frame styles with shaped corners, a glyph cell of a bitmap strip, a caption
// and an optional drop-down arrow. It clicks on release (or on press), toggles and stays down, opens
// a popup menu at one of its edges, answers an accelerator key and fades its pressed and hover
// looks on the shared animation timer. TQuickBtn keeps the selector's value and a text callback in
// step with Down.
//
// Interface thread only. Colours are $00BBGGRR platform words. Effect levels run 0..12288
// (12288 fully on). A button owns its own glyph and borrows a shared one (of a bitmap list or a
// source button), the popup menu and the source button. OnClick, OnGetText and BeforePopup may free
// other controls but not the button itself while it is pressed or its menu is open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "BtnFrames.h"
#include "CommonQuickControlsWheels.h"

class TDIBmp;
class TDIBmpList;
class TQuickMenuWindow;

// Option bits of TCustomQuickBtn::Options.
using TTransBtnOptions = uint32_t;
inline constexpr TTransBtnOptions tbDirectClick = 1u << 0;
inline constexpr TTransBtnOptions tbNoRelease = 1u << 1;
inline constexpr TTransBtnOptions tbNoLostFocus = 1u << 2;
inline constexpr TTransBtnOptions tbShowPressed = 1u << 3;
inline constexpr TTransBtnOptions tbShowDisabled = 1u << 4;
inline constexpr TTransBtnOptions tbOnOver = 1u << 5;
inline constexpr TTransBtnOptions tbHasDownGlyph = 1u << 6;
inline constexpr TTransBtnOptions tbHasDisabledGlyph = 1u << 7;
inline constexpr TTransBtnOptions tbHasOnOverGlyph = 1u << 8;
inline constexpr TTransBtnOptions tbAutoOnOverGlyph = 1u << 9;
inline constexpr TTransBtnOptions tbAutoDisabledGlyph = 1u << 10;
inline constexpr TTransBtnOptions tbAutoSize = 1u << 11;
inline constexpr TTransBtnOptions tbBorder = 1u << 12;
inline constexpr TTransBtnOptions tbFocusParent = 1u << 13;
inline constexpr TTransBtnOptions tbTransparent = 1u << 14;
inline constexpr TTransBtnOptions tbOwnPopupProp = 1u << 15;
inline constexpr TTransBtnOptions tbFlatCornersOnPopup = 1u << 16;
inline constexpr TTransBtnOptions tbHiddenAnim = 1u << 17;
inline constexpr TTransBtnOptions tbDownArrow = 1u << 18;
inline constexpr TTransBtnOptions tbHighlight = 1u << 19;
inline constexpr TTransBtnOptions tbCanEdit = 1u << 20;
inline constexpr TTransBtnOptions tbSplitList = 1u << 21;
inline constexpr TTransBtnOptions tbGlyphFromValue = 1u << 22;
inline constexpr TTransBtnOptions tbNoText = 1u << 23;
inline constexpr TTransBtnOptions tbLeftPopupAlign = 1u << 24;
inline constexpr TTransBtnOptions tbTextFillWidth = 1u << 25;
inline constexpr TTransBtnOptions tbTextCenterUpper = 1u << 26;
inline constexpr TTransBtnOptions tbTextCenterGlyph = 1u << 27;
inline constexpr TTransBtnOptions tbTextMidEllipsis = 1u << 28;
inline constexpr TTransBtnOptions tbNoAutoMargins = 1u << 29;
inline constexpr TTransBtnOptions tbTrashGlyph = 1u << 30;
inline constexpr TTransBtnOptions tbLightenCaption = 1u << 31;

using TTransBtnOptions2 = uint8_t;
inline constexpr TTransBtnOptions2 tbStayDown = 1u << 0;
inline constexpr TTransBtnOptions2 tbSorted = 1u << 1;
inline constexpr TTransBtnOptions2 tbNoTree = 1u << 2;
inline constexpr TTransBtnOptions2 tbKeepStateOnPopup = 1u << 3;

enum TFXType : uint8_t { FX_None, FX_Blend, FX_Color, FX_HRasterBlend };
enum TPopupAlign : uint8_t { Popup_Right, Popup_Bottom, Popup_Normal, Popup_Left, Popup_Top };
// FX_OnPress, FX_OnOver and FX_OnDemand; FX_NoBlink, FX_BlinkOnPress, FX_BlinkOnOver.
using TFXBlink = knob::TFXBlink;
using TFXWhen = knob::TFXWhen;

inline constexpr int32_t FXFull = 12288;  // the effect level fully on
inline constexpr uint8_t NoAccelKey = 255;

// BorderStyle onto BorderStyleEx and back: the first style whose set equals Ex, bsNone for the
// empty set, bsUnknown when none matches.
TQuickBorderStyleEx BorderStyleToEx(TQuickBorderStyle Style);
TQuickBorderStyle BorderStyleFromEx(TQuickBorderStyleEx Ex);
// 1 with bsxSingle, else 2 with any double kind, else 0.
int32_t BorderWidthOfEx(TQuickBorderStyleEx Ex);
// The glyph's place in R (Spacing S, glyph GW x GH): on the side opposite the text.
vcl::TRect GlyphRectIn(const vcl::TRect& R, TTextAlign Align, int32_t S, int32_t GW, int32_t GH);
// The text flags of the caption for an alignment and the options.
uint32_t CaptionTextFlags(TTextAlign Align, TTransBtnOptions Options);

// One step of the effect level (0..FXFull) over Ticks intervals: towards Target by Attack or
// Release per tick. At either end a blink (Blink: the blink condition holds or one is pending)
// turns the direction and clears Pending. False when the level part has settled.
bool StepFXLevel(int32_t& Level, bool& Target, bool& Pending, int32_t Ticks, int32_t Attack, int32_t Release,
                 bool Blink);

using TBeforePopup = vcl::TDelegate<void(vcl::TObject* Sender, vcl::TPoint& P)>;
using TOnVectorDigiGetText = vcl::TDelegate<void(vcl::TObject* Sender, int32_t ThisValue, std::string& ThisText)>;

class TCustomQuickBtn : public TCustomSelector {
 public:
  explicit TCustomQuickBtn(vcl::TComponent* Owner);
  ~TCustomQuickBtn() override;
  const char* ClassName() const override { return "TCustomQuickBtn"; }

  // ---- state
  bool Down() const { return Down_; }
  virtual void SetDown(bool Value);
  // SetDown and, when it changed and Notify, Click.
  void SetDownNotify(bool Value, bool Notify);
  // SetDown with the effect at its end state at once (unless an effect is already running).
  void SetDownInstant(bool Value);
  bool Hover() const { return Hover_; }
  void SetHover(bool On);
  uint8_t ClickState() const { return ClickState_; }
  uint8_t PressedState() const { return PressedState_; }

  // ---- properties
  TTransBtnOptions Options() const { return Options_; }
  void SetOptions(TTransBtnOptions Value);
  TTransBtnOptions2 Options2() const { return Options2_; }
  void SetOptions2(TTransBtnOptions2 Value) { Options2_ = Value; }
  bool StayDown() const { return (Options2_ & tbStayDown) != 0; }
  void SetStayDown(bool Value);
  TBtnFrameStyle Style() const { return Style_; }
  void SetStyle(TBtnFrameStyle S);
  int32_t Spacing() const { return Spacing_; }
  void SetSpacing(int32_t V) { Spacing_ = V; Invalidate(); }
  TTextAlign TextAlign() const { return TextAlign_; }
  void SetTextAlign(TTextAlign V) { TextAlign_ = V; Invalidate(); }
  uint32_t ExtraColor() const { return ExtraColor_; }
  void SetExtraColor(uint32_t C) { ExtraColor_ = C; Invalidate(); }
  uint8_t AccelKey = NoAccelKey;
  TQuickBorderStyleEx BorderStyleEx() const { return BorderStyleEx_; }
  void SetBorderStyleEx(TQuickBorderStyleEx V) { BorderStyleEx_ = V; Invalidate(); }
  TQuickBorderStyle BorderStyle() const { return BorderStyleFromEx(BorderStyleEx_); }
  // bsUnknown is ignored.
  void SetBorderStyle(TQuickBorderStyle S);
  int32_t BorderWidthEx() const { return BorderWidthOfEx(BorderStyleEx_); }
  uint8_t Corner(int32_t Index) const { return Corners_[Index]; }
  void SetCorner(int32_t Index, TBtnCornerStyle C) { Corners_[Index] = C; Invalidate(); }
  void SetAllCorners(TBtnCornerStyle C);
  TPopupAlign PopupAlign = Popup_Right;
  vcl::TMouseButton PopupButton = vcl::mbRight;
  bool PreciseHitTest = false;
  bool HotMargins = false;

  // ---- glyph: cells normal, down, disabled, hover from QVIndex on (each when its option is set)
  TDIBmp* Glyph();  // the own glyph, created on first read
  void SetGlyph(TDIBmp* Value);
  TDIBmpList* BmpList() const { return BmpList_; }
  void SetBmpList(TDIBmpList* List);
  TCustomQuickBtn* SourceButton() const { return SourceButton_; }
  void SetSourceButton(TCustomQuickBtn* B);
  int32_t NumGlyphs() const;
  void SetNumGlyphs(int32_t N);
  int32_t QVIndex() const { return QVIndex_; }
  void SetQVIndex(int32_t V);
  int32_t GlyphWidth() const { return GlyphWidth_; }
  int32_t GlyphHeight() const { return GlyphHeight_; }
  int32_t DownCell() const { return DownCell_; }
  int32_t DisabledCell() const { return DisabledCell_; }
  int32_t OverCell() const { return OverCell_; }
  // Cell offsets, glyph size, auto size and auto trim after a glyph, list, option or effect change.
  void RefreshGlyph();

  // ---- effects
  TFXType FXType() const { return FXType_; }
  void SetFXType(TFXType T);
  TFXWhen FXWhen = TFXWhen::FX_OnPress;
  TFXBlink FXBlink = TFXBlink::FX_NoBlink;
  uint16_t FXAttack = 85, FXRelease = 64;  // level units per tick, 1..12288
  int32_t FXLevel() const { return FXLevel_; }
  bool FXTarget() const { return FXTarget_; }
  float FXAmount() const { return FXLevel_ / float(FXFull); }
  float ArrowFlash() const { return ArrowFlash_; }
  // ArrowFlash at 1, falling on the effect tick to 1 % in 650 ms: the drop-down arrow's bounce
  // after a press, and the flash of an arrow button another control stands for. Without the
  // shared animation timer nothing flashes (the flash is 0 at once); false then.
  bool FlashArrow();
  float FrameFlash = 0;
  bool BlinkPending() const { return BlinkPending_; }
  // Starts the effect towards Target; Blink adds one full rise and fall.
  void AnimateFX(bool Target, bool Blink);
  // One timer step of n intervals of IntervalMs; false when everything has settled.
  bool StepFX(int32_t Ticks, int32_t IntervalMs);

  // ---- popup
  // Opens Menu at the edge of PopupAlign (Flags bit 0: the menu is at least as wide as the edge);
  // returns when the menu has closed.
  void ShowPopup(vcl::TPopupMenu* Menu, TPopupAlign Align, int32_t Flags);
  // The popup point (control coordinates) and the span of the edge it opens from.
  vcl::TPoint PopupPoint(TPopupAlign Align, int32_t& SpanStart, int32_t& SpanLength);
  TBeforePopup BeforePopup;

  vcl::TNotifyEvent OnPaint;
  vcl::TNotifyEvent OnPaintCaption;

  // ---- selector and control
  void SetValueEx(int32_t V, bool Notify) override;
  void SetHighVisibility(THighVisibilityMode Mode) override;
  void Loaded() override;
  // A freed bitmap list or source button is forgotten, and with it the glyph it lent.
  void Notification(vcl::TComponent* Component, vcl::TOperation Operation) override;
  void UpdateHotRect() override;
  void ChangeScale(int32_t M, int32_t D) override;
  void Click() override;
  void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(vcl::TShiftState Shift, int32_t X, int32_t Y) override;
  void DoTouch() override;
  void DoContextPopup(vcl::TPoint MousePos, bool& Handled) override;
  vcl::TPopupMenu* GetPopupMenu() override;
  void Dispatch(vcl::TMessage& Message) override;
  // True when the client point lies on the button (the frame's shape with PreciseHitTest).
  bool HitsPoint(int32_t X, int32_t Y);

  // The colours of the classic frames and the engraved caption (from Color at depth 86).
  const TBorderColors& BevelColors() const { return BevelColors_; }
  const TDispMetrics& Metrics() const;

 protected:
  void Paint() override;
  virtual void DrawGlyph(const vcl::TRect& R);
  void DrawButton(const vcl::TRect& R);
  void DrawCaption(TDIB& DIB, const vcl::TRect& T, const vcl::TRect& G, uint32_t Color);
  // The frame as it is drawn on R.
  TFrameGeometry FrameGeometryOn(const vcl::TRect& R) const;
  // Opens Menu at P (control coordinates).
  void PopupAt(vcl::TPopupMenu* Menu, vcl::TPoint P);
  // With tbOwnPopupProp: the menu window's colours from the button's, then the replaced handler.
  void CustomizePopupWindow(vcl::TObject* Menu, TQuickMenuWindow* Window);

 private:
  static void FC_API FXTick(void* Self);
  void DrawArrow(TDIB& DIB, vcl::TRect& T, bool Vector, bool HasCaption);
  bool EffectOnPress() const;
  bool GlyphReady();
  TDIBmp* ActiveGlyph() const;
  void DrawCell(TDIB& DIB, int32_t Cell, const vcl::TRect& R, int32_t Opacity);
  void AutoTrim();
  void GlyphChanged(vcl::TObject* Sender);
  uint32_t FontColor();
  void DrawRasterRows(TDIB& DIB, int32_t Second, const vcl::TRect& R);
  void ResolveSourceButton();
  void RebuildBevelColors();
  bool HandleDialogChar(vcl::TMessage& Message);

  bool Down_ = false;
  bool Hover_ = false;
  bool BlinkPending_ = false;
  bool HotRectFixed_ = false;
  bool FXTarget_ = false;
  uint8_t ClickState_ = 2;
  uint8_t PressedState_ = 0;
  int32_t FXLevel_ = 0;
  float ArrowFlash_ = 0;
  TFXType FXType_ = FX_None;
  TTransBtnOptions Options_ = tbHasDownGlyph | tbAutoSize;
  TTransBtnOptions2 Options2_ = tbStayDown;
  TBtnFrameStyle Style_ = FS_Bitmap;
  int32_t Spacing_ = 2;
  TTextAlign TextAlign_ = ttaCenter;
  uint32_t ExtraColor_ = 0;
  TQuickBorderStyleEx BorderStyleEx_ = BorderExBit(bsxDouble);
  uint8_t Corners_[4] = {BC_Square, BC_Square, BC_Square, BC_Square};
  std::unique_ptr<TDIBmp> OwnGlyph_;
  TDIBmp* SharedGlyph_ = nullptr;
  TDIBmpList* BmpList_ = nullptr;
  TCustomQuickBtn* SourceButton_ = nullptr;
  int32_t GlyphWidth_ = 0, GlyphHeight_ = 0;
  int32_t QVIndex_ = 0;
  int32_t DownCell_ = 0, DisabledCell_ = 0, OverCell_ = 0;
  TBorderColors BevelColors_;
  std::shared_ptr<bool> Alive_ = std::make_shared<bool>(true);
  vcl::TDelegate<void(vcl::TObject*, TQuickMenuWindow*)> ReplacedOpenWindow_;
};

class TQuickBtn : public TCustomQuickBtn {
 public:
  explicit TQuickBtn(vcl::TComponent* Owner) : TCustomQuickBtn(Owner) {}
  const char* ClassName() const override { return "TQuickBtn"; }
  // The inherited setter, then the value follows Down and OnGetText may supply the caption.
  void SetDown(bool Value) override;
  void Loaded() override;
  TOnVectorDigiGetText OnGetText;
};
