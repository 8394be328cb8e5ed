// The two bases of every toolkit control: TQuickGraphicControl (windowless: knobs, buttons,
// labels, meters) and TQuickWinControl (windowed), with TQuickCustomControl and
// TExtraQuickCustomControl adding an own paint of the window, the hit answer of the window and file
// dropping. A windowed control marked as paint host (poPaintHost) composes its whole subtree into
// one bitmap through its paint list (QuickPaintList.h); every quick control is a TPaintNode of it.
//
// Interface thread only. A control owns its canvas (a TQuickControlCanvasEx, which owns the paint
// list); it borrows its display metrics. Freeing a control drops it from its parent's paint list,
// unregisters its animations and clears the remembered right-clicked control and the quick
// capture holder when they are this control. Handlers run from Paint may invalidate or free other
// controls: the paint walk holds the list's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Controls.h"
#include "QuickAnim.h"
#include "QuickControlRules.h"
#include "QuickPaintList.h"
#include "TouchTools.h"

class TDIB;
class TDispMetrics;
class TQuickFont;

// The canvas of a quick control: while a paint is under way it carries the bitmap painted into.
class TQuickControlCanvasEx : public vcl::TControlCanvas {
 public:
  TQuickControlCanvasEx(vcl::TControl* Control, uint32_t PaintOptions);
  const char* ClassName() const override { return "TQuickControlCanvasEx"; }
  TDIB* DIB = nullptr;                     // borrowed, during a paint only
  uint32_t PaintOptions = 0;               // copy of the control's word
  TDispMetrics* DispMetrics = nullptr;     // borrowed; the process-wide main metrics at creation
  bool OverlayPass = false;                // while the owner paints its overlay item
  TQuickPaintList* PaintList();            // created on first use
  bool HasPaintList() const { return PaintList_ != nullptr; }

 private:
  std::unique_ptr<TQuickPaintList> PaintList_;
};

// Stands for a windowed child that is not a quick control (or paints its own window) during a
// list build: only its place and visibility count, so the build cuts it out of what its parent
// paints. The parent points it at one child at a time; nothing keeps it.
class TForeignWindowNode : public TPaintNode {
 public:
  vcl::TWinControl* Control = nullptr;
  TPaintNode* PaintParent() const override { return nullptr; }
  bool PaintDestroying() const override { return false; }
  bool PaintVisible() const override { return Control->Visible(); }
  bool PaintWindowed() const override { return true; }
  bool PaintHandleAllocated() const override { return Control->HandleAllocated(); }
  bool PaintQuick() const override { return false; }
  uint32_t PaintOptionsWord() const override { return 0; }
  int32_t PaintAlphaValue() const override { return 256; }
  vcl::TRect PaintBoundsRect() const override { return Control->BoundsRect(); }
  vcl::TRect RectOutside() const override { return vcl::TRect{0, 0, Control->Width(), Control->Height()}; }
  vcl::TRect RectOpacity() const override { return vcl::TRect{}; }
  int32_t WindowedChildCount() const override { return 0; }
  TPaintNode* WindowedChild(int32_t) const override { return nullptr; }
  int32_t GraphicChildCount() const override { return 0; }
  TPaintNode* GraphicChild(int32_t) const override { return nullptr; }
  TQuickPaintList* OwnPaintList() override { return nullptr; }
  void PaintFace(TDIB&, bool) override {}
  void InvalidateWindowArea(const TQuickRegion&) override {}
};

class TQuickWinControl;

