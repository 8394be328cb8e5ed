// The touch engine fed with input arrays: what each control's DoTouch sees, record bookkeeping,
// lost contact-ups, controls that go away, and handlers that re-enter the engine.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "TouchTools.h"

namespace {

using vcl::TPoint;
using vcl::TRect;

// A control at a screen rectangle that keeps a copy of every delivery.
class TFakeControl final : public ITouchTarget {
 public:
  TFakeControl(TTouchEngine& Engine, TRect ScreenBounds) : Engine_(Engine), Bounds(ScreenBounds) {}
  // For the control at 200..300, screen point (210, 10) becomes client point (10, 10).
  TPoint TouchScreenToClient(const TPoint& P) override { return {P.X - Bounds.Left, P.Y - Bounds.Top}; }
  // The contacts are copied before During runs, so Deliveries shows them as they were handed over,
  // whatever the handler then changes. A handler that throws still leaves its delivery recorded.
  void DoTouch() override {
    std::vector<TTouchContact> Seen;
    for (int32_t I = 0; I < Engine_.ContactCount(); ++I) Seen.push_back(Engine_.Contact(I));
    Deliveries.push_back(Seen);
    if (During) During();
  }
  std::vector<uint32_t> IdsOf(size_t Delivery) const {
    std::vector<uint32_t> Ids;
    for (const TTouchContact& C : Deliveries.at(Delivery)) Ids.push_back(C.Id);
    return Ids;
  }

  TTouchEngine& Engine_;
  TRect Bounds;
  std::vector<std::vector<TTouchContact>> Deliveries;
  std::function<void()> During;
};

// Controls are found by screen rectangle; physical points are twice the logical ones.
class TFakeEnvironment final : public TTouchEnvironment {
 public:
  std::vector<TFakeControl*> Controls;
  ITouchTarget* TouchTargetAt(const TPoint& P) override {
    // The first match in Controls wins. Right and bottom edges are outside: x = 100 no longer hits
    // a control that spans 0..100.
    for (TFakeControl* C : Controls)
      if (P.X >= C->Bounds.Left && P.X < C->Bounds.Right && P.Y >= C->Bounds.Top && P.Y < C->Bounds.Bottom)
        return C;
    return nullptr;
  }
  TPoint PhysicalToLogical(ITouchTarget*, const TPoint& P) override { return {P.X / 2, P.Y / 2}; }
};

// An input at a logical screen point (hundredths of a physical pixel on the wire).
TTouchInput In(uint32_t Id, uint32_t Flags, float X, float Y) {
  TTouchInput I;
  I.Id = Id;
  I.Flags = Flags;
  // Doubling for the physical pixel and 100 for the hundredths make the factor 200: logical 10
  // goes out as 2000, which is physical pixel 20.
  I.X = static_cast<int32_t>(X * 200);
  I.Y = static_cast<int32_t>(Y * 200);
  return I;
}

class TouchEngine : public ::testing::Test {
 protected:
  // A and B leave a gap from x = 100 to 200. Form is not in Controls, so a point in the gap finds
  // no target.
  TouchEngine() : A(Engine, {0, 0, 100, 100}), B(Engine, {200, 0, 300, 100}), Form(Engine, {0, 0, 400, 400}) {
    Env.Controls = {&A, &B};
    Engine.SetEnvironment(&Env);
  }
  void Send(std::vector<TTouchInput> Inputs) {
    // Form stands for the window that received the message. Inputs is the call's own copy, so a
    // nested Send from a handler cannot disturb it.
    Engine.HandleTouchInputs(&Form, Inputs.data(), static_cast<int32_t>(Inputs.size()));
  }

