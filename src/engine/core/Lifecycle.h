// Internal: the lifecycle rules of the scene tree (awake, enable, disable, destroy, attach). Used by
// Node, Scene, SceneManager and the frame loop; game code uses the public calls on Node instead.
#pragma once

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

class Lifecycle {
 public:
  // Brings every component below `top` to the state its node and flags ask for: Awake (once) on
  // active live nodes in tree order, then OnEnable / OnDisable in tree order; inactive nodes' tasks stop.
  static void Sync(Node* top);
  // The same for one component.
  static void SyncComponent(Component* c);
  // Destroys a node subtree or a component now.
  static void DestroyNow(Object* object);
  // Destroys every child of `parent` now, first to last, each as DestroyNow would (children added by
  // the callbacks too), and takes them off the list in one pass at the end: a scene of many roots
  // unloads in time linear in its size.
  static void DestroyChildren(Node* parent);
  // Moves every child of `from` (which keeps none) to the end of `parent`'s children, in order, and
  // syncs each.
  static void AttachChildren(Node* parent, Node* from);
  // Moves `child` (already detached) under `parent` at the end, and syncs it.
  static Node* Attach(Node* parent, std::unique_ptr<Node> child);
  // Detaches `child` from its parent and returns its ownership.
  static std::unique_ptr<Node> Detach(Node* child);
  // Copies a tree; see engine::Instantiate.
  static Node* Instantiate(const Node& original, Node* parent);
  // Every component below `top` in tree order (node, its components, then its children).
  static void Collect(Node* top, std::vector<Handle<Component>>& out);

 private:
  static void Apply(Component* c);
  // Disables and destroys every component below `n`, then marks the subtree destroyed; false when a
  // callback destroyed `n` meanwhile.
  static bool TearDown(Node* n);
  static void MarkTree(Node* n);
  static std::unique_ptr<Node> CloneTree(const Node& original, std::vector<std::pair<Component*, Component*>>& pairs,
                                         std::unordered_map<const Object*, Object*>& remap);
};

}  // namespace engine
