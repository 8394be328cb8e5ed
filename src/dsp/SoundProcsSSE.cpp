// The SSE forms (four single lanes: two stereo frames or four mono samples a vector), the SSE2
// forms of the two double-precision resamplers, and the SSE form of PeakStereo.
// Ramped gains are computed as Gain + k x Step from a lane counter rather than accumulated, so a
// long block keeps single-precision accuracy to its end; the counter is exact up to 2^24 frames.
// Every loop reads a vector before it writes it, so Source may be Dest.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstddef>

#include "SoundProcsForms.h"

namespace soundprocs {
namespace {

// Lanes (a, b, a, b): one gain pair for two stereo frames.
inline __m128 Pair(float A, float B) { return _mm_setr_ps(A, B, A, B); }
inline __m128 Abs(__m128 V) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), V); }

// Frame indices of four stereo frames as two vectors, (k k k+1 k+1) and (k+2 k+2 k+3 k+3); one
// add per four frames keeps the loop-carried chain short.
struct TFrameCounter {
  __m128 First = _mm_setr_ps(0, 0, 1, 1);
  __m128 Second() const { return _mm_add_ps(First, _mm_set1_ps(2.0f)); }
  void Advance() { First = _mm_add_ps(First, _mm_set1_ps(4.0f)); }
};

void MixAddStereoSSE(const float* Source, float* Dest, uint32_t Frames, float GainL, float GainR) {
  const __m128 G = Pair(GainL, GainR);
  const size_t N = size_t(Frames) * 2;
  size_t I = 0;
  for (; I + 8 <= N; I += 8) {
    const __m128 A = _mm_add_ps(_mm_loadu_ps(Dest + I), _mm_mul_ps(G, _mm_loadu_ps(Source + I)));
    const __m128 B = _mm_add_ps(_mm_loadu_ps(Dest + I + 4), _mm_mul_ps(G, _mm_loadu_ps(Source + I + 4)));
    _mm_storeu_ps(Dest + I, A);
    _mm_storeu_ps(Dest + I + 4, B);
  }
  for (; I < N; I += 2) {
    Dest[I] += GainL * Source[I];
    Dest[I + 1] += GainR * Source[I + 1];
  }
}

void MixAddStereoRampSSE(const float* Source, float* Dest, uint32_t Frames, float GainL, float GainR,
                         float StepL, float StepR) {
  const __m128 G = Pair(GainL, GainR), D = Pair(StepL, StepR);
  TFrameCounter K;
  uint32_t F = 0;
  for (; F + 4 <= Frames; F += 4, K.Advance()) {
    const size_t I = 2 * size_t(F);
    const __m128 A = _mm_add_ps(G, _mm_mul_ps(K.First, D)), B = _mm_add_ps(G, _mm_mul_ps(K.Second(), D));
    const __m128 OutA = _mm_add_ps(_mm_loadu_ps(Dest + I), _mm_mul_ps(A, _mm_loadu_ps(Source + I)));
    const __m128 OutB = _mm_add_ps(_mm_loadu_ps(Dest + I + 4), _mm_mul_ps(B, _mm_loadu_ps(Source + I + 4)));
    _mm_storeu_ps(Dest + I, OutA);
    _mm_storeu_ps(Dest + I + 4, OutB);
  }
  for (; F < Frames; ++F) {
    const float K1 = float(F);
    Dest[2 * size_t(F)] += (GainL + K1 * StepL) * Source[2 * size_t(F)];
    Dest[2 * size_t(F) + 1] += (GainR + K1 * StepR) * Source[2 * size_t(F) + 1];
  }
}

