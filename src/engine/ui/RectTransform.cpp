// Rect transform layout.
#include "engine/ui/RectTransform.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

namespace engine {

std::optional<Rect> ParentLayoutRect(const Node* node) {
  if (!node) return std::nullopt;
  if (auto* canvas = node->GetComponent<Canvas>()) return canvas->rect();
  if (auto* rt = node->GetComponent<RectTransform>()) return rt->rect();
  return std::nullopt;
}

Rect RectTransform::rect() const {
  Node* n = node();
  return LayOut(ParentLayoutRect(n ? n->parent() : nullptr));
}

Rect RectTransform::LayOut(const std::optional<Rect>& laid_in) const {
  Node* n = node();
  if (!laid_in) return {-pivot.x * size_delta.x, -pivot.y * size_delta.y, size_delta.x, size_delta.y};
  Rect parent = *laid_in;
  Vec2 amin = parent.min() + Vec2{parent.width * anchor_min.x, parent.height * anchor_min.y};
  Vec2 amax = parent.min() + Vec2{parent.width * anchor_max.x, parent.height * anchor_max.y};
  Vec2 size = amax - amin + size_delta;
  Vec2 reference = {Lerp(amin.x, amax.x, pivot.x), Lerp(amin.y, amax.y, pivot.y)};
  Vec2 at = reference + anchored_position;
  // A canvas node places itself; every other node is positioned by its rect.
  if (n && !n->GetComponent<Canvas>()) n->local_position = {at.x, at.y, n->local_position.z};
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  Rect r = rect();
  Node* n = node();
  std::array<Vec3, 4> c{Vec3{r.x_min(), r.y_min()}, Vec3{r.x_min(), r.y_max()}, Vec3{r.x_max(), r.y_max()},
                        Vec3{r.x_max(), r.y_min()}};
  if (n)
    for (auto& p : c) p = n->LocalToWorld(p);
  return c;
}

Vec2 RectTransform::ScreenCenter() const {
  Node* n = node();
  Rect r = rect();
  auto* canvas = n ? n->GetComponentInParent<Canvas>() : nullptr;
  if (!canvas) return {};
  Vec2 c = r.center();
  Vec3 in_canvas = canvas->node()->WorldToLocal(n->LocalToWorld({c.x, c.y, 0}));
  return canvas->CanvasToScreenPoint(in_canvas.xy());
}

void RectTransform::SetSize(Vec2 size) {
  Rect parent = ParentLayoutRect(node() ? node()->parent() : nullptr).value_or(Rect{});
  Vec2 spread = {parent.width * (anchor_max.x - anchor_min.x), parent.height * (anchor_max.y - anchor_min.y)};
  size_delta = size - spread;
}

void RectTransform::SetFixed(Vec2 anchor, Vec2 size, Vec2 position) {
  anchor_min = anchor_max = anchor;
  size_delta = size;
  anchored_position = position;
}

void RectTransform::Stretch() {
  anchor_min = {0, 0};
  anchor_max = {1, 1};
  size_delta = {0, 0};
  anchored_position = {0, 0};
}

void RectTransform::Fields(FieldVisitor& v) {
  v.Field("anchor_min", anchor_min);
  v.Field("anchor_max", anchor_max);
  v.Field("pivot", pivot);
  v.Field("size_delta", size_delta);
  v.Field("anchored_position", anchored_position);
  // The laid-out rect is shown in dumps; it is derived, so a value bound onto it is dropped.
  Rect laid_out = rect();
  v.Field("rect", laid_out);
}

}  // namespace engine
