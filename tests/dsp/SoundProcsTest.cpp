// Tests of the block routines: every form the machine runs against a double-precision reference
// (all frame counts 0..17 and a long block, aligned and 4-byte offset, in place and not, nothing
// written outside the block), the matrix fast paths, the peak's alignment paths, the gain ramp,
// the balance law and its text, the sample-rate constants and the processor selection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "SoundProcs.h"

namespace {

// Takes the float by reference and copies its bytes, so no float value is passed or returned.
// Comparing the results tells -0 from +0 and lets a NaN equal itself, neither of which == does.
uint32_t Bits(const float& Value) {
  uint32_t B;
  std::memcpy(&B, &Value, sizeof B);
  return B;
}

// Written and compared as bits: on i686 a float passing through the x87 stack (a float return,
// for one) would turn a signalling NaN quiet.
constexpr uint32_t SignallingNaN = 0x7FA00000u;
void PutBits(float* Where, uint32_t B) { std::memcpy(Where, &B, sizeof B); }

// A block of floats inside a larger store: guard zones before and after detect stray writes, and
// Offset floats past a 32-byte boundary sets the alignment.
class TGuardedBlock {
 public:
  // Misalign is how many floats Store begins past a 32-byte boundary. If it begins 16 bytes past
  // one, Misalign is 4 and Begin is 4 + 16 + Offset; Guard is a multiple of 8 and so does not
  // shift the alignment. Begin is at most 7 + 16 + Offset, which leaves at least 17 floats after
  // the block in a store of Count + Offset + 40. Begin fits this one allocation, so a copy of the
  // object could end up with a different alignment.
  TGuardedBlock(size_t Count, size_t Offset) : Count(Count), Store(Count + Offset + 2 * Guard + 8, 777.0f) {
    const size_t Misalign = (reinterpret_cast<uintptr_t>(Store.data()) / sizeof(float)) % 8;
    Begin = (8 - Misalign) % 8 + Guard + Offset;
    Pristine = Store;
  }
  float* Data() { return Store.data() + Begin; }
  // Values may hold at most Count floats, or the copy would run into the guard zone and the new
  // snapshot would accept that as normal.
  void Fill(const std::vector<float>& Values) {
    std::copy(Values.begin(), Values.end(), Data());
    // The snapshot is taken again after the copy, so writes made to the store before this point do
    // not count as stray.
    Pristine = Store;
  }
  // True when every float outside the block still holds what it held after Fill.
  bool OutsideUntouched() const {
    // Walks the whole store but skips the block itself, whose contents the routine may change. The
    // comparison is by bits, so even a guard float rewritten with another kind of zero would show.
    for (size_t I = 0; I < Store.size(); ++I)
      if ((I < Begin || I >= Begin + Count) && Bits(Store[I]) != Bits(Pristine[I])) return false;
    return true;
  }

