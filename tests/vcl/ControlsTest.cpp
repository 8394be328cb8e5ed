// The portable logic of the framework controls, without windows: ownership and free
// notifications, geometry, the alignment pass with anchors and margins, scaling, hit testing of
// children, message routing, capture, enter and leave, parent inheritance, context popups, wheel
// and keys. In the Windows tree the same tests run on controls that have no window yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Controls.h"

using namespace vcl;

namespace {

// A control that records the messages it is sent and its events.
template <class Base>
class TRecorder : public Base {
 public:
  using Base::Base;
  // Notes the number before the base class acts, so a parent's list also holds messages that it
  // then routes to a child or that the base class handles without calling an event method.
  void WndProc(TMessage& Message) override {
    Messages.push_back(Message.Msg);
    Base::WndProc(Message);
  }
  void Click() override {
    Events.push_back("click");
    Base::Click();
  }
  void DblClick() override {
    Events.push_back("dblclick");
    Base::DblClick();
  }
  // The mouse methods only write to Events and do not call the base class; a press that comes from
  // a double click carries ssDouble and gets the suffix.
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override {
    Events.push_back("down " + std::to_string(Button) + " " + std::to_string(X) + "," + std::to_string(Y) +
                     ((Shift & ssDouble) ? " double" : ""));
  }
  void MouseUp(TMouseButton Button, TShiftState, int32_t X, int32_t Y) override {
    Events.push_back("up " + std::to_string(Button) + " " + std::to_string(X) + "," + std::to_string(Y));
  }
  void MouseMove(TShiftState, int32_t X, int32_t Y) override {
    Events.push_back("move " + std::to_string(X) + "," + std::to_string(Y));
  }
  std::vector<uint32_t> Messages;
  std::vector<std::string> Events;
};
using TGraphicRecorder = TRecorder<TGraphicControl>;
using TWinRecorder = TRecorder<TWinControl>;

// A windowed parent that counts its alignment passes.
class TCountingParent : public TWinControl {
 public:
  using TWinControl::TWinControl;
  void AlignControls(TControl* Control, TRect& Rect) override {
    ++Passes;
    TWinControl::AlignControls(Control, Rect);
  }
  int Passes = 0;
};

// A child that does not take the mouse (its hit test answers 0).
class TSeeThrough : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == CM_HITTEST) {
      Message.Result = 0;
      return;
    }
    TGraphicControl::Dispatch(Message);
  }
};

class TTestMenu : public TPopupMenu {
 public:
  using TPopupMenu::TPopupMenu;
  void Popup(int32_t X, int32_t Y) override { Opened.push_back(TPoint{X, Y}); }
  std::vector<TPoint> Opened;
};

// Makes a child that Parent both owns and shows, so a test need not free it. Bounds are set before
// the parent, so the child arrives with its final rectangle. The order of calls is the stacking
// order: a later child lies above an earlier one of the same kind.
template <class T>
T* Child(TWinControl& Parent, TRect Bounds) {
  auto* C = new T(&Parent);
  C->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
  C->SetParent(&Parent);
  return C;
}

// Sends a mouse message, be it a press, move or release, in C's client coordinates. Perform goes
// straight to the control, so routing to children starts at C and no real pointer takes part.
intptr_t Press(TControl& C, uint32_t Msg, int32_t X, int32_t Y, uintptr_t WParam = 0) {
  return C.Perform(Msg, WParam, PointToLParam(X, Y));
}

}  // namespace

// ---- components ---------------------------------------------------------------------------------

TEST(Components, OwnerFreesLastInsertedFirstAndForgetsComponentsFreedEarlier) {
  std::vector<std::string> Freed;
  struct TNoted : TComponent {
    TNoted(TComponent* Owner, std::string N, std::vector<std::string>& Log) : TComponent(Owner), Log_(Log) { Name = N; }
    ~TNoted() override { Log_.push_back(Name); }
    std::vector<std::string>& Log_;
  };
  auto* Owner = new TComponent(nullptr);
  new TNoted(Owner, "a", Freed);
  auto* B = new TNoted(Owner, "b", Freed);
  new TNoted(Owner, "c", Freed);
  delete B;
  EXPECT_EQ(Owner->ComponentCount(), 2);
  EXPECT_EQ(Owner->FindComponent("A"), Owner->Components(0));  // names compare without case
  EXPECT_EQ(Owner->FindComponent("b"), nullptr);
  // After b was freed on its own the owner holds a and c, and frees from the end: c, then a.
  delete Owner;
  EXPECT_EQ(Freed, (std::vector<std::string>{"b", "c", "a"}));
}

