// The effect core: parameter access, the block render with its ramps and peaks, reset and state.
#include "BalanceEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "SoundProcs.h"
#include "VP_PlugClass.h"

namespace balance {
namespace {

using TFrames = std::vector<float>;  // interleaved left, right

// Count must not be negative: it is widened to size_t before the doubling, so -1 would ask for an
// enormous vector. Zero gives an empty block.
TFrames ConstantFrames(int32_t Count, float Left, float Right) {
  TFrames Frames(static_cast<size_t>(Count) * 2);
  for (int32_t k = 0; k < Count; ++k) {
    Frames[2 * k] = Left;
    Frames[2 * k + 1] = Right;
  }
  return Frames;
}

// One unit in the last place of a single around Value.
float Ulp(float Value) {
  // Measures the gap above the magnitude, so the sign does not matter. At a power of two this is
  // the wider of the two neighbouring gaps: Ulp(1) is 2^-23, while the next single below 1 is only
  // 2^-24 away. For 0 it is the smallest denormal.
  return std::nextafter(std::fabs(Value), std::numeric_limits<float>::infinity()) - std::fabs(Value);
}

// The law's "unity" gain is one unit in the last place above 1; a sample scaled by it and
// rounded lies within two units of the sample.
float UnityTolerance(float Sample) { return 2 * Ulp(Sample); }

// gtest builds a fresh fixture for each TEST_F, so gains, peaks and parameters do not carry over
// between tests. Tests start with the targets at unity and the current gains at 0, which means the
// first block fades in unless Settle or a reset comes first.
class BalanceEffectTest : public ::testing::Test {
 protected:
  // A new instance as the plug-in constructs it: both parameters re-applied.
  void SetUp() override {
    // The inner call reads the stored value and the outer one writes the same value back. The
    // parameters stay as they were, but the set brings the target gains into line with them.
    for (int32_t i = 0; i < kParamCount; ++i) Effect.AccessParameter(i, Effect.AccessParameter(i, 0, pfGet), pfSet);
  }

  // Takes the block by value and renders in place on that copy, so a caller's named input stays
  // intact for comparison with the result. The length passed on is in frames, half the number of
  // samples.
  TFrames Render(TFrames Frames) {
    Effect.Render(Frames.data(), Frames.data(), static_cast<int32_t>(Frames.size() / 2), MaxGainStep);
    return Frames;
  }
  // Brings the current gains to the targets without a ramp. The request alone changes no current
  // gain: a block has to take it, hence the single silent frame. Call this after setting
  // parameters, because the reset uses the targets as they stand at the request.
  void Settle() {
    Effect.RequestReset();
    Render(ConstantFrames(1, 0, 0));
  }

