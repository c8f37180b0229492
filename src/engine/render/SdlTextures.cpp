// Loading pictures into textures, once each, in the forms the renderer draws them from.
#include "engine/render/SdlTextures.h"

#include <SDL_image.h>

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/render/PictureLoad.h"
#include "engine/render/TextureLevels.h"
#include "engine/ui/Sprite.h"

namespace engine {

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

TextureRef SdlTextures::Adopt(SDL_Texture* texture) { return texture ? Add({texture, nullptr, {}, false}) : TextureRef{}; }

TextureRef SdlTextures::Picture(const std::string& path) {
  if (path.empty()) return {};
  if (auto it = pictures_.find(path); it != pictures_.end()) return it->second;
  TextureRef& ref = pictures_[path];  // a failure is remembered too, so it is reported once
  // The header first: a picture claiming absurd dimensions is refused before SDL_image allocates them.
  std::string refused;
  if (!ReadPngSize(path, refused)) {
    Log::Error("Cannot load the picture " + path + ": " + refused);
    return ref;
  }
  SDL_Texture* t = nullptr;
  bool opaque = false;
  if (SDL_Surface* surface = LoadPicture(path)) {
    opaque = IsOpaque(surface);
    // Pictures with alpha become ARGB8888, the frame's own layout: the software renderer blends those
    // with its SIMD blitter, about twice as fast as from the RGBA bytes a PNG decodes to.
    if (!opaque && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
      if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
        SDL_FreeSurface(surface);
        surface = argb;
      }
    }
    t = SDL_CreateTextureFromSurface(target_, surface);
    SDL_FreeSurface(surface);
  }
  if (!t) {
    Log::Error("Cannot load the picture " + path + ": " + IMG_GetError());
    return ref;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  ref = Add({t, nullptr, path, opaque});
  return ref;
}

TextureRef SdlTextures::PictureLevel(const std::string& path, int level) {
  const TextureRef full = Picture(path);
  if (level <= 0 || !full) return full;
  if (auto it = levels_.find({path, level}); it != levels_.end()) return it->second ? it->second : full;
  SDL_Texture* t = nullptr;
  if (SDL_Surface* surface = LoadPicture(path)) {
    for (int i = 0; i < level && surface; ++i) {
      SDL_Surface* half = HalveSurface(surface);
      SDL_FreeSurface(surface);
      surface = half;
    }
    if (surface) {
      t = SDL_CreateTextureFromSurface(target_, surface);
      SDL_FreeSurface(surface);
    }
  }
  TextureRef ref;
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    ref = Add({t, nullptr, {}, false});
  }
  levels_[{path, level}] = ref;
  return ref ? ref : full;
}

TextureRef SdlTextures::PremultipliedPixels(const std::string& path, int level) {
  auto [it, fresh] = premultiplied_.try_emplace({path, level});
  if (!fresh) return it->second;
  SDL_Surface* surface = LoadPicture(path);
  if (!surface) Log::Error("Cannot load the picture " + path + ": " + IMG_GetError());
  for (int i = 0; i < level && surface; ++i) {
    SDL_Surface* half = HalveSurface(surface);
    SDL_FreeSurface(surface);
    surface = half;
  }
  SDL_Surface* argb = surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  SDL_FreeSurface(surface);
  if (!argb) return it->second;
  // Premultiplied once here, so the layer filters and blends without doing it per pixel.
  for (int y = 0; y < argb->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      const uint32_t p = row[x], a = p >> 24;
      auto times_a = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = a << 24 | times_a(p >> 16 & 255) << 16 | times_a(p >> 8 & 255) << 8 | times_a(p & 255);
    }
  }
  it->second = Add({nullptr, argb, {}, false});
  return it->second;
}

bool SdlTextures::IsOpaque(SDL_Surface* surface) {
  if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format) && !surface->format->palette) return true;
  // Four-byte pixels (what a PNG with alpha decodes to) are read where they are: a converted copy of a
  // full-screen picture is most of its load's time and memory.
  const SDL_PixelFormat* f = surface->format;
  if (f->BytesPerPixel == 4 && f->Amask != 0 && !SDL_MUSTLOCK(surface) && !SDL_HasColorKey(surface)) {
    for (int y = 0; y < surface->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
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

  SDL_Surface* decoded = LoadPicture(entries_[picture.id - 1].path);
  if (!decoded) return {};
  // Decoded pixels already in the texture's format are the texels (no copy of a full-screen picture).
  SDL_Surface* texels = decoded;
  if (decoded->format->format != format) {
    texels = SDL_ConvertSurfaceFormat(decoded, format, 0);
    SDL_FreeSurface(decoded);
  }
  SDL_Surface* scaled = texels ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format) : nullptr;
  if (scaled && SDL_SoftStretchLinear(texels, &src, scaled, nullptr) != 0) {
    SDL_FreeSurface(scaled);
    scaled = nullptr;
  }
  SDL_FreeSurface(texels);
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
  return Add({copy, nullptr, {}, false});
}

void SdlTextures::FreeCopy(TextureRef copy) {
  if (!copy) return;
  Entry& e = entries_[copy.id - 1];
  if (e.texture) SDL_DestroyTexture(e.texture);
  e = Entry{};
}

}  // namespace engine
