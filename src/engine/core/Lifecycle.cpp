/*
 * Keeps component callbacks in step with the tree: a change of place or flags re-derives the
 * cached hierarchy state, then awakens, enables or disables the components below. Callbacks may
 * change the tree, so the walks collect handles first and look each one up again before use.
 * Destruction runs callbacks, marks objects destroyed, unlinks them and passes their ownership to
 * FreeAfterDispatch. Copying finishes the new tree before attaching it.
 */
#include "engine/core/Lifecycle.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace engine {

void Lifecycle::Collect(Node* top, std::vector<Handle<Component>>& out) {
  for (auto& c : top->components_) out.emplace_back(c.get());
  for (auto& ch : top->children_) Collect(ch.get(), out);
}

// enabled_state_ records which of OnEnable and OnDisable ran last, so a call with nothing changed
// runs neither.
void Lifecycle::Apply(Component* c) {
  Node* n = c->node_;
  bool running = n->is_live() && n->hierarchy_active_;
  bool should = running && c->enabled_ && c->awoken_;
  if (should && !c->enabled_state_) {
    // Set before the callback, so a nested Apply from inside OnEnable does not enable the
    // component twice.
    c->enabled_state_ = true;
    if (!c->started_) Engine::Current().QueueStart(c);
    c->OnEnable();
  } else if (!should && c->enabled_state_) {
    c->enabled_state_ = false;
    c->OnDisable();
  }
  // Tests running rather than should: a component switched off by its own flag keeps its tasks.
  if (!running && !c->tasks_.empty()) c->StopAllTasks();
}

void Lifecycle::Sync(Node* top) {
  // Must come first, as the steps below read the cached scene and activity flags.
  top->RefreshHierarchy();
  Engine& e = Engine::Current();
  e.MarkStructureChanged();
  if (!top->scene_) return;  // templates get no callbacks
  DispatchScope scope(e);
  std::vector<Handle<Component>> list;
  Collect(top, list);
  // Awake gets a pass of its own, so this call awakens the active part of the subtree before it
  // enables the first component.
  for (auto& h : list) {
    Component* c = h.get();
    if (!c || c->awoken_) continue;
    Node* n = c->node_;
    // Read afresh for each component, since an earlier Awake may have moved or deactivated the
    // node. One skipped here stays unawoken until a later sync finds its node active.
    if (n->is_live() && n->hierarchy_active_) {
      c->awoken_ = true;
      c->Awake();
    }
  }
  for (auto& h : list)
    if (Component* c = h.get()) Apply(c);
}

void Lifecycle::SyncComponent(Component* c) {
  Engine& e = Engine::Current();
  e.MarkStructureChanged();
  Node* n = c->node_;
  if (!n->scene_) return;
  DispatchScope scope(e);
  // Awake may destroy the component, so the handle is checked before Apply.
  Handle<Component> h(c);
  if (!c->awoken_ && n->is_live() && n->hierarchy_active_) {
    c->awoken_ = true;
    c->Awake();
  }
  if (h) Apply(c);
}

void Lifecycle::MarkTree(Node* n) {
  for (auto& c : n->components_) c->MarkDestroyed();
  for (auto& ch : n->children_) MarkTree(ch.get());
  n->MarkDestroyed();
  // Makes is_live() false for a destroyed node that is still in memory.
  n->scene_ = nullptr;
}

// Returns null when there is no parent to take the child from. The child keeps its old scene and
// activity flags until Attach syncs it.
std::unique_ptr<Node> Lifecycle::Detach(Node* child) {
  Node* p = child->parent_;
  if (!p) return nullptr;
  auto it = std::find_if(p->children_.begin(), p->children_.end(), [child](auto& u) { return u.get() == child; });
  if (it == p->children_.end()) return nullptr;
  std::unique_ptr<Node> owned = std::move(*it);
  p->children_.erase(it);
  child->parent_ = nullptr;
  Engine::Current().MarkStructureChanged();
  return owned;
}

Node* Lifecycle::Attach(Node* parent, std::unique_ptr<Node> child) {
  Node* n = child.get();
  n->parent_ = parent;
  parent->children_.push_back(std::move(child));
  Sync(n);
  return n;
}

void Lifecycle::AttachChildren(Node* parent, Node* from) {
  // Moved to a local list first, so callbacks run by Attach cannot alter the list being walked.
  std::vector<std::unique_ptr<Node>> moving = std::move(from->children_);
  from->children_.clear();
  Engine::Current().MarkStructureChanged();
  for (auto& child : moving) Attach(parent, std::move(child));
}

