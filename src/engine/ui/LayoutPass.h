// The frame's layout: before a frame is drawn, every rect of the loaded scenes is laid out once,
// parents first, so what is drawn (a picture in its rect, a skeleton on a plain node under one) is
// where the rects say now. Drawing then only reads the rects (RectTransform::rect()).
#pragma once

#include <cstdint>
#include <optional>
#include <typeinfo>
#include <unordered_map>

#include "engine/ui/Rect.h"

namespace engine {

class Component;
class Engine;
class Node;

class LayoutPass {
 public:
  // Lays out the canvases and rects of every active node of the engine's loaded scenes, in tree order.
  void Run(Engine& engine);

 private:
  // What a component is to the layout, known from its type.
  enum class LayoutUse : uint8_t { None, Rect, Canvas };
  LayoutUse UseOf(const Component& component);
  // Lays out a node and its subtree in `parent`, the rect its parent's children lay out in.
  void LayOutNode(const Node& node, const std::optional<Rect>& parent);

  // By the address of a type's record: hashing a type_index hashes the type's name, every component
  // of every frame. A type met under two records is only asked twice.
  std::unordered_map<const std::type_info*, LayoutUse> uses_;
};

}  // namespace engine
