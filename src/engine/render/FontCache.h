// The UI font (Comfortaa Bold, else DejaVu Sans, found with fontconfig unless MIXSTAGE_FONT or the
// Render.font setting names a file) opened at each pixel size in use, with one white texture per glyph and size that
// vertex colours tint.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

namespace engine {

// The font file to use: `override_path` when not empty, else what fontconfig has for Comfortaa Bold
// or DejaVu Sans, else the usual Debian location of DejaVu Sans. Empty when none exists.
std::string FindUiFont(const std::string& override_path);

class FontCache {
 public:
  // One glyph at one size, drawn white.
  struct Glyph {
    SDL_Texture* texture = nullptr;  // null for blank glyphs (space)
    int width = 0, height = 0;       // texture pixels; height is the font's line height
    int advance = 0;
    int offset_x = 0;                // texture left edge relative to the pen
  };

  // Glyph textures are made for `renderer`; an empty path turns text off (with one error line).
  FontCache(SDL_Renderer* renderer, std::string font_path);
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // False when the font could not be opened (texts are then skipped; one error line was written).
  bool ok() const { return !path_.empty(); }
  // The glyph at a pixel size; null when the font lacks it.
  const Glyph* GetGlyph(int pixel_size, char32_t codepoint);
  // Line height at a pixel size.
  int LineSkip(int pixel_size);

 private:
  TTF_Font* Font(int pixel_size);

  SDL_Renderer* renderer_;
  std::string path_;
  std::map<int, TTF_Font*> fonts_;
  std::map<std::pair<int, char32_t>, Glyph> glyphs_;
};

// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

}  // namespace engine
