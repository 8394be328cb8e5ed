// Scanline coverage of polygons with AGG's cell arithmetic, without sorting cells: each cell's
// cover and area (24.8 subpixel coordinates, AGG's line-to-cells walk, its double-precision
// clipper) are summed into a dense buffer over the path's bounding box, with a bitmap of the
// touched cells per row. The sweep walks each row's touched cells in x order and hands on the
// spans AGG's scanline_u8 would get (runs of non-zero coverage 0..255, linear, no gamma), so
// the pixels equal those of rasterizer_scanline_aa to the bit.
// Use: Begin (false: the box is too large, use AGG's rasteriser), MoveTo/LineTo/ClosePolygon
// for each polygon, then Sweep once.
#pragma once

#include <agg_rasterizer_sl_clip.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace dovagg {

enum class FillRule { NonZero, EvenOdd };

class CellRaster {
 public:
  // Bounding boxes wider than this or of more cells than kMaxCells are left to AGG: AGG's walk
  // splits lines of 16384 pixels or more, and the buffer stays within 8 MiB (kept for reuse).
  static constexpr int kMaxWidth = 4096;
  static constexpr int64_t kMaxCells = int64_t(1) << 20;

  // Starts a path whose points lie within [minX, maxX] x [minY, maxY] (raster coordinates,
  // not NaN), clipped to the pixel box [clipX1, clipX2) x [clipY1, clipY2). False when the
  // clipped box is above the limits; nothing is kept then.
  bool Begin(double minX, double minY, double maxX, double maxY, int clipX1, int clipY1, int clipX2,
             int clipY2, FillRule rule);

  // AGG's move_to_d, line_to_d and close_polygon (a move closes the open polygon).
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void ClosePolygon();

  // Hands on each span as fn(y, x, len, covers), rows top down, spans left to right, and clears
  // the buffer for the next path. `covers` stays valid until the next call of fn. False (and
  // nothing handed on) when a line left the box given to Begin: the caller must rasterise the
  // path another way.
  template <class SpanFn>
  bool Sweep(SpanFn&& fn);

  // The clipper's output: one line in 24.8 subpixel units (AGG's rasterizer_cells_aa::line).
  void line(int x1, int y1, int x2, int y2);

 private:
  struct Cell {
    int cover;
    int area;
  };
  enum class Status { Initial, MoveTo, LineTo, Closed };

  [[gnu::always_inline]] void SetCell(int x, int y) {
    const int cx = x - x0_, cy = y - y0_;
    cur_ = &cells_[size_t(cy) * size_t(width_) + size_t(cx)];
    bits_[size_t(cy) * size_t(words_) + size_t(cx >> 6)] |= uint64_t(1) << (cx & 63);
  }
  void RenderHline(int ey, int x1, int y1, int x2, int y2);
  void RenderRun(int ey, int x1, int y1, int x2, int y2);  // RenderHline over several cells
  // AGG's calculate_alpha without gamma: coverage 0..255 of an accumulated area.
  template <FillRule Rule>
  static unsigned Alpha(int area);
  template <FillRule Rule, class SpanFn>
  void SweepRows(SpanFn& fn);
  void Close();
  void Discard();  // clears the touched cells without handing anything on

  agg::rasterizer_sl_clip_dbl clipper_;
  std::vector<Cell> cells_;
  std::vector<uint64_t> bits_;
  std::vector<uint8_t> covers_;
  Cell* cur_ = nullptr;
  int x0_ = 0, y0_ = 0, width_ = 0, height_ = 0, words_ = 0;
  int minRow_ = 0, maxRow_ = -1;  // rows (from y0_) that lines reached
  bool empty_ = true;             // the clipped box holds no cell
  bool escaped_ = false;          // a line reached beyond the box
  FillRule rule_ = FillRule::NonZero;
  Status status_ = Status::Initial;
  double startX_ = 0, startY_ = 0;
  // Boxes within the clip box skip the clipper, which would hand on every line unchanged:
  // the polygon's start and the last point in 24.8 units.
  bool unclipped_ = false;
  int startIX_ = 0, startIY_ = 0, lastIX_ = 0, lastIY_ = 0;
};

template <FillRule Rule>
unsigned CellRaster::Alpha(int area) {
  int cover = area >> (agg::poly_subpixel_shift * 2 + 1 - 8);
  if (cover < 0) cover = -cover;
  if (Rule == FillRule::EvenOdd) {
    cover &= 511;
    if (cover > 256) cover = 512 - cover;
  }
  return cover > 255 ? 255u : unsigned(cover);
}

template <class SpanFn>
bool CellRaster::Sweep(SpanFn&& fn) {
  Close();
  if (empty_) return !escaped_;
  if (escaped_) {
    Discard();
    return false;
  }
  if (rule_ == FillRule::NonZero) {
    SweepRows<FillRule::NonZero>(fn);
  } else {
    SweepRows<FillRule::EvenOdd>(fn);
  }
  empty_ = true;
  return true;
}

template <FillRule Rule, class SpanFn>
void CellRaster::SweepRows(SpanFn& fn) {
  for (int r = minRow_; r <= maxRow_; ++r) {
    uint64_t* bits = bits_.data() + size_t(r) * size_t(words_);
    Cell* row = cells_.data() + size_t(r) * size_t(width_);
    const int y = y0_ + r;
    int cover = 0;
    int pos = -1;         // first pixel after the last cell, -1 before the first cell
    int spanStart = -1;   // open span (buffer index), -1 none
    auto put = [&](int from, int to, unsigned alpha) {  // pixels [from, to) get alpha
      if (alpha == 0) {
        if (spanStart >= 0) fn(y, x0_ + spanStart, from - spanStart, covers_.data() + spanStart);
        spanStart = -1;
        return;
      }
      if (spanStart < 0) spanStart = from;
      uint8_t* c = covers_.data() + from;
      if (to - from <= 16) {  // short runs (the usual case) without a call
        for (int i = from; i < to; ++i) *c++ = uint8_t(alpha);
      } else {
        std::memset(c, int(alpha), size_t(to - from));
      }
    };
    for (int w = 0; w < words_; ++w) {
      uint64_t word = bits[w];
      if (!word) continue;
      bits[w] = 0;
      do {
        const int cx = (w << 6) + __builtin_ctzll(word);
        word &= word - 1;
        Cell& c = row[cx];
        if (pos >= 0 && cx > pos) put(pos, cx, Alpha<Rule>(int(unsigned(cover) << 9)));
        cover += c.cover;
        if (c.area) {
          put(cx, cx + 1, Alpha<Rule>(int(unsigned(cover) << 9) - c.area));
          pos = cx + 1;
        } else {
          pos = cx;  // as AGG: a cell without area starts the run that follows it
        }
        c.cover = 0;
        c.area = 0;
      } while (word);
    }
    if (spanStart >= 0) fn(y, x0_ + spanStart, pos - spanStart, covers_.data() + spanStart);
  }
}

}  // namespace dovagg