void MixAddMonoToStereoSSE(const float* Source, float* Dest, uint32_t Frames, float GainL, float GainR) {
  const __m128 G = Pair(GainL, GainR);
  uint32_t F = 0;
  for (; F + 4 <= Frames; F += 4) {
    const __m128 S = _mm_loadu_ps(Source + F);
    float* P = Dest + 2 * size_t(F);
    const __m128 A = _mm_add_ps(_mm_loadu_ps(P), _mm_mul_ps(G, _mm_unpacklo_ps(S, S)));
    const __m128 B = _mm_add_ps(_mm_loadu_ps(P + 4), _mm_mul_ps(G, _mm_unpackhi_ps(S, S)));
    _mm_storeu_ps(P, A);
    _mm_storeu_ps(P + 4, B);
  }
  for (; F < Frames; ++F) {
    Dest[2 * size_t(F)] += GainL * Source[F];
    Dest[2 * size_t(F) + 1] += GainR * Source[F];
  }
}

void MixAddMonoSSE(const float* Source, float* Dest, uint32_t Samples, float Gain) {
  const __m128 G = _mm_set1_ps(Gain);
  uint32_t I = 0;
  for (; I + 8 <= Samples; I += 8) {
    const __m128 A = _mm_add_ps(_mm_loadu_ps(Dest + I), _mm_mul_ps(G, _mm_loadu_ps(Source + I)));
    const __m128 B = _mm_add_ps(_mm_loadu_ps(Dest + I + 4), _mm_mul_ps(G, _mm_loadu_ps(Source + I + 4)));
    _mm_storeu_ps(Dest + I, A);
    _mm_storeu_ps(Dest + I + 4, B);
  }
  for (; I < Samples; ++I) Dest[I] += Gain * Source[I];
}

void ScaleSamplesSSE(const float* Source, float* Dest, size_t Samples, float Gain) {
  const __m128 G = _mm_set1_ps(Gain);
  size_t I = 0;
  for (; I + 16 <= Samples; I += 16) {
    const __m128 A = _mm_mul_ps(G, _mm_loadu_ps(Source + I));
    const __m128 B = _mm_mul_ps(G, _mm_loadu_ps(Source + I + 4));
    const __m128 C = _mm_mul_ps(G, _mm_loadu_ps(Source + I + 8));
    const __m128 E = _mm_mul_ps(G, _mm_loadu_ps(Source + I + 12));
    _mm_storeu_ps(Dest + I, A);
    _mm_storeu_ps(Dest + I + 4, B);
    _mm_storeu_ps(Dest + I + 8, C);
    _mm_storeu_ps(Dest + I + 12, E);
  }
  for (; I + 4 <= Samples; I += 4) _mm_storeu_ps(Dest + I, _mm_mul_ps(G, _mm_loadu_ps(Source + I)));
  for (; I < Samples; ++I) Dest[I] = Gain * Source[I];
}

void ScaleMonoSSE(const float* Source, float* Dest, uint32_t Samples, float Gain) {
  ScaleSamplesSSE(Source, Dest, Samples, Gain);
}

void ScaleMonoRampSSE(const float* Source, float* Dest, uint32_t Samples, float Gain, float Step) {
  const __m128 G = _mm_set1_ps(Gain), D = _mm_set1_ps(Step), Four = _mm_set1_ps(4.0f), Eight = _mm_set1_ps(8.0f);
  __m128 K = _mm_setr_ps(0, 1, 2, 3);  // one dependency chain per eight samples
  uint32_t I = 0;
  for (; I + 8 <= Samples; I += 8, K = _mm_add_ps(K, Eight)) {
    const __m128 A = _mm_mul_ps(_mm_add_ps(G, _mm_mul_ps(K, D)), _mm_loadu_ps(Source + I));
    const __m128 B = _mm_mul_ps(_mm_add_ps(G, _mm_mul_ps(_mm_add_ps(K, Four), D)), _mm_loadu_ps(Source + I + 4));
    _mm_storeu_ps(Dest + I, A);
    _mm_storeu_ps(Dest + I + 4, B);
  }
  for (; I < Samples; ++I) Dest[I] = (Gain + float(I) * Step) * Source[I];
}

void ScaleStereoSSE(const float* Source, float* Dest, uint32_t Frames, float Gain) {
  ScaleSamplesSSE(Source, Dest, size_t(Frames) * 2, Gain);
}

