// The orthographic camera: its orthographic size is half the world height the screen shows (10: the
// screen is 20 world units tall); the width follows the window's aspect. Screen positions are window
// pixels from the top-left corner, y down.
#pragma once

#include "engine/core/Component.h"

namespace engine {

// What a camera shows on a screen of a given size; usable without a Camera component.
struct CameraView {
  Vec2 center;                   // world position at the screen's centre
  float orthographic_size = 10;  // half the world height the screen shows
  // The screen in pixels.
  int screen_width = 540;
  int screen_height = 960;

  // World units to pixels.
  float pixels_per_unit() const { return screen_height / (2 * orthographic_size); }
  // The world point shown at a window pixel (z = 0).
  Vec3 ScreenToWorld(Vec2 screen) const;
  // The window pixel that shows a world point (depth is ignored: the projection is orthographic).
  Vec2 WorldToScreen(Vec3 world) const;
};

class Camera : public Component {
  MIXSTAGE_COMPONENT(Camera, "Camera")

 public:
  // Half the world height the screen shows.
  float orthographic_size = 10;
  // What the frame is cleared to.
  Color background{0, 0, 0, 1};

  // The first active camera of the loaded scenes, or null.
  static Camera* main();
  // The view for the engine's current screen size.
  CameraView view() const;
  Vec3 ScreenToWorld(Vec2 screen) const { return view().ScreenToWorld(screen); }
  Vec2 WorldToScreen(Vec3 world) const { return view().WorldToScreen(world); }

  // Lists the designer fields for cloning, dumps and binding.
  void Fields(FieldVisitor& v) override;
};

// The main camera's view, or the default view (size 10 on the origin) when there is no camera.
CameraView MainView(int screen_width, int screen_height);

}  // namespace engine
