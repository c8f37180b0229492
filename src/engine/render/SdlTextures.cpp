// Loading pictures into textures, once each, in the forms the renderer draws them from.
#include "engine/render/SdlTextures.h"

#include <SDL_image.h>

#include <cstdint>

#include "engine/core/HeapTrim.h"
#include "engine/core/Log.h"
#include "engine/render/PictureLoad.h"
#include "engine/render/TextureLevels.h"
#include "engine/ui/Sprite.h"

namespace engine {

SdlTextures::SdlTextures(SDL_Renderer* target) : target_(target) {
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(target_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlTextures::~SdlTextures() {
  for (Entry& e : entries_) {
    if (e.texture) SDL_DestroyTexture(e.texture);
    if (e.pixels) SDL_FreeSurface(e.pixels);
  }
}

TextureRef SdlTextures::Add(Entry entry) {
  entries_.push_back(std::move(entry));
  return TextureRef{uint32_t(entries_.size())};
}

void SdlTextures::BeginFrame(double now) {
  ++frame_;
  now_ = now;
  if (freed_ == 0) return;
  NoteFreedMemory(freed_);
  freed_ = 0;
}

TextureRef SdlTextures::AddHeld(Entry entry) {
  MakeRoom(entry.bytes);
  resident_ += entry.bytes;
  entry.drawn_frame = frame_;
  entry.drawn_order = ++order_;
  entry.drawn_time = now_;
  return Add(std::move(entry));
}

void SdlTextures::Touch(TextureRef ref) {
  if (!ref) return;
  Entry& e = entries_[ref.id - 1];
  e.drawn_frame = frame_;
  e.drawn_order = ++order_;
  e.drawn_time = now_;
}

void SdlTextures::MakeRoom(size_t bytes) {
  while (resident_ + bytes > budget_) {
    size_t oldest = entries_.size();
    for (size_t i = 0; i < entries_.size(); ++i) {
      const Entry& e = entries_[i];
      if (e.form == Form::None || e.drawn_frame >= frame_ || now_ - e.drawn_time < kRecentSeconds) continue;
      if (oldest == entries_.size() || e.drawn_order < entries_[oldest].drawn_order) oldest = i;
    }
    // What this frame and the last moments drew stays, over the budget if it must.
    if (oldest == entries_.size()) return;
    Evict(oldest);
  }
}

void SdlTextures::Evict(size_t index) {
  Entry& e = entries_[index];
  const TextureRef ref{uint32_t(index + 1)};
  if (on_evict_) on_evict_(ref);
  switch (e.form) {
    case Form::Picture: pictures_.erase(e.path); break;
    case Form::Level: levels_.erase({e.file, e.level}); break;
    case Form::Premultiplied: premultiplied_.erase({e.file, e.level}); break;
    case Form::None: break;
  }
  if (e.texture) SDL_DestroyTexture(e.texture);
  if (e.pixels) SDL_FreeSurface(e.pixels);
  resident_ -= e.bytes;
  freed_ += e.bytes;
  e = Entry{};
}

bool SdlTextures::resident(const std::string& path, int level) const {
  if (level == 0) {
    auto it = pictures_.find(path);
    if (it != pictures_.end() && it->second) return true;
  }
  for (const auto* table : {&levels_, &premultiplied_}) {
    auto it = table->find({path, level});
    if (it != table->end() && it->second) return true;
  }
  return false;
}

SDL_Surface* SdlTextures::Decode(const std::string& path, int level, std::string& error) {
  // The header first: a picture claiming absurd dimensions is refused before SDL_image allocates them.
  const std::optional<PictureSize> size = ReadPngSize(path, error);
  if (!size) return nullptr;
  // Room is made before the decode, so what goes is freed before the new pixels are allocated.
  int w = size->width, h = size->height;
  for (int i = 0; i < level; ++i) w = (w + 1) / 2, h = (h + 1) / 2;
  MakeRoom(size_t(w) * size_t(h) * 4);
  SDL_Surface* surface = LoadPicture(path);
  if (!surface) error = IMG_GetError();
  return surface;
}

SDL_Texture* SdlTextures::ReadableTexture(SDL_Surface* surface) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(target_, &info) != 0 || SDL_MUSTLOCK(surface)) return nullptr;
  // Only a format the renderer takes as it is: then the texture is the surface's very pixels (what
  // SDL_CreateTextureFromSurface would make of them), and locking it reads them back.
  bool taken = false;
  for (Uint32 i = 0; i < info.num_texture_formats; ++i)
    taken = taken || info.texture_formats[i] == surface->format->format;
  if (!taken) return nullptr;
  SDL_Texture* t =
      SDL_CreateTexture(target_, surface->format->format, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
  if (t && SDL_UpdateTexture(t, nullptr, surface->pixels, surface->pitch) != 0) {
    SDL_DestroyTexture(t);
    t = nullptr;
  }
  return t;
}

TextureRef SdlTextures::Adopt(SDL_Texture* texture) { return texture ? Add({.texture = texture}) : TextureRef{}; }

TextureRef SdlTextures::Picture(const std::string& path) {
  if (path.empty()) return {};
  if (auto it = pictures_.find(path); it != pictures_.end()) {
    Touch(it->second);
    return it->second;
  }
  // A failure is remembered too, so it is reported once; a picture let go and failing when it is
  // decoded again is reported as at its first use.
  std::string error;
  SDL_Surface* surface = Decode(path, 0, error);
  if (!surface) {
    Log::Error("Cannot load the picture " + path + ": " + error);
    return pictures_[path] = {};
  }
  const bool opaque = IsOpaque(surface);
  // Pictures with alpha become ARGB8888, the frame's own layout: the software renderer blends those
  // with its SIMD blitter, about twice as fast as from the RGBA bytes a PNG decodes to.
  if (!opaque && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
      SDL_FreeSurface(surface);
      surface = argb;
    }
  }
  // A software target's copies at a drawn size are scaled from the texture's own texels (MakeCopy),
  // so the picture is never decoded a second time.
  SDL_Texture* t = software_ ? ReadableTexture(surface) : nullptr;
  if (!t) t = SDL_CreateTextureFromSurface(target_, surface);
  const size_t bytes = size_t(surface->w) * size_t(surface->h) * 4;
  SDL_FreeSurface(surface);
  if (!t) {
    Log::Error("Cannot load the picture " + path + ": " + SDL_GetError());
    return pictures_[path] = {};
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  Entry entry{.texture = t, .path = path, .opaque = opaque};
  entry.form = Form::Picture;
  entry.bytes = bytes;
  return pictures_[path] = AddHeld(std::move(entry));
}

TextureRef SdlTextures::PictureLevel(const std::string& path, int level) {
  if (level <= 0) return Picture(path);
  if (auto it = levels_.find({path, level}); it != levels_.end()) {
    if (!it->second) return Picture(path);
    Touch(it->second);
    return it->second;
  }
  // Decoded for the level alone: the full picture is made only if the level cannot be.
  std::string error;
  SDL_Surface* surface = Decode(path, level, error);
  for (int i = 0; i < level && surface; ++i) {
    SDL_Surface* half = HalveSurface(surface);
    SDL_FreeSurface(surface);
    surface = half;
  }
  SDL_Texture* t = surface ? SDL_CreateTextureFromSurface(target_, surface) : nullptr;
  const size_t bytes = surface ? size_t(surface->w) * size_t(surface->h) * 4 : 0;
  SDL_FreeSurface(surface);
  if (!t) {
    levels_[{path, level}] = {};
    return Picture(path);  // which says what is wrong with the file, once
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  Entry entry{.texture = t};
  entry.form = Form::Level;
  entry.file = path;
  entry.level = level;
  entry.bytes = bytes;
  return levels_[{path, level}] = AddHeld(std::move(entry));
}

TextureRef SdlTextures::PremultipliedPixels(const std::string& path, int level) {
  if (auto it = premultiplied_.find({path, level}); it != premultiplied_.end()) {
    Touch(it->second);
    return it->second;
  }
  std::string error;
  SDL_Surface* surface = Decode(path, level, error);
  if (!surface) Log::Error("Cannot load the picture " + path + ": " + error);
  for (int i = 0; i < level && surface; ++i) {
    SDL_Surface* half = HalveSurface(surface);
    SDL_FreeSurface(surface);
    surface = half;
  }
  SDL_Surface* argb = surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  SDL_FreeSurface(surface);
  if (!argb) return premultiplied_[{path, level}] = {};
  // Premultiplied once here, so the layer filters and blends without doing it per pixel.
  for (int y = 0; y < argb->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      const uint32_t p = row[x], a = p >> 24;
      auto times_a = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = a << 24 | times_a(p >> 16 & 255) << 16 | times_a(p >> 8 & 255) << 8 | times_a(p & 255);
    }
  }
  Entry entry{.pixels = argb};
  entry.form = Form::Premultiplied;
  entry.file = path;
  entry.level = level;
  entry.bytes = size_t(argb->pitch) * size_t(argb->h);
  return premultiplied_[{path, level}] = AddHeld(std::move(entry));
}

bool SdlTextures::IsOpaque(SDL_Surface* surface) {
  if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format) && !surface->format->palette) return true;
  // Four-byte pixels (what a PNG with alpha decodes to) are read where they are: a converted copy of a
  // full-screen picture is most of its load's time and memory.
  const SDL_PixelFormat* f = surface->format;
  if (f->BytesPerPixel == 4 && f->Amask != 0 && !SDL_MUSTLOCK(surface) && !SDL_HasColorKey(surface)) {
    for (int y = 0; y < surface->h; ++y) {
      const auto* row =
          reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < surface->w; ++x)
        if ((row[x] & f->Amask) != f->Amask) return false;
    }
    return true;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return false;
  bool opaque = true;
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h && opaque; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x)
      if ((row[x] >> 24) != 0xFF) {
        opaque = false;
        break;
      }
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return opaque;
}

