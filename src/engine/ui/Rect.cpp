// JSON conversion of Rect.
#include "engine/ui/Rect.h"

namespace engine {

// Converts a Rect to and from a JSON object; reading needs all four keys, as at() throws on a
// missing one.
void to_json(Json& j, const Rect& r) { j = Json{{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}}; }

void from_json(const Json& j, Rect& r) {
  r.x = j.at("x").get<float>();
  r.y = j.at("y").get<float>();
  r.width = j.at("width").get<float>();
  r.height = j.at("height").get<float>();
}

}  // namespace engine
