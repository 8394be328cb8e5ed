// The toolkit's timer component and the shared repeat timer. A running timer owns a periodic
// system timer whose routine runs on the system's timer thread; the routine only counts and posts
// a tick message to one message-only window, so every OnTimer runs on the interface thread.
//
// Threads: Start, Stop, the setters and OnTimer belong to the interface thread. The tick routines
// touch only the pending flag and counters (atomics) and post. Stop deletes the system timer and
// waits for a running routine (never while the library is being unloaded, see
// BeginTimersUnload), then drops this timer's queued ticks, so no OnTimer arrives after Stop.
// An OnTimer may free its own timer: the dispatch checks a destroyed flag before going on. An
// error thrown by OnTimer is swallowed there (it would otherwise cross the system's frames).
// Times are milliseconds unless a name says counter ticks (the performance counter's units).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "Classes.h"

// ---- frame timing (shared with the animation code) -----------------------------------------------

struct TCompositionTiming {
  uint32_t RateNumerator = 0;    // display refresh rate = Numerator / Denominator Hz
  uint32_t RateDenominator = 0;
  int64_t RefreshPeriod = 0;     // counter ticks per refresh
  int64_t NextVBlank = 0;        // counter value of the next vertical blank
};

// The clock and the display's frame timing. The platform half supplies the real one; tests swap it.
class TFrameTiming {
 public:
  virtual ~TFrameTiming() = default;
  virtual int64_t CounterFrequency() = 0;  // counter ticks per second, 0 when unknown
  virtual int64_t CounterNow() = 0;
  // False when desktop composition is off or its timing cannot be read.
  virtual bool CompositionTiming(TCompositionTiming& Timing) = 0;
  virtual int32_t DisplayFrequency() = 0;  // Hz of the current display mode, <= 1 when unknown
};

TFrameTiming* SystemFrameTiming();  // the platform's clock and display timing
TFrameTiming& ActiveFrameTiming();
// Installs Timing (null: the platform's own); answers the previous override.
TFrameTiming* SetFrameTiming(TFrameTiming* Timing);

// Length of Frames display frames in ms: positive when measured from the composition timing,
// negative (its magnitude an estimate from the display mode, else 16.667 ms a frame) otherwise.
int32_t DisplayFrameTime(TFrameTiming& Timing, int32_t Frames);
int32_t DisplayFrameTime(int32_t Frames);

// Video mode: the due time of the next tick, aimed at the vertical blank nearest to one interval
// ahead. IntervalTicks is the interval in counter ticks; falls back to IntervalMs when the timing
// is unusable.
int32_t VideoDueTime(bool TimingRead, const TCompositionTiming& Timing, int64_t Now,
                     int64_t IntervalTicks, int64_t Frequency, int32_t IntervalMs);

// ---- tick messages --------------------------------------------------------------------------------

constexpr uint32_t kTimerTickMessage = 0x8FFC;  // wParam: the timer, lParam: missed ticks

class TQuickBaseTimer;

// A message taken out of the queue while purging: a tick or a quit request.
struct TDrainedMessage {
  bool Quit = false;
  TQuickBaseTimer* Timer = nullptr;  // ticks
  int32_t Value = 0;                 // missed ticks, or the quit's exit code
};

struct TPurgeResult {
  std::vector<TDrainedMessage> Repost;  // the other timers' ticks, in queue order
  bool Quit = false;
  int32_t ExitCode = 0;
};

// Splits the drained tick messages: Timer's are dropped, the rest are posted again afterwards.
TPurgeResult SplitDrainedTicks(const std::vector<TDrainedMessage>& Drained, const TQuickBaseTimer* Timer);

// ---- platform services ------------------------------------------------------------------------

class TQuickCustomTimer;

// The system timers and the tick window. The Windows half supplies the real one; off Windows
// there is none (SystemTimerPlatform answers null) and tests install their own.
class TTimerPlatform {
 public:
  virtual ~TTimerPlatform() = default;
  // A periodic system timer calling Timer->SystemTick() on the timer thread; null on failure.
  virtual void* CreateTimer(TQuickCustomTimer* Timer, int32_t DueMs, int32_t PeriodMs) = 0;
  virtual void ChangeTimer(void* Handle, int32_t DueMs, int32_t PeriodMs) = 0;
  // Wait: return only after a running routine has finished.
  virtual void DeleteTimer(void* Handle, bool Wait) = 0;
  virtual void* EnsureTickWindow() = 0;  // null when it cannot be created
  virtual void PostTick(void* Window, TQuickBaseTimer* Timer, int32_t Missed) = 0;
  // Takes every tick message for Window out of the queue, in order (a quit met on the way too).
  virtual std::vector<TDrainedMessage> DrainTicks(void* Window) = 0;
  virtual void Repost(void* Window, const TPurgeResult& Result) = 0;
  virtual bool TimerPeriodRange(int32_t& MinMs, int32_t& MaxMs) = 0;
  virtual void BeginTimerPeriod(int32_t Ms) = 0;
  virtual void EndTimerPeriod(int32_t Ms) = 0;
  virtual void DestroyTickWindow() = 0;  // at unload: the window and its class go
};

