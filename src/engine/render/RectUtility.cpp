// Rect-versus-screen-point test.
#include "engine/render/RectUtility.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine {

bool RectangleContainsScreenPoint(RectTransform& rect, Vec2 screen_point, const Camera* camera) {
  Node* node = rect.node();
  if (!node) return false;
  Rect r = rect.LayOut();
  Vec3 world = camera ? camera->ScreenToWorld(screen_point) : Vec3{screen_point.x, screen_point.y, 0};
  // Rotations are about z only, so every rect lies in a plane of constant depth: moving the point
  // along the depth axis onto it is setting its z.
  world.z = node->position().z;
  return r.Contains(node->WorldToLocal(world).xy());
}

}  // namespace engine
