// The editor's containers and form bases: the portable half. Window-system requests go through
// WPControlPlatform.h.
#include "WPControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "QuickControlsPlatform.h"
#include "QuickDispMetrics.h"
#include "WPControlPlatform.h"

using vcl::TMessage;
using vcl::TPoint;
using vcl::TRect;

namespace {

// Window-system numbers handled here (the platform's values).
constexpr uint32_t WM_GETMINMAXINFO_ = 0x0024;
constexpr uint32_t WM_NCCALCSIZE_ = 0x0083;
constexpr uint32_t WM_NCPAINT_ = 0x0085;
constexpr uint32_t WM_SIZING_ = 0x0214;
constexpr uint32_t CS_VREDRAW_ = 0x0001;
constexpr uint32_t CS_HREDRAW_ = 0x0002;
// The distance from -Far to Far is 2147483646, which still fits 32 bits, so the subtractions in
// SnapRectTo hold for edges parked here.
constexpr int32_t Far = 1073741823;  // edges out of reach of any snap
constexpr uint32_t PaintRootFlags = 0x011;

// One non-zero side is enough, a negative one too. TWPControl::Dispatch leaves the frame messages
// to the base class when this is false.
bool HasMargins(const TRect& R) { return R.Left != 0 || R.Top != 0 || R.Right != 0 || R.Bottom != 0; }

// $00BBGGRR to the bitmap's $AARRGGBB, opaque.
uint32_t OpaqueBitmapColor(uint32_t C) {
  // Red and blue change places and the top byte of the input is dropped: 0x00112233 becomes
  // 0xFF332211.
  return 0xFF000000u | ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

// One axis of the nine-part plan: {dest position, length, source position} triples.
struct TSpan {
  int32_t Pos, Len, Source;
};

// Covers Size pixels with a leading piece, repeated middles and a trailing piece. With Size 100,
// BitmapSize 40, Lead 10, Trail 10 and Origin 0 the spans are {0,30,0}, {30,20,10}, {50,20,10},
// {70,20,10} and {90,10,30}. The first piece takes in the lead and one whole middle, so the
// repeats begin after it.
std::vector<TSpan> PlanAxis(int32_t Size, int32_t BitmapSize, int32_t Lead, int32_t Trail, int32_t Origin) {
  std::vector<TSpan> Spans;
  auto Add = [&](int32_t Pos, int32_t Len, int32_t Source) {
    // Spans that are empty or reach outside the bitmap are dropped here, so margins larger than
    // the bitmap lead to missing pieces and not to reads beyond its edge.
    if (Len > 0 && Source >= 0 && Source + Len <= BitmapSize) Spans.push_back({Pos, Len, Source});
  };
  // Origin shifts the start of the first piece alone: with Origin 5 in a bitmap of 40 and a Trail
  // of 10 it covers source 5 to 30, and the middles follow from position 25. The result is
  // negative when the trail is larger than what is there, hence the clamp of Pos below.
  const int32_t First = std::min(Size, BitmapSize - Origin) - Trail;
  Add(0, First, Origin);
  int32_t Pos = std::max(First, 0);
  const int32_t Middle = BitmapSize - Trail - Lead;
  // Margins that use up the bitmap leave nothing to repeat. Without this test Len would be zero or
  // less and Pos would never reach the end of the loop.
  if (Middle > 0) {
    while (Pos < Size - Trail) {
      const int32_t Len = std::min(Size - Trail - Pos, Middle);  // at least 1 here
      Add(Pos, Len, Lead);
      Pos += Len;
    }
  }
  // The far edge ends the axis; without a middle it still sits at the far side.
  if (Trail > 0 && Pos < Size) Add(std::max(Pos, Size - Trail), Trail, BitmapSize - Trail);
  return Spans;
}

// A corner belongs to both of its sides in these four tests: seTopLeft drags the left and the top
// edge.
bool DragsLeft(int32_t Edge) { return Edge == seLeft || Edge == seTopLeft || Edge == seBottomLeft; }
bool DragsRight(int32_t Edge) { return Edge == seRight || Edge == seTopRight || Edge == seBottomRight; }
bool DragsTop(int32_t Edge) { return Edge == seTop || Edge == seTopLeft || Edge == seTopRight; }
bool DragsBottom(int32_t Edge) { return Edge == seBottom || Edge == seBottomLeft || Edge == seBottomRight; }

// The largest inner size a form may have, 8192 at scale 1 and 12288 at scale 1.5. Without metrics
// the scale counts as 1.
int32_t ScaledMaxSize(const TDispMetrics* Metrics) {
  const float Scale = Metrics ? Metrics->Scale : 1.0f;
  return static_cast<int32_t>(std::lround(8192.0f * Scale));
}

}  // namespace

// ---- geometry ---------------------------------------------------------------------------------------

std::vector<TWallpaperPiece> PlanWallpaper(int32_t Width, int32_t Height, int32_t BitmapWidth, int32_t BitmapHeight,
                                           const TRect& Border, TPoint Origin) {
  std::vector<TWallpaperPiece> Pieces;
  // An empty target or bitmap gives an empty plan. Otherwise the axes are planned apart and
  // crossed, row by row: five spans each way make 25 pieces.
  if (Width <= 0 || Height <= 0 || BitmapWidth <= 0 || BitmapHeight <= 0) return Pieces;
  const auto Rows = PlanAxis(Height, BitmapHeight, Border.Top, Border.Bottom, Origin.Y);
  const auto Columns = PlanAxis(Width, BitmapWidth, Border.Left, Border.Right, Origin.X);
  for (const TSpan& Row : Rows) {
    for (const TSpan& Column : Columns) {
      Pieces.push_back({vcl::Bounds(Column.Pos, Row.Pos, Column.Len, Row.Len), Column.Source, Row.Source});
    }
  }
  return Pieces;
}

// Rounds to the nearest whole number of steps above MinSize, a half going up, and lifts anything
// smaller to MinSize. With MinSize 50 and Step 10, 107 gives 110 and 104 gives 100. A step below 1
// counts as 1.
int32_t StepSize(int32_t Size, int32_t MinSize, int32_t Step) {
  Step = std::max(Step, 1);
  // The sum is made in 64 bits, so a size near the integer limit cannot overflow when half a step
  // is added.
  const int64_t Extra = std::max<int64_t>(int64_t{Size} + Step / 2 - MinSize, 0);
  return MinSize + static_cast<int32_t>(Extra - Extra % Step);
}

// Like StepSize but rounding down, so the result never exceeds Size: 107 with minimum 50 and step
// 10 gives 100. A size at or below the minimum comes back unchanged, so a caller that needs the
// minimum has to clamp, as GlueChildForms does.
int32_t StepSizeDown(int32_t Size, int32_t MinSize, int32_t Step) {
  if (Step <= 1 || Size <= MinSize) return Size;
  return MinSize + (Size - MinSize) / Step * Step;
}

// Shifts the three channels by one amount that grows with the brightness of the colour. The
// weights add up to 65536, so Y stays within 0 to 255. A grey of 128 gives D = 43, hence 171 for
// the light side and 85 for the dark one; black stays black either way.
uint32_t BevelShade(uint32_t C, bool Lighter) {
  const int32_t R = C & 0xFF, G = (C >> 8) & 0xFF, B = (C >> 16) & 0xFF;
  const int32_t Y = (19595 * R + 38470 * G + 7471 * B) / 65536;
  const int32_t D = static_cast<int32_t>(std::lround(86.0 * Y / 256.0)) * (Lighter ? 1 : -1);
  auto Channel = [D](int32_t V) { return static_cast<uint32_t>(std::clamp(V + D, 0, 255)); };
  return Channel(R) | (Channel(G) << 8) | (Channel(B) << 16);
}

// Moves Probe, without resizing it, so that it docks to the outside of Target. DistX and DistY are
// the reach on entry and shrink to the distance of a hit: with DistX 8, Probe.Left 103 and
// Target.Right 100, the probe moves by -3 and DistX becomes 3. When the caller passes the same
// variables for the next target, that one has to be at least as near to win.
void SnapRectTo(TRect& Probe, const TRect& Target, int32_t& DistX, int32_t& DistY) {
  const TRect Reach{Target.Left - DistX, Target.Top - DistY, Target.Right + DistX, Target.Bottom + DistY};
  TRect Common;
  // Both axes must be within reach. A target level with the probe on one axis but far off on the
  // other does not attract it.
  if (!vcl::IntersectRect(Common, Reach, Probe)) return;
  auto MoveBy = [&Probe](int32_t DX, int32_t DY) { Probe = vcl::OffsetRect(Probe, DX, DY); };
  // Lines up equal sides, top with top or else bottom with bottom. DistY is left alone, so this
  // does not narrow the reach for later targets.
  auto AlignY = [&] {
    if (std::abs(Probe.Top - Target.Top) <= DistY) MoveBy(0, Target.Top - Probe.Top);
    else if (std::abs(Probe.Bottom - Target.Bottom) <= DistY) MoveBy(0, Target.Bottom - Probe.Bottom);
  };
  auto AlignX = [&] {
    if (std::abs(Probe.Left - Target.Left) <= DistX) MoveBy(Target.Left - Probe.Left, 0);
    else if (std::abs(Probe.Right - Target.Right) <= DistX) MoveBy(Target.Right - Probe.Right, 0);
  };
  bool HitX = false;
  if (const int32_t D = std::abs(Probe.Left - Target.Right); D <= DistX) {
    MoveBy(Target.Right - Probe.Left, 0);
    DistX = D;
    HitX = true;
  } else if (const int32_t D2 = std::abs(Probe.Right - Target.Left); D2 <= DistX) {
    MoveBy(Target.Left - Probe.Right, 0);
    DistX = D2;
    HitX = true;
  }
  // Sides are lined up just after docking on the other axis, so two windows that merely pass near
  // each other's top edges are not pulled level.
  if (HitX) AlignY();
  bool HitY = false;
  if (const int32_t D = std::abs(Probe.Top - Target.Bottom); D <= DistY) {
    MoveBy(0, Target.Bottom - Probe.Top);
    DistY = D;
    HitY = true;
  } else if (const int32_t D2 = std::abs(Probe.Bottom - Target.Top); D2 <= DistY) {
    MoveBy(0, Target.Top - Probe.Bottom);
    DistY = D2;
    HitY = true;
  }
  if (HitY) AlignX();
}

// X and Y count from the window's outer corner, not from the client area. A fixed width rules out
// the side and corner answers, a fixed height the top, bottom and corner ones.
int32_t BorderHitTest(int32_t X, int32_t Y, int32_t W, int32_t H, const TRect& B, bool FixedWidth, bool FixedHeight) {
  // These are the system's hit-test codes, and the corners are reached by adding to them. From top
  // (12) or bottom (15), +1 is the left corner and +2 the right; from left (10) or right (11), +3
  // is the top corner and +6 the bottom. So 12 + 1 and 10 + 3 both give 13, the top left.
  constexpr int32_t Client = 1, Left = 10, Right = 11, Top = 12, Bottom = 15;
  int32_t Hit = Client;
  if (!FixedHeight) Hit = Y < B.Top ? Top : (Y >= H - B.Bottom ? Bottom : Client);
  if (FixedWidth) return Hit;
  if (Hit == Top || Hit == Bottom) {
    // A corner takes 13 pixels of the edge, or a third of a small window: 10 at a width of 30. The
    // plain edge thus keeps some room between the two corners.
    const int32_t Corner = std::min(W / 3, 13);
    if (X < Corner) return Hit + 1;
    if (X >= W - B.Right + B.Left - Corner) return Hit + 2;
    return Hit;
  }
  if (X < B.Left) Hit = Left;
  else if (X >= W - B.Right) Hit = Right;
  else return Client;
  // With the height fixed a corner would offer a drag that cannot happen, so the side code is
  // returned for the whole edge.
  if (FixedHeight) return Hit;
  const int32_t Corner = std::min(H / 3, 13);
  if (Y < Corner) return Hit + 3;
  if (Y >= H - B.Bottom + B.Top - Corner) return Hit + 6;
  return Hit;
}

// ---- TWPControl -------------------------------------------------------------------------------------

TWPControl::TWPControl(vcl::TComponent* Owner)
    : TExtraQuickCustomControl(Owner), WallPaper_(std::make_unique<TDIBmp>()) {
  ControlStyle |= vcl::csAcceptsControls | vcl::csOpaque;
  // Changes made directly to the wallpaper bitmap repaint the control too, not just those made
  // through SetWallPaper.
  WallPaper_->OnChange = vcl::TNotifyEvent::Bind<&TWPControl::WallPaperChanged>(this);
  SetParentShowHint(false);
  SetShowHint(true);
}

// The handler is unhooked first, so a change event during the bitmap's own teardown cannot call
// into a control that is being destroyed.
TWPControl::~TWPControl() { WallPaper_->OnChange = {}; }

void TWPControl::WallPaperChanged(vcl::TObject*) { Invalidate(); }

// The value matters only while there is no wallpaper; at zero or below PaintWallpaperTo then fills
// nothing.
void TWPControl::SetFillAlpha(int32_t Value) {
  if (Value == FillAlpha_) return;
  FillAlpha_ = Value;
  Invalidate();
}

void TWPControl::SetWallPaper(TDIB* Bitmap) {
  // A null or empty bitmap removes the wallpaper, after which painting falls back to the colour
  // fill.
  if (Bitmap && !Bitmap->GetEmpty()) WallPaper_->Assign(Bitmap);
  else WallPaper_->Clear();
  Invalidate();
}

void TWPControl::SetBorder(const TRect& Value) {
  if (Value == Border_) return;
  Border_ = Value;
  Invalidate();
}

void TWPControl::SetWindowBorder(const TRect& Value) {
  if (Value == WindowBorder_) return;
  WindowBorder_ = Value;
  // The wallpaper starts as far into the bitmap as the client area lies inside the window: a
  // border of 3 left and top begins at source pixel 3, 3. An origin set before is overwritten.
  WallOrigin_ = {Value.Left, Value.Top};
  if (HandleAllocated()) wpplatform::FrameChanged(WindowHandle());
  Invalidate();
}

void TWPControl::SetNoFlicker(bool Value) {
  SetPaintOptions(Value ? (PaintOptions() | poBuffered) : (PaintOptions() & ~poBuffered));
}

void TWPControl::SetTransparent(bool Value) {
  SetPaintOptions(Value ? (PaintOptions() | poTransparent) : (PaintOptions() & ~poTransparent));
}

void TWPControl::CreateParams(vcl::TCreateParams& Params) {
  // The base class goes first, because the style bits cleared below may be ones it has just set.
  TExtraQuickCustomControl::CreateParams(Params);
  // Resizing repaints only what the paint model invalidates, not the whole window.
  Params.WindowClassStyle &= ~(CS_HREDRAW_ | CS_VREDRAW_);
}

void TWPControl::Paint() {
  // A handler replaces the wallpaper and the colour fill completely. Without one, nothing is drawn
  // unless the canvas currently has a bitmap.
  if (OnPaint) {
    OnPaint(this);
    return;
  }
  if (TDIB* DIB = QuickCanvas().DIB) PaintWallpaperTo(*DIB);
}

void TWPControl::PaintWallpaperTo(TDIB& DIB) {
  const int32_t W = ClientWidth(), H = ClientHeight();
  if (WallPaper_->GetEmpty()) {
    if (FillAlpha_ > 0) DIB.FillRect(TRect{0, 0, W, H}, OpaqueBitmapColor(Color()), FillAlpha_);
    return;
  }
  for (const TWallpaperPiece& P :
       PlanWallpaper(W, H, WallPaper_->Width(), WallPaper_->Height(), Border_, WallOrigin_)) {
    // Source and destination have the same size, so pieces are repeated or cut but never
    // stretched.
    WallPaper_->DrawTo(&DIB, P.Dest.Left, P.Dest.Top,
                       vcl::Bounds(P.SourceX, P.SourceY, P.Dest.Width(), P.Dest.Height()));
  }
}

// Describes the frame as one-pixel-thick rectangles in window coordinates: a black ring outside,
// then, if there is a left border, a bevel ring and a ring in the plain colour. At W = 100 the top
// line of the bevel is {1, 1, 99, 2}. The lines of a ring share corner pixels, so their order
// decides which colour a corner ends up with when they are drawn in sequence.
std::vector<TWPControl::TFrameLine> TWPControl::NonClientFrame(int32_t W, int32_t H) const {
  std::vector<TFrameLine> Lines;
  auto Frame = [&](int32_t In, uint32_t TopLeft, uint32_t BottomRight) {
    Lines.push_back({TRect{In, In, W - In, In + 1}, TopLeft});
    Lines.push_back({TRect{In, In, In + 1, H - In}, TopLeft});
    Lines.push_back({TRect{In, H - In - 1, W - In, H - In}, BottomRight});
    Lines.push_back({TRect{W - In - 1, In, W - In, H - In}, BottomRight});
  };
  Frame(0, vcl::clBlack, vcl::clBlack);
  if (WindowBorder_.Left > 0) {
    const uint32_t C = Color();
    Frame(1, BevelShade(C, true), BevelShade(C, false));
    Frame(2, C, C);
  }
  return Lines;
}

void TWPControl::ChangeScale(int32_t M, int32_t D) {
  // The margins are measured in wallpaper pixels, so they are scaled along with the bitmap and
  // left alone when there is none. Integer division drops the fraction: 5 at 144/96 becomes 7. The
  // test for D also guards that division.
  if (M != D && D != 0 && !WallPaper_->GetEmpty()) {
    if (TDispMetrics* Metrics = QuickCanvas().DispMetrics) WallPaper_->SetPixelsPerInch(Metrics->PPI, 0);
    Border_ = TRect{Border_.Left * M / D, Border_.Top * M / D, Border_.Right * M / D, Border_.Bottom * M / D};
    WallOrigin_ = TPoint{WallOrigin_.X * M / D, WallOrigin_.Y * M / D};
  }
  TExtraQuickCustomControl::ChangeScale(M, D);
}

// Keeps child forms stuck to the edges they touch when the client area changes size. It must run
// before the new size is taken, since ClientWidth and ClientHeight are read as the old one. When
// 800 grows to 900, a child at 600 to 800 moves to 700 to 900; with wpSnapHResize, if its limits
// and steps allow, it becomes 600 to 900.
void TWPControl::GlueChildForms(int32_t NewClientWidth, int32_t NewClientHeight) {
  if (!(Options_ & wpSnapChildren)) return;
  const int32_t OldW = ClientWidth(), OldH = ClientHeight();
  const int32_t DW = NewClientWidth - OldW, DH = NewClientHeight - OldH;
  if (DW == 0 && DH == 0) return;
  bool Locked = false, Changed = false;
  const std::vector<vcl::TWinControl*> Children = WindowedChildren();  // a copy: bounds changes may reorder
  // The children are placed before this control takes its new size: they clamp themselves to it.
  Gluing_ = true;
  GlueSize_ = TPoint{NewClientWidth, NewClientHeight};
  try {
    for (auto It = Children.rbegin(); It != Children.rend(); ++It) {
      auto* Form = dynamic_cast<TCustomWPForm*>(*It);
      // Aligned and maximized forms are skipped because their place follows from the parent's area
      // and not from the edges they touch.
      if (!Form || !Form->ScreenSnap || Form->Align() != vcl::alNone || Form->Maximized()) continue;
      // A form fixed in one direction still counts as resizable; a collapsed one does not, so it
      // can be moved but keeps its caption size.
      const bool Resizable = !(Form->FixedWidth() && Form->FixedHeight()) && !Form->Captionized();
      TRect R = Form->BoundsRect();
      auto GlueAxis = [&](int32_t& Lead, int32_t& Trail, int32_t Old, int32_t New, int32_t Delta, bool Follows,
                          int32_t LeadEdge) {
        if (Lead == 0) {
          if (Resizable && Follows) Trail += Delta;
        } else if (Trail == Old) {
          if (Resizable && Follows) {
            Trail = New;
            // Applies the form's limits and steps, which may alter the length just set. The shift
            // below then brings the far edge back onto the new edge.
            Form->ConstrainSizing(LeadEdge, R);
          }
          const int32_t Shift = New - Trail;
          Lead += Shift;
          Trail += Shift;
        }
      };
      GlueAxis(R.Left, R.Right, OldW, NewClientWidth, DW, (Form->Options() & wpSnapHResize) != 0, seLeft);
      GlueAxis(R.Top, R.Bottom, OldH, NewClientHeight, DH, (Form->Options() & wpSnapVResize) != 0, seTop);
      if (R == Form->BoundsRect()) continue;
      // The lock is considered once, at the first child that really changes, so a pass that moves
      // nothing does not touch the drawing state.
      if (!Changed && (Form->Options() & wpNoFlickerSizing) && HandleAllocated()) {
        Locked = wpplatform::LockDrawing(WindowHandle());
      }
      Changed = true;
      const TRect& NC = Form->NCBorder();
      const TRect& Limits = Form->MinMax();
      const vcl::TPoint Snap = Form->SizingSnap();
      // Limits hold for the inner size, so the border comes off first and is added back in
      // SetBounds. With a border of 3 + 3, minimum 100 and step 20, a width of 307 gives 301
      // inside, stepped down to 300, and 306 outside. The inner max keeps the upper bound of clamp
      // from falling below the lower one.
      const int32_t InnerW = std::clamp(StepSizeDown(R.Width() - NC.Left - NC.Right, Limits.Left, Snap.X), Limits.Left,
                                        std::max(Limits.Left, Limits.Right));
      const int32_t InnerH = std::clamp(StepSizeDown(R.Height() - NC.Top - NC.Bottom, Limits.Top, Snap.Y), Limits.Top,
                                        std::max(Limits.Top, Limits.Bottom));
      Form->SetBounds(R.Left, R.Top, InnerW + NC.Left + NC.Right, InnerH + NC.Top + NC.Bottom);
    }
  } catch (...) {
    // A child that fails ends the gluing; the lock is released all the same.
  }
  // Reached after a failure as well, because the handler above swallows it. Left set, the flag
  // would make ChildFormArea report an outdated size.
  Gluing_ = false;
  if (Locked) wpplatform::UnlockDrawing();
}

TRect TWPControl::ChildFormArea() const {
  // During gluing the children are placed for a size this control does not have yet. ClampPosition
  // asks here, so a child following a growing edge is not held back by the old limits.
  if (Gluing_) return TRect{0, 0, GlueSize_.X, GlueSize_.Y};
  return GetClientRect();
}

void TWPControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  // The window's own resize request then finds the new size already taken: the children are
  // glued here, once.
  if (AWidth != Width() || AHeight != Height()) {
    GlueChildForms(AWidth - WindowBorder_.Left - WindowBorder_.Right, AHeight - WindowBorder_.Top - WindowBorder_.Bottom);
  }
  TExtraQuickCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TWPControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // Resizes that come from the window system and not through SetBounds are glued here. After
    // SetBounds the request matches Width and Height, so the children are not moved twice. The
    // message still goes on to the base class.
    case vcl::wm::WindowPosChanging: {
      const wpplatform::TPosRequest Request = wpplatform::ReadPosRequest(Message.LParam);
      if (!Request.NoSize && (Request.Width != Width() || Request.Height != Height())) {
        GlueChildForms(Request.Width - WindowBorder_.Left - WindowBorder_.Right,
                       Request.Height - WindowBorder_.Top - WindowBorder_.Bottom);
      }
      break;
    }
    case WM_NCCALCSIZE_:
      if (!HasMargins(WindowBorder_)) break;
      wpplatform::ShrinkProposedClient(Message.LParam, WindowBorder_);
      Message.Result = 0;
      return;
    case WM_NCPAINT_:
      if (!HasMargins(WindowBorder_)) break;
      wpplatform::PaintNonClient(*this, WindowHandle(), Message.WParam);
      Message.Result = 0;
      return;
    case vcl::wm::EraseBkgnd:
      // Reports the background as erased, so the system does not fill it before the painting and
      // cause a flash.
      Message.Result = 1;
      return;
    case vcl::wm::Move:
      TExtraQuickCustomControl::Dispatch(Message);
      if (OnMove) OnMove(this);
      return;
    default:
      break;
  }
  TExtraQuickCustomControl::Dispatch(Message);
}

