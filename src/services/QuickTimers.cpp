/*
 * Runs timers whose ticks start on a platform timer thread and end in OnTimer on the interface
 * thread. Start picks a tick routine and creates the system timer, SystemTick posts a message (or
 * only counts it), and DispatchTick delivers it. The two threads meet in a few atomics; the list
 * of live timers lets a late message for a freed object be ignored. Stop must delete the system
 * timer before it purges the queue, or a last tick could slip in behind the purge.
 */
#include "QuickTimers.h"

#include <algorithm>
#include <limits>

namespace {

TFrameTiming* FrameTimingOverride = nullptr;
TTimerPlatform* TimerPlatformOverride = nullptr;
std::vector<const TQuickBaseTimer*> LiveTimers;  // interface thread only
TQuickTimer* RepeatTimer = nullptr;
TQuickTimer* RepeatTimerLeftRunning = nullptr;  // see FinalizeQuickTimersUnit
std::atomic<bool> Unloading{false};

// Off Windows and when the display cannot tell: 16.667 ms a frame.
int32_t EstimatedFrameTime(int32_t Frames) {
  // The minus sign marks the result as an estimate; callers test for a positive value to know it
  // was measured.
  return -static_cast<int32_t>(static_cast<double>(Frames) * 16.667);
}

}  // namespace

TFrameTiming& ActiveFrameTiming() { return FrameTimingOverride ? *FrameTimingOverride : *SystemFrameTiming(); }

TFrameTiming* SetFrameTiming(TFrameTiming* Timing) {
  TFrameTiming* Previous = FrameTimingOverride;
  FrameTimingOverride = Timing;
  return Previous;
}

int32_t DisplayFrameTime(TFrameTiming& Timing, int32_t Frames) {
  TCompositionTiming Info;
  // A rate with a zero numerator or denominator tells nothing: use the display mode instead.
  if (Frames > 0 && Timing.CompositionTiming(Info) && Info.RateNumerator != 0 && Info.RateDenominator != 0) {
    // Multiplying first keeps the precision: 60/1 Hz and one frame give 1 * 1 * 1000 / 60 = 16 ms.
    int64_t T = static_cast<int64_t>(Info.RateDenominator) * Frames * 1000 / Info.RateNumerator;
    // Zero must be kept out, since doubling it below would never end. Fast displays are doubled up
    // to at least 8 ms a frame: 144 Hz gives 6, then 12. A result above 20 ms a frame, such as 33
    // at 30 Hz, falls through to the display mode.
    if (T > 0) {
      while (T < 8LL * Frames) T *= 2;
      if (T <= 20LL * Frames) return static_cast<int32_t>(T);
    }
  }
  int32_t Frequency = Timing.DisplayFrequency();
  if (Frequency > 49) {
    while (Frequency > 119) Frequency /= 2;
    // At 144 Hz the rate is halved to 72, so one frame gives -13.
    return -static_cast<int32_t>(1000.0 / Frequency * Frames);
  }
  return EstimatedFrameTime(Frames);
}

int32_t DisplayFrameTime(int32_t Frames) { return DisplayFrameTime(ActiveFrameTiming(), Frames); }

