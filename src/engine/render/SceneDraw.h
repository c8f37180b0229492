// The walk that lists a frame: every active Drawable of the loaded scenes in tree order (later
// siblings above earlier ones), each given its node's place on screen, its laid-out rect and the
// opacity of the canvas groups above it. The scenes must be laid out first (LayoutPass.h). Knows no
// widget and no back-end: any back-end lists its frames with it.
#pragma once

#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/draw/Drawable.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

class Engine;
class Node;

class SceneDraw {
 public:
  // Lists the engine's loaded scenes into `context` as `view` shows them.
  void List(Engine& engine, const CameraView& view, DrawContext& context);

 private:
  // What a component is to the walk, known from its type: it draws, it lays out its node (the rect
  // drawables draw in), it fades its subtree (a canvas group), or none of these.
  enum class DrawUse : uint8_t { None, Draws, LaysOut, Fades };
  DrawUse UseOf(const Component& component);
  void ListNode(const Node& node, GroupState groups, DrawContext& context);
  ScreenTransform NodeToScreen(const Node& node) const;

  CameraView view_;
  std::vector<const Drawable*> drawables_;
  // By the address of a type's record: hashing a type_index hashes the type's name, every component
  // of every frame. A type met under two records is only asked twice.
  std::unordered_map<const std::type_info*, DrawUse> uses_;
};

}  // namespace engine
