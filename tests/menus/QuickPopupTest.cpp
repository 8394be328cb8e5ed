// The popup menu's portable logic: item flags and glyph codes, navigation over item infos, the
// accelerator search, host navigation codes, the look derived from the popup metrics, colours,
// tinting and the transparency of the open windows.
#include <gtest/gtest.h>

#include <memory>

#include "QuickDispMetrics.h"
#include "QuickPopup.h"

namespace {

using vcl::TMenuItem;

// ---- items ---------------------------------------------------------------------------------------

TEST(QuickMenuItem, GutterMarkFollowsPrecedence) {
  // A zero Glyph means no mark is expected, and a zero Over means no second glyph is drawn on top
  // of the first.
  struct TCase {
    const char* Name;
    TQuickMenuItemFlags Flags;
    int32_t ImageIndex;
    bool Radio, AutoCheck, Checked, Enabled;
    char16_t Glyph;
    bool Small;
    int32_t Alpha;
    char16_t Over;
  };
  // The first row sets the draggable flag together with an image index, the radio property and the
  // checked state, so it passes only if the flag really beats the others. Later rows drop one
  // competitor after another. A negative index no longer names a character itself; it carries two
  // 16-bit halves, of which the low one can choose the mark.
  const TCase Cases[] = {
      {"draggable wins over everything", qmfDraggable, 0x41, true, false, true, true, u'd', false, 256, 0},
      {"non-negative index is the glyph", 0, 0x41, false, false, true, true, u'A', true, 256, 0},
      {"auto-check glyph unchecked is faint", 0, 0x41, false, true, false, true, u'A', true, 112, 0},
      {"checked radio: ring and dot", 0, -1, true, false, true, true, u'j', false, 72, u'l'},
      {"unchecked radio: ring only", 0, -1, true, false, false, true, u'j', false, 72, 0},
      {"disabled radio: nothing", 0, -1, true, false, true, false, 0, false, 256, 0},
      {"checked item: check mark", 0, -1, false, false, true, true, u'b', false, 256, 0},
      {"unchecked auto-check: faint box", 0, -1, false, true, false, true, u'c', false, 72, 0},
      {"disabled unchecked auto-check: nothing", 0, -1, false, true, false, false, 0, false, 256, 0},
      {"low 0xFFFF: no mark", 0, MakeGlyphImageIndex(0xE001, 0xFFFF), false, false, false, true, 0, false, 256, 0},
      {"low 12: mark 12", 0, MakeGlyphImageIndex(0xFFFF, 12), false, false, false, true, u'm', false, 256, 0},
      {"low above 12: small character", 0, MakeGlyphImageIndex(0xFFFF, 13), false, false, false, true, 13, true, 256, 0},
  };
  for (const TCase& C : Cases) {
    TQuickMenuItem Item(nullptr);
    Item.Flags = C.Flags;
    Item.ImageIndex = C.ImageIndex;
    Item.RadioItem = C.Radio;
    Item.AutoCheck = C.AutoCheck;
    Item.SetChecked(C.Checked);
    Item.Enabled = C.Enabled;
    const TGutterMark M = GutterMarkFor(Item);
    EXPECT_EQ(M.Glyph, C.Glyph) << C.Name;
    EXPECT_EQ(M.Small, C.Small) << C.Name;
    // Rows without a mark carry 256 only as filler, so the alpha is compared only where a glyph is
    // expected.
    if (C.Glyph) EXPECT_EQ(M.Alpha, C.Alpha) << C.Name;
    EXPECT_EQ(M.OverGlyph, C.Over) << C.Name;
  }
}

// In -1 both halves are 0xFFFF, which stands for no glyph and gives 0. A plain index such as 0x41
// also gives 0, because it is the gutter character itself and its high half is empty.
TEST(QuickMenuItem, IconGlyphSitsInTheHighHalf) {
  EXPECT_EQ(IconGlyphOf(-1), 0);
  EXPECT_EQ(IconGlyphOf(MakeGlyphImageIndex(0xE012, 0xFFFF)), 0xE012);
  EXPECT_EQ(IconGlyphOf(MakeGlyphImageIndex(0xFFFF, 3)), 0);
  EXPECT_EQ(IconGlyphOf(0x41), 0);
}

TEST(QuickMenuItem, CheckedRadioItemDoesNotClickAgainAndNormalCaptionHasNoAccelerator) {
  struct TCounter {
    int Clicks = 0;
    void Click(vcl::TObject*) { ++Clicks; }
  } Counter;
  // The event keeps a pointer to Counter, which is declared first and therefore outlives the item.
  TQuickMenuItem Radio(nullptr);
  Radio.RadioItem = true;
  Radio.OnClick = vcl::TNotifyEvent::Bind<&TCounter::Click>(&Counter);
  Radio.Click();
  // The first click reaches the handler because the item is still unchecked. Once it is checked
  // the second click is dropped, so the count stays at 1.
  Radio.SetChecked(true);
  Radio.Click();
  EXPECT_EQ(Counter.Clicks, 1);

  TQuickMenuItem Literal(nullptr);
  Literal.Caption = "&Save";
  EXPECT_TRUE(IsItemAccel(&Literal, 'S'));
  // The caption stays the same, so the changed answer comes from the flag alone: the ampersand is
  // now ordinary text and marks no accelerator.
  Literal.Flags = qmfNormalCaption;
  EXPECT_FALSE(IsItemAccel(&Literal, 'S'));
}

// ---- navigation ----------------------------------------------------------------------------------

std::vector<TMenuInfo> Infos(const std::string& Pattern) {  // 's' selectable, '.' not
  std::vector<TMenuInfo> Result(Pattern.size());
  for (size_t I = 0; I < Pattern.size(); ++I) {
    Result[I].Selectable = Pattern[I] == 's';
    // Rows are 20 pixels high and stacked without gaps, so item 2 spans 40 to 60. Column keeps its
    // default, which the two-column test below uses as column 0.
    Result[I].Rect = vcl::Rect(0, static_cast<int32_t>(I) * 20, 100, static_cast<int32_t>(I) * 20 + 20);
  }
  return Result;
}

TEST(QuickMenuNavigation, StepsSkipWhatIsNotSelectableAndStopAfterOneRound) {
  struct TCase {
    const char* Pattern;
    int32_t From, Direction, Expected;
  };
  // From 2 in "s.s." a step down passes 3, wraps to 0 and stops there. In "..s." the search passes
  // 3, 0 and 1 and comes back to 2, its own start. The rows with nothing selectable, and the empty
  // one, also prove that the search ends instead of looping forever.
  const TCase Cases[] = {
      {"s.s.", 0, 1, 2},   {"s.s.", 2, 1, 0},    // wraps past the end
      {"s.s.", 0, -1, 2},  {".s..", -1, 1, 1},   // no selection: from the top
      {".s.s", -1, -1, 3}, {"..s.", 2, 1, 2},    // the only selectable item stays
      {"....", -1, 1, -1}, {"....", 1, -1, -1},  // nothing selectable: one round, then none
      {"", -1, 1, -1},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(StepSelectable(Infos(C.Pattern), C.From, C.Direction), C.Expected) << C.Pattern << " from " << C.From;
  EXPECT_EQ(FirstSelectable(Infos("..ss")), 2);
  EXPECT_EQ(LastSelectable(Infos("ss..")), 1);
}

TEST(QuickMenuNavigation, SameHeightInAnotherColumn) {
  // Column 0: rows 0..3; column 1: rows 0..1 of 30 pixels, its first one not selectable.
  std::vector<TMenuInfo> I = Infos("ssss");
  std::vector<TMenuInfo> Second = Infos("..");
  Second[0].Selectable = false;
  Second[1].Selectable = true;
  for (TMenuInfo& Info : Second) {
    Info.Column = 1;
    // Only the bottoms move, so the second column's rows span 0 to 30 and 20 to 50.
    Info.Rect.Bottom = Info.Rect.Top + 30;
  }
  // The second column is appended to the same list, so its rows have indices 4 and 5. The searches
  // return such list indices, not positions within a column.
  I.insert(I.end(), Second.begin(), Second.end());
  EXPECT_EQ(ColumnCount(I), 2);
  EXPECT_EQ(ItemAtSameHeight(I, 1, 10), 5);   // first selectable whose bottom reaches the middle
  // The bottoms in column 0 are 20, 40, 60 and 80, and the first one to reach 50 is that of item
  // 2.
  EXPECT_EQ(ItemAtSameHeight(I, 0, 50), 2);
  EXPECT_EQ(ItemAtSameHeight(I, 1, 500), 5);  // below everything: searching up from the bottom
  // There is no column 2, which must give -1 rather than an item of a neighbouring column.
  EXPECT_EQ(ItemAtSameHeight(I, 2, 10), -1);
}

TEST(QuickMenuNavigation, AcceleratorSearch) {
  TMenuItem Root(nullptr);
  for (const char* Caption : {"&Open", "Save", "&Sort", "sketch", "&Open again", "9 lives"}) {
    auto* Item = new TQuickMenuItem(nullptr);
    Item->Caption = Caption;
    Root.Add(Item);
  }
  struct TCase {
    int32_t Selected;
    uint16_t Key;
    int32_t Found, Matches;
  };
  // Accelerators come first, and caption starts are tried only when no enabled accelerator fits.
  // For 'O' both 0 and 4 qualify: with no selection the search gives 0, and from 0 it moves on to
  // 4, so repeated presses cycle through the matches.
  const TCase Cases[] = {
      {-1, 'S', 2, 1},           // "&Sort" has the accelerator; "Save" and "sketch" are not counted
      {-1, 'O', 0, 2}, {0, 'O', 4, 2},  // two accelerators: the next one after the selection
      {-1, vkNumpad0 + 9, 5, 1},  // keypad digits count as digits; caption start without "&"
      {-1, 'X', -1, 0},
  };
  for (const TCase& C : Cases) {
    // Starting at -1 shows that the call writes the count even when nothing is found, where 0 is
    // expected.
    int32_t Matches = -1;
    EXPECT_EQ(FindAcceleratorItem(Root, C.Selected, C.Key, Matches), C.Found) << char(C.Key);
    EXPECT_EQ(Matches, C.Matches) << char(C.Key);
  }
  // With "&Sort" out, "Save" at 1 and "sketch" at 3 remain. Both count, whatever their letter
  // case, and the first one after no selection is 1.
  Root.Items(2)->Enabled = false;  // a disabled accelerator gives way to the caption starts
  int32_t Matches = 0;
  EXPECT_EQ(FindAcceleratorItem(Root, -1, 'S', Matches), 1);
  EXPECT_EQ(Matches, 2);
}

TEST(QuickMenuNavigation, HostNavigationCodes) {
  // Listed and Key are separate because a known code may carry a value that presses nothing: code
  // 10 with value 0 is listed but gives no key, while code 12 is not listed at all.
  struct TCase {
    int32_t Code, Value;
    bool Listed;
    uint16_t Key;
  };
  // For codes 0, 1, 3 and 7 the sign of the value picks the direction and its size does not
  // matter, so 2 is still one vkDown and -5 one vkUp. The other listed codes give their key for 1
  // and none for the 0 or -1 tried here.
  const TCase Cases[] = {
      {0, 1, true, vkDown},    {1, -5, true, vkUp},    {3, 2, true, vkDown},  {7, -1, true, vkUp},
      {7, 0, true, 0},         {10, 1, true, vkReturn}, {10, 0, true, 0},     {11, 1, true, vkEscape},
      {13, 1, true, vkUp},     {40, 1, true, vkUp},    {14, 1, true, vkDown}, {41, 1, true, vkDown},
      {41, -1, true, 0},       {42, 1, true, vkLeft},  {43, 1, true, vkRight}, {12, 1, false, 0},
      {2, 1, false, 0},        {44, 1, false, 0},
  };
  for (const TCase& C : Cases) {
    const THostNavigation N = HostNavigationKey(C.Code, C.Value);
    EXPECT_EQ(N.Listed, C.Listed) << C.Code;
    EXPECT_EQ(N.Key, C.Key) << C.Code << "/" << C.Value;
  }
  // The table above maps this same pair to vkReturn, so the 0 comes from the missing menu and not
  // from the code.
  EXPECT_EQ(HostNavigate(10, 1), 0);  // no menu open
}

// A level without a window: only the portable part.
class TBareLevel final : public TQuickMenuWindow {
 public:
  using TQuickMenuWindow::TQuickMenuWindow;
  // These overrides do nothing, so a level can be created and filled without a window or a message
  // loop. What the test checks, FillInfos and InitialSelection, is inherited.
  void CreateHandle() override {}
  void* Handle() const override { return nullptr; }
  void LayoutAt(int32_t, int32_t) override {}
  void ShowNoActivate() override {}
  void SetTargetAlpha(int32_t) override {}
  void SelectionChanged(int32_t, int32_t) override {}
  void CloseHandle() override {}
};

TEST(QuickMenuLevel, InfosAndInitialSelection) {
  struct TCase {
    const char* Name;
    std::vector<const char*> Captions;
    int32_t Level;
    int32_t DefaultIndex, CheckedIndex;  // -1: none
    bool AllRadio;
    TQuickMenuItemFlags Flags0;
    const char* Selectable;  // per item
    int32_t Initial;
  };
  // A checked item becomes the initial selection only when all items are radio items, and a
  // default item goes before it. The two qmfHideIfChild rows differ only in Level: the flag takes
  // the first item out at level 1 and has no effect at level 0.
  const TCase Cases[] = {
      {"all radio: the checked one", {"a", "b", "c"}, 0, -1, 2, true, 0, "sss", 2},
      {"not all radio: none", {"a", "b", "c"}, 0, -1, 2, false, 0, "sss", -1},
      {"the default wins", {"a", "b", "c"}, 0, 1, 2, true, 0, "sss", 1},
      {"lines and titles are not selectable", {"-", "-Title", "x"}, 0, -1, -1, false, 0, "..s", -1},
      {"literal dash is an item", {"-", "x"}, 0, -1, -1, false, qmfNormalCaption, "ss", -1},
      {"hidden below the top level", {"a", "b"}, 1, -1, -1, false, qmfHideIfChild, ".s", -1},
      {"shown at the top level", {"a", "b"}, 0, -1, -1, false, qmfHideIfChild, "ss", -1},
  };
  for (const TCase& C : Cases) {
    TMenuItem Root(nullptr);
    for (size_t I = 0; I < C.Captions.size(); ++I) {
      auto* Item = new TQuickMenuItem(nullptr);
      Item->Caption = C.Captions[I];
      Item->RadioItem = C.AllRadio;
      // An index of -1 equals no position, so such a case has no default item; the checked index
      // below works the same way.
      Item->Default = static_cast<int32_t>(I) == C.DefaultIndex;
      if (I == 0) Item->Flags = C.Flags0;
      Root.Add(Item);
      Item->SetChecked(static_cast<int32_t>(I) == C.CheckedIndex);
    }
    TBareLevel Level(nullptr, &Root, C.Level);
    // This has to run before the checks, because it builds the Infos that the loop below reads.
    Level.FillInfos();
    std::string Selectable;
    for (const TMenuInfo& Info : Level.Infos) Selectable += Info.Selectable ? 's' : '.';
    EXPECT_EQ(Selectable, C.Selectable) << C.Name;
    EXPECT_EQ(Level.InitialSelection(), C.Initial) << C.Name;
  }
}

// ---- the look ------------------------------------------------------------------------------------

TEST(QuickMenuProp, MetricsFollowThePopupScale) {
  struct TCase {
    float Scale;
    const char* Font;
    float ItemH, TitleH, ShortcutH, GlyphH, SmallGlyphH, Eff;
    int32_t Border, BreakGap, Check, NoCheck, NoArrow, IconPad, Indent, Line, LinePad, Gap;
  };
  // At 1.5 the item font is 11 * 1.5 = 16.5 and the shortcut gap 22 * 1.5 = 33. BreakGap and
  // LineThickness stay at 1 for each scale here. The light font appears at 2.0 but not yet at 1.5.
  const TCase Cases[] = {
      {1.0f, "P_Normal", 11, 9, 11, 16, 9, 1, 2, 1, 16, 3, 8, 8, 3, 1, 3, 22},
      // Ties go to even: 4.5 -> 4.
      {1.5f, "P_Normal", 16.5f, 13.5f, 14, 24, 13.5f, 1.5f, 2, 1, 24, 4, 12, 12, 4, 1, 4, 33},
      {2.0f, "P_NormalLight", 22, 18, 17.6f, 32, 18, 2, 3, 1, 32, 6, 16, 16, 6, 1, 6, 44},
      // Below 9/11 the text stays at 9/11, the rest at 1.
      {0.5f, "P_Normal", 9, 9 * 9.0f / 11, 9, 16, 9, 9.0f / 11, 2, 1, 16, 3, 8, 8, 3, 1, 3, 22},
  };
  for (const TCase& C : Cases) {
    TQuickMenuProp P;
    P.BuildMetrics(C.Scale, true);
    EXPECT_EQ(P.ItemFont.Name(), C.Font) << C.Scale;
    EXPECT_FLOAT_EQ(P.ItemFont.Height(), C.ItemH) << C.Scale;
    EXPECT_FLOAT_EQ(P.DefaultItemFont.Height(), C.ItemH) << C.Scale;
    EXPECT_FLOAT_EQ(P.DefaultItemFont.Weight(), 0.5f);
    EXPECT_FLOAT_EQ(P.TitleFont.Height(), C.TitleH) << C.Scale;
    EXPECT_NEAR(P.TitleFont.XSpacing, 0.5, 1e-6);
    EXPECT_FLOAT_EQ(P.ShortcutFont.Height(), C.ShortcutH) << C.Scale;
    EXPECT_FLOAT_EQ(P.ShortcutFont.Italic(), 0.75f);
    EXPECT_FLOAT_EQ(P.GlyphFont.Height(), C.GlyphH) << C.Scale;
    EXPECT_FLOAT_EQ(P.SmallGlyphFont.Height(), C.SmallGlyphH) << C.Scale;
    EXPECT_FLOAT_EQ(P.EffScale, C.Eff) << C.Scale;
    // Got and Want must list the fields in the same order, since a failure reports only the
    // position: field 3, for example, is NoCheckGutter.
    const int32_t Got[] = {P.BorderWidth, P.BreakGap, P.CheckGutter, P.NoCheckGutter, P.NoArrowGutter,
                           P.IconGutterPad, P.TitleIndent, P.LineThickness, P.LinePad, P.ShortcutGap};
    const int32_t Want[] = {C.Border, C.BreakGap, C.Check, C.NoCheck, C.NoArrow, C.IconPad, C.Indent, C.Line, C.LinePad, C.Gap};
    for (int I = 0; I < 10; ++I) EXPECT_EQ(Got[I], Want[I]) << C.Scale << " field " << I;
    EXPECT_EQ(P.ArrowGutter, P.CheckGutter);
    EXPECT_EQ(P.Alpha, 251);
  }
  TQuickMenuProp Opaque;
  // Without translucency the alpha is the full 255 instead of the 251 checked above.
  Opaque.BuildMetrics(1, false);
  EXPECT_EQ(Opaque.Alpha, 255);
}

TEST(QuickMenuProp, ColourSchemes) {
  TQuickMenuProp P;  // the shared colours in the light scheme
  EXPECT_EQ(P.BackColor, SharedMenuBack);
  EXPECT_EQ(P.BorderColor, 0x001F1911u);         // 185 - 168, 193 - 168, 199 - 168
  EXPECT_EQ(P.HighlightTextColor, 0x00FDF4E6u);  // h + 136
  EXPECT_EQ(P.TitleBackColor, P.DisabledTextColor);
  EXPECT_EQ(P.TitleTextColor, AddToChannels(P.TitleBackColor, 68));
  EXPECT_EQ(P.TextColor, 0u);

  // Here the background is white and the text black. The plain scheme uses the text colour as the
  // title background, unlike the light scheme, which takes the disabled text colour.
  P.SetColors(0x00FFFFFF, 0x00000000, -1, -1, TMenuScheme::Plain);
  EXPECT_EQ(P.TitleBackColor, 0u);
  EXPECT_EQ(P.TitleTextColor, 0x00BFBFBFu);     // white at 192/256 over black
  // The mix truncates: 255 * 58 / 256 is 57.8, taken as 57, and 255 - 57 = 198, which is 0xC6.
  EXPECT_EQ(P.DisabledTextColor, 0x00C6C6C6u);  // black text at 58/256 over white
  // The same 168 as in the light scheme is subtracted from each channel: 255 - 168 = 87, or 0x57.
  EXPECT_EQ(P.BorderColor, 0x00575757u);
  EXPECT_EQ(AddToChannels(0x00FF0010, 0x20), 0x00FF2030u);  // clamped per channel
}

// Colours are laid out as 0x00BBGGRR, so 0x000000FF is red. With lightness 192/255 and saturation
// 0.3 the channels lie about 19 on either side of 192: red becomes 211 (0xD3), green and blue 173
// (0xAD).
TEST(QuickMenuProp, TintKeepsLightnessTakesHueAndLimitsSaturation) {
  // Red: hue 0, saturation limited to 0.3; the background's lightness 192/255.
  EXPECT_EQ(TintColor(SharedMenuBack, 0x000000FF), 0x00ADADD3u);
  // A grey tint has no saturation: the base becomes the grey of its own lightness.
  EXPECT_EQ(TintColor(SharedMenuBack, 0x00808080), 0x00C0C0C0u);
  TQuickMenuProp P;
  P.Tint(0x000000FF);
  EXPECT_EQ(P.BackColor, 0x00ADADD3u);
  EXPECT_EQ(P.HighlightColor, TintColor(SharedMenuHighlight, 0x000000FF));
  EXPECT_EQ(P.TitleBackColor, MixColor(P.HighlightColor, P.BackColor, 110));  // light scheme again
  // Black and white have no hue or saturation of their own, so they test the conversion's special
  // cases; the other two check that rounding brings back the exact channels.
  for (uint32_t C : {0x00000000u, 0x00FFFFFFu, 0x0012A4E0u, 0x00C7C1B9u})
    EXPECT_EQ(HslToColor(ColorToHsl(C)), C);
}

TEST(QuickMenuProp, SharedPropsFollowTheDisplayMetrics) {
  InitDispMetricsUnit();
  InitQuickPopupUnit();
  // Nothing rebuilds the shared look by hand here. Recomputing the scaling must do it: 144 / 96
  // gives 1.5, and 192 / 96 below gives 2.0.
  ComputeScaling(96, 144, 96, 96, 96);
  EXPECT_FLOAT_EQ(SharedMenuProps().EffScale, 1.5f);
  ComputeScaling(96, 192, 96, 96, 96);
  EXPECT_FLOAT_EQ(SharedMenuProps().EffScale, 2.0f);
  EXPECT_EQ(SharedMenuProps().ItemFont.Name(), "P_NormalLight");
  FinalizeDispMetricsUnit();
  // The hooks are global and would outlast this test, so they are replaced by empty ones.
  SetDispMetricsHooks({});
}

// ---- transparency ---------------------------------------------------------------------------------

TEST(QuickMenuTransparency, ModeFromSettingsAndWindowManager) {
  struct TCase {
    bool Translucency;
    int32_t Level;
    bool Wm, Composition;
    int32_t Mode;
  };
  // A level of 0 or less turns transparency off, as does the setting itself. With the window
  // manager flag set, composition decides between 2 and 0; without it, a positive level gives 1
  // even though composition is off.
  const TCase Cases[] = {
      {false, 2, true, true, 0}, {true, 0, true, true, 0}, {true, -1, false, false, 0},
      {true, 1, true, true, 2},  {true, 1, true, false, 0}, {true, 3, false, false, 1},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(ComputeTransparencyMode(C.Translucency, C.Level, C.Wm, C.Composition), C.Mode);
}

TEST(QuickMenuTransparency, WindowsBehindTheHotOneFadeStepByStep) {
  struct TCase {
    const char* Name;
    int32_t Count, Hot, Mode;
    bool Multi;
    std::vector<int32_t> Alphas;  // root first
  };
  // Each window behind the hot one loses 40 per step from 251, while the hot one and those opened
  // from it keep 251. With eight windows, index 2 is five steps back and gets 251 - 200 = 51;
  // index 1 would get 11 and the root -29, so both are held at 40.
  const TCase Cases[] = {
      {"three levels, pointer on the deepest", 3, 2, 2, true, {171, 211, 251}},
      {"pointer on the middle", 3, 1, 1, true, {211, 251, 251}},
      {"without multi-alpha blending", 3, 2, 2, false, {251, 251, 251}},
      {"no hot window", 3, -1, 2, true, {251, 251, 251}},
      {"transparency off", 3, 2, 0, true, {255, 255, 255}},
      {"never below the step", 8, 7, 2, true, {40, 40, 51, 91, 131, 171, 211, 251}},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(OpenWindowAlphas(C.Count, C.Hot, C.Mode, C.Multi, 251, 40), C.Alphas) << C.Name;
}

}  // namespace
