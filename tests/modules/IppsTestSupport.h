// Shared helpers of the ipps tests: the two instruction-set forms as a test parameter, guarded
// buffers that catch writes outside [0, len), the table of lengths and head offsets, and value
// sets mixing ordinary numbers with IEEE specials.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "CpuFeatures.h"
#include "DovIppRoutines.h"

namespace ippstest {

// Avx2: the best form up to AVX2 (AVX-512 forms held back), for routines that have both.
enum class TForm { Baseline, Best, Avx2 };

inline std::string FormName(const testing::TestParamInfo<TForm>& Info) {
  return Info.param == TForm::Baseline ? "Sse2" : Info.param == TForm::Avx2 ? "UpToAvx2" : "BestAvailable";
}

// Runs each test once with the SSE2 kernels forced and once with the best the processor has.
class FormTest : public testing::TestWithParam<TForm> {
 protected:
  void SetUp() override {
    dovipp::ForceBaselineForTests(GetParam() == TForm::Baseline);
    dovipp::LimitToAvx2ForTests(GetParam() == TForm::Avx2);
  }
  void TearDown() override {
    dovipp::ForceBaselineForTests(false);
    dovipp::LimitToAvx2ForTests(false);
  }
};

// Lengths around every vector width (4 and 8 lanes, two vectors a step for fills) and a large one.
inline const std::vector<int>& Lengths() {
  static const std::vector<int> Values = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 100, 1023, 70001};
  return Values;
}
// Element offsets of the first element from a 32-byte boundary: aligned and unaligned heads.
inline const std::vector<int>& HeadOffsets() {
  static const std::vector<int> Values = {0, 1, 3};
  return Values;
}

// A buffer of Len elements placed Offset elements past an aligned start, with sentinel guards on
// both sides; Intact() reports whether anything outside the elements was written.
template <class T>
class TGuarded {
 public:
  TGuarded(int Len, int Offset) : Length(Len), Storage(size_t(Len) + Offset + 2 * Guard + 16) {
    auto Base = reinterpret_cast<uintptr_t>(Storage.data() + Guard);
    const uintptr_t Aligned = (Base + 31) & ~uintptr_t(31);
    First = reinterpret_cast<T*>(Aligned) + Offset;
    std::memset(Storage.data(), SentinelByte, Storage.size() * sizeof(T));
  }
  T* data() { return First; }
  const T* data() const { return First; }
  T& operator[](int K) { return First[K]; }
  const T& operator[](int K) const { return First[K]; }
  int size() const { return Length; }
  void Fill(const std::vector<T>& Values) { std::memcpy(First, Values.data(), size_t(Length) * sizeof(T)); }
  bool Intact() const {
    const auto* Bytes = reinterpret_cast<const unsigned char*>(Storage.data());
    const auto* Begin = reinterpret_cast<const unsigned char*>(First);
    const auto* End = reinterpret_cast<const unsigned char*>(First + Length);
    const auto* Last = Bytes + Storage.size() * sizeof(T);
    for (const auto* P = Bytes; P < Last; ++P) {
      if ((P < Begin || P >= End) && *P != SentinelByte) return false;
    }
    return true;
  }

 private:
  static constexpr int Guard = 16;
  static constexpr unsigned char SentinelByte = 0xA5;
  int Length;
  std::vector<T> Storage;
  T* First = nullptr;
};

// Floats spread over many magnitudes, both signs, with zeros, infinities, NaN and denormals mixed in.
inline std::vector<float> MixedFloats(int Len, uint32_t Seed) {
  static const float Specials[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::quiet_NaN(), 1e-40f, -3e-42f,
                                   std::numeric_limits<float>::max(), 1.0f, -1.0f};
  std::mt19937 Random(Seed);
  std::uniform_real_distribution<float> Mantissa(-1.0f, 1.0f);
  std::uniform_int_distribution<int> Exponent(-30, 30), OneInFour(0, 3);
  std::uniform_int_distribution<int> Special(0, int(std::size(Specials)) - 1);
  std::vector<float> Values(static_cast<size_t>(Len));
  for (auto& V : Values) {
    V = OneInFour(Random) == 0 ? Specials[Special(Random)] : std::ldexp(Mantissa(Random), Exponent(Random));
  }
  return Values;
}

inline std::vector<float> UniformFloats(int Len, float Low, float High, uint32_t Seed) {
  std::mt19937 Random(Seed);
  std::uniform_real_distribution<float> Value(Low, High);
  std::vector<float> Values(static_cast<size_t>(Len));
  for (auto& V : Values) V = Value(Random);
  return Values;
}

// Same float, NaN matching any NaN (the payload is not part of the contract).
inline bool SameFloat(float A, float B) {
  if (std::isnan(A) || std::isnan(B)) return std::isnan(A) && std::isnan(B);
  uint32_t BitsA, BitsB;
  std::memcpy(&BitsA, &A, 4);
  std::memcpy(&BitsB, &B, 4);
  return BitsA == BitsB;
}

}  // namespace ippstest
