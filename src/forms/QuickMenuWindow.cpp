/*
 * Lays out, animates and paints one level of a popup menu. Layout runs first: it measures every
 * visible row, breaks the rows into columns and stores their unscrolled rectangles in Infos, which
 * hit testing, scrolling and painting then read through the current scroll offset. The scroll bar
 * reports back through ScrollBarChange, which alone moves that offset after a layout. Selection
 * changes put rows on a list of glowing items, and the shared timer's Animate call decays their
 * glows, the opening flash and the window alpha and invalidates what changed. Window placement,
 * invalidation and alpha go through virtual methods that a derived class supplies.
 */
#include "QuickMenuWindow.h"

#include <cmath>

#include "BtnFrames.h"
#include "DIBmp.h"
#include "QuickAnim.h"
#include "QuickControls.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"

using vcl::TMenuItem;
using vcl::TPoint;
using vcl::TRect;

namespace {

// Ties go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundEven(double X) { return static_cast<int32_t>(std::nearbyint(X)); }

// Props colours are $00BBGGRR; the fonts and fills take $AARRGGBB.
uint32_t Argb(uint32_t Color) {
  // Swaps the red and blue bytes and sets full opacity: 0x00112233 becomes 0xFF332211.
  return 0xFF000000u | ((Color & 0xFF) << 16) | (Color & 0xFF00) | ((Color >> 16) & 0xFF);
}

// Exponential decay only approaches its target, so a glow nearer than this is set to the target
// exactly. Without that step a row would never leave the glowing list.
constexpr double kSettled = 1.0 / 1024;

// Gives the display name of a virtual key code. Name is left untouched when the answer is false,
// so callers must test the result.
bool HasShortCutKeyName(uint8_t Key, std::u16string& Name) {
  if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) {
    Name = std::u16string(1, static_cast<char16_t>(Key));
    return true;
  }
  if (Key >= 0x70 && Key <= 0x87) {  // F1 .. F24
    // 0x70 gives 1 and so "F1"; 0x79 gives 10, where the tens digit is written first, "F10".
    const int32_t Number = Key - 0x6F;
    Name = u"F";
    if (Number >= 10) Name.push_back(static_cast<char16_t>(u'0' + Number / 10));
    Name.push_back(static_cast<char16_t>(u'0' + Number % 10));
    return true;
  }
  struct TKeyName {
    uint8_t Key;
    const char16_t* Name;
  };
  static const TKeyName Names[] = {
      {8, u"BkSp"}, {9, u"Tab"}, {13, u"Enter"}, {27, u"Esc"}, {32, u"Space"}, {33, u"PgUp"}, {34, u"PgDn"},
      {35, u"End"}, {36, u"Home"}, {37, u"Left"}, {38, u"Up"}, {39, u"Right"}, {40, u"Down"}, {45, u"Ins"},
      {46, u"Del"}, {0x6B, u"Num +"}, {0x6D, u"Num -"}, {0x6A, u"Num *"}, {0x6F, u"Num /"}};
  for (const TKeyName& N : Names)
    if (N.Key == Key) {
      Name = N.Name;
      return true;
    }
  return false;
}

}  // namespace

// ---- measuring -----------------------------------------------------------------------------------

int32_t TMenuTextMetrics::TextWidth(TQuickFont& Font, const std::u16string& Text) {
  if (Text.empty()) return 0;
  int32_t W = 0, H = 0;
  Font.TextSize(Text, 0, W, H);
  return W;
}

std::u16string MenuRowText(const TMenuItem& Item, TQuickMenuItemFlags Flags, uint8_t Separator) {
  if (Flags & qmfNormalCaption) return vcl::Utf8ToUtf16(Item.Caption);
  std::string Caption = Item.Caption;
  // The dash is one byte in UTF-8, so a byte erase before the conversion is enough. It also does
  // nothing on an empty caption.
  if (Separator == skTitled) Caption.erase(0, 1);
  return vcl::Utf8ToUtf16(vcl::StripHotkey(Caption));
}

std::u16string ShortCutText(vcl::TShortCut ShortCut) {
  std::u16string Key;
  // The low byte holds the key and the modifiers sit above it. A key without a known name gives an
  // empty text even when modifiers are set, so a bare "Ctrl+" never appears.
  if (ShortCut == 0 || !HasShortCutKeyName(static_cast<uint8_t>(ShortCut & 0xFF), Key)) return {};
  std::u16string Text;
  if (ShortCut & vcl::scCtrl) Text += u"Ctrl+";
  if (ShortCut & vcl::scShift) Text += u"Shift+";
  if (ShortCut & vcl::scAlt) Text += u"Alt+";
  return Text + Key;
}