// ---- wheel routing ----------------------------------------------------------------------------------

bool RouteWheel(vcl::TWinControl& Control, TMessage& Message, bool& InWheel, bool RouteOnCapture) {
  // The wheel comes in two forms: the window message, which is handed to ForwardMouseWheel, and
  // CM_MOUSEWHEEL, which is offered to others and then to this control. While some window holds
  // the mouse capture both are swallowed, unless RouteOnCapture is set. A return of true means the
  // caller has nothing left to do.
  const bool Captured = wpplatform::CaptureWindow() != nullptr && !RouteOnCapture;
  if (Message.Msg == vcl::CM_MOUSEWHEEL) {
    // Forwarding may bring the same message back to this control. InWheel stops that loop, and
    // Result stays 0 so that the outer call sees nobody has taken it.
    if (Message.Result != 0 || InWheel) return true;
    if (!Captured) {
      InWheel = true;
      try {
        ForwardMouseWheel(&Control, Message, true);
      } catch (...) {
        // Without this reset one exception would leave the control ignoring CM_MOUSEWHEEL from
        // then on.
        InWheel = false;
        throw;
      }
      InWheel = false;
      if (Message.Result == 0) {
        const auto Shift = static_cast<vcl::TShiftState>(Message.WParam & 0xFFFF);
        // The high word is signed: 0xFF88 has to read as -120, which the cast to 16 bits brings
        // about.
        const int32_t Delta = static_cast<int16_t>((Message.WParam >> 16) & 0xFFFF);
        Control.DoMouseWheel(Shift, Delta, TPoint{vcl::LParamX(Message.LParam), vcl::LParamY(Message.LParam)});
      }
    }
    // Marked as handled even if nobody scrolled, so the message does not travel further.
    Message.Result = 1;
    return true;
  }
  if (Message.Msg == vcl::wm::MouseWheel) {
    if (Captured) {
      Message.Result = 1;
      return true;
    }
    return ForwardMouseWheel(&Control, Message, false) && Message.Result != 0;
  }
  return false;
}