int32_t VideoDueTime(bool TimingRead, const TCompositionTiming& Timing, int64_t Now, int64_t IntervalTicks,
                     int64_t Frequency, int32_t IntervalMs) {
  const int64_t P = Timing.RefreshPeriod;
  if (!TimingRead || P <= 0 || Frequency <= 0) return IntervalMs;
  const int64_t D = Timing.NextVBlank - Now;
  // K counts whole periods from the next blank; it rounds toward zero, so a next blank that lies
  // beyond the interval is the target itself rather than one in the past.
  const int64_t K = (IntervalTicks + P / 2 - D) / P;
  // With a period of 166667 ticks, an interval of 160000 and the next blank 50000 away, K is
  // 193333 / 166667 = 1 and the target 216667 ticks ahead.
  const int64_t Target = D + K * P;
  int64_t Due = 1;
  // The upper bound keeps the multiplication by 1000 from overflowing.
  if (Target >= 0 && Target <= std::numeric_limits<int64_t>::max() / 1000) {
    // The division drops a fraction of a millisecond; the added 2 puts the due time past the
    // blank. At 10 MHz, 216667 ticks become 21 + 2 = 23 ms.
    const int64_t Ms = Target * 1000 / Frequency + 2;
    if (Ms <= std::numeric_limits<int32_t>::max()) Due = Ms;
  }
  // One tick is never delayed by more than half an interval: 16 ms caps at 24. The floor of 1
  // below also covers an interval of 0.
  const int64_t Cap = static_cast<int64_t>(IntervalMs) * 3 / 2;
  return static_cast<int32_t>(std::max<int64_t>(1, std::min(Due, Cap)));
}

TPurgeResult SplitDrainedTicks(const std::vector<TDrainedMessage>& Drained, const TQuickBaseTimer* Timer) {
  TPurgeResult Result;
  for (const TDrainedMessage& Message : Drained) {
    // Quit is tested first because such an entry is no tick and would otherwise be reposted as
    // one.
    if (Message.Quit) {
      Result.Quit = true;
      Result.ExitCode = Message.Value;
    } else if (Message.Timer != Timer) {
      Result.Repost.push_back(Message);
    }
  }
  return Result;
}

TTimerPlatform* ActiveTimerPlatform() { return TimerPlatformOverride ? TimerPlatformOverride : SystemTimerPlatform(); }

TTimerPlatform* SetTimerPlatform(TTimerPlatform* Platform) {
  TTimerPlatform* Previous = TimerPlatformOverride;
  TimerPlatformOverride = Platform;
  return Previous;
}

// ---- TQuickBaseTimer ------------------------------------------------------------------------------

TQuickBaseTimer::TQuickBaseTimer(vcl::TComponent* Owner) : vcl::TComponent(Owner) { LiveTimers.push_back(this); }

TQuickBaseTimer::~TQuickBaseTimer() {
  // Reaches into the DispatchTick frame now running OnTimer, so that it does not touch this object
  // again.
  if (DestroyedFlag_) *DestroyedFlag_ = true;
  LiveTimers.erase(std::remove(LiveTimers.begin(), LiveTimers.end(), this), LiveTimers.end());
}

// Compares addresses only and never dereferences Timer, so a dangling pointer may be passed.
bool TQuickBaseTimer::IsLiveTimer(const TQuickBaseTimer* Timer) {
  return std::find(LiveTimers.begin(), LiveTimers.end(), Timer) != LiveTimers.end();
}

void TQuickBaseTimer::DispatchTick(TQuickBaseTimer* Timer, int32_t Missed) {
  if (!IsLiveTimer(Timer)) return;
  Timer->MissedTicks_ = Missed;
  if (Timer->OnTimer) {
    bool Destroyed = false;
    // OnTimer may pump messages and re-enter this function for the same timer, so the outer
    // frame's flag is kept and put back.
    bool* const OuterFlag = Timer->DestroyedFlag_;
    Timer->DestroyedFlag_ = &Destroyed;
    try {
      Timer->OnTimer(Timer);
    } catch (...) {
      // The tick window's procedure is called by the system: no error may cross it, and the
      // timer must go on ticking.
    }
    if (Destroyed) {
      if (OuterFlag) *OuterFlag = true;  // a nested dispatch of the same timer learns it too
      return;
    }
    Timer->DestroyedFlag_ = OuterFlag;
  }
  // Cleared only after OnTimer returns: coalesced ticks that fire during a slow handler are
  // counted, not queued.
  Timer->TickPending_.store(false);
  Timer->MissedTicks_ = 0;
}

