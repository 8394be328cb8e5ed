#include "AggStroker.h"

#include <agg_math_stroke.h>

#include <algorithm>
#include <cmath>

namespace dovagg {

namespace {

// Vertex sink for math_stroke: it only appends to the path being built (math_stroke clears its
// sink at the start of each join or cap, before adding, so clearing has nothing to undo here).
struct Sink {
  using value_type = agg::point_d;
  FlatPath* out;
  void remove_all() {}
  void add(const value_type& p) { out->Add({p.x, p.y}); }
};

using Stroker = agg::math_stroke<Sink>;

// Points closer than this to their predecessor are dropped: no direction can be taken from them.
constexpr double kMinSegment = 1e-9;

// Copies the subpath's points, dropping near repeats (and a closing point equal to the first).
void Distinct(const Point* p, uint32_t count, bool closed, std::vector<agg::vertex_dist>& v) {
  v.clear();
  for (uint32_t i = 0; i < count; ++i) {
    if (!v.empty() && std::hypot(p[i].x - v.back().x, p[i].y - v.back().y) <= kMinSegment)
      continue;
    v.emplace_back(p[i].x, p[i].y);
  }
  if (closed) {
    while (v.size() > 1 &&
           std::hypot(v.front().x - v.back().x, v.front().y - v.back().y) <= kMinSegment)
      v.pop_back();
  }
  for (size_t i = 0; i + 1 < v.size(); ++i)
    v[i].dist = std::hypot(v[i + 1].x - v[i].x, v[i + 1].y - v[i].y);
  if (!v.empty()) v.back().dist = std::hypot(v.front().x - v.back().x, v.front().y - v.back().y);
}

void Configure(Stroker& s, const StrokeStyle& style, double fullWidth) {
  switch (style.join) {
    case 0: s.line_join(agg::miter_join); break;
    case 1: s.line_join(agg::miter_join_revert); break;
    case 3: s.line_join(agg::bevel_join); break;
    default: s.line_join(agg::round_join); break;
  }
  s.line_cap(agg::butt_cap);
  s.miter_limit(style.miterLimit);
  // Round joins take about pi / sqrt(0.25 / (w * scale)) points a turn: keep w * scale bounded.
  const double halfWidth = std::fabs(fullWidth) * 0.5;
  double scale = style.approxScale;
  if (halfWidth * scale > 1 << 20) scale = (1 << 20) / halfWidth;
  s.approximation_scale(scale);
  s.width(fullWidth);
}

// Joins around a closed ring, forwards or backwards.
void ClosedSide(Stroker& s, Sink& sink, const std::vector<agg::vertex_dist>& v, bool backwards) {
  const size_t n = v.size();
  sink.out->BeginSub();
  for (size_t k = 0; k < n; ++k) {
    const size_t i = backwards ? n - 1 - k : k;
    const size_t prev = (i + n - 1) % n, next = (i + 1) % n;
    if (!backwards)
      s.calc_join(sink, v[prev], v[i], v[next], v[prev].dist, v[i].dist);
    else
      s.calc_join(sink, v[next], v[i], v[prev], v[i].dist, v[prev].dist);
  }
  sink.out->EndSub(true);
}

void OpenStroke(Stroker& s, Sink& sink, const std::vector<agg::vertex_dist>& v) {
  const size_t n = v.size();
  sink.out->BeginSub();
  s.calc_cap(sink, v[0], v[1], v[0].dist);
  for (size_t i = 1; i + 1 < n; ++i) s.calc_join(sink, v[i - 1], v[i], v[i + 1], v[i - 1].dist, v[i].dist);
  s.calc_cap(sink, v[n - 1], v[n - 2], v[n - 2].dist);
  for (size_t i = n - 2; i >= 1; --i) s.calc_join(sink, v[i + 1], v[i], v[i - 1], v[i].dist, v[i - 1].dist);
  sink.out->EndSub(true);
}

}  // namespace

double DoubleSignedArea(const Point* p, uint32_t count) {
  double sum = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const Point& a = p[i];
    const Point& b = p[(i + 1) % count];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

void StrokePaths(const FlatPath& in, const StrokeStyle& style, FlatPath& out) {
  if (!(std::fabs(style.width) > 0)) return;
  Stroker stroker;
  Configure(stroker, style, std::fabs(style.width));
  Sink sink{&out};
  thread_local std::vector<agg::vertex_dist> v;  // reused: no allocation per stroke
  for (const FlatPath::Sub& sub : in.subs) {
    Distinct(in.SubPoints(sub), sub.count, sub.closed, v);
    if (v.size() < 2) continue;  // a single point has no direction to stroke
    if (sub.closed && v.size() >= 3) {
      ClosedSide(stroker, sink, v, false);
      ClosedSide(stroker, sink, v, true);
    } else {
      OpenStroke(stroker, sink, v);
    }
  }
}

void GrowPaths(const FlatPath& in, double distance, const StrokeStyle& style, bool reverse,
               FlatPath& out) {
  double total = 0;
  for (const FlatPath::Sub& sub : in.subs) total += DoubleSignedArea(in.SubPoints(sub), sub.count);
  // math_stroke offsets to the left of the direction of travel, which is outward for a
  // positive (clockwise on screen) polygon.
  const double outward = total < 0 ? -1.0 : 1.0;
  Stroker stroker;
  Configure(stroker, style, 2 * distance * outward);
  Sink sink{&out};
  thread_local std::vector<agg::vertex_dist> v;  // reused: no allocation per stroke
  for (const FlatPath::Sub& sub : in.subs) {
    Distinct(in.SubPoints(sub), sub.count, true, v);
    if (v.size() < 3) continue;
    if (distance == 0) {
      out.BeginSub();
      for (size_t k = 0; k < v.size(); ++k) {
        const agg::vertex_dist& p = v[reverse ? v.size() - 1 - k : k];
        out.Add({p.x, p.y});
      }
      out.EndSub(true);
      continue;
    }
    const size_t before = out.subs.size();
    ClosedSide(stroker, sink, v, false);
    if (reverse && out.subs.size() > before) {
      const FlatPath::Sub& added = out.subs.back();
      std::reverse(out.points.begin() + added.begin, out.points.begin() + added.begin + added.count);
    }
  }
}

}  // namespace dovagg
