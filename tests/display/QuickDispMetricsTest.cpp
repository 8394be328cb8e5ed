// Display metrics arithmetic, scaling rules, settings side effects, metrics assignment and the
// cursor pipeline against a drawn test glyph and a recording cursor platform.
#include "QuickDispMetrics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <map>
#include <vector>

#include "DIBmp.h"
#include "QuickDispMetricsCursors.h"
#include "RegIniFile.h"

namespace {

// ---- a display whose answers the tests choose -------------------------------------------------

int32_t FakeScreenPPI = 96;
// At 1200 pixels the height limit is 1200 * 96 / 512 = 225 PPI, so a test that leaves this value
// alone can ask for up to 225 without being clipped.
int32_t FakeDesktopHeight = 1200;
int32_t FakeMonitorDPI = 0;
// Zero means the interval is unknown, which makes the smoothing coefficient 1, a jump straight to
// the target.
int32_t FakeInterval = 0;
int RefreshCount = 0;
int TransparencyCount = 0;
int FlushCount = 0;

// The lambdas read the globals at each call, so a test can change a fake value after SetUp and the
// next query sees it. Without captures there is nothing whose lifetime matters.
TDisplayQueries FakeDisplay() {
  TDisplayQueries Q;
  Q.ScreenPPI = [] { return FakeScreenPPI; };
  Q.DesktopHeight = [] { return FakeDesktopHeight; };
  Q.FirstMonitorDPI = [] { return FakeMonitorDPI; };
  Q.UsesSystemScaling = [] { return true; };
  return Q;
}

// The counters record how often the unit calls out. Start-up runs with these hooks already
// installed, so a test that expects an exact count zeroes its counter just before the call it
// measures.
TDispMetricsHooks CountingHooks() {
  TDispMetricsHooks H;
  H.RefreshPopupMenuProps = [] { ++RefreshCount; };
  H.UpdateMenuTransparencyMode = [] { ++TransparencyCount; };
  H.FlushScaledSharedImages = [] { ++FlushCount; };
  H.AnimationInterval = [] { return FakeInterval; };
  return H;
}

// Starts the unit on a fake 96 PPI screen for each test and takes it down afterwards, because the
// metrics instances, settings and cursors are process-wide and would otherwise leak into the next
// test.
class DispMetricsUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeScreenPPI = 96;
    FakeDesktopHeight = 1200;
    FakeMonitorDPI = 0;
    FakeInterval = 0;
    RefreshCount = TransparencyCount = FlushCount = 0;
    // Queries and hooks go in before the unit starts, since start-up already takes the main PPI
    // from the screen.
    SetDisplayQueries(FakeDisplay());
    SetDispMetricsHooks(CountingHooks());
    InitDispMetricsUnit();  // off Windows every registry value is missing: the defaults
  }
  void TearDown() override {
    // Finalizing comes before the pointers are cleared, because unloading hands the installed
    // cursors back through the cursor platform.
    FinalizeDispMetricsUnit();
    SetDispMetricsHooks({});
    SetCursorGlyphSource(nullptr);
    SetCursorPlatform(nullptr);
  }
};

// ---- TDispMetrics ------------------------------------------------------------------------------

TEST(DispMetrics, SetPPIQuantisesClampsAndDerivesLineWidths) {
  // Ppi is the request, the other fields what SetPPI derives from it. LineWidth and IntScale are
  // the scale rounded down, HalfLineScale is half the scale but at least 1, and ThinLineWidth is
  // that half rounded down. At 288 the scale 3 gives 3, 3, 1.5 and 1.
  struct TCase {
    int32_t Ppi;
    int32_t ExpectedPPI;
    float Scale;
    int32_t LineWidth, ThinLineWidth, IntScale;
    float HalfLineScale;
  };
  // The ratio to 96 is held within 1 to 4, then rounded to quarter steps below 2 and to half steps
  // from 2 up. So 130 / 96 = 1.354 becomes 1.25, while 264 / 96 = 2.75 becomes 3.
  const TCase Cases[] = {
      {50, 96, 1.0f, 1, 1, 1, 1.0f},     // below the range
      {96, 96, 1.0f, 1, 1, 1, 1.0f},
      {120, 120, 1.25f, 1, 1, 1, 1.0f},
      {130, 120, 1.25f, 1, 1, 1, 1.0f},  // 1.354 -> quarter step 1.25
      {144, 144, 1.5f, 1, 1, 1, 1.0f},
      {168, 168, 1.75f, 1, 1, 1, 1.0f},
      {180, 192, 2.0f, 2, 1, 2, 1.0f},   // 1.875 * 4 = 7.5: tie goes to the even 8
      {216, 192, 2.0f, 2, 1, 2, 1.0f},   // 2.25 * 2 = 4.5: tie goes to the even 4
      {240, 240, 2.5f, 2, 1, 2, 1.25f},
      {264, 288, 3.0f, 3, 1, 3, 1.5f},   // 2.75 * 2 = 5.5: tie goes to 6
      {400, 384, 4.0f, 4, 2, 4, 2.0f},   // above the range
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Ppi);
    TDispMetrics M;
    // The true PPI stays at 144 for every row to show that it is neither rounded with the main
    // value nor influenced by it: 144 / 96 = 1.5 throughout.
    M.SetPPI(C.Ppi, 144);
    EXPECT_EQ(M.PPI, C.ExpectedPPI);
    EXPECT_FLOAT_EQ(M.Scale, C.Scale);
    EXPECT_FLOAT_EQ(M.InvScale, 1.0f / C.Scale);
    EXPECT_EQ(M.TruePPI, 144);
    EXPECT_FLOAT_EQ(M.TrueScale, 1.5f);
    EXPECT_FLOAT_EQ(M.LineScale, C.Scale);
    EXPECT_EQ(M.LineWidth, C.LineWidth);
    EXPECT_EQ(M.ThinLineWidth, C.ThinLineWidth);
    EXPECT_FLOAT_EQ(M.LineWidthF, static_cast<float>(C.LineWidth));
    EXPECT_FLOAT_EQ(M.ThinLineWidthF, static_cast<float>(C.ThinLineWidth));
    EXPECT_FLOAT_EQ(M.HalfLineScale, C.HalfLineScale);
    EXPECT_EQ(M.IntScale, C.IntScale);
  }
}

