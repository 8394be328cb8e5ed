// The toolkit's popup menus: TQuickMenuItem (items with per-item flags and glyph codes),
// TQuickMenuProp (the look of one menu window, derived from the popup display metrics) and
// TQuickPopupMenu, whose Popup opens one window per menu level and runs its own modal message
// loop until the menu closes. Item clicks run afterwards, from a posted menu command.
//
// The windows sit behind TQuickMenuWindow: the menu and its loop use only that interface (open a
// level, lay it out, hit-test, select, close); a window factory installed with
// SetMenuWindowFactory makes them. Without a factory no window opens and Popup returns at once.
// One toolkit popup menu is active per process. Interface thread only. Callbacks raised from the
// loop (events, dispatched messages, timer ticks) may free the menu, its windows' items or the
// popup component: the menu notices through a destroyed flag and free notifications before going
// on, and the loop's clean-up (timer, hooks, active menu) runs on every way out, also an exception.
// Colours are $00BBGGRR; alphas run 0..255 (255 opaque).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Menus.h"
#include "QuickFont.h"

class TQuickTimer;
class TQuickPopupMenu;

// ---- item flags and glyph codes ------------------------------------------------------------------

using TQuickMenuItemFlags = uint16_t;
inline constexpr TQuickMenuItemFlags qmfNormalCaption = 1u << 0;     // literal caption, no accelerator
inline constexpr TQuickMenuItemFlags qmfStartEllipsis = 1u << 1;
inline constexpr TQuickMenuItemFlags qmfEndEllipsis = 1u << 2;
inline constexpr TQuickMenuItemFlags qmfClickIfInvisible = 1u << 3;
inline constexpr TQuickMenuItemFlags qmfNoAnim = 1u << 4;            // no click animation
inline constexpr TQuickMenuItemFlags qmfHideIfChild = 1u << 5;       // visible only at the top level
inline constexpr TQuickMenuItemFlags qmfDraggable = 1u << 6;
inline constexpr TQuickMenuItemFlags qmfNoClick = 1u << 7;           // click and Enter do nothing
inline constexpr TQuickMenuItemFlags qmfNoClose = 1u << 8;           // a mouse click keeps the menu open

class TQuickMenuItem : public vcl::TMenuItem {
 public:
  using vcl::TMenuItem::TMenuItem;
  const char* ClassName() const override { return "TQuickMenuItem"; }
  TQuickMenuItemFlags Flags = 0;
  // A radio item that is already checked does not click again.
  void Click() override;
};

// The flags of any item (0 for a plain framework item).
TQuickMenuItemFlags MenuItemFlags(const vcl::TMenuItem* Item);
// The accelerator key of an item: none with qmfNormalCaption.
bool IsItemAccel(const vcl::TMenuItem* Item, uint16_t Key);

// ImageIndex carries glyph codes of the toolkit's glyph font. High 16 bits other than 0xFFFF
// (and 0) are an icon glyph shown before the caption; a non-negative value is the gutter glyph
// itself (its low 16 bits); a negative value selects a gutter mark by its low 16 bits.
inline constexpr int32_t MakeGlyphImageIndex(uint16_t Icon, uint16_t Mark) {
  return static_cast<int32_t>((static_cast<uint32_t>(Icon) << 16) | Mark);
}
uint16_t IconGlyphOf(int32_t ImageIndex);  // 0 when there is none

// Gutter marks of the glyph font: mark n is the character 0x61 + n.
enum : uint16_t { gmSubmenuArrow = 0, gmCheck = 1, gmCheckBox = 2, gmDragHandle = 3, gmRadioRing = 9, gmRadioDot = 11 };
inline constexpr char16_t GlyphOfMark(uint16_t Mark) { return static_cast<char16_t>(0x61 + Mark); }

// The gutter mark of one item, by precedence: drag handle, the ImageIndex glyph, the radio or
// check mark, the mark selected by the low 16 bits. Alphas are 0..256.
struct TGutterMark {
  char16_t Glyph = 0;       // 0: nothing
  bool Small = false;       // drawn in SmallGlyphFont, else GlyphFont
  int32_t Alpha = 256;
  char16_t OverGlyph = 0;   // drawn on top at full alpha (the dot of a checked radio item)
};
TGutterMark GutterMarkFor(const vcl::TMenuItem& Item);