void ScaleStereoRampSSE(const float* Source, float* Dest, uint32_t Frames, float Gain, float Step) {
  const __m128 G = _mm_set1_ps(Gain), D = _mm_set1_ps(Step);
  TFrameCounter K;
  uint32_t F = 0;
  for (; F + 4 <= Frames; F += 4, K.Advance()) {
    const size_t I = 2 * size_t(F);
    const __m128 A = _mm_mul_ps(_mm_add_ps(G, _mm_mul_ps(K.First, D)), _mm_loadu_ps(Source + I));
    const __m128 B = _mm_mul_ps(_mm_add_ps(G, _mm_mul_ps(K.Second(), D)), _mm_loadu_ps(Source + I + 4));
    _mm_storeu_ps(Dest + I, A);
    _mm_storeu_ps(Dest + I + 4, B);
  }
  for (; F < Frames; ++F) {
    const float Last = Gain + float(F) * Step;
    Dest[2 * size_t(F)] = Last * Source[2 * size_t(F)];
    Dest[2 * size_t(F) + 1] = Last * Source[2 * size_t(F) + 1];
  }
}

// Four frames (L0 R0 L1 R1)(L2 R2 L3 R3) -> (L0+R0, L1+R1, L2+R2, L3+R3).
inline __m128 SumChannels(const float* Frames4) {
  const __m128 A = _mm_loadu_ps(Frames4), B = _mm_loadu_ps(Frames4 + 4);
  return _mm_add_ps(_mm_shuffle_ps(A, B, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(A, B, _MM_SHUFFLE(3, 1, 3, 1)));
}

void StereoToMonoScaledSSE(const float* Source, float* Dest, uint32_t Frames, float Gain) {
  const __m128 G = _mm_set1_ps(Gain);
  uint32_t F = 0;
  for (; F + 4 <= Frames; F += 4) _mm_storeu_ps(Dest + F, _mm_mul_ps(G, SumChannels(Source + 2 * size_t(F))));
  for (; F < Frames; ++F) Dest[F] = Gain * (Source[2 * size_t(F)] + Source[2 * size_t(F) + 1]);
}

void StereoToMonoSSE(const float* Source, float* Dest, uint32_t Frames) {
  uint32_t F = 0;
  for (; F + 4 <= Frames; F += 4) _mm_storeu_ps(Dest + F, SumChannels(Source + 2 * size_t(F)));
  for (; F < Frames; ++F) Dest[F] = Source[2 * size_t(F)] + Source[2 * size_t(F) + 1];
}

// One frame of the matrix at frame index F (gains g + F x d), in single precision.
template <bool Adding>
inline void MatrixFrame(const float* Source, float* Dest, uint32_t F, const float* Params) {
  const float K = float(F);
  const float G0 = Params[0] + K * Params[4], G1 = Params[1] + K * Params[5];
  const float G2 = Params[2] + K * Params[6], G3 = Params[3] + K * Params[7];
  const float L = Source[2 * size_t(F)], R = Source[2 * size_t(F) + 1];
  float NewL = G0 * L + G2 * R, NewR = G1 * R + G3 * L;
  if (Adding) {
    NewL += Dest[2 * size_t(F)];
    NewR += Dest[2 * size_t(F) + 1];
  }
  Dest[2 * size_t(F)] = NewL;
  Dest[2 * size_t(F) + 1] = NewR;
}

// Two frames at float I: (L R L R) x (g0 g1 g0 g1) + (R L R L) x (g2 g3 g2 g3).
// Returns what it stored, for the fused peak.
template <bool Adding>
inline __m128 MatrixPair(const float* Source, float* Dest, size_t I, __m128 Direct, __m128 Cross) {
  const __m128 V = _mm_loadu_ps(Source + I);
  const __m128 Swapped = _mm_shuffle_ps(V, V, _MM_SHUFFLE(2, 3, 0, 1));
  __m128 Out = _mm_add_ps(_mm_mul_ps(Direct, V), _mm_mul_ps(Cross, Swapped));
  if (Adding) Out = _mm_add_ps(Out, _mm_loadu_ps(Dest + I));
  _mm_storeu_ps(Dest + I, Out);
  return Out;
}

// The running lane-wise maxima of the fused forms: lanes 0 and 2 left, 1 and 3 right. With
// Measure false it compiles to nothing, so the plain passes stay as they were. The absolute value
// comes first in _mm_max_ps so that a NaN output leaves the maximum alone, as in PeakStereo.
template <bool Measure>
struct TPeakLanes {
  __m128 A = _mm_setzero_ps(), B = _mm_setzero_ps();
  void TakeA(__m128 V) {
    if (Measure) A = _mm_max_ps(Abs(V), A);
  }
  void TakeB(__m128 V) {
    if (Measure) B = _mm_max_ps(Abs(V), B);
  }
  // Folds the lanes into MaxL and MaxR; no lane holds a NaN, so the order does not matter.
  void Fold(float& MaxL, float& MaxR) const {
    if (!Measure) return;
    alignas(16) float Lanes[4];
    _mm_store_ps(Lanes, _mm_max_ps(A, B));
    TakeMax(MaxL, Lanes[0]);
    TakeMax(MaxL, Lanes[2]);
    TakeMax(MaxR, Lanes[1]);
    TakeMax(MaxR, Lanes[3]);
  }
};

template <bool Adding, bool Ramped, bool Measure = false>
void MatrixPassSSE(const float* Source, float* Dest, uint32_t Frames, const float* Params,
                   TPeakLanes<Measure>* Peak = nullptr) {
  const __m128 Direct = Pair(Params[0], Params[1]), Cross = Pair(Params[2], Params[3]);
  const __m128 DirectStep = Pair(Params[4], Params[5]), CrossStep = Pair(Params[6], Params[7]);
  auto DirectAt = [&](__m128 K) { return Ramped ? _mm_add_ps(Direct, _mm_mul_ps(K, DirectStep)) : Direct; };
  auto CrossAt = [&](__m128 K) { return Ramped ? _mm_add_ps(Cross, _mm_mul_ps(K, CrossStep)) : Cross; };
  TFrameCounter K;
  uint32_t F = 0;
  for (; F + 4 <= Frames; F += 4, K.Advance()) {
    const __m128 K2 = K.Second();
    const __m128 A = MatrixPair<Adding>(Source, Dest, 2 * size_t(F), DirectAt(K.First), CrossAt(K.First));
    const __m128 B = MatrixPair<Adding>(Source, Dest, 2 * size_t(F) + 4, DirectAt(K2), CrossAt(K2));
    if (Measure) {
      Peak->TakeA(A);
      Peak->TakeB(B);
    }
  }
  if (F + 2 <= Frames) {
    const __m128 A = MatrixPair<Adding>(Source, Dest, 2 * size_t(F), DirectAt(K.First), CrossAt(K.First));
    if (Measure) Peak->TakeA(A);
    F += 2;
  }
  if (F < Frames) {
    MatrixFrame<Adding>(Source, Dest, F, Params);
    // The last frame goes in lanes 0 and 1 (left, right) of a vector whose other lanes are 0.
    if (Measure) Peak->TakeB(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(Dest + 2 * size_t(F)))));
  }
}

