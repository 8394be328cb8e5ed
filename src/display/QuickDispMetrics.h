// Display metrics, GUI scaling and the shared interface settings. Every control canvas carries a
// TDispMetrics; the five process-wide instances are created by InitDispMetricsUnit and filled by
// ComputeScaling from the user's settings under "Software\Quorvia\Shared\General".
// Pixels per inch are integers (96 = unscaled); scales are floats (1.0 = unscaled). All of it is
// interface-thread state without locks; the audio thread never touches it.
#pragma once

#include <cstdint>
#include <string>

class TRegIniFile;

class TDispMetrics {
 public:
  TDispMetrics() { SetPPI(96, 96); }

  // Clamps Ppi to [96, 384], quantises the scale to quarter steps (half steps from 2.0 up) and
  // fills every field; also rewrites the process-wide TrueTwiceScale.
  void SetPPI(int32_t Ppi, int32_t TruePpi);

  int32_t Scaled(float X) const { return FloorKeepingIntegers(X * Scale); }
  float ScaledF(float X) const { return X * Scale; }
  int32_t TrueScaled(float X) const { return FloorKeepingIntegers(X * TrueScale); }
  float TrueScaledF(float X) const { return X * TrueScale; }
  float UnscaledF(float X) const { return X * InvScale; }

  // Rounds down, except that values a hair below an integer (float error) keep that integer:
  // rounds to nearest (ties to even) after subtracting 0.5 - 2^-25.
  static int32_t FloorKeepingIntegers(float X);

  int32_t PPI = 96;           // GUI pixels per inch after quantisation, 96..384
  float Scale = 1;            // PPI / 96
  float InvScale = 1;         // 1 / Scale
  int32_t TruePPI = 96;       // physical pixels per inch of the display
  float TrueScale = 1;        // TruePPI / 96
  int32_t LineWidth = 1;      // normal line width in pixels
  int32_t ThinLineWidth = 1;  // thin line width in pixels, at least 1
  float LineWidthF = 1;
  float ThinLineWidthF = 1;
  float LineScale = 1;        // factor the line widths derive from
  float HalfLineScale = 1;    // max(1, LineScale * 0.5)
  int32_t IntScale = 1;       // Scale rounded down
};

// ---- process-wide instances (null before InitDispMetricsUnit and after its finalisation) ------

extern TDispMetrics* UnscaledMetrics;  // always 96: the default of every control canvas
extern TDispMetrics* MainMetrics;      // "Main PPI": editor forms and their controls
extern TDispMetrics* PopupMetrics;     // "Popups PPI": popup menus
extern TDispMetrics* ToolbarMetrics;   // "Toolbars PPI": kept for toolbars
extern TDispMetrics* RoundedMetrics;   // "Rounded PPI": whole-step scaling

extern int32_t TrueTwiceScale;     // floor(2 * TrueScale) of the last SetPPI: drag threshold in pixels
extern int32_t StartupMonitorDPI;  // raw DPI of the first monitor at start-up; 0 when unknown

inline constexpr char ScalingClippedNotice[] =
    "The GUI scaling factor has been clipped for safety on this desktop.";
const std::string& ScalingNotice();  // empty until ComputeScaling clipped the scale

// ---- shared interface settings ----------------------------------------------------------------

inline constexpr char SharedGeneralKey[] = "Software\\Quorvia\\Shared\\General";

struct TInterfaceSettings {
  int32_t InputDeviceType = 0;     // 0 mouse; 1 and 2 touch kinds
  int32_t AnimationLevel = 2;      // 0 or less: animations off; 1, 2, 3 enable more effects
  int32_t SmoothingFactor = 128;   // 0 or less: no smoothing of moving values
  float SmoothingCoefficient = 1;  // per-tick factor derived from SmoothingFactor and the interval
  bool MenuTransparency = true;
  bool LineScaleFlag = true;       // "PPI flags" bit 0: line widths follow the full scale
  bool HighVisibility = false;
  int32_t CursorsPPI = 0;          // >= 96 sets the cursor size; otherwise the system's
  int32_t MenuShadowMargin = 0;    // shadow margin of the shared menu props on all four sides
};
const TInterfaceSettings& InterfaceSettings();

// Stores a new type; unless Flags bit 0 is set a changed type rebuilds the cursors. Always
// refreshes the popup menu props.
void SetInputDeviceType(int32_t Type, int32_t Flags);
// Nothing if unchanged; otherwise stores it, recomputes the menu transparency mode and sets the
// menu shadow margin (0 below level 3, 2 from 3 up).
void SetAnimationLevel(int32_t Level);
void SetMenuTransparency(bool Value);  // stores it and recomputes the menu transparency mode
void SetSmoothingFactor(int32_t Factor);  // stores it and recomputes the smoothing coefficient
// The shared animation interval changed (milliseconds): recomputes the smoothing coefficient.
void SetSmoothingInterval(int32_t IntervalMs);
// 1 - 0.01 ^ (IntervalMs / (1.07421875 * Factor)); 1 when Factor <= 0 or the interval is unknown.
float SmoothingCoefficientFor(int32_t Factor, int32_t IntervalMs);
void SetLineScaleFlag(bool Value);  // "PPI flags" bit 0; takes effect at the next SetPPI
void SetHighVisibility(bool Value);
void SetCursorsPPI(int32_t Value);  // takes effect at the next BuildCursors

