#include "BalanceEffect.h"

#include <cmath>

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

void TBalanceEffect::RequestReset() { ResetRequested.store(1, std::memory_order_relaxed); }

void TBalanceEffect::Render(const float* Source, float* Dest, int32_t Length, float MaxGainStep) {
  // The caller's control words come back on return; flushing costs one MXCSR write, none when
  // the caller already flushes.
  TFpuStateGuard CallerFpuState;
  CallerFpuState.EnableFlushDenormals();

  // A plain load first: the locked exchange is paid only when a reset is pending.
  if (ResetRequested.load(std::memory_order_relaxed) && ResetRequested.exchange(0, std::memory_order_relaxed))
    for (int i = 0; i < 4; ++i) CurrentGain[i] = TargetGain[i].load(std::memory_order_relaxed);

  if (Length <= 0) {
    SetupEmptyRamps();
    Peak[0].store(0.0f, std::memory_order_relaxed);
    Peak[1].store(0.0f, std::memory_order_relaxed);
    return;
  }

  float* StartGain = RampBlock;
  float* Step = RampBlock + 4;
  for (int i = 0; i < 4; ++i)
    SetupGainRamp(Step[i], CurrentGain[i], StartGain[i], Length, MaxGainStep,
                  TargetGain[i].load(std::memory_order_relaxed));

  const uint32_t Frames = static_cast<uint32_t>(Length);
  SoundProcs.MatrixStereo(Source, Dest, Frames, RampBlock);
  float PeakL = 0.0f;
  float PeakR = 0.0f;
  PeakStereo(Dest, Frames, PeakL, PeakR);
  Peak[0].store(PeakL, std::memory_order_relaxed);
  Peak[1].store(PeakR, std::memory_order_relaxed);
}

// A block of no frames cannot move a gain: each stays where it was (a gain that has to move and
// lies within the snap threshold of 0 lands on 0, as a limited ramp would) and no step is taken.
// Done here rather than in SetupGainRamp, which divides by the frame count.
void TBalanceEffect::SetupEmptyRamps() {
  float* StartGain = RampBlock;
  float* Step = RampBlock + 4;
  for (int i = 0; i < 4; ++i) {
    StartGain[i] = CurrentGain[i];
    Step[i] = 0.0f;
    const float Change = TargetGain[i].load(std::memory_order_relaxed) - StartGain[i];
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