 private:
  // Must stay a multiple of 8 floats (32 bytes), because Begin adds it after rounding up to the
  // boundary.
  static constexpr size_t Guard = 16;
  size_t Count;
  std::vector<float> Store, Pristine;
  size_t Begin;
};

// Each call advances the caller's generator, so the order of calls decides which data a test sees;
// adding or moving a call changes the values of all later cases. A Count of 0 gives an empty
// vector and draws nothing.
std::vector<float> RandomFloats(std::mt19937& Random, size_t Count, float Low = -1.0f, float High = 1.0f) {
  std::uniform_real_distribution<float> Dist(Low, High);
  std::vector<float> Values(Count);
  for (float& V : Values) V = Dist(Random);
  return Values;
}

// --- the float routines and their double-precision references ---------------------------------
// P holds four gains then four steps. Ref returns, per output float, the exact value in Out and
// the size of its terms in Mag (so cancellation does not shrink the tolerance).
struct TBlockCase {
  // Shown in the failure trace, which is how a failing row of BlockCases is found.
  const char* Name;
  // The block sizes come from these: 1 and 2 with 17 frames means 17 source floats and 34
  // destination floats.
  int SourceWidth, DestWidth;  // floats per frame
  bool DestIsInput;            // the routine reads Dest (mixing, clamping)
  // False for the routines whose source and destination widths differ.
  bool InPlaceAllowed;
  // Plain function pointers, so the lambdas in BlockCases cannot capture anything; whatever a case
  // needs must come through P.
  void (*Run)(const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P);
  // D0 holds the destination as it was before the call. The reference needs it as a separate input
  // because Run has already overwritten the real buffer.
  void (*Ref)(const double* S, const double* D0, double* Out, double* Mag, uint32_t N, const float* P);
};

// The gain at frame K is computed directly as start + K x step, with no running sum, so the
// reference gathers no error along the block. With P[0] = 0.5 and P[4] = 0.001, frame 10 gets
// 0.51.
double RampGain(const float* P, int Gain, uint32_t K) { return double(P[Gain]) + double(K) * P[Gain + 4]; }
// Adds the magnitudes of start and step so that it stays large where the gain passes through zero:
// start 1, step -0.01 at frame 100 gives a gain of 0 but a size of 2. The rounding error of a real
// ramp follows the size, not the gain.
double RampSize(const float* P, int Gain, uint32_t K) {
  return std::fabs(double(P[Gain])) + double(K) * std::fabs(double(P[Gain + 4]));
}

// The matrix for frame K with the gains it uses; Cross false drops the cross terms.
void MatrixRef(const double* S, const double* D0, double* Out, double* Mag, uint32_t N, const float* P,
               bool Adding, bool Ramped) {
  for (uint32_t K = 0; K < N; ++K) {
    // Holding the frame index at 0 makes RampGain ignore the steps, so a constant case can pass P
    // as drawn although the routine itself was given steps of zero.
    const uint32_t Kr = Ramped ? K : 0;
    const double L = S[2 * K], R = S[2 * K + 1];
    Out[2 * K] = RampGain(P, 0, Kr) * L + RampGain(P, 2, Kr) * R;
    Out[2 * K + 1] = RampGain(P, 1, Kr) * R + RampGain(P, 3, Kr) * L;
    Mag[2 * K] = RampSize(P, 0, Kr) * std::fabs(L) + RampSize(P, 2, Kr) * std::fabs(R);
    Mag[2 * K + 1] = RampSize(P, 1, Kr) * std::fabs(R) + RampSize(P, 3, Kr) * std::fabs(L);
    if (Adding) {
      Out[2 * K] += D0[2 * K];
      Out[2 * K + 1] += D0[2 * K + 1];
      Mag[2 * K] += std::fabs(D0[2 * K]);
      Mag[2 * K + 1] += std::fabs(D0[2 * K + 1]);
    }
  }
}

// Params for the matrix paths: as drawn (ramped), steps zero (constant), and cross gains zero too.
void ConstantParams(const float* P, float* Q) {
  std::copy(P, P + 4, Q);
  // These must be +0: the MatrixCases below expect a step of -0 to be treated as a ramp.
  std::fill(Q + 4, Q + 8, 0.0f);
}
void DiagonalParams(const float* P, float* Q) {
  ConstantParams(P, Q);
  // Positive zeros again, since a cross gain of -0 is expected to take the full matrix path.
  Q[2] = Q[3] = 0.0f;
}

// One row per routine, or per path of the matrix routines. P is drawn once for each run and every
// row picks what it needs: P[0] and P[1] as left and right gains, P[4] and P[5] as their steps. A
// new row is picked up by the test loop without further changes, provided its widths and its
// in-place flag are right.
const TBlockCase BlockCases[] = {
    {"MixAddStereo", 2, 2, true, true,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       T.MixAddStereo(S, D, N, P[0], P[1]);
     },
     [](const double* S, const double* D0, double* Out, double* Mag, uint32_t N, const float* P) {
       for (uint32_t I = 0; I < 2 * N; ++I) {
         Out[I] = D0[I] + double(P[I % 2]) * S[I];
         Mag[I] = std::fabs(D0[I]) + std::fabs(double(P[I % 2]) * S[I]);
       }
     }},
    {"MixAddStereoRamp", 2, 2, true, true,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       T.MixAddStereoRamp(S, D, N, P[0], P[1], P[4], P[5]);
     },
     [](const double* S, const double* D0, double* Out, double* Mag, uint32_t N, const float* P) {
       for (uint32_t I = 0; I < 2 * N; ++I) {
         // Both samples of a frame must use the same ramp position, hence I / 2 as the frame
         // number and I % 2 as the gain.
         Out[I] = D0[I] + RampGain(P, I % 2, I / 2) * S[I];
         Mag[I] = std::fabs(D0[I]) + RampSize(P, I % 2, I / 2) * std::fabs(S[I]);
       }
     }},
    {"MixAddMonoToStereo", 1, 2, true, false,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       T.MixAddMonoToStereo(S, D, N, P[0], P[1]);
     },
     [](const double* S, const double* D0, double* Out, double* Mag, uint32_t N, const float* P) {
       for (uint32_t I = 0; I < 2 * N; ++I) {
         // The source has one float per frame, so S[I / 2] feeds two outputs: floats 4 and 5 both
         // read source float 2, scaled by P[0] and P[1].
         Out[I] = D0[I] + double(P[I % 2]) * S[I / 2];
         Mag[I] = std::fabs(D0[I]) + std::fabs(double(P[I % 2]) * S[I / 2]);
       }
     }},
    {"MixAddMonoToStereoRamp", 1, 2, true, false,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       T.MixAddMonoToStereoRamp(S, D, N, P[0], P[1], P[4], P[5]);
     },
     [](const double* S, const double* D0, double* Out, double* Mag, uint32_t N, const float* P) {
       for (uint32_t I = 0; I < 2 * N; ++I) {
         Out[I] = D0[I] + RampGain(P, I % 2, I / 2) * S[I / 2];
         Mag[I] = std::fabs(D0[I]) + RampSize(P, I % 2, I / 2) * std::fabs(S[I / 2]);
       }
     }},
    {"MixAddMono", 1, 1, true, true,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       T.MixAddMono(S, D, N, P[0]);
     },
     [](const double* S, const double* D0, double* Out, double* Mag, uint32_t N, const float* P) {
       for (uint32_t I = 0; I < N; ++I) {
         Out[I] = D0[I] + double(P[0]) * S[I];
         Mag[I] = std::fabs(D0[I]) + std::fabs(double(P[0]) * S[I]);
       }
     }},
    {"ScaleMono", 1, 1, false, true,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       T.ScaleMono(S, D, N, P[0]);
     },
     [](const double* S, const double*, double* Out, double* Mag, uint32_t N, const float* P) {
       // The assignment inside fabs fills Out and Mag together. That is enough here because a
       // single product has no terms that could cancel.
       for (uint32_t I = 0; I < N; ++I) Mag[I] = std::fabs(Out[I] = double(P[0]) * S[I]);
     }},
    {"ScaleMonoRamp", 1, 1, false, true,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       T.ScaleMonoRamp(S, D, N, P[0], P[4]);
     },
     [](const double* S, const double*, double* Out, double* Mag, uint32_t N, const float* P) {
       for (uint32_t I = 0; I < N; ++I) {
         Out[I] = RampGain(P, 0, I) * S[I];
         Mag[I] = RampSize(P, 0, I) * std::fabs(S[I]);
       }
     }},
    {"ScaleStereo", 2, 2, false, true,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       T.ScaleStereo(S, D, N, P[0]);
     },
     [](const double* S, const double*, double* Out, double* Mag, uint32_t N, const float* P) {
       for (uint32_t I = 0; I < 2 * N; ++I) Mag[I] = std::fabs(Out[I] = double(P[0]) * S[I]);
     }},
    {"ScaleStereoRamp", 2, 2, false, true,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       T.ScaleStereoRamp(S, D, N, P[0], P[4]);
     },
     [](const double* S, const double*, double* Out, double* Mag, uint32_t N, const float* P) {
       for (uint32_t I = 0; I < 2 * N; ++I) {
         Out[I] = RampGain(P, 0, I / 2) * S[I];
         Mag[I] = RampSize(P, 0, I / 2) * std::fabs(S[I]);
       }
     }},
    {"StereoToMonoScaled", 2, 1, false, false,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       T.StereoToMonoScaled(S, D, N, P[0]);
     },
     [](const double* S, const double*, double* Out, double* Mag, uint32_t N, const float* P) {
       for (uint32_t I = 0; I < N; ++I) {
         // The channels are added, not averaged: samples 0.5 and 0.25 with a gain of 2 give 1.5.
         Out[I] = double(P[0]) * (S[2 * I] + S[2 * I + 1]);
         // Takes the magnitudes before adding. For samples 0.5 and -0.5 the sum is 0, yet the
         // tolerance still reflects terms of size 0.5.
         Mag[I] = std::fabs(double(P[0])) * (std::fabs(S[2 * I]) + std::fabs(S[2 * I + 1]));
       }
     }},
    {"StereoToMono", 2, 1, false, false,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float*) { T.StereoToMono(S, D, N); },
     [](const double* S, const double*, double* Out, double* Mag, uint32_t N, const float*) {
       for (uint32_t I = 0; I < N; ++I) {
         Out[I] = S[2 * I] + S[2 * I + 1];
         Mag[I] = std::fabs(S[2 * I]) + std::fabs(S[2 * I + 1]);
       }
     }},
    {"MatrixStereo ramped", 2, 2, false, true,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       T.MatrixStereo(S, D, N, P);
     },
     [](const double* S, const double* D0, double* Out, double* Mag, uint32_t N, const float* P) {
       MatrixRef(S, D0, Out, Mag, N, P, false, true);
     }},
    {"MatrixStereo constant", 2, 2, false, true,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       float Q[8];
       ConstantParams(P, Q);
       T.MatrixStereo(S, D, N, Q);
     },
     [](const double* S, const double* D0, double* Out, double* Mag, uint32_t N, const float* P) {
       MatrixRef(S, D0, Out, Mag, N, P, false, false);
     }},
    {"MatrixStereo diagonal", 2, 2, false, true,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       float Q[8];
       DiagonalParams(P, Q);
       T.MatrixStereo(S, D, N, Q);
     },
     [](const double* S, const double* D0, double* Out, double* Mag, uint32_t N, const float* P) {
       float Q[8];
       // The reference has to build the same Q as Run did, since the cross gains in P as drawn are
       // not zero.
       DiagonalParams(P, Q);
       MatrixRef(S, D0, Out, Mag, N, Q, false, false);
     }},
    {"MatrixStereoAdd ramped", 2, 2, true, true,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       T.MatrixStereoAdd(S, D, N, P);
     },
     [](const double* S, const double* D0, double* Out, double* Mag, uint32_t N, const float* P) {
       MatrixRef(S, D0, Out, Mag, N, P, true, true);
     }},
    {"MatrixStereoAdd constant", 2, 2, true, true,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       float Q[8];
       ConstantParams(P, Q);
       T.MatrixStereoAdd(S, D, N, Q);
     },
     [](const double* S, const double* D0, double* Out, double* Mag, uint32_t N, const float* P) {
       MatrixRef(S, D0, Out, Mag, N, P, true, false);
     }},
    {"MatrixStereoAdd diagonal", 2, 2, true, true,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       float Q[8];
       DiagonalParams(P, Q);
       T.MatrixStereoAdd(S, D, N, Q);
     },
     [](const double* S, const double* D0, double* Out, double* Mag, uint32_t N, const float* P) {
       float Q[8];
       DiagonalParams(P, Q);
       MatrixRef(S, D0, Out, Mag, N, Q, true, false);
     }},
    {"ClampStereo", 2, 2, true, true,
     [](const TSoundProcTable& T, const float* S, float* D, uint32_t N, const float* P) {
       // ClampStereo works on one buffer only, so the separate-buffer layout copies the source
       // over first. In place the pointers are equal and the copy is skipped.
       if (S != D) std::copy(S, S + 2 * size_t(N), D);
       // P[0] lies within -2 to 2, which puts the limit between 0.5 and 0.75. The samples span -1
       // to 1, so a long block holds both clamped and unclamped ones.
       T.ClampStereo(D, N, 0.5f + std::fabs(P[0]) / 8);
     },
     [](const double* S, const double*, double* Out, double* Mag, uint32_t N, const float* P) {
       // Uses the same expression as Run, so that both sides clamp at the same value.
       const double Limit = 0.5f + std::fabs(P[0]) / 8;
       for (uint32_t I = 0; I < 2 * N; ++I) {
         // A sample exactly at the limit passes through unchanged, and a clamped one keeps its
         // sign: -0.9 with a limit of 0.6 gives -0.6.
         Out[I] = std::fabs(S[I]) > Limit ? std::copysign(Limit, S[I]) : S[I];
         Mag[I] = std::fabs(Out[I]);
       }
     }},
};

