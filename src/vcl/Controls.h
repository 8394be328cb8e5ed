// The framework's controls: TControl (a rectangle on its parent with colour, font, caption, hint,
// cursor, alignment, anchors and margins, and mouse handling), TWinControl (a control with a
// window of the platform: handle, children, z-order, alignment pass, focus and keys),
// TGraphicControl (windowless, painted on its parent's surface) and TCustomControl (windowed with
// its own canvas). Messages are dispatched by number: Perform -> WndProc -> Dispatch (a switch per
// class; unknown numbers reach DefaultHandler).
// Coordinates are integers: Left/Top in the parent's client area, client points in the control's
// own client area, screen points in pixels of the desktop. Colours are $00BBGGRR.
// Ownership: the Owner (TComponent) frees a control; a parent frees the children left in it when it
// is freed. Parent, PopupMenu, the capture and the mouse control are borrowed and cleared when
// the other side is freed. Everything runs on the interface thread; a handler that frees its
// own control must not touch it afterwards.
// The window-system side lives in ControlsWin32.cpp; off Windows (ControlsPosix.cpp) no control
// gets a handle, so the portable logic can be tested without windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Graphics.h"
#include "Menus.h"
#include "Messages.h"

namespace vcl {

class TControl;
class TWinControl;

using TWindowHandle = void*;  // HWND

// ---- enumerations and bit sets ----------------------------------------------------------------------

enum TAlign : int32_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

using TAnchors = uint32_t;
inline constexpr TAnchors akLeft = 1u << 0;
inline constexpr TAnchors akTop = 1u << 1;
inline constexpr TAnchors akRight = 1u << 2;
inline constexpr TAnchors akBottom = 1u << 3;

// Control style: what a control is (set by its class).
using TControlStyle = uint32_t;
inline constexpr TControlStyle csAcceptsControls = 1u << 0;  // may be a parent
inline constexpr TControlStyle csCaptureMouse = 1u << 1;     // captures the mouse while a button is down
inline constexpr TControlStyle csClickEvents = 1u << 2;      // a press and release inside is a Click
inline constexpr TControlStyle csOpaque = 1u << 3;           // paints its whole rectangle
inline constexpr TControlStyle csDoubleClicks = 1u << 4;     // double-click messages become DblClick
inline constexpr TControlStyle csSetCaption = 1u << 5;
inline constexpr TControlStyle csNoStdEvents = 1u << 6;      // mouse handlers and events are skipped
inline constexpr TControlStyle csParentBackground = 1u << 7;
inline constexpr TControlStyle csTouch = 1u << 8;            // handles touch itself
inline constexpr TControlStyle csQuickTransparent = 1u << 9; // transparent (instead of csOpaque)

// Control state: what a control is doing now.
using TControlState = uint32_t;
inline constexpr TControlState csLButtonDown = 1u << 0;
inline constexpr TControlState csClicked = 1u << 1;
inline constexpr TControlState csFocusing = 1u << 2;
inline constexpr TControlState csCreating = 1u << 3;
inline constexpr TControlState csPaintCopy = 1u << 4;  // painted into a copy, not on screen
inline constexpr TControlState csAligning = 1u << 5;
inline constexpr TControlState csAlignmentNeeded = 1u << 6;

// Cursor indices of the cursor table (TScreen::Cursors); the toolkit adds its own from 200 up.
using TCursor = int32_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBtnFace = 0xF0F0F0;  // the framework's default control colour

// ---- events -------------------------------------------------------------------------------------

using TMouseEvent = TDelegate<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseMoveEvent = TDelegate<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseWheelEvent = TDelegate<void(TObject* Sender, TShiftState Shift, int32_t WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = TDelegate<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TContextPopupEvent = TDelegate<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TKeyEvent = TDelegate<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = TDelegate<void(TObject* Sender, char16_t& Key)>;

// ---- gestures ------------------------------------------------------------------------------------

// A gesture message (WM_GESTURE) of the window system. Ids: begin and end of the whole touch
// interaction (gidBegin, gidEnd: always left to the window system), zoom, pan, rotate,
// two-finger tap, press and tap. Flags: the gesture begins, coasts, ends.
inline constexpr uint32_t kGestureMessage = 0x0119;
inline constexpr uint32_t gidBegin = 1;
inline constexpr uint32_t gidEnd = 2;
inline constexpr uint32_t gidZoom = 3;
inline constexpr uint32_t gidPan = 4;
inline constexpr uint32_t gidRotate = 5;
inline constexpr uint32_t gidTwoFingerTap = 6;
inline constexpr uint32_t gidPressAndTap = 7;
inline constexpr uint32_t gfBegin = 1;
inline constexpr uint32_t gfInertia = 2;
inline constexpr uint32_t gfEnd = 4;

// What a gesture record says. Location: in screen pixels as read, in the receiving control's
// client coordinates when handed to DoGesture. Arguments: the system's 64-bit argument (zoom and
// tap: the distance between the fingers; rotate: the angle in the low 16 bits).
struct TGestureEventInfo {
  uint32_t GestureId = 0;
  uint32_t Flags = 0;
  TPoint Location{};
  uint64_t Arguments = 0;
};
using TGestureEvent = TDelegate<void(TObject* Sender, const TGestureEventInfo& Info, bool& Handled)>;

// Reads and frees the record behind a gesture message's LParam. The system's reader looks its
// functions up at run time (absent before Windows 7) and reads nothing
// off Windows; tests install their own to supply records.
class TGestureReader {
 public:
  virtual ~TGestureReader() = default;
  virtual bool Read(intptr_t Handle, TGestureEventInfo& Info) = 0;
  virtual void Close(intptr_t Handle) = 0;
};
// nullptr puts the system's reader back.
void SetGestureReader(TGestureReader* Reader);
TGestureReader& GestureReader();

// ---- margins ------------------------------------------------------------------------------------

// Space around a control (Margins, used when AlignWithMargins is on) or inside a parent's client
// area (Padding). A change realigns the control's parent (or, for padding, the control).
class TMargins {
 public:
  TMargins(TControl* Control, bool IsPadding);
  int32_t Left() const { return Left_; }
  int32_t Top() const { return Top_; }
  int32_t Right() const { return Right_; }
  int32_t Bottom() const { return Bottom_; }
  void SetLeft(int32_t Value) { SetBounds(Value, Top_, Right_, Bottom_); }
  void SetTop(int32_t Value) { SetBounds(Left_, Value, Right_, Bottom_); }
  void SetRight(int32_t Value) { SetBounds(Left_, Top_, Value, Bottom_); }
  void SetBottom(int32_t Value) { SetBounds(Left_, Top_, Right_, Value); }
  void SetBounds(int32_t L, int32_t T, int32_t R, int32_t B);
  // Multiplies every side by M / D (rounded); nothing changes for M = D.
  void ChangeScale(int32_t M, int32_t D);

 private:
  TControl* Control_;
  bool IsPadding_;
  int32_t Left_, Top_, Right_, Bottom_;
};

// ---- TControl -----------------------------------------------------------------------------------

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* Owner);
  ~TControl() override;
  const char* ClassName() const override { return "TControl"; }

