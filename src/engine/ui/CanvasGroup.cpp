// Canvas group inheritance.
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Node.h"

namespace engine {

void CanvasGroup::Fields(FieldVisitor& v) {
  v.Field("alpha", alpha);
  v.Field("blocks_raycasts", blocks_raycasts);
  v.Field("interactable", interactable);
  v.Field("ignore_parent_groups", ignore_parent_groups);
}

GroupState ApplyGroups(const Node& node, GroupState state) {
  for (auto* group : node.GetComponents<CanvasGroup>()) {
    if (!group->enabled()) continue;
    // Discards everything inherited from above, then this group's own settings still apply.
    if (group->ignore_parent_groups) state = GroupState{};
    state.alpha *= group->alpha;
    state.blocks_raycasts = state.blocks_raycasts && group->blocks_raycasts;
    state.interactable = state.interactable && group->interactable;
  }
  return state;
}

// Recurses to the root first, so groups apply from the top down and a lower one can reset the
// state. Alphas multiply: 0.5 under 0.5 gives 0.25.
GroupState ResolveGroups(const Node* node) {
  if (!node) return {};
  return ApplyGroups(*node, ResolveGroups(node->parent()));
}

}  // namespace engine
