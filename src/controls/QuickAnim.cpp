/*
 * Shares one animation timer among all callers. The timer is acquired on first need, by StartAnim
 * or SetAnimInterval, and kept until the unit is finalized or the source changes; stopping and
 * querying never create it. A requested interval is remembered apart from the timer, so it
 * survives a change of source.
 */
#include "QuickAnim.h"

#include "QuickDispMetrics.h"
#include "QuickFontModule.h"

namespace {

FcAcquireAnimTimerFn TimerSource = nullptr;
FcAnimTimer* Timer = nullptr;
int32_t StoredInterval = 0;  // 0: never set

FcAnimTimer* SharedTimer() {
  if (Timer) return Timer;
  FcAcquireAnimTimerFn Acquire = TimerSource ? TimerSource : FontCacheExports().AcquireSharedAnimTimer;
  if (!Acquire) return nullptr;
  Timer = Acquire();
  // An interval stored earlier must reach the new timer before AnimInterval reads it back for the
  // smoothing.
  if (Timer && StoredInterval > 0) Timer->Ops->SetInterval(Timer, StoredInterval);
  if (Timer) SetSmoothingInterval(AnimInterval());
  return Timer;
}

void ReleaseTimer() {
  if (Timer) Timer->Ops->Release(Timer);
  Timer = nullptr;
}

}  // namespace

bool StartAnim(bool CallNow, TAnimCallback Callback, void* Target) {
  FcAnimTimer* T = SharedTimer();
  if (!T || !Callback) return false;
  const int32_t Result = T->Ops->RegisterAnim(T, Callback, Target);
  if (Result == 0) return false;
  // Only a result of 1 triggers the immediate call; other nonzero results still count as success.
  if (CallNow && Result == 1) Callback(Target);
  return true;
}

bool StopAnim(TAnimCallback Callback, void* Target) {
  return Timer && Timer->Ops->UnregisterAnim(Timer, Callback, Target) != 0;
}

void StopAllAnims(void* Target) {
  if (Timer) Timer->Ops->UnregisterAllAnims(Timer, Target);
}

int32_t AnimTicksDue() {
  if (!Timer) return 1;
  const int32_t Ticks = Timer->Ops->TicksDue(Timer);
  // At least 1, so an animation step always advances.
  return Ticks > 0 ? Ticks : 1;
}

void SetAnimInterval(int32_t Milliseconds) {
  StoredInterval = Milliseconds > 0 ? Milliseconds : 1;
  if (FcAnimTimer* T = SharedTimer()) T->Ops->SetInterval(T, StoredInterval);
  SetSmoothingInterval(AnimInterval());
}

int32_t AnimInterval() { return Timer ? Timer->Ops->Interval(Timer) : StoredInterval; }

void InitQuickAnimUnit() {
  TDispMetricsHooks Hooks = DispMetricsHooks();
  Hooks.AnimationInterval = &AnimInterval;
  SetDispMetricsHooks(Hooks);
}

void FinalizeQuickAnimUnit() {
  ReleaseTimer();
  StoredInterval = 0;
  TDispMetricsHooks Hooks = DispMetricsHooks();
  // Removes the hook only if it is still this unit's own.
  if (Hooks.AnimationInterval == &AnimInterval) {
    Hooks.AnimationInterval = nullptr;
    SetDispMetricsHooks(Hooks);
  }
}

void SetAnimTimerSource(FcAcquireAnimTimerFn Acquire) {
  ReleaseTimer();
  TimerSource = Acquire;
}