  // Messages: Perform sends one through WndProc and returns its result.
  intptr_t Perform(uint32_t Msg, uintptr_t WParam = 0, intptr_t LParam = 0);
  // Pre-processing every message passes (mouse capture on press and release), then Dispatch.
  virtual void WndProc(TMessage& Message);
  // Handles messages by number; a derived class handles its numbers and passes the rest on.
  virtual void Dispatch(TMessage& Message);
  // Messages nobody handled: 0 here; a windowed control hands them to the window system.
  virtual void DefaultHandler(TMessage& Message);

  // Parent and geometry.
  TWinControl* Parent() const { return Parent_; }
  virtual void SetParent(TWinControl* NewParent);
  int32_t Left() const { return Left_; }
  int32_t Top() const { return Top_; }
  int32_t Width() const { return Width_; }
  int32_t Height() const { return Height_; }
  TRect BoundsRect() const { return Bounds(Left_, Top_, Width_, Height_); }
  void SetLeft(int32_t Value) { SetBounds(Value, Top_, Width_, Height_); }
  void SetTop(int32_t Value) { SetBounds(Left_, Value, Width_, Height_); }
  void SetWidth(int32_t Value) { SetBounds(Left_, Top_, Value, Height_); }
  void SetHeight(int32_t Value) { SetBounds(Left_, Top_, Width_, Value); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  // Unchanged bounds change and send nothing. Otherwise the old and new places are invalidated,
  // WM_WINDOWPOSCHANGED is performed, the parent realigns and Resize runs (unless loading).
  virtual void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  // The client area in client coordinates: (0, 0, Width, Height) unless a class says otherwise.
  virtual TRect GetClientRect() const;
  int32_t ClientWidth() const { return GetClientRect().Width(); }
  int32_t ClientHeight() const { return GetClientRect().Height(); }
  void SetClientSize(int32_t W, int32_t H);
  // Screen position of the client point (0, 0).
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint P) const;
  TPoint ScreenToClient(TPoint P) const;
  // Client point of this control in the client coordinates of Ancestor (a parent at any level;
  // nullptr: the screen).
  TPoint ClientToParent(TPoint P, const TWinControl* Ancestor) const;
  TPoint ParentToClient(TPoint P, const TWinControl* Ancestor) const;

