// Loading bitmap files holds the image once: the codecs decode straight into the bitmap's new
// image, and running out of memory is the toolkit's EOutOfMemory with the bitmap left as it was.
// This program replaces operator new to count the bytes held and to refuse large requests.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "DIBmp.h"
#include "DIBmpCodecTestSupport.h"
#include "TestPaths.h"

namespace {

std::atomic<int64_t> LiveBytes{0};
std::atomic<int64_t> PeakBytes{0};
std::atomic<int64_t> RefuseFrom{INT64_MAX};  // requests of this many bytes or more fail

void* Allocate(size_t Size) noexcept {
  if (static_cast<int64_t>(Size) >= RefuseFrom.load()) return nullptr;
  void* P = std::malloc(Size ? Size : 1);
  if (!P) return nullptr;
  const int64_t Now = LiveBytes += static_cast<int64_t>(malloc_usable_size(P));
  int64_t Peak = PeakBytes.load();
  while (Now > Peak && !PeakBytes.compare_exchange_weak(Peak, Now)) {
  }
  return P;
}

void Release(void* P) noexcept {
  if (!P) return;
  LiveBytes -= static_cast<int64_t>(malloc_usable_size(P));
  std::free(P);
}

}  // namespace

void* operator new(size_t Size) {
  if (void* P = Allocate(Size)) return P;
  throw std::bad_alloc();
}
void* operator new[](size_t Size) {
  if (void* P = Allocate(Size)) return P;
  throw std::bad_alloc();
}
void* operator new(size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size); }
void* operator new[](size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size); }
void operator delete(void* P) noexcept { Release(P); }
void operator delete[](void* P) noexcept { Release(P); }
void operator delete(void* P, size_t) noexcept { Release(P); }
void operator delete[](void* P, size_t) noexcept { Release(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { Release(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { Release(P); }

namespace {

constexpr int32_t Side = 512;
constexpr int64_t ImageBytes = int64_t{Side} * Side * 4;  // the largest image the files hold

std::string ScratchPath(const std::string& Name) { return vptest::BinaryDir() + "/DIBmpFilesMemoryTest-" + Name; }

// The three loaders' files, each a Side x Side image: a 32-bit BMP, a PNG (24 bits), a 32-bit TGA.
struct TFiles {
  std::vector<std::string> Paths;
  TFiles() {
    TDIB Source(Side, Side, 32, true);
    for (int32_t Y = 0; Y < Side; ++Y)
      for (int32_t I = 0; I < Side * 4; ++I) Source.RowPtr(Y)[I] = static_cast<uint8_t>(Y * 7 + I);
    Paths.push_back(ScratchPath("image.bmp"));
    Source.SaveToFile(Paths.back());
    Paths.push_back(ScratchPath("image.png"));
    Source.SaveToPNG(Paths.back(), 0);
    dibtest::Bytes Tga;
    Tga.u8(0).u8(0).u8(2).fill(9, 0).u16(Side).u16(Side).u8(32).u8(0x20);
    Tga.fill(static_cast<size_t>(ImageBytes), 0x5A);
    Paths.push_back(ScratchPath("image.tga"));
    dibtest::WriteFileBytes(Paths.back(), Tga.v);
  }
  ~TFiles() {
    for (const std::string& P : Paths) std::remove(P.c_str());
  }
};

TEST(DIBmpFilesMemory, LoadingHoldsTheImageOnceBesidesTheCodecsBuffers) {
  TFiles Files;
  for (const std::string& Path : Files.Paths) {
    SCOPED_TRACE(Path);
    TDIB D;
    const int64_t Before = LiveBytes.load();
    PeakBytes = Before;
    D.LoadFromFile(Path);
    ASSERT_EQ(D.Width(), Side);
    // A second full-size block (a decode buffer copied into the image, the whole file) would
    // double it; the codecs' own rows and chunks stay far below an eighth of the image.
    EXPECT_LT(PeakBytes.load() - Before, ImageBytes + ImageBytes / 8);
  }
}

// Out of memory for the image, or for anything on the way (headers, the codecs' buffers), is the
// toolkit's EOutOfMemory and the bitmap keeps its image.
TEST(DIBmpFilesMemory, RunningOutOfMemoryIsTheToolkitsErrorAndChangesNothing) {
  TFiles Files;
  for (const std::string& Path : Files.Paths) {
    for (const int64_t Limit : {ImageBytes / 2, int64_t{1024}}) {
      SCOPED_TRACE(testing::Message() << Path << ", requests from " << Limit << " bytes refused");
      TDIB D(2, 2, 32, true);
      TDIBSharedImage* Before = D.Image();
      bool OutOfMemory = false, Other = false;
      RefuseFrom = Limit;
      try {
        D.LoadFromFile(Path);
      } catch (const vcl::EOutOfMemory&) {
        OutOfMemory = true;
      } catch (...) {
        Other = true;
      }
      RefuseFrom = INT64_MAX;
      EXPECT_TRUE(OutOfMemory);
      EXPECT_FALSE(Other);
      EXPECT_EQ(D.Image(), Before);
      EXPECT_EQ(D.Width(), 2);
    }
  }
}

}  // namespace
