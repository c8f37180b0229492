/*
 * Animates a popup's panel through its node's local scale and shifts the panel to an orientation's
 * anchor. PopIn and PopOut kill the node's running tweens first, so two of them never fight over
 * the scale. IsSettled reads that same scale instead of keeping a flag.
 */
#include "game/ui/PopupMotion.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"

namespace PopupMotion {

void PopIn(engine::RectTransform* panel, double seconds) {
  if (!panel) return;
  engine::Node* node = panel->node();
  auto& tweens = engine::Engine::Current().tweens();
  tweens.Kill(node);
  node->local_scale = {0, 0, 0};
  tweens.Scale(node, engine::Vec3{1, 1, 1}, seconds).SetEase(engine::Ease::OutBack);
}

void PopOut(engine::RectTransform* panel, double seconds, std::function<void()> done) {
  if (!panel) {
    if (done) done();
    return;
  }
  engine::Node* node = panel->node();
  auto& tweens = engine::Engine::Current().tweens();
  tweens.Kill(node);
  node->local_scale = {1, 1, 1};
  tweens.Scale(node, engine::Vec3{0, 0, 0}, seconds).SetEase(engine::Ease::InBack).OnComplete(std::move(done));
}

// OutBack overshoots 1 before coming back, so a test for 1 or more would report the panel settled
// too early.
bool IsSettled(const engine::RectTransform* panel) { return panel && panel->node()->local_scale.x == 1.0f; }

void MoveToAnchor(engine::RectTransform* panel, const engine::Node* portrait, const engine::Node* landscape) {
  const bool upright = engine::Engine::Current().device().orientation() == engine::Orientation::Portrait;
  const engine::Node* anchor = upright ? portrait : landscape;
  if (!panel || !anchor) return;
  engine::Node* node = panel->node();
  // Laid out first, so both positions are current.
  panel->LayOut();
  if (auto* anchor_rect = anchor->GetComponent<engine::RectTransform>()) anchor_rect->LayOut();
  engine::Vec3 target = anchor->position();
  // Brought into the parent's space, where local_position is measured.
  if (node->parent()) target = node->parent()->WorldToLocal(target);
  // Adds the distance still to go, because anchored and local positions can have different
  // origins: anchored 10, local 110 and target 150 give 10 + 40 = 50.
  panel->anchored_position =
      panel->anchored_position + engine::Vec2{target.x - node->local_position.x, target.y - node->local_position.y};
}

}  // namespace PopupMotion
