// The portable core of the balance effect: its two parameters, the target gains the gain law
// derives from them, the saved state and the block render with its gain ramps and peaks.
// The plug-in class glues it to the host protocol; tests drive it directly.
//
// Threads: the interface thread calls AccessParameter, LoadState, SaveState and RequestReset;
// the audio thread calls Render. They share only atomic 32-bit words: TargetGain (written by
// AccessParameter), Peak (written by Render; a reader takes a peak by exchanging it with -1) and
// the published reset (four gains under a sequence number). The ramp state (CurrentGain, block
// start gains and steps) belongs to the render alone. Gains are IEEE singles in the matrix order
// of BalanceGainLaw.h.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "BalanceGainLaw.h"

namespace balance {

// Stand-ins for the editor's knobs, which own the ranges and hints of the parameters; the editor
// replaces this table with its knobs. A hint's part after the first "|" is the parameter's name.
struct TParamKnob {
  TParamRange Range;
  const char* Hint;
};
inline constexpr int32_t kParamCount = 2;
inline constexpr int32_t kBalanceParam = 0;  // -128..128, centre 0
inline constexpr int32_t kVolumeParam = 1;   // 0..320, unity at 256
inline constexpr TParamKnob kParamKnobs[kParamCount] = {
    {{-128, 128}, "|^b^aBalance"},
    {{0, 320}, "|^b^aVolume"},
};

// The saved state: ParamValue[0] then ParamValue[1], little-endian signed 32-bit integers.
inline constexpr size_t kStateSize = 8;
using TStateBytes = std::array<uint8_t, kStateSize>;

class TBalanceEffect {
 public:
  // Balance 0, volume 256, the target gains derived from them, the ramps at 0 (silence).
  TBalanceEffect();
  TBalanceEffect(const TBalanceEffect&) = delete;
  TBalanceEffect& operator=(const TBalanceEffect&) = delete;

  // The parameter operation of the host protocol, without its editor part (pfUpdateEditor is the
  // caller's): pfNormalized maps Value from 0..65536 into the range, pfSet stores Value and
  // recomputes the gains, pfGet alone reads the stored value. Returns the resulting Value; an
  // Index other than 0 or 1 returns Value and changes nothing.
  int32_t AccessParameter(int32_t Index, int32_t Value, int32_t Flags);

  // Drops the ramps at the targets as they are now: the next block starts from these gains, and a
  // parameter change made after the reset ramps away from them. The gains are published under a
  // sequence number (odd while they are written) that the render checks once per block, so the
  // render never takes a lock and adopts each reset once, never a half-written one.
  void RequestReset();

  // Processes Length frames (left, right singles); Source may equal Dest. Ramps each gain from
  // where the last block ended towards its target by at most MaxGainStep per frame, applies the
  // matrix and stores each output channel's peak. A Length of 0 or less touches no audio and sets
  // both peaks to 0. Allocates nothing and takes no lock.
  void Render(const float* Source, float* Dest, int32_t Length, float MaxGainStep);

  TStateBytes SaveState() const;
  // Takes the whole 4-byte values among Count bytes (at most two); a trailing partial value is
  // dropped. The caller re-applies the parameters afterwards. Returns the values taken.
  int32_t LoadState(const uint8_t* Bytes, size_t Count);

  const float* BlockStartGain() const { return RampBlock; }
  const float* GainStep() const { return RampBlock + 4; }

  float CurrentGain[4] = {};  // where the last block ended (render thread only)
  std::atomic<float> TargetGain[4];
  float PanPosition = 0;
  float PanSigned = 0;
  float VolumePosition = 0;
  float PanAttenuation = 0;
  // The matrix routine's parameter block: BlockStartGain[0..3] then GainStep[0..3].
  float RampBlock[8] = {};
  float GainScale;
  int32_t ParamValue[kParamCount] = {0, 256};
  std::atomic<float> Peak[2];

 private:
  void ApplyGainLaw();
  void AdoptReset(uint32_t Sequence);
  void SetupEmptyRamps(const float* Targets);

  std::atomic<float> ResetGain[4];
  std::atomic<uint32_t> ResetSequence{0};
  uint32_t AdoptedReset = 0;  // the last sequence number the render took (render thread only)
};

}  // namespace balance
