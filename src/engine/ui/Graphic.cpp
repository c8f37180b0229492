// Shared graphic behaviour: tinting and the screen-point test used by the event system.
#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Multiplies the designer colour by the run-time tint, and hit-tests a window pixel by carrying it
// through canvas and world space into the node's own space.
Color Graphic::TintedColor() const {
  return {color.r * state_tint.r, color.g * state_tint.g, color.b * state_tint.b, color.a * state_tint.a};
}

bool Graphic::ContainsScreenPoint(Vec2 screen) const {
  Node* n = node();
  if (!n) return false;
  auto* rt = n->GetComponent<RectTransform>();
  auto* canvas = n->GetComponentInParent<Canvas>();
  if (!rt || !canvas) return false;
  // Comes before the conversions because layout can move the node, and WorldToLocal depends on
  // where it is.
  Rect r = rt->LayOut();
  Vec2 c = canvas->ScreenToCanvasPoint(screen);
  Vec3 world = canvas->node()->LocalToWorld({c.x, c.y, 0});
  // Takes the node's own depth, so a z offset from the canvas doesn't shift the tested point.
  Vec3 local = n->WorldToLocal({world.x, world.y, n->position().z});
  return r.Contains(local.xy());
}

void Graphic::GraphicFields(FieldVisitor& v) {
  v.Field("color", color);
  v.Field("raycast_target", raycast_target);
}

}  // namespace engine