// Reads every value of SharedGeneralKey (missing values give the defaults), applies them and
// runs ComputeScaling with the stored pixels per inch.
void ReadSharedSettings(const TRegIniFile& Settings);

// ---- scaling ----------------------------------------------------------------------------------

// Recomputes MainMetrics, PopupMetrics, ToolbarMetrics and RoundedMetrics. Arguments below 96
// mean "not set": main falls back to the screen's pixels per inch, popups and toolbars to main,
// true to the start-up monitor DPI (or main), rounded to main. The three GUI values are limited
// so that at least 512 unscaled pixels of desktop height remain.
void ComputeScaling(int32_t Main, int32_t Popups, int32_t Toolbars, int32_t True, int32_t Rounded);

// What ComputeScaling and start-up ask of the display; the Win32 half installs the real one.
struct TDisplayQueries {
  int32_t (*ScreenPPI)() = nullptr;         // logical pixels per inch of the screen
  int32_t (*DesktopHeight)() = nullptr;     // height of the desktop in pixels; <= 0 unknown
  int32_t (*FirstMonitorDPI)() = nullptr;   // raw (dpiX + dpiY) / 2 rule; 0 when unavailable
  bool (*UsesSystemScaling)() = nullptr;    // process DPI-aware or no per-monitor query
};
void SetDisplayQueries(const TDisplayQueries& Queries);
TDisplayQueries PlatformDisplayQueries();  // the platform's (off Windows: 96 ppi, no desktop)

// Start-up monitor DPI rule: dpiX + dpiY > 193 gives their mean, otherwise 96; capped at 400.
int32_t MonitorDPIFromRaw(int32_t DpiX, int32_t DpiY);

// ---- hooks of modules that come later ---------------------------------------------------------

// The popup menu module and the bitmap cache attach here; a null entry is skipped.
struct TDispMetricsHooks {
  void (*RefreshPopupMenuProps)() = nullptr;      // fonts and metrics of the shared menu props
  void (*UpdateMenuTransparencyMode)() = nullptr;  // after animation level or translucency changes
  void (*FlushScaledSharedImages)() = nullptr;     // scaled shared bitmaps are rebuilt at the new scale
  int32_t (*AnimationInterval)() = nullptr;        // the shared animation timer's interval (ms)
};
void SetDispMetricsHooks(const TDispMetricsHooks& Hooks);
const TDispMetricsHooks& DispMetricsHooks();

// The toolkit cursors sit above this unit (they read the interface settings) and attach here:
// start-up builds them, a changed input device type rebuilds them, unload releases them. A null
// entry is skipped.
struct TCursorBuilderHooks {
  void (*Build)() = nullptr;
  void (*Rebuild)() = nullptr;
  void (*Release)() = nullptr;
};
void SetCursorBuilderHooks(const TCursorBuilderHooks& Hooks);

// ---- scale-to-main and assign-metrics ----------------------------------------------------------

// What the two operations need of a control tree; the control base implements it.
class TMetricsTarget {
 public:
  virtual ~TMetricsTarget() = default;
  virtual TDispMetrics* Metrics() const = 0;
  virtual void SetMetrics(TDispMetrics* Metrics) = 0;
  virtual int32_t ChildCount() const = 0;
  virtual TMetricsTarget* Child(int32_t Index) const = 0;
  virtual void SuspendPainting() = 0;  // paint-list lock and alignment off
  virtual void ResumePainting() = 0;
  virtual void ScaleBy(int32_t Multiplier, int32_t Divider) = 0;  // the platform's scale-by
};
// Sets Metrics on Target and every control below it.
void AssignMetrics(TMetricsTarget& Target, TDispMetrics* Metrics);
// Assigns MainMetrics unless the panel already carries it; then scales the panel by PPI/96 with
// painting suspended when MainMetrics is not at 96.
void ScaleToMain(TMetricsTarget& Panel);

// ---- interface fonts ----------------------------------------------------------------------------

struct TInterfaceFonts {
  std::string Name = "Arial";          // main interface font
  std::string CaptionName = "Arial";   // second use of the interface font (captions)
  std::string FileName;                // font file of the main font; empty for the fallback
  std::string SecondaryName = "Arial";
  int32_t FallbackHeight = 0;          // 45 when the preferred font is missing
};
// Chooses the names from the installed fonts (IsInstalled answers by family name).
TInterfaceFonts ChooseInterfaceFonts(bool (*IsInstalled)(const char* Family));
bool IsFontFamilyInstalled(const char* Family);  // the platform's installed families (UTF-8)
const TInterfaceFonts& InterfaceFonts();

// ---- unit lifecycle ---------------------------------------------------------------------------

// Start-up: metrics objects, start-up monitor DPI, first scaling from the screen, the shared
// settings and the second scaling, the interface fonts, then the cursors (the cursor builder hooks).
// A second call does nothing.
void InitDispMetricsUnit();
void InitDispMetricsUnit(const TRegIniFile& Settings);
// Unload: cursors reset, metrics objects freed, notice cleared, settings back to their defaults.
void FinalizeDispMetricsUnit();
bool DispMetricsInitialized();
