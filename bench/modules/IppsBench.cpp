// Ratios of the ipps routines on 4 KiB, 64 KiB and 4 MiB: against memcpy/memset of the bytes
// they read and write, and against the plain scalar loop (IppsBenchScalar.cpp) in the same run.
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "DovIppRoutines.h"
#include "IppsBenchScalar.h"

namespace {

using namespace ippsbench;

// One 64-byte aligned arena: A, B, Dst, Ints (Len elements each), Bytes (8 * Len bytes), Signs, so
// the routines and their memcpy/memset bounds run on the same memory. The regions are set apart
// by different odd numbers of cache lines: at distances of a multiple of 4 KiB a load and an
// earlier store look alike to the processor and wait for each other.
struct TBuffers {
  explicit TBuffers(int Len) : Len(Len), Arena(size_t(Len) * 28 + 64 * 36) {
    uint8_t* Base = Arena.data() + ((64 - (reinterpret_cast<uintptr_t>(Arena.data()) & 63)) & 63);
    // The start of the region after one of Len 4-byte elements, Lines cache lines further.
    auto After = [Len](void* Region, int Lines) {
      return static_cast<uint8_t*>(Region) + size_t(Len) * 4 + 64 * size_t(Lines);
    };
    A = {reinterpret_cast<float*>(Base), size_t(Len)};
    B = {reinterpret_cast<float*>(After(A.data(), 1)), size_t(Len)};
    Dst = {reinterpret_cast<float*>(After(B.data(), 3)), size_t(Len)};
    Ints = {reinterpret_cast<int32_t*>(After(Dst.data(), 5)), size_t(Len)};
    Bytes = {After(Ints.data(), 7), size_t(Len) * 8};
    Signs = {reinterpret_cast<float*>(Bytes.data() + Bytes.size() + 64 * 9), size_t(Len)};
    for (int K = 0; K < Len; ++K) {
      A[size_t(K)] = float(K % 1000) * 0.01f - 5.0f;
      B[size_t(K)] = float(K % 77) * 0.5f + 0.25f;
      Dst[size_t(K)] = 1.0f;
      Ints[size_t(K)] = K * 7 - 1000;
      Signs[size_t(K)] = K % 3 == 0 ? -1.0f : 1.0f;
    }
    std::memset(Bytes.data(), 3, Bytes.size());
  }
  int Len;
  std::vector<uint8_t> Arena;
  std::span<float> A, B, Dst;
  std::span<int32_t> Ints;
  std::span<uint8_t> Bytes;
  // +-1: an in-place product repeated many times keeps normal magnitudes (no denormal slow path).
  std::span<float> Signs;
};

enum class TFamily { Memory, Arithmetic, Math };

struct TRoutine {
  const char* Name;
  TFamily Family;
  int BytesPerElement;  // read plus written
  std::function<void(TBuffers&, int)> Routine;
  std::function<void(TBuffers&, int)> Scalar;  // empty: compared with memcpy/memset only
  // The C library call on the routine's own buffers; empty: memcpy of the bytes moved from A on.
  std::function<void(TBuffers&, int)> Bound = nullptr;
};

std::vector<TRoutine> Routines() {
  using namespace dovipp;
  return {
      {"ippsCopy_32f", TFamily::Memory, 8, [](TBuffers& T, int N) { ippsCopy_32f(T.A.data(), T.Dst.data(), N); }, nullptr,
       [](TBuffers& T, int N) { std::memcpy(T.Dst.data(), T.A.data(), 4 * size_t(N)); }},
      {"ippsCopy_32s", TFamily::Memory, 8, [](TBuffers& T, int N) { ippsCopy_32s(T.Ints.data(), reinterpret_cast<Ipp32s*>(T.Dst.data()), N); }, nullptr,
       [](TBuffers& T, int N) { std::memcpy(T.Dst.data(), T.Ints.data(), 4 * size_t(N)); }},
      {"ippsMove_8u", TFamily::Memory, 8, [](TBuffers& T, int N) { ippsMove_8u(T.Bytes.data(), T.Bytes.data() + 4 * size_t(N), 4 * N); }, nullptr,
       [](TBuffers& T, int N) { std::memcpy(T.Bytes.data() + 4 * size_t(N), T.Bytes.data(), 4 * size_t(N)); }},
      {"ippsZero_8u", TFamily::Memory, 4, [](TBuffers& T, int N) { ippsZero_8u(T.Bytes.data(), 4 * N); }, nullptr,
       [](TBuffers& T, int N) { std::memset(T.Bytes.data(), 0, 4 * size_t(N)); }},
      {"ippsSet_32s", TFamily::Memory, 4, [](TBuffers& T, int N) { ippsSet_32s(0x01020304, T.Ints.data(), N); },
       [](TBuffers& T, int N) { ScalarSet32(0x01020304, T.Ints.data(), N); },
       [](TBuffers& T, int N) { std::memset(T.Ints.data(), 4, 4 * size_t(N)); }},
      {"ippsSet_64s", TFamily::Memory, 4, [](TBuffers& T, int N) { ippsSet_64s(0x0102030405060708LL, reinterpret_cast<Ipp64s*>(T.Ints.data()), N / 2); }, nullptr,
       [](TBuffers& T, int N) { std::memset(T.Ints.data(), 8, 8 * size_t(N / 2)); }},
      {"ippsAddC_32f", TFamily::Arithmetic, 8, [](TBuffers& T, int N) { ippsAddC_32f(T.A.data(), 1.5f, T.Dst.data(), N); },
       [](TBuffers& T, int N) { ScalarAddC(T.A.data(), 1.5f, T.Dst.data(), N); }},
      {"ippsAddC_32f_I", TFamily::Arithmetic, 8, [](TBuffers& T, int N) { ippsAddC_32f_I(1e-9f, T.Dst.data(), N); },
       [](TBuffers& T, int N) { ScalarAddC(T.Dst.data(), 1e-9f, T.Dst.data(), N); }},
      {"ippsSub_32f_I", TFamily::Arithmetic, 12, [](TBuffers& T, int N) { ippsSub_32f_I(T.B.data(), T.Dst.data(), N); },
       [](TBuffers& T, int N) { ScalarSub(T.Dst.data(), T.B.data(), T.Dst.data(), N); }},
      {"ippsSubCRev_32f", TFamily::Arithmetic, 8, [](TBuffers& T, int N) { ippsSubCRev_32f(T.A.data(), 2.0f, T.Dst.data(), N); },
       [](TBuffers& T, int N) { ScalarSubCRev(T.A.data(), 2.0f, T.Dst.data(), N); }},
      {"ippsSubCRev_32f_I", TFamily::Arithmetic, 8, [](TBuffers& T, int N) { ippsSubCRev_32f_I(2.0f, T.Dst.data(), N); },
       [](TBuffers& T, int N) { ScalarSubCRev(T.Dst.data(), 2.0f, T.Dst.data(), N); }},
      {"ippsMul_32f", TFamily::Arithmetic, 12, [](TBuffers& T, int N) { ippsMul_32f(T.A.data(), T.B.data(), T.Dst.data(), N); },
       [](TBuffers& T, int N) { ScalarMul(T.A.data(), T.B.data(), T.Dst.data(), N); }},
      {"ippsMul_32f_I", TFamily::Arithmetic, 12, [](TBuffers& T, int N) { ippsMul_32f_I(T.Signs.data(), T.Dst.data(), N); },
       [](TBuffers& T, int N) { ScalarMul(T.Signs.data(), T.Dst.data(), T.Dst.data(), N); }},
      {"ippsMulC_32f", TFamily::Arithmetic, 8, [](TBuffers& T, int N) { ippsMulC_32f(T.A.data(), 0.5f, T.Dst.data(), N); },
       [](TBuffers& T, int N) { ScalarMulC(T.A.data(), 0.5f, T.Dst.data(), N); }},
      {"ippsMulC_32f_I", TFamily::Arithmetic, 8, [](TBuffers& T, int N) { ippsMulC_32f_I(1.0f, T.Dst.data(), N); },
       [](TBuffers& T, int N) { ScalarMulC(T.Dst.data(), 1.0f, T.Dst.data(), N); }},
      {"ippsSqr_32f", TFamily::Arithmetic, 8, [](TBuffers& T, int N) { ippsSqr_32f(T.A.data(), T.Dst.data(), N); },
       [](TBuffers& T, int N) { ScalarSqr(T.A.data(), T.Dst.data(), N); }},
      {"ippsSqr_32f_I", TFamily::Arithmetic, 8, [](TBuffers& T, int N) { ippsSqr_32f_I(T.Dst.data(), N); },
       [](TBuffers& T, int N) { ScalarSqr(T.Dst.data(), T.Dst.data(), N); }},
      {"ippsThreshold_LT_32f_I", TFamily::Arithmetic, 8, [](TBuffers& T, int N) { ippsThreshold_LT_32f_I(T.Dst.data(), N, 0.0f); },
       [](TBuffers& T, int N) { ScalarThresholdLT(T.Dst.data(), T.Dst.data(), N, 0.0f); }},
      {"ippsThreshold_GT_32f", TFamily::Arithmetic, 8, [](TBuffers& T, int N) { ippsThreshold_GT_32f(T.A.data(), T.Dst.data(), N, 0.0f); },
       [](TBuffers& T, int N) { ScalarThresholdGT(T.A.data(), T.Dst.data(), N, 0.0f); }},
      {"ippsThreshold_GT_32f_I", TFamily::Arithmetic, 8, [](TBuffers& T, int N) { ippsThreshold_GT_32f_I(T.Dst.data(), N, 0.0f); },
       [](TBuffers& T, int N) { ScalarThresholdGT(T.Dst.data(), T.Dst.data(), N, 0.0f); }},
      {"ippsThreshold_GT_32s_I", TFamily::Arithmetic, 8, [](TBuffers& T, int N) { ippsThreshold_GT_32s_I(T.Ints.data(), N, 500); },
       [](TBuffers& T, int N) { ScalarThresholdGT32s(T.Ints.data(), N, 500); }},
      {"ippsOrC_32u_I", TFamily::Arithmetic, 8, [](TBuffers& T, int N) { ippsOrC_32u_I(1u, reinterpret_cast<Ipp32u*>(T.Ints.data()), N); },
       [](TBuffers& T, int N) { ScalarOrC(1u, reinterpret_cast<uint32_t*>(T.Ints.data()), N); }},
      {"ippsConvert_32f32s_Sfs", TFamily::Arithmetic, 8,
       [](TBuffers& T, int N) { ippsConvert_32f32s_Sfs(T.A.data(), T.Ints.data(), N, ippRndNear, -4); },
       [](TBuffers& T, int N) { ScalarConvertNear(T.A.data(), T.Ints.data(), N, -4); }},
      {"ippsVectorSlope_32f", TFamily::Arithmetic, 4, [](TBuffers& T, int N) { ippsVectorSlope_32f(T.Dst.data(), N, 0.5, 0.25); },
       [](TBuffers& T, int N) { ScalarVectorSlope(T.Dst.data(), N, 0.5, 0.25); }},
      {"ippsExp_32f_A11", TFamily::Math, 8, [](TBuffers& T, int N) { ippsExp_32f_A11(T.A.data(), T.Dst.data(), N); },
       [](TBuffers& T, int N) { ScalarExp(T.A.data(), T.Dst.data(), N); }},
      {"ippsSqrt_32f_A11", TFamily::Math, 8, [](TBuffers& T, int N) { ippsSqrt_32f_A11(T.B.data(), T.Dst.data(), N); },
       [](TBuffers& T, int N) { ScalarSqrt(T.B.data(), T.Dst.data(), N); }},
      {"ippsSqrt_32f_A21", TFamily::Math, 8, [](TBuffers& T, int N) { ippsSqrt_32f_A21(T.B.data(), T.Dst.data(), N); },
       [](TBuffers& T, int N) { ScalarSqrt(T.B.data(), T.Dst.data(), N); }},
      {"ippsAtan_32f_A11", TFamily::Math, 8, [](TBuffers& T, int N) { ippsAtan_32f_A11(T.A.data(), T.Dst.data(), N); },
       [](TBuffers& T, int N) { ScalarAtan(T.A.data(), T.Dst.data(), N); }},
  };
}

struct TSize {
  const char* Label;
  int Bytes;
};

// Memory routines at memcpy/memset speed; arithmetic, threshold and conversion limited by the
// bytes they move; the approximations of e^x and atan within 8 memcpy times.
double MemoryTarget(TFamily Family) {
  switch (Family) {
    case TFamily::Memory: return 1.05;
    case TFamily::Arithmetic: return 1.25;
    case TFamily::Math: return 8.0;
  }
  return 1.0;
}

void BenchOne(const TRoutine& Routine, const TSize& Size) {
  const int Len = Size.Bytes / 4;
  TBuffers Buffers(Len);
  // The memory bound: memcpy (memset for pure writes) of the bytes the routine reads and writes.
  const size_t MovedBytes = size_t(Len) * size_t(Routine.BytesPerElement);
  const bool WritesOnly = Routine.BytesPerElement == 4;
  auto Run = [&] {
    Routine.Routine(Buffers, Len);
    benchmark::DoNotOptimize(Buffers.Arena.data());
  };
  auto Bound = [&] {
    if (Routine.Bound) {
      Routine.Bound(Buffers, Len);
    } else if (WritesOnly) {
      std::memset(Buffers.Dst.data(), 1, MovedBytes);
    } else {
      // From A (and B) into Dst (and Ints): the arena's first half onto its second.
      std::memcpy(Buffers.Dst.data(), Buffers.A.data(), MovedBytes / 2);
    }
    benchmark::DoNotOptimize(Buffers.Arena.data());
  };
  const std::string Base = std::string(Routine.Name) + "/" + Size.Label;
  const vpbench::TPairSeconds VsMemory = vpbench::SteadyPair(Run, Bound);
  vpbench::Report(Base + "/vs_" + (WritesOnly ? "memset" : "memcpy"), VsMemory.Ratio(), vpbench::Goal::AtMost,
                  MemoryTarget(Routine.Family));
  if (Routine.Scalar) {
    auto Scalar = [&] {
      Routine.Scalar(Buffers, Len);
      benchmark::DoNotOptimize(Buffers.Arena.data());
    };
    const bool InCache = Size.Bytes <= (1 << 16);
    vpbench::Report(Base + "/speedup_vs_scalar", vpbench::SteadyPair(Run, Scalar).SpeedUp(), vpbench::Goal::AtLeast,
                    InCache || Routine.Family == TFamily::Math ? 2.0 : 1.0);
  }
}

}  // namespace

int main() {
  const TSize Sizes[] = {{"4KiB", 4 << 10}, {"64KiB", 64 << 10}, {"4MiB", 4 << 20}};
  std::printf("form: %s\n", dovipp::ippGetLibVersion()->Name);
  for (const TRoutine& Routine : Routines()) {
    for (const TSize& Size : Sizes) BenchOne(Routine, Size);
  }
  return 0;
}