TTimerPlatform* SystemTimerPlatform();
TTimerPlatform* ActiveTimerPlatform();  // the override, else the system's (may be null)
TTimerPlatform* SetTimerPlatform(TTimerPlatform* Platform);

// ---- the timer classes ------------------------------------------------------------------------

enum TQuickTimerMode : int32_t { QT_Normal = 0, QT_Video = 1 };
enum class TTickRoutine : int32_t { Plain, Coalescing, Video };

class TQuickBaseTimer : public vcl::TComponent {
 public:
  explicit TQuickBaseTimer(vcl::TComponent* Owner);
  ~TQuickBaseTimer() override;
  const char* ClassName() const override { return "TQuickBaseTimer"; }

  vcl::TNotifyEvent OnTimer;
  int32_t Interval() const { return Interval_; }
  // During OnTimer: the ticks folded into this one; otherwise 0.
  int32_t MissedTicks() const { return MissedTicks_; }
  bool TickPending() const { return TickPending_.load(); }

  // The tick window's handling of one tick message (interface thread). Ignores timers that no
  // longer exist, so a tick of a freed timer can do no harm.
  static void DispatchTick(TQuickBaseTimer* Timer, int32_t Missed);
  static bool IsLiveTimer(const TQuickBaseTimer* Timer);

 protected:
  // Timer thread. Coalescing: true when a tick message is to be posted with Missed folded ticks.
  bool CoalesceTick(int32_t& Missed);
  void ResetTickState();

  int32_t Interval_ = 100;
  std::atomic<int32_t> PendingTicks_{0};
  std::atomic<bool> TickPending_{false};
  void* TickWindow_ = nullptr;
  int32_t MissedTicks_ = 0;

 private:
  bool* DestroyedFlag_ = nullptr;  // set while DispatchTick runs OnTimer
};

class TQuickCustomTimer : public TQuickBaseTimer {
 public:
  explicit TQuickCustomTimer(vcl::TComponent* Owner);
  ~TQuickCustomTimer() override;
  const char* ClassName() const override { return "TQuickCustomTimer"; }

  virtual bool Start();
  virtual void Stop();

  void SetInterval(int32_t Value);
  int32_t Resolution() const { return Resolution_; }
  int32_t EffectiveResolution() const { return EffectiveResolution_; }
  void SetResolution(int32_t Value);
  TQuickTimerMode Mode = QT_Normal;
  bool NoOverflow = false;
  bool Running() const { return SystemTimer_.load() != nullptr; }
  TTickRoutine Routine() const { return Routine_; }

  // The system timer's routine; called by the platform on the timer thread.
  void SystemTick();

 protected:
  bool Enabled_ = false;
  void SetEnabledState(bool Value);

 private:
  void PurgeOwnTicks();

  std::atomic<void*> SystemTimer_{nullptr};
  int32_t Resolution_ = -1;
  int32_t EffectiveResolution_ = -1;
  int64_t IntervalTicks_ = 0;
  TTickRoutine Routine_ = TTickRoutine::Plain;
  TTimerPlatform* Platform_ = nullptr;  // the platform the running system timer came from
};

class TQuickTimer : public TQuickCustomTimer {
 public:
  explicit TQuickTimer(vcl::TComponent* Owner) : TQuickCustomTimer(Owner) {}
  const char* ClassName() const override { return "TQuickTimer"; }
  bool Enabled() const { return Enabled_; }
  void SetEnabled(bool Value) { SetEnabledState(Value); }
};

// ---- the shared repeat timer (press-and-hold repetition) -------------------------------------------

// Runs Handler every Interval ms on the one process-wide repeat timer (created on first use).
// The handler's object is the owning control.
void StartRepeat(int32_t Interval, vcl::TNotifyEvent Handler);
// Stops the repeat timer only when it runs for exactly Handler; answers whether it did.
bool StopRepeat(vcl::TNotifyEvent Handler);
// Stops it when its handler belongs to Control (call it when Control is hidden or freed).
bool StopRepeatFor(const void* Control);
TQuickTimer* SharedRepeatTimer();  // null before first use

// Library life: the last instance's teardown frees the repeat timer on the interface thread
// (waiting is safe there). At unload (loader lock held) BeginTimersUnload makes every Stop
// delete its system timer without waiting; then FinalizeQuickTimersUnit frees what is left and
// the platform half destroys the tick window and unregisters its class.
void ShutdownQuickTimers();
void BeginTimersUnload();
bool TimersUnloading();
void FinalizeQuickTimersUnit();