// The short counts cover whole vectors of 4, 8 and 16 floats as well as every remainder around
// them; 1000 frames give a ramp time to drift if its steps are accumulated badly.
const uint32_t FrameCounts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 1000};

// Each TEST_P on this fixture runs once per form listed in the instantiation further down.
class SoundProcFormTest : public ::testing::TestWithParam<TSoundProcForm> {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so instructions the processor lacks are
    // not executed.
    if (!SoundProcFormSupported(GetParam())) GTEST_SKIP() << "this processor cannot run the form";
  }
  const TSoundProcTable& Procs() const { return SoundProcForms(GetParam()); }
};

// How far a float may lie from the exact value. Single-precision forms: within 1e-6 of the size of
// the terms. The x87 form sums in extended precision and rounds once: within half a float step.
double Tolerance(bool RoundedOnce, double Expected, double Mag) {
  if (!RoundedOnce) return 1e-6 * Mag + 1e-30;
  const float Near = std::fabs(float(Expected));
  return 0.5 * (double(std::nextafter(Near, INFINITY)) - Near) + 1e-12 * Mag + 1e-30;
}

// Runs one case in one layout; reports the first wrong float.
void CheckBlockCase(const TBlockCase& Case, const TSoundProcTable& Procs, bool RoundedOnce, uint32_t Frames,
                    size_t Offset, bool InPlace, std::mt19937& Random) {
  const size_t SourceCount = size_t(Frames) * Case.SourceWidth, DestCount = size_t(Frames) * Case.DestWidth;
  float P[8];
  for (int I = 0; I < 4; ++I) P[I] = std::uniform_real_distribution<float>(-2.0f, 2.0f)(Random);
  // Small steps keep the gains reasonable: over 1000 frames a step of 1e-3 moves a gain by about
  // 1.
  for (int I = 4; I < 8; ++I) P[I] = std::uniform_real_distribution<float>(-1e-3f, 1e-3f)(Random);
  const std::vector<float> SourceValues = RandomFloats(Random, SourceCount);
  // In place the destination starts out as the source, so a mixing reference must see the same
  // values in both roles: MixAddStereo then yields s + gain x s.
  const std::vector<float> DestValues = InPlace ? SourceValues : RandomFloats(Random, DestCount);

  TGuardedBlock Dest(DestCount, Offset), Source(SourceCount, Offset);
  Dest.Fill(DestValues);
  Source.Fill(SourceValues);
  Case.Run(Procs, InPlace ? Dest.Data() : Source.Data(), Dest.Data(), Frames, P);

  // Built from the saved vectors rather than the blocks, because an in-place run has replaced its
  // own input by now.
  const std::vector<double> S(SourceValues.begin(), SourceValues.end()), D0(DestValues.begin(), DestValues.end());
  std::vector<double> Expected(DestCount), Mag(DestCount);
  Case.Ref(S.data(), D0.data(), Expected.data(), Mag.data(), Frames, P);
  for (size_t I = 0; I < DestCount; ++I) {
    const double Got = Dest.Data()[I];
    // Written as a negated <= so that a NaN result fails; with a plain > it would slip through.
    if (!(std::fabs(Got - Expected[I]) <= Tolerance(RoundedOnce, Expected[I], Mag[I]))) {
      ADD_FAILURE() << "float " << I << ": got " << Got << ", expected " << Expected[I];
      break;
    }
  }
  EXPECT_TRUE(Dest.OutsideUntouched()) << "wrote outside the block";
  // An in-place run does not use the Source block, so there is nothing to check in it.
  if (InPlace) return;
  EXPECT_TRUE(Source.OutsideUntouched()) << "wrote outside the source";
  // The source must come back bit for bit, even where the destination is right.
  for (size_t I = 0; I < SourceCount; ++I)
    if (Bits(Source.Data()[I]) != Bits(SourceValues[I])) {
      ADD_FAILURE() << "changed its source at " << I;
      break;
    }
}

TEST_P(SoundProcFormTest, EveryFloatRoutineAgreesWithDoubleReference) {
  // The fixed seed gives each form the same sequence of data, so a failure in one form can be
  // compared directly with another form's run.
  std::mt19937 Random(20240611);
  for (const TBlockCase& Case : BlockCases)
    for (uint32_t Frames : FrameCounts)
      for (size_t Offset : {0, 1})  // 0: 32-byte aligned; 1: four bytes past it
        for (bool InPlace : {false, true}) {
          // Skipped before anything is drawn, and by the case alone, so the data sequence does not
          // depend on the form under test.
          if (InPlace && !Case.InPlaceAllowed) continue;
          SCOPED_TRACE(std::string(Case.Name) + ", " + std::to_string(Frames) + " frames, offset " +
                       std::to_string(Offset * 4) + (InPlace ? ", in place" : ""));
          CheckBlockCase(Case, Procs(), GetParam() == TSoundProcForm::X87, Frames, Offset, InPlace, Random);
        }
}