// ---- TWPControlForm ---------------------------------------------------------------------------------

TWPControlForm::TWPControlForm(vcl::TComponent* Owner) : TWPControl(Owner), Alive_(std::make_shared<bool>(true)) {
  SetPaintHost(this, true);
}

// Dispatch holds its own reference to this flag, so it can still read it after the form is gone.
TWPControlForm::~TWPControlForm() { *Alive_ = false; }

void TWPControlForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case vcl::wm::KeyDown:
    case vcl::wm::KeyUp:
    case vcl::wm::SysKeyDown:
    case vcl::wm::SysKeyUp: {
      // The handling may change the message, and the host is to get the key as it arrived.
      const TMessage Original = Message;
      const std::shared_ptr<bool> Alive = Alive_;
      TWPControl::Dispatch(Message);
      // The order of the tests matters: the key handling may have destroyed this form, so no
      // member may be read before Alive. A key code of 0 after the handling means the key was used
      // up, and it is not passed on.
      if (!*Alive || (Message.WParam & 0xFFFF) == 0 || ForwardingKey_ || !HandleAllocated()) return;
      // A host may send the key straight back: it is then handled here but not passed on again.
      const vcl::TWindowHandle Parent = wpplatform::ParentWindowOf(WindowHandle());
      if (!Parent) return;
      ForwardingKey_ = true;
      wpplatform::SendToWindow(Parent, Original.Msg, Original.WParam, Original.LParam);
      // The host may destroy the panel in response to the key; the member is then gone and must
      // not be written.
      if (*Alive) ForwardingKey_ = false;
      return;
    }
    case vcl::CM_MOUSEWHEEL:
      RouteWheel(*this, Message, InWheel_, false);
      return;
    case vcl::wm::MouseWheel:
      if (RouteWheel(*this, Message, InWheel_, false)) return;
      TWPControl::Dispatch(Message);
      Message.Result = 1;
      return;
    default:
      TWPControl::Dispatch(Message);
  }
}

