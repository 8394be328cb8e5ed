// The controls' side of the shared animation timer (an object of the font-cache module, acquired on
// first use and released at unit finalisation): registering animation steps, the toolkit's
// animation interval, and the smoothing coefficient that follows it. Callbacks run on the interface
// thread, once per interval, until unregistered; a callback may unregister itself or free its
// target (the timer defers removals while it dispatches). Interface thread only.
#pragma once

#include <cstdint>

#include "FontCacheApi.h"

using TAnimCallback = FcAnimProc;  // void Callback(void* Target)

// Registers (Callback, Target); with CallNow and a new registration the callback runs at once.
// False when there is no timer or it refused.
bool StartAnim(bool CallNow, TAnimCallback Callback, void* Target);
bool StopAnim(TAnimCallback Callback, void* Target);
// Every registration of Target (a control that goes away).
void StopAllAnims(void* Target);
// Intervals elapsed since the running callback's previous call (1 outside a callback or without a
// timer).
int32_t AnimTicksDue();

// The toolkit's animation interval in milliseconds. Setting it stores 1 for values of 0 or below
// (a zero interval would make every fade factor 1), passes it to the timer and recomputes the
// smoothing coefficient of the shared interface settings.
void SetAnimInterval(int32_t Milliseconds);
// The timer's interval; before the timer exists, the last value set (0: none yet).
int32_t AnimInterval();

// Unit start-up: the interface settings read the interval from here. Unload: the timer is
// released and the hook removed.
void InitQuickAnimUnit();
void FinalizeQuickAnimUnit();

// Where the timer comes from (null: the font-cache module's "AcquireSharedAnimTimer"). Installing a
// source releases a timer acquired from the previous one.
void SetAnimTimerSource(FcAcquireAnimTimerFn Acquire);
