// The SDL renderer's painter for overlays: rectangles, circles, pictures and text in output pixels,
// drawn with the renderer's own textures, font and triangle fans.
#pragma once

#include "engine/render/Overlay.h"

namespace engine {

class SdlRenderer;

class SdlOverlayPainter final : public OverlayPainter {
 public:
  // Paints into `renderer`'s target, `width` x `height` output pixels.
  SdlOverlayPainter(SdlRenderer& renderer, int width, int height) : r_(renderer), width_(width), height_(height) {}

  int width() const override { return width_; }
  int height() const override { return height_; }
  void FillRect(const PixelRect& rect, Color color, float radius = 0) override;
  void FillCircle(Vec2 centre, float radius, Color color) override;
  void FillFan(std::span<const Vec2> points, Color color) override;
  bool DrawPicture(const std::string& path, const PixelRect& rect, float alpha = 1) override;
  void DrawText(std::string_view text, const PixelRect& rect, float pixel_size, Color color,
                OverlayAlign align = OverlayAlign::Center) override;

 private:
  SdlRenderer& r_;
  int width_, height_;
};

}  // namespace engine
