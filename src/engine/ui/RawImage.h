// A UI picture drawn from any texture file with a chosen part of it (the uv rect), unlike Image's sprites.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

namespace engine {

class RawImage : public Graphic {
  MIXSTAGE_COMPONENT(RawImage, "RawImage")

 public:
  std::string texture;       // resource path of the PNG; empty draws flat colour
  Rect uv_rect{0, 0, 1, 1};  // part of the texture, 0..1, y up from the bottom

  // The uv rect's part of the texture (or flat colour) over the rect.
  void Draw(DrawContext& context) const override;
  // Lists the designer fields for cloning, dumps and binding.
  void Fields(FieldVisitor& v) override;
};

}  // namespace engine