// The width leaves out the check, arrow and icon gutters, because Layout adds them once per column
// after all rows are measured. P is changed on the way: its IconGutter must be reset before the
// first row of a layout and is final only after the last.
TMenuItemSize MeasureMenuItem(TQuickMenuProp& P, const TMenuItem& Item, const TMenuInfo& Info, bool CheckGutterShown,
                              bool ArrowGutterShown, TMenuTextMetrics& Text) {
  TMenuItemSize Size;
  if (Info.Separator == skLine) {
    // The width stays 0, so a line never widens its column.
    Size.Height = P.LineThickness + 2 * P.LinePad;
    return Size;
  }
  if (Info.Separator == skTitled) {
    Size.Height = P.TitleHeight;
    // A title that may be shortened asks for no width; it is cut to whatever the other rows of the
    // column need.
    if (Info.Flags & (qmfStartEllipsis | qmfEndEllipsis)) return Size;
    // The arrow gutter is taken off here because Layout adds it to the column later, while a title
    // may run across it. With a text of 100, TextPad 4, an arrow gutter of 16 and no indent, W is
    // 100 + 8 + 1 - 16 = 93, then 97 after the extra pad.
    int32_t W = Text.TextWidth(P.TitleFont, MenuRowText(Item, Info.Flags, skTitled)) + 2 * P.TextPad + 1 -
                (ArrowGutterShown ? P.ArrowGutter : P.NoArrowGutter);
    // An indent replaces the check gutter, so that gutter is taken off too and the indent is
    // counted on both sides.
    if (P.TitleIndent > 0) W += 2 * P.TitleIndent - (CheckGutterShown ? P.CheckGutter : P.NoCheckGutter);
    else W += P.TextPad;
    // Taking off the gutters can push a short title below zero.
    Size.Width = std::max(W, 0);
    return Size;
  }
  TQuickFont& Font = Item.Default ? P.DefaultItemFont : P.ItemFont;
  int32_t W = Text.TextWidth(Font, MenuRowText(Item, Info.Flags, skNone));
  // The widest icon of the whole menu sets one gutter for all columns, which keeps the captions
  // aligned. An icon glyph of 0 means the row has none and leaves the gutter as it is.
  if (const uint16_t Icon = IconGlyphOf(Item.ImageIndex))
    P.IconGutter = std::max(P.IconGutter, Text.TextWidth(P.GlyphFont, std::u16string(1, Icon)) + P.IconGutterPad);
  const std::u16string Short = ShortCutText(Item.ShortCut);
  if (!Short.empty()) W += Text.TextWidth(P.ShortcutFont, Short) + P.ShortcutGap;
  Size.Width = W + 2 * P.TextPad + 1;
  Size.Height = P.ItemHeight;
  return Size;
}

// The two branches meet without a jump: a track of 503 gives 125 + 2 = 127, and 504 gives 128.
int32_t MenuScrollKnobWidth(int32_t Track) { return Track >= 504 ? 128 : Track / 4 + 2; }

int32_t ClickFadeAlpha(int32_t Elapsed, int32_t StartAlpha) {
  // F falls from 1 to 0 over 1152 ms and turns negative afterwards, which makes the result 0 or
  // less. The curve drops steeply at first: from a start of 255, half the time (576 ms) leaves
  // about 4.
  const double F = 1 - Elapsed / 1152.0;
  return RoundEven((std::pow(5001.0, F) - 1) * StartAlpha / 5000);
}

// An interval below 1 counts as 1, since 0 would give a factor of 1 and nothing would ever decay.
// An interval of 16 with a time of 200 gives about 0.69 per tick.
double AnimFactor(int32_t Interval, double Time) { return std::pow(0.01, std::max(Interval, 1) / Time); }

// ---- the window ----------------------------------------------------------------------------------

TQuickPopupMenuWindow::TQuickPopupMenuWindow(TQuickPopupMenu* OwnerMenu, TMenuItem* ShownItem, int32_t WindowLevel)
    : TQuickMenuWindow(OwnerMenu, ShownItem, WindowLevel) {
  // A timer interval that is not positive is replaced by 16 ms so the factors below stay
  // meaningful. They hold for one interval; Animate raises them to the number of intervals that
  // are due.
  const int32_t Interval = AnimInterval() > 0 ? AnimInterval() : 16;
  GlowRise_ = AnimFactor(Interval, 750);
  GlowFall_ = AnimFactor(Interval, 300);
  Opening_ = AnimFactor(Interval, 200);
  // At 0 the flash is already over, so at lower animation levels rows are drawn in place and at
  // full strength from the first paint.
  OpeningFlash_ = AnimationLevel() > 2 ? 1.0f : 0.0f;
  CreateScrollBar();
}

void TQuickPopupMenuWindow::CreateScrollBar() {
  using namespace scroller;
  ScrollBar_ = std::make_unique<TNumBar>(nullptr);
  TNumBar& Bar = *ScrollBar_;
  SetDispMetrics(&Bar, PopupMetrics);  // first: the elastic widening of the range is scaled
  Bar.SetVisible(false);
  Bar.SetTabStop(false);
  Bar.SetOrientation(trHorizontal);
  Bar.SetBorderStyle(bsNone);
  Bar.SetOptions(nbInteger | nbElastic | nbAutoElastic | nbSlideKnob | nbUpdateOnChange | nbPaint_Arrows |
                 nbPaint_Handle);
  Bar.SetRange(0, 100, 0);
  Bar.SetMoveRange(0, 5);
  Bar.SetLineSize(50);
  Bar.SetPageSize(100);
  Bar.SetMoveSpeed(32);
  Bar.SetSmoothingTime(350);
  Bar.SetInertiaTime(1500);
  Bar.SetArrowsWidth(23);
  Bar.SetBtnStyle(FS_VectorTransparent);
  Bar.SetStyle(ssSimpleOpaque);
  const int32_t Font = FindPreset("P_Normal");
  // A negative index means the preset is not there, and the bar then keeps its own font.
  if (Font >= 0) Bar.SetQuickFont(*Preset(Font));
  // The handlers are bound last, so nothing the setup above changes can call into the window while
  // it is still being constructed.
  Bar.OnChange = vcl::TNotifyEvent::Bind<&TQuickPopupMenuWindow::ScrollBarChange>(this);
  Bar.OnSetKnobWidth = TSetKnobWidth::Bind<&TQuickPopupMenuWindow::ScrollBarSetKnobWidth>(this);
}

