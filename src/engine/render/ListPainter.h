// The painter overlays draw with (Overlay.h): rectangles, circles, pictures and text in output pixels,
// listed into the frame's draw list after the scenes, as the scenes' own pictures and texts are.
#pragma once

#include "engine/render/Overlay.h"

namespace engine {

class DrawContext;

class ListPainter final : public OverlayPainter {
 public:
  // Lists into `context` (its transform, opacity and rect are not used), `width` x `height` output pixels.
  ListPainter(DrawContext& context, int width, int height) : context_(context), width_(width), height_(height) {}

  int width() const override { return width_; }
  int height() const override { return height_; }
  void FillRect(const PixelRect& rect, Color color, float radius = 0) override;
  void FillCircle(Vec2 centre, float radius, Color color) override;
  void FillFan(std::span<const Vec2> points, Color color) override;
  bool DrawPicture(const std::string& path, const PixelRect& rect, float alpha = 1) override;
  void DrawText(std::string_view text, const PixelRect& rect, float pixel_size, Color color,
                OverlayAlign align = OverlayAlign::Center) override;

 private:
  // Texture coordinates for `n` points of a flat fill (they sample nothing).
  std::span<const Vec2> Flat(size_t n);

  DrawContext& context_;
  int width_, height_;
};

}  // namespace engine
