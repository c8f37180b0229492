// RawImage fields.
#include "engine/ui/RawImage.h"

namespace engine {

void RawImage::Fields(FieldVisitor& v) {
  v.Field("texture", texture);
  GraphicFields(v);
  v.Field("uv_rect", uv_rect);
}

}  // namespace engine