// The resamplers are exact: a copy and (a + b) x 0.5. Offset is in doubles (8 bytes breaks the
// 16-byte alignment of a vector).
TEST_P(SoundProcFormTest, ResamplersCopyAndAverageDoubleFrames) {
  std::mt19937 Random(7);
  std::uniform_real_distribution<double> Dist(-1.0, 1.0);
  for (uint32_t Frames : FrameCounts)
    for (size_t Offset : {0, 1})
      for (bool InPlace : {false, true}) {
        SCOPED_TRACE(std::to_string(Frames) + " frames, offset " + std::to_string(Offset) +
                     (InPlace ? ", in place" : ""));
        // Frames counts frames at the lower rate: upsampling reads 2 x Frames doubles and writes 4
        // x Frames, downsampling the reverse.
        std::vector<double> Low(2 * size_t(Frames)), High(4 * size_t(Frames));
        for (double& V : Low) V = Dist(Random);
        for (double& V : High) V = Dist(Random);

        // The spare doubles at the end leave room for Offset and for at least three sentinels of
        // 9.0 after the output.
        std::vector<double> UpStore(4 * size_t(Frames) + 4, 9.0), UpSource(2 * size_t(Frames) + 2, 9.0);
        double* Up = UpStore.data() + Offset;
        // In place the input sits at the front of the larger output. Output for frame 0 covers
        // doubles 0 to 3, which includes input frame 1 at doubles 2 and 3, so a routine writing
        // forwards without reading ahead would destroy its own input.
        double* UpFrom = InPlace ? Up : UpSource.data() + Offset;
        std::copy(Low.begin(), Low.end(), UpFrom);
        Procs().UpsampleStereo2x(UpFrom, Up, Frames);
        for (uint32_t F = 0; F < 2 * Frames; ++F) {
          // Output frames 0 and 1 both repeat input frame 0, frames 2 and 3 repeat frame 1, and so
          // on. The check reads Low, which the routine cannot touch.
          ASSERT_EQ(Up[2 * F], Low[2 * (F / 2)]) << "frame " << F;
          ASSERT_EQ(Up[2 * F + 1], Low[2 * (F / 2) + 1]) << "frame " << F;
        }
        EXPECT_EQ(UpStore[4 * size_t(Frames) + Offset], 9.0);

        std::vector<double> DownStore(4 * size_t(Frames) + 4, 9.0), DownSource(4 * size_t(Frames) + 2, 9.0);
        double* Down = DownStore.data() + Offset;
        double* DownFrom = InPlace ? Down : DownSource.data() + Offset;
        std::copy(High.begin(), High.end(), DownFrom);
        Procs().DownsampleStereo2x(DownFrom, Down, Frames);
        for (uint32_t F = 0; F < Frames; ++F) {
          // Output frame F averages input frames 2F and 2F + 1. For F = 1 the left channel reads
          // doubles 4 and 6, the right channel 5 and 7.
          ASSERT_EQ(Down[2 * F], (High[4 * F] + High[4 * F + 2]) * 0.5) << "frame " << F;
          ASSERT_EQ(Down[2 * F + 1], (High[4 * F + 1] + High[4 * F + 3]) * 0.5) << "frame " << F;
        }
        // In place, the double after the output still belongs to the input and does not hold the
        // sentinel, so only the separate buffer can be checked.
        if (!InPlace) {
          EXPECT_EQ(DownStore[2 * size_t(Frames) + Offset], 9.0);
        }
      }
}

// --- the matrix fast paths ----------------------------------------------------------------------
enum class TExpect { Untouched, Diagonal, Matrix };
// Frame 1 of the input: a signalling NaN on the left shows whether a frame was written at all (any
// arithmetic quiets it); an infinity shows whether a term with a zero gain was computed (0 x inf).
enum class TSpecial { None, SignallingLeft, SignallingBoth, InfRight, InfBoth };

// Result is the expected return value: true for the rows that ramp, which includes a step of -0,
// and false for the rest.
struct TMatrixCase {
  const char* Name;
  float Params[8];
  bool InPlace;
  bool Adding;
  TSpecial Special;
  bool Result;
  TExpect Expect;
};

// Equal to 0 under == but different in its bits, so rows using it tell a bitwise test for zero
// from an ordinary comparison.
const float NZ = -0.0f;
// The infinity rows work like this: with gains 0.5 and 2, zero cross gains and both samples
// infinite, the diagonal path gives two infinities, while a computed cross term would add 0 x inf
// and turn them into NaN. With a cross gain of -0 the NaN is the expected result, which proves the
// full matrix ran.
const TMatrixCase MatrixCases[] = {
    {"unity in place writes nothing", {1, 1, 0, 0, 0, 0, 0, 0}, true, false, TSpecial::SignallingBoth, false,
     TExpect::Untouched},
    {"unity to another buffer copies", {1, 1, 0, 0, 0, 0, 0, 0}, false, false, TSpecial::None, false,
     TExpect::Diagonal},
    {"halves every sample", {0.5f, 0.5f, 0, 0, 0, 0, 0, 0}, true, false, TSpecial::None, false, TExpect::Diagonal},
    {"zero cross gains skip the cross terms", {0.5f, 2, 0, 0, 0, 0, 0, 0}, false, false, TSpecial::InfBoth, false,
     TExpect::Diagonal},
    {"-0 cross gain is a full matrix", {0.5f, 2, NZ, 0, 0, 0, 0, 0}, false, false, TSpecial::InfRight, false,
     TExpect::Matrix},
    {"unity with -0 cross gain in place is written", {1, 1, 0, NZ, 0, 0, 0, 0}, true, false,
     TSpecial::SignallingLeft, false, TExpect::Matrix},
    {"constant cross gains", {0.7f, 0.6f, 0.2f, -0.3f, 0, 0, 0, 0}, false, false, TSpecial::None, false,
     TExpect::Matrix},
    {"-0 step ramps", {1, 1, 0, 0, 0, NZ, 0, 0}, true, false, TSpecial::SignallingLeft, true, TExpect::Matrix},
    {"ramp", {0, 1, 0.25f, 0, 1.0f / 256, -0.001f, 0, 0.002f}, false, false, TSpecial::None, true, TExpect::Matrix},
    {"adding unity in place doubles", {1, 1, 0, 0, 0, 0, 0, 0}, true, true, TSpecial::None, false,
     TExpect::Diagonal},
    {"adding ramp", {0.5f, 1, 0, 0.1f, 0.01f, 0, 0, 0}, false, true, TSpecial::None, true, TExpect::Matrix},
};

bool SameOrBothNaN(float Got, double Expected) {
  if (std::isnan(Expected)) return std::isnan(Got);
  // Equal infinities have to be accepted here, because their difference below would be NaN and the
  // comparison would fail.
  if (Got == Expected) return true;  // infinities
  return std::fabs(Got - Expected) <= 1e-6 * std::fabs(Expected) + 1e-30;
}