  // Visibility and enabling.
  bool Visible() const { return Visible_; }
  virtual void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible here and in every parent, up to a window that is shown.
  virtual bool Showing() const;
  bool Enabled() const { return Enabled_; }
  virtual void SetEnabled(bool Value);

  // Colour and font, taken from the parent while ParentColor / ParentFont are on.
  TColor Color() const { return Color_; }
  void SetColor(TColor Value);
  bool ParentColor() const { return ParentColor_; }
  void SetParentColor(bool Value);
  TFont& Font() { return *Font_; }
  const TFont& Font() const { return *Font_; }
  void SetFont(TFont& Value) { Font_->Assign(&Value); }
  bool ParentFont() const { return ParentFont_; }
  void SetParentFont(bool Value);

  // Caption (the window text of windowed controls).
  const std::string& Caption() const { return Text_; }
  void SetCaption(const std::string& Value) { SetText(Value); }
  const std::string& Text() const { return Text_; }
  virtual void SetText(const std::string& Value);

  // Hints: "short|long"; ShowHint is taken from the parent while ParentShowHint is on.
  std::string Hint;
  bool ShowHint() const { return ShowHint_; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return ParentShowHint_; }
  void SetParentShowHint(bool Value);

  TPopupMenu* PopupMenu() const { return PopupMenu_; }
  void SetPopupMenu(TPopupMenu* Value);
  // The menu the context-menu message opens: PopupMenu unless a class says otherwise.
  virtual TPopupMenu* GetPopupMenu() { return PopupMenu_; }

  TCursor Cursor() const { return Cursor_; }
  void SetCursor(TCursor Value);

  // Layout.
  TAlign Align() const { return Align_; }
  void SetAlign(TAlign Value);
  TAnchors Anchors() const { return Anchors_; }
  void SetAnchors(TAnchors Value);
  TMargins& Margins() { return *Margins_; }
  bool AlignWithMargins() const { return AlignWithMargins_; }
  void SetAlignWithMargins(bool Value);
  // Asks the parent to realign because of this control.
  virtual void RequestAlign();
  // Bounds plus margins when aligning with margins.
  TRect MarginBounds() const;

  TControlStyle ControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  TControlState ControlState = 0;

  // What every control carries for the toolkit's composed painting. PaintAlpha: opacity when
  // composed, 256 and above opaque, 1..255 blended, 0 and below not painted.
  int32_t PaintAlpha = 256;
  // The drawing surface (owned by the classes that paint themselves); nullptr here.
  virtual TCanvas* Canvas() const { return nullptr; }
  // Draws the control's face on Canvas.
  virtual void Paint() {}
  // The part (own coordinates) the control covers completely: the whole control when it is
  // csOpaque and PaintAlpha >= 256, else empty.
  virtual void GetRect_Opacity(TRect& R);
  // The part (own coordinates) it may paint into; may reach beyond its bounds.
  virtual void GetRect_Outside(TRect& R);
  // Touch: raises OnTouch.
  virtual void DoTouch();
  TNotifyEvent OnTouch;
  // A gesture over this control (Location in client coordinates): raises OnGesture; true when
  // handled. Unhandled ones go on to the parent, then to the window system.
  virtual bool DoGesture(const TGestureEventInfo& Info);
  TGestureEvent OnGesture;

  // Painting.
  virtual void Invalidate();
  // Invalidates this control's rectangle on its parent's window.
  virtual void InvalidateControl(bool IsVisible, bool IsOpaque);
  virtual void Update();
  void Repaint();

