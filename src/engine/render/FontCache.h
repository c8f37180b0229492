// The UI font (Comfortaa Bold, else DejaVu Sans, found with fontconfig unless MIXSTAGE_FONT or the
// Render.font setting names a file) opened at each pixel size in use, with one white texture per glyph and size that
// vertex colours tint: the SDL renderer's Glyphs.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/draw/Glyphs.h"

namespace engine {

class SdlTextures;

// The font file to use: `override_path` when not empty, else what fontconfig has for Comfortaa Bold
// or DejaVu Sans, else the usual Debian location of DejaVu Sans. Empty when none exists.
std::string FindUiFont(const std::string& override_path);

class FontCache final : public Glyphs {
 public:
  // Glyph textures are made for `renderer` and kept in `textures` (neither owned; both must outlive
  // this); an empty path turns text off (with one error line).
  FontCache(SDL_Renderer* renderer, SdlTextures& textures, std::string font_path);
  ~FontCache() override;
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // False when the font could not be opened (texts are then skipped; one error line was written).
  bool ok() const override { return !path_.empty(); }
  // The glyph at a pixel size; null when the font lacks it. The first time a code point turns out to be
  // missing, one warning names it and `text`, the text being drawn.
  const Glyph* GetGlyph(int pixel_size, char32_t codepoint, std::string_view text = {}) override;
  // Line height at a pixel size.
  int LineSkip(int pixel_size) override;

 private:
  TTF_Font* Font(int pixel_size);

  SDL_Renderer* renderer_;
  SdlTextures& textures_;
  std::string path_;
  std::map<int, TTF_Font*> fonts_;
  std::map<std::pair<int, char32_t>, Glyph> glyphs_;
  std::set<char32_t> reported_missing_;
};

// Which characters a font file has, without a renderer: what the content check holds texts against.
class GlyphCoverage {
 public:
  // Opens the font; an empty or unreadable path leaves ok() false with the reason in error().
  explicit GlyphCoverage(std::string font_path);
  ~GlyphCoverage();
  GlyphCoverage(const GlyphCoverage&) = delete;
  GlyphCoverage& operator=(const GlyphCoverage&) = delete;

  bool ok() const { return font_ != nullptr; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }
  // The code points of the UTF-8 `text` the font lacks, each once, in order of first use; a line
  // break is never missing (texts split their lines there).
  std::u32string Missing(std::string_view text) const;

 private:
  std::string path_, error_;
  TTF_Font* font_ = nullptr;
  bool started_ = false;
};

// "U+2715" and the character itself, for messages.
std::string DescribeCodePoint(char32_t codepoint);

}  // namespace engine
