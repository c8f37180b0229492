// The root of a UI tree: drawn in camera space with a 1080 x 1920 reference resolution matched on
// height, so 1920 canvas units always span the screen's height and canvas, world and screen
// positions convert exactly.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

namespace engine {

// Canvas units the screen's height always spans.
constexpr float kCanvasReferenceHeight = 1920;
// The reference width the layout was designed for (portrait 9:16).
constexpr float kCanvasReferenceWidth = 1080;
// World units the screen's height spans (twice the main camera's orthographic size).
constexpr float kWorldScreenHeight = 20;

// A point in canvas units relative to the canvas centre (y up) for a window of w x h pixels.
Vec2 ScreenToCanvas(Vec2 screen, int screen_width, int screen_height);
// The window pixel (origin top-left, y down) of a canvas point.
Vec2 CanvasToScreen(Vec2 canvas, int screen_width, int screen_height);

class Canvas : public Component {
  MIXSTAGE_COMPONENT(Canvas, "Canvas")

 public:
  // The canvas's own rect, centred on its node: 1920 tall, as wide as the window's aspect makes it.
  Rect rect() const;
  // Puts the node at the camera centre with the canvas-unit-to-world scale, and returns rect(): what
  // the rects below lay out in.
  Rect LayOut();
  // Conversions for the engine's current screen size.
  Vec2 ScreenToCanvasPoint(Vec2 screen) const;
  // The inverse of ScreenToCanvasPoint.
  Vec2 CanvasToScreenPoint(Vec2 canvas) const;

 protected:
  void Awake() override;
};

}  // namespace engine