  // Z-order among the parent's children of the same kind (windowless or windowed).
  void BringToFront() { SetZOrder(true); }
  void SendToBack() { SetZOrder(false); }
  virtual void SetZOrder(bool TopMost);

  // Scaling: ScaleBy scales this control (and a windowed one its children) by M / D.
  void ScaleBy(int32_t M, int32_t D) { ChangeScale(M, D); }
  // Bounds (edges scaled, so neighbours stay neighbours), margins, and the own font's size
  // |Size * M / D| clamped to 1..1000 when ParentFont is off. Nothing for M = D.
  virtual void ChangeScale(int32_t M, int32_t D);

  // Mouse capture: the control that receives every mouse message until released.
  bool MouseCapture() const;
  void SetMouseCapture(bool Value);

  // Handlers the window procedure calls; each raises its event.
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  // Wheel: OnMouseWheel, then OnMouseWheelDown/Up; true when handled.
  virtual bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos);
  // OnContextPopup; Handled stops the popup menu.
  virtual void DoContextPopup(TPoint MousePos, bool& Handled);
  virtual void Resize();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TContextPopupEvent OnContextPopup;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnResize;

  void Loaded() override;
  void Notification(TComponent* Component, TOperation Operation) override;

 protected:
  // Parent inheritance and the notifications between parents and children.
  void ParentColorChanged();
  void ParentFontChanged();
  void ParentShowHintChanged();
  // The bounds are stored without any of SetBounds' side effects (the window system moved us).
  void UpdateBoundsFields(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  // Anchors: distances to the parent's client edges, taken whenever the bounds change outside
  // an alignment pass; TWinControl applies them when its client size changes.
  void UpdateAnchorRules();
  friend class TWinControl;
  friend class TMargins;

 private:
  void FontChanged(TObject* Sender);
  void HandleMouseButton(TMessage& Message, TMouseButton Button, bool Down, bool Double);
  void HandleMouseEnterLeave(TMessage& Message, bool Enter);
  void HandleContextMenu(TMessage& Message);
  void HandleMouseWheel(TMessage& Message);

  TWinControl* Parent_ = nullptr;
  int32_t Left_ = 0, Top_ = 0, Width_ = 0, Height_ = 0;
  bool Visible_ = true;
  bool Enabled_ = true;
  TColor Color_ = clBtnFace;
  bool ParentColor_ = false;
  std::unique_ptr<TFont> Font_;
  bool ParentFont_ = true;
  std::string Text_;
  bool ShowHint_ = false;
  bool ParentShowHint_ = true;
  TPopupMenu* PopupMenu_ = nullptr;
  TCursor Cursor_ = crDefault;
  TAlign Align_ = alNone;
  TAnchors Anchors_ = akLeft | akTop;
  std::unique_ptr<TMargins> Margins_;
  bool AlignWithMargins_ = false;
  // Anchor rules: right and bottom distances, or for unanchored axes the centre, with the
  // parent's client size they were taken at.
  TPoint AnchorRules_{};
  TPoint AnchorOrigin_{};
  bool AnchorRulesSet_ = false;
  int32_t WheelAccumulator_ = 0;
};

// ---- TWinControl --------------------------------------------------------------------------------

