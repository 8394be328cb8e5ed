// The controls' registrations with the shared animation timer, through a recording timer object:
// the immediate first call, removal of every registration of a target, and the interval (0 or
// below stored as 1 ms) feeding the smoothing coefficient.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "QuickAnim.h"
#include "QuickDispMetrics.h"

namespace {

// The recorder stands in for the shared animation timer. The FcAnimTimer has to stay its first
// member, because Of turns the pointer handed to the table functions back into the whole recorder.
// What the unit under test does to the timer lands in the other members, where the tests read it.
struct TRecordingTimer {
  FcAnimTimer Object;
  std::vector<std::pair<FcAnimProc, void*>> Registered;
  int32_t Interval = 20;
  int32_t Releases = 0;
};
TRecordingTimer* Recorder = nullptr;

TRecordingTimer& Of(FcAnimTimer* T) { return *reinterpret_cast<TRecordingTimer*>(T); }

int32_t FC_API TicksDue(FcAnimTimer*) { return 3; }
int32_t FC_API IntervalOf(FcAnimTimer* T) { return Of(T).Interval; }
// Mirrors the lower limit the tests rely on: 0 and -40 are both stored as 1, while 50 stays 50.
void FC_API SetIntervalOf(FcAnimTimer* T, int32_t Ms) { Of(T).Interval = std::clamp(Ms, 1, 10000); }
int32_t FC_API Pump(FcAnimTimer*) { return 0; }
void FC_API Release(FcAnimTimer* T) { ++Of(T).Releases; }
// The pair of procedure and target is the key, so one target may hold several procedures. A new
// pair answers 1 and a known one 2, which lets the caller tell a first start from a repeated one.
int32_t FC_API Register(FcAnimTimer* T, FcAnimProc P, void* Target) {
  auto& R = Of(T).Registered;
  if (std::find(R.begin(), R.end(), std::make_pair(P, Target)) != R.end()) return 2;
  R.emplace_back(P, Target);
  return 1;
}
int32_t FC_API Unregister(FcAnimTimer* T, FcAnimProc P, void* Target) {
  return std::erase(Of(T).Registered, std::make_pair(P, Target)) != 0;
}
int32_t FC_API UnregisterAll(FcAnimTimer* T, void* Target) {
  return std::erase_if(Of(T).Registered, [&](const auto& E) { return E.second == Target; }) != 0;
}
int32_t FC_API Count(FcAnimTimer* T) { return static_cast<int32_t>(Of(T).Registered.size()); }
// The entries are matched by position, so their order has to follow the members of FcAnimTimerOps.
const FcAnimTimerOps RecordingOps = {TicksDue, IntervalOf, SetIntervalOf, Pump, Release,
                                     Register, Unregister, UnregisterAll, Count};

FcAnimTimer* FC_API AcquireRecorder() { return &Recorder->Object; }
FcAnimTimer* FC_API AcquireNothing() { return nullptr; }

int Calls = 0;
void FC_API CountCall(void*) { ++Calls; }
void FC_API OtherStep(void*) {}

class QuickAnimTest : public ::testing::Test {
 protected:
  TRecordingTimer Timer;
  void SetUp() override {
    Timer.Object.Ops = &RecordingOps;
    // Set before the source is installed, because AcquireRecorder dereferences Recorder.
    Recorder = &Timer;
    Calls = 0;
    SetAnimTimerSource(&AcquireRecorder);
    InitQuickAnimUnit();
  }
  void TearDown() override {
    // Finalizing comes first, while the source and the recorder are still in place.
    FinalizeQuickAnimUnit();
    SetAnimTimerSource(nullptr);
    Recorder = nullptr;
  }
};

TEST_F(QuickAnimTest, StartCallsOnceForANewRegistrationOnly) {
  int A = 0, B = 0;
  EXPECT_TRUE(StartAnim(true, &CountCall, &A));
  EXPECT_EQ(Calls, 1);
  EXPECT_TRUE(StartAnim(true, &CountCall, &A));  // already there: no second immediate call
  EXPECT_EQ(Calls, 1);
  EXPECT_TRUE(StartAnim(false, &CountCall, &B));
  EXPECT_TRUE(StartAnim(false, &OtherStep, &A));
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(AnimTicksDue(), 3);
  // At this point A holds CountCall and OtherStep and B holds CountCall. Removal goes by target
  // alone, so both entries of A vanish and only B's is left.
  StopAllAnims(&A);  // a control that goes away leaves no registration behind
  ASSERT_EQ(Timer.Registered.size(), 1u);
  EXPECT_EQ(Timer.Registered[0].second, &B);
  EXPECT_TRUE(StopAnim(&CountCall, &B));
  EXPECT_FALSE(StopAnim(&CountCall, &B));
  FinalizeQuickAnimUnit();
  EXPECT_EQ(Timer.Releases, 1);
}

TEST_F(QuickAnimTest, IntervalFeedsTimerAndSmoothing) {
  const struct { int32_t Set, Stored; } Cases[] = {{16, 16}, {0, 1}, {-40, 1}, {50, 50}};
  for (const auto& C : Cases) {
    SetAnimInterval(C.Set);
    EXPECT_EQ(Timer.Interval, C.Stored);
    EXPECT_EQ(AnimInterval(), C.Stored);
    EXPECT_FLOAT_EQ(InterfaceSettings().SmoothingCoefficient,
                    SmoothingCoefficientFor(InterfaceSettings().SmoothingFactor, C.Stored));
    EXPECT_LT(InterfaceSettings().SmoothingCoefficient, 1.0f);  // smoothing is on
  }
  // The interface settings read the interval through the hook when their factor changes.
  SetSmoothingFactor(64);
  // The interval is still 50 from the last case of the loop, so a new factor alone must give the
  // coefficient for 64 and 50.
  EXPECT_FLOAT_EQ(InterfaceSettings().SmoothingCoefficient, SmoothingCoefficientFor(64, 50));
  SetSmoothingFactor(128);
}

// Runs without the fixture, so no recorder clamps the value: the 0 has to become 1 even though no
// timer was acquired.
TEST(QuickAnimWithoutTimer, IntervalIsKeptUntilTheTimerExists) {
  SetAnimTimerSource(&AcquireNothing);
  int Target = 0;
  EXPECT_FALSE(StartAnim(true, &CountCall, &Target));
  SetAnimInterval(0);
  EXPECT_EQ(AnimInterval(), 1);
  FinalizeQuickAnimUnit();
  SetAnimTimerSource(nullptr);
}

}  // namespace
