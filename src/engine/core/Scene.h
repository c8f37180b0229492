// A scene: a named tree of root nodes. Built first (nodes, components, fields wired), then activated.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

class Scene {
 public:
  Scene(std::string name, int build_index);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int build_index() const { return build_index_; }
  bool activated() const { return activated_; }

  // Creates a root node as the last root.
  Node* CreateRoot(std::string name);
  // Moves every child of `holder` (a detached tree's holder, left empty) after the last root, in order.
  void AdoptRoots(Node& holder);
  size_t root_count() const { return holder_->child_count(); }
  Node* root(size_t i) const { return holder_->child(i); }
  // The node at a path from the scene root ("Canvas/Stage/_btnHome"); null if none.
  Node* Find(std::string_view path) const;
  // The hidden node that holds the roots.
  Node* holder() const { return holder_.get(); }

  // Awake, then OnEnable, on every component of active nodes in tree order.
  void Activate();

 private:
  friend class SceneManager;
  std::string name_;
  int build_index_;
  bool activated_ = false;
  std::unique_ptr<Node> holder_;
};

}  // namespace engine
