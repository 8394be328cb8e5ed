// Block routines of the audio code: gain ramps, mixing and scaling, the 2 x 2 stereo gain matrix,
// peak measurement, a hard clip and 2x resampling, with processor-specific forms selected once at
// load time into the routine table `SoundProcs`; plus the sample-rate constants (TAudioRenderer).
//
// Formats: mono blocks are IEEE single floats; stereo blocks are frames of two single floats, left
// then right (8 bytes a frame); the two resamplers take frames of two doubles (16 bytes a frame).
// Counts are frames (or samples for mono) as unsigned 32-bit numbers; gains and steps are singles.
// A ramped routine uses Gain + k x Step for frame (or sample) k, counted from 0. A count of 0 reads
// and writes nothing. No routine allocates, locks or throws; all are re-entrant.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// --- routine signatures, one per table slot ---------------------------------------------------
using MixStereoProc = void (*)(const float* Source, float* Dest, uint32_t Frames, float GainL, float GainR);
using MixStereoRampProc = void (*)(const float* Source, float* Dest, uint32_t Frames, float GainL, float GainR,
                                   float StepL, float StepR);
using MonoGainProc = void (*)(const float* Source, float* Dest, uint32_t Samples, float Gain);
using MonoGainRampProc = void (*)(const float* Source, float* Dest, uint32_t Samples, float Gain, float Step);
using StereoGainProc = void (*)(const float* Source, float* Dest, uint32_t Frames, float Gain);
using StereoGainRampProc = void (*)(const float* Source, float* Dest, uint32_t Frames, float Gain, float Step);
using StereoToMonoProc = void (*)(const float* Source, float* Dest, uint32_t Frames);
// Params: the start gains g0..g3 then their per-frame steps d0..d3. Gain order: 0 left from left,
// 1 right from right, 2 left from right, 3 right from left. Returns true when it ramped.
using MatrixStereoProc = bool (*)(const float* Source, float* Dest, uint32_t Frames, const float* Params);
using ClampStereoProc = void (*)(float* Buffer, uint32_t Frames, float Limit);
// Frames counts the frames at the lower rate: Upsample reads Frames and writes 2 x Frames,
// Downsample reads 2 x Frames and writes Frames.
using Resample2xProc = void (*)(const double* Source, double* Dest, uint32_t Frames);

// The sixteen slots in their fixed order.
struct TSoundProcTable {
  MixStereoProc MixAddStereo;                   // 0  Dest.L += GainL x L; Dest.R += GainR x R
  MixStereoRampProc MixAddStereoRamp;           // 1  as 0, gains ramped
  MixStereoProc MixAddMonoToStereo;             // 2  Dest.L += GainL x S; Dest.R += GainR x S (Source mono)
  MixStereoRampProc MixAddMonoToStereoRamp;     // 3  as 2, gains ramped
  MonoGainProc MixAddMono;                      // 4  Dest += Gain x Source
  MonoGainProc ScaleMono;                       // 5  Dest = Gain x Source
  MonoGainRampProc ScaleMonoRamp;               // 6  as 5, gain ramped
  StereoGainProc ScaleStereo;                   // 7  both channels = Gain x source
  StereoGainRampProc ScaleStereoRamp;           // 8  as 7, gain ramped per frame
  StereoGainProc StereoToMonoScaled;            // 9  Dest (mono) = Gain x (L + R)
  StereoToMonoProc StereoToMono;                // 10 Dest (mono) = L + R
  MatrixStereoProc MatrixStereo;                // 11 L' = g0 L + g2 R; R' = g1 R + g3 L
  MatrixStereoProc MatrixStereoAdd;             // 12 as 11, added into Dest
  ClampStereoProc ClampStereo;                  // 13 |x| > Limit becomes Limit with x's sign
  Resample2xProc UpsampleStereo2x;              // 14 each double frame written twice
  Resample2xProc DownsampleStereo2x;            // 15 each pair of double frames -> (a + b) x 0.5
};

extern TSoundProcTable SoundProcs;  // filled by InitSoundProcs, read-only afterwards
void InitSoundProcs();              // CPUID selection; idempotent; also run by a static initialiser

// --- the forms and the processor selection ----------------------------------------------------
// X87: the plain form every processor runs (sums and gains in extended precision, each output
// rounded once). SSE: the SSE forms in slots 0-2 and 4-12 and the SSE2 forms in 14-15 over X87.
// AVX: the SSE table with AVX forms where they beat SSE. AVX512: the AVX table, with an AVX-512
// form of the fused matrix and peak beside it. 3DNow! forms are not built: we cannot run them, so
// the selection treats 3DNow! as absent (the probe still reports the bit).
enum class TSoundProcForm { X87, SSE, AVX, AVX512 };

struct TCpuFeatures {
  bool SSE = false, SSE2 = false, AVX = false;  // AVX: the CPU bit and the OS saves the YMM state
  bool AVX512 = false;                          // AVX-512 F: the CPU bit and the OS saves the ZMM state
  bool Has3DNow = false;                        // reported only; never selected
};
TCpuFeatures DetectCpuFeatures();
// The table the start-up selection builds for the given features.
TSoundProcTable BuildSoundProcTable(const TCpuFeatures& Features);
// Every slot of one form explicitly (slots without that form hold the next lower one), for tests
// and benchmarks; call only when SoundProcFormSupported says so.
const TSoundProcTable& SoundProcForms(TSoundProcForm Form);
bool SoundProcFormSupported(TSoundProcForm Form);
const char* SoundProcFormName(TSoundProcForm Form);  // "x87", "sse", "avx", "avx512"

