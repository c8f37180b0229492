// Screen-point tests against a RectTransform's rect, with or without a camera.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Camera;
class RectTransform;

// Whether a screen point falls inside the rect, laid out first. With a camera, the point is turned into the world
// point it shows; with none, the point is taken as a world point as it is. Either way it is then
// carried along the depth axis onto the rect's plane and tested in the rect's local space.
bool RectangleContainsScreenPoint(RectTransform& rect, Vec2 screen_point, const Camera* camera);

}  // namespace engine