TEST(Components, FreeNotificationClearsBorrowedPointersBothWays) {
  struct TWatcher : TComponent {
    using TComponent::TComponent;
    void Notification(TComponent* C, TOperation Op) override {
      TComponent::Notification(C, Op);
      if (Op == opRemove && C == Watched) Watched = nullptr;
    }
    TComponent* Watched = nullptr;
  };
  TWatcher Watcher(nullptr);
  auto* Target = new TComponent(nullptr);
  Watcher.Watched = Target;
  // Neither owns the other, so this link is what brings opRemove to Watcher when Target is freed.
  Watcher.FreeNotification(Target);
  delete Target;
  EXPECT_EQ(Watcher.Watched, nullptr);

  // The other direction: the freed watcher leaves no dangling entry behind in the target.
  TComponent Other(nullptr);
  auto* ShortLived = new TWatcher(nullptr);
  ShortLived->Watched = &Other;
  ShortLived->FreeNotification(&Other);
  delete ShortLived;  // Other must not notify a freed watcher when it goes
}

TEST(Components, OwnerAndItsComponentsHearOfInsertAndRemove) {
  struct TListener : TComponent {
    using TComponent::TComponent;
    void Notification(TComponent* C, TOperation Op) override {
      TComponent::Notification(C, Op);
      // Uses the name at the moment of the notice, so the components below are named before they
      // are inserted; on removal the name must still be readable.
      Heard.push_back((Op == opInsert ? "+" : "-") + C->Name);
    }
    std::vector<std::string> Heard;
  };
  TListener Owner(nullptr);
  auto* Sibling = new TListener(nullptr);
  Sibling->Name = "s";
  Owner.InsertComponent(Sibling);
  auto* Item = new TComponent(nullptr);
  Item->Name = "i";
  Owner.InsertComponent(Item);
  delete Item;
  EXPECT_EQ(Owner.Heard, (std::vector<std::string>{"+s", "+i", "-i"}));
  EXPECT_EQ(Sibling->Heard, (std::vector<std::string>{"+s", "+i", "-i"}));  // it hears of itself too
}

TEST(Components, StateShowsLoadingUntilLoadedAndDestroyingToOwnedComponents) {
  TComponent Loading(nullptr);
  Loading.SetLoading(true);
  EXPECT_TRUE(Loading.ComponentState() & csLoading);
  Loading.Loaded();
  EXPECT_FALSE(Loading.ComponentState() & csLoading);

  bool SawDestroying = false;
  struct TProbe : TComponent {
    TProbe(TComponent* Owner, bool& Flag) : TComponent(Owner), Flag_(Flag) {}
    // Looks at the owner from inside the destructor: the owner pointer must still be set there,
    // and csDestroying must be on before the owner frees its components. The answer goes to the
    // caller's flag, as the probe itself is gone afterwards.
    ~TProbe() override { Flag_ = Owner() && (Owner()->ComponentState() & csDestroying); }
    bool& Flag_;
  };
  auto* Owner = new TComponent(nullptr);
  new TProbe(Owner, SawDestroying);
  delete Owner;
  EXPECT_TRUE(SawDestroying);
}

// ---- geometry -------------------------------------------------------------------------------------

TEST(Geometry, SetBoundsWithTheSameBoundsSendsNothing) {
  TCountingParent Parent(nullptr);
  Parent.SetBounds(0, 0, 100, 100);
  auto* C = Child<TGraphicRecorder>(Parent, Bounds(10, 10, 20, 20));
  // Alignment stretches the child to the parent's width, so the bounds to repeat are read back
  // from it below, not taken from the creation call.
  C->SetAlign(alTop);
  const int Passes = Parent.Passes;
  C->Messages.clear();
  C->SetBounds(C->Left(), C->Top(), C->Width(), C->Height());
  EXPECT_TRUE(C->Messages.empty());
  EXPECT_EQ(Parent.Passes, Passes);

  // A real change is expected to send exactly one WindowPosChanged: the alignment pass it sets off
  // must not move the child again.
  C->SetHeight(30);
  EXPECT_EQ(C->Messages, std::vector<uint32_t>{wm::WindowPosChanged});
  EXPECT_GT(Parent.Passes, Passes);
}