TQuickPopupMenuWindow::~TQuickPopupMenuWindow() {
  // The derived part of the window is already destroyed here, and ScrollBarChange would end in a
  // pure virtual call. The handlers are therefore cleared before the bar itself goes.
  ScrollBar_->OnChange = {};
  ScrollBar_->OnSetKnobWidth = {};
  // The timer holds a plain pointer to this window, so the registration must end before the object
  // does.
  if (AnimRegistered_) StopAllAnims(this);
}

int32_t TQuickPopupMenuWindow::AnimationLevel() const { return InterfaceSettings().AnimationLevel; }

int32_t TQuickPopupMenuWindow::CheckGutterWidth() const {
  return CheckGutterShown_ ? Props.CheckGutter : Props.NoCheckGutter;
}
int32_t TQuickPopupMenuWindow::ArrowGutterWidth() const {
  return ArrowGutterShown_ ? Props.ArrowGutter : Props.NoArrowGutter;
}

// The order of the steps matters: gutters are decided before measuring because title widths depend
// on them, column widths are final before rows get their left and right edges, and the total width
// is known before the window is sized and placed.
void TQuickPopupMenuWindow::Layout(int32_t X, int32_t Y, int32_t Alignment) {
  TQuickMenuProp& P = Props;
  const TRect& SM = P.ShadowMargins;
  const int32_t BW = P.BorderWidth;
  TMenuTextMetrics FontMetrics;
  TMenuTextMetrics& Text = TextMetrics_ ? *TextMetrics_ : FontMetrics;

  // The bar takes the window's colours: the track between title and background, arrows and knob
  // in the highlight colour.
  TNumBar& Bar = *ScrollBar_;
  Bar.SetScrollColor(MixColor(P.TitleBackColor, P.BackColor, 128));
  Bar.QuickFont().SetColor(P.HighlightColor);
  Bar.SetVisible(false);
  Bar.SetPosition(0);
  // Setting the low bit makes the size odd: at scale 1.5, 17 becomes 25.5, rounds to 26 and ends
  // as 27.
  Bar.SetHeight(RoundEven(17 * P.EffScale) | 1);
  Bar.SetArrowsWidth(RoundEven(23 * P.EffScale) | 1);
  // The bar's position and this offset start at 0 together, since ScrollBarChange scrolls the rows
  // only when the two differ.
  ScrollOffset_ = 0;

  FillInfos();
  const TQuickPopupOptions Options = Menu->Options();
  // The options only remove the gutters while no row needs them. A row with a check, radio or
  // image turns the check gutter back on, and a row with children the arrow gutter.
  CheckGutterShown_ = !(Options & poHideGutter);
  ArrowGutterShown_ = !(Options & poHideSubArrows);
  for (int32_t I = 0; I < Item->Count(); ++I) {
    const TMenuItem& Child = *Item->Items(I);
    if (Child.Checked() || Child.RadioItem || Child.AutoCheck || Child.ImageIndex != -1) CheckGutterShown_ = true;
    if (Child.Count() > 0) ArrowGutterShown_ = true;
  }
  // MeasureMenuItem only ever raises this value, so without the reset an icon from an earlier
  // layout would keep its room.
  P.IconGutter = 0;

  const TRect Work = WorkAreaAt(TPoint{X + BW, Y + BW});
  const int32_t UsableWidth = Work.Width() - 2;
  const int32_t UsableHeight = Work.Height() - 13 - 2 * BW;
  const int32_t LeftLimit = Work.Left + 1, TopLimit = Work.Top + 1;

  Columns_.assign(1, TColumnInfo{});
  // ColumnHeight counts the rows plus the shadow margins, while Top is the client y of the next
  // row and so starts below the border as well.
  int32_t ColumnHeight = SM.Top + SM.Bottom, Tallest = 0, Top = BW + SM.Top;
  bool ColumnHasItems = false;
  for (int32_t I = 0; I < static_cast<int32_t>(Infos.size()); ++I) {
    TMenuInfo& Info = Infos[I];
    const int32_t Column = static_cast<int32_t>(Columns_.size()) - 1;
    Info.ClickGlow = Info.SelectionGlow = 0;
    Info.Column = Column;
    // A hidden row keeps its entry, with a rectangle of no height, so that indexes into Infos
    // still match the item's children. It takes no space and does not count as content of the
    // column.
    if (!Info.Visible) {
      Info.Rect = TRect{0, Top, 0, Top};
      continue;
    }
    const TMenuItemSize Size = MeasureMenuItem(P, *Item->Items(I), Info, CheckGutterShown_, ArrowGutterShown_, Text);
    // A column full to the usable height continues in a new one (never leaving one empty).
    if (ColumnHasItems && ColumnHeight + Size.Height > UsableHeight - Bar.Height() + 1) {
      // The gap belongs to the column on its left and is set only when another column follows, so
      // the last column's gap stays 0.
      Columns_.back().Gap = SM.Right + P.BreakGap + SM.Left;
      Tallest = std::max(Tallest, ColumnHeight);
      Columns_.push_back(TColumnInfo{I, Size.Width, 0});
      ColumnHeight = SM.Top + SM.Bottom + Size.Height;
      Top = BW + SM.Top;
      Info.Column = Column + 1;
    } else {
      ColumnHeight += Size.Height;
      Columns_.back().Width = std::max(Columns_.back().Width, Size.Width);
    }
    ColumnHasItems = true;
    Info.Rect = TRect{0, Top, 0, Top + Size.Height};
    Top += Size.Height;
  }
  Tallest = std::max(Tallest, ColumnHeight);
  int32_t Height = Tallest + 2 * BW;
  int32_t Widest = 0;
  for (TColumnInfo& C : Columns_) {
    // This has to wait until every row is measured, because an icon in the last row can still
    // widen the icon gutter of the first column.
    C.Width += CheckGutterWidth() + ArrowGutterWidth() + P.IconGutter;
    Widest = std::max(Widest, C.Width);
  }
  const bool SingleColumn = (Options & poSingleColumn) != 0;
  // In a single-column root menu every column gets the same width, so each one fills the window
  // equally when scrolled to. A fixed width smaller than the widest column has no effect.
  if (Menu->FixedColumnWidth > 0 && SingleColumn && Item == Menu->RootItem())
    for (TColumnInfo& C : Columns_) C.Width = std::max(Menu->FixedColumnWidth, Widest);
  Widest = 0;
  for (const TColumnInfo& C : Columns_) Widest = std::max(Widest, C.Width);

  TotalWidth_ = 2 * BW + SM.Left + SM.Right;
  for (size_t C = 0; C < Columns_.size(); ++C)
    TotalWidth_ += Columns_[C].Width + (C + 1 < Columns_.size() ? Columns_[C].Gap : 0);
  // The last column takes up the whole shortfall: a total of 90 against a minimum of 120 makes it
  // 30 wider.
  if (TotalWidth_ < P.MinWidth) {
    Columns_.back().Width += P.MinWidth - TotalWidth_;
    TotalWidth_ = P.MinWidth;
  }

  // Row rectangles are kept in unscrolled client coordinates; ItemClientRect subtracts the offset
  // when they are used.
  int32_t Left = BW + SM.Left;
  for (size_t C = 0; C < Columns_.size(); ++C) {
    for (TMenuInfo& Info : Infos)
      if (Info.Column == static_cast<int32_t>(C) && Info.Visible) {
        Info.Rect.Left = Left;
        Info.Rect.Right = Left + Columns_[C].Width;
      }
    Left += Columns_[C].Width + Columns_[C].Gap;
  }

  // With a single column the window is only as wide as the widest one, and the rest is reached by
  // scrolling.
  int32_t Width = SingleColumn ? Widest + 2 * BW + SM.Left + SM.Right : std::min(UsableWidth, TotalWidth_);
  const bool Scrolls = Columns_.size() > 1 && (Width < TotalWidth_ || SingleColumn);
  if (Scrolls) {
    // The range is the part that does not fit: a total of 900 in a window of 600 scrolls from 0 to
    // 300.
    Bar.SetRange(0, std::max(0, TotalWidth_ - Width), 0);
    Height += Bar.Height() - 1;
    Bar.SetLineSize(Menu->FixedColumnWidth > 0 ? Widest + P.BreakGap : 50);
    Bar.SetPageSize(4 * Bar.LineSize());
  }
  AllowPanning(Scrolls);

  // Only the root menu opens towards the left or upwards by its own direction; submenus keep the
  // point they were given.
  if (Item == Menu->RootItem()) {
    if (Menu->OpeningDirection == 3) X -= Width;
    else if (Menu->OpeningDirection == 4) Y -= Height;
  }
  // The added 1 puts the last pixel column on X itself: for X 500 and a width of 200 the window
  // covers 301 to 500.
  if (Alignment == 1) X = X - Width + 1;
  else if (Alignment == 2) X -= Width / 2;
  // The lower limit is applied last, so a window larger than the usable area keeps its left and
  // top edges visible.
  X = std::max(std::min(X, LeftLimit + UsableWidth - Width), LeftLimit);
  Y = std::max(std::min(Y, TopLimit + UsableHeight - Height), TopLimit);

  Bounds = vcl::Bounds(X, Y, Width, Height);
  PlaceWindow(Bounds);
  if (Scrolls) {
    Bar.SetBounds(BW, Height - Bar.Height() - BW, Width - 2 * BW, Bar.Height());
    Bar.SetVisible(true);
  }
}

