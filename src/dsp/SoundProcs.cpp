// The routine table and its start-up selection, the gain ramp set-up, the balance law and its
// text, and the sample-rate constants. The block routines themselves live in the form files.
#include "SoundProcs.h"

#include <charconv>
#include <cmath>

#include "SoundProcsForms.h"

TSoundProcTable SoundProcs = {};
MatrixPeakStereoProc MatrixPeakStereo = soundprocs::MatrixPeakX87;  // replaced at load

namespace {

// PeakStereo's selected form; the SSE form until the load-time selection has run, so a caller in
// another unit's start-up still finds a working routine.
PeakStereoProc SelectedPeakStereo = soundprocs::PeakStereoSSE;

PeakStereoProc PeakStereoFor(const TCpuFeatures& Features) {
  return Features.SSE && Features.AVX ? soundprocs::PeakStereoAVX : soundprocs::PeakStereoSSE;
}

// The fused form that matches the matrix slot BuildSoundProcTable picks for the same features.
MatrixPeakStereoProc MatrixPeakStereoFor(const TCpuFeatures& Features) {
  if (Features.SSE && Features.AVX && Features.AVX512) return soundprocs::MatrixPeakAVX512;
  if (Features.SSE && Features.AVX) return soundprocs::MatrixPeakAVX;
  return Features.SSE ? soundprocs::MatrixPeakSSE : soundprocs::MatrixPeakX87;
}

}  // namespace

namespace soundprocs {

void OverlayForms(TSoundProcTable& Table, const TSoundProcTable& Forms) {
  auto Take = [](auto& Slot, auto Form) {
    if (Form) Slot = Form;
  };
  Take(Table.MixAddStereo, Forms.MixAddStereo);
  Take(Table.MixAddStereoRamp, Forms.MixAddStereoRamp);
  Take(Table.MixAddMonoToStereo, Forms.MixAddMonoToStereo);
  Take(Table.MixAddMonoToStereoRamp, Forms.MixAddMonoToStereoRamp);
  Take(Table.MixAddMono, Forms.MixAddMono);
  Take(Table.ScaleMono, Forms.ScaleMono);
  Take(Table.ScaleMonoRamp, Forms.ScaleMonoRamp);
  Take(Table.ScaleStereo, Forms.ScaleStereo);
  Take(Table.ScaleStereoRamp, Forms.ScaleStereoRamp);
  Take(Table.StereoToMonoScaled, Forms.StereoToMonoScaled);
  Take(Table.StereoToMono, Forms.StereoToMono);
  Take(Table.MatrixStereo, Forms.MatrixStereo);
  Take(Table.MatrixStereoAdd, Forms.MatrixStereoAdd);
  Take(Table.ClampStereo, Forms.ClampStereo);
  Take(Table.UpsampleStereo2x, Forms.UpsampleStereo2x);
  Take(Table.DownsampleStereo2x, Forms.DownsampleStereo2x);
}

}  // namespace soundprocs

namespace {

// Fills the table while the library loads, before any instance exists.
struct TSelectAtLoad {
  TSelectAtLoad() { InitSoundProcs(); }
} SelectAtLoad;

// Round to nearest, ties to even, whatever the caller's rounding mode.
long double RoundHalfEven(long double X) {
  const long double Floor = std::floor(X);
  const long double Fraction = X - Floor;
  if (Fraction > 0.5L) return Floor + 1;
  if (Fraction < 0.5L) return Floor;
  return std::fmod(Floor, 2.0L) == 0 ? Floor : Floor + 1;
}

TCpuFeatures WithForm(TSoundProcForm Form) {
  TCpuFeatures Features;
  Features.SSE = Features.SSE2 = Form != TSoundProcForm::X87;
  Features.AVX = Form == TSoundProcForm::AVX || Form == TSoundProcForm::AVX512;
  Features.AVX512 = Form == TSoundProcForm::AVX512;
  return Features;
}

}  // namespace

TSoundProcTable BuildSoundProcTable(const TCpuFeatures& Features) {
  using namespace soundprocs;
  TSoundProcTable Table = X87Forms;
  // 3DNow! forms are not built (we cannot run them), so Features.Has3DNow selects nothing.
  if (Features.SSE) OverlayForms(Table, SSEForms);
  if (Features.SSE2) OverlayForms(Table, SSE2Forms);
  if (Features.SSE && Features.AVX) OverlayForms(Table, AVXForms);
  return Table;
}

