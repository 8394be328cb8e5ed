// Each form of each block routine against the plain scalar loop on a 512-frame block in cache,
// printed as a speed-up ratio (scalar time / form time). Goals: SIMD forms >= 2x; the x87 form is
// the fallback that buys extended-precision sums, and >= 0.1x only flags a pathological loop. The matrix routines run each of their paths
// (ramped, constant gains, diagonal), and the AVX matrix is also set against the SSE one.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "ScalarLoops.h"
#include "SoundProcs.h"

namespace {

// Each case pairs a call through a form's routine table with the equivalent scalar call and a way
// to read the table's pointer, so one loop in main can walk the cases and the supported forms.
// They all work on one static buffer set: inputs are filled once at the start, and the float
// outputs are cleared before each timing in that loop. The scalar time of a case is taken first
// and divided by the time of each form. The peak routines are fetched by form instead of through
// the table, so main times them afterwards, and then compares the fused matrix and peak with the
// two run in sequence.
constexpr uint32_t Frames = 512;
// At 512 frames a call, one timed sample covers 64 * 512 = 32768 frames. Both sides of a ratio go
// through Time, so the count cancels out.
constexpr int CallsPerSample = 64;  // lifts one timed sample well above the clock's resolution

// Every array before another has a size that is a multiple of 32 bytes (Mono, the smallest, is
// 2048), so each one starts on a 32-byte boundary, the width of an AVX register. A new member or
// another frame count has to keep that.
struct alignas(32) TBuffers {
  // MonoOut is twice as long as the mono routines need, which lets ResetOutputs clear both outputs
  // with one index; shortening it to Frames would make that loop write past its end.
  float Stereo[2 * Frames], StereoOut[2 * Frames], Mono[Frames], MonoOut[2 * Frames];
  // High has room for 2 * Frames stereo frames, the 2x rate side of the resamplers, while Frames
  // counts the frames of Low.
  double Low[2 * Frames], High[4 * Frames];
} Buf;

// The three sets choose the matrix path by their zeros: here the last four values are non-zero, so
// the gains move during the block; in Constant they are zero; in Diagonal the third and fourth are
// zero too, so there are no cross terms.
const float Ramp[8] = {0.9f, 0.8f, 0.1f, -0.1f, 1e-6f, -1e-6f, 2e-7f, 1e-7f};
const float Constant[8] = {0.9f, 0.8f, 0.1f, -0.1f, 0, 0, 0, 0};
const float Diagonal[8] = {0.9f, 0.8f, 0, 0, 0, 0, 0, 0};

template <class Fn>
double Time(Fn&& Body) {
  // The returned time is for CallsPerSample calls, not for one, so it only makes sense in a ratio
  // with another result of Time.
  return vpbench::MinSeconds([&] {
    for (int I = 0; I < CallsPerSample; ++I) {
      Body();
      // Makes the compiler assume that memory is read and changed here. Without it, stores that
      // the next call overwrites could be dropped and an inlined scalar loop could be reduced to
      // fewer passes.
      benchmark::ClobberMemory();
    }
  });
}

// Mixing routines add into StereoOut on every call; resetting it keeps the values (and so the
// timing) free of overflow and denormals.
void ResetOutputs() {
  // Low and High are not touched here, so the resampling cases leave their results in them.
  for (uint32_t I = 0; I < 2 * Frames; ++I) Buf.StereoOut[I] = Buf.MonoOut[I] = 0.0f;
}

// The members are plain function pointers, so the lambdas in Cases must stay without captures;
// whatever a case needs has to come from Buf, a constant or the table passed in.
struct TCase {
  const char* Name;
  // Takes the table as an argument because the form is only picked in main, so the same case
  // serves each form in turn.
  void (*Form)(const TSoundProcTable& T);
  void (*Scalar)();
  // The table member this case exercises, to skip forms that only inherit a lower form's routine.
  const void* (*Slot)(const TSoundProcTable& T);
};

template <class P>
const void* AsVoid(P Proc) {
  // The address is only compared for identity and never called through, so routines of different
  // signatures can share one Slot type.
  return reinterpret_cast<const void*>(Proc);
}

using namespace scalarloops;
// Both calls of a case must get the same buffers, frame count and gains, or the ratio compares
// different work. The table has one matrix routine for all gain patterns, whereas the scalar side
// names the loop for each path, so a form is held against the simplest loop that does the job. The
// last scalar matrix argument is true for the adding variant and false for the overwriting one.
const TCase Cases[] = {
    {"MixAddStereo", [](const TSoundProcTable& T) { T.MixAddStereo(Buf.Stereo, Buf.StereoOut, Frames, 0.5f, 0.25f); },
     [] { MixAddStereo(Buf.Stereo, Buf.StereoOut, Frames, 0.5f, 0.25f); },
     [](const TSoundProcTable& T) { return AsVoid(T.MixAddStereo); }},
    {"MixAddStereoRamp",
     [](const TSoundProcTable& T) { T.MixAddStereoRamp(Buf.Stereo, Buf.StereoOut, Frames, 0.5f, 0.25f, 1e-6f, -1e-6f); },
     [] { MixAddStereoRamp(Buf.Stereo, Buf.StereoOut, Frames, 0.5f, 0.25f, 1e-6f, -1e-6f); },
     [](const TSoundProcTable& T) { return AsVoid(T.MixAddStereoRamp); }},
    {"MixAddMonoToStereo",
     [](const TSoundProcTable& T) { T.MixAddMonoToStereo(Buf.Mono, Buf.StereoOut, Frames, 0.5f, 0.25f); },
     [] { MixAddMonoToStereo(Buf.Mono, Buf.StereoOut, Frames, 0.5f, 0.25f); },
     [](const TSoundProcTable& T) { return AsVoid(T.MixAddMonoToStereo); }},
    {"MixAddMonoToStereoRamp",
     [](const TSoundProcTable& T) {
       T.MixAddMonoToStereoRamp(Buf.Mono, Buf.StereoOut, Frames, 0.5f, 0.25f, 1e-6f, -1e-6f);
     },
     [] { MixAddMonoToStereoRamp(Buf.Mono, Buf.StereoOut, Frames, 0.5f, 0.25f, 1e-6f, -1e-6f); },
     [](const TSoundProcTable& T) { return AsVoid(T.MixAddMonoToStereoRamp); }},
    {"MixAddMono", [](const TSoundProcTable& T) { T.MixAddMono(Buf.Mono, Buf.MonoOut, Frames, 0.5f); },
     [] { MixAddMono(Buf.Mono, Buf.MonoOut, Frames, 0.5f); },
     [](const TSoundProcTable& T) { return AsVoid(T.MixAddMono); }},
    {"ScaleMono", [](const TSoundProcTable& T) { T.ScaleMono(Buf.Mono, Buf.MonoOut, Frames, 0.5f); },
     [] { ScaleMono(Buf.Mono, Buf.MonoOut, Frames, 0.5f); },
     [](const TSoundProcTable& T) { return AsVoid(T.ScaleMono); }},
    {"ScaleMonoRamp", [](const TSoundProcTable& T) { T.ScaleMonoRamp(Buf.Mono, Buf.MonoOut, Frames, 0.5f, 1e-6f); },
     [] { ScaleMonoRamp(Buf.Mono, Buf.MonoOut, Frames, 0.5f, 1e-6f); },
     [](const TSoundProcTable& T) { return AsVoid(T.ScaleMonoRamp); }},
    {"ScaleStereo", [](const TSoundProcTable& T) { T.ScaleStereo(Buf.Stereo, Buf.StereoOut, Frames, 0.5f); },
     [] { ScaleStereo(Buf.Stereo, Buf.StereoOut, Frames, 0.5f); },
     [](const TSoundProcTable& T) { return AsVoid(T.ScaleStereo); }},
    {"ScaleStereoRamp",
     [](const TSoundProcTable& T) { T.ScaleStereoRamp(Buf.Stereo, Buf.StereoOut, Frames, 0.5f, 1e-6f); },
     [] { ScaleStereoRamp(Buf.Stereo, Buf.StereoOut, Frames, 0.5f, 1e-6f); },
     [](const TSoundProcTable& T) { return AsVoid(T.ScaleStereoRamp); }},
    {"StereoToMonoScaled",
     [](const TSoundProcTable& T) { T.StereoToMonoScaled(Buf.Stereo, Buf.MonoOut, Frames, 0.5f); },
     [] { StereoToMonoScaled(Buf.Stereo, Buf.MonoOut, Frames, 0.5f); },
     [](const TSoundProcTable& T) { return AsVoid(T.StereoToMonoScaled); }},
    {"StereoToMono", [](const TSoundProcTable& T) { T.StereoToMono(Buf.Stereo, Buf.MonoOut, Frames); },
     [] { StereoToMono(Buf.Stereo, Buf.MonoOut, Frames); },
     [](const TSoundProcTable& T) { return AsVoid(T.StereoToMono); }},
    {"MatrixStereo", [](const TSoundProcTable& T) { T.MatrixStereo(Buf.Stereo, Buf.StereoOut, Frames, Ramp); },
     [] { MatrixRamped(Buf.Stereo, Buf.StereoOut, Frames, Ramp, false); },
     [](const TSoundProcTable& T) { return AsVoid(T.MatrixStereo); }},
    {"MatrixStereo.constant",
     [](const TSoundProcTable& T) { T.MatrixStereo(Buf.Stereo, Buf.StereoOut, Frames, Constant); },
     [] { MatrixConstant(Buf.Stereo, Buf.StereoOut, Frames, Constant, false); },
     [](const TSoundProcTable& T) { return AsVoid(T.MatrixStereo); }},
    {"MatrixStereo.diagonal",
     [](const TSoundProcTable& T) { T.MatrixStereo(Buf.Stereo, Buf.StereoOut, Frames, Diagonal); },
     [] { MatrixDiagonal(Buf.Stereo, Buf.StereoOut, Frames, Diagonal, false); },
     [](const TSoundProcTable& T) { return AsVoid(T.MatrixStereo); }},
    {"MatrixStereoAdd", [](const TSoundProcTable& T) { T.MatrixStereoAdd(Buf.Stereo, Buf.StereoOut, Frames, Ramp); },
     [] { MatrixRamped(Buf.Stereo, Buf.StereoOut, Frames, Ramp, true); },
     [](const TSoundProcTable& T) { return AsVoid(T.MatrixStereoAdd); }},
    {"MatrixStereoAdd.diagonal",
     [](const TSoundProcTable& T) { T.MatrixStereoAdd(Buf.Stereo, Buf.StereoOut, Frames, Diagonal); },
     [] { MatrixDiagonal(Buf.Stereo, Buf.StereoOut, Frames, Diagonal, true); },
     [](const TSoundProcTable& T) { return AsVoid(T.MatrixStereoAdd); }},
    {"ClampStereo", [](const TSoundProcTable& T) { T.ClampStereo(Buf.StereoOut, Frames, 0.5f); },
     [] { ClampStereo(Buf.StereoOut, Frames, 0.5f); },
     [](const TSoundProcTable& T) { return AsVoid(T.ClampStereo); }},
    {"UpsampleStereo2x", [](const TSoundProcTable& T) { T.UpsampleStereo2x(Buf.Low, Buf.High, Frames); },
     [] { UpsampleStereo2x(Buf.Low, Buf.High, Frames); },
     [](const TSoundProcTable& T) { return AsVoid(T.UpsampleStereo2x); }},
    {"DownsampleStereo2x", [](const TSoundProcTable& T) { T.DownsampleStereo2x(Buf.High, Buf.Low, Frames); },
     [] { DownsampleStereo2x(Buf.High, Buf.Low, Frames); },
     [](const TSoundProcTable& T) { return AsVoid(T.DownsampleStereo2x); }},
};

void FillInputs() {
  // The fixed seed gives the same inputs on each run of a build, so results can be compared
  // between runs.
  std::mt19937 Random(1);
  std::uniform_real_distribution<float> Dist(-1.0f, 1.0f);
  for (float& V : Buf.Stereo) V = Dist(Random);
  for (float& V : Buf.Mono) V = Dist(Random);
  for (double& V : Buf.Low) V = Dist(Random);
  for (double& V : Buf.High) V = Dist(Random);
  ResetOutputs();
}

}  // namespace

