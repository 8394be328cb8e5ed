// The editor's containers and form bases. TWPControl is the windowed container (nine-part
// wallpaper, an own non-client border, OnMove); TWPControlForm is the panel that holds an editor's
// controls: a paint root that routes the wheel to the control under the pointer and hands every key
// it does not consume to its parent window (the host's, once embedded). TCustomWPForm is the form
// base with an own border, size limits and steps, a caption strip, magnetic snapping and clamping to
// the desktop; TPluginSupportForm is the hidden form an editor lives in, and Attach / Detach move its
// panel into a host window and back without re-creating anything.
//
// Interface thread only. A container owns its wallpaper bitmap and borrows its display metrics; the
// form owns its canvas and its paint list. Key handlers run while a key is forwarded may free
// nothing that forwards it. Sizes are pixels of the window; colours are $00BBGGRR (platform).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "DIBmp.h"
#include "Forms.h"
#include "QuickControls.h"

// ---- options ---------------------------------------------------------------------------------------

using TWPControlOptions = uint32_t;  // bit number = position in the set
enum : uint32_t {
  wpPlainBackground = 1u << 0,
  wpNoFlickerSizing = 1u << 1,   // form: the parent's drawing is locked while the form is resized
  wpWheelOnCapture = 1u << 2,    // form: the wheel is routed even while a window holds the capture
  wpSnapChildren = 1u << 3,      // container: child forms stay glued to the right and bottom edges
  wpNoBorderAnimOnShow = 1u << 4,
  wpNoFocusAnim = 1u << 5,
  wpNoGlass = 1u << 6,
  wpNoBlur = 1u << 7,
  wpNoMaximizedBorder = 1u << 8,
  wpSnapHResize = 1u << 9,       // child form: its width follows the parent's when glued to both sides
  wpSnapVResize = 1u << 10,      // child form: its height follows the parent's likewise
  wpMovable = 1u << 11,
  wpNoMoveFromClient = 1u << 12,
};

// ---- geometry (portable, pure) ------------------------------------------------------------------

// One piece of a nine-part wallpaper: Dest in the painted area, the source's top left in the bitmap.
struct TWallpaperPiece {
  vcl::TRect Dest;
  int32_t SourceX = 0, SourceY = 0;
  friend bool operator==(const TWallpaperPiece&, const TWallpaperPiece&) = default;
};
// The pieces that cover Width x Height with a BitmapWidth x BitmapHeight wallpaper whose margins
// Border (left, top, right, bottom) stay whole and whose middle is tiled, starting at Origin of
// the bitmap. A middle of size 0 or below is skipped (the far edge then sits at the far side);
// every piece lies inside the bitmap and has a positive size.
std::vector<TWallpaperPiece> PlanWallpaper(int32_t Width, int32_t Height, int32_t BitmapWidth, int32_t BitmapHeight,
                                           const vcl::TRect& Border, vcl::TPoint Origin);

// The size Size (borders included) stepped to MinSize (borders included) plus a whole number of
// Step, rounding to the nearest step and never below MinSize. A step of 1 or less means no steps.
int32_t StepSize(int32_t Size, int32_t MinSize, int32_t Step);

// Size reduced to MinSize plus a whole number of Step (rounding down); a step of 1 or less: Size.
int32_t StepSizeDown(int32_t Size, int32_t MinSize, int32_t Step);

// The bevel shades of the border colour C ($00BBGGRR): each channel +d (Lighter) or -d, clamped,
// with d = round(86 * Y / 256) and Y the luma (19595 R + 38470 G + 7471 B) / 65536.
uint32_t BevelShade(uint32_t C, bool Lighter);

// Sizing edges of the constraints (0: a move).
enum : int32_t { seMove, seLeft, seRight, seTop, seTopLeft, seTopRight, seBottom, seBottomLeft, seBottomRight };

// Snaps Probe against Target (the magnetic snapping of forms): DistX and DistY are the current
// snap distances and narrow with each hit.
void SnapRectTo(vcl::TRect& Probe, const vcl::TRect& Target, int32_t& DistX, int32_t& DistY);