TEST_P(SoundProcFormTest, MatrixStereoFastPaths) {
  std::mt19937 Random(99);
  for (const TMatrixCase& Case : MatrixCases) {
    SCOPED_TRACE(Case.Name);
    // Odd, so that vector code also has leftover frames to finish, while frame 1 with the special
    // values falls near the start.
    const uint32_t Frames = 9;
    std::vector<float> Input = RandomFloats(Random, 2 * Frames);
    const bool Signalling = Case.Special == TSpecial::SignallingLeft || Case.Special == TSpecial::SignallingBoth;
    // Floats 2 and 3 are the left and right samples of frame 1.
    if (Signalling) PutBits(&Input[2], SignallingNaN);
    if (Case.Special == TSpecial::SignallingBoth) PutBits(&Input[3], SignallingNaN);
    if (Case.Special == TSpecial::InfBoth) Input[2] = INFINITY;
    if (Case.Special == TSpecial::InfRight || Case.Special == TSpecial::InfBoth) Input[3] = INFINITY;
    // In place, Before is the input itself, so the adding rows expect input plus scaled input;
    // unity gains then double each sample.
    const std::vector<float> Before = Case.InPlace ? Input : RandomFloats(Random, 2 * Frames);
    std::vector<float> Dest = Before;
    const float* Source = Case.InPlace ? Dest.data() : Input.data();
    const auto Proc = Case.Adding ? Procs().MatrixStereoAdd : Procs().MatrixStereo;
    EXPECT_EQ(Proc(Source, Dest.data(), Frames, Case.Params), Case.Result);

    for (uint32_t K = 0; K < Frames; ++K) {
      const double L = Input[2 * K], R = Input[2 * K + 1];
      // Rows without steps get the same gain for every frame, so one formula serves constant and
      // ramped rows alike.
      const double G0 = RampGain(Case.Params, 0, K), G1 = RampGain(Case.Params, 1, K);
      double NewL = G0 * L, NewR = G1 * R;
      if (Case.Expect == TExpect::Matrix) {
        NewL += RampGain(Case.Params, 2, K) * R;
        NewR += RampGain(Case.Params, 3, K) * L;
      }
      if (Case.Adding) {
        NewL += Before[2 * K];
        NewR += Before[2 * K + 1];
      }
      if (Case.Expect == TExpect::Untouched) {
        // Compared as bits because the untouched frame holds signalling NaNs, which are unequal to
        // everything under ==.
        EXPECT_EQ(Bits(Dest[2 * K]), Bits(Before[2 * K])) << "frame " << K;
        EXPECT_EQ(Bits(Dest[2 * K + 1]), Bits(Before[2 * K + 1])) << "frame " << K;
      } else {
        EXPECT_TRUE(SameOrBothNaN(Dest[2 * K], NewL)) << "frame " << K << " left " << Dest[2 * K] << " vs " << NewL;
        EXPECT_TRUE(SameOrBothNaN(Dest[2 * K + 1], NewR)) << "frame " << K << " right " << Dest[2 * K + 1];
      }
    }
    if (Signalling && Case.Expect != TExpect::Untouched) {
      // Arithmetic sets the quiet bit, turning 0x7FA00000 into 0x7FE00000. Finding the old pattern
      // would mean the frame was skipped, which the NaN check above cannot tell from a computed
      // NaN.
      EXPECT_NE(Bits(Dest[2]), SignallingNaN) << "not written";
    }
  }
}

TEST_P(SoundProcFormTest, MatrixWithNoFramesTouchesNothing) {
  float Sentinel[2] = {0.0f, 3.0f};
  PutBits(&Sentinel[0], SignallingNaN);
  // Ramping parameters, so the false return checked next comes from the frame count and not from
  // the gains.
  const float Ramp[8] = {0.5f, 0.5f, 0.1f, 0.1f, 0.01f, 0.01f, 0.01f, 0.01f};
  EXPECT_FALSE(Procs().MatrixStereo(Sentinel, Sentinel, 0, Ramp));
  EXPECT_FALSE(Procs().MatrixStereoAdd(Sentinel, Sentinel, 0, Ramp));
  EXPECT_EQ(Bits(Sentinel[0]), SignallingNaN);
  EXPECT_EQ(Sentinel[1], 3.0f);
}

// A settled effect ramping from silence: the output of a constant (1, 1) block is k / 256.
TEST_P(SoundProcFormTest, RampFromSilenceOutputsFrameFraction) {
  std::vector<float> Block(2 * 256, 1.0f);
  const float Params[8] = {0, 0, 0, 0, 1.0f / 256, 1.0f / 256, 0, 0};
  EXPECT_TRUE(Procs().MatrixStereo(Block.data(), Block.data(), 256, Params));
  // Frame 64 gives 0.25 and the last frame 255/256; the full gain of 1 belongs to the first frame
  // after the block.
  for (uint32_t K = 0; K < 256; ++K) {
    ASSERT_NEAR(Block[2 * K], K / 256.0, 1e-6) << "frame " << K;
    ASSERT_NEAR(Block[2 * K + 1], K / 256.0, 1e-6) << "frame " << K;
  }
}

// --- the fused matrix and peak -------------------------------------------------------------------
// The fused form against the same form's matrix routine followed by its peak routine, bit for bit:
// every path (ramped, constant, diagonal, unity in place and not, no frames), frame counts around
// every vector width, buffers 32-byte aligned, 8 bytes past (a head frame) and 4 bytes past
// (unaligned throughout), in place and not. Special values in the input check that a NaN output
// leaves the peak alone and an infinity wins, as in the peak routine.
TEST_P(SoundProcFormTest, MatrixPeakMatchesMatrixThenPeak) {
  const MatrixPeakStereoProc Fused = MatrixPeakStereoForm(GetParam());
  const PeakStereoProc Peak = PeakStereoForm(GetParam());
  const struct {
    const char* Name;
    float Params[8];
  } Paths[] = {
      {"ramped", {0.3f, 1.2f, 0.25f, -0.5f, 1.0f / 256, -0.001f, 0.0005f, 0.002f}},
      {"constant", {0.84462f, 0.34985f, 0.49477f, 0, 0, 0, 0, 0}},
      {"diagonal", {0.7f, -1.3f, 0, 0, 0, 0, 0, 0}},
      {"unity", {1, 1, 0, 0, 0, 0, 0, 0}},
  };
  enum TSpecials { None, NaNLeft, InfRight };
  std::mt19937 Random(31);
  for (const auto& Path : Paths)
    for (uint32_t Frames : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 18u, 31u, 33u, 64u, 511u})
      for (size_t Offset : {0, 1, 2})
        for (bool InPlace : {false, true})
          for (TSpecials Special : {None, NaNLeft, InfRight}) {
            SCOPED_TRACE(std::string(Path.Name) + ", " + std::to_string(Frames) + " frames, offset " +
                         std::to_string(4 * Offset) + (InPlace ? ", in place" : "") + ", special " +
                         std::to_string(int(Special)));
            std::vector<float> Input = RandomFloats(Random, 2 * size_t(Frames), -2.0f, 2.0f);
            // Placed in the middle frame, so its position moves between vector and leftover code
            // as the frame count changes.
            if (Frames > 0 && Special == NaNLeft) Input[2 * (Frames / 2)] = NAN;
            // The right sample of the last frame, which a routine that drops its tail would miss.
            // It is negative, so the peak also has to take its magnitude.
            if (Frames > 0 && Special == InfRight) Input[2 * (Frames - 1) + 1] = -INFINITY;
            TGuardedBlock FusedDest(Input.size(), Offset), PlainDest(Input.size(), Offset);
            TGuardedBlock Source(Input.size(), Offset);
            const std::vector<float> Before = RandomFloats(Random, Input.size());
            FusedDest.Fill(InPlace ? Input : Before);
            PlainDest.Fill(InPlace ? Input : Before);
            Source.Fill(Input);

            const float* PlainFrom = InPlace ? PlainDest.Data() : Source.Data();
            const bool PlainResult = Procs().MatrixStereo(PlainFrom, PlainDest.Data(), Frames, Path.Params);
            float PlainL = -1, PlainR = -1;
            Peak(PlainDest.Data(), Frames, PlainL, PlainR);

            const float* FusedFrom = InPlace ? FusedDest.Data() : Source.Data();
            // A magnitude cannot be negative, so a leftover -1 shows that a peak was not reported,
            // also for a block without frames.
            float FusedL = -1, FusedR = -1;
            EXPECT_EQ(Fused(FusedFrom, FusedDest.Data(), Frames, Path.Params, FusedL, FusedR), PlainResult);
            EXPECT_EQ(Bits(FusedL), Bits(PlainL)) << FusedL << " vs " << PlainL;
            EXPECT_EQ(Bits(FusedR), Bits(PlainR)) << FusedR << " vs " << PlainR;
            // A bitwise check also covers the NaN patterns, which == would reject even when both
            // routes agree.
            for (size_t I = 0; I < Input.size(); ++I)
              if (Bits(FusedDest.Data()[I]) != Bits(PlainDest.Data()[I])) {
                ADD_FAILURE() << "float " << I << ": " << FusedDest.Data()[I] << " vs " << PlainDest.Data()[I];
                break;
              }
            EXPECT_TRUE(FusedDest.OutsideUntouched()) << "wrote outside the block";
          }
}

