#include "engine/render/SceneDraw.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/draw/Drawable.h"
#include "engine/ui/RectTransform.h"

namespace engine {

SceneDraw::DrawUse SceneDraw::UseOf(const Component& c) {
  auto [it, fresh] = uses_.try_emplace(&typeid(c), DrawUse::None);
  if (!fresh) return it->second;
  // What a type can be cast to is fixed, so each type is asked once.
  if (dynamic_cast<const Drawable*>(&c)) it->second = DrawUse::Draws;
  else if (dynamic_cast<const RectTransform*>(&c)) it->second = DrawUse::LaysOut;
  else if (dynamic_cast<const CanvasGroup*>(&c)) it->second = DrawUse::Fades;
  return it->second;
}

void SceneDraw::List(Engine& engine, const CameraView& view, DrawContext& context) {
  view_ = view;
  for (Scene* scene : engine.scenes().LoadedScenes())
    for (size_t i = 0; i < scene->root_count(); ++i) ListNode(*scene->root(i), GroupState{}, context);
}

ScreenTransform SceneDraw::NodeToScreen(const Node& node) const {
  Vec2 o = view_.WorldToScreen(node.LocalToWorld({0, 0, 0}));
  Vec2 x = view_.WorldToScreen(node.LocalToWorld({1, 0, 0})) - o;
  Vec2 y = view_.WorldToScreen(node.LocalToWorld({0, 1, 0})) - o;
  return {x.x, x.y, y.x, y.y, o.x, o.y};
}

void SceneDraw::ListNode(const Node& node, GroupState groups, DrawContext& context) {
  if (!node.IsAlive() || !node.active_in_hierarchy()) return;
  const RectTransform* rect = nullptr;
  bool grouped = false;
  // This node's drawables go on top of the ancestors' (whose own are drawn already), so one buffer
  // serves the whole walk.
  const size_t first = drawables_.size();
  for (auto& owned : node.components()) {
    if (!owned->IsAlive()) continue;
    switch (UseOf(*owned)) {
      case DrawUse::Draws: drawables_.push_back(static_cast<const Drawable*>(owned.get())); break;
      case DrawUse::LaysOut:
        if (!rect) rect = static_cast<const RectTransform*>(owned.get());
        break;
      case DrawUse::Fades: grouped = true; break;
      case DrawUse::None: break;
    }
  }
  if (grouped) groups = ApplyGroups(node, groups);
  if (drawables_.size() > first && !(groups.alpha <= 0)) {
    context.to_screen = NodeToScreen(node);
    context.alpha = groups.alpha;
    context.rect = rect ? &rect->rect() : nullptr;
    for (size_t i = first; i < drawables_.size(); ++i)
      if (drawables_[i]->IsActiveAndEnabled()) drawables_[i]->Draw(context);
  }
  drawables_.resize(first);
  // A group at alpha 0 hides its subtree unless a child group ignores it.
  for (auto& child : node.children()) ListNode(*child, groups, context);
}

}  // namespace engine