  TBalanceEffect Effect;
  float MaxGainStep = TAudioRenderer().MaxGainStep.load();  // 44100 Hz
};

TEST_F(BalanceEffectTest, NewInstanceHoldsItsDefaults) {
  EXPECT_EQ(Effect.AccessParameter(0, 0, pfGet), 0);
  EXPECT_EQ(Effect.AccessParameter(1, 0, pfGet), 256);
  // Two little-endian 32-bit integers, balance then volume: 0 is 0, 0, 0, 0 and 256 (0x100) is 0,
  // 1, 0, 0.
  const TStateBytes Expected{0, 0, 0, 0, 0, 1, 0, 0};
  EXPECT_EQ(Effect.SaveState(), Expected);
  for (float Gain : Effect.CurrentGain) EXPECT_EQ(Gain, 0.0f);
}

TEST_F(BalanceEffectTest, AccessParameterMapsStoresAndReads) {
  const struct {
    int32_t Index, Value, Flags, Result;
    // Each case runs on a fresh instance, so where nothing is stored this is the default, 0 for
    // balance or 256 for volume. Normalised input spans 0..65536: 49152 is three quarters of the
    // way, and -128 + 0.75 x 256 = 64.
    int32_t Stored;  // the stored value of Index afterwards
  } Cases[] = {
      {1, 65536, pfNormalized | pfSet, 320, 320},
      {0, 49152, pfNormalized, 64, 0},  // normalised alone maps and stores nothing
      {0, 32768, pfNormalized | pfSet, 0, 0},
      {1, 32768, pfNormalized | pfSet, 160, 160},
      {1, 77, pfGet, 256, 256},                 // get ignores Value
      {0, -64, pfSet | pfGet, -64, -64},        // set wins over get
      {1, 400, pfSet | pfFromEditor | pfUpdateEditor, 400, 400},  // stored unclamped
      {0, 12, 0, 12, 0},                        // no flag: Value back, nothing stored
  };
  for (const auto& Case : Cases) {
    TBalanceEffect Fresh;
    EXPECT_EQ(Fresh.AccessParameter(Case.Index, Case.Value, Case.Flags), Case.Result) << Case.Index << "/" << Case.Value;
    EXPECT_EQ(Fresh.ParamValue[Case.Index], Case.Stored) << Case.Index << "/" << Case.Value;
  }
}

TEST_F(BalanceEffectTest, IndexOutsideTheParametersReturnsValueAndTouchesNothing) {
  const TStateBytes StateBefore = Effect.SaveState();
  float TargetsBefore[4];
  for (int i = 0; i < 4; ++i) TargetsBefore[i] = Effect.TargetGain[i].load();
  // The index is signed, so both ends need checking. With pfNormalized the 77 must still come back
  // as it is, since there is no range to map it into.
  for (int32_t Index : {2, 5, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()})
    for (int32_t Flags : {int32_t(pfSet), int32_t(pfGet), pfSet | pfNormalized}) EXPECT_EQ(Effect.AccessParameter(Index, 77, Flags), 77);
  EXPECT_EQ(Effect.SaveState(), StateBefore);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Effect.TargetGain[i].load(), TargetsBefore[i]);
}

TEST_F(BalanceEffectTest, FirstBlockRampsUpFromSilenceAndTheNextIsFlat) {
  // Climbing from 0 to 1 over 256 frames takes 1/256, about 0.0039 a frame, which is under the
  // 0.01 limit, so the ramp fills the block exactly. Frame k is scaled by k/256: the first frame
  // is silent and the target is reached just after the last one.
  const TFrames Out = Render(ConstantFrames(256, 1, 1));
  for (int k = 0; k < 256; ++k) {
    EXPECT_NEAR(Out[2 * k], k / 256.0f, 2 * Ulp(k / 256.0f) + 1e-9f) << k;
    EXPECT_EQ(Out[2 * k + 1], Out[2 * k]) << k;
  }
  // The last frame has gain 255/256, so the peak of a block of ones stays just short of 1.
  EXPECT_NEAR(Effect.Peak[0].load(), 255 / 256.0f, Ulp(1));
  EXPECT_NEAR(Effect.Peak[1].load(), 255 / 256.0f, Ulp(1));

  // The negative right channel shows that peaks are magnitudes: -0.75 must be reported as 0.75.
  const TFrames In = ConstantFrames(256, 0.25f, -0.75f);
  const TFrames Next = Render(In);
  for (size_t s = 0; s < In.size(); ++s) EXPECT_NEAR(Next[s], In[s], UnityTolerance(In[s])) << s;
  EXPECT_NEAR(Effect.Peak[0].load(), 0.25f, UnityTolerance(0.25f));
  EXPECT_NEAR(Effect.Peak[1].load(), 0.75f, UnityTolerance(0.75f));
}

TEST_F(BalanceEffectTest, RampsAreLimitedToTheMaximumStep) {
  // Reaching unity in 64 frames would need 1/64 = 0.015625 a frame. The limit cuts that to 0.01,
  // so the block ends at 0.64 with the ramp unfinished.
  const TFrames First = Render(ConstantFrames(64, 1, 1));
  for (int k = 0; k < 64; ++k) EXPECT_NEAR(First[2 * k], 0.01f * k, 1e-6f) << k;
  EXPECT_NEAR(Effect.CurrentGain[0], 0.64f, 1e-6f);
  EXPECT_NEAR(Effect.GainStep()[0], 0.01f, 1e-9f);

  // The step is worked out anew for each block: the remaining 0.36 over 64 frames is 0.005625, now
  // under the limit, so this block arrives at the target.
  const TFrames Second = Render(ConstantFrames(64, 1, 1));
  for (int k = 0; k < 64; ++k) EXPECT_NEAR(Second[2 * k], 0.64f + 0.005625f * k, 2e-6f) << k;
  EXPECT_NEAR(Effect.GainStep()[0], 0.005625f, 1e-7f);
  EXPECT_NEAR(Effect.CurrentGain[0], 1.0f, Ulp(1));
  EXPECT_NEAR(Effect.CurrentGain[1], 1.0f, Ulp(1));
}

TEST_F(BalanceEffectTest, ResetMakesTheNextBlockStartAtTheTargets) {
  Effect.RequestReset();
  const TFrames Out = Render(ConstantFrames(32, 0.5f, 0.5f));
  for (float Sample : Out) EXPECT_NEAR(Sample, 0.5f, UnityTolerance(0.5f));
  // Exact equality is intended: a reset copies the targets, whereas a ramp adds up steps and may
  // be off by rounding.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Effect.CurrentGain[i], Effect.TargetGain[i].load());
}

// A reset takes the targets as they are when it is asked for; a change that follows it (a
// parameter, or a loaded state re-applied) ramps away from there instead of jumping, and a later
// reset replaces an earlier one that no block has taken yet. A new instance starts at silence.
TEST(BalanceEffectReset, ChangeAfterResetRampsFromTheResetGains) {
  const float MaxGainStep = TAudioRenderer().MaxGainStep.load();  // 0.01 at 44100 Hz
  auto Reapply = [](TBalanceEffect& E) {
    for (int32_t i = 0; i < kParamCount; ++i) E.AccessParameter(i, E.AccessParameter(i, 0, pfGet), pfSet);
  };
  const struct {
    const char* Name;
    // A plain function pointer accepts only lambdas without captures, which is why the state case
    // below repeats the loop instead of calling Reapply.
    void (*AfterReset)(TBalanceEffect&);
    // First shows which gains the reset took and Slope where the later change leads. From 1 down
    // to 0 in 64 frames would need -0.015625 a frame, so the limit gives -0.01.
    float First, Slope;  // frame k of a block of ones: First + Slope x k
  } Cases[] = {
      {"volume to 0", [](TBalanceEffect& E) { E.AccessParameter(kVolumeParam, 0, pfSet); }, 1.0f, -0.01f},
      {"state with volume 0 loaded",
       [](TBalanceEffect& E) {
         const uint8_t Bytes[kStateSize] = {0, 0, 0, 0, 0, 0, 0, 0};
         E.LoadState(Bytes, sizeof Bytes);
         for (int32_t i = 0; i < kParamCount; ++i) E.AccessParameter(i, E.AccessParameter(i, 0, pfGet), pfSet);
       },
       1.0f, -0.01f},
      {"second reset at volume 0, then unity",
       [](TBalanceEffect& E) {
         // The second request is made while the targets are 0, so it replaces the pending unity
         // gains. Setting 256 afterwards moves only the targets, and the block climbs from 0 by
         // 0.01 a frame.
         E.AccessParameter(kVolumeParam, 0, pfSet);
         E.RequestReset();
         E.AccessParameter(kVolumeParam, 256, pfSet);
       },
       0.0f, 0.01f},
      {"no change", [](TBalanceEffect&) {}, 1.0f, 0.0f},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TBalanceEffect Effect;
    Reapply(Effect);
    Effect.RequestReset();  // at unity
    Case.AfterReset(Effect);
    TFrames Block = ConstantFrames(64, 1, 1);
    Effect.Render(Block.data(), Block.data(), 64, MaxGainStep);
    for (int k = 0; k < 64; ++k) {
      ASSERT_NEAR(Block[2 * k], Case.First + Case.Slope * k, 2e-6f) << "frame " << k;
      ASSERT_NEAR(Block[2 * k + 1], Case.First + Case.Slope * k, 2e-6f) << "frame " << k;
    }
    // Taken once: the next block goes on from where this one ended.
    TFrames Next = ConstantFrames(1, 1, 1);
    Effect.Render(Next.data(), Next.data(), 1, MaxGainStep);
    EXPECT_NEAR(Next[0], Effect.BlockStartGain()[0], 1e-7f);
    // After a drop from 1 this is 1 - 0.64 = 0.36. If the reset were applied again, the block
    // would start back at 1.
    EXPECT_NEAR(Effect.BlockStartGain()[0], Case.First + Case.Slope * 64, 2e-6f);
  }
}

TEST_F(BalanceEffectTest, VolumeDownFallsByTheLimitThenLandsOnZero) {
  Settle();
  Effect.AccessParameter(kVolumeParam, 0, pfSet);
  const TFrames First = Render(ConstantFrames(64, 1, 1));
  for (int k = 0; k < 64; ++k) EXPECT_NEAR(First[2 * k], 1.0f - 0.01f * k, 2e-6f) << k;
  EXPECT_NEAR(Effect.CurrentGain[0], 0.36f, 2e-6f);
  const TFrames Second = Render(ConstantFrames(64, 1, 1));
  for (int k = 0; k < 64; ++k) EXPECT_NEAR(Second[2 * k], 0.36f - 0.005625f * k, 2e-6f) << k;
  // Compared without a tolerance: the fade must end on true zero, not on a small remainder left by
  // adding rounded steps.
  EXPECT_EQ(Effect.CurrentGain[0], 0.0f);
  EXPECT_EQ(Effect.CurrentGain[1], 0.0f);
}

TEST_F(BalanceEffectTest, FullLeftBalanceFoldsBothInputsIntoTheLeft) {
  Effect.AccessParameter(kBalanceParam, -128, pfSet);
  Settle();
  // At full left both inputs reach the left output with gain 0.70711, so 0.5 and 0.25 give 0.75 x
  // 0.70711 = 0.53033. Opposite signs partly cancel: -0.5 + 0.1 = -0.4 gives -0.28284.
  const struct { float L, R, OutL; } Frames[] = {{0.5f, 0.25f, 0.53033f}, {1, 1, 1.41421f}, {-0.5f, 0.1f, -0.28284f}};
  for (const auto& Frame : Frames) {
    const TFrames Out = Render(ConstantFrames(3, Frame.L, Frame.R));
    EXPECT_NEAR(Out[0], Frame.OutL, 1e-5f);
    EXPECT_NEAR(Out[0], 0.70711f * (Frame.L + Frame.R), 1e-5f);
    EXPECT_EQ(Out[1], 0.0f);
    EXPECT_EQ(Effect.Peak[1].load(), 0.0f);
  }
}

TEST_F(BalanceEffectTest, SourceAndDestinationMayDiffer) {
  Settle();
  Effect.AccessParameter(kVolumeParam, 160, pfSet);
  Settle();
  const TFrames In = ConstantFrames(16, 1, -0.5f);
  // The 9s cannot come out of this input at this gain, so a frame left unwritten would show up in
  // the comparisons.
  TFrames Out(In.size(), 9.0f);
  Effect.Render(In.data(), Out.data(), 16, MaxGainStep);
  for (int k = 0; k < 16; ++k) {
    EXPECT_NEAR(Out[2 * k], 0.34758f, 1e-5f);
    EXPECT_NEAR(Out[2 * k + 1], -0.17379f, 1e-5f);
  }
  EXPECT_EQ(In[0], 1.0f);
}

TEST_F(BalanceEffectTest, EmptyAndNegativeBlocksTouchNoAudioAndZeroThePeaks) {
  Render(ConstantFrames(8, 1, 1));  // part of the way up: a ramp is pending
  float Before[4];
  std::memcpy(Before, Effect.CurrentGain, sizeof Before);
  for (int32_t Length : {0, -1, std::numeric_limits<int32_t>::min()}) {
    // Peaks are magnitudes, so -1 cannot be a rendered result. Finding 0 afterwards proves that
    // the empty block wrote the peak.
    Effect.Peak[0] = -1;
    Effect.Peak[1] = -1;
    // Null buffers: the render must not look at them.
    Effect.Render(nullptr, nullptr, Length, MaxGainStep);
    EXPECT_EQ(Effect.Peak[0].load(), 0.0f) << Length;
    EXPECT_EQ(Effect.Peak[1].load(), 0.0f) << Length;
    for (int i = 0; i < 4; ++i) {
      // Eight frames at the 0.01 limit leave the direct gains near 0.08. An empty block must keep
      // them there, with a step of 0, rather than advance or drop the pending ramp.
      EXPECT_EQ(Effect.CurrentGain[i], Before[i]) << Length;
      EXPECT_EQ(Effect.BlockStartGain()[i], Before[i]) << Length;
      EXPECT_EQ(Effect.GainStep()[i], 0.0f) << Length;
    }
  }
  // The ramp goes on from where it was.
  const TFrames Out = Render(ConstantFrames(4, 1, 1));
  EXPECT_NEAR(Out[0], Before[0], 1e-6f);
}

TEST_F(BalanceEffectTest, EmptyBlockSnapsATinyGainToZero) {
  Effect.AccessParameter(kVolumeParam, 0, pfSet);
  Effect.CurrentGain[0] = 1e-8f;  // below 2^-24, on its way to 0
  Effect.Render(nullptr, nullptr, 0, MaxGainStep);
  EXPECT_EQ(Effect.CurrentGain[0], 0.0f);
  EXPECT_EQ(Effect.GainStep()[0], 0.0f);
}

TEST_F(BalanceEffectTest, AbsurdParametersKeepTheRampFinite) {
  const int32_t Extremes[] = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 5000, -5000};
  for (int32_t Balance : Extremes)
    for (int32_t Volume : Extremes)
      for (int32_t Flags : {int32_t(pfSet), pfSet | pfNormalized}) {
        // The same instance goes through all 32 combinations, each ramping from the gains the last
        // one left. A single infinity or NaN in the ramp state would therefore carry over into
        // later blocks.
        Effect.AccessParameter(kBalanceParam, Balance, Flags);
        Effect.AccessParameter(kVolumeParam, Volume, Flags);
        const TFrames Out = Render(ConstantFrames(64, 0.5f, -0.5f));
        for (int i = 0; i < 4; ++i) {
          ASSERT_TRUE(std::isfinite(Effect.CurrentGain[i])) << Balance << "/" << Volume << " g" << i;
          ASSERT_TRUE(std::isfinite(Effect.TargetGain[i].load())) << Balance << "/" << Volume << " g" << i;
        }
        for (float Sample : Out) ASSERT_TRUE(std::isfinite(Sample)) << Balance << "/" << Volume;
      }
}

