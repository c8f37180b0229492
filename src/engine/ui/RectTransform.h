// The layout rectangle of a UI node: anchors in the parent's rect, a pivot, a size delta and an
// anchored position, as in a game engine's rect transform. A node whose parent has no rect (a root, or
// a child of a plain node) keeps the position it was given and only takes its size from size_delta. Layout happens on demand: reading the rect
// first lays out the parent chain and writes the node's local_position, so hit tests and drawing
// always see what a script set earlier in the frame; the renderer lays out every rect it passes, so
// a plain node under one (a skeleton) draws where the rect is now.
#pragma once

#include <array>
#include <optional>

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

namespace engine {

class RectTransform : public Component {
  MIXSTAGE_COMPONENT(RectTransform, "RectTransform")

 public:
  // Normalised anchors in the parent's rect; equal anchors give a fixed-size rect.
  Vec2 anchor_min{0.5f, 0.5f};
  // The upper-right anchor.
  Vec2 anchor_max{0.5f, 0.5f};
  // Normalised point of the rect that sits at the node's position.
  Vec2 pivot{0.5f, 0.5f};
  // The rect's size minus the distance between the anchors.
  Vec2 size_delta{100, 100};
  // The pivot's offset from the anchors' reference point, in the parent's canvas units.
  Vec2 anchored_position{};

  // Lays out and returns the rect in the node's local space, relative to the pivot.
  Rect rect() const;
  // rect() for callers that walk the tree parent-first and know the parent's laid-out rect already
  // (its canvas's or rect's; none at the top of a tree): the same rect and the same placing, without
  // laying out every parent again.
  Rect LayOut(const std::optional<Rect>& parent) const;
  // The rect's corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec3, 4> GetWorldCorners() const;
  // The window pixel of the rect's centre (where a tap on it lands); needs a Canvas above the node.
  Vec2 ScreenCenter() const;
  // Sets the size to `size` whatever the anchors are.
  void SetSize(Vec2 size);
  // Anchors and pivot at one point (for example {0.5, 0.5}) with the given size and position.
  void SetFixed(Vec2 anchor, Vec2 size, Vec2 position = {});
  // Anchors at the parent's corners with no margins: the rect fills its parent.
  void Stretch();

  // Lists the designer fields for cloning, dumps and binding.
  void Fields(FieldVisitor& v) override;
};

// The rect children of `node` lay out in: the Canvas's rect or the RectTransform's rect. Without
// either (or without a node) there is none, and a child's rect transform leaves its position alone.
std::optional<Rect> ParentLayoutRect(const Node* node);

}  // namespace engine
