/*
 * Turns a node into a screen point or rectangle and decides whether a touch there would arrive at
 * it. TapButton chains the pieces: CentreOf gives the point, Reaches checks it, and only then does
 * the event system tap. Both reach tests ask about covering views before they raycast.
 */
#include "game/ui/KeyTouch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace KeyTouch {

std::optional<engine::Vec2> CentreOf(const engine::Node& node) {
  auto* rect = node.GetComponent<engine::RectTransform>();
  if (!rect || !node.GetComponentInParent<engine::Canvas>()) return std::nullopt;
  return rect->ScreenCenter();
}

std::optional<engine::PixelRect> ScreenRectOf(const engine::Node& node) {
  auto* rt = node.GetComponent<engine::RectTransform>();
  auto* canvas = node.GetComponentInParent<engine::Canvas>();
  if (!rt || !canvas) return std::nullopt;
  const engine::Rect r = rt->LayOut();
  float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  // All four corners count because a rotated rect can have its extremes at any of them. At scale
  // 1, a 100 by 100 square turned 45 degrees is about 141 pixels wide, yet its min and max corners
  // alone would give a width of 0.
  for (engine::Vec2 corner :
       {r.min(), r.max(), engine::Vec2{r.x_min(), r.y_max()}, engine::Vec2{r.x_max(), r.y_min()}}) {
    const engine::Vec3 in_canvas = canvas->node()->WorldToLocal(node.LocalToWorld({corner.x, corner.y, 0}));
    const engine::Vec2 p = canvas->CanvasToScreenPoint(in_canvas.xy());
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  return engine::PixelRect{left, top, right - left, bottom - top};
}

namespace {

// Climbs from the hit to the root, so a hit on a button's child counts as the button. A null hit
// gives false.
bool Inside(const engine::Node* hit, const engine::Node& node) {
  for (const engine::Node* n = hit; n; n = n->parent())
    if (n == &node) return true;
  return false;
}

// A view the services show over the game (an advertisement) takes the touch before any element.
bool Covered(engine::Vec2 at) { return engine::Engine::Current().input().Covered(at); }

}  // namespace

bool Reaches(engine::Vec2 at, const engine::Node& node) {
  return !Covered(at) && Inside(engine::EventSystem::Raycast(at), node);
}

bool ReachesOrNothing(engine::Vec2 at, const engine::Node& node) {
  if (Covered(at)) return false;
  const engine::Node* hit = engine::EventSystem::Raycast(at);
  return !hit || Inside(hit, node);
}

bool TapButton(engine::EventSystem& events, const engine::Button* button) {
  if (!button || !button->node()->active_in_hierarchy()) return false;
  const std::optional<engine::Vec2> at = CentreOf(*button->node());
  // Tap receives only a point, so without this check it could press whatever lies over the button.
  if (!at || !Reaches(*at, *button->node())) return false;
  return events.Tap(*at);
}

}  // namespace KeyTouch