// ---- TCustomWPForm ----------------------------------------------------------------------------------

TCustomWPForm::TCustomWPForm(vcl::TComponent* Owner)
    : vcl::TCustomForm(Owner), Canvas_(std::make_unique<TQuickControlCanvasEx>(this, 0x200)),
      ChildWindow_(std::make_unique<TForeignWindowNode>()) {
  Position = vcl::poDefaultPosOnly;
  SetBorderActive(true);
  SetPaintFlags(PaintFlags_ | PaintRootFlags);
  SnapBuffer = 8;
}

// A form destroyed before its posted release message arrives would otherwise leave its parent's
// drawing locked.
TCustomWPForm::~TCustomWPForm() { ReleaseDrawLock(); }

TDispMetrics* TCustomWPForm::Metrics() const { return Canvas_->DispMetrics; }

// The rectangle holds four limits and not a position: Left and Top are the smallest inner width
// and height, Right and Bottom the largest. The caption size is reset to the minimum as well, so a
// smaller one has to be set after this call.
void TCustomWPForm::SetMinMax(const TRect& Value) {
  const int32_t Max = ScaledMaxSize(Metrics());
  MinMax_ = TRect{Value.Left, Value.Top, std::min(Value.Right, Max), std::min(Value.Bottom, Max)};
  CaptionSize_ = TPoint{Value.Left, Value.Top};
}

