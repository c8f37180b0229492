/*
 * Holds the tree's links, path lookup, sibling order and transforms, and leaves callbacks to
 * Lifecycle. Roots hang below a hidden holder that parent() reports as null, which is where the
 * climbing methods for paths and transforms stop. Scene and activity are cached per node and
 * refreshed downwards after a change, while world values are worked out from the ancestors on each
 * call.
 */
#include "engine/core/Node.h"

#include <charconv>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() = default;

Node* Node::parent() const { return (parent_ && !parent_->holder_) ? parent_ : nullptr; }

bool Node::is_live() const { return scene_ && scene_->activated(); }

Node* Node::AddChild(std::string name) {
  auto child = std::make_unique<Node>(std::move(name));
  Node* raw = child.get();
  raw->parent_ = this;
  children_.push_back(std::move(child));
  // A new node has no components, so refreshing the flags is enough and no sync is needed.
  raw->RefreshHierarchy();
  if (auto* e = Engine::TryCurrent()) e->MarkStructureChanged();
  return raw;
}

static bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

Node* Node::Find(std::string_view path) const {
  const Node* n = this;
  while (!path.empty() && n) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty parts are skipped, so "a//b" finds the same node as "a/b"; an empty path gives this
    // node.
    if (part.empty()) continue;
    const Node* next = nullptr;
    for (auto& ch : n->children_)
      if (ch->name_ == part && ch->IsAlive()) {
        next = ch.get();
        break;
      }
    // A child's name wins over an index; with no child named "2", that part means the third child.
    if (!next && AllDigits(part)) {
      size_t index = 0;
      std::from_chars(part.data(), part.data() + part.size(), index);
      next = n->child(index);
    }
    n = next;
  }
  return const_cast<Node*>(n);
}

void Node::SetParent(Node* new_parent, bool keep_world_position) {
  if (holder_) return;
  if (!new_parent) {
    if (scene_) {
      new_parent = scene_->holder();
    } else {
      // Outside a scene, the root level is the nearest holder above.
      new_parent = parent_;
      while (new_parent && !new_parent->holder_) new_parent = new_parent->parent_;
    }
  }
  if (!new_parent) return;
  // Starts at new_parent itself, so making a node its own parent is refused too.
  for (const Node* p = new_parent; p; p = p->parent_)
    if (p == this) {
      Log::Error("SetParent: a node cannot become a child of its own descendant (" + name_ + ")");
      return;
    }
  // Read before detaching, while the old ancestors can still be reached.
  Vec3 world = position();
  auto owned = Lifecycle::Detach(this);
  if (!owned) return;
  Lifecycle::Attach(new_parent, std::move(owned));
  if (keep_world_position) SetPosition(world);
}

int Node::index_in_parent() const {
  if (!parent_) return 0;
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return int(i);
  return 0;
}

// index is the place after the move: in A B C D, moving A to 2 gives B C A D. Values out of range
// are clamped.
void Node::MoveToIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  int from = index_in_parent();
  index = std::clamp(index, 0, int(list.size()) - 1);
  if (from == index) return;
  auto owned = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + index, std::move(owned));
  if (auto* e = Engine::TryCurrent()) e->MarkStructureChanged();
}

void Node::MoveToLast() { MoveToIndex(parent_ ? int(parent_->children_.size()) - 1 : 0); }
void Node::MoveToFirst() { MoveToIndex(0); }

std::string Node::Path() const {
  if (holder_) return "";
  const Node* p = parent();
  return p ? p->Path() + "/" + name_ : name_;
}

void Node::SetActive(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  Lifecycle::Sync(this);
}

void Node::RefreshHierarchy() {
  // A holder keeps its own scene and activity, from which the roots below it derive theirs.
  // Parents are refreshed before children because each child reads its parent's result.
  if (!holder_) {
    scene_ = parent_ ? parent_->scene_ : nullptr;
    hierarchy_active_ = active_self_ && (parent_ ? parent_->hierarchy_active_ : true);
  }
  for (auto& ch : children_) ch->RefreshHierarchy();
}

namespace {

// Scales, then rotates about z, then translates. With scale 2, rotation 90 and position (10, 0),
// the point (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
Vec3 LocalToParent(const Node& n, Vec3 p) {
  float sx = p.x * n.local_scale.x, sy = p.y * n.local_scale.y;
  float a = n.local_euler.z * kDegToRad;
  float c = std::cos(a), s = std::sin(a);
  return {sx * c - sy * s + n.local_position.x, sx * s + sy * c + n.local_position.y,
          p.z * n.local_scale.z + n.local_position.z};
}

// Undoes LocalToParent in reverse order, so the two must change together.
Vec3 ParentToLocal(const Node& n, Vec3 p) {
  float dx = p.x - n.local_position.x, dy = p.y - n.local_position.y;
  float a = -n.local_euler.z * kDegToRad;
  float c = std::cos(a), s = std::sin(a);
  float rx = dx * c - dy * s, ry = dx * s + dy * c;
  // A zero scale has no inverse; the tiny divisor avoids dividing by zero, and a zero offset still
  // gives 0.
  auto safe = [](float v) { return v == 0 ? 1e-12f : v; };
  return {rx / safe(n.local_scale.x), ry / safe(n.local_scale.y), (p.z - n.local_position.z) / safe(n.local_scale.z)};
}

}  // namespace

Vec3 Node::LocalToWorld(Vec3 local) const {
  Vec3 p = LocalToParent(*this, local);
  const Node* par = parent();
  return par ? par->LocalToWorld(p) : p;
}

Vec3 Node::WorldToLocal(Vec3 world) const {
  const Node* par = parent();
  // The outermost ancestor is undone first, the reverse of LocalToWorld.
  Vec3 in_parent = par ? par->WorldToLocal(world) : world;
  return ParentToLocal(*this, in_parent);
}

Vec3 Node::position() const {
  const Node* par = parent();
  // local_position is already in the parent's space, so the climb starts at the parent.
  return par ? par->LocalToWorld(local_position) : local_position;
}

void Node::SetPosition(Vec3 world) {
  const Node* par = parent();
  local_position = par ? par->WorldToLocal(world) : world;
}

float Node::rotation_z() const {
  const Node* par = parent();
  // Angles are summed without wrapping: 270 under 180 gives 450.
  return local_euler.z + (par ? par->rotation_z() : 0.0f);
}

Vec3 Node::world_scale() const {
  const Node* par = parent();
  Vec3 s = par ? par->world_scale() : Vec3{1, 1, 1};
  // Multiplied axis by axis, without regard to rotation.
  return {s.x * local_scale.x, s.y * local_scale.y, s.z * local_scale.z};
}

Component* Node::AddComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->node_ = this;
  components_.push_back(std::move(component));
  // Without an engine the component is only stored, and a later sync can awaken it.
  if (Engine::TryCurrent()) Lifecycle::SyncComponent(c);
  return c;
}

void Destroy(Object* object) {
  if (object && object->IsAlive()) Engine::Current().QueueDestroy(object);
}

void DestroyImmediate(Object* object) { Lifecycle::DestroyNow(object); }

Node* Instantiate(const Node& original, Node* parent) { return Lifecycle::Instantiate(original, parent); }

std::unique_ptr<Node> MakeTemplateHolder(std::string name) {
  auto holder = std::make_unique<Node>(std::move(name));
  // With no scene set, nodes below get none either, so Sync runs no callbacks on them.
  holder->holder_ = true;
  return holder;
}

}  // namespace engine