// Tablet options of a control: which system feedback and gestures stay on over it. A window
// answers the system's gesture-status query with every feedback of the missing options switched off.
using TTabletOptions = uint32_t;
inline constexpr TTabletOptions toPressAndHold = 1u << 0;
inline constexpr TTabletOptions toPenTapFeedback = 1u << 1;
inline constexpr TTabletOptions toPenBarrelFeedback = 1u << 2;
inline constexpr TTabletOptions toTouchUI = 1u << 3;
inline constexpr TTabletOptions toTouchSwitch = 1u << 4;
inline constexpr TTabletOptions toFlicks = 1u << 5;
inline constexpr TTabletOptions toSmoothScrolling = 1u << 6;
inline constexpr TTabletOptions toFlickFallbackKeys = 1u << 7;
inline constexpr TTabletOptions kDefaultTabletOptions = toPressAndHold | toPenTapFeedback | toPenBarrelFeedback;
// The answer to WM_TABLET_QUERYSYSTEMGESTURESTATUS (0x02CC) for a control with Options: the
// system's disable bits of every option not in the set (0x00198319 for none).
uint32_t TabletGestureStatus(TTabletOptions Options);
constexpr uint32_t kTabletQueryGestureStatusMessage = 0x02CC;

// Touch and tablet state both quick bases carry. With ParentTabletOptions (the default) a control
// placed in a parent empties its options: no press-and-hold or pen feedback over it.
struct TQuickTouchState {
  TTabletOptions TabletOptions = kDefaultTabletOptions;
  bool ParentTabletOptions = true;
};

class TQuickGraphicControl : public vcl::TGraphicControl, public TPaintNode, public ITouchTarget {
 public:
  explicit TQuickGraphicControl(vcl::TComponent* Owner);
  ~TQuickGraphicControl() override;
  const char* ClassName() const override { return "TQuickGraphicControl"; }

  TQuickControlCanvasEx& QuickCanvas() const { return static_cast<TQuickControlCanvasEx&>(*Canvas()); }
  uint32_t PaintOptions() const { return PaintOptions_; }
  void SetPaintOptions(uint32_t Options);
  int32_t PaintAlpha = 256;  // set through SetPaintAlpha
  // What this control covers completely / may paint into, in its own coordinates.
  virtual vcl::TRect GetRect_Opacity() const;
  virtual vcl::TRect GetRect_Outside() const;

  const vcl::TRect& HotRect() const { return HotRect_; }
  virtual void UpdateHotRect();
  vcl::TRect GetClientRect() const override { return HotRect_; }

  // The own font, created on first use; SetQuickFont copies Font into it and repaints. A change of
  // the own font ends ParentFont (unless the control is being read).
  TQuickFont& QuickFont();
  bool HasQuickFont() const { return QuickFont_ != nullptr; }
  virtual void SetQuickFont(const TQuickFont& Font);

  bool ShowDisabled() const { return Fade_.ShowDisabled; }
  void SetShowDisabled(bool Value);
  float ShowDisabledLevel() const { return Fade_.Level; }
  // One step of the fade (a timer tick).
  virtual void AnimateShowDisabled();

  TQuickTouchState Touch;
  // ---- ITouchTarget: the records of this control are read in DoTouch (raises OnTouch here).
  vcl::TPoint TouchScreenToClient(const vcl::TPoint& Screen) override { return ScreenToClient(Screen); }
  void DoTouch() override { vcl::TGraphicControl::DoTouch(); }
  // Hiding ends this control's touch contacts.
  void SetVisible(bool Value) override;

  void Dispatch(vcl::TMessage& Message) override;
  void Invalidate() override;
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
  void ChangeScale(int32_t M, int32_t D) override;
  void SetZOrder(bool TopMost) override;

  // ---- TPaintNode
  TPaintNode* PaintParent() const override;
  bool PaintDestroying() const override;
  bool PaintVisible() const override { return Visible(); }
  bool PaintWindowed() const override { return false; }
  bool PaintHandleAllocated() const override { return false; }
  bool PaintQuick() const override { return true; }
  uint32_t PaintOptionsWord() const override { return PaintOptions_; }
  int32_t PaintAlphaValue() const override { return PaintAlpha; }
  vcl::TRect PaintBoundsRect() const override { return BoundsRect(); }
  vcl::TRect RectOutside() const override { return GetRect_Outside(); }
  vcl::TRect RectOpacity() const override { return GetRect_Opacity(); }
  int32_t WindowedChildCount() const override { return 0; }
  TPaintNode* WindowedChild(int32_t) const override { return nullptr; }
  int32_t GraphicChildCount() const override { return 0; }
  TPaintNode* GraphicChild(int32_t) const override { return nullptr; }
  TQuickPaintList* OwnPaintList() override { return nullptr; }
  void PaintFace(TDIB& DIB, bool OverlayPass) override;
  TQuickFaceCache* FaceCache() override { return FaceCache_.get(); }
  void InvalidateWindowArea(const TQuickRegion&) override {}

