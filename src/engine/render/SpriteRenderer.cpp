// SpriteRenderer fields.
#include "engine/render/SpriteRenderer.h"

#include "engine/ui/Sprite.h"

namespace engine {

// Scene files must use these exact keys, since SceneLoader binds with unknown fields rejected.
void SpriteRenderer::Fields(FieldVisitor& v) {
  v.Resource<Sprite>("sprite", sprite);
  v.Field("color", color);
  v.Field("flip_x", flip_x);
  v.Field("flip_y", flip_y);
}

}  // namespace engine