void TCustomWPForm::SetPaintFlags(uint32_t Value) {
  PaintFlags_ = Value;
  Canvas_->PaintOptions = Value;
  UpdateWindowStyles();
}

void TCustomWPForm::ApplyFrameChange() {
  if (HandleAllocated()) wpplatform::FrameChanged(WindowHandle());
}

// NCBorder_ is the border in force: WindowBorder_ in the normal state, zero while maximized or
// minimized. Sizes and hit tests use it, so the two must be kept in step through this method.
void TCustomWPForm::SetBorderActive(bool Active) {
  BorderActive_ = Active;
  NCBorder_ = Active ? WindowBorder_ : TRect{};
}

void TCustomWPForm::SetWindowBorder(const TRect& Value) {
  if (Value == WindowBorder_) return;
  const TRect Before = GetClientRect();
  const int32_t DX = (Value.Left + Value.Right) - (WindowBorder_.Left + WindowBorder_.Right);
  const int32_t DY = (Value.Top + Value.Bottom) - (WindowBorder_.Top + WindowBorder_.Bottom);
  WindowBorder_ = Value;
  // NCBorder_ has to be current before the frame change is requested, because the answer to the
  // client size message is computed from it.
  SetBorderActive(BorderActive_);
  ApplyFrameChange();
  const TRect After = GetClientRect();
  const bool ClientChanged = !HandleAllocated() || Before.Width() != After.Width() || Before.Height() != After.Height();
  if (Maximized_ || !ClientChanged) return;
  // The client area keeps its size and its centre.
  SetBounds(Left() - DX / 2, Top() - DY / 2, Width() + DX, Height() + DY);
}

void TCustomWPForm::GetInnerRect(TRect& R) const { R = GetClientRect(); }

void TCustomWPForm::UpdateWindowStyles() {
  // Flags set before the window exists are merely stored; CreateWnd calls this again once there is
  // a window to apply them to.
  if (!HandleAllocated()) return;
  wpplatform::SetMouseTransparent(WindowHandle(), !ReceivesMouse());
  quickplatform::SetClipChildren(WindowHandle(), !(PaintFlags_ & poPaintHost));
  // Imprecise touches are aimed at the touch targets inside the form.
  wpplatform::RegisterTouchHitTesting(WindowHandle());
}

// The collapsed state is read off the height and not stored. It needs a caption height below the
// minimum height, so right after SetMinMax, which makes them equal, the answer is false. With
// caption 24 and minimum 100, an inner height of 24 counts as collapsed.
bool TCustomWPForm::Captionized() const {
  TRect Inner;
  GetInnerRect(Inner);
  return CaptionSize_.Y < MinMax_.Top && Inner.Height() <= CaptionSize_.Y;
}

void TCustomWPForm::RememberRestoreSize() {
  // A collapsed form must not record its caption size, or there would be no full size to go back
  // to. This matters because every position change ends up here.
  if (Captionized()) return;
  TRect Inner;
  GetInnerRect(Inner);
  RestoreWidth_ = Inner.Width();
  RestoreHeight_ = Inner.Height();
}

void TCustomWPForm::SetCaptionizedEx(bool Collapse, bool KeepRightEdge) {
  if (Collapse == Captionized()) return;
  // The maximized state is left first, so that the size read below is the normal one and the
  // position handler does not force the full area again.
  SetMaximized(false);
  TRect Inner;
  GetInnerRect(Inner);
  TPoint Size{RestoreWidth_, RestoreHeight_};
  if (Collapse) {
    RememberRestoreSize();
    Size = CaptionSize_;
  }
  int32_t NewLeft = Left();
  // Collapsing from an inner width of 300 to 120 moves the left edge by 180, which leaves the
  // right edge where it was.
  if (KeepRightEdge) NewLeft += Inner.Width() - Size.X;
  SetBounds(NewLeft, Top(), Size.X + NCBorder_.Left + NCBorder_.Right, Size.Y + NCBorder_.Top + NCBorder_.Bottom);
}

void TCustomWPForm::SetMaximized(bool Value) {
  if (Value == Maximized_) return;
  const int32_t KeepW = RestoreWidth_, KeepH = RestoreHeight_;
  RememberRestoreSize();
  // HandleWindowPosChanging imposes the full area for as long as this flag is set, so it has to be
  // cleared before the normal bounds are put back.
  Maximized_ = Value;
  SetBorderActive(!Value);
  ApplyFrameChange();
  if (Value) {
    NormalBounds_ = BoundsRect();
    TRect Area = Parent() ? Parent()->GetClientRect() : vcl::Screen().WorkAreaRect();
    if (!Parent()) {
      if (const vcl::TMonitor* M = vcl::Screen().MonitorFromRect(BoundsRect())) Area = M->WorkareaRect;
    }
    SetBoundsRect(Area);
  } else {
    SetBoundsRect(NormalBounds_);
    RestoreWidth_ = KeepW;
    RestoreHeight_ = KeepH;
  }
  if (Parent()) Parent()->Invalidate();
}

// Keeps a strip of the form within reach. In a parent of 800 by 600 a form 200 wide may have X
// from -168 to 768 and Y from -16 to 584. If the range is empty the far limit wins. A top-level
// form is held to the whole desktop, whose edges may be negative.
void TCustomWPForm::ClampPosition(int32_t& X, int32_t& Y, int32_t Height, int32_t Width) {
  (void)Height;
  if (Parent()) {
    const auto* Container = dynamic_cast<const TWPControl*>(Parent());
    const TRect C = Container ? Container->ChildFormArea() : Parent()->GetClientRect();
    X = std::min(std::max(X, 32 - Width), C.Width() - 32);
    Y = std::min(std::max(Y, -16), C.Height() - 16);
    return;
  }
  const TRect D = vcl::Screen().DesktopRect();
  if (D.IsEmpty()) return;
  X = std::min(std::max(X, D.Left - Width + 32), D.Right - 32);
  Y = std::min(std::max(Y, D.Top - 16), D.Bottom - 16);
}

void TCustomWPForm::FocusOnClick() {
  if (!(PaintFlags_ & 0x4000) && Parent() && Visible()) SetFocus();
}