TRect TQuickPopupMenuWindow::InnerRect() const {
  const int32_t BW = Props.BorderWidth;
  TRect R{BW, BW, ClientWidth() - BW, ClientHeight() - BW};
  if (ScrollBarShown()) R.Bottom -= ScrollBar_->Height();
  return R;
}

// Finds the column first, then the row within it.
int32_t TQuickPopupMenuWindow::ItemAtClient(int32_t X, int32_t Y) const {
  const int32_t BW = Props.BorderWidth;
  if (X < BW || X >= ClientWidth() - BW || Y < BW || Y >= InnerRect().Bottom) return -1;
  const int32_t SL = Props.ShadowMargins.Left;
  int32_t Column = -1, Edge = BW + SL;
  for (size_t C = 0; C < Columns_.size(); ++C) {
    Edge += Columns_[C].Width + Columns_[C].Gap;
    // The part of a gap up to the next column's left shadow margin still counts as the column
    // before it, as the edge tested here is that next column's left side less its margin.
    if (X + ScrollOffset_ < Edge - SL) {
      Column = static_cast<int32_t>(C);
      break;
    }
  }
  if (Column < 0) return -1;
  // Rows of a column run from top to bottom, so the first one ending below Y decides. If it also
  // starts below Y, the point lies in the margin above the rows and hits nothing.
  for (int32_t I = 0; I < static_cast<int32_t>(Infos.size()); ++I)
    if (Infos[I].Visible && Infos[I].Column == Column && Infos[I].Rect.Bottom > Y) return Infos[I].Rect.Top <= Y ? I : -1;
  return -1;
}

