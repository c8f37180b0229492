// Text layout: lines split at line breaks, glyphs placed along each at the size the text is drawn at.
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/draw/Glyphs.h"
#include "engine/ui/Rect.h"

namespace engine {

// Splits the string into lines, then walks down the rect line by line, measuring each before
// drawing it as one textured quad per glyph. Glyphs are fetched at the pixel size the text has on
// screen, and their metrics are divided by the scale to place them in local units, which to_screen
// turns back into pixels.
void Text::Draw(DrawContext& context) const {
  if (!context.rect) return;
  Glyphs* fonts = context.resources().glyphs();
  if (text.empty() || !fonts || !fonts->ok()) return;
  const Rect& r = *context.rect;
  const ScreenTransform& to_screen = context.to_screen;
  float s = to_screen.scale();  // pixels per local unit
  if (s <= 0) return;
  // A font_size of 40 at scale 1.5 asks for 60 pixels; the floor of 1 keeps tiny text from asking
  // for size 0.
  int pixel_size = std::max(1, int(std::lround(font_size * s)));
  std::u32string all = DecodeUtf8(text);
  std::vector<std::u32string> lines(1);
  for (char32_t ch : all) {
    if (ch == U'\n') lines.emplace_back();
    else lines.back().push_back(ch);
  }
  float line_height = fonts->LineSkip(pixel_size) / s;
  float total = line_height * lines.size();
  // Relies on the enum's row-by-row order: LowerCenter is 7, so column 1 and row 2.
  int column = int(alignment) % 3, row = int(alignment) / 3;
  float top = row == 0 ? r.y_max() : row == 1 ? r.center().y + total * 0.5f : r.y_min() + total;
  Color col = TintedColor();
  col.a *= context.alpha;
  constexpr Vec2 kGlyphUvs[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (const auto& line : lines) {
    float width = 0;
    // Skips the same missing glyphs as the drawing loop, so the measured width equals the distance
    // the pen travels.
    for (char32_t ch : line)
      if (auto* g = fonts->GetGlyph(pixel_size, ch, text)) width += g->advance / s;
    float pen = column == 0 ? r.x_min() : column == 1 ? r.center().x - width * 0.5f : r.x_max() - width;
    for (char32_t ch : line) {
      const Glyphs::Glyph* g = fonts->GetGlyph(pixel_size, ch, text);
      if (!g) continue;
      if (g->texture) {
        float left = pen + g->offset_x / s, right = left + g->width / s, bottom = top - g->height / s;
        const Vec2 points[] = {to_screen.Apply({left, bottom}), to_screen.Apply({right, bottom}),
                               to_screen.Apply({right, top}), to_screen.Apply({left, top})};
        context.AddFan(g->texture, points, kGlyphUvs, col);
      }
      // Runs for a glyph without a texture too, so it still takes up its space.
      pen += g->advance / s;
    }
    top -= line_height;
  }
}

void Text::Fields(FieldVisitor& v) {
  v.Field("text", text);
  v.Field("font_size", font_size);
  GraphicFields(v);
  v.Field("alignment", alignment);
}

}  // namespace engine
