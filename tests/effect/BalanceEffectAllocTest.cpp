// The render runs in the host's audio time budget: it must not allocate. This program replaces
// the global allocation functions to count every allocation made around RenderEffect.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "BalanceEffect.h"
#include "SoundProcs.h"
#include "VP_PlugClass.h"

namespace {
std::atomic<long> AllocationCount{0};

void* CountedAllocate(std::size_t Size) {
  AllocationCount.fetch_add(1);
  if (void* P = std::malloc(Size ? Size : 1)) return P;
  throw std::bad_alloc();
}
void CountedFree(void* P) noexcept {
  if (P) AllocationCount.fetch_add(1);
  std::free(P);
}
}  // namespace

void* operator new(std::size_t Size) { return CountedAllocate(Size); }
void* operator new[](std::size_t Size) { return CountedAllocate(Size); }
void operator delete(void* P) noexcept { CountedFree(P); }
void operator delete[](void* P) noexcept { CountedFree(P); }
void operator delete(void* P, std::size_t) noexcept { CountedFree(P); }
void operator delete[](void* P, std::size_t) noexcept { CountedFree(P); }

namespace balance {
namespace {

TEST(BalanceEffectAllocation, RenderAllocatesNothing) {
  TBalanceEffect Effect;
  const float MaxGainStep = TAudioRenderer().MaxGainStep.load();
  std::vector<float> Source(2 * 512, 0.25f), Dest(2 * 512);

  // The counter works: a vector allocates.
  const long Before = AllocationCount.load();
  { std::vector<int> Probe(4); }
  ASSERT_GT(AllocationCount.load(), Before);

  const struct { int32_t Balance, Volume; bool Reset; } Settings[] = {
      {0, 256, false}, {0, 256, true}, {-64, 200, false}, {-64, 200, true}, {0, 0, false}, {128, 320, true}};
  for (const auto& Setting : Settings) {
    Effect.AccessParameter(kBalanceParam, Setting.Balance, pfSet);
    Effect.AccessParameter(kVolumeParam, Setting.Volume, pfSet);
    if (Setting.Reset) Effect.RequestReset();
    const long Start = AllocationCount.load();
    Effect.Render(Source.data(), Dest.data(), 512, MaxGainStep);       // ramped or settled
    Effect.Render(Dest.data(), Dest.data(), 512, MaxGainStep);         // in place
    Effect.Render(Source.data(), Dest.data(), 7, MaxGainStep);         // odd remainder
    Effect.Render(nullptr, nullptr, 0, MaxGainStep);                   // empty
    EXPECT_EQ(AllocationCount.load(), Start) << Setting.Balance << "/" << Setting.Volume;
  }
}

}  // namespace
}  // namespace balance