int32_t TQuickPopupMenuWindow::ItemAt(TPoint Screen) const {
  if (!Contains(Screen)) return -1;
  return ItemAtClient(Screen.X - Bounds.Left, Screen.Y - Bounds.Top);
}

TRect TQuickPopupMenuWindow::ItemClientRect(int32_t Index) const {
  // An index of -1 gives an empty rectangle, which InvalidateItem ignores. SelectionChanged relies
  // on this when there is no old or new selection.
  if (Index < 0 || Index >= static_cast<int32_t>(Infos.size())) return TRect{};
  return vcl::OffsetRect(Infos[Index].Rect, -ScrollOffset_, 0);
}

void TQuickPopupMenuWindow::InvalidateItem(int32_t Index) {
  const TRect R = ItemClientRect(Index);
  if (!R.IsEmpty()) InvalidateClient(R);
}

bool TQuickPopupMenuWindow::Glowing(int32_t Index) const {
  return std::find(GlowingItems_.begin(), GlowingItems_.end(), Index) != GlowingItems_.end();
}

void TQuickPopupMenuWindow::AddGlow(int32_t Index) {
  // An index may be listed only once, or Animate would apply its decay twice per tick.
  if (Index < 0 || AnimationLevel() <= 1 || Glowing(Index)) return;
  GlowingItems_.push_back(Index);
}

void TQuickPopupMenuWindow::SelectionChanged(int32_t Old, int32_t New) {
  AddGlow(Old);
  InvalidateItem(Old);
  InvalidateItem(New);
  // A submenu opening from the new item starts its click glow (set by the menu).
  AddGlow(New);
  UpdateNow();
}

// Scrolls just far enough to bring the row into view. Without shadow margins, a border of 1, a row
// from 301 to 601 and a view of 400 give a right value of 600, so from offset 0 the bar moves to
// 200 and the row ends at the right border.
void TQuickPopupMenuWindow::ScrollToItem(int32_t Index) {
  if (!ScrollBarShown() || Index < 0 || Index >= static_cast<int32_t>(Infos.size())) return;
  const TRect& R = Infos[Index].Rect;
  const int32_t BW = Props.BorderWidth, SL = Props.ShadowMargins.Left;
  const int32_t LeftValue = R.Left + SL - BW;
  const int32_t RightValue = R.Right + 2 * SL - BW;
  const int32_t View = ClientWidth() - 2 * BW;
  if (ScrollOffset_ >= LeftValue) SetScrollPosition(LeftValue);
  else if (RightValue > View + ScrollOffset_) SetScrollPosition(RightValue - View);
}

void TQuickPopupMenuWindow::SetScrollPosition(int32_t Position) {
  // Clamped into the bar's own range (not the elastic overshoot); the change reports at once.
  ScrollBar_->Behaviour().MoveTo(true, scroller::mfClamp, 0, Position);
}

void TQuickPopupMenuWindow::ScrollBarChange(vcl::TObject*) {
  // Deeper windows hang off rows that move away.
  const auto& Open = Menu->Windows();
  const auto Self = std::find(Open.begin(), Open.end(), this);
  // The iterator is not used again after this call, since closing a window can change the list it
  // points into.
  if (Self != Open.end() && Self + 1 != Open.end()) Menu->CloseWindow(*(Self + 1));
  // The displayed position follows the bar through its smoothing and gliding, so the rows move
  // with what the knob shows and not straight to its target.
  const int32_t Offset = ScrollBar_->DisplayPosition();
  if (Offset == ScrollOffset_) return;
  ScrollOffset_ = Offset;
  InvalidateClient(InnerRect());
}

void TQuickPopupMenuWindow::ScrollBarSetKnobWidth(vcl::TObject*, int32_t& KnobWidth) {
  KnobWidth = MenuScrollKnobWidth(ScrollBar_->Behaviour().Layout().TrackLength);
}

void TQuickPopupMenuWindow::StopScrolling() {
  if (ScrollBarShown()) ScrollBar_->StopGlide();
}

void TQuickPopupMenuWindow::PanGesture(int32_t X, bool Begin, bool Inertia) {
  if (!ScrollBarShown()) return;
  if (Begin) {
    // Adding x once lets later steps work from the client x alone. A position of 100 touched at x
    // 300 stores 400; with the finger at 250 the bar goes to 150, so the rows move left with the
    // finger.
    GestureStart_ = ScrollBar_->Position() + X;
    return;
  }
  // The pan follows the finger; the system's inertia steps glide like a fling.
  const uint32_t Flags = scroller::mfSmooth | (Inertia ? scroller::mfKeepInertia : scroller::mfUser);
  ScrollBar_->Behaviour().MoveTo(true, Flags, 0, GestureStart_ - X);
}

