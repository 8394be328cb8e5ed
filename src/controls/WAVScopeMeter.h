// The peak meter's model: per channel a level that SetLevel raises at once and Tick lowers by
// DecaySpeed, the bar length in pixels derived from it, and a peak-hold mark that stays put for
// HoldDuration calls of SetLevel and then falls with growing speed. The meter control
// (TWAVVolumeter) owns one, feeds it its size and paints from it (WAVScopePaint.h).
//
// Units: levels are level units (Max fills the whole length); positions are float pixels along the
// bar (height when vertical, width when horizontal). The hold counts SetLevel calls, not ticks:
// the editor raises each channel once per tick, so both clocks run together there, and a meter fed
// more often than it ticks releases its marks sooner.
// Threads: interface thread only. OnInvalidate is called from UpdateDisplay (that is, from Tick)
// and may not free the meter.
#pragma once

#include <cstdint>

#include "Delegate.h"

enum TVolumeterOrientation : uint8_t { trHorizontal, trVertical };
enum : uint8_t { wvFullImage = 1 };  // Options: both channels share one image, half of it each

class TVolumeterMeter {
 public:
  static constexpr int ChannelCount = 2;

  // ---- properties (defaults as after construction)
  uint8_t Options = 0;
  bool Stereo = true;
  uint8_t Snap = 3;           // positions are multiples of Snap when it is 2 or more
  int32_t DecaySpeed = 3276;  // level units removed per tick
  int32_t ClipDuration = 0;   // stored only
  int32_t HoldDuration = 0;   // SetLevel calls for which a new hold position stays put
  TVolumeterOrientation Orientation() const { return Orientation_; }
  int32_t Max() const { return Max_; }
  void SetOrientation(TVolumeterOrientation Value);  // recomputes Length and Scale
  void SetMax(int32_t Value);                        // recomputes Scale
  // The control's size; Length and Scale follow it (the control calls this after every move).
  void SetSize(int32_t Width, int32_t Height);
  int32_t Width() const { return Width_; }
  int32_t Height() const { return Height_; }

  // Called when a position changed since the last request; the control repaints DirtyFirst ..
  // DirtyLast (below) of its length.
  vcl::TDelegate<void()> OnInvalidate;

  // ---- operations
  // Level[Channel] <- max(Level[Channel], Value), then the hold update. A NaN Value only runs the
  // hold countdown; a Channel outside 0..1 is ignored.
  void SetLevel(int32_t Channel, float Value);
  // UpdateDisplay, then both levels (even of a mono meter) fall by DecaySpeed.
  void Tick();
  // Moves the bars to their levels; invalidates once when a bar or hold mark moved.
  void UpdateDisplay();
  // Pixels a paint may draw around a bar end or hold position: the soft edge, rounding, and the
  // hold mark's three pixels.
  static constexpr int32_t PaintReach = 3;
  // Pixels of a level: 0 for 0, -0 and below; otherwise Scale x Value, snapped to Snap (ties to
  // even) when Snap is 2 or more.
  float ToPixels(float Value) const;

  // ---- state (read by the painting and the tests)
  int32_t Length = 0;   // height when vertical, width when horizontal
  double Scale = 0;     // Length / max(Max, 1): pixels per level unit
  int32_t HoldCount[ChannelCount] = {};
  int32_t ClipCount[ChannelCount] = {};  // positive: paint with the clip image (nothing sets it)
  bool Changed = false;
  // Where the last invalidation asked for a repaint: pixels DirtyFirst .. DirtyLast - 1 along the
  // length, counted from the top (vertical) or the left (horizontal), a paint showing position P
  // at row Length - P or column P. It covers every position that moved, old and new, widened by
  // PaintReach. ShownDisplayPos and ShownHoldPos are the positions as of that invalidation.
  int32_t DirtyFirst = 0, DirtyLast = 0;
  float ShownDisplayPos[ChannelCount] = {};
  float ShownHoldPos[ChannelCount] = {};
  float Level[ChannelCount] = {};
  float DisplayPos[ChannelCount] = {};
  float HoldPos[ChannelCount] = {};
  float HoldFall[ChannelCount] = {};

  // Growth of the hold mark's fall per SetLevel call and its first step in pixels.
  static constexpr float HoldFallStart = 0.03f;
  static constexpr float HoldFallGrowth = 1.03f;

 private:
  void UpdateHold(int32_t Channel, float Pixels);
  // Sets DirtyFirst/DirtyLast from the moved positions and takes them as shown; false when none
  // moved.
  bool TakeDirtySpan();

  TVolumeterOrientation Orientation_ = trHorizontal;
  int32_t Max_ = 32767;
  int32_t Width_ = 0, Height_ = 0;
};