TEST_F(BalanceEffectTest, StateRoundTripRestoresParametersAndGains) {
  Effect.AccessParameter(kBalanceParam, -64, pfSet);
  Effect.AccessParameter(kVolumeParam, 300, pfSet);
  const TStateBytes Saved = Effect.SaveState();
  // -64 is 0xFFFFFFC0 and 300 is 0x0000012C, each stored with its lowest byte first.
  const TStateBytes Expected{0xC0, 0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0, 0};
  EXPECT_EQ(Saved, Expected);
  float Targets[4];
  for (int i = 0; i < 4; ++i) Targets[i] = Effect.TargetGain[i].load();

  // Moves both parameters away from the saved values, so that the checks below cannot pass unless
  // the load really restored them.
  Effect.AccessParameter(kBalanceParam, 100, pfSet);
  Effect.AccessParameter(kVolumeParam, 10, pfSet);
  EXPECT_EQ(Effect.LoadState(Saved.data(), Saved.size()), 2);
  SetUp();  // the plug-in re-applies both parameters after loading
  EXPECT_EQ(Effect.ParamValue[0], -64);
  EXPECT_EQ(Effect.ParamValue[1], 300);
  // Exact, because the same two integers go through the same gain calculation again.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Effect.TargetGain[i].load(), Targets[i]) << i;
}

TEST_F(BalanceEffectTest, ShortStateAppliesOnlyWholeValues) {
  const uint8_t Stream[8] = {0x10, 0, 0, 0, 0x20, 0, 0, 0};
  for (size_t Count = 0; Count <= 8; ++Count) {
    TBalanceEffect Fresh;
    // Set directly in the fields as markers that differ from the defaults and from the stream, so
    // a value the load should leave alone can be recognised.
    Fresh.ParamValue[0] = -7;
    Fresh.ParamValue[1] = -9;
    // The result counts whole four-byte values: 3 bytes give 0, and 7 give 1, with the three left
    // over ignored and the volume still at -9.
    EXPECT_EQ(Fresh.LoadState(Stream, Count), static_cast<int32_t>(Count / 4)) << Count;
    EXPECT_EQ(Fresh.ParamValue[0], Count >= 4 ? 0x10 : -7) << Count;
    EXPECT_EQ(Fresh.ParamValue[1], Count >= 8 ? 0x20 : -9) << Count;
  }
  // A null pointer counts as no data even when the length claims 8 bytes.
  EXPECT_EQ(Effect.LoadState(nullptr, 8), 0);
}

}  // namespace
}  // namespace balance
