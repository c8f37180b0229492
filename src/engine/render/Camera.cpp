// Camera lookups and the screen <-> world conversions.
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"

namespace engine {

// Flips y, as screen y grows downwards. In the default 540x960 view of size 10 a unit is 48
// pixels, so pixel (540, 0) maps to world (5.625, 10).
Vec3 CameraView::ScreenToWorld(Vec2 screen) const {
  float ppu = pixels_per_unit();
  return {center.x + (screen.x - screen_width * 0.5f) / ppu, center.y + (screen_height * 0.5f - screen.y) / ppu, 0};
}

Vec2 CameraView::WorldToScreen(Vec3 world) const {
  float ppu = pixels_per_unit();
  return {(world.x - center.x) * ppu + screen_width * 0.5f, screen_height * 0.5f - (world.y - center.y) * ppu};
}

Camera* Camera::main() {
  Engine* e = Engine::TryCurrent();
  return e ? e->scenes().FindActiveComponent<Camera>() : nullptr;
}

CameraView Camera::view() const {
  Device& d = engine().device();
  CameraView v;
  v.center = node() ? node()->position().xy() : Vec2{};
  // pixels_per_unit divides by this size, so zero or a negative value is replaced by 10.
  v.orthographic_size = orthographic_size > 0 ? orthographic_size : 10;
  v.screen_width = d.screen_width();
  v.screen_height = d.screen_height();
  return v;
}

CameraView MainView(int screen_width, int screen_height) {
  CameraView v;
  if (Camera* cam = Camera::main()) v = cam->view();
  // The caller's size replaces the device size that view() filled in; the camera supplies just
  // centre and scale.
  v.screen_width = screen_width;
  v.screen_height = screen_height;
  return v;
}

void Camera::Fields(FieldVisitor& v) {
  v.Field("orthographic_size", orthographic_size);
  v.Field("background", background);
}

}  // namespace engine
