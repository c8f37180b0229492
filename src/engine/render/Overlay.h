// Drawing above every scene: services that show views of their own over the game (advertisements,
// toasts, a review sheet) add an overlay; the renderer calls each after the scenes, in order, with a
// painter working in output pixels (origin top-left, y down). Frame-loop thread only.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Engine;

// A rectangle in output pixels, from its top-left corner.
struct PixelRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

enum class OverlayAlign { Left, Center, Right };

class OverlayPainter {
 public:
  virtual ~OverlayPainter() = default;
  // The output's size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  // A rectangle with rounded corners (radius 0: square).
  virtual void FillRect(const PixelRect& rect, Color color, float radius = 0) = 0;
  virtual void FillCircle(Vec2 centre, float radius, Color color) = 0;
  // Triangles fanning out from the first point: a convex polygon, or a star with its centre first.
  // Fewer than three points draw nothing.
  virtual void FillFan(std::span<const Vec2> points, Color color) = 0;
  // A picture file stretched over the rectangle; false when it cannot be loaded (nothing drawn).
  virtual bool DrawPicture(const std::string& path, const PixelRect& rect, float alpha = 1) = 0;
  // One line of text, `pixel_size` tall, vertically centred in the rectangle.
  virtual void DrawText(std::string_view text, const PixelRect& rect, float pixel_size, Color color,
                        OverlayAlign align = OverlayAlign::Center) = 0;
};

class Overlays {
 public:
  using Draw = std::function<void(OverlayPainter&)>;
  // The overlays of an engine, made on first use.
  static Overlays& Of(Engine& engine) { return *Shared(engine); }
  // The same, for owners that may outlive the engine's shared assets while it is torn down.
  static std::shared_ptr<Overlays> Shared(Engine& engine);

  // Adds an overlay for `owner`; lower `order` draws first (below).
  void Add(const void* owner, int order, Draw draw);
  void Remove(const void* owner);
  // Calls every overlay in order.
  void DrawAll(OverlayPainter& painter) const;
  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    const void* owner;
    int order;
    Draw draw;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