// ---- the look of a menu window ------------------------------------------------------------------

enum class TMenuScheme { Light, Plain };

// HSL helpers for tinting: components in 0..1; colours $00BBGGRR.
struct THsl {
  double H = 0, S = 0, L = 0;
};
THsl ColorToHsl(uint32_t Color);
uint32_t HslToColor(const THsl& Hsl);
// Base recoloured towards Tint: hue of Tint, saturation min(0.3, Tint's), lightness of Base.
uint32_t TintColor(uint32_t Base, uint32_t Tint);
// Per channel: Under + (Over - Under) * K / 256.
uint32_t MixColor(uint32_t Over, uint32_t Under, int32_t K);
// Adds N to each channel, clamped to 0..255.
uint32_t AddToChannels(uint32_t Color, int32_t N);

inline constexpr uint32_t SharedMenuBack = 0x00C7C1B9;       // RGB(185, 193, 199)
inline constexpr uint32_t SharedMenuHighlight = 0x00756C5E;  // RGB(94, 108, 117)

class TQuickMenuProp {
 public:
  TQuickMenuProp();
  TQuickMenuProp(const TQuickMenuProp& Source) { Assign(Source); }
  TQuickMenuProp& operator=(const TQuickMenuProp& Source) {
    if (this != &Source) Assign(Source);
    return *this;
  }
  void Assign(const TQuickMenuProp& Source);

  // Fonts and metrics for a popup scale (the popup metrics' Scale); Translucent picks Alpha.
  void BuildMetrics(float PopupScale, bool Translucent);
  // The colour scheme from background B and highlight H (Text and HighlightText: -1 = default).
  void SetColors(uint32_t B, uint32_t H, int32_t Text = -1, int32_t HighlightText = -1,
                 TMenuScheme Scheme = TMenuScheme::Light);
  // Rebuilds the colours in the light scheme from the shared base colours tinted towards Tint.
  void Tint(uint32_t TintColour);

  TQuickFont ItemFont, DefaultItemFont, TitleFont, ShortcutFont, GlyphFont, SmallGlyphFont;
  uint32_t BorderColor = 0, BackColor = 0, TextColor = 0, HighlightColor = 0, HighlightTextColor = 0,
           DisabledTextColor = 0, TitleBackColor = 0, TitleTextColor = 0, SoftHighlightColor = 0;
  int32_t Alpha = 255;
  int32_t AlphaStep = 40;
  bool* OpenLeft = nullptr;  // shared by the windows of one popup: submenus open to the left
  float EffScale = 1;
  vcl::TRect ShadowMargins;  // left, top, right, bottom
  int32_t MinWidth = 0, ItemHeight = 0, TextPad = 0, BorderWidth = 2, BreakGap = 1, CheckGutter = 16,
          NoCheckGutter = 3, ArrowGutter = 16, NoArrowGutter = 8, IconGutter = 0, IconGutterPad = 8,
          TitleIndent = 3, TitleHeight = 0, LineThickness = 1, LinePad = 3, ShortcutGap = 22;
};

// The props every root window copies. Created on first use from the popup metrics; its shadow
// margins follow the interface settings' menu shadow margin (scaled).
TQuickMenuProp& SharedMenuProps();
// Rebuilds fonts and metrics of the shared props from the current popup scale; the display
// metrics unit calls it when scaling or the input device type changes.
void RefreshMenuProps();
// Attaches RefreshMenuProps and UpdateMenuTransparencyMode to the display metrics unit.
void InitQuickPopupUnit();

// ---- transparency ---------------------------------------------------------------------------------

// 0 off, 1 layered windows without a window manager, 2 fading under desktop composition.
int32_t ComputeTransparencyMode(bool MenuTranslucency, int32_t AnimationLevel, bool HasWindowManager,
                                bool CompositionEnabled);
int32_t MenuTransparencyMode();
void UpdateMenuTransparencyMode();  // from the settings and the platform's window manager
void SetMenuTransparencyModeForTest(int32_t Mode);