  TFakeEnvironment Env;
  // The engine must be declared before the controls, which keep a reference to it, so that it is
  // built first and destroyed last.
  TTouchEngine Engine;
  TFakeControl A, B, Form;
};

TEST_F(TouchEngine, DownAndUpInOneMessageAreTwoDeliveries) {
  // Both inputs have the same id. Folding them into one delivery would hide either the down or the
  // up from the control.
  Send({In(1, tfDown | tfInRange | tfPrimary, 10, 10), In(1, tfUp | tfPrimary, 12, 10)});
  ASSERT_EQ(A.Deliveries.size(), 2u);
  EXPECT_TRUE(A.Deliveries[0].at(0).WentDown());
  EXPECT_TRUE(A.Deliveries[0].at(0).IsNewControl());
  EXPECT_TRUE(A.Deliveries[1].at(0).WentUp());
  EXPECT_FALSE(A.Deliveries[1].at(0).WentDown());
  EXPECT_EQ(Engine.RecordCount(), 0);
}

TEST_F(TouchEngine, TwoControlsKeepTheirOwnRecords) {
  // x = 10 and 20 lie in A and 210 lies in B, so A gets contacts 1 and 3 in one delivery and B
  // gets contact 2 in its own.
  Send({In(1, tfDown, 10, 10), In(2, tfDown, 210, 10), In(3, tfDown, 20, 20)});
  ASSERT_EQ(A.Deliveries.size(), 1u);
  ASSERT_EQ(B.Deliveries.size(), 1u);
  EXPECT_EQ(A.IdsOf(0), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(B.IdsOf(0), std::vector<uint32_t>{2});
  EXPECT_TRUE(A.Deliveries[0][0].IsNewControl());
  EXPECT_FALSE(A.Deliveries[0][1].IsNewControl());  // A already had a contact
  // A contact stays with its control when it moves over another one.
  Send({In(1, tfMove, 220, 10), In(2, tfMove, 210, 10), In(3, tfMove, 20, 20)});
  ASSERT_EQ(A.Deliveries.size(), 2u);
  EXPECT_EQ(A.IdsOf(1), (std::vector<uint32_t>{1, 3}));
  // The position is still in A's client coordinates and may lie outside its width of 100.
  EXPECT_FLOAT_EQ(A.Deliveries[1][0].X, 220);
  EXPECT_EQ(B.Deliveries.size(), 1u);  // contact 2 did not change
}

TEST_F(TouchEngine, HoverIsDeliveredOnceAndDropped) {
  // In range without a down is a hovering contact. It reaches the control once, but no record is
  // kept for later messages.
  Send({In(5, tfInRange, 30, 30)});
  ASSERT_EQ(A.Deliveries.size(), 1u);
  EXPECT_TRUE(A.Deliveries[0][0].InRangeOnly());
  EXPECT_FALSE(A.Deliveries[0][0].IsNewControl());
  EXPECT_EQ(Engine.RecordCount(), 0);
}

TEST_F(TouchEngine, AStillContactIsNotDeliveredAgain) {
  Send({In(1, tfDown | tfPrimary, 10, 10)});
  // Down has become move, but the position is the same, so the control hears nothing. One logical
  // pixel further, below, is enough for a delivery.
  Send({In(1, tfMove | tfPrimary, 10, 10)});
  Send({In(1, tfMove | tfPrimary, 10, 10)});
  EXPECT_EQ(A.Deliveries.size(), 1u);
  Send({In(1, tfMove | tfPrimary, 11, 10)});
  EXPECT_EQ(A.Deliveries.size(), 2u);
}

TEST_F(TouchEngine, PositionsDeltasAndControlDataAcrossDeliveries) {
  A.During = [this] {
    // This must be a reference: Advance and the write to ControlData have to reach the engine's
    // own contact to be there at the next delivery.
    TTouchContact& C = Engine.Contact(0);
    if (C.WentDown()) {
      C.Advance();
      C.ControlData[0] = 42;
    }
  };
  TTouchInput Down = In(1, tfDown, 0, 0);
  Down.X = 2040;  // 20.40 physical pixels: logical 10 with the fraction 0.40 beside it
  // 40.25 physical pixels give logical 20 with the fraction 0.25 added unscaled, so 20.25.
  Down.Y = 4025;
  Down.Time = 100;
  // The mask marks the contact size as valid. The size is only divided by 100, 850 to 8.5, and not
  // halved like the position. The move below has no mask, and its width reads -1.
  Down.Mask = kTouchMaskContactArea;
  Down.ContactWidth = 850;
  Down.ContactHeight = 1200;
  Send({Down});
  const TTouchContact& First = A.Deliveries.at(0).at(0);
  EXPECT_NEAR(First.X, 10.40f, 1e-4);
  EXPECT_NEAR(First.Y, 20.25f, 1e-4);
  EXPECT_FLOAT_EQ(First.ContactWidth, 8.5f);
  EXPECT_FLOAT_EQ(First.ContactHeight, 12.0f);
  EXPECT_EQ(First.ControlData[1], -1);

  TTouchInput Move = In(1, tfMove, 0, 0);
  // 26.40 physical becomes 13.40 and 48.25 becomes 24.25. Against 10.40 and 20.25 from the first
  // delivery that makes deltas of 3 and 4.
  Move.X = 2640;  // three logical pixels right, four down
  Move.Y = 4825;
  Move.Time = 130;
  Send({Move});
  const TTouchContact& Second = A.Deliveries.at(1).at(0);
  EXPECT_EQ(Second.ControlData[0], 42);  // written in the first DoTouch, kept
  EXPECT_EQ(Second.StartTime, 100u);
  EXPECT_FLOAT_EQ(Second.ContactWidth, -1);
  float DX = 0, DY = 0;
  ASSERT_TRUE(Second.Delta(DX, DY));
  EXPECT_NEAR(DX, 3, 1e-4);
  EXPECT_NEAR(DY, 4, 1e-4);
  TTouchContact Hovering = Second;
  // A contact that merely hovers has no delta, even with the positions of a real move in it.
  Hovering.Flags = tfInRange;
  EXPECT_FALSE(Hovering.Delta(DX, DY));
}

TEST_F(TouchEngine, ALostUpLeavesNothingBehind) {
  Send({In(1, tfDown, 10, 10)});
  // The up of contact 1 never came; the system reuses the id for a new down on B.
  Send({In(1, tfDown, 210, 10)});
  ASSERT_EQ(Engine.RecordCount(), 1);
  EXPECT_EQ(Engine.Record(0).Control, &B);
  EXPECT_TRUE(Engine.Record(0).IsNewControl());
  Send({In(1, tfUp, 210, 10)});
  EXPECT_EQ(Engine.RecordCount(), 0);
  // A is not sent an up in place of the lost one; its record just disappears.
  EXPECT_EQ(A.Deliveries.size(), 1u);
  EXPECT_EQ(B.Deliveries.size(), 2u);
}

TEST_F(TouchEngine, HiddenOrFreedControlsLoseTheirRecords) {
  Send({In(1, tfDown, 10, 10), In(2, tfDown, 210, 10)});
  Engine.TargetGone(&A);
  // Removing the window control clears WindowControl() but leaves the records of other controls
  // alone, so B's contact survives.
  Engine.TargetGone(&Form);
  ASSERT_EQ(Engine.RecordCount(), 1);
  EXPECT_EQ(Engine.Record(0).Control, &B);
  EXPECT_EQ(Engine.WindowControl(), nullptr);
  // The point still lies over A, but without a down these inputs start no new record.
  Send({In(1, tfMove, 15, 10), In(1, tfUp, 15, 10)});
  EXPECT_EQ(A.Deliveries.size(), 1u);
  EXPECT_EQ(Engine.RecordCount(), 1);
}

TEST_F(TouchEngine, AControlThatGoesAwayDuringDeliveryIsNotServedAgain) {
  // A's handler hides B before B's turn in the same delivery.
  A.During = [this] { Engine.TargetGone(&B); };
  // A is served before B, and B's contact is already recorded when A's handler removes it.
  Send({In(1, tfDown, 10, 10), In(2, tfDown, 210, 10)});
  EXPECT_EQ(A.Deliveries.size(), 1u);
  EXPECT_TRUE(B.Deliveries.empty());
  ASSERT_EQ(Engine.RecordCount(), 1);
  EXPECT_EQ(Engine.Record(0).Control, &A);
}

TEST_F(TouchEngine, AHandlerThatPumpsMessagesReentersSafely) {
  // While A handles its down, a nested touch message arrives: B goes down, A's contact moves.
  bool Nested = false;
  std::vector<uint32_t> IdsAfterNested;
  A.During = [&] {
    // The nested move makes A's handler run again; without this guard it would send messages
    // without end.
    if (Nested) return;
    Nested = true;
    Send({In(2, tfDown, 210, 10), In(1, tfMove, 30, 10)});
    IdsAfterNested.clear();
    // The nested message served B with contact 2. Reading the contacts again shows that A's own
    // list is back in place afterwards.
    for (int32_t I = 0; I < Engine.ContactCount(); ++I) IdsAfterNested.push_back(Engine.Contact(I).Id);
  };
  Send({In(1, tfDown, 10, 10)});
  EXPECT_EQ(IdsAfterNested, std::vector<uint32_t>{1});  // A still reads its own snapshot
  ASSERT_EQ(B.Deliveries.size(), 1u);
  // A saw the down, then the nested move: nothing skipped, nothing twice.
  ASSERT_EQ(A.Deliveries.size(), 2u);
  EXPECT_TRUE(A.Deliveries[0][0].WentDown());
  EXPECT_FALSE(A.Deliveries[1][0].WentDown());
  EXPECT_FLOAT_EQ(A.Deliveries[1][0].X, 30);
  ASSERT_EQ(Engine.RecordCount(), 2);
  Send({In(1, tfUp, 30, 10), In(2, tfUp, 210, 10)});
  EXPECT_EQ(Engine.RecordCount(), 0);
  EXPECT_EQ(A.Deliveries.size(), 3u);
}

TEST_F(TouchEngine, AFailingHandlerCostsOnlyItsOwnDelivery) {
  A.During = [] { throw std::runtime_error("handler failed"); };
  // The exception must not leave HandleTouchInputs, or B would miss its turn and the test would
  // end here.
  Send({In(1, tfDown, 10, 10), In(2, tfDown, 210, 10)});
  EXPECT_EQ(B.Deliveries.size(), 1u);
  // A's handler throws again on the up, yet the records of both contacts must still be removed.
  Send({In(1, tfUp, 10, 10), In(2, tfUp, 210, 10)});
  EXPECT_EQ(A.Deliveries.size(), 2u);
  EXPECT_EQ(Engine.RecordCount(), 0);
}

TEST_F(TouchEngine, TouchesOutsideTouchControlsAreIgnored) {
  // All three points lie between A and B. The down finds no target, so the move and the up have no
  // record to belong to.
  Send({In(1, tfDown, 150, 10), In(1, tfMove, 160, 10), In(1, tfUp, 160, 10)});
  EXPECT_EQ(Engine.RecordCount(), 0);
  EXPECT_TRUE(A.Deliveries.empty());
  EXPECT_TRUE(B.Deliveries.empty());
}

TEST(TouchHitRects, FormOffersItsBorderOrItsWholeRect) {
  const TRect Form{100, 50, 400, 250};
  // These are four border widths and not a rectangle. The strips follow from them: top ends at 50
  // + 6 = 56, bottom starts at 250 - 7 = 243, left ends at 100 + 4 = 104 and right starts at 400 -
  // 5 = 395.
  const TRect Border{4, 6, 5, 7};
  struct TCase {
    const char* Name;
    TRect Border;
    bool Resizable, WidthFixed, HeightFixed;
    uint32_t Options;
    std::vector<TRect> Expected;
  } Cases[] = {
      {"touch target: the whole form", {}, false, true, true, 0x600, {Form}},
      {"resizable: four strips", Border, true, false, false, 0x200,
       {{100, 50, 400, 56}, {100, 243, 400, 250}, {100, 50, 104, 250}, {395, 50, 400, 250}}},
      {"height fixed: left and right", Border, true, false, true, 0, {{100, 50, 104, 250}, {395, 50, 400, 250}}},
      {"width fixed: top and bottom", Border, true, true, false, 0, {{100, 50, 400, 56}, {100, 243, 400, 250}}},
      {"not resizable", Border, false, false, false, 0x200, {}},
      {"no border", {}, true, false, false, 0, {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The lists are compared in order, so the strips must come as top, bottom, left, right. They
    // overlap in the corners.
    EXPECT_EQ(FormTouchHitRects(Form, C.Border, C.Resizable, C.WidthFixed, C.HeightFixed, C.Options), C.Expected);
  }
}

TEST(TouchGestures, AnOpenMenuBlocksGesturesOutsideItsWindows) {
  using A = TGestureNotifyAction;
  // The menu's own windows keep the default even when the menu closes on an outside click, as the
  // last case shows. Outside them that setting decides between closing the menu and blocking.
  struct TCase {
    bool MenuActive, IsMenuWindow, ClosesOnClickOutside;
    A Expected;
  } Cases[] = {{false, false, false, A::Default}, {true, false, false, A::BlockAll},
               {true, true, false, A::Default}, {true, false, true, A::CloseMenuThenDefault},
               {true, true, true, A::Default}};
  for (const TCase& C : Cases)
    EXPECT_EQ(GestureNotifyAction(C.MenuActive, C.IsMenuWindow, C.ClosesOnClickOutside), C.Expected)
        << C.MenuActive << C.IsMenuWindow << C.ClosesOnClickOutside;
}

}  // namespace