int main() {
  FillInputs();
  // The order matters: the loop below recognises an inherited routine by comparing it with the
  // last one timed, and the AVX against SSE ratio needs the SSE time first.
  const TSoundProcForm Forms[] = {TSoundProcForm::X87, TSoundProcForm::SSE, TSoundProcForm::AVX, TSoundProcForm::AVX512};
  for (const TCase& Case : Cases) {
    ResetOutputs();
    // Timed once per case and reused for each form, so the forms of a case share one baseline.
    const double Scalar = Time(Case.Scalar);
    // Starts at null for each case, so the three MatrixStereo cases are each timed although they
    // share a table member.
    const void* Lower = nullptr;
    double SSETime = 0;
    for (TSoundProcForm Form : Forms) {
      if (!SoundProcFormSupported(Form)) continue;
      const TSoundProcTable& Table = SoundProcForms(Form);
      const void* Routine = Case.Slot(Table);
      // If the AVX-512 table holds the same pointer as the AVX one, for example, no AVX-512 line
      // is printed for this case.
      if (Routine == Lower) continue;  // this form has no routine of its own here
      Lower = Routine;
      // The scalar run, or the form before this one, has been adding into the outputs, so each
      // form starts again from zeros.
      ResetOutputs();
      const double Seconds = Time([&] { Case.Form(Table); });
      const bool Simd = Form != TSoundProcForm::X87;
      // With a scalar time of 8 us and a form time of 2 us the reported value is 4, which meets
      // the SIMD goal of 2.
      vpbench::Report(std::string("soundprocs.") + Case.Name + "." + SoundProcFormName(Form) + "_vs_scalar",
                      Scalar / Seconds, vpbench::Goal::AtLeast, Simd ? 2.0 : 0.1);
      if (Form == TSoundProcForm::SSE) SSETime = Seconds;
      // SSETime is still 0 when SSE was skipped for this case; the test then leaves out the
      // comparison instead of reporting a ratio of 0.
      if (Form == TSoundProcForm::AVX && SSETime > 0)
        vpbench::Report(std::string("soundprocs.") + Case.Name + ".avx_vs_sse", SSETime / Seconds,
                        vpbench::Goal::AtLeast, 1.0);
    }
  }
  // Filled in by reference by the peak routines and overwritten on each call; their sum is used at
  // the end of main.
  float L, R;
  const double Scalar = Time([&] { scalarloops::PeakStereo(Buf.Stereo, Frames, L, R); });
  const PeakStereoProc SSEPeak = PeakStereoForm(TSoundProcForm::SSE);
  const double SSE = Time([&] { SSEPeak(Buf.Stereo, Frames, L, R); });
  vpbench::Report("soundprocs.PeakStereo.sse_vs_scalar", Scalar / SSE, vpbench::Goal::AtLeast, 2.0);
  if (SoundProcFormSupported(TSoundProcForm::AVX)) {
    const PeakStereoProc AVXPeak = PeakStereoForm(TSoundProcForm::AVX);
    const double AVX = Time([&] { AVXPeak(Buf.Stereo, Frames, L, R); });
    vpbench::Report("soundprocs.PeakStereo.avx_vs_scalar", Scalar / AVX, vpbench::Goal::AtLeast, 2.0);
    vpbench::Report("soundprocs.PeakStereo.avx_vs_sse", SSE / AVX, vpbench::Goal::AtLeast, 1.0);
  }
  // The fused matrix and peak against the same form's matrix routine followed by its peak routine.
  const struct {
    const char* Name;
    const float* Params;
  } FusedPaths[] = {{"", Ramp}, {".constant", Constant}, {".diagonal", Diagonal}};
  for (const auto& Path : FusedPaths)
    for (TSoundProcForm Form : Forms) {
      // Only support is checked here, not whether the routines differ from a lower form's, so each
      // supported form gets a line for each path.
      if (!SoundProcFormSupported(Form)) continue;
      const TSoundProcTable& Table = SoundProcForms(Form);
      const PeakStereoProc Peak = PeakStereoForm(Form);
      const MatrixPeakStereoProc Fused = MatrixPeakStereoForm(Form);
      // The peak pass reads the block that the matrix has just written, so the two passes together
      // yield what the fused routine returns in one. MatrixStereo overwrites its output instead of
      // adding to it, so no reset is needed between calls.
      const double TwoPass = Time([&] {
        Table.MatrixStereo(Buf.Stereo, Buf.StereoOut, Frames, Path.Params);
        Peak(Buf.StereoOut, Frames, L, R);
      });
      const double OnePass = Time([&] { Fused(Buf.Stereo, Buf.StereoOut, Frames, Path.Params, L, R); });
      vpbench::Report(std::string("soundprocs.MatrixPeakStereo") + Path.Name + "." + SoundProcFormName(Form) +
                          "_vs_two_pass",
                      TwoPass / OnePass, vpbench::Goal::AtLeast, 1.0);
    }
  // Keeps the peaks observable, so the compiler cannot treat the computation behind them as
  // unused.
  benchmark::DoNotOptimize(L + R);
  return 0;
}
