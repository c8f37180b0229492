// What every drawable UI element shares: a colour and whether it receives pointer hits. Each draws
// itself in its node's laid-out rect (Drawable.h).
#pragma once

#include "engine/draw/Drawable.h"

namespace engine {

class Graphic : public Drawable {
 public:
  // Tint of the picture (or the flat colour) and its opacity.
  Color color{1, 1, 1, 1};
  // Whether the event system may hit this element.
  bool raycast_target = true;
  // A run-time tint multiplied into the colour (a button's pressed state); not a designer field.
  Color state_tint{1, 1, 1, 1};

  // colour x state tint.
  Color TintedColor() const;
  // Whether a window pixel falls inside this element's rect, laid out first (its node needs a
  // RectTransform under a Canvas); raycast_target and canvas groups are the event system's business.
  bool ContainsScreenPoint(Vec2 screen) const;

 protected:
  void GraphicFields(FieldVisitor& v);
};

}  // namespace engine
