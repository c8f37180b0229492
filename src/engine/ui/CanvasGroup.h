// Alpha and input switches for a whole UI subtree. Groups combine down the tree: alphas multiply and a
// child group cannot re-enable input that an ancestor group turned off, unless it ignores its parents.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
  MIXSTAGE_COMPONENT(CanvasGroup, "CanvasGroup")

 public:
  // Opacity multiplied into everything below, 0..1.
  float alpha = 1;
  // Whether elements below receive pointer hits (an invisible group still catches them when true).
  bool blocks_raycasts = true;
  // Whether buttons below react.
  bool interactable = true;
  // Makes this group the top of the chain: groups above it stop counting.
  bool ignore_parent_groups = false;

  // Lists the designer fields for cloning, dumps and binding.
  void Fields(FieldVisitor& v) override;
};

// The combined effect of every enabled canvas group on a node and its ancestors.
struct GroupState {
  float alpha = 1;
  bool blocks_raycasts = true;
  bool interactable = true;
};

// Combines the groups from `node` up to the root (or the first that ignores its parents).
GroupState ResolveGroups(const Node* node);
// Applies the groups of one node on top of its parent's state, for walks that go down the tree.
GroupState ApplyGroups(const Node& node, GroupState parent);

}  // namespace engine