// What CreateWindowHandle is given; the platform values of styles and class styles.
struct TCreateParams {
  std::string Caption;
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  TWindowHandle WndParent = nullptr;
  std::string WinClassName;      // registered on first use, without a class cursor
  uint32_t WindowClassStyle = 0;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* Owner);
  ~TWinControl() override;
  const char* ClassName() const override { return "TWinControl"; }

  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  // The window. HandleNeeded creates it (and the parent's first); DestroyHandle destroys it and
  // the children's windows. Off Windows no handle is ever made.
  TWindowHandle Handle();
  TWindowHandle WindowHandle() const { return Handle_; }
  bool HandleAllocated() const { return Handle_ != nullptr; }
  void HandleNeeded();
  void DestroyHandle();
  // The window that holds this control's window when it has no parent control (a host window).
  TWindowHandle ParentWindow() const { return ParentWindow_; }
  void SetParentWindow(TWindowHandle Value);

  // Children: Controls lists the windowless ones first, then the windowed ones, each kind in
  // z-order from the bottom up.
  int32_t ControlCount() const;
  TControl* Controls(int32_t Index) const;
  const std::vector<TControl*>& GraphicChildren() const { return Controls_; }
  const std::vector<TWinControl*>& WindowedChildren() const { return WinControls_; }
  bool ContainsControl(const TControl* Control) const;  // a child at any depth, or this one
  void InsertControl(TControl* Control);
  void RemoveControl(TControl* Control);
  // The topmost child under a client point that answers CM_HITTEST: windowed children first
  // (with AllowWinControls), then windowless ones; invisible children never, disabled ones only
  // with AllowDisabled; AllLevels descends into the windowed child found.
  TControl* ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls = false, bool AllLevels = false) const;

  // Alignment: aligned and anchored children are placed in the client area (less Padding).
  void DisableAlign();
  void EnableAlign();  // realigns when a pass was requested while disabled
  bool AlignDisabled() const { return AlignLevel_ > 0; }
  void Realign();
  void AlignControl(TControl* Control);
  TMargins& Padding() { return *Padding_; }
  virtual void AdjustClientRect(TRect& Rect);
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
  TRect GetClientRect() const override;
  TPoint ClientOrigin() const override;
  void ChangeScale(int32_t M, int32_t D) override;
  void SetZOrder(bool TopMost) override;
  void SetParent(TWinControl* NewParent) override;
  bool Showing() const override;
  void Invalidate() override;
  void Update() override;
  void SetText(const std::string& Value) override;
  // Ends loading and runs the alignment pass that waited for it.
  void Loaded() override;

  // Focus and keys.
  virtual bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();
  // The colour children paint behind themselves when they need their parent's background.
  virtual TColor GetBackColor() const { return Color(); }
  bool TabStop() const { return TabStop_; }
  void SetTabStop(bool Value) { TabStop_ = Value; }
  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  virtual void KeyUp(uint16_t& Key, TShiftState Shift);
  virtual void KeyPress(char16_t& Key);
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // The focus root above this control (a form): it tracks the focused control and may preview
  // keys. IsFocusRoot, SetFocusedControl and WantsKeyPreview are answered by forms.
  TWinControl* FocusRoot() const;
  virtual bool IsFocusRoot() const { return false; }
  virtual void SetFocusedControl(TWinControl* Control) {}
  virtual TWinControl* FocusedChild() const { return nullptr; }
  virtual bool WantsKeyPreview() const { return false; }

  // Sends Message to every child (Controls order) until one answers non-zero.
  void Broadcast(TMessage& Message);
  // Broadcasts Msg with zero parameters.
  void NotifyControls(uint32_t Msg);

  // Painting: WM_PAINT of a window without its own canvas; PaintWindow draws this control's
  // face, PaintControls the visible windowless children (from First, or all) on DC.
  void PaintHandler(TMessage& Message);
  virtual void PaintWindow(void* DC);
  void PaintControls(void* DC, TControl* First);

 protected:
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  virtual void DestroyWnd();
  virtual void AlignControls(TControl* Control, TRect& Rect);
  // Key messages: the form's key preview first, then KeyDown; true when the key became 0.
  bool DoKeyDown(TMessage& Message);
  bool DoKeyUp(TMessage& Message);
  bool DoKeyPress(TMessage& Message);
  friend class TCustomForm;
  virtual void DoEnter();
  virtual void DoExit();
  // Creates, shows or hides the window to match Visible and the parent's state.
  void UpdateControlState();
  // True for windows that stand on the desktop when they have neither parent control nor parent
  // window (forms); every other control shows only inside a parent or host window.
  virtual bool IsTopLevel() const { return false; }
  // The window placed where Left/Top/Width/Height say (no z-order change, no activation).
  void UpdateWindowBounds();
  // A window made while its parent's exists: placed among its siblings' windows as in the list.
  void PlaceWindowInZOrder();

 private:
  void ApplyAnchors(TControl* Control, TPoint OldClientSize);
  void HandleMouseMessage(TMessage& Message);
  void HandleKeyMessage(TMessage& Message);
  void HandleSetFocus(TMessage& Message);
  void HandleKillFocus(TMessage& Message);
  void HandleWindowPosChanged(TMessage& Message);
  void HandleContextMenu(TMessage& Message);
  void HandleMouseWheel(TMessage& Message);
  void HandleGesture(TMessage& Message);
  void RemoveFocus(bool Removing);
  TPoint ClientSize() const;

  TWindowHandle Handle_ = nullptr;
  TWindowHandle ParentWindow_ = nullptr;
  std::vector<TControl*> Controls_;
  std::vector<TWinControl*> WinControls_;
  int32_t AlignLevel_ = 0;
  std::unique_ptr<TMargins> Padding_;
  bool TabStop_ = false;
  TPoint LastClientSize_{};
  friend struct TWindowPlatformAccess;
  friend class TControl;
};

