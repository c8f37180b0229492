// The UI font as drawing sees it: each glyph's measures at a pixel size and the texture a back-end
// made of it, drawn white for vertex colours to tint. Texts lay themselves out from these (Text.h).
#pragma once

#include <string>
#include <string_view>

#include "engine/draw/DrawList.h"

namespace engine {

class Glyphs {
 public:
  // One glyph at one size.
  struct Glyph {
    TextureRef texture;         // none for blank glyphs (space)
    int width = 0, height = 0;  // texture pixels; height is the font's line height
    int advance = 0;
    int offset_x = 0;  // texture left edge relative to the pen
  };

  virtual ~Glyphs() = default;
  // False when there is no font to draw with (texts are then skipped).
  virtual bool ok() const = 0;
  // The glyph at a pixel size; null when the font lacks it (said once per character, naming `text`,
  // the text being drawn).
  virtual const Glyph* GetGlyph(int pixel_size, char32_t codepoint, std::string_view text = {}) = 0;
  // Line height at a pixel size.
  virtual int LineSkip(int pixel_size) = 0;
};

// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

}  // namespace engine
