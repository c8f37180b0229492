// RawImage fields.
#include "engine/ui/RawImage.h"

#include "engine/ui/Rect.h"
#include "engine/ui/Sprite.h"

namespace engine {

// Maps each unit corner once into the rect for a screen point and once into uv_rect for a texture
// coordinate, so points and uvs stay paired by index.
void RawImage::Draw(DrawContext& context) const {
  if (!context.rect) return;
  const Rect& r = *context.rect;
  const TextureRef picture = context.resources().Picture(texture);
  constexpr Vec2 kCorners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  context.points.clear();
  context.uvs.clear();
  for (Vec2 n : kCorners) {
    context.points.push_back(context.to_screen.Apply({r.x + n.x * r.width, r.y + n.y * r.height}));
    // uv_rect measures y from the bottom, so it is flipped: n.y = 0 with the full uv_rect gives 1.
    context.uvs.push_back({uv_rect.x + n.x * uv_rect.width, 1 - (uv_rect.y + n.y * uv_rect.height)});
  }
  Color col = TintedColor();
  col.a *= context.alpha;
  context.AddFan(picture, context.points, context.uvs, col);
}

void RawImage::Fields(FieldVisitor& v) {
  v.Resource<Sprite>("texture", texture);
  GraphicFields(v);
  v.Field("uv_rect", uv_rect);
}

}  // namespace engine