// --- gain ramps, balance and levels -----------------------------------------------------------
// Prepares one gain's ramp for a block of Frames: Start <- Current, Step <- per-frame increment,
// Current <- the gain the block ends on (Target, or the rate-limited point |Step| <= MaxStep;
// a limited end point within 2^-24 of zero snaps to 0 and Step is recomputed to land there).
// Inline: a render calls it four times a block, mostly for settled gains, where it is a few
// instructions that a call would double.
inline void SetupGainRamp(float& Step, float& Current, float& Start, int32_t Frames, float MaxStep, float Target);
// Balance law: theta = (Position + 1) x pi/4; Left = Magnitude cos theta, Right = Magnitude sin theta.
void SplitPan(float Magnitude, float Position, float& Left, float& Right);
// Largest absolute left and right sample of a stereo block (0, 0 for an empty block), through the
// form selected at load: AVX when the processor runs it, else SSE (which the x87 table shares).
void PeakStereo(const float* Buffer, uint32_t Frames, float& PeakL, float& PeakR);
using PeakStereoProc = void (*)(const float* Buffer, uint32_t Frames, float& PeakL, float& PeakR);
// One form of PeakStereo explicitly, for tests and benchmarks (X87 gives the SSE form).
PeakStereoProc PeakStereoForm(TSoundProcForm Form);
// The matrix followed by the peak measurement in one pass, beside the table (its sixteen slots keep
// their contracts): Dest, the result and both peaks are bit for bit those of the same form's
// MatrixStereo followed by PeakStereo on Dest, but every output is measured while it is still in a
// register instead of being read back. Filled at load with the table, by the same selection.
using MatrixPeakStereoProc = bool (*)(const float* Source, float* Dest, uint32_t Frames, const float* Params,
                                      float& PeakL, float& PeakR);
extern MatrixPeakStereoProc MatrixPeakStereo;
// One form explicitly, for tests and benchmarks; call only when SoundProcFormSupported says so.
MatrixPeakStereoProc MatrixPeakStereoForm(TSoundProcForm Form);
// "Centered", or "<n>% left" / "<n>% right" with n = |Round(Position x 100)| (ties to even). UTF-8.
std::string PanText(double Position);

// Per-instance sample-rate constants; the render thread reads MaxGainStep (relaxed) while the
// interface thread may call SetSampleRate.
class TAudioRenderer {
 public:
  explicit TAudioRenderer(const TAudioRenderer* Other = nullptr);  // Other's rate, else 44100
  virtual ~TAudioRenderer();
  virtual void SetSampleRate(int32_t Rate);  // a rate of 0 or less is ignored

  int32_t SampleRate = 0;
  std::vector<std::array<uint8_t, 8>> Entries;  // kept for descendants; unused by the effect
  double InvRate = 0, RateRatio = 0, AngularStep = 0;  // 1/R, 44100/R, 2 pi/R
  float NyquistGuard = 0, MsScale = 0, SampleScale = 0, Decay15ms = 0;  // 0.4999 R, 44.1/R, 32768 MsScale
  std::atomic<float> MaxGainStep{0.0f};  // 441/R: the largest gain change per frame

  double MsToSamples(double Ms) const;         // 0.001 x Ms x SampleRate
  static double DecayFactor(double Samples);   // per-sample factor reaching 1 % after Samples
};

// --- inline definitions -------------------------------------------------------------------------
// The limited-ramp end point that counts as silence.
inline constexpr float kGainSnapThreshold = 0x1p-24f;

// Single-precision arithmetic, each result rounded to a single: the difference is one float
// subtraction (correctly rounded); the quotient and the end point are formed in double, which holds
// the frame count exactly (and Frames x Step for any block below 2^29 frames), and rounded once.
inline void SetupGainRamp(float& Step, float& Current, float& Start, int32_t Frames, float MaxStep, float Target) {
  Start = Current;
  Step = Target - Start;
  if (std::bit_cast<uint32_t>(Step) == 0) return;  // flat block; -0.0 still moves Current to Target
  Current = Target;
  if (Frames <= 0) {
    // An empty block cannot move the gain: it stays at Start (snapped to 0 when that is within
    // the threshold, as for a limited ramp), and the step is 0 instead of a division by zero.
    Current = std::fabs(Start) < kGainSnapThreshold ? 0.0f : Start;
    Step = 0.0f;
    return;
  }
  const double Count = Frames;
  // A change of more than twice the block's limit is limited whatever the quotient rounds to
  // (it is then at least 2 x MaxStep), so a ramp still on its way, the common case, divides
  // nothing. The factor 4 covers the rounding of the product; tiny or huge limits take the
  // quotient, as does the last block of a ramp.
  if (MaxStep > 0x1p-100f && MaxStep < 0x1p100f && std::fabs(double(Step)) > 4.0 * double(MaxStep) * Count) {
    Step = std::copysign(MaxStep, Step);
  } else {
    Step = float(double(Step) / Count);
    if (!(std::fabs(Step) > MaxStep)) return;
    Step = std::copysign(MaxStep, Step);
  }
  Current = float(double(Start) + Count * double(Step));
  if (std::fabs(Current) < kGainSnapThreshold) {
    Current = 0.0f;
    Step = float(-double(Start) / Count);
  }
}