// The alphas of Count open windows (root first). From the deepest window to the root: the hot
// window and those deeper get Alpha while Mode > 0; each window behind the hot one gets the
// previous value - AlphaStep (never below AlphaStep) with MultiAlphaBlend, else Alpha. Mode 0 or
// no translucency: every window is opaque (255). Hot < 0: no hot window.
std::vector<int32_t> OpenWindowAlphas(int32_t Count, int32_t Hot, int32_t Mode, bool MultiAlphaBlend,
                                      int32_t Alpha, int32_t AlphaStep);

// ---- one open level ----------------------------------------------------------------------------

enum : uint8_t { skNone = 0, skLine = 1, skTitled = 2 };

struct TMenuInfo {
  vcl::TRect Rect;          // window client coordinates before scrolling
  int32_t Column = 0;
  float ClickGlow = 0;
  float SelectionGlow = 0;
  TQuickMenuItemFlags Flags = 0;
  bool Visible = true;
  bool Selectable = false;  // visible, enabled, not a line
  uint8_t Separator = skNone;
};

// Navigation over the infos of one level. Every search stops after one round of the items, so a
// level without selectable items answers -1 instead of searching forever.
int32_t StepSelectable(const std::vector<TMenuInfo>& Infos, int32_t From, int32_t Direction);
int32_t FirstSelectable(const std::vector<TMenuInfo>& Infos);
int32_t LastSelectable(const std::vector<TMenuInfo>& Infos);
int32_t ColumnCount(const std::vector<TMenuInfo>& Infos);
// The item of Column at the height Middle (Part of Left/Right): the first selectable one from the
// top whose bottom is at or below Middle, else the first from the bottom whose top is at or above.
int32_t ItemAtSameHeight(const std::vector<TMenuInfo>& Infos, int32_t Column, int32_t Middle);
// Accelerator search among the children of Parent, starting after Selected and wrapping: the items
// whose "&" accelerator is Key, else those without one whose caption starts with Key. Answers the
// first match (or -1) and the number of matches.
int32_t FindAcceleratorItem(const vcl::TMenuItem& Parent, int32_t Selected, uint16_t Key, int32_t& Matches);

// Keys of the loop (virtual-key codes).
enum : uint16_t {
  vkReturn = 13, vkEscape = 27, vkPrior = 33, vkNext = 34, vkEnd = 35, vkHome = 36, vkLeft = 37,
  vkUp = 38, vkRight = 39, vkDown = 40, vkMenu = 18, vkF3 = 0x72, vkNumpad0 = 0x60, vkNumpad9 = 0x69
};

// Host navigation: the key a navigation code sends (0 for none) and whether the code is listed.
struct THostNavigation {
  bool Listed = false;
  uint16_t Key = 0;
};
THostNavigation HostNavigationKey(int32_t Code, int32_t Value);

// Click flags of an activation.
using TMenuClickFlags = uint32_t;
inline constexpr TMenuClickFlags mcLeft = 1, mcRight = 2, mcDouble = 4;

// One open level of a menu. The portable part holds the level's item infos, selection and props;
// a window implementation supplies the rest.
class TQuickMenuWindow {
 public:
  TQuickMenuWindow(TQuickPopupMenu* Menu, vcl::TMenuItem* Item, int32_t Level);
  virtual ~TQuickMenuWindow() = default;
  TQuickMenuWindow(const TQuickMenuWindow&) = delete;
  TQuickMenuWindow& operator=(const TQuickMenuWindow&) = delete;

  // ---- the window's side
  virtual void CreateHandle() = 0;
  virtual void* Handle() const = 0;
  // Lays the level out at the screen point (the root applies the platform alignment): fills
  // Infos (FillInfos does the flags), Bounds and the initial selection.
  virtual void LayoutAt(int32_t X, int32_t Y) = 0;
  virtual void ShowNoActivate() = 0;
  virtual void SetTargetAlpha(int32_t Alpha) = 0;
  virtual void SelectionChanged(int32_t Old, int32_t New) = 0;  // repaint those rows
  virtual void ScrollToItem(int32_t Index) { (void)Index; }  // a window with a scroll bar scrolls
  virtual void ScrollSteps(int32_t Steps) { (void)Steps; }     // wheel without scroll bar
  virtual void StopScrolling() {}                               // a press inside the window
  virtual void StartClickFade(int32_t Index) { (void)Index; }  // the click confirmation
  virtual void CloseHandle() = 0;                               // hide and destroy the window