// ---- TGraphicControl, TCustomControl ------------------------------------------------------------

// A canvas bound to a control: while the control paints it holds the device context it draws on.
class TControlCanvas : public TCanvas {
 public:
  explicit TControlCanvas(TControl* Control) : Control_(Control) {}
  const char* ClassName() const override { return "TControlCanvas"; }
  TControl* Control() const { return Control_; }

 private:
  TControl* Control_;
};

// A windowless control: painted on its parent's window through WM_PAINT with the parent's DC.
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* Owner);
  const char* ClassName() const override { return "TGraphicControl"; }
  void Dispatch(TMessage& Message) override;
  TCanvas* Canvas() const override { return Canvas_.get(); }
  // Replaces the canvas (the toolkit puts its own kind in); nullptr is refused.
  void SetCanvas(std::unique_ptr<TCanvas> Canvas);

 private:
  std::unique_ptr<TCanvas> Canvas_;
};

// A windowed control with its own canvas, painted by Paint.
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* Owner);
  const char* ClassName() const override { return "TCustomControl"; }
  TCanvas* Canvas() const override { return Canvas_.get(); }
  // Replaces the canvas (the toolkit puts its own kind in); nullptr is refused.
  void SetCanvas(std::unique_ptr<TCanvas> Canvas);
  void PaintWindow(void* DC) override;

 private:
  std::unique_ptr<TCanvas> Canvas_;
};

// ---- process-wide state ---------------------------------------------------------------------------

// The control holding the mouse capture, or nullptr. Setting it gives the platform's capture to
// its window (a windowless control's parent window) and releases the previous one.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
// The control the pointer is over, as the mouse messages report it; a change sends
// CM_MOUSELEAVE to the old one and CM_MOUSEENTER to the new one.
TControl* MouseControl();
void SetMouseControl(TControl* Control);

// Called for every control being freed (after the framework's own references are cleared), so
// that units keeping borrowed pointers to controls can drop them.
using TControlFreedHandler = void (*)(TControl* Control);
void AddControlFreedHandler(TControlFreedHandler Handler);
void RemoveControlFreedHandler(TControlFreedHandler Handler);

// The application's hint machinery hears of every mouse move over a control.
using TControlHook = void (*)(TControl* Control);
void SetHintMouseHook(TControlHook Hook);

// The cursor handle for an index (the screen's cursor table installs itself here); without a
// lookup the platform's standard cursors are used.
using TCursorLookup = void* (*)(TCursor Cursor);
void SetCursorLookup(TCursorLookup Lookup);

// The keyboard's shift state now (ssShift, ssAlt, ssCtrl); 0 off Windows.
TShiftState KeyboardShiftState();
// Shift state of a key message: the keyboard's, with ssAlt from bit 29 of the key data.
TShiftState KeyDataToShiftState(intptr_t KeyData);

// The background colour of Control's parent (GetBackColor), or 0xFF000000 without a parent.
TColor ParentBackColor(const TControl* Control);

// Where a gesture message goes: the control that began the running gesture (begin flag) keeps it
// until a record with the end flag, even when the fingers move off it; without a running gesture
// in that window, the control under the point. Deliver is told before the control is served, so
// that a control freed meanwhile is forgotten (Forget, from the control's destructor).
class TGestureRoute {
 public:
  TControl* Target(const TWinControl* Window, TControl* UnderPoint) const;
  void Deliver(TWinControl* Window, TControl* Target, uint32_t Flags);
  void Forget(const TControl* Control);
  void Clear();

 private:
  TWinControl* Window_ = nullptr;
  TControl* Target_ = nullptr;
};
// The process's route (one touch interaction at a time).
TGestureRoute& GestureRoute();

// The windowed control whose window this is, or nullptr (a foreign window).
TWinControl* FindControl(TWindowHandle Window);

}  // namespace vcl