template <bool Adding, bool Aligned, bool Measure = false>
inline void DiagonalBlock(const float* Source, float* Dest, __m128 G, TPeakLanes<Measure>* Peak = nullptr) {
  __m128 A = _mm_mul_ps(G, Aligned ? _mm_load_ps(Source) : _mm_loadu_ps(Source));
  __m128 B = _mm_mul_ps(G, Aligned ? _mm_load_ps(Source + 4) : _mm_loadu_ps(Source + 4));
  if (Adding) {
    A = _mm_add_ps(A, Aligned ? _mm_load_ps(Dest) : _mm_loadu_ps(Dest));
    B = _mm_add_ps(B, Aligned ? _mm_load_ps(Dest + 4) : _mm_loadu_ps(Dest + 4));
  }
  if (Aligned) {
    _mm_store_ps(Dest, A);
    _mm_store_ps(Dest + 4, B);
  } else {
    _mm_storeu_ps(Dest, A);
    _mm_storeu_ps(Dest + 4, B);
  }
  if (Measure) {
    Peak->TakeA(A);
    Peak->TakeB(B);
  }
}

// Four frames an iteration, aligned loads and stores when both buffers allow them.
template <bool Adding, bool Measure = false>
void DiagonalPassSSE(const float* Source, float* Dest, uint32_t Frames, const float* Params,
                     TPeakLanes<Measure>* Peak = nullptr) {
  const __m128 G = Pair(Params[0], Params[1]);
  const bool Aligned = ((reinterpret_cast<uintptr_t>(Source) | reinterpret_cast<uintptr_t>(Dest)) & 15) == 0;
  uint32_t F = 0;
  if (Aligned) {
    for (; F + 4 <= Frames; F += 4)
      DiagonalBlock<Adding, true, Measure>(Source + 2 * size_t(F), Dest + 2 * size_t(F), G, Peak);
  } else {
    for (; F + 4 <= Frames; F += 4)
      DiagonalBlock<Adding, false, Measure>(Source + 2 * size_t(F), Dest + 2 * size_t(F), G, Peak);
  }
  DiagonalTail<Adding>(Source, Dest, F, Frames, Params);
}