void TCustomWPForm::CanResizeCheck(int32_t& W, int32_t& H) const {
  if (FixedWidth() && FixedHeight()) return;
  const int32_t BorderW = NCBorder_.Left + NCBorder_.Right, BorderH = NCBorder_.Top + NCBorder_.Bottom;
  // W and H are outer sizes, so the border is added to the inner limits. The lower bound is the
  // caption size and not the minimum, so that a collapsed form is accepted; it is applied last and
  // wins over the maximum.
  W = std::max(std::min(W, BorderW + MinMax_.Right), BorderW + CaptionSize_.X);
  H = std::max(std::min(H, BorderH + MinMax_.Bottom), BorderH + CaptionSize_.Y);
}

TRect TCustomWPForm::SnapArea() const {
  if (Parent()) return Parent()->GetClientRect();
  if (const vcl::TMonitor* M = vcl::Screen().MonitorFromRect(BoundsRect())) return M->WorkareaRect;
  return vcl::Screen().WorkAreaRect();
}

// Corrects a proposed rectangle in three stages: size limits, snapping to other forms and to the
// area's edges, then whole size steps. The edge opposite the dragged one stays put: if a left drag
// of 100 to 300 must become 250 wide, Left turns into 50.
void TCustomWPForm::ConstrainSizing(int32_t Edge, TRect& R) {
  const bool Resize = Edge != seMove;
  if (Resize) {
    int32_t W = R.Width(), H = R.Height();
    CanResizeCheck(W, H);
    if (DragsLeft(Edge)) R.Left = R.Right - W;
    else R.Right = R.Left + W;
    if (DragsTop(Edge)) R.Top = R.Bottom - H;
    else R.Bottom = R.Top + H;
  }
  if (ScreenSnap && !(vcl::KeyboardShiftState() & vcl::ssAlt)) {
    // SnapRectTo moves a rectangle as a whole. While sizing, the edges not being dragged are
    // parked at Far so they cannot attract anything, and just the dragged ones are read back
    // afterwards.
    TRect Probe = R;
    if (Resize) {
      if (!DragsLeft(Edge)) Probe.Left = -Far;
      if (!DragsRight(Edge)) Probe.Right = Far;
      if (!DragsTop(Edge)) Probe.Top = -Far;
      if (!DragsBottom(Edge)) Probe.Bottom = Far;
    }
    // Shared by the targets below, so a near form narrows the reach for the forms and area edges
    // tried after it.
    int32_t DistX = SnapBuffer, DistY = SnapBuffer;
    for (int32_t I = 0; I < vcl::Screen().FormCount(); ++I) {
      auto* Other = dynamic_cast<TCustomWPForm*>(vcl::Screen().Forms(I));
      // Bounds can be compared only within one coordinate space, so forms with another parent are
      // left out.
      if (!Other || Other == this || !Other->Visible() || Other->Parent() != Parent() || Other->Maximized() ||
          !Other->ScreenSnap) {
        continue;
      }
      SnapRectTo(Probe, Other->BoundsRect(), DistX, DistY);
    }
    const TRect A = SnapArea();
    // The area's edges are given as rectangles lying outside it. The right side of this one is
    // A.Left, so the ordinary docking of left to right puts the form against the inside of the
    // area.
    SnapRectTo(Probe, TRect{-Far, -Far, A.Left, Far}, DistX, DistY);
    SnapRectTo(Probe, TRect{-Far, -Far, Far, A.Top}, DistX, DistY);
    SnapRectTo(Probe, TRect{A.Right, -Far, Far, Far}, DistX, DistY);
    SnapRectTo(Probe, TRect{-Far, A.Bottom, Far, Far}, DistX, DistY);
    if (!Resize) {
      R = Probe;
    } else {
      // With a step above 1 the snapped edge is ignored, as the rounding below would move it off
      // the target again.
      if (SizingSnap_.X <= 1) {
        if (DragsLeft(Edge)) R.Left = Probe.Left;
        if (DragsRight(Edge)) R.Right = Probe.Right;
      }
      if (SizingSnap_.Y <= 1) {
        if (DragsTop(Edge)) R.Top = Probe.Top;
        if (DragsBottom(Edge)) R.Bottom = Probe.Bottom;
      }
    }
  }
  if (!Resize) return;
  // Steps count from the border plus the minimum height. With border 6, minimum 100 and step 20, a
  // height of 155 becomes 146.
  const int32_t H = StepSize(R.Height(), NCBorder_.Top + NCBorder_.Bottom + MinMax_.Top, SizingSnap_.Y);
  // StepSize lifts the height to the minimum, so a purely sideways drag leaves it out; a collapsed
  // form can then be widened without springing open.
  if (Edge != seLeft && Edge != seRight) {
    if (DragsTop(Edge)) R.Top = R.Bottom - H;
    else R.Bottom = R.Top + H;
  }
  const int32_t W = StepSize(R.Width(), NCBorder_.Left + NCBorder_.Right + MinMax_.Left, SizingSnap_.X);
  if (DragsLeft(Edge)) R.Left = R.Right - W;
  else R.Right = R.Left + W;
}

void TCustomWPForm::TakeDrawLock(vcl::TWindowHandle Window) {
  if (HoldsDrawLock_ || !Window) return;
  // The flag below is set only when the lock was obtained, since each unlock must match a lock
  // this form holds.
  if (!wpplatform::LockDrawing(Window)) return;
  HoldsDrawLock_ = true;
  // Posted and not sent, so the lock outlasts the current message. Dispatch answers it by
  // unlocking and updating the parent.
  if (HandleAllocated()) wpplatform::PostToWindow(WindowHandle(), vcl::QM_RELEASEDRAWLOCK, 0, 0);
}

void TCustomWPForm::ReleaseDrawLock() {
  // Callable without a lock, which the destructor relies on. The flag is cleared first, so one
  // lock is never released twice.
  if (!HoldsDrawLock_) return;
  HoldsDrawLock_ = false;
  wpplatform::UnlockDrawing();
}

void TCustomWPForm::HandleSizing(TMessage& Message) {
  TRect R = wpplatform::ReadRect(Message.LParam);
  TPoint Shift{};
  if (Parent()) {
    // The system proposes screen coordinates, while sibling forms and the snap area use the
    // parent's. With the parent's client origin at 200, 100 a left edge of 250 is constrained as
    // 50 and shifted back before it is written.
    const TPoint Origin = Parent()->ClientToScreen(TPoint{0, 0});
    Shift = TPoint{-Origin.X, -Origin.Y};
  }
  R = vcl::OffsetRect(R, Shift.X, Shift.Y);
  ConstrainSizing(static_cast<int32_t>(Message.WParam), R);
  const bool SizeChanges = R.Width() != Width() || R.Height() != Height();
  wpplatform::WriteRect(Message.LParam, vcl::OffsetRect(R, -Shift.X, -Shift.Y));
  Message.Result = 1;
  // The lock is taken before the system applies the new size, and not for a drag that leaves the
  // size as it was.
  if (SizeChanges && (Options_ & wpNoFlickerSizing) && Parent() && Parent()->HandleAllocated()) {
    TakeDrawLock(Parent()->WindowHandle());
  }
}