TEST(Geometry, CoordinatesConvertThroughEveryParent) {
  TWinControl Root(nullptr);
  Root.SetBounds(100, 50, 300, 200);
  auto* Panel = Child<TWinControl>(Root, Bounds(10, 20, 100, 100));
  auto* Knob = Child<TGraphicControl>(*Panel, Bounds(5, 6, 10, 10));
  // Offsets add up along the parents: 1 + 5 + 10 + 100 = 116 and 2 + 6 + 20 + 50 = 78. Up to Root
  // only, its own position is left out: 16 and 28.
  EXPECT_EQ(Knob->ClientToScreen(TPoint{1, 2}), (TPoint{116, 78}));
  EXPECT_EQ(Knob->ScreenToClient(TPoint{116, 78}), (TPoint{1, 2}));
  EXPECT_EQ(Knob->ClientToParent(TPoint{1, 2}, &Root), (TPoint{16, 28}));
  EXPECT_EQ(Knob->ParentToClient(TPoint{16, 28}, &Root), (TPoint{1, 2}));
  // Panel is a child of Root, not one of its parents, so there is no path to convert along.
  EXPECT_THROW(Root.ClientToParent(TPoint{}, Panel), Exception);
}

// ---- alignment ------------------------------------------------------------------------------------

TEST(Alignment, EachKindTakesItsEdgeInOrderAndClientTakesTheRest) {
  // Top and bottom are laid out first, then left and right between them. With margins, Top ends at
  // 13 and takes 5 more, so Left starts at 18 + 3 = 21; Bottom starts at 75 and takes 3 more, so
  // Left ends at 72 - 5 = 67. Left takes up to 32 + 4 = 36 and Right from 156 - 2 = 154, which
  // leaves Client 36 + 2 = 38 to 154 - 4 = 150.
  struct TCase {
    const char* Name;
    bool WithMargins;
    TRect Top, Bottom, Left, Right, Client;
  };
  // Parent 200 x 100, padding 0; margins 2, 3, 4, 5 (left, top, right, bottom) when used.
  const TCase Cases[] = {
      {"plain", false, Rect(0, 0, 200, 10), Rect(0, 80, 200, 100), Rect(0, 10, 30, 80), Rect(160, 10, 200, 80),
       Rect(30, 10, 160, 80)},
      {"margins", true, Rect(2, 3, 196, 13), Rect(2, 75, 196, 95), Rect(2, 21, 32, 67), Rect(156, 21, 196, 67),
       Rect(38, 21, 150, 67)},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWinControl Parent(nullptr);
    Parent.SetBounds(0, 0, 200, 100);
    // Children are created and aligned in the reverse of the layout order, so the result can come
    // only from the kind of alignment.
    auto* Client = Child<TGraphicControl>(Parent, Bounds(0, 0, 5, 5));
    auto* Right = Child<TGraphicControl>(Parent, Bounds(0, 0, 40, 5));
    auto* Left = Child<TGraphicControl>(Parent, Bounds(0, 0, 30, 5));
    auto* Bottom = Child<TGraphicControl>(Parent, Bounds(0, 0, 5, 20));
    auto* Top = Child<TGraphicControl>(Parent, Bounds(0, 0, 5, 10));
    for (TControl* C : {static_cast<TControl*>(Client), static_cast<TControl*>(Right), static_cast<TControl*>(Left),
                        static_cast<TControl*>(Bottom), static_cast<TControl*>(Top)}) {
      // Margins are set in both cases, so the plain one also shows that they have no effect
      // without AlignWithMargins.
      C->Margins().SetBounds(2, 3, 4, 5);
      C->SetAlignWithMargins(Case.WithMargins);
    }
    Client->SetAlign(alClient);
    Right->SetAlign(alRight);
    Left->SetAlign(alLeft);
    Bottom->SetAlign(alBottom);
    Top->SetAlign(alTop);
    EXPECT_EQ(Top->BoundsRect(), Case.Top);
    EXPECT_EQ(Bottom->BoundsRect(), Case.Bottom);
    EXPECT_EQ(Left->BoundsRect(), Case.Left);
    EXPECT_EQ(Right->BoundsRect(), Case.Right);
    EXPECT_EQ(Client->BoundsRect(), Case.Client);

    Parent.SetBounds(0, 0, 300, 100);  // a wider parent: the right and client areas follow
    EXPECT_EQ(Right->Left(), Case.Right.Left + 100);
    EXPECT_EQ(Client->Width(), Case.Client.Width() + 100);
  }
}

