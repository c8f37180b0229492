// An axis-aligned rectangle in some node's local space (canvas units for UI), y up.
#pragma once

#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine {

// x, y is the lower-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const Rect&) const = default;
  float x_min() const { return x; }
  float y_min() const { return y; }
  float x_max() const { return x + width; }
  float y_max() const { return y + height; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges count as inside, so a point on the shared edge of two siblings hits the later one.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// JSON as {"x","y","width","height"}, for dumps and designer data.
void to_json(Json& j, const Rect& r);
void from_json(const Json& j, Rect& r);

}  // namespace engine
