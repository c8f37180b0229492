// Moves that survive rect layout.
#include "engine/ui/NodePlacement.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void PlaceLocal(Node* node, Vec3 local) {
  if (!node) return;
  if (RectTransform* rect = node->GetComponent<RectTransform>(); rect && LayOutForChildren(node->parent())) {
    rect->LayOut();  // so local_position is where the anchored position puts the node now
    const Vec3 laid = node->local_position;
    rect->anchored_position = rect->anchored_position + Vec2{local.x - laid.x, local.y - laid.y};
  }
  node->local_position = local;
}

void PlaceWorld(Node* node, Vec3 world) {
  if (!node) return;
  Node* parent = node->parent();
  if (!parent) return PlaceLocal(node, world);
  LaidOutPosition(parent);  // the parents' rects place them; their stale positions would skew the point
  PlaceLocal(node, parent->WorldToLocal(world));
}

Vec3 LaidOutPosition(Node* node) {
  if (!node) return {};
  for (Node* n = node; n; n = n->parent())
    if (RectTransform* rect = n->GetComponent<RectTransform>()) {
      rect->LayOut();
      break;
    }
  return node->position();
}

}  // namespace engine