bool Lifecycle::TearDown(Node* n) {
  std::vector<Handle<Component>> list;
  Collect(n, list);
  // The whole subtree is disabled before the first OnDestroy runs.
  for (auto& h : list)
    if (Component* c = h.get(); c && c->enabled_state_) {
      c->enabled_state_ = false;
      c->OnDisable();
    }
  for (auto& h : list)
    if (Component* c = h.get()) {
      c->StopAllTasks();
      // A component that was never awoken gets no OnDestroy.
      if (c->awoken_) c->OnDestroy();
    }
  if (!n->IsAlive()) return false;  // destroyed by one of its own callbacks
  MarkTree(n);
  return true;
}

void Lifecycle::DestroyChildren(Node* parent) {
  Engine& e = Engine::Current();
  DispatchScope scope(e);
  // A child added by a callback survives the pass in kept, so the loop runs again until none is
  // left.
  while (!parent->children_.empty()) {
    // Taking each child off the front of the list as it goes would move the rest every time.
    std::vector<Handle<Node>> children;
    children.reserve(parent->children_.size());
    for (auto& child : parent->children_) children.emplace_back(child.get());
    // The parent check leaves alone a child that an earlier callback moved elsewhere.
    for (auto& h : children)
      if (Node* n = h.get(); n && n->parent_ == parent) TearDown(n);
    std::vector<std::unique_ptr<Node>> kept;
    for (auto& child : parent->children_) {
      if (child->IsAlive()) {
        kept.push_back(std::move(child));
        continue;
      }
      child->parent_ = nullptr;
      e.FreeAfterDispatch(std::move(child));
    }
    parent->children_ = std::move(kept);
    e.MarkStructureChanged();
  }
}

void Lifecycle::DestroyNow(Object* object) {
  if (!object || !object->IsAlive()) return;
  Engine& e = Engine::Current();
  DispatchScope scope(e);
  if (auto* n = dynamic_cast<Node*>(object)) {
    if (n->holder_) return;
    if (!TearDown(n)) return;
    if (auto owned = Detach(n)) e.FreeAfterDispatch(std::move(owned));
    return;
  }
  auto* c = dynamic_cast<Component*>(object);
  if (!c) return;
  if (c->enabled_state_) {
    c->enabled_state_ = false;
    c->OnDisable();
  }
  c->StopAllTasks();
  if (c->awoken_) c->OnDestroy();
  if (!c->IsAlive()) return;
  c->MarkDestroyed();
  Node* n = c->node_;
  auto it = std::find_if(n->components_.begin(), n->components_.end(), [c](auto& u) { return u.get() == c; });
  if (it != n->components_.end()) {
    std::unique_ptr<Object> owned(it->release());
    n->components_.erase(it);
    e.FreeAfterDispatch(std::move(owned));
  }
  e.MarkStructureChanged();
}

// Copies structure and flags but no component fields, because a field may refer to a part not
// copied yet. pairs and remap record what became of each original; destroyed parts are left out.
std::unique_ptr<Node> Lifecycle::CloneTree(const Node& original, std::vector<std::pair<Component*, Component*>>& pairs,
                                           std::unordered_map<const Object*, Object*>& remap) {
  auto copy = std::make_unique<Node>(original.name_);
  copy->active_self_ = original.active_self_;
  copy->local_position = original.local_position;
  copy->local_euler = original.local_euler;
  copy->local_scale = original.local_scale;
  remap[&original] = copy.get();
  for (auto& c : original.components_) {
    if (!c->IsAlive()) continue;
    std::unique_ptr<Component> cc = c->CreateSame();
    cc->node_ = copy.get();
    cc->enabled_ = c->enabled_;
    remap[c.get()] = cc.get();
    pairs.emplace_back(c.get(), cc.get());
    copy->components_.push_back(std::move(cc));
  }
  for (auto& ch : original.children_) {
    if (!ch->IsAlive()) continue;
    auto child = CloneTree(*ch, pairs, remap);
    child->parent_ = copy.get();
    copy->children_.push_back(std::move(child));
  }
  return copy;
}

Node* Lifecycle::Instantiate(const Node& original, Node* parent) {
  std::vector<std::pair<Component*, Component*>> pairs;
  std::unordered_map<const Object*, Object*> remap;
  std::unique_ptr<Node> copy = CloneTree(original, pairs, remap);
  // A reference to something inside the original tree becomes its copy; one to anything outside
  // stays as it is.
  auto lookup = [&remap](Object* o) -> Object* {
    auto it = remap.find(o);
    return it == remap.end() ? o : it->second;
  };
  for (auto& [from, to] : pairs) CopyFields(*from, *to, lookup);
  if (!parent) {
    SceneManager& scenes = Engine::Current().scenes();
    Scene* active = scenes.active_scene();
    if (!active) active = scenes.CreateScene("Untitled");
    parent = active->holder();
  }
  // Attached last, so Awake and OnEnable find the fields already filled in.
  return Attach(parent, std::move(copy));
}

}  // namespace engine
