// A sprite placed in the world (not on a canvas): drawn centred on its node at the sprite's pixel size
// divided by its pixels per unit, through the node's world transform.
#pragma once

#include <string>

#include "engine/draw/Drawable.h"

namespace engine {

class SpriteRenderer : public Drawable {
  MIXSTAGE_COMPONENT(SpriteRenderer, "SpriteRenderer")

 public:
  std::string sprite;  // resource path of the picture
  Color color{1, 1, 1, 1};
  bool flip_x = false;
  bool flip_y = false;

  // The picture centred on the node, flipped as asked; nothing when the sprite is missing.
  void Draw(DrawContext& context) const override;
  // Lists the designer fields for cloning, dumps and binding.
  void Fields(FieldVisitor& v) override;
};

}  // namespace engine
