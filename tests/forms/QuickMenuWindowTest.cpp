// The menu window's portable geometry with fixed text widths (6 pixels a character) and the
// metrics of scale 1: row heights and widths, gutters, columns that overflow the work area,
// placement clamped inside the work area, the opening direction, a submenu flipped beside its
// row, the number bar that scrolls a too wide window (its size at several scales, its range, the
// hit test under scrolling, the wheel, a stopped glide, pan gestures and scrolling into view),
// alpha fades and glows, plus the fade curve of the click confirmation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DIBmp.h"
#include "QuickAnim.h"
#include "QuickDispMetrics.h"
#include "QuickFontModule.h"
#include "QuickMenuWindow.h"

namespace {

using vcl::TRect;

class TFixedWidths final : public TMenuTextMetrics {
 public:
  int32_t TextWidth(TQuickFont&, const std::u16string& Text) override { return 6 * static_cast<int32_t>(Text.size()); }
};

struct TClosedWindow {
  int32_t Level;
  TRect Bounds;
};
std::vector<TClosedWindow> ClosedWindows;

class TFakeWindow final : public TQuickPopupMenuWindow {
 public:
  TFakeWindow(TQuickPopupMenu* Menu, vcl::TMenuItem* Item, TRect Work, int32_t Level = 0)
      : TQuickPopupMenuWindow(Menu, Item, Level), Work_(Work) {
    Props.BuildMetrics(1, false);
    UseFixedMetrics();
    SetTextMetrics(&Widths_);
  }
  void UseFixedMetrics() {
    Props.ShadowMargins = TRect{0, 0, 0, 0};
    Props.ItemHeight = 19;  // what the font gives at scale 1; fixed so the table needs no fonts
    Props.TitleHeight = 15;
  }
  void CreateHandle() override {}
  void* Handle() const override { return nullptr; }
  void ShowNoActivate() override {}
  void CloseHandle() override { ClosedWindows.push_back({Level, Bounds}); }
  // As if registered with the shared animation timer (the tests call Animate themselves).
  void MarkAnimated() { AnimRegistered_ = true; }
  int32_t Placements = 0;
  int32_t AppliedAlpha = -1;

 protected:
  TRect WorkAreaAt(vcl::TPoint) const override { return Work_; }
  void PlaceWindow(const TRect&) override { ++Placements; }
  void InvalidateClient(const TRect&) override {}
  void ApplyAlpha(int32_t Alpha) override { AppliedAlpha = Alpha; }