// The names from the generator become part of the test names, so they must be unique and made of
// letters and digits. Tests of this fixture defined after this point are instantiated too.
INSTANTIATE_TEST_SUITE_P(Forms, SoundProcFormTest,
                         ::testing::Values(TSoundProcForm::X87, TSoundProcForm::SSE, TSoundProcForm::AVX,
                                           TSoundProcForm::AVX512),
                         [](const ::testing::TestParamInfo<TSoundProcForm>& Info) {
                           return std::string(SoundProcFormName(Info.param));
                         });

// --- processor selection ------------------------------------------------------------------------
bool SameTable(const TSoundProcTable& A, const TSoundProcTable& B) { return std::memcmp(&A, &B, sizeof A) == 0; }

TEST(SoundProcSelection, LoadSelectsTheBestFormTheProcessorRuns) {
  // Tried from the widest form down; reversing the order would settle on SSE on a machine that
  // also runs AVX.
  const TSoundProcForm Best = SoundProcFormSupported(TSoundProcForm::AVX512) ? TSoundProcForm::AVX512
                              : SoundProcFormSupported(TSoundProcForm::AVX)   ? TSoundProcForm::AVX
                              : SoundProcFormSupported(TSoundProcForm::SSE) ? TSoundProcForm::SSE
                                                                            : TSoundProcForm::X87;
  // The table is checked before this test calls InitSoundProcs, so the selection must already have
  // happened at load.
  EXPECT_TRUE(SameTable(SoundProcs, SoundProcForms(Best))) << "expected the " << SoundProcFormName(Best) << " table";
  EXPECT_EQ(MatrixPeakStereo, MatrixPeakStereoForm(Best)) << "the fused form follows the table's selection";
  InitSoundProcs();
  EXPECT_TRUE(SameTable(SoundProcs, SoundProcForms(Best))) << "a second InitSoundProcs changed the table";
}

TEST(SoundProcSelection, FeaturesPickFormsSlotBySlot) {
  const TSoundProcTable& X87 = SoundProcForms(TSoundProcForm::X87);
  const TSoundProcTable& SSE = SoundProcForms(TSoundProcForm::SSE);

  TCpuFeatures Only3DNow;
  Only3DNow.Has3DNow = true;
  EXPECT_TRUE(SameTable(BuildSoundProcTable(Only3DNow), X87)) << "3DNow! must select nothing";

  TCpuFeatures SSEOnly;
  SSEOnly.SSE = true;
  // One feature set can yield a mixed table: slots with an SSE form take it and the others keep
  // the x87 routine.
  const TSoundProcTable T = BuildSoundProcTable(SSEOnly);
  EXPECT_EQ(T.MixAddStereo, SSE.MixAddStereo);
  // Without this the line before would also pass if both tables shared one routine.
  EXPECT_NE(T.MixAddStereo, X87.MixAddStereo);
  EXPECT_EQ(T.MatrixStereo, SSE.MatrixStereo);
  EXPECT_EQ(T.MixAddMonoToStereoRamp, X87.MixAddMonoToStereoRamp);  // no SSE form
  EXPECT_EQ(T.ClampStereo, X87.ClampStereo);                        // no SSE form
  EXPECT_EQ(T.UpsampleStereo2x, X87.UpsampleStereo2x);              // needs SSE2
  // Shows that the SSE table does have its own upsampler, so the x87 one chosen above is due to
  // the missing SSE2 flag.
  EXPECT_NE(SSE.UpsampleStereo2x, X87.UpsampleStereo2x);

  TCpuFeatures AVXWithoutSSE;
  AVXWithoutSSE.AVX = true;
  // AVX alone must not select anything, not even the slots that have an AVX form.
  EXPECT_TRUE(SameTable(BuildSoundProcTable(AVXWithoutSSE), X87));
}

// --- SetupGainRamp ------------------------------------------------------------------------------
struct TRampCase {
  const char* Name;
  float Current, Target;
  int32_t Frames;
  float MaxStep;
  // The order is step, end gain, start gain, which differs from the order of the arguments of
  // SetupGainRamp.
  float Step, End, Start;  // expected
};

// The limited rise wants 1/64 = 0.015625 per frame, is held to 0.01 and ends at 0.64; the next
// block needs only 0.36/64 = 0.005625 and arrives. The snap row wants -1/50 = -0.02, is held to
// -0.01 and lands at about 0, which becomes exactly 0. Over 100 frames the same change needs just
// -0.01, so it passes through zero without being limited.
const TRampCase RampCases[] = {
    {"flat block", 0.5f, 0.5f, 64, 0.01f, 0.0f, 0.5f, 0.5f},
    {"limited rise", 0.0f, 1.0f, 64, 0.01f, 0.01f, 0.64f, 0.0f},
    {"second block reaches the target", 0.64f, 1.0f, 64, 0.01f, 0.005625f, 1.0f, 0.64f},
    {"limited fall", 1.0f, 0.0f, 64, 0.01f, -0.01f, 0.36f, 1.0f},
    {"small fall is not limited", 0.004f, 0.0f, 64, 0.01f, -0.0000625f, 0.0f, 0.004f},
    {"limited end near zero snaps to zero", 0.5f, -0.5f, 50, 0.01f, -0.01f, 0.0f, 0.5f},
    {"unlimited through zero", 0.5f, -0.5f, 100, 0.01f, -0.01f, -0.5f, 0.5f},
    {"-0 target moves to -0", 0.0f, -0.0f, 64, 0.01f, -0.0f, -0.0f, 0.0f},
    {"empty block stays", 0.3f, 1.0f, 0, 0.01f, 0.0f, 0.3f, 0.3f},
    {"empty block snaps a tiny gain", 1e-9f, 1.0f, 0, 0.01f, 0.0f, 0.0f, 1e-9f},
};

