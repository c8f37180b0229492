// Fill outlines. A radial sweep meets the rect's border on straight edges, so the hub, the border
// points at the start and end angles and every corner in between describe the filled part exactly.
#include "engine/ui/FillShape.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Where a ray from the centre at `degrees` leaves the unit square.
Vec2 BorderPoint(double degrees) {
  double a = degrees * 3.14159265358979323846 / 180.0;
  double c = std::cos(a), s = std::sin(a);
  double m = std::max(std::fabs(c), std::fabs(s));
  return {float(0.5 + 0.5 * c / m), float(0.5 + 0.5 * s / m)};
}

std::vector<Vec2> Quad(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

std::vector<Vec2> Radial(int origin, float amount, bool clockwise) {
  static constexpr double kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
  double start = kStart[std::clamp(origin, 0, 3)];
  double dir = clockwise ? -1 : 1;
  double sweep = amount * 360.0;
  std::vector<Vec2> out{{0.5f, 0.5f}, BorderPoint(start)};
  // Offset along the sweep from the start to the first corner (corners sit at 45 + 90k degrees).
  double first = std::fmod(std::fmod(dir * (45.0 - start), 90.0) + 90.0, 90.0);
  for (double d = first; d < sweep; d += 90.0) {
    double a = start + dir * d;
    double r = a * 3.14159265358979323846 / 180.0;
    out.push_back({std::cos(r) > 0 ? 1.0f : 0.0f, std::sin(r) > 0 ? 1.0f : 0.0f});
  }
  out.push_back(BorderPoint(start + dir * sweep));
  return out;
}

}  // namespace

std::vector<Vec2> FillOutline(FillMethod method, int origin, float amount, bool clockwise) {
  if (!(amount > 0)) return {};
  float f = std::min(amount, 1.0f);
  switch (method) {
    case FillMethod::Horizontal: return origin == 1 ? Quad(1 - f, 0, 1, 1) : Quad(0, 0, f, 1);
    case FillMethod::Vertical: return origin == 1 ? Quad(0, 1 - f, 1, 1) : Quad(0, 0, 1, f);
    case FillMethod::Radial360: return f >= 1 ? Quad(0, 0, 1, 1) : Radial(origin, f, clockwise);
  }
  return {};
}

}  // namespace engine