// The flag acts when SetPPI runs, so each change is followed by a new SetPPI. With it off, 384
// gives 4 / 2 = 2.
TEST(DispMetrics, LineScaleFlagOffHalvesTheLineScaleButNotBelowOne) {
  SetLineScaleFlag(false);
  TDispMetrics M;
  M.SetPPI(144, 96);
  EXPECT_FLOAT_EQ(M.LineScale, 1.0f);  // max(1, 0.75)
  EXPECT_EQ(M.LineWidth, 1);
  M.SetPPI(384, 96);
  EXPECT_FLOAT_EQ(M.LineScale, 2.0f);
  EXPECT_EQ(M.LineWidth, 2);
  // The flag is process-wide. It is put back on because the other tests expect the full line
  // scale.
  SetLineScaleFlag(true);
  M.SetPPI(144, 96);
  EXPECT_FLOAT_EQ(M.LineScale, 1.5f);
}

TEST(DispMetrics, SetPPIRewritesTrueTwiceScale) {
  TDispMetrics M;
  // TrueTwiceScale is a global holding twice the true ratio, rounded down: 120 gives 2.5 and so 2,
  // 144 gives 3. It has no lower bound at 96, so 72 gives 1.5 and so 1. The last SetPPI on any
  // instance decides its value.
  const std::pair<int32_t, int32_t> Cases[] = {{96, 2}, {120, 2}, {144, 3}, {192, 4}, {72, 1}};
  for (const auto& [TruePpi, Twice] : Cases) {
    M.SetPPI(96, TruePpi);
    EXPECT_EQ(TrueTwiceScale, Twice) << TruePpi;
  }
}

TEST(DispMetrics, ScaledRoundsDownButKeepsExactIntegers) {
  TDispMetrics M;
  // Both PPIs are 120, so the plain and the true helpers share the factor 120 / 96 = 1.25, and 3
  // becomes 3.75 before rounding.
  M.SetPPI(120, 120);
  EXPECT_EQ(M.Scaled(8192), 10240);
  EXPECT_EQ(M.Scaled(4), 5);
  EXPECT_EQ(M.Scaled(3), 3);     // 3.75
  EXPECT_EQ(M.Scaled(-3), -4);   // -3.75 rounds down
  EXPECT_EQ(M.Scaled(0.1f), 0);
  EXPECT_FLOAT_EQ(M.ScaledF(3), 3.75f);
  EXPECT_EQ(M.TrueScaled(3), 3);
  EXPECT_FLOAT_EQ(M.TrueScaledF(2), 2.5f);
  // Unscaling divides by the same factor: 10 / 1.25 = 8.
  EXPECT_FLOAT_EQ(M.UnscaledF(10), 8.0f);

  // Exact integers stay; anything below one is rounded down.
  EXPECT_EQ(TDispMetrics::FloorKeepingIntegers(std::nextafter(7.0f, 0.0f)), 6);
  EXPECT_EQ(TDispMetrics::FloorKeepingIntegers(7.0f), 7);
  EXPECT_EQ(TDispMetrics::FloorKeepingIntegers(7.99f), 7);
  EXPECT_EQ(TDispMetrics::FloorKeepingIntegers(-7.0f), -7);
  // A plain cast of a float outside the int32 range is undefined in C++, so large values must
  // saturate, and NaN needs a fixed result of its own.
  EXPECT_EQ(TDispMetrics::FloorKeepingIntegers(1e20f), INT32_MAX);
  EXPECT_EQ(TDispMetrics::FloorKeepingIntegers(NAN), INT32_MIN);
}