bool TQuickBaseTimer::CoalesceTick(int32_t& Missed) {
  bool WasPending = false;
  // Only the change from false to true posts. If three ticks arrive while one is pending, the next
  // one posted carries Missed = 3.
  if (!TickPending_.compare_exchange_strong(WasPending, true)) {
    PendingTicks_.fetch_add(1);
    return false;
  }
  Missed = PendingTicks_.exchange(0);
  return true;
}

void TQuickBaseTimer::ResetTickState() {
  TickPending_.store(false);
  PendingTicks_.store(0);
}

// ---- TQuickCustomTimer ----------------------------------------------------------------------------

TQuickCustomTimer::TQuickCustomTimer(vcl::TComponent* Owner) : TQuickBaseTimer(Owner) {}

TQuickCustomTimer::~TQuickCustomTimer() {
  // Must come before the members go away, as the timer thread uses them in SystemTick.
  Stop();
  SetResolution(-1);
}

void TQuickCustomTimer::SetInterval(int32_t Value) {
  if (Value == Interval_) return;
  // The old system timer is stopped before Interval_ changes, because the video routine reads it
  // on the timer thread. If the restart fails, Enabled_ becomes false.
  Stop();
  Interval_ = Value;
  if (Enabled_) Enabled_ = Start();
}

void TQuickCustomTimer::SetResolution(int32_t Value) {
  if (Value == Resolution_) return;
  TTimerPlatform* Platform = ActiveTimerPlatform();
  if (EffectiveResolution_ >= 0 && Platform) Platform->EndTimerPeriod(EffectiveResolution_);
  EffectiveResolution_ = -1;
  Resolution_ = Value;
  if (Value < 0 || !Platform) return;
  int32_t MinMs = 0, MaxMs = 0;
  int32_t Requested = Value;
  if (Platform->TimerPeriodRange(MinMs, MaxMs)) Requested = std::clamp(Value, MinMs, std::max(MinMs, MaxMs));
  Platform->BeginTimerPeriod(Requested);
  // Stores the clamped value, not the requested one, so that the later EndTimerPeriod matches this
  // BeginTimerPeriod; -1 means no request is outstanding.
  EffectiveResolution_ = Requested;
}

void TQuickCustomTimer::SetEnabledState(bool Value) {
  if (Value == Enabled_) return;
  if (Value) {
    TickPending_.store(false);
    Enabled_ = Start();
  } else {
    Stop();
    Enabled_ = false;
  }
}

bool TQuickCustomTimer::Start() {
  Stop();
  TTimerPlatform* Platform = ActiveTimerPlatform();
  if (!Platform) return false;
  TickWindow_ = Platform->EnsureTickWindow();
  if (!TickWindow_) return false;
  PendingTicks_.store(0);
  Routine_ = NoOverflow ? TTickRoutine::Coalescing : TTickRoutine::Plain;
  if (Mode == QT_Video) {
    TFrameTiming& Timing = ActiveFrameTiming();
    const int64_t Frequency = Timing.CounterFrequency();
    // Only a positive frame time was measured from composition timing; otherwise the routine
    // chosen above stays.
    if (Frequency > 0 && DisplayFrameTime(Timing, 1) > 0) {
      IntervalTicks_ = Frequency * Interval_ / 1000;
      Routine_ = TTickRoutine::Video;
    }
  }
  // Set before CreateTimer, like the routine and window, since the first tick may run before that
  // call returns.
  Platform_ = Platform;
  void* Handle = Platform->CreateTimer(this, Interval_, Interval_);
  SystemTimer_.store(Handle);
  return Handle != nullptr;
}

void TQuickCustomTimer::Stop() {
  // Taking the handle out first stops later video ticks from rearming it and keeps a second Stop
  // from deleting it twice.
  if (void* Handle = SystemTimer_.exchange(nullptr)) Platform_->DeleteTimer(Handle, !TimersUnloading());
  PurgeOwnTicks();
  // A purged tick never reaches DispatchTick, so the pending flag is cleared here; left set, it
  // would block every later coalesced post.
  ResetTickState();
}