TEST(Alignment, StackedTopControlsKeepTheirOrderAndPaddingShrinksTheArea) {
  TWinControl Parent(nullptr);
  Parent.SetBounds(0, 0, 100, 100);
  // Leaves the area 1 to 97 across and 2 to 96 down; the tops 5 and 50 decide which child goes
  // first, not the order of creation.
  Parent.Padding().SetBounds(1, 2, 3, 4);
  auto* Lower = Child<TGraphicControl>(Parent, Bounds(0, 50, 10, 10));
  auto* Upper = Child<TGraphicControl>(Parent, Bounds(0, 5, 10, 20));
  // Without the pause Lower would be aligned on its own first and move to the top, above Upper's
  // 5, and so keep the upper place.
  Parent.DisableAlign();  // one pass for both: the higher one goes first
  Lower->SetAlign(alTop);
  Upper->SetAlign(alTop);
  Parent.EnableAlign();
  EXPECT_EQ(Upper->BoundsRect(), Rect(1, 2, 97, 22));
  EXPECT_EQ(Lower->BoundsRect(), Rect(1, 22, 97, 32));
  Upper->SetVisible(false);  // a hidden control gives its room away
  EXPECT_EQ(Lower->Top(), 2);
}

TEST(Alignment, DisabledAlignmentRunsOncePendingPassOnEnable) {
  TCountingParent Parent(nullptr);
  Parent.SetBounds(0, 0, 100, 100);
  auto* A = Child<TGraphicControl>(Parent, Bounds(0, 0, 10, 10));
  auto* B = Child<TGraphicControl>(Parent, Bounds(0, 0, 10, 10));
  const int Before = Parent.Passes;
  Parent.DisableAlign();
  Parent.DisableAlign();
  A->SetAlign(alLeft);
  B->SetAlign(alClient);
  // Undoes just one of the two DisableAlign calls: no pass runs, and B keeps its width of 10.
  Parent.EnableAlign();
  EXPECT_EQ(Parent.Passes, Before);
  EXPECT_EQ(B->Width(), 10);
  Parent.EnableAlign();
  EXPECT_EQ(Parent.Passes, Before + 1);
  // A took 10 at the left, so B fills 10 to 100; both alignments were settled in the one pass.
  EXPECT_EQ(B->BoundsRect(), Rect(10, 0, 100, 100));
  Parent.EnableAlign();  // unbalanced: nothing happens
  EXPECT_EQ(Parent.Passes, Before + 1);
}

TEST(Alignment, AnchorsFollowTheParentsClientSize) {
  // An anchored edge keeps its distance to the parent's edge: here 150 to the right and 70 to the
  // bottom. With right alone the child's right edge moves to 300 - 150 = 150; with left and right
  // its width grows to 130. With no horizontal anchor the centre is scaled: 35 * 300 / 200 = 52.5,
  // less half the width is 37.5, rounded to 38.
  struct TCase {
    TAnchors Anchors;
    TRect After;
  };
  // Child at (20, 10, 30 x 20) in a 200 x 100 parent that grows to 300 x 150.
  const TCase Cases[] = {
      {akLeft | akTop, Rect(20, 10, 50, 30)},
      {akRight | akTop, Rect(120, 10, 150, 30)},
      {akLeft | akRight | akTop, Rect(20, 10, 150, 30)},
      {akLeft | akBottom, Rect(20, 60, 50, 80)},
      {akLeft | akTop | akRight | akBottom, Rect(20, 10, 150, 80)},
      {0, Rect(38, 20, 68, 40)},  // centre kept in proportion
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Anchors);
    TWinControl Parent(nullptr);
    Parent.SetBounds(0, 0, 200, 100);
    auto* C = Child<TGraphicControl>(Parent, Bounds(20, 10, 30, 20));
    C->SetAnchors(Case.Anchors);
    Parent.SetBounds(0, 0, 300, 150);
    EXPECT_EQ(C->BoundsRect(), Case.After);
    Parent.SetBounds(0, 0, 200, 100);  // and back again, exactly
    EXPECT_EQ(C->BoundsRect(), Rect(20, 10, 50, 30));
  }
}

// ---- scaling --------------------------------------------------------------------------------------

