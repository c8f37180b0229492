// SpriteRenderer fields.
#include "engine/render/SpriteRenderer.h"

namespace engine {

void SpriteRenderer::Fields(FieldVisitor& v) {
  v.Field("sprite", sprite);
  v.Field("color", color);
  v.Field("flip_x", flip_x);
  v.Field("flip_y", flip_y);
}

}  // namespace engine
