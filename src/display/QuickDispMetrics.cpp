/*
 * Turns display densities and stored user settings into the process-wide scale metrics and
 * interface settings that other code reads. Start-up creates the metrics objects, runs a
 * provisional scaling pass from the screen density where system scaling applies, then lets the
 * stored settings recompute everything before fonts are chosen and cursors are built. The scaling
 * step resolves unset densities, limits them by desktop height and hands each to its metrics
 * object, which derives line widths and scale factors. Platform queries and hooks are replaceable
 * function pointers, checked for null before use. Metrics pointers are valid only between
 * initialisation and finalisation.
 */
#include "QuickDispMetrics.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "DIBmp.h"
#include "RegIniFile.h"

namespace {

TInterfaceSettings Settings;
TDisplayQueries Display;
TDispMetricsHooks Hooks;
TCursorBuilderHooks CursorBuilder;
TInterfaceFonts Fonts;
std::string Notice;
bool Initialized = false;

// Ties to even under the default rounding mode.
float RoundToEven(float X) { return std::nearbyint(X); }

int32_t ScreenPPI() { return Display.ScreenPPI ? Display.ScreenPPI() : 96; }

void RefreshPopupMenuProps() {
  if (Hooks.RefreshPopupMenuProps) Hooks.RefreshPopupMenuProps();
}

void UpdateMenuTransparencyMode() {
  if (Hooks.UpdateMenuTransparencyMode) Hooks.UpdateMenuTransparencyMode();
}

void RunCursorHook(void (*Hook)()) {
  if (Hook) Hook();
}

void RecomputeSmoothingCoefficient() {
  const int32_t Interval = Hooks.AnimationInterval ? Hooks.AnimationInterval() : 0;
  Settings.SmoothingCoefficient = SmoothingCoefficientFor(Settings.SmoothingFactor, Interval);
}

}  // namespace

TDispMetrics* UnscaledMetrics = nullptr;
TDispMetrics* MainMetrics = nullptr;
TDispMetrics* PopupMetrics = nullptr;
TDispMetrics* ToolbarMetrics = nullptr;
TDispMetrics* RoundedMetrics = nullptr;
int32_t TrueTwiceScale = 2;
// 0 means unknown; ComputeScaling then falls back to the main density as the true one.
int32_t StartupMonitorDPI = 0;

// ---- TDispMetrics ------------------------------------------------------------------------------