 private:
  TRect Work_;
  TFixedWidths Widths_;
};

struct TItemRow {
  const char* Caption;
  vcl::TShortCut ShortCut = 0;
  bool Checked = false;
  TQuickMenuItemFlags Flags = 0;
};

class MenuWindowLayout : public ::testing::Test {
 protected:
  TQuickPopupMenu Menu{nullptr};
  void Fill(const std::vector<TItemRow>& Rows) {
    for (const TItemRow& S : Rows) {
      auto* Item = new TQuickMenuItem(&Menu);
      Item->Caption = S.Caption;
      Item->ShortCut = S.ShortCut;
      Item->SetChecked(S.Checked);
      Item->Flags = S.Flags;
      Menu.Items()->Add(Item);
    }
  }
  std::unique_ptr<TFakeWindow> LayOut(TRect Work, int32_t X, int32_t Y, int32_t Alignment = 0) {
    auto W = std::make_unique<TFakeWindow>(&Menu, Menu.Items(), Work);
    W->Layout(X, Y, Alignment);
    return W;
  }
  void AddNumbered(int32_t Count) {
    std::vector<TItemRow> Rows;
    std::vector<std::string> Names;
    for (int32_t I = 0; I < Count; ++I) Names.push_back("Item " + std::to_string(I));
    for (const std::string& N : Names) Rows.push_back({N.c_str()});
    Fill(Rows);
  }
};

TEST_F(MenuWindowLayout, RowsOfEveryKind) {
  // Widths: caption + 1; a shortcut adds its text and the 22-pixel gap; a titled separator its
  // title + 1 - arrow gutter + 2 x indent - check gutter; a line none. Gutters 16 + 16.
  Fill({{"&Open"}, {"Save", vcl::scCtrl | 'S'}, {"-"}, {"-Recent files"}, {"-Long title ignored", 0, false, qmfEndEllipsis}});
  auto W = LayOut(TRect{0, 0, 1000, 800}, 100, 100);
  struct TRow {
    int32_t Top, Bottom;
  };
  const TRow Rows[] = {{2, 21}, {21, 40}, {40, 47}, {47, 62}, {62, 77}};
  ASSERT_EQ(W->Infos.size(), 5u);
  for (size_t I = 0; I < 5; ++I) {
    EXPECT_EQ(W->Infos[I].Rect.Top, Rows[I].Top) << I;
    EXPECT_EQ(W->Infos[I].Rect.Bottom, Rows[I].Bottom) << I;
    EXPECT_EQ(W->Infos[I].Rect.Left, 2) << I;
    EXPECT_EQ(W->Infos[I].Rect.Right, 2 + 83 + 32) << I;  // "Save" + "Ctrl+S" is the widest
  }
  EXPECT_EQ(W->Columns().size(), 1u);
  EXPECT_EQ(W->Bounds, (TRect{100, 100, 100 + 119, 100 + 79}));
  EXPECT_FALSE(W->ScrollBarShown());
  EXPECT_EQ(W->Placements, 1);
}

TEST_F(MenuWindowLayout, HiddenGuttersComeBackWhenNeeded) {
  struct TCase {
    const char* Name;
    bool Checked;
    bool Submenu;
    int32_t Width;  // window width
  };
  const TCase Cases[] = {
      {"both hidden", false, false, 4 + 25 + 3 + 8},
      {"a checked item shows the check gutter", true, false, 4 + 25 + 16 + 8},
      {"a submenu shows the arrow gutter", false, true, 4 + 25 + 3 + 16},
  };
  for (const TCase& C : Cases) {
    Menu.Items()->Clear();
    Fill({{"&Open", 0, C.Checked}});
    if (C.Submenu) {
      auto* Child = new TQuickMenuItem(&Menu);
      Child->Caption = "Sub";
      Menu.Items()->Items(0)->Add(Child);
    }
    Menu.SetOptions(poHideGutter | poHideSubArrows);
    auto W = LayOut(TRect{0, 0, 1000, 800}, 10, 10);
    EXPECT_EQ(W->Bounds.Width(), C.Width) << C.Name;
  }
}

TEST_F(MenuWindowLayout, TallMenusWrapIntoColumnsAndScrollWhenTooWide) {
  // Work height 120: usable 103, so with the scroll bar's 17 a column holds four 19-pixel rows.
  // Each column is "Item n" (37) + gutters (32) wide, with a 1-pixel gap.
  AddNumbered(10);
  struct TCase {
    const char* Name;
    int32_t WorkWidth;
    int32_t Width, Height;
    bool Scrolls;
    int32_t Max;
  };
  const TCase Cases[] = {
      {"fits", 400, 4 + 3 * 69 + 2, 4 + 76, false, 0},
      {"too wide: as wide as allowed, with a scroll bar", 150, 148, 4 + 76 + 17 - 1, true, 213 - 148},
  };
  for (const TCase& C : Cases) {
    auto W = LayOut(TRect{0, 0, C.WorkWidth, 120}, 1, 1);
    ASSERT_EQ(W->Columns().size(), 3u) << C.Name;
    EXPECT_EQ(W->Columns()[1].FirstItem, 4) << C.Name;
    EXPECT_EQ(W->Columns()[2].FirstItem, 8) << C.Name;
    EXPECT_EQ(W->Columns()[0].Gap, 1) << C.Name;
    EXPECT_EQ(W->Infos[4].Rect, (TRect{2 + 70, 2, 2 + 70 + 69, 21})) << C.Name;
    EXPECT_EQ(W->TotalWidth(), 213) << C.Name;
    EXPECT_EQ(W->Bounds.Width(), C.Width) << C.Name;
    EXPECT_EQ(W->Bounds.Height(), C.Height) << C.Name;
    EXPECT_EQ(W->ScrollBarShown(), C.Scrolls) << C.Name;
    if (C.Scrolls) {
      EXPECT_EQ(W->ScrollBar().MoveMax(), C.Max) << C.Name;
    }
  }
}

TEST_F(MenuWindowLayout, ScrollBarSizeFollowsTheScale) {
  // Height round(17 x scale) and arrows round(23 x scale), both with the lowest bit set; the bar
  // lies along the bottom inside the border, the window grows by its height less one, and the
  // columns leave room for it.
  AddNumbered(10);
  struct TCase {
    float Scale;
    int32_t Height, Arrows;
  };
  const TCase Cases[] = {{1, 17, 23}, {1.5f, 27, 35}, {2, 35, 47}};
  for (const TCase& C : Cases) {
    auto W = std::make_unique<TFakeWindow>(&Menu, Menu.Items(), TRect{0, 0, 120, 160});
    W->Props.BuildMetrics(C.Scale, false);
    W->UseFixedMetrics();
    W->Layout(1, 1, 0);
    const TNumBar& Bar = W->ScrollBar();
    ASSERT_TRUE(W->ScrollBarShown()) << C.Scale;
    EXPECT_EQ(Bar.Height(), C.Height) << C.Scale;
    EXPECT_EQ(Bar.Behaviour().ArrowsWidth(), C.Arrows) << C.Scale;
    const int32_t BW = W->Props.BorderWidth, Width = W->Bounds.Width(), Height = W->Bounds.Height();
    EXPECT_EQ(Bar.BoundsRect(), (TRect{BW, Height - BW - C.Height, Width - BW, Height - BW})) << C.Scale;
    EXPECT_EQ(Bar.MoveMin(), 0) << C.Scale;
    EXPECT_EQ(Bar.MoveMax(), W->TotalWidth() - Width) << C.Scale;
    EXPECT_EQ(Bar.LineSize(), 50) << C.Scale;
    EXPECT_EQ(Bar.PageSize(), 200) << C.Scale;
    // Usable height 160 - 13 - 2 x border; a column holds the rows that fit above the bar.
    const int32_t Usable = 160 - 13 - 2 * BW, Rows = (Usable - C.Height + 1) / 19;
    EXPECT_EQ(W->Columns()[1].FirstItem, Rows) << C.Scale;
    EXPECT_EQ(Height, 2 * BW + Rows * 19 + C.Height - 1) << C.Scale;
    EXPECT_EQ(W->InnerRect().Bottom, Height - BW - C.Height) << C.Scale;
    // The knob asks for a quarter of the track plus two.
    const scroller::TTrackLayout& L = Bar.Behaviour().Layout();
    EXPECT_EQ(L.KnobLength, MenuScrollKnobWidth(L.TrackLength)) << C.Scale;
  }
}

TEST_F(MenuWindowLayout, PlacementStaysInsideTheWorkArea) {
  Fill({{"&Open"}, {"Save", vcl::scCtrl | 'S'}, {"-"}, {"-Recent files"}});  // 119 x 64
  struct TCase {
    const char* Name;
    int32_t X, Y, Alignment;
    int32_t Left, Top;
  };
  // Work area (0, 0) - (400, 300): x in [1, 1 + 398 - 119], y in [1, 1 + 283 - 64].
  const TCase Cases[] = {
      {"inside", 50, 60, 0, 50, 60},
      {"bottom-right corner pushed up and left", 390, 290, 0, 280, 220},
      {"top-left outside", -40, -40, 0, 1, 1},
      {"right edge at x", 200, 10, 1, 200 - 119 + 1, 10},
      {"centred on x", 200, 10, 2, 200 - 59, 10},
      {"right-aligned at the left edge", 20, 10, 1, 1, 10},
  };
  for (const TCase& C : Cases) {
    auto W = LayOut(TRect{0, 0, 400, 300}, C.X, C.Y, C.Alignment);
    EXPECT_EQ(W->Bounds.Left, C.Left) << C.Name;
    EXPECT_EQ(W->Bounds.Top, C.Top) << C.Name;
    EXPECT_EQ(W->Bounds.Width(), 119) << C.Name;
  }
  // On a second monitor's work area the same rules hold in its coordinates.
  auto W = LayOut(TRect{1000, -200, 1400, 100}, 1390, 90);
  EXPECT_EQ(W->Bounds.Left, 1000 + 1 + 398 - 119);
  EXPECT_EQ(W->Bounds.Top, -200 + 1 + 283 - 64);
}

TEST_F(MenuWindowLayout, ScrollLimitsHitTestAndScrollIntoView) {
  AddNumbered(10);
  auto W = LayOut(TRect{0, 0, 150, 120}, 1, 1);  // 148 wide, 213 in total
  ASSERT_TRUE(W->ScrollBarShown());
  struct TPointCase {
    int32_t X, Y, Item;
  };
  const TPointCase Unscrolled[] = {{1, 10, -1}, {10, 1, -1}, {10, 10, 0}, {10, 30, 1}, {80, 10, 4}, {145, 10, 8},
                                   {147, 10, -1}, {10, 78, -1} /* below the rows, above the bar */};
  for (const TPointCase& P : Unscrolled) EXPECT_EQ(W->ItemAtClient(P.X, P.Y), P.Item) << P.X << "," << P.Y;
  W->SetScrollPosition(1000);
  EXPECT_EQ(W->ScrollOffset(), 65);
  EXPECT_EQ(W->ItemAtClient(10, 10), 4);   // 10 + 65 lies in the second column
  EXPECT_EQ(W->ItemAtClient(145, 10), 8);
  EXPECT_EQ(W->ScrollBar().Position(), 65);
  W->SetScrollPosition(-5);
  EXPECT_EQ(W->ScrollOffset(), 0);
  // Selecting the last column's item (as the keys do) scrolls its right edge into view through
  // the bar; the first scrolls back.
  W->Select(9, true, false);
  EXPECT_EQ(W->ScrollOffset(), 65);
  EXPECT_EQ(W->ScrollBar().Position(), 65);
  W->Select(1, true, false);
  EXPECT_EQ(W->ScrollOffset(), 0);
}

// Runs the bar's smoothing glide to its end as the shared animation timer would.
void SettleGlide(TNumBar& Bar) {
  for (int32_t Tick = 0; Tick < 500 && Bar.Behaviour().Smoothing(); ++Tick) Bar.Behaviour().SmoothStep();
}

TEST_F(MenuWindowLayout, WheelPanAndPressesReachTheScrollBar) {
  AddNumbered(30);
  auto W = LayOut(TRect{0, 0, 300, 120}, 1, 1);  // 8 columns in 298 pixels
  ASSERT_TRUE(W->ScrollBarShown());
  TNumBar& Bar = W->ScrollBar();
  ASSERT_GT(Bar.MoveMax(), 200);
  // A wheel notch toward the user moves the bar one line right; the rows glide after it.
  EXPECT_EQ(W->ItemAtClient(30, 10), 0);
  W->ScrollSteps(1);
  EXPECT_EQ(Bar.Position(), 50);
  SettleGlide(Bar);
  EXPECT_EQ(W->ScrollOffset(), 50);
  EXPECT_EQ(W->ItemAtClient(30, 10), 4);  // 30 + 50 lies in the second column
  W->ScrollSteps(-1);
  SettleGlide(Bar);
  EXPECT_EQ(W->ScrollOffset(), 0);
  // A press inside the window stops a running glide where the rows are.
  W->ScrollSteps(2);
  ASSERT_TRUE(Bar.Behaviour().Smoothing());
  const int32_t Shown = Bar.DisplayPosition();
  W->StopScrolling();
  EXPECT_FALSE(Bar.Behaviour().Smoothing());
  EXPECT_EQ(Bar.Position(), Shown);
  EXPECT_EQ(W->ScrollOffset(), Shown);
  // A pan follows the finger: 70 pixels to the left scroll 70 pixels on.
  W->SetScrollPosition(20);
  W->PanGesture(200, true, false);
  W->PanGesture(130, false, false);
  EXPECT_EQ(Bar.Position(), 90);
  SettleGlide(Bar);
  EXPECT_EQ(W->ScrollOffset(), 90);
}

TEST_F(MenuWindowLayout, AlphaFadesByTheFactorOfEveryIntervalDue) {
  Fill({{"&Open"}});
  auto W = LayOut(TRect{0, 0, 400, 300}, 10, 10);
  W->MarkAnimated();
  SetMenuTransparencyModeForTest(2);
  W->SetTargetAlpha(211);  // more transparent: 1 % left after 1800 ms
  const double F = AnimFactor(AnimInterval() > 0 ? AnimInterval() : 16, 1800);  // the shared timer's interval
  W->Animate(2);  // two intervals due at once still move it twice as far
  EXPECT_NEAR(W->CurrentAlpha(), 211 + 44 * F * F, 0.01);
  EXPECT_EQ(W->AppliedAlpha, static_cast<int32_t>(std::lround(W->CurrentAlpha())));
  for (int32_t Tick = 0; Tick < 200; ++Tick) W->Animate(1);
  EXPECT_EQ(W->CurrentAlpha(), 211.0f);
  EXPECT_EQ(W->AppliedAlpha, 211);
  SetMenuTransparencyModeForTest(0);
  W->SetTargetAlpha(255);  // without fading the alpha jumps
  EXPECT_EQ(W->CurrentAlpha(), 255.0f);
  EXPECT_EQ(W->AppliedAlpha, 255);
}

TEST_F(MenuWindowLayout, GlowsAndTheOpeningFlashSettle) {
  SetAnimationLevel(3);
  Fill({{"&Open"}, {"Save"}});
  auto W = LayOut(TRect{0, 0, 400, 300}, 10, 10);
  EXPECT_EQ(W->OpeningFlash(), 1.0f);
  W->Select(0, false, false);
  EXPECT_TRUE(W->Glowing(0));
  for (int32_t Tick = 0; Tick < 300; ++Tick) W->Animate(1);
  EXPECT_EQ(W->Infos[0].SelectionGlow, 1.75f * W->Props.EffScale);  // snapped to the full glow
  EXPECT_FALSE(W->Glowing(0));
  EXPECT_EQ(W->OpeningFlash(), 0.0f);
  W->Select(1, false, false);  // the old row fades out, the new one lights up
  EXPECT_TRUE(W->Glowing(0));
  EXPECT_TRUE(W->Glowing(1));
  for (int32_t Tick = 0; Tick < 300; ++Tick) W->Animate(1);
  EXPECT_EQ(W->Infos[0].SelectionGlow, 0.0f);
  EXPECT_FALSE(W->Glowing(0));
  EXPECT_FALSE(W->Glowing(1));
  W->Infos[1].ClickGlow = 1;  // as the menu sets it when a submenu opens from the row
  W->Animate(1);
  EXPECT_TRUE(W->Glowing(1));
  for (int32_t Tick = 0; Tick < 300; ++Tick) W->Animate(1);
  EXPECT_EQ(W->Infos[1].ClickGlow, 0.0f);
  EXPECT_FALSE(W->Glowing(1));
  SetAnimationLevel(2);
}

TEST_F(MenuWindowLayout, ColumnGapsArePaintedInTheBorderColour) {
  SetFontCacheMissingNotice([](const char*, const char*) {});  // rows without text are enough here
  AddNumbered(10);
  Menu.Items()->Items(0)->Visible = false;  // the first column starts with a hidden item
  auto W = LayOut(TRect{0, 0, 400, 120}, 1, 1);
  ASSERT_EQ(W->Columns().size(), 3u);
  TDIB Bitmap(W->ClientWidth(), W->ClientHeight(), 32, true);
  W->Paint(Bitmap, TRect{0, 0, W->ClientWidth(), W->ClientHeight()});
  auto ColourAt = [&](int32_t X, int32_t Y) {
    const uint8_t* P = Bitmap.GetBits() + static_cast<intptr_t>(Y) * Bitmap.WidthBytes() + X * 4;
    return static_cast<uint32_t>(P[2] | (P[1] << 8) | (P[0] << 16));  // as $00BBGGRR
  };
  // Columns of 69 pixels from x = 2 with a 1-pixel gap: the gap is at x = 71.
  EXPECT_EQ(ColourAt(70, 30), W->Props.BackColor);
  EXPECT_EQ(ColourAt(71, 30), W->Props.BorderColor);
  EXPECT_EQ(ColourAt(72, 30), W->Props.BackColor);
  EXPECT_EQ(ColourAt(1, 30), W->Props.BorderColor);  // the frame
}

#ifndef _WIN32
// Whole popups through the menu: off Windows a popup closes as soon as its windows are open (on
// Windows the real loop would wait for input; the window tests cover it there).
TRect FakeWorkArea{0, 0, 400, 300};
TQuickMenuWindow* MakeFakeWindow(TQuickPopupMenu* Menu, vcl::TMenuItem* Item, int32_t Level) {
  return new TFakeWindow(Menu, Item, FakeWorkArea, Level);
}

class MenuWindowPopup : public MenuWindowLayout {
 protected:
  void SetUp() override {
    Previous = SetMenuWindowFactory(&MakeFakeWindow);
    ClosedWindows.clear();
    Menu.OnOpenWindow = TOnOpenWindow::Bind<&MenuWindowPopup::Opened>(this);
  }
  void TearDown() override { SetMenuWindowFactory(Previous); }
  void Opened(vcl::TObject*, TQuickMenuWindow* Window) { static_cast<TFakeWindow*>(Window)->UseFixedMetrics(); }
  TRect BoundsOfLevel(int32_t Level) const {
    for (const TClosedWindow& W : ClosedWindows)
      if (W.Level == Level) return W.Bounds;
    return TRect{};
  }
  TQuickMenuWindowFactory Previous = nullptr;
};

TEST_F(MenuWindowPopup, OpeningDirectionMovesTheRootWindow) {
  Fill({{"&Open"}, {"Save", vcl::scCtrl | 'S'}, {"-"}, {"-Recent files"}});  // 119 x 64
  struct TCase {
    const char* Name;
    uint8_t Direction;
    int32_t Left, Top;
  };
  const TCase Cases[] = {{"at the point", 0, 200, 100}, {"left of the point", 3, 200 - 119, 100},
                         {"above the point", 4, 200, 100 - 64}};
  for (const TCase& C : Cases) {
    ClosedWindows.clear();
    Menu.OpeningDirection = C.Direction;
    Menu.Popup(200, 100);
    ASSERT_EQ(ClosedWindows.size(), 1u) << C.Name;
    EXPECT_EQ(BoundsOfLevel(0).Left, C.Left) << C.Name;
    EXPECT_EQ(BoundsOfLevel(0).Top, C.Top) << C.Name;
  }
}

TEST_F(MenuWindowPopup, SubmenuFlipsToTheLeftAtTheWorkAreaEdge) {
  // The default item's submenu opens at once, beside its row: at the right edge it would cover
  // the row, so it goes to the row's left.
  Fill({{"&Open"}, {"Save", vcl::scCtrl | 'S'}, {"More"}});
  vcl::TMenuItem* More = Menu.Items()->Items(2);
  More->Default = true;
  for (const char* Caption : {"Inner A", "Inner B"}) {
    auto* Child = new TQuickMenuItem(&Menu);
    Child->Caption = Caption;
    More->Add(Child);
  }
  struct TCase {
    const char* Name;
    int32_t X;
    TRect Root, Sub;
  };
  // Root 119 x 61; the "More" row spans root x 2..117, y 40..59; the submenu is 79 x 42 and
  // opens at the row's right edge, 2 pixels above the row.
  const TCase Cases[] = {
      {"room on the right", 20, TRect{20, 10, 139, 71}, TRect{137, 48, 216, 90}},
      {"flipped at the right edge", 390, TRect{280, 10, 399, 71}, TRect{282 - 79, 48, 282, 90}},
  };
  for (const TCase& C : Cases) {
    ClosedWindows.clear();
    Menu.Popup(C.X, 10);
    ASSERT_EQ(ClosedWindows.size(), 2u) << C.Name;
    EXPECT_EQ(BoundsOfLevel(0), C.Root) << C.Name;
    EXPECT_EQ(BoundsOfLevel(1), C.Sub) << C.Name;
  }
}

#endif

TEST(MenuWindowArithmetic, KnobWidthAndClickFadeCurve) {
  EXPECT_EQ(MenuScrollKnobWidth(100), 27);
  EXPECT_EQ(MenuScrollKnobWidth(503), 127);
  EXPECT_EQ(MenuScrollKnobWidth(504), 128);
  EXPECT_EQ(MenuScrollKnobWidth(900), 128);
  EXPECT_EQ(ClickFadeAlpha(0, 251), 251);
  EXPECT_EQ(ClickFadeAlpha(576, 255), 4);  // (sqrt(5001) - 1) x 255 / 5000: most of it goes early
  EXPECT_LE(ClickFadeAlpha(1152, 255), 0);
  EXPECT_NEAR(AnimFactor(16, 400), 0.8318, 1e-4);  // 0.01 ^ (16 / 400)
}

TEST(MenuWindowText, ShortcutsAndCaptions) {
  EXPECT_EQ(ShortCutText(vcl::scCtrl | vcl::scShift | 'A'), u"Ctrl+Shift+A");
  EXPECT_EQ(ShortCutText(0x74), u"F5");
  EXPECT_EQ(ShortCutText(0x7B), u"F12");
  EXPECT_EQ(ShortCutText(vcl::scAlt | 46), u"Alt+Del");
  EXPECT_EQ(ShortCutText(0), u"");
  TQuickMenuItem Item(nullptr);
  Item.Caption = "&Save && close";
  EXPECT_EQ(MenuRowText(Item, 0, skNone), u"Save & close");
  EXPECT_EQ(MenuRowText(Item, qmfNormalCaption, skNone), u"&Save && close");
  Item.Caption = "-&Recent";
  EXPECT_EQ(MenuRowText(Item, 0, skTitled), u"Recent");
}

}  // namespace
