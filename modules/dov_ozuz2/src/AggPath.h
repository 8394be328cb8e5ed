// The renderer's current path: the caller's commands kept in drawing units, flattened into
// polygons and polylines only when drawn, so the transformation and precision in force at
// DrawPath decide the result.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "AggGeometry.h"

namespace dovagg {

// Most segments one curve or ellipse is cut into, so that no coordinate can make flattening
// unbounded.
constexpr int kMaxCurveSegments = 4096;

class PathStore {
 public:
  void Reset();
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void QuadTo(double cx, double cy, double x, double y);
  void CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
  void AddEllipse(double cx, double cy, double rx, double ry, bool counterClockwise);
  void ClosePath();

  // True when nothing can be drawn: no command, or a coordinate that is not finite.
  bool Unusable() const { return ops_.empty() || poisoned_; }
  // Flattens into `out` (cleared first) so that curves stay within `tolerance` drawing units of
  // the true shape.
  void Flatten(double tolerance, FlatPath& out) const;

 private:
  enum class Op : uint8_t { Move, Line, Quad, Cubic, Ellipse, Close };
  void Push(Op op, std::initializer_list<double> args);

  std::vector<Op> ops_;
  std::vector<double> args_;
  bool poisoned_ = false;
};

// Segment counts for a flattening tolerance (at least 1, at most kMaxCurveSegments).
int QuadSegments(Point p0, Point p1, Point p2, double tolerance);
int CubicSegments(Point p0, Point p1, Point p2, Point p3, double tolerance);
int EllipseSegments(double rx, double ry, double tolerance);

}  // namespace dovagg
