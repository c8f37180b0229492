// Moves that survive rect layout.
#include "game/stage/NodePlacement.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

void PlaceLocal(engine::Node* node, engine::Vec3 local) {
  if (!node) return;
  if (engine::RectTransform* rect = node->GetComponent<engine::RectTransform>();
      rect && engine::ParentLayoutRect(node->parent())) {
    rect->rect();  // lays out, so local_position is where the anchored position puts the node now
    const engine::Vec3 laid = node->local_position;
    rect->anchored_position = rect->anchored_position + engine::Vec2{local.x - laid.x, local.y - laid.y};
  }
  node->local_position = local;
}

void PlaceWorld(engine::Node* node, engine::Vec3 world) {
  if (!node) return;
  engine::Node* parent = node->parent();
  if (!parent) return PlaceLocal(node, world);
  LaidOutPosition(parent);  // the parents' rects place them; their stale positions would skew the point
  PlaceLocal(node, parent->WorldToLocal(world));
}

engine::Vec3 LaidOutPosition(engine::Node* node) {
  if (!node) return {};
  for (engine::Node* n = node; n; n = n->parent())
    if (engine::RectTransform* rect = n->GetComponent<engine::RectTransform>()) {
      rect->rect();
      break;
    }
  return node->position();
}
