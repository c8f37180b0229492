// Stacks a node's active children top to bottom in sibling order, centred, with a gap between them
// (a list whose rows come and go, or change places, keeps no holes). Each frame, after the updates.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class VerticalLayoutGroup : public Component {
  MIXSTAGE_COMPONENT(VerticalLayoutGroup, "VerticalLayoutGroup")

 public:
  // Canvas units above the first child, and between two children.
  float padding_top = 0;
  float spacing = 0;

  // Places the children now: each gets top-centre anchors and pivot, keeps its x and size.
  void Layout();

  void Fields(FieldVisitor& v) override;

 protected:
  void Start() override { Layout(); }
  void LateUpdate() override { Layout(); }
};

}  // namespace engine
