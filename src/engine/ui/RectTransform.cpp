// Rect transform layout.
#include "engine/ui/RectTransform.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

namespace engine {

// Computes rects from anchors, parents first. LayOut asks LayOutForChildren for the parent's rect,
// which calls the parent's own LayOut, so the calls climb until a canvas or a node with neither
// component, and Place then runs on the way back down. Place stores rect_ and may move the node,
// so world positions are read only after a layout.
std::optional<Rect> LayOutForChildren(Node* node) {
  if (!node) return std::nullopt;
  if (auto* canvas = node->GetComponent<Canvas>()) return canvas->LayOut();
  if (auto* rt = node->GetComponent<RectTransform>()) return rt->LayOut();
  return std::nullopt;
}

Rect RectTransform::LayOut() {
  Node* n = node();
  return LayOutIn(LayOutForChildren(n ? n->parent() : nullptr));
}

Rect RectTransform::LayOutIn(const std::optional<Rect>& laid_in) {
  Node* n = node();
  return Place(laid_in, laid_in && n && n->GetComponent<Canvas>());
}

Rect RectTransform::Place(const std::optional<Rect>& laid_in, bool placed_by_canvas) {
  Node* n = node();
  if (!laid_in) return rect_ = {-pivot.x * size_delta.x, -pivot.y * size_delta.y, size_delta.x, size_delta.y};
  Rect parent = *laid_in;
  Vec2 amin = parent.min() + Vec2{parent.width * anchor_min.x, parent.height * anchor_min.y};
  Vec2 amax = parent.min() + Vec2{parent.width * anchor_max.x, parent.height * anchor_max.y};
  // Equal anchors leave size_delta as the size; anchors 0 and 1 in a parent 800 wide with
  // size_delta.x -40 give 760.
  Vec2 size = amax - amin + size_delta;
  Vec2 reference = {Lerp(amin.x, amax.x, pivot.x), Lerp(amin.y, amax.y, pivot.y)};
  Vec2 at = reference + anchored_position;
  // A canvas node places itself; every other node is positioned by its rect.
  if (n && !placed_by_canvas) n->local_position = {at.x, at.y, n->local_position.z};
  // The pivot is the node's origin, so a width of 200 with pivot.x 0.25 runs from -50 to 150.
  return rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() {
  // Comes before LocalToWorld, because laying out can move this node and those above it.
  Rect r = LayOut();
  Node* n = node();
  std::array<Vec3, 4> c{Vec3{r.x_min(), r.y_min()}, Vec3{r.x_min(), r.y_max()}, Vec3{r.x_max(), r.y_max()},
                        Vec3{r.x_max(), r.y_min()}};
  if (n)
    for (auto& p : c) p = n->LocalToWorld(p);
  return c;
}

Vec2 RectTransform::ScreenCenter() {
  Node* n = node();
  Rect r = LayOut();
  auto* canvas = n ? n->GetComponentInParent<Canvas>() : nullptr;
  if (!canvas) return {};
  Vec2 c = r.center();
  Vec3 in_canvas = canvas->node()->WorldToLocal(n->LocalToWorld({c.x, c.y, 0}));
  return canvas->CanvasToScreenPoint(in_canvas.xy());
}

// Solves Place's size sum for size_delta: anchors 0 and 1 in a parent 800 wide and a size of 300
// store -500. With no parent rect the spread is zero, which matches Place. This node's own rect_
// stays as it was until the next layout.
void RectTransform::SetSize(Vec2 size) {
  Rect parent = LayOutForChildren(node() ? node()->parent() : nullptr).value_or(Rect{});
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
  Rect laid_out = LayOut();
  v.Field("rect", laid_out);
}

}  // namespace engine
