/*
 * Runs popup menus as a stack of windows, one for each open level, and keeps the colours, metrics
 * and navigation rules they share. PopupEx opens the root level and stays in a modal loop while
 * key presses, mouse moves and the submenu timer select items, open deeper levels or close them.
 * Windows_ is ordered from the root to the deepest level and owns its windows. Event handlers may
 * close windows or free the menu itself, so code that continues after one tests a weak pointer to
 * Alive_ and looks windows up again. A window factory has to be installed first, since no level
 * opens without one.
 */
#include "QuickPopup.h"

#include <algorithm>
#include <cmath>

#include "ColorHsl.h"
#include "QuickDispMetrics.h"
#include "QuickPopupPlatform.h"
#include "QuickTimers.h"

using vcl::TMenuItem;
using vcl::TPoint;
using vcl::TRect;

namespace {

// Not owned. Set when a popup run starts and cleared by MenuClosed, EndPopup or the destructor,
// whichever comes first.
TQuickPopupMenu* ActiveMenu = nullptr;
TQuickMenuWindowFactory WindowFactory = nullptr;
// Holds a result of ComputeTransparencyMode; any value above 0 means translucent windows.
int32_t TransparencyMode = 0;
std::unique_ptr<TQuickMenuProp> SharedProps;

// With the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundEven(double X) { return static_cast<int32_t>(std::nearbyint(X)); }

uint8_t Channel(uint32_t Color, int Shift) { return static_cast<uint8_t>((Color >> Shift) & 0xFF); }
// The arguments must already lie in 0 to 255, since a larger or negative value would spill into
// the neighbouring channels.
uint32_t FromChannels(int32_t R, int32_t G, int32_t B) {
  return static_cast<uint32_t>(R) | (static_cast<uint32_t>(G) << 8) | (static_cast<uint32_t>(B) << 16);
}

void UseFont(TQuickFont& Font, const char* PresetName) {
  const int32_t Index = FindPreset(PresetName);
  if (Index >= 0) {
    Font.AssignAll(*Preset(Index));
  } else {
    // An unknown preset still yields a usable font: default settings that carry the requested
    // name.
    Font.ResetDefaults();
    Font.Rename(PresetName);
  }
}

void CopyFont(TQuickFont& Dest, const TQuickFont& Source) {
  Dest.AssignAll(Source);
  Dest.Rename(Source.Name());
}

bool IsSeparatorCaption(const TMenuItem& Item) {
  return (MenuItemFlags(&Item) & qmfNormalCaption) == 0 && !Item.Caption.empty() && Item.Caption[0] == '-';
}

// Writes into the menu items themselves, so the hints remain after the popup closes. A hint that
// is already set is kept, and the walk also descends into children that get no hint of their own.
void AddHighVisibilityHints(TMenuItem& Parent) {
  for (int32_t I = 0; I < Parent.Count(); ++I) {
    TMenuItem& Child = *Parent.Items(I);
    if (Child.Enabled && Child.Visible && Child.Hint.empty() && Child.Caption.size() > 1 && Child.Caption[0] != '-')
      Child.Hint = vcl::StripHotkey(Child.Caption);
    AddHighVisibilityHints(Child);
  }
}

uint16_t NormalizedAccelKey(uint16_t Key) {
  if (Key >= vkNumpad0 && Key <= vkNumpad9) return static_cast<uint16_t>('0' + Key - vkNumpad0);
  if (Key >= 'a' && Key <= 'z') return static_cast<uint16_t>(Key - 'a' + 'A');
  return Key;
}

bool IsAccelKey(uint16_t Key) {
  Key = NormalizedAccelKey(Key);
  return (Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z');
}

}  // namespace

// ---- items ---------------------------------------------------------------------------------------

void TQuickMenuItem::Click() {
  // Clicking the radio item that is already chosen changes nothing, so the inherited click and its
  // event are skipped.
  if (RadioItem && Checked()) return;
  vcl::TMenuItem::Click();
}

// A null pointer and an item of another class both fail the cast and count as having no flags.
TQuickMenuItemFlags MenuItemFlags(const TMenuItem* Item) {
  const auto* Quick = dynamic_cast<const TQuickMenuItem*>(Item);
  return Quick ? Quick->Flags : 0;
}

bool IsItemAccel(const TMenuItem* Item, uint16_t Key) {
  if (MenuItemFlags(Item) & qmfNormalCaption) return false;
  return vcl::IsAccel(NormalizedAccelKey(Key), Item->Caption);
}

// The upper 16 bits hold the icon glyph: 0x0041FFFF gives 0x41. A plain -1 has 0xFFFF there, which
// means no icon and gives 0.
uint16_t IconGlyphOf(int32_t ImageIndex) {
  const uint16_t High = static_cast<uint16_t>(static_cast<uint32_t>(ImageIndex) >> 16);
  return High == 0xFFFF ? 0 : High;
}

// The order of the tests is the order of precedence: drag handle, image, radio state, check mark,
// empty check box, and last the low half of a negative image index. An item matching several of
// them gets the first.
TGutterMark GutterMarkFor(const TMenuItem& Item) {
  TGutterMark Mark;
  const int32_t Index = Item.ImageIndex;
  if (MenuItemFlags(&Item) & qmfDraggable) {
    Mark.Glyph = GlyphOfMark(gmDragHandle);
    return Mark;
  }
  if (Index >= 0) {
    Mark.Glyph = static_cast<char16_t>(Index & 0xFFFF);
    Mark.Small = true;
    // The image takes the place of the check box here, so the unchecked state shows only as a
    // lower alpha.
    if (Item.AutoCheck && !Item.Checked()) Mark.Alpha = 112;
    return Mark;
  }
  if (Item.RadioItem) {
    // A disabled radio item gets no mark at all, even when it is checked.
    if (!Item.Enabled) return Mark;
    Mark.Glyph = GlyphOfMark(gmRadioRing);
    Mark.Alpha = 72;
    if (Item.Checked()) Mark.OverGlyph = GlyphOfMark(gmRadioDot);
    return Mark;
  }
  // Tested before AutoCheck, so a checked item keeps its mark when disabled, while a disabled
  // unchecked one shows no box.
  if (Item.Checked()) {
    Mark.Glyph = GlyphOfMark(gmCheck);
    return Mark;
  }
  if (Item.AutoCheck) {
    if (!Item.Enabled) return Mark;
    Mark.Glyph = GlyphOfMark(gmCheckBox);
    Mark.Alpha = 72;
    return Mark;
  }
  // Only negative indexes get here. -1 has the low half 0xFFFF and means no mark; -65531 is
  // 0xFFFF0005, whose low half 5 selects mark 5. Low halves above 12 are taken as glyph codes
  // themselves.
  const uint16_t Low = static_cast<uint16_t>(Index & 0xFFFF);
  if (Low == 0xFFFF) return Mark;
  if (Low <= 12) {
    Mark.Glyph = GlyphOfMark(Low);
  } else {
    Mark.Glyph = static_cast<char16_t>(Low);
    Mark.Small = true;
  }
  return Mark;
}

// ---- colours -------------------------------------------------------------------------------------

THsl ColorToHsl(uint32_t Color) {
  const hsl::THsl C = hsl::FromColor(Color);
  return THsl{C.H, C.S, C.L};
}

uint32_t HslToColor(const THsl& Hsl) { return hsl::ToColor(hsl::THsl{Hsl.H, Hsl.S, Hsl.L}); }

// Takes the hue from Tint and the lightness from Base, so the contrast between tinted colours
// stays close to the original. Saturation is capped at 0.3: a tint of 0.8 is reduced to 0.3, while
// a grey tint stays grey.
uint32_t TintColor(uint32_t Base, uint32_t Tint) {
  const THsl T = ColorToHsl(Tint);
  THsl Result = ColorToHsl(Base);
  Result.H = T.H;
  Result.S = std::min(0.3, T.S);
  return HslToColor(Result);
}

// K counts in 256ths: 0 gives Under and 256 gives Over. With channels 200 over 100 and K = 32 the
// result is 100 + 3200 / 256 = 112, the fraction being cut off.
uint32_t MixColor(uint32_t Over, uint32_t Under, int32_t K) {
  int32_t C[3];
  for (int I = 0; I < 3; ++I) {
    const int32_t A = Channel(Over, I * 8), U = Channel(Under, I * 8);
    C[I] = std::clamp(U + (A - U) * K / 256, 0, 255);
  }
  return FromChannels(C[0], C[1], C[2]);
}

// Clamps each channel by itself, so nothing carries over: adding 68 to 200 gives 255, and adding
// -168 to 100 gives 0.
uint32_t AddToChannels(uint32_t Color, int32_t N) {
  return FromChannels(std::clamp(Channel(Color, 0) + N, 0, 255), std::clamp(Channel(Color, 8) + N, 0, 255),
                      std::clamp(Channel(Color, 16) + N, 0, 255));
}

// ---- props ---------------------------------------------------------------------------------------

TQuickMenuProp::TQuickMenuProp() { SetColors(SharedMenuBack, SharedMenuHighlight); }

// Copies field by field, so a new field must be added here or Assign leaves the target's old
// value. OpenLeft is a pointer, and after the copy both objects refer to the same flag.
void TQuickMenuProp::Assign(const TQuickMenuProp& S) {
  CopyFont(ItemFont, S.ItemFont);
  CopyFont(DefaultItemFont, S.DefaultItemFont);
  CopyFont(TitleFont, S.TitleFont);
  CopyFont(ShortcutFont, S.ShortcutFont);
  CopyFont(GlyphFont, S.GlyphFont);
  CopyFont(SmallGlyphFont, S.SmallGlyphFont);
  BorderColor = S.BorderColor, BackColor = S.BackColor, TextColor = S.TextColor;
  HighlightColor = S.HighlightColor, HighlightTextColor = S.HighlightTextColor;
  DisabledTextColor = S.DisabledTextColor, TitleBackColor = S.TitleBackColor;
  TitleTextColor = S.TitleTextColor, SoftHighlightColor = S.SoftHighlightColor;
  Alpha = S.Alpha, AlphaStep = S.AlphaStep, OpenLeft = S.OpenLeft, EffScale = S.EffScale;
  ShadowMargins = S.ShadowMargins, MinWidth = S.MinWidth, ItemHeight = S.ItemHeight, TextPad = S.TextPad;
  BorderWidth = S.BorderWidth, BreakGap = S.BreakGap, CheckGutter = S.CheckGutter;
  NoCheckGutter = S.NoCheckGutter, ArrowGutter = S.ArrowGutter, NoArrowGutter = S.NoArrowGutter;
  IconGutter = S.IconGutter, IconGutterPad = S.IconGutterPad, TitleIndent = S.TitleIndent;
  TitleHeight = S.TitleHeight, LineThickness = S.LineThickness, LinePad = S.LinePad;
  ShortcutGap = S.ShortcutGap;
}

// Sets fonts and sizes but no colours, so a rescale keeps the colour scheme. Text follows S, which
// stops shrinking at 9/11, where the item font is 9 high; glyphs and gaps follow X, which doesn't
// go below 1. A scale of 0.5 thus gives item text of height 9 and glyphs of height 16.
void TQuickMenuProp::BuildMetrics(float PopupScale, bool Translucent) {
  const double S = std::max<double>(PopupScale, 9.0 / 11.0);
  const double X = std::max(S, 1.0);
  UseFont(ItemFont, PopupScale >= 2 ? "P_NormalLight" : "P_Normal");
  ItemFont.SetHeight(static_cast<float>(11 * S));
  // The fonts below start as copies of ItemFont, so its preset and height must be set before this
  // point.
  CopyFont(DefaultItemFont, ItemFont);
  DefaultItemFont.SetWeight(0.5f);
  CopyFont(TitleFont, ItemFont);
  TitleFont.SetWeight(0.2f);
  TitleFont.XSpacing = TitleFont.Weight() + 0.3;
  TitleFont.SetHeight(static_cast<float>(9 * S));
  CopyFont(ShortcutFont, ItemFont);
  ShortcutFont.SetItalic(0.75f);
  ShortcutFont.SetAspect(0.97f);
  ShortcutFont.SetWeight(0.25f);
  // Shortcuts are as tall as the item text up to 14, then grow more slowly. At S = 1 the result is
  // max(8.8, 11) = 11, at S = 1.5 it is max(13.2, 14) = 14, and at S = 2 it is max(17.6, 14) =
  // 17.6.
  ShortcutFont.SetHeight(static_cast<float>(std::max(8.8 * S, std::min<double>(ItemFont.Height(), 14))));
  UseFont(GlyphFont, "P_QVGlyphs");
  GlyphFont.SetHeight(static_cast<float>(16 * X));
  UseFont(SmallGlyphFont, "P_QVGlyphs");
  SmallGlyphFont.SetHeight(static_cast<float>(9 * X));

  // ApplyTransparencyMode writes the same pair of values into the shared props, so the two places
  // must change together.
  Alpha = Translucent ? 251 : 255;
  AlphaStep = 40;
  EffScale = static_cast<float>(S);
  const int32_t Shadow = RoundEven(InterfaceSettings().MenuShadowMargin * S);
  ShadowMargins = TRect{Shadow, Shadow, Shadow, Shadow};
  MinWidth = 0;
  ItemHeight = ItemFont.LineHeight(1.25);
  TextPad = 0;
  // The lower bound matters at small scales: at X = 1 the product 1.4 rounds to 1 and is raised to
  // 2, while at X = 2 it is 2.8 and gives 3.
  BorderWidth = std::max(2, RoundEven(1.4 * X));
  BreakGap = RoundEven(0.6 * X);
  CheckGutter = RoundEven(GlyphFont.Height());
  NoCheckGutter = RoundEven(3 * X);
  ArrowGutter = RoundEven(GlyphFont.Height());
  NoArrowGutter = RoundEven(8 * X);
  IconGutter = 0;
  IconGutterPad = RoundEven(8 * X);
  TitleIndent = RoundEven(3 * X);
  TitleHeight = TitleFont.LineHeight(1.25);
  // Without the lower bound the line would vanish at X = 1, where 0.45 rounds to 0.
  LineThickness = std::max(1, RoundEven(0.45 * X));
  LinePad = RoundEven(3 * X);
  ShortcutGap = RoundEven(22 * X);
}

// A negative Text or HighlightText asks for a derived colour: black for text, and the highlight
// lightened by 136 for highlighted text. The remaining colours come from B and H, and TextColor
// must be set before the second branch mixes it into DisabledTextColor.
void TQuickMenuProp::SetColors(uint32_t B, uint32_t H, int32_t Text, int32_t HighlightText, TMenuScheme Scheme) {
  BorderColor = AddToChannels(B, -168);
  BackColor = B;
  HighlightColor = H;
  TextColor = Text < 0 ? 0 : static_cast<uint32_t>(Text);
  HighlightTextColor = HighlightText < 0 ? AddToChannels(H, 136) : static_cast<uint32_t>(HighlightText);
  SoftHighlightColor = MixColor(H, B, 32);
  if (Scheme == TMenuScheme::Light) {
    DisabledTextColor = TitleBackColor = MixColor(H, B, 110);
    TitleTextColor = AddToChannels(TitleBackColor, 68);
  } else {
    DisabledTextColor = MixColor(TextColor, B, 58);
    TitleBackColor = 0;
    // Mixing over black with 192 of 256 keeps three quarters of the back colour: a channel of 240
    // becomes 180.
    TitleTextColor = MixColor(B, 0, 192);
  }
}

// Starts from the fixed shared colours and not from the current ones, so repeated tints don't add
// up. Colours set earlier are replaced.
void TQuickMenuProp::Tint(uint32_t TintColour) {
  SetColors(TintColor(SharedMenuBack, TintColour), TintColor(SharedMenuHighlight, TintColour));
}

TQuickMenuProp& SharedMenuProps() {
  if (!SharedProps) {
    // The object must exist before RefreshMenuProps is called, because that function calls back
    // here while the pointer is null and the two would recurse without end.
    SharedProps = std::make_unique<TQuickMenuProp>();
    RefreshMenuProps();
  }
  return *SharedProps;
}

void RefreshMenuProps() {
  if (!SharedProps) {
    SharedMenuProps();  // builds on first use
    return;
  }
  // Only the metrics are rebuilt, at scale 1 when no popup metrics exist yet; the colours stay as
  // they are.
  SharedProps->BuildMetrics(PopupMetrics ? PopupMetrics->Scale : 1.0f, TransparencyMode > 0);
}

void InitQuickPopupUnit() {
  // Reads the installed hooks, replaces two of them and writes the set back, so hooks installed by
  // others survive.
  TDispMetricsHooks Hooks = DispMetricsHooks();
  Hooks.RefreshPopupMenuProps = &RefreshMenuProps;
  Hooks.UpdateMenuTransparencyMode = &UpdateMenuTransparencyMode;
  SetDispMetricsHooks(Hooks);
  UpdateMenuTransparencyMode();
}

// ---- transparency ---------------------------------------------------------------------------------

int32_t ComputeTransparencyMode(bool MenuTranslucency, int32_t AnimationLevel, bool HasWindowManager,
                                bool CompositionEnabled) {
  // 0 is opaque, 1 is translucency without a window manager, 2 is translucency under a compositing
  // one. A window manager without composition gives 0, even with the setting on.
  if (!MenuTranslucency || AnimationLevel <= 0) return 0;
  if (!HasWindowManager) return 1;
  return CompositionEnabled ? 2 : 0;
}

int32_t MenuTransparencyMode() { return TransparencyMode; }

namespace {
void ApplyTransparencyMode(int32_t Mode) {
  TransparencyMode = Mode;
  // Open windows work on their own copies of the props, so this change reaches only windows that
  // copy the shared props later.
  if (SharedProps) SharedProps->Alpha = Mode > 0 ? 251 : 255;
}
}  // namespace

void UpdateMenuTransparencyMode() {
  const TInterfaceSettings& S = InterfaceSettings();
  ApplyTransparencyMode(ComputeTransparencyMode(S.MenuTransparency, S.AnimationLevel, quickpopup::HasWindowManager(),
                                                quickpopup::CompositionEnabled()));
}

void SetMenuTransparencyModeForTest(int32_t Mode) { ApplyTransparencyMode(Mode); }

// Walks from the deepest window to the root. Windows down to and including Hot get the full Alpha,
// and each one nearer the root loses one more AlphaStep, but doesn't fall below AlphaStep itself.
// With 4 windows, Hot = 2, Alpha 251 and step 40, the result from root to deepest is 171, 211,
// 251, 251. A Hot of -1 leaves them all at Alpha.
std::vector<int32_t> OpenWindowAlphas(int32_t Count, int32_t Hot, int32_t Mode, bool MultiAlphaBlend, int32_t Alpha,
                                      int32_t AlphaStep) {
  std::vector<int32_t> Result(std::max(Count, 0), 255);
  if (Mode <= 0) return Result;
  bool Passed = false;
  int32_t Previous = Alpha;
  for (int32_t I = Count - 1; I >= 0; --I) {
    int32_t Value = Alpha;
    if (Passed && MultiAlphaBlend) Value = std::max(Previous - AlphaStep, AlphaStep);
    Result[I] = Value;
    Previous = Value;
    if (I == Hot) Passed = true;
  }
  return Result;
}

// ---- navigation ----------------------------------------------------------------------------------

int32_t StepSelectable(const std::vector<TMenuInfo>& Infos, int32_t From, int32_t Direction) {
  const int32_t N = static_cast<int32_t>(Infos.size());
  if (N == 0 || Direction == 0) return -1;
  // An index outside the list starts just beyond one end, so the first step lands on item 0 going
  // down or on item N - 1 going up.
  int32_t I = (From < 0 || From >= N) ? (Direction > 0 ? -1 : N) : From;
  for (int32_t Step = 0; Step < N; ++Step) {  // one round, never more
    // The second modulo repairs negative remainders: from 0 upwards with N = 5, -1 % 5 is -1, and
    // (-1 + 5) % 5 is 4. The last of the N steps returns to the start, so a sole selectable item
    // finds itself.
    I = ((I + Direction) % N + N) % N;
    if (Infos[I].Selectable) return I;
  }
  return -1;
}

int32_t FirstSelectable(const std::vector<TMenuInfo>& Infos) { return StepSelectable(Infos, -1, 1); }
int32_t LastSelectable(const std::vector<TMenuInfo>& Infos) { return StepSelectable(Infos, -1, -1); }

int32_t ColumnCount(const std::vector<TMenuInfo>& Infos) {
  int32_t Count = 0;
  for (const TMenuInfo& Info : Infos) Count = std::max(Count, Info.Column + 1);
  return Count;
}

// Takes the first selectable item whose bottom reaches Middle. If the column ends above that, the
// second loop takes the last one starting at or above it: with Middle = 50 and items at 0 to 20
// and 20 to 40, the latter is chosen. This relies on items of a column being stored from top to
// bottom.
int32_t ItemAtSameHeight(const std::vector<TMenuInfo>& Infos, int32_t Column, int32_t Middle) {
  const int32_t N = static_cast<int32_t>(Infos.size());
  for (int32_t I = 0; I < N; ++I)
    if (Infos[I].Column == Column && Infos[I].Selectable && Infos[I].Rect.Bottom >= Middle) return I;
  for (int32_t I = N - 1; I >= 0; --I)
    if (Infos[I].Column == Column && Infos[I].Selectable && Infos[I].Rect.Top <= Middle) return I;
  return -1;
}

int32_t FindAcceleratorItem(const TMenuItem& Parent, int32_t Selected, uint16_t Key, int32_t& Matches) {
  Key = NormalizedAccelKey(Key);
  const int32_t N = Parent.Count();
  int32_t First = -1;
  Matches = 0;
  auto Scan = [&](auto Matching) {
    for (int32_t Step = 1; Step <= N; ++Step) {
      // Starts behind the selected item and ends with it, so pressing the same key again moves on
      // to the next match. With N = 5 and item 3 selected the order is 4, 0, 1, 2, 3.
      const int32_t I = ((Selected < 0 ? -1 : Selected) + Step) % N;
      const TMenuItem* Item = Parent.Items(I);
      if (!Item->Enabled || !Item->Visible || !Matching(Item)) continue;
      if (Matches++ == 0) First = I;
    }
  };
  if (N == 0) return -1;
  Scan([&](const TMenuItem* Item) { return IsItemAccel(Item, Key); });
  // First letters count only when no hotkey matched, and only for captions without a hotkey.
  // Matches is therefore the count of one pass, never a mixture of both.
  if (Matches == 0) {
    Scan([&](const TMenuItem* Item) {
      const bool HasAccel = (MenuItemFlags(Item) & qmfNormalCaption) == 0 && vcl::GetHotkey(Item->Caption) != 0;
      if (HasAccel || Item->Caption.empty()) return false;
      // The cast to uint8_t keeps bytes above 127 from turning negative where char is signed.
      return NormalizedAccelKey(static_cast<uint8_t>(Item->Caption[0])) == Key;
    });
  }
  return First;
}

// Listed and Key answer different questions: Listed says that the code belongs to menu navigation,
// Key what to press. Code 13 with value 1 gives Up; with value 0 it is listed without a key, and
// HostNavigate still reports it as handled.
THostNavigation HostNavigationKey(int32_t Code, int32_t Value) {
  THostNavigation Result;
  Result.Listed = true;
  switch (Code) {
    case 0: case 1: case 3: case 7:
      Result.Key = Value > 0 ? vkDown : (Value < 0 ? vkUp : 0);
      break;
    case 10: Result.Key = Value > 0 ? vkReturn : 0; break;
    case 11: Result.Key = Value > 0 ? vkEscape : 0; break;
    case 13: case 40: Result.Key = Value > 0 ? vkUp : 0; break;
    case 14: case 41: Result.Key = Value > 0 ? vkDown : 0; break;
    case 42: Result.Key = Value > 0 ? vkLeft : 0; break;
    case 43: Result.Key = Value > 0 ? vkRight : 0; break;
    default: Result.Listed = false; break;
  }
  return Result;
}

// ---- one open level ----------------------------------------------------------------------------

TQuickMenuWindow::TQuickMenuWindow(TQuickPopupMenu* OwnerMenu, TMenuItem* ShownItem, int32_t WindowLevel)
    : Menu(OwnerMenu), Item(ShownItem), Level(WindowLevel) {}

void TQuickMenuWindow::FillInfos() {
  Infos.assign(Item->Count(), TMenuInfo{});
  for (int32_t I = 0; I < Item->Count(); ++I) {
    const TMenuItem& Child = *Item->Items(I);
    TMenuInfo& Info = Infos[I];
    Info.Flags = MenuItemFlags(&Child);
    // qmfHideIfChild takes effect only in submenus; the same item stays visible when its menu is
    // the root.
    Info.Visible = Child.Visible && !((Info.Flags & qmfHideIfChild) && Level > 0);
    // A lone dash is a plain line, while a dash followed by text is a titled separator. Neither
    // can be selected.
    if (IsSeparatorCaption(Child)) Info.Separator = Child.Caption.size() == 1 ? skLine : skTitled;
    Info.Selectable = Info.Visible && Child.Enabled && Info.Separator == skNone;
  }
}

// The first selectable default item wins at once. Otherwise a checked radio item is chosen, but
// only when each visible item is a radio item.
int32_t TQuickMenuWindow::InitialSelection() const {
  int32_t Checked = -1;
  bool AllRadio = false;
  for (int32_t I = 0; I < static_cast<int32_t>(Infos.size()) && I < Item->Count(); ++I) {
    const TMenuItem& Child = *Item->Items(I);
    if (!Infos[I].Visible) continue;
    if (Child.Default && Infos[I].Selectable) return I;
    if (!Child.RadioItem) {
      // The value -2 sticks: a later checked radio item is taken only while Checked is still -1,
      // and at the end a negative value becomes -1.
      Checked = -2;  // a visible item that is not a radio item
      continue;
    }
    AllRadio = true;
    if (Checked == -1 && Child.Checked() && Infos[I].Selectable) Checked = I;
  }
  return AllRadio && Checked >= 0 ? Checked : -1;
}

bool TQuickMenuWindow::Contains(TPoint P) const {
  // Right and bottom edges are excluded, so two windows that touch don't both claim the point
  // between them.
  return P.X >= Bounds.Left && P.X < Bounds.Right && P.Y >= Bounds.Top && P.Y < Bounds.Bottom;
}

// Item rectangles are relative to the window, so the screen point is shifted by the window's
// corner first. Disabled items and separators are found too; callers decide what to do with them.
int32_t TQuickMenuWindow::ItemAt(TPoint Screen) const {
  if (!Contains(Screen)) return -1;
  const TPoint P{Screen.X - Bounds.Left, Screen.Y - Bounds.Top};
  for (int32_t I = 0; I < static_cast<int32_t>(Infos.size()); ++I) {
    const TRect& R = Infos[I].Rect;
    if (Infos[I].Visible && P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom) return I;
  }
  return -1;
}

TMenuItem* TQuickMenuWindow::ItemOf(int32_t Index) const {
  // Checks both lists because the items can change after Infos was filled.
  if (Index < 0 || Index >= Item->Count() || Index >= static_cast<int32_t>(Infos.size())) return nullptr;
  return Item->Items(Index);
}

void TQuickMenuWindow::Select(int32_t Index, bool ScrollIntoView, bool FromMouse) {
  if (Index == Selected) return;
  const int32_t Old = Selected;
  // Selected changes before the notifications so that they see the new state. OnSelectItem comes
  // last, since its handler may close this window or free the menu, and nothing here is touched
  // afterwards.
  Selected = Index;
  if (ScrollIntoView && Index >= 0) ScrollToItem(Index);
  if (FromMouse) Menu->SetHotWindow(this);
  SelectionChanged(Old, Index);
  if (Menu->OnSelectItem) Menu->OnSelectItem(Menu, SelectedItem());
}

TQuickMenuWindowFactory SetMenuWindowFactory(TQuickMenuWindowFactory Factory) {
  // The swap hands back the previous factory, so a caller can restore it later.
  std::swap(Factory, WindowFactory);
  return Factory;
}

// ---- the menu ------------------------------------------------------------------------------------

TQuickPopupMenu::TQuickPopupMenu(vcl::TComponent* Owner) : vcl::TPopupMenu(Owner) {
  // The first menu attaches the module to the display metrics, so later scaling reaches it.
  static const bool Attached = (InitQuickPopupUnit(), true);
  (void)Attached;
}

TQuickPopupMenu::~TQuickPopupMenu() {
  Alive_.reset();  // a popup run or handler on the stack sees the menu gone
  DiscardWindows();
  if (Active_) {
    quickpopup::RemoveHooks();
    quickpopup::SetMenuCursor(false);
  }
  if (ActiveMenu == this) ActiveMenu = nullptr;
}

// Items created through the menu get the class that MenuItemFlags recognises.
vcl::TMenuItem* TQuickPopupMenu::CreateMenuItem(vcl::TComponent* Owner) { return new TQuickMenuItem(Owner); }

void TQuickPopupMenu::Popup(int32_t X, int32_t Y) { PopupEx(X, Y, nullptr, nullptr); }

void TQuickPopupMenu::SetOptions(TQuickPopupOptions Value) {
  if (Value == Options_) return;
  Options_ = Value;
  UpdateTransparency();
}

void TQuickPopupMenu::PopupEx(int32_t X, int32_t Y, TMenuItem* Item, vcl::TComponent* Component) {
  if (ActiveMenu && ActiveMenu != this) ActiveMenu->CloseWindow(nullptr);
  IgnoreNextRelease = false;
  // Returns before the clean-up object exists, so a nested call on an open menu can't tear down
  // the run in progress.
  if (!Windows_.empty()) return;
  if (Component) SetPopupComponent(Component);
  else if (PopupComponent) SetPopupComponent(PopupComponent);  // set directly by a caller: watch it

  // A local copy, because the member itself is gone once a handler has freed the menu.
  const std::weak_ptr<bool> Alive = Alive_;
  // Whatever way the run ends (a handler throwing, the menu freed), its clean-up runs.
  struct TCleanup {
    TQuickPopupMenu* Menu;
    const std::weak_ptr<bool>& Alive;
    ~TCleanup() {
      if (!Alive.expired()) {
        Menu->EndPopup();
      } else if (ActiveMenu == Menu) {
        // The menu has been freed here, so its address is only compared and not followed.
        ActiveMenu = nullptr;
      }
    }
  } Cleanup{this, Alive};

  SubmenuTimer_ = std::make_unique<TQuickTimer>(nullptr);
  SubmenuTimer_->OnTimer = vcl::TNotifyEvent::Bind<&TQuickPopupMenu::SubmenuTimerTick>(this);

  if (Item) {
    RootItem_ = Item;
    // When the item belongs to another menu, that menu's own popup event runs first and can bring
    // its items up to date. Enabled is therefore tested only after it.
    auto* Other = dynamic_cast<TQuickPopupMenu*>(Item->GetParentMenu());
    if (Other && Other != this) {
      Other->SetPopupComponent(PopupComponent);
      Other->DoPopup(Other);
      if (Alive.expired()) return;
    }
    if (!Item->Enabled) return;
    if (OnSelectItem) OnSelectItem(this, Item);
  } else {
    RootItem_ = Items();
    OpenedByDragging_ = false;
    DoPopup(this);
  }
  if (Alive.expired() || !RootItem_) return;

  // Comes after the popup events, so items added by their handlers get hints too.
  if (InterfaceSettings().HighVisibility) AddHighVisibilityHints(*RootItem_);
  // Must be read before the first window opens; ActivateItem later gives activation back to this
  // window.
  PreviousActiveWindow_ = quickpopup::ActiveWindow();
  quickpopup::SetMenuCursor(true);
  // No real cursor position equals this one, so the first mouse move of the run counts as a
  // movement.
  LastCursorPos = TPoint{INT32_MIN, INT32_MIN};
  ActiveMenu = this;
  Active_ = true;
  OpenLeft_ = false;

  TQuickMenuWindow* Root = OpenWindow(RootItem_, X, Y, 0);
  if (Alive.expired()) return;
  // Handlers running inside OpenWindow can already have closed the menu, in which case Active_ is
  // false and the loop must not start.
  if (Root && Active_) {
    PressedButton = 0;
    quickpopup::InstallHooks();
    quickpopup::RunModalLoop(*this, Alive);
    if (Alive.expired()) return;
    SubmenuTimer_->SetEnabled(false);
  }
}

void TQuickPopupMenu::DiscardWindows() {
  // Deepest level first, without any close events.
  for (auto It = Windows_.rbegin(); It != Windows_.rend(); ++It) {
    (*It)->CloseHandle();
    delete *It;
  }
  Windows_.clear();
  HotWindow_ = nullptr;
  SubmenuTimer_.reset();
}

// Also runs after a normal close, when MenuClosed has already done part of the work, so each step
// here has to tolerate being repeated.
void TQuickPopupMenu::EndPopup() {
  // Windows left open by an error on the way out close quietly: their events would run on a
  // run that is being abandoned.
  DiscardWindows();
  RootItem_ = nullptr;
  if (Active_) Active_ = false;
  quickpopup::RemoveHooks();
  if (ActiveMenu == this) ActiveMenu = nullptr;
  quickpopup::SetMenuCursor(false);
}

TQuickMenuWindow* TQuickPopupMenu::OpenWindow(TMenuItem* Item, int32_t X, int32_t Y, int32_t Level) {
  if (!WindowFactory || !Item || Item->VisibleCount() == 0) return nullptr;
  TQuickMenuWindow* Window = WindowFactory(this, Item, Level);
  if (!Window) return nullptr;
  // The window joins the list before any event runs, so that handlers can close it and the
  // clean-up can free it if something throws.
  Windows_.push_back(Window);
  Window->CreateHandle();
  if (Level == 0) {
    Window->Props = SharedMenuProps();
    if (TintColour >= 0) Window->Props.Tint(static_cast<uint32_t>(TintColour));
  } else {
    // A submenu takes its parent's props, including changes a handler made to them. The new window
    // is already last in the list, so the parent is at size - 2.
    Window->Props = Windows_[Windows_.size() - 2]->Props;
  }
  // All levels share the one flag of this menu, whatever pointer came along with the copied props.
  Window->Props.OpenLeft = &OpenLeft_;
  const std::weak_ptr<bool> Alive = Alive_;
  if (OnOpenWindow) {
    OnOpenWindow(this, Window);
    // The handler may have closed the window, so its address is searched for before it is used
    // again.
    if (Alive.expired() || std::find(Windows_.begin(), Windows_.end(), Window) == Windows_.end()) return nullptr;
  }
  Window->LayoutAt(X, Y);
  if (Level > 0) {
    // A submenu that covers its parent item goes to the other side of it.
    TQuickMenuWindow* Parent = Windows_[Windows_.size() - 2];
    const int32_t Index = Parent->Item->IndexOf(Item);
    if (Index >= 0 && Index < static_cast<int32_t>(Parent->Infos.size())) {
      const TRect ItemRect = vcl::OffsetRect(Parent->Infos[Index].Rect, Parent->Bounds.Left, Parent->Bounds.Top);
      const int32_t B = Window->Props.BorderWidth;
      // Shrinking by the border lets the submenu's frame overlap the parent item without counting
      // as covering it.
      const TRect Inner{Window->Bounds.Left + B, Window->Bounds.Top + B, Window->Bounds.Right - B, Window->Bounds.Bottom - B};
      TRect Overlap;
      if (vcl::IntersectRect(Overlap, ItemRect, Inner)) {
        // With the item at 400 to 600, a submenu 200 wide placed at 500 covers it and moves to 400
        // - 200 - 5 = 195 for a shadow margin of 5. One that starts left of the item moves to its
        // right side instead.
        const bool ToLeft = Window->Bounds.Left >= ItemRect.Left;
        const int32_t NewX = ToLeft ? ItemRect.Left - Window->Bounds.Width() - Parent->Props.ShadowMargins.Left
                                    : ItemRect.Right + Parent->Props.ShadowMargins.Right;
        Window->LayoutAt(NewX, Y);
        OpenLeft_ = !OpenLeft_;
      }
    }
  }
  UpdateTransparency();
  Window->ShowNoActivate();
  OpeningCursorPos = quickpopup::CursorPos();
  const int32_t B = Window->Props.BorderWidth;
  const TPoint C = OpeningCursorPos;
  const bool InsideNew = C.X >= Window->Bounds.Left + B && C.X < Window->Bounds.Right - B &&
                         C.Y >= Window->Bounds.Top + B && C.Y < Window->Bounds.Bottom - B;
  // A button still held from opening the menu must not activate an item when it is let go. The
  // left button counts only with the cursor inside the new window; MouseMove lifts the block once
  // the cursor has travelled far enough.
  IgnoreNextRelease = quickpopup::RightButtonDown() || (quickpopup::LeftButtonDown() && InsideNew);

  const int32_t Initial = Window->InitialSelection();
  if (Initial >= 0) {
    Window->Select(Initial, true, false);
    if (Alive.expired()) return nullptr;
    TMenuItem* Child = Window->ItemOf(Initial);
    // A preselected item with children opens its submenu at once, and that level may do the same
    // in turn.
    if (Child && Child->Count() > 0 && Window->Infos[Initial].Selectable) OpenSubmenu(Window, Initial);
    if (Alive.expired()) return nullptr;
  }
  return Window;
}

void TQuickPopupMenu::OpenSubmenu(TQuickMenuWindow* Window, int32_t Index) {
  TMenuItem* Child = Window->ItemOf(Index);
  if (!Child) return;
  const auto Pos = std::find(Windows_.begin(), Windows_.end(), Window);
  if (Pos == Windows_.end()) return;
  // Leaves an open submenu alone, so a repeated timer tick or key press doesn't close and rebuild
  // it.
  if (Pos + 1 != Windows_.end() && (*(Pos + 1))->Item == Child) return;  // already open
  CloseDeeperThan(Window);
  // The close events of the deeper levels may have closed this window as well.
  if (std::find(Windows_.begin(), Windows_.end(), Window) == Windows_.end()) return;
  Window->Infos[Index].ClickGlow = 1;
  const TRect R = vcl::OffsetRect(Window->Infos[Index].Rect, Window->Bounds.Left, Window->Bounds.Top);
  const TQuickMenuProp& P = Window->Props;
  OpenWindow(Child, R.Right + P.ShadowMargins.Right, R.Top - P.BorderWidth - P.ShadowMargins.Top, Window->Level + 1);
}

void TQuickPopupMenu::CloseDeeperThan(TQuickMenuWindow* Window) {
  const auto Pos = std::find(Windows_.begin(), Windows_.end(), Window);
  // Closing the next level is enough, because CloseOne takes everything deeper with it.
  if (Pos != Windows_.end() && Pos + 1 != Windows_.end()) CloseWindow(*(Pos + 1));
}

// Null stands for the root window and so closes the whole menu. A pointer that is not in the list
// is ignored without being followed, and MenuClosed runs once the last window is gone.
void TQuickPopupMenu::CloseWindow(TQuickMenuWindow* Window) {
  if (Windows_.empty()) return;
  if (!Window) Window = Windows_.front();
  if (std::find(Windows_.begin(), Windows_.end(), Window) == Windows_.end()) return;
  const std::weak_ptr<bool> Alive = Alive_;
  CloseOne(Window, Alive);
  if (Alive.expired()) return;
  if (Windows_.empty() && Active_) MenuClosed();
}

// The event of the requested window comes first, then the deeper levels are closed one by one.
// Closing A with B and C open fires the events A, C, B, while the windows disappear in the order
// C, B, A.
void TQuickPopupMenu::CloseOne(TQuickMenuWindow* Window, const std::weak_ptr<bool>& Alive) {
  if (OnCloseWindow) {
    OnCloseWindow(this, Window);
    if (Alive.expired()) return;
  }
  // Deeper windows first, the deepest first.
  for (;;) {
    // Searched again on each round, because the close handlers can change the list.
    const auto Pos = std::find(Windows_.begin(), Windows_.end(), Window);
    if (Pos == Windows_.end()) return;  // a handler closed it already
    if (Pos + 1 == Windows_.end()) break;
    CloseOne(Windows_.back(), Alive);
    if (Alive.expired()) return;
  }
  Windows_.erase(std::find(Windows_.begin(), Windows_.end(), Window));
  // The window is about to be deleted, so the hot window moves to the deepest one left.
  if (HotWindow_ == Window) HotWindow_ = Windows_.empty() ? nullptr : Windows_.back();
  Window->CloseHandle();
  delete Window;
}

void TQuickPopupMenu::MenuClosed() {
  // The state goes first, so that an event handler that throws leaves nothing half-open.
  Active_ = false;
  if (SubmenuTimer_) SubmenuTimer_->SetEnabled(false);
  quickpopup::RemoveHooks();
  if (ActiveMenu == this) ActiveMenu = nullptr;
  const std::weak_ptr<bool> Alive = Alive_;
  if (OnSelectItem) {
    // A null item tells the handler that nothing is selected any more.
    OnSelectItem(this, nullptr);
    if (Alive.expired()) return;
  }
  if (OnCloseMenu) OnCloseMenu(this);
}

void TQuickPopupMenu::SetHotWindow(TQuickMenuWindow* Window) {
  if (Window == HotWindow_) return;
  HotWindow_ = Window;
  UpdateTransparency();
}

void TQuickPopupMenu::UpdateTransparency() {
  if (Windows_.empty()) return;
  const int32_t N = static_cast<int32_t>(Windows_.size());
  const auto HotPos = std::find(Windows_.begin(), Windows_.end(), HotWindow_);
  // Without a hot window the index is -1, and the windows all get the same alpha.
  const int32_t Hot = HotPos == Windows_.end() ? -1 : static_cast<int32_t>(HotPos - Windows_.begin());
  const TQuickMenuProp& P = Windows_.front()->Props;
  const std::vector<int32_t> Alphas =
      OpenWindowAlphas(N, Hot, TransparencyMode, (Options_ & poMultiAlphaBlend) != 0, P.Alpha, P.AlphaStep);
  for (int32_t I = 0; I < N; ++I) {
    Windows_[I]->Alpha = Alphas[I];
    Windows_[I]->SetTargetAlpha(Alphas[I]);
  }
}

TQuickMenuWindow* TQuickPopupMenu::WindowAt(TPoint Screen) const {
  // Searches the deepest level first, since submenus lie on top of their parents.
  for (auto It = Windows_.rbegin(); It != Windows_.rend(); ++It)
    if ((*It)->Contains(Screen)) return *It;
  return nullptr;
}

bool TQuickPopupMenu::LocateItem(TMenuItem* Item, TQuickMenuWindow*& Window, int32_t& Index) const {
  // Compares pointers only: a freed item has left its parent's list and is not found.
  for (TQuickMenuWindow* W : Windows_) {
    const int32_t I = W->Item->IndexOf(Item);
    if (I >= 0 && I < static_cast<int32_t>(W->Infos.size())) {
      Window = W;
      Index = I;
      return true;
    }
  }
  return false;
}

void TQuickPopupMenu::MoveSelection(TQuickMenuWindow* Window, int32_t Index) {
  // A failed search returns -1 and leaves the current selection in place.
  if (Index >= 0) Window->Select(Index, true, false);
}

void TQuickPopupMenu::KeyDown(uint16_t Key, bool SystemKey) {
  TQuickMenuWindow* W = CurrentWindow();
  if (!W) return;
  if (SystemKey) {
    if (Key == vkMenu) CloseWindow(nullptr);
    return;
  }
  const std::weak_ptr<bool> Alive = Alive_;
  switch (Key) {
    case vkReturn:
      if (W->SelectedItem() && !(MenuItemFlags(W->SelectedItem()) & qmfNoClick)) ActivateItem(W, W->Selected, 0);
      return;
    case vkUp: MoveSelection(W, StepSelectable(W->Infos, W->Selected, -1)); return;
    case vkDown: MoveSelection(W, StepSelectable(W->Infos, W->Selected, 1)); return;
    case vkPrior:
    case vkNext: {
      int32_t I = W->Selected;
      // A page is eight selectable items and wraps around like single steps: in a list of five
      // selectable items, Page Down from item 0 ends on item 3.
      for (int32_t Step = 0; Step < 8; ++Step) {
        const int32_t Next = StepSelectable(W->Infos, I, Key == vkNext ? 1 : -1);
        if (Next < 0) break;
        I = Next;
      }
      MoveSelection(W, I);
      return;
    }
    case vkHome: MoveSelection(W, FirstSelectable(W->Infos)); return;
    case vkEnd: MoveSelection(W, LastSelectable(W->Infos)); return;
    case vkLeft:
    case vkRight: {
      const int32_t Columns = ColumnCount(W->Infos);
      // Left closes a submenu only when it has a single column; with several columns the key moves
      // between them.
      if (Key == vkLeft && W->Level > 0 && Columns <= 1) {
        CloseWindow(W);
        return;
      }
      TMenuItem* Selected = W->SelectedItem();
      if (Key == vkRight && Selected && Selected->Count() > 0 && W->Infos[W->Selected].Selectable) {
        OpenSubmenu(W, W->Selected);
        return;
      }
      if (Columns <= 1 || W->Selected < 0) return;
      const TMenuInfo& Cur = W->Infos[W->Selected];
      // Wraps at both ends: Left from column 0 of 3 gives (-1 + 3) % 3 = 2. The middle of the
      // current item then picks the row, so an item at 40 to 60 looks for height 50.
      const int32_t Target = ((Cur.Column + (Key == vkLeft ? -1 : 1)) % Columns + Columns) % Columns;
      MoveSelection(W, ItemAtSameHeight(W->Infos, Target, (Cur.Rect.Top + Cur.Rect.Bottom) / 2));
      return;
    }
    case vkEscape:
    case vkF3:
      CloseWindow(W);
      return;
    default:
      break;
  }
  if (!IsAccelKey(Key)) return;
  int32_t Matches = 0;
  const int32_t Found = FindAcceleratorItem(*W->Item, W->Selected, Key, Matches);
  if (Found < 0) return;
  W->Select(Found, true, false);
  if (Alive.expired()) return;
  // Only a unique match is activated. With several, each press just moves the selection to the
  // next one.
  if (Matches == 1 && std::find(Windows_.begin(), Windows_.end(), W) != Windows_.end()) ActivateItem(W, Found, 0);
}

void TQuickPopupMenu::ActivateItem(TQuickMenuWindow* Window, int32_t Index, TMenuClickFlags Flags) {
  TMenuItem* Item = Window->ItemOf(Index);
  if (!Item) return;
  const TMenuInfo& Info = Window->Infos[Index];
  if (!Info.Visible || !Item->Enabled || Info.Separator != skNone) return;
  // Keyboard calls pass no flags, so qmfNoClose keeps the menu open for mouse clicks only, and
  // Enter still closes it.
  const bool FromMouse = (Flags & (mcLeft | mcRight)) != 0;
  if (Item->Count() == 0) {
    const bool Closes = !((MenuItemFlags(Item) & qmfNoClose) && FromMouse);
    if (!(Flags & mcDouble) && Closes && InterfaceSettings().AnimationLevel > 0 && !(Info.Flags & qmfNoAnim))
      Window->StartClickFade(Index);
    // Posted before the menu closes, because the close handlers may free the item.
    quickpopup::PostMenuCommand(Item->Command());
    if (!Closes) {
      Window->Infos[Index].ClickGlow = 0;
      Window->Infos[Index].SelectionGlow = 0;
      // Passing the same index twice reports a change in the item's look without moving the
      // selection.
      Window->SelectionChanged(Index, Index);
      return;
    }
    CloseWindow(nullptr);
    return;
  }
  const std::weak_ptr<bool> Alive = Alive_;
  // A double click on an item with children runs its first visible and enabled default child
  // instead of opening the submenu.
  if (Flags & mcDouble) {
    for (int32_t I = 0; I < Item->Count(); ++I) {
      TMenuItem* Child = Item->Items(I);
      if (!Child->Default || !Child->Visible || !Child->Enabled) continue;
      quickpopup::PostMenuCommand(Child->Command());
      CloseWindow(nullptr);
      return;
    }
  } else {
    OpenSubmenu(Window, Index);
  }
  if (!Alive.expired()) quickpopup::ActivateWindow(PreviousActiveWindow_);
}

void TQuickPopupMenu::MouseMove(TPoint Screen) {
  // More than 16 units on either axis ends the block: from (100, 100), a move to (116, 116) keeps
  // it and one to (117, 100) lifts it.
  if (IgnoreNextRelease &&
      (std::abs(Screen.X - OpeningCursorPos.X) > 16 || std::abs(Screen.Y - OpeningCursorPos.Y) > 16))
    IgnoreNextRelease = false;
  TQuickMenuWindow* W = WindowAt(Screen);
  // Repeated reports of a resting cursor are dropped, so they can't override a selection made by
  // keyboard.
  const bool Moved = !(Screen == LastCursorPos);
  LastCursorPos = Screen;
  if (!W || !Moved) return;
  SetHotWindow(W);
  const int32_t Index = W->ItemAt(Screen);
  const std::weak_ptr<bool> Alive = Alive_;
  if (Index >= 0 && Index != W->Selected) {
    W->Select(Index, false, true);
    if (Alive.expired() || std::find(Windows_.begin(), Windows_.end(), W) == Windows_.end()) return;
  }
  TMenuItem* Item = W->ItemOf(Index);
  if (!Item || !SubmenuTimer_) return;
  if (Item->Enabled && Item->Count() > 0) {
    TimerStartFor(Item, true);
    return;
  }
  // The item has no children, so the timer is needed only to close a deeper level opened for
  // another item, or to replace a pending tick that would still open that item's submenu.
  const bool OtherSubmenuOpen = W != Windows_.back() && Windows_[std::find(Windows_.begin(), Windows_.end(), W) - Windows_.begin() + 1]->Item != Item;
  const bool RunningForOther = SubmenuTimer_->Enabled() && SubmenuTimer_->Tag != reinterpret_cast<intptr_t>(Item);
  if (OtherSubmenuOpen || RunningForOther) TimerStartFor(Item, false);
}

void TQuickPopupMenu::TimerStartFor(TMenuItem* Item, bool HasChildren) {
  if (!SubmenuTimer_) return;
  // Stopping first makes the full delay start again. Tag keeps the item's address, and opening
  // waits 300 where closing waits 450.
  SubmenuTimer_->SetEnabled(false);
  SubmenuTimer_->Tag = reinterpret_cast<intptr_t>(Item);
  SubmenuTimer_->SetInterval(HasChildren ? 300 : 450);
  SubmenuTimer_->SetEnabled(true);
}

void TQuickPopupMenu::SubmenuTimerTick(vcl::TObject*) {
  // Each start serves one tick. The address in Tag may be stale by now, so it isn't followed until
  // LocateItem has found it in an open level.
  SubmenuTimer_->SetEnabled(false);
  auto* Item = reinterpret_cast<TMenuItem*>(SubmenuTimer_->Tag);
  TQuickMenuWindow* W = nullptr;
  int32_t Index = -1;
  if (!LocateItem(Item, W, Index)) return;  // the item left the menu or was freed meanwhile
  if (Item->Count() > 0) OpenSubmenu(W, Index);
  else CloseDeeperThan(W);
}

// ---- the active menu ----------------------------------------------------------------------------

TQuickPopupMenu* ActiveQuickMenu() { return ActiveMenu; }
bool IsMenuActive() { return ActiveMenu != nullptr; }

bool CloseActiveMenu() {
  if (!ActiveMenu) return false;
  ActiveMenu->CloseWindow(nullptr);
  return true;
}

bool CloseActiveMenuIfClickAnyOutside() {
  // Leaves menus without poClickAnyOutside open and reports false for them.
  if (!ActiveMenu || !(ActiveMenu->Options() & poClickAnyOutside)) return false;
  ActiveMenu->CloseWindow(nullptr);
  return true;
}

int32_t HostNavigate(int32_t Code, int32_t Value) {
  TQuickPopupMenu* Menu = ActiveMenu;
  if (!Menu || !Menu->Active()) return 0;
  const THostNavigation Navigation = HostNavigationKey(Code, Value);
  if (!Navigation.Listed) return 0;
  if (Navigation.Key) {
    TQuickMenuWindow* W = Menu->CurrentWindow();
    // The key is posted to the current window and not handled here, so it takes the same route as
    // a key press.
    quickpopup::PostKeyDown(W ? W->Handle() : nullptr, Navigation.Key);
  }
  // Also returned when no key was posted, which tells the host that the code was consumed.
  return 1;
}