void TQuickPopupMenuWindow::ScrollSteps(int32_t Steps) {
  if (Steps == 0) return;
  if (ScrollBarShown()) {
    // The bar takes the wheel as its own: a notch away from the user scrolls left.
    const intptr_t Delta = static_cast<intptr_t>(-Steps * 120);
    const TPoint Pointer = Menu->LastCursorPos;
    // The wheel distance travels in the high word and must be cut to 16 bits: one step gives -120,
    // which is 0xFF88 there.
    ScrollBar_->Perform(vcl::CM_MOUSEWHEEL, static_cast<uintptr_t>((Delta & 0xFFFF) << 16),
                        vcl::PointToLParam(Pointer.X, Pointer.Y));
    return;
  }
  // Without a scroll bar the wheel moves the selection, and the pointer follows it.
  int32_t Index = Selected;
  for (int32_t I = 0; I < std::abs(Steps); ++I) {
    const int32_t Next = StepSelectable(Infos, Index, Steps < 0 ? -1 : 1);
    // Running out of selectable rows keeps the last one reached, so a large wheel step still gets
    // as far as it can.
    if (Next < 0) break;
    Index = Next;
  }
  if (Index < 0 || Index == Selected) return;
  // Selecting an item can lead to the menu being destroyed, and this window with it. The token is
  // checked before any member is touched again.
  const std::weak_ptr<bool> Alive = Menu->AliveToken();
  Select(Index, true, false);
  if (Alive.expired()) return;
  const TRect R = ItemClientRect(Index);
  if (R.IsEmpty()) return;
  const vcl::TPoint Pointer = Menu->LastCursorPos;
  int32_t X = Pointer.X - Bounds.Left;
  // The pointer keeps its x while it is well inside the row. Otherwise it goes to three quarters
  // of the width: in a row from 0 to 200, an x of 198 becomes 150.
  if (X < R.Left + 4 || X > R.Right - 5) X = R.Left + R.Width() * 3 / 4;
  MovePointer(TPoint{Bounds.Left + X, Bounds.Top + (R.Top + R.Bottom) / 2});
}

// ---- alpha and animation -------------------------------------------------------------------------

void TQuickPopupMenuWindow::SetTargetAlpha(int32_t A) {
  TargetAlpha_ = A;
  // A fade needs ticks to advance it, so before the window is registered with the timer the alpha
  // is applied at once. Rising takes 400 ms and falling 1800 ms to come within 1 % of the target.
  if (MenuTransparencyMode() == 2 && AnimRegistered_) {
    FadeFactor_ = AnimFactor(AnimInterval() > 0 ? AnimInterval() : 16, A >= CurrentAlpha_ ? 400 : 1800);
    return;
  }
  CurrentAlpha_ = static_cast<float>(A);
  ApplyAlpha(A);
}

void TQuickPopupMenuWindow::StartAnimation() {
  // Repeated calls register only once. The flag also tells the destructor whether there is
  // anything to stop.
  if (!AnimRegistered_) AnimRegistered_ = ::StartAnim(false, &TQuickPopupMenuWindow::AnimProc, this);
}

void FC_API TQuickPopupMenuWindow::AnimProc(void* Target) {
  static_cast<TQuickPopupMenuWindow*>(Target)->Animate(AnimTicksDue());
}

void TQuickPopupMenuWindow::Animate(int32_t N) {
  N = std::max(N, 1);
  // A row whose submenu the menu opened got a click glow: it animates from here.
  for (int32_t I = 0; I < static_cast<int32_t>(Infos.size()); ++I)
    if (Infos[I].ClickGlow > 0) AddGlow(I);
  // Raising the factors to N makes late ticks catch up: one call with N of 3 decays as far as
  // three calls with 1. The rise factor also drives the fading of the click glow.
  const double Rise = std::pow(GlowRise_, N), Fall = std::pow(GlowFall_, N);
  // PaintItem divides by the same value, so the two must be changed together.
  const float Full = 1.75f * Props.EffScale;
  // K advances only past entries that stay, because erasing moves the next one into its place.
  for (size_t K = 0; K < GlowingItems_.size();) {
    const int32_t I = GlowingItems_[K];
    // The list can outlive the rows it was made for, so indexes beyond the current ones are
    // dropped.
    if (I < 0 || I >= static_cast<int32_t>(Infos.size())) {
      GlowingItems_.erase(GlowingItems_.begin() + static_cast<std::ptrdiff_t>(K));
      continue;
    }
    TMenuInfo& Info = Infos[I];
    Info.ClickGlow = static_cast<float>(Info.ClickGlow * Rise);
    if (Info.ClickGlow < kSettled) Info.ClickGlow = 0;
    const bool Lit = I == Selected && Info.Selectable;
    if (Lit) {
      Info.SelectionGlow = static_cast<float>(Full + (Info.SelectionGlow - Full) * Rise);
      if (std::abs(Info.SelectionGlow - Full) < kSettled) Info.SelectionGlow = Full;
    } else {
      Info.SelectionGlow = static_cast<float>(Info.SelectionGlow * Fall);
      if (Info.SelectionGlow < kSettled) Info.SelectionGlow = 0;
    }
    InvalidateItem(I);
    // The comparison can be exact because both glows were set to their end values above. A settled
    // row costs no more repaints until the selection changes again.
    const bool Settled = Info.ClickGlow == 0 && Info.SelectionGlow == (Lit ? Full : 0.0f);
    if (Settled) GlowingItems_.erase(GlowingItems_.begin() + static_cast<std::ptrdiff_t>(K));
    else ++K;
  }
  // Each row is shifted and faded by the flash, so the whole inner area is redrawn until it is cut
  // to 0, roughly half a second after opening.
  if (OpeningFlash_ > 0) {
    OpeningFlash_ = static_cast<float>(OpeningFlash_ * std::pow(Opening_, N));
    if (OpeningFlash_ < 1.0f / 65536) OpeningFlash_ = 0;
    InvalidateClient(InnerRect());
  }
  if (CurrentAlpha_ != static_cast<float>(TargetAlpha_)) {
    // The remaining difference shrinks by the fade factor once per interval due.
    const double Keep = std::pow(FadeFactor_, N);
    CurrentAlpha_ = static_cast<float>(TargetAlpha_ + (CurrentAlpha_ - TargetAlpha_) * Keep);
    // Within half a step of the target the value is set to it exactly, which ends the fade through
    // the comparison above.
    if (std::abs(CurrentAlpha_ - TargetAlpha_) < 0.5f) CurrentAlpha_ = static_cast<float>(TargetAlpha_);
    ApplyAlpha(RoundEven(CurrentAlpha_));
  }
}

