// The portable half of forms and the screen: focus tracking, key preview, show, hide, close and
// deferred release, placement on the work area, the cursor table and the monitors.
#include "Forms.h"

#include <algorithm>

#include "ControlsPlatform.h"

namespace vcl {

namespace {

// Forms whose Release found no window to post to; ProcessPendingReleases deletes them later. The
// pointers stay valid because the form destructor takes itself off the list.
std::vector<TCustomForm*>& PendingReleases() {
  static std::vector<TCustomForm*> Forms;
  return Forms;
}

// An empty rectangle counts as nothing rather than as a point at its corner, so DesktopRect can
// start from an empty result. Uniting it with a lone monitor at 1920..3840 gives 1920..3840, not
// 0..3840.
TRect UnionRect(const TRect& A, const TRect& B) {
  if (A.IsEmpty()) return B;
  if (B.IsEmpty()) return A;
  return TRect{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

// Squared distance from P to R (0 inside).
int64_t DistanceSquared(const TRect& R, TPoint P) {
  // Right and Bottom lie outside the rectangle, hence the + 1: for 0..1920, X = 1919 is inside (0)
  // and X = 1920 is already 1 away.
  const int64_t DX = P.X < R.Left ? R.Left - P.X : (P.X >= R.Right ? P.X - R.Right + 1 : 0);
  const int64_t DY = P.Y < R.Top ? R.Top - P.Y : (P.Y >= R.Bottom ? P.Y - R.Bottom + 1 : 0);
  return DX * DX + DY * DY;
}

// Installed by the TScreen constructor as the controls' cursor lookup. A screen cursor other than
// crDefault wins over the one the control asks for.
void* ScreenCursorLookup(TCursor Cursor) {
  TScreen& S = Screen();
  return S.Cursors(S.Cursor() != crDefault ? S.Cursor() : Cursor);
}

}  // namespace

// ---- TCustomForm --------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* Owner) : TWinControl(Owner) {
  ControlStyle |= csAcceptsControls;
  SetParentFont(false);  // a form's font is its own: its controls take theirs from it
  SetVisible(false);
  // The screen borrows the pointer; appending here is what keeps Forms(Index) in creation order.
  Screen().Forms_.push_back(this);
}

// Takes the form out of each list that may still name it. A form deleted directly while its
// release is pending is therefore not deleted again by ProcessPendingReleases.
TCustomForm::~TCustomForm() {
  Destroying();
  auto& Pending = PendingReleases();
  Pending.erase(std::remove(Pending.begin(), Pending.end(), this), Pending.end());
  TScreen& S = Screen();
  S.Forms_.erase(std::remove(S.Forms_.begin(), S.Forms_.end(), this), S.Forms_.end());
  if (S.ActiveForm_ == this) S.ActiveForm_ = nullptr;
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (Value == BorderStyle_) return;
  BorderStyle_ = Value;
  // The style goes into the window's creation parameters, so an existing window has to be made
  // anew. Without a window the value just waits for the first creation.
  if (HandleAllocated()) {
    DestroyHandle();
    UpdateControlState();
  }
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (Control == ActiveControl_) return;
  // Null is accepted and clears the active control; the form itself is refused.
  if (Control && (Control == this || !ContainsControl(Control))) throw Exception("The active control is not on this form");
  // A control that is also the focused one keeps its notification, since Notification must still
  // clear FocusedControl_ when that control is freed.
  if (ActiveControl_ && ActiveControl_ != FocusedControl_) ActiveControl_->RemoveFreeNotification(this);
  ActiveControl_ = Control;
  if (Control) Control->FreeNotification(this);
  // Before the form is visible with a window, the control is just remembered; the
  // CM_VISIBLECHANGED branch of Dispatch focuses it later.
  if (Control && HandleAllocated() && Visible() && Control->CanFocus()) Control->SetFocus();
}

TWinControl* TCustomForm::FocusedChild() const { return FocusedControl_; }

void TCustomForm::SetFocusedControl(TWinControl* Control) {
  // Focus on the form's own window means that no child has it.
  if (Control == this) Control = nullptr;
  if (Control == FocusedControl_) return;
  TWinControl* Old = FocusedControl_;
  FocusedControl_ = Control;
  if (Control) {
    Control->FreeNotification(this);
    ActiveControl_ = Control;
  } else {
    ActiveControl_ = nullptr;
  }
  // Sent after both pointers have changed, so an exit handler sees the new state and may itself
  // move the focus, which re-enters this method.
  if (Old) Old->Perform(CM_EXIT);
  // The exit handler may have moved the focus on; only the control still focused enters.
  if (Control && FocusedControl_ == Control) Control->Perform(CM_ENTER);
}

void TCustomForm::SetFocus() {
  if (ActiveControl_ && ActiveControl_->CanFocus()) {
    ActiveControl_->SetFocus();
    return;
  }
  TWinControl::SetFocus();
}

void TCustomForm::Notification(TComponent* Component, TOperation Operation) {
  TWinControl::Notification(Component, Operation);
  if (Operation != opRemove) return;
  // Both pointers are borrowed; the FreeNotification calls bring the removal here before they can
  // dangle.
  if (Component == ActiveControl_) ActiveControl_ = nullptr;
  if (Component == FocusedControl_) FocusedControl_ = nullptr;
}

void TCustomForm::Show() {
  // Placing comes first so the form appears in its final spot. It happens once: a form hidden and
  // shown again stays where it was moved.
  if (!Placed_) PlaceOnShow();
  SetVisible(true);
  BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::Close() {
  if (!CloseQuery()) return;
  TCloseAction Action = caHide;
  DoClose(Action);
  switch (Action) {
    case caHide:
    case caMinimize:
      Hide();
      break;
    case caFree:
      // Close may be running inside this form's own Dispatch, so the form is released for later
      // instead of deleted here.
      Release();
      break;
    case caNone:
      break;
  }
}

bool TCustomForm::CloseQuery() {
  bool CanClose = true;
  if (OnCloseQuery) OnCloseQuery(this, CanClose);
  return CanClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

// With a window, the posted message arrives after the current handler has returned. Without one,
// the form is listed, at most once, until ProcessPendingReleases runs.
void TCustomForm::Release() {
  if (HandleAllocated()) {
    platform::PostMessageTo(WindowHandle(), CM_RELEASE, 0, 0);
    return;
  }
  auto& Pending = PendingReleases();
  if (std::find(Pending.begin(), Pending.end(), this) == Pending.end()) Pending.push_back(this);
}

void ProcessPendingReleases() {
  auto& Pending = PendingReleases();
  while (!Pending.empty()) {
    TCustomForm* Form = Pending.front();
    // The entry leaves the list before the delete, and the loop looks at the list afresh each
    // round, because form destructors edit it too.
    Pending.erase(Pending.begin());
    delete Form;  // its destructor takes nothing else off the list
  }
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_RELEASE:
      delete this;  // nothing of the form may be touched after this
      return;
    case wm::Close:
      Close();
      // The message is answered here and not passed on, so Close alone decides what happens to the
      // form.
      Message.Result = 0;
      return;
    case CM_VISIBLECHANGED:
      if (Visible()) {
        // OnShow runs before the base class handles the change and OnHide after it. The focus
        // comes last, once the base class has had its chance to make the control focusable.
        DoShow();
        TWinControl::Dispatch(Message);
        if (ActiveControl_ && ActiveControl_->CanFocus() && HandleAllocated()) ActiveControl_->SetFocus();
      } else {
        TWinControl::Dispatch(Message);
        DoHide();
      }
      Perform(CM_SHOWINGCHANGED);
      return;
  }
  TWinControl::Dispatch(Message);
}

void TCustomForm::Loaded() {
  TWinControl::Loaded();
  const int32_t ScreenPpi = Screen().PixelsPerInch();
  // A form designed at 96 and loaded on a 144 screen is scaled by 144/96, or 1.5. Storing the
  // screen's value afterwards keeps a second Loaded from scaling again.
  if (Scaled && PixelsPerInch > 0 && PixelsPerInch != ScreenPpi) ScaleBy(ScreenPpi, PixelsPerInch);
  if (Scaled) PixelsPerInch = ScreenPpi;
}

void TCustomForm::PlaceOnShow() {
  // Set even when nothing is moved below, so placement is tried a single time.
  Placed_ = true;
  if (Parent() || ParentWindow()) return;
  TRect Area;
  if (Position == poScreenCenter) {
    const TMonitor* M = Screen().MonitorFromRect(BoundsRect());
    if (M) Area = M->WorkareaRect;
  } else if (Position == poDesktopCenter) {
    Area = Screen().DesktopRect();
  }
  // Still empty for the positions not handled above and when there are no monitors; the bounds
  // then stay as they are.
  if (Area.IsEmpty()) return;
  // An 800 x 600 form on a 1920 x 1040 area at 0,0 goes to 560,220. A form larger than the area
  // sticks out evenly on both sides.
  SetBounds(Area.Left + (Area.Width() - Width()) / 2, Area.Top + (Area.Height() - Height()) / 2, Width(), Height());
}

TCustomForm* GetParentForm(const TControl* Control) {
  TCustomForm* Result = nullptr;
  for (const TControl* C = Control; C; C = C->Parent()) {
    // The walk goes on past the first form found, so a control on an embedded form yields the
    // outermost form.
    if (auto* Form = dynamic_cast<TCustomForm*>(const_cast<TControl*>(C))) Result = Form;
  }
  return Result;
}

// ---- TScreen ------------------------------------------------------------------------------------

TScreen::TScreen() { SetCursorLookup(&ScreenCursorLookup); }

// Unhooks the lookup so that controls outliving the screen do not reach a destroyed object.
TScreen::~TScreen() { SetCursorLookup(nullptr); }

TScreen& Screen() {
  static TScreen Instance;
  return Instance;
}

void* TScreen::Cursors(TCursor Index) const {
  const auto It = Cursors_.find(Index);
  if (It != Cursors_.end()) return It->second;
  // The table has been searched first, so an entry set for crDefault itself is honoured before the
  // arrow stands in.
  return platform::StandardCursorHandle(Index == crDefault ? crArrow : Index);
}

// Only the table entry changes; a handle that is replaced or erased is not destroyed here.
void TScreen::SetCursors(TCursor Index, void* Handle) {
  if (Handle) {
    Cursors_[Index] = Handle;
  } else {
    Cursors_.erase(Index);
  }
}

void TScreen::SetCursor(TCursor Value) {
  if (Value == Cursor_) return;
  Cursor_ = Value;
  // An override shows at once. Going back to crDefault changes nothing on display until a
  // control's cursor is next looked up.
  if (Value != crDefault) platform::SetCursorNow(Cursors(Value));
}

void TScreen::SetMonitorSource(TMonitorSource* Source) {
  // The source is borrowed and must outlive its use here; the list read from the previous one is
  // dropped.
  Source_ = Source;
  RefreshMonitors();
}

void TScreen::RefreshMonitors() {
  MonitorsRead_ = false;
  // Ends the life of every TMonitor reference or pointer handed out earlier.
  Monitors_.clear();
}

const std::vector<TMonitor>& TScreen::MonitorList() {
  // A flag rather than a test for an empty list, so a source without monitors is not asked again
  // on each call.
  if (!MonitorsRead_) {
    Monitors_ = (Source_ ? *Source_ : PlatformMonitors()).Monitors();
    MonitorsRead_ = true;
  }
  return Monitors_;
}

int32_t TScreen::MonitorCount() { return static_cast<int32_t>(MonitorList().size()); }

// An index out of range, negative ones included, throws std::out_of_range.
const TMonitor& TScreen::Monitors(int32_t Index) { return MonitorList().at(Index); }

const TMonitor* TScreen::MonitorFromPoint(TPoint P) {
  const TMonitor* Best = nullptr;
  int64_t BestDistance = 0;
  for (const TMonitor& M : MonitorList()) {
    const int64_t D = DistanceSquared(M.BoundsRect, P);
    // A point inside a monitor has distance 0; on a tie the earlier monitor stays.
    if (!Best || D < BestDistance) {
      Best = &M;
      BestDistance = D;
    }
  }
  return Best;
}

const TMonitor* TScreen::MonitorFromRect(const TRect& R) {
  // The monitor with the largest share of R; none shared: the one nearest to its centre.
  const TMonitor* Best = nullptr;
  int64_t BestArea = 0;
  for (const TMonitor& M : MonitorList()) {
    TRect Common;
    if (!IntersectRect(Common, M.BoundsRect, R)) continue;
    const int64_t Area = static_cast<int64_t>(Common.Width()) * Common.Height();
    // A rectangle spanning X 1800..2200 over two monitors that meet at 1920 shares 120 columns
    // with the first and 280 with the second, so the second wins.
    if (Area > BestArea) {
      Best = &M;
      BestArea = Area;
    }
  }
  // A rectangle without area also ends up here, as its share is 0 everywhere.
  return Best ? Best : MonitorFromPoint(TPoint{R.Left + R.Width() / 2, R.Top + R.Height() / 2});
}

TRect TScreen::DesktopRect() {
  TRect Result;
  // The result is a bounding box and may cover spots that no monitor shows.
  for (const TMonitor& M : MonitorList()) Result = UnionRect(Result, M.BoundsRect);
  return Result;
}

TRect TScreen::WorkAreaRect() {
  const auto& List = MonitorList();
  for (const TMonitor& M : List) {
    if (M.Primary) return M.WorkareaRect;
  }
  // With no monitor marked primary the first one serves; with none at all the result is empty.
  return List.empty() ? TRect{} : List.front().WorkareaRect;
}

int32_t TScreen::PixelsPerInch() { return (Source_ ? *Source_ : PlatformMonitors()).PixelsPerInch(); }

}  // namespace vcl
