// A UI text: one string drawn in the UI font at a size in canvas units, aligned in its rect.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAlignment {
  UpperLeft = 0,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
  MIXSTAGE_COMPONENT(Text, "Text")

 public:
  // UTF-8; "\n" starts a new line.
  std::string text;
  int font_size = 40;  // canvas units
  TextAlignment alignment = TextAlignment::MiddleCenter;

  // The lines in the UI font, each aligned in the rect; nothing without a font.
  void Draw(DrawContext& context) const override;
  // Lists the designer fields for cloning, dumps and binding.
  void Fields(FieldVisitor& v) override;
};

}  // namespace engine