  // ---- portable part
  // Flags, visibility (qmfHideIfChild only at level 0), selectable and separator kind of every
  // child; rectangles are left to the layout.
  void FillInfos();
  // The default item, or the checked one when every visible item is a radio item; -1 for none.
  int32_t InitialSelection() const;
  // The index of the item at a screen point, -1 for none.
  virtual int32_t ItemAt(vcl::TPoint Screen) const;
  // Selects Index (-1: none) and raises the menu's OnSelectItem when the selection changes.
  void Select(int32_t Index, bool ScrollIntoView, bool FromMouse);
  // The child at Index while it still exists, else nullptr.
  vcl::TMenuItem* ItemOf(int32_t Index) const;
  vcl::TMenuItem* SelectedItem() const { return ItemOf(Selected); }
  bool Contains(vcl::TPoint Screen) const;

  TQuickPopupMenu* Menu;
  vcl::TMenuItem* Item;  // the item whose children this level shows
  int32_t Level;
  TQuickMenuProp Props;
  std::vector<TMenuInfo> Infos;
  vcl::TRect Bounds;     // screen
  int32_t Selected = -1;
  int32_t Alpha = 255;   // the alpha last set
};

using TQuickMenuWindowFactory = TQuickMenuWindow* (*)(TQuickPopupMenu* Menu, vcl::TMenuItem* Item, int32_t Level);
// Installs the factory of menu windows; answers the previous one.
TQuickMenuWindowFactory SetMenuWindowFactory(TQuickMenuWindowFactory Factory);

// ---- the menu ------------------------------------------------------------------------------------

using TQuickPopupOptions = uint32_t;
inline constexpr TQuickPopupOptions poHideGutter = 1u << 0;
inline constexpr TQuickPopupOptions poHideSubArrows = 1u << 1;
inline constexpr TQuickPopupOptions poMultiAlphaBlend = 1u << 2;
inline constexpr TQuickPopupOptions poSingleColumn = 1u << 3;
inline constexpr TQuickPopupOptions poScrollOnMouseWheel = 1u << 4;
inline constexpr TQuickPopupOptions poClickAnyOutside = 1u << 5;
inline constexpr TQuickPopupOptions poEatClicks = 1u << 6;

using TOnOpenWindow = vcl::TDelegate<void(vcl::TObject* Sender, TQuickMenuWindow* Window)>;
using TOnCloseMenu = vcl::TDelegate<void(vcl::TObject* Sender)>;
using TOnSelectItem = vcl::TDelegate<void(vcl::TObject* Sender, vcl::TMenuItem* Item)>;

class TQuickPopupMenu : public vcl::TPopupMenu {
 public:
  explicit TQuickPopupMenu(vcl::TComponent* Owner);
  ~TQuickPopupMenu() override;
  const char* ClassName() const override { return "TQuickPopupMenu"; }

  void Popup(int32_t X, int32_t Y) override;
  // The modal popup run; returns when the menu is closed. Errors of handlers the run calls pass
  // on to the caller after the clean-up.
  void PopupEx(int32_t X, int32_t Y, vcl::TMenuItem* Item, vcl::TComponent* Component);
  // Closes Window and every window opened after it; nullptr closes the whole menu.
  void CloseWindow(TQuickMenuWindow* Window);
  vcl::TMenuItem* CreateMenuItem(vcl::TComponent* Owner) override;

  TQuickPopupOptions Options() const { return Options_; }
  void SetOptions(TQuickPopupOptions Value);
  int32_t FixedColumnWidth = 0;
  uint8_t OpeningDirection = 0;  // 3: left of the popup point, 4: above it
  TOnOpenWindow OnOpenWindow, OnCloseWindow;
  TOnCloseMenu OnCloseMenu;
  TOnSelectItem OnSelectItem;
  // Look of this menu's windows: tinted menus set TintColor (-1: the shared colours).
  int32_t TintColour = -1;