template <bool Adding>
bool MatrixSSE(const float* Source, float* Dest, uint32_t Frames, const float* Params) {
  switch (ChooseMatrixPath(Source, Dest, Frames, Params, Adding)) {
    case TMatrixPath::Nothing:
    case TMatrixPath::Unity:
      return false;
    case TMatrixPath::Ramped:
      MatrixPassSSE<Adding, true>(Source, Dest, Frames, Params);
      return true;
    case TMatrixPath::Full:
      MatrixPassSSE<Adding, false>(Source, Dest, Frames, Params);
      return false;
    case TMatrixPath::Diagonal:
      DiagonalPassSSE<Adding>(Source, Dest, Frames, Params);
      return false;
  }
  return false;
}

void UpsampleStereo2xSSE2(const double* Source, double* Dest, uint32_t Frames) {
  // Backwards, so that Dest may start where Source starts.
  for (uint32_t F = Frames; F-- > 0;) {
    const __m128d V = _mm_loadu_pd(Source + 2 * size_t(F));
    _mm_storeu_pd(Dest + 4 * size_t(F) + 2, V);
    _mm_storeu_pd(Dest + 4 * size_t(F), V);
  }
}

void DownsampleStereo2xSSE2(const double* Source, double* Dest, uint32_t Frames) {
  const __m128d Half = _mm_set1_pd(0.5);
  for (uint32_t F = 0; F < Frames; ++F) {
    const __m128d A = _mm_loadu_pd(Source + 4 * size_t(F)), B = _mm_loadu_pd(Source + 4 * size_t(F) + 2);
    _mm_storeu_pd(Dest + 2 * size_t(F), _mm_mul_pd(_mm_add_pd(A, B), Half));
  }
}

template <bool Aligned>
inline __m128 Load(const float* P) {
  return Aligned ? _mm_load_ps(P) : _mm_loadu_ps(P);
}

// Blocks of eight frames; lanes 0 and 2 hold left maxima, 1 and 3 right maxima. The absolute value
// comes first in _mm_max_ps so that a NaN sample leaves the maximum alone, as in the scalar loop.
template <bool Aligned>
__m128 PeakBlocks(const float* Buffer, uint32_t Blocks, __m128 Max) {
  __m128 M0 = Max, M1 = Max, M2 = Max, M3 = Max;
  for (uint32_t B = 0; B < Blocks; ++B, Buffer += 16) {
    M0 = _mm_max_ps(Abs(Load<Aligned>(Buffer)), M0);
    M1 = _mm_max_ps(Abs(Load<Aligned>(Buffer + 4)), M1);
    M2 = _mm_max_ps(Abs(Load<Aligned>(Buffer + 8)), M2);
    M3 = _mm_max_ps(Abs(Load<Aligned>(Buffer + 12)), M3);
  }
  return _mm_max_ps(_mm_max_ps(M0, M1), _mm_max_ps(M2, M3));
}

}  // namespace

