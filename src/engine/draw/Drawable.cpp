// The context's ops carry the frame pixels they may touch, for back-ends that draw only what changed.
#include "engine/draw/Drawable.h"

#include <algorithm>
#include <cmath>

namespace engine {

float ScreenTransform::scale() const { return std::sqrt(ax * ax + ay * ay); }

PixelBox DrawContext::PixelsCovered(float x0, float y0, float x1, float y1, int margin) const {
  const float left = std::max(0.0f, std::floor(x0) - float(margin)),
              top = std::max(0.0f, std::floor(y0) - float(margin));
  const float right = std::min(float(width_), std::ceil(x1) + 1), bottom = std::min(float(height_), std::ceil(y1) + 1);
  if (!(left < right && top < bottom)) return {};
  return {int(left), int(top), int(right - left), int(bottom - top)};
}

void DrawContext::AddFan(TextureRef texture, std::span<const Vec2> points, std::span<const Vec2> uvs, Color color) {
  if (points.size() < 3 || uvs.size() < points.size()) return;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Vec2& p : points) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  // A pixel of margin: rectangles are drawn over the pixels of their edges truncated to whole pixels,
  // triangles over the pixels whose centres they cover.
  list_.AddFan(texture, points, uvs, ToRgba8(color), PixelsCovered(x0, y0, x1, y1, 1));
}

void DrawContext::AddMesh(TextureRef texture, std::span<const DrawVertex> vertices, std::span<const int> indices) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const DrawVertex& v : vertices) {
    x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
    y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
  }
  list_.AddMesh(texture, vertices, indices, PixelsCovered(x0, y0, x1, y1, 0));
}

}  // namespace engine