void TCustomWPForm::HandleWindowPosChanging(TMessage& Message) {
  wpplatform::TPosRequest Request = wpplatform::ReadPosRequest(Message.LParam);
  // A request without a move or a size carries no usable values for it. They are filled in from
  // the present state so that the clamping can work on a complete rectangle.
  if (Request.NoMove) {
    const TRect R = wpplatform::WindowRectInParent(WindowHandle());
    Request.X = R.Left;
    Request.Y = R.Top;
  }
  if (Request.NoSize) {
    Request.Width = Width();
    Request.Height = Height();
  }
  const wpplatform::TPosRequest Filled = Request;
  ClampPosition(Request.X, Request.Y, Request.Height, Request.Width);
  // The border is active in the normal state only; maximized, the form fills its parent's client
  // area (or the work area of its monitor).
  const bool Minimized = wpplatform::IsMinimized(WindowHandle());
  if (Maximized_ && !Minimized) {
    TRect Area = Parent() ? Parent()->GetClientRect() : vcl::Screen().WorkAreaRect();
    if (!Parent()) {
      if (const vcl::TMonitor* M = vcl::Screen().MonitorFromRect(BoundsRect())) Area = M->WorkareaRect;
    }
    Request.X = Area.Left;
    Request.Y = Area.Top;
    Request.Width = Area.Width();
    Request.Height = Area.Height();
  }
  const bool Active = !Maximized_ && !Minimized;
  if (Active != BorderActive_) {
    SetBorderActive(Active);
    // Switching the border shifts the client area within the window, so pixels copied from the old
    // place would be misplaced.
    Request.NoCopyBits = true;
  }
  // The flags are lifted only where the values were corrected; otherwise the system would ignore
  // the correction. Untouched requests keep their flags.
  if (Request.X != Filled.X || Request.Y != Filled.Y) Request.NoMove = false;
  if (Request.Width != Filled.Width || Request.Height != Filled.Height) Request.NoSize = false;
  wpplatform::WritePosRequest(Message.LParam, Request);
  const bool Snap = ScreenSnap;
  // The base class handles the message with snapping switched off, since ConstrainSizing does the
  // snapping here; the setting is put back afterwards.
  ScreenSnap = false;
  vcl::TCustomForm::Dispatch(Message);
  ScreenSnap = Snap;
}

void TCustomWPForm::HandleHitTest(TMessage& Message) {
  // A maximized, minimized or aligned form has no edges to drag, so every point counts as client
  // area.
  if (!BorderActive_ || Align() != vcl::alNone) {
    Message.Result = vcl::htClient;
    return;
  }
  const TPoint Client = ScreenToClient(TPoint{vcl::LParamX(Message.LParam), vcl::LParamY(Message.LParam)});
  // Adding the border turns client into window coordinates: with a left border of 3, a point two
  // pixels into the window has client X -1 and is tested as 2.
  Message.Result = BorderHitTest(Client.X + NCBorder_.Left, Client.Y + NCBorder_.Top, Width(), Height(), NCBorder_,
                                 FixedWidth(), FixedHeight());
}

void TCustomWPForm::ChangeScale(int32_t M, int32_t D) {
  if (M == D || D == 0) {
    vcl::TCustomForm::ChangeScale(M, D);
    return;
  }
  auto Scale = [M, D](int32_t V) { return V * M / D; };
  const int32_t KeepLeft = Left(), KeepTop = Top();
  const vcl::TPoint Caption = CaptionSize_;
  // Alignment waits until the sizes, limits and border are scaled. It is enabled again on the
  // failure path as well, or the children would stay unaligned.
  DisableAlign();
  try {
    vcl::TCustomForm::ChangeScale(M, D);
    // Puts the top left corner back where it was, so scaling changes the size but not the
    // position.
    SetBounds(KeepLeft, KeepTop, Width(), Height());
    SetMinMax(TRect{Scale(MinMax_.Left), Scale(MinMax_.Top), Scale(MinMax_.Right), Scale(MinMax_.Bottom)});
    SetWindowBorder(TRect{Scale(WindowBorder_.Left), Scale(WindowBorder_.Top), Scale(WindowBorder_.Right),
                          Scale(WindowBorder_.Bottom)});
    // The caption size is scaled once, from its value before (the MinMax setter has just set it
    // to the scaled minimum).
    CaptionSize_ = vcl::TPoint{Scale(Caption.X), Scale(Caption.Y)};
    // The snap distance grows with the scale: 8 becomes 12 at 144/96.
    SnapBuffer = Scale(SnapBuffer);
    SetBorderActive(BorderActive_);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
}

void TCustomWPForm::HandleSetCursor(TMessage& Message) {
  constexpr int16_t HitError = -2;
  // The cast keeps the sign, so a low word of 0xFFFE reads as -2. The system reports this code for
  // instance over a window disabled by a modal dialog, and the arrow is then set after the base
  // class has had its turn.
  if (static_cast<int16_t>(Message.LParam & 0xFFFF) == HitError &&
      reinterpret_cast<vcl::TWindowHandle>(Message.WParam) == WindowHandle()) {
    vcl::TCustomForm::Dispatch(Message);
    wpplatform::SetArrowCursor();
    Message.Result = 1;
    return;
  }
  vcl::TCustomForm::Dispatch(Message);
}

void TCustomWPForm::HandleShowingChanged(TMessage& Message) {
  // The main form with a frame of the system's would play the system's minimize and maximize
  // animation while it is shown or hidden: it is switched off for that and back on afterwards.
  const bool QuietAnimation = BorderStyle() != vcl::bsNone && HandleAllocated() &&
                              wpplatform::IsMainFormWindow(WindowHandle()) && wpplatform::MinMaxAnimation();
  if (QuietAnimation) wpplatform::SetMinMaxAnimation(false);
  try {
    vcl::TCustomForm::Dispatch(Message);
  } catch (...) {
    // The setting is restored on failure too, or the animation would stay off.
    if (QuietAnimation) wpplatform::SetMinMaxAnimation(true);
    throw;
  }
  if (QuietAnimation) wpplatform::SetMinMaxAnimation(true);
}

void TCustomWPForm::DoShow() {
  vcl::TCustomForm::DoShow();
  // The platform shows a window only after the show event; a form that must not take the
  // activation shows its own first, keeping it minimized or maximized when it is.
  if (ShowWithoutActivation && Visible() && HandleAllocated()) wpplatform::ShowWithoutActivating(WindowHandle());
}

void TCustomWPForm::CreateWnd() {
  vcl::TCustomForm::CreateWnd();
  UpdateWindowStyles();
}

void TCustomWPForm::PaintFace(TDIB& DIB, bool) {
  // The canvas borrows the caller's bitmap for the length of Paint. It is cleared on both ways
  // out, so no pointer to it is left behind.
  Canvas_->DIB = &DIB;
  try {
    Paint();
  } catch (...) {
    Canvas_->DIB = nullptr;
    throw;
  }
  Canvas_->DIB = nullptr;
}

// One node serves every windowed child and is pointed at another on each call, so an earlier
// result changes with the next call. Index must be valid; it is not checked.
TPaintNode* TCustomWPForm::WindowedChild(int32_t Index) const {
  // Used at once by the build, which keeps no pointer to it.
  auto* Node = static_cast<TForeignWindowNode*>(ChildWindow_.get());
  Node->Control = WindowedChildren()[Index];
  return Node;
}

TPaintNode* TCustomWPForm::GraphicChild(int32_t Index) const {
  // The result is null for a graphic child of another class, and the caller has to expect that.
  return dynamic_cast<TQuickGraphicControl*>(GraphicChildren()[Index]);
}

void TCustomWPForm::AlignControls(vcl::TControl* Control, TRect& Rect) {
  vcl::TCustomForm::AlignControls(Control, Rect);
  // Alignment may have moved children, so the paint list built from their old places is discarded.
  InvalidatePaintList(this);
}

void TCustomWPForm::InvalidateWindowArea(const TQuickRegion& Area) {
  if (HandleAllocated()) quickplatform::InvalidateArea(WindowHandle(), Area);
}

void TCustomWPForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZING_:
      HandleSizing(Message);
      return;
    case vcl::QM_RELEASEDRAWLOCK:
      ReleaseDrawLock();
      // Shows at once what the parent could not draw during the lock.
      if (Parent()) Parent()->Update();
      return;
    case WM_GETMINMAXINFO_: {
      const int32_t BW = NCBorder_.Left + NCBorder_.Right, BH = NCBorder_.Top + NCBorder_.Bottom;
      // The smallest track size comes from the caption size and not from the minimum, or the
      // system would refuse the height of a collapsed form. The border is added because these are
      // outer sizes.
      wpplatform::WriteTrackSizes(Message.LParam, TPoint{BW + CaptionSize_.X, BH + CaptionSize_.Y},
                                  TPoint{BW + MinMax_.Right, BH + MinMax_.Bottom});
      Message.Result = 0;
      return;
    }
    case vcl::wm::NCHitTest:
      HandleHitTest(Message);
      return;
    case WM_NCCALCSIZE_:
      // With the border inactive the proposed rectangle stays as it is, and the client area fills
      // the whole window.
      if (BorderActive_) wpplatform::ShrinkProposedClient(Message.LParam, NCBorder_);
      Message.Result = 0;
      return;
    case vcl::wm::EraseBkgnd:
      Message.Result = 1;
      return;
    case vcl::wm::Paint:
      if (HandleAllocated()) quickplatform::PaintRootWindow(*this, WindowHandle());
      return;
    case vcl::wm::WindowPosChanging:
      HandleWindowPosChanging(Message);
      return;
    case vcl::wm::WindowPosChanged:
      vcl::TCustomForm::Dispatch(Message);
      // Follows the base class, so the inner size read here is the new one.
      RememberRestoreSize();
      return;
    case vcl::wm::SetCursor:
      HandleSetCursor(Message);
      return;
    case vcl::CM_SHOWINGCHANGED:
      HandleShowingChanged(Message);
      return;
    case vcl::CM_CONTROLCHANGE:
      vcl::TCustomForm::Dispatch(Message);
      InvalidatePaintList(this);
      return;
    case vcl::wm::MouseWheel: {
      const bool Captured = wpplatform::CaptureWindow() != nullptr;
      // Without wpWheelOnCapture the wheel is swallowed while any window reported as holding the
      // capture exists, so a drag is not disturbed by scrolling.
      if (Captured && !(Options_ & wpWheelOnCapture)) {
        Message.Result = 1;
        return;
      }
      if (ForwardMouseWheel(this, Message, false) && Message.Result != 0) return;
      break;
    }
    default:
      break;
  }
  vcl::TCustomForm::Dispatch(Message);
}

