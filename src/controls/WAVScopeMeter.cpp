/*
 * Turns levels into bar and hold positions and asks for a repaint only when one of them moved.
 * SetLevel raises a level and runs the hold countdown; Tick moves the bars first and lowers the
 * levels afterwards, so a new peak is shown undiminished once. Changed gathers movement from both
 * paths, and TakeDirtySpan compares with the positions of the last request to find the span.
 */
#include "WAVScopeMeter.h"

#include <algorithm>
#include <bit>
#include <cmath>

void TVolumeterMeter::SetOrientation(TVolumeterOrientation Value) {
  Orientation_ = Value;
  Length = Value == trVertical ? Height_ : Width_;
  SetMax(Max_);
}

void TVolumeterMeter::SetMax(int32_t Value) {
  Max_ = Value;
  Scale = static_cast<double>(Length) / std::max(Value, 1);
}

void TVolumeterMeter::SetSize(int32_t Width, int32_t Height) {
  Width_ = Width;
  Height_ = Height;
  SetOrientation(Orientation_);
}

float TVolumeterMeter::ToPixels(float Value) const {
  // The sign is read from the bit pattern, so -0 counts as 0 like every negative level.
  if (std::bit_cast<int32_t>(Value) <= 0) return 0;
  float P = static_cast<float>(Scale * Value);
  // Rounded in double so that no level, however large, leaves the integers' range.
  if (Snap >= 2) P = static_cast<float>(std::nearbyint(static_cast<double>(P) / Snap) * Snap);
  return P;
}

void TVolumeterMeter::SetLevel(int32_t Channel, float Value) {
  if (Channel < 0 || Channel >= ChannelCount) return;
  if (Value > Level[Channel]) Level[Channel] = Value;
  UpdateHold(Channel, ToPixels(Value));
}

void TVolumeterMeter::UpdateHold(int32_t C, float Pixels) {
  if (HoldPos[C] > 0) {
    // With HoldDuration 0 the count is spent at once, so the mark can fall on the next call.
    if (--HoldCount[C] <= 0) {
      HoldPos[C] = std::max(HoldPos[C] - HoldFall[C], 0.0f);
      HoldFall[C] *= HoldFallGrowth;
      Changed = true;
    }
  } else {
    HoldPos[C] = 0;
  }
  // Tested after the fall, so a level that reaches the lowered mark restarts the hold and resets
  // the fall speed.
  if (Pixels > 0 && Pixels >= HoldPos[C]) {
    HoldPos[C] = Pixels;
    HoldCount[C] = HoldDuration;
    HoldFall[C] = HoldFallStart;
    Changed = true;
  }
}

void TVolumeterMeter::Tick() {
  UpdateDisplay();
  for (float& L : Level) L -= static_cast<float>(DecaySpeed);
}

void TVolumeterMeter::UpdateDisplay() {
  const int32_t Channels = Stereo ? 2 : 1;
  for (int32_t C = 0; C < Channels; ++C) {
    const float P = ToPixels(Level[C]);
    if (P != DisplayPos[C]) {
      DisplayPos[C] = P;
      Changed = true;
    }
  }
  if (!Changed) return;
  Changed = false;
  if (TakeDirtySpan() && OnInvalidate) OnInvalidate();
}

bool TVolumeterMeter::TakeDirtySpan() {
  // Positions are cut to a little beyond the length (a NaN one covers all of it), so that any
  // level, however large, stays in range.
  const double Reach = PaintReach, Limit = double(std::max(Length, 0)) + PaintReach;
  double Low = HUGE_VAL, High = -HUGE_VAL;
  const auto Cover = [&](float Shown, float Now) {
    if (Shown == Now) return;
    for (const float P : {Shown, Now}) {
      Low = std::min(Low, P == P ? std::clamp(double(P), -Reach, Limit) : -Reach);
      High = std::max(High, P == P ? std::clamp(double(P), -Reach, Limit) : Limit);
    }
  };
  for (int32_t C = 0; C < ChannelCount; ++C) {
    Cover(ShownDisplayPos[C], DisplayPos[C]);
    Cover(ShownHoldPos[C], HoldPos[C]);
    ShownDisplayPos[C] = DisplayPos[C];
    ShownHoldPos[C] = HoldPos[C];
  }
  if (Low > High) return false;  // nothing moved
  if (Orientation_ == trVertical) {
    // Rows count from the top, so the highest position gives the first row: with Length 100, a bar
    // going from 40 to 50 marks rows 47 to 63.
    DirtyFirst = int32_t(std::floor(Length - High)) - PaintReach;
    DirtyLast = int32_t(std::ceil(Length - Low)) + PaintReach + 1;
  } else {
    DirtyFirst = int32_t(std::floor(Low)) - PaintReach;
    DirtyLast = int32_t(std::ceil(High)) + PaintReach + 1;
  }
  return true;
}