TEST(Scaling, ChangeScaleScalesEdgesMarginsAndTheOwnFontWithinOneToAThousand) {
  struct TCase {
    int32_t Size, M, D, Expected;
  };
  // Halves round up, 9 / 2 = 4.5 to 5, and the result is held to 1 to 1000: 600 doubled stops at
  // 1000, and a third of 1, which would round to 0, stays 1.
  const TCase Cases[] = {{9, 2, 1, 18}, {9, 1, 2, 5}, {600, 2, 1, 1000}, {1, 1, 3, 1}, {12, 3, 3, 12}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Size * 100 + Case.M * 10 + Case.D);
    TGraphicControl C(nullptr);
    C.Font().SetSize(Case.Size);
    C.ChangeScale(Case.M, Case.D);
    EXPECT_EQ(C.Font().Size(), Case.Expected);
  }
  TWinControl Parent(nullptr);
  Parent.SetBounds(0, 0, 100, 100);
  Parent.Font().SetSize(9);
  auto* A = Child<TGraphicControl>(Parent, Bounds(3, 3, 5, 5));
  auto* B = Child<TGraphicControl>(Parent, Bounds(8, 3, 5, 5));  // touches A on the right
  A->Margins().SetBounds(2, 2, 2, 2);
  Parent.ScaleBy(3, 2);
  // Edges are scaled, not sizes: 3 * 1.5 = 4.5 gives 5 and the right edge 8 * 1.5 gives 12, so the
  // width is 7. Scaling the width 5 to 7.5 and rounding to 8 would make A overlap B, whose left
  // edge 8 also becomes 12.
  EXPECT_EQ(A->BoundsRect(), Rect(5, 5, 12, 12));
  EXPECT_EQ(B->Left(), A->BoundsRect().Right);  // neighbours still touch
  EXPECT_EQ(A->Margins().Left(), 3);
  // 9 * 3 / 2 = 13.5 rounds to 14. The child must show the same number; scaled once more it would
  // be 21.
  EXPECT_EQ(Parent.Font().Size(), 14);
  EXPECT_EQ(A->Font().Size(), 14);  // a parent font is followed, not scaled twice
  EXPECT_TRUE(A->ParentFont());
}

// ---- hit testing and routing ------------------------------------------------------------------------

TEST(HitTesting, ControlAtPosFindsTheTopmostChildThatTakesThePoint) {
  TWinControl Parent(nullptr);
  Parent.SetBounds(0, 0, 100, 100);
  auto* Lower = Child<TGraphicControl>(Parent, Bounds(0, 0, 50, 50));
  auto* Upper = Child<TGraphicControl>(Parent, Bounds(20, 20, 50, 50));
  // Glass is on top at (25, 25) but answers 0 to CM_HITTEST, so the search goes on to Upper there
  // and to Lower at (5, 5).
  auto* Glass = Child<TSeeThrough>(Parent, Bounds(0, 0, 30, 30));
  auto* Window = Child<TWinControl>(Parent, Bounds(60, 60, 40, 40));
  auto* Inner = Child<TGraphicControl>(*Window, Bounds(0, 0, 10, 10));

  EXPECT_EQ(Parent.ControlAtPos(TPoint{25, 25}, false), Upper);
  EXPECT_EQ(Parent.ControlAtPos(TPoint{5, 5}, false), Lower);  // the non-solid control lets it through
  Upper->SendToBack();
  EXPECT_EQ(Parent.ControlAtPos(TPoint{25, 25}, false), Lower);
  Lower->SetEnabled(false);
  EXPECT_EQ(Parent.ControlAtPos(TPoint{25, 25}, false), Upper);
  // The second argument lets a disabled control be found; a hidden one stays out even then, as the
  // check after SetVisible shows.
  EXPECT_EQ(Parent.ControlAtPos(TPoint{25, 25}, true), Lower);
  Lower->SetVisible(false);
  EXPECT_EQ(Parent.ControlAtPos(TPoint{25, 25}, true), Upper);
  EXPECT_EQ(Parent.ControlAtPos(TPoint{65, 65}, false), Upper);  // windows only when asked for
  EXPECT_EQ(Parent.ControlAtPos(TPoint{65, 65}, false, true), Window);
  // The last argument goes into the found window: (65, 65) is (5, 5) in Window, inside Inner.
  EXPECT_EQ(Parent.ControlAtPos(TPoint{65, 65}, false, true, true), Inner);
  EXPECT_EQ(Parent.ControlAtPos(TPoint{99, 1}, false, true), nullptr);
  EXPECT_EQ(Glass->Perform(CM_HITTEST), 0);
}