// ---- TPluginSupportForm -----------------------------------------------------------------------------

TPluginSupportForm::TPluginSupportForm(vcl::TComponent* Owner) : TCustomWPForm(Owner) {
  const int32_t Max = ScaledMaxSize(QuickCanvas().DispMetrics);
  // The minimum is zero, and so is the caption size, which means this form never counts as
  // collapsed unless the limits are changed later.
  SetMinMax(TRect{0, 0, Max, Max});
  SetBorderStyle(vcl::bsNone);
  Scaled = false;
  ScreenSnap = false;
  PixelsPerInch = 96;
}

void TPluginSupportForm::SetFocus() {
  // With no active control inside, the focus goes to the window this form is embedded in and not
  // to the form.
  if (ParentWindow() && !ActiveControl()) {
    wpplatform::SetFocusWindow(ParentWindow());
    return;
  }
  TCustomWPForm::SetFocus();
}

void TPluginSupportForm::WndProc(TMessage& Message) {
  if (Message.Msg >= vcl::CN_KEYDOWN && Message.Msg <= vcl::CN_KEYLAST) {
    // Key notifications go to the focused control of this library first.
    const vcl::TWindowHandle Focus = wpplatform::FocusWindow();
    // The form itself is excluded, because performing the message on it would lead straight back
    // into this method.
    vcl::TWinControl* Focused = Focus && Focus != WindowHandle() ? vcl::FindControl(Focus) : nullptr;
    if (Focused && Focused != this) {
      Message.Result = Focused->Perform(Message.Msg, Message.WParam, Message.LParam);
      // A result of 0 means the focused control did not want the key, and the form then handles it
      // in the usual way.
      if (Message.Result != 0) return;
    }
  }
  TCustomWPForm::WndProc(Message);
}

void TPluginSupportForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case vcl::CM_DIALOGKEY:
      // Every child may claim a dialog key; the focus is never moved by Tab or the arrows here.
      Message.Result = 0;
      Broadcast(Message);
      return;
    case vcl::CM_MOUSEWHEEL:
      RouteWheel(*this, Message, InWheel_, false);
      return;
    case vcl::wm::MouseWheel:
      if (RouteWheel(*this, Message, InWheel_, false)) return;
      // Calls the base form directly and passes over TCustomWPForm, whose wheel case would forward
      // the message a second time.
      vcl::TCustomForm::Dispatch(Message);
      Message.Result = 1;
      return;
    default:
      TCustomWPForm::Dispatch(Message);
  }
}

void TPluginSupportForm::Paint() {
  if (TDIB* DIB = QuickCanvas().DIB) DIB->FillRect(TRect{0, 0, ClientWidth(), ClientHeight()}, OpaqueBitmapColor(Color()), 256);
}

// ---- embedding ----------------------------------------------------------------------------------

vcl::TWindowHandle Attach(TWPControlForm* Panel, vcl::TWindowHandle HostWindow) {
  if (!Panel) return nullptr;
  // A null host takes the panel out. It is hidden before the parent goes, so it does not show up
  // as a window of its own.
  if (!HostWindow) Panel->Hide();
  // The parent control is cleared first, since a window handle takes effect as parent only for a
  // control without one.
  Panel->SetParent(nullptr);
  Panel->SetParentWindow(HostWindow);
  if (HostWindow) Panel->Show();
  return Panel->WindowHandle();
}

vcl::TWindowHandle Detach(TWPControlForm* Panel, TCustomWPForm* Form) {
  if (!Panel) return nullptr;
  Panel->SetParent(nullptr);
  // Without a form the panel is left with no parent window. Unlike Attach, this does not change
  // whether the panel is shown.
  Panel->SetParentWindow(Form ? Form->Handle() : nullptr);
  return Panel->WindowHandle();
}