void InitSoundProcs() {
  // Once per process: later calls find the table filled and leave it alone, so render threads
  // never see it written while they read it.
  static const bool Filled = [] {
    const TCpuFeatures Features = DetectCpuFeatures();
    SoundProcs = BuildSoundProcTable(Features);
    SelectedPeakStereo = PeakStereoFor(Features);
    MatrixPeakStereo = MatrixPeakStereoFor(Features);
    return true;
  }();
  (void)Filled;
}

bool SoundProcFormSupported(TSoundProcForm Form) {
  static const TCpuFeatures Cpu = DetectCpuFeatures();
  switch (Form) {
    case TSoundProcForm::X87: return true;
    case TSoundProcForm::SSE: return Cpu.SSE && Cpu.SSE2;
    case TSoundProcForm::AVX: return Cpu.SSE && Cpu.SSE2 && Cpu.AVX;
    case TSoundProcForm::AVX512: return Cpu.SSE && Cpu.SSE2 && Cpu.AVX && Cpu.AVX512;
  }
  return false;
}

const TSoundProcTable& SoundProcForms(TSoundProcForm Form) {
  static const TSoundProcTable X87 = BuildSoundProcTable(WithForm(TSoundProcForm::X87));
  static const TSoundProcTable SSE = BuildSoundProcTable(WithForm(TSoundProcForm::SSE));
  static const TSoundProcTable AVX = BuildSoundProcTable(WithForm(TSoundProcForm::AVX));
  switch (Form) {
    case TSoundProcForm::SSE: return SSE;
    case TSoundProcForm::AVX:
    case TSoundProcForm::AVX512: return AVX;  // no slot has an AVX-512 form
    case TSoundProcForm::X87: break;
  }
  return X87;
}

PeakStereoProc PeakStereoForm(TSoundProcForm Form) { return PeakStereoFor(WithForm(Form)); }

MatrixPeakStereoProc MatrixPeakStereoForm(TSoundProcForm Form) { return MatrixPeakStereoFor(WithForm(Form)); }

void PeakStereo(const float* Buffer, uint32_t Frames, float& PeakL, float& PeakR) {
  SelectedPeakStereo(Buffer, Frames, PeakL, PeakR);
}

const char* SoundProcFormName(TSoundProcForm Form) {
  switch (Form) {
    case TSoundProcForm::SSE: return "sse";
    case TSoundProcForm::AVX: return "avx";
    case TSoundProcForm::AVX512: return "avx512";
    case TSoundProcForm::X87: break;
  }
  return "x87";
}

void SplitPan(float Magnitude, float Position, float& Left, float& Right) {
  const long double Theta = (Position + 1.0L) * (long double)0.7853981633974483;
  Left = float(Magnitude * std::cos(Theta));
  Right = float(Magnitude * std::sin(Theta));
}

std::string PanText(double Position) {
  const long double Rounded = RoundHalfEven((long double)Position * 100);
  if (Rounded == 0) return "Centered";
  char Digits[400];  // room for any double printed in fixed notation
  const auto Result =
      std::to_chars(Digits, Digits + sizeof Digits, std::fabs(double(Rounded)), std::chars_format::fixed, 0);
  std::string Text(Digits, Result.ptr);
  Text += Rounded < 0 ? "% left" : "% right";
  return Text;
}

TAudioRenderer::TAudioRenderer(const TAudioRenderer* Other) {
  SetSampleRate(Other ? Other->SampleRate : 44100);
}

TAudioRenderer::~TAudioRenderer() = default;

void TAudioRenderer::SetSampleRate(int32_t Rate) {
  // Every constant divides by the rate: a rate of 0 or less would poison them all.
  if (Rate <= 0) return;
  SampleRate = Rate;
  InvRate = 1.0 / Rate;
  RateRatio = 44100.0 / Rate;
  AngularStep = 2.0 * 3.14159265358979323846 / Rate;
  NyquistGuard = float(0.4999 * Rate);
  MsScale = float(0.001 * 44100.0 / Rate);
  SampleScale = 32768.0f * MsScale;
  Decay15ms = float(DecayFactor(MsToSamples(15.0)));
  MaxGainStep.store(float(441.0 / Rate), std::memory_order_relaxed);
}

double TAudioRenderer::MsToSamples(double Ms) const { return 0.001 * Ms * SampleRate; }

double TAudioRenderer::DecayFactor(double Samples) { return std::exp(std::log(0.01) / Samples); }