 protected:
  void Paint() override {}
  // For descendants that widen the hot rectangle in their UpdateHotRect.
  void SetHotRect(const vcl::TRect& R) { HotRect_ = R; }

 private:
  static void FC_API StepShowDisabled(void* Self);
  // WM_PAINT with a device context and poBuffered: through a scratch bitmap of the clip box, with
  // the parent's face under a transparent control.
  void PaintBufferedToDC(void* DC);
  void QuickFontChanged(vcl::TObject* Sender);
  uint32_t PaintOptions_ = poSolid | poTouchTarget;
  std::unique_ptr<TQuickFont> QuickFont_;
  std::unique_ptr<TQuickFaceCache> FaceCache_;  // with poFaceCache
  bool FollowingParentFont_ = false;
  vcl::TRect HotRect_;
  TShowDisabledFade Fade_;
};

class TQuickWinControl : public vcl::TWinControl, public TPaintNode, public ITouchTarget {
 public:
  explicit TQuickWinControl(vcl::TComponent* Owner);
  ~TQuickWinControl() override;
  const char* ClassName() const override { return "TQuickWinControl"; }

  TQuickControlCanvasEx& QuickCanvas() const { return *Canvas_; }
  uint32_t PaintOptions() const { return PaintOptions_; }
  virtual void SetPaintOptions(uint32_t Options);
  virtual void UpdateWindowStyle();
  TQuickFont& QuickFont();
  bool HasQuickFont() const { return QuickFont_ != nullptr; }
  virtual void SetQuickFont(const TQuickFont& Font);
  void ChangeScale(int32_t M, int32_t D) override;
  int32_t PaintAlpha = 256;
  virtual vcl::TRect GetRect_Opacity() const;
  virtual vcl::TRect GetRect_Outside() const;
  // The colour children under this control paint on; 0xFF000000 without a parent.
  virtual uint32_t GetBackColor() const;

  TQuickTouchState Touch;
  vcl::TPoint TouchScreenToClient(const vcl::TPoint& Screen) override { return ScreenToClient(Screen); }
  void DoTouch() override { vcl::TWinControl::DoTouch(); }
  void SetVisible(bool Value) override;

  // The union of the visible children's bounds (with their margins when they align with margins),
  // leaving out children with poNoScroll; (MaxInt, MaxInt, 0, 0) when there is none.
  virtual vcl::TRect GetControlExtents() const;

  void Dispatch(vcl::TMessage& Message) override;
  void Invalidate() override;
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
  void SetZOrder(bool TopMost) override;

  // ---- TPaintNode
  TPaintNode* PaintParent() const override;
  bool PaintDestroying() const override;
  bool PaintVisible() const override { return Visible(); }
  bool PaintingCopy() const override { return (ControlState & vcl::csPaintCopy) != 0; }
  bool PaintWindowed() const override { return true; }
  bool PaintHandleAllocated() const override { return HandleAllocated(); }
  bool PaintQuick() const override { return true; }
  uint32_t PaintOptionsWord() const override { return PaintOptions_; }
  int32_t PaintAlphaValue() const override { return PaintAlpha; }
  vcl::TRect PaintBoundsRect() const override { return BoundsRect(); }
  vcl::TRect RectOutside() const override { return GetRect_Outside(); }
  vcl::TRect RectOpacity() const override { return GetRect_Opacity(); }
  int32_t WindowedChildCount() const override { return static_cast<int32_t>(WindowedChildren().size()); }
  TPaintNode* WindowedChild(int32_t Index) const override;
  int32_t GraphicChildCount() const override { return static_cast<int32_t>(GraphicChildren().size()); }
  TPaintNode* GraphicChild(int32_t Index) const override;
  TQuickPaintList* OwnPaintList() override { return Canvas_->PaintList(); }
  void PaintFace(TDIB& DIB, bool OverlayPass) override;
  void InvalidateWindowArea(const TQuickRegion& Area) override;

