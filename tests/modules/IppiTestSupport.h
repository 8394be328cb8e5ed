// Shared pieces of the image-routine tests: an image with row padding, an unaligned first pixel
// and a margin of valid pixels around the region, filled with noise so that any byte written
// outside the region shows against a snapshot; the table of region geometries; and, under
// AddressSanitizer, poisoning of everything but a rectangle to prove what a routine reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "DovIppRoutines.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IPPI_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define IPPI_TEST_ASAN 1
#endif
#ifdef IPPI_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace ippitest {

struct TGeometry {
  int Width, Height;
  int PadBytes;   // extra bytes at the end of each row
  int HeadBytes;  // offset of the buffer from an aligned start
};

inline std::string GeometryName(const TGeometry& G) {
  return std::to_string(G.Width) + "x" + std::to_string(G.Height) + "_pad" + std::to_string(G.PadBytes) + "_head" +
         std::to_string(G.HeadBytes);
}

// 1x1, odd widths, rows with padding, unaligned starts, unpadded rows whose vectors cross row
// ends, and rows long enough for every vector path.
inline const std::vector<TGeometry>& Geometries() {
  static const std::vector<TGeometry> Values = {
      {1, 1, 0, 0},   {2, 3, 1, 1},  {5, 2, 0, 3},   {7, 3, 5, 1},   {16, 2, 0, 0},
      {17, 4, 3, 2},  {33, 5, 13, 3}, {37, 3, 0, 1}, {100, 9, 1, 7}, {257, 4, 3, 0}};
  return Values;
}

// An image of Width x Height pixels of Channels bytes, with Margin valid pixels on every side.
class TImage {
 public:
  TImage(int Width, int Height, int Channels, int PadBytes = 0, int HeadBytes = 0, int Margin = 0, uint32_t Seed = 1)
      : Width(Width),
        Height(Height),
        Channels(Channels),
        Margin(Margin),
        Step((Width + 2 * Margin) * Channels + PadBytes),
        Storage(size_t(HeadBytes) + size_t(Step) * (Height + 2 * Margin) + 64) {
    std::mt19937 Random(Seed);
    for (auto& Byte : Storage) Byte = uint8_t(Random());
    auto Aligned = (reinterpret_cast<uintptr_t>(Storage.data()) + 31) & ~uintptr_t(31);
    Start = reinterpret_cast<uint8_t*>(Aligned) + HeadBytes;
    First = Start + size_t(Margin) * Step + size_t(Margin) * Channels;
  }
  TImage(const TGeometry& G, int Channels, int Margin = 0, uint32_t Seed = 1)
      : TImage(G.Width, G.Height, Channels, G.PadBytes, G.HeadBytes, Margin, Seed) {}

  TImage(const TImage&) = delete;
  TImage& operator=(const TImage&) = delete;

  const int Width, Height, Channels, Margin, Step;

  uint8_t* Data() { return First; }
  // Pixel (X, Y) of the region; margins are at negative coordinates and past the size.
  uint8_t* At(int X, int Y) { return First + ptrdiff_t(Y) * Step + ptrdiff_t(X) * Channels; }
  IppiSize Size() const { return {Width, Height}; }
  std::vector<uint8_t> Bytes() const { return Storage; }
  const uint8_t* StorageBegin() const { return Storage.data(); }
  const uint8_t* StorageEnd() const { return Storage.data() + Storage.size(); }
  // Pixel (X, Y) as it was in Snapshot, a copy from Bytes().
  const uint8_t* AtIn(const std::vector<uint8_t>& Snapshot, int X, int Y) {
    return Snapshot.data() + (At(X, Y) - Storage.data());
  }

  // Whether every byte outside the region equals Before (a copy from Bytes()).
  bool OutsideUnchanged(const std::vector<uint8_t>& Before) const {
    const auto* Base = Storage.data();
    for (size_t K = 0; K < Storage.size(); ++K) {
      if (Storage[K] == Before[K]) continue;
      const ptrdiff_t Offset = (Base + K) - First;
      const ptrdiff_t Row = Offset >= 0 ? Offset / Step : -((-Offset + Step - 1) / Step);
      const ptrdiff_t Column = Offset - Row * Step;
      if (Row < 0 || Row >= Height || Column < 0 || Column >= ptrdiff_t(Width) * Channels) return false;
    }
    return true;
  }

 private:
  std::vector<uint8_t> Storage;
  uint8_t* Start = nullptr;
  uint8_t* First = nullptr;
};

// Under AddressSanitizer, makes every byte of [Begin, End) unreadable except the rectangle
// (X, Y, W, H) of a Step-wide image at Origin; undone on destruction. Elsewhere a no-op. The
// rectangle rows must start on 8-byte boundaries (the sanitizer's granule).
class TReadFence {
 public:
  TReadFence(const uint8_t* Begin, const uint8_t* End, const uint8_t* Origin, int Step, int Channels, IppiRect R)
      : Begin(Begin), End(End) {
#ifdef IPPI_TEST_ASAN
    ASAN_POISON_MEMORY_REGION(Begin, size_t(End - Begin));
    for (int Y = R.y; Y < R.y + R.height; ++Y)
      ASAN_UNPOISON_MEMORY_REGION(Origin + ptrdiff_t(Y) * Step + ptrdiff_t(R.x) * Channels, size_t(R.width) * Channels);
#else
    (void)Origin, (void)Step, (void)Channels, (void)R;
#endif
  }
  ~TReadFence() {
#ifdef IPPI_TEST_ASAN
    ASAN_UNPOISON_MEMORY_REGION(Begin, size_t(End - Begin));
#endif
  }

 private:
  const uint8_t* Begin;
  const uint8_t* End;
};

}  // namespace ippitest
