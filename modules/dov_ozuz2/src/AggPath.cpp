// Flattening: curves are cut into equal parameter steps, as many as the bound of the chord
// error (h^2 / 8 * max |B''|) needs to stay within the tolerance; ellipses into equal angles.
#include "AggPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dovagg {

namespace {

int ClampSegments(double n) {
  if (!(n >= 1)) return 1;  // also NaN
  if (n >= kMaxCurveSegments) return kMaxCurveSegments;
  return static_cast<int>(std::ceil(n));
}

double SecondDifference(Point a, Point b, Point c) {
  return std::hypot(a.x - 2 * b.x + c.x, a.y - 2 * b.y + c.y);
}

// The points of a unit circle cut into n equal angles, cos and sin of 2 pi i / n, for the last
// few segment counts used: a repaint flattens the same ellipses again, and these are the same
// values the functions give anew.
const std::vector<Point>& UnitCircle(int n) {
  struct Entry {
    int n = 0;
    std::vector<Point> points;
  };
  constexpr size_t kEntries = 16;
  thread_local Entry cache[kEntries];
  thread_local size_t next = 0;
  for (const Entry& e : cache)
    if (e.n == n) return e.points;
  Entry& e = cache[next];
  next = (next + 1) % kEntries;
  e.n = 0;  // until filled: an allocation failure must not leave a short table behind
  e.points.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * std::numbers::pi * i / n;
    e.points[size_t(i)] = {std::cos(angle), std::sin(angle)};
  }
  e.n = n;
  return e.points;
}

}  // namespace

int QuadSegments(Point p0, Point p1, Point p2, double tolerance) {
  // B'' = 2 (p0 - 2 p1 + p2): error <= L / (4 n^2).
  return ClampSegments(std::sqrt(SecondDifference(p0, p1, p2) / (4 * tolerance)));
}

int CubicSegments(Point p0, Point p1, Point p2, Point p3, double tolerance) {
  // |B''| <= 6 max(L1, L2): error <= 3 L / (4 n^2).
  const double l = std::max(SecondDifference(p0, p1, p2), SecondDifference(p1, p2, p3));
  return ClampSegments(std::sqrt(0.75 * l / tolerance));
}

int EllipseSegments(double rx, double ry, double tolerance) {
  // A chord of a circle of radius r over the angle 2 pi / n lies r (1 - cos(pi / n)) inside.
  const double r = std::max(rx, ry);
  if (!(r > tolerance)) return 8;
  const double n = std::numbers::pi / std::acos(1 - tolerance / r);
  const int steps = ClampSegments(n);
  return std::max(8, (steps + 3) / 4 * 4);  // a multiple of 4 keeps the four quadrants alike
}

void PathStore::Reset() {
  ops_.clear();
  args_.clear();
  poisoned_ = false;
}

void PathStore::Push(Op op, std::initializer_list<double> args) {
  for (double a : args) {
    if (!std::isfinite(a)) poisoned_ = true;
  }
  ops_.push_back(op);
  args_.insert(args_.end(), args);
}

void PathStore::MoveTo(double x, double y) { Push(Op::Move, {x, y}); }
void PathStore::LineTo(double x, double y) { Push(Op::Line, {x, y}); }
void PathStore::QuadTo(double cx, double cy, double x, double y) {
  Push(Op::Quad, {cx, cy, x, y});
}
void PathStore::CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  Push(Op::Cubic, {c1x, c1y, c2x, c2y, x, y});
}
void PathStore::AddEllipse(double cx, double cy, double rx, double ry, bool counterClockwise) {
  Push(Op::Ellipse, {cx, cy, rx, ry, counterClockwise ? 1.0 : 0.0});
}
void PathStore::ClosePath() { Push(Op::Close, {}); }

void PathStore::Flatten(double tolerance, FlatPath& out) const {
  out.Clear();
  if (Unusable()) return;
  bool open = false;       // a subpath is being collected
  Point current{0, 0};     // the pen
  Point subStart{0, 0};    // where the open (or last closed) subpath began
  auto finish = [&](bool closed) {
    if (open) out.EndSub(closed);
    open = false;
  };
  auto ensureOpen = [&] {  // a segment without a subpath starts one at the pen
    if (open) return;
    out.BeginSub();
    out.Add(current);
    subStart = current;
    open = true;
  };
  const double* a = args_.data();
  for (Op op : ops_) {
    switch (op) {
      case Op::Move:
        finish(false);
        current = subStart = {a[0], a[1]};
        out.BeginSub();
        out.Add(current);
        open = true;
        a += 2;
        break;
      case Op::Line:
        ensureOpen();
        current = {a[0], a[1]};
        out.Add(current);
        a += 2;
        break;
      case Op::Quad: {
        ensureOpen();
        const Point p0 = current, p1{a[0], a[1]}, p2{a[2], a[3]};
        const int n = QuadSegments(p0, p1, p2, tolerance);
        for (int i = 1; i < n; ++i) {
          const double t = double(i) / n, u = 1 - t;
          out.Add({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                   u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
        }
        out.Add(p2);
        current = p2;
        a += 4;
        break;
      }
      case Op::Cubic: {
        ensureOpen();
        const Point p0 = current, p1{a[0], a[1]}, p2{a[2], a[3]}, p3{a[4], a[5]};
        const int n = CubicSegments(p0, p1, p2, p3, tolerance);
        for (int i = 1; i < n; ++i) {
          const double t = double(i) / n, u = 1 - t;
          const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
          out.Add({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                   b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
        }
        out.Add(p3);
        current = p3;
        a += 6;
        break;
      }
      case Op::Ellipse: {
        finish(false);
        const double cx = a[0], cy = a[1], rx = std::fabs(a[2]), ry = std::fabs(a[3]);
        const double dir = a[4] != 0 ? -1.0 : 1.0;
        a += 5;
        if (!(rx > 0) || !(ry > 0)) break;  // a flat ellipse encloses nothing
        const int n = EllipseSegments(rx, ry, tolerance);
        const std::vector<Point>& unit = UnitCircle(n);
        out.BeginSub();
        for (const Point& u : unit) out.Add({cx + rx * u.x, cy + dir * ry * u.y});
        out.EndSub(true);
        current = subStart = {cx + rx, cy};
        break;
      }
      case Op::Close:
        if (open) {
          finish(true);
          current = subStart;
        }
        break;
    }
  }
  finish(false);
}

}  // namespace dovagg