 protected:
  void CreateParams(vcl::TCreateParams& Params) override;
  void CreateWnd() override;
  virtual void Paint() {}

 private:
  void QuickFontChanged(vcl::TObject* Sender);
  uint32_t PaintOptions_ = poSolid;
  std::unique_ptr<TQuickFont> QuickFont_;
  bool FollowingParentFont_ = false;
  std::unique_ptr<TQuickControlCanvasEx> Canvas_;
  std::unique_ptr<TPaintNode> Foreign_;  // stands for a windowed child of another kind
};

// A windowed quick control that paints its window itself: through its paint list into one bitmap
// when it is its own paint root and buffered (poBuffered or poPaintHost), straight on the screen
// with the canvas's device context otherwise; a window inside a host leaves painting to the host.
class TQuickCustomControl : public TQuickWinControl {
 public:
  explicit TQuickCustomControl(vcl::TComponent* Owner);
  ~TQuickCustomControl() override;
  const char* ClassName() const override { return "TQuickCustomControl"; }
  bool ShowDisabled() const { return Fade_.ShowDisabled; }
  void SetShowDisabled(bool Value);
  virtual void AnimateShowDisabled();
  void Dispatch(vcl::TMessage& Message) override;

 private:
  static void FC_API StepShowDisabled(void* Self);
  // The face of an unbuffered window that is its own root, painted straight on the DC.
  static void PaintDirect(vcl::TWinControl& Window, void* DC);
  TShowDisabledFade Fade_;
};

class TExtraQuickCustomControl : public TQuickCustomControl {
 public:
  using TDropFilesEvent = vcl::TDelegate<void(vcl::TObject* Sender, const std::vector<std::string>& FileList,
                                              vcl::TPoint DropPoint)>;
  explicit TExtraQuickCustomControl(vcl::TComponent* Owner) : TQuickCustomControl(Owner) {}
  const char* ClassName() const override { return "TExtraQuickCustomControl"; }
  int32_t BackgroundAlpha = 256;
  const TDropFilesEvent& OnDropFiles() const { return OnDropFiles_; }
  // Assigning switches the window's acceptance of dropped files on, clearing it off.
  void SetOnDropFiles(const TDropFilesEvent& Event);
  void Dispatch(vcl::TMessage& Message) override;

 protected:
  void CreateWnd() override;

 private:
  TDropFilesEvent OnDropFiles_;
};

// ---- operations ----------------------------------------------------------------------------------