  bool Active() const { return Active_; }
  const std::vector<TQuickMenuWindow*>& Windows() const { return Windows_; }
  TQuickMenuWindow* CurrentWindow() const { return Windows_.empty() ? nullptr : Windows_.back(); }
  TQuickMenuWindow* HotWindow() const { return HotWindow_; }
  void SetHotWindow(TQuickMenuWindow* Window);
  vcl::TMenuItem* RootItem() const { return RootItem_; }
  TQuickTimer* SubmenuTimer() const { return SubmenuTimer_.get(); }
  bool OpenedByDragging() const { return OpenedByDragging_; }
  std::weak_ptr<bool> AliveToken() const { return Alive_; }

  // ---- what the loop calls (also from tests through posted messages)
  // A key-down of the loop (the deepest open window is the current one); SystemKey for
  // system-key messages.
  void KeyDown(uint16_t Key, bool SystemKey);
  // Runs an item of Window (flags mc*); closing, posting its command or opening its submenu.
  void ActivateItem(TQuickMenuWindow* Window, int32_t Index, TMenuClickFlags Flags);
  // The last open window whose bounds contain the screen point.
  TQuickMenuWindow* WindowAt(vcl::TPoint Screen) const;
  // A pointer move of the loop: hot window, selection under the pointer, submenu timer.
  void MouseMove(vcl::TPoint Screen);
  // Starts the submenu timer for Item: 300 ms for an item with children, else 450 ms.
  void TimerStartFor(vcl::TMenuItem* Item, bool HasChildren);

  bool IgnoreNextRelease = false;
  int32_t PressedButton = 0;  // 0 none, 1 left, 2 right
  vcl::TPoint OpeningCursorPos;
  vcl::TPoint LastCursorPos{INT32_MIN, INT32_MIN};
  vcl::TPoint DragPressPoint{INT32_MIN, INT32_MIN};  // pending drag


 private:
  TQuickMenuWindow* OpenWindow(vcl::TMenuItem* Item, int32_t X, int32_t Y, int32_t Level);
  void OpenSubmenu(TQuickMenuWindow* Window, int32_t Index);
  void CloseDeeperThan(TQuickMenuWindow* Window);
  void UpdateTransparency();
  void MenuClosed();
  void SubmenuTimerTick(vcl::TObject* Sender);
  bool LocateItem(vcl::TMenuItem* Item, TQuickMenuWindow*& Window, int32_t& Index) const;
  void MoveSelection(TQuickMenuWindow* Window, int32_t Index);
  void EndPopup();
  // Closes and frees every open window, deepest first, and stops the submenu timer.
  void DiscardWindows();
  void CloseOne(TQuickMenuWindow* Window, const std::weak_ptr<bool>& Alive);

  std::vector<TQuickMenuWindow*> Windows_;
  TQuickMenuWindow* HotWindow_ = nullptr;
  vcl::TMenuItem* RootItem_ = nullptr;
  std::unique_ptr<TQuickTimer> SubmenuTimer_;
  TQuickPopupOptions Options_ = poMultiAlphaBlend | poScrollOnMouseWheel;
  bool Active_ = false;
  bool OpenedByDragging_ = false;
  bool OpenLeft_ = false;
  void* PreviousActiveWindow_ = nullptr;
  // Expires when the menu is freed: everything that raises an event or dispatches a message
  // holds a weak reference and checks it before touching the menu again.
  std::shared_ptr<bool> Alive_ = std::make_shared<bool>(true);
};

// ---- the active menu ----------------------------------------------------------------------------

TQuickPopupMenu* ActiveQuickMenu();
bool IsMenuActive();
bool CloseActiveMenu();
bool CloseActiveMenuIfClickAnyOutside();
// Host navigation codes into key-down messages for the active menu: 1 for a listed code while a
// menu is open (also when Value sends no key), else 0.
int32_t HostNavigate(int32_t Code, int32_t Value);
