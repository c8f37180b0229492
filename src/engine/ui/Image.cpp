// Image fields and native sizing.
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Resources.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace engine {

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
  rt->SetSize({asset->width * k, asset->height * k});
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
