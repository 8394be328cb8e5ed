// Geometry shared by the vector renderer's stages: points, the affine transformation, and the
// flattened path (polygons and polylines in one point array) that every stage hands on.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace dovagg {

struct Point {
  double x;
  double y;
};

// x' = sx * x + shx * y + tx, y' = shy * x + sy * y + ty.
struct Affine {
  double sx = 1, shy = 0, shx = 0, sy = 1, tx = 0, ty = 0;

  Point Apply(Point p) const { return {sx * p.x + shx * p.y + tx, shy * p.x + sy * p.y + ty}; }
  // Appends a scaling: applied after what the transformation already does.
  void AppendScale(double x, double y) {
    sx *= x, shx *= x, tx *= x;
    shy *= y, sy *= y, ty *= y;
  }
  void AppendTranslate(double x, double y) { tx += x, ty += y; }
  // Largest stretch of a unit vector along the axes; what curve flattening must refine by.
  double ScaleFactor() const {
    return std::sqrt(std::max(sx * sx + shy * shy, shx * shx + sy * sy));
  }
  double Determinant() const { return sx * sy - shy * shx; }
  // this followed by next.
  Affine Then(const Affine& next) const {
    Affine r;
    r.sx = next.sx * sx + next.shx * shy;
    r.shx = next.sx * shx + next.shx * sy;
    r.tx = next.sx * tx + next.shx * ty + next.tx;
    r.shy = next.shy * sx + next.sy * shy;
    r.sy = next.shy * shx + next.sy * sy;
    r.ty = next.shy * tx + next.sy * ty + next.ty;
    return r;
  }
  // The inverse; false (and nothing changed) when the transformation is singular.
  bool Invert(Affine& out) const {
    const double det = Determinant();
    if (!(std::fabs(det) > 1e-300) || !std::isfinite(det)) return false;
    const double d = 1.0 / det;
    out.sx = sy * d;
    out.shy = -shy * d;
    out.shx = -shx * d;
    out.sy = sx * d;
    out.tx = -tx * out.sx - ty * out.shx;
    out.ty = -tx * out.shy - ty * out.sy;
    return true;
  }
};

// Subpaths stored back to back; `closed` marks polygons, the others are open polylines (a fill
// closes them implicitly).
struct FlatPath {
  struct Sub {
    uint32_t begin;
    uint32_t count;
    bool closed;
  };
  std::vector<Point> points;
  std::vector<Sub> subs;

  void Clear() {
    points.clear();
    subs.clear();
  }
  bool Empty() const { return subs.empty(); }
  void BeginSub() { open_begin_ = static_cast<uint32_t>(points.size()); }
  // Adds a point to the open subpath, dropping exact repeats of the previous one.
  void Add(Point p) {
    if (points.size() > open_begin_) {
      const Point& last = points.back();
      if (last.x == p.x && last.y == p.y) return;
    }
    points.push_back(p);
  }
  // Ends the open subpath; a closed one loses a last point equal to its first.
  void EndSub(bool closed) {
    uint32_t count = static_cast<uint32_t>(points.size()) - open_begin_;
    if (closed && count > 1) {
      const Point& first = points[open_begin_];
      const Point& last = points.back();
      if (first.x == last.x && first.y == last.y) {
        points.pop_back();
        --count;
      }
    }
    if (count == 0) return;
    subs.push_back({open_begin_, count, closed});
  }
  const Point* SubPoints(const Sub& s) const { return points.data() + s.begin; }

 private:
  uint32_t open_begin_ = 0;
};

}  // namespace dovagg
