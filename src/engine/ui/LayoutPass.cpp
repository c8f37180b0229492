// One walk down the tree: each rect is laid out in what its parent laid out, so no rect is laid out
// twice and no parent chain is walked again.
#include "engine/ui/LayoutPass.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

LayoutPass::LayoutUse LayoutPass::UseOf(const Component& c) {
  auto [it, fresh] = uses_.try_emplace(&typeid(c), LayoutUse::None);
  if (!fresh) return it->second;
  // What a type can be cast to is fixed, so each type is asked once.
  if (dynamic_cast<const RectTransform*>(&c)) it->second = LayoutUse::Rect;
  else if (dynamic_cast<const Canvas*>(&c)) it->second = LayoutUse::Canvas;
  return it->second;
}

void LayoutPass::Run(Engine& engine) {
  for (Scene* scene : engine.scenes().LoadedScenes())
    for (size_t i = 0; i < scene->root_count(); ++i) LayOutNode(*scene->root(i), std::nullopt);
}

void LayoutPass::LayOutNode(const Node& node, const std::optional<Rect>& parent) {
  if (!node.IsAlive() || !node.active_in_hierarchy()) return;
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  for (auto& owned : node.components()) {
    if (!owned->IsAlive()) continue;
    switch (UseOf(*owned)) {
      case LayoutUse::Rect:
        if (!rect) rect = static_cast<RectTransform*>(owned.get());
        break;
      case LayoutUse::Canvas:
        if (!canvas) canvas = static_cast<Canvas*>(owned.get());
        break;
      case LayoutUse::None: break;
    }
  }
  // A canvas places its own node; the children of a node with neither lay out in nothing and keep
  // the positions they were given.
  std::optional<Rect> laid_out;
  if (rect) laid_out = rect->Place(parent, canvas != nullptr);
  if (canvas) laid_out = canvas->LayOut();
  for (auto& child : node.children()) LayOutNode(*child, laid_out);
}

}  // namespace engine