TEST(SetupGainRamp, Cases) {
  for (const TRampCase& Case : RampCases) {
    SCOPED_TRACE(Case.Name);
    // Odd starting values make an output that was not written stand out.
    float Step = 123.0f, Current = Case.Current, Start = 456.0f;
    SetupGainRamp(Step, Current, Start, Case.Frames, Case.MaxStep, Case.Target);
    EXPECT_FLOAT_EQ(Step, Case.Step);
    EXPECT_FLOAT_EQ(Current, Case.End);
    EXPECT_FLOAT_EQ(Start, Case.Start);
    // The float comparisons above treat -0 and +0 as equal, so the signs need checks of their own.
    EXPECT_EQ(std::signbit(Step), std::signbit(Case.Step));
    EXPECT_EQ(std::signbit(Current), std::signbit(Case.End));
  }
}

// The set-up as plainly written: the quotient first, then the limit.
void PlainGainRamp(float& Step, float& Current, float& Start, int32_t Frames, float MaxStep, float Target) {
  Start = Current;
  Step = Target - Start;
  // Only +0 counts as no change. Going from 0 to -0 gives a difference of -0, whose bits are not
  // zero, so the code goes on and Current does become -0.
  if (Bits(Step) == 0) return;
  Current = Target;
  const double Count = Frames;
  Step = float(double(Step) / Count);
  // A NaN step fails this comparison and stays as it is. With a negative MaxStep the test holds
  // for any other step, and copysign then uses only the magnitude of the limit.
  if (std::fabs(Step) > MaxStep) {
    Step = std::copysign(MaxStep, Step);
    // Summed in double and rounded once, so the reported end does not carry the error of adding a
    // float step frame by frame.
    Current = float(double(Start) + Count * double(Step));
    if (std::fabs(Current) < kGainSnapThreshold) {
      Current = 0.0f;
      // The step is worked out again from the start gain so that the ramp really ends at the
      // snapped zero.
      Step = float(-double(Start) / Count);
    }
  }
}

// A limited ramp is recognised without the quotient; the result is bit for bit the plain one,
// also for changes right at the limit (a few ulps either side of Frames x MaxStep and of twice
// that), limits near the ends of the float range, and infinite or NaN changes.
TEST(SetupGainRamp, SameBitsAsThePlainSetUp) {
  // The largest limit still leaves room: 4 x 2^101 x 2^24 is 2^127, which is finite as a float.
  const float Limits[] = {0.01f, 441.0f / 48000, 2.2e-7f, 1e-30f, 0x1p-101f, 0x1p99f, 0x1p101f, 0.0f, -0.01f};
  const int32_t FrameCounts[] = {1, 3, 64, 441, 512, 100000, 1 << 24};
  std::mt19937 Random(7);
  std::uniform_int_distribution<int> Ulps(-3, 3);
  for (float MaxStep : Limits)
    for (int32_t Frames : FrameCounts) {
      const double Limit = double(std::fabs(MaxStep)) * Frames;
      std::vector<float> Changes = {1.0f, -1.0f, 1e-3f, INFINITY, -INFINITY, NAN};
      for (double Edge : {Limit, 2 * Limit, 4 * Limit})
        for (int I = 0; I < 8; ++I) {
          // Walks up to three float steps away from the edge: a positive U moves towards infinity,
          // a negative one towards zero, and 0 stays on the edge as rounded to float.
          float Change = float(Edge);
          for (int U = Ulps(Random); U != 0; U += U > 0 ? -1 : 1)
            Change = std::nextafter(Change, U > 0 ? INFINITY : 0.0f);
          // Alternates the sign, so that rises and falls are both tried at each edge.
          Changes.push_back(I % 2 ? -Change : Change);
        }
      for (float Change : Changes)
        for (float Current : {0.0f, 0.5f, -0.25f}) {
          float FastStep, FastCurrent = Current, FastStart, PlainStep, PlainCurrent = Current, PlainStart;
          // Adding Change to a nonzero Current may round, so the actual difference can be slightly
          // off the chosen edge. Both calls receive the same sum, so the comparison stays fair.
          SetupGainRamp(FastStep, FastCurrent, FastStart, Frames, MaxStep, Current + Change);
          PlainGainRamp(PlainStep, PlainCurrent, PlainStart, Frames, MaxStep, Current + Change);
          SCOPED_TRACE(::testing::Message() << "limit " << MaxStep << ", " << Frames << " frames, change " << Change
                                            << ", from " << Current);
          EXPECT_EQ(Bits(FastStep), Bits(PlainStep));
          EXPECT_EQ(Bits(FastCurrent), Bits(PlainCurrent));
          EXPECT_EQ(Bits(FastStart), Bits(PlainStart));
        }
    }
}

// A ramp the matrix routine then runs lands on the end gain SetupGainRamp reported.
TEST(SetupGainRamp, BlockEndsWhereTheRampSaysInEveryForm) {
  float Step, Current = 0.9f, Start;
  // The change of -0.7 over 33 frames would need about -0.0212 per frame, so it is held to -0.01
  // and Current becomes 0.57.
  SetupGainRamp(Step, Current, Start, 33, 0.01f, 0.2f);
  for (TSoundProcForm Form : {TSoundProcForm::X87, TSoundProcForm::SSE, TSoundProcForm::AVX}) {
    if (!SoundProcFormSupported(Form)) continue;
    std::vector<float> Block(2 * 34, 1.0f);
    const float Params[8] = {Start, Start, 0, 0, Step, Step, 0, 0};
    // Frame 32, the last of the ramp's 33, has gain 0.58; the reported end of 0.57 is reached at
    // frame 33, where the next block would start. That is why one more frame is run.
    SoundProcForms(Form).MatrixStereo(Block.data(), Block.data(), 34, Params);  // one frame past the block
    EXPECT_NEAR(Block[2 * 33], Current, 1e-6) << SoundProcFormName(Form);
  }
}

// --- SplitPan and PanText -----------------------------------------------------------------------
TEST(SplitPan, BalanceLawKeepsPower) {
  struct {
    float Position;
    double Left, Right;  // per unit magnitude
  } const Cases[] = {
      {-1.0f, 1.0, 0.0},
      {-0.5f, 0.9238795325112867, 0.3826834323650898},
      {0.0f, 0.7071067811865476, 0.7071067811865476},
      {0.5f, 0.3826834323650898, 0.9238795325112867},
      {1.0f, 0.0, 1.0},
  };
  const float Magnitude = 0.8f;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Position);
    float Left = -1, Right = -1;
    SplitPan(Magnitude, Case.Position, Left, Right);
    EXPECT_NEAR(Left, Magnitude * Case.Left, 1e-7);
    EXPECT_NEAR(Right, Magnitude * Case.Right, 1e-7);
  }
  float Left, Right;
  // Stricter than the table: hard left and the centre must be exact. At hard right only the right
  // gain must be exact, while the left may keep a tiny remainder as long as it is not negative.
  SplitPan(Magnitude, -1.0f, Left, Right);
  EXPECT_EQ(Left, Magnitude);
  EXPECT_EQ(Right, 0.0f);
  SplitPan(Magnitude, 0.0f, Left, Right);
  EXPECT_EQ(Left, Right);
  SplitPan(Magnitude, 1.0f, Left, Right);
  EXPECT_EQ(Right, Magnitude);
  EXPECT_GE(Left, 0.0f);
}

