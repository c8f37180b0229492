// Moving nodes that may be laid out by a rect transform: the layout would otherwise put such a node
// back where its anchored position says, so the anchored position follows the move.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Node;

// Puts the node at `local` in its parent's space, keeping it there under rect layout.
void PlaceLocal(Node* node, Vec3 local);
// Puts the node at the world position `world`, keeping it there under rect layout.
void PlaceWorld(Node* node, Vec3 world);
// The node's world position after laying out its rect (and its parents'), when it has one.
Vec3 LaidOutPosition(Node* node);

}  // namespace engine