int32_t TDispMetrics::FloorKeepingIntegers(float X) {
  // 0.5 - 2^-25: an exact integer n gives n - 0.49999997, which rounds back to n.
  constexpr double Bias = 0.5 - 1.0 / 33554432.0;
  // Works in double so the small bias survives the subtraction: 2.5 becomes 2.00000003 and gives
  // 2, and -1.5 becomes -1.99999997 and gives -2.
  const double Rounded = std::nearbyint(static_cast<double>(X) - Bias);
  if (!(Rounded >= INT32_MIN)) return INT32_MIN;  // also NaN
  // Casting a double outside the int32_t range is undefined, so both ends saturate first.
  if (Rounded > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(Rounded);
}

void TDispMetrics::SetPPI(int32_t Ppi, int32_t TruePpi) {
  Ppi = std::clamp<int32_t>(Ppi, 96, 384);
  float S = static_cast<float>(Ppi) / 96.0f;
  // Scales snap to quarter steps below 2 and to half steps from 2 up, ties to even. 110 gives
  // 1.146, so 4.58 rounds to 5 and the scale is 1.25; 216 gives 2.25, so 4.5 rounds to 4 and the
  // scale is 2. PPI is then derived again from the snapped scale (120 and 192 here) and can differ
  // from the argument.
  S = S >= 2.0f ? RoundToEven(S * 2.0f) / 2.0f : RoundToEven(S * 4.0f) / 4.0f;
  Scale = S;
  PPI = static_cast<int32_t>(RoundToEven(S * 96.0f));
  InvScale = 1.0f / S;
  TruePPI = TruePpi;
  TrueScale = static_cast<float>(TruePpi) / 96.0f;

  float L = 1.0f;
  // Lines follow the full scale with the flag and half of it, at least 1, without: at 192 PPI that
  // is 2 or 1. The flag is read only here, so changing it has no effect on metrics until SetPPI
  // runs again.
  if (PPI != 96) L = Settings.LineScaleFlag ? S : std::max(1.0f, S * 0.5f);
  LineScale = L;
  LineWidth = static_cast<int32_t>(std::floor(L));
  // A thin line stays one pixel wide until L reaches about 3.64; a scale of 4 gives floor(2.2) =
  // 2.
  ThinLineWidth = std::max<int32_t>(1, static_cast<int32_t>(std::floor(L * 0.55f)));
  LineWidthF = static_cast<float>(LineWidth);
  ThinLineWidthF = static_cast<float>(ThinLineWidth);
  HalfLineScale = std::max(1.0f, L * 0.5f);
  IntScale = static_cast<int32_t>(std::floor(S));
  TrueTwiceScale = static_cast<int32_t>(std::floor(2.0f * TrueScale));
}

// ---- settings ----------------------------------------------------------------------------------

const std::string& ScalingNotice() { return Notice; }
const TInterfaceSettings& InterfaceSettings() { return Settings; }

// Bit 0 of Flags holds back the cursor rebuild. The popup menu refresh runs even when the type is
// unchanged, which ComputeScaling relies on.
void SetInputDeviceType(int32_t Type, int32_t Flags) {
  const bool Changed = Type != Settings.InputDeviceType;
  Settings.InputDeviceType = Type;
  if (Changed && (Flags & 1) == 0) RunCursorHook(CursorBuilder.Rebuild);
  RefreshPopupMenuProps();
}

void SetAnimationLevel(int32_t Level) {
  if (Level == Settings.AnimationLevel) return;
  Settings.AnimationLevel = Level;
  UpdateMenuTransparencyMode();
  Settings.MenuShadowMargin = Level < 3 ? 0 : 2;
}

void SetMenuTransparency(bool Value) {
  Settings.MenuTransparency = Value;
  UpdateMenuTransparencyMode();
}

float SmoothingCoefficientFor(int32_t Factor, int32_t IntervalMs) {
  // Without a known interval, values jump to their targets rather than never move.
  if (Factor <= 0 || IntervalMs <= 0) return 1.0f;
  // The exponent makes the remainder fall to 1% after 1.07421875 * Factor milliseconds, whatever
  // the tick length. Factor 128 gives 137.5 ms, so a 16 ms tick yields 1 - 0.01^0.116, about 0.41.
  return static_cast<float>(1.0 - std::pow(0.01, IntervalMs / (1.07421875 * Factor)));
}

void SetSmoothingFactor(int32_t Factor) {
  Settings.SmoothingFactor = Factor;
  RecomputeSmoothingCoefficient();
}

// The interval is not stored: a later SetSmoothingFactor takes it from the AnimationInterval hook
// again.
void SetSmoothingInterval(int32_t IntervalMs) {
  Settings.SmoothingCoefficient = SmoothingCoefficientFor(Settings.SmoothingFactor, IntervalMs);
}

void SetLineScaleFlag(bool Value) { Settings.LineScaleFlag = Value; }
void SetHighVisibility(bool Value) { Settings.HighVisibility = Value; }
void SetCursorsPPI(int32_t Value) { Settings.CursorsPPI = Value; }

void ReadSharedSettings(const TRegIniFile& Reg) {
  const std::string Key = SharedGeneralKey;
  SetInputDeviceType(Reg.ReadInteger(Key, "Input device type", Settings.InputDeviceType), 1);
  SetAnimationLevel(Reg.ReadInteger(Key, "Fancy animations", 2));
  SetSmoothingFactor(Reg.ReadInteger(Key, "Smoothing factor", 128));
  SetMenuTransparency(Reg.ReadInteger(Key, "Menu transparency", 1) != 0);
  // A missing density reads as 0, which is below 96 and so makes ComputeScaling pick its default.
  const int32_t Main = Reg.ReadInteger(Key, "Main PPI", 0);
  const int32_t Popups = Reg.ReadInteger(Key, "Popups PPI", 0);
  const int32_t Toolbars = Reg.ReadInteger(Key, "Toolbars PPI", 0);
  SetCursorsPPI(Reg.ReadInteger(Key, "Cursors PPI", 0));
  const int32_t Rounded = Reg.ReadInteger(Key, "Rounded PPI", 0);
  const int32_t True = Reg.ReadInteger(Key, "True PPI", 0);
  // Must come before ComputeScaling, because SetPPI reads the flag while deriving line widths.
  SetLineScaleFlag((Reg.ReadInteger(Key, "PPI flags", 1) & 1) != 0);
  SetHighVisibility(Reg.ReadInteger(Key, "High Visibility", 0) != 0);
  ComputeScaling(Main, Popups, Toolbars, True, Rounded);
}

// ---- scaling -----------------------------------------------------------------------------------

void SetDisplayQueries(const TDisplayQueries& Queries) { Display = Queries; }

int32_t MonitorDPIFromRaw(int32_t DpiX, int32_t DpiY) {
  // The sum is 64-bit so two large raw values cannot overflow. Averages below 97 give 96 and the
  // result is capped at 400: 120 and 120 give 120, 0 and 0 give 96.
  const int64_t Sum = static_cast<int64_t>(DpiX) + DpiY;
  const int64_t Dpi = Sum > 193 ? Sum / 2 : 96;
  return static_cast<int32_t>(std::min<int64_t>(Dpi, 400));
}

void ComputeScaling(int32_t Main, int32_t Popups, int32_t Toolbars, int32_t True, int32_t Rounded) {
  if (!MainMetrics) return;
  // Main is settled first because the popup and toolbar densities fall back to it.
  if (Main < 96) Main = std::max(ScreenPPI(), 96);
  if (Popups < 96) Popups = Main;
  if (Toolbars < 96) Toolbars = Main;

  // Keep at least 512 unscaled pixels of desktop height. An unknown (non-positive) height sets no
  // limit, and a desktop lower than 512 pixels still allows the unscaled 96.
  const int32_t Height = Display.DesktopHeight ? Display.DesktopHeight() : 0;
  if (Height > 0) {
    // A height of 768 allows 144, so a requested 192 is cut to 144; a height of 400 would give 75
    // and is raised to 96. The product is 64-bit to avoid overflow.
    const int32_t Limit = std::max<int32_t>(96, static_cast<int32_t>(static_cast<int64_t>(Height) * 96 / 512));
    if (Limit < Main || Limit < Popups || Limit < Toolbars) {
      Main = std::min(Main, Limit);
      Popups = std::min(Popups, Limit);
      Toolbars = std::min(Toolbars, Limit);
      Notice = ScalingClippedNotice;
    }
  }

  // Resolved after the clipping, so the fallback to Main uses the limited value; a given true
  // density is not limited by the height.
  if (True < 96) True = StartupMonitorDPI != 0 ? StartupMonitorDPI : Main;
  MainMetrics->SetPPI(Main, True);
  PopupMetrics->SetPPI(Popups, True);
  ToolbarMetrics->SetPPI(Toolbars, True);
  // Nearest multiple of 96; anything from 384 up ends at SetPPI's 384 anyway.
  int32_t R = std::min<int32_t>(Rounded > 95 ? Rounded : Main, 384);
  // Adding half a step before the integer division rounds to nearest: 143 gives 96, 144 gives 192.
  R = (R + 48) / 96 * 96;
  RoundedMetrics->SetPPI(R, True);
  // Vector renderers created from now on flatten curves for the display's physical density.
  SetDIBRendererDisplayPPI(MainMetrics->TruePPI);

  // Passing the current type changes nothing and only triggers the popup menu refresh, now that
  // the new metrics are in place.
  SetInputDeviceType(Settings.InputDeviceType, 1);
  if (Hooks.FlushScaledSharedImages) Hooks.FlushScaledSharedImages();
}

// ---- hooks -------------------------------------------------------------------------------------

void SetDispMetricsHooks(const TDispMetricsHooks& NewHooks) { Hooks = NewHooks; }
const TDispMetricsHooks& DispMetricsHooks() { return Hooks; }

void SetCursorBuilderHooks(const TCursorBuilderHooks& NewHooks) { CursorBuilder = NewHooks; }

// ---- scale-to-main and assign-metrics ----------------------------------------------------------

void AssignMetrics(TMetricsTarget& Target, TDispMetrics* Metrics) {
  Target.SetMetrics(Metrics);
  for (int32_t I = 0; I < Target.ChildCount(); ++I) {
    if (TMetricsTarget* Child = Target.Child(I)) AssignMetrics(*Child, Metrics);
  }
}

// Metrics are assigned even at 96 PPI, where no resizing is needed. No record of the scaling is
// kept here, so a second call at another density runs ScaleBy again.
void ScaleToMain(TMetricsTarget& Panel) {
  if (!MainMetrics) return;
  if (Panel.Metrics() != MainMetrics) AssignMetrics(Panel, MainMetrics);
  if (MainMetrics->PPI == 96) return;
  Panel.SuspendPainting();
  try {
    Panel.ScaleBy(MainMetrics->PPI, 96);
  } catch (...) {
    // Keeps suspend and resume paired when ScaleBy throws; the exception still reaches the caller.
    Panel.ResumePainting();
    throw;
  }
  Panel.ResumePainting();
}

// ---- interface fonts ---------------------------------------------------------------------------

TInterfaceFonts ChooseInterfaceFonts(bool (*IsInstalled)(const char* Family)) {
  TInterfaceFonts Result;
  if (IsInstalled && IsInstalled("Segoe UI")) {
    Result.Name = Result.CaptionName = "Segoe UI";
    Result.FileName = "segoeui";
  } else {
    // Without Segoe UI, or without a predicate, the names keep their TInterfaceFonts defaults and
    // this height is set.
    Result.FallbackHeight = 45;
  }
  if (IsInstalled && IsInstalled("Calibri")) Result.SecondaryName = "Calibri";
  return Result;
}

const TInterfaceFonts& InterfaceFonts() { return Fonts; }

// ---- lifecycle ---------------------------------------------------------------------------------

void InitDispMetricsUnit() {
  TRegIniFile Reg;
  InitDispMetricsUnit(Reg);
}

void InitDispMetricsUnit(const TRegIniFile& Reg) {
  if (Initialized) return;
  // Queries installed beforehand are kept if they include ScreenPPI; otherwise the platform's set
  // replaces them whole.
  if (!Display.ScreenPPI) Display = PlatformDisplayQueries();
  UnscaledMetrics = new TDispMetrics;
  MainMetrics = new TDispMetrics;
  PopupMetrics = new TDispMetrics;
  ToolbarMetrics = new TDispMetrics;
  RoundedMetrics = new TDispMetrics;
  Initialized = true;

  // Needed before the settings are read, since their scaling pass uses it when no true density is
  // stored.
  StartupMonitorDPI = Display.FirstMonitorDPI ? Display.FirstMonitorDPI() : 0;
  // An absent UsesSystemScaling query counts as yes. ReadSharedSettings computes the scaling again
  // in either case.
  if (!Display.UsesSystemScaling || Display.UsesSystemScaling()) {
    const int32_t Ppi = ScreenPPI();
    ComputeScaling(Ppi, Ppi, Ppi, Ppi, Ppi);
  }
  ReadSharedSettings(Reg);
  Fonts = ChooseInterfaceFonts(&IsFontFamilyInstalled);
  // Runs last so that the cursor builder finds the metrics, the cursor density and the input
  // device type already set.
  RunCursorHook(CursorBuilder.Build);
}

void FinalizeDispMetricsUnit() {
  if (!Initialized) return;
  // The cursors go first, while the metrics objects still exist.
  RunCursorHook(CursorBuilder.Release);
  for (TDispMetrics* M : {UnscaledMetrics, MainMetrics, PopupMetrics, ToolbarMetrics, RoundedMetrics}) delete M;
  UnscaledMetrics = MainMetrics = PopupMetrics = ToolbarMetrics = RoundedMetrics = nullptr;
  Notice.clear();
  // Settings return to their defaults, but the display queries and hooks stay installed for a
  // later initialisation.
  Settings = TInterfaceSettings();
  Fonts = TInterfaceFonts();
  StartupMonitorDPI = 0;
  TrueTwiceScale = 2;
  SetDIBRendererDisplayPPI(96);
  Initialized = false;
}

bool DispMetricsInitialized() { return Initialized; }
