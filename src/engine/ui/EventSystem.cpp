// Pointer event delivery: hit testing in draw order and the press / drag / click state machine.
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/KeyHandler.h"

namespace engine {

// Turns queued pointer and key input into handler calls on nodes. While the component is enabled,
// an input-phase hook passes pointer events to Process, which drives Press, Move and Release, and
// then offers the keys. Those three steps share data_ and pressed_, hit-test through Raycast and
// find receivers by walking up from the hit node.
template <class H>
Node* FindHandlerNode(Node* start) {
  for (Node* n = start; n; n = n->parent()) {
    if (!n->active_in_hierarchy()) continue;
    for (auto& c : n->components())
      if (c->IsAlive() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return n;
  }
  return nullptr;
}

// The template's body is in this source file, so a handler type that other sources look up needs
// an instantiation here, or the program fails to link.
template Node* FindHandlerNode<PointerDownHandler>(Node*);
template Node* FindHandlerNode<PointerUpHandler>(Node*);
template Node* FindHandlerNode<PointerEnterHandler>(Node*);
template Node* FindHandlerNode<PointerExitHandler>(Node*);
template Node* FindHandlerNode<PointerClickHandler>(Node*);
template Node* FindHandlerNode<BeginDragHandler>(Node*);
template Node* FindHandlerNode<DragHandler>(Node*);
template Node* FindHandlerNode<EndDragHandler>(Node*);

namespace {

// Calls `fn` on every active handler of type H on the node. Handlers can destroy or move nodes, so
// the list is taken first and each is checked again before the call.
template <class H, class Fn>
void SendTo(Node* node, Fn fn) {
  // Null is an ordinary case: no handler was found, or a stored handle no longer has a node.
  if (!node) return;
  std::vector<Handle<Component>> targets;
  for (auto& c : node->components())
    if (dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  for (auto& h : targets) {
    Component* c = h.get();
    if (c && c->IsActiveAndEnabled()) fn(*dynamic_cast<H*>(c));
  }
}

// Sends to the nearest handler of type H from `start` up; returns the node that took it.
template <class H, class Fn>
Node* SendUp(Node* start, Fn fn) {
  Node* target = FindHandlerNode<H>(start);
  SendTo<H>(target, fn);
  return target;
}

// Visits a node before its children and overwrites `hit` on each match, so the last match in tree
// order wins and a parent keeps the hit only when nothing below it matches. `groups` is a copy, so
// one branch's switches don't leak into its siblings.
void RaycastNode(Node& node, Vec2 screen, GroupState groups, Node*& hit) {
  if (!node.active_in_hierarchy()) return;
  groups = ApplyGroups(node, groups);
  if (groups.blocks_raycasts) {
    for (auto* g : node.GetComponents<Graphic>())
      if (g->raycast_target && g->IsActiveAndEnabled() && g->ContainsScreenPoint(screen)) {
        hit = &node;
        break;
      }
  }
  // Children are visited even when this node's groups block hits, because a group below may ignore
  // its parents.
  for (auto& child : node.children()) RaycastNode(*child, screen, groups, hit);
}

// The active key handlers under `node`, in tree order.
void CollectKeyHandlers(Node& node, std::vector<Handle<Component>>& out) {
  if (!node.active_in_hierarchy()) return;
  for (auto& c : node.components())
    if (c->IsActiveAndEnabled() && dynamic_cast<KeyHandler*>(c.get())) out.emplace_back(c.get());
  for (auto& child : node.children()) CollectKeyHandlers(*child, out);
}

// The node and its ancestors, nearest first.
std::vector<Node*> Chain(Node* n) {
  std::vector<Node*> out;
  for (; n; n = n->parent()) out.push_back(n);
  return out;
}

}  // namespace

Node* EventSystem::Raycast(Vec2 screen) {
  Node* hit = nullptr;
  for (Scene* scene : Engine::Current().scenes().LoadedScenes())
    for (size_t i = 0; i < scene->root_count(); ++i) RaycastNode(*scene->root(i), screen, GroupState{}, hit);
  return hit;
}

void EventSystem::OnEnable() {
  // Registered under `this`, the key OnDisable uses to remove the hook.
  engine().loop().AddHook(FramePhase::Input, this, [this] { ProcessFrame(); });
}

void EventSystem::OnDisable() {
  engine().loop().RemoveHooks(this);
  // A press in progress is dropped here without sending pointer-up, end-drag or exit.
  pressed_ = false;
  data_ = PointerEventData{};
}

void EventSystem::ProcessFrame() {
  for (const PointerEvent& e : engine().input().Take()) {
    // Checked before each event because a handler may have disabled or destroyed this system;
    // returning also skips the keys.
    if (!IsAlive() || !IsActiveAndEnabled()) return;
    Process(e);
  }
  for (const KeyEvent& key : engine().input().TakeKeys()) {
    if (!IsAlive() || !IsActiveAndEnabled()) return;
    DeliverKey(key);
  }
}

bool EventSystem::DeliverKey(const KeyEvent& key) {
  // Handlers may destroy or move nodes: the list is taken first and each is checked again.
  std::vector<Handle<Component>> handlers;
  for (Scene* scene : engine().scenes().LoadedScenes())
    for (size_t i = 0; i < scene->root_count(); ++i) CollectKeyHandlers(*scene->root(i), handlers);
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
    Component* c = it->get();
    if (c && c->IsActiveAndEnabled() && dynamic_cast<KeyHandler*>(c)->OnKey(key, *this)) return true;
  }
  return false;
}

bool EventSystem::Tap(Vec2 at) {
  if (pressed_) return false;
  Process({PointerAction::Down, at});
  Process({PointerAction::Up, at});
  return true;
}

bool EventSystem::Drag(Vec2 from, Vec2 to) {
  if (pressed_) return false;
  Process({PointerAction::Down, from});
  // One move is enough to drag: from (100, 100) to (100, 400) is 300 pixels, past the default
  // threshold of 10, so begin-drag and drag both go out here. A distance under the threshold
  // leaves the gesture a possible click.
  Process({PointerAction::Move, to});
  Process({PointerAction::Up, to});
  return true;
}

void EventSystem::Process(const PointerEvent& event) {
  switch (event.action) {
    case PointerAction::Down:
      // A press without a release before it (a lost window focus) ends the old press first.
      if (pressed_) Release(data_.position);
      // Updates the hover at the new point before the press. pressed_ is false by now, so this
      // move can't start or continue a drag.
      Move(event.position);
      Press(event.position);
      break;
    case PointerAction::Move: Move(event.position); break;
    case PointerAction::Up:
      // A release at a new position counts as a move first, so the drag handler gets the last step
      // and a jump past the threshold still cancels the click.
      if (event.position != data_.position) Move(event.position);
      if (pressed_) Release(event.position);
      break;
  }
}

void EventSystem::UpdateHover(Node* hit) {
  Node* old = data_.pointer_enter.get();
  if (old == hit) return;
  std::vector<Node*> old_chain = Chain(old), new_chain = Chain(hit);
  auto contains = [](const std::vector<Node*>& v, Node* n) { return std::find(v.begin(), v.end(), n) != v.end(); };
  // Stored before any callback, so exit and enter handlers already see the new element. If the
  // pointer goes from a button to a label in the same panel, the button hears exit, the label
  // hears enter and the panel hears nothing.
  data_.pointer_enter = hit;
  // Exits go from the element outwards, enters from the outermost newly entered node inwards;
  // nodes both chains share keep the pointer and hear nothing.
  for (Node* n : old_chain) {
    if (contains(new_chain, n)) break;
    SendTo<PointerExitHandler>(n, [&](PointerExitHandler& h) { h.OnPointerExit(data_); });
  }
  std::vector<Node*> entered;
  for (Node* n : new_chain) {
    if (contains(old_chain, n)) break;
    entered.push_back(n);
  }
  for (auto it = entered.rbegin(); it != entered.rend(); ++it)
    SendTo<PointerEnterHandler>(*it, [&](PointerEnterHandler& h) { h.OnPointerEnter(data_); });
}

void EventSystem::Press(Vec2 at) {
  Node* hit = Raycast(at);
  // Set before the down handlers run, so a Tap or Drag called from one of them returns false.
  pressed_ = true;
  data_.position = data_.press_position = at;
  data_.delta = {};
  data_.dragging = false;
  data_.eligible_for_click = true;
  Node* down = SendUp<PointerDownHandler>(hit, [&](PointerDownHandler& h) { h.OnPointerDown(data_); });
  // Without a down handler, the nearest click handler becomes the pressed element, so Release has
  // a node to compare its click target with.
  data_.pointer_press = down ? down : FindHandlerNode<PointerClickHandler>(hit);
  // Chosen once per press: later moves go to this node even when the pointer has left it.
  data_.pointer_drag = FindHandlerNode<DragHandler>(hit);
}

void EventSystem::Move(Vec2 at) {
  // Must come before the position is overwritten, since it needs the previous one.
  data_.delta = at - data_.position;
  data_.position = at;
  UpdateHover(Raycast(at));
  // Without a drag handler the press stays eligible for a click however far the pointer moves.
  if (!pressed_ || !data_.pointer_drag) return;
  // Measures the straight line from the press point, not the path travelled. With the default
  // threshold of 10, a move of (6, 8) has length 10 and starts the drag, while (6, 7), about 9.2,
  // does not.
  if (!data_.dragging && (at - data_.press_position).Length() >= drag_threshold) {
    data_.dragging = true;
    data_.eligible_for_click = false;
    SendTo<BeginDragHandler>(data_.pointer_drag.get(), [&](BeginDragHandler& h) { h.OnBeginDrag(data_); });
  }
  if (data_.dragging) SendTo<DragHandler>(data_.pointer_drag.get(), [&](DragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::Release(Vec2 at) {
  Node* hit = Raycast(at);
  data_.position = at;
  data_.delta = {};
  Node* pressed = data_.pointer_press.get();
  SendTo<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.OnPointerUp(data_); });
  Node* click_target = FindHandlerNode<PointerClickHandler>(hit);
  // The click handler found from the release point must be the node that took the press. If a
  // child took the down but only its parent handles clicks, the two differ and no click is sent.
  if (pressed && data_.eligible_for_click && click_target == pressed)
    SendTo<PointerClickHandler>(pressed, [&](PointerClickHandler& h) { h.OnPointerClick(data_); });
  if (data_.dragging) SendTo<EndDragHandler>(data_.pointer_drag.get(), [&](EndDragHandler& h) { h.OnEndDrag(data_); });
  // Cleared after the callbacks, so up, click and end-drag handlers can still read the press state
  // in data_.
  pressed_ = false;
  data_.dragging = false;
  data_.eligible_for_click = false;
  data_.pointer_press.reset();
  data_.pointer_drag.reset();
}

void EventSystem::Fields(FieldVisitor& v) { v.Field("drag_threshold", drag_threshold); }

}  // namespace engine
