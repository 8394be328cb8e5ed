// Gesture messages of a window without a handle (both trees): the record read through an installed
// reader goes to the control under its point, windowless children included, or to the control that
// began the running gesture until its end flag; unhandled ones go on to the parents and then to the
// default handling; a handled record is freed exactly once, an unhandled one never here.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Controls.h"

using namespace vcl;

namespace {

// Records fed by the test, keyed by the message's LParam, and the frees of each.
class TScriptedGestures final : public TGestureReader {
 public:
  TScriptedGestures() { SetGestureReader(this); }
  ~TScriptedGestures() override { SetGestureReader(nullptr); }
  intptr_t Add(uint32_t Id, uint32_t Flags, TPoint Screen) {
    const intptr_t Handle = Next++;
    Records[Handle] = TGestureEventInfo{Id, Flags, Screen, 100};
    return Handle;
  }
  bool Read(intptr_t Handle, TGestureEventInfo& Info) override {
    const auto It = Records.find(Handle);
    if (It == Records.end()) return false;
    Info = It->second;
    return true;
  }
  void Close(intptr_t Handle) override { ++Closed[Handle]; }
  std::map<intptr_t, TGestureEventInfo> Records;
  std::map<intptr_t, int> Closed;
  intptr_t Next = 0x100;
};

// Who was offered a gesture, with the point in its own client coordinates.
std::vector<std::string> Offers;

template <class Base>
class TGestureProbe : public Base {
 public:
  TGestureProbe(const char* Name, bool Handles) : Base(nullptr), Name_(Name), Handles_(Handles) {}
  bool DoGesture(const TGestureEventInfo& Info) override {
    Offers.push_back(std::string(Name_) + " " + std::to_string(Info.GestureId) + " " + std::to_string(Info.Location.X) +
                     "," + std::to_string(Info.Location.Y));
    return Handles_ || Base::DoGesture(Info);
  }

 private:
  const char* Name_;
  bool Handles_;
};

// A window at (100, 50) on the screen: a knob-like child at (10, 10, 40, 40) that handles
// gestures and a label-like one at (60, 10, 90, 40) that does not.
struct TWindowFixture {
  TWindowFixture() {
    Offers.clear();
    Window.SetBounds(100, 50, 200, 100);
    Knob->SetBounds(10, 10, 30, 30);
    Label->SetBounds(60, 10, 30, 30);
    Knob->SetParent(&Window);
    Label->SetParent(&Window);
  }
  ~TWindowFixture() { GestureRoute().Clear(); }
  intptr_t Send(uint32_t Id, uint32_t Flags, TPoint Screen) {
    const intptr_t Handle = Gestures.Add(Id, Flags, Screen);
    Window.Perform(kGestureMessage, Id, Handle);
    return Handle;
  }
  TScriptedGestures Gestures;
  TGestureProbe<TWinControl> Window{"window", false};
  TGestureProbe<TGraphicControl>* Knob = new TGestureProbe<TGraphicControl>("knob", true);
  TGestureProbe<TGraphicControl>* Label = new TGestureProbe<TGraphicControl>("label", false);
};

TEST(ControlsGesture, GoesToTheControlUnderThePointAndTheHandledRecordIsFreedOnce) {
  const struct {
    const char* Name;
    TPoint Screen;
    std::vector<std::string> Offers;
    int Frees;  // 0: left to the default handling
  } Cases[] = {
      {"over the knob", {125, 70}, {"knob 6 15,10"}, 1},
      {"over the label: passed on to its window", {165, 75}, {"label 6 5,15", "window 6 65,25"}, 0},
      {"over neither", {250, 120}, {"window 6 150,70"}, 0},
  };
  for (const auto& C : Cases) {
    TWindowFixture F;
    const intptr_t Handle = F.Send(gidTwoFingerTap, gfBegin | gfEnd, C.Screen);
    EXPECT_EQ(Offers, C.Offers) << C.Name;
    EXPECT_EQ(F.Gestures.Closed[Handle], C.Frees) << C.Name;
  }
}

TEST(ControlsGesture, TheControlThatBeganKeepsTheGestureUntilItsEnd) {
  TWindowFixture F;
  F.Send(gidBegin, 0, {125, 70});  // the touch interaction: the window system's
  F.Send(gidZoom, gfBegin, {125, 70});
  F.Send(gidZoom, 0, {165, 75});   // the fingers moved over the label
  F.Send(gidZoom, gfEnd, {250, 120});
  F.Send(gidEnd, 0, {250, 120});
  EXPECT_EQ(Offers, (std::vector<std::string>{"knob 3 15,10", "knob 3 55,15", "knob 3 140,60"}));
  Offers.clear();
  F.Send(gidRotate, gfBegin, {165, 75});  // the next gesture is the label's again
  EXPECT_EQ(Offers, (std::vector<std::string>{"label 5 5,15", "window 5 65,25"}));
  for (const auto& [Handle, Frees] : F.Gestures.Closed) EXPECT_EQ(Frees, 1) << Handle;
  EXPECT_EQ(F.Gestures.Closed.size(), 3u) << "the three records the knob handled";
}

TEST(ControlsGesture, AFreedHolderIsForgottenAndUnreadableRecordsGetDefaultHandling) {
  TWindowFixture F;
  F.Send(gidZoom, gfBegin, {125, 70});
  delete F.Knob;
  Offers.clear();
  F.Send(gidZoom, 0, {125, 70});
  EXPECT_EQ(Offers, (std::vector<std::string>{"window 3 25,20"}));
  Offers.clear();
  F.Window.Perform(kGestureMessage, gidZoom, 0x7777);  // a handle the reader cannot read
  EXPECT_TRUE(Offers.empty());
  EXPECT_EQ(F.Gestures.Closed.count(0x7777), 0u);
}

}  // namespace