// What the resize border answers at window point (X, Y) of a W x H window with border B (hit codes
// of the window system: 1 client, 10 left ... 17 bottom right).
int32_t BorderHitTest(int32_t X, int32_t Y, int32_t W, int32_t H, const vcl::TRect& B, bool FixedWidth,
                      bool FixedHeight);

// ---- TWPControl -------------------------------------------------------------------------------------

class TCustomWPForm;

class TWPControl : public TExtraQuickCustomControl {
 public:
  explicit TWPControl(vcl::TComponent* Owner);
  ~TWPControl() override;
  const char* ClassName() const override { return "TWPControl"; }

  int32_t FillAlpha() const { return FillAlpha_; }
  void SetFillAlpha(int32_t Value);
  TDIBmp& WallPaper() { return *WallPaper_; }
  // Copies Bitmap into the wallpaper (an empty one clears it).
  void SetWallPaper(TDIB* Bitmap);
  TWPControlOptions Options() const { return Options_; }
  void SetOptions(TWPControlOptions Value) { Options_ = Value; }
  // Margins of the wallpaper that are drawn whole; the middle between them is tiled.
  const vcl::TRect& Border() const { return Border_; }
  void SetBorder(const vcl::TRect& Value);
  // Margins taken from the window as non-client area.
  const vcl::TRect& WindowBorder() const { return WindowBorder_; }
  void SetWindowBorder(const vcl::TRect& Value);
  bool NoFlicker() const { return (PaintOptions() & poBuffered) != 0; }
  void SetNoFlicker(bool Value);
  bool Transparent() const { return (PaintOptions() & poTransparent) != 0; }
  void SetTransparent(bool Value);

  vcl::TNotifyEvent OnMove;   // after every move of the window
  vcl::TNotifyEvent OnPaint;  // replaces the wallpaper painting

  void Dispatch(vcl::TMessage& Message) override;
  void ChangeScale(int32_t M, int32_t D) override;

  // With wpSnapChildren: the child forms glued to the right and bottom edges follow a change of
  // the client size to NewClientWidth x NewClientHeight (run when the window is about to resize,
  // by the window system or through SetBounds).
  void GlueChildForms(int32_t NewClientWidth, int32_t NewClientHeight);
  // The area child forms are kept in: the client rectangle, or while they are glued to a new
  // client size, that size.
  vcl::TRect ChildFormArea() const;
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;

  // Paints the wallpaper (or the fill) over (0, 0, Width, Height) of DIB.
  void PaintWallpaperTo(TDIB& DIB);
  // The non-client frame's colours when there is no wallpaper: black, then (with a left margin)
  // a bevel in lighter and darker shades of Color and a frame in Color.
  struct TFrameLine {
    vcl::TRect R;
    uint32_t Color;
  };
  std::vector<TFrameLine> NonClientFrame(int32_t W, int32_t H) const;

 protected:
  void CreateParams(vcl::TCreateParams& Params) override;
  void Paint() override;

 private:
  void WallPaperChanged(vcl::TObject* Sender);
  int32_t FillAlpha_ = 256;
  std::unique_ptr<TDIBmp> WallPaper_;
  TWPControlOptions Options_ = 0;
  vcl::TRect WindowBorder_{};
  vcl::TRect Border_{};
  vcl::TPoint WallOrigin_{};  // where the client area starts in the wallpaper
  bool Gluing_ = false;
  vcl::TPoint GlueSize_{};  // the client size the child forms are glued to while Gluing_
};

// ---- TWPControlForm ---------------------------------------------------------------------------------

class TWPControlForm : public TWPControl {
 public:
  explicit TWPControlForm(vcl::TComponent* Owner);
  ~TWPControlForm() override;
  const char* ClassName() const override { return "TWPControlForm"; }
  void Dispatch(vcl::TMessage& Message) override;

 private:
  std::shared_ptr<bool> Alive_;  // false once freed: a forwarded key may end in freeing the panel
  bool InWheel_ = false;       // a wheel dispatch of this control is running
  bool ForwardingKey_ = false; // a key is being handed to the parent window
};

