// A sprite placed in the world (not on a canvas): drawn centred on its node at the sprite's pixel size
// divided by its pixels per unit, through the node's world transform.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {

class SpriteRenderer : public Component {
  MIXSTAGE_COMPONENT(SpriteRenderer, "SpriteRenderer")

 public:
  std::string sprite;  // resource path of the picture
  Color color{1, 1, 1, 1};
  bool flip_x = false;
  bool flip_y = false;

  // Lists the designer fields for cloning, dumps and binding.
  void Fields(FieldVisitor& v) override;
};

}  // namespace engine
