// Image fields and native sizing.
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Resources.h"
#include "engine/ui/FillShape.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace engine {
namespace {

// Draws a picture as a fan of normalised outline points mapped onto the node's rect. Draw gets the
// sprite, shrinks the rect if the aspect is kept, chooses the whole or the filled outline, and
// writes points and picture coordinates into the context's buffers for AddFan. SetNativeSize sizes
// the RectTransform from the same asset.
constexpr Vec2 kWholeRect[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

}  // namespace

std::shared_ptr<const Sprite> Image::sprite_asset() const { return LoadSprite(engine().resources(), sprite); }

void Image::SetNativeSize() {
  auto asset = sprite_asset();
  auto* rt = node() ? node()->GetComponent<RectTransform>() : nullptr;
  if (!asset || !rt) {
    Log::Warning("SetNativeSize needs a sprite and a RectTransform (" + (node() ? node()->name() : "") + ")");
    return;
  }
  // 100 pixels per unit is the reference, so a sprite at another density is scaled to match.
  float k = asset->pixels_per_unit > 0 ? 100.0f / asset->pixels_per_unit : 1.0f;
  // A 64 x 32 sprite at 50 pixels per unit has k = 2 and gets a 128 x 64 rect.
  rt->SetSize({asset->width * k, asset->height * k});
}

void Image::Draw(DrawContext& context) const {
  if (!context.rect) return;
  Rect r = *context.rect;
  auto asset = sprite_asset();
  const TextureRef texture = asset ? context.resources().Picture(asset->path) : TextureRef{};
  if (preserve_aspect && asset && r.width > 0 && r.height > 0) {
    float aspect = float(asset->width) / float(asset->height);
    Vec2 c = r.center();
    // The rect is wider than the picture, so height is kept and width cut: a square sprite in a
    // 200 x 100 rect draws 100 x 100, centred.
    if (r.width / r.height > aspect) r = {c.x - r.height * aspect * 0.5f, r.y, r.height * aspect, r.height};
    else r = {r.x, c.y - r.width / aspect * 0.5f, r.width, r.width / aspect};
  }
  std::span<const Vec2> shape = kWholeRect;
  if (type == ImageType::Filled) {
    // Kept in the context because `shape` is only a view; a temporary vector would be gone before
    // the loop reads it.
    context.shape = FillOutline(fill_method, fill_origin, fill_amount, fill_clockwise);
    shape = context.shape;
  }
  // The outline's normalised points (y up) over the rect, with picture coordinates (v down).
  context.points.clear();
  context.uvs.clear();
  for (Vec2 n : shape) {
    context.points.push_back(context.to_screen.Apply({r.x + n.x * r.width, r.y + n.y * r.height}));
    // Uses the same normalised point as the position, so a partial fill crops the picture instead
    // of squeezing it.
    context.uvs.push_back({n.x, 1 - n.y});
  }
  Color col = TintedColor();
  col.a *= context.alpha;
  context.AddFan(texture, context.points, context.uvs, col);
}

void Image::Fields(FieldVisitor& v) {
  v.Resource<Sprite>("sprite", sprite);
  GraphicFields(v);
  v.Field("type", type);
  v.Field("fill_method", fill_method);
  v.Field("fill_origin", fill_origin);
  v.Field("fill_amount", fill_amount);
  v.Field("fill_clockwise", fill_clockwise);
  v.Field("preserve_aspect", preserve_aspect);
}

}  // namespace engine