TEST(Routing, MouseMessagesReachTheChildInItsCoordinatesAndPressReleaseIsAClick) {
  TWinRecorder Parent(nullptr);
  Parent.SetBounds(0, 0, 100, 100);
  auto* C = Child<TGraphicRecorder>(Parent, Bounds(10, 20, 30, 30));
  // C lies at (10, 20), so the parent's (15, 25) arrives as (5, 5).
  Press(Parent, wm::LButtonDown, 15, 25, MK_LBUTTON_BIT);
  EXPECT_EQ(GetCaptureControl(), C);  // a pressed control keeps the mouse
  Press(Parent, wm::MouseMove, 200, 200, MK_LBUTTON_BIT);  // outside: still the captured child's
  Press(Parent, wm::LButtonUp, 16, 26);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  Press(Parent, wm::LButtonDown, 15, 25);
  Press(Parent, wm::LButtonUp, 60, 60);  // released outside: no click
  // The high word names the extra button: 2 arrives as button 4. No release follows for it.
  Press(Parent, wm::XButtonDown, 15, 25, 2u << 16);
  Press(Parent, wm::LButtonDblClk, 15, 25);
  EXPECT_EQ(C->Events, (std::vector<std::string>{"down 0 5,5", "move 190,180", "click", "up 0 6,6", "down 0 5,5",
                                                "up 0 50,40", "down 4 5,5", "dblclick", "down 0 5,5 double"}));
  // Ends the press of the double click; without it C would keep the capture and receive the
  // messages meant for the parent.
  Press(Parent, wm::LButtonUp, 15, 25);
  Press(Parent, wm::LButtonDown, 80, 80);  // no child there: the parent's own
  Press(Parent, wm::LButtonUp, 80, 80);
  EXPECT_EQ(Parent.Events, (std::vector<std::string>{"down 0 80,80", "click", "up 0 80,80"}));
}

TEST(Routing, WithoutStandardEventsNoHandlerRunsButTheClickStill) {
  TWinControl Parent(nullptr);
  Parent.SetBounds(0, 0, 100, 100);
  auto* C = Child<TGraphicRecorder>(Parent, Bounds(0, 0, 50, 50));
  // The flag holds back MouseDown and MouseUp, but the press is still tracked, or the release
  // could not become a click.
  C->ControlStyle |= csNoStdEvents;
  Press(Parent, wm::LButtonDown, 5, 5);
  Press(Parent, wm::LButtonUp, 5, 5);
  EXPECT_EQ(C->Events, std::vector<std::string>{"click"});
}

TEST(Routing, EnterAndLeaveFollowThePointerAndParentsHearOfTheirChildren) {
  TWinRecorder Parent(nullptr);
  Parent.SetBounds(0, 0, 100, 100);
  auto* A = Child<TGraphicRecorder>(Parent, Bounds(0, 0, 40, 40));
  auto* B = Child<TGraphicRecorder>(Parent, Bounds(50, 50, 40, 40));
  std::vector<std::string> Log;
  struct TLogger {
    std::vector<std::string>* Log;
    void Enter(TObject* S) { Log->push_back("enter " + static_cast<TComponent*>(S)->Name); }
    void Leave(TObject* S) { Log->push_back("leave " + static_cast<TComponent*>(S)->Name); }
  } Logger{&Log};
  Parent.Name = "parent";
  A->Name = "a";
  B->Name = "b";
  for (TControl* C : {static_cast<TControl*>(&Parent), static_cast<TControl*>(A), static_cast<TControl*>(B)}) {
    C->OnMouseEnter = TNotifyEvent::Bind<&TLogger::Enter>(&Logger);
    C->OnMouseLeave = TNotifyEvent::Bind<&TLogger::Leave>(&Logger);
  }
  Press(Parent, wm::MouseMove, 5, 5);
  Press(Parent, wm::MouseMove, 6, 6);
  // Between the children: a ends at 40 and b begins at 50, so the pointer is over the parent
  // itself.
  Press(Parent, wm::MouseMove, 45, 45);
  Press(Parent, wm::MouseMove, 55, 55);
  Press(Parent, wm::MouseMove, 150, 55);  // out of the window
  EXPECT_EQ(Log, (std::vector<std::string>{"enter a", "leave a", "enter parent", "leave parent", "enter b", "leave b"}));
  // The parent heard of each child's enter with the child in LParam.
  EXPECT_EQ(std::count(Parent.Messages.begin(), Parent.Messages.end(), CM_MOUSEENTER), 3);
}

