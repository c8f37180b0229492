// Overlay shapes become convex fans (a back-end's fast path may copy plain rectangles).
#include "engine/render/ListPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/draw/Drawable.h"
#include "engine/draw/Glyphs.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
// Each rounded corner gets seven points, both ends included, so a rounded rectangle is a fan of
// 28.
constexpr int kCornerSegments = 6;
constexpr int kCircleSegments = 40;
// Texture coordinates of a whole picture's corners, bottom-left first as the fans' points run.
constexpr Vec2 kWholePicture[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

// Points of an arc around `c` from angle a0 to a1 (radians, y down).
void Arc(std::vector<Vec2>& out, Vec2 c, float radius, float a0, float a1, int segments) {
  // Runs to `segments` inclusive, so both ends of the arc are listed: segments + 1 points.
  for (int i = 0; i <= segments; ++i) {
    const float a = a0 + (a1 - a0) * float(i) / float(segments);
    out.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
  }
}

}  // namespace

void ListPainter::FillRect(const PixelRect& rect, Color color, float radius) {
  if (rect.width <= 0 || rect.height <= 0) return;
  // The early return above keeps the upper bound positive, as std::clamp needs it no lower than
  // the 0. A 100 x 20 rectangle asked for radius 30 gets 10, and its short sides become half
  // circles.
  radius = std::clamp(radius, 0.0f, std::min(rect.width, rect.height) * 0.5f);
  std::vector<Vec2>& points = context_.points;
  points.clear();
  const float l = rect.x, t = rect.y, rr = rect.x + rect.width, b = rect.y + rect.height;
  if (radius <= 0) {
    points = {{l, b}, {rr, b}, {rr, t}, {l, t}};
  } else {
    // With y down, angles grow clockwise on screen from the right: bottom-right corner first, then
    // bottom-left, top-left and top-right. The fan's own edges between one arc's end and the next
    // one's start make the straight sides, so the order of the four calls matters.
    Arc(points, {rr - radius, b - radius}, radius, 0, kPi * 0.5f, kCornerSegments);
    Arc(points, {l + radius, b - radius}, radius, kPi * 0.5f, kPi, kCornerSegments);
    Arc(points, {l + radius, t + radius}, radius, kPi, kPi * 1.5f, kCornerSegments);
    Arc(points, {rr - radius, t + radius}, radius, kPi * 1.5f, kPi * 2, kCornerSegments);
  }
  context_.AddFan(TextureRef{}, points, Flat(points.size()), color);
}

void ListPainter::FillCircle(Vec2 centre, float radius, Color color) {
  if (radius <= 0) return;
  std::vector<Vec2>& points = context_.points;
  points.clear();
  Arc(points, centre, radius, 0, kPi * 2, kCircleSegments);
  points.pop_back();  // the last point repeats the first
  context_.AddFan(TextureRef{}, points, Flat(points.size()), color);
}

void ListPainter::FillFan(std::span<const Vec2> points, Color color) {
  if (points.size() < 3) return;
  context_.AddFan(TextureRef{}, points, Flat(points.size()), color);
}

// The span points into the context's shared buffer, so it holds only until the next call refills
// it.
std::span<const Vec2> ListPainter::Flat(size_t n) {
  context_.uvs.assign(n, Vec2{0, 0});
  return context_.uvs;
}

bool ListPainter::DrawPicture(const std::string& path, const PixelRect& rect, float alpha) {
  const TextureRef texture = context_.resources().Picture(path);
  if (!texture) return false;
  const float l = rect.x, t = rect.y, rr = rect.x + rect.width, b = rect.y + rect.height;
  const Vec2 corners[] = {{l, b}, {rr, b}, {rr, t}, {l, t}};
  // White leaves the picture's own colours as they are; only alpha fades it.
  context_.AddFan(texture, corners, kWholePicture, Color{1, 1, 1, alpha});
  return true;
}

// Lays out a single line in two passes, first summing the advances, then placing the glyphs.
// Nothing wraps or clips: a line wider than `rect` runs out of it.
void ListPainter::DrawText(std::string_view text, const PixelRect& rect, float pixel_size, Color color,
                           OverlayAlign align) {
  Glyphs* glyphs = context_.resources().glyphs();
  if (text.empty() || !glyphs || !glyphs->ok()) return;
  Glyphs& fonts = *glyphs;
  // Glyphs are kept by whole pixel size, and a size such as 0.4 would round to 0, hence the floor
  // of 1.
  const int size = std::max(1, int(std::lround(pixel_size)));
  const std::u32string line = DecodeUtf8(std::string(text));
  float width = 0;
  for (char32_t ch : line)
    if (const Glyphs::Glyph* g = fonts.GetGlyph(size, ch, text)) width += float(g->advance);
  float pen = align == OverlayAlign::Left     ? rect.x
              : align == OverlayAlign::Center ? rect.x + (rect.width - width) * 0.5f
                                              : rect.x + rect.width - width;
  // Centres the line height, not the glyphs' own heights, so all glyphs share one top.
  const float top = rect.y + (rect.height - float(fonts.LineSkip(size))) * 0.5f;
  for (char32_t ch : line) {
    const Glyphs::Glyph* g = fonts.GetGlyph(size, ch, text);
    if (!g) continue;
    if (g->texture) {
      const float l = pen + float(g->offset_x), rr = l + float(g->width), b = top + float(g->height);
      const Vec2 corners[] = {{l, b}, {rr, b}, {rr, top}, {l, top}};
      context_.AddFan(g->texture, corners, kWholePicture, color);
    }
    // Moves on even without a texture, since the first pass counted this advance too.
    pen += float(g->advance);
  }
}

}  // namespace engine
