// Canvas placement and the screen <-> canvas conversions.
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"

namespace engine {

// Converts between window pixels (y down from the top left) and canvas units (y up from the
// centre), using one scale taken from the screen height for both axes. The Canvas methods pass the
// device's current size to the two free functions, and LayOut fixes the node's placement before
// returning the rect.
Vec2 ScreenToCanvas(Vec2 screen, int screen_width, int screen_height) {
  if (screen_height <= 0) return {};
  float k = kCanvasReferenceHeight / float(screen_height);
  return {(screen.x - screen_width * 0.5f) * k, (screen_height * 0.5f - screen.y) * k};
}

Vec2 CanvasToScreen(Vec2 canvas, int screen_width, int screen_height) {
  float k = float(screen_height) / kCanvasReferenceHeight;
  return {canvas.x * k + screen_width * 0.5f, screen_height * 0.5f - canvas.y * k};
}

void Canvas::Awake() { LayOut(); }

Rect Canvas::rect() const {
  Device& device = engine().device();
  int w = device.screen_width(), h = device.screen_height();
  // Width follows the window's aspect: 1080 x 2400 pixels gives 1920 * 1080 / 2400 = 864 units. A
  // zero height would divide by zero, so the reference width stands in.
  float width = h > 0 ? kCanvasReferenceHeight * float(w) / float(h) : kCanvasReferenceWidth;
  return {-width * 0.5f, -kCanvasReferenceHeight * 0.5f, width, kCanvasReferenceHeight};
}

Rect Canvas::LayOut() {
  if (Node* n = node()) {
    // The camera sits on the world origin, so camera space and world space share their centre.
    n->local_position = {0, 0, n->local_position.z};
    n->local_euler = {};
    // 20 / 1920 is about 0.0104 world units per canvas unit.
    float s = kWorldScreenHeight / kCanvasReferenceHeight;
    n->local_scale = {s, s, s};
  }
  return rect();
}

Vec2 Canvas::ScreenToCanvasPoint(Vec2 screen) const {
  Device& device = engine().device();
  return ScreenToCanvas(screen, device.screen_width(), device.screen_height());
}

Vec2 Canvas::CanvasToScreenPoint(Vec2 canvas) const {
  Device& device = engine().device();
  return CanvasToScreen(canvas, device.screen_width(), device.screen_height());
}

}  // namespace engine