TEST(Routing, AFreedControlIsForgottenAsCaptureAndMouseControlAndHandlersHearOfIt) {
  // A lambda that captures nothing can still reach a static list; being static, it keeps its
  // entries between repeated runs and is cleared first.
  static std::vector<TControl*> Freed;
  Freed.clear();
  const TControlFreedHandler Handler = [](TControl* C) { Freed.push_back(C); };
  AddControlFreedHandler(Handler);
  TWinControl Parent(nullptr);
  Parent.SetBounds(0, 0, 100, 100);
  auto* C = Child<TGraphicControl>(Parent, Bounds(0, 0, 50, 50));
  Press(Parent, wm::MouseMove, 5, 5);
  Press(Parent, wm::LButtonDown, 5, 5);
  ASSERT_EQ(GetCaptureControl(), C);
  ASSERT_EQ(MouseControl(), C);
  delete C;
  EXPECT_EQ(GetCaptureControl(), nullptr);
  EXPECT_EQ(MouseControl(), nullptr);
  EXPECT_EQ(Freed, std::vector<TControl*>{C});
  Press(Parent, wm::LButtonUp, 5, 5);  // nothing left to route to
  // The handler is not tied to this test's controls: left in, it would go on logging the controls
  // of later tests.
  RemoveControlFreedHandler(Handler);
}

// ---- inheritance ----------------------------------------------------------------------------------

TEST(Inheritance, ColourFontAndShowHintFollowTheParentUntilSetOwn) {
  TWinControl Parent(nullptr);
  Parent.SetColor(0x123456);
  Parent.Font().SetSize(11);
  Parent.SetShowHint(true);
  auto* Panel = new TWinControl(&Parent);
  // Colour is followed only after this switch, and Panel needs it as well, since Knob takes its
  // colour from Panel. Font and ShowHint are followed without such a call.
  Panel->SetParentColor(true);
  Panel->SetParent(&Parent);
  auto* Knob = new TGraphicControl(&Parent);
  Knob->SetParentColor(true);
  Knob->SetParent(Panel);
  EXPECT_EQ(Knob->Color(), 0x123456u);
  EXPECT_EQ(Knob->Font().Size(), 11);
  EXPECT_TRUE(Knob->ShowHint());

  Parent.SetColor(0x654321);
  Parent.Font().SetName("Arial");
  Parent.SetShowHint(false);
  EXPECT_EQ(Knob->Color(), 0x654321u);  // through the panel, two levels down
  EXPECT_EQ(Knob->Font().Name(), "Arial");
  EXPECT_FALSE(Knob->ShowHint());

  // Setting a value of its own clears ParentFont and ParentColor, which is why the later changes
  // of the parent no longer arrive.
  Knob->Font().SetSize(20);
  Knob->SetColor(0x1);
  EXPECT_FALSE(Knob->ParentFont());
  EXPECT_FALSE(Knob->ParentColor());
  Parent.Font().SetSize(8);
  Parent.SetColor(0x2);
  EXPECT_EQ(Knob->Font().Size(), 20);
  EXPECT_EQ(Knob->Color(), 0x1u);
}

// ---- context popup, wheel, keys, broadcast ----------------------------------------------------------

TEST(ContextPopup, TheControlUnderThePointOpensItsMenuUnlessHandled) {
  TWinControl Parent(nullptr);
  Parent.SetBounds(100, 100, 100, 100);
  auto* C = Child<TGraphicControl>(Parent, Bounds(10, 10, 30, 30));
  auto* Menu = new TTestMenu(&Parent);
  C->SetPopupMenu(Menu);
  // The point is in screen coordinates: with Parent at (100, 100) it is (15, 20) in Parent and (5,
  // 10) in C, so C's menu opens, and the result 1 says that the message was handled.
  EXPECT_EQ(Parent.Perform(wm::ContextMenu, 0, PointToLParam(115, 120)), 1);
  ASSERT_EQ(Menu->Opened.size(), 1u);
  EXPECT_EQ(Menu->Opened[0], (TPoint{115, 120}));
  EXPECT_EQ(Menu->PopupComponent, C);
  // From the keyboard (-1, -1) the menu opens at the control's corner.
  C->Perform(wm::ContextMenu, 0, PointToLParam(-1, -1));
  EXPECT_EQ(Menu->Opened.back(), (TPoint{110, 110}));

  struct THandler {
    void Handle(TObject*, TPoint, bool& Handled) { Handled = true; }
  } Handler;
  C->OnContextPopup = TContextPopupEvent::Bind<&THandler::Handle>(&Handler);
  EXPECT_EQ(Parent.Perform(wm::ContextMenu, 0, PointToLParam(115, 120)), 1);
  // Still the two openings from before: the handler reported the popup as handled, so the menu
  // stayed shut though the result is again 1.
  EXPECT_EQ(Menu->Opened.size(), 2u);

  delete Menu;  // a freed menu is forgotten by the control that borrowed it
  EXPECT_EQ(C->PopupMenu(), nullptr);
}

