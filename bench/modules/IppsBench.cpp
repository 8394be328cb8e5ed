// Ratios of the ipps routines on 4 KiB, 64 KiB and 4 MiB: against memcpy/memset of the bytes
// they read and write, and against the plain scalar loop (IppsBenchScalar.cpp) in the same run.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "DovIppRoutines.h"
#include "IppsBenchScalar.h"

namespace {

using namespace ippsbench;

struct TBuffers {
  explicit TBuffers(int Len) : A(size_t(Len)), B(size_t(Len)), Dst(size_t(Len)), Ints(size_t(Len)), Bytes(size_t(Len) * 8) {
    for (int K = 0; K < Len; ++K) {
      A[size_t(K)] = float(K % 1000) * 0.01f - 5.0f;
      B[size_t(K)] = float(K % 77) * 0.5f + 0.25f;
      Ints[size_t(K)] = K * 7 - 1000;
    }
  }
  std::vector<float> A, B, Dst;
  std::vector<int32_t> Ints;
  std::vector<uint8_t> Bytes;
};

enum class TFamily { Memory, Arithmetic, Math };

struct TRoutine {
  const char* Name;
  TFamily Family;
  int BytesPerElement;  // read plus written
  std::function<void(TBuffers&, int)> Routine;
  std::function<void(TBuffers&, int)> Scalar;  // empty: compared with memcpy/memset only
};

std::vector<TRoutine> Routines() {
  using namespace dovipp;
  return {
      {"ippsCopy_32f", TFamily::Memory, 8, [](TBuffers& T, int N) { ippsCopy_32f(T.A.data(), T.Dst.data(), N); }, nullptr},
      {"ippsCopy_32s", TFamily::Memory, 8, [](TBuffers& T, int N) { ippsCopy_32s(T.Ints.data(), reinterpret_cast<Ipp32s*>(T.Dst.data()), N); }, nullptr},
      {"ippsMove_8u", TFamily::Memory, 8, [](TBuffers& T, int N) { ippsMove_8u(T.Bytes.data(), T.Bytes.data() + 4 * size_t(N), 4 * N); }, nullptr},
      {"ippsZero_8u", TFamily::Memory, 4, [](TBuffers& T, int N) { ippsZero_8u(T.Bytes.data(), 4 * N); }, nullptr},
      {"ippsSet_32s", TFamily::Memory, 4, [](TBuffers& T, int N) { ippsSet_32s(0x01020304, T.Ints.data(), N); },
       [](TBuffers& T, int N) { ScalarSet32(0x01020304, T.Ints.data(), N); }},
      {"ippsSet_64s", TFamily::Memory, 4, [](TBuffers& T, int N) { ippsSet_64s(0x0102030405060708LL, reinterpret_cast<Ipp64s*>(T.Bytes.data()), N / 2); }, nullptr},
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
      {"ippsMul_32f_I", TFamily::Arithmetic, 12, [](TBuffers& T, int N) { ippsMul_32f_I(T.B.data(), T.Dst.data(), N); },
       [](TBuffers& T, int N) { ScalarMul(T.B.data(), T.Dst.data(), T.Dst.data(), N); }},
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

void BenchOne(const TRoutine& Routine, const TSize& Size) {
  const int Len = Size.Bytes / 4;
  TBuffers Buffers(Len);
  const int Repeats = Size.Bytes >= (1 << 22) ? 20 : 300;
  // The memory bound: memcpy (memset for pure writes) of the bytes the routine moves.
  const size_t MovedBytes = size_t(Len) * size_t(Routine.BytesPerElement);
  // Distinct, pre-touched buffers, offset from each other so loads and stores do not alias.
  std::vector<uint8_t> From(MovedBytes / 2 + 4096, 1), To(MovedBytes + 4096, 2);
  uint8_t* Source = From.data() + 64;
  uint8_t* Target = To.data() + 1024;
  const bool WritesOnly = Routine.BytesPerElement == 4;
  const double Bound = vpbench::MinSeconds(
      [&] {
        if (WritesOnly) {
          std::memset(Target, 1, MovedBytes);
        } else {
          std::memcpy(Target, Source, MovedBytes / 2);
        }
        benchmark::DoNotOptimize(Target);
      },
      Repeats);
  const double Time = vpbench::MinSeconds([&] { Routine.Routine(Buffers, Len); benchmark::DoNotOptimize(Buffers.Dst.data()); }, Repeats);
  const std::string Base = std::string(Routine.Name) + "/" + Size.Label;
  const double MemoryTarget = Routine.Family == TFamily::Memory ? 1.1 : (Routine.Family == TFamily::Math ? 8.0 : 1.5);
  vpbench::Report(Base + "/vs_" + (WritesOnly ? "memset" : "memcpy"), Time / Bound, vpbench::Goal::AtMost, MemoryTarget);
  if (Routine.Scalar) {
    const double Scalar = vpbench::MinSeconds([&] { Routine.Scalar(Buffers, Len); benchmark::DoNotOptimize(Buffers.Dst.data()); }, Repeats);
    const bool InCache = Size.Bytes <= (1 << 16);
    vpbench::Report(Base + "/speedup_vs_scalar", Scalar / Time, vpbench::Goal::AtLeast, InCache || Routine.Family == TFamily::Math ? 2.0 : 1.0);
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
