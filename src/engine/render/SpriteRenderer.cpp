// A world sprite is one quad of its picture.
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Engine.h"
#include "engine/ui/Sprite.h"

namespace engine {

// The asset is looked up on each draw, so a change of `sprite` shows on the next one.
void SpriteRenderer::Draw(DrawContext& context) const {
  auto asset = LoadSprite(engine().resources(), sprite);
  if (!asset) return;
  // Zero or negative counts as 100, which also keeps the divisions below off zero: a 200 x 100
  // picture then has hw 1 and hh 0.5.
  float ppu = asset->pixels_per_unit > 0 ? asset->pixels_per_unit : 100;
  float hw = asset->width / ppu * 0.5f, hh = asset->height / ppu * 0.5f;
  const ScreenTransform& to_screen = context.to_screen;
  // Unflipped, the corners at -hh take v 1 and those at +hh take v 0; a flip swaps texture ends,
  // not corners.
  float u0 = flip_x ? 1.0f : 0.0f, u1 = 1 - u0, v0 = flip_y ? 0.0f : 1.0f, v1 = 1 - v0;
  const Vec2 points[] = {to_screen.Apply({-hw, -hh}), to_screen.Apply({hw, -hh}), to_screen.Apply({hw, hh}),
                         to_screen.Apply({-hw, hh})};
  const Vec2 uvs[] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  Color col = color;
  col.a *= context.alpha;
  context.AddFan(context.resources().Picture(asset->path), points, uvs, col);
}

void SpriteRenderer::Fields(FieldVisitor& v) {
  v.Resource<Sprite>("sprite", sprite);
  v.Field("color", color);
  v.Field("flip_x", flip_x);
  v.Field("flip_y", flip_y);
}

}  // namespace engine
