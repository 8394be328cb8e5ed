#include "CellRaster.h"

#include <algorithm>
#include <cmath>

namespace dovagg {

namespace {

constexpr int kShift = agg::poly_subpixel_shift;  // 8: 24.8 subpixel units
constexpr int kScale = agg::poly_subpixel_scale;
constexpr int kMask = agg::poly_subpixel_mask;

}  // namespace

bool CellRaster::Begin(double minX, double minY, double maxX, double maxY, int clipX1, int clipY1,
                       int clipX2, int clipY2, FillRule rule) {
  rule_ = rule;
  status_ = Status::Initial;
  escaped_ = false;
  empty_ = true;
  clipper_.clip_box(clipX1, clipY1, clipX2, clipY2);
  // Rounding to 24.8 moves a point by at most 1/512 pixel, and the clipper puts points on the
  // clip box's edges, right and bottom ones included: one cell of margin, cut to the clip box.
  // Cut in floating point, so that far points convert safely.
  auto cut = [](double v, int lo, int hi) { return int(std::clamp(v, double(lo) - 1, double(hi) + 1)); };
  const int x0 = std::max(clipX1, cut(std::floor(minX) - 1, clipX1, clipX2));
  const int x1 = std::min(clipX2, cut(std::floor(maxX) + 1, clipX1, clipX2));
  const int y0 = std::max(clipY1, cut(std::floor(minY) - 1, clipY1, clipY2));
  const int y1 = std::min(clipY2, cut(std::floor(maxY) + 1, clipY1, clipY2));
  if (x0 > x1 || y0 > y1) return true;  // outside the clip box: no coverage
  const int width = x1 - x0 + 1, height = y1 - y0 + 1;
  if (width > kMaxWidth || int64_t(width) * height > kMaxCells) return false;
  x0_ = x0, y0_ = y0, width_ = width, height_ = height;
  unclipped_ = minX >= clipX1 && maxX <= clipX2 && minY >= clipY1 && maxY <= clipY2;
  words_ = (width + 63) >> 6;
  // Every cell and bit is zero between paths (the sweep clears what it visits).
  const size_t cells = size_t(width) * size_t(height), words = size_t(words_) * size_t(height);
  if (cells_.size() < cells) cells_.resize(cells, Cell{0, 0});
  if (bits_.size() < words) bits_.resize(words, 0);
  if (covers_.size() < size_t(width)) covers_.resize(size_t(width));
  minRow_ = height;
  maxRow_ = -1;
  cur_ = nullptr;
  empty_ = false;
  return true;
}

void CellRaster::MoveTo(double x, double y) {
  Close();
  status_ = Status::MoveTo;
  if (unclipped_) {
    lastIX_ = startIX_ = agg::iround(x * kScale);
    lastIY_ = startIY_ = agg::iround(y * kScale);
    return;
  }
  clipper_.move_to(startX_ = x, startY_ = y);
}

void CellRaster::LineTo(double x, double y) {
  status_ = Status::LineTo;
  if (unclipped_) {
    const int ix = agg::iround(x * kScale), iy = agg::iround(y * kScale);
    line(lastIX_, lastIY_, ix, iy);
    lastIX_ = ix, lastIY_ = iy;
    return;
  }
  clipper_.line_to(*this, x, y);
}

void CellRaster::ClosePolygon() { Close(); }

void CellRaster::Close() {
  if (status_ != Status::LineTo) return;
  status_ = Status::Closed;
  if (unclipped_) {
    line(lastIX_, lastIY_, startIX_, startIY_);
    return;
  }
  clipper_.line_to(*this, startX_, startY_);
}

void CellRaster::Discard() {
  for (int r = minRow_; r <= maxRow_; ++r) {
    uint64_t* bits = bits_.data() + size_t(r) * size_t(words_);
    Cell* row = cells_.data() + size_t(r) * size_t(width_);
    for (int w = 0; w < words_; ++w) {
      for (uint64_t word = bits[w]; word; word &= word - 1) row[(w << 6) + __builtin_ctzll(word)] = Cell{0, 0};
      bits[w] = 0;
    }
  }
  empty_ = true;
}

// AGG's render_hline: the part of a line within one cell row, cell by cell. The cases of one
// cell are inlined into the line walk.
[[gnu::always_inline]] inline void CellRaster::RenderHline(int ey, int x1, int y1, int x2, int y2) {
  if (y1 == y2) {  // no height: only the cell changes
    SetCell(x2 >> kShift, ey);
    return;
  }
  if ((x1 >> kShift) == (x2 >> kShift)) {  // within one cell
    const int delta = y2 - y1;
    cur_->cover += delta;
    cur_->area += ((x1 & kMask) + (x2 & kMask)) * delta;
    return;
  }
  RenderRun(ey, x1, y1, x2, y2);
}

void CellRaster::RenderRun(int ey, int x1, int y1, int x2, int y2) {
  int ex1 = x1 >> kShift;
  const int ex2 = x2 >> kShift;
  const int fx1 = x1 & kMask;
  const int fx2 = x2 & kMask;
  int p = (kScale - fx1) * (y2 - y1);
  int first = kScale;
  int incr = 1;
  int dx = x2 - x1;
  if (dx < 0) {
    p = fx1 * (y2 - y1);
    first = 0;
    incr = -1;
    dx = -dx;
  }
  int delta = p / dx;
  int mod = p % dx;
  if (mod < 0) {
    delta--;
    mod += dx;
  }
  cur_->cover += delta;
  cur_->area += (fx1 + first) * delta;
  ex1 += incr;
  SetCell(ex1, ey);
  y1 += delta;
  if (ex1 != ex2) {
    p = kScale * (y2 - y1 + delta);
    int lift = p / dx;
    int rem = p % dx;
    if (rem < 0) {
      lift--;
      rem += dx;
    }
    mod -= dx;
    while (ex1 != ex2) {
      delta = lift;
      mod += rem;
      if (mod >= 0) {
        mod -= dx;
        delta++;
      }
      cur_->cover += delta;
      cur_->area += kScale * delta;
      y1 += delta;
      ex1 += incr;
      SetCell(ex1, ey);
    }
  }
  delta = y2 - y1;
  cur_->cover += delta;
  cur_->area += (fx2 + kScale - first) * delta;
}

// AGG's rasterizer_cells_aa::line. Lines never reach the length at which AGG splits them: the
// box is narrower (kMaxWidth) and every cell of a line lies between its end cells. Within the
// box every product and quotient fits in 32 bits (|dx| < 2^20, |dy| and 256 |dx| below 2^29),
// so the walk divides in 32 bits where AGG divides in 64, with the same results.
void CellRaster::line(int x1, int y1, int x2, int y2) {
  if (empty_ || escaped_) return;
  int ex1 = x1 >> kShift;
  const int ex2 = x2 >> kShift;
  int ey1 = y1 >> kShift;
  const int ey2 = y2 >> kShift;
  if (std::min(ex1, ex2) < x0_ || std::max(ex1, ex2) >= x0_ + width_ || std::min(ey1, ey2) < y0_ ||
      std::max(ey1, ey2) >= y0_ + height_) {
    escaped_ = true;
    return;
  }
  minRow_ = std::min(minRow_, std::min(ey1, ey2) - y0_);
  maxRow_ = std::max(maxRow_, std::max(ey1, ey2) - y0_);

  const int dx0 = x2 - x1;
  int dy = y2 - y1;
  const int fy1 = y1 & kMask;
  const int fy2 = y2 & kMask;

  SetCell(ex1, ey1);
  if (ey1 == ey2) {  // within one cell row
    RenderHline(ey1, x1, fy1, x2, fy2);
    return;
  }
  int incr = 1;
  int first;
  if (dx0 == 0) {  // vertical: one cell per row, the same cover and area in the inner rows
    const int two_fx = (x1 - (ex1 << kShift)) << 1;
    first = kScale;
    if (dy < 0) {
      first = 0;
      incr = -1;
    }
    int delta = first - fy1;
    cur_->cover += delta;
    cur_->area += two_fx * delta;
    ey1 += incr;
    SetCell(ex1, ey1);
    delta = first + first - kScale;
    const int area = two_fx * delta;
    while (ey1 != ey2) {
      cur_->cover += delta;  // AGG assigns: its cell is new here, ours may hold other lines
      cur_->area += area;
      ey1 += incr;
      SetCell(ex1, ey1);
    }
    delta = fy2 - kScale + first;
    cur_->cover += delta;
    cur_->area += two_fx * delta;
    return;
  }
  // Several cell rows.
  int p = (kScale - fy1) * dx0;
  first = kScale;
  if (dy < 0) {
    p = fy1 * dx0;
    first = 0;
    incr = -1;
    dy = -dy;
  }
  int delta = p / dy;
  int mod = p % dy;
  if (mod < 0) {
    delta--;
    mod += dy;
  }
  int x_from = x1 + delta;
  RenderHline(ey1, x1, fy1, x_from, first);
  ey1 += incr;
  SetCell(x_from >> kShift, ey1);
  if (ey1 != ey2) {
    p = kScale * dx0;
    int lift = p / dy;
    int rem = p % dy;
    if (rem < 0) {
      lift--;
      rem += dy;
    }
    mod -= dy;
    while (ey1 != ey2) {
      delta = lift;
      mod += rem;
      if (mod >= 0) {
        mod -= dy;
        delta++;
      }
      const int x_to = x_from + delta;
      RenderHline(ey1, x_from, kScale - first, x_to, first);
      x_from = x_to;
      ey1 += incr;
      SetCell(x_from >> kShift, ey1);
    }
  }
  RenderHline(ey1, x_from, kScale - first, x2, fy2);
}

}  // namespace dovagg