// ---- painting ------------------------------------------------------------------------------------

int32_t TQuickPopupMenuWindow::ColumnLeft(int32_t Column) const {
  int32_t Left = Props.BorderWidth + Props.ShadowMargins.Left;
  for (int32_t C = 0; C < Column && C < static_cast<int32_t>(Columns_.size()); ++C)
    Left += Columns_[C].Width + Columns_[C].Gap;
  return Left;
}

void TQuickPopupMenuWindow::Paint(TDIB& Target, const TRect& Clip) {
  const TQuickMenuProp& P = Props;
  const int32_t W = ClientWidth(), H = ClientHeight();
  Target.SetClipRect(Clip, 0);
  Target.FrameRect(TRect{0, 0, W, H}, Argb(P.BorderColor), P.BorderWidth, 256);
  const TRect Inner = InnerRect();
  TRect InnerClip;
  // A clip that touches only the frame, or only the scroll bar's strip, needs no rows.
  if (!vcl::IntersectRect(InnerClip, Inner, Clip)) {
    Target.ResetClip();
    return;
  }
  // From here on nothing can draw over the frame or the scroll bar, even a row scrolled partly out
  // of view.
  Target.SetClipRect(InnerClip, 0);
  Target.FillRect(Inner, Argb(P.BackColor), 256);
  const TRect& SM = P.ShadowMargins;
  int32_t Column = -1;
  for (int32_t I = 0; I < static_cast<int32_t>(Infos.size()); ++I) {
    const TMenuInfo& Info = Infos[I];
    if (!Info.Visible) continue;
    const TRect Row = ItemClientRect(I);
    // Infos is in column order, so a changed column number means the previous column is complete
    // and the gap after it can be filled.
    if (Info.Column != Column) {
      if (Row.Left >= W) break;  // columns beyond the visible width are not painted
      if (Column >= 0) {
        // The gap between two columns in the border colour.
        const int32_t GapLeft = ColumnLeft(Column) - ScrollOffset_ + Columns_[Column].Width + SM.Right;
        Target.FillRect(TRect{GapLeft, Inner.Top, Row.Left - SM.Left, Inner.Bottom}, Argb(P.BorderColor), 256);
      }
      Column = Info.Column;
    }
    TRect Visible;
    if (vcl::IntersectRect(Visible, Row, InnerClip)) PaintItem(Target, I, Row);
  }
  Target.ResetClip();
}

