// RawImage fields.
#include "engine/ui/RawImage.h"

#include "engine/ui/Sprite.h"

namespace engine {

// Lists the texture path, shared graphic fields and uv rect for a visitor.
void RawImage::Fields(FieldVisitor& v) {
  v.Resource<Sprite>("texture", texture);
  GraphicFields(v);
  v.Field("uv_rect", uv_rect);
}

}  // namespace engine