bool MatrixPeakSSE(const float* Source, float* Dest, uint32_t Frames, const float* Params, float& PeakL,
                   float& PeakR) {
  TPeakLanes<true> Lanes;
  float MaxL = 0.0f, MaxR = 0.0f;
  bool Ramped = false;
  switch (ChooseMatrixPath(Source, Dest, Frames, Params, false)) {
    case TMatrixPath::Nothing:
      break;
    case TMatrixPath::Unity:
      PeakStereoSSE(Dest, Frames, PeakL, PeakR);
      return false;
    case TMatrixPath::Ramped:
      MatrixPassSSE<false, true, true>(Source, Dest, Frames, Params, &Lanes);
      Ramped = true;
      break;
    case TMatrixPath::Full:
      MatrixPassSSE<false, false, true>(Source, Dest, Frames, Params, &Lanes);
      break;
    case TMatrixPath::Diagonal: {
      DiagonalPassSSE<false, true>(Source, Dest, Frames, Params, &Lanes);
      for (uint32_t F = Frames & ~3u; F < Frames; ++F) {
        TakeMax(MaxL, Dest[2 * size_t(F)]);
        TakeMax(MaxR, Dest[2 * size_t(F) + 1]);
      }
      break;
    }
  }
  Lanes.Fold(MaxL, MaxR);
  PeakL = MaxL;
  PeakR = MaxR;
  return Ramped;
}

const TSoundProcTable SSEForms = {
    MixAddStereoSSE,     MixAddStereoRampSSE, MixAddMonoToStereoSSE, nullptr,
    MixAddMonoSSE,       ScaleMonoSSE,        ScaleMonoRampSSE,      ScaleStereoSSE,
    ScaleStereoRampSSE,  StereoToMonoScaledSSE, StereoToMonoSSE,     MatrixSSE<false>,
    MatrixSSE<true>,     nullptr,             nullptr,               nullptr,
};

const TSoundProcTable SSE2Forms = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, UpsampleStereo2xSSE2, DownsampleStereo2xSSE2,
};

void PeakStereoSSE(const float* Buffer, uint32_t Frames, float& PeakL, float& PeakR) {
  float MaxL = 0.0f, MaxR = 0.0f;
  const uintptr_t Address = reinterpret_cast<uintptr_t>(Buffer);
  const bool FrameAligned = (Address & 7) == 0;
  if (Frames >= 8 && FrameAligned && (Address & 15) == 8) {
    // One frame alone puts the rest on a 16-byte boundary.
    TakeMax(MaxL, Buffer[0]);
    TakeMax(MaxR, Buffer[1]);
    Buffer += 2;
    --Frames;
  }
  const uint32_t Blocks = Frames / 8;
  if (Blocks > 0) {
    const __m128 Zero = _mm_setzero_ps();
    const __m128 M = FrameAligned ? PeakBlocks<true>(Buffer, Blocks, Zero) : PeakBlocks<false>(Buffer, Blocks, Zero);
    alignas(16) float Lanes[4];
    _mm_store_ps(Lanes, M);
    TakeMax(MaxL, Lanes[0]);
    TakeMax(MaxL, Lanes[2]);
    TakeMax(MaxR, Lanes[1]);
    TakeMax(MaxR, Lanes[3]);
    Buffer += 16 * size_t(Blocks);
  }
  for (uint32_t F = 0; F < Frames % 8; ++F) {
    TakeMax(MaxL, Buffer[2 * F]);
    TakeMax(MaxR, Buffer[2 * F + 1]);
  }
  PeakL = MaxL;
  PeakR = MaxR;
}

}  // namespace soundprocs