// The paint node of a control: the quick bases and the toolkit's forms (null for other kinds).
TPaintNode* QuickNodeOf(vcl::TControl* Control);
// |M * Size / D| limited to 1..1000 points, for the own fonts of ChangeScale; true when it changed.
bool ScaleQuickFont(TQuickFont& Font, int32_t M, int32_t D);
// Sets PaintAlpha: nothing for the same value; crossing 256 or 0 on an opaque or accepting control
// marks the parent's list stale; the outside rectangle is invalidated in every other case.
void SetPaintAlpha(vcl::TControl* Control, int32_t Alpha);
// Invalidates the control's outside rectangle in its root window, without consulting any list.
void InvalidateOutside(vcl::TControl* Control);
// Paint host on: poPaintHost + poBuffered; off: poPaintHost cleared. Old and new roots go stale.
void SetPaintHost(TQuickWinControl* Window, bool On);
// Not being read, has a parent, visible, parent window allocated and visible.
bool IsShownOnScreen(vcl::TControl* Control);
// Gives the mouse capture to Control and remembers it; releases only the remembered holder.
void SetQuickCapture(vcl::TControl* Control);
void ReleaseQuickCapture(vcl::TControl* Control);
vcl::TControl* QuickCaptureHolder();
// The windowless control that received the last right-button press (cleared when freed).
vcl::TControl* LastRightClickedControl();
// Stores Metrics in the canvas of Control and of every quick descendant.
void SetDispMetrics(vcl::TControl* Control, TDispMetrics* Metrics);
// The main metrics for Form's tree, unless its canvas carries them already; away from 96 pixels
// per inch the form is then scaled by PPI / 96 with its paint list locked.
void ApplyDisplayMetrics(vcl::TWinControl* Form);
// LockCount of the root's list up, then the alignment of Window off; Unlock in reverse order (and
// the list is stale afterwards: children may have moved).
void LockPaintList(vcl::TWinControl* Window);
void UnlockPaintList(vcl::TWinControl* Window);
// Moves every child that is neither aligned nor poNoScroll by (DX, DY), then realigns; the list is
// stale afterwards.
void ScrollQuickChildren(vcl::TWinControl* Window, int32_t DX, int32_t DY);
// The wheel message Msg of Window goes to the control under its screen point when that is another
// control: as CM_MOUSEWHEEL whose result is stored (Perform), or straight to its wheel handler
// (result 1 when handled). False when no other control is there.
bool ForwardMouseWheel(vcl::TWinControl* Window, vcl::TMessage& Msg, bool Perform);
// Touch hit testing (WM_TOUCHHITTESTING of TQuickCustomControl): the touch unit installs the
// evaluator, which scores the contact in LParam against each candidate (screen rectangles: the
// control itself when it has poSolid and poTouchTarget, then every visible, enabled windowless
// child with both) and returns the packed answer. Without one the message gets default handling.
using TTouchHitTester = intptr_t (*)(intptr_t TouchInfo, const std::vector<vcl::TRect>& Candidates);
void SetTouchHitTester(TTouchHitTester Tester);
std::vector<vcl::TRect> TouchHitCandidates(TQuickCustomControl& Control);
// Scrolls the pixels of Rect (Window's client coordinates) by (DX, DY) in the window of its paint
// root (Flags: sqrRespectUpdate, sqrInvalidateOnly, sqrWholeRect of QuickControlRules.h). Unless
// sqrWholeRect is given, Rect is first cut to the visible part of Window's item in its parent's list.
void ScrollQuickRect(vcl::TControl* Window, const vcl::TRect& Rect, int32_t DX, int32_t DY, int32_t Flags);
// SetBounds without taking the anchor rules again, the parent's alignment off meanwhile: the pass
// that follows places the control by its old rules (an auto-sizing control anchored right grows to
// the left and keeps its distance to the right edge).
void SetBoundsNoAnchors(vcl::TControl* Control, int32_t L, int32_t T, int32_t W, int32_t H);
// The touch side the control base gives the touch engine: the quick control with csTouch under a
// screen point, and physical to logical points of a control's window.
TTouchEnvironment& QuickTouchEnvironment();
// WM_TOUCH of a windowed quick control: its inputs go to the touch engine (with the environment
// above); the caller gives the message default handling afterwards.
void HandleQuickTouchMessage(TQuickWinControl* Window, uintptr_t WParam, intptr_t LParam);
// What the popup menu unit (above the controls) tells the windows about an open toolkit menu, for
// WM_GESTURENOTIFY: while one is open, a window that is not a menu window blocks every system
// gesture, unless the menu closes on any click outside (then it is closed and the platform handles
// the message). Unset members count as no menu.
struct TGestureMenuHook {
  bool (*MenuActive)() = nullptr;
  bool (*IsMenuWindow)(vcl::TWinControl* Window) = nullptr;
  bool (*ClosesOnClickOutside)() = nullptr;
  void (*CloseMenu)() = nullptr;
};
void SetGestureMenuHook(const TGestureMenuHook& Hook);
// A mouse message Windows made from touch reaching a control that handles touch itself.
bool IsForeignTouchMouse(vcl::TControl* Control, vcl::TShiftState Shift);