TEST(DispMetrics, MonitorDPIFromRaw) {
  // The result is the average of the two axes with a half dropped: 96 and 97 give 96, 144 and 120
  // give 132. A pair of zeros gives 96, and 400 is the upper bound.
  const int32_t Cases[][3] = {{96, 96, 96}, {97, 97, 97}, {96, 97, 96}, {192, 192, 192},
                              {144, 120, 132}, {0, 0, 96}, {600, 600, 400}};
  for (const auto& C : Cases) EXPECT_EQ(MonitorDPIFromRaw(C[0], C[1]), C[2]) << C[0] << "," << C[1];
}

// ---- ComputeScaling ----------------------------------------------------------------------------

TEST_F(DispMetricsUnit, InstancesStartFromTheScreenWithDefaultSettings) {
  ASSERT_TRUE(DispMetricsInitialized());
  for (TDispMetrics* M : {UnscaledMetrics, MainMetrics, PopupMetrics, ToolbarMetrics, RoundedMetrics}) {
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->PPI, 96);
  }
  const TInterfaceSettings& S = InterfaceSettings();
  EXPECT_EQ(S.InputDeviceType, 0);
  EXPECT_EQ(S.AnimationLevel, 2);
  EXPECT_EQ(S.SmoothingFactor, 128);
  EXPECT_TRUE(S.MenuTransparency);
  EXPECT_TRUE(S.LineScaleFlag);
  EXPECT_FALSE(S.HighVisibility);
  // Zero means no override: the cursor size is then the one the platform reports.
  EXPECT_EQ(S.CursorsPPI, 0);
  EXPECT_TRUE(ScalingNotice().empty());
}

TEST_F(DispMetricsUnit, UnsetArgumentsFallBack) {
  // Screen and Monitor describe the display, the next five are the arguments of ComputeScaling in
  // order, and the last five are the resulting PPIs. An argument below 96 counts as unset.
  struct TCase {
    int32_t Screen, Monitor;
    int32_t Main, Popups, Toolbars, True, Rounded;
    int32_t MainPPI, PopupPPI, ToolbarPPI, TruePPI, RoundedPPI;
  };
  // Unset popups and toolbars follow main, and unset main follows the screen. In the fifth row
  // main 400 is capped at 384, popups keep their own 120, and toolbars 95 is unset and so takes
  // main's 384.
  const TCase Cases[] = {
      {144, 0, 0, 0, 0, 0, 0, 144, 144, 144, 144, 192},    // screen; rounded (144+48) div 96 * 96
      {130, 0, 0, 0, 0, 0, 0, 120, 120, 120, 130, 96},     // 1.354 -> 1.25
      {72, 0, 0, 0, 0, 0, 0, 96, 96, 96, 96, 96},          // a screen below 96 gives 96
      {96, 120, 0, 0, 0, 0, 0, 96, 96, 96, 120, 96},       // true from the start-up monitor DPI
      {96, 0, 400, 120, 95, 200, 0, 384, 120, 384, 200, 384},
      {96, 0, 144, 0, 0, 0, 100, 144, 144, 144, 144, 96},  // rounded 100 -> 96
      {96, 0, 144, 0, 0, 0, 95, 144, 144, 144, 144, 192},  // 95 is unset: main
  };
  FakeDesktopHeight = 4096;  // no limit below 768
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Screen) + " " + std::to_string(C.Main) + " " + std::to_string(C.Rounded));
    FakeScreenPPI = C.Screen;
    // Written directly because start-up, which fills it from the monitor query, has already run in
    // SetUp. A change of FakeMonitorDPI would come too late here.
    StartupMonitorDPI = C.Monitor;
    ComputeScaling(C.Main, C.Popups, C.Toolbars, C.True, C.Rounded);
    EXPECT_EQ(MainMetrics->PPI, C.MainPPI);
    EXPECT_EQ(PopupMetrics->PPI, C.PopupPPI);
    EXPECT_EQ(ToolbarMetrics->PPI, C.ToolbarPPI);
    EXPECT_EQ(RoundedMetrics->PPI, C.RoundedPPI);
    // With neither an argument nor a monitor DPI, the true PPI is the main request before its
    // rounding to steps: a screen of 130 leaves 130 here while the main PPI becomes 120.
    EXPECT_EQ(MainMetrics->TruePPI, C.TruePPI);
    EXPECT_EQ(DIBRendererDisplayPPI(), C.TruePPI);  // what new vector renderers flatten for
    EXPECT_EQ(UnscaledMetrics->PPI, 96);
    EXPECT_TRUE(ScalingNotice().empty());
  }
}

