// Font lookup, sized fonts and the glyph texture cache.
#include "engine/render/FontCache.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/SdlTextures.h"

namespace engine {

namespace {

// A text as messages quote it: at most 60 bytes, cut at a character boundary.
std::string ClipText(std::string_view text) {
  constexpr size_t kLongest = 60;
  if (text.size() <= kLongest) return std::string(text);
  size_t cut = kLongest;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

// The UTF-8 bytes of one code point.
std::string EncodeUtf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
  return out;
}

}  // namespace

FontCache::FontCache(SDL_Renderer* renderer, SdlTextures& textures, std::string font_path)
    : renderer_(renderer), textures_(textures), path_(std::move(font_path)) {
  if (TTF_Init() != 0) {
    Log::Error(std::string("Text is off: the font library did not start: ") + TTF_GetError());
    path_.clear();
    return;
  }
  if (path_.empty()) {
    Log::Error("Text is off: no UI font was found (set MIXSTAGE_FONT to a .ttf file)");
    return;
  }
  // The font library reads the file as it needs it: a FIFO would hold it, so only a plain file of a
  // font's size is taken.
  std::string why;
  if (!RegularFile::Open(path_, kLargestFont, why).is_open()) {
    Log::Error("Text is off: cannot use the font " + path_ + ": " + why);
    path_.clear();
  }
}

FontCache::~FontCache() {
  for (auto& [size, font] : fonts_)
    if (font) TTF_CloseFont(font);
  TTF_Quit();
}

// Opens each size once and keeps it until destruction. One failed open clears path_, so the error
// is logged once and sizes opened earlier are no longer handed out either.
TTF_Font* FontCache::Font(int pixel_size) {
  if (path_.empty()) return nullptr;
  auto it = fonts_.find(pixel_size);
  if (it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(path_.c_str(), pixel_size);
  if (!font) {
    Log::Error("Text is off: cannot open the font " + path_ + ": " + TTF_GetError());
    path_.clear();
    return nullptr;
  }
  fonts_[pixel_size] = font;
  return font;
}

int FontCache::LineSkip(int pixel_size) {
  TTF_Font* font = Font(pixel_size);
  return font ? TTF_FontLineSkip(font) : pixel_size;
}

const FontCache::Glyph* FontCache::GetGlyph(int pixel_size, char32_t codepoint, std::string_view text) {
  auto key = std::make_pair(pixel_size, codepoint);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  TTF_Font* font = Font(pixel_size);
  if (!font) return nullptr;
  if (!TTF_GlyphIsProvided32(font, Uint32(codepoint))) {
    // Once per character: a missing glyph is a content or code fault, and texts are drawn every frame.
    if (reported_missing_.insert(codepoint).second)
      Log::Warning("The font " + std::filesystem::path(path_).filename().string() + " has no " +
                   DescribeCodePoint(codepoint) + ": the text \"" + ClipText(text) + "\" is drawn without it");
    return nullptr;
  }
  Glyph g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0;
  TTF_GlyphMetrics32(font, Uint32(codepoint), &minx, &maxx, &miny, &maxy, &g.advance);
  g.offset_x = minx < 0 ? minx : 0;
  if (SDL_Surface* s = TTF_RenderGlyph32_Blended(font, Uint32(codepoint), SDL_Color{255, 255, 255, 255})) {
    g.width = s->w;
    g.height = s->h;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, s);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    g.texture = textures_.Adopt(texture);
    SDL_FreeSurface(s);
  }
  return &(glyphs_[key] = g);
}

std::string DescribeCodePoint(char32_t codepoint) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", unsigned(codepoint));
  // Control characters and malformed bytes are named only.
  if (codepoint < 0x20 || codepoint == 0x7F || codepoint == 0xFFFD || codepoint > 0x10FFFF) return name;
  return std::string(name) + " (" + EncodeUtf8(codepoint) + ")";
}

GlyphCoverage::GlyphCoverage(std::string font_path) : path_(std::move(font_path)) {
  if (path_.empty()) {
    error_ = "no UI font was found (set MIXSTAGE_FONT to a .ttf file)";
    return;
  }
  if (TTF_Init() != 0) {
    error_ = std::string("the font library did not start: ") + TTF_GetError();
    return;
  }
  started_ = true;
  // As for drawing: only a plain file of a font's size is read (a FIFO would hold the check).
  if (std::string why; !RegularFile::Open(path_, kLargestFont, why).is_open()) {
    error_ = "cannot use the font " + path_ + ": " + why;
    return;
  }
  // Coverage does not depend on the size.
  font_ = TTF_OpenFont(path_.c_str(), 16);
  if (!font_) error_ = "cannot open the font " + path_ + ": " + TTF_GetError();
}

GlyphCoverage::~GlyphCoverage() {
  if (font_) TTF_CloseFont(font_);
  if (started_) TTF_Quit();
}

std::u32string GlyphCoverage::Missing(std::string_view text) const {
  std::u32string missing;
  if (!font_) return missing;
  for (char32_t cp : DecodeUtf8(std::string(text))) {
    if (cp == U'\n' || missing.find(cp) != std::u32string::npos) continue;
    if (!TTF_GlyphIsProvided32(font_, Uint32(cp))) missing.push_back(cp);
  }
  return missing;
}

}  // namespace engine
