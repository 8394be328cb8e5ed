// Fixtures of the drawing-primitive tests: bitmaps filled with varied bytes, pixel access in
// drawing coordinates, the geometry table every primitive is checked on, and the per-pixel
// write modes written out plainly as the reference.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DIBmp.h"

namespace drawtest {

inline uint8_t ByteOf(uint32_t Word, int I) { return static_cast<uint8_t>(Word >> (8 * I)); }
inline uint8_t Sat(int32_t V) { return static_cast<uint8_t>(std::clamp(V, 0, 255)); }

// Deterministic bytes that differ per position (and reach 0 and 255).
inline void Scramble(TDIB& D, uint32_t Seed) {
  uint32_t S = Seed * 2654435761u + 12345u;
  for (int32_t I = 0; I < D.Size(); ++I) {
    S = S * 1103515245u + 12345u;
    D.Image()->PBits[I] = static_cast<uint8_t>(S >> 23);
  }
}

inline std::vector<uint8_t> Snapshot(const TDIB& D) {
  return std::vector<uint8_t>(D.Image()->PBits, D.Image()->PBits + D.Size());
}

// Pixel bytes in drawing coordinates.
inline uint8_t* At(const TDIB& D, int32_t X, int32_t Y) { return D.PixelPtr(X, Y); }
inline uint32_t Word(const TDIB& D, int32_t X, int32_t Y) {
  uint32_t W = 0;
  std::memcpy(&W, At(D, X, Y), static_cast<size_t>(D.BytesPerPixel()));
  return W;
}
inline void SetWord(TDIB& D, int32_t X, int32_t Y, uint32_t W) {
  std::memcpy(At(D, X, Y), &W, static_cast<size_t>(D.BytesPerPixel()));
}
inline void Fill(TDIB& D, uint32_t W) {
  for (int32_t Y = 0; Y < D.Height(); ++Y)
    for (int32_t X = 0; X < D.Width(); ++X)
      std::memcpy(D.Image()->PBits + Y * D.WidthBytes() + X * D.BytesPerPixel(), &W,
                  static_cast<size_t>(D.BytesPerPixel()));
}

// A bitmap and its view: the origin moved and the clip narrowed as a control's paint would.
struct TGeometry {
  const char* Name;
  int32_t Width, Height;
  int32_t OriginX, OriginY;
  vcl::TRect Clip;  // in drawing coordinates after the origin move; empty = whole image
  vcl::TRect Area;  // the rectangle handed to the primitive
};

// Clipped at each edge, 1 x 1, odd widths at offsets 0..3 (SSE heads and tails), origin moved.
inline std::vector<TGeometry> Geometries() {
  return {
      {"inside", 37, 23, 0, 0, {}, {3, 2, 30, 20}},
      {"whole", 16, 8, 0, 0, {}, {0, 0, 16, 8}},
      {"clipped left", 37, 23, 0, 0, {}, {-5, 4, 9, 11}},
      {"clipped top", 37, 23, 0, 0, {}, {2, -7, 35, 5}},
      {"clipped right", 37, 23, 0, 0, {}, {20, 3, 60, 9}},
      {"clipped bottom", 37, 23, 0, 0, {}, {1, 15, 36, 40}},
      {"one pixel", 37, 23, 0, 0, {}, {5, 5, 6, 6}},
      {"odd width 1", 37, 23, 0, 0, {}, {1, 1, 2, 9}},
      {"odd width 3 offset 1", 37, 23, 0, 0, {}, {1, 1, 4, 5}},
      {"odd width 9 offset 2", 37, 23, 0, 0, {}, {2, 3, 11, 7}},
      {"odd width 11 offset 3", 37, 23, 0, 0, {}, {3, 0, 14, 3}},
      {"odd width 19 offset 5", 37, 23, 0, 0, {}, {5, 6, 24, 8}},
      {"narrowed clip", 37, 23, 0, 0, {4, 3, 21, 17}, {0, 0, 37, 23}},
      {"origin moved", 37, 23, 7, 5, {}, {-3, -2, 13, 9}},
      {"origin moved and clipped", 37, 23, -4, 3, {6, -1, 25, 12}, {0, -3, 30, 30}},
      {"outside", 37, 23, 0, 0, {}, {40, 0, 50, 10}},
      {"inverted", 37, 23, 0, 0, {}, {20, 10, 10, 5}},
  };
}

inline void ApplyView(TDIB& D, const TGeometry& G) {
  D.MoveOrigin(G.OriginX, G.OriginY, 0);
  if (!G.Clip.IsEmpty()) D.SetClipRect(G.Clip, 0);
}

// The area a primitive may touch: R ∩ ClipRect (empty when they do not meet).
inline vcl::TRect Visible(const TDIB& D, const vcl::TRect& R) {
  vcl::TRect V;
  vcl::IntersectRect(V, R, D.ClipRect());
  return V;
}
inline bool Contains(const vcl::TRect& R, int32_t X, int32_t Y) {
  return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

// ---- the per-pixel write modes of the bitmap, spelled out
inline void RefSet(uint8_t* P, int Bytes, int Mode, int Channel, uint32_t C) {
  for (int I = 0; I < Bytes; ++I) {
    const int Cb = ByteOf(C, I);
    switch (Mode) {
      case 1: P[I] = Sat(P[I] + Cb); break;
      case 2: P[I] = Sat(P[I] - Cb); break;
      case 3: if (I == Channel) P[I] = static_cast<uint8_t>(Cb); break;
      default: P[I] = static_cast<uint8_t>(Cb); break;
    }
  }
}
inline void RefBlend(uint8_t* P, int Bytes, int Mode, int Channel, int32_t Alpha, uint32_t C) {
  const int32_t A = std::clamp(Alpha, 0, 256);
  for (int I = 0; I < Bytes; ++I) {
    const int Cb = ByteOf(C, I);
    const uint8_t Toward = Sat(P[I] + (((Cb - P[I]) * A) >> 8));
    switch (Mode) {
      case 1: P[I] = Sat(P[I] + ((Cb * A) >> 8)); break;
      case 2: P[I] = Sat(P[I] - ((Cb * A) >> 8)); break;
      case 3: if (I == Channel) P[I] = Toward; break;
      default: P[I] = Toward; break;
    }
  }
}

// First differing byte as "pixel (x, y) byte b: got g, want w" (drawing coordinates).
inline std::string FirstDifference(const TDIB& D, const std::vector<uint8_t>& Got, const std::vector<uint8_t>& Want) {
  for (size_t I = 0; I < Got.size() && I < Want.size(); ++I)
    if (Got[I] != Want[I]) {
      const int32_t Row = static_cast<int32_t>(I / static_cast<size_t>(D.WidthBytes()));
      const int32_t Col = static_cast<int32_t>(I % static_cast<size_t>(D.WidthBytes())) / D.BytesPerPixel();
      return "pixel (" + std::to_string(Col - D.OriginX()) + ", " + std::to_string(Row - D.OriginY()) + ") byte " +
             std::to_string(I % static_cast<size_t>(D.BytesPerPixel())) + ": got " + std::to_string(Got[I]) +
             ", want " + std::to_string(Want[I]);
    }
  return Got.size() == Want.size() ? "" : "sizes differ";
}

}  // namespace drawtest
