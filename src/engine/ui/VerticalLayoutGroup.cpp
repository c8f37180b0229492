/*
 * Stacks child rects by a running offset; inactive children and those without a rect take neither
 * height nor spacing.
 */
#include "engine/ui/VerticalLayoutGroup.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void VerticalLayoutGroup::Fields(FieldVisitor& v) {
  v.Field("padding_top", padding_top);
  v.Field("spacing", spacing);
}

void VerticalLayoutGroup::Layout() {
  float y = padding_top;
  bool first = true;
  for (size_t i = 0; i < node()->child_count(); ++i) {
    Node* child = node()->child(i);
    auto* rect = child->GetComponent<RectTransform>();
    if (!rect || !child->active_self()) continue;
    if (!first) y += spacing;
    first = false;
    rect->anchor_min = rect->anchor_max = {0.5f, 1};
    rect->pivot = {0.5f, 1};
    // Down is negative y: padding 10, spacing 5 and heights 20 and 30 place the children at -10
    // and -35.
    rect->anchored_position.y = -y;
    y += rect->size_delta.y;
  }
}

}  // namespace engine