void TQuickCustomTimer::PurgeOwnTicks() {
  if (!TickWindow_ || !Platform_) return;
  // The drain takes the ticks of all timers sharing the window, so the others' must go back.
  const TPurgeResult Result = SplitDrainedTicks(Platform_->DrainTicks(TickWindow_), this);
  Platform_->Repost(TickWindow_, Result);
}

void TQuickCustomTimer::SystemTick() {
  TTimerPlatform* Platform = Platform_;
  int32_t Missed = 0;
  switch (Routine_) {
    case TTickRoutine::Plain:
      Platform->PostTick(TickWindow_, this, 0);
      return;
    case TTickRoutine::Coalescing:
      if (CoalesceTick(Missed)) Platform->PostTick(TickWindow_, this, Missed);
      return;
    case TTickRoutine::Video: {
      if (CoalesceTick(Missed)) Platform->PostTick(TickWindow_, this, Missed);
      TFrameTiming& Timing = ActiveFrameTiming();
      TCompositionTiming Info;
      const bool Read = Timing.CompositionTiming(Info);
      const int64_t Now = Read ? Timing.CounterNow() : 0;
      const int32_t Due = VideoDueTime(Read, Info, Now, IntervalTicks_, Timing.CounterFrequency(), Interval_);
      // The handle is null while Stop is under way or before Start has stored it; then this tick
      // leaves the timing alone.
      if (void* Handle = SystemTimer_.load()) Platform->ChangeTimer(Handle, Due, Due);
      return;
    }
  }
}

// ---- the shared repeat timer ----------------------------------------------------------------------

void StartRepeat(int32_t Interval, vcl::TNotifyEvent Handler) {
  if (!RepeatTimer) {
    RepeatTimer = new TQuickTimer(nullptr);
    // Set before the timer is enabled, because Start reads it to choose the routine.
    RepeatTimer->NoOverflow = true;
  }
  RepeatTimer->SetInterval(Interval);
  RepeatTimer->OnTimer = Handler;
  RepeatTimer->SetEnabled(true);
}

bool StopRepeat(vcl::TNotifyEvent Handler) {
  // A control whose handler was since replaced by another StartRepeat gets false and leaves the
  // new repetition running.
  if (!RepeatTimer || !RepeatTimer->Enabled() || !(RepeatTimer->OnTimer == Handler)) return false;
  RepeatTimer->SetEnabled(false);
  return true;
}

bool StopRepeatFor(const void* Control) {
  if (!RepeatTimer || !RepeatTimer->Enabled() || !RepeatTimer->OnTimer ||
      RepeatTimer->OnTimer.Object() != Control)
    return false;
  RepeatTimer->SetEnabled(false);
  return true;
}

TQuickTimer* SharedRepeatTimer() { return RepeatTimer; }

void ShutdownQuickTimers() {
  delete RepeatTimer;
  // Lets a later StartRepeat create a fresh timer.
  RepeatTimer = nullptr;
}

void BeginTimersUnload() { Unloading.store(true); }
bool TimersUnloading() { return Unloading.load(); }

void FinalizeQuickTimersUnit() {
  // Must precede SetEnabled(false), whose Stop reads this flag to decide whether to wait.
  BeginTimersUnload();
  if (RepeatTimer) {
    // Under the loader lock the system timer is deleted without waiting, so a routine may still be
    // running on it: a running timer's object is then left allocated rather than freed under it.
    const bool WasRunning = RepeatTimer->Running();
    RepeatTimer->SetEnabled(false);
    if (WasRunning)
      RepeatTimerLeftRunning = RepeatTimer;
    else
      delete RepeatTimer;
    RepeatTimer = nullptr;
  }
  // Comes last because stopping the repeat timer still drains the tick window.
  if (TTimerPlatform* Platform = SystemTimerPlatform()) Platform->DestroyTickWindow();
}