TEST(PanText, RoundsTiesToEvenAndNamesTheSide) {
  struct {
    double Position;
    const char* Text;
  } const Cases[] = {
      {0.0, "Centered"},     {-0.0, "Centered"},    {0.004, "Centered"},    {-0.004, "Centered"},
      {1.0, "100% right"},   {-1.0, "100% left"},   {-0.5, "50% left"},     {-0.125, "12% left"},
      {0.375, "38% right"},  {-0.625, "62% left"},  {0.01, "1% right"},     {0.994, "99% right"},
      {0.996, "100% right"}, {-0.015625, "2% left"}, {0.125, "12% right"}, {-0.375, "38% left"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(PanText(Case.Position), Case.Text) << Case.Position;
}

// --- PeakStereo ---------------------------------------------------------------------------------
// Every form the machine runs, through the same table as the selection (the x87 table shares the
// SSE form), and the selected routine itself.
TEST_P(SoundProcFormTest, PeakStereoTakesEachChannelsLargestMagnitude) {
  const float Frames[4] = {0.1f, -0.9f, -0.3f, 0.2f};
  float L = -1, R = -1;
  PeakStereoForm(GetParam())(Frames, 2, L, R);
  EXPECT_FLOAT_EQ(L, 0.3f);
  EXPECT_FLOAT_EQ(R, 0.9f);
  // L and R still hold the peaks of the first call, so this also shows that an empty block
  // overwrites them with 0.
  PeakStereoForm(GetParam())(Frames, 0, L, R);
  EXPECT_EQ(L, 0.0f);
  EXPECT_EQ(R, 0.0f);
}

// Every alignment (16-byte, 8-byte head frame, 4-byte unaligned), every count up to 17 and long
// blocks, the peak at every (or every telling) position; larger values just outside the block
// must never be seen.
TEST_P(SoundProcFormTest, PeakStereoFindsThePeakAnywhereInAnyLayout) {
  const PeakStereoProc Peak = PeakStereoForm(GetParam());
  std::mt19937 Random(5);
  for (size_t Offset : {0, 1, 2, 3})
    for (uint32_t Frames : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 64u,
                            1001u}) {
      std::vector<uint32_t> Positions;
      for (uint32_t P = 0; P < Frames; ++P)
        if (Frames <= 64 || P < 18 || P + 18 > Frames || P % 97 == 0) Positions.push_back(P);
      for (uint32_t P : Positions) {
        SCOPED_TRACE("offset " + std::to_string(4 * Offset) + ", " + std::to_string(Frames) + " frames, peak at " +
                     std::to_string(P));
        std::vector<float> Values = RandomFloats(Random, 2 * size_t(Frames));
        Values[2 * P] = -2.0f;
        // The right peak sits in the mirrored frame: with 8 frames and P = 2 the left peak is in
        // frame 2 and the right in frame 5. Different values, both above the random range, reveal
        // swapped channels.
        Values[2 * (Frames - 1 - P) + 1] = 3.0f;
        TGuardedBlock Block(Values.size(), Offset);
        Block.Fill(Values);
        // Written after Fill and inside the guard zones, so reading them is harmless to memory but
        // gives a peak of 100. OutsideUntouched would now report false, so it is not used here.
        Block.Data()[-1] = Block.Data()[-2] = 100.0f;
        Block.Data()[Values.size()] = Block.Data()[Values.size() + 1] = 100.0f;
        float L = -1, R = -1;
        Peak(Block.Data(), Frames, L, R);
        ASSERT_EQ(L, 2.0f);
        ASSERT_EQ(R, 3.0f);
      }
    }
}

// --- TAudioRenderer -----------------------------------------------------------------------------
TEST(AudioRenderer, ConstantsFollowTheRate) {
  struct {
    int32_t Rate;
    float MaxGainStep;
    double InvRate;
  } const Cases[] = {{44100, 0.01f, 1.0 / 44100}, {48000, 0.0091875f, 1.0 / 48000}, {96000, 0.00459375f, 1.0 / 96000}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Rate);
    TAudioRenderer Renderer;
    Renderer.SetSampleRate(Case.Rate);
    EXPECT_EQ(Renderer.SampleRate, Case.Rate);
    EXPECT_FLOAT_EQ(Renderer.MaxGainStep.load(), Case.MaxGainStep);
    EXPECT_DOUBLE_EQ(Renderer.InvRate, Case.InvRate);
    EXPECT_DOUBLE_EQ(Renderer.RateRatio, 44100.0 / Case.Rate);
    EXPECT_DOUBLE_EQ(Renderer.AngularStep, 2 * 3.141592653589793 / Case.Rate);
    EXPECT_FLOAT_EQ(Renderer.NyquistGuard, 0.4999f * Case.Rate);
    EXPECT_FLOAT_EQ(Renderer.MsScale, 44.1f / Case.Rate);
    EXPECT_FLOAT_EQ(Renderer.SampleScale, 32768 * 44.1f / Case.Rate);
    EXPECT_DOUBLE_EQ(Renderer.MsToSamples(15), 0.015 * Case.Rate);
    // 15 ms of decay leaves 1 %.
    EXPECT_NEAR(std::pow(double(Renderer.Decay15ms), 0.015 * Case.Rate), 0.01, 1e-4);
  }
}

TEST(AudioRenderer, StartsAt44100OrAtTheOthersRate) {
  TAudioRenderer Default;
  EXPECT_EQ(Default.SampleRate, 44100);
  EXPECT_EQ(Default.MaxGainStep.load(), 0.01f);
  Default.SetSampleRate(48000);
  // The rate is changed before the copy is made, so a renderer that ignored its argument would
  // show 44100 here.
  TAudioRenderer Copy(&Default);
  EXPECT_EQ(Copy.SampleRate, 48000);
  EXPECT_EQ(Copy.MaxGainStep.load(), Default.MaxGainStep.load());
  EXPECT_EQ(Copy.Decay15ms, Default.Decay15ms);
}

TEST(AudioRenderer, RateOfZeroOrLessIsIgnored) {
  TAudioRenderer Renderer;
  // Starts from a rate other than the default, so falling back to 44100 would be noticed as well.
  Renderer.SetSampleRate(48000);
  for (int32_t Bad : {0, -1, -48000}) {
    Renderer.SetSampleRate(Bad);
    EXPECT_EQ(Renderer.SampleRate, 48000) << Bad;
    EXPECT_FLOAT_EQ(Renderer.MaxGainStep.load(), 0.0091875f);
    EXPECT_DOUBLE_EQ(Renderer.InvRate, 1.0 / 48000);
    // A rate of zero reaching the formulas could leave infinities or NaN behind, which this would
    // expose.
    EXPECT_TRUE(std::isfinite(Renderer.Decay15ms));
  }
}

TEST(AudioRenderer, DecayFactorReachesOnePercent) {
  // The factor multiplied by itself Samples times must leave 1 percent. For one sample it is 0.01
  // itself; for 661.5, which is 15 ms at 44100, it is about 0.993.
  for (double Samples : {1.0, 661.5, 48000.0}) EXPECT_NEAR(std::pow(TAudioRenderer::DecayFactor(Samples), Samples), 0.01, 1e-9);
}

}  // namespace
