#include "BalanceEffect.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "FpuState.h"
#include "SoundProcs.h"
#include "VP_PlugClass.h"

namespace balance {
namespace {

static_assert(std::atomic<float>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free,
              "shared words must be single lock-free 32-bit words");

}  // namespace

TBalanceEffect::TBalanceEffect() : GainScale(BalanceGainScale()) {
  for (auto& Gain : TargetGain) Gain.store(0.0f, std::memory_order_relaxed);
  for (auto& Level : Peak) Level.store(0.0f, std::memory_order_relaxed);
  for (auto& Gain : ResetGain) Gain.store(0.0f, std::memory_order_relaxed);
  // Derive the gains from the initial values, so that a new core is consistent on its own.
  for (int32_t i = 0; i < kParamCount; ++i) AccessParameter(i, ParamValue[i], pfSet);
}

int32_t TBalanceEffect::AccessParameter(int32_t Index, int32_t Value, int32_t Flags) {
  if (Index < 0 || Index >= kParamCount) return Value;
  const TParamRange Range = kParamKnobs[Index].Range;
  if (Flags & pfNormalized) Value = MapNormalizedValue(Value, Range);
  if (Flags & pfSet) {
    ParamValue[Index] = Value;
    if (Index == kBalanceParam) {
      const TPanShape Shape = ShapeBalance(Value, GainScale);
      PanPosition = Shape.PanPosition;
      PanSigned = Shape.PanSigned;
      PanAttenuation = Shape.PanAttenuation;
    } else {
      VolumePosition = VolumePositionOf(Value, Range.Max);
    }
    ApplyGainLaw();
  } else if (Flags & pfGet) {
    Value = ParamValue[Index];
  }
  return Value;
}

void TBalanceEffect::ApplyGainLaw() {
  const std::array<float, 4> Gains = TargetGainsOf(VolumePosition, {PanPosition, PanSigned, PanAttenuation});
  for (int i = 0; i < 4; ++i) TargetGain[i].store(Gains[i], std::memory_order_relaxed);
}

void TBalanceEffect::RequestReset() {
  // One writer (the interface thread): odd while the gains are written, even once they are whole.
  const uint32_t Sequence = ResetSequence.load(std::memory_order_relaxed);
  ResetSequence.store(Sequence + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  for (int i = 0; i < 4; ++i)
    ResetGain[i].store(TargetGain[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
  ResetSequence.store(Sequence + 2, std::memory_order_release);
}

// Takes the published gains as the ramps' position when they were read whole; a reset being
// written (odd number, or a number that moved while reading) is taken by a later block.
void TBalanceEffect::AdoptReset(uint32_t Sequence) {
  if (Sequence & 1) return;
  float Gains[4];
  for (int i = 0; i < 4; ++i) Gains[i] = ResetGain[i].load(std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_acquire);
  if (ResetSequence.load(std::memory_order_relaxed) != Sequence) return;
  for (int i = 0; i < 4; ++i) CurrentGain[i] = Gains[i];
  AdoptedReset = Sequence;
}

void TBalanceEffect::Render(const float* Source, float* Dest, int32_t Length, float MaxGainStep) {
  // The caller's control words come back on return, and no floating-point exception can trap
  // meanwhile; each word is written only where it differs from what the render needs.
  TBlockFpuGuard CallerFpuState;

  const uint32_t Reset = ResetSequence.load(std::memory_order_acquire);
  if (Reset != AdoptedReset) AdoptReset(Reset);

  float Targets[4];
  for (int i = 0; i < 4; ++i) Targets[i] = TargetGain[i].load(std::memory_order_relaxed);

  if (Length <= 0) {
    SetupEmptyRamps(Targets);
    Peak[0].store(0.0f, std::memory_order_relaxed);
    Peak[1].store(0.0f, std::memory_order_relaxed);
    return;
  }

  float* StartGain = RampBlock;
  float* Step = RampBlock + 4;
  // Compared one gain at a time, and with an early exit so that no compiler turns it into one
  // wide read: the ramps store CurrentGain and Targets one word at a time, and a wide read of
  // fresh narrow stores waits for all of them to leave the store buffer.
  bool Settled = true;
  for (int i = 0; i < 4 && Settled; ++i)
    Settled = std::bit_cast<uint32_t>(CurrentGain[i]) == std::bit_cast<uint32_t>(Targets[i]);
  if (Settled) {
    // Settled: every gain is bitwise its target, so every ramp is flat (what SetupGainRamp gives
    // for each, without its four set-ups).
    std::memcpy(StartGain, CurrentGain, sizeof CurrentGain);
    std::memset(Step, 0, 4 * sizeof(float));
  } else {
    for (int i = 0; i < 4; ++i) SetupGainRamp(Step[i], CurrentGain[i], StartGain[i], Length, MaxGainStep, Targets[i]);
  }

  // The matrix and the peaks in one pass: the output is measured before it leaves the registers.
  float PeakL = 0.0f;
  float PeakR = 0.0f;
  MatrixPeakStereo(Source, Dest, static_cast<uint32_t>(Length), RampBlock, PeakL, PeakR);
  Peak[0].store(PeakL, std::memory_order_relaxed);
  Peak[1].store(PeakR, std::memory_order_relaxed);
}

// A block of no frames cannot move a gain: each stays where it was (a gain that has to move and
// lies within the snap threshold of 0 lands on 0, as a limited ramp would) and no step is taken.
// Done here rather than in SetupGainRamp, which divides by the frame count.
void TBalanceEffect::SetupEmptyRamps(const float* Targets) {
  float* StartGain = RampBlock;
  float* Step = RampBlock + 4;
  for (int i = 0; i < 4; ++i) {
    StartGain[i] = CurrentGain[i];
    Step[i] = 0.0f;
    const float Change = Targets[i] - StartGain[i];
    if (Change != 0.0f && std::fabs(CurrentGain[i]) < kGainSnapThreshold) CurrentGain[i] = 0.0f;
  }
}

TStateBytes TBalanceEffect::SaveState() const {
  TStateBytes Bytes{};
  for (int p = 0; p < kParamCount; ++p) {
    const uint32_t Word = static_cast<uint32_t>(ParamValue[p]);
    for (int b = 0; b < 4; ++b) Bytes[p * 4 + b] = static_cast<uint8_t>(Word >> (8 * b));
  }
  return Bytes;
}

int32_t TBalanceEffect::LoadState(const uint8_t* Bytes, size_t Count) {
  if (!Bytes) return 0;
  int32_t Taken = 0;
  for (int p = 0; p < kParamCount && Count >= static_cast<size_t>(p + 1) * 4; ++p, ++Taken) {
    uint32_t Word = 0;
    for (int b = 0; b < 4; ++b) Word |= static_cast<uint32_t>(Bytes[p * 4 + b]) << (8 * b);
    ParamValue[p] = static_cast<int32_t>(Word);
  }
  return Taken;
}

}  // namespace balance
