// Text fields.
#include "engine/ui/Text.h"

namespace engine {

// Lists the string, font size, shared graphic fields and alignment.
void Text::Fields(FieldVisitor& v) {
  v.Field("text", text);
  v.Field("font_size", font_size);
  GraphicFields(v);
  v.Field("alignment", alignment);
}

}  // namespace engine
