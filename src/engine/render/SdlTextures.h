// The SDL renderer's texture residency: every texture a listed frame names by TextureRef (pictures,
// their halved detail levels, premultiplied pixels for meshes drawn on the CPU, glyphs, copies at a
// drawn size), made on first use and kept until the renderer goes. Frame-loop thread only.
#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/draw/DrawList.h"
#include "engine/draw/ScaledCopies.h"

namespace engine {

class SdlTextures final : public ScaledCopies::Maker {
 public:
  // Textures are made for `target` (not owned; it must outlive this).
  explicit SdlTextures(SDL_Renderer* target) : target_(target) {}
  ~SdlTextures() override;
  SdlTextures(const SdlTextures&) = delete;
  SdlTextures& operator=(const SdlTextures&) = delete;

  // The texture of a picture file, loaded once; none (one error line, the first time) when it cannot
  // be read. Textures sample with linear filtering, so pictures drawn at any scale keep their soft edges.
  TextureRef Picture(const std::string& path);
  // The picture at detail level `level` (see TextureLevels.h): level 0 is Picture's, each further one
  // half the size, made once on first use. Falls back to the largest level there is.
  TextureRef PictureLevel(const std::string& path, int level);
  // The picture at a detail level as premultiplied ARGB8888 pixels, for meshes drawn on the CPU
  // (MeshLayer.h), made once; none (one error line) when it cannot be read.
  TextureRef PremultipliedPixels(const std::string& path, int level);
  // Takes in a texture made elsewhere (a glyph's); it is destroyed with the residency.
  TextureRef Adopt(SDL_Texture* texture);

  // What a ref stands for: its texture (null for none and for premultiplied pixels), its pixels
  // (null but for premultiplied pixels).
  SDL_Texture* texture(TextureRef ref) const { return ref ? entries_[ref.id - 1].texture : nullptr; }
  const SDL_Surface* pixels(TextureRef ref) const { return ref ? entries_[ref.id - 1].pixels : nullptr; }
  // Whether every pixel of a picture's texture is fully opaque (it is then drawn without blending at
  // full alpha).
  bool opaque(TextureRef ref) const { return ref && entries_[ref.id - 1].opaque; }
  // Whether the texture is a picture's, whose scaled copies can be made (ScaledCopies).
  bool has_copies(TextureRef ref) const { return ref && !entries_[ref.id - 1].path.empty(); }

  // ScaledCopies::Maker: the picture's texels in its texture's own format, scaled by SDL's own linear
  // stretch into a surface of the drawn size: the very step the software renderer takes into a scratch
  // surface before it blends, so blending the copy gives the same pixels.
  TextureRef MakeCopy(TextureRef texture, const PixelBox& src, int w, int h) override;
  void FreeCopy(TextureRef copy) override;

  // Whether every pixel of the picture is fully opaque.
  static bool IsOpaque(SDL_Surface* surface);

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;
    std::string path;  // the picture file a picture's own texture came from
    bool opaque = false;
  };
  TextureRef Add(Entry entry);

  SDL_Renderer* target_;
  // By ref id - 1. Ids are never given twice, so a ref kept in last frame's list never names another
  // texture.
  std::vector<Entry> entries_;
  // A failure is kept as none, so it is reported once.
  std::map<std::string, TextureRef> pictures_;
  std::map<std::pair<std::string, int>, TextureRef> levels_, premultiplied_;
};

}  // namespace engine