// Wheel routing shared by the panel and the editor form: CM_MOUSEWHEEL and the platform's wheel
// message. True when Message was one of them and has been answered.
bool RouteWheel(vcl::TWinControl& Control, vcl::TMessage& Message, bool& InWheel, bool RouteOnCapture);

// ---- TCustomWPForm ----------------------------------------------------------------------------------

class TCustomWPForm : public vcl::TCustomForm, public TPaintNode {
 public:
  explicit TCustomWPForm(vcl::TComponent* Owner);
  ~TCustomWPForm() override;
  const char* ClassName() const override { return "TCustomWPForm"; }

  TWPControlOptions Options() const { return Options_; }
  void SetOptions(TWPControlOptions Value) { Options_ = Value; }
  const vcl::TRect& WindowBorder() const { return WindowBorder_; }
  const vcl::TRect& NCBorder() const { return NCBorder_; }
  bool BorderActive() const { return BorderActive_; }
  // (minimum client width, minimum client height, maximum client width, maximum client height).
  const vcl::TRect& MinMax() const { return MinMax_; }
  // Stores Value, limits the maxima to 8192 scaled by the display metrics and takes the minima as
  // the caption size.
  void SetMinMax(const vcl::TRect& Value);
  void SetDirectMinMax(const vcl::TRect& Value) { MinMax_ = Value; }
  vcl::TPoint SizingSnap() const { return SizingSnap_; }
  void SetSizingSnap(vcl::TPoint Value) { SizingSnap_ = Value; }
  vcl::TPoint CaptionSize() const { return CaptionSize_; }
  void SetCaptionSize(vcl::TPoint Value) { CaptionSize_ = Value; }
  bool Captionized() const;
  void SetCaptionized(bool Value) { SetCaptionizedEx(Value, false); }
  bool Maximized() const { return Maximized_; }
  bool ScreenSnap = true;
  int32_t SnapBuffer = 8;
  bool ShowWithoutActivation = false;  // showing the form never activates it
  uint32_t PaintFlags() const { return PaintFlags_; }
  void SetPaintFlags(uint32_t Value);
  TQuickControlCanvasEx& QuickCanvas() { return *Canvas_; }
  // True while this form holds the window system's drawing lock (taken while sizing).
  bool HoldsDrawLock() const { return HoldsDrawLock_; }

  // Virtual operations, in slot order.
  virtual void ApplyFrameChange();
  virtual void SetBorderActive(bool Active);
  virtual void SetWindowBorder(const vcl::TRect& Value);
  virtual void GetInnerRect(vcl::TRect& R) const;
  virtual void UpdateWindowStyles();
  virtual bool ReceivesMouse() const { return (PaintFlags_ & 0x200) != 0; }
  virtual void RememberRestoreSize();
  virtual void SetCaptionizedEx(bool Collapse, bool KeepRightEdge);
  virtual void SetMaximized(bool Value);
  virtual void ClampPosition(int32_t& X, int32_t& Y, int32_t Height, int32_t Width);
  virtual void FocusOnClick();

  // The sizing constraints: Edge (se*) and the proposed window rectangle (parent client
  // coordinates, or the screen for a form without parent control), changed in place.
  void ConstrainSizing(int32_t Edge, vcl::TRect& R);
  // The can-resize check: the outer size clamped to the border plus the caption size and the
  // maximum; a size fixed in both dimensions is not clamped.
  void CanResizeCheck(int32_t& W, int32_t& H) const;
  bool FixedWidth() const { return MinMax_.Left == MinMax_.Right; }
  bool FixedHeight() const { return MinMax_.Top == MinMax_.Bottom; }

  void Dispatch(vcl::TMessage& Message) override;
  void ChangeScale(int32_t M, int32_t D) override;

