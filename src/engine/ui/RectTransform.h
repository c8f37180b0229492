// The layout rectangle of a UI node: anchors in the parent's rect, a pivot, a size delta and an
// anchored position, as in a game engine's rect transform. A node whose parent has no rect (a root, or
// a child of a plain node) keeps the position it was given and only takes its size from size_delta.
// Laying out computes the rect, keeps it, and moves the node to where it puts it: the layout pass
// does every rect once before a frame is drawn (LayoutPass.h), and code that changed a rect earlier in
// the frame and needs it placed now (hit tests, moving a node) calls LayOut. rect() only reads.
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

  // The rect in the node's local space, relative to the pivot, as last laid out (empty before the
  // first layout). Reading it moves nothing.
  const Rect& rect() const { return rect_; }
  // Lays out now from the fields as they are: the rects above first (up to the canvas, each laid out
  // again), then this one. Keeps the rect, moves the node to where it puts it, and returns it.
  Rect LayOut();
  // One step of a walk that lays out parents first: LayOut in `parent`, the rect the parent's children
  // lay out in (its canvas's or its rect's, already laid out; none at the top of a tree), without
  // laying out the parents again.
  Rect LayOutIn(const std::optional<Rect>& parent);
  // The rect's corners in world space, laid out first: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec3, 4> GetWorldCorners();
  // The window pixel of the rect's centre, laid out first (where a tap on it lands); needs a Canvas
  // above the node.
  Vec2 ScreenCenter();
  // Sets the size to `size` whatever the anchors are (the parent is laid out first to know its size).
  void SetSize(Vec2 size);
  // Anchors and pivot at one point (for example {0.5, 0.5}) with the given size and position.
  void SetFixed(Vec2 anchor, Vec2 size, Vec2 position = {});
  // Anchors at the parent's corners with no margins: the rect fills its parent.
  void Stretch();

  // Lists the designer fields for cloning, dumps and binding. The rect is listed as laid out from
  // the fields as they are, so listing one lays it out.
  void Fields(FieldVisitor& v) override;

 private:
  friend class LayoutPass;
  // LayOutIn, told whether the node is one a canvas places (which the rect then leaves where it is).
  Rect Place(const std::optional<Rect>& parent, bool placed_by_canvas);

  Rect rect_;
};

// Lays out `node`'s Canvas or RectTransform now (with the rects above it) and returns the rect its
// children lay out in. Without either (or without a node) there is none, and a child's rect transform
// leaves its position alone.
std::optional<Rect> LayOutForChildren(Node* node);

}  // namespace engine