// Draws one row at the given client rectangle. The background must already be filled with
// BackColor, as both Paint and CaptureItemPicture do, because a row of that colour is not filled
// again.
void TQuickPopupMenuWindow::PaintItem(TDIB& Target, int32_t Index, const TRect& Row) {
  TQuickMenuProp& P = Props;
  const TMenuInfo& Info = Infos[Index];
  TMenuItem* Child = ItemOf(Index);
  if (!Child) return;
  uint32_t TextColor = P.TextColor, Back = P.BackColor;
  if (Index == Selected && Info.Selectable) {
    TextColor = P.HighlightTextColor;
    Back = P.HighlightColor;
    // The highlight's share grows with the glow from 176 to 256: half the full glow gives 216. The
    // row is therefore clearly marked as soon as it is selected.
    if (AnimationLevel() > 2)
      Back = MixColor(P.HighlightColor, P.BackColor, RoundEven(Info.SelectionGlow * 80 / (1.75 * P.EffScale)) + 176);
  }
  if (!Child->Enabled) TextColor = P.DisabledTextColor;
  // Tested last, so a title keeps its own colours whatever the checks above have chosen.
  if (Info.Separator == skTitled) {
    TextColor = P.TitleTextColor;
    Back = P.TitleBackColor;
  }
  if (Back != P.BackColor) Target.FillRect(Row, Argb(Back), 256);
  const int32_t CaptionLeft = Row.Left + CheckGutterWidth();
  const int32_t CaptionRight = Row.Right - ArrowGutterWidth();

  if (Info.Separator == skLine) {
    Target.FillRect(TRect{Row.Left, Row.Top + P.LinePad, Row.Right, Row.Top + P.LinePad + P.LineThickness},
                    Argb(P.TitleBackColor), 256);
    return;
  }
  if (Info.Separator == skTitled) {
    uint32_t Flags = FC_TF_VCENTER | FC_TF_CLIP;
    if (Info.Flags & qmfStartEllipsis) Flags |= FC_TF_START_ELLIPSIS;
    if (Info.Flags & qmfEndEllipsis) Flags |= FC_TF_END_ELLIPSIS;
    TRect R{Row.Left + (P.TitleIndent >= 0 ? P.TitleIndent : P.TextPad), Row.Top, Row.Right - P.TextPad, Row.Bottom};
    DrawText(&Target, &P.TitleFont, MenuRowText(*Child, Info.Flags, skTitled), 256, Argb(TextColor), Flags, R);
    return;
  }

  // Rows appear from the top down while the opening flash decays.
  const double Depth = 4.0 * Row.Bottom / std::max<double>(ClientHeight(), 256 * P.EffScale);
  // G is how far a row is still hidden, and it grows with the square of its depth. At a depth of
  // 4, the bottom of a tall menu, it stays 1 until the flash falls below about 0.16; at a depth of
  // 0.25 it starts at only 0.025.
  const double G = std::clamp(OpeningFlash_ * 0.4 * Depth * Depth, 0.0, 1.0);
  // A row comes in from the left by up to 5 scaled pixels while its text gains strength.
  const int32_t Shift = RoundEven(std::sqrt(G) * 5 * P.EffScale);
  const double Fade = (1 - G) * (1 - G);
  if (const uint16_t Icon = IconGlyphOf(Child->ImageIndex)) {
    TRect R{CaptionLeft - Shift, Row.Top, CaptionLeft + P.IconGutter - P.IconGutterPad - Shift, Row.Bottom};
    DrawText(&Target, &P.GlyphFont, std::u16string(1, Icon), RoundEven(Fade * 226), Argb(TextColor),
             FC_TF_HCENTER | FC_TF_VCENTER_GLYPH, R);
  }
  TQuickFont& Font = Child->Default ? P.DefaultItemFont : P.ItemFont;
  const std::u16string Short = ShortCutText(Child->ShortCut);
  uint32_t Flags = FC_TF_VCENTER | FC_TF_CLIP;
  if (Info.Flags & qmfStartEllipsis) Flags |= FC_TF_START_ELLIPSIS;
  if (Info.Flags & qmfEndEllipsis) Flags |= FC_TF_END_ELLIPSIS;
  TRect Caption{CaptionLeft + P.IconGutter + P.TextPad - Shift, Row.Top, CaptionRight - P.TextPad, Row.Bottom};
  DrawText(&Target, &Font, MenuRowText(*Child, Info.Flags, skNone), RoundEven(Fade * 272), Argb(TextColor), Flags,
           Caption);
  if (!Short.empty()) {
    TRect R{CaptionLeft, Row.Top, CaptionRight - P.TextPad, Row.Bottom};
    DrawText(&Target, &P.ShortcutFont, Short, 188, Argb(TextColor), FC_TF_RIGHT | FC_TF_VCENTER, R);
  }
  if (CheckGutterShown_)
    PaintGutterMark(Target, Index, *Child, Row, static_cast<float>(std::sqrt(OpeningFlash_) * 1.5 * P.EffScale));
  if (ArrowGutterShown_ && Child->Count() > 0) {
    // The arrow rests 3 scaled pixels from the caption area. As a click glow decays from 1 to 0
    // the distance goes from 3 to 0 at the halfway point and back to 3, so the arrow makes one
    // short move.
    const int32_t Pull = RoundEven(std::abs(Info.ClickGlow * 6 - 3) * P.EffScale);
    TRect R{CaptionRight + Pull, Row.Top, Row.Right, Row.Bottom};
    DrawText(&Target, &P.GlyphFont, std::u16string(1, GlyphOfMark(gmSubmenuArrow)), 256, Argb(TextColor),
             FC_TF_VCENTER_GLYPH, R);
  }
}

void TQuickPopupMenuWindow::PaintGutterMark(TDIB& Target, int32_t Index, const TMenuItem& Child, const TRect& Row,
                                            float Shift) {
  const TGutterMark Mark = GutterMarkFor(Child);
  if (!Mark.Glyph) return;
  TQuickMenuProp& P = Props;
  uint32_t Color = Child.Enabled ? P.TextColor : P.DisabledTextColor;
  if (Index == Selected && Infos[Index].Selectable) Color = P.HighlightTextColor;
  const int32_t Dx = RoundEven(Shift);
  TRect R{Row.Left - Dx, Row.Top, Row.Left + P.CheckGutter - Dx, Row.Bottom};
  TQuickFont& Font = Mark.Small ? P.SmallGlyphFont : P.GlyphFont;
  DrawText(&Target, &Font, std::u16string(1, Mark.Glyph), Mark.Alpha, Argb(Color), FC_TF_HCENTER | FC_TF_VCENTER_GLYPH, R);
  if (Mark.OverGlyph) {
    // The rectangle is built anew so that the second glyph does not depend on what the first
    // DrawText left in R. Both glyphs share one centre.
    R = TRect{Row.Left - Dx, Row.Top, Row.Left + P.CheckGutter - Dx, Row.Bottom};
    DrawText(&Target, &P.GlyphFont, std::u16string(1, Mark.OverGlyph), 256, Argb(Color),
             FC_TF_HCENTER | FC_TF_VCENTER_GLYPH, R);
  }
}

std::unique_ptr<TDIB> TQuickPopupMenuWindow::CaptureItemPicture(int32_t Index) {
  const TRect Row = ItemClientRect(Index);
  // An index out of range ends here too, so callers must expect a null picture.
  if (Row.IsEmpty()) return nullptr;
  auto Picture = std::make_unique<TDIB>(Row.Width(), Row.Height(), 32, true);
  Picture->FillRect(TRect{0, 0, Row.Width(), Row.Height()}, Argb(Props.BackColor), 256);
  Picture->MoveOrigin(-Row.Left, -Row.Top, 0);  // the row's client coordinates draw at (0, 0)
  Picture->ResetClip();
  PaintItem(*Picture, Index, Row);
  // The origin goes back so that the caller addresses the finished picture from (0, 0). The row is
  // drawn whole even when part of it is scrolled out of the window.
  Picture->MoveOrigin(Row.Left, Row.Top, 0);
  Picture->ResetClip();
  return Picture;
}