  // ---- TPaintNode: the form is the paint root of its face and its windowless children. Its
  // windowed children paint their own windows: the list leaves them out of the form's clip.
  TPaintNode* PaintParent() const override { return nullptr; }
  bool PaintDestroying() const override { return (ComponentState() & vcl::csDestroying) != 0; }
  bool PaintVisible() const override { return Visible(); }
  bool PaintWindowed() const override { return true; }
  bool PaintHandleAllocated() const override { return HandleAllocated(); }
  bool PaintQuick() const override { return true; }
  uint32_t PaintOptionsWord() const override { return PaintFlags_; }
  int32_t PaintAlphaValue() const override { return 256; }
  vcl::TRect PaintBoundsRect() const override { return BoundsRect(); }
  vcl::TRect RectOutside() const override { return GetClientRect(); }
  vcl::TRect RectOpacity() const override { return GetClientRect(); }
  int32_t WindowedChildCount() const override { return static_cast<int32_t>(WindowedChildren().size()); }
  TPaintNode* WindowedChild(int32_t Index) const override;
  int32_t GraphicChildCount() const override { return static_cast<int32_t>(GraphicChildren().size()); }
  TPaintNode* GraphicChild(int32_t Index) const override;
  TQuickPaintList* OwnPaintList() override { return Canvas_->PaintList(); }
  void PaintFace(TDIB& DIB, bool OverlayPass) override;
  void InvalidateWindowArea(const TQuickRegion& Area) override;

 protected:
  void CreateWnd() override;
  // The alignment pass also runs when a child moves, resizes, shows or hides and when the form's
  // client size changes: the paint list is marked stale.
  void AlignControls(vcl::TControl* Control, vcl::TRect& Rect) override;
  // With ShowWithoutActivation: the show event, then the window shown in its state without
  // activation, before the platform shows it.
  void DoShow() override;
  // Draws the form's face into the canvas bitmap (QuickCanvas().DIB) during a paint.
  virtual void Paint() {}
  // The drawing lock of the window system, recorded so that only a lock this form holds is
  // released, and released at the latest when the form goes.
  void TakeDrawLock(vcl::TWindowHandle Window);
  void ReleaseDrawLock();

 private:
  void HandleSizing(vcl::TMessage& Message);
  void HandleWindowPosChanging(vcl::TMessage& Message);
  void HandleHitTest(vcl::TMessage& Message);
  void HandleSetCursor(vcl::TMessage& Message);
  void HandleShowingChanged(vcl::TMessage& Message);
  vcl::TRect SnapArea() const;
  TDispMetrics* Metrics() const;

  vcl::TRect WindowBorder_{};
  vcl::TRect NCBorder_{};
  bool BorderActive_ = true;
  vcl::TRect MinMax_{0, 0, 8192, 8192};
  vcl::TPoint SizingSnap_{1, 1};
  vcl::TPoint CaptionSize_{};
  TWPControlOptions Options_ = wpPlainBackground | wpMovable;
  uint32_t PaintFlags_ = 0x200;
  int32_t RestoreWidth_ = 0, RestoreHeight_ = 0;
  bool Maximized_ = false;
  vcl::TRect NormalBounds_{};  // the bounds before maximizing
  bool HoldsDrawLock_ = false;
  std::unique_ptr<TQuickControlCanvasEx> Canvas_;
  std::unique_ptr<TPaintNode> ChildWindow_;  // stands for one windowed child during a list build
};

// ---- TPluginSupportForm -----------------------------------------------------------------------------

class TPluginSupportForm : public TCustomWPForm {
 public:
  explicit TPluginSupportForm(vcl::TComponent* Owner);
  const char* ClassName() const override { return "TPluginSupportForm"; }
  void ClampPosition(int32_t&, int32_t&, int32_t, int32_t) override {}
  void SetFocus() override;
  void WndProc(vcl::TMessage& Message) override;
  void Dispatch(vcl::TMessage& Message) override;

 protected:
  void Paint() override;

 private:
  bool InWheel_ = false;
};

// ---- embedding ----------------------------------------------------------------------------------

// Makes Panel a child of HostWindow (shown), or hides it for a null host; returns the panel's
// window, the editor handle the host reads.
vcl::TWindowHandle Attach(TWPControlForm* Panel, vcl::TWindowHandle HostWindow);
// Puts Panel back under the window of the hidden Form; returns the panel's window.
vcl::TWindowHandle Detach(TWPControlForm* Panel, TCustomWPForm* Form);
