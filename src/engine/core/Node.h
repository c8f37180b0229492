// A node of the scene tree: a name, an active flag, a 2D transform (position, rotation about z,
// scale), an ordered list of children (later siblings draw and hit above earlier ones) and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Scene;

class Node final : public Object {
 public:
  explicit Node(std::string name = "Node");
  ~Node() override;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

  // The parent node; null for a scene's root nodes and a template's root.
  Node* parent() const;
  // The scene the node is in; null for templates.
  Scene* scene() const { return scene_; }
  size_t child_count() const { return children_.size(); }
  Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  // Creates a child as the last sibling; it starts active.
  Node* AddChild(std::string name);
  // The descendant at a relative path of child names joined by "/" (list indices are child indices
  // when a name is all digits and no child has that name); null if there is none.
  Node* Find(std::string_view path) const;
  // Moves the node under `parent` (null: the root of its scene) as the last sibling. With
  // keep_world_position its world position stays; otherwise its local transform stays.
  void SetParent(Node* parent, bool keep_world_position = false);
  int index_in_parent() const;
  void MoveToIndex(int index);
  void MoveToLast();
  void MoveToFirst();
  // Names from the scene root joined by "/".
  std::string Path() const;

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return hierarchy_active_; }
  // True when the node belongs to an activated scene (its components receive callbacks).
  bool is_live() const;
  void SetActive(bool active);

  // Local transform: position in the parent's space, rotation in degrees (z turns in the plane), scale.
  Vec3 local_position;
  Vec3 local_euler;
  Vec3 local_scale{1, 1, 1};
  Vec3 position() const;  // world position
  void SetPosition(Vec3 world);
  float rotation_z() const;  // world rotation about z, degrees
  Vec3 world_scale() const;
  Vec3 LocalToWorld(Vec3 local) const;
  Vec3 WorldToLocal(Vec3 world) const;

  // Adds a component; on a live, active node it is awoken and enabled at once.
  Component* AddComponent(std::unique_ptr<Component> component);
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(std::make_unique<T>()));
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) out.push_back(t);
    return out;
  }
  // Depth-first from this node; inactive nodes are skipped unless include_inactive.
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const {
    if (!include_inactive && !hierarchy_active_ && !holder_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(include_inactive, out);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n && !n->holder_; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Lifecycle;
  friend class Scene;
  friend class Engine;
  friend class FrameLoop;
  friend class SceneManager;
  friend std::unique_ptr<Node> MakeTemplateHolder(std::string name);

  template <class T>
  void CollectInChildren(bool include_inactive, std::vector<T*>& out) const {
    if (!include_inactive && !hierarchy_active_ && !holder_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) out.push_back(t);
    for (auto& ch : children_) ch->CollectInChildren<T>(include_inactive, out);
  }
  // Re-derives scene and hierarchy-active flags below this node after a move or activation change.
  void RefreshHierarchy();

  std::string name_;
  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;
  bool holder_ = false;  // the hidden holder of a scene's or a template's roots
  bool active_self_ = true;
  bool hierarchy_active_ = true;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return node_ ? node_->GetComponent<T>() : nullptr;
}

// Destroys a node (with its subtree) or a component at the end of the frame.
void Destroy(Object* object);
// Destroys now: OnDisable, then OnDestroy, then handles read as gone. Memory is released once no
// frame phase is walking the tree any more.
void DestroyImmediate(Object* object);
// Copies a node tree (a template or a live node): components get copies of every field, references
// inside the copied tree point at the copies. The copy goes under `parent` (null: the root of the
// active scene) and, when live and active, is awoken and enabled.
Node* Instantiate(const Node& original, Node* parent = nullptr);
// A detached tree that holds templates (no scene, no callbacks); see Resources.
std::unique_ptr<Node> MakeTemplateHolder(std::string name);

}  // namespace engine
