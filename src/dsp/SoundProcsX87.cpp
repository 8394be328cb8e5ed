// The plain forms of every slot, which any processor runs. Gains, ramps and sums are held in
// extended precision (long double, the x87 format on x86) and each output sample is rounded to a
// single once, so these forms are also the most accurate.
#include <cmath>

#include "SoundProcsForms.h"

namespace soundprocs {
namespace {

using Ext = long double;

// The gain in width depends on the platform: where long double is the same as double, the sums
// below are still formed wider than a single.
inline float Out(Ext Value) { return static_cast<float>(Value); }

void MixAddStereoX87(const float* Source, float* Dest, uint32_t Frames, float GainL, float GainR) {
  const Ext GL = GainL, GR = GainR;
  for (uint32_t I = 0; I < Frames; ++I) {
    Dest[2 * I] = Out(Dest[2 * I] + GL * Source[2 * I]);
    Dest[2 * I + 1] = Out(Dest[2 * I + 1] + GR * Source[2 * I + 1]);
  }
}

void MixAddStereoRampX87(const float* Source, float* Dest, uint32_t Frames, float GainL, float GainR,
                         float StepL, float StepR) {
  Ext GL = GainL, GR = GainR;
  for (uint32_t I = 0; I < Frames; ++I) {
    Dest[2 * I] = Out(Dest[2 * I] + GL * Source[2 * I]);
    Dest[2 * I + 1] = Out(Dest[2 * I + 1] + GR * Source[2 * I + 1]);
    GL += StepL;
    GR += StepR;
  }
}

// Reads one sample and writes two per frame, so Dest holds twice as many values as Source. The two
// must not share a start: frame 0 writes index 1 before frame 1 has read it.
void MixAddMonoToStereoX87(const float* Source, float* Dest, uint32_t Frames, float GainL, float GainR) {
  const Ext GL = GainL, GR = GainR;
  for (uint32_t I = 0; I < Frames; ++I) {
    const Ext S = Source[I];
    Dest[2 * I] = Out(Dest[2 * I] + GL * S);
    Dest[2 * I + 1] = Out(Dest[2 * I + 1] + GR * S);
  }
}

void MixAddMonoToStereoRampX87(const float* Source, float* Dest, uint32_t Frames, float GainL, float GainR,
                               float StepL, float StepR) {
  Ext GL = GainL, GR = GainR;
  for (uint32_t I = 0; I < Frames; ++I) {
    const Ext S = Source[I];
    Dest[2 * I] = Out(Dest[2 * I] + GL * S);
    Dest[2 * I + 1] = Out(Dest[2 * I + 1] + GR * S);
    GL += StepL;
    GR += StepR;
  }
}

// Samples counts single values, not frames, so an interleaved stereo buffer needs twice its frame
// count here.
void MixAddMonoX87(const float* Source, float* Dest, uint32_t Samples, float Gain) {
  const Ext G = Gain;
  for (uint32_t I = 0; I < Samples; ++I) Dest[I] = Out(Dest[I] + G * Source[I]);
}

// Replaces Dest instead of adding to it. Each index is read before it is written and not used
// again, so Dest may equal Source.
void ScaleMonoX87(const float* Source, float* Dest, uint32_t Samples, float Gain) {
  const Ext G = Gain;
  for (uint32_t I = 0; I < Samples; ++I) Dest[I] = Out(G * Source[I]);
}

void ScaleMonoRampX87(const float* Source, float* Dest, uint32_t Samples, float Gain, float Step) {
  Ext G = Gain;
  for (uint32_t I = 0; I < Samples; ++I) {
    Dest[I] = Out(G * Source[I]);
    G += Step;
  }
}

void ScaleStereoX87(const float* Source, float* Dest, uint32_t Frames, float Gain) {
  // Both channels share one gain, so interleaved data can be treated as one long run of samples.
  // The product is 32 bits wide, so Frames must stay below 2^31.
  ScaleMonoX87(Source, Dest, 2 * Frames, Gain);
}

void ScaleStereoRampX87(const float* Source, float* Dest, uint32_t Frames, float Gain, float Step) {
  Ext G = Gain;
  for (uint32_t I = 0; I < Frames; ++I) {
    Dest[2 * I] = Out(G * Source[2 * I]);
    Dest[2 * I + 1] = Out(G * Source[2 * I + 1]);
    // Stepped once per frame, after both channels, so left and right stay at the same gain.
    // Passing twice the count to ScaleMonoRampX87 would step between the channels and ramp twice
    // as fast.
    G += Step;
  }
}

void StereoToMonoScaledX87(const float* Source, float* Dest, uint32_t Frames, float Gain) {
  const Ext G = Gain;
  for (uint32_t I = 0; I < Frames; ++I) Dest[I] = Out(G * (Ext(Source[2 * I]) + Source[2 * I + 1]));
}

void StereoToMonoX87(const float* Source, float* Dest, uint32_t Frames) {
  // A plain sum without halving: two samples of 0.75 give 1.5.
  for (uint32_t I = 0; I < Frames; ++I) Dest[I] = Out(Ext(Source[2 * I]) + Source[2 * I + 1]);
}

// One matrix pass; Adding selects Dest += result, Ramped advances the gains after every frame.
template <bool Adding, bool Ramped>
void MatrixPassX87(const float* Source, float* Dest, uint32_t Frames, const float* Params) {
  // Params holds four gains followed by their four steps per frame. G2 carries right into left and
  // G3 left into right: gains 1, 0.5, 0, 0.5 turn the frame (0.4, 0.2) into 0.4 and 0.5 * 0.2 +
  // 0.5 * 0.4 = 0.3.
  Ext G0 = Params[0], G1 = Params[1], G2 = Params[2], G3 = Params[3];
  const Ext D0 = Params[4], D1 = Params[5], D2 = Params[6], D3 = Params[7];
  for (uint32_t I = 0; I < Frames; ++I) {
    // Both inputs are taken before either output is stored. With Dest equal to Source, the right
    // output would otherwise mix in the new left sample.
    const Ext L = Source[2 * I], R = Source[2 * I + 1];
    Ext NewL = G0 * L + G2 * R, NewR = G1 * R + G3 * L;
    if (Adding) {
      NewL += Dest[2 * I];
      NewR += Dest[2 * I + 1];
    }
    Dest[2 * I] = Out(NewL);
    Dest[2 * I + 1] = Out(NewR);
    if (Ramped) {
      G0 += D0; G1 += D1; G2 += D2; G3 += D3;
    }
  }
}

// Leaves out the cross terms and the steps, so it matches the full pass only when gains 2 and 3
// are zero and no gain moves.
template <bool Adding>
void DiagonalPassX87(const float* Source, float* Dest, uint32_t Frames, float G0, float G1) {
  const Ext GL = G0, GR = G1;
  for (uint32_t I = 0; I < Frames; ++I) {
    Ext NewL = GL * Source[2 * I], NewR = GR * Source[2 * I + 1];
    if (Adding) {
      NewL += Dest[2 * I];
      NewR += Dest[2 * I + 1];
    }
    Dest[2 * I] = Out(NewL);
    Dest[2 * I + 1] = Out(NewR);
  }
}

// Returns true only when the gains were ramped, so the caller can tell a moving block from a
// steady one. Nothing and Unity write no sample here; MatrixPeakX87 measures Dest right after a
// Unity answer, so Dest must already hold the result by then.
template <bool Adding>
bool MatrixX87(const float* Source, float* Dest, uint32_t Frames, const float* Params) {
  switch (ChooseMatrixPath(Source, Dest, Frames, Params, Adding)) {
    case TMatrixPath::Nothing:
    case TMatrixPath::Unity:
      return false;
    case TMatrixPath::Ramped:
      MatrixPassX87<Adding, true>(Source, Dest, Frames, Params);
      return true;
    case TMatrixPath::Full:
      MatrixPassX87<Adding, false>(Source, Dest, Frames, Params);
      return false;
    case TMatrixPath::Diagonal:
      DiagonalPassX87<Adding>(Source, Dest, Frames, Params[0], Params[1]);
      return false;
  }
  return false;
}

// The matrix paths above with each output measured as it is stored.
template <bool Ramped>
void MatrixPeakPassX87(const float* Source, float* Dest, uint32_t Frames, const float* Params, float& MaxL,
                       float& MaxR) {
  Ext G0 = Params[0], G1 = Params[1], G2 = Params[2], G3 = Params[3];
  const Ext D0 = Params[4], D1 = Params[5], D2 = Params[6], D3 = Params[7];
  for (uint32_t I = 0; I < Frames; ++I) {
    const Ext L = Source[2 * I], R = Source[2 * I + 1];
    const float NewL = Out(G0 * L + G2 * R), NewR = Out(G1 * R + G3 * L);
    Dest[2 * I] = NewL;
    Dest[2 * I + 1] = NewR;
    // The pass raises the maxima it is given and does not clear them, so the caller chooses the
    // starting value.
    TakeMax(MaxL, NewL);
    TakeMax(MaxR, NewR);
    if (Ramped) {
      G0 += D0; G1 += D1; G2 += D2; G3 += D3;
    }
  }
}

void DiagonalPeakPassX87(const float* Source, float* Dest, uint32_t Frames, float G0, float G1, float& MaxL,
                         float& MaxR) {
  const Ext GL = G0, GR = G1;
  for (uint32_t I = 0; I < Frames; ++I) {
    const float NewL = Out(GL * Source[2 * I]), NewR = Out(GR * Source[2 * I + 1]);
    Dest[2 * I] = NewL;
    Dest[2 * I + 1] = NewR;
    TakeMax(MaxL, NewL);
    TakeMax(MaxR, NewR);
  }
}

void PeakPassX87(const float* Buffer, uint32_t Frames, float& MaxL, float& MaxR) {
  for (uint32_t I = 0; I < Frames; ++I) {
    TakeMax(MaxL, Buffer[2 * I]);
    TakeMax(MaxR, Buffer[2 * I + 1]);
  }
}

// A sample exactly at Limit is kept, and copysign preserves the sign: with Limit 1, -1.5 becomes
// -1. A NaN fails the comparison and stays. Limit must not be negative, as copysign uses only its
// magnitude.
void ClampStereoX87(float* Buffer, uint32_t Frames, float Limit) {
  for (uint32_t I = 0; I < 2 * Frames; ++I)
    if (std::fabs(Buffer[I]) > Limit) Buffer[I] = std::copysign(Limit, Buffer[I]);
}

// Backwards, so that Dest may start where Source starts.
void UpsampleStereo2xPlain(const double* Source, double* Dest, uint32_t Frames) {
  for (uint32_t I = Frames; I-- > 0;) {
    const double L = Source[2 * I], R = Source[2 * I + 1];
    Dest[4 * I] = L;
    Dest[4 * I + 1] = R;
    Dest[4 * I + 2] = L;
    Dest[4 * I + 3] = R;
  }
}

// Frames counts output frames, so Source holds twice as many. Each output is the mean of two
// neighbours, 1.0 and 0.5 giving 0.75, and a pair made by UpsampleStereo2xPlain returns its own
// value.
void DownsampleStereo2xPlain(const double* Source, double* Dest, uint32_t Frames) {
  for (uint32_t I = 0; I < Frames; ++I) {
    Dest[2 * I] = (Source[4 * I] + Source[4 * I + 2]) * 0.5;
    Dest[2 * I + 1] = (Source[4 * I + 1] + Source[4 * I + 3]) * 0.5;
  }
}

}  // namespace

// Follows the same paths as MatrixX87<false>, replacing Dest and never adding to it. The maxima
// gather in locals and reach PeakL and PeakR on every path, so a block with nothing to do reports
// 0 for both.
bool MatrixPeakX87(const float* Source, float* Dest, uint32_t Frames, const float* Params, float& PeakL,
                   float& PeakR) {
  float MaxL = 0.0f, MaxR = 0.0f;
  bool Ramped = false;
  switch (ChooseMatrixPath(Source, Dest, Frames, Params, false)) {
    case TMatrixPath::Nothing:
      break;
    case TMatrixPath::Unity:
      PeakPassX87(Dest, Frames, MaxL, MaxR);
      break;
    case TMatrixPath::Ramped:
      MatrixPeakPassX87<true>(Source, Dest, Frames, Params, MaxL, MaxR);
      Ramped = true;
      break;
    case TMatrixPath::Full:
      MatrixPeakPassX87<false>(Source, Dest, Frames, Params, MaxL, MaxR);
      break;
    case TMatrixPath::Diagonal:
      DiagonalPeakPassX87(Source, Dest, Frames, Params[0], Params[1], MaxL, MaxR);
      break;
  }
  PeakL = MaxL;
  PeakR = MaxR;
  return Ramped;
}

// Filled by position, so the order must match the members of TSoundProcTable. Several forms have
// the same signature, such as MixAddMonoX87 and ScaleMonoX87, and swapping those would still
// compile.
const TSoundProcTable X87Forms = {
    MixAddStereoX87,        MixAddStereoRampX87,  MixAddMonoToStereoX87, MixAddMonoToStereoRampX87,
    MixAddMonoX87,          ScaleMonoX87,         ScaleMonoRampX87,      ScaleStereoX87,
    ScaleStereoRampX87,     StereoToMonoScaledX87, StereoToMonoX87,      MatrixX87<false>,
    MatrixX87<true>,        ClampStereoX87,       UpsampleStereo2xPlain, DownsampleStereo2xPlain,
};

}  // namespace soundprocs