TEST(Wheel, HandledByTheControlOrPassedToItsParentNotchByNotch) {
  TWinControl Parent(nullptr);
  auto* C = Child<TGraphicControl>(Parent, Bounds(0, 0, 10, 10));
  struct TWheel {
    std::vector<std::string> Log;
    bool Take = false;
    void Wheel(TObject*, TShiftState, int32_t Delta, TPoint, bool& Handled) {
      Log.push_back("wheel " + std::to_string(Delta));
      // Take is false for the child, so its notch events get their turn and the parent may be
      // asked; it is true for the parent, which ends the search there.
      Handled = Take;
    }
    void Up(TObject*, TShiftState, TPoint, bool& Handled) {
      Log.push_back("up");
      Handled = true;
    }
    // Leaves Handled as it came, so a notch down counts as not handled and goes on to the parent.
    void Down(TObject*, TShiftState, TPoint, bool& Handled) { Log.push_back("down"); }
  } Child, Owner;
  C->OnMouseWheel = TMouseWheelEvent::Bind<&TWheel::Wheel>(&Child);
  C->OnMouseWheelUp = TMouseWheelUpDownEvent::Bind<&TWheel::Up>(&Child);
  C->OnMouseWheelDown = TMouseWheelUpDownEvent::Bind<&TWheel::Down>(&Child);
  Parent.OnMouseWheel = TMouseWheelEvent::Bind<&TWheel::Wheel>(&Owner);
  Owner.Take = true;
  const auto Wheel = [&](int16_t Delta) {
    // The delta travels in the high word. Going through uint16_t keeps the sign from filling the
    // upper bits: -120 becomes 0xFF88, and WParam 0xFF880000.
    return C->Perform(CM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(Delta)) << 16, 0);
  };
  EXPECT_EQ(Wheel(60), 1);   // half a notch: not handled here, the parent takes it
  // 60 + 60 = 120, so Up runs and takes it, and the parent's log has no entry for this step.
  // Nothing is left over, so the next -120 is a whole notch.
  EXPECT_EQ(Wheel(60), 1);   // the second half completes a notch upwards
  EXPECT_EQ(Wheel(-120), 1); // a notch down is not handled by the child: the parent's again
  EXPECT_EQ(Child.Log, (std::vector<std::string>{"wheel 60", "wheel 60", "up", "wheel -120", "down"}));
  EXPECT_EQ(Owner.Log, (std::vector<std::string>{"wheel 60", "wheel -120"}));
}

TEST(Keys, AKeyTheHandlerSetsToZeroCountsAsHandled) {
  TWinControl C(nullptr);
  struct TKeys {
    // The key comes by reference: 'A' is set to 0 and Perform answers 1, while 'B' is left alone
    // and the answer is 0.
    void Down(TObject*, uint16_t& Key, TShiftState) {
      if (Key == 'A') Key = 0;
    }
  } Keys;
  C.OnKeyDown = TKeyEvent::Bind<&TKeys::Down>(&Keys);
  EXPECT_EQ(C.Perform(CN_KEYDOWN, 'A', 0), 1);
  EXPECT_EQ(C.Perform(CN_KEYDOWN, 'B', 0), 0);
}

TEST(Broadcast, StopsAtTheFirstChildThatAnswers) {
  TWinControl Parent(nullptr);
  auto* A = Child<TWinRecorder>(Parent, Bounds(0, 0, 1, 1));
  struct TAnswering : TGraphicControl {
    using TGraphicControl::TGraphicControl;
    void Dispatch(TMessage& M) override {
      if (M.Msg == CM_DIALOGKEY) {
        // A result other than 0 counts as an answer and ends the round; the 7 also shows that it
        // reaches the caller's message unchanged.
        M.Result = 7;
        return;
      }
      TGraphicControl::Dispatch(M);
    }
  };
  Child<TAnswering>(Parent, Bounds(0, 0, 1, 1));
  TMessage Message{CM_DIALOGKEY, 13, 0, 0};
  Parent.Broadcast(Message);
  EXPECT_EQ(Message.Result, 7);
  EXPECT_TRUE(std::find(A->Messages.begin(), A->Messages.end(), CM_DIALOGKEY) == A->Messages.end());  // windowed after windowless
}
