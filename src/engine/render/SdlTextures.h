// The SDL renderer's texture residency: every texture a listed frame names by TextureRef (pictures,
// their halved detail levels, premultiplied pixels for meshes drawn on the CPU, glyphs, copies at a
// drawn size), made on first use. Pictures in any of their three forms are held within a budget: when
// a new one would pass it, the least recently drawn ones that no part of this frame has drawn are let
// go, and decoded again from their file when a later frame draws them. Glyphs and copies are not
// counted; their owners let them go. Frame-loop thread only.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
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
  explicit SdlTextures(SDL_Renderer* target);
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

  // Starts a frame drawn at `now` (seconds of real time): the pictures asked for from now on are this
  // frame's. No eviction lets go of what was drawn in the last kRecentSeconds, so pictures that take
  // turns from frame to frame (a mesh's detail levels as it breathes) are not decoded again each time.
  // What the last frame let go is handed back to the system.
  void BeginFrame(double now);
  static constexpr double kRecentSeconds = 0.25;
  // The bytes of pictures held before older ones are let go (a frame that draws more holds more).
  void set_budget(size_t bytes) { budget_ = bytes; }
  size_t budget() const { return budget_; }
  // The bytes the pictures held now take, in every form.
  size_t resident_bytes() const { return resident_; }
  // Whether the picture at `path` is held at `level` (0: Picture's texture) in the form a mesh or a
  // picture is drawn from.
  bool resident(const std::string& path, int level = 0) const;
  // Called with each texture let go, while its ref still names it (so copies made from it can go too).
  void set_on_evict(std::function<void(TextureRef)> on_evict) { on_evict_ = std::move(on_evict); }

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
  // Which table a held picture is found by, so letting it go forgets it there.
  enum class Form : uint8_t { None, Picture, Level, Premultiplied };
  struct Entry {
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;
    std::string path;  // the picture file a picture's own texture came from
    bool opaque = false;
    Form form = Form::None;
    int level = 0;
    std::string file;  // the picture file of a level or premultiplied pixels (a picture's is `path`)
    size_t bytes = 0;
    uint64_t drawn_frame = 0, drawn_order = 0;
    double drawn_time = 0;
  };
  TextureRef Add(Entry entry);
  // Adds a picture in one of its forms, after letting older ones go to make room for it.
  TextureRef AddHeld(Entry entry);
  // Marks a held picture as drawn now.
  void Touch(TextureRef ref);
  // Lets the least recently drawn pictures go, none drawn in the last kRecentSeconds, until `bytes`
  // more fit.
  void MakeRoom(size_t bytes);
  void Evict(size_t index);
  // A picture file's pixels as LoadPicture gives them, after its header is checked and room is made
  // for it at detail `level`; null with `error` set (and nothing said) when it cannot be read.
  SDL_Surface* Decode(const std::string& path, int level, std::string& error);
  // Its pixels in a texture of its own format, for the streaming access a software target reads back
  // from; null when that renderer does not take the format.
  SDL_Texture* ReadableTexture(SDL_Surface* surface);

  SDL_Renderer* target_;
  // A software target's textures are plain surfaces whose texels can be read back.
  bool software_ = false;
  size_t budget_ = 64u << 20;
  size_t resident_ = 0;
  size_t freed_ = 0;  // let go since the frame began
  uint64_t frame_ = 1, order_ = 0;
  double now_ = 0;
  std::function<void(TextureRef)> on_evict_;
  // By ref id - 1. Ids are never given twice, so a ref kept in last frame's list never names another
  // texture.
  std::vector<Entry> entries_;
  // A failure is kept as none, so it is reported once.
  std::map<std::string, TextureRef> pictures_;
  std::map<std::pair<std::string, int>, TextureRef> levels_, premultiplied_;
};

}  // namespace engine