TextureRef SdlTextures::MakeCopy(TextureRef picture, const PixelBox& part, int w, int h) {
  if (!has_copies(picture)) return {};
  SDL_Texture* texture = this->texture(picture);
  const bool opaque = this->opaque(picture);
  const SDL_Rect src{part.x, part.y, part.w, part.h};
  Uint32 format = 0;
  if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0) return {};
  // SDL's stretch works on four-byte pixels of one format.
  if (SDL_BYTESPERPIXEL(format) != 4 || format == SDL_PIXELFORMAT_ARGB2101010) return {};
  // Nearest sampling scales inside the blitter when it blends, which a stretch does not reproduce.
  SDL_ScaleMode scale = SDL_ScaleModeNearest;
  if (SDL_GetTextureScaleMode(texture, &scale) != 0 || scale != SDL_ScaleModeLinear) return {};
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(texture, &blend);

  // A picture a software target can read back holds its texels; any other is decoded for them.
  int access = 0, tw = 0, th = 0;
  SDL_QueryTexture(texture, nullptr, &access, &tw, &th);
  void* locked = nullptr;
  int locked_pitch = 0;
  SDL_Surface* texels = nullptr;
  if (access == SDL_TEXTUREACCESS_STREAMING && SDL_LockTexture(texture, nullptr, &locked, &locked_pitch) == 0) {
    texels = SDL_CreateRGBSurfaceWithFormatFrom(locked, tw, th, 32, locked_pitch, format);
  } else if (SDL_Surface* decoded = LoadPicture(entries_[picture.id - 1].path)) {
    // Decoded pixels already in the texture's format are the texels (no copy of a full-screen picture).
    texels = decoded;
    if (decoded->format->format != format) {
      texels = SDL_ConvertSurfaceFormat(decoded, format, 0);
      SDL_FreeSurface(decoded);
    }
  }
  SDL_Surface* scaled = texels ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format) : nullptr;
  if (scaled && SDL_SoftStretchLinear(texels, &src, scaled, nullptr) != 0) {
    SDL_FreeSurface(scaled);
    scaled = nullptr;
  }
  SDL_FreeSurface(texels);
  if (locked) SDL_UnlockTexture(texture);
  // Opaque texels keep their colour and gain an alpha of 255, which is what the blit into the frame
  // would have made of them. That copy is ARGB8888, which an ARGB8888 frame takes as a plain memory copy.
  if (scaled && opaque && format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(scaled, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(scaled);
    scaled = argb;
    format = SDL_PIXELFORMAT_ARGB8888;
  }
  SDL_Texture* copy = scaled ? SDL_CreateTexture(target_, format, SDL_TEXTUREACCESS_STATIC, w, h) : nullptr;
  if (copy && SDL_UpdateTexture(copy, nullptr, scaled->pixels, scaled->pitch) != 0) {
    SDL_DestroyTexture(copy);
    copy = nullptr;
  }
  SDL_FreeSurface(scaled);
  if (!copy) return {};
  SDL_SetTextureScaleMode(copy, scale);
  SDL_SetTextureBlendMode(copy, blend);
  return Add({.texture = copy});
}

void SdlTextures::FreeCopy(TextureRef copy) {
  if (!copy) return;
  Entry& e = entries_[copy.id - 1];
  if (e.texture) SDL_DestroyTexture(e.texture);
  e = Entry{};
}

}  // namespace engine