TEST_F(DispMetricsUnit, HugeSettingsAreClampedWithoutOverflow) {
  // Height zero switches the desktop limit off, so only the clamp in SetPPI is left to bring the
  // values down to 384. Adding the rounding term 48 to INT32_MAX would overflow 32 bits.
  FakeDesktopHeight = 0;
  ComputeScaling(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
  for (TDispMetrics* M : {MainMetrics, PopupMetrics, ToolbarMetrics, RoundedMetrics}) EXPECT_EQ(M->PPI, 384);
  // The true PPI has no upper clamp.
  EXPECT_EQ(MainMetrics->TruePPI, INT32_MAX);
  // Here the limit itself is at risk: height * 96 does not fit in 32 bits. Computed without
  // overflow it is about 402 million, far above any usable PPI.
  FakeDesktopHeight = INT32_MAX;
  ComputeScaling(INT32_MAX, 0, 0, 0, 0);
  EXPECT_EQ(MainMetrics->PPI, 384);
}

TEST_F(DispMetricsUnit, DesktopHeightLimitsTheScaleAndSetsTheNotice) {
  struct TCase {
    int32_t Height, Main, Popups;
    int32_t MainPPI, PopupPPI;
    bool Notice;
  };
  // The limit is height * 96 / 512 with the fraction dropped, at least 96: 900 gives 168.75 and so
  // 168. It is applied before SetPPI rounds to steps, so the final PPI can end above it, as 225
  // does when it becomes 240.
  const TCase Cases[] = {
      {900, 192, 120, 168, 120, true},   // limit 168
      {900, 168, 0, 168, 168, false},    // at the limit: untouched
      {900, 120, 192, 120, 168, true},   // popups alone above it
      {1200, 384, 0, 240, 240, true},    // limit 225: 2.34 takes the half step 2.5
      {600, 192, 0, 120, 120, true},     // limit 112: 1.17 takes the quarter step 1.25
      {400, 192, 0, 96, 96, true},       // below 512 pixels: never below 96
      {0, 192, 0, 192, 192, false},      // unknown height: no limit
      {-5, 192, 0, 192, 192, false},
  };
  for (const TCase& C : Cases) {
    // Packs height and main PPI into one number for the failure message: 900 and 192 show as
    // 900192.
    SCOPED_TRACE(C.Height * 1000 + C.Main);
    // Finalizing clears the notice, so a row that expects none cannot see the one left by the row
    // before. The restart may still use the previous height, but the 96 PPI of the fake screen is
    // never above a limit.
    FinalizeDispMetricsUnit();
    InitDispMetricsUnit();
    FakeDesktopHeight = C.Height;
    ComputeScaling(C.Main, C.Popups, 0, 0, 0);
    EXPECT_EQ(MainMetrics->PPI, C.MainPPI);
    EXPECT_EQ(PopupMetrics->PPI, C.PopupPPI);
    EXPECT_EQ(ScalingNotice().empty(), !C.Notice);
    if (C.Notice) {
      EXPECT_EQ(ScalingNotice(), "The GUI scaling factor has been clipped for safety on this desktop.");
    }
  }
}

TEST_F(DispMetricsUnit, ComputeScalingRefreshesMenusAndFlushesScaledImages) {
  RefreshCount = FlushCount = 0;
  ComputeScaling(144, 0, 0, 0, 0);
  EXPECT_EQ(RefreshCount, 1);
  EXPECT_EQ(FlushCount, 1);
}

TEST_F(DispMetricsUnit, FinalizeFreesTheInstancesAndClearsTheNotice) {
  // A height of 600 puts the limit at 112, so the request for 384 is clipped and leaves a notice
  // to be cleared.
  FakeDesktopHeight = 600;
  ComputeScaling(384, 0, 0, 0, 0);
  ASSERT_FALSE(ScalingNotice().empty());
  FinalizeDispMetricsUnit();
  EXPECT_EQ(MainMetrics, nullptr);
  EXPECT_EQ(UnscaledMetrics, nullptr);
  EXPECT_TRUE(ScalingNotice().empty());
  EXPECT_FALSE(DispMetricsInitialized());
  ComputeScaling(144, 0, 0, 0, 0);  // harmless without instances
}

// ---- settings ----------------------------------------------------------------------------------

TEST(SmoothingCoefficient, FollowsFactorAndInterval) {
  // 1 - 0.01 ^ (t / (1.07421875 * factor))
  EXPECT_NEAR(SmoothingCoefficientFor(128, 20), 1 - std::pow(0.01, 20 / 137.5), 1e-6);
  // Worked through: 128 * 1.07421875 = 137.5 and 20 / 137.5 = 0.1455. 0.01 to that power is
  // 0.5118, so each step covers about 48.8 % of the remaining distance.
  EXPECT_NEAR(SmoothingCoefficientFor(128, 20), 0.48821, 1e-4);
  EXPECT_NEAR(SmoothingCoefficientFor(256, 10), 1 - std::pow(0.01, 10 / 275.0), 1e-6);
  // After factor * 1.07421875 ms the difference left is 1 %.
  EXPECT_NEAR(SmoothingCoefficientFor(128, 1), 1 - std::pow(0.01, 1 / 137.5), 1e-7);
  // A factor of zero or less turns smoothing off: coefficient 1 takes the whole distance in one
  // step.
  EXPECT_FLOAT_EQ(SmoothingCoefficientFor(0, 20), 1.0f);
  EXPECT_FLOAT_EQ(SmoothingCoefficientFor(-5, 20), 1.0f);
  EXPECT_FLOAT_EQ(SmoothingCoefficientFor(128, 0), 1.0f);  // unknown interval: jump
}

TEST_F(DispMetricsUnit, SmoothingFactorAndIntervalRecomputeTheCoefficient) {
  // The interval is changed after start-up, so the check below holds only if SetSmoothingFactor
  // asks the hook again. Factor 64 spans 68.75 ms, and a 20 ms step gives about 0.74.
  FakeInterval = 20;
  SetSmoothingFactor(64);
  EXPECT_EQ(InterfaceSettings().SmoothingFactor, 64);
  EXPECT_FLOAT_EQ(InterfaceSettings().SmoothingCoefficient, SmoothingCoefficientFor(64, 20));
  // Replaces the interval and keeps factor 64, which raises the coefficient to about 0.93.
  SetSmoothingInterval(40);
  EXPECT_FLOAT_EQ(InterfaceSettings().SmoothingCoefficient, SmoothingCoefficientFor(64, 40));
  SetSmoothingFactor(0);
  EXPECT_FLOAT_EQ(InterfaceSettings().SmoothingCoefficient, 1.0f);
}

TEST_F(DispMetricsUnit, AnimationLevelSetsShadowMarginsAndTransparencyMode) {
  TransparencyCount = 0;
  SetAnimationLevel(2);  // unchanged
  EXPECT_EQ(TransparencyCount, 0);
  // Neighbouring levels differ, so each call is a real change and must update the transparency
  // mode once. The margin is 2 from level 3 up and 0 from level 1 down. The last entry returns to
  // 3 to show that the margin comes back.
  const std::pair<int32_t, int32_t> Cases[] = {{3, 2}, {5, 2}, {1, 0}, {0, 0}, {-1, 0}, {3, 2}};
  int Expected = 0;
  for (const auto& [Level, Margin] : Cases) {
    SetAnimationLevel(Level);
    EXPECT_EQ(InterfaceSettings().AnimationLevel, Level);
    EXPECT_EQ(InterfaceSettings().MenuShadowMargin, Margin) << Level;
    EXPECT_EQ(TransparencyCount, ++Expected);
  }
  SetMenuTransparency(false);
  EXPECT_FALSE(InterfaceSettings().MenuTransparency);
  EXPECT_EQ(TransparencyCount, Expected + 1);
}

// ---- interface fonts ---------------------------------------------------------------------------

TEST(InterfaceFonts, PreferSegoeAndCalibriWhenInstalled) {
  // The predicate answers whether a font is installed, which keeps the choice independent of the
  // machine running the test.
  const TInterfaceFonts Both = ChooseInterfaceFonts([](const char*) { return true; });
  EXPECT_EQ(Both.Name, "Segoe UI");
  EXPECT_EQ(Both.CaptionName, "Segoe UI");
  EXPECT_EQ(Both.FileName, "segoeui");
  EXPECT_EQ(Both.SecondaryName, "Calibri");
  EXPECT_EQ(Both.FallbackHeight, 0);

  const TInterfaceFonts None = ChooseInterfaceFonts([](const char*) { return false; });
  EXPECT_EQ(None.Name, "Arial");
  EXPECT_TRUE(None.FileName.empty());
  EXPECT_EQ(None.SecondaryName, "Arial");
  EXPECT_EQ(None.FallbackHeight, 45);

  // The two choices are independent: Calibri alone changes the secondary font, while the main font
  // still falls back to Arial with its height of 45.
  const TInterfaceFonts OnlyCalibri =
      ChooseInterfaceFonts([](const char* F) { return std::string(F) == "Calibri"; });
  EXPECT_EQ(OnlyCalibri.Name, "Arial");
  EXPECT_EQ(OnlyCalibri.SecondaryName, "Calibri");
  EXPECT_EQ(OnlyCalibri.FallbackHeight, 45);
}

// ---- scale-to-main and assign-metrics ----------------------------------------------------------

class TFakeControl : public TMetricsTarget {
 public:
  // All controls of a tree write to one log, so the log shows the order of calls across the tree.
  // The log and the children belong to the test and must outlive the control.
  explicit TFakeControl(std::vector<std::string>* Log, std::vector<TFakeControl*> Kids = {})
      : Log(Log), Kids(std::move(Kids)) {}
  TDispMetrics* Metrics() const override { return Current; }
  void SetMetrics(TDispMetrics* M) override { Current = M; }
  int32_t ChildCount() const override { return static_cast<int32_t>(Kids.size()); }
  TMetricsTarget* Child(int32_t I) const override { return Kids[static_cast<size_t>(I)]; }
  void SuspendPainting() override { Log->push_back("suspend"); }
  void ResumePainting() override { Log->push_back("resume"); }
  void ScaleBy(int32_t M, int32_t D) override { Log->push_back("scale " + std::to_string(M) + "/" + std::to_string(D)); }
  TDispMetrics* Current = nullptr;

 private:
  std::vector<std::string>* Log;
  std::vector<TFakeControl*> Kids;
};

TEST_F(DispMetricsUnit, AssignMetricsReachesEveryControlBelow) {
  std::vector<std::string> Log;
  TFakeControl Leaf1(&Log), Leaf2(&Log);
  // Leaf2 sits two levels below Root, so a walk that stopped at the direct children would miss it.
  TFakeControl Mid(&Log, {&Leaf2});
  TFakeControl Root(&Log, {&Leaf1, &Mid});
  AssignMetrics(Root, PopupMetrics);
  for (TFakeControl* C : {&Root, &Leaf1, &Mid, &Leaf2}) EXPECT_EQ(C->Current, PopupMetrics);
  EXPECT_TRUE(Log.empty());
}

TEST_F(DispMetricsUnit, ScaleToMainAssignsAndScalesWithPaintingSuspended) {
  std::vector<std::string> Log;
  TFakeControl Leaf(&Log);
  TFakeControl Panel(&Log, {&Leaf});
  Panel.Current = Leaf.Current = UnscaledMetrics;

  ScaleToMain(Panel);  // at 96: assigned, not scaled
  EXPECT_EQ(Panel.Current, MainMetrics);
  EXPECT_EQ(Leaf.Current, MainMetrics);
  EXPECT_TRUE(Log.empty());

  ComputeScaling(144, 0, 0, 0, 0);
  Leaf.Current = UnscaledMetrics;  // the panel already carries MainMetrics: children untouched
  ScaleToMain(Panel);
  EXPECT_EQ(Leaf.Current, UnscaledMetrics);
  // The exact match also shows that only the panel is scaled: the leaf shares the log and would
  // have added entries of its own.
  EXPECT_EQ(Log, (std::vector<std::string>{"suspend", "scale 144/96", "resume"}));
}

// ---- cursors -----------------------------------------------------------------------------------

// An arrow: a right triangle whose tip (the glyph origin) is the top-left pixel. The outline pass
// is one pixel larger on every side, with its origin moved to match.
class TArrowGlyphs : public TCursorGlyphSource {
 public:
  // Requests are logged before the early returns, so glyphs that fail or come out empty are
  // recorded too. Size 16 gives a body of 8 x 16 with origin (0, 0) and an outline of 10 x 18 with
  // origin (1, 1).
  bool RenderGlyph(char Ch, int32_t PixelSize, TCursorGlyphPass Pass, TCursorGlyph& Out) override {
    Requests.push_back(Ch);
    Sizes.push_back(PixelSize);
    if (Ch == EmptyGlyph) return true;  // renders nothing
    if (Ch == MissingGlyph) return false;
    const int32_t Rim = Pass == TCursorGlyphPass::Outline ? 1 : 0;
    const int32_t N = PixelSize;
    Out.Width = N / 2 + 2 * Rim;
    Out.Height = N + 2 * Rim;
    Out.OriginX = Rim;
    Out.OriginY = Rim;
    Out.Coverage.assign(static_cast<size_t>(Out.Width) * Out.Height, 0);
    // Each row is filled from the left edge and grows by one pixel every two rows. Adding Rim
    // shifts the outline's slope so that it stays ahead of the body: row 1 covers two pixels there
    // and one in the body.
    for (int32_t Y = 0; Y < Out.Height; ++Y) {
      for (int32_t X = 0; X <= std::min(Out.Width - 1, (Y + Rim) / 2); ++X) Out.Coverage[Y * Out.Width + X] = 255;
    }
    return true;
  }
  char EmptyGlyph = 0;
  char MissingGlyph = 0;
  std::vector<char> Requests;
  std::vector<int32_t> Sizes;
};

// Keeps created cursors in Live and installed ones in Installed, so comparing the two shows a
// cursor that was leaked or destroyed while in use.
class TRecordingCursors : public TCursorPlatform {
 public:
  void CursorSize(int32_t& W, int32_t& H) override { W = Width, H = Height; }
  bool CursorShadow() override { return Shadow; }
  void* CreateCursor(const TCursorImage& Image) override {
    if (FailFor && Image.Side == FailFor) return nullptr;
    Images.push_back(Image);
    // Counting starts at 1, so no handle is null, which would read as a failed creation.
    Live.push_back(++Next);
    return reinterpret_cast<void*>(Next);
  }
  void DestroyCursor(void* C) override {
    const intptr_t H = reinterpret_cast<intptr_t>(C);
    const auto It = std::find(Live.begin(), Live.end(), H);
    // The assertion returns from the function on failure, which keeps erase from being called with
    // the end iterator.
    ASSERT_NE(It, Live.end()) << "destroyed twice or never created";
    Live.erase(It);
  }
  void InstallCursor(int32_t Index, void* C) override {
    // A null cursor gives the index back to the platform, so Installed holds just the replaced
    // ones.
    if (C) Installed[Index] = reinterpret_cast<intptr_t>(C);
    else Installed.erase(Index);
  }
  int32_t Width = 32, Height = 32;
  bool Shadow = false;
  int32_t FailFor = 0;
  intptr_t Next = 0;
  std::vector<intptr_t> Live;
  std::vector<TCursorImage> Images;
  std::map<int32_t, intptr_t> Installed;
};

TEST(CursorTables, GlyphsPerIndex) {
  // Glyph 0 means that the index has no replacement.
  const std::pair<int32_t, char> Cases[] = {
      {200, 'C'}, {203, 'F'}, {204, 0},   {205, 'V'}, {206, 'm'}, {213, 'v'}, {214, 0},
      {-22, 'M'}, {-21, 'U'}, {-20, 'R'}, {-19, 0},   {-18, 'l'}, {-17, 0},   {-16, 's'},
      {-13, 'q'}, {-12, 'n'}, {-11, 0},   {-10, 'P'}, {-6, 'N'},  {-5, 0},    {-4, 0},
      {-3, 'A'},  {-2, 'Z'},  {-1, 0},    {1, 0},
  };
  for (const auto& [Index, Glyph] : Cases) EXPECT_EQ(CursorGlyphFor(Index, 0), Glyph) << Index;
  EXPECT_EQ(CursorGlyphFor(0, 0), 'Z');
  // The second argument is the input device type. Types 1 and 2 turn the default cursor from 'Z'
  // into 'u'.
  EXPECT_EQ(CursorGlyphFor(0, 1), 'u');
  EXPECT_EQ(CursorGlyphFor(0, 2), 'u');
  // 200 to 213 without 204 give 13. -22 to -2 without -19, -17, -11, -5 and -4 give 16. Index 0
  // adds the last one.
  EXPECT_EQ(ReplacedCursorIndices().size(), 13u + 16u + 1u);
}

TEST(CursorTables, GlyphSizeFollowsTheCursorSize) {
  // The glyph takes half of the shorter cursor side, kept within 16 to 64: 48 x 64 gives 24, 16 x
  // 16 is raised to 16, and 256 x 256 is held at 64.
  const int32_t Cases[][3] = {{32, 32, 16}, {16, 16, 16}, {48, 64, 24}, {64, 48, 24}, {128, 128, 64}, {256, 256, 64}};
  for (const auto& C : Cases) EXPECT_EQ(CursorGlyphSize(C[0], C[1]), C[2]) << C[0] << "x" << C[1];
}

TEST(CursorImage, OutlineBodyHotSpotAndSide) {
  TArrowGlyphs Glyphs;
  TCursorImage Image;
  ASSERT_TRUE(RenderCursorImage(Glyphs, 'Z', 16, false, -1, Image));
  EXPECT_EQ(Image.Side, 32);  // the outline is 10 x 18
  EXPECT_EQ(Image.HotX, 1);
  // The outline starts at (0, 0), which puts the body's tip at (1, 1). The hot spot is one row
  // below that pixel.
  EXPECT_EQ(Image.HotY, 2);
  ASSERT_EQ(Image.Pixels.size(), 32u * 32u);
  auto At = [&](int X, int Y) { return Image.Pixels[Y * Image.Side + X]; };
  EXPECT_EQ(At(0, 0), 0xFF000000u);  // the rim is opaque black
  EXPECT_EQ(At(1, 1), 0xFFFFFFFFu);  // the body is opaque white (-1)
  EXPECT_EQ(At(31, 0), 0u);          // outside: transparent
  EXPECT_EQ(At(9, 1), 0u);

  // A platform colour has red in its low byte.
  ASSERT_TRUE(RenderCursorImage(Glyphs, 'Z', 16, false, 0x0000FF, Image));
  // Red and blue change places on the way, because the pixels are stored as alpha, red, green,
  // blue from the high byte down.
  EXPECT_EQ(Image.Pixels[1 * Image.Side + 1], 0xFFFF0000u);

  // A glyph of 30 pixels with its rim: 32 fits, with the shadow allowance it needs 48.
  ASSERT_TRUE(RenderCursorImage(Glyphs, 'Z', 30, false, -1, Image));
  // The outline is 17 x 32 here, which fills the height of the 32-pixel image exactly. Any room
  // for a shadow therefore needs the next side.
  EXPECT_EQ(Image.Side, 32);
  ASSERT_TRUE(RenderCursorImage(Glyphs, 'Z', 30, true, -1, Image));
  EXPECT_EQ(Image.Side, 48);
}

TEST(CursorImage, ShadowFallsBelowAndRightOfTheGlyph) {
  TArrowGlyphs Glyphs;
  TCursorImage Plain, Shadowed;
  ASSERT_TRUE(RenderCursorImage(Glyphs, 'Z', 16, false, -1, Plain));
  ASSERT_TRUE(RenderCursorImage(Glyphs, 'Z', 16, true, -1, Shadowed));
  ASSERT_EQ(Plain.Side, Shadowed.Side);
  int32_t Darkened = 0;
  for (size_t I = 0; I < Plain.Pixels.size(); ++I) {
    const uint32_t P = Plain.Pixels[I], S = Shadowed.Pixels[I];
    if (P >> 24 == 255) {
      EXPECT_EQ(P, S);  // the glyph itself is drawn over the shadow
    } else if (P == 0 && S != 0) {
      EXPECT_EQ(S & 0x00FFFFFF, 0u);  // black, translucent
      // A second layer of 64 over the first adds 64 * (255 - 64) / 255, about 48, and 64 + 48 =
      // 112.
      EXPECT_LE(S >> 24, 112u);  // at most two layers of alpha 64
      ++Darkened;
    }
  }
  EXPECT_GT(Darkened, 10);
}

TEST(CursorImage, NoGlyphGivesNoImage) {
  TArrowGlyphs Glyphs;
  // The two failures differ: the empty glyph reports success but leaves no coverage, the missing
  // one reports failure. Neither may produce an image.
  Glyphs.EmptyGlyph = 'A';
  Glyphs.MissingGlyph = 'M';
  TCursorImage Image;
  EXPECT_FALSE(RenderCursorImage(Glyphs, 'A', 16, false, -1, Image));
  EXPECT_FALSE(RenderCursorImage(Glyphs, 'M', 16, false, -1, Image));
}

TEST_F(DispMetricsUnit, CursorsAreBuiltInstalledAndReleased) {
  TArrowGlyphs Glyphs;
  TRecordingCursors Platform;
  Glyphs.EmptyGlyph = 'A';   // cross
  Glyphs.MissingGlyph = 'M'; // size-all
  SetCursorPlatform(&Platform);

  BuildCursors();  // no source yet: every platform cursor stays
  EXPECT_TRUE(Platform.Installed.empty());

  SetCursorGlyphSource(&Glyphs);
  Platform.Width = Platform.Height = 64;
  BuildCursors();
  // Two fewer than the full list, because 'A' and 'M' serve only the indices -3 and -22 checked
  // below.
  EXPECT_EQ(Platform.Installed.size(), ReplacedCursorIndices().size() - 2);
  EXPECT_EQ(Platform.Installed.count(-3), 0u);
  EXPECT_EQ(Platform.Installed.count(-22), 0u);
  EXPECT_EQ(BuiltCursor(-3), nullptr);
  EXPECT_NE(BuiltCursor(-2), nullptr);
  EXPECT_EQ(Glyphs.Sizes.front(), 32);  // 64 * 16 / 32
  EXPECT_EQ(Platform.Live.size(), Platform.Installed.size());

  // A type change rebuilds: the default cursor now shows 'u'; old cursors are destroyed.
  // Every call refreshes the popup menu props.
  Glyphs.Requests.clear();
  RefreshCount = 0;
  // The second argument holds flags. Zero permits the rebuild, which a change of type then
  // triggers.
  SetInputDeviceType(1, 0);
  EXPECT_EQ(RefreshCount, 1);
  EXPECT_EQ(InterfaceSettings().InputDeviceType, 1);
  EXPECT_NE(std::find(Glyphs.Requests.begin(), Glyphs.Requests.end(), 'u'), Glyphs.Requests.end());
  EXPECT_EQ(Platform.Live.size(), Platform.Installed.size());
  // With flag bit 0 nothing is rebuilt.
  Glyphs.Requests.clear();
  SetInputDeviceType(0, 1);
  EXPECT_TRUE(Glyphs.Requests.empty());
  EXPECT_EQ(RefreshCount, 2);
  Glyphs.Requests.clear();
  SetInputDeviceType(0, 0);  // unchanged: no rebuild either
  EXPECT_TRUE(Glyphs.Requests.empty());
  EXPECT_EQ(RefreshCount, 3);

  // Finalized within the test body because Platform is a local: by the time TearDown runs it no
  // longer exists to take the cursors back.
  FinalizeDispMetricsUnit();  // unload: every index reset, every cursor destroyed
  EXPECT_TRUE(Platform.Installed.empty());
  EXPECT_TRUE(Platform.Live.empty());
}

TEST_F(DispMetricsUnit, CursorsPPISetsTheSizeAndFailedCreationKeepsThePlatformCursor) {
  TArrowGlyphs Glyphs;
  TRecordingCursors Platform;
  Platform.FailFor = 48;  // every cursor of 48 pixels fails
  SetCursorPlatform(&Platform);
  SetCursorGlyphSource(&Glyphs);
  Platform.Width = Platform.Height = 32;
  // At 32 pixels the glyph size is 16 and the images are 32 wide, so FailFor does not apply and
  // this first build succeeds.
  BuildCursors();
  EXPECT_EQ(Glyphs.Sizes.front(), 16);
  EXPECT_FALSE(Platform.Installed.empty());

  // "Cursors PPI" 192 gives 64-pixel cursors and glyphs of 32, whose images are 48 wide.
  FinalizeDispMetricsUnit();
  ASSERT_TRUE(Platform.Live.empty());
  InitDispMetricsUnit();
  SetCursorsPPI(192);
  Glyphs.Sizes.clear();
  BuildCursors();
  // 32 * 192 / 96 = 64 and half of that is 32. The outline is then 18 x 34, too tall for a
  // 32-pixel image, so each image gets side 48 and its creation fails.
  EXPECT_EQ(Glyphs.Sizes.front(), 32);
  EXPECT_TRUE(Platform.Installed.empty());
  EXPECT_TRUE(Platform.Live.empty());
}

}  // namespace
